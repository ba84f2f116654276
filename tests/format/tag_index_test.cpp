// The tag index against the plain walk over the bytes: for every search start
// of every text, the same result, code and cursor, in every code page the
// host offers. The texts are the fuzzers' seed corpus (the examples, the
// hostile fixtures, writer-made projects), generated projects (with
// double-byte names too), damaged copies of them and random byte soups of
// brackets and lead bytes.
#include <algorithm>
#include <cstdint>
#include <dirent.h>
#include <string>
#include <vector>

#include "format/four_cc.h"
#include "format/tag_index.h"
#include "parser_fixture.h"
#include "harness/seed_projects.h"
#include "project_generator.h"
#include "temp_files.h"

namespace format_test {
namespace {

using vlm::FourCC;

std::vector<std::string> VljFilesIn(const std::string& dir) {
    std::vector<std::string> out;
    DIR* d = opendir(dir.c_str());
    if (!d) return out;
    while (dirent* e = readdir(d)) {
        const std::string name = e->d_name;
        if (name == "." || name == "..") continue;
        const std::string path = dir + "/" + name;
        if (name.size() > 4 && name.compare(name.size() - 4, 4, ".vlj") == 0) {
            out.push_back(path);
        } else if (name.find('.') == std::string::npos) {
            for (const std::string& inner : VljFilesIn(path)) out.push_back(inner);
        }
    }
    closedir(d);
    return out;
}

struct Text {
    std::string name;
    std::string bytes;
};

// A small deterministic generator for the damaged copies and the soups.
struct Lcg {
    uint64_t state;
    uint32_t Next() {
        state = state * 6364136223846793005ull + 1442695040888963407ull;
        return static_cast<uint32_t>(state >> 33);
    }
    uint32_t Below(uint32_t n) { return n ? Next() % n : 0; }
};

// Bytes that move the search: brackets, line ends, lead bytes of every
// double-byte code page, and plain letters.
const uint8_t kSoup[] = {'[', ']', '[', ']', 'A', 'T', '1', '\r', '\n',
                         0x81, 0x9F, 0xA1, 0xE0, 0xFE, 0x5B, 0x5C, 'x'};

std::vector<Text> Corpus() {
    std::vector<Text> texts;
    for (const char* dir : {VLM_EXAMPLES_DIR, VLM_CORRUPT_FIXTURES}) {
        for (const std::string& path : VljFilesIn(dir)) texts.push_back({path, vlm_test::ReadFileBytes(path)});
    }
    for (const auto& seed : vlmh::SeedProjects()) texts.push_back({seed.first, seed.second});
    for (int version : {5, 6}) {
        for (bool double_byte : {false, true}) {
            vljgen::GeneratorOptions options;
            options.version = version;
            options.clips = 120;
            options.seed = 7;
            options.double_byte = double_byte;
            texts.push_back({"generated v" + std::to_string(version) +
                                 (double_byte ? " double-byte" : ""),
                             vljgen::GenerateProject(options).text});
        }
    }
    // Damaged copies: bytes of the soup written over them, and cut short.
    Lcg rng{42};
    const size_t originals = texts.size();
    for (size_t i = 0; i < originals; ++i) {
        std::string damaged = texts[i].bytes;
        if (damaged.empty()) continue;
        for (int k = 0; k < 40; ++k) {
            damaged[rng.Below(static_cast<uint32_t>(damaged.size()))] =
                static_cast<char>(kSoup[rng.Below(sizeof kSoup)]);
        }
        texts.push_back({texts[i].name + " damaged", damaged});
        texts.push_back({texts[i].name + " cut",
                         damaged.substr(0, rng.Below(static_cast<uint32_t>(damaged.size())))});
    }
    for (int k = 0; k < 200; ++k) {
        std::string soup(1 + rng.Below(400), '\0');
        for (char& c : soup) c = static_cast<char>(kSoup[rng.Below(sizeof kSoup)]);
        texts.push_back({"soup " + std::to_string(k), soup});
    }
    return texts;
}

class TagIndexTest : public ParserTest, public ::testing::WithParamInterface<int> {
protected:
    std::string HostConfig() const override {
        return "{\"codepage\":" + std::to_string(GetParam()) + "}";
    }

    struct Answer {
        ZvErr err;
        uint32_t code;
        int32_t pos;
        bool operator==(const Answer& o) const {
            return err == o.err && code == o.code && pos == o.pos;
        }
    };

