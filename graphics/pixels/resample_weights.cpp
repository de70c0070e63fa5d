// Weight lists. Every value that decides a weight has a fixed precision:
// the scale, the effective support, the stretch factor, the centre, each kernel
// argument and each weight are floats; the differences and quotients that lead
// to them are taken in long double and rounded to float once. Built with
// -ffp-contract=off, like every file of the resampler that computes.
//
// Long double must have its full precision for this (see x87_precision.h):
// the two public functions set it, then call out-of-line functions that do the
// work, so that the compiler cannot move any of the arithmetic ahead of the
// setting.
#include "graphics/pixels/resample_weights.h"

#include <algorithm>
#include <climits>
#include <cmath>

#include "core/error.h"
#include "graphics/pixels/x87_precision.h"

namespace varnel {

int reflectIndex(int j, int n) {
    long long r = j;
    if (r < 0)
        r = -r;
    else if (r >= n)
        r = 2LL * n - 1 - r;
    // Only wide kernels on sources of one or two pixels land outside here.
    if (r < 0) r = 0;
    if (r > n - 1) r = n - 1;
    return static_cast<int>(r);
}

namespace {

[[gnu::noinline]] float scaleOf(int targetSize, int sourceSize) {
    if (sourceSize == 1) return static_cast<float>(static_cast<long double>(targetSize) / sourceSize);
    return static_cast<float>(static_cast<long double>(targetSize - 1LL) / (sourceSize - 1LL));
}

// How one pass samples the source: the half-width of the window around each
// centre, and whether the kernel is stretched (when shrinking).
struct PassFootprint {
    bool shrinking = false;
    float support = 0;  // the effective support: the kernel's, divided by the scale when shrinking
    float factor = 1;   // the stretch factor 1 / scale when shrinking, else 1

    PassFootprint(float scale, float kernelSupport) : shrinking(scale < 1.0f), support(kernelSupport) {
        if (!shrinking) return;
        // The support is divided by the scale; a scale of 0 stops here.
        if (scale == 0.0f) throw Error(msg::floatDivisionByZero);
        support = kernelSupport / scale;
        factor = 1.0f / scale;
    }

    // The weight of source position j for a sample centred at `centre`.
    float weight(FilterKernel kernel, long double centre, long long j) const {
        const long double distance = centre - static_cast<long double>(j);
        if (!shrinking) return kernel(static_cast<float>(distance));
        const float stretched = static_cast<float>(distance / factor);
        return static_cast<float>(static_cast<long double>(kernel(stretched)) / factor);
    }
};

// Target position i's list: every source position from floor(c - support) to
// ceil(c + support) in order, without those of weight exactly 0. Each entry
// goes to add(source index, weight).
template <typename Add>
void buildList(int i, int n, float scale, const PassFootprint& pass, FilterKernel kernel, Add add) {
    const float centre = static_cast<float>(i) / scale;
    const long double c = centre;
    const long double left = std::floor(c - pass.support);
    const long double right = std::ceil(c + pass.support);
    if (left <= right) {
        const long long first = static_cast<long long>(left), last = static_cast<long long>(right);
        for (long long j = first; j <= last; ++j) {
            const float weight = pass.weight(kernel, c, j);
            if (weight == 0.0f) continue;
            add(reflectIndex(static_cast<int>(std::clamp<long long>(j, INT32_MIN, INT32_MAX)), n), weight);
        }
    }
}

[[gnu::noinline]] std::vector<WeightList> buildLists(int count, int n, float scale, FilterKernel kernel,
                                                     float support) {
    const PassFootprint pass(scale, support);
    // Each list is given room for the entries its window can hold.
    const long double room = std::trunc(2.0L * pass.support + 1.0L);
    std::vector<WeightList> lists;
    lists.reserve(static_cast<std::size_t>(std::max(0, count)));
    for (int i = 0; i < count; ++i) {
        WeightList list;
        if (room > 0 && room < 1e6L) list.entries.reserve(static_cast<std::size_t>(room));
        // The list grows past its room should rounding ever give one more weight.
        buildList(i, n, scale, pass, kernel, [&](int index, float weight) { list.entries.push_back({index, weight}); });
        lists.push_back(std::move(list));
    }
    return lists;
}

[[gnu::noinline]] FlatWeightLists buildFlatLists(int first, int count, std::size_t entryLimit, int n, float scale,
                                                 FilterKernel kernel, float support) {
    const PassFootprint pass(scale, support);
    FlatWeightLists lists;
    lists.first = first;
    lists.start.push_back(0);
    for (int i = first; i < first + count; ++i) {
        // At least one list, however long; then no more once the limit is reached.
        if (i > first && lists.index.size() >= entryLimit) break;
        buildList(i, n, scale, pass, kernel, [&](int index, float weight) {
            lists.index.push_back(index);
            lists.weight.push_back(weight);
        });
        lists.start.push_back(static_cast<std::int32_t>(lists.index.size()));
    }
    return lists;
}

}  // namespace

float resampleScale(int targetSize, int sourceSize) {
    const X87PrecisionScope extended(X87Precision::Extended);
    return scaleOf(targetSize, sourceSize);
}

std::vector<WeightList> buildWeightLists(int count, int n, float scale, FilterKernel kernel, float support) {
    const X87PrecisionScope extended(X87Precision::Extended);
    return buildLists(count, n, scale, kernel, support);
}

FlatWeightLists buildFlatWeightLists(int first, int count, std::size_t entryLimit, int n, float scale,
                                     FilterKernel kernel, float support) {
    const X87PrecisionScope extended(X87Precision::Extended);
    return buildFlatLists(first, count, entryLimit, n, scale, kernel, support);
}

}  // namespace varnel
