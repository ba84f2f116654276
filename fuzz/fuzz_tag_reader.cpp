// The tag stream reader and the value readers on their own, over in-memory
// input. The first byte picks a record description from the table below and
// the code page; the second picks the tag searched for (or a read at the
// current position); the rest is the text. Every record is allocated at its
// exact size, so that a reader that writes past its field is caught.
//
// The reader must always move forward, stop at the end of the input, keep its
// writes inside the record and give back every handle that it made (the host's
// audit is checked after each input).
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "format/four_cc.h"
#include "format/project_records.h"
#include "format/description_cursor.h"
#include "format/vlm_parser.h"
#include "fuzz_config.h"
#include "harness/inprocess_import.h"
#include "services/suite_set.h"
#include "zv_substitute.h"

namespace {

constexpr int32_t kPtr = static_cast<int32_t>(sizeof(void*));

struct RecordDesc {
    const char* name;
    const char* format;
    std::vector<int32_t> packing;         // ends with 0
    std::vector<int32_t> handle_offsets;  // H and M fields, disposed of after a read
};

int32_t RecordSize(const RecordDesc& desc) {
    int32_t size = 0;
    for (int32_t step : desc.packing) size += step;
    return size;
}

const std::vector<RecordDesc>& Table() {
    static const std::vector<RecordDesc> table = {
        {"header", "TLLT", {4, 4, 4, 4, 0}, {}},
        {"integers", "LIS3B2", {4, 4, 2, 2, 2, 1, 1, 0}, {}},
        {"integer array", "L[5]", {20, 0}, {}},
        {"short array", "S[3]", {6, 0}, {}},
        {"floats", "F3", {4, 4, 4, 0}, {}},
        {"characters", "C8", {1, 1, 1, 1, 1, 1, 1, 1, 0}, {}},
        // A text field with no room beyond its capacity: the reader must cut.
        {"text exact", "C[8]", {8, 0}, {}},
        {"text 32", "C[32]C[32]", {32, 32, 0}, {}},
        {"points", "P3", {8, 8, 8, 0}, {}},
        {"point array", "P[2]", {16, 0}, {}},
        {"rectangle", "R", {16, 0}, {}},
        {"codes", "TT", {4, 4, 0}, {}},
        {"text handle", "H", {kPtr, 0}, {0}},
        {"string list", "M", {kPtr, 0}, {0}},
        {"handles and values",
         "LHLM",
         {4 + (kPtr - 4), kPtr, 4 + (kPtr - 4), kPtr, 0},
         {kPtr, 3 * kPtr}},
        {"null slots", "OWYZL", {kPtr, kPtr, kPtr, kPtr, 4, 0}, {}},
        {"file data",
         "RL6S4C5LC6LC[32]C[32]C[256]",
         {16, 4, 4, 4, 4, 4, 4, 2, 2, 2, 2, 1, 1, 1, 1, 4, 4, 1, 1, 1, 1, 1, 3, 4, 32, 32, 256, 0},
         {}},
        {"unknown letters", "XQL", {4, 0}, {}},
        {"empty", "", {0}, {}},
    };
    return table;
}

const uint32_t kTags[] = {
    0,
    vlm::FourCC("HEAD"),
    vlm::FourCC("PTYP"),
    vlm::FourCC("FILE"),
    vlm::FourCC("FDAT"),
    vlm::FourCC("CLIP"),
    vlm::FourCC("TRK1"),
    vlm::FourCC("TS1"),
    vlm::FourCC("ZVSD"),
};

void Fail(const char* what) {
    std::fprintf(stderr, "tag reader: %s\n", what);
    std::abort();
}

void DisposeHandles(const vlm::SuiteSet& suites, const RecordDesc& desc, uint8_t* record) {
    for (int32_t offset : desc.handle_offsets) {
        ZvMemHandle handle = nullptr;
        std::memcpy(&handle, record + offset, sizeof handle);
        if (handle) suites.memory->DisposeHandle(handle);
        std::memset(record + offset, 0, sizeof handle);
    }
}

void Exercise(const vlm::SuiteSet& suites, const RecordDesc& desc, uint32_t tag,
              const uint8_t* text, int32_t size) {
    vlm::Vlm_Parser parser(suites);

    // Every tag of the text, one after another: each call must move on.
    vlm::StreamCursor cursor{text, 0, size};
    for (;;) {
        uint32_t code = 0;
        const int32_t before = cursor.pos;
        ZvErr err = parser.GetNextTag(cursor, code);
        if (cursor.pos < before || cursor.pos > size) Fail("GetNextTag moved outside the text");
        if (err != 0) {
            if (err != kZvEndOfData && err != 1) Fail("GetNextTag gave an unknown code");
            if (code != 0) Fail("GetNextTag kept a code after a failure");
            break;
        }
        if (cursor.pos == before) Fail("GetNextTag succeeded without moving");
    }

    // Records one after another, as the loaders read repeated sections.
    cursor.pos = 0;
    const int32_t record_size = RecordSize(desc);
    for (int round = 0; round < 32; ++round) {
        // At least one byte, so that an empty record still has an address.
        std::vector<uint8_t> record(static_cast<size_t>(record_size > 0 ? record_size : 1));
        vlm::StructSpec spec(record.data(), desc.format, desc.packing.data());
        const int32_t before = cursor.pos;
        ZvErr err = parser.ReadStruct(cursor, tag, spec);
        if (cursor.pos < before || cursor.pos > size) Fail("ReadStruct moved outside the text");
        DisposeHandles(suites, desc, record.data());
        if (err != 0) break;
        if (cursor.pos == before) break;  // nothing left to consume at this place
    }

    // A line skip from every place stays inside the text.
    for (int32_t start = 0; start < size && start < 64; ++start) {
        vlm::StreamCursor line{text, start, size};
        vlm::SkipToNextLine(line);
        if (line.pos < start || line.pos > size) Fail("SkipToNextLine moved outside the text");
    }
    if (size > 0) (void)vlm::StartsCharacterAt(text, size - 1);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 2 || size > (1u << 24)) return 0;
    static const vlmf::HostConfigs configs = vlmf::LoadHostConfigs();
    const auto& table = Table();
    const RecordDesc& desc = table[data[0] % table.size()];
    const uint32_t tag = kTags[data[1] % (sizeof kTags / sizeof kTags[0])];
    const bool double_byte = (data[0] & 0x80) != 0;

    // The text in a block of its own, so that a read past its end is caught.
    std::vector<uint8_t> text;
    text.reserve(size - 1);  // an address even for an empty text
    text.assign(data + 2, data + size);

    vlmh::RunResult run;
    vlmh::StartHost(double_byte ? configs.codepage932 : configs.single_byte, run);
    if (run.config_result != 0 || run.startup_result != 0) {
        std::fprintf(stderr, "tag reader: host config %d (%s), start-up %d\n", run.config_result,
                     ZVSUB_LastError(), run.startup_result);
        Fail("the host did not start");
    }
    {
        vlm::SuiteSet suites(ZVSUB_BasicSuite());
        Exercise(suites, desc, tag, text.data(), static_cast<int32_t>(text.size()));
    }
    vlmh::FinishHost(run);
    // Several reads in a row: each may report its own error.
    vlmf::AbortOnProblems(run, "tag reader", false);
    return 0;
}
