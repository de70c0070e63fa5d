#pragma once
// Raster bitmaps with a drawing canvas.
//
// A Bitmap is a picture of width x height pixels in one of a few pixel formats.
// 24-bit rows hold blue, green, red per pixel and are padded to a multiple of
// four bytes. A new bitmap is 0 x 0 and empty. Resizing keeps the old picture at
// the top-left as far as it fits; added pixels take the canvas brush colour
// (white while the canvas has never been used).
// The canvas's clipping, fills, tiles and scaled copies are the toolkit-free
// code of graphics/pixels/canvas_rows.h, which the command-line tool's
// Bitmap24 runs too.
//
// Errors are raised as varnel::Error with the texts the user sees
// ("Cannot open file %s", "Bitmap image is not valid", "Cannot create file %s").

#include <QImage>
#include <QString>

#include <cstddef>
#include <cstdint>
#include <memory>

#include "graphics/pixels/color.h"
#include "graphics/rows.h"

namespace varnel {

class Bitmap;

class Canvas {
public:
    Color brushColor() const { return brushColor_; }
    void setBrushColor(Color c);
    // The pattern is copied; a fill repeats it whole (any size) from the canvas's
    // top-left corner.
    // Passing nullptr or an empty bitmap removes the pattern.
    void setBrushPattern(const Bitmap* pattern);
    bool hasBrushPattern() const;
    // Paints the rectangle (clipped to the bitmap) with the brush.
    void fillRect(const Rect& r);
    // Copies sourceRect of source into destRect, scaled without filtering when the
    // sizes differ, clipped to this bitmap: destination pixel x takes source pixel
    // sourceRect.left + (x - destRect.left) * sourceRect.width() / destRect.width()
    // (rows alike). Pixels whose source lies outside the source bitmap, and
    // rectangles with no width or height, are left alone. Colours are converted to
    // this bitmap's format (the nearest palette entry for 8 bits).
    void copyRect(const Rect& destRect, const Bitmap& source, const Rect& sourceRect);
    bool used() const { return used_; }

private:
    friend class Bitmap;
    explicit Canvas(Bitmap* owner) : owner_(owner) {}
    Bitmap* owner_;
    Color brushColor_ = colors::white;
    std::shared_ptr<const QImage> pattern_;  // 24-bit copy of the brush pattern
    bool used_ = false;
};

class Bitmap {
public:
    Bitmap();
    Bitmap(int width, int height, PixelFormat format = PixelFormat::Device);
    Bitmap(const Bitmap& other);
    Bitmap& operator=(const Bitmap& other);
    ~Bitmap();

    int width() const { return image_.isNull() ? 0 : width_; }
    int height() const { return image_.isNull() ? 0 : height_; }
    bool empty() const { return width() == 0 || height() == 0; }

    // Negative sizes and sizes that cannot be allocated raise varnel::Error.
    void setWidth(int w);
    void setHeight(int h);
    void setSize(int w, int h);

    PixelFormat pixelFormat() const { return format_; }
    // Converts in place; colours are kept (an 8-bit target gets the nearest palette).
    void setPixelFormat(PixelFormat f);

    // Row access: the address of row y (row 0 on top) and the distance between rows.
    std::uint8_t* scanLine(int y);
    const std::uint8_t* scanLine(int y) const;
    std::ptrdiff_t rowStride() const;
    int bytesPerPixel() const;
    RowsView rows();
    ConstRowsView rows() const;

    // Windows bitmap files. A zero-byte file loads as an empty bitmap; an empty
    // bitmap saves as a zero-byte file. Saving replaces an existing file.
    void loadFromFile(const QString& path);
    void saveToFile(const QString& path) const;

    // Takes over size, pixel format and pixels of another bitmap.
    void assign(const Bitmap& other);

    Canvas& canvas() { return canvas_; }
    const Canvas& canvas() const { return canvas_; }

    // The pixels as a QImage (Format_RGB32 for Device/Bit32, Format_BGR888 for
    // Bit24, Format_Indexed8 for Bit8). A 0 x 0 bitmap gives a null image.
    const QImage& image() const { return image_; }
    // A copy for display (ARGB32 premultiplied friendly); null when empty.
    QImage toDisplayImage() const;
    // A bitmap holding a copy of the image, in the closest pixel format.
    static Bitmap fromImage(const QImage& img);
    // Replaces size, format and pixels by those of img (converted to the closest format).
    void setImage(QImage img);

private:
    friend class Canvas;
    void resize(int w, int h);
    // The picture, with pixels not shared with any copy, for writing.
    QImage& writableImage();
    QImage image_;   // null while the bitmap is 0 wide or 0 high
    int width_ = 0;  // kept separately so that a 0 x N bitmap remembers N
    int height_ = 0;
    PixelFormat format_ = PixelFormat::Device;
    Canvas canvas_{this};
};

// QImage format used for each pixel format.
QImage::Format qtFormat(PixelFormat f);

}  // namespace varnel
