// Every wrong call is answered with a host error and a violation that names
// the call; none of them crashes the host.
#include <cstring>
#include <functional>
#include <limits>
#include <string>

#include "host_harness.h"

namespace host_test {
namespace {

// Makes wrong calls to the host one at a time and checks that each is refused with the right code
// and recorded as one violation. A table pairs a lambda, which prepares what it needs and returns
// the result of the wrong call, with the expected code and the start of the violation text. The
// parametrised test runs each entry with its own Harness and counts violations, so the lambda's
// other calls must be correct ones. Three plain tests follow, on made-up handles, on correct calls
// that must leave no violation, and on memory blocks taken again after release.
struct WrongCall {
    const char* what;
    std::function<ZvErr(Harness&)> call;
    int32_t code;
    const char* names;  // the start of the violation text
};

// Returns a block of 8 bytes that is not locked yet. It checks with EXPECT because the ASSERT
// macros of GoogleTest return without a value and fit only functions that return void; the same
// goes for the lambdas in the table. If the call fails, the failure is reported and a null handle
// is returned.
ZvMemHandle NewMem(Harness& h) {
    ZvMemHandle m = nullptr;
    EXPECT_EQ(h.memory->NewHandle(h.id, "m", 8, 0, &m), 0);
    return m;
}

// The fixture holds no state. The Harness is made in the test body, because the cases need it
// built with an effect in its settings.
class StrictnessTest : public ::testing::TestWithParam<WrongCall> {};

TEST_P(StrictnessTest, AnswersWithAHostErrorAndAViolation) {
    const WrongCall& c = GetParam();
    Harness h(nlohmann::json{{"effects", {{{"match_name", "XVNT Blur"}, {"params", {0, 10}}}}}});
    // The count is taken after the harness is built, so that the case answers only for violations
    // that its own calls add.
    const size_t before = h.ViolationCount();
    const ZvErr err = c.call(h);
    EXPECT_EQ(err, c.code) << c.what;
    EXPECT_FALSE(IsPluginCode(err)) << c.what;
    // This one is an ASSERT because the last violation says nothing about this case unless exactly
    // one was added.
    ASSERT_EQ(h.ViolationCount(), before + 1) << c.what << ": " << h.Violations();
    // rfind with position 0 can match only at the start of the text, so this is a test for a
    // prefix. An entry such as "Memory 3 (UnlockHandle)" therefore accepts whatever message
    // follows the name.
    EXPECT_EQ(h.LastViolation().rfind(c.names, 0), 0u) << h.LastViolation();
}

// The expected texts begin with the suite, a number and the function, or with the bare function
// name for calls outside the suites. An entry goes on into the message where the wording matters,
// as with freed and unknown core handles, which share the code kBadHandle.
const WrongCall kWrongCalls[] = {
    {"lock twice",
     [](Harness& h) {
         // Locks do not nest: a second lock is refused until the handle is unlocked.
         ZvMemHandle m = NewMem(h);
         void* p = nullptr;
         EXPECT_EQ(h.memory->LockHandle(m, &p), 0);
         return h.memory->LockHandle(m, &p);
     },
     kBadState, "Memory 2 (LockHandle): handle locked twice"},
    {"unlock when not locked", [](Harness& h) { return h.memory->UnlockHandle(NewMem(h)); },
     kBadState, "Memory 3 (UnlockHandle)"},
    {"dispose twice",
     [](Harness& h) {
         // The host still recognises a handle after its disposal. The message says disposed,
         // although the code is the same as for a handle it never gave out.
         ZvMemHandle m = NewMem(h);
         EXPECT_EQ(h.memory->DisposeHandle(m), 0);
         return h.memory->DisposeHandle(m);
     },
     kBadHandle, "Memory 1 (DisposeHandle): disposed"},
    {"lock a made-up handle",
     [](Harness& h) {
         void* p = nullptr;
         return h.memory->LockHandle(Bogus<ZvMemHandle>(), &p);
     },
     kBadHandle, "Memory 2 (LockHandle)"},
    {"null out-address for a new handle",
     [](Harness& h) { return h.memory->NewHandle(h.id, "m", 8, 0, nullptr); }, kBadArgument,
     "Memory 0 (NewHandle): null out-address"},
    {"another plug-in id",
     [](Harness& h) {
         // The out-address is valid here, so the identifier is the one thing wrong with the call.
         ZvMemHandle m = nullptr;
         return h.memory->NewHandle(h.id + 1, "m", 8, 0, &m);
     },
     kBadArgument, "Memory 0 (NewHandle): plug-in identifier"},
    {"a layer handle given as an item",
     [](Harness& h) {
         // The layer is a live object, so the answer is kWrongKind and not kBadHandle: the host
         // knows the handle and sees that it does not fit.
         ZvLayer l = h.MakeSolid(h.MakeComp());
         int16_t type = 0;
         return h.item->GetItemType(reinterpret_cast<ZvItem>(l), &type);
     },
     kWrongKind, "Item 4 (GetItemType)"},
    {"a folder's duration",
     [](Harness& h) {
         ZvItem folder = ZVSUB_CreateTargetFolder();
         ZvTime t{};
         return h.item->GetItemDuration(folder, &t);
     },
     kWrongKind, "Item 11 (GetItemDuration)"},
    {"a composition reference given as a composition",
     [](Harness& h) {
         // A composition and its reference are different kinds of handle, and the cast does not
         // make one pass for the other.
         ZvComp c = h.MakeComp();
         ZvCompRef r = h.Ref(c);
         ZvCompRef r2 = nullptr;
         return h.comp->GetCompReference(reinterpret_cast<ZvComp>(r), &r2);
     },
     kWrongKind, "Comp 0 (GetCompReference)"},
    {"a folder made as a layer",
     [](Harness& h) {
         // MakeComp hands back the target folder through its argument. The folder is a real item,
         // but it cannot be the source of a layer.
         ZvItem folder = nullptr;
         ZvComp c = h.MakeComp(&folder);
         ZvLayer l = nullptr;
         return h.layer->AddLayer(folder, h.Ref(c), &l);
     },
     kWrongKind, "Layer 24 (AddLayer)"},
    {"a stream disposed twice",
     [](Harness& h) {
         ZvStream s = nullptr;
         EXPECT_EQ(h.stream->GetLayerStream(h.id, h.MakeSolid(h.MakeComp()), 2, &s), 0);
         EXPECT_EQ(h.stream->DisposeStream(s), 0);
         return h.stream->DisposeStream(s);
     },
     kBadHandle, "Stream 6 (DisposeStream): disposed stream"},
    {"a stream value disposed twice",
     [](Harness& h) {
         ZvStream s = nullptr;
         EXPECT_EQ(h.stream->GetLayerStream(h.id, h.MakeSolid(h.MakeComp()), 2, &s), 0);
         ZvStreamValue v{};
         const ZvTime t{0, 30};
         EXPECT_EQ(h.stream->GetNewStreamValue(h.id, s, 0, &t, 1, &v), 0);
         EXPECT_EQ(h.stream->DisposeStreamValue(&v), 0);
         // The result is kept so that the stream can be disposed of before returning. That
         // disposal must add no violation, or both the count and the last text would be wrong.
         const ZvErr err = h.stream->DisposeStreamValue(&v);
         h.stream->DisposeStream(s);
         return err;
     },
     kBadState, "Stream 13 (DisposeStreamValue): value disposed twice"},
    {"an unknown stream number",
     [](Harness& h) {
         ZvStream s = nullptr;
         return h.stream->GetLayerStream(h.id, h.MakeSolid(h.MakeComp()), 3, &s);
     },
     kBadArgument, "Stream 2 (GetLayerStream): unknown stream number 3"},
    {"a core handle freed twice",
     [](Harness&) {
         ZvCoreHandle c = U_AllocateHandle(kZvHandleOwnerId, "c", 4);
         EXPECT_EQ(U_FreeHandle(c), 0);
         return U_FreeHandle(c);
     },
     kBadHandle, "U_FreeHandle: freed core handle"},
    {"a made-up core handle",
     [](Harness&) {
         // This record lives on the stack and was never given out by the host, which is a
         // different case from a handle that was given out and then freed.
         ZvCoreHandleRec rec{nullptr};
         return U_FreeHandle(&rec);
     },
     kBadHandle, "U_FreeHandle: unknown core handle"},
    {"an address inside a core handle's record, past its start",
     [](Harness&) {
         ZvCoreHandle c = U_AllocateHandle(kZvHandleOwnerId, "c", 4);
         // Only the exact address that was given out counts as the handle. The correct free
         // afterwards must still succeed, which shows that the refused one left the handle as it
         // was.
         const ZvErr inside = U_FreeHandle(c + 1);
         EXPECT_EQ(U_FreeHandle(c), 0);
         return inside;
     },
     kBadHandle, "U_FreeHandle: unknown core handle"},
    {"a suite released but not held",
     [](Harness& h) { return h.basic->ReleaseSuite("ZVGP Memory Suite", 2); }, kBadState,
     "Basic 1 (ReleaseSuite)"},
    {"a negative capacity",
     [](Harness&) {
         char out[4] = "abc";
         return U_CopyString("x", -1, out);
     },
     kBadArgument, "U_CopyString: capacity -1"},
    {"a concatenation onto an unterminated text",
     [](Harness&) {
         // All four bytes are letters, so there is no terminator within the capacity of 4. The
         // search for the end has to stop there and report it.
         char out[4] = {'a', 'b', 'c', 'd'};
         return U_ConcatString("x", 4, out);
     },
     kBadArgument, "U_ConcatString: destination has no end"},
    {"a read of a file not open",
     [](Harness&) {
         const ZvFileSpec spec{1, "/nonexistent/file"};
         ZvFile f = nullptr;
         EXPECT_EQ(FILE_New(&spec, 0, &f), 0);
         char buffer[4];
         // The missing file plays no part in the answer: FILE_New accepts the path, and the read
         // is refused because FILE_Open was never called.
         const ZvErr err = FILE_NRead(f, 4, buffer);
         FILE_Dispose(f);
         return err;
     },
     kBadState, "FILE_NRead: file read when not open"},
    {"a file location of another kind",
     [](Harness&) {
         // The other specs in these tests use kind 1. No file object is made here, so there is
         // nothing to dispose of.
         const ZvFileSpec spec{2, "/x"};
         ZvFile f = nullptr;
         return FILE_New(&spec, 0, &f);
     },
     kBadArgument, "FILE_New: location kind 2"},
    {"a quiet section ended twice",
     [](Harness& h) {
         ZvQuietState q{};
         EXPECT_EQ(h.utility->BeginQuietSection(&q), 0);
         EXPECT_EQ(h.utility->EndQuietSection(0, &q), 0);
         // The state record is the same one as before, so the host has to notice that its section
         // has already ended.
         return h.utility->EndQuietSection(0, &q);
     },
     kBadState, "Utility 4 (EndQuietSection)"},
    {"an effect reference disposed twice",
     [](Harness& h) {
         ZvEffectRef installed = nullptr;
         EXPECT_EQ(h.effect->GetNextInstalledEffect(nullptr, &installed), 0);
         ZvEffectRef applied = nullptr;
         EXPECT_EQ(h.effect->ApplyEffect(h.id, h.MakeSolid(h.MakeComp()), installed, &applied), 0);
         EXPECT_EQ(h.effect->DisposeEffect(applied), 0);
         return h.effect->DisposeEffect(applied);
     },
     kBadHandle, "Effect 8 (DisposeEffect): disposed"},
    {"a scale that is an infinity",
     [](Harness& h) {
         ZvStream s = nullptr;
         EXPECT_EQ(h.stream->GetLayerStream(h.id, h.MakeSolid(h.MakeComp()), 2, &s), 0);
         ZvStreamValue v{};
         v.stream = s;
         v.value.components[0] = 100;
         // The first component is a sound 100 and the fault sits in the second, so a check of the
         // first component alone would miss it.
         v.value.components[1] = std::numeric_limits<double>::infinity();
         const ZvErr err = h.stream->SetStreamValue(h.id, s, &v);
         h.stream->DisposeStream(s);
         return err;
     },
     kBadArgument, "Stream 14 (SetStreamValue): a component that is no finite number"},
    {"a keyframe value that is not a number",
     [](Harness& h) {
         ZvEffectRef installed = nullptr;
         EXPECT_EQ(h.effect->GetNextInstalledEffect(nullptr, &installed), 0);
         ZvEffectRef applied = nullptr;
         EXPECT_EQ(h.effect->ApplyEffect(h.id, h.MakeSolid(h.MakeComp()), installed, &applied), 0);
         ZvStream s = nullptr;
         EXPECT_EQ(h.stream->GetEffectStream(h.id, applied, 1, &s), 0);
         const ZvTime t{0, 30};
         int32_t key = -1;
         EXPECT_EQ(h.keyframe->InsertKeyframe(s, 0, &t, &key), 0);
         ZvStreamValue v{};
         v.stream = s;
         v.value.components[0] = -std::numeric_limits<double>::infinity();
         // Two components are bad, the first and the fourth, but the call must still record a
         // single violation.
         v.value.components[3] = std::numeric_limits<double>::quiet_NaN();
         const ZvErr err = h.keyframe->SetKeyframeValue(s, key, &v);
         h.stream->DisposeStream(s);
         h.effect->DisposeEffect(applied);
         return err;
     },
     kBadArgument, "Keyframe 5 (SetKeyframeValue): a component that is no finite number"},
    {"layer time command with a bad mode",
     [](Harness& h) {
         // Modes 0, 1 and 2 set the in point, out point and start time, so 3 is the first one past
         // the range. The time, 10 / 30, is sound.
         ZvLayerTimeData data{h.MakeSolid(h.MakeComp()), 3, 0, 10, 30};
         ZvLayerTimeCommand cmd{&data, 16};
         return BEE_DoCommand(kZvCmdSetLayerTime, &cmd);
     },
     kBadArgument, "BEE_DoCommand: command 27: mode 3"},
    {"a time of scale 0",
     [](Harness&) {
         const ZvTime a{1, 0};
         const ZvTime b{1, 30};
         ZvTime r{};
         return T_AddTime(&a, &b, &r);
     },
     kBadArgument, "T_AddTime: time of scale 0"},
    {"a string table entry past its end",
     [](Harness& h) {
         // The entries are at index 0 and 1, and index 2 is the end marker itself, which must not
         // be handed out as a text.
         static const char* const table[] = {
             "a", "b", reinterpret_cast<const char*>(static_cast<intptr_t>(-1))};
         int32_t cell = 0;
         ZvStringTable t = nullptr;
         EXPECT_EQ(h.string->RegisterTable(table, kZvPluginNumber, &cell, 1, &t), 0);
         const char* text = h.string->GetString(t, 2, 0);
         h.string->DisposeTable(t);
         // GetString returns a text and not an error code, so a null answer is turned into the
         // code that the table expects.
         return text == nullptr ? kBadArgument : 0;
     },
     kBadArgument, "String 1 (GetString): index 2 outside the table"},
    {"a reserved slot",
     [](Harness& h) {
         h.item->reserved0();
         // The slot's result is not looked at. The code is returned to satisfy the common check,
         // and the violation is what this case tests.
         return kBadArgument;
     },
     kBadArgument, "reserved slot"},
};

// Test names from the case's description: letters and digits, '_' between words.
std::string CaseName(const ::testing::TestParamInfo<WrongCall>& info) {
    // Runs of other characters become a single '_', with none at the start or the end. "a folder's
    // duration" at index 7 becomes a_folder_s_duration_7.
    std::string name;
    for (const char* p = info.param.what; *p; ++p) {
        const char c = *p;
        const bool word =
            (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
        if (word) {
            name += c;
        } else if (!name.empty() && name.back() != '_') {
            name += '_';
        }
    }
    while (!name.empty() && name.back() == '_') name.pop_back();
    // GoogleTest requires the names within one instantiation to be unique. The index ensures this
    // even if two descriptions reduce to the same letters.
    return name + "_" + std::to_string(info.index);
}

// These cases run under the suite name Host/StrictnessTest, while the plain tests below run under
// StrictnessTest, so a test filter has to name both to cover them all.
INSTANTIATE_TEST_SUITE_P(Host, StrictnessTest, ::testing::ValuesIn(kWrongCalls), CaseName);

// A made-up handle is unknown to the host or names an object of another kind.
::testing::AssertionResult RefusedAsAHandle(ZvErr err) {
    if (err == kBadHandle || err == kWrongKind) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "answered " << err << ", not a handle's error";
}

// Five made-up values go through ten calls each, and each call must add one violation, which gives
// the 50 expected at the end. Adding a value or a call means changing that number.
TEST(StrictnessTest, MadeUpHandlesOfEveryKindAreRefused) {
    Harness h(nlohmann::json{{"effects", {{{"match_name", "XVNT Blur"}, {"params", {0}}}}}});
    const uintptr_t values[] = {1, 0xFFFFFFFFu, 0x30000000u, 0x7000FFFFu, 0x8FFFFFFFu};
    for (uintptr_t v : values) {
        int16_t type = 0;
        ZvTime t{0, 30};  // a sound time: only the handle is wrong
        ZvItem item = nullptr;
        ZvCompRef ref = nullptr;
        ZvStream s = nullptr;
        int32_t n = 0;
        char name[kZvMatchNameSize];
        EXPECT_TRUE(RefusedAsAHandle(h.item->GetItemType(Bogus<ZvItem>(v), &type)));
        EXPECT_TRUE(RefusedAsAHandle(h.layer->GetLayerSourceItem(Bogus<ZvLayer>(v), &item)));
        EXPECT_TRUE(RefusedAsAHandle(h.layer->GetLayerComp(Bogus<ZvLayer>(v), &ref)));
        EXPECT_TRUE(RefusedAsAHandle(h.stream->DisposeStream(Bogus<ZvStream>(v))));
        EXPECT_TRUE(RefusedAsAHandle(h.keyframe->InsertKeyframe(Bogus<ZvStream>(v), 0, &t, &n)));
        EXPECT_TRUE(RefusedAsAHandle(h.effect->GetEffectMatchName(Bogus<ZvEffectRef>(v), name)));
        EXPECT_TRUE(
            RefusedAsAHandle(h.stream->GetEffectStream(h.id, Bogus<ZvEffectRef>(v), 0, &s)));
        EXPECT_TRUE(RefusedAsAHandle(FILE_Close(Bogus<ZvFile>(v))));
        EXPECT_TRUE(RefusedAsAHandle(BEE_GetLayerTime(Bogus<ZvLayer>(v), 0, &t, 0)));
        // GetString has no error code to return, so a null text is its refusal. It still counts as
        // a violation.
        EXPECT_EQ(h.string->GetString(Bogus<ZvStringTable>(v), 0, 0), nullptr);
    }
    EXPECT_EQ(h.ViolationCount(), 50u);
}

// The counterpart to the wrong calls: a handle may be locked again once it has been unlocked, and
// a block may have no bytes at all.
TEST(StrictnessTest, SoundCallsLeaveNoViolation) {
    Harness h;
    ZvMemHandle m = nullptr;
    ASSERT_EQ(h.memory->NewHandle(h.id, "empty", 0, 1, &m), 0);
    void* p = nullptr;
    ASSERT_EQ(h.memory->LockHandle(m, &p), 0);
    EXPECT_NE(p, nullptr);  // a block of 0 bytes still has an address
    EXPECT_EQ(h.memory->UnlockHandle(m), 0);
    EXPECT_EQ(h.memory->LockHandle(m, &p), 0);
    EXPECT_EQ(h.memory->DisposeHandle(m), 0);  // disposing of a locked block is allowed
    h.ReleaseSuites();
    const nlohmann::json doc = h.Doc();
    EXPECT_TRUE(doc["violations"].empty()) << doc["violations"];
    EXPECT_EQ(doc["audit"]["memory_handles"], 0);
    EXPECT_EQ(doc["audit"]["suites_held"], 0);
}

// Blocks of memory and core handles are taken again after their release:
// a block given back comes cleared to the next one that takes it, and two
// live blocks never share a byte, at every size (around the sizes where the
// host changes how it makes them, and a marker's block).
TEST(StrictnessTest, BlocksComeClearedAndApartWhenTakenAgain) {
    Harness h;
    const uint32_t sizes[] = {0, 1, 15, 16, 17, 48, 1344, 2047, 2048, 2049, 5000};
    const auto cleared = [](const uint8_t* p, uint32_t size) {
        for (uint32_t i = 0; i < size; ++i)
            if (p[i] != 0) return false;
        return true;
    };
    // Two blocks are apart if one ends at or before the start of the other: with 16 bytes, b may
    // start at a + 16 but not at a + 15. Size 0 is treated as 1, so that even two empty blocks
    // must have different addresses.
    const auto apart = [](const uint8_t* a, const uint8_t* b, uint32_t size) {
        const uint32_t n = size == 0 ? 1 : size;
        return a + n <= b || b + n <= a;
    };
    // The first round takes blocks of each size and gives them back, and the later rounds can then
    // be served from what was released.
    for (int round = 0; round < 3; ++round) {
        for (const uint32_t size : sizes) {
            ZvMemHandle m[2] = {nullptr, nullptr};
            uint8_t* mp[2] = {nullptr, nullptr};
            ZvCoreHandle c[2] = {nullptr, nullptr};
            // Two memory handles and two core handles of one size are held at the same time,
            // because blocks can be compared for overlap only while they are all live.
            for (int i = 0; i < 2; ++i) {
                ASSERT_EQ(h.memory->NewHandle(h.id, "m", size, 0, &m[i]), 0);
                void* p = nullptr;
                ASSERT_EQ(h.memory->LockHandle(m[i], &p), 0);
                mp[i] = static_cast<uint8_t*>(p);
                c[i] = U_AllocateHandle(kZvHandleOwnerId, "c", size);
                ASSERT_NE(c[i], nullptr);
                EXPECT_TRUE(cleared(mp[i], size)) << size << " round " << round;
                EXPECT_TRUE(cleared(static_cast<uint8_t*>(c[i]->block), size))
                    << size << " round " << round;
            }
            uint8_t* const cp[2] = {static_cast<uint8_t*>(c[0]->block),
                                    static_cast<uint8_t*>(c[1]->block)};
            EXPECT_TRUE(apart(mp[0], mp[1], size)) << size;
            EXPECT_TRUE(apart(cp[0], cp[1], size)) << size;
            EXPECT_TRUE(apart(mp[0], cp[0], size) && apart(mp[1], cp[1], size)) << size;
            // The blocks are filled with 0xFF just before their release, so one that is handed out
            // again without being cleared fails the check for zeros in a later pass. At size 0
            // nothing is written.
            for (int i = 0; i < 2; ++i) {
                std::memset(mp[i], 0xFF, size);
                std::memset(cp[i], 0xFF, size);
            }
            for (int i = 0; i < 2; ++i) {
                EXPECT_EQ(h.memory->UnlockHandle(m[i]), 0);
                EXPECT_EQ(h.memory->DisposeHandle(m[i]), 0);
                EXPECT_EQ(U_FreeHandle(c[i]), 0);
            }
        }
    }
    h.ReleaseSuites();
    const nlohmann::json doc = h.Doc();
    EXPECT_TRUE(doc["violations"].empty()) << doc["violations"];
    EXPECT_EQ(doc["audit"]["memory_handles"], 0);
    EXPECT_EQ(doc["audit"]["core_handles"], 0);
}

}  // namespace
}  // namespace host_test
