#ifndef ZV_COMP_SUITE_H
#define ZV_COMP_SUITE_H
#include "zv_types.h"

#define kZvCompSuite "ZVGP Comp Suite"
#define kZvCompSuiteVersion 4

typedef struct ZvCompSuite4 {
    /* 0: the reference of a composition handle. */
    ZvErr(ZVCALL* GetCompReference)(ZvComp comp, ZvCompRef* out_ref);
    /* 1: the item of a composition reference. */
    ZvErr(ZVCALL* GetItemFromComp)(ZvCompRef ref, ZvItem* out_item);
    ZvReservedSlot reserved2;
    /* 3: the background colour. */
    ZvErr(ZVCALL* GetBackgroundColor)(ZvCompRef ref, ZvColor* out_color);
    ZvReservedSlot reserved4;
    ZvReservedSlot reserved5;
    ZvReservedSlot reserved6;
    ZvReservedSlot reserved7;
    ZvReservedSlot reserved8;
    ZvReservedSlot reserved9;
    ZvReservedSlot reserved10;
    /* 11: a new solid layer on top of the composition. */
    ZvErr(ZVCALL* CreateSolidLayer)(const char* name, int32_t width, int32_t height,
                                    const ZvColor* color, ZvComp comp, ZvLayer* out_layer);
    /* 12: a new composition in a folder. */
    ZvErr(ZVCALL* CreateComp)(ZvItem parent_folder, const char* name, int32_t width, int32_t height,
                              const ZvRatio* pixel_aspect, const ZvTime* duration,
                              const ZvRatio* frame_rate, ZvComp* out_comp);
} ZvCompSuite4;

#endif
