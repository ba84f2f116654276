// Every host call that the plug-in can make, with the name that fault rules,
// the call log and violation texts use. X(id, rule name, function, injectable)
#pragma once

#include <cstdint>

namespace zvh {

// The one list behind the CallId values, the kCallInjectable flags and the table that Call()
// reads. Each of them expands it with its own X and picks the columns it needs, so a new row
// reaches all three at once and their order cannot drift apart. A row's position is its id:
// inserting a row in the middle renumbers all the rows after it. Each row but the last ends in a
// backslash, and a // comment inside the list would swallow the rows that follow. Injectable rows
// need distinct rule names, because the search by name stops at the first match.
#define ZVH_CALLS(X)                                                                          \
    X(kBasicAcquire, "Basic 0", "AcquireSuite", true)                                         \
    X(kBasicRelease, "Basic 1", "ReleaseSuite", true)                                         \
    X(kStringRegister, "String 0", "RegisterTable", true)                                     \
    X(kStringGet, "String 1", "GetString", true)                                              \
    X(kStringDispose, "String 2", "DisposeTable", true)                                       \
    X(kRegisterHook, "Register 2", "RegisterShutdownHook", true)                              \
    X(kMemoryNew, "Memory 0", "NewHandle", true)                                              \
    X(kMemoryDispose, "Memory 1", "DisposeHandle", true)                                      \
    X(kMemoryLock, "Memory 2", "LockHandle", true)                                            \
    X(kMemoryUnlock, "Memory 3", "UnlockHandle", true)                                        \
    X(kFimRegister, "File Import Manager 0", "RegisterFileType", true)                        \
    X(kFimCodes, "File Import Manager 1", "SetTypeCodes", true)                               \
    X(kFimCallbacks, "File Import Manager 2", "RegisterCallbacks", true)                      \
    X(kUtilityMessage, "Utility 0", "ReportMessage", true)                                    \
    X(kUtilityBeginQuiet, "Utility 3", "BeginQuietSection", true)                             \
    X(kUtilityEndQuiet, "Utility 4", "EndQuietSection", true)                                 \
    X(kCompRef, "Comp 0", "GetCompReference", true)                                           \
    X(kCompItem, "Comp 1", "GetItemFromComp", true)                                           \
    X(kCompBackground, "Comp 3", "GetBackgroundColor", true)                                  \
    X(kCompSolid, "Comp 11", "CreateSolidLayer", true)                                        \
    X(kCompCreate, "Comp 12", "CreateComp", true)                                             \
    X(kItemFinish, "Item 3", "FinishImport", true)                                            \
    X(kItemType, "Item 4", "GetItemType", true)                                               \
    X(kItemFlags, "Item 8", "GetItemFlags", true)                                             \
    X(kItemDuration, "Item 11", "GetItemDuration", true)                                      \
    X(kItemDimensions, "Item 13", "GetItemDimensions", true)                                  \
    X(kItemPixelAspect, "Item 14", "GetItemPixelAspect", true)                                \
    X(kItemFolder, "Item 17", "CreateFolder", true)                                           \
    X(kFootageMain, "Footage 0", "GetMainFootage", true)                                      \
    X(kFootageFromFile, "Footage 4", "NewFootageFromFile", true)                              \
    X(kFootageAdd, "Footage 5", "AddFootageToProject", true)                                  \
    X(kLayerSource, "Layer 4", "GetLayerSourceItem", true)                                    \
    X(kLayerComp, "Layer 5", "GetLayerComp", true)                                            \
    X(kLayerFlag, "Layer 10", "SetLayerFlag", true)                                           \
    X(kLayerTime, "Layer 13", "GetLayerTime", true)                                           \
    X(kLayerValid, "Layer 23", "IsAddLayerValid", true)                                       \
    X(kLayerAdd, "Layer 24", "AddLayer", true)                                                \
    X(kStreamLayer, "Stream 2", "GetLayerStream", true)                                       \
    X(kStreamEffect, "Stream 4", "GetEffectStream", true)                                     \
    X(kStreamDispose, "Stream 6", "DisposeStream", true)                                      \
    X(kStreamGetValue, "Stream 12", "GetNewStreamValue", true)                                \
    X(kStreamDisposeValue, "Stream 13", "DisposeStreamValue", true)                           \
    X(kStreamSetValue, "Stream 14", "SetStreamValue", true)                                   \
    X(kKeyframeInsert, "Keyframe 2", "InsertKeyframe", true)                                  \
    X(kKeyframeSetValue, "Keyframe 5", "SetKeyframeValue", true)                              \
    X(kEffectParamType, "Effect 3", "GetParamType", true)                                     \
    X(kEffectDispose, "Effect 8", "DisposeEffect", true)                                      \
    X(kEffectApply, "Effect 9", "ApplyEffect", true)                                          \
    X(kEffectCount, "Effect 11", "GetNumInstalledEffects", true)                              \
    X(kEffectNext, "Effect 12", "GetNextInstalledEffect", true)                               \
    X(kEffectMatchName, "Effect 14", "GetEffectMatchName", true)                              \
    X(kUCheckVersions, "U_CheckVersions", "U_CheckVersions", true)                            \
    X(kFileCheckVersions, "FILE_CheckVersions", "FILE_CheckVersions", true)                   \
    X(kFileNew, "FILE_New", "FILE_New", true)                                                 \
    X(kFileDispose, "FILE_Dispose", "FILE_Dispose", true)                                     \
    X(kFileOpenRes, "FILE_OpenResFile", "FILE_OpenResFile", true)                             \
    X(kFileCloseRes, "FILE_CloseResFile", "FILE_CloseResFile", true)                          \
    X(kFileOpen, "FILE_Open", "FILE_Open", true)                                              \
    X(kFileClose, "FILE_Close", "FILE_Close", true)                                           \
    X(kFileRead, "FILE_NRead", "FILE_NRead", true)                                            \
    X(kFileSize, "FILE_InqSize", "FILE_InqSize", true)                                        \
    X(kFileName, "FILE_InqName", "FILE_InqName", true)                                        \
    X(kCopyString, "U_CopyString", "U_CopyString", true)                                      \
    X(kConcatString, "U_ConcatString", "U_ConcatString", true)                                \
    X(kSubString, "U_SubString", "U_SubString", true)                                         \
    X(kTruncateString, "U_TruncateString", "U_TruncateString", true)                          \
    X(kAllocateHandle, "U_AllocateHandle", "U_AllocateHandle", true)                          \
    X(kFreeHandle, "U_FreeHandle", "U_FreeHandle", true)                                      \
    X(kAddTime, "T_AddTime", "T_AddTime", true)                                               \
    X(kSubTime, "T_SubTime", "T_SubTime", true)                                               \
    X(kCompareTime, "T_CompareTime", "T_CompareTime", true)                                   \
    X(kDoCommand, "BEE_DoCommand", "BEE_DoCommand", true)                                     \
    X(kGetCompSettings, "BEE_GetCompSettings", "BEE_GetCompSettings", true)                   \
    X(kGetLayerTime, "BEE_GetLayerTime", "BEE_GetLayerTime", true)                            \
    X(kLayerToCompTime, "BEE_LayerToCompTime", "BEE_LayerToCompTime", true)                   \
    X(kGetLayerSource, "BEE_GetLayerSource", "BEE_GetLayerSource", true)                      \
    X(kSeekItem, "BEE_CmdSeekItemToTime", "BEE_CmdSeekItemToTime", true)                      \
    X(kPlaceholder, "PIN_NewSeqSpecMissingPlus", "PIN_NewSeqSpecMissingPlus", true)           \
    X(kVectorOptions, "D_YMp_NewOptionsInfo", "D_YMp_NewOptionsInfo", true)                   \
    X(kLayeredOptions, "D_RT3p_NewOptionsInfo", "D_RT3p_NewOptionsInfo", true)                \
    X(kStricmp, "U_stricmp", "U_stricmp", false)                                              \
    X(kStrchr, "U_strchr", "U_strchr", false)                                                 \
    X(kStrrchr, "U_strrchr", "U_strrchr", false)                                              \
    X(kReportVerification, "U_ReportFailedVerification", "U_ReportFailedVerification", false) \
    X(kBeep, "U_Beep", "U_Beep", false)                                                       \
    X(kRoundDouble, "M_RoundDouble", "M_RoundDouble", false)                                  \
    X(kIsLeadByte, "ZV_IsDBCSLeadByte", "ZV_IsDBCSLeadByte", false)                           \
    X(kReservedSlot, "reserved slot", "reserved slot", false)

// The ids count up from 0 in list order: kBasicAcquire is 0, kBasicRelease 1, kMemoryNew 6. They
// are not the numbers in the rule names, which start again for each suite and have gaps, as from
// "Utility 0" to "Utility 3". The enum is unscoped, so an id indexes an array without a cast. Its
// fixed underlying type lets it hold any 32-bit value, including ones outside the list, so code
// that indexes by an id from elsewhere has to check the range first, as Call() does.
enum CallId : uint32_t {
// Keeps only the first column. The comma after each id also separates the last row from
// kCallCount, which is why the expansion below has none of its own.
#define ZVH_CALL_ENUM(id, rule, function, injectable) id,
    // kCallCount follows the last row without a value of its own, so it equals the number of rows
    // and sizes both arrays. It is not a call. The reserved slot, being the last row, has the id
    // kCallCount - 1.
    ZVH_CALLS(ZVH_CALL_ENUM)
#undef ZVH_CALL_ENUM
        kCallCount
};

// One row of the list without its id, which is the entry's index. The table fills the members by
// position, in the order rule, function, injectable. Exchanging the two strings here would still
// compile, but would make the search by rule name compare function names.
struct CallInfo {
    // Matched with strcmp, so case and spaces count: "Memory 0" finds kMemoryNew, while "memory 0"
    // or "Memory0" finds nothing. Calls outside the numbered suites use their function name here
    // as well.
    const char* rule;      // "Memory 0", "FILE_NRead"
    // Not looked at by the search: "NewHandle" finds no call, whereas "FILE_NRead" does, because
    // that row has the same text as its rule.
    const char* function;  // "NewHandle"
    // The same column fills kCallInjectable, so the two always agree. A row with false is passed
    // over by FindInjectableCall: "U_Beep" is in the list, yet looking it up gives false.
    bool injectable;       // can be made to fail and appears in the call log
};

// The description of a call, found by indexing with the id. It never fails: an id outside the list
// gives the entry whose texts are "reserved slot" and which is not injectable. The reference
// points into a constant table that is never rebuilt, so it and the texts in it may be kept for as
// long as the host's code stays loaded.
const CallInfo& Call(CallId id);

// Whether a call can fail and is logged, known without a call into another
// file: the host asks it on every entry.
inline constexpr bool kCallInjectable[kCallCount] = {
#define ZVH_CALL_INJECTABLE(id, rule, function, injectable) injectable,
    ZVH_CALLS(ZVH_CALL_INJECTABLE)
#undef ZVH_CALL_INJECTABLE
};
// The call of that rule name; false when there is none (or it cannot fail).
bool FindInjectableCall(const char* rule, CallId* out);

}  // namespace zvh
