#pragma once
// The pixel budget: the largest picture, in pixels, that Varnel decodes, makes,
// converts or shows. Every place that would allocate or write a picture checks
// its size here first and refuses a larger one with "Not enough memory for a
// bitmap of W x H pixels", so that a small file whose header claims a huge
// picture fails at once instead of taking gigabytes and minutes.
//
// The budget is 2^27 = 134,217,728 pixels. It admits every picture a toolbar or
// a camera gives with room to spare (a 36-megapixel photograph, a 10000 x 10000
// or 16384 x 8192 bitmap), while the largest picture it admits still fits
// comfortably in memory in every form the program keeps it: 128 MiB with 8
// bits per pixel, 384 MiB with 24 (also as a bitmap file, far below the
// format's 4 GiB), 512 MiB as the 32-bit picture a window shows.
//
// Toolkit-free: the pixel code, the bitmap code and varnel-fx use it alike.

#include <cstdint>
#include <string>

#include "core/error.h"

namespace varnel {

inline constexpr std::uint64_t kPixelBudget = std::uint64_t(1) << 27;

// True when a picture of width x height pixels is within the budget (negative
// sizes never are; a picture without pixels always is).
constexpr bool fitsPixelBudget(std::int64_t width, std::int64_t height) {
    if (width < 0 || height < 0) return false;
    if (width == 0 || height == 0) return true;
    return static_cast<std::uint64_t>(width) <= kPixelBudget / static_cast<std::uint64_t>(height);
}

// "Not enough memory for a bitmap of W x H pixels": the text for a picture
// beyond the budget or one whose memory cannot be had.
inline Message notEnoughMemoryFor(std::int64_t width, std::int64_t height) {
    return {VARNEL_TRANSLATE_NOOP("varnel::msg", "Not enough memory for a bitmap of %1 x %2 pixels"),
            {std::to_string(width), std::to_string(height)}};
}

// "Invalid bitmap size W x H": the text for a size asked with a negative
// width or height.
inline Message invalidBitmapSize(std::int64_t width, std::int64_t height) {
    return {VARNEL_TRANSLATE_NOOP("varnel::msg", "Invalid bitmap size %1 x %2"),
            {std::to_string(width), std::to_string(height)}};
}

// The largest picture file the budget admits, with room to spare: every pixel
// in 32 bits (the widest bitmap layout; a JPEG file is smaller) plus a
// megabyte of headers, palette and markers. Standard input, whose size is not
// known in advance, is read up to this size and refused beyond it.
inline constexpr std::uint64_t kLargestPictureFile = kPixelBudget * 4 + (std::uint64_t(1) << 20);

// Raises that error for a picture beyond the budget.
inline void checkPixelBudget(std::int64_t width, std::int64_t height) {
    if (!fitsPixelBudget(width, height)) throw Error(notEnoughMemoryFor(width, height));
}

}  // namespace varnel
