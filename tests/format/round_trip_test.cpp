// The writer's text read back by the real reader gives the values written,
// over every layout of round_trip_layouts.cpp and both line styles of repeats.
#include <cstring>
#include <string>
#include <vector>

#include "format/four_cc.h"
#include "format/packing.h"
#include "format/project_records.h"
#include "parser_fixture.h"
#include "project_builder.h"
#include "record_writer.h"
#include "round_trip_layouts.h"

namespace format_test {
namespace {

using vljw::Value;

// Deterministic values of every kind, with the bytes that trip simple
// readers ('=', '-', ',', line ends in handle texts).
class Samples {
public:
    // The multiplication wraps at 32 bits and spreads small seeds apart: seed 1 gives 2654435762.
    // The state must not be zero, since the shifts and xors in Next() would then give zero for
    // ever; seeds 1 to 3 are all clear of that.
    explicit Samples(uint32_t seed) : state_(seed * 2654435761u + 1u) {}

    // Keeps the value within what the letter can store, so that nothing is lost on the way to the
    // record: 0 to 255 for B and C, a signed 16-bit number for S (low bits 0xFFFE become -2), and
    // a signed 32-bit number otherwise.
    int64_t Int(char letter) {
        const uint32_t r = Next();
        switch (letter) {
            case 'B':
            case 'C':
                return r % 256;
            case 'S':
                return static_cast<int16_t>(r & 0xFFFF);
            default:
                return static_cast<int32_t>(r);
        }
    }
    // Gives multiples of 1/64 from -1562.5 to 1562.5. A float holds these exactly, and six
    // decimals are enough to write them (1/64 is 0.015625), so the test can compare with plain
    // equality.
    double Float() {
        return static_cast<float>(static_cast<int32_t>(Next() % 200001) - 100000) / 64.0f;
    }
    // The length runs from 0 to max inclusive. The index leaves out the terminator of kChars, so a
    // text never holds a zero byte; the comparisons rely on this, as they take a zero for the end
    // of a string.
    std::string Text(size_t max) {
        static const char kChars[] = "abcXYZ019 =-,.;[]";
        std::string t;
        const size_t n = max == 0 ? 0 : Next() % (max + 1);
        for (size_t i = 0; i < n; ++i) t += kChars[Next() % (sizeof kChars - 1)];
        return t;
    }
    // Makes the value for one described unit. The kind returned for a letter, single or array,
    // must be the one that Compare() asks for with std::get, so a change here needs the same
    // change there.
    Value Make(const vljw::UnitShape& s) {
        const size_t n = static_cast<size_t>(s.count);
        switch (s.letter) {
            case 'B':
            case 'I':
            case 'L':
            case 'S':
                if (s.array) {
                    vljw::IntList list;
                    for (size_t i = 0; i < n; ++i) list.push_back(Int(s.letter));
                    return list;
                }
                return Int(s.letter);
            case 'C':
                // Leaves room for the terminating zero: C[9] gets at most 8 characters.
                if (s.array) return Text(n == 0 ? 0 : n - 1);
                return Int('C');
            case 'F':
                if (s.array) {
                    vljw::FloatList list;
                    for (size_t i = 0; i < n; ++i) list.push_back(Float());
                    return list;
                }
                return Float();
            case 'P':
                if (s.array) {
                    vljw::PointList list;
                    for (size_t i = 0; i < n; ++i) list.push_back(Point());
                    return list;
                }
                return Point();
            case 'R':
                if (s.array) {
                    vljw::RectList list;
                    for (size_t i = 0; i < n; ++i) list.push_back(Rect());
                    return list;
                }
                return Rect();
            case 'T':
                // Four characters, the size of a tag code, with the key and sign characters
                // inside, for example "Ab-=".
                return vljw::Code{std::string(1, static_cast<char>('A' + Next() % 26)) + "b-="};
            case 'H': {
                // Draws one of three cases: no handle, a handle with empty text, or a handle with
                // text. The first two must stay distinct after reading, as null and as a handle
                // that holds one zero byte.
                const uint32_t pick = Next() % 3;
                if (pick == 0) return vljw::HText{};
                // The middle part looks like the start of a new "key=value" line, so a reader that
                // ended the text at a line break would be caught.
                return vljw::HText{true, pick == 1 ? "" : Text(12) + "\r\nnext=-1," + Text(5)};
            }
            case 'M':
                return List();
            case 'N': {
                vljw::GroupList groups;
                for (size_t i = 0; i < n; ++i) {
                    vljw::Group g;
                    g.first = static_cast<int32_t>(Int('L'));
                    g.second = static_cast<int32_t>(Int('L'));
                    for (auto& l : g.lists) l = List();
                    groups.push_back(g);
                }
                return groups;
            }
            // Of the letters in the layout table, O, W, Y and Z end up here. They carry no value,
            // and Compare() expects a null pointer in their place.
            default:
                return vljw::Slot{};
        }
    }

private:
    // A 32-bit xorshift step. The same seed gives the same sequence, so a failure can be repeated
    // from the seed shown in the trace.
    uint32_t Next() {
        state_ ^= state_ << 13;
        state_ ^= state_ >> 17;
        state_ ^= state_ << 5;
        return state_;
    }
    // A braced list is evaluated from left to right, so the draws go to the fields in a fixed
    // order.
    vljw::Point Point() { return {static_cast<int32_t>(Next()), static_cast<int32_t>(Next())}; }
    vljw::Rect Rect() {
        return {static_cast<int32_t>(Next()), static_cast<int32_t>(Next()),
                static_cast<int32_t>(Next()), static_cast<int32_t>(Next())};
    }
    // Gives 0 to 3 strings of up to 8 characters, and a string may be empty. A list without
    // strings and a list with one empty string are therefore both possible, and they are stored
    // differently.
    vljw::MList List() {
        vljw::MList list;
        const uint32_t n = Next() % 4;
        for (uint32_t i = 0; i < n; ++i) list.strings.push_back(Text(8));
        return list;
    }
    uint32_t state_;
};

// Bytes the unit takes with no gaps: the letter's width, times the count for an array. With four
// bytes to an L, L[4] takes 16.
int32_t UnitWidth(const vljw::UnitShape& s) {
    const int32_t w = vlm::LetterWidth(s.letter);
    return s.array ? w * s.count : w;
}

// Reads written text into raw record bytes and checks them against the values. ReadBack() finds
// where each unit lies and Compare() checks it there, disposing of the handles it meets so that
// the final count of live handles can be zero.
class RoundTripTest : public ParserTest {
protected:
    // Reads `text` into a record of the layout and compares every unit with
    // the values written; gives back the handles it finds.
    void ReadBack(const RoundTripLayout& layout, const std::vector<Value>& values,
                  const std::string& text) {
        // Comes from the same format as the values, so shape u belongs to values[u]. The caller
        // must pass one value per unit, as the index is not checked.
        const std::vector<vljw::UnitShape> shapes = vljw::DescribeUnits(layout.format);
        std::vector<int32_t> packing;
        size_t size = layout.record_size;
        if (layout.packing) {
            // Copies the entries up to the closing zero, which is added again below for both
            // cases.
            for (const int32_t* p = layout.packing; *p; ++p) packing.push_back(*p);
        } else {
            // Without a packing, the entry of a unit is its own width and the record size is the
            // sum of these widths.
            size = 0;
            for (const auto& s : shapes) {
                packing.push_back(UnitWidth(s));
                size += static_cast<size_t>(UnitWidth(s));
            }
        }
        // The zero ends the list for the reader; without it the reader would run past the entries.
        packing.push_back(0);
        // Starts zeroed, so a place that the reader leaves alone compares as 0 or null.
        std::vector<uint8_t> record(size + 1, 0);
        vlm::StreamCursor cursor = Over(text);
        vlm::StructSpec spec(record.data(), layout.format, packing.data());
        // A failure leaves ReadBack() but not the test, so the loops go on with the next case. The
        // half-filled record is not compared.
        ASSERT_EQ(parser_->ReadStruct(cursor, vlm::FourCC("TEST"), spec), 0);

        // Follows the units through the record. A packing entry is the distance to the next unit,
        // gaps included: entries 4, 4 put the second unit at byte 4. For an N the step is taken
        // from its shape instead; when the packing was built above, the two are equal.
        size_t offset = 0;
        for (size_t u = 0; u < shapes.size(); ++u) {
            SCOPED_TRACE("unit " + std::to_string(u + 1) + " letter " + shapes[u].letter);
            Compare(shapes[u], values[u], record.data() + offset);
            offset += shapes[u].letter == 'N' ? static_cast<size_t>(UnitWidth(shapes[u]))
                                              : static_cast<size_t>(packing[u]);
        }
        // Compare() has disposed of the handles it found, so one still alive was allocated by the
        // reader but is not reachable where the layout says it should be.
        EXPECT_EQ(LiveMemoryHandles(), 0);
    }

