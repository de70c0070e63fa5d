#pragma once
// What the two passes of the resampler share: the weight lists laid out for
// fast reading, the work picture between the passes, and the two ways to run
// the passes (plain C++ and AVX2 vectors). Both ways compute the same sums in
// the same order and give the same bytes; the vector code is only faster.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

#include "graphics/pixels/resample_weights.h"
#include "graphics/rows.h"

namespace varnel::resampling {

// The weight lists of one stretch of a pass in three flat arrays: the entries
// of the stretch's target position i are index[start[i]] ... index[start[i + 1]
// - 1], with their weights at the same places in weight (i counts from the
// stretch's first position).
struct PassLists {
    std::vector<int> start;     // one offset per target position, and the end
    std::vector<int> index;     // source positions
    std::vector<float> weight;  // their weights

    explicit PassLists(FlatWeightLists&& lists)
        : start(std::move(lists.start)), index(std::move(lists.index)), weight(std::move(lists.weight)) {}
    int targetCount() const { return static_cast<int>(start.size()) - 1; }
};

// The work picture: the horizontal pass's result for a stretch of target
// columns and a stretch of source rows, 24 bits per pixel, rows of 3 * width
// bytes. It holds bytes, already
// clamped and rounded: the vertical pass filters bytes, not unrounded sums.
struct WorkPicture {
    std::unique_ptr<std::uint8_t[]> bytes;
    std::ptrdiff_t stride = 0;
    int width = 0, height = 0;

    WorkPicture(int w, int h);
    std::uint8_t* row(int y) const { return bytes.get() + y * stride; }
};

// One way to run the passes.
struct PassCode {
    // Work row y, pixel i: the sums of source row y over the list of i.
    void (*horizontal)(ConstRowsView source, const WorkPicture& work, const PassLists& lists);
    // Target row r, byte p: the sums of byte p of the work rows in the list of r.
    void (*vertical)(const WorkPicture& work, RowsView target, const PassLists& lists);
};

// Plain C++, for every processor.
extern const PassCode kPlainPasses;

// The AVX2 and FMA code, when this processor has both; null otherwise (and on
// processors other than x86).
const PassCode* vectorPasses();

}  // namespace varnel::resampling
