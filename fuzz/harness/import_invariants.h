// What a sound plug-in never leaves behind, whatever its input: audit counts
// other than 0, contract violations, texts outside its message table, results
// that bad input must not give. Shared by the fuzzers, the fault sweep and the
// hostile-input tests; it needs no test framework.
#pragma once

#include <cstdint>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

namespace vlmh {

// The problems of one run, given the host's document after shut-down; empty
// when the run is clean. `host_fault` says whether a host call was made to
// fail or a suite withheld (then the host's own code, 4 or 13 may come back).
// `one_import` says that the document holds one import or verification, whose
// first error is shown once; drivers that call several readers in a row pass
// false.
std::vector<std::string> Problems(const nlohmann::json& document, int32_t startup_result,
                                  int32_t result, bool host_fault, bool one_import = true);

// Softer findings that are worth a look but need not be faults: a result of 1
// ("already reported") with no message shown at all.
std::vector<std::string> Notes(const nlohmann::json& document, int32_t result);

// The messages that the plug-in may show, with and without a context.
bool IsAllowedMessage(const std::string& text);

// Joins a list of problems for an assertion message.
std::string Describe(const std::vector<std::string>& problems);

}  // namespace vlmh
