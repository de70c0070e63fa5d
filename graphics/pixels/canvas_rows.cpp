/*
 * Clips, fills, tiles and copies pixels as plain bytes, with the pixel size given by the caller.
 * The filling and tiling loops do not check bounds again, so their areas must already lie inside
 * the picture, as those from clip() do. ScaledCopy works out its column map once, in the
 * constructor; the caller then takes each row y of area(), asks sourceRow(y), and calls copyRow
 * only when the answer is not -1.
 */
#include "graphics/pixels/canvas_rows.h"

#include <algorithm>
#include <cstring>

namespace varnel::canvas_rows {

// A rectangle wholly outside gives x0 >= x1 or y0 >= y1 rather than an error; Area::empty()
// reports that and the loops here then run zero times.
Area clip(const Rect& r, int width, int height) {
    return {std::max(0, r.left), std::min(width, r.right), std::max(0, r.top), std::min(height, r.bottom)};
}

Bgr bgrOf(Color c) {
    return {static_cast<std::uint8_t>(colorBlue(c)), static_cast<std::uint8_t>(colorGreen(c)),
            static_cast<std::uint8_t>(colorRed(c))};
}

void fillSpan(std::uint8_t* row, int x0, int x1, const std::uint8_t* pixel, int bytesPerPixel) {
    if (x1 <= x0) return;
    switch (bytesPerPixel) {
    case 1: std::memset(row + x0, pixel[0], static_cast<std::size_t>(x1 - x0)); break;
    case 3: {
        std::uint8_t* p = row + static_cast<std::ptrdiff_t>(x0) * 3;
        for (int x = x0; x < x1; ++x, p += 3) {
            p[0] = pixel[0];
            p[1] = pixel[1];
            p[2] = pixel[2];
        }
        break;
    }
    case 4: {
        // Copied as bytes, so the pixel needs no alignment and its byte order is kept; the row
        // itself must be aligned for 32-bit access.
        std::uint32_t v;
        std::memcpy(&v, pixel, 4);
        std::fill(reinterpret_cast<std::uint32_t*>(row) + x0, reinterpret_cast<std::uint32_t*>(row) + x1, v);
        break;
    }
    default:
        for (int x = x0; x < x1; ++x)
            std::memcpy(row + static_cast<std::ptrdiff_t>(x) * bytesPerPixel, pixel,
                        static_cast<std::size_t>(bytesPerPixel));
        break;
    }
}

void fillArea(const RowsView& rows, const Area& area, const std::uint8_t* pixel, int bytesPerPixel) {
    for (int y = area.y0; y < area.y1; ++y) fillSpan(rows.row(y), area.x0, area.x1, pixel, bytesPerPixel);
}

void fillTiled(const RowsView& rows, const Area& area, const ConstRowsView& tile, int bytesPerPixel) {
    const int tw = tile.width, th = tile.height;
    if (tw <= 0 || th <= 0) return;
    for (int y = area.y0; y < area.y1; ++y) {
        std::uint8_t* dst = rows.row(y);
        const std::uint8_t* src = tile.row(y % th);
        int x = area.x0;
        while (x < area.x1) {
            const int tx = x % tw;
            // Up to the tile's right edge or the area's, whichever is nearer: with tw 10 and
            // columns 7 to 25 the runs are 3, 10 and 5 pixels.
            const int n = std::min(tw - tx, area.x1 - x);
            std::memcpy(dst + static_cast<std::ptrdiff_t>(x) * bytesPerPixel,
                        src + static_cast<std::ptrdiff_t>(tx) * bytesPerPixel,
                        static_cast<std::size_t>(n) * bytesPerPixel);
            x += n;
        }
    }
}

void keepAndFill(const ConstRowsView& old, const RowsView& fresh, const std::uint8_t* pixel, int bytesPerPixel) {
    // Without old rows nothing is kept, so old.row() is not called and the whole picture gets the
    // fill pixel.
    const int keepW = old.row0 ? std::min(fresh.width, old.width) : 0;
    const int keepH = old.row0 ? std::min(fresh.height, old.height) : 0;
    for (int y = 0; y < fresh.height; ++y) {
        std::uint8_t* dst = fresh.row(y);
        const int kept = y < keepH ? keepW : 0;
        if (kept) std::memcpy(dst, old.row(y), static_cast<std::size_t>(kept) * bytesPerPixel);
        fillSpan(dst, kept, fresh.width, pixel, bytesPerPixel);
    }
}

ScaledCopy::ScaledCopy(const Rect& d, int width, int height, const Rect& s, int sourceWidth, int sourceHeight) {
    // Widened before subtracting, as the difference of two ints may not fit in an int.
    const long long dw = static_cast<long long>(d.right) - d.left, dh = static_cast<long long>(d.bottom) - d.top;
    const long long sw = static_cast<long long>(s.right) - s.left, sh = static_cast<long long>(s.bottom) - s.top;
    if (dw <= 0 || dh <= 0 || sw <= 0 || sh <= 0) return;
    area_ = clip(d, width, height);
    if (area_.empty()) return;
    destTop_ = d.top;
    destHeight_ = dh;
    sourceTop_ = s.top;
    sourceHeight_ = sh;
    sourceRows_ = sourceHeight;
    columns_.resize(static_cast<std::size_t>(area_.x1 - area_.x0));
    for (int x = area_.x0; x < area_.x1; ++x) {
        // Multiplying first keeps the fraction: d from -2 to 2 and s from 0 to 3 put x = 1 at 3 *
        // 3 / 4 = 2. Clipping ensures x >= d.left, so the division rounds down.
        const long long sx = s.left + (static_cast<long long>(x) - d.left) * sw / dw;
        columns_[static_cast<std::size_t>(x - area_.x0)] = sx >= 0 && sx < sourceWidth ? static_cast<int>(sx) : -1;
    }
}

// Measured from the unclipped top, so cutting off part of the destination does not shift the
// picture.
int ScaledCopy::sourceRow(int y) const {
    const long long sy = sourceTop_ + (static_cast<long long>(y) - destTop_) * sourceHeight_ / destHeight_;
    return sy >= 0 && sy < sourceRows_ ? static_cast<int>(sy) : -1;
}

void ScaledCopy::copyRow(std::uint8_t* destRow, const std::uint8_t* sourceRow, int bytesPerPixel) const {
    for (int x = area_.x0; x < area_.x1; ++x) {
        const int sx = columns_[static_cast<std::size_t>(x - area_.x0)];
        if (sx >= 0)
            std::memcpy(destRow + static_cast<std::ptrdiff_t>(x) * bytesPerPixel,
                        sourceRow + static_cast<std::ptrdiff_t>(sx) * bytesPerPixel,
                        static_cast<std::size_t>(bytesPerPixel));
    }
}

}  // namespace varnel::canvas_rows
