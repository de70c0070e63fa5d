// The passes in plain C++: each sum is the steps of resample_sums.h over a
// weight list in its order. This is the code for processors without AVX2 and
// FMA; the tests run it beside the vector code on every case.
#include "graphics/pixels/resample_passes.h"
#include "graphics/pixels/resample_sums.h"

namespace varnel::resampling {

namespace {

// Work row y, pixel i: the three sums of a pixel run side by side, each over
// the whole list in order.
void horizontalPass(ConstRowsView source, const WorkPicture& work, const PassLists& lists) {
    for (int y = 0; y < source.height; ++y) {
        const std::uint8_t* from = source.row(y);
        std::uint8_t* to = work.row(y);
        for (int i = 0; i < work.width; ++i) {
            float sums[3] = {0.0f, 0.0f, 0.0f};
            for (int e = lists.start[i]; e < lists.start[i + 1]; ++e) {
                const std::uint8_t* pixel = from + 3 * static_cast<std::ptrdiff_t>(lists.index[e]);
                for (int b = 0; b < 3; ++b)
                    sums[b] = fusedMultiplyAdd(static_cast<float>(pixel[b]), lists.weight[e], sums[b]);
            }
            for (int b = 0; b < 3; ++b) to[3 * i + b] = sumToByte(sums[b]);
        }
    }
}

// Target row r, byte p: one sum down the work rows of r's list.
void verticalPass(const WorkPicture& work, RowsView target, const PassLists& lists) {
    const int bytes = 3 * target.width;
    for (int r = 0; r < target.height; ++r) {
        std::uint8_t* to = target.row(r);
        for (int p = 0; p < bytes; ++p) {
            float sum = 0.0f;
            for (int e = lists.start[r]; e < lists.start[r + 1]; ++e)
                sum = fusedMultiplyAdd(static_cast<float>(work.row(lists.index[e])[p]), lists.weight[e], sum);
            to[p] = sumToByte(sum);
        }
    }
}

}  // namespace

const PassCode kPlainPasses{horizontalPass, verticalPass};

}  // namespace varnel::resampling
