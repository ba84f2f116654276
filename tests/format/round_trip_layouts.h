// The layouts that the writer/reader round trip goes over. To add a record,
// add a line to RoundTripLayouts() in round_trip_layouts.cpp: its name, its
// format description, its packing description and its size. A layout without
// a packing (nullptr) is read with one packed entry per unit.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace format_test {

struct RoundTripLayout {
    const char* name;
    const char* format;
    const int32_t* packing;  // nullptr: every unit at its own width, no gaps
    size_t record_size;      // 0 with a null packing
};

const std::vector<RoundTripLayout>& RoundTripLayouts();

}  // namespace format_test
