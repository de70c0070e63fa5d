// The resampler put together: the scales, the weight lists of each pass, the
// work picture between the passes, and the choice of code that runs them.
#include "graphics/pixels/resample_rows.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>
#include <utility>

#include "core/error.h"
#include "graphics/pixels/resample_passes.h"

namespace varnel {

namespace resampling {

WorkPicture::WorkPicture(int w, int h) : stride(3 * static_cast<std::ptrdiff_t>(w)), width(w), height(h) {
    const std::size_t n = static_cast<std::size_t>(stride) * static_cast<std::size_t>(h);
    bytes.reset(new std::uint8_t[n > 0 ? n : 1]);
}

}  // namespace resampling

namespace {

using namespace resampling;

// How much the resampler holds at once besides the source and the target: the
// weight lists of one stretch of a pass (a little more when a single list is
// longer) and one work picture.
struct Limits {
    std::size_t listEntries = std::size_t(1) << 21;  // 16 MiB of entries
    std::size_t workBytes = std::size_t(1) << 25;    // 32 MiB
};
Limits limits;

// The first and last byte a view's rows occupy.
template <typename View>
std::pair<std::uintptr_t, std::uintptr_t> spanOf(const View& v) {
    const auto first = reinterpret_cast<std::uintptr_t>(v.row(0));
    const auto last = reinterpret_cast<std::uintptr_t>(v.row(v.height - 1));
    return {std::min(first, last), std::max(first, last) + 3 * static_cast<std::uintptr_t>(v.width)};
}

// Target columns whose horizontal lists are the same (the same source pixels
// with the same weights: a stretch by a large factor with the box filter gives
// long runs of them) have the same work column and so the same bytes. When
// most lists repeat, only one column of each run is made, into a picture of
// its own, and copied into the others. False (nothing done) when too few
// lists repeat for that to pay.
std::vector<int> firstColumnsOfRuns(const PassLists& horizontal) {
    const auto sameList = [&](int a, int b) {
        const int n = horizontal.start[a + 1] - horizontal.start[a];
        if (n != horizontal.start[b + 1] - horizontal.start[b]) return false;
        const int* ia = horizontal.index.data() + horizontal.start[a];
        const int* ib = horizontal.index.data() + horizontal.start[b];
        const float* wa = horizontal.weight.data() + horizontal.start[a];
        const float* wb = horizontal.weight.data() + horizontal.start[b];
        return std::equal(ia, ia + n, ib) && std::memcmp(wa, wb, sizeof(float) * static_cast<std::size_t>(n)) == 0;
    };
    std::vector<int> first;
    for (int i = 0; i < horizontal.targetCount(); ++i)
        if (i == 0 || !sameList(first.back(), i)) first.push_back(i);
    return first;
}

// Whether runs of repeated lists pay: most of the columns repeat another.
bool runsPay(std::size_t distinct, int columns) { return distinct * 4 <= static_cast<std::size_t>(columns); }

bool makeRepeatedColumns(ConstRowsView from, RowsView to, const PassLists& horizontal, const PassLists& vertical,
                         const PassCode& passes) {
    const int columns = horizontal.targetCount();
    const std::vector<int> first = firstColumnsOfRuns(horizontal);  // the first column of each run
    const int distinct = static_cast<int>(first.size());
    if (!runsPay(first.size(), columns)) return false;

    FlatWeightLists lists;
    lists.start.push_back(0);
    for (const int i : first) {
        for (int e = horizontal.start[i]; e < horizontal.start[i + 1]; ++e) {
            lists.index.push_back(horizontal.index[e]);
            lists.weight.push_back(horizontal.weight[e]);
        }
        lists.start.push_back(static_cast<std::int32_t>(lists.index.size()));
    }
    const PassLists runs(std::move(lists));
    const WorkPicture work(distinct, from.height);
    passes.horizontal(from, work, runs);
    const WorkPicture made(distinct, to.height);  // the target's rows, one column a run
    passes.vertical(work, RowsView{made.bytes.get(), made.stride, distinct, to.height}, vertical);
    for (int r = 0; r < to.height; ++r) {
        const std::uint8_t* run = made.row(r);
        std::uint8_t* out = to.row(r);
        for (int k = 0, i = 0; k < distinct; ++k) {
            const int end = k + 1 < distinct ? first[static_cast<std::size_t>(k) + 1] : columns;
            for (; i < end; ++i) std::memcpy(out + 3 * static_cast<std::ptrdiff_t>(i), run + 3 * k, 3);
        }
    }
    return true;
}

// The work columns the passes make for a target `tw` wide: one per target
// column, or one per run where the lists repeat (makeRepeatedColumns). The
// lists are made a stretch at a time, as the passes make them. Lists repeat
// alike all along a row (one scale for all), so when the first columns do
// not, none are looked at further: a refusal stays quick.
double workColumns(int sw, int tw, float sx, FilterKernel kernel, float support) {
    constexpr int kFirstColumns = 1 << 16;
    double columns = 0;
    for (int i0 = 0; i0 < tw;) {
        const int count = i0 == 0 ? std::min(tw, kFirstColumns) : tw - i0;
        const PassLists lists(buildFlatWeightLists(i0, count, limits.listEntries, sw, sx, kernel, support));
        const int made = lists.targetCount();
        const std::size_t distinct = firstColumnsOfRuns(lists).size();
        if (!runsPay(distinct, made)) {
            if (i0 == 0) return tw;
            columns += made;
        } else {
            columns += double(distinct);
        }
        i0 += made;
    }
    return columns;
}

}  // namespace

namespace detail {

void setResampleLimits(std::size_t listEntries, std::size_t workBytes) {
    limits = listEntries ? Limits{listEntries, workBytes} : Limits{};
}

void resampleRows(ConstRowsView source, RowsView target, FilterKernel kernel, float support, ResampleCode code) {
    const int tw = std::max(0, target.width), th = std::max(0, target.height);
    const int sw = source.width, sh = source.height;
    if (sw < 1 || sh < 1) throw Error(msg::sourceBitmapTooSmall);
    const float sx = resampleScale(tw, sw);
    const float sy = resampleScale(th, sh);
    // A scale of 0 is refused before anything is allocated or written.
    buildFlatWeightLists(0, 0, 0, sw, sx, kernel, support);
    buildFlatWeightLists(0, 0, 0, sh, sy, kernel, support);
    if (tw == 0 || th == 0) return;

    // Each target byte is a sum over the work picture's column above it, and
    // each work byte one over a source row, so the work is at least the work
    // picture's size: target width x source height. That stays near the
    // pixels' size unless one side is stretched far while the other shrinks
    // far (a tall source to a wide, flat target); such a case is refused
    // rather than left to run for seconds a megapixel, unless its columns
    // mostly repeat (a box stretched far), which are made one a run.
    const double pixels = double(sw) * sh + double(tw) * th;
    const double allowed = kResampleWorkPerPixel * pixels + kResampleWorkAllowance;
    if (double(tw) * sh > allowed && workColumns(sw, tw, sx, kernel, support) * sh > allowed)
        throw Error(resampleTooLong(sw, sh, tw, th));

    // The source is read completely before the first target byte is written
    // (the target is written a part at a time): a source sharing memory with
    // the target is copied first.
    std::unique_ptr<std::uint8_t[]> sourceCopy;
    if (const auto [s0, s1] = spanOf(source); true) {
        const auto [t0, t1] = spanOf(target);
        if (s0 < t1 && t0 < s1) {
            const std::size_t rowBytes = 3 * static_cast<std::size_t>(sw);
            sourceCopy.reset(new std::uint8_t[rowBytes * static_cast<std::size_t>(sh)]);
            for (int y = 0; y < sh; ++y) std::copy_n(source.row(y), rowBytes, sourceCopy.get() + y * rowBytes);
            source = ConstRowsView(sourceCopy.get(), static_cast<std::ptrdiff_t>(rowBytes), sw, sh);
        }
    }

    const PassCode* vector = code == ResampleCode::Best ? vectorPasses() : nullptr;
    const PassCode& passes = vector ? *vector : kPlainPasses;

    // The target is made a block of rows at a time, each block a stretch of
    // columns at a time. A block needs the work picture's rows that its
    // vertical lists name (all of them when shrinking, a few when
    // enlarging); a stretch of columns is as wide as a bounded work picture
    // of those rows allows. So the lists and the work picture stay bounded
    // whatever the target's shape, and each target byte is still the same
    // sums in the same order as over whole passes.
    std::unique_ptr<PassLists> wholeRow;  // the horizontal lists, when one stretch covers the target's width
    for (int r0 = 0; r0 < th;) {
        FlatWeightLists v = buildFlatWeightLists(r0, th - r0, limits.listEntries, sh, sy, kernel, support);
        const int rows = v.count();
        const auto [lo, hi] = std::minmax_element(v.index.begin(), v.index.end());
        const int firstRow = lo == v.index.end() ? 0 : *lo;
        const int workRows = lo == v.index.end() ? 1 : *hi - firstRow + 1;
        for (int& y : v.index) y -= firstRow;
        const PassLists vertical(std::move(v));
        const ConstRowsView from(source.row(firstRow), source.stride, sw, workRows);

        const std::size_t workWidth =
            std::max<std::size_t>(1, limits.workBytes / (3 * static_cast<std::size_t>(workRows)));
        for (int i0 = 0; i0 < tw;) {
            std::unique_ptr<PassLists> stretch;
            const PassLists* horizontal = wholeRow.get();
            if (!horizontal) {
                const int count = static_cast<int>(std::min<std::size_t>(workWidth, std::size_t(tw - i0)));
                stretch = std::make_unique<PassLists>(
                    buildFlatWeightLists(i0, count, limits.listEntries, sw, sx, kernel, support));
                horizontal = stretch.get();
                if (i0 == 0 && horizontal->targetCount() == tw) wholeRow = std::move(stretch);
            }
            const int columns = horizontal->targetCount();
            const RowsView to{target.row(r0) + 3 * static_cast<std::ptrdiff_t>(i0), target.stride, columns, rows};
            if (!makeRepeatedColumns(from, to, *horizontal, vertical, passes)) {
                const WorkPicture work(columns, workRows);
                passes.horizontal(from, work, *horizontal);
                passes.vertical(work, to, vertical);
            }
            i0 += columns;
        }
        r0 += rows;
    }
}

}  // namespace detail

void resampleRows(ConstRowsView source, RowsView target, FilterKernel kernel, float support) {
    detail::resampleRows(source, target, kernel, support, detail::ResampleCode::Best);
}

}  // namespace varnel
