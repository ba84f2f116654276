// What the MLT export tests share: clips whose every frame carries its clip
// and its frame number in big black and white blocks, melt's render of an
// exported file read back frame by frame, and what the host composition
// holds at a frame, worked out from zvhost's JSON document.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "test_media.h"

namespace vlm_mlt {

// A lossless clip (FFV1 in Matroska, grey) of `frames` frames whose frame n
// shows, in a 4 x 4 grid of blocks read row by row, n in the first 11 bits
// and clip (1 to 31) in the last 5; with a tone, a sine of that many hertz
// as its sound.
bool MakeCodedClip(const std::string& path, int clip, int width, int height,
                   const std::string& rate, int frames, const std::string& sar, std::string* error,
                   int tone = 0);

struct Rgb {
    int r = 0, g = 0, b = 0;
};

// What a frame of the render shows inside a box: a coded clip frame, or
// (clip 0) no code, with the colour at the box's centre.
struct Seen {
    int clip = 0;
    int frame = -1;
    Rgb colour;
};

// melt's render of an MLT file as raw RGB, streamed exactly.
class Render {
public:
    // Renders the whole file (or its frames 0 to last); false with melt's
    // output in error. melt under load now and then renders nothing or hangs
    // at start: a render gets a time limit, and one more try.
    bool Run(const std::string& mlt, const std::string& work_dir, int width, int height,
             std::string* error, int last = -1);
    int frames() const { return frames_; }
    // A frame past the render fails the test and reads as no colour (-1)
    // and no clip (-1).
    Rgb At(int frame, int x, int y) const;
    // Reads the code of the box (x, y, width, height) of that frame.
    Seen Read(int frame, double x, double y, double w, double h) const;
    Seen Read(int frame) const { return Read(frame, 0, 0, width_, height_); }

    // The sound of the whole file as 48 kHz mono samples; false with melt's
    // output in error.
    static bool Sound(const std::string& mlt, const std::string& work_dir,
                      std::vector<int16_t>* samples, std::string* error);

private:
    bool Has(int frame) const;  // false, and the test failed, past the render

    std::string pixels_;
    int width_ = 0;
    int height_ = 0;
    int frames_ = 0;
};

// What the host composition shows at a frame f: the top layer whose video is
// on, that lies there (its span holds the frame's start, f / fps) and whose
// source has something to show there. At source time x = (f / fps - start) /
// stretch a layer playing forward shows the source frame that starts at or
// before x, one playing backward the frame it is leaving (the last that
// starts before x); frames are counted at the source's rate as the report
// gives it (the composition's where it gives none).
struct Held {
    const nlohmann::json* layer = nullptr;  // null: the background
    const nlohmann::json* item = nullptr;   // the layer's source item
    double source_seconds = 0;              // footage: x
    int source_frame = -1;                  // footage: the frame shown
    double source_rate = 0;                 // footage: frames per second
};

class Composition {
public:
    explicit Composition(const nlohmann::json& doc);
    double fps() const { return fps_; }
    int frames() const { return frames_; }
    Held At(int frame) const;
    // The layer's first frame and its last plus one, where the host puts it:
    // the frames that start inside it.
    std::pair<int, int> Span(const nlohmann::json& layer) const;
    // Layers by name, top first.
    std::vector<const nlohmann::json*> Named(const std::string& name) const;
    const nlohmann::json& Item(int id) const;
    // The source's rate as the host has it: the report's, for a file found.
    double SourceRate(const nlohmann::json& item) const;

private:
    const nlohmann::json& doc_;
    const nlohmann::json& comp_;
    double fps_ = 0;
    int frames_ = 0;
};

double Seconds(const nlohmann::json& time);
// The amplitude of a tone of that frequency in samples [from, to) at 48 kHz.
double ToneLevel(const std::vector<int16_t>& samples, size_t from, size_t to, double hz);
double RatioValue(const nlohmann::json& ratio);

}  // namespace vlm_mlt

#define VLM_NEED_MELT()                                                                   \
    do {                                                                                  \
        if (!vlm_test::HaveProgram("melt"))                                               \
            GTEST_SKIP() << "melt is not installed (apt-get install melt): the exported " \
                            "timeline cannot be rendered";                                \
    } while (0)
