// The tag index against the plain walk over the same bytes. Byte 0 picks the
// code page (1252, 932, 936, 949, 950); the rest is the text (up to 4 KB). From
// every start the next tag must be the same (result, code, cursor), and a search
// for a section from a spread of starts must stop at the same place.
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "format/four_cc.h"
#include "format/tag_index.h"
#include "format/vlm_parser.h"
#include "fuzz_config.h"
#include "harness/inprocess_import.h"
#include "services/suite_set.h"
#include "zv_substitute.h"

namespace {

void Fail(const char* what, int32_t from) {
    std::fprintf(stderr, "tag index: %s from %d\n", what, from);
    std::abort();
}

void Compare(const vlm::SuiteSet& suites, const uint8_t* text, int32_t size) {
    vlm::Vlm_Parser parser(suites);
    vlm::TagIndex index;
    if (!index.Build(text, size, suites)) return;
    // Whole searches walk to the end of the text: from about 16 starts, so
    // that an input costs some milliseconds and the fuzzer keeps its pace.
    const int32_t spread = size > 16 ? size / 16 : 1;
    // The codes of the text's first tags, searched for as well as fixed ones.
    std::vector<uint32_t> codes = {vlm::FourCC("CLIP"), vlm::FourCC("TA3"), vlm::FourCC("ZZZZ")};
    {
        vlm::StreamCursor walk{text, 0, size};
        for (int k = 0; k < 64 && codes.size() < 8 && walk.pos < size; ++k) {
            uint32_t code = 0;
            if (parser.WalkToNextTag(walk, code) == 0) codes.push_back(code);
        }
    }
    for (int32_t from = 0; from <= size; ++from) {
        vlm::StreamCursor walked{text, from, size};
        vlm::StreamCursor indexed{text, from, size};
        indexed.tags = &index;
        uint32_t walked_code = 0, indexed_code = 0;
        const ZvErr a = parser.WalkToNextTag(walked, walked_code);
        const ZvErr b = parser.GetNextTag(indexed, indexed_code);
        if (a != b || walked_code != indexed_code || walked.pos != indexed.pos) {
            Fail("the next tag differs", from);
        }
        if (from % spread != 0) continue;
        std::vector<uint32_t> searched = codes;
        searched.push_back(walked_code);
        for (uint32_t tag : searched) {
            if (tag == 0) continue;
            vlm::StreamCursor w{text, from, size};
            vlm::StreamCursor i{text, from, size};
            i.tags = &index;
            if (parser.FindSection(w, tag) != parser.FindSection(i, tag) || w.pos != i.pos) {
                Fail("the section search differs", from);
            }
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // Texts beyond 4 KB show nothing that a shorter one does not: the walk
    // of each start is the cost, and it grows with the text.
    if (size < 1 || size > 4096) return 0;
    static const vlmf::HostConfigs configs = vlmf::LoadHostConfigs();
    static const int kCodePages[] = {1252, 932, 936, 949, 950};
    const int codepage = kCodePages[data[0] % 5];
    std::string config = configs.single_byte;
    const std::string key = "\"codepage\":1252";
    const size_t at = config.find(key);
    if (at == std::string::npos) Fail("the host configuration has no code page", 0);
    config.replace(at, key.size(), "\"codepage\":" + std::to_string(codepage));

    // The text in a block of its own, so that a read past its end is caught.
    std::vector<uint8_t> text;
    text.reserve(size);
    text.assign(data + 1, data + size);

    vlmh::RunResult run;
    vlmh::StartHost(config, run);
    if (run.config_result != 0 || run.startup_result != 0) Fail("the host did not start", 0);
    {
        vlm::SuiteSet suites(ZVSUB_BasicSuite());
        Compare(suites, text.data(), static_cast<int32_t>(text.size()));
    }
    vlmh::FinishHost(run);
    return 0;
}
