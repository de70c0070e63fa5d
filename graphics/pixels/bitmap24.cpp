/*
 * Holds a 24-bit picture in one heap buffer of top-down rows and draws on it through the bitmap's
 * own canvas. Setting a size ends in resize, which reads the canvas brush colour for the pixels it
 * adds, so the brush must be set before the bitmap grows. The canvas reaches the buffer through
 * owner_, which is why copies and moves transfer the brush but leave that pointer alone. The
 * effects run the shared templates on the same buffer.
 */
#include "graphics/pixels/bitmap24.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <string>
#include <utility>
#include <vector>

#include "core/error.h"
#include "graphics/pixels/bitmap_effects.h"
#include "graphics/pixels/canvas_rows.h"
#include "graphics/pixels/effect_rows.h"
#include "graphics/pixels/pixel_budget.h"

namespace varnel {

Bitmap24::Bitmap24(int width, int height, PixelFormat) { setSize(width, height); }

Bitmap24::Bitmap24(const Bitmap24& other) { *this = other; }

Bitmap24::Bitmap24(Bitmap24&& other) noexcept { *this = std::move(other); }

Bitmap24& Bitmap24::operator=(const Bitmap24& other) {
    if (this == &other) return *this;
    copyPixelsFrom(other);
    canvas_.brushColor_ = other.canvas_.brushColor_;
    canvas_.pattern_ = other.canvas_.pattern_;
    return *this;
}

// The buffer changes hands without copying. The source is left a 0 x 0 bitmap that keeps its brush
// colour, though its pattern goes along.
Bitmap24& Bitmap24::operator=(Bitmap24&& other) noexcept {
    if (this == &other) return *this;
    pixels_ = std::move(other.pixels_);
    width_ = other.width_;
    height_ = other.height_;
    stride_ = other.stride_;
    canvas_.brushColor_ = other.canvas_.brushColor_;
    canvas_.pattern_ = std::move(other.canvas_.pattern_);
    other.width_ = other.height_ = 0;
    other.stride_ = 0;
    return *this;
}

void Bitmap24::copyPixelsFrom(const Bitmap24& other) {
    width_ = other.width_;
    height_ = other.height_;
    stride_ = other.stride_;
    // An empty source still passes on its stored size, so a copy of a 0 x 5 bitmap remembers the
    // 5.
    if (!other.pixels_) {
        pixels_.reset();
        return;
    }
    const std::size_t bytes = stride_ * static_cast<std::size_t>(height_);
    pixels_.reset(new std::uint8_t[bytes]);
    std::memcpy(pixels_.get(), other.pixels_.get(), bytes);
}

Bitmap24 Bitmap24::copyOf(ConstRowsView rows) {
    Bitmap24 b(rows.width, rows.height);
    // Row by row, because the view's stride may differ from this buffer's or be negative. With an
    // empty view height() is 0 and nothing is copied.
    for (int y = 0; y < b.height(); ++y)
        std::memcpy(b.scanLine(y), rows.row(y), static_cast<std::size_t>(rows.width) * 3);
    return b;
}

void Bitmap24::assign(const Bitmap24& other) {
    if (this != &other) copyPixelsFrom(other);
}

void Bitmap24::resize(int w, int h) {
    if (w < 0 || h < 0) throw Error(invalidBitmapSize(w, h));
    if (w == width_ && h == height_) return;
    // setHeight(5) on a 0 x 0 bitmap stores 0 x 5 without a buffer; setWidth(4) then calls
    // resize(4, 5), which allocates.
    if (w == 0 || h == 0) {
        pixels_.reset();
        width_ = w;
        height_ = h;
        stride_ = 0;
        return;
    }
    checkPixelBudget(w, h);
    const std::size_t stride = bmp24RowBytes(w);
    std::unique_ptr<std::uint8_t[]> img(new (std::nothrow) std::uint8_t[stride * static_cast<std::size_t>(h)]);
    if (!img) throw Error(notEnoughMemoryFor(w, h));
    const canvas_rows::Bgr brush = canvas_rows::bgrOf(canvas_.brushColor_);
    const RowsView fresh{img.get(), static_cast<std::ptrdiff_t>(stride), w, h};
    canvas_rows::keepAndFill(std::as_const(*this).rows(), fresh, &brush.b, 3);
    // The padding at the end of each row.
    for (int y = 0; y < h; ++y)
        std::memset(fresh.row(y) + static_cast<std::size_t>(w) * 3, 0, stride - static_cast<std::size_t>(w) * 3);
    // The new buffer takes over only here, since keepAndFill still needs the old rows; an error
    // raised above leaves the old picture and size in place.
    pixels_ = std::move(img);
    width_ = w;
    height_ = h;
    stride_ = stride;
}

Bmp24Image Bitmap24::toFile() const {
    Bmp24Image out(width(), height());
    out.setPixelsPerMetre(3780);  // 96 dots per inch, as the program's bitmap files say
    // The file image's view starts at its last stored row, so copying row y to row y stores the
    // picture bottom-up.
    const RowsView to = out.rows();
    for (int y = 0; y < height(); ++y) std::memcpy(to.row(y), scanLine(y), static_cast<std::size_t>(width_) * 3);
    return out;
}

// ---- Canvas24 ---------------------------------------------------------------

void Canvas24::setBrushPattern(const Bitmap24* pattern) {
    if (!pattern || pattern->empty()) {
        pattern_.reset();
        return;
    }
    // Later changes to the caller's bitmap do not show in the brush. The copy is const, so
    // canvases copied from this one can share it.
    pattern_ = std::make_shared<const Bitmap24>(*pattern);
}

void Canvas24::fillRect(const Rect& r) {
    Bitmap24& img = *owner_;
    if (!img.pixels_) return;
    const canvas_rows::Area area = canvas_rows::clip(r, img.width_, img.height_);
    if (area.empty()) return;
    // A pattern takes precedence; brushColor_ is kept and applies again once the pattern is
    // removed.
    if (pattern_) {
        canvas_rows::fillTiled(img.rows(), area, pattern_->rows(), 3);
        return;
    }
    const canvas_rows::Bgr pixel = canvas_rows::bgrOf(brushColor_);
    canvas_rows::fillArea(img.rows(), area, &pixel.b, 3);
}

void Canvas24::copyRect(const Rect& d, const Bitmap24& source, const Rect& s) {
    Bitmap24& img = *owner_;
    if (!img.pixels_ || !source.pixels_) return;
    const canvas_rows::ScaledCopy copy(d, img.width_, img.height_, s, source.width(), source.height());
    if (copy.empty()) return;
    // Copying within one bitmap reads from a snapshot of it.
    Bitmap24 snapshot;
    if (&source == &img) snapshot.copyPixelsFrom(source);
    const Bitmap24& from = &source == &img ? snapshot : source;
    for (int y = copy.area().y0; y < copy.area().y1; ++y) {
        // A negative row means the source has nothing for y, and the destination row stays as it
        // was.
        const int sy = copy.sourceRow(y);
        if (sy >= 0) copy.copyRow(img.scanLine(y), from.scanLine(sy), 3);
    }
}

// ---- effects ----------------------------------------------------------------

namespace {
// A Bitmap24 always has 24 bits per pixel.
void always24(const Bitmap24&, const char*) {}
}  // namespace

void blendEdges(Bitmap24& picture, int divisor) { bitmap_effects::blendEdges(picture, divisor, always24); }

void edgeGradient(const Bitmap24& source, Bitmap24& strip, int stripWidth) {
    bitmap_effects::edgeGradient(source, strip, stripWidth, always24);
}

void mirrorBlend(const Bitmap24& source, Bitmap24& target) { bitmap_effects::mirrorBlend(source, target, always24); }

void flipHorizontal(Bitmap24& picture) { bitmap_effects::flipHorizontal(picture); }

}  // namespace varnel
