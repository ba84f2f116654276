#ifndef ZV_KEYFRAME_SUITE_H
#define ZV_KEYFRAME_SUITE_H
#include "zv_types.h"

#define kZvKeyframeSuite "ZVGP Keyframe Suite"
#define kZvKeyframeSuiteVersion 1

typedef struct ZvKeyframeSuite1 {
    ZvReservedSlot reserved0;
    ZvReservedSlot reserved1;
    /* 2: insert a keyframe at a time and give its index. */
    ZvErr(ZVCALL* InsertKeyframe)(ZvStream stream, int32_t time_mode, const ZvTime* time,
                                  int32_t* out_key_index);
    ZvReservedSlot reserved3;
    ZvReservedSlot reserved4;
    /* 5: set a keyframe's value. */
    ZvErr(ZVCALL* SetKeyframeValue)(ZvStream stream, int32_t key_index, const ZvStreamValue* value);
} ZvKeyframeSuite1;

#endif
