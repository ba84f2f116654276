// The verify callback, in-process: the input is the file. Verification reads
// only the head of a file and must stay quiet about everything but a header
// that it cannot read.
#include <cstdio>
#include <cstdlib>

#include "fuzz_config.h"
#include "harness/inprocess_import.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const vlmf::HostConfigs configs = vlmf::LoadHostConfigs();
    static const vlmh::ScratchFile file("fuzz-verify.vlj");
    if (!file.Write(data, size)) {
        std::fprintf(stderr, "cannot write %s\n", file.path().c_str());
        std::abort();
    }
    const std::string& config = (size & 1) ? configs.codepage932 : configs.single_byte;
    vlmh::RunResult run = vlmh::RunInProcess(file.path(), config, vlmh::Mode::kVerify);
    vlmf::AbortOnProblems(run, "verify");
    if (run.can_import && run.result != 0) {
        std::fprintf(stderr, "verify: can-import set with result %d\n", run.result);
        std::abort();
    }
    return 0;
}
