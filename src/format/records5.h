// The records of version-5 project files: the file record ("FILE"), the
// project item record ("PRJL"), the track clip record (a track's sections),
// the clip record ("CLIP") and the timeline record ("PFC0"). Each is a plain
// structure with one field per unit of its format description, in order; the
// packing descriptions are derived from these layouts (records5.cpp), so they
// hold on 32-bit and 64-bit builds alike.
//
// Member names that the shared importer logic (model/importer_slots.h) reads
// are the same in every version's records; the version-6 records use them too.
#pragma once

#include <cstdint>

#include "zelvane/zv_types.h"
#include "format/record_links.h"

namespace vlm {

// "FILE": "SB[16]LC[1]C[1]CLIZC[32]".
struct FileRec5 {
    int16_t file_id;                   // 1: the key of the file map
    alignas(4) uint8_t type_data[16];  // 2: colour of a matte, layer ID of a layered image
    uint32_t file_type;                // 3: four-character code
    char cleared_a[1];                 // 4: cleared after reading
    char cleared_b[1];                 // 5: cleared after reading
    uint8_t sequence;                  // 6: not 0 for an image sequence
    int32_t colour_limit;              // 7: a matte's colour counts only when this is 16 or less
    int32_t kind;                      // 8: 1, 2, 3 or 4
    void* z_null;                      // 9
    char title[32];                    // 10
};

// "PRJL": "LLS3MCCPWOHRC[256]C[256]C[256]C[256]R[16]S[16]S2L[3]".
struct ProjRec5 {
    int32_t f1;
    int32_t clip_id;      // 2: 0 for a folder
    int16_t folder_mark;  // 3: a folder when 1 or more (and clip_id is 0)
    int16_t f4;
    int16_t f5;
    ZvMemHandle strings;  // 6: string list, disposed of with the item
    uint8_t f7;
    uint8_t f8;
    int32_t point[2];           // 9
    FolderItems* folder_items;  // 10: the folder's children
    void* o_null;               // 11
    ZvMemHandle name;           // 12: the item's name
    int32_t rect[4];            // 13
    char text14[256];
    char text15[256];
    char text16[256];
    char text17[256];
    int32_t rects[16][4];  // 18
    int16_t shorts[16];    // 19
    int16_t f20;
    int16_t f21;
    int32_t longs[3];  // 22
};

// What an item keeps of its "PRJL" record once read: fields 1 to 12, laid
// out as in the record (the same offsets), which are all the import uses. The
// texts, rectangles and numbers after them are read (they must be passed
// over) into a record of the whole layout that is not kept: they take more
// than twice the bytes of the item's text in the file.
struct ProjHead5 {
    int32_t f1;
    int32_t clip_id;
    int16_t folder_mark;
    int16_t f4;
    int16_t f5;
    ZvMemHandle strings;
    uint8_t f7;
    uint8_t f8;
    int32_t point[2];
    FolderItems* folder_items;
    void* o_null;
    ZvMemHandle name;
};

// A track's section: "LSL2WWL2S5P[4]C8C3S3LP3WWOOLWLS2C3W".
struct TrackRec5 {
    int32_t clip_id;  // 1
    int16_t f2;
    int32_t start;  // 3: on the timeline, project timebase
    int32_t end;    // 4
    void* w5;
    void* w6;
    int32_t f7, f8;
    int16_t f9, f10, f11, f12, f13;
    int32_t points14[4][2];
    uint8_t f15, f16, f17, f18, f19, f20, f21, f22;
    uint8_t f23, f24, f25;
    int16_t f26, f27, f28;
    int32_t f29;
    int32_t p30[2], p31[2], p32[2];
    void* w33;
    void* w34;
    void* o35;  // the video filter list in version 6; null here
    void* o36;
    int32_t f37;
    void* w38;
    int32_t f39;
    int16_t f40, f41;
    uint8_t f42, f43, f44;
    void* w45;
};

// "CLIP": "LLLL2LSS5FL[12]L5L2CC[14]LC[32]LSWWL".
// The head of a track clip record that the import keeps: fields 1 to 4, at
// the same offsets (the rest is read and passed over). Made from a whole
// record by KeepTrack.
struct TrackHead5 {
    int32_t clip_id;
    int16_t f2;
    int32_t start;
    int32_t end;
};

inline void KeepTrack(const TrackRec5& whole, TrackHead5* kept) {
    kept->clip_id = whole.clip_id;
    kept->f2 = whole.f2;
    kept->start = whole.start;
    kept->end = whole.end;
}

struct ClipRec5 {
    int32_t f1;
    int32_t range_a;  // 2, 3: both 0 when the clip has no source range of its own
    int32_t range_b;
    int32_t f4, f5;
    int32_t clip_id;  // 6: the key of the clip map
    int16_t file_id;  // 7
    int16_t f8, f9;
    int16_t direction;  // 10: its low byte
    int16_t f11, f12;
    float rate;          // 13: percent
    int32_t points[12];  // 14: in, out, numbered markers 0 to 9 (-1 unset)
    int32_t f15, f16;
    int32_t duration;      // 17: -1 when the footage has none
    int32_t time_scale;    // 18
    int32_t out_adjust;    // 19: added to the computed source out
    int32_t layer_test;    // 20: kind-3 files become layers when 0
    int32_t footage_test;  // 21: kind-3 files give footage type 4 when not 0
    uint8_t aspect_lock;   // 22
    char text23[14];
    int32_t f24;
    char title[32];  // 25
    int32_t f26;
    int16_t marker_count;         // 27: further clip markers
    ClipMarkerList* marker_list;  // 28: attached by AddMoreMarkersToClip
    void* w29;
    int32_t f30;
};

// "PFC0", version 5: "L3L[10]L7S5C6S7C4IS6B[6]B[8]". Only the ten numbered
// timeline markers are used.
// What the import keeps of a clip record: the fields it reads, by the same
// names (the rest is read and passed over). Made from a whole record by
// KeepClip.
struct ClipKeep5 {
    int32_t range_a;
    int32_t range_b;
    int32_t clip_id;
    int16_t file_id;
    int16_t direction;
    int16_t marker_count;
    uint8_t aspect_lock;
    float rate;
    int32_t points[12];
    int32_t duration;
    int32_t time_scale;
    int32_t out_adjust;
    int32_t layer_test;
    int32_t footage_test;
    char title[32];
    ClipMarkerList* marker_list;
};

inline void KeepClip(const ClipRec5& whole, ClipKeep5* kept) {
    kept->range_a = whole.range_a;
    kept->range_b = whole.range_b;
    kept->clip_id = whole.clip_id;
    kept->file_id = whole.file_id;
    kept->direction = whole.direction;
    kept->marker_count = whole.marker_count;
    kept->aspect_lock = whole.aspect_lock;
    kept->rate = whole.rate;
    for (int i = 0; i < 12; ++i) kept->points[i] = whole.points[i];
    kept->duration = whole.duration;
    kept->time_scale = whole.time_scale;
    kept->out_adjust = whole.out_adjust;
    kept->layer_test = whole.layer_test;
    kept->footage_test = whole.footage_test;
    for (int i = 0; i < 32; ++i) kept->title[i] = whole.title[i];
    kept->marker_list = whole.marker_list;
}

struct TimelineRec5 {
    int32_t f1, f2, f3;
    int32_t markers[10];  // 4: -1 unset
    int32_t l5, l6, l7, l8, l9, l10, l11;
    int16_t s12, s13, s14, s15, s16;
    uint8_t c17, c18, c19, c20, c21, c22;
    int16_t s23, s24, s25, s26, s27, s28, s29;
    uint8_t c30, c31, c32, c33;
    int32_t i34;
    int16_t s35, s36, s37, s38, s39, s40;
    uint8_t b41[6];
    uint8_t b42[8];
};

extern const char* const kFileRec5Format;
extern const int32_t kFileRec5Packing[];
extern const char* const kProjRec5Format;
extern const int32_t kProjRec5Packing[];
extern const char* const kTrackRec5Format;
extern const int32_t kTrackRec5Packing[];
extern const char* const kClipRec5Format;
extern const int32_t kClipRec5Packing[];
extern const char* const kTimelineRec5Format;
extern const int32_t kTimelineRec5Packing[];

}  // namespace vlm
