// What the host project shows in its document: items, compositions, layers,
// markers, effects, commands, import options and the audit.
#include <algorithm>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "audit_expect.h"
#include "host_harness.h"
#include "temp_files.h"

namespace host_test {
namespace {

using nlohmann::json;

// Drives the host through the calls a plug-in makes and compares the host's JSON document with
// what those calls should have left in it. Each test builds its own Harness, which supplies the
// suites, the plug-in identifier and helpers such as MakeComp; its optional JSON settings name the
// media, effects and background on offer. Return codes are checked call by call, and violations,
// items and layers afterwards from the document. Handles, streams and references must be disposed
// of and the suites released before the document is read if its audit is to be clean. These
// settings offer one 20 s clip (600 / 30) and one effect.
const json kMedia = {{"media",
                      {{{"path", "C:\\Media\\clip.avi"},
                        {"width", 320},
                        {"height", 240},
                        {"pixel_aspect", {1, 1}},
                        {"duration", {600, 30}},
                        {"flags", 1}}}},
                     {"effects", {{{"match_name", "XVNT Gaussian Blur"}, {"params", {0, 10, 20}}}}},
                     {"background", {1, 0.5, 0.25, 0}}};

// Items get their identifiers in the order they are made, counted from 1: the target folder, the
// composition, the folder Footage, the clip, the placeholder and the solid. The indexes, parents
// and sources checked at the end rest on that order, so an item made in between would shift them.
TEST(ProjectDocument, ItemsLayersMarkersAndEffects) {
    Harness h(kMedia);
    ZvItem target = nullptr;
    ZvComp comp = h.MakeComp(&target);
    ZvItem folder = nullptr;
    ASSERT_EQ(h.item->CreateFolder("Footage", target, &folder), 0);

    // Footage with layered options naming layer 3; the path matches ignoring case.
    ZvCoreHandle options = nullptr;
    // The layer number is written into the raw options block with memcpy, which needs no alignment
    // at that offset. The handle is freed once the footage is made and before it joins the
    // project, yet the document must still show layer 3, so the host has to have read the number
    // by then.
    ASSERT_EQ(D_RT3p_NewOptionsInfo(kZvHandleOwnerId, &options), 0);
    const int32_t layer_id = 3;
    std::memcpy(static_cast<uint8_t*>(options->block) + kZvLayeredOptionsLayerOffset, &layer_id, 4);
    ZvFootage footage = nullptr;
    // The document keeps the path as this call spells it and takes the last part, CLIP.avi, as the
    // name. The width of 320 comes from the matching entry in the settings.
    ASSERT_EQ(h.footage->NewFootageFromFile(h.id, "c:\\media\\CLIP.avi", 0, options, &footage), 0);
    EXPECT_EQ(U_FreeHandle(options), 0);
    ZvItem clip = nullptr;
    ASSERT_EQ(h.footage->AddFootageToProject(footage, folder, &clip), 0);
    ZvFootage missing = nullptr;
    // A file that the settings do not list is an ordinary import failure. It has its own code and
    // leaves no violation, which the empty list checked below confirms.
    EXPECT_EQ(h.footage->NewFootageFromFile(h.id, "C:\\Media\\other.avi", 0, nullptr, &missing),
              kCannotImport);

    const ZvTime three{90, 30};
    ZvFootage placeholder = nullptr;
    // A placeholder needs no entry in the settings, because the call itself gives its size and its
    // duration of 90 / 30, which is 3 s.
    ASSERT_EQ(PIN_NewSeqSpecMissingPlus(640, 480, &three, 0, "gone.avi", &placeholder), 0);
    ZvItem gone = nullptr;
    ASSERT_EQ(h.footage->AddFootageToProject(placeholder, folder, &gone), 0);

    ZvLayer first = nullptr;
    ZvBool8 valid = 0;
    ASSERT_EQ(h.layer->IsAddLayerValid(clip, h.Ref(comp), &valid), 0);
    EXPECT_EQ(valid, 1);
    ASSERT_EQ(h.layer->AddLayer(clip, h.Ref(comp), &first), 0);
    ZvLayer solid = h.MakeSolid(comp, "Timeline markers");
    // A new layer starts with flags 3, as the untouched clip layer shows below. Setting 0x40 gives
    // 0x43, and clearing 1 then leaves the 0x42 that is expected.
    ASSERT_EQ(h.layer->SetLayerFlag(solid, 0x40, 1), 0);
    ASSERT_EQ(h.layer->SetLayerFlag(solid, 1, 0), 0);

    // Times by command 27, a stretch by command 34.
    ZvLayerTimeData in{first, 0, 0, 60, 30};
    // The second field of the data is the mode: 0 sets the in point, 1 the out point and 2 the
    // start time. One command record serves all three calls, with its data pointer moved to the
    // next block and the size left at 16.
    ZvLayerTimeCommand cmd{&in, 16};
    ASSERT_EQ(BEE_DoCommand(kZvCmdSetLayerTime, &cmd), 0);
    ZvLayerTimeData out{first, 1, 0, 150, 30};
    cmd.data = &out;
    ASSERT_EQ(BEE_DoCommand(kZvCmdSetLayerTime, &cmd), 0);
    ZvLayerTimeData start{first, 2, 0, 240, 30};
    cmd.data = &start;
    ASSERT_EQ(BEE_DoCommand(kZvCmdSetLayerTime, &cmd), 0);
    // The factor is -2000000 / 1000000 = -2 and the instant to hold is 105 / 60 = 1.75 s after the
    // layer's start. With the start at 8 s, that instant lies at 9.75 s in the composition. Under
    // the new factor it lies 3.5 s before the start, so the start has to move to 13.25 s, which is
    // 795 / 60.
    ZvTimeStretchData stretch{first, -2000000, 1000000, 0, 0, 105, 60};
    // This command takes the size by address, unlike the layer time command with its plain 16, so
    // the size needs a variable that lives until the call returns.
    int32_t size = 28;
    ZvTimeStretchCommand scmd{&stretch, &size};
    ASSERT_EQ(BEE_DoCommand(kZvCmdSetTimeStretch, &scmd), 0);

    // Two markers, inserted out of time order.
    ZvStream markers = nullptr;
    ASSERT_EQ(h.stream->GetLayerStream(h.id, first, 6, &markers), 0);
    // The marker at 3 s goes in first and the one at 1 s second. Both inserts answer index 0: the
    // first because the stream is empty, the second because it comes before the marker already
    // there.
    const ZvTime times[] = {{90, 30}, {1, 1}};
    const char* texts[] = {"late", "early"};
    for (int i = 0; i < 2; ++i) {
        ZvCoreHandle block = U_AllocateHandle(kZvHandleOwnerId, "ZVGP marker", 1344);
        ASSERT_NE(block, nullptr);
        std::memset(block->block, 0, 1344);
        std::strcpy(static_cast<char*>(block->block), texts[i]);
        // The field starts at 1216 and is 128 bytes long, so it reaches the end of the block at
        // 1344. A search for a terminator would leave the block. The zero fill above ends the
        // first text and makes the two middle ones empty.
        std::memset(static_cast<char*>(block->block) + 1216, 'z', 128);  // no end: cut at the field
        int32_t key = -1;
        ASSERT_EQ(h.keyframe->InsertKeyframe(markers, 0, &times[i], &key), 0);
        EXPECT_EQ(key, 0);
        ZvStreamValue value{};
        value.stream = markers;
        value.value.marker = block;
        ASSERT_EQ(h.keyframe->SetKeyframeValue(markers, key, &value), 0);
        // The block is gone before the document is read, yet its texts are expected there, so the
        // host must take them over while the value is being set.
        EXPECT_EQ(U_FreeHandle(block), 0);
    }
    EXPECT_EQ(h.stream->DisposeStream(markers), 0);

    // An effect with a keyframe on parameter 1.
    ZvEffectRef installed = nullptr;
    // A null reference starts the walk over the installed effects, so this answers the first
    // effect in the settings.
    ASSERT_EQ(h.effect->GetNextInstalledEffect(nullptr, &installed), 0);
    ZvEffectRef applied = nullptr;
    ASSERT_EQ(h.effect->ApplyEffect(h.id, first, installed, &applied), 0);
    int32_t type = -1;
    // The settings list the parameters as 0, 10, 20. Index 1 therefore answers 10, and index 3 is
    // one past the last, which gives kNotFound without a violation.
    ASSERT_EQ(h.effect->GetParamType(h.id, applied, 1, &type, nullptr), 0);
    EXPECT_EQ(type, 10);
    EXPECT_EQ(h.effect->GetParamType(h.id, applied, 3, &type, nullptr), kNotFound);
    ZvStream param = nullptr;
    ASSERT_EQ(h.stream->GetEffectStream(h.id, applied, 1, &param), 0);
    const ZvTime at{15, 30};
    int32_t key = -1;
    ASSERT_EQ(h.keyframe->InsertKeyframe(param, 0, &at, &key), 0);
    ZvStreamValue value{};
    value.stream = param;
    // The braces above cleared the other components, so the document shows 1.5 followed by three
    // zeros.
    value.value.components[0] = 1.5;
    ASSERT_EQ(h.keyframe->SetKeyframeValue(param, key, &value), 0);
    EXPECT_EQ(h.stream->DisposeStream(param), 0);
    EXPECT_EQ(h.effect->DisposeEffect(applied), 0);

    // Command 15 sets the duration from the settings.
    ZvCompSettings settings{};
    // The command takes a whole settings record. Reading the present one first means that the
    // duration, now 840 / 30 = 28 s, is the one field changed.
    ASSERT_EQ(BEE_GetCompSettings(comp, &settings), 0);
    settings.duration = {840, 30};
    ZvCompSettingsCommand scomp{h.Ref(comp), &settings};
    ASSERT_EQ(BEE_DoCommand(kZvCmdSetCompSettings, &scomp), 0);
    ASSERT_EQ(h.item->FinishImport(comp, 1, 0), 0);
    // The audit also counts suites that are still held, so they are released before the document
    // is read.
    h.ReleaseSuites();

    const json doc = h.Doc();
    EXPECT_TRUE(doc["violations"].empty()) << doc["violations"];
    EXPECT_TRUE(vlm_test::IsCleanAudit(doc));
    const json& items = doc["items"];
    ASSERT_EQ(items.size(), 6u);
    // The extra parentheses are needed because the preprocessor splits macro arguments at commas
    // that stand inside braces but not at those inside parentheses.
    EXPECT_EQ(items[0],
              (json{{"id", 1}, {"kind", "folder"}, {"name", "Imported"}, {"parent", nullptr}}));
    EXPECT_EQ(items[1]["kind"], "composition");
    EXPECT_EQ(items[1]["duration"], (json{{"value", 840}, {"scale", 30}}));
    EXPECT_EQ(items[3]["kind"], "footage");
    EXPECT_EQ(items[3]["name"], "CLIP.avi");
    EXPECT_EQ(items[3]["path"], "c:\\media\\CLIP.avi");
    // This 3 is an identifier and not an index: the folder Footage is items[2].
    EXPECT_EQ(items[3]["parent"], 3);
    EXPECT_EQ(items[3]["width"], 320);
    EXPECT_EQ(items[3]["layer_id"], 3);
    EXPECT_EQ(items[4]["kind"], "placeholder");
    EXPECT_EQ(items[4]["duration"], (json{{"value", 90}, {"scale", 30}}));
    EXPECT_EQ(items[5]["kind"], "solid");
    EXPECT_EQ(items[5]["color"], (json{1, 0.5, 0.25, 0}));

    const json& comp_doc = doc["compositions"][0];
    EXPECT_EQ(comp_doc["background"], (json{1, 0.5, 0.25, 0}));
    ASSERT_EQ(comp_doc["layers"].size(), 2u);
    // Layers are listed from the top of the stack down, so the solid comes first although it was
    // made second. The field made keeps the order of making.
    const json& top = comp_doc["layers"][0];
    EXPECT_EQ(top["name"], "Timeline markers");
    EXPECT_EQ(top["made"], 2);
    EXPECT_EQ(top["flags"], 0x42);
    const json& clip_layer = comp_doc["layers"][1];
    EXPECT_EQ(clip_layer["made"], 1);
    EXPECT_EQ(clip_layer["source"], 4);
    EXPECT_EQ(clip_layer["flags"], 3);
    // The in point stays at 2 s and the out point at 5 s: neither the later change of start time
    // nor the stretch moves them.
    EXPECT_EQ(clip_layer["in_point"], (json{{"value", 60}, {"scale", 30}}));
    EXPECT_EQ(clip_layer["out_point"], (json{{"value", 150}, {"scale", 30}}));
    // The stretch kept its instant, 1.75 s, in place: 8 s + 1.75 s x (1 + 2).
    EXPECT_EQ(clip_layer["start_time"], (json{{"value", 795}, {"scale", 60}}));
    EXPECT_EQ(clip_layer["stretch"], (json{{"num", -2000000}, {"den", 1000000}}));
    EXPECT_EQ(clip_layer["scale"], (json{100, 100, 100}));
    // The layer begins at the centre of the 640 x 480 composition, which does not depend on the
    // clip's own size of 320 x 240.
    EXPECT_EQ(clip_layer["position"], (json{320, 240, 0}));
    ASSERT_EQ(clip_layer["markers"].size(), 2u);
    EXPECT_EQ(clip_layer["markers"][0]["texts"], (json{"early", "", "", std::string(128, 'z')}));
    EXPECT_EQ(clip_layer["markers"][1]["time"], (json{{"value", 90}, {"scale", 30}}));
    // In nlohmann's brace lists, a list made up of pairs that begin with a string becomes an
    // object and other lists become arrays. The outermost braces here therefore give an array of
    // one effect, and those after keyframes an array of one key. Dropping a pair of braces would
    // change the shape.
    const json expected_effects = {
        {{"match_name", "XVNT Gaussian Blur"},
         {"keyframes",
          {{{"param", 1}, {"time", {{"value", 15}, {"scale", 30}}}, {"value", {1.5, 0, 0, 0}}}}}}};
    EXPECT_EQ(clip_layer["effects"], expected_effects);
}

// Takes objects of each kind that the audit counts, reads the document while they are held, and
// reads it again after their release. The audit is compared as a whole, so a new count in it needs
// an entry in held as well.
TEST(ProjectDocument, AuditCountsWhatIsStillHeld) {
    Harness h(kMedia);
    ZvLayer layer = h.MakeSolid(h.MakeComp());
    ZvMemHandle m = nullptr;
    ASSERT_EQ(h.memory->NewHandle(h.id, "m", 4, 0, &m), 0);
    ZvCoreHandle core = U_AllocateHandle(kZvHandleOwnerId, "c", 4);
    ZvQuietState quiet{};
    ASSERT_EQ(h.utility->BeginQuietSection(&quiet), 0);
    ZvStream s = nullptr;
    ASSERT_EQ(h.stream->GetLayerStream(h.id, layer, 1, &s), 0);
    ZvStreamValue v{};
    const ZvTime t{0, 1};
    // Stream 1 is read at time 0, and its first component is the x of a layer centred in a
    // composition 640 wide.
    ASSERT_EQ(h.stream->GetNewStreamValue(h.id, s, 0, &t, 1, &v), 0);
    EXPECT_EQ(v.value.components[0], 320.0);
    ZvEffectRef installed = nullptr;
    ASSERT_EQ(h.effect->GetNextInstalledEffect(nullptr, &installed), 0);
    ZvEffectRef applied = nullptr;
    ASSERT_EQ(h.effect->ApplyEffect(h.id, layer, installed, &applied), 0);
    // The end of the table is marked by an address with all bits set (-1), not by a null entry.
    static const char* const table[] = {"a",
                                        reinterpret_cast<const char*>(static_cast<intptr_t>(-1))};
    int32_t cell = 0;
    ZvStringTable st = nullptr;
    ASSERT_EQ(h.string->RegisterTable(table, kZvPluginNumber, &cell, 1, &st), 0);
    vlm_test::TempFile file("0123456789");
    const ZvFileSpec spec{1, file.path().c_str()};
    ZvFile f = nullptr;
    // FILE_New makes the file object and FILE_Open opens it. The audit counts the two apart, so
    // both FILE_Close and FILE_Dispose are needed to bring the counts back down.
    ASSERT_EQ(FILE_New(&spec, 0, &f), 0);
    ASSERT_EQ(FILE_Open(1, f), 0);

    // The suites are those the harness holds until ReleaseSuites. Two memory handles are counted
    // although this test calls NewHandle once, so the other is taken by the harness or by one of
    // the calls above.
    const json held = {{"suites_held", 12}, {"memory_handles", 2}, {"core_handles", 1},
                       {"files_open", 1},   {"file_objects", 1},   {"quiet_sections_open", 1},
                       {"streams", 1},      {"stream_values", 1},  {"effect_refs", 1},
                       {"string_tables", 1}};
    EXPECT_EQ(h.Doc()["audit"], held);

    // The stream value goes before its stream, and the file is closed before its object is
    // disposed of. ReleaseSuites comes last because several of these calls go through the suites.
    h.memory->DisposeHandle(m);
    U_FreeHandle(core);
    h.utility->EndQuietSection(0, &quiet);
    h.stream->DisposeStreamValue(&v);
    h.stream->DisposeStream(s);
    h.effect->DisposeEffect(applied);
    h.string->DisposeTable(st);
    FILE_Close(f);
    FILE_Dispose(f);
    h.ReleaseSuites();
    EXPECT_TRUE(vlm_test::IsCleanAudit(h.Doc()));
}

TEST(ProjectDocument, FileAccessOverTheFileSystem) {
    Harness h;
    vlm_test::TempFile file("HEAD 0123456789", "Project One.vlj");
    const ZvFileSpec spec{1, file.path().c_str()};
    ZvFile f = nullptr;
    ASSERT_EQ(FILE_New(&spec, 0, &f), 0);
    char name[kZvFileNameSize];
    ASSERT_EQ(FILE_InqName(f, 0, name), 0);
    EXPECT_STREQ(name, "Project One.vlj");
    int32_t size = 0;
    // The size can be asked for before the file is opened. It is 15: five bytes of heading and ten
    // digits.
    ASSERT_EQ(FILE_InqSize(f, 0, &size), 0);
    EXPECT_EQ(size, 15);
    ASSERT_EQ(FILE_Open(1, f), 0);
    char buffer[32] = {};
    ASSERT_EQ(FILE_NRead(f, 5, buffer), 0);
    EXPECT_STREQ(buffer, "HEAD ");
    // A read that asks for more than remains fails as a whole and leaves the position where it
    // was: the next read of 10 bytes still starts at the digit 0.
    EXPECT_EQ(FILE_NRead(f, 11, buffer), kIo);  // 10 bytes remain
    ASSERT_EQ(FILE_NRead(f, 10, buffer), 0);
    // The length is given because the read fills exactly the bytes asked for, and what follows
    // them in the buffer may come from an earlier read.
    EXPECT_EQ(std::string(buffer, 10), "0123456789");
    EXPECT_EQ(FILE_NRead(f, 1, buffer), kIo);
    EXPECT_EQ(FILE_Close(f), 0);
    uint8_t cell = 0;
    // A closed file object can be opened again, here as a resource file, and needs the matching
    // close before it is disposed of.
    EXPECT_EQ(FILE_OpenResFile(1, &cell, f), 0);
    EXPECT_EQ(FILE_CloseResFile(f), 0);
    EXPECT_EQ(FILE_Dispose(f), 0);

    const ZvFileSpec none{1, "/nonexistent/dir/file.vlj"};
    // Making a file object does not require the file to exist. The failure comes from the first
    // call that needs the file, and it is an ordinary answer, so no violation is recorded.
    ASSERT_EQ(FILE_New(&none, 0, &f), 0);
    EXPECT_EQ(FILE_Open(1, f), kNotFound);
    EXPECT_EQ(FILE_InqSize(f, 0, &size), kNotFound);
    EXPECT_EQ(FILE_Dispose(f), 0);
    EXPECT_TRUE(h.Violations().empty()) << h.Violations();
}

// A composition handle passed where an item is expected stands for the composition's own item, so
// the casts here are accepted without a violation. A handle of another kind, such as a layer's, is
// refused in the same place with kWrongKind.
TEST(ProjectDocument, ItemSuiteTakesACompositionHandleForItsItem) {
    Harness h;
    ZvComp comp = h.MakeComp();
    int32_t w = 0;
    int32_t ht = 0;
    ASSERT_EQ(h.item->GetItemDimensions(reinterpret_cast<ZvItem>(comp), &w, &ht), 0);
    EXPECT_EQ(w, 640);
    EXPECT_EQ(ht, 480);
    int16_t type = 0;
    ASSERT_EQ(h.item->GetItemType(reinterpret_cast<ZvItem>(comp), &type), 0);
    EXPECT_EQ(type, kZvItemTypeComp);
    ZvCoreHandle vector = nullptr;
    ASSERT_EQ(D_YMp_NewOptionsInfo(&vector), 0);
    EXPECT_NE(vector->block, nullptr);
    U_FreeHandle(vector);
    EXPECT_TRUE(h.Violations().empty()) << h.Violations();
}

}  // namespace
}  // namespace host_test

