// The records of version-6 project files (header version 7): longer file,
// project item, track clip and clip records than version 5, the clip's times
// two fields further on, and the track clip's video filter list in field 35.
// One field per unit of each format description, in order.
#pragma once

#include <cstdint>

#include "format/record_links.h"
#include "zelvane/zv_types.h"

namespace vlm {

// "FILE": "SB[16]LC[1]C[1]CLIZC[32]L".
struct FileRec6 {
    int16_t file_id;                   // 1
    alignas(4) uint8_t type_data[16];  // 2: colour matte RGBA in 1-4, layer ID in 9-12
    uint32_t file_type;                // 3: a four-character code written as a signed number
    char cleared_a[1];                 // 4: cleared after reading
    char cleared_b[1];                 // 5: cleared after reading
    uint8_t sequence;                  // 6
    int32_t colour_limit;              // 7: a matte's colour counts when this is 16 or less
    int32_t kind;                      // 8: 1 to 4
    void* f9_null;                     // 9: Z
    char title[32];                    // 10
    int32_t f11;                       // 11
};
extern const char* const kFileRec6Format;
extern const int32_t kFileRec6Packing[];

// "PRJL": "LLS3MCCPWOHRC[256]C[256]C[256]C[256]R[16]S[16]S2LSCC[256]".
struct ProjRec6 {
    int32_t f1;                                   // 1
    int32_t clip_id;                              // 2: 0 for a folder
    int16_t folder_mark;                          // 3
    int16_t f4, f5;                               // 4, 5
    ZvMemHandle strings;                          // 6: M, disposed of with the item
    uint8_t f7, f8;                               // 7, 8
    int32_t f9[2];                                // 9: P
    FolderItems* folder_items;                    // 10: W, a folder's items
    void* f11_null;                               // 11: O
    ZvMemHandle name;                             // 12: H, the item's name
    int32_t f13[4];                               // 13: R
    char f14[256], f15[256], f16[256], f17[256];  // 14 to 17
    int32_t f18[64];                              // 18: R[16]
    int16_t f19[16];                              // 19: S[16]
    int16_t f20, f21;                             // 20, 21
    int32_t f22;                                  // 22
    int16_t f23;                                  // 23
    uint8_t f24;                                  // 24
    char f25[256];                                // 25
};
// What an item keeps of its record once read: fields 1 to 12 at their
// offsets in the record (see ProjHead5); the rest is read and not kept.
struct ProjHead6 {
    int32_t f1;
    int32_t clip_id;
    int16_t folder_mark;
    int16_t f4, f5;
    ZvMemHandle strings;
    uint8_t f7, f8;
    int32_t f9[2];
    FolderItems* folder_items;
    void* f11_null;
    ZvMemHandle name;
};
extern const char* const kProjRec6Format;
extern const int32_t kProjRec6Packing[];

// A track's clip section: "LSL2WWL2S5P[4]C8C3S3LP3WWOOLWLS2C3WSC3L2".
struct TrackRec6 {
    int32_t clip_id;                                 // 1
    int16_t f2;                                      // 2
    int32_t start;                                   // 3: timeline start, project timebase
    int32_t end;                                     // 4: timeline end, project timebase
    void* f5_null;                                   // 5: W
    void* f6_null;                                   // 6: W
    int32_t f7, f8;                                  // 7, 8
    int16_t f9, f10, f11, f12, f13;                  // 9 to 13
    int32_t f14[8];                                  // 14: P[4]
    uint8_t f15, f16, f17, f18, f19, f20, f21, f22;  // 15 to 22
    uint8_t f23, f24, f25;                           // 23 to 25
    int16_t f26, f27, f28;                           // 26 to 28
    int32_t f29;                                     // 29
    int32_t f30[2], f31[2], f32[2];                  // 30 to 32: P
    void* f33_null;                                  // 33: W
    void* f34_null;                                  // 34: W
    VideoFilterList* video_filters;                  // 35: O, attached after the read
    void* f36_null;                                  // 36: O
    int32_t f37;                                     // 37
    void* f38_null;                                  // 38: W
    int32_t f39;                                     // 39
    int16_t f40, f41;                                // 40, 41
    uint8_t f42, f43, f44;                           // 42 to 44
    void* f45_null;                                  // 45: W
    int16_t f46;                                     // 46
    uint8_t f47, f48, f49;                           // 47 to 49
    int32_t f50, f51;                                // 50, 51
};
// What a track clip keeps of its record once read: the clip ID, the times on
// the timeline and the video filter list, all that the import and the effects
// read of it (the effects through this layout). The other 47 fields are read
// and passed over: a track clip in memory takes 24 bytes (16 in a 32-bit
// build) instead of the 160 of its first 35 fields. Made from a whole record
// by KeepTrack.
struct TrackKeep6 {
    int32_t clip_id;
    int32_t start;
    int32_t end;
    VideoFilterList* video_filters;
};

inline void KeepTrack(const TrackRec6& whole, TrackKeep6* kept) {
    kept->clip_id = whole.clip_id;
    kept->start = whole.start;
    kept->end = whole.end;
    kept->video_filters = whole.video_filters;
}
extern const char* const kTrackRec6Format;
extern const int32_t kTrackRec6Packing[];

// "CLIP": "LLLL2LSS5FL[12]L5L4CC[14]LC[32]LSWWL".
struct ClipRec6 {
    int32_t f1;                   // 1
    int32_t range_a;              // 2: with 3, both 0 when the clip has no source range
    int32_t range_b;              // 3
    int32_t f4, f5;               // 4, 5
    int32_t clip_id;              // 6
    int16_t file_id;              // 7
    int16_t f8, f9;               // 8, 9
    int16_t direction;            // 10: its low byte
    int16_t f11, f12;             // 11, 12
    float rate;                   // 13: percent
    int32_t points[12];           // 14: in, out, numbered markers 0 to 9 (-1 unset)
    int32_t f15, f16, f17, f18;   // 15 to 18
    int32_t duration;             // 19: -1 when the footage has none
    int32_t time_scale;           // 20
    int32_t out_adjust;           // 21: added to the computed source out
    int32_t layer_test;           // 22: kind 3 files become layers when 0
    int32_t footage_test;         // 23: kind 3 files are footage type 4 when not 0
    uint8_t aspect_lock;          // 24
    char f25[14];                 // 25
    int32_t f26;                  // 26
    char title[32];               // 27
    int32_t f28;                  // 28
    int16_t marker_count;         // 29
    ClipMarkerList* marker_list;  // 30: W, attached by slot 2
    void* f31_null;               // 31: W
    int32_t f32;                  // 32
};
// What the import keeps of a clip record: the fields it reads, by the same
// names (the rest is read and passed over). The effects read the rate, the
// time scale and the duration through the record's layout, so those three
// stand at the record's offsets (checked in records6.cpp); the others fill
// the room around them. Made from a whole record by KeepClip.
struct ClipKeep6 {
    char title[32];               // 0
    int32_t range_a;              // 32
    float rate;                   // 36: as in ClipRec6
    int32_t points[12];           // 40
    int32_t range_b;              // 88
    int32_t out_adjust;           // 92
    int32_t layer_test;           // 96
    int32_t footage_test;         // 100
    int32_t duration;             // 104: as in ClipRec6
    int32_t time_scale;           // 108: as in ClipRec6
    int32_t clip_id;              // 112
    int16_t file_id;              // 116
    int16_t direction;            // 118
    int16_t marker_count;         // 120
    uint8_t aspect_lock;          // 122
    ClipMarkerList* marker_list;  // 124 or 128
};

inline void KeepClip(const ClipRec6& whole, ClipKeep6* kept) {
    for (int i = 0; i < 32; ++i) kept->title[i] = whole.title[i];
    kept->range_a = whole.range_a;
    kept->rate = whole.rate;
    for (int i = 0; i < 12; ++i) kept->points[i] = whole.points[i];
    kept->range_b = whole.range_b;
    kept->out_adjust = whole.out_adjust;
    kept->layer_test = whole.layer_test;
    kept->footage_test = whole.footage_test;
    kept->duration = whole.duration;
    kept->time_scale = whole.time_scale;
    kept->clip_id = whole.clip_id;
    kept->file_id = whole.file_id;
    kept->direction = whole.direction;
    kept->marker_count = whole.marker_count;
    kept->aspect_lock = whole.aspect_lock;
    kept->marker_list = whole.marker_list;
}
extern const char* const kClipRec6Format;
extern const int32_t kClipRec6Packing[];

// One timeline marker entry: the letter N's group and the "TMLM" record
// "LLMMMM": a time (-1 unset), a value not used, and four text handles.
struct TimelineMarkerEntry6 {
    int32_t time;
    int32_t f2;
    ZvMemHandle text1, text2, text3, text4;
};
extern const char* const kTimelineMarkerEntry6Format;  // "LLMMMM"
extern const int32_t kTimelineMarkerEntry6Packing[];

// "PFC0": "L3N[10]L7S5C6S7C4IS6B[6]B[8]"; only the ten entries are used.
struct TimelineRec6 {
    int32_t f1, f2, f3;
    TimelineMarkerEntry6 markers[10];  // 4
    int32_t f5, f6, f7, f8, f9, f10, f11;
    int16_t f12, f13, f14, f15, f16;
    uint8_t f17, f18, f19, f20, f21, f22;
    int16_t f23, f24, f25, f26, f27, f28, f29;
    uint8_t f30, f31, f32, f33;
    int32_t f34;
    int16_t f35, f36, f37, f38, f39, f40;
    uint8_t f41[6];
    uint8_t f42[8];
};
extern const char* const kTimelineRec6Format;
extern const int32_t kTimelineRec6Packing[];

}  // namespace vlm