    // Copies the bytes out instead of casting the pointer, because units without gaps can lie at
    // unaligned addresses: a float after two one-byte values starts at offset 2.
    template <typename T>
    static T At(const uint8_t* p) {
        T v;
        std::memcpy(&v, p, sizeof v);
        return v;
    }

    // Casts the expected value to the stored width before comparing. B and C are compared as
    // unsigned bytes, so 200 stays 200 whether or not char is signed.
    void CompareInt(char letter, int64_t expected, const uint8_t* at) {
        switch (letter) {
            case 'B':
            case 'C':
                EXPECT_EQ(At<uint8_t>(at), static_cast<uint8_t>(expected));
                break;
            case 'S':
                EXPECT_EQ(At<int16_t>(at), static_cast<int16_t>(expected));
                break;
            default:
                EXPECT_EQ(At<int32_t>(at), static_cast<int32_t>(expected));
        }
    }
    // A string list is stored as one block with a zero after each string: "ab" and an empty string
    // make the four bytes a, b, 0, 0. A list without strings has no block, so its handle must be
    // null.
    void CompareList(const vljw::MList& list, ZvMemHandle h) {
        std::string expected;
        for (const auto& s : list.strings) expected += s + '\0';
        if (expected.empty()) {
            EXPECT_EQ(h, nullptr);
        } else {
            ASSERT_NE(h, nullptr);
            // EXPECT rather than ASSERT, so that the handle is disposed of even when the bytes
            // differ and no false leak is reported afterwards.
            EXPECT_EQ(HandleBytes(h, expected.size()), expected);
            Dispose(h);
        }
    }

