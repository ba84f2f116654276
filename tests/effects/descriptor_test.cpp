// The descriptor text of a host-effect filter: its counts and codes, the
// descriptions built from it, and the texts that must be refused.
#include <gtest/gtest.h>

#include <numeric>
#include <string>
#include <vector>

#include "audit_expect.h"
#include "effects/description_builder.h"
#include "effects/param_types.h"
#include "effects/vlm_parser6.h"
#include "effects/zvsd_description.h"
#include "effects_host.h"

namespace {

using vlm_test::CountMessage;
using vlm_test::EffectsHost;
using vlm_test::Messages;

vlm::StreamCursor CursorOver(const std::string& text) {
    vlm::StreamCursor c;
    c.data = reinterpret_cast<const uint8_t*>(text.data());
    c.size = static_cast<int32_t>(text.size());
    return c;
}

std::vector<vlm::ParamCode> CodesOf(const vlm::SuiteSet& suites, const vlm::ParamDescriptor& d) {
    void* address = nullptr;
    EXPECT_EQ(suites.memory->LockHandle(d.codes, &address), 0);
    const auto* codes = static_cast<const vlm::ParamCode*>(address);
    std::vector<vlm::ParamCode> out(codes, codes + d.count);
    EXPECT_EQ(suites.memory->UnlockHandle(d.codes), 0);
    return out;
}

TEST(ReadZVSXDesc, ReadsCountsAndCodes) {
    EffectsHost host;
    const std::string text = "Desc=\"2;0;x;y;3;I1;C22;L-3;a;b;1;T4;\"\r\n";
    vlm::StreamCursor cursor = CursorOver(text);
    {
        vlm::OwnedKeyframeDescriptor d(host.suites());
        ASSERT_EQ(vlm::Vlm_Parser6(host.suites()).ReadZVSXDesc(cursor, &d), 0);
        ASSERT_EQ(d.count(), 2);
        ASSERT_EQ(d.entries()[0].count, 3);
        ASSERT_EQ(d.entries()[1].count, 1);
        const auto first = CodesOf(host.suites(), d.entries()[0]);
        EXPECT_EQ(first[0].type, 1);
        EXPECT_EQ(first[0].number, 1);
        EXPECT_EQ(first[1].type, 5);
        EXPECT_EQ(first[1].number, 22);
        EXPECT_EQ(first[2].type, 0);
        EXPECT_EQ(first[2].number, -3);
        EXPECT_EQ(first[2].skip, 1u);
        const auto second = CodesOf(host.suites(), d.entries()[1]);
        EXPECT_EQ(second[0].type, 6);
        EXPECT_EQ(second[0].skip, 0u);
    }
    const auto doc = host.Finish();
    EXPECT_TRUE(Messages(doc).empty());
    EXPECT_CLEAN_AUDIT(doc);
}

// Every refused text leaves nothing held, and says so once when it is the
// file's fault.
TEST(ReadZVSXDesc, RefusesCountsAndLettersThatTheTextDoesNotHold) {
    const std::string sx = "Vlm_Parser6::ReadZVSXDesc: Error reading project file.";
    const std::string sk = "Vlm_Parser6::ReadZVSKDesc: Error reading project file.";
    struct Case {
        const char* name;
        std::string text;
        std::string message;  // empty: none
    };
    const Case cases[] = {
        {"no entries", "Desc=\"0;0;\"\r\n", sx},
        {"negative entry count", "Desc=\"-5;0;0;0;1;I0;\"\r\n", sx},
        {"entry count beyond the text", "Desc=\"100000000;0;0;0;1;I0;\"\r\n", sx},
        {"no parameters", "Desc=\"1;0;0;0;0;\"\r\n", sk},
        {"parameter count beyond the text", "Desc=\"1;0;0;0;2000000000;I0;\"\r\n", sk},
        {"letter run cut by the end", "Desc=\"1;0;0;0;3;I0;", sk},
        {"letter that names no type", "Desc=\"1;0;0;0;2;I0;S1;\"\r\n", ""},
        {"second entry cut off", "Desc=\"2;0;0;0;1;I0;0;0", sk},
        {"no '=' at all", "nothing here", sx},
    };
    for (const Case& c : cases) {
        EffectsHost host;
        vlm::StreamCursor cursor = CursorOver(c.text);
        {
            vlm::OwnedKeyframeDescriptor d(host.suites());
            EXPECT_EQ(vlm::Vlm_Parser6(host.suites()).ReadZVSXDesc(cursor, &d), 1) << c.name;
            EXPECT_LE(cursor.pos, cursor.size);
        }
        const auto doc = host.Finish();
        if (c.message.empty()) {
            EXPECT_TRUE(Messages(doc).empty()) << c.name;
        } else {
            EXPECT_EQ(Messages(doc), std::vector<std::string>{c.message}) << c.name;
        }
        EXPECT_CLEAN_AUDIT(doc) << c.name;
    }
}

// Two entries of the types I, C and L.
TEST(BuildKeyframeDataDescription, LaysOutEveryEntryWithItsParameters) {
    EffectsHost host;
    const std::string text = "Desc=\"2;0;0;0;3;I0;C0;L0;0;0;3;I0;C0;L0;\"\r\n";
    vlm::StreamCursor cursor = CursorOver(text);
    {
        vlm::OwnedKeyframeDescriptor d(host.suites());
        ASSERT_EQ(vlm::Vlm_Parser6(host.suites()).ReadZVSXDesc(cursor, &d), 0);
        std::vector<char> format(32 * 3 * 2 + 14 * 2 + 4);
        std::vector<int32_t> packing((88 * 3 + 36) * 2 / 4 + 5);
        vlm::DescriptionBuilder builder(format.data(), static_cast<int32_t>(format.size()),
                                        packing.data(), static_cast<int32_t>(packing.size()));
        ASSERT_EQ(vlm::BuildKeyframeDataDescription(host.suites(), d, &builder), 0);
        std::string entry = std::string("L") + "LLLLLLLL[127]" + "LLSSLC[32]LL" +
                            "LC[32]C[32]LLLLL" + "W" + "LLSSLC[32]LL" + "CCCCCCCC" + "W" +
                            "LLSSLC[32]LL" + "LLLLLLLRLL[8]L" + "W";
        EXPECT_EQ(std::string(builder.format()), "TTLL" + entry + entry);
        const int32_t sum =
            std::accumulate(packing.data(), packing.data() + builder.packing_count(), 0);
        EXPECT_EQ(sum, 16 + 2 * 984 + 8);  // and room for a pointer-sized last unit
        EXPECT_EQ(packing[builder.packing_count()], 0);
    }
    EXPECT_CLEAN_AUDIT(host.Finish());
}

// An entry with fewer parameters than the first keeps its place in the
// record: the next entry starts a whole entry further on.
TEST(BuildKeyframeDataDescription, ShorterEntryIsWidenedToTheFirstEntrysSize) {
    EffectsHost host;
    const std::string text = "Desc=\"2;0;0;0;2;I0;I0;0;0;1;A0;\"\r\n";
    vlm::StreamCursor cursor = CursorOver(text);
    {
        vlm::OwnedKeyframeDescriptor d(host.suites());
        ASSERT_EQ(vlm::Vlm_Parser6(host.suites()).ReadZVSXDesc(cursor, &d), 0);
        char format[512];
        int32_t packing[256];
        vlm::DescriptionBuilder builder(format, sizeof format, packing, 256);
        ASSERT_EQ(vlm::BuildKeyframeDataDescription(host.suites(), d, &builder), 0);
        const int32_t sum = std::accumulate(packing, packing + builder.packing_count(), 0);
        EXPECT_EQ(sum, 16 + 2 * (540 + 2 * 148) + 8);
    }
    EXPECT_CLEAN_AUDIT(host.Finish());
}

TEST(BuildKeyframeDataDescription, TypeWithoutValueFormatFails) {
    EffectsHost host;
    const std::string text = "Desc=\"1;0;0;0;2;I0;N0;\"\r\n";
    vlm::StreamCursor cursor = CursorOver(text);
    {
        vlm::OwnedKeyframeDescriptor d(host.suites());
        ASSERT_EQ(vlm::Vlm_Parser6(host.suites()).ReadZVSXDesc(cursor, &d), 0);
        char format[512];
        int32_t packing[256];
        vlm::DescriptionBuilder builder(format, sizeof format, packing, 256);
        EXPECT_EQ(vlm::BuildKeyframeDataDescription(host.suites(), d, &builder), 1);
    }
    // The caller, which knows the filter, tells the user.
    const auto doc = host.Finish();
    EXPECT_EQ(Messages(doc), std::vector<std::string>{});
    EXPECT_CLEAN_AUDIT(doc);
}

}  // namespace
