// Records that both file versions share: the header, the project and video
// settings, a file's data. Each has its format description and a packing
// description derived from its layout.
#pragma once

#include <cstdint>

namespace vlm {

// "HEAD": file code, version, a value, platform.
struct HeaderRec {
    uint32_t file_code;
    int32_t version;
    int32_t third;
    uint32_t platform;
};
extern const char* const kHeaderFormat;  // "TLLT"
extern const int32_t kHeaderPacking[];

// "PTYP": only field 5, the project timebase, is used.
struct ProjectSettingsRec {
    int32_t f1;
    int32_t f2;
    void* f3_null;  // Y
    int32_t f4;
    int32_t timebase;  // field 5
    int32_t f6, f7, f8, f9, f10;
    uint8_t f11;
    int32_t f12;
    int32_t f13;
};
extern const char* const kProjectSettingsFormat;  // "LLYLLLLLLLCLL"
extern const int32_t kProjectSettingsPacking[];

// "PVID": frame width, height and frame rate value are used.
struct VideoSettingsRec {
    int32_t f1;
    void* f2_null;         // Y
    int32_t frame_width;   // field 3
    int32_t frame_height;  // field 4
    int32_t f5;
    int32_t frame_rate;  // field 6
    int32_t f7, f8, f9;
    uint8_t f10;
    int32_t f11, f12;
    int32_t f13[2];  // takes 8 bytes of the record
    int32_t f14[256];
};
extern const char* const kVideoSettingsFormat;  // "LYLLLLLLLCLLLL[256]"
extern const int32_t kVideoSettingsPacking[];

// "FDAT": only the rectangle is used. One field per unit of the description.
struct FileDataRec {
    int32_t rect[4];  // left, top, right, bottom
    int32_t f2, f3, f4, f5, f6, f7;
    int16_t f8, f9, f10, f11;
    uint8_t f12, f13, f14, f15, f16;
    int32_t f17;
    uint8_t f18, f19, f20, f21, f22, f23;
    int32_t f24;
    char f25[32];
    char f26[32];
    char f27[256];  // emptied after the read
};
extern const char* const kFileDataFormat;  // "RL6S4C5LC6LC[32]C[32]C[256]"
extern const int32_t kFileDataPacking[];

// "VNAM", "FNAM": 256 characters; "MNAM": 32.
struct NameRec256 {
    char text[256];
};
struct NameRec32 {
    char text[32];
};
extern const char* const kName256Format;  // "C[256]"
extern const int32_t kName256Packing[];
extern const char* const kName32Format;  // "C[32]"
extern const int32_t kName32Packing[];

// "PJLN", track count sections, "MRKC", "MRKT": one S.
struct CountRec {
    int16_t count;
};
extern const char* const kCountFormat;  // "S"
extern const int32_t kCountPacking[];

// "CLPD": one L.
struct ClipIdRec {
    int32_t clip_id;
};
extern const char* const kClipIdFormat;  // "L"
extern const int32_t kClipIdPacking[];

}  // namespace vlm
