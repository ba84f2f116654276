// Hostile edits of the example project, and the committed fixtures: each must
// import (or be refused) cleanly, with the result, messages and layers
// recorded beside it. A fixture's name says the fault it shows;
// fixtures/expected.json says what it must give.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "host_fixture.h"
#include "hostile_run.h"
#include "project_text.h"
#include "temp_files.h"

namespace vlm_corrupt {
namespace {

using nlohmann::json;

// An edit of the example and what importing the edited project must give.
struct Edit {
    // Only the pointer to the name is kept, not a copy of its text, so the text must outlive the
    // edit. The table passes string literals, which last as long as the program.
    Edit(const char* edit_name, std::function<bool(ProjectText&)> edit, Outcome outcome)
        : name(edit_name), apply(std::move(edit)), expected(std::move(outcome)) {}
    // Becomes the test's name in gtest, so it may hold only letters, digits and underscores and
    // must differ from the other names in the table. VerifyEdited looks edits up by it too, so a
    // renamed edit must be renamed in the tests that call it.
    const char* name;
    // Works on the project it is handed and on nothing else: the parameterized test and
    // VerifyEdited both run the same entry, each on an example freshly read from disk.
    std::function<bool(ProjectText&)> apply;  // false: the edit found nothing to change
    Outcome expected;
};

// The host's code for an argument out of its range, which the plug-in passes on.
constexpr int32_t kHostBadArgument = 0x5A01;

// Passes SetValue's answer on, so a lambda can return it as the edit's own. `n` picks among the
// sections with the same tag, counted from 0: for TRK1, section 0 holds the track's Count and the
// track clips start at 1.
bool Set(ProjectText& p, const char* tag, int n, const char* key, const std::string& value) {
    return p.SetValue(tag, n, key, value);
}

// A plug-in module file (type VFlt), which takes its name from "MNAM".
std::string ModuleFileSections(const std::string& module_name) {
    // FileType is the four characters of VFlt as one number, first character highest: 0x56466C74 =
    // 1447455860. The [MNAM] section has to come after its [FILE] section, as the two together
    // describe one module.
    return "[FILE]\r\nFileID=7\r\nTypeData=0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0\r\n"
           "FileType=1447455860\r\nDiskChar=\r\nSpareChar=\r\nSequence=0\r\nColorMode=0\r\n"
           "Kind=1\r\nHandle=none\r\nTitle=\r\n[MNAM]\r\nName=" +
           module_name + "\r\n";
}

// The table is built on the first call and lives until the program ends, so the references handed
// out stay valid. The outcomes named ahead of it are made again on each call, but only those of
// the first call are copied into the table.
const std::vector<Edit>& Edits() {
    // The example whole: the footage clip, the colour matte and the timeline
    // markers' solid are its three layers (Imports(3)). The refusals:
    const Outcome kReadStruct = Refused(ReadError("Vlm_Parser::ReadStruct"));
    // Expected for a bracket that opens a tag and does not end as one: a name of ten characters,
    // or "[TRK" with the file ending after it.
    const Outcome kBadTag = Refused(ReadError("Vlm_Parser::GetNextTag"));
    // Expected when the timebase, the frame rate or a side of the frame is zero or negative. A
    // timebase or frame rate of 2147483647 is still positive and must import.
    const Outcome kBadTimeline = Refused(ReadError("Vlm_Importer::NewCompAndMasterFolder"));
    // Reached when a clip's FileID matches no file record: directly, by setting it to 999, or
    // indirectly, by giving the second file the ID 1, which leaves that file's former ID without a
    // record. Removing PTYP, PVID or FDAT must end in the same refusal.
    const Outcome kClipOfUnknownFile =
        Refused(InternalError("Vlm_Importer5::ProjectItemClipIsTrack"));
    // The same two ways for clips: a track clip that asks for clip 999, or the second clip
    // renumbered to 100, so that track clips naming its former ID find nothing.
    const Outcome kUnknownTrackClip = Refused(InternalError("Vlm_Importer5::RetrieveTrackClipRec"));
    // The fields are the result code, the messages and the number of layers. Versions 4 and 8 end
    // here, as does a header without values; 4294967302 is 2^32 + 6, wraps to 6 and must import.
    const Outcome kUnsupported{
        -39, {"Only projects created with Velmora 5.x and Velmora 6.0 are supported."}, 0};
    // The first clip's layer is made before its times or stretch are looked at.
    const Outcome kBadClipScale{1, {ReadError("Vlm_Importer::SetClipLayerTimes")}, 1};
    // Expected for a negative rate and for rates at the edges of floating point: 3.4e38 lies just
    // below the largest float, 1e309 is beyond even a double, and 1e-45 is about the smallest
    // float above zero. A rate of exactly 0 has an outcome of its own, with result 3.
    const Outcome kBadRate{1, {ReadError("Vlm_Importer::HandleTimeAndDimensionStretch")}, 1};
    // In the first group the sign after wrapping decides: 4294967295 is -1 in 32 bits and must
    // import like a length of 0, while 2147483647 stays positive, reaches past the end of the file
    // and must be refused.
    static const std::vector<Edit> edits = {
        // H and M lengths that reach past the end of the file.
        {"h_length_past_end",
         [](ProjectText& p) { return Set(p, "PRJL", 0, "Name", "99999999,Footage"); }, kReadStruct},
        {"h_length_2_31", [](ProjectText& p) { return Set(p, "PRJL", 1, "Name", "2147483647,B"); },
         kReadStruct},
        {"h_length_wraps_negative",
         [](ProjectText& p) { return Set(p, "PRJL", 1, "Name", "4294967295,B"); }, Imports(3)},
        {"h_length_zero", [](ProjectText& p) { return Set(p, "PRJL", 0, "Name", "0,Footage"); },
         Imports(3)},
        {"h_length_no_comma", [](ProjectText& p) { return Set(p, "PRJL", 0, "Name", "8"); },
         Imports(3)},
        {"m_total_past_end",
         [](ProjectText& p) { return Set(p, "PRJL", 0, "Strings", "2000000000,5,abcde"); },
         kReadStruct},
        {"m_total_2_31",
         [](ProjectText& p) { return Set(p, "PRJL", 0, "Strings", "2147483647,1,a"); },
         kReadStruct},
        {"m_strings_exceed_total",
         [](ProjectText& p) { return Set(p, "PRJL", 0, "Strings", "3,10,abcdefghij"); },
         kReadStruct},
        // A string as long as the total leaves no room for its zero.
        {"m_string_fills_total_exactly",
         [](ProjectText& p) { return Set(p, "PRJL", 0, "Strings", "3,3,abc"); }, kReadStruct},
        {"m_string_length_past_end",
         [](ProjectText& p) { return Set(p, "PRJL", 1, "Strings", "100,90000000,abc"); },
         kReadStruct},
        {"m_string_length_negative",
         [](ProjectText& p) { return Set(p, "PRJL", 1, "Strings", "10,-5,abc"); }, kReadStruct},
        {"m_string_list_unterminated",
         [](ProjectText& p) { return Set(p, "PRJL", 1, "Strings", "12,3,ab"); }, Imports(3)},
        // Texts longer than their C[n] field.
        {"clip_title_longer_than_field",
         [](ProjectText& p) { return Set(p, "CLIP", 0, "Title", std::string(300, 'T')); },
         Imports(3)},
        {"file_name_longer_than_field",
         [](ProjectText& p) {
             // 2007 characters in all: 3 for the drive, 2000 for the name and 4 for the extension.
             // The path keeps a normal beginning and end, so its length is what is hostile about
             // it.
             return Set(p, "FNAM", 0, "Name", "C:\\" + std::string(2000, 'n') + ".avi");
         },
         Imports(3)},
        {"fdat_texts_longer_than_fields",
         [](ProjectText& p) {
             // If the first key is not found, the && skips the second and the edit answers false,
             // so a half-made edit is never imported. The other edits of two values work the same
             // way.
             return Set(p, "FDAT", 0, "Codec", std::string(100, 'c')) &&
                    Set(p, "FDAT", 0, "Comment", std::string(1000, 'k'));
         },
         Imports(3)},
        {"module_name_longer_than_field",
         [](ProjectText& p) {
             // Placed ahead of the first CLIP section, so the added file record is read before the
             // clips.
             p.InsertBefore("CLIP", 0, ModuleFileSections(std::string(400, 'm')));
             // The result of an insertion is not looked at, so edits that only insert or change
             // line ends answer true themselves.
             return true;
         },
         Imports(3)},
        // Counts at the edges of their fields.
        {"item_count_s16_max", [](ProjectText& p) { return Set(p, "PJLN", 0, "Count", "32767"); },
         Imports(3)},
        {"item_count_2_31", [](ProjectText& p) { return Set(p, "PJLN", 0, "Count", "2147483647"); },
         Imports(3)},
        {"item_count_negative", [](ProjectText& p) { return Set(p, "PJLN", 0, "Count", "-1"); },
         Imports(3)},
        {"item_count_s16_min", [](ProjectText& p) { return Set(p, "PJLN", 1, "Count", "-32768"); },
         Imports(3)},
        {"track_count_2_31",
         [](ProjectText& p) { return Set(p, "TRK1", 0, "Count", "2147483647"); }, Imports(1)},
        {"track_count_negative", [](ProjectText& p) { return Set(p, "TRK1", 0, "Count", "-2"); },
         Imports(1)},
        {"clip_marker_count_2_31",
         [](ProjectText& p) { return Set(p, "MRKC", 0, "Count", "2147483647"); }, Imports(3)},
        {"clip_marker_count_negative",
         [](ProjectText& p) { return Set(p, "MRKC", 0, "Count", "-7"); }, Imports(3)},
        {"timeline_marker_count_s16_max",
         [](ProjectText& p) { return Set(p, "MRKT", 0, "Count", "32767"); }, Imports(3)},
        {"timeline_marker_count_negative",
         [](ProjectText& p) { return Set(p, "MRKT", 0, "Count", "-32768"); }, Imports(3)},
        {"more_markers_s16_max",
         [](ProjectText& p) { return Set(p, "CLIP", 0, "MoreMarkers", "32767"); }, Imports(3)},
        {"more_markers_negative",
         [](ProjectText& p) { return Set(p, "CLIP", 0, "MoreMarkers", "-1"); }, Imports(3)},
        // Times, rates and scales of 0, negative and near the 32-bit limits.
        {"timebase_zero", [](ProjectText& p) { return Set(p, "PTYP", 0, "Timebase", "0"); },
         kBadTimeline},
        {"timebase_negative", [](ProjectText& p) { return Set(p, "PTYP", 0, "Timebase", "-30"); },
         kBadTimeline},
        {"timebase_max", [](ProjectText& p) { return Set(p, "PTYP", 0, "Timebase", "2147483647"); },
         Imports(3)},
        {"timebase_min",
         [](ProjectText& p) { return Set(p, "PTYP", 0, "Timebase", "-2147483648"); }, kBadTimeline},
        {"frame_rate_zero", [](ProjectText& p) { return Set(p, "PVID", 0, "FrameRate", "0"); },
         kBadTimeline},
        {"frame_rate_negative",
         [](ProjectText& p) { return Set(p, "PVID", 0, "FrameRate", "-25"); }, kBadTimeline},
        {"frame_rate_max",
         [](ProjectText& p) { return Set(p, "PVID", 0, "FrameRate", "2147483647"); }, Imports(3)},
        {"frame_size_zero", [](ProjectText& p) { return Set(p, "PVID", 0, "Width", "0"); },
         kBadTimeline},
        {"frame_size_negative", [](ProjectText& p) { return Set(p, "PVID", 0, "Height", "-480"); },
         kBadTimeline},
        {"frame_size_max",
         [](ProjectText& p) {
             // Both sides are positive, so this is not the refusal that 0 and -480 get. The size
             // goes on to the host, whose own code comes back as the result, with no message and
             // no layers.
             return Set(p, "PVID", 0, "Width", "2147483647") &&
                    Set(p, "PVID", 0, "Height", "2147483647");
         },
         Outcome{kHostBadArgument, {}, 0}},
        {"clip_time_scale_zero", [](ProjectText& p) { return Set(p, "CLIP", 0, "TimeScale", "0"); },
         kBadClipScale},
        {"clip_time_scale_negative",
         [](ProjectText& p) { return Set(p, "CLIP", 0, "TimeScale", "-1"); }, kBadClipScale},
        {"clip_time_scale_max",
         [](ProjectText& p) { return Set(p, "CLIP", 1, "TimeScale", "2147483647"); }, Imports(3)},
        // The documented exception: a verification report, no message, 3.
        {"clip_rate_zero", [](ProjectText& p) { return Set(p, "CLIP", 0, "Rate", "0.0"); },
         Outcome{3, {}, 1}},
        {"clip_rate_negative", [](ProjectText& p) { return Set(p, "CLIP", 0, "Rate", "-100.0"); },
         kBadRate},
        {"clip_rate_huge", [](ProjectText& p) { return Set(p, "CLIP", 0, "Rate", "3.4e38"); },
         kBadRate},
        {"clip_rate_beyond_float",
         [](ProjectText& p) { return Set(p, "CLIP", 0, "Rate", "1e309"); }, kBadRate},
        {"clip_rate_tiny", [](ProjectText& p) { return Set(p, "CLIP", 0, "Rate", "1e-45"); },
         kBadRate},
        {"clip_points_at_limits",
         [](ProjectText& p) {
             // The edits of Points each write twelve values, so they differ in the values and not
             // in the length of the list. Here the second less the first is 4294967295, more than
             // a signed 32-bit number holds.
             return Set(p, "CLIP", 0, "Points",
                        "-2147483648,2147483647,2147483647,-1,-1,-1,-1,-1,-1,-1,-1,-1");
         },
         Imports(3)},
        {"clip_points_reversed",
         [](ProjectText& p) {
             // The second value lies before the first, which makes the length 0 - 150 = -150.
             return Set(p, "CLIP", 0, "Points", "150,0,-5,-1,-1,-1,-1,-1,-1,-1,-1,-1");
         },
         Imports(3)},
        {"clip_duration_max",
         [](ProjectText& p) { return Set(p, "CLIP", 0, "Duration", "2147483647"); }, Imports(3)},
        {"clip_duration_min",
         [](ProjectText& p) { return Set(p, "CLIP", 0, "Duration", "-2147483648"); }, Imports(3)},
        {"clip_out_adjust_max",
         [](ProjectText& p) { return Set(p, "CLIP", 0, "OutAdjust", "2147483647"); }, Imports(3)},
        {"track_times_at_limits",
         [](ProjectText& p) {
             // End less Start is 2147483647 + 2147483648 = 4294967295, which overflows a signed
             // 32-bit duration.
             return Set(p, "TRK1", 1, "Start", "-2147483648") &&
                    Set(p, "TRK1", 1, "End", "2147483647");
         },
         Imports(3)},
        {"track_end_before_start",
         [](ProjectText& p) {
             // A duration of -300 - 300 = -600, on the second track clip (section 2).
             return Set(p, "TRK1", 2, "Start", "300") && Set(p, "TRK1", 2, "End", "-300");
         },
         Imports(3)},
        {"clip_marker_time_u32",
         [](ProjectText& p) {
             // Taken as unsigned 32-bit numbers, -2 is 4294967294 and -2147483648 is 2147483648,
             // so these times fall on both sides of the signed limit.
             return Set(p, "CLIP", 0, "Points",
                        "0,150,2147483647,-2,-2147483648,-1,-1,-1,-1,-1,-1,-1");
         },
         Imports(3)},
        {"timeline_marker_time_wraps",
         [](ProjectText& p) {
             // The opposite direction to the clip markers: written unsigned, 4294967295 becomes -1
             // and 2147483648 becomes -2147483648 when held in a signed 32-bit field.
             return Set(p, "PFC0", 0, "Markers", "4294967295,2147483648,-1,-1,-1,-1,-1,-1,-1,-1");
         },
         Imports(3)},
        // Line ends and the text container.
        // A file without a CR is read with LF as its line end; one CR
        // anywhere and CRs alone end its lines, as they always did.
        {"lf_line_ends",
         [](ProjectText& p) {
             p.SetLineEnds("\n");
             return true;
         },
         Imports(3)},
        {"lf_line_ends_and_one_cr",
         [](ProjectText& p) {
             // The line ends are changed first and the CR is added afterwards, so the change
             // cannot touch it. That single CR makes CR the line end for the whole file, the LFs
             // no longer divide its lines, and the sections cannot be read.
             p.SetLineEnds("\n");
             p.InsertBefore("TRK1", 0, "\r");
             return true;
         },
         kReadStruct},
        {"cr_line_ends",
         [](ProjectText& p) {
             p.SetLineEnds("\r");
             return true;
         },
         Imports(3)},
        {"tag_name_too_long",
         [](ProjectText& p) {
             // Ten characters between the brackets, where the example's own tags have four.
             p.InsertBefore("TRK1", 0, "[TOOLONGTAG]\r\n");
             return true;
         },
         kBadTag},
        {"bracket_at_end_of_file",
         [](ProjectText& p) {
             // There is no NONE section, so the text goes in at the very end. A lone bracket there
             // must be ignored, while the next edit, with three letters after the bracket, must be
             // refused.
             p.InsertBefore("NONE", 0, "[");
             return true;
         },
         Imports(3)},
        {"unclosed_tag_at_end",
         [](ProjectText& p) {
             p.InsertBefore("NONE", 0, "[TRK");
             return true;
         },
         kBadTag},
        {"nul_bytes_in_text",
         [](ProjectText& p) { return Set(p, "CLIP", 0, "Title", std::string("a\0b\0c", 5)); },
         Imports(3)},
        {"high_bytes_in_names",
         [](ProjectText& p) { return Set(p, "PRJL", 0, "Name", "6,\xff\xfe\x81\x5b\x80"); },
         kBadTag},
        // Sections missing or pointing at nothing.
        {"no_ptyp", [](ProjectText& p) { return p.RemoveSection("PTYP", 0); }, kClipOfUnknownFile},
        {"no_pvid", [](ProjectText& p) { return p.RemoveSection("PVID", 0); }, kClipOfUnknownFile},
        {"no_fdat", [](ProjectText& p) { return p.RemoveSection("FDAT", 0); }, kClipOfUnknownFile},
        {"no_clips",
         [](ProjectText& p) { return p.RemoveSection("CLIP", 0) && p.RemoveSection("CLIP", 0); },
         Refused(InternalError("Vlm_Importer::LoadClipMarkers"))},
        {"clip_of_unknown_file", [](ProjectText& p) { return Set(p, "CLIP", 0, "FileID", "999"); },
         kClipOfUnknownFile},
        {"track_clip_of_unknown_clip",
         [](ProjectText& p) { return Set(p, "TRK1", 1, "ClipID", "999"); }, kUnknownTrackClip},
        {"bin_item_of_unknown_clip",
         [](ProjectText& p) { return Set(p, "PRJL", 1, "ClipID", "999"); },
         Refused(InternalError("Vlm_Importer5::RetrieveProjectItemClipRec"))},
        {"duplicate_file_id", [](ProjectText& p) { return Set(p, "FILE", 1, "FileID", "1"); },
         kClipOfUnknownFile},
        {"duplicate_clip_id", [](ProjectText& p) { return Set(p, "CLIP", 1, "ClipID", "100"); },
         kUnknownTrackClip},
        {"file_kind_unknown", [](ProjectText& p) { return Set(p, "FILE", 0, "Kind", "-9"); },
         Imports(2)},
        {"header_version_4", [](ProjectText& p) { return Set(p, "HEAD", 0, "Version", "4"); },
         kUnsupported},
        {"header_version_8", [](ProjectText& p) { return Set(p, "HEAD", 0, "Version", "8"); },
         kUnsupported},
        {"header_version_wraps",
         [](ProjectText& p) { return Set(p, "HEAD", 0, "Version", "4294967302"); }, Imports(3)},
        {"header_values_missing",
         [](ProjectText& p) {
             // The comma operator gives the insertion a value of true for the && to return. The
             // header section is put back empty, so what is tested is a HEAD without a Version and
             // not a file without a HEAD.
             return p.RemoveSection("HEAD", 0) && (p.InsertBefore("PTYP", 0, "[HEAD]\r\n"), true);
         },
         kUnsupported},
    };
    return edits;
}

// Test output names the edit rather than dumping its bytes.
void PrintTo(const Edit& edit, std::ostream* out) { *out << edit.name; }

class HostileEdit : public ::testing::TestWithParam<Edit> {};

// Reads the example, applies one edit in memory, imports the result and compares it with the
// outcome from the same table row.
TEST_P(HostileEdit, EndsCleanlyWithItsOutcome) {
    const Edit& edit = GetParam();
    ProjectText project = ProjectText::FromFile(BasicExamplePath());
    // An unreadable example stops the test here with its path; otherwise each edit would fail with
    // a message about the edit instead.
    ASSERT_FALSE(project.text().empty()) << "cannot read " << BasicExamplePath();
    // An edit that changed nothing must stop the test: many rows expect Imports(3), which the
    // untouched example gives as well, so they would pass without testing anything.
    ASSERT_TRUE(edit.apply(project)) << edit.name << ": the example has no place for this edit";
    ExpectOutcome(edit.name, ImportCleanly(edit.name, project.text(), BasicExampleConfig()),
                  edit.expected);
}

INSTANTIATE_TEST_SUITE_P(Basic, HostileEdit, ::testing::ValuesIn(Edits()),
                         [](const ::testing::TestParamInfo<Edit>& param_info) {
                             // gtest would otherwise number the tests; with the edit's name, a
                             // single edit can be chosen by a filter.
                             return std::string(param_info.param.name);
                         });

// The edited example, written to a file of its own, and its verification.
vlm_test::HostRun VerifyEdited(const char* name) {
    // `name` must be spelled as in Edits(), since the loop applies the entry with that name and
    // passes over the rest.
    ProjectText project = ProjectText::FromFile(BasicExamplePath());
    for (const Edit& edit : Edits()) {
        // One side is made a std::string so that the texts are compared; == on two char pointers
        // would compare addresses.
        if (std::string(edit.name) == name) {
            // EXPECT and not ASSERT, because gtest's ASSERT macros return without a value and this
            // function has to return a run.
            EXPECT_TRUE(edit.apply(project)) << name;
        }
    }
    // Declared before the host and so destroyed after it: the directory outlasts the host that
    // reads the file in it.
    vlm_test::TempDir dir;
    vlm_test::HostFixture host;
    return host.Verify(dir.Write("edited.vlj", project.text()), BasicExampleConfig());
}

// A reference to a record that does not exist is the import's to find (the
// table above has its message): verification reads only the header and
// says yes, quietly.
TEST(HostileEdits, MissingRecordsAreLeftToTheImport) {
    for (const char* name : {"clip_of_unknown_file", "track_clip_of_unknown_clip"}) {
        const vlm_test::HostRun verify = VerifyEdited(name);
        EXPECT_EQ(verify.result, 0) << name;
        EXPECT_TRUE(verify.can_import) << name;
        // The default makes a document without a "messages" key count the same as one with an
        // empty list.
        EXPECT_EQ(verify.doc.value("messages", json::array()), json::array()) << name;
    }
}

// The verification reads the header by the same line ends as the import:
// LF where the file (as far as the probe reads it) holds no CR.
TEST(HostileEdits, LfLineEndsAreAcceptedByTheVerificationToo) {
    // Uses the row from the table, so verification and import are held to the same edit of the
    // example.
    const vlm_test::HostRun verify = VerifyEdited("lf_line_ends");
    EXPECT_EQ(verify.result, 0);
    EXPECT_TRUE(verify.can_import);
    EXPECT_EQ(verify.doc.value("messages", json::array()), json::array());
}

// Every committed fixture, in both single- and double-byte code pages.
std::vector<std::string> Fixtures() {
    // Called while gtest registers the tests as well as from a test body. With the error code, a
    // directory that cannot be opened gives an empty list and not an exception.
    std::vector<std::string> files;
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator(VLM_CORRUPT_FIXTURES, ec)) {
        // Leaves out expected.json, which lies in the same directory.
        if (entry.is_regular_file() && entry.path().extension() == ".vlj") {
            files.push_back(entry.path().string());
        }
    }
    // A directory iterator promises no order. Sorting keeps the order of the tests stable and lets
    // the list be compared with the sorted keys of the table.
    std::sort(files.begin(), files.end());
    return files;
}

// What each fixture must give: fixtures/expected.json, keyed by file name.
json ExpectedFixtureOutcomes() {
    std::ifstream in(std::string(VLM_CORRUPT_FIXTURES) + "/expected.json");
    return json::parse(in, nullptr, false).value("fixtures", json::object());
}

// Reduces the document to [kind, name] pairs in the document's order, for example ["folder",
// "Footage"], the form that expected.json uses. It starts as an array so that a document without
// items gives [], which a null value would not equal.
json ItemsMade(const json& doc) {
    json items = json::array();
    for (const auto& item : doc.value("items", json::array())) {
        items.push_back({item.value("kind", ""), item.value("name", "")});
    }
    return items;
}

// Works in both directions: a fixture without an entry fails it, and so does an entry whose file
// is gone, which the parameterized test could not notice as it starts from the files.
TEST(CorruptFixtures, TheTableAndTheFilesAgree) {
    const json table = ExpectedFixtureOutcomes();
    ASSERT_FALSE(table.empty()) << "no fixtures/expected.json, or no \"fixtures\" in it";
    std::vector<std::string> files;
    for (const std::string& path : Fixtures()) {
        // The table is keyed by bare file names, so the directory is dropped. The paths share one
        // directory, so the names stay in sorted order.
        files.push_back(std::filesystem::path(path).filename().string());
    }
    std::vector<std::string> entries;
    for (const auto& [file, outcome] : table.items()) entries.push_back(file);
    std::sort(entries.begin(), entries.end());
    EXPECT_EQ(entries, files);
}

class CorruptFixture : public ::testing::TestWithParam<std::string> {};

TEST_P(CorruptFixture, EndsCleanlyWithItsRecordedOutcome) {
    const std::string file = std::filesystem::path(GetParam()).filename().string();
    // A file without an entry gives null here, which the next check reports by name.
    const json expected = ExpectedFixtureOutcomes().value(file, json());
    ASSERT_TRUE(expected.is_object()) << file << " has no entry in fixtures/expected.json";
    // at() throws when a key is missing, so an incomplete entry fails the test and is not filled
    // with defaults.
    const Outcome outcome{expected.at("result").get<int32_t>(),
                          expected.at("messages").get<std::vector<std::string>>(),
                          expected.at("layers").get<size_t>()};
    const std::string bytes = vlm_test::ReadFileBytes(GetParam());
    ASSERT_FALSE(bytes.empty()) << GetParam();
    ASSERT_FALSE(EffectsExamplePath().empty()) << "no examples/v6: no effects catalog";
    json config = BasicExampleConfig();
    // Only the effects list comes from the second example; the rest of the configuration stays
    // that of the basic one.
    config["effects"] = EffectsExampleConfig().value("effects", json::array());
    // The result, messages and layer count must be the same under both code pages; only the names
    // of items may be recorded separately.
    for (int codepage : {1252, 932}) {
        config["codepage"] = codepage;
        const std::string what = file + " (code page " + std::to_string(codepage) + ")";
        const vlm_test::HostRun run = ImportCleanly(what, bytes, config, file);
        ExpectOutcome(what, run, outcome);
        // A name given as {"1252": ..., "932": ...} reads differently in each.
        json items = expected.at("items");
        for (json& item : items) {
            // Element 0 is the kind and element 1 the name. Under 932, {"1252": "A", "932": "B"}
            // becomes "B". This overwrites the entry, which is why `items` is copied afresh for
            // each code page. The right side is copied before the assignment, so it may come from
            // inside the value it replaces.
            if (item[1].is_object()) item[1] = item[1].at(std::to_string(codepage));
        }
        // Compares order as well as content, so items made in a different sequence fail too.
        EXPECT_EQ(ItemsMade(run.doc), items) << what;
    }
}

INSTANTIATE_TEST_SUITE_P(Fixtures, CorruptFixture, ::testing::ValuesIn(Fixtures()),
                         [](const ::testing::TestParamInfo<std::string>& param_info) {
                             // Only the stem is used, and characters gtest does not accept become
                             // underscores: "a-b.vlj" gives "a_b". Fixtures must therefore differ
                             // in more than punctuation, since gtest refuses two tests with the
                             // same name.
                             std::string name =
                                 std::filesystem::path(param_info.param).stem().string();
                             for (char& c : name) {
                                 // The cast is needed because isalnum is undefined for negative
                                 // values, which a byte from 0x80 up has where char is signed.
                                 if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
                             }
                             return name;
                         });
// Without this, gtest reports a failure of its own when the fixture list is empty and the suite
// gets no tests.
GTEST_ALLOW_UNINSTANTIATED_PARAMETERIZED_TEST(CorruptFixture);

}  // namespace
}  // namespace vlm_corrupt
