// The resampler put together: the scales, the weight lists of each pass, the
// work picture between the passes, and the choice of code that runs them.
#include "graphics/pixels/resample_rows.h"

#include <algorithm>

#include "core/error.h"
#include "graphics/pixels/resample_passes.h"

namespace varnel {

namespace resampling {

PassLists::PassLists(const std::vector<WeightList>& lists) {
    start.reserve(lists.size() + 1);
    start.push_back(0);
    for (const WeightList& list : lists) {
        for (int e = 0; e < list.Count; ++e) {
            index.push_back(list.Entries[static_cast<std::size_t>(e)].SourceIndex);
            weight.push_back(list.Entries[static_cast<std::size_t>(e)].Weight);
        }
        start.push_back(static_cast<int>(index.size()));
    }
}

WorkPicture::WorkPicture(int w, int h) : stride(3 * static_cast<std::ptrdiff_t>(w)), width(w), height(h) {
    const std::size_t n = static_cast<std::size_t>(stride) * static_cast<std::size_t>(h);
    bytes.reset(new std::uint8_t[n > 0 ? n : 1]);
}

}  // namespace resampling

namespace detail {

void ResampleRows(ConstRowsView source, RowsView target, FilterKernel kernel, float support, ResampleCode code) {
    using namespace resampling;
    const int tw = std::max(0, target.width), th = std::max(0, target.height);
    const int sw = source.width, sh = source.height;
    if (sw < 1 || sh < 1) throw Error(msg::sourceBitmapTooSmall);
    const float sx = ResampleScale(tw, sw);
    const float sy = ResampleScale(th, sh);

    const PassCode* vector = code == ResampleCode::Best ? VectorPasses() : nullptr;
    const PassCode& passes = vector ? *vector : kPlainPasses;

    // Each pass's lists live only for that pass. The vertical lists are built
    // before the first target byte is written, so that a scale of 0 in height
    // leaves the target as it was.
    WorkPicture work(tw, sh);
    {
        const PassLists lists(BuildWeightLists(tw, sw, sx, kernel, support));
        if (tw > 0) passes.horizontal(source, work, lists);
    }
    const PassLists lists(BuildWeightLists(th, sh, sy, kernel, support));
    if (tw == 0 || th == 0) return;
    passes.vertical(work, target, lists);
}

}  // namespace detail

void ResampleRows(ConstRowsView source, RowsView target, FilterKernel kernel, float support) {
    detail::ResampleRows(source, target, kernel, support, detail::ResampleCode::Best);
}

}  // namespace varnel
