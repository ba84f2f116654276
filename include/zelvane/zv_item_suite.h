#ifndef ZV_ITEM_SUITE_H
#define ZV_ITEM_SUITE_H
#include "zv_types.h"

#define kZvItemSuite "ZVGP Item Suite"
#define kZvItemSuiteVersion 3

/* Item types given by slot 4. */
enum {
    kZvItemTypeFolder = 1,
    kZvItemTypeComp = 2,
    kZvItemTypeSolid = 3,
    kZvItemTypeFootage = 4
};

/* The Item suite takes items; a composition handle stands for its own item. */
typedef struct ZvItemSuite3 {
    ZvReservedSlot reserved0;
    ZvReservedSlot reserved1;
    ZvReservedSlot reserved2;
    /* 3: the last call of an import on its composition. */
    ZvErr(ZVCALL* FinishImport)(ZvComp comp, int32_t a, int32_t b);
    /* 4: the item's type. */
    ZvErr(ZVCALL* GetItemType)(ZvItem item, int16_t* out_type);
    ZvReservedSlot reserved5;
    ZvReservedSlot reserved6;
    ZvReservedSlot reserved7;
    /* 8: the item's flags; bit 0 marks footage whose duration may grow. */
    ZvErr(ZVCALL* GetItemFlags)(ZvItem item, int32_t* out_flags);
    ZvReservedSlot reserved9;
    ZvReservedSlot reserved10;
    /* 11: the item's duration. */
    ZvErr(ZVCALL* GetItemDuration)(ZvItem item, ZvTime* out_duration);
    ZvReservedSlot reserved12;
    /* 13: the item's frame size in pixels. */
    ZvErr(ZVCALL* GetItemDimensions)(ZvItem item, int32_t* out_width, int32_t* out_height);
    /* 14: the item's pixel aspect ratio. */
    ZvErr(ZVCALL* GetItemPixelAspect)(ZvItem item, ZvRatio* out_ratio);
    ZvReservedSlot reserved15;
    ZvReservedSlot reserved16;
    /* 17: a new folder. */
    ZvErr(ZVCALL* CreateFolder)(const char* name, ZvItem parent_folder, ZvItem* out_folder);
} ZvItemSuite3;

#endif
