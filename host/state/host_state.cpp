/*
 * Keeps the one host in force and turns the handle values a plug-in passes back into records of
 * the host's tables. Host() reads a cached raw pointer, which MakeHost fills on first use and
 * ResetHost swaps, while a function-local static owns the object. A failed lookup sets
 * last_lookup_error, records a violation naming the call, and returns null or -1, so a caller
 * needs only to test the result and read the code. The makers append to the tables those lookups
 * index. The remaining methods note failed file requests, effect searches and reads for the
 * report.
 */
#include "state/host_state.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <utility>
#if defined(__linux__)
#include <sys/mman.h>
#elif defined(_WIN32)
#include <windows.h>
#endif

#include "text/host_text.h"

namespace zvh {

// Picks the release that matches how the block was obtained, going by `pooled` first and `mapped`
// second. A block with neither set goes to std::free, so whoever fills a MemBlock must set these
// fields in step with the pointer.
void FreeBytes::operator()(uint8_t* p) const {
    if (pooled) return;
#if defined(__linux__)
    if (mapped != 0) {
        (void)munmap(p, mapped);
        return;
    }
#elif defined(_WIN32)
    // Pages of their own, or a view of the file that was read into them.
    if (mapped != 0) {
        MEMORY_BASIC_INFORMATION info;
        // `mapped` gives only a size, so the system is asked which kind of pages these are. A file
        // view has to go through UnmapViewOfFile, while VirtualFree with MEM_RELEASE takes a size
        // of 0 and frees the whole reservation.
        if (VirtualQuery(p, &info, sizeof info) == sizeof info && info.Type == MEM_MAPPED) {
            (void)UnmapViewOfFile(p);
        } else {
            (void)VirtualFree(p, 0, MEM_RELEASE);
        }
        return;
    }
#endif
    std::free(p);
}

namespace {

// The owner of the host. Being a local static it is built on first use, so a call made during
// another file's static initialisation still finds it constructed.
std::unique_ptr<HostState>& Slot() {
    static std::unique_ptr<HostState> state;
    return state;
}

// Gives "rule (function)", or the rule alone when both texts are equal, so that a violation does
// not name the same thing twice.
std::string CallName(CallId id) {
    const CallInfo& info = Call(id);
    if (std::strcmp(info.rule, info.function) == 0) return info.rule;
    return std::string(info.rule) + " (" + info.function + ")";
}

// The kind tag of a handle value, for a readable "wrong kind" text.
uint32_t TagOf(const void* handle) {
    // Shifts the index bits out: the handle of the first item is 0x30000001, which gives 3, the
    // value of HandleKind::kItem.
    return static_cast<uint32_t>(reinterpret_cast<uintptr_t>(handle) >> kHandleIndexBits);
}

// Looks at the tag alone, to tell a handle of another kind from a made-up value. The range test
// relies on the kinds being numbered without gaps from kMemory to kFile; a kind added after kFile
// has to become the upper bound here.
template <typename H>
bool IsAnyKnownTag(H handle) {
    const uint32_t tag = TagOf(reinterpret_cast<const void*>(handle));
    return tag >= static_cast<uint32_t>(HandleKind::kMemory) &&
           tag <= static_cast<uint32_t>(HandleKind::kFile);
}

}  // namespace

namespace detail {

// Does not own the host: it mirrors Slot(), and the two must change together.
HostState* current_host = nullptr;

// Host() comes here while current_host is null. The pointer is set only after the constructor has
// finished, so code run by that constructor must not call Host(): the slot would still be empty
// and it would start another host.
HostState& MakeHost() {
    if (!Slot()) Slot().reset(new HostState());
    current_host = Slot().get();
    return *current_host;
}

}  // namespace detail

// FileObject holds plain FILE pointers and has no destructor to close them, so this has to run
// before the table is destroyed. Setting them to null makes a second run do nothing.
void CloseAllFiles(HostState& host) {
    for (FileObject& file : host.files) {
        if (file.data != nullptr) std::fclose(file.data);
        if (file.resource != nullptr) std::fclose(file.resource);
        file.data = nullptr;
        file.resource = nullptr;
    }
}

// Pointers and references into the old host are dead after this call. If `fresh` is null,
// current_host becomes null too, and the next Host() makes a default one.
void ResetHost(std::unique_ptr<HostState> fresh) {
    CloseAllFiles(Host());
    // The new host is in force before the old one goes, as the slot's own
    // reset orders it.
    detail::current_host = fresh.get();
    Slot() = std::move(fresh);
}

// Hands `code` straight back, so that a caller can record the violation and return its error in
// one statement.
int32_t HostState::Violation(CallId id, const std::string& what, int32_t code) {
    violations.push_back(CallName(id) + ": " + what);
    return code;
}

bool HostState::CheckPluginId(CallId call, ZvPluginId id) {
    if (id == plugin_id) return true;
    Violation(call,
              "plug-in identifier " + std::to_string(id) + " is not the one given at start-up");
    return false;
}

// One lookup for every table of handles: null, wrong tag, unknown index, disposed.
#define ZVH_LOOKUP(TABLE, KIND, NOUN)                                                      \
    if (handle == nullptr) {                                                               \
        last_lookup_error = kHostErrBadArgument;                                           \
        Violation(id, std::string("null ") + what);                                        \
        return nullptr;                                                                    \
    }                                                                                      \
    const int64_t index_ = DecodeHandle(handle, KIND);                                     \
    if (index_ < 0) {                                                                      \
        last_lookup_error = IsAnyKnownTag(handle) ? kHostErrWrongKind : kHostErrBadHandle; \
        Violation(id, std::string(what) + " is not a " NOUN " handle");                    \
        return nullptr;                                                                    \
    }                                                                                      \
    if (static_cast<uint64_t>(index_) >= TABLE.size()) {                                   \
        last_lookup_error = kHostErrBadHandle;                                             \
        Violation(id, std::string("unknown ") + NOUN " handle as " + what);                \
        return nullptr;                                                                    \
    }

Item* HostState::FindItem(CallId id, ZvItem handle, const char* what) {
    // On failure the macro returns null from this method; otherwise it leaves `index_` in scope,
    // already checked against the table's size. 0x30000001 decodes to index 0, which is the item
    // with id 1.
    ZVH_LOOKUP(items, HandleKind::kItem, "item")
    return &items[static_cast<size_t>(index_)];
}

Item* HostState::FindItemOrComp(CallId id, ZvItem handle, const char* what) {
    // Tested without recording anything, since not being a composition is no fault here. A null
    // handle also decodes to -1 and is then reported by FindItem.
    const int64_t as_comp = DecodeHandle(handle, HandleKind::kComp);
    if (as_comp >= 0) {
        Composition* comp = FindComp(id, reinterpret_cast<ZvComp>(handle), what);
        return comp == nullptr ? nullptr : &ItemById(comp->item);
    }
    return FindItem(id, handle, what);
}

// `comps` is a std::vector, so the pointer returned holds only until another composition is added.
Composition* HostState::FindComp(CallId id, ZvComp handle, const char* what) {
    ZVH_LOOKUP(comps, HandleKind::kComp, "composition")
    return &comps[static_cast<size_t>(index_)];
}

Composition* HostState::FindCompRef(CallId id, ZvCompRef handle, const char* what) {
    // Uses the same table as FindComp under another tag: both handles of one composition carry the
    // same index, yet neither is accepted in place of the other.
    ZVH_LOOKUP(comps, HandleKind::kCompRef, "composition reference")
    return &comps[static_cast<size_t>(index_)];
}

Footage* HostState::FindFootage(CallId id, ZvFootage handle, const char* what) {
    ZVH_LOOKUP(footage, HandleKind::kFootage, "footage")
    return &footage[static_cast<size_t>(index_)];
}

// `index` is written only on success; after a failed lookup the caller's variable keeps its old
// value.
Layer* HostState::FindLayer(CallId id, ZvLayer handle, const char* what, int32_t* index) {
    ZVH_LOOKUP(layers, HandleKind::kLayer, "layer")
    if (index != nullptr) *index = static_cast<int32_t>(index_);
    return &layers[static_cast<size_t>(index_)];
}

Stream* HostState::FindStream(CallId id, ZvStream handle, const char* what) {
    ZVH_LOOKUP(streams, HandleKind::kStream, "stream")
    Stream* stream = &streams[static_cast<size_t>(index_)];
    // Disposal leaves the record in its place, so the index still decodes and the flag is what
    // tells a disposed stream from a live one.
    if (!stream->alive) {
        last_lookup_error = kHostErrBadHandle;
        Violation(id, std::string("disposed stream as ") + what);
        return nullptr;
    }
    return stream;
}

MemBlock* HostState::FindMem(CallId id, ZvMemHandle handle, const char* what) {
    ZVH_LOOKUP(mem, HandleKind::kMemory, "memory")
    MemBlock* block = &mem[static_cast<size_t>(index_)];
    if (!block->alive) {
        last_lookup_error = kHostErrBadHandle;
        Violation(id, std::string("disposed memory handle as ") + what);
        return nullptr;
    }
    return block;
}

// The tables lie in a std::vector, so the pointer must not be kept across the making of another
// string table. The same holds for FindFile and FindEffectRef.
StringTable* HostState::FindTable(CallId id, ZvStringTable handle, const char* what) {
    ZVH_LOOKUP(tables, HandleKind::kStringTable, "string table")
    StringTable* table = &tables[static_cast<size_t>(index_)];
    if (!table->alive) {
        last_lookup_error = kHostErrBadHandle;
        Violation(id, std::string("disposed string table as ") + what);
        return nullptr;
    }
    return table;
}

FileObject* HostState::FindFile(CallId id, ZvFile handle, const char* what) {
    ZVH_LOOKUP(files, HandleKind::kFile, "file")
    FileObject* file = &files[static_cast<size_t>(index_)];
    if (!file->alive) {
        last_lookup_error = kHostErrBadHandle;
        Violation(id, std::string("disposed file object as ") + what);
        return nullptr;
    }
    return file;
}

EffectRef* HostState::FindEffectRef(CallId id, ZvEffectRef handle, const char* what) {
    ZVH_LOOKUP(effect_refs, HandleKind::kAppliedEffect, "applied effect")
    EffectRef* ref = &effect_refs[static_cast<size_t>(index_)];
    if (!ref->alive) {
        last_lookup_error = kHostErrBadHandle;
        Violation(id, std::string("disposed effect reference as ") + what);
        return nullptr;
    }
    return ref;
}

#undef ZVH_LOOKUP

// Installed and applied effects share the type ZvEffectRef, and only the tag separates them. An
// applied effect passed here gives kHostErrWrongKind; the right tag with an index past the end of
// `effects` gives kHostErrBadHandle.
int32_t HostState::FindInstalledEffect(CallId id, ZvEffectRef handle, const char* what) {
    if (handle == nullptr) {
        last_lookup_error = kHostErrBadArgument;
        Violation(id, std::string("null ") + what);
        return -1;
    }
    const int64_t index = DecodeHandle(handle, HandleKind::kInstalledEffect);
    if (index < 0 || static_cast<uint64_t>(index) >= effects.size()) {
        last_lookup_error =
            index < 0 && IsAnyKnownTag(handle) ? kHostErrWrongKind : kHostErrBadHandle;
        Violation(id, std::string(what) + " is not an installed effect");
        return -1;
    }
    return static_cast<int32_t>(index);
}

// Core handles are real addresses, not packed values, so there is no tag to decode and no
// wrong-kind answer: the address is either in the table or unknown. A freed handle keeps its
// record and is reported as freed.
CoreHandle* HostState::FindCore(CallId id, ZvCoreHandle handle, const char* what) {
    if (handle == nullptr) {
        last_lookup_error = kHostErrBadArgument;
        Violation(id, std::string("null ") + what);
        return nullptr;
    }
    CoreHandle* const found = core.Find(handle);
    if (found == nullptr) {
        last_lookup_error = kHostErrBadHandle;
        Violation(id, std::string("unknown core handle as ") + what);
        return nullptr;
    }
    if (!found->alive) {
        last_lookup_error = kHostErrBadHandle;
        Violation(id, std::string("freed core handle as ") + what);
        return nullptr;
    }
    return found;
}

int32_t HostState::NewItem(ItemKind kind, std::string_view name, int32_t parent) {
    // The record keeps a view, so the text is first put in the arena; the caller's own buffer may
    // go away after the call.
    const std::string_view kept = names.Add(name);
    // Taken before the record is added: ids start at 1 and equal the index plus one, the relation
    // ItemById and IsFolderId depend on.
    const int32_t id = static_cast<int32_t>(items.size()) + 1;
    // Made in place: the record is never moved or copied.
    Item& item = items.emplace_back();
    item.id = id;
    item.kind = kind;
    item.name = kept;
    item.parent = parent;
    return id;
}

int32_t HostState::NewLayer(int32_t comp_index, int32_t source, std::string_view name) {
    Composition& comp = comps[static_cast<size_t>(comp_index)];
    const Item& src = ItemById(source);
    // The layer lasts as long as its source if that has a duration, otherwise as long as the
    // composition. In a composition of {250, 25}, footage of {100, 25} gives an out point of {100,
    // 25}, while footage with a value of 0 gives {250, 25}.
    ZvTime length = comp.duration;
    if ((src.kind == ItemKind::kFootage || src.kind == ItemKind::kPlaceholder ||
         src.kind == ItemKind::kComposition) &&
        src.duration.value > 0) {
        length = src.duration;
    }
    const int32_t index = static_cast<int32_t>(layers.size());
    // Room grows 16, 32, 64 and so on; when there is still space, the call asks for the present
    // capacity and changes nothing. Reserving before the layer is made means the push_back below
    // cannot fail and leave a layer that its composition does not list.
    comp.layers.reserve(comp.layers.size() + 1 > comp.layers.capacity()
                            ? std::max<size_t>(16, comp.layers.capacity() * 2)
                            : comp.layers.capacity());
    // Made in place: the record is never moved or copied.
    Layer& layer = layers.emplace_back();
    layer.comp = comp_index;
    // Counts from 1 within this composition, unlike `index`, which counts across the layers of the
    // whole project.
    layer.made = static_cast<int32_t>(comp.layers.size()) + 1;
    layer.name = name;
    layer.source = source;
    // The centre of the frame: 1920 by 1080 gives 960, 540, with a depth of 0.
    layer.position = {
        {static_cast<double>(comp.width) / 2.0, static_cast<double>(comp.height) / 2.0, 0.0}};
    // Zero is written in the scale of `length`, so the in point, out point and start time share
    // one scale.
    layer.in_point = {0, length.scale};
    layer.out_point = length;
    layer.start_time = {0, length.scale};
    comp.layers.push_back(index);
    return index;
}

ZvCoreHandle HostState::NewCoreHandle(uint32_t size, CoreHandleKind kind) {
    const bool pooled = SmallBlocks::Takes(size);
    // Both the size and the choice of allocator are kept in the record, because the block must go
    // back the way it came. A block from new is zeroed by the trailing parentheses, and one of
    // size 0 still gets a byte, so null means only that memory ran out.
    uint8_t* const block =
        pooled ? small_blocks.Take(size) : new (std::nothrow) uint8_t[size == 0 ? 1 : size]();
    if (block == nullptr) return nullptr;
    try {
        CoreHandle& handle = core.Add();
        handle.block = block;
        handle.pooled = pooled;
        handle.size = size;
        handle.kind = kind;
        handle.rec.block = handle.block;
        ++live_core;
        return &handle.rec;
    } catch (const std::bad_alloc&) {
        // core.Add failed, so no record owns the block yet and it has to be returned here. The
        // caller sees the same null as for a failed block.
        if (pooled) {
            small_blocks.Give(block, size);
        } else {
            delete[] block;
        }
        return nullptr;
    }
}

// Leaves `alive`, `rec.block` and live_core as they are; those are the caller's to update. With
// `block` null and `pooled` false, the destructor or a second call deletes a null pointer, which
// does nothing.
void HostState::FreeCoreBlock(CoreHandle& handle) {
    if (handle.pooled) {
        small_blocks.Give(handle.block, handle.size);
    } else {
        delete[] handle.block;
    }
    handle.block = nullptr;
    handle.pooled = false;
}

// The lower bound is tested before the cast, as a negative id would turn into a huge index.
bool HostState::IsFolderId(int32_t id) const {
    return id >= 1 && static_cast<size_t>(id) <= items.size() &&
           items[static_cast<size_t>(id - 1)].kind == ItemKind::kFolder;
}

const void* HostState::SuiteByName(const std::string& name, int32_t version) const {
    struct Entry {
        const char* name;
        int32_t version;
        const void* table;
    };
    const Entry entries[] = {
        {kZvStringSuite, kZvStringSuiteVersion, StringSuiteTable()},
        {kZvRegisterSuite, kZvRegisterSuiteVersion, RegisterSuiteTable()},
        {kZvMemorySuite, kZvMemorySuiteVersion, MemorySuiteTable()},
        {kZvFileImportSuite, kZvFileImportSuiteVersion, FileImportSuiteTable()},
        {kZvUtilitySuite, kZvUtilitySuiteVersion, UtilitySuiteTable()},
        {kZvCompSuite, kZvCompSuiteVersion, CompSuiteTable()},
        {kZvItemSuite, kZvItemSuiteVersion, ItemSuiteTable()},
        {kZvFootageSuite, kZvFootageSuiteVersion, FootageSuiteTable()},
        {kZvLayerSuite, kZvLayerSuiteVersion, LayerSuiteTable()},
        {kZvStreamSuite, kZvStreamSuiteVersion, StreamSuiteTable()},
        {kZvKeyframeSuite, kZvKeyframeSuiteVersion, KeyframeSuiteTable()},
        {kZvEffectSuite, kZvEffectSuiteVersion, EffectSuiteTable()},
    };
    for (const Entry& entry : entries) {
        // Name and version must both match exactly: a request for an older or newer version gets
        // null, not the nearest table.
        if (name == entry.name && version == entry.version) return entry.table;
    }
    return nullptr;
}

// A suite function gets no host object, so it reaches the state through Host(). It returns nothing
// to the plug-in; the recorded violation is the only trace of the call.
void ZVCALL ReservedSlot() { Host().Violation(kReservedSlot, "a reserved suite slot was called"); }

}  // namespace zvh

