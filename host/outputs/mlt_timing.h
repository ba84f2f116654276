// Frame arithmetic of the MLT export: which output frames the host gives a
// layer and which source frame it shows there, how many frames melt gives a
// producer and which source frame it shows at a producer frame, and the
// entry in point that makes the two agree.
//
// The host shows at output frame f what lies at the frame's start, f / fps:
// a layer from first to last (in output frames) is on the frames from
// ceil(first) to ceil(last) - 1. There a layer of start s and stretch k is at
// source time x = (f / fps - s) / k; playing forward it shows the source
// frame that starts at or before x, playing backward the one it is leaving,
// the last that starts before x.
//
// melt gives a producer rint(D x fps) frames and a warped one
// rint(D x fps / |speed|), from the source's duration D once, halves to
// even. Its frame j shows the source frame nearest to j x step (halves up),
// step being |speed| x source rate / output rate; reversed, frame j shows
// the one nearest to (length - 1 - j) x step, and a frame that falls past the
// source's last one comes out white. An entry that asks past a producer's
// length is cut and pulls the rest of its track earlier; forward, a producer
// given a longer `length` holds its last frame instead.
#pragma once

#include <cstdint>

#include "state/project_model.h"

namespace zvh {

// The first whole frame that starts at or after `frames` (an instant in
// frames): the host's rule for where a layer begins and ends and for the
// composition's length. Held inside what a frame count can be, 0 for no
// number.
int64_t FrameAtOrAfter(double frames);

// rint(a x b x c) for three ratios (0 where a denominator is 0), halves to even, exact while
// the products fit 64 bits.
int64_t RoundedProduct(const ZvRatio& a, const ZvRatio& b, const ZvRatio& c);

// Where the host takes a layer's source from, frame by frame.
struct HostClock {
    double fps = 25;     // output frames per second
    double start = 0;    // the layer's start time, seconds
    double stretch = 1;  // signed: negative plays backward
    double rate = 25;    // source frames per second
    int64_t frames = 0;  // source frames there are

    bool Reversed() const { return stretch < 0; }
    // The source position at output frame f, in source frames.
    double At(int64_t f) const;
    // The source frame shown at output frame f; outside [0, frames) where the
    // source has nothing.
    int64_t FrameAt(int64_t f) const;
    // The output frames [*begin, *end) narrowed to those where the source has
    // a frame to show.
    void Within(int64_t* begin, int64_t* end) const;
};

// What melt shows from a producer of a file.
struct MeltClip {
    double step = 1;     // source frames per producer frame
    int64_t length = 0;  // producer frames
    bool reversed = false;
    int64_t frames = 0;  // source frames there are

    int64_t FrameAt(int64_t j) const;
    bool White(int64_t j) const { return reversed && FrameAt(j) >= frames; }
};

// The producer frame to start an entry at, so that melt shows at each of its
// `*count` frames (from output frame `begin`) the source frame the host
// shows, or the nearest it can; never a white frame (reversed in slow motion
// the entry may begin *skip frames later instead, or end earlier, where
// melt's frames then fall on the host's). Reversed, never past the
// producer's end (*count is lowered where it holds fewer frames); forward the
// entry may end past it (the producer then needs the length *in + *count).
// False when no frame of the producer can start it.
bool ChooseEntryIn(const HostClock& host, const MeltClip& melt, int64_t begin, int64_t* skip,
                   int64_t* count, int64_t* in);

}  // namespace zvh
