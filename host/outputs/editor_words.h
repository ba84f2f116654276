// The host's numbers in an editor's words, shared by the readable view, the
// report and the timeline picture: where a layer lies on its composition's
// timeline, its timecode at the composition's rate, its speed, its switches
// and a colour as an editor writes it. One place, so that the view and the
// picture never disagree about where a layer is.
#pragma once

#include <cstdint>
#include <string>

#include "state/host_state.h"

namespace zvh {

double SecondsOf(const ZvTime& t);  // 0 for a scale of 0
double RatioOf(const ZvRatio& r, double otherwise);

// The composition's frames per second; 0 when its rate is not a positive
// finite number.
double FramesPerSecond(const Composition& comp);

// Where the host puts a layer in its composition: layer time t lies at
// start + t * stretch, from the in point to the out point (the ends swapped
// for a negative stretch).
struct CompSpan {
    double from = 0;
    double to = 0;
};
CompSpan LayerCompSpan(const Layer& layer);
// A layer's marker on its composition's timeline.
double MarkerCompSeconds(const Layer& layer, const Marker& marker);

// "00:01:00:02" at the composition's rate: the nearest frame, counted at
// the nominal rate (the rate rounded to whole frames). At 29.97 and 59.94
// the drop-frame count ("00:01:00;02": frame numbers 0 and 1, or 0 to 3,
// skipped at every minute but each tenth), with ';' before the frames as
// editors write it. Negative times carry '-'. Empty when fps is not
// positive or the time is beyond a representable frame count.
std::string Timecode(double seconds, double fps);

// "12.000 s", three decimals, never "-0.000 s".
std::string SecondsText(double seconds);

// The speed an editor sets for a layer of this stretch: "50 %", "200 %",
// "33.33 %"; empty for a stretch of 1 or -1 (normal speed) or 0.
std::string SpeedText(const ZvRatio& stretch);
inline bool Reversed(const ZvRatio& stretch) { return stretch.num < 0 && stretch.den != 0; }

// The layer's switches as an editor names them: "video off" (flag 1 clear),
// "sound" (flag 2 set, for a layer whose source can carry sound: no solid),
// "hidden" (flag 0x40, the host's switch for a layer that never shows).
constexpr int32_t kLayerVideo = 1;
constexpr int32_t kLayerSound = 2;
constexpr int32_t kLayerHidden = 0x40;
std::string SwitchesText(const Layer& layer, const Item* source);

// "#0000ff, alpha 1": the colour's red, green and blue as two hex digits
// each (components outside 0 to 1 held at the ends), the alpha as a number.
std::string ColourText(const ZvColor& c);
std::string HexColour(const ZvColor& c);

// The layer's source item, or none when the layer names no item.
const Item* SourceOf(const HostState& s, const Layer& layer);

}  // namespace zvh
