#ifndef ZV_FOOTAGE_SUITE_H
#define ZV_FOOTAGE_SUITE_H
#include "zv_types.h"

#define kZvFootageSuite "ZVGP Footage Suite"
#define kZvFootageSuiteVersion 3

typedef struct ZvFootageSuite3 {
    /* 0: the main footage of a footage item. */
    ZvErr(ZVCALL* GetMainFootage)(ZvItem item, ZvFootage* out_footage);
    ZvReservedSlot reserved1;
    ZvReservedSlot reserved2;
    ZvReservedSlot reserved3;
    /* 4: footage from a file; fails when the host cannot import the file. */
    ZvErr(ZVCALL* NewFootageFromFile)(ZvPluginId id, const char* path, ZvBool8 is_sequence,
                                      ZvCoreHandle options, ZvFootage* out_footage);
    /* 5: add footage to the project as an item in a folder. */
    ZvErr(ZVCALL* AddFootageToProject)(ZvFootage footage, ZvItem folder, ZvItem* out_item);
} ZvFootageSuite3;

#endif
