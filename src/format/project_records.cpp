// Descriptions of the records that both file versions share. The packing
// descriptions come from the layouts, so they hold on 32-bit and 64-bit builds.
#include "format/project_records.h"

#include "format/packing.h"

namespace vlm {

constexpr const char* kHeaderFormat = "TLLT";
constexpr int32_t kHeaderPacking[] = VLM_PACKING(HeaderRec, file_code, version, third, platform);
VLM_CHECK_RECORD(HeaderRec, kHeaderFormat, kHeaderPacking);

constexpr const char* kProjectSettingsFormat = "LLYLLLLLLLCLL";
constexpr int32_t kProjectSettingsPacking[] = VLM_PACKING(
    ProjectSettingsRec, f1, f2, f3_null, f4, timebase, f6, f7, f8, f9, f10, f11, f12, f13);
VLM_CHECK_RECORD(ProjectSettingsRec, kProjectSettingsFormat, kProjectSettingsPacking);

constexpr const char* kVideoSettingsFormat = "LYLLLLLLLCLLLL[256]";
constexpr int32_t kVideoSettingsPacking[] =
    VLM_PACKING(VideoSettingsRec, f1, f2_null, frame_width, frame_height, f5, frame_rate, f7, f8,
                f9, f10, f11, f12, f13, f14);
VLM_CHECK_RECORD(VideoSettingsRec, kVideoSettingsFormat, kVideoSettingsPacking);

constexpr const char* kFileDataFormat = "RL6S4C5LC6LC[32]C[32]C[256]";
constexpr int32_t kFileDataPacking[] =
    VLM_PACKING(FileDataRec, rect, f2, f3, f4, f5, f6, f7, f8, f9, f10, f11, f12, f13, f14, f15,
                f16, f17, f18, f19, f20, f21, f22, f23, f24, f25, f26, f27);
VLM_CHECK_RECORD(FileDataRec, kFileDataFormat, kFileDataPacking);

constexpr const char* kName256Format = "C[256]";
constexpr int32_t kName256Packing[] = VLM_PACKING(NameRec256, text);
VLM_CHECK_RECORD(NameRec256, kName256Format, kName256Packing);

constexpr const char* kName32Format = "C[32]";
constexpr int32_t kName32Packing[] = VLM_PACKING(NameRec32, text);
VLM_CHECK_RECORD(NameRec32, kName32Format, kName32Packing);

constexpr const char* kCountFormat = "S";
constexpr int32_t kCountPacking[] = VLM_PACKING(CountRec, count);
VLM_CHECK_RECORD(CountRec, kCountFormat, kCountPacking);

constexpr const char* kClipIdFormat = "L";
constexpr int32_t kClipIdPacking[] = VLM_PACKING(ClipIdRec, clip_id);
VLM_CHECK_RECORD(ClipIdRec, kClipIdFormat, kClipIdPacking);

}  // namespace vlm
