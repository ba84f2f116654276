/*
 * Keeps one table of call descriptions in CallId order, so that an id is its own index, and
 * searches it by rule name for the calls that can fail.
 */
#include "call_ids.h"

#include <cstring>

namespace zvh {
namespace {

const CallInfo kCalls[kCallCount] = {
#define ZVH_CALL_INFO(id, rule, function, injectable) {rule, function, injectable},
    ZVH_CALLS(ZVH_CALL_INFO)
#undef ZVH_CALL_INFO
};

}  // namespace

// An id of kCallCount or above gets the reserved slot's entry instead of reading past the table.
const CallInfo& Call(CallId id) { return kCalls[id < kCallCount ? id : kReservedSlot]; }

bool FindInjectableCall(const char* rule, CallId* out) {
    for (uint32_t i = 0; i < kCallCount; ++i) {
        if (kCalls[i].injectable && std::strcmp(kCalls[i].rule, rule) == 0) {
            *out = static_cast<CallId>(i);
            return true;
        }
    }
    return false;
}

}  // namespace zvh
