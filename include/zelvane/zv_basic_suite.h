#ifndef ZV_BASIC_SUITE_H
#define ZV_BASIC_SUITE_H
#include "zv_types.h"

/* The suite-acquisition table handed to the entry point. */
typedef struct ZvBasicSuite {
    /* 0: acquire a suite by name and version; *suite is null when missing. */
    ZvErr(ZVCALL* AcquireSuite)(const char* name, int32_t version, const void** suite);
    /* 1: release a suite acquired before. */
    ZvErr(ZVCALL* ReleaseSuite)(const char* name, int32_t version);
} ZvBasicSuite;

#endif
