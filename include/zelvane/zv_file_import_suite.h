#ifndef ZV_FILE_IMPORT_SUITE_H
#define ZV_FILE_IMPORT_SUITE_H
#include "zv_types.h"

#define kZvFileImportSuite "ZVGP File Import Manager Suite"
#define kZvFileImportSuiteVersion 1

/* The callbacks of an importable file type. */
typedef ZvErr(ZVCALL* ZvImportCallback)(const char* path, void* host_data, void* host_options,
                                        ZvItem target_folder);
typedef ZvErr(ZVCALL* ZvVerifyCallback)(const char* path, void* host_data, ZvBool8* can_import);

typedef struct ZvImportCallbacks {
    void* refcon; /* no reference value: 0 */
    ZvImportCallback import_file;
    ZvVerifyCallback verify_file;
} ZvImportCallbacks;

typedef struct ZvFileImportSuite1 {
    /* 0: a new file type of that name. */
    ZvErr(ZVCALL* RegisterFileType)(const char* name, int32_t* out_type);
    /* 1: its four-character type codes and its extensions (four characters each, no NUL). */
    ZvErr(ZVCALL* SetTypeCodes)(int32_t type, int32_t code_count, const uint32_t* codes,
                                int32_t extension_count, const char* extensions);
    /* 2: its callbacks. */
    ZvErr(ZVCALL* RegisterCallbacks)(int32_t type, int32_t count, const ZvImportCallbacks* callbacks);
} ZvFileImportSuite1;

#endif
