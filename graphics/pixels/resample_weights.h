#pragma once
// The weight lists of the resampler: for each target position of a pass, which
// source pixels it draws on and with what weight.
//
// A pass maps target position i to the source position c = i / scale. When the
// pass enlarges (scale >= 1) the kernel is used as it is; when it shrinks, the
// kernel is stretched by f = 1 / scale, so that every source pixel is covered,
// and its weights are divided by f. The weights are used as they come: a list's
// weights need not add up to 1, and they are not rescaled to do so.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "graphics/pixels/resample_kernels.h"

namespace varnel {

struct WeightEntry {
    std::int32_t sourceIndex;  // already reflected into the source
    float weight;              // never exactly 0
};

struct WeightList {
    std::vector<WeightEntry> entries;  // in ascending order of the unreflected position
};

// Position j of a row (or column) of n pixels reflected into it: the left edge
// mirrors about pixel 0 (-1 reads 1), the right edge repeats the last pixel (n
// reads n - 1). A position that is still outside (possible only with wide
// kernels on tiny sources) is clamped to 0 ... n - 1.
int reflectIndex(int j, int n);

// The weight lists of one pass: one per target position 0 ... count - 1, over a
// source of n pixels with the given scale. A scale of exactly 0 raises
// "Floating point division by zero" (even when count is 0).
std::vector<WeightList> buildWeightLists(int count, int n, float scale, FilterKernel kernel, float support);

// The weight lists of target positions first, first + 1, ... in three flat
// arrays, each list as buildWeightLists gives it: the entries of position
// first + k are index[start[k]] ... index[start[k + 1] - 1], with their weights
// at the same places in weight. The resampler builds them a stretch at a time,
// so that their memory stays bounded whatever the target's length.
struct FlatWeightLists {
    int first = 0;
    std::vector<std::int32_t> start;  // one offset per position, and the end
    std::vector<std::int32_t> index;  // source positions
    std::vector<float> weight;        // their weights

    int count() const { return static_cast<int>(start.size()) - 1; }
};

// The lists of positions first ... first + count - 1, stopping early once they
// hold entryLimit entries or more (but never before the first list; entryLimit
// must leave room for one list within the range of std::int32_t). A scale of
// exactly 0 raises "Floating point division by zero", also for a count of 0.
FlatWeightLists buildFlatWeightLists(int first, int count, std::size_t entryLimit, int n, float scale,
                                     FilterKernel kernel, float support);

// The scale of one pass: target / source for a 1-pixel source, otherwise
// (target - 1) / (source - 1), in single precision. With sizes above 1 the end
// pixels of the target sit on the end pixels of the source.
float resampleScale(int targetSize, int sourceSize);

}  // namespace varnel
