#pragma once
// The rules of the composer's stretch controls, apart from the widgets: which
// box follows the other, a picture's aspect ratio in thousandths, and the
// width or height that keeps it. Integer arithmetic with divisions truncating toward zero; a result beyond
// the int range is clamped to it. Free of the toolkit.

#include <algorithm>
#include <limits>

namespace varnel {

// Which stretch box keeps the picture's proportions by following the other:
// the items of "Keep Aspect Ratio", in their order. The words are those of the
// boxes' labels: the width box stands under "Vertical", the height box under
// "Horizontal".
enum class AspectChoice {
    None = 0,        // both boxes are free
    Vertical = 1,    // the width follows the height
    Horizontal = 2,  // the height follows the width
};

namespace aspect {

namespace detail {
constexpr int clampToInt(long long v) {
    return static_cast<int>(std::clamp<long long>(v, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
}
}  // namespace detail

// width × 1000 / height. A picture without height (an empty picture, read from
// a zero-byte file) has no ratio: 0, as before the first picture. So has a
// picture more than a thousand times as high as it is wide.
constexpr int ratioOf(int width, int height) {
    return height > 0 ? detail::clampToInt(static_cast<long long>(width) * 1000 / height) : 0;
}

// The width that keeps `ratio` at this height.
constexpr int widthFor(int height, int ratio) {
    return detail::clampToInt(static_cast<long long>(height) * ratio / 1000);
}

// The height that keeps `ratio` at this width. Without a ratio there is
// nothing to keep: the height stays `currentHeight`.
constexpr int heightFor(int width, int ratio, int currentHeight) {
    if (ratio == 0) return currentHeight;
    return detail::clampToInt(static_cast<long long>(width) * 1000 / ratio);
}

}  // namespace aspect

}  // namespace varnel
