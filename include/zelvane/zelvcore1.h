/* The host core library, Zelvcore1: plain functions imported by name. */
#ifndef ZELVCORE1_H
#define ZELVCORE1_H
#include "zv_types.h"

#if defined(_WIN32)
#if defined(ZELVCORE_BUILDING)
#define ZVCORE_API ZV_EXTERN_C __declspec(dllexport)
#else
#define ZVCORE_API ZV_EXTERN_C __declspec(dllimport)
#endif
#else
#define ZVCORE_API ZV_EXTERN_C __attribute__((visibility("default")))
#endif

/* Interface identifiers carry the plug-in's number 0x13AB. */
#define kZvInterfaceId 0x13AB0001
#define kZvHandleOwnerId 0x13AB0008
#define kZvPluginNumber 0x13AB
#define kZvCoreUtilVersion 47
#define kZvCoreFileVersion 25

/* File location record: kind 1 is a path. */
typedef struct ZvFileSpec {
    int16_t kind;
    const char* path;
} ZvFileSpec;

#define kZvFileNameSize 260

/* Host commands of BEE_DoCommand. */
enum {
    kZvCmdSetCompSettings = 15,
    kZvCmdSetLayerTime = 27,
    kZvCmdSetTimeStretch = 34
};

/* Command 27: set a layer time. Block: data address and the value 16. */
typedef struct ZvLayerTimeData {
    ZvLayer layer;
    int16_t mode; /* 0 in point, 1 out point, 2 start time */
    int16_t unused;
    int32_t value;
    uint32_t scale;
} ZvLayerTimeData;
typedef struct ZvLayerTimeCommand {
    ZvLayerTimeData* data;
    int32_t size; /* 16 */
} ZvLayerTimeCommand;

/* Command 34: set a layer's time stretch about an instant. Block: data address
 * and the address of a value holding the data size, 28. */
typedef struct ZvTimeStretchData {
    ZvLayer layer;
    int32_t stretch_num;
    uint32_t stretch_den; /* 1000000 */
    int32_t zero1;
    int32_t zero2;
    int32_t time_value; /* the instant that the stretch keeps in place */
    uint32_t time_scale;
} ZvTimeStretchData;
typedef struct ZvTimeStretchCommand {
    ZvTimeStretchData* data;
    int32_t* size; /* holds 28 */
} ZvTimeStretchCommand;

/* Composition settings; the duration stands at byte 32. */
typedef struct ZvCompSettings {
    int32_t width;
    int32_t height;
    ZvRatio pixel_aspect;
    ZvRatio frame_rate;
    int32_t reserved[2];
    ZvTime duration;
    ZvColor background;
} ZvCompSettings;

/* Command 15: set a composition's settings. */
typedef struct ZvCompSettingsCommand {
    ZvCompRef comp;
    ZvCompSettings* settings;
} ZvCompSettingsCommand;

/* Import options of a layered image document: the layer ID at byte 14. */
#define kZvLayeredOptionsLayerOffset 14
/* Import options of a vector still: -1 at byte 40. */
#define kZvVectorOptionsOffset 40

ZVCORE_API ZvErr ZVCALL U_CheckVersions(int32_t interface_id, int32_t version);
ZVCORE_API ZvErr ZVCALL FILE_CheckVersions(int32_t interface_id, int32_t version);

ZVCORE_API ZvErr ZVCALL FILE_New(const ZvFileSpec* spec, int32_t flags, ZvFile* out_file);
ZVCORE_API ZvErr ZVCALL FILE_Dispose(ZvFile file);
ZVCORE_API ZvErr ZVCALL FILE_OpenResFile(int32_t permission, uint8_t* cell, ZvFile file);
ZVCORE_API ZvErr ZVCALL FILE_CloseResFile(ZvFile file);
ZVCORE_API ZvErr ZVCALL FILE_Open(int32_t permission, ZvFile file);
ZVCORE_API ZvErr ZVCALL FILE_Close(ZvFile file);
ZVCORE_API ZvErr ZVCALL FILE_NRead(ZvFile file, int32_t count, void* buffer);
ZVCORE_API ZvErr ZVCALL FILE_InqSize(ZvFile file, int32_t fork, int32_t* out_size);
ZVCORE_API ZvErr ZVCALL FILE_InqName(ZvFile file, int32_t flags, char* out_name /* 260 bytes */);

ZVCORE_API ZvErr ZVCALL U_CopyString(const char* source, int32_t capacity, char* destination);
ZVCORE_API ZvErr ZVCALL U_ConcatString(const char* source, int32_t capacity, char* destination);
ZVCORE_API ZvErr ZVCALL U_SubString(char* destination, int32_t capacity, const char* template_text,
                                    const char* text1, const char* text2);
ZVCORE_API ZvErr ZVCALL U_TruncateString(int32_t length, char* text);
ZVCORE_API int32_t ZVCALL U_stricmp(const char* a, const char* b);
ZVCORE_API char* ZVCALL U_strchr(const char* text, int32_t character);
ZVCORE_API char* ZVCALL U_strrchr(const char* text, int32_t character);
ZVCORE_API void ZVCALL U_ReportFailedVerification(int32_t a, int32_t source_line, int32_t b,
                                                  const char* message);
ZVCORE_API ZvCoreHandle ZVCALL U_AllocateHandle(int32_t owner_id, const char* name, uint32_t size);
ZVCORE_API ZvErr ZVCALL U_FreeHandle(ZvCoreHandle handle);
ZVCORE_API void ZVCALL U_Beep(void);

ZVCORE_API ZvErr ZVCALL T_AddTime(const ZvTime* a, const ZvTime* b, ZvTime* result);
ZVCORE_API ZvErr ZVCALL T_SubTime(const ZvTime* a, const ZvTime* b, ZvTime* result);
ZVCORE_API ZvErr ZVCALL T_CompareTime(const ZvTime* a, const ZvTime* b, int32_t* out_comparison);
ZVCORE_API int32_t ZVCALL M_RoundDouble(double value);

ZVCORE_API ZvErr ZVCALL BEE_DoCommand(int32_t command, void* command_block);
ZVCORE_API ZvErr ZVCALL BEE_GetCompSettings(ZvComp comp, ZvCompSettings* out_settings);
ZVCORE_API ZvErr ZVCALL BEE_GetLayerTime(ZvLayer layer, int32_t selector, ZvTime* out_time,
                                         int32_t reserved);
ZVCORE_API ZvErr ZVCALL BEE_LayerToCompTime(ZvLayer layer, const ZvTime* layer_time,
                                            ZvTime* out_comp_time);
ZVCORE_API ZvErr ZVCALL BEE_GetLayerSource(ZvLayer layer, ZvItem* out_source);
ZVCORE_API ZvErr ZVCALL BEE_CmdSeekItemToTime(ZvItem item, const ZvTime* time);

ZVCORE_API ZvErr ZVCALL PIN_NewSeqSpecMissingPlus(int32_t width, int32_t height,
                                                  const ZvTime* duration, int32_t flags,
                                                  const char* name, ZvFootage* out_footage);
ZVCORE_API ZvErr ZVCALL D_YMp_NewOptionsInfo(ZvCoreHandle* out_options);
ZVCORE_API ZvErr ZVCALL D_RT3p_NewOptionsInfo(int32_t owner_id, ZvCoreHandle* out_options);

#if !defined(_WIN32)
/* The double-byte lead-byte test of the host's ANSI code page, which Windows
 * gives through IsDBCSLeadByte. */
ZVCORE_API int32_t ZVCALL ZV_IsDBCSLeadByte(uint8_t byte);
#endif

#endif
