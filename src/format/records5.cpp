// Descriptions of the version-5 records. The packing descriptions come from
// the layouts; the build fails when a description and its layout disagree.
#include "format/records5.h"

#include "format/packing.h"

namespace vlm {

constexpr const char* kFileRec5Format = "SB[16]LC[1]C[1]CLIZC[32]";
constexpr int32_t kFileRec5Packing[] =
    VLM_PACKING(FileRec5, file_id, type_data, file_type, cleared_a, cleared_b, sequence,
                colour_limit, kind, z_null, title);
VLM_CHECK_RECORD(FileRec5, kFileRec5Format, kFileRec5Packing);

constexpr const char* kProjRec5Format = "LLS3MCCPWOHRC[256]C[256]C[256]C[256]R[16]S[16]S2L[3]";
constexpr int32_t kProjRec5Packing[] =
    VLM_PACKING(ProjRec5, f1, clip_id, folder_mark, f4, f5, strings, f7, f8, point, folder_items,
                o_null, name, rect, text14, text15, text16, text17, rects, shorts, f20, f21, longs);
VLM_CHECK_RECORD(ProjRec5, kProjRec5Format, kProjRec5Packing);
VLM_CHECK_HEAD(ProjHead5, ProjRec5, f1, clip_id, folder_mark, f4, f5, strings, f7, f8, point,
               folder_items, o_null, name);

constexpr const char* kTrackRec5Format = "LSL2WWL2S5P[4]C8C3S3LP3WWOOLWLS2C3W";
constexpr int32_t kTrackRec5Packing[] =
    VLM_PACKING(TrackRec5, clip_id, f2, start, end, w5, w6, f7, f8, f9, f10, f11, f12, f13,
                points14, f15, f16, f17, f18, f19, f20, f21, f22, f23, f24, f25, f26, f27, f28, f29,
                p30, p31, p32, w33, w34, o35, o36, f37, w38, f39, f40, f41, f42, f43, f44, w45);
VLM_CHECK_RECORD(TrackRec5, kTrackRec5Format, kTrackRec5Packing);
VLM_CHECK_HEAD(TrackHead5, TrackRec5, clip_id, f2, start, end);

constexpr const char* kClipRec5Format = "LLLL2LSS5FL[12]L5L2CC[14]LC[32]LSWWL";
constexpr int32_t kClipRec5Packing[] = VLM_PACKING(
    ClipRec5, f1, range_a, range_b, f4, f5, clip_id, file_id, f8, f9, direction, f11, f12, rate,
    points, f15, f16, duration, time_scale, out_adjust, layer_test, footage_test, aspect_lock,
    text23, f24, title, f26, marker_count, marker_list, w29, f30);
VLM_CHECK_RECORD(ClipRec5, kClipRec5Format, kClipRec5Packing);

constexpr const char* kTimelineRec5Format = "L3L[10]L7S5C6S7C4IS6B[6]B[8]";
constexpr int32_t kTimelineRec5Packing[] =
    VLM_PACKING(TimelineRec5, f1, f2, f3, markers, l5, l6, l7, l8, l9, l10, l11, s12, s13, s14, s15,
                s16, c17, c18, c19, c20, c21, c22, s23, s24, s25, s26, s27, s28, s29, c30, c31, c32,
                c33, i34, s35, s36, s37, s38, s39, s40, b41, b42);
VLM_CHECK_RECORD(TimelineRec5, kTimelineRec5Format, kTimelineRec5Packing);

}  // namespace vlm
