#ifndef ZV_EFFECT_SUITE_H
#define ZV_EFFECT_SUITE_H
#include "zv_types.h"

#define kZvEffectSuite "ZVGP Effect Suite"
#define kZvEffectSuiteVersion 1

#define kZvMatchNameSize 48

typedef struct ZvEffectSuite1 {
    ZvReservedSlot reserved0;
    ZvReservedSlot reserved1;
    ZvReservedSlot reserved2;
    /* 3: the host type of an applied effect's parameter. */
    ZvErr(ZVCALL* GetParamType)(ZvPluginId id, ZvEffectRef effect, int32_t param_index,
                                int32_t* out_type, void* reserved);
    ZvReservedSlot reserved4;
    ZvReservedSlot reserved5;
    ZvReservedSlot reserved6;
    ZvReservedSlot reserved7;
    /* 8: dispose of an applied effect's reference (the effect stays on its layer). */
    ZvErr(ZVCALL* DisposeEffect)(ZvEffectRef effect);
    /* 9: apply an installed effect to a layer. */
    ZvErr(ZVCALL* ApplyEffect)(ZvPluginId id, ZvLayer layer, ZvEffectRef installed,
                               ZvEffectRef* out_applied);
    ZvReservedSlot reserved10;
    /* 11: the number of installed effects. */
    ZvErr(ZVCALL* GetNumInstalledEffects)(int32_t* out_count);
    /* 12: the installed effect after previous (null: the first). */
    ZvErr(ZVCALL* GetNextInstalledEffect)(ZvEffectRef previous, ZvEffectRef* out_next);
    ZvReservedSlot reserved13;
    /* 14: an installed effect's match name, into a buffer of kZvMatchNameSize bytes. */
    ZvErr(ZVCALL* GetEffectMatchName)(ZvEffectRef installed, char* out_name);
} ZvEffectSuite1;

#endif
