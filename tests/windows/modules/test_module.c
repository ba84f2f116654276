/* A stand-in plug-in module for the loader checks of zvhost.exe: one variant
 * per way in which a module can be unfit. They register nothing, except
 * fp_changes: a module that loads and registers like the real one, and leaves
 * the floating-point control state changed after each call the host makes
 * into it (entry point, verify and import callbacks, shut-down hook). */
#include <stdint.h>

#if defined(VARIANT_fp_changes)
#include "zelvane/zv_basic_suite.h"
#include "zelvane/zv_file_import_suite.h"
#include "zelvane/zv_register_suite.h"
#endif

#if defined(_WIN32)
#define TEST_EXPORT __declspec(dllexport)
#define TEST_CALL __cdecl
#else
#define TEST_EXPORT __attribute__((visibility("default")))
#define TEST_CALL
#endif

#if defined(VARIANT_startup_fails)
#define ENTRY_RESULT 7
#else
#define ENTRY_RESULT 0
#endif

#if defined(VARIANT_missing_export)
#define ENTRY_NAME GPMain_SomethingElse
#else
#define ENTRY_NAME GPMain_VelmoraImport
#endif

#if defined(VARIANT_fp_changes)

static uint16_t X87ControlWord(void) {
    uint16_t word;
    __asm__ __volatile__("fnstcw %0" : "=m"(word));
    return word;
}

static void SetX87ControlWord(uint16_t word) { __asm__ __volatile__("fldcw %0" : : "m"(word)); }

static uint32_t Mxcsr(void) {
    uint32_t value;
    __asm__ __volatile__("stmxcsr %0" : "=m"(value));
    return value;
}

static void SetMxcsr(uint32_t value) { __asm__ __volatile__("ldmxcsr %0" : : "m"(value)); }

/* Verify: flush to zero and denormals are zero, as a careless speed-up would. */
static ZvErr ZVCALL VerifyFile(const char* path, void* host_data, ZvBool8* can_import) {
    (void)path;
    (void)host_data;
    *can_import = 1;
    SetMxcsr(Mxcsr() | 0x8040u);
    return kZvErrNone;
}

/* Import: x87 rounding toward zero. */
static ZvErr ZVCALL ImportFile(const char* path, void* host_data, void* host_options,
                               ZvItem target) {
    (void)path;
    (void)host_data;
    (void)host_options;
    (void)target;
    SetX87ControlWord((uint16_t)(X87ControlWord() | 0x0C00u));
    return kZvErrNone;
}

/* Shut-down: SSE rounding upward. */
static ZvErr ZVCALL ShutDown(void) {
    SetMxcsr((Mxcsr() & ~0x6000u) | 0x4000u);
    return kZvErrNone;
}

static const ZvImportCallbacks kCallbacks = {0, ImportFile, VerifyFile};

/* Registers one file type with both callbacks and the shut-down hook, then
 * sets the x87 precision to double, as some runtimes do at start-up. */
static ZvErr Register(const ZvBasicSuite* basic, ZvPluginId plugin_id) {
    const void* suite = 0;
    ZvErr err = basic->AcquireSuite(kZvFileImportSuite, kZvFileImportSuiteVersion, &suite);
    if (err != kZvErrNone || suite == 0) return err != kZvErrNone ? err : kZvErrMissingSuite;
    const ZvFileImportSuite1* fim = (const ZvFileImportSuite1*)suite;
    int32_t type = 0;
    const uint32_t code = 0x54455354u; /* 'TEST' */
    err = fim->RegisterFileType("Test Project", &type);
    if (err == kZvErrNone) err = fim->SetTypeCodes(type, 1, &code, 1, ".tst");
    if (err == kZvErrNone) err = fim->RegisterCallbacks(type, 2, &kCallbacks);
    const ZvErr released = basic->ReleaseSuite(kZvFileImportSuite, kZvFileImportSuiteVersion);
    if (err == kZvErrNone) err = released;
    if (err != kZvErrNone) return err;

    err = basic->AcquireSuite(kZvRegisterSuite, kZvRegisterSuiteVersion, &suite);
    if (err != kZvErrNone || suite == 0) return err != kZvErrNone ? err : kZvErrMissingSuite;
    err = ((const ZvRegisterSuite1*)suite)->RegisterShutdownHook(plugin_id, ShutDown, 0);
    const ZvErr released_hook = basic->ReleaseSuite(kZvRegisterSuite, kZvRegisterSuiteVersion);
    if (err == kZvErrNone) err = released_hook;
    if (err != kZvErrNone) return err;

    SetX87ControlWord((uint16_t)((X87ControlWord() & ~0x0300u) | 0x0200u));
    return kZvErrNone;
}

#endif

TEST_EXPORT int32_t TEST_CALL ENTRY_NAME(const void* basic, int32_t major, int32_t minor,
                                         void* reserved, const char* module_path,
                                         int32_t plugin_id) {
    (void)major;
    (void)minor;
    (void)reserved;
    (void)module_path;
#if defined(VARIANT_fp_changes)
    return Register((const ZvBasicSuite*)basic, plugin_id);
#else
    (void)basic;
    (void)plugin_id;
    return ENTRY_RESULT;
#endif
}
