#pragma once
// Filtered resampling of 24-bit pictures, on rows of bytes.
//
// resampleRows scales the source to the size the target already has, in two
// separable passes: a horizontal pass from the source into a work picture of the
// target's width and the source's height, then a vertical pass from the work
// picture into the target. The work picture holds clamped, rounded bytes. The
// passes run a part of the target at a time (blocks of rows, stretches of
// columns), with the weight lists of that part only, so that memory follows
// the pixels and not the target's length; every byte is the same.
//
// The arithmetic is fixed to the bit, so that every machine and every compiler
// gives the same bytes:
//  - kernels take and return single precision; the intermediates noted in each
//    kernel are rounded to single precision, everything else is carried in
//    extended precision (long double) (resample_kernels.h);
//  - weights are single precision and are used as they come, without
//    normalisation (resample_weights.h);
//  - each output byte is three single-precision sums (one per byte of a pixel)
//    over the weight list in its order, each step a fused multiply-add rounded
//    once (resample_sums.h);
//  - a sum becomes a byte by clamping to 0..255 and rounding half to even.
// The pieces: resample_kernels, resample_weights, resample_sums (the scalar
// arithmetic), resample_passes.h with resample_plain and resample_avx2 (the two
// ways to run the passes), and resample_rows.cpp, which puts them together;
// x87_precision.h keeps long double at its full precision on every thread.

#include <algorithm>
#include <array>
#include <cstddef>
#include <string>
#include <string_view>

#include "core/error.h"
#include "graphics/pixels/resample_kernels.h"
#include "graphics/pixels/resample_weights.h"
#include "graphics/rows.h"

namespace varnel {

struct FilterEntry {
    const char* displayName;
    FilterKernel kernel;
    float support;  // the kernel is 0 at this distance and beyond
};

inline constexpr std::array<FilterEntry, 7> kFilterTable{{
    {"Box", boxKernel, 0.5f},
    {"Triangle", triangleKernel, 1.0f},
    {"Hermite", hermiteKernel, 1.0f},
    {"Bell", bellKernel, 1.5f},
    {"B-Spline", bSplineKernel, 2.0f},
    {"Lanczos3", lanczos3Kernel, 3.0f},
    {"Mitchell", mitchellKernel, 2.0f},
}};

// The filter of that name, letters compared without regard to case ("hermite"
// finds "Hermite"); nullptr when no filter has it.
constexpr const FilterEntry* findFilter(std::string_view name) {
    const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
    for (const FilterEntry& f : kFilterTable) {
        const std::string_view candidate = f.displayName;
        if (std::equal(candidate.begin(), candidate.end(), name.begin(), name.end(),
                       [&](char a, char b) { return lower(a) == lower(b); }))
            return &f;
    }
    return nullptr;
}

// Work pixels (target width x source height) allowed per pixel of the source
// and the target together, beyond an allowance that is always allowed. A work
// pixel costs about 10 ns (Lanczos3, the costliest filter, on one core of a
// 2020s PC), so this holds a resample to well under a second a megapixel.
inline constexpr double kResampleWorkPerPixel = 64;
inline constexpr double kResampleWorkAllowance = 1 << 24;

// "Resampling W x H pixels to W x H would take too long (...)".
inline Message resampleTooLong(int sw, int sh, int tw, int th) {
    return {VARNEL_TRANSLATE_NOOP("varnel::msg",
                                  "Resampling %1 x %2 pixels to %3 x %4 would take too long (it "
                                  "stretches one side and shrinks the other too far)"),
            {std::to_string(sw), std::to_string(sh), std::to_string(tw), std::to_string(th)}};
}

// Scales 24-bit source rows to the target view's width and height. Strides may
// be negative. Raises "Source bitmap too small" for a source without pixels,
// "Floating point division by zero" for a scale of exactly 0, and
// resampleTooLong() when the work would be out of all proportion to the
// pixels, all before anything is allocated or written. The source is read
// completely before the first target byte is written (it may share memory
// with the target). Besides the source and the target, the resampler holds
// a few tens of megabytes at most (and a single weight list, which for a
// shrink of a very long row may be longer).
void resampleRows(ConstRowsView source, RowsView target, FilterKernel kernel, float support);

namespace detail {
// Which code runs the passes: the best the processor offers, or the plain one
// (so that the tests run both on any machine).
enum class ResampleCode { Best, Plain };
void resampleRows(ConstRowsView source, RowsView target, FilterKernel kernel, float support, ResampleCode code);
// How many weight entries and work picture bytes the resampler holds at once;
// tests make them small to try the parts' seams. 0 restores the defaults.
void setResampleLimits(std::size_t listEntries, std::size_t workBytes);
}  // namespace detail

}  // namespace varnel
