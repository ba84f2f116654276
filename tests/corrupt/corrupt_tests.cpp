// Hostile edits of the example project, and the committed fixtures: each must
// import (or be refused) cleanly. A fixture's name says the fault it shows.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "hostile_run.h"
#include "project_text.h"
#include "temp_files.h"

namespace vlm_corrupt {
namespace {

using nlohmann::json;

struct Edit {
    const char* name;
    std::function<bool(ProjectText&)> apply;  // false: the edit found nothing to change
};

bool Set(ProjectText& p, const char* tag, int n, const char* key, const std::string& value) {
    return p.SetValue(tag, n, key, value);
}

// A plug-in module file (type VFlt), which takes its name from "MNAM".
std::string ModuleFileSections(const std::string& module_name) {
    return "[FILE]\r\nFileID=7\r\nTypeData=0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0\r\n"
           "FileType=1447455860\r\nDiskChar=\r\nSpareChar=\r\nSequence=0\r\nColorMode=0\r\n"
           "Kind=1\r\nHandle=none\r\nTitle=\r\n[MNAM]\r\nName=" +
           module_name + "\r\n";
}

const std::vector<Edit>& Edits() {
    static const std::vector<Edit> edits = {
        // H and M lengths that reach past the end of the file.
        {"h_length_past_end",
         [](ProjectText& p) { return Set(p, "PRJL", 0, "Name", "99999999,Footage"); }},
        {"h_length_2_31", [](ProjectText& p) { return Set(p, "PRJL", 1, "Name", "2147483647,B"); }},
        {"h_length_wraps_negative",
         [](ProjectText& p) { return Set(p, "PRJL", 1, "Name", "4294967295,B"); }},
        {"h_length_zero", [](ProjectText& p) { return Set(p, "PRJL", 0, "Name", "0,Footage"); }},
        {"h_length_no_comma", [](ProjectText& p) { return Set(p, "PRJL", 0, "Name", "8"); }},
        {"m_total_past_end",
         [](ProjectText& p) { return Set(p, "PRJL", 0, "Strings", "2000000000,5,abcde"); }},
        {"m_total_2_31",
         [](ProjectText& p) { return Set(p, "PRJL", 0, "Strings", "2147483647,1,a"); }},
        {"m_strings_exceed_total",
         [](ProjectText& p) { return Set(p, "PRJL", 0, "Strings", "3,10,abcdefghij"); }},
        {"m_string_length_past_end",
         [](ProjectText& p) { return Set(p, "PRJL", 1, "Strings", "100,90000000,abc"); }},
        {"m_string_length_negative",
         [](ProjectText& p) { return Set(p, "PRJL", 1, "Strings", "10,-5,abc"); }},
        {"m_string_list_unterminated",
         [](ProjectText& p) { return Set(p, "PRJL", 1, "Strings", "12,3,ab"); }},
        // Texts longer than their C[n] field.
        {"clip_title_longer_than_field",
         [](ProjectText& p) { return Set(p, "CLIP", 0, "Title", std::string(300, 'T')); }},
        {"file_name_longer_than_field",
         [](ProjectText& p) {
             return Set(p, "FNAM", 0, "Name", "C:\\" + std::string(2000, 'n') + ".avi");
         }},
        {"fdat_texts_longer_than_fields",
         [](ProjectText& p) {
             return Set(p, "FDAT", 0, "Codec", std::string(100, 'c')) &&
                    Set(p, "FDAT", 0, "Comment", std::string(1000, 'k'));
         }},
        {"module_name_longer_than_field",
         [](ProjectText& p) {
             p.InsertBefore("CLIP", 0, ModuleFileSections(std::string(400, 'm')));
             return true;
         }},
        // Counts at the edges of their fields.
        {"item_count_s16_max", [](ProjectText& p) { return Set(p, "PJLN", 0, "Count", "32767"); }},
        {"item_count_2_31",
         [](ProjectText& p) { return Set(p, "PJLN", 0, "Count", "2147483647"); }},
        {"item_count_negative", [](ProjectText& p) { return Set(p, "PJLN", 0, "Count", "-1"); }},
        {"item_count_s16_min", [](ProjectText& p) { return Set(p, "PJLN", 1, "Count", "-32768"); }},
        {"track_count_2_31",
         [](ProjectText& p) { return Set(p, "TRK1", 0, "Count", "2147483647"); }},
        {"track_count_negative", [](ProjectText& p) { return Set(p, "TRK1", 0, "Count", "-2"); }},
        {"clip_marker_count_2_31",
         [](ProjectText& p) { return Set(p, "MRKC", 0, "Count", "2147483647"); }},
        {"clip_marker_count_negative",
         [](ProjectText& p) { return Set(p, "MRKC", 0, "Count", "-7"); }},
        {"timeline_marker_count_s16_max",
         [](ProjectText& p) { return Set(p, "MRKT", 0, "Count", "32767"); }},
        {"timeline_marker_count_negative",
         [](ProjectText& p) { return Set(p, "MRKT", 0, "Count", "-32768"); }},
        {"more_markers_s16_max",
         [](ProjectText& p) { return Set(p, "CLIP", 0, "MoreMarkers", "32767"); }},
        {"more_markers_negative",
         [](ProjectText& p) { return Set(p, "CLIP", 0, "MoreMarkers", "-1"); }},
        // Times, rates and scales of 0, negative and near the 32-bit limits.
        {"timebase_zero", [](ProjectText& p) { return Set(p, "PTYP", 0, "Timebase", "0"); }},
        {"timebase_negative", [](ProjectText& p) { return Set(p, "PTYP", 0, "Timebase", "-30"); }},
        {"timebase_max",
         [](ProjectText& p) { return Set(p, "PTYP", 0, "Timebase", "2147483647"); }},
        {"timebase_min",
         [](ProjectText& p) { return Set(p, "PTYP", 0, "Timebase", "-2147483648"); }},
        {"frame_rate_zero", [](ProjectText& p) { return Set(p, "PVID", 0, "FrameRate", "0"); }},
        {"frame_rate_negative",
         [](ProjectText& p) { return Set(p, "PVID", 0, "FrameRate", "-25"); }},
        {"frame_rate_max",
         [](ProjectText& p) { return Set(p, "PVID", 0, "FrameRate", "2147483647"); }},
        {"frame_size_zero", [](ProjectText& p) { return Set(p, "PVID", 0, "Width", "0"); }},
        {"frame_size_negative", [](ProjectText& p) { return Set(p, "PVID", 0, "Height", "-480"); }},
        {"frame_size_max",
         [](ProjectText& p) {
             return Set(p, "PVID", 0, "Width", "2147483647") &&
                    Set(p, "PVID", 0, "Height", "2147483647");
         }},
        {"clip_time_scale_zero",
         [](ProjectText& p) { return Set(p, "CLIP", 0, "TimeScale", "0"); }},
        {"clip_time_scale_negative",
         [](ProjectText& p) { return Set(p, "CLIP", 0, "TimeScale", "-1"); }},
        {"clip_time_scale_max",
         [](ProjectText& p) { return Set(p, "CLIP", 1, "TimeScale", "2147483647"); }},
        {"clip_rate_zero", [](ProjectText& p) { return Set(p, "CLIP", 0, "Rate", "0.0"); }},
        {"clip_rate_negative", [](ProjectText& p) { return Set(p, "CLIP", 0, "Rate", "-100.0"); }},
        {"clip_rate_huge", [](ProjectText& p) { return Set(p, "CLIP", 0, "Rate", "3.4e38"); }},
        {"clip_rate_beyond_float",
         [](ProjectText& p) { return Set(p, "CLIP", 0, "Rate", "1e309"); }},
        {"clip_rate_tiny", [](ProjectText& p) { return Set(p, "CLIP", 0, "Rate", "1e-45"); }},
        {"clip_points_at_limits",
         [](ProjectText& p) {
             return Set(p, "CLIP", 0, "Points",
                        "-2147483648,2147483647,2147483647,-1,-1,-1,-1,-1,-1,-1,-1,-1");
         }},
        {"clip_points_reversed",
         [](ProjectText& p) {
             return Set(p, "CLIP", 0, "Points", "150,0,-5,-1,-1,-1,-1,-1,-1,-1,-1,-1");
         }},
        {"clip_duration_max",
         [](ProjectText& p) { return Set(p, "CLIP", 0, "Duration", "2147483647"); }},
        {"clip_duration_min",
         [](ProjectText& p) { return Set(p, "CLIP", 0, "Duration", "-2147483648"); }},
        {"clip_out_adjust_max",
         [](ProjectText& p) { return Set(p, "CLIP", 0, "OutAdjust", "2147483647"); }},
        {"track_times_at_limits",
         [](ProjectText& p) {
             return Set(p, "TRK1", 1, "Start", "-2147483648") &&
                    Set(p, "TRK1", 1, "End", "2147483647");
         }},
        {"track_end_before_start",
         [](ProjectText& p) {
             return Set(p, "TRK1", 2, "Start", "300") && Set(p, "TRK1", 2, "End", "-300");
         }},
        {"clip_marker_time_u32",
         [](ProjectText& p) {
             return Set(p, "CLIP", 0, "Points",
                        "0,150,2147483647,-2,-2147483648,-1,-1,-1,-1,-1,-1,-1");
         }},
        {"timeline_marker_time_wraps",
         [](ProjectText& p) {
             return Set(p, "PFC0", 0, "Markers", "4294967295,2147483648,-1,-1,-1,-1,-1,-1,-1,-1");
         }},
        // Line ends and the text container.
        {"lf_line_ends",
         [](ProjectText& p) {
             p.SetLineEnds("\n");
             return true;
         }},
        {"cr_line_ends",
         [](ProjectText& p) {
             p.SetLineEnds("\r");
             return true;
         }},
        {"tag_name_too_long",
         [](ProjectText& p) {
             p.InsertBefore("TRK1", 0, "[TOOLONGTAG]\r\n");
             return true;
         }},
        {"bracket_at_end_of_file",
         [](ProjectText& p) {
             p.InsertBefore("NONE", 0, "[");
             return true;
         }},
        {"unclosed_tag_at_end",
         [](ProjectText& p) {
             p.InsertBefore("NONE", 0, "[TRK");
             return true;
         }},
        {"nul_bytes_in_text",
         [](ProjectText& p) { return Set(p, "CLIP", 0, "Title", std::string("a\0b\0c", 5)); }},
        {"high_bytes_in_names",
         [](ProjectText& p) { return Set(p, "PRJL", 0, "Name", "6,\xff\xfe\x81\x5b\x80"); }},
        // Sections missing or pointing at nothing.
        {"no_ptyp", [](ProjectText& p) { return p.RemoveSection("PTYP", 0); }},
        {"no_pvid", [](ProjectText& p) { return p.RemoveSection("PVID", 0); }},
        {"no_fdat", [](ProjectText& p) { return p.RemoveSection("FDAT", 0); }},
        {"no_clips",
         [](ProjectText& p) { return p.RemoveSection("CLIP", 0) && p.RemoveSection("CLIP", 0); }},
        {"clip_of_unknown_file", [](ProjectText& p) { return Set(p, "CLIP", 0, "FileID", "999"); }},
        {"track_clip_of_unknown_clip",
         [](ProjectText& p) { return Set(p, "TRK1", 1, "ClipID", "999"); }},
        {"bin_item_of_unknown_clip",
         [](ProjectText& p) { return Set(p, "PRJL", 1, "ClipID", "999"); }},
        {"duplicate_file_id", [](ProjectText& p) { return Set(p, "FILE", 1, "FileID", "1"); }},
        {"duplicate_clip_id", [](ProjectText& p) { return Set(p, "CLIP", 1, "ClipID", "100"); }},
        {"file_kind_unknown", [](ProjectText& p) { return Set(p, "FILE", 0, "Kind", "-9"); }},
        {"header_version_4", [](ProjectText& p) { return Set(p, "HEAD", 0, "Version", "4"); }},
        {"header_version_8", [](ProjectText& p) { return Set(p, "HEAD", 0, "Version", "8"); }},
        {"header_version_wraps",
         [](ProjectText& p) { return Set(p, "HEAD", 0, "Version", "4294967302"); }},
        {"header_values_missing",
         [](ProjectText& p) {
             return p.RemoveSection("HEAD", 0) && (p.InsertBefore("PTYP", 0, "[HEAD]\r\n"), true);
         }},
    };
    return edits;
}

// Test output names the edit rather than dumping its bytes.
void PrintTo(const Edit& edit, std::ostream* out) { *out << edit.name; }

class HostileEdit : public ::testing::TestWithParam<Edit> {};

TEST_P(HostileEdit, ImportsOrFailsCleanly) {
    const Edit& edit = GetParam();
    ProjectText project = ProjectText::FromFile(BasicExamplePath());
    ASSERT_FALSE(project.text().empty()) << "cannot read " << BasicExamplePath();
    ASSERT_TRUE(edit.apply(project)) << edit.name << ": the example has no place for this edit";
    ImportCleanly(edit.name, project.text(), BasicExampleConfig());
}

INSTANTIATE_TEST_SUITE_P(Basic, HostileEdit, ::testing::ValuesIn(Edits()),
                         [](const ::testing::TestParamInfo<Edit>& param_info) {
                             return std::string(param_info.param.name);
                         });

// A reference to a record that does not exist is reported once, with the
// operation's context, and the import ends with 1.
TEST(HostileEdits, MissingRecordsAreReportedAsInternalErrors) {
    for (const char* name : {"clip_of_unknown_file", "track_clip_of_unknown_clip"}) {
        ProjectText project = ProjectText::FromFile(BasicExamplePath());
        for (const Edit& edit : Edits()) {
            if (std::string(edit.name) == name) {
                ASSERT_TRUE(edit.apply(project));
            }
        }
        const vlm_test::HostRun run = ImportCleanly(name, project.text(), BasicExampleConfig());
        EXPECT_EQ(run.result, 1) << name;
        const json messages = run.doc.value("messages", json::array());
        ASSERT_EQ(messages.size(), 1u) << name << ": " << messages.dump();
        EXPECT_NE(messages[0].get<std::string>().find(": Internal processing error."),
                  std::string::npos)
            << name << ": " << messages.dump();
    }
}

// Lines ended by LF alone cannot be read by the value readers, which end a
// value only at CR: the import is refused with the reader's message.
TEST(HostileEdits, LfLineEndsAreRefusedWithTheReadError) {
    ProjectText project = ProjectText::FromFile(BasicExamplePath());
    project.SetLineEnds("\n");
    const vlm_test::HostRun run =
        ImportCleanly("lf_line_ends", project.text(), BasicExampleConfig());
    EXPECT_EQ(run.result, 1);
    EXPECT_EQ(LayerCount(run.doc), 0u);
    const json messages = run.doc.value("messages", json::array());
    ASSERT_EQ(messages.size(), 1u) << messages.dump();
    EXPECT_NE(messages[0].get<std::string>().find("Error reading project file."),
              std::string::npos);
}

// Every committed fixture, in both single- and double-byte code pages.
std::vector<std::string> Fixtures() {
    std::vector<std::string> files;
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator(VLM_CORRUPT_FIXTURES, ec)) {
        if (entry.is_regular_file() && entry.path().extension() == ".vlj") {
            files.push_back(entry.path().string());
        }
    }
    std::sort(files.begin(), files.end());
    return files;
}

class CorruptFixture : public ::testing::TestWithParam<std::string> {};

TEST_P(CorruptFixture, ImportsOrFailsCleanly) {
    const std::string bytes = vlm_test::ReadFileBytes(GetParam());
    ASSERT_FALSE(bytes.empty()) << GetParam();
    json config = BasicExampleConfig();
    if (!EffectsExamplePath().empty())
        config["effects"] = EffectsExampleConfig().value("effects", json::array());
    for (int codepage : {1252, 932}) {
        config["codepage"] = codepage;
        ImportCleanly(GetParam() + " (code page " + std::to_string(codepage) + ")", bytes, config);
    }
}

INSTANTIATE_TEST_SUITE_P(Fixtures, CorruptFixture, ::testing::ValuesIn(Fixtures()),
                         [](const ::testing::TestParamInfo<std::string>& param_info) {
                             std::string name =
                                 std::filesystem::path(param_info.param).stem().string();
                             for (char& c : name) {
                                 if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
                             }
                             return name;
                         });
GTEST_ALLOW_UNINSTANTIATED_PARAMETERIZED_TEST(CorruptFixture);

}  // namespace
}  // namespace vlm_corrupt
