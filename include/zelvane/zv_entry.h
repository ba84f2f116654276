/* The plug-in's exported entry point, as the host calls it. */
#ifndef ZV_ENTRY_H
#define ZV_ENTRY_H
#include "zv_basic_suite.h"

#define kZvEntryPointName "GPMain_VelmoraImport"

/* basic: the suite table; major, minor, reserved: not used by this plug-in;
 * module_path: the plug-in's own file; plugin_id: its identity for later calls. */
typedef ZvErr(ZVCALL* ZvEntryPoint)(const ZvBasicSuite* basic, int32_t major_version,
                                    int32_t minor_version, void* reserved,
                                    const char* module_path, ZvPluginId plugin_id);

/* How the plug-in marks its one export. */
#if defined(_WIN32) && defined(VLM_BUILDING_MODULE)
#define ZV_PLUGIN_EXPORT ZV_EXTERN_C __declspec(dllexport)
#elif defined(_WIN32)
#define ZV_PLUGIN_EXPORT ZV_EXTERN_C
#else
#define ZV_PLUGIN_EXPORT ZV_EXTERN_C __attribute__((visibility("default")))
#endif

ZV_PLUGIN_EXPORT ZvErr ZVCALL GPMain_VelmoraImport(const ZvBasicSuite* basic, int32_t major_version,
                                                   int32_t minor_version, void* reserved,
                                                   const char* module_path, ZvPluginId plugin_id);

#endif
