#ifndef ZV_STREAM_SUITE_H
#define ZV_STREAM_SUITE_H
#include "zv_types.h"

#define kZvStreamSuite "ZVGP Stream Suite"
#define kZvStreamSuiteVersion 4

/* Layer stream numbers. */
enum {
    kZvStreamPosition = 1,
    kZvStreamScale = 2,
    kZvStreamMarkers = 6
};

typedef struct ZvStreamSuite4 {
    ZvReservedSlot reserved0;
    ZvReservedSlot reserved1;
    /* 2: a stream of a layer. */
    ZvErr(ZVCALL* GetLayerStream)(ZvPluginId id, ZvLayer layer, int32_t stream_number,
                                  ZvStream* out_stream);
    ZvReservedSlot reserved3;
    /* 4: the stream of an applied effect's parameter. */
    ZvErr(ZVCALL* GetEffectStream)(ZvPluginId id, ZvEffectRef effect, int32_t param_index,
                                   ZvStream* out_stream);
    ZvReservedSlot reserved5;
    /* 6: dispose of a stream. */
    ZvErr(ZVCALL* DisposeStream)(ZvStream stream);
    ZvReservedSlot reserved7;
    ZvReservedSlot reserved8;
    ZvReservedSlot reserved9;
    ZvReservedSlot reserved10;
    ZvReservedSlot reserved11;
    /* 12: the stream's value at a time; dispose of it with slot 13. */
    ZvErr(ZVCALL* GetNewStreamValue)(ZvPluginId id, ZvStream stream, int32_t time_mode,
                                     const ZvTime* time, ZvBool8 pre_expression,
                                     ZvStreamValue* out_value);
    /* 13: dispose of a value given by slot 12. */
    ZvErr(ZVCALL* DisposeStreamValue)(ZvStreamValue* value);
    /* 14: set the stream's value. */
    ZvErr(ZVCALL* SetStreamValue)(ZvPluginId id, ZvStream stream, const ZvStreamValue* value);
} ZvStreamSuite4;

#endif
