/*
 * Keeps one progress callback and its context in process-wide variables and forwards each report
 * to it while one is set.
 */
#include "media/probe_progress.h"

namespace zvh {
namespace {

ZvSubProbeProgress g_progress = nullptr;
void* g_context = nullptr;

}  // namespace

void SetProbeProgress(ZvSubProbeProgress progress, void* context) {
    g_progress = progress;
    g_context = context;
}

void ReportProbeProgress(int32_t files, const std::string& name) {
    if (g_progress != nullptr) g_progress(g_context, files, name.c_str());
}

}  // namespace zvh
