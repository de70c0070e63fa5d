#pragma once
// Filtered resampling of 24-bit pictures, on rows of bytes.
//
// ResampleRows scales the source to the size the target already has, in two
// separable passes: a horizontal pass from the source into a work picture of the
// target's width and the source's height, then a vertical pass from the work
// picture into the target. The work picture holds clamped, rounded bytes.
//
// The arithmetic is fixed to the bit so that every machine gives the same bytes:
//  - kernels take and return single precision; the intermediates noted in each
//    kernel are rounded to single precision, everything else is carried in
//    extended precision (long double);
//  - weights are single precision and are used as they come (no normalisation);
//  - each output byte is three single-precision sums (one per byte of a pixel)
//    over the weight list in its order, rounded after every multiply-add;
//  - a sum becomes a byte by clamping to 0..255 and rounding half to even.

#include <algorithm>
#include <array>
#include <cstdint>
#include <string_view>
#include <vector>

#include "graphics/rows.h"

namespace varnel {

// A kernel: weight at a distance x (in source pixels) from the sample centre.
using FilterKernel = float (*)(float x);

float BoxKernel(float x);
float TriangleKernel(float x);
float HermiteKernel(float x);
float BellKernel(float x);
float BSplineKernel(float x);
float Lanczos3Kernel(float x);
float MitchellKernel(float x);
// sin(pi x) / (pi x), 1 at 0; pi x is rounded to single precision first.
long double NormalizedSinc(float x);

struct FilterEntry {
    const char* DisplayName;
    FilterKernel Kernel;
    float Support;  // the kernel is 0 at this distance and beyond
};

inline constexpr std::array<FilterEntry, 7> FilterTable{{
    {"Box", BoxKernel, 0.5f},
    {"Triangle", TriangleKernel, 1.0f},
    {"Hermite", HermiteKernel, 1.0f},
    {"Bell", BellKernel, 1.5f},
    {"B-Spline", BSplineKernel, 2.0f},
    {"Lanczos3", Lanczos3Kernel, 3.0f},
    {"Mitchell", MitchellKernel, 2.0f},
}};

// The filter of that name, letters compared without regard to case ("hermite"
// finds "Hermite"); nullptr when no filter has it.
constexpr const FilterEntry* findFilter(std::string_view name) {
    const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
    for (const FilterEntry& f : FilterTable) {
        const std::string_view candidate = f.DisplayName;
        if (std::equal(candidate.begin(), candidate.end(), name.begin(), name.end(),
                       [&](char a, char b) { return lower(a) == lower(b); }))
            return &f;
    }
    return nullptr;
}

struct WeightEntry {
    std::int32_t SourceIndex;  // already reflected into the source
    float Weight;              // never exactly 0
};

struct WeightList {
    std::int32_t Count = 0;
    std::vector<WeightEntry> Entries;  // Count entries, in ascending order of the unreflected position
};

// Position j of a row (or column) of n pixels reflected into it: the left edge
// mirrors about pixel 0 (-1 reads 1), the right edge repeats the last pixel (n
// reads n - 1). A position that is still outside (possible only with wide
// kernels on tiny sources) is clamped to 0 ... n - 1.
int ReflectIndex(int j, int n);

// The weight lists of one pass: one per target position 0 ... count - 1, over a
// source of n pixels with the given scale. A scale of exactly 0 raises
// "Floating point division by zero" (even when count is 0).
std::vector<WeightList> BuildWeightLists(int count, int n, float scale, FilterKernel kernel, float support);

// The scale of one pass: target / source for a 1-pixel source, otherwise
// (target - 1) / (source - 1), in single precision.
float ResampleScale(int targetSize, int sourceSize);

// Scales 24-bit source rows to the target view's width and height. Strides may
// be negative. Raises "Source bitmap too small" for a source without pixels and
// "Floating point division by zero" for a scale of exactly 0, both before the
// first target byte is written. The source is read completely before the first
// target byte is written.
void ResampleRows(ConstRowsView source, RowsView target, FilterKernel kernel, float support);

namespace detail {
// Which code runs the passes: the best the processor offers, or the plain one.
enum class ResampleCode { Best, Plain };
void ResampleRows(ConstRowsView source, RowsView target, FilterKernel kernel, float support, ResampleCode code);
}  // namespace detail

}  // namespace varnel
