// The plug-in's table of user messages and the one routine that shows them.
#pragma once

#include <cstdint>

namespace vlm {

class SuiteSet;

enum MessageIndex : int32_t {
    kMsgFileTypeName = 0,
    kMsgTimelineMarkers = 1,
    kMsgUnsupportedVersion = 2,
    kMsgErrorReadingProject = 3,
    kMsgInternalError = 4,
    kMsgEffectsMissing = 5,
    kMsgContextTemplate = 6,
    kMsgEffectInfoError = 7,
    kMsgNoFootage = 8,
};

// Nine texts followed by (const char*)-1, as the string suite takes them.
const char* const* UserMessageTable();

// Shows message `index`, prefixed by "context: " when a context is given.
void ShowUserMessage(const SuiteSet& suites, const char* context, int32_t index);

}  // namespace vlm
