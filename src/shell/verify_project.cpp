// VerifyProject: whether a file can be imported, without a word to the user.
#include "zelvane/zelvcore1.h"
#include "services/guard.h"
#include "services/host_handles.h"
#include "shell/import_callbacks.h"
#include "services/module_state.h"

namespace vlm {

ZvErr ZVCALL VerifyProject(const char* path, void* /*host_data*/, ZvBool8* can_import) {
    if (!can_import) return kZvErrBadParameter;
    *can_import = 0;
    if (!path || path[0] == '\0') return kZvErrNone;

    const ZvErr result = RunGuarded([&]() -> ZvErr {
        SuiteSet suites(Module().basic);
        ScopedQuietSection quiet(suites);
        ZvErr err = quiet.Begin();
        if (err != kZvErrNone) return err;

        ScopedFile file;
        const ZvFileSpec location{1, path};
        err = FILE_New(&location, 0, file.out());
        if (err == kZvErrNone && !file.get()) err = kZvErrOutOfMemory;
        if (err == kZvErrNone) err = ProbeProjectFile(file.get(), suites, true, can_import);

        KeepFirst(err, quiet.End());
        KeepFirst(err, file.Release());
        return err;
    });
    // A verification that failed does not also claim that the file can be imported.
    if (result != kZvErrNone) *can_import = 0;
    return result;
}

}  // namespace vlm
