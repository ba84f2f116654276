/*
 * Supplies the table of record layouts that the round-trip test loops over. For a row, the test
 * makes values by the format, writes them as text, reads them into raw bytes through the packing
 * and compares them unit by unit. Rows with a packing carry the size of the real record struct;
 * for the others the test adds up the unit widths itself. The last rows are made-up formats that
 * mix letters, repeats, arrays and slots.
 */
#include "round_trip_layouts.h"

#include "format/project_records.h"
#include "project_builder.h"

namespace format_test {

const std::vector<RoundTripLayout>& RoundTripLayouts() {
    namespace f = vljw::formats;
    // Built on the first call and kept until the program ends, so the returned reference stays
    // valid. A packing needs its record's size beside it, because the test allocates the buffer
    // from that number.
    static const std::vector<RoundTripLayout> layouts = {
        // The shared records with their real packing.
        {"HEAD", vlm::kHeaderFormat, vlm::kHeaderPacking, sizeof(vlm::HeaderRec)},
        {"PTYP", vlm::kProjectSettingsFormat, vlm::kProjectSettingsPacking,
         sizeof(vlm::ProjectSettingsRec)},
        {"PVID", vlm::kVideoSettingsFormat, vlm::kVideoSettingsPacking,
         sizeof(vlm::VideoSettingsRec)},
        {"FDAT", vlm::kFileDataFormat, vlm::kFileDataPacking, sizeof(vlm::FileDataRec)},
        {"VNAM", vlm::kName256Format, vlm::kName256Packing, sizeof(vlm::NameRec256)},
        {"MNAM", vlm::kName32Format, vlm::kName32Packing, sizeof(vlm::NameRec32)},
        {"PJLN", vlm::kCountFormat, vlm::kCountPacking, sizeof(vlm::CountRec)},
        {"CLPD", vlm::kClipIdFormat, vlm::kClipIdPacking, sizeof(vlm::ClipIdRec)},
        // The version records as the writer writes them (the records of the
        // model and effects areas add their real packings here).
        {"FILE v5", f::kFile5, nullptr, 0},
        {"FILE v6", f::kFile6, nullptr, 0},
        {"PRJL v5", f::kProjItem5, nullptr, 0},
        {"PRJL v6", f::kProjItem6, nullptr, 0},
        {"track clip v5", f::kTrackClip5, nullptr, 0},
        {"track clip v6", f::kTrackClip6, nullptr, 0},
        {"CLIP v5", f::kClip5, nullptr, 0},
        {"CLIP v6", f::kClip6, nullptr, 0},
        {"PFC0 v5", f::kTimeline5, nullptr, 0},
        {"PFC0 v6", f::kTimeline6, nullptr, 0},
        {"TMLM v6", f::kTimelineEntry6, nullptr, 0},
        // Every letter, with repeats and arrays.
        {"every letter", "BCFHILMNOPRSTWYZ", nullptr, 0},
        {"repeats", "B3C4F2I2L5M3P2R2S3", nullptr, 0},
        {"arrays", "B[5]F[3]I[2]L[4]P[3]R[2]S[6]C[9]N[3]", nullptr, 0},
        {"slots between values", "LWLOLYLZLHLML", nullptr, 0},
    };
    return layouts;
}

}  // namespace format_test
