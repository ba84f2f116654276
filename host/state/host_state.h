// The whole state of the substitute host: configuration, project, the tables
// behind every handle, the bookkeeping of the audit, fault rules and the call
// log. One instance, replaced by ZVSUB_Reset.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <type_traits>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "media/media_lookup.h"
#include "media/media_probe.h"
#include "state/address_table.h"
#include "state/block_table.h"
#include "state/byte_log.h"
#include "state/call_ids.h"
#include "state/handle_codec.h"
#include "state/node_pool.h"
#include "state/project_model.h"
#include "state/small_blocks.h"
#include "text/byte_diagnosis.h"
#include "values/host_errors.h"
#include "zelvane/zv_suites.h"

namespace zvh {

// Blocks of the memory suite come cleared: a small one from the host's
// SmallBlocks (`pooled`: its slab is freed with the host's state, and a
// disposal gives it back there), a larger one from calloc, or (a large one,
// where the system maps memory) a mapping of zero pages of its own, `mapped`
// bytes long, which a read of a whole file can replace by the file's pages.
struct FreeBytes {
    uint32_t mapped = 0;  // blocks are at most 1 GB
    bool pooled = false;
    void operator()(uint8_t* p) const;
};
struct MemBlock {
    std::unique_ptr<uint8_t[], FreeBytes> data;
    uint32_t size = 0;
    bool alive = true;
    bool locked = false;
};

struct StringTable {
    std::vector<std::string> texts;
    bool alive = true;
};

struct FileObject {
    std::string path;
    std::FILE* data = nullptr;      // open for reading
    std::FILE* resource = nullptr;  // open as a resource file
    bool alive = true;
};

enum class CoreHandleKind : uint8_t { kPlain, kLayeredOptions, kVectorOptions };

struct CoreHandle {
    ZvCoreHandleRec rec{nullptr};  // the plug-in sees the address of this field
    uint8_t* block = nullptr;      // owned (rec.block is the plug-in's to change)
    uint32_t size = 0;
    CoreHandleKind kind = CoreHandleKind::kPlain;
    bool alive = true;
    bool pooled = false;  // the block is the host's SmallBlocks' (freed with them)

    CoreHandle() = default;
    CoreHandle(const CoreHandle&) = delete;
    CoreHandle& operator=(const CoreHandle&) = delete;
    ~CoreHandle() {
        if (!pooled) delete[] block;
    }
};
// Found by the address of its first field.
static_assert(std::is_standard_layout<CoreHandle>::value && offsetof(CoreHandle, rec) == 0,
              "a core handle's record begins with the field the plug-in sees");

enum class StreamKind : uint8_t { kPosition, kScale, kMarkers, kEffectParam };

struct Stream {
    int32_t layer = 0;
    int32_t applied = 0;  // effect parameter streams
    int32_t param = 0;
    StreamKind kind = StreamKind::kPosition;
    bool alive = true;
};

struct EffectRef {
    int32_t applied = 0;
    bool alive = true;
};

struct FileType {
    std::string name;
    std::vector<std::string> codes;
    std::vector<std::string> extensions;
    bool has_callbacks = false;
    ZvImportCallbacks callbacks{nullptr, nullptr, nullptr};
};

// One request of the plug-in for a file (Footage Suite slot 4) and how it
// ended: the report's record of what was found and what was not.
struct FileLookup {
    std::string_view path;  // as the plug-in gave it, in the host's arena (HostState::names)
    bool found = false;
    bool from_manifest = false;
    LookupTrace trace;  // with probing: where the file was looked for
    MediaProblem problem = MediaProblem::kNone;
    std::string detail;
    ProbedMedia media;  // what the probe found
    // The file's own length, from the manifest or the probe: what the clips
    // that use it can have, before the plug-in stretches the item to them.
    ZvTime file_duration{0, 1};
};

// A search of the plug-in through the installed effects (Effect Suite slot 11
// onwards) that ended without applying one.
struct EffectSearch {
    int32_t layer = -1;  // the layer made last when the search began
    bool named = false;  // the plug-in compared a name while searching
    std::string match_name;
};

// What an export of a composition could not carry exactly, layer by layer,
// for the report.
struct ExportNote {
    int32_t layer = 0;  // layer index
    std::string what;   // the effect's match name, or what changed
};

// The last export of a composition (ZVSUB_MltDocument).
struct ExportRecord {
    bool made = false;
    std::string file;         // the name it was written under, as the caller gave it
    int32_t composition = 0;  // item id
    int32_t video_tracks = 0;
    int32_t other_tracks = 0;  // video off or sound, hidden in the picture
    int64_t entries = 0;
    std::vector<ExportNote> effects;      // effects not carried
    std::vector<ExportNote> rounded;      // start or end between two frames
    std::vector<ExportNote> shortened;    // asked for more than its source holds
    std::vector<ExportNote> skipped;      // not written at all (no frames, no usable stretch)
    std::vector<ExportNote> unreachable;  // a file the export cannot name: a placeholder there
};

// What the plug-in read of one file through the core library.
struct FileReads {
    std::string path;  // as the plug-in named it
    int32_t reads = 0;
    int64_t bytes = 0;    // in all
    int64_t end = 0;      // the byte after the furthest one read
    int32_t refused = 0;  // reads of more than remained, which read nothing
    // What the bytes read hold: a CR, an LF.
    bool cr = false;
    bool lf = false;
};

// What the host tells of the project file after the callback
// (ZVSUB_Diagnose): for a failed import, where reading stopped and what the
// bytes point to; for any, the warnings the bytes call for.
struct ProjectDiagnosis {
    bool failed = false;  // the report then holds "diagnosis"
    std::string file;
    int64_t size = -1;  // -1: the host cannot read the file
    FileReads reads;
    bool has_stopped = false;
    FilePlace stopped;
    std::vector<DiagnosisCause> causes;
    std::vector<DiagnosisCause> warnings;
};

struct FaultRules {
    // Per call, the numbers (1-based) of the calls that fail.
    std::vector<std::set<uint32_t>> nth = std::vector<std::set<uint32_t>>(kCallCount);
};

class HostState {
public:
    // --- configuration ---
    std::vector<MediaEntry> media;
    std::unordered_map<std::string, int32_t> media_by_path;  // lower-case path
    std::vector<InstalledEffect> effects;
    ZvColor background{1, 0, 0, 0};
    std::set<std::string> without_suites;
    FaultRules fail_callback;
    FaultRules fail_startup;
    int32_t codepage = 1252;
    MediaFinder finder;  // media roots and map rules; inactive without either
    int32_t probe_timeout_ms = 10000;
    int32_t files_looked_for = 0;  // by the finder, for the progress shown

