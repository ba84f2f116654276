// The configuration document of ZVSUB_Reset.
#pragma once

#include <string>

#include "state/host_state.h"

namespace zvh {

// Fills state from the JSON text (null or empty: the defaults); false with a
// readable error when the document is not valid.
bool ParseConfig(const char* text, HostState* state, std::string* error);
// A fault rule "CALL" or "CALL@N" into rules; false with error when it names
// no call that can fail or N is not a positive number.
bool ParseFaultRule(const std::string& rule, FaultRules* rules, std::string* error);

}  // namespace zvh
