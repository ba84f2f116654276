/* A stand-in plug-in module for the batch's isolation: it registers the
 * project type like the real module, and its import misbehaves as the
 * project's file name asks. "crash" writes through a null pointer, "hang"
 * never returns, "grow" takes memory until it is stopped, "vanish" ends the
 * process in the middle of the import; any other file imports as nothing. */
#include <signal.h>
#include <stdint.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#include "zelvane/zv_basic_suite.h"
#include "zelvane/zv_file_import_suite.h"

#define TEST_EXPORT __attribute__((visibility("default")))

static const char* BaseName(const char* path) {
    const char* slash = strrchr(path, '/');
    return slash != 0 ? slash + 1 : path;
}

static ZvErr ZVCALL VerifyFile(const char* path, void* host_data, ZvBool8* can_import) {
    (void)path;
    (void)host_data;
    *can_import = 1;
    return kZvErrNone;
}

static ZvErr ZVCALL ImportFile(const char* path, void* host_data, void* host_options,
                               ZvItem target) {
    (void)host_data;
    (void)host_options;
    (void)target;
    const char* name = BaseName(path);
    if (strstr(name, "crash") != 0) {
        raise(SIGSEGV);
    } else if (strstr(name, "hang") != 0) {
        for (;;) pause();
    } else if (strstr(name, "grow") != 0) {
        for (;;) {
            char* block = (char*)malloc(16u << 20);
            if (block == 0) {
                usleep(10000);
                continue;
            }
            memset(block, 1, 16u << 20);
        }
    } else if (strstr(name, "vanish") != 0) {
        _exit(0);
    }
    return kZvErrNone;
}

static const ZvImportCallbacks kCallbacks = {0, ImportFile, VerifyFile};

TEST_EXPORT int32_t GPMain_VelmoraImport(const ZvBasicSuite* basic, int32_t major, int32_t minor,
                                         void* reserved, const char* module_path,
                                         int32_t plugin_id) {
    (void)major;
    (void)minor;
    (void)reserved;
    (void)module_path;
    (void)plugin_id;
    const void* suite = 0;
    ZvErr err = basic->AcquireSuite(kZvFileImportSuite, kZvFileImportSuiteVersion, &suite);
    if (err != kZvErrNone || suite == 0) return err != kZvErrNone ? err : kZvErrMissingSuite;
    const ZvFileImportSuite1* fim = (const ZvFileImportSuite1*)suite;
    int32_t type = 0;
    const uint32_t code = 0x50524F4Au; /* 'PROJ' */
    err = fim->RegisterFileType("Velmora Project", &type);
    if (err == kZvErrNone) err = fim->SetTypeCodes(type, 1, &code, 1, ".vlj");
    if (err == kZvErrNone) err = fim->RegisterCallbacks(type, 2, &kCallbacks);
    const ZvErr released = basic->ReleaseSuite(kZvFileImportSuite, kZvFileImportSuiteVersion);
    return err != kZvErrNone ? err : released;
}
