// Descriptions of the version-6 records; the packing descriptions come from
// the layouts, so they hold on 32-bit and 64-bit builds.
#include "format/records6.h"

#include "format/packing.h"

namespace vlm {

constexpr const char* kFileRec6Format = "SB[16]LC[1]C[1]CLIZC[32]L";
constexpr int32_t kFileRec6Packing[] =
    VLM_PACKING(FileRec6, file_id, type_data, file_type, cleared_a, cleared_b, sequence,
                colour_limit, kind, f9_null, title, f11);
VLM_CHECK_RECORD(FileRec6, kFileRec6Format, kFileRec6Packing);

constexpr const char* kProjRec6Format = "LLS3MCCPWOHRC[256]C[256]C[256]C[256]R[16]S[16]S2LSCC[256]";
constexpr int32_t kProjRec6Packing[] =
    VLM_PACKING(ProjRec6, f1, clip_id, folder_mark, f4, f5, strings, f7, f8, f9, folder_items,
                f11_null, name, f13, f14, f15, f16, f17, f18, f19, f20, f21, f22, f23, f24, f25);
VLM_CHECK_RECORD(ProjRec6, kProjRec6Format, kProjRec6Packing);
VLM_CHECK_HEAD(ProjHead6, ProjRec6, f1, clip_id, folder_mark, f4, f5, strings, f7, f8, f9,
               folder_items, f11_null, name);

constexpr const char* kTrackRec6Format = "LSL2WWL2S5P[4]C8C3S3LP3WWOOLWLS2C3WSC3L2";
constexpr int32_t kTrackRec6Packing[] =
    VLM_PACKING(TrackRec6, clip_id, f2, start, end, f5_null, f6_null, f7, f8, f9, f10, f11, f12,
                f13, f14, f15, f16, f17, f18, f19, f20, f21, f22, f23, f24, f25, f26, f27, f28, f29,
                f30, f31, f32, f33_null, f34_null, video_filters, f36_null, f37, f38_null, f39, f40,
                f41, f42, f43, f44, f45_null, f46, f47, f48, f49, f50, f51);
VLM_CHECK_RECORD(TrackRec6, kTrackRec6Format, kTrackRec6Packing);

constexpr const char* kClipRec6Format = "LLLL2LSS5FL[12]L5L4CC[14]LC[32]LSWWL";
constexpr int32_t kClipRec6Packing[] = VLM_PACKING(
    ClipRec6, f1, range_a, range_b, f4, f5, clip_id, file_id, f8, f9, direction, f11, f12, rate,
    points, f15, f16, f17, f18, duration, time_scale, out_adjust, layer_test, footage_test,
    aspect_lock, f25, f26, title, f28, marker_count, marker_list, f31_null, f32);
VLM_CHECK_RECORD(ClipRec6, kClipRec6Format, kClipRec6Packing);
// The fields that the effects read through ClipRec6.
VLM_CHECK_HEAD(ClipKeep6, ClipRec6, rate, duration, time_scale);

constexpr const char* kTimelineMarkerEntry6Format = "LLMMMM";
constexpr int32_t kTimelineMarkerEntry6Packing[] =
    VLM_PACKING(TimelineMarkerEntry6, time, f2, text1, text2, text3, text4);
VLM_CHECK_RECORD(TimelineMarkerEntry6, kTimelineMarkerEntry6Format, kTimelineMarkerEntry6Packing);

constexpr const char* kTimelineRec6Format = "L3N[10]L7S5C6S7C4IS6B[6]B[8]";
constexpr int32_t kTimelineRec6Packing[] =
    VLM_PACKING(TimelineRec6, f1, f2, f3, markers, f5, f6, f7, f8, f9, f10, f11, f12, f13, f14, f15,
                f16, f17, f18, f19, f20, f21, f22, f23, f24, f25, f26, f27, f28, f29, f30, f31, f32,
                f33, f34, f35, f36, f37, f38, f39, f40, f41, f42);
VLM_CHECK_RECORD(TimelineRec6, kTimelineRec6Format, kTimelineRec6Packing);

}  // namespace vlm