    // Checks one unit at its address in the record. If the value is not of the kind that the
    // letter calls for, std::get throws.
    void Compare(const vljw::UnitShape& s, const Value& v, const uint8_t* at) {
        const int32_t w = vlm::LetterWidth(s.letter);
        switch (s.letter) {
            case 'B':
            case 'I':
            case 'L':
            case 'S':
                if (s.array) {
                    const auto& list = std::get<vljw::IntList>(v);
                    for (size_t i = 0; i < list.size(); ++i)
                        CompareInt(s.letter, list[i], at + i * w);
                } else {
                    CompareInt(s.letter, std::get<int64_t>(v), at);
                }
                return;
            case 'C':
                if (s.array) {
                    // The search for the terminator is bounded by the field, so a missing zero
                    // cannot lead it into the next unit.
                    const std::string stored(reinterpret_cast<const char*>(at),
                                             strnlen(reinterpret_cast<const char*>(at), s.count));
                    EXPECT_EQ(stored, std::get<std::string>(v));
                } else {
                    CompareInt('C', std::get<int64_t>(v), at);
                }
                return;
            case 'F':
                if (s.array) {
                    const auto& list = std::get<vljw::FloatList>(v);
                    for (size_t i = 0; i < list.size(); ++i) {
                        EXPECT_EQ(At<float>(at + i * 4), static_cast<float>(list[i]));
                    }
                } else {
                    // The sample began as a float and was widened to double, so casting it back
                    // gives the same number.
                    EXPECT_EQ(At<float>(at), static_cast<float>(std::get<double>(v)));
                }
                return;
            case 'P':
            case 'R': {
                // Points and rectangles are flattened into the 32-bit numbers that the record
                // holds in a row: x, y or left, top, right, bottom. P[3] thus becomes 6 numbers
                // over 24 bytes.
                std::vector<int32_t> expected;
                auto add_p = [&](const vljw::Point& p) {
                    expected.insert(expected.end(), {p.x, p.y});
                };
                auto add_r = [&](const vljw::Rect& r) {
                    expected.insert(expected.end(), {r.left, r.top, r.right, r.bottom});
                };
                if (s.letter == 'P') {
                    if (s.array) {
                        for (const auto& p : std::get<vljw::PointList>(v)) add_p(p);
                    } else {
                        add_p(std::get<vljw::Point>(v));
                    }
                } else if (s.array) {
                    for (const auto& r : std::get<vljw::RectList>(v)) add_r(r);
                } else {
                    add_r(std::get<vljw::Rect>(v));
                }
                for (size_t i = 0; i < expected.size(); ++i)
                    EXPECT_EQ(At<int32_t>(at + 4 * i), expected[i]);
                return;
            }
            case 'T': {
                const std::string& chars = std::get<vljw::Code>(v).chars;
                // The first character goes into the highest byte: "Ab-=" is 0x41622D3D.
                EXPECT_EQ(At<uint32_t>(at), vlm::PackFourCC(chars.data(), chars.size()));
                return;
            }
            case 'H': {
                const auto& h = std::get<vljw::HText>(v);
                const ZvMemHandle handle = At<ZvMemHandle>(at);
                if (!h.present) {
                    EXPECT_EQ(handle, nullptr);
                } else {
                    ASSERT_NE(handle, nullptr);
                    // The extra byte is the terminating zero. Line breaks in the text must come
                    // back unchanged.
                    EXPECT_EQ(HandleBytes(handle, h.text.size() + 1), h.text + '\0');
                    Dispose(handle);
                }
                return;
            }
            case 'M':
                CompareList(std::get<vljw::MList>(v), At<ZvMemHandle>(at));
                return;
            case 'N': {
                const auto& groups = std::get<vljw::GroupList>(v);
                const size_t group_width = static_cast<size_t>(vlm::kGroupWidth);
                for (size_t g = 0; g < groups.size(); ++g) {
                    const uint8_t* p = at + g * group_width;
                    EXPECT_EQ(At<int32_t>(p), groups[g].first);
                    EXPECT_EQ(At<int32_t>(p + 4), groups[g].second);
                    for (size_t k = 0; k < 4; ++k) {
                        // A group starts with two 32-bit numbers, and its four list handles follow
                        // from byte 8. With 8-byte pointers they lie at 8, 16, 24 and 32.
                        CompareList(groups[g].lists[k], At<ZvMemHandle>(p + 8 + k * sizeof(void*)));
                    }
                }
                return;
            }
            default:
                EXPECT_EQ(At<void*>(at), nullptr);
        }
    }
};

TEST_F(RoundTripTest, WriterTextReadsBackToTheSameValues) {
    for (const RoundTripLayout& layout : RoundTripLayouts()) {
        for (uint32_t seed = 1; seed <= 3; ++seed) {
            for (bool compact : {false, true}) {
                SCOPED_TRACE(std::string(layout.name) + " seed " + std::to_string(seed) +
                             (compact ? " compact" : ""));
                // Made anew for each line style, so the plain and the compact text of a seed hold
                // the same values.
                Samples samples(seed);
                std::vector<Value> values;
                for (const auto& shape : vljw::DescribeUnits(layout.format)) {
                    values.push_back(samples.Make(shape));
                }
                vljw::WriteOptions options;
                options.compact_repeats = compact;
                // The target stands between two other sections. The reader has to search past
                // [OTHR], whose line would otherwise be taken for a value, and has to stop at the
                // right place before [NEXT].
                const std::string text =
                    "[OTHR]\r\nV=5\r\n" +
                    vljw::WriteSection("TEST", layout.format, values, options) +
                    "[NEXT]\r\nV=1\r\n";
                ReadBack(layout, values, text);
            }
        }
    }
    // Checked once after all passes, so a message from the reader in one of them fails the test
    // even if the values came back right.
    EXPECT_TRUE(Messages().empty());
}

TEST(RecordWriter, RefusesValuesThatDoNotFit) {
    // The repeat asks for two values and gets one.
    EXPECT_THROW(vljw::WriteRecordText("L2", {int64_t{1}}), vljw::WriteError);
    EXPECT_THROW(vljw::WriteRecordText("L", {std::string("x")}), vljw::WriteError);
    // A line break would split the value of a C array over two lines, so the writer refuses it;
    // the text of an H may contain one.
    EXPECT_THROW(vljw::WriteRecordText("C[8]", {std::string("a\r\nb")}), vljw::WriteError);
    EXPECT_THROW(vljw::WriteRecordText("L[3]", {vljw::IntList{1, 2}}), vljw::WriteError);
    // The record has two units, so there is no unit 3.
    EXPECT_THROW(vljw::Record("LL").Set(3, int64_t{1}), vljw::WriteError);
    vljw::WriteOptions lf;
    lf.line_end = vljw::LineEnd::kLf;
    lf.key = "A-B";
    // Each value gets its own line under the chosen key and line end, and the code is written as
    // bare characters.
    EXPECT_EQ(vljw::WriteSection("HEAD", "LT", {int64_t{5}, vljw::Code{"PWIN"}}, lf),
              "[HEAD]\nA-B=5\nA-B=PWIN\n");
}

// A project from the builder: its sections read back through the real
// reader and the shared records.
TEST_F(RoundTripTest, BuiltProjectReadsBack) {
    for (int version : {5, 6}) {
        SCOPED_TRACE(version);
        vljw::ProjectBuilder p(version, "PMAC");
        // These four numbers come back below as the timebase, the frame width, the frame height
        // and the frame rate.
        p.Settings(600, 640, 360, 25);
        auto& file = p.AddFile(3, "AVI ", 1);
        file.volume_name = "Media";
        file.file_name = "clip.avi";
        file.frame = {0, 0, 640, 360};
        // Clip number 10 is used again by the markers, the bin entry and the track entry below.
        p.AddClip(10, 3).title = "first";
        p.AddClipMarkers(10, {30, 60});
        p.AddFolder("Bin").children.push_back({10, 0, "clip", {}, {}});
        p.Track("TRAK", 1).clips.push_back({10, 0, 300, ""});
        p.NumberedTimelineMarkers()[2].time = 90;
        const std::string text = p.Build();

        // One cursor serves all the reads of this version. Searches only go forward, so the
        // sections must be asked for in the order in which the builder writes them; a section
        // already passed would give end of data.
        vlm::StreamCursor c = Over(text);
        vlm::HeaderRec head{};
        vlm::StructSpec head_spec(&head, vlm::kHeaderFormat, vlm::kHeaderPacking);
        ASSERT_EQ(parser_->ReadStruct(c, vlm::FourCC("HEAD"), head_spec), 0);
        // The header's number is not the builder's version: 6 is written as 7, while 5 stays 5.
        EXPECT_EQ(head.version, version == 6 ? 7 : 5);
        EXPECT_EQ(head.platform, vlm::FourCC("PMAC"));

        vlm::ProjectSettingsRec settings{};
        vlm::StructSpec settings_spec(&settings, vlm::kProjectSettingsFormat,
                                      vlm::kProjectSettingsPacking);
        ASSERT_EQ(parser_->ReadStruct(c, vlm::FourCC("PTYP"), settings_spec), 0);
        EXPECT_EQ(settings.timebase, 600);
        vlm::VideoSettingsRec video{};
        vlm::StructSpec video_spec(&video, vlm::kVideoSettingsFormat, vlm::kVideoSettingsPacking);
        ASSERT_EQ(parser_->ReadStruct(c, vlm::FourCC("PVID"), video_spec), 0);
        EXPECT_EQ(video.frame_width, 640);
        EXPECT_EQ(video.frame_height, 360);
        EXPECT_EQ(video.frame_rate, 25);

        vlm::NameRec256 volume{}, name{};
        vlm::StructSpec volume_spec(&volume, vlm::kName256Format, vlm::kName256Packing);
        ASSERT_EQ(parser_->ReadStruct(c, vlm::FourCC("VNAM"), volume_spec), 0);
        EXPECT_STREQ(volume.text, "Media");
        vlm::StructSpec name_spec(&name, vlm::kName256Format, vlm::kName256Packing);
        ASSERT_EQ(parser_->ReadStruct(c, vlm::FourCC("FNAM"), name_spec), 0);
        EXPECT_STREQ(name.text, "clip.avi");
        vlm::FileDataRec data{};
        vlm::StructSpec data_spec(&data, vlm::kFileDataFormat, vlm::kFileDataPacking);
        ASSERT_EQ(parser_->ReadStruct(c, vlm::FourCC("FDAT"), data_spec), 0);
        // The rectangle is stored as left, top, right, bottom, so entries 2 and 3 are the right
        // and bottom edges.
        EXPECT_EQ(data.rect[2], 640);
        EXPECT_EQ(data.rect[3], 360);

        vlm::ClipIdRec clip_id{};
        vlm::StructSpec clip_id_spec(&clip_id, vlm::kClipIdFormat, vlm::kClipIdPacking);
        ASSERT_EQ(parser_->ReadStruct(c, vlm::FourCC("CLPD"), clip_id_spec), 0);
        EXPECT_EQ(clip_id.clip_id, 10);
        vlm::CountRec count{};
        vlm::StructSpec count_spec(&count, vlm::kCountFormat, vlm::kCountPacking);
        ASSERT_EQ(parser_->ReadStruct(c, vlm::FourCC("MRKC"), count_spec), 0);
        EXPECT_EQ(count.count, 2);
        uint32_t tag = 0;
        // The marker times are plain lines and are read by hand. The cursor stops right after the
        // tag's bracket, so a skip leads to the first time; reading digits stops after the last
        // one, so another skip leads to the second.
        ASSERT_EQ(parser_->GetNextTag(c, tag), 0);
        EXPECT_EQ(tag, vlm::FourCC("CLPM"));
        vlm::SkipToNextLine(c);
        EXPECT_EQ(vlm::ReadLeadingDigits(c), 30);
        vlm::SkipToNextLine(c);
        EXPECT_EQ(vlm::ReadLeadingDigits(c), 60);

        // The bins: the top level holds the folder, the folder the clip.
        vlm::StructSpec top_spec(&count, vlm::kCountFormat, vlm::kCountPacking);
        ASSERT_EQ(parser_->ReadStruct(c, vlm::FourCC("PJLN"), top_spec), 0);
        EXPECT_EQ(count.count, 1);
        // Both bin levels use the same tag. This read finds the folder's own count because it goes
        // on from where the top level's read stopped.
        vlm::StructSpec inner_spec(&count, vlm::kCountFormat, vlm::kCountPacking);
        ASSERT_EQ(parser_->ReadStruct(c, vlm::FourCC("PJLN"), inner_spec), 0);
        EXPECT_EQ(count.count, 1);

        // Track 1 holds one clip: its count, then its record with the same tag.
        vlm::StructSpec track_spec(&count, vlm::kCountFormat, vlm::kCountPacking);
        ASSERT_EQ(parser_->ReadStruct(c, vlm::FourCC("TRK1"), track_spec), 0);
        EXPECT_EQ(count.count, 1);
        EXPECT_EQ(LiveMemoryHandles(), 0);
    }
    // Covers both versions: neither may have made the reader report an error.
    EXPECT_TRUE(Messages().empty());
}

}  // namespace
}  // namespace format_test
