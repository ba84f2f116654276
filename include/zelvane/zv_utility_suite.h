#ifndef ZV_UTILITY_SUITE_H
#define ZV_UTILITY_SUITE_H
#include "zv_types.h"

#define kZvUtilitySuite "ZVGP Utility Suite"
#define kZvUtilitySuiteVersion 3

/* State block of a quiet section, owned by the caller. */
typedef struct ZvQuietState {
    int32_t token;
    int32_t reserved[3];
} ZvQuietState;

typedef struct ZvUtilitySuite3 {
    /* 0: show a text to the user. */
    ZvErr(ZVCALL* ReportMessage)(ZvPluginId id, const char* text);
    ZvReservedSlot reserved1;
    ZvReservedSlot reserved2;
    /* 3: begin a section in which host alerts are held back. */
    ZvErr(ZVCALL* BeginQuietSection)(ZvQuietState* state);
    /* 4: end it. */
    ZvErr(ZVCALL* EndQuietSection)(int32_t reserved, ZvQuietState* state);
} ZvUtilitySuite3;

#endif
