// The composition and the master folder of an import, side by side in the
// folder that the host gave.
#include <cstdint>

#include "services/host_time.h"
#include "model/vlm_importer.h"
#include "services/user_messages.h"
#include "services/verification.h"

namespace vlm {

namespace {

constexpr const char* kContext = "Vlm_Importer::NewCompAndMasterFolder";
constexpr int64_t kProvisionalSeconds = 10800;  // three hours, until the layers set it

// The timeline stores its frame rate multiplied by a power of ten that follows
// from the number of digits of the timebase: 2997 stores 29.97 fps as 2997.
uint32_t FrameRateDivisor(int32_t timebase) {
    int digits = 1;
    for (int32_t rest = timebase / 10; rest != 0; rest /= 10) ++digits;
    uint32_t divisor = 1;
    for (int i = 2; i < digits; ++i) divisor *= 10;
    return divisor;
}

ZvRatio PixelAspectForFrame(int32_t width, int32_t height) {
    if (width == 720 && (height == 486 || height == 480)) return {648, 720};
    if (width == 720 && height == 576) return {768, 720};
    if ((width == 1440 && height == 1024) || (width == 2880 && height == 2048)) return {128, 135};
    return {1, 1};
}

}  // namespace

ZvErr Vlm_Importer::NewCompAndMasterFolder(const char* name, ZvItem target) {
    if (name == nullptr || target == nullptr) {
        VLM_REPORT_INVALID("Velmora Import:NewCompAndMasterFolder: invalid parameters.");
        return kZvErrBadParameter;
    }
    const int32_t width = video_settings_.frame_width;
    const int32_t height = video_settings_.frame_height;
    const int32_t timebase = project_settings_.timebase;
    const int32_t rate = video_settings_.frame_rate;
    // Every later time of the timeline is counted in the timebase and the
    // composition runs at the frame rate: neither can be zero or negative.
    ZvTime duration{};
    if (width <= 0 || height <= 0 || timebase <= 0 || rate <= 0 ||
        !MakeExactTime(static_cast<int64_t>(timebase) * kProvisionalSeconds,
                       static_cast<uint64_t>(timebase), &duration)) {
        ShowUserMessage(*suites_, kContext, kMsgErrorReadingProject);
        return kZvErrAlreadyReported;
    }
    const ZvRatio pixel_aspect = PixelAspectForFrame(width, height);
    const ZvRatio frame_rate{rate, FrameRateDivisor(timebase)};

    ZvComp comp = nullptr;
    ZvErr err = suites_->comp->CreateComp(target, name, width, height, &pixel_aspect, &duration,
                                          &frame_rate, &comp);
    if (err != kZvErrNone) return err;
    composition_ = comp;

    ZvItem folder = nullptr;
    err = suites_->item->CreateFolder(name, target, &folder);
    if (err == kZvErrNone) master_folder_ = folder;
    return err;
}

}  // namespace vlm
