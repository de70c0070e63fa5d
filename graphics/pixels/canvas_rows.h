#pragma once
// The canvas of both bitmap types, on rows of pixels of 1, 3 or 4 bytes: the
// program's Bitmap (its pixels in a toolkit image, in several formats) and the
// command-line tool's Bitmap24 (its own 24-bit buffer) bring their rows and
// the bytes of their brush, and the clipping, filling, tiling, resizing and
// scaled copying are done here, once for both.
// Free of the toolkit: nothing here may include Qt.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "graphics/pixels/color.h"
#include "graphics/rows.h"

namespace varnel::canvas_rows {

// Columns [x0, x1) of rows [y0, y1) of a picture.
struct Area {
    int x0 = 0, x1 = 0, y0 = 0, y1 = 0;
    bool empty() const { return x0 >= x1 || y0 >= y1; }
};

// The part of the rectangle inside a width x height picture.
Area clip(const Rect& r, int width, int height);

// The bytes of a colour in a 24-bit row: blue, green, red.
struct Bgr {
    std::uint8_t b, g, r;
};
Bgr bgrOf(Color c);

// Fills pixels [x0, x1) of a row with one pixel of `bytesPerPixel` bytes.
void fillSpan(std::uint8_t* row, int x0, int x1, const std::uint8_t* pixel, int bytesPerPixel);

// Fills the area of the rows with one pixel.
void fillArea(const RowsView& rows, const Area& area, const std::uint8_t* pixel, int bytesPerPixel);

// Fills the area with the tile (rows in the picture's own bytes) laid again
// and again, its grid starting at the picture's top-left corner.
void fillTiled(const RowsView& rows, const Area& area, const ConstRowsView& tile, int bytesPerPixel);

// The rows of a picture given a new size: the old picture (null rows for
// none) at the top-left as far as it fits, every other pixel `pixel`.
void keepAndFill(const ConstRowsView& old, const RowsView& fresh, const std::uint8_t* pixel, int bytesPerPixel);

// A copy of sourceRect of a sourceWidth x sourceHeight picture into destRect
// of a width x height picture, scaled without filtering: destination pixel x
// takes source pixel sourceRect.left + (x - destRect.left) *
// sourceRect.width() / destRect.width() (rows alike), clipped to the
// destination. Pixels whose source lies outside the source picture, and
// rectangles with no width or height, are left alone.
class ScaledCopy {
public:
    ScaledCopy(const Rect& destRect, int width, int height, const Rect& sourceRect, int sourceWidth, int sourceHeight);
    // Nothing to copy.
    bool empty() const { return area_.empty(); }
    // The destination pixels the copy may write.
    const Area& area() const { return area_; }
    // The source row of destination row y (within the area); -1 outside the source.
    int sourceRow(int y) const;
    // The source column of destination column area().x0 + i; -1 outside the source.
    int sourceColumn(int i) const { return columns_[static_cast<std::size_t>(i)]; }
    // Copies one row's pixels, bytes as they are, from the source row to the destination row.
    void copyRow(std::uint8_t* destRow, const std::uint8_t* sourceRow, int bytesPerPixel) const;

private:
    Area area_;  // empty where a rectangle has no width or height
    long long destTop_ = 0, destHeight_ = 1, sourceTop_ = 0, sourceHeight_ = 0;
    int sourceRows_ = 0;
    std::vector<int> columns_;
};

}  // namespace varnel::canvas_rows
