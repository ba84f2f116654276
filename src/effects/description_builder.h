// A format description and its packing description written at run time into
// buffers of fixed capacity. Every append is checked against both capacities,
// so a description that would not fit is refused instead of written past its
// buffer, and the running lengths keep appending linear in the total size.
#pragma once

#include <cstdint>

namespace vlm {

class DescriptionBuilder {
public:
    // `format` holds format_capacity bytes, its terminating zero included;
    // `packing` holds packing_capacity entries, its terminating 0 included.
    DescriptionBuilder(char* format, int32_t format_capacity, int32_t* packing,
                       int32_t packing_capacity);

    // Appends a piece of format description and its packing entries; false,
    // with nothing appended, when either would not fit (room for the two
    // terminators is always kept).
    bool Append(const char* format_piece, const int32_t* packing_piece, int32_t packing_count);
    template <int32_t N>
    bool Append(const char* format_piece, const int32_t (&packing_piece)[N]) {
        return Append(format_piece, packing_piece, N);
    }

    // Widens the last packing entry, so that the next unit starts `extra`
    // bytes further on; false when there is no entry or the sum overflows.
    bool WidenLast(int32_t extra);

    // Writes the packing description's terminating 0 (the format description
    // is zero-terminated after every append).
    void Finish();

    const char* format() const { return format_; }
    const int32_t* packing() const { return packing_; }
    int32_t format_length() const { return format_length_; }
    int32_t packing_count() const { return packing_count_; }

private:
    char* format_;
    int32_t format_capacity_;
    int32_t format_length_ = 0;
    int32_t* packing_;
    int32_t packing_capacity_;
    int32_t packing_count_ = 0;
};

}  // namespace vlm
