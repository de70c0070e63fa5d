#include "graphics/pixels/bitmap24.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <string>
#include <utility>
#include <vector>

#include "core/error.h"
#include "graphics/pixels/bitmap_effects.h"
#include "graphics/pixels/effect_rows.h"
#include "graphics/pixels/pixel_budget.h"

namespace varnel {

namespace {

void fillSpan(std::uint8_t* row, int x0, int x1, const std::uint8_t bgr[3]) {
    std::uint8_t* p = row + static_cast<std::ptrdiff_t>(x0) * 3;
    for (int x = x0; x < x1; ++x, p += 3) {
        p[0] = bgr[0];
        p[1] = bgr[1];
        p[2] = bgr[2];
    }
}

void bgrOf(Color c, std::uint8_t out[3]) {
    out[0] = static_cast<std::uint8_t>(colorBlue(c));
    out[1] = static_cast<std::uint8_t>(colorGreen(c));
    out[2] = static_cast<std::uint8_t>(colorRed(c));
}

}  // namespace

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
    for (int y = 0; y < b.height(); ++y)
        std::memcpy(b.scanLine(y), rows.row(y), static_cast<std::size_t>(rows.width) * 3);
    return b;
}

void Bitmap24::assign(const Bitmap24& other) {
    if (this != &other) copyPixelsFrom(other);
}

void Bitmap24::resize(int w, int h) {
    if (w < 0 || h < 0)
        throw Error(Message{VARNEL_TRANSLATE_NOOP("varnel::msg", "Invalid bitmap size %1 x %2"),
                            {std::to_string(w), std::to_string(h)}});
    if (w == width_ && h == height_) return;
    if (w == 0 || h == 0) {
        pixels_.reset();
        width_ = w;
        height_ = h;
        stride_ = 0;
        return;
    }
    checkPixelBudget(w, h);
    const std::size_t stride = Bmp24RowBytes(w);
    std::unique_ptr<std::uint8_t[]> img(new (std::nothrow) std::uint8_t[stride * static_cast<std::size_t>(h)]);
    if (!img) throw Error(notEnoughMemoryFor(w, h));
    std::uint8_t brush[3];
    bgrOf(canvas_.brushColor_, brush);
    const int keepW = pixels_ ? std::min(w, width_) : 0;
    const int keepH = pixels_ ? std::min(h, height_) : 0;
    for (int y = 0; y < h; ++y) {
        std::uint8_t* dst = img.get() + stride * static_cast<std::size_t>(y);
        const int kept = y < keepH ? keepW : 0;
        if (kept) std::memcpy(dst, scanLine(y), static_cast<std::size_t>(kept) * 3);
        fillSpan(dst, kept, w, brush);
        std::memset(dst + static_cast<std::size_t>(w) * 3, 0, stride - static_cast<std::size_t>(w) * 3);
    }
    pixels_ = std::move(img);
    width_ = w;
    height_ = h;
    stride_ = stride;
}

Bmp24Image Bitmap24::toFile() const {
    Bmp24Image out(width(), height());
    out.setPixelsPerMetre(3780);  // 96 dots per inch, as the program's bitmap files say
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
    pattern_ = std::make_shared<const Bitmap24>(*pattern);
}

void Canvas24::fillRect(const Rect& r) {
    Bitmap24& img = *owner_;
    if (!img.pixels_) return;
    const int x0 = std::max(0, r.left), x1 = std::min(img.width_, r.right);
    const int y0 = std::max(0, r.top), y1 = std::min(img.height_, r.bottom);
    if (x0 >= x1 || y0 >= y1) return;
    if (!pattern_) {
        std::uint8_t pixel[3];
        bgrOf(brushColor_, pixel);
        for (int y = y0; y < y1; ++y) fillSpan(img.scanLine(y), x0, x1, pixel);
        return;
    }
    // Tiles whose grid starts at the bitmap's top-left corner.
    const Bitmap24& pat = *pattern_;
    const int pw = pat.width(), ph = pat.height();
    for (int y = y0; y < y1; ++y) {
        std::uint8_t* dst = img.scanLine(y);
        const std::uint8_t* src = pat.scanLine(y % ph);
        int x = x0;
        while (x < x1) {
            const int px = x % pw;
            const int n = std::min(pw - px, x1 - x);
            std::memcpy(dst + static_cast<std::ptrdiff_t>(x) * 3, src + static_cast<std::ptrdiff_t>(px) * 3,
                        static_cast<std::size_t>(n) * 3);
            x += n;
        }
    }
}

void Canvas24::copyRect(const Rect& d, const Bitmap24& source, const Rect& s) {
    Bitmap24& img = *owner_;
    if (!img.pixels_ || !source.pixels_) return;
    const long long dw = static_cast<long long>(d.right) - d.left, dh = static_cast<long long>(d.bottom) - d.top;
    const long long sw = static_cast<long long>(s.right) - s.left, sh = static_cast<long long>(s.bottom) - s.top;
    if (dw <= 0 || dh <= 0 || sw <= 0 || sh <= 0) return;
    const int x0 = std::max(0, d.left), x1 = std::min(img.width_, d.right);
    const int y0 = std::max(0, d.top), y1 = std::min(img.height_, d.bottom);
    if (x0 >= x1 || y0 >= y1) return;
    // Copying within one bitmap reads from a snapshot of it.
    Bitmap24 snapshot;
    if (&source == &img) snapshot.copyPixelsFrom(source);
    const Bitmap24& from = &source == &img ? snapshot : source;
    const int fw = from.width(), fh = from.height();

    std::vector<int> mapX(static_cast<std::size_t>(x1 - x0));
    for (int x = x0; x < x1; ++x) {
        const long long sx = s.left + (static_cast<long long>(x) - d.left) * sw / dw;
        mapX[static_cast<std::size_t>(x - x0)] = sx >= 0 && sx < fw ? static_cast<int>(sx) : -1;
    }
    for (int y = y0; y < y1; ++y) {
        const long long sy = s.top + (static_cast<long long>(y) - d.top) * sh / dh;
        if (sy < 0 || sy >= fh) continue;
        const std::uint8_t* srow = from.scanLine(static_cast<int>(sy));
        std::uint8_t* drow = img.scanLine(y);
        for (int x = x0; x < x1; ++x) {
            const int sx = mapX[static_cast<std::size_t>(x - x0)];
            if (sx >= 0)
                std::memcpy(drow + static_cast<std::ptrdiff_t>(x) * 3, srow + static_cast<std::ptrdiff_t>(sx) * 3, 3);
        }
    }
}

// ---- effects ----------------------------------------------------------------

namespace {
// A Bitmap24 always has 24 bits per pixel.
void always24(const Bitmap24&, const char*) {}
}  // namespace

void BlendEdges(Bitmap24& picture, int divisor) { bitmap_effects::blendEdges(picture, divisor, always24); }

void EdgeGradient(const Bitmap24& source, Bitmap24& strip, int stripWidth) {
    bitmap_effects::edgeGradient(source, strip, stripWidth, always24);
}

void MirrorBlend(const Bitmap24& source, Bitmap24& target) { bitmap_effects::mirrorBlend(source, target, always24); }

void FlipHorizontal(Bitmap24& picture) {
    Bitmap24 flipped(picture.width(), picture.height());
    if (!picture.empty()) FlipHorizontal(static_cast<const Bitmap24&>(picture).rows(), flipped.rows());
    picture.assign(flipped);
}

}  // namespace varnel
