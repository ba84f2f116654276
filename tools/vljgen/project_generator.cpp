/*
 * Builds a random video project and the two JSON documents that go with it. GenerateProject makes
 * one Generator and calls Run, which checks the options and then fills a ProjectBuilder in steps
 * that depend on each other: files first, then effect files numbered after them, then clips that
 * pick from both, then bins that use the titles and first-clip IDs stored by the clip step. The
 * project text, media manifest and effects catalog come last, from the same tables. The steps
 * share one Random, so adding, dropping or moving a draw changes what is drawn after it.
 */
#include "project_generator.h"

#include <algorithm>
#include <array>
#include <map>
#include <nlohmann/json.hpp>
#include <stdexcept>
#include <vector>

#include "filter_sections.h"
#include "generated_names.h"
#include "project_builder.h"

namespace vljgen {

namespace {

// Decides how a file is treated throughout: its length and size in MakeFiles, its track in
// MakeClips, its bin in MakeBins, and whether MediaJson may list it.
enum class FileClass {
    kVideo,
    kAudioVideo,
    kSound,
    kStill,
    kLayered,
    kVector,
    kGenerated,
    kPlugin
};

struct FileKind {
    const char* type;
    int32_t kind;
    FileClass cls;
    // A relative share, not a percentage: the rows add up to 94, so "AVI " gets 30 in 94 of the
    // weighted draws.
    uint32_t weight;
    // Empty for generated and plug-in kinds, whose names are not built from a path.
    const char* extension;
};

// The mix of a working project: mostly footage, some sound, stills and
// generated media, a few files of the editor's plug-ins.
const FileKind kFileKinds[] = {
    {"AVI ", 1, FileClass::kVideo, 30, ".avi"}, {"MooV", 3, FileClass::kAudioVideo, 14, ".mov"},
    {"WAVE", 2, FileClass::kSound, 14, ".wav"}, {"PNGf", 1, FileClass::kStill, 7, ".png"},
    {"JPEG", 1, FileClass::kStill, 4, ".jpg"},  {"LYRD", 1, FileClass::kLayered, 3, ".lyr"},
    {"VCTF", 1, FileClass::kVector, 2, ".vct"}, {"COLR", 1, FileClass::kGenerated, 5, ""},
    {"Ttl5", 1, FileClass::kGenerated, 5, ""},  {"BARS", 1, FileClass::kGenerated, 2, ""},
    {"BLAK", 1, FileClass::kGenerated, 2, ""},  {"LEAD", 1, FileClass::kGenerated, 2, ""},
    {"VFlt", 1, FileClass::kPlugin, 2, ""},     {"SPFx", 1, FileClass::kPlugin, 1, ""},
    {"AFlt", 1, FileClass::kPlugin, 1, ""},
};
constexpr size_t kKindCount = sizeof kFileKinds / sizeof kFileKinds[0];

// Host parameter types by descriptor letter, as the effects catalog lists them.
int32_t HostType(char letter) {
    // MakeParam and EffectsJson both take their numbers from here, so the type written in a
    // keyframe matches the one in the catalog.
    switch (letter) {
        case 'I':
            return 10;
        case 'F':
            return 11;
        case 'A':
            return 12;
        case 'B':
            return 13;
        case 'C':
            return 14;
        case 'T':
            return 15;
        case 'P':
            return 16;
        case 'D':
            return 17;
        case 'H':
            return 18;
        case 'R':
            return 19;
        default:
            return 0;  // L: a layer
    }
}

// An effect that Filters can use. The row that is not installed must stay last in the table,
// because Filters draws it by position, apart from the others.
struct EffectDef {
    const char* name;  // the effect file's module name is "Plugin " + name
    // One letter per parameter, in order: Filters makes a value for each, EffectsJson a type
    // number.
    const char* letters;
    // False leaves the effect out of the catalog, though MakeEffectFiles still adds its file to
    // the project.
    bool installed;
};

// No effect ends with an integer (I) parameter: the 64-bit build refuses the
// keyframe record whose last value piece is one (its trailing slot is wider
// than the packing entry that closes the record).
const EffectDef kEffects[] = {
    {"Gaussian Blur", "FPB", true}, {"Color Balance", "IIB", true}, {"Fill Color", "CF", true},
    {"Transform", "TAFB", true},    {"Levels", "DDD", true},        {"Lens Flare", "TIPL", true},
    {"Crop Rect", "RIP", true},     {"Glow", "FCH", true},          {"Old Film", "IF", false},
};
constexpr size_t kEffectCount = sizeof kEffects / sizeof kEffects[0];

// Installed effects that no project uses: the host lists them among the others.
const char* const kOtherEffects[] = {"Noise", "Emboss", "Mosaic", "Posterize", "Sharpen",
                                     "Echo",  "Invert", "Strobe", "Twirl",     "Ripple"};

// What the later steps need to know of a file once its FileSpec is filled in.
struct FileInfo {
    size_t kind = 0;
    int32_t id = 0;
    int32_t frames = 0;  // footage length in frames at 30 per second
    int32_t width = 0, height = 0;
    // 0 means that no clip uses the file yet; clip IDs start at 1000, so 0 is never a real one.
    int32_t master_clip = 0;  // the first clip of this file
};

// The most clips one track holds: its clip count is a signed 16-bit field.
constexpr size_t kMaxTrackClips = 32767;

struct Track {
    const char* kind;
    int32_t index;
    bool audio;
    int32_t time = 0;
};

vljw::FilterParam MakeParam(char letter, Random& r) {
    const int32_t t = HostType(letter);
    switch (letter) {
        case 'I':
            return vljw::FilterParam::Integer(r.Between(0, 100), t);
        case 'F':
            return vljw::FilterParam::Fixed(r.Between(0, 400) / 4.0, t);
        case 'A':
            return vljw::FilterParam::Angle(r.Between(-720, 720) / 2.0, t);
        case 'B':
            return vljw::FilterParam::Boolean(r.Between(0, 1), t);
        case 'C':
            return vljw::FilterParam::Color(255, static_cast<uint8_t>(r.Below(256)),
                                            static_cast<uint8_t>(r.Below(256)),
                                            static_cast<uint8_t>(r.Below(256)), t);
        case 'T':
            return vljw::FilterParam::PointXY(r.Between(0, 720), r.Between(0, 480), t);
        case 'P':
            return vljw::FilterParam::Popup(r.Between(1, 5), t);
        case 'D':
            return vljw::FilterParam::Float(r.Between(0, 1000) / 8.0, t);
        case 'H':
            return vljw::FilterParam::HandleId(r.Between(1, 9999), t);
        case 'R': {
            // Rectangle() takes no type and leaves it 0, so the type is set here to agree with the
            // catalog's 19.
            vljw::FilterParam p = vljw::FilterParam::Rectangle();
            p.host_type = t;
            return p;
        }
        default:
            return vljw::FilterParam::Layer();
    }
}

// Holds the state of one project. Run can be used once per object, since it moves out_ away at the
// end.
class Generator {
public:
    // The version is added to the scaled seed, so versions 5 and 6 with the same seed start Random
    // from different values.
    explicit Generator(const GeneratorOptions& o)
        : options_(o),
          random_(o.seed * 0x100000001B3ull + static_cast<uint64_t>(o.version)),
          names_(random_, o.double_byte),
          builder_(o.version) {}

