#ifndef ZV_STRING_SUITE_H
#define ZV_STRING_SUITE_H
#include "zv_types.h"

#define kZvStringSuite "ZV String Suite"
#define kZvStringSuiteVersion 1

typedef struct ZvStringSuite1 {
    /* 0: register a table of texts ending with (const char*)-1. */
    ZvErr(ZVCALL* RegisterTable)(const char* const* table, int32_t plugin_number, int32_t* cell,
                                 int32_t flags, ZvStringTable* out_table);
    /* 1: the text of an entry; null for an unknown table or index. */
    const char*(ZVCALL* GetString)(ZvStringTable table, int32_t index, int32_t reserved);
    /* 2: dispose of a registered table. */
    ZvErr(ZVCALL* DisposeTable)(ZvStringTable table);
} ZvStringSuite1;

#endif
