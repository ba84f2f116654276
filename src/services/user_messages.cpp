// The user-message table and ShowUserMessage.
#include "services/user_messages.h"

#include <cstdint>

#include "zelvane/zelvcore1.h"
#include "services/module_state.h"
#include "services/suite_set.h"

namespace vlm {
namespace {

constexpr int32_t kMessageBufferSize = 1024;
constexpr int32_t kMessageCount = 9;

// Nine texts, then the end mark that the string suite looks for.
const char* const kMessages[] = {
    "Velmora Project",
    "Timeline markers",
    "Only projects created with Velmora 5.x and Velmora 6.0 are supported.",
    "Error reading project file.",
    "Internal processing error.",
    "Some effects are missing and cannot be applied.",
    "^1: ^2",
    "Error reading effect info. Some effects will be skipped.",
    "No footage items found. No layers will be added to the comp.",
    reinterpret_cast<const char*>(static_cast<std::intptr_t>(-1)),
};

}  // namespace

const char* const* UserMessageTable() { return kMessages; }

void ShowUserMessage(const SuiteSet& suites, const char* context, int32_t index) {
    if (!suites.string || !suites.utility) return;
    if (index < 0 || index >= kMessageCount) return;  // not an entry of the table
    char buffer[kMessageBufferSize] = {};
    const ZvStringTable table = Module().string_table;
    const char* text = suites.string->GetString(table, index, 0);
    if (!text) return;  // an unknown entry: there is nothing to show

    ZvErr err;
    if (context) {
        const char* templ = suites.string->GetString(table, kMsgContextTemplate, 0);
        if (!templ) return;
        err = U_SubString(buffer, kMessageBufferSize, templ, context, text);
    } else {
        err = U_CopyString(text, kMessageBufferSize, buffer);
    }
    buffer[kMessageBufferSize - 1] = '\0';
    if (err == kZvErrNone) (void)suites.utility->ReportMessage(Module().plugin_id, buffer);
}

}  // namespace vlm
