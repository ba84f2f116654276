/* A stand-in plug-in module for the loader checks of zvhost.exe: one variant
 * per way in which a module can be unfit. It registers nothing. */
#include <stdint.h>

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

__declspec(dllexport) int32_t
    __cdecl ENTRY_NAME(const void* basic, int32_t major, int32_t minor, void* reserved,
                       const char* module_path, int32_t plugin_id) {
    (void)basic;
    (void)major;
    (void)minor;
    (void)reserved;
    (void)module_path;
    (void)plugin_id;
    return ENTRY_RESULT;
}