    GeneratedProject Run();

private:
    void MakeFiles();
    void MakeEffectFiles();
    void MakeClips();
    void MakeBins();
    void MakeTimelineMarkers();
    std::string Filters(const FileInfo& file, int32_t clip_units);
    std::string MediaJson() const;
    std::string EffectsJson() const;

    // A reference, not a copy: the caller's options must outlive the generator.
    const GeneratorOptions& options_;
    // Must be declared before names_, which is constructed from it: members are initialised in
    // declaration order.
    Random random_;
    NameMaker names_;
    vljw::ProjectBuilder builder_;
    // files_, file_names_ and missing_ run in parallel: entry i of each belongs to file ID i + 1.
    std::vector<FileInfo> files_;
    std::vector<std::string> file_names_;
    std::vector<bool> missing_;  // footage the host cannot open
    // The file ID for each row of kEffects, set by MakeEffectFiles before Filters reads it.
    std::array<int32_t, kEffectCount> effect_file_{};
    // Entry i is the title for clip ID 1000 + i.
    std::vector<std::string> clip_titles_;
    GeneratedProject out_;
};

// 1000 clips give 250 files; 100 clips give the minimum of 40, which is above the 15 kinds, so
// each kind appears. The cap of 30000 leaves room for the nine effect files below 32767.
void Generator::MakeFiles() {
    // One file for about four clips; file IDs are 16-bit.
    const int32_t count = std::max(40, std::min(options_.clips / 4, 30000));
    uint32_t total_weight = 0;
    for (const FileKind& k : kFileKinds) total_weight += k.weight;
    for (int32_t i = 0; i < count; ++i) {
        FileInfo info;
        info.id = i + 1;
        // Every kind at least once, then by weight.
        if (static_cast<size_t>(i) < kKindCount) {
            info.kind = static_cast<size_t>(i);
        } else {
            // Walks the table, subtracting weights until the pick falls inside a row: 35 is past
            // the 30 of "AVI ", and the remaining 5 is below the 14 of "MooV", so that row is
            // chosen. The pick must be below total_weight, or the walk would run off the table.
            uint32_t pick = random_.Below(total_weight);
            while (pick >= kFileKinds[info.kind].weight) pick -= kFileKinds[info.kind++].weight;
        }
        const FileKind& kind = kFileKinds[info.kind];
        vljw::FileSpec& f = builder_.AddFile(info.id, kind.type, kind.kind);
        std::string name;
        switch (kind.cls) {
            case FileClass::kVideo:
            case FileClass::kAudioVideo: {
                static const int32_t sizes[][2] = {{720, 480}, {640, 480}, {1920, 1080}};
                const int32_t* s = sizes[random_.Below(3)];
                info.width = s[0];
                info.height = s[1];
                info.frames = random_.Between(300, 9000);
                break;
            }
            case FileClass::kSound:
                // Width and height stay 0, so a sound file gets an empty frame rectangle.
                info.frames = random_.Between(600, 18000);
                break;
            default:
                // Widths are multiples of 160, so no still is 720 wide and the 720 by 480 test in
                // MediaJson matches video only.
                info.width = 160 * random_.Between(1, 12);
                info.height = 120 * random_.Between(1, 9);
                break;
        }
        f.frame = vljw::Rect{0, 0, info.width, info.height};
        switch (kind.cls) {
            case FileClass::kGenerated: {
                static const char* const fixed[] = {"Color Matte", "Title", "Bars and Tone",
                                                    "Black Video", "Counting Leader"};
                // The generated kinds hold rows 7 to 11 of kFileKinds, in the order of these
                // names: "COLR" at 7 gives entry 0, "LEAD" at 11 gives entry 4. Inserting a row
                // before or among them means changing this offset or the list.
                const size_t which = info.kind - 7;
                f.file_name = fixed[which];
                f.title = names_.Word(info.id);
                if (std::string(kind.type) == "COLR") {
                    f.colour_limit = 8;
                    f.type_data[0] = static_cast<uint8_t>(random_.Below(256));
                    f.type_data[1] = static_cast<uint8_t>(random_.Below(256));
                    f.type_data[2] = static_cast<uint8_t>(random_.Below(256));
                    f.type_data[3] = 255;
                }
                // Replaces the random size in the spec only; info keeps the old one, which
                // MediaJson does not read for generated files.
                if (std::string(kind.type) == "Ttl5") f.frame = vljw::Rect{0, 0, 640, 120};
                name = f.file_name;
                break;
            }
            case FileClass::kPlugin:
                f.module_name = std::string("Plugin ") + kOtherEffects[random_.Below(10)];
                name = f.module_name;
                break;
            default:
                // The file ID in the name keeps paths distinct even where folders repeat.
                f.file_name = names_.MediaFolder(info.id) + "clip_" + std::to_string(info.id) +
                              kind.extension;
                if (kind.cls == FileClass::kLayered) {
                    const int32_t layer = random_.Between(1, 6);
                    // The layer number sits in the last of four bytes, as in a big-endian number:
                    // layer 3 gives 0, 0, 0, 3.
                    f.type_data[8] = 0;
                    f.type_data[9] = 0;
                    f.type_data[10] = 0;
                    f.type_data[11] = static_cast<uint8_t>(layer);
                }
                name = f.file_name;
                break;
        }
        files_.push_back(info);
        file_names_.push_back(name);
        // A few footage files have gone missing: the host makes placeholders.
        // Only moving footage: a missing still has no length to give one.
        const bool moving = kind.cls == FileClass::kVideo || kind.cls == FileClass::kAudioVideo ||
                            kind.cls == FileClass::kSound;
        // The class test comes first, so stills and generated files take no draw from the random
        // sequence here.
        missing_.push_back(moving && random_.Percent(3));
    }
    out_.files = count;
}

// Effect file IDs carry on after the media files: with 250 of those, the nine effects get 251 to
// 259. They are not added to files_, so MakeClips cannot pick them as a clip's source and
// MediaJson does not see them.
void Generator::MakeEffectFiles() {
    for (size_t e = 0; e < kEffectCount; ++e) {
        const int32_t id = static_cast<int32_t>(files_.size() + e + 1);
        vljw::FileSpec& f = builder_.AddFile(id, "VFlt", 1);
        f.module_name = std::string("Plugin ") + kEffects[e].name;
        effect_file_[e] = id;
    }
    out_.files += static_cast<int32_t>(kEffectCount);
}

// Writes the filter sections for one clip and adds to out_.filters. A filter is either one that is
// not a host effect, without entries, or one effect whose keyframe entries share the same
// parameter letters but have newly drawn values.
std::string Generator::Filters(const FileInfo& file, int32_t clip_units) {
    (void)file;
    std::vector<vljw::HostEffectFilter> filters;
    const int32_t count = random_.Between(1, 3);
    for (int32_t k = 0; k < count; ++k) {
        vljw::HostEffectFilter filter;
        if (random_.Percent(8)) {
            filter.host_effect = false;  // a filter of the editor's own
        } else {
            // About 3 in 100 draws take the last row, the effect that is not installed; the rest
            // choose among the rows before it.
            const size_t e =
                random_.Percent(3) ? kEffectCount - 1 : random_.Below(kEffectCount - 1);
            const int32_t entries = random_.Between(1, 4);
            for (int32_t n = 0; n < entries; ++n) {
                vljw::FilterEntry entry;
                // Spreads the keys evenly from the clip's start: 300 units and 3 entries give 0,
                // 100 and 200. Multiplying first matters, since n / entries alone would be 0 in
                // integers.
                entry.time = clip_units * n / std::max(1, entries);
                entry.file_id = effect_file_[e];
                for (const char* c = kEffects[e].letters; *c; ++c) {
                    entry.params.push_back(MakeParam(*c, random_));
                }
                filter.entries.push_back(entry);
            }
        }
        filters.push_back(filter);
        ++out_.filters;
    }
    return vljw::WriteFilterSections(filters);
}

// Creates the clip records and places each clip once on a track. It also fills master_clip and
// clip_titles_, which MakeBins needs.
void Generator::MakeClips() {
    // Repeated rows act as weights: TRAK 1 has three of the eight places, so about three in eight
    // picture clips are meant for it.
    std::vector<Track> video = {{"TRAK", 1, false}, {"TRAK", 1, false}, {"TRAK", 1, false},
                                {"TRAK", 2, false}, {"TRAK", 3, false}, {"TRAK", 0, false},
                                {"TRKS", 1, false}, {"TRKS", 2, false}};
    std::vector<Track> audio = {{"TRAK", 4, true}, {"TRAK", 4, true}, {"TRAK", 5, true},
                                {"TRAK", 6, true}, {"TRKA", 3, true}, {"TRKA", 4, true}};
    // Tracks exist in file order: TS1, TS2, TA3, TA4 are numbered as they come.
    for (const char* kind : {"TRKS", "TRKA"}) {
        for (const auto* list : {&video, &audio}) {
            for (const Track& t : *list) {
                if (std::string(t.kind) == kind) builder_.Track(t.kind, t.index);
            }
        }
    }
    // The end of the last clip on each track. The key is kind and index, not the table row, so the
    // repeated rows for TRAK 1 share one position and their clips do not overlap.
    std::map<std::pair<std::string, int32_t>, int32_t> track_time;
    // TRAK 0 to 6, TRKS 1 and 2, and TRKA 3 and 4. Further spill tracks are added to the count as
    // they are made.
    out_.tracks = 7 + 2 + 2;
    // The last "TS" and "TA" tracks: where clips go once their track is full.
    Track video_spill = {"TRKS", 2, false};
    Track audio_spill = {"TRKA", 4, true};

    const uint32_t file_count = static_cast<uint32_t>(files_.size());
    for (int32_t i = 0; i < options_.clips; ++i) {
        // A reference, because the first clip to use a file is recorded in it.
        FileInfo& file = files_[random_.Below(file_count)];
        const FileKind& kind = kFileKinds[file.kind];
        const int32_t clip_id = 1000 + i;
        if (file.master_clip == 0) file.master_clip = clip_id;

        vljw::ClipSpec& c = builder_.AddClip(clip_id, file.id);
        c.scale = 30;
        c.aspect_lock = random_.Below(2);
        const bool media = kind.cls == FileClass::kVideo || kind.cls == FileClass::kAudioVideo ||
                           kind.cls == FileClass::kSound;
        int32_t length = 0;  // on the timeline, in timebase units
        int32_t clip_units = 0;
        if (media) {
            c.source_range = true;
            c.duration = file.frames;
            // Starting in the first half leaves at least half of the footage: 150 frames for the
            // shortest video of 300. The upper bound for the length therefore stays above 30, and
            // the out point stays within the file.
            c.in_point = random_.Between(0, file.frames / 2);
            c.out_point = c.in_point + random_.Between(30, std::min(600, file.frames - c.in_point));
            const uint32_t speed = random_.Below(100);
            // Out of 100 draws, 88 give normal speed and 4 each give 50, 200 and 75 percent.
            c.rate = speed < 88 ? 100.0 : speed < 92 ? 50.0 : speed < 96 ? 200.0 : 75.0;
            if (random_.Percent(3)) c.direction = 1;
            if (kind.cls == FileClass::kVideo && random_.Below(200) == 0) {
                // Far into a long tape: the clip starts late.
                const int32_t late = 116 * 60 * 30 + random_.Between(0, 3000);
                c.in_point += late;
                c.out_point += late;
                c.duration += late;
            }
            if (kind.cls == FileClass::kAudioVideo && random_.Percent(15)) c.footage_test = 1;
            clip_units = c.out_point - c.in_point;
            // Speed changes the timeline length but not the source range: 300 units last 150 at
            // rate 200, 600 at rate 50 and 400 at rate 75. Markers and filter keys use clip_units,
            // not this length.
            length = static_cast<int32_t>(clip_units * 100.0 / c.rate);
        } else {
            clip_units = random_.Between(60, 240);
            length = clip_units;
        }
        if (random_.Percent(70)) c.title = names_.Word(i);
        // One entry per clip, titled or not, because MakeBins indexes by clip_id - 1000; an
        // untitled clip still needs a name for its bin item.
        clip_titles_.push_back(c.title.empty() ? names_.Word(i) : c.title);

        if (random_.Percent(static_cast<uint32_t>(options_.marker_percent))) {
            // Marker times of media clips count from the start of the source, so they are offset
            // by the in point, including any late shift made above.
            const int32_t base = media ? c.in_point : 0;
            const int32_t markers = random_.Between(1, 3);
            for (int32_t m = 0; m < markers; ++m) {
                // There are ten slots, and one drawn twice keeps the later time, so a clip can end
                // up with fewer markers than were drawn.
                c.markers[random_.Below(10)] = base + random_.Between(0, clip_units);
            }
            // Counts clips, not markers; a clip that also gets a list below is counted a second
            // time.
            ++out_.clip_markers;
        }
        if (random_.Percent(static_cast<uint32_t>(options_.list_percent))) {
            const int32_t base = media ? c.in_point : 0;
            std::vector<int32_t> times;
            const int32_t n = random_.Between(1, 4);
            for (int32_t m = 0; m < n; ++m) times.push_back(base + random_.Between(0, clip_units));
            std::sort(times.begin(), times.end());
            // Has to equal the length of the list handed to the builder on the next line.
            c.extra_marker_count = n;
            builder_.AddClipMarkers(clip_id, times);
            ++out_.clip_markers;
        }

        // The track: sound on audio tracks, pictures on video tracks.
        const bool on_audio = kind.cls == FileClass::kSound ||
                              (kind.cls == FileClass::kAudioVideo && random_.Percent(40));
        const std::vector<Track>& choices = on_audio ? audio : video;
        // A copy, so that switching to a spill track below leaves the table of choices alone.
        Track t = choices[random_.Below(static_cast<uint32_t>(choices.size()))];
        if (builder_.Track(t.kind, t.index).clips.size() >= kMaxTrackClips) {
            // A track's clip count is 16-bit: a full track's clips go on to
            // a further "TS" (pictures) or "TA" (sound) track, made when the
            // one before is full.
            Track& spill = on_audio ? audio_spill : video_spill;
            // The current spill track may be the very one that was chosen and found full: once
            // TRKS 2 is full the index becomes 3, and it stays there until that track fills up
            // too.
            if (builder_.Track(spill.kind, spill.index).clips.size() >= kMaxTrackClips) {
                ++spill.index;
                ++out_.tracks;
            }
            t = spill;
        }
        // A reference into the map, 0 for a track's first clip; assigning to it below moves the
        // track's position on.
        int32_t& now = track_time[{t.kind, t.index}];
        vljw::TrackClipSpec placed;
        placed.clip_id = clip_id;
        placed.start = now + random_.Between(0, 30);
        // At least one unit, so that the end is after the start whatever the length.
        placed.end = placed.start + std::max(1, length);
        now = placed.end;
        // Filters on the standard video tracks of version-6 projects.
        if (options_.version == 6 && !t.audio && std::string(t.kind) == "TRAK" &&
            random_.Percent(static_cast<uint32_t>(options_.filter_percent))) {
            placed.extra_sections = Filters(file, clip_units);
        }
        builder_.Track(t.kind, t.index).clips.push_back(std::move(placed));
    }
    out_.clips = options_.clips;
}

// Sorts the files into groups first and writes the folders afterwards, since reels are cut by
// position within a finished group.
void Generator::MakeBins() {
    // Master clips of every file sorted into bins by class: "Footage/Reel n",
    // every fourth reel with a nested "Selects"; a few loose at the top, a few
    // in no bin at all, and some files referred to from a second bin.
    static const char* const kTop[] = {"Footage", "Audio", "Stills", "Generated", "Plug-ins"};
    auto top_of = [](FileClass c) -> size_t {
        switch (c) {
            case FileClass::kVideo:
            case FileClass::kAudioVideo:
                return 0;
            case FileClass::kSound:
                return 1;
            case FileClass::kStill:
            case FileClass::kLayered:
            case FileClass::kVector:
                return 2;
            case FileClass::kGenerated:
                return 3;
            default:
                return 4;
        }
    };
    // Indexed like kTop, with the number that top_of returns.
    std::array<std::vector<vljw::BinItemSpec>, 5> groups;
    std::vector<vljw::BinItemSpec> loose;
    auto item_of = [&](int32_t clip_id) {
        vljw::BinItemSpec item;
        item.clip_id = clip_id;
        item.name = clip_titles_[static_cast<size_t>(clip_id - 1000)];
        return item;
    };
    for (const FileInfo& f : files_) {
        // No clip picked this file, so there is nothing a bin item could refer to.
        if (f.master_clip == 0) continue;
        const uint32_t where = random_.Below(100);
        // Of 100 values, 5 leave the file out, the next 8 put it at the top level, and the other
        // 87 sort it by class.
        if (where < 5) continue;
        if (where < 13) {
            loose.push_back(item_of(f.master_clip));
            continue;
        }
        const size_t g = top_of(kFileKinds[f.kind].cls);
        groups[g].push_back(item_of(f.master_clip));
        // The second reference goes into the next group, wrapping from 4 to 0, so the same clip ID
        // then stands in two bins.
        if (random_.Percent(10)) groups[(g + 1) % 5].push_back(item_of(f.master_clip));
    }
    int32_t bins = 0;
    for (size_t g = 0; g < groups.size(); ++g) {
        // Added even when the group is empty, so all five top folders exist in every project.
        vljw::BinItemSpec& top = builder_.AddFolder(kTop[g]);
        ++bins;
        const size_t per_reel = 150;
        // 700 items give four full reels and a fifth with the last 100; an empty group gives no
        // reel.
        for (size_t start = 0, reel = 1; start < groups[g].size(); start += per_reel, ++reel) {
            vljw::BinItemSpec bin;
            bin.folder_mark = 1;
            bin.name = "Reel " + std::to_string(reel);
            ++bins;
            const size_t end = std::min(groups[g].size(), start + per_reel);
            vljw::BinItemSpec selects;
            selects.folder_mark = 1;
            selects.name = "Selects";
            for (size_t k = start; k < end; ++k) {
                // k counts through the whole group, and reels start at multiples of 150, which
                // divide by 3. "Selects" therefore gets at least the reel's first item, and 50 of
                // the 150 in a full reel.
                if (reel % 4 == 0 && k % 3 == 0) {
                    selects.children.push_back(groups[g][k]);
                } else {
                    bin.children.push_back(groups[g][k]);
                }
            }
            if (reel % 4 == 0) {
                // Appended after the loop, so "Selects" follows the items that stay directly in
                // the reel.
                bin.children.push_back(std::move(selects));
                ++bins;
            }
            top.children.push_back(std::move(bin));
        }
    }
    builder_.AddFolder("Empty bin");
    ++bins;
    for (vljw::BinItemSpec& item : loose) builder_.AddBinItem(item.clip_id, item.name);
    out_.bins = bins;
}

void Generator::MakeTimelineMarkers() {
    auto& numbered = builder_.NumberedTimelineMarkers();
    const int32_t span = std::max(300, options_.clips * 40);
    for (int32_t k : {0, 1, 3, 7}) {
        // With 1000 clips the span is 40000, and slots 0, 1, 3 and 7 get the times 4000, 8000,
        // 16000 and 32000.
        numbered[static_cast<size_t>(k)].time = span / 10 * (k + 1);
        if (options_.version == 6) {
            numbered[static_cast<size_t>(k)].texts = {"Chapter " + std::to_string(k),
                                                      "Check the cut here", "", ""};
        }
        ++out_.timeline_markers;
    }
    const int32_t extra = std::max(2, options_.clips / 100);
    for (int32_t i = 0; i < extra; ++i) {
        // Spaces the markers evenly from time 0. The product needs 64 bits: 100000 clips give a
        // span of 4000000 and 1000 markers, and 4000000 * 999 is past the 32-bit limit, although
        // the quotient is below the span.
        vljw::TimelineMarkerSpec& m =
            builder_.AddTimelineMarker(static_cast<int32_t>(int64_t{span} * i / extra));
        if (options_.version == 6) {
            // Marker 0 divides by 3, 5 and 7 and gets all four texts; marker 1 gets only its name.
            m.texts = {names_.Word(i), i % 3 == 0 ? "Note for the colourist" : "",
                       i % 5 == 0 ? "http://example.invalid/ch" + std::to_string(i) : "",
                       i % 7 == 0 ? "frame target" : ""};
        }
    }
    out_.timeline_markers += extra;
}

// Lists the files that the host is to find. Files marked in missing_ stay in the project but are
// left out here, which is what makes them missing.
std::string Generator::MediaJson() const {
    nlohmann::json media = nlohmann::json::array();
    for (size_t i = 0; i < files_.size(); ++i) {
        const FileInfo& f = files_[i];
        const FileClass cls = kFileKinds[f.kind].cls;
        if (cls == FileClass::kGenerated || cls == FileClass::kPlugin || missing_[i]) continue;
        // A manifest is JSON, whose texts are UTF-8: a path in a double-byte
        // code page cannot be listed, so its file becomes a placeholder.
        const std::string& path = file_names_[i];
        // One byte of 0x80 or more is enough to rule a path out, since lead bytes in code page 932
        // are above that even where the second byte is not. Such text must not reach dump(), which
        // throws on invalid UTF-8.
        if (std::any_of(path.begin(), path.end(),
                        [](char c) { return static_cast<unsigned char>(c) >= 0x80; }))
            continue;
        const bool moving =
            cls == FileClass::kVideo || cls == FileClass::kAudioVideo || cls == FileClass::kSound;
        // 648/720 is a pixel aspect of 0.9; other sizes, and sound with its size of 0 by 0, are
        // given as 1/1.
        const bool ntsc = f.width == 720 && f.height == 480;
        // The duration is a fraction in seconds: 9000 frames are written as 9000 and 30, which is
        // 300 seconds. Stills have 0 and 30.
        media.push_back({{"path", file_names_[i]},
                         {"width", f.width},
                         {"height", f.height},
                         {"pixel_aspect", ntsc ? nlohmann::json{648, 720} : nlohmann::json{1, 1}},
                         {"duration", {moving ? f.frames : 0, 30}},
                         {"flags", 0}});
    }
    return nlohmann::json{{"media", media}}.dump(1) + "\n";
}

std::string Generator::EffectsJson() const {
    nlohmann::json effects = nlohmann::json::array();
    size_t other = 0;
    for (const EffectDef& e : kEffects) {
        // Unused effects between the used ones: the host's list is long.
        for (int k = 0; k < 2 && other < 10; ++k, ++other) {
            effects.push_back({{"match_name", std::string("XVNT ") + kOtherEffects[other]},
                               {"params", {0, 10, 11}}});
        }
        if (!e.installed) continue;
        // The list opens with 0, the layer type, before the effect's own parameters: "FPB" becomes
        // 0, 11, 16, 13.
        nlohmann::json params = {0};
        for (const char* c = e.letters; *c; ++c) params.push_back(HostType(*c));
        effects.push_back({{"match_name", std::string("XVNT ") + e.name}, {"params", params}});
    }
    return nlohmann::json{{"effects", effects}}.dump(1) + "\n";
}

// The order of the calls is fixed by their data: effect IDs follow files_.size(), Filters needs
// those IDs, and bins need the clips. Build comes after the last change to the builder.
GeneratedProject Generator::Run() {
    if (options_.version != 5 && options_.version != 6)
        throw std::invalid_argument("version must be 5 or 6");
    if (options_.clips < 0) throw std::invalid_argument("clips must not be negative");
    builder_.Settings(30, 720, 480, 30);
    MakeFiles();
    MakeEffectFiles();
    MakeClips();
    MakeBins();
    MakeTimelineMarkers();
    out_.text = builder_.Build();
    out_.media_json = MediaJson();
    out_.effects_json = EffectsJson();
    return std::move(out_);
}

}  // namespace

GeneratedProject GenerateProject(const GeneratorOptions& options) {
    Generator generator(options);
    return generator.Run();
}

}  // namespace vljgen
