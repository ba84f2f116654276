// The PE reader refuses what is not a PE image and survives damaged ones.
#include <gtest/gtest.h>

#include "pe_image.h"
#include "windows_env.h"

namespace {

TEST(PeReader, RefusesFilesThatAreNoPeImage) {
    const std::vector<std::vector<uint8_t>> files = {
        {},
        {'M', 'Z'},
        {'[', 'H', 'E', 'A', 'D', ']', '\r', '\n'},
        std::vector<uint8_t>(0x40, 'M'),
    };
    for (const std::vector<uint8_t>& file : files) {
        pecheck::PeImage image;
        std::string error;
        EXPECT_FALSE(pecheck::ParsePeImage(file, image, error));
        EXPECT_NE(error.find("not a PE file"), std::string::npos) << error;
    }
}

TEST(PeReader, SurvivesCutAndDamagedCopiesOfThePluginModule) {
    VLM_REQUIRE_WINDOWS_BIN();
    std::vector<uint8_t> original;
    ASSERT_TRUE(pecheck::ReadWholeFile(vlm_windows::WindowsBin() + "/VlmImport.ZVX", original));
    pecheck::PeImage image;
    std::string error;
    ASSERT_TRUE(pecheck::ParsePeImage(original, image, error)) << error;

    // Cut at the headers and then at steps through the file.
    for (size_t size = 0; size < original.size(); size += (size < 1024 ? 7 : 4093)) {
        std::vector<uint8_t> cut(original.begin(),
                                 original.begin() + static_cast<std::ptrdiff_t>(size));
        pecheck::ParsePeImage(cut, image, error);
    }
    // Fill every 32-bit word of the headers in turn with all ones.
    for (size_t at = 0; at + 4 <= std::min<size_t>(original.size(), 1024); at += 4) {
        std::vector<uint8_t> damaged = original;
        for (size_t i = 0; i < 4; ++i) damaged[at + i] = 0xFF;
        pecheck::ParsePeImage(damaged, image, error);
    }
}

}  // namespace
