// A whole import through the substitute host, in-process: the input is the
// project file. The host has a fixed media manifest and effects catalog
// (host-config.json) that lists some of the paths the seed projects name; odd
// sized inputs run under the double-byte code page 932.
//
// Beyond what the sanitizers catch, a run fails when the import leaves anything
// held in the host, breaks the host's contract, shows a text outside the
// plug-in's messages or returns a code that bad input must not give.
#include <cstdio>
#include <cstdlib>

#include "fuzz_config.h"
#include "harness/inprocess_import.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const vlmf::HostConfigs configs = vlmf::LoadHostConfigs();
    static const vlmh::ScratchFile file("fuzz-input.vlj");
    if (!file.Write(data, size)) {
        std::fprintf(stderr, "cannot write %s\n", file.path().c_str());
        std::abort();
    }
    const std::string& config = (size & 1) ? configs.codepage932 : configs.single_byte;
    vlmh::RunResult run = vlmh::RunInProcess(file.path(), config, vlmh::Mode::kImport);
    vlmf::AbortOnProblems(run, "import");
    return 0;
}
