/*
 * Collects a format text and its list of packing numbers piece by piece in two buffers handed in
 * by the caller. Each successful append leaves both ended by a zero, and a refused one changes
 * neither. The last number can still be raised afterwards.
 */
#include "effects/description_builder.h"

#include <cstring>
#include <limits>

namespace vlm {

DescriptionBuilder::DescriptionBuilder(char* format, int32_t format_capacity, int32_t* packing,
                                       int32_t packing_capacity)
    : format_(format),
      format_capacity_(format_capacity),
      packing_(packing),
      packing_capacity_(packing_capacity) {
    if (format_ && format_capacity_ > 0) format_[0] = '\0';
    if (packing_ && packing_capacity_ > 0) packing_[0] = 0;
}

bool DescriptionBuilder::Append(const char* format_piece, const int32_t* packing_piece,
                                int32_t packing_count) {
    // packing_piece is read only when packing_count is above zero, so it may be null for a piece
    // without numbers.
    if (!format_ || !packing_ || !format_piece || packing_count < 0) return false;
    const size_t piece_length = std::strlen(format_piece);
    // Room for the piece and the terminating zero / terminating 0 entry.
    if (piece_length >= static_cast<size_t>(format_capacity_ - format_length_)) return false;
    // With a capacity of 4 and 2 entries used, one more fits and two are refused, as the closing 0
    // needs the last place.
    if (packing_count >= packing_capacity_ - packing_count_) return false;
    std::memcpy(format_ + format_length_, format_piece, piece_length + 1);
    format_length_ += static_cast<int32_t>(piece_length);
    for (int32_t i = 0; i < packing_count; ++i) packing_[packing_count_ + i] = packing_piece[i];
    packing_count_ += packing_count;
    packing_[packing_count_] = 0;
    return true;
}

bool DescriptionBuilder::WidenLast(int32_t extra) {
    if (!packing_ || packing_count_ == 0 || extra < 0) return false;
    int32_t& last = packing_[packing_count_ - 1];
    // Compared by subtraction, because the sum itself could overflow.
    if (last > std::numeric_limits<int32_t>::max() - extra) return false;
    last += extra;
    return true;
}

void DescriptionBuilder::Finish() {
    if (packing_ && packing_count_ < packing_capacity_) packing_[packing_count_] = 0;
}

}  // namespace vlm