namespace zvh {

void HostState::FailLookup(FileLookup lookup, MediaProblem problem, const std::string& detail) {
    lookup.found = false;
    lookup.problem = problem;
    lookup.detail = detail;
    // The index the request is about to get: with two lookups stored, it is 2. A further failure
    // before a placeholder is made replaces this index, though the earlier request stays in
    // `lookups`.
    pending_lookup = static_cast<int32_t>(lookups.size());
    lookups.push_back(std::move(lookup));
}

// Does nothing unless a search is open, so ending the same search twice cannot list it as missing
// twice.
void HostState::EndEffectSearch(bool effect_applied) {
    if (!effect_search_open) return;
    // The flag and the name buffer are cleared in both outcomes. The buffer pointer is dropped
    // because it belongs to the search that ends here.
    effect_search_open = false;
    match_name_out = nullptr;
    if (!effect_applied) missing_effects.push_back(effect_search);
}

}  // namespace zvh

namespace zvh {

std::string HostTextToUtf8(std::string_view text) {
    std::string out;
    (void)CodepageToUtf8(Host().codepage, text, &out);
    return out;
}

void HostState::RecordRead(const std::string& path, int64_t offset, const void* bytes,
                           int64_t count, bool refused) {
    FileReads* entry = nullptr;
    // Paths are compared as given, so two spellings of one file get two entries. An entry is added
    // only when none matches, which keeps each path unique and the list in order of first reading.
    for (FileReads& known : file_reads) {
        if (known.path == path) entry = &known;
    }
    if (entry == nullptr) {
        file_reads.push_back(FileReads{path});
        entry = &file_reads.back();
    }
    // Has to return before the searches below, since `bytes` is null for a refused read.
    if (refused) {
        ++entry->refused;
        return;
    }
    ++entry->reads;
    entry->bytes += count;
    // `end` is the furthest point reached, not a sum: 100 bytes read at 0 and then 20 at 50 give
    // `bytes` 120 and `end` 100.
    if (offset + count > entry->end) entry->end = offset + count;
    // Two searches, which in a project of CR LF lines stop at its first
    // line's end.
    const auto* data = static_cast<const uint8_t*>(bytes);
    const auto size = static_cast<size_t>(count);
    // Once a CR has been seen, later reads of the file skip this search; the LF below works the
    // same way.
    if (!entry->cr) entry->cr = std::memchr(data, '\r', size) != nullptr;
    if (!entry->lf) entry->lf = std::memchr(data, '\n', size) != nullptr;
}

}  // namespace zvh