    // --- phases, counters, call log ---
    int32_t phase = 0;
    std::vector<uint32_t> call_counts = std::vector<uint32_t>(kCallCount, 0);
    // The callback phase's calls as (call, its number), made into texts only on request.
    // One byte per call, in blocks that are never copied: a large import
    // makes millions. A call's number is its count in the log since the
    // latest start of the callback phase (call_log_restarts: the log's size
    // at each start after the first).
    ByteLog call_log;
    std::vector<size_t> call_log_restarts;

    // The small blocks of memory and core handles: before the tables that
    // hold them, so that it goes after them.
    SmallBlocks small_blocks;

    // --- project ---
    // The names and paths of items, footage, layers and file requests: kept
    // once, each a view into this arena.
    TextArena names;
    // The large tables grow in blocks: never copied to grow, so a project of
    // any size needs no room for two copies of them.
    BlockTable<Item> items;  // items[id - 1]
    BlockTable<Footage> footage;
    std::vector<Composition> comps;
    BlockTable<Layer> layers;
    std::vector<AppliedEffect> applied;

    // --- handle tables ---
    BlockTable<MemBlock> mem;
    // The indices of the blocks in mappings of their own (few: the large ones).
    std::vector<uint32_t> mapped_mem;
    std::vector<StringTable> tables;
    std::vector<FileObject> files;
    // The records in blocks (their addresses never move: the plug-in holds
    // them), found by the address the plug-in was given.
    AddressTable<CoreHandle> core;
    BlockTable<Stream> streams;
    std::vector<EffectRef> effect_refs;
    // Value address -> values held there; the map's nodes from blocks.
    std::unordered_map<const void*, int32_t, std::hash<const void*>, std::equal_to<const void*>,
                       NodePool<std::pair<const void* const, int32_t>>>
        stream_values;
    std::unordered_set<int32_t> quiet_open;
    int32_t next_quiet_token = 1;
    std::map<std::pair<std::string, int32_t>, int32_t> suites_held;

    // --- registrations and bookkeeping ---
    std::vector<FileType> file_types;
    std::vector<ZvShutdownHook> shutdown_hooks;
    std::vector<std::string> messages;
    int32_t beeps = 0;
    std::vector<std::string> verification_reports;
    std::vector<std::string> violations;

    // --- what the report tells ---
    BlockTable<FileLookup, 8> lookups;  // in blocks: no copy of them all as it grows
    int32_t pending_lookup = -1;        // the failed request that the next placeholder stands for
    std::vector<EffectSearch> missing_effects;
    bool effect_search_open = false;
    EffectSearch effect_search;
    const char* match_name_out = nullptr;  // the buffer of the last installed effect's name
    // Records a request that could not be served; it waits for its placeholder.
    void FailLookup(FileLookup lookup, MediaProblem problem, const std::string& detail);
    // Ends the open search of installed effects, as missing unless applied.
    void EndEffectSearch(bool effect_applied);
    ExportRecord exported;
    std::vector<FileReads> file_reads;  // in the order the files were first read
    ProjectDiagnosis diagnosis;
    // Notes a read of `count` bytes at `offset` of the file, the bytes read at
    // `bytes` (null for a read refused).
    void RecordRead(const std::string& path, int64_t offset, const void* bytes, int64_t count,
                    bool refused);

