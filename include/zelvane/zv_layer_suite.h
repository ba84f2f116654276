#ifndef ZV_LAYER_SUITE_H
#define ZV_LAYER_SUITE_H
#include "zv_types.h"

#define kZvLayerSuite "ZVGP Layer Suite"
#define kZvLayerSuiteVersion 5

typedef struct ZvLayerSuite5 {
    ZvReservedSlot reserved0;
    ZvReservedSlot reserved1;
    ZvReservedSlot reserved2;
    ZvReservedSlot reserved3;
    /* 4: the layer's source item. */
    ZvErr(ZVCALL* GetLayerSourceItem)(ZvLayer layer, ZvItem* out_item);
    /* 5: the composition that holds the layer. */
    ZvErr(ZVCALL* GetLayerComp)(ZvLayer layer, ZvCompRef* out_ref);
    ZvReservedSlot reserved6;
    ZvReservedSlot reserved7;
    ZvReservedSlot reserved8;
    ZvReservedSlot reserved9;
    /* 10: set (1) or clear (0) a layer flag. */
    ZvErr(ZVCALL* SetLayerFlag)(ZvLayer layer, int32_t flag, ZvBool8 on);
    ZvReservedSlot reserved11;
    ZvReservedSlot reserved12;
    /* 13: a time of the layer (selector 0: its current time). */
    ZvErr(ZVCALL* GetLayerTime)(ZvLayer layer, int32_t selector, ZvTime* out_time);
    ZvReservedSlot reserved14;
    ZvReservedSlot reserved15;
    ZvReservedSlot reserved16;
    ZvReservedSlot reserved17;
    ZvReservedSlot reserved18;
    ZvReservedSlot reserved19;
    ZvReservedSlot reserved20;
    ZvReservedSlot reserved21;
    ZvReservedSlot reserved22;
    /* 23: whether the item can become a layer of the composition. */
    ZvErr(ZVCALL* IsAddLayerValid)(ZvItem item, ZvCompRef ref, ZvBool8* out_valid);
    /* 24: add the item as a layer on top of the composition. */
    ZvErr(ZVCALL* AddLayer)(ZvItem item, ZvCompRef ref, ZvLayer* out_layer);
} ZvLayerSuite5;

#endif
