/* Basic types of the host boundary. C only: fixed-width integers, one calling
 * convention, opaque handles. Shared by the plug-in and the host it runs in. */
#ifndef ZV_TYPES_H
#define ZV_TYPES_H

#include <stdint.h>

#if defined(_WIN32)
#define ZVCALL __cdecl
#else
#define ZVCALL
#endif

#ifdef __cplusplus
#define ZV_EXTERN_C extern "C"
#else
#define ZV_EXTERN_C
#endif

typedef int32_t ZvErr;
typedef int32_t ZvPluginId;
typedef uint8_t ZvBool8;

/* Error codes of the plug-in; any other value comes from the host. */
enum {
    kZvErrNone = 0,
    kZvErrAlreadyReported = 1,
    kZvErrBadParameter = 3,
    kZvErrOutOfMemory = 4,
    kZvErrMissingSuite = 13,
    kZvEndOfData = -39
};

/* A host time: value / scale seconds. */
typedef struct ZvTime {
    int32_t value;
    uint32_t scale;
} ZvTime;

/* A host ratio: pixel aspect, frame rate, time stretch. */
typedef struct ZvRatio {
    int32_t num;
    uint32_t den;
} ZvRatio;

/* A host colour, each component from 0.0 to 1.0. */
typedef struct ZvColor {
    double alpha;
    double red;
    double green;
    double blue;
} ZvColor;

/* Opaque host handles. */
typedef struct ZvMemHandle_* ZvMemHandle;     /* memory suite block */
typedef struct ZvStringTable_* ZvStringTable; /* registered string table */
typedef struct ZvItem_* ZvItem;               /* project item: folder, footage item, composition item */
typedef struct ZvComp_* ZvComp;               /* composition handle */
typedef struct ZvCompRef_* ZvCompRef;         /* composition reference */
typedef struct ZvFootage_* ZvFootage;         /* footage, before and after it joins the project */
typedef struct ZvLayer_* ZvLayer;
typedef struct ZvStream_* ZvStream;
typedef struct ZvEffectRef_* ZvEffectRef;     /* installed or applied effect */
typedef struct ZvFile_* ZvFile;               /* core library file object */

/* Core library handle: its first field addresses the block. */
typedef struct ZvCoreHandleRec {
    void* block;
} ZvCoreHandleRec;
typedef ZvCoreHandleRec* ZvCoreHandle;

/* A value of a stream: the stream, then the value part. Laid out with 4-byte
 * packing so that on the 32-bit host the components stand at bytes 4, 12, 20. */
#pragma pack(push, 4)
typedef struct ZvStreamValue {
    ZvStream stream;
    union {
        double components[4];        /* x, y, z, w or a parameter's doubles */
        ZvCoreHandle marker;         /* marker streams: the marker handle */
        uint8_t raw[32];
    } value;
} ZvStreamValue;
#pragma pack(pop)

/* Reserved suite slot: never called by the plug-in. */
typedef void (ZVCALL* ZvReservedSlot)(void);

#endif
