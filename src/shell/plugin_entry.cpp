// The exported entry point and the shut-down hook: registration of the string
// table, the hook and the "Velmora Project" file type.
#include "shell/plugin_entry.h"

#include "zelvane/zelvcore1.h"
#include "zelvane/zv_entry.h"
#include "format/four_cc.h"
#include "services/guard.h"
#include "services/host_handles.h"
#include "shell/import_callbacks.h"
#include "services/module_state.h"
#include "services/user_messages.h"
#include "services/verification.h"

namespace vlm {
namespace {

const uint32_t kTypeCodes[2] = {FourCC("PROJ"), FourCC("Vlmo")};
// Exactly four characters, no terminating byte: the host reads four.
const char kExtension[4] = {'.', 'v', 'l', 'j'};
const ZvImportCallbacks kCallbacks = {nullptr, &ImportProject, &VerifyProject};

// Opens the module file as a resource file around the string table's registration.
ZvErr RegisterStringTable(const SuiteSet& suites, const char* module_path) {
    ModuleState& module = Module();
    ScopedFile file;
    const ZvFileSpec location{1, module_path};
    ZvErr result = FILE_New(&location, 0, file.out());
    bool res_open = false;
    if (result == kZvErrNone && file.get()) {
        uint8_t cell = 0;
        result = FILE_OpenResFile(1, &cell, file.get());
        res_open = (result == kZvErrNone);
    }
    if (result == kZvErrNone) {
        result = suites.string->RegisterTable(UserMessageTable(), kZvPluginNumber,
                                              &module.string_table_cell, 1, &module.string_table);
    }
    if (res_open) KeepFirst(result, FILE_CloseResFile(file.get()));
    KeepFirst(result, file.Release());
    return result;
}

// The string table goes when nothing else will dispose of it.
void DropStringTable(const SuiteSet& suites) {
    ModuleState& module = Module();
    if (module.string_table) (void)suites.string->DisposeTable(module.string_table);
    module.string_table = nullptr;
}

ZvErr RegisterFileType(const SuiteSet& suites) {
    const char* name = suites.string->GetString(Module().string_table, kMsgFileTypeName, 0);
    if (!name) name = UserMessageTable()[kMsgFileTypeName];
    int32_t type = 0;
    ZvErr result = suites.file_import->RegisterFileType(name, &type);
    if (result == kZvErrNone)
        result = suites.file_import->SetTypeCodes(type, 2, kTypeCodes, 1, kExtension);
    if (result == kZvErrNone) result = suites.file_import->RegisterCallbacks(type, 2, &kCallbacks);
    return result;
}

ZvErr StartUp(const char* module_path) {
    SuiteSet suites(Module().basic);
    if (!module_path) {
        VLM_REPORT_INVALID("Velmora Import:GPMain_VelmoraImport: invalid parameter.");
        return kZvErrBadParameter;
    }
    ZvErr result = RegisterStringTable(suites, module_path);
    if (result == kZvErrNone)
        result = suites.register_->RegisterShutdownHook(Module().plugin_id, &ShutdownPlugin, 0);
    if (result != kZvErrNone) {
        // Without the hook nobody would dispose of a table registered before the failure.
        DropStringTable(suites);
        return result;
    }
    return RegisterFileType(suites);
}

}  // namespace

ZvErr ZVCALL ShutdownPlugin() {
    ModuleState& module = Module();
    const ZvErr result = RunGuarded([&]() -> ZvErr {
        SuiteSet suites(module.basic);
        ZvErr err = kZvErrNone;
        if (module.string_table) err = suites.string->DisposeTable(module.string_table);
        return err;
    });
    module.string_table = nullptr;
    return result;
}

}  // namespace vlm

ZV_PLUGIN_EXPORT ZvErr ZVCALL GPMain_VelmoraImport(const ZvBasicSuite* basic,
                                                   int32_t /*major_version*/,
                                                   int32_t /*minor_version*/, void* /*reserved*/,
                                                   const char* module_path, ZvPluginId plugin_id) {
    const ZvErr util = U_CheckVersions(kZvInterfaceId, kZvCoreUtilVersion);
    const ZvErr files = FILE_CheckVersions(kZvInterfaceId, kZvCoreFileVersion);
    if (util != kZvErrNone || files != kZvErrNone) return util | files;

    vlm::ModuleState& module = vlm::Module();
    module.basic = basic;
    module.plugin_id = plugin_id;
    return vlm::RunGuarded([&]() { return vlm::StartUp(module_path); });
}
