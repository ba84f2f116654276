// A decode bomb made by hand: a PNG of width x height pixels of 16-bit RGBA,
// all black, whose compressed picture is about a thousandth of its decoded
// size (16000 x 16000 is 2 MB on disk and 2 GB decoded).
#pragma once

#include <string>

namespace vlm_media {

std::string DecodeBombPng(int width, int height);

}  // namespace vlm_media