    Answer Next(vlm::StreamCursor c, bool walk) {
        uint32_t code = 0;
        const ZvErr err = walk ? parser_->WalkToNextTag(c, code) : parser_->GetNextTag(c, code);
        return {err, code, c.pos};
    }
    Answer Section(vlm::StreamCursor c, uint32_t tag, bool walk) {
        if (walk) c.tags = nullptr;
        const ZvErr err = parser_->FindSection(c, tag);
        return {err, 0, c.pos};
    }
    Answer Prefixed(vlm::StreamCursor c, uint16_t prefix, bool walk) {
        if (walk) c.tags = nullptr;
        uint32_t code = 0;
        const ZvErr err = parser_->FindTagWithPrefix(c, prefix, &code);
        return {err, code, c.pos};
    }

    // Every start for the next tag; a spread of starts for whole searches
    // (each a walk to the image's end when the code is not there).
    void Compare(const Text& text) {
        SCOPED_TRACE(text.name);
        vlm::TagIndex index;
        ASSERT_TRUE(index.Build(reinterpret_cast<const uint8_t*>(text.bytes.data()),
                                static_cast<int32_t>(text.bytes.size()), *suites_));
        vlm::StreamCursor c = Over(text.bytes);
        c.tags = &index;
        const int32_t size = c.size;
        const int32_t spread = size > 4096 ? 211 : 1;
        int mismatches = 0;
        // The codes of the text's own tags (of the first few, in a small
        // text), each searched for from every start as well.
        std::vector<uint32_t> codes = {FourCC("CLIP"), FourCC("TRK1"), FourCC("TA3"),
                                       FourCC("FNAM"), FourCC("ZZZZ")};
        if (size <= 4096) {
            vlm::StreamCursor walk = Over(text.bytes);
            for (int k = 0; k < 200 && codes.size() < 24; ++k) {
                uint32_t code = 0;
                if (parser_->WalkToNextTag(walk, code) != 0) {
                    if (walk.pos >= size) break;
                    continue;  // a malformed tag: the walk goes on after it
                }
                if (std::find(codes.begin(), codes.end(), code) == codes.end()) {
                    codes.push_back(code);
                }
            }
        }
        for (int32_t p = -1; p <= size + 1 && mismatches < 5; ++p) {
            c.pos = p;
            const Answer walked = Next(c, true);
            const Answer indexed = Next(c, false);
            if (!(walked == indexed)) {
                ++mismatches;
                ADD_FAILURE() << "next tag from " << p << ": walk " << walked.err << "/"
                              << walked.code << "@" << walked.pos << ", index " << indexed.err
                              << "/" << indexed.code << "@" << indexed.pos;
            }
            if (p % spread != 0 && p != size) continue;
            for (uint32_t prefix : {uint32_t{('T' << 8) | 'A'}, uint32_t{('T' << 8) | 'S'},
                                    walked.code >> 16}) {
                const Answer a = Prefixed(c, static_cast<uint16_t>(prefix), true);
                const Answer b = Prefixed(c, static_cast<uint16_t>(prefix), false);
                if (!(a == b)) {
                    ++mismatches;
                    ADD_FAILURE() << "prefix " << std::hex << prefix << std::dec << " from " << p
                                  << ": walk " << a.err << "/" << a.code << "@" << a.pos
                                  << ", index " << b.err << "/" << b.code << "@" << b.pos;
                }
            }
            std::vector<uint32_t> searched = codes;
            searched.push_back(walked.code);
            for (uint32_t tag : searched) {
                if (tag == 0) continue;
                const Answer a = Section(c, tag, true);
                const Answer b = Section(c, tag, false);
                if (!(a == b)) {
                    ++mismatches;
                    ADD_FAILURE() << "section " << std::hex << tag << std::dec << " from " << p
                                  << ": walk " << a.err << "@" << a.pos << ", index " << b.err
                                  << "@" << b.pos;
                }
            }
        }
    }
};

TEST_P(TagIndexTest, EverySearchGivesTheWalksAnswer) {
    const std::vector<Text> texts = Corpus();
    ASSERT_GT(texts.size(), 220u);
    for (const Text& text : texts) Compare(text);
}

// A double-byte walk that starts inside a pair of the walk from the top
// finds its own tags until the two walks meet.
TEST_P(TagIndexTest, SearchesFromInsideAPairFollowTheirOwnWalk) {
    for (const std::string& text :
         {std::string("\x81\x81\x81\x81\x81[AB]\x81[CD]"), std::string("x\x81[EF][GH]"),
          std::string("\x81\x5B\x81\x5B\x81\x5B[IJ]"), std::string(600, '\x81') + "[KL]",
          std::string("[A[B]x[B]y[C[D]]"), std::string("[AB[C][C]\r\n[Q"),
          std::string("[TRK1]\r\n[T[TA3]]x[TA4][TS[TS1]\r\n[TS2][TA")}) {
        Compare({"pairs", text});
    }
}

INSTANTIATE_TEST_SUITE_P(CodePages, TagIndexTest, ::testing::Values(1252, 932, 936, 949, 950));

}  // namespace
}  // namespace format_test
