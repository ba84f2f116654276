/*
 * Gives the plug-in a table for registering its shut-down hook with the host.
 */
#ifndef ZV_REGISTER_SUITE_H
#define ZV_REGISTER_SUITE_H
#include "zv_types.h"

#define kZvRegisterSuite "ZVGP Register Suite"
#define kZvRegisterSuiteVersion 1

typedef ZvErr(ZVCALL* ZvShutdownHook)(void);

typedef struct ZvRegisterSuite1 {
    /* Both placeholders hold RegisterShutdownHook at slot 2; dropping one would shift its offset. */
    ZvReservedSlot reserved0;
    ZvReservedSlot reserved1;
    /* 2: register the hook the host calls at shut-down. */
    ZvErr(ZVCALL* RegisterShutdownHook)(ZvPluginId id, ZvShutdownHook hook, int32_t refcon);
} ZvRegisterSuite1;

#endif