    // --- audit counts, kept as the tables change ---
    int64_t live_mem = 0;
    int64_t live_core = 0;
    int64_t open_files = 0;
    int64_t live_files = 0;
    int64_t live_streams = 0;
    int64_t live_stream_values = 0;
    int64_t live_effect_refs = 0;
    int64_t live_tables = 0;
    int64_t held_suites = 0;

    // Counts the call and tells whether a fault rule makes it fail now; logs it
    // in the callback phase.
    // Inline: every host call starts here.
    bool Enter(CallId id) {
        if (id >= kCallCount || !kCallInjectable[id]) return false;
        const uint32_t n = ++call_counts[id];
        const FaultRules* rules = nullptr;
        if (phase == 1) {
            static_assert(kCallCount <= 256, "a call of the log is one byte");
            call_log.push_back(static_cast<uint8_t>(id));
            rules = &fail_callback;
        } else if (phase == 0) {
            rules = &fail_startup;
        } else {
            return false;
        }
        const std::set<uint32_t>& failing = rules->nth[id];
        return !failing.empty() && failing.count(n) != 0;
    }
    // Records a contract violation of that call and returns code.
    int32_t Violation(CallId id, const std::string& what, int32_t code = kHostErrBadArgument);

    // --- lookups: the object, or null after recording a violation of id ---
    Item* FindItem(CallId id, ZvItem handle, const char* what);
    // An Item handle or a composition handle standing for its own item.
    Item* FindItemOrComp(CallId id, ZvItem handle, const char* what);
    Composition* FindComp(CallId id, ZvComp handle, const char* what);
    Composition* FindCompRef(CallId id, ZvCompRef handle, const char* what);
    Footage* FindFootage(CallId id, ZvFootage handle, const char* what);
    Layer* FindLayer(CallId id, ZvLayer handle, const char* what, int32_t* index = nullptr);
    Stream* FindStream(CallId id, ZvStream handle, const char* what);
    MemBlock* FindMem(CallId id, ZvMemHandle handle, const char* what);
    StringTable* FindTable(CallId id, ZvStringTable handle, const char* what);
    FileObject* FindFile(CallId id, ZvFile handle, const char* what);
    CoreHandle* FindCore(CallId id, ZvCoreHandle handle, const char* what);
    int32_t FindInstalledEffect(CallId id, ZvEffectRef handle, const char* what);  // -1: none
    EffectRef* FindEffectRef(CallId id, ZvEffectRef handle, const char* what);

    // The last error code of a lookup that failed (bad handle or wrong kind).
    int32_t last_lookup_error = kHostErrBadHandle;

    // --- makers ---
    int32_t NewItem(ItemKind kind, std::string_view name, int32_t parent);  // the id
    // The index. `name` lies in the arena already (its source item's name, which
    // never changes): the layer views the same bytes instead of a copy.
    int32_t NewLayer(int32_t comp, int32_t source, std::string_view name);
    ZvCoreHandle NewCoreHandle(uint32_t size, CoreHandleKind kind);
    // Frees the handle's block; the record stays.
    void FreeCoreBlock(CoreHandle& handle);  // null: no memory

    bool IsFolderId(int32_t id) const;
    Item& ItemById(int32_t id) { return items[static_cast<size_t>(id - 1)]; }

    // A suite table by name and version, or null.
    const void* SuiteByName(const std::string& name, int32_t version) const;

    ZvPluginId plugin_id = 0x2A17;
    // Records a violation when id is not the plug-in's identifier.
    bool CheckPluginId(CallId call, ZvPluginId id);
};

namespace detail {
// The host in force (null until the first call makes one).
extern HostState* current_host;
HostState& MakeHost();
}  // namespace detail

inline HostState& Host() {
    HostState* const host = detail::current_host;
    return host != nullptr ? *host : detail::MakeHost();
}
void ResetHost(std::unique_ptr<HostState> fresh);
void CloseAllFiles(HostState& host);

// A plug-in text in the code page of the running host as UTF-8; a text that
// cannot be converted whole comes back with U+FFFD in place of what failed.
std::string HostTextToUtf8(std::string_view text);

// Every suite table of the host (defined in the suite files).
const ZvBasicSuite* BasicSuiteTable();
const ZvStringSuite1* StringSuiteTable();
const ZvRegisterSuite1* RegisterSuiteTable();
const ZvMemorySuite1* MemorySuiteTable();
const ZvFileImportSuite1* FileImportSuiteTable();
const ZvUtilitySuite3* UtilitySuiteTable();
const ZvCompSuite4* CompSuiteTable();
const ZvItemSuite3* ItemSuiteTable();
const ZvFootageSuite3* FootageSuiteTable();
const ZvLayerSuite5* LayerSuiteTable();
const ZvStreamSuite4* StreamSuiteTable();
const ZvKeyframeSuite1* KeyframeSuiteTable();
const ZvEffectSuite1* EffectSuiteTable();

// Reserved suite slots: a call is a violation.
void ZVCALL ReservedSlot();

}  // namespace zvh
