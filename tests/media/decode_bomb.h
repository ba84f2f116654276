// A decode bomb made by hand: a PNG of width x height pixels of 16-bit RGBA,
// all black, whose compressed picture is about a thousandth of its decoded
// size (16000 x 16000 is 2 MB on disk and 2 GB decoded).
#pragma once

#include <string>

namespace vlm_media {

std::string DecodeBombPng(int width, int height);

// A PNG of width x height pixels of 8-bit grey, all black, interlaced and
// every row filtered by its neighbours (the slowest way to decode a picture
// per byte of it): 16000 x 16000 is 3 MB on disk and 256 MB decoded, and
// takes seconds.
std::string SlowDecodePng(int width, int height);

}  // namespace vlm_media
