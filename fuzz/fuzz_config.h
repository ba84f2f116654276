// What the fuzz targets share: the host configurations and the check that
// turns a finding of the harness into a crash that libFuzzer records.
#pragma once

#include <string>

#include "harness/inprocess_import.h"

namespace vlmf {

struct HostConfigs {
    std::string single_byte;  // code page 1252
    std::string codepage932;  // the same host with a double-byte code page
};

// From host-config.json beside the sources (VLM_FUZZ_HOST_CONFIG overrides).
HostConfigs LoadHostConfigs();

// Prints the problems and aborts when there are any.
void AbortOnProblems(const vlmh::RunResult& run, const char* what, bool one_import = true);

}  // namespace vlmf
