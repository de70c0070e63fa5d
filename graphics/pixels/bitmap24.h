#pragma once
// A toolkit-free 24-bit bitmap with a drawing canvas, for the command-line
// tool. It behaves as the program's Bitmap does for a 24-bit picture: a new
// bitmap is 0 x 0; resizing keeps the old picture at the top-left and gives the
// added pixels the canvas brush colour (white while the canvas is unused); the
// canvas fills with a colour or a pattern tiled from the top-left corner and
// copies rectangles scaled without filtering. Every pixel format it is asked
// for is 24 bits: the picture is always blue, green, red.
// The canvas's work and the effects are the program's Bitmap's own code
// (canvas_rows.h, bitmap_effects.h), run on this bitmap's buffer.

#include <cstddef>
#include <cstdint>
#include <memory>

#include "graphics/pixels/bmp24_file.h"
#include "graphics/pixels/color.h"
#include "graphics/rows.h"

namespace varnel {

class Bitmap24;

class Canvas24 {
public:
    Color brushColor() const { return brushColor_; }
    void setBrushColor(Color c) { brushColor_ = c; }
    // The pattern is copied; nullptr or an empty bitmap removes it.
    void setBrushPattern(const Bitmap24* pattern);
    bool hasBrushPattern() const { return static_cast<bool>(pattern_); }
    // Paints the rectangle (clipped to the bitmap) with the brush.
    void fillRect(const Rect& r);
    // Destination pixel x takes source pixel
    // sourceRect.left + (x - destRect.left) * sourceRect.width() / destRect.width()
    // (rows alike), clipped to this bitmap; pixels whose source lies outside the
    // source bitmap, and rectangles with no width or height, are left alone.
    void copyRect(const Rect& destRect, const Bitmap24& source, const Rect& sourceRect);

private:
    friend class Bitmap24;
    explicit Canvas24(Bitmap24* owner) : owner_(owner) {}
    Bitmap24* owner_;
    Color brushColor_ = colors::white;
    std::shared_ptr<const Bitmap24> pattern_;
};

class Bitmap24 {
public:
    Bitmap24() = default;
    Bitmap24(int width, int height, PixelFormat = PixelFormat::Bit24);
    Bitmap24(const Bitmap24& other);
    Bitmap24(Bitmap24&& other) noexcept;
    Bitmap24& operator=(const Bitmap24& other);
    Bitmap24& operator=(Bitmap24&& other) noexcept;
    ~Bitmap24() = default;

    // A bitmap holding a copy of these 24-bit rows.
    static Bitmap24 copyOf(ConstRowsView rows);

    int width() const { return pixels_ ? width_ : 0; }
    int height() const { return pixels_ ? height_ : 0; }
    bool empty() const { return width() == 0 || height() == 0; }

    // Negative sizes and sizes that cannot be allocated raise varnel::Error.
    void setWidth(int w) { resize(w, height_); }
    void setHeight(int h) { resize(width_, h); }
    void setSize(int w, int h) { resize(w, h); }
    void setPixelFormat(PixelFormat) {}

    std::uint8_t* scanLine(int y) { return pixels_.get() + static_cast<std::size_t>(y) * stride_; }
    const std::uint8_t* scanLine(int y) const { return pixels_.get() + static_cast<std::size_t>(y) * stride_; }
    std::ptrdiff_t rowStride() const { return static_cast<std::ptrdiff_t>(stride_); }
    int bytesPerPixel() const { return 3; }
    RowsView rows() { return {pixels_.get(), rowStride(), width(), height()}; }
    ConstRowsView rows() const { return {pixels_.get(), rowStride(), width(), height()}; }

    // Takes over size and pixels of another bitmap (not its canvas).
    void assign(const Bitmap24& other);

    Canvas24& canvas() { return canvas_; }
    const Canvas24& canvas() const { return canvas_; }

    // The picture as a complete bitmap file in memory, written as the program
    // writes its bitmap files.
    Bmp24Image toFile() const;

private:
    friend class Canvas24;
    void resize(int w, int h);
    void copyPixelsFrom(const Bitmap24& other);
    std::unique_ptr<std::uint8_t[]> pixels_;  // null while the bitmap is 0 wide or 0 high
    int width_ = 0, height_ = 0;              // kept so that a 0 x N bitmap remembers N
    std::size_t stride_ = 0;
    Canvas24 canvas_{this};
};

// The border effects on these bitmaps, with the program's bitmap effects' sizing
// and errors (graphics/effects.h).
void blendEdges(Bitmap24& picture, int divisor);
void edgeGradient(const Bitmap24& source, Bitmap24& strip, int stripWidth);
void mirrorBlend(const Bitmap24& source, Bitmap24& target);
void flipHorizontal(Bitmap24& picture);

}  // namespace varnel