namespace host_test {
namespace {

// The five refused calls share one code, kBadArgument, so the violation count is what tells them
// apart. A width of 40000 and a negative duration, tried twice, add none. A width of 0 and a time
// of scale 0 add one each, which makes 2.
TEST(ProjectDocument, LimitsAreRefusedWithoutAViolationButNonsenseIsOne) {
    Harness h;
    ZvItem folder = ZVSUB_CreateTargetFolder();
    const ZvRatio pa{1, 1};
    const ZvRatio fps{30, 1};
    const ZvTime duration{300, 30};
    const ZvTime negative{-1, 30};
    ZvComp c = nullptr;
    EXPECT_EQ(h.comp->CreateComp(folder, "big", 40000, 480, &pa, &duration, &fps, &c),
              kBadArgument);
    EXPECT_EQ(h.comp->CreateComp(folder, "long", 640, 480, &pa, &negative, &fps, &c), kBadArgument);
    ZvFootage f = nullptr;
    EXPECT_EQ(PIN_NewSeqSpecMissingPlus(640, 480, &negative, 0, "x.avi", &f), kBadArgument);
    EXPECT_TRUE(h.Violations().empty()) << h.Violations();
    EXPECT_EQ(h.comp->CreateComp(folder, "none", 0, 480, &pa, &duration, &fps, &c), kBadArgument);
    const ZvTime no_scale{1, 0};
    EXPECT_EQ(PIN_NewSeqSpecMissingPlus(640, 480, &no_scale, 0, "x.avi", &f), kBadArgument);
    EXPECT_EQ(h.ViolationCount(), 2u);
    EXPECT_TRUE(h.Doc()["items"].size() == 1u);  // nothing made but the folder
}

// The times 2 / 1 and 60 / 30 are both 2 s, so equality goes by value and not by the pair of
// numbers. A marker stream gives the second insert a place of its own at index 1. A parameter
// stream answers the index of the key already there, and the document lists one key.
TEST(ProjectDocument, MarkersAtOneTimeAreAllKeptParameterKeysAreMerged) {
    Harness h(nlohmann::json{{"effects", {{{"match_name", "XVNT Blur"}, {"params", {0, 10}}}}}});
    ZvLayer layer = h.MakeSolid(h.MakeComp());
    ZvStream markers = nullptr;
    ASSERT_EQ(h.stream->GetLayerStream(h.id, layer, 6, &markers), 0);
    const ZvTime at{2, 1};
    const ZvTime same{60, 30};
    int32_t k1 = -1;
    int32_t k2 = -1;
    EXPECT_EQ(h.keyframe->InsertKeyframe(markers, 0, &at, &k1), 0);
    EXPECT_EQ(h.keyframe->InsertKeyframe(markers, 0, &same, &k2), 0);
    EXPECT_EQ(k1, 0);
    EXPECT_EQ(k2, 1);  // after the one already there
    h.stream->DisposeStream(markers);

    ZvEffectRef installed = nullptr;
    ASSERT_EQ(h.effect->GetNextInstalledEffect(nullptr, &installed), 0);
    // It starts as a non-null address so that the check below shows the call itself wrote the null
    // at the end of the list.
    ZvEffectRef next = reinterpret_cast<ZvEffectRef>(1);
    ASSERT_EQ(h.effect->GetNextInstalledEffect(installed, &next), 0);
    EXPECT_EQ(next, nullptr);  // the only one
    ZvEffectRef applied = nullptr;
    ASSERT_EQ(h.effect->ApplyEffect(h.id, layer, installed, &applied), 0);
    ZvStream param = nullptr;
    ASSERT_EQ(h.stream->GetEffectStream(h.id, applied, 1, &param), 0);
    EXPECT_EQ(h.keyframe->InsertKeyframe(param, 0, &same, &k1), 0);
    EXPECT_EQ(h.keyframe->InsertKeyframe(param, 0, &at, &k2), 0);
    EXPECT_EQ(k2, k1);
    h.stream->DisposeStream(param);
    h.effect->DisposeEffect(applied);
    const nlohmann::json layer_doc = h.Doc()["compositions"][0]["layers"][0];
    EXPECT_EQ(layer_doc["markers"].size(), 2u);
    EXPECT_EQ(layer_doc["effects"][0]["keyframes"].size(), 1u);
    EXPECT_TRUE(h.Violations().empty()) << h.Violations();
}

// Many markers at a few times, given out of order and at two scales for one
// time, and many keys of a parameter, also merged: each answer is the
// position that a stable order by time gives at that moment, on both sides of
// the size where a stream's entries move from a flat array into a tree, and
// the document lists them in that order.
TEST(ProjectDocument, ManyKeyframesKeepTheirOrderAsTheStreamGrows) {
    Harness h(nlohmann::json{{"effects", {{{"match_name", "XVNT Blur"}, {"params", {0, 10}}}}}});
    ZvLayer layer = h.MakeSolid(h.MakeComp());
    ZvStream markers = nullptr;
    ASSERT_EQ(h.stream->GetLayerStream(h.id, layer, 6, &markers), 0);
    // The fixed start makes each run draw the same sequence. Markers and parameter keys share it,
    // so a draw added or removed changes those after it.
    uint32_t seed = 12345;
    const auto next_time = [&seed]() {
        seed = seed * 1103515245u + 12345u;
        // The frame is one of 0, 10, up to 60, so 150 markers fall on at most seven instants and
        // ties are frequent.
        const int32_t frame = static_cast<int32_t>((seed >> 16) % 7) * 10;
        // Every second one at twice the scale: the same time.
        return (seed >> 8) % 2 == 0 ? ZvTime{frame, 30} : ZvTime{frame * 2, 60};
    };
    std::vector<std::pair<double, int>> order;  // (seconds, arrival), as the host should keep them
    for (int i = 0; i < 150; ++i) {
        const ZvTime at = next_time();
        // Both scales give the identical double, since 10 / 30 and 20 / 60 are the same quotient
        // rounded the same way. Ties can thus be found by exact comparison.
        const double seconds = static_cast<double>(at.value) / at.scale;
        int32_t key = -1;
        ASSERT_EQ(h.keyframe->InsertKeyframe(markers, 0, &at, &key), 0);
        // upper_bound gives the place after all equal times, which is where a later arrival
        // belongs: among 0, 1, 1, 2 a new 1 gets index 3.
        const auto place =
            std::upper_bound(order.begin(), order.end(), seconds,
                             [](double t, const std::pair<double, int>& e) { return t < e.first; });
        ASSERT_EQ(key, place - order.begin()) << "marker " << i;
        // The insertion invalidates place, so the index is compared before it. The arrival number
        // i is also written as the marker's text, which lets the document be checked entry by
        // entry.
        order.insert(place, {seconds, i});
        ZvCoreHandle block = U_AllocateHandle(kZvHandleOwnerId, "ZVGP marker", 1344);
        ASSERT_NE(block, nullptr);
        std::memset(block->block, 0, 1344);
        std::strcpy(static_cast<char*>(block->block), std::to_string(i).c_str());
        ZvStreamValue value{};
        value.stream = markers;
        value.value.marker = block;
        ASSERT_EQ(h.keyframe->SetKeyframeValue(markers, key, &value), 0);
        EXPECT_EQ(U_FreeHandle(block), 0);
    }
    h.stream->DisposeStream(markers);

    ZvEffectRef installed = nullptr;
    ASSERT_EQ(h.effect->GetNextInstalledEffect(nullptr, &installed), 0);
    ZvEffectRef applied = nullptr;
    ASSERT_EQ(h.effect->ApplyEffect(h.id, layer, installed, &applied), 0);
    // Parameter 1 first: the document lists parameter 0 before it all the same.
    std::vector<std::vector<int32_t>> frames(2);  // the keys' frames at 30, by parameter
    for (int32_t param_index : {1, 0}) {
        ZvStream param = nullptr;
        ASSERT_EQ(h.stream->GetEffectStream(h.id, applied, param_index, &param), 0);
        std::vector<int32_t>& kept = frames[static_cast<size_t>(param_index)];
        // With 120 draws from 90 possible frames, some must repeat, so merging is sure to be
        // exercised.
        for (int i = 0; i < 120; ++i) {
            seed = seed * 1103515245u + 12345u;
            const int32_t frame = static_cast<int32_t>((seed >> 16) % 90);
            const ZvTime at = i % 2 == 0 ? ZvTime{frame, 30} : ZvTime{frame * 2, 60};
            int32_t key = -1;
            ASSERT_EQ(h.keyframe->InsertKeyframe(param, 0, &at, &key), 0);
            // lower_bound finds an equal frame itself if there is one. With 5, 12, 20 kept,
            // another 12, given as 12 / 30 or 24 / 60, answers index 1 and adds nothing, while a
            // 15 answers index 2 and is inserted.
            const auto place = std::lower_bound(kept.begin(), kept.end(), frame);
            ASSERT_EQ(key, place - kept.begin()) << "key " << i;
            if (place == kept.end() || *place != frame) kept.insert(place, frame);
            ZvStreamValue value{};
            value.stream = param;
            // The value repeats the frame, so a merged key is given the value it already has and
            // the document shows which key is which.
            value.value.components[0] = frame;
            ASSERT_EQ(h.keyframe->SetKeyframeValue(param, key, &value), 0);
        }
        ASSERT_GT(kept.size(), 40u);  // past the flat array's size
        h.stream->DisposeStream(param);
    }
    h.effect->DisposeEffect(applied);

    const nlohmann::json layer_doc = h.Doc()["compositions"][0]["layers"][0];
    ASSERT_EQ(layer_doc["markers"].size(), order.size());
    for (size_t i = 0; i < order.size(); ++i) {
        EXPECT_EQ(layer_doc["markers"][i]["texts"][0], std::to_string(order[i].second)) << i;
    }
    const nlohmann::json& keys = layer_doc["effects"][0]["keyframes"];
    ASSERT_EQ(keys.size(), frames[0].size() + frames[1].size());
    // k runs on across both parameters, because the document puts their keys in one list: those of
    // parameter 0 in time order, then those of parameter 1.
    size_t k = 0;
    for (int32_t param_index : {0, 1}) {
        for (const int32_t frame : frames[static_cast<size_t>(param_index)]) {
            EXPECT_EQ(keys[k]["param"], param_index) << k;
            EXPECT_EQ(keys[k]["value"][0], frame) << k;
            ++k;
        }
    }
    EXPECT_TRUE(h.Violations().empty()) << h.Violations();
}

// Names with every kind of byte a JSON text must escape, in the compact text
// as written (the short escapes, \u00XX in lower case for the other control
// bytes, DEL as it is) and read back as the names were.
TEST(ProjectDocument, NamesAreEscapedAndReadBackAsTheyWere) {
    struct NameCase {
        const char* name;     // as the plug-in gives it (code page 1252)
        const char* written;  // between the quotes of the compact text
        const char* read;     // the name read back (UTF-8)
    };
    // A hex escape takes in all the hex digits that follow it, so the spaces after \x01 and \xe9
    // are needed to end it. In \be and \ff the escapes are \b and \f, followed by plain letters.
    // The single byte e9 becomes the two bytes c3 a9 in UTF-8.
    const NameCase cases[] = {
        {"plain name", "plain name", "plain name"},
        {"C:\\Media\\clip.avi", "C:\\\\Media\\\\clip.avi", "C:\\Media\\clip.avi"},
        {"say \"hi\"", "say \\\"hi\\\"", "say \"hi\""},
        {"a\tb\nc\rd\be\ff", "a\\tb\\nc\\rd\\be\\ff", "a\tb\nc\rd\be\ff"},
        {"\x01 \x1f \x7f", "\\u0001 \\u001f \x7f", "\x01 \x1f \x7f"},
        {"caf\xe9 \\ \"", "caf\xc3\xa9 \\\\ \\\"", "caf\xc3\xa9 \\ \""},
    };
    Harness h;
    ZvComp comp = h.MakeComp();
    for (const NameCase& c : cases) h.MakeSolid(comp, c.name);
    // The text is kept beside its parsed form, because parsing undoes the escapes and would hide
    // how they were written.
    const std::string compact = ZVSUB_CompactDocumentJson();
    const json layers = json::parse(compact)["compositions"][0]["layers"];
    ASSERT_EQ(layers.size(), std::size(cases));
    for (size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(cases[i].name);
        // The quotes on both sides make the search match a whole name and not part of a longer
        // one. The compact text has no space after the colon.
        const std::string written = std::string("\"name\":\"") + cases[i].written + "\"";
        EXPECT_NE(compact.find(written), std::string::npos) << written;
        // Top of the stack first: the layer made last.
        EXPECT_EQ(layers[std::size(cases) - 1 - i]["name"], cases[i].read);
    }
    EXPECT_TRUE(h.Violations().empty()) << h.Violations();
}

}  // namespace
}  // namespace host_test
