#ifndef ZV_MEMORY_SUITE_H
#define ZV_MEMORY_SUITE_H
#include "zv_types.h"

#define kZvMemorySuite "ZVGP Memory Suite"
#define kZvMemorySuiteVersion 1

typedef struct ZvMemorySuite1 {
    /* 0: a new block of size bytes; flags 1 asks for it cleared. */
    ZvErr(ZVCALL* NewHandle)(ZvPluginId id, const char* name, uint32_t size, int32_t flags,
                             ZvMemHandle* out_handle);
    /* 1: dispose of a block (it may be locked). */
    ZvErr(ZVCALL* DisposeHandle)(ZvMemHandle handle);
    /* 2: lock a block and give its address. */
    ZvErr(ZVCALL* LockHandle)(ZvMemHandle handle, void** out_address);
    /* 3: unlock a locked block. */
    ZvErr(ZVCALL* UnlockHandle)(ZvMemHandle handle);
} ZvMemorySuite1;

#endif
