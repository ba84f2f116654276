// The values the writer puts into a record: one Value per unit of the
// record's format description (a repeated item gives one unit per repeat, an
// array item one unit holding all its elements).
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <variant>
#include <vector>

namespace vljw {

struct Point {
    int32_t x = 0, y = 0;
};
struct Rect {
    int32_t left = 0, top = 0, right = 0, bottom = 0;
};
// H: a text in a handle. Absent gives no handle; present with "" gives a
// handle holding only the zero byte.
struct HText {
    bool present = false;
    std::string text;
};
// M: strings one after another in a handle; an empty list gives no handle.
struct MList {
    std::vector<std::string> strings;
};
// One group of the letter N: two numbers and four lists.
struct Group {
    int32_t first = -1;
    int32_t second = 0;
    std::array<MList, 4> lists;
};
// T: up to four characters.
struct Code {
    std::string chars;
};
// O, W, Y, Z: a slot that the file does not fill.
struct Slot {};

using IntList = std::vector<int64_t>;   // B[n], I[n], L[n], S[n]
using FloatList = std::vector<double>;  // F[n]
using PointList = std::vector<Point>;   // P[n]
using RectList = std::vector<Rect>;     // R[n]
using GroupList = std::vector<Group>;   // N: every group of the item

// int64_t: B, C, I, L, S (written as given; the reader keeps the low bits).
// double: F. std::string: C[n] text.
using Value = std::variant<int64_t, double, std::string, Point, Rect, HText, MList, Code, Slot,
                           IntList, FloatList, PointList, RectList, GroupList>;

// A four-character code as the signed number that an L field holds.
inline int64_t CodeAsNumber(const char (&code)[5]) {
    uint32_t v = 0;
    for (int i = 0; i < 4; ++i) v = (v << 8) | static_cast<uint8_t>(code[i]);
    return static_cast<int32_t>(v);
}

}  // namespace vljw
