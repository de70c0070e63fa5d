#pragma once
// Making pictures, comparing the program's bitmaps and catching its errors in
// the tests.

#include <QImage>
#include <QString>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <functional>

#include "core/error.h"
#include "graphics/bitmap.h"

namespace support {

// A 24-bit picture whose bytes of pixel (x, y) are fn(x, y, byte): byte 0
// blue, 1 green, 2 red.
template <typename Fn>
varnel::Bitmap picture24(int w, int h, Fn fn) {
    varnel::Bitmap b(w, h, varnel::PixelFormat::Bit24);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            for (int c = 0; c < 3; ++c) b.scanLine(y)[3 * x + c] = static_cast<std::uint8_t>(fn(x, y, c));
    return b;
}

// A picture with a different colour in (nearly) every pixel, made in 24 bits
// and then given the format.
inline varnel::Bitmap makePicture(int w, int h, varnel::PixelFormat format = varnel::PixelFormat::Bit24) {
    varnel::Bitmap b = picture24(w, h, [](int x, int y, int c) {
        return c == 0 ? 6 * x + y : c == 1 ? 12 * y : 255 - 5 * x;
    });
    b.setPixelFormat(format);
    return b;
}

// The text of the varnel::Error that fn raises; empty when it raises none.
inline QString errorOf(const std::function<void()>& fn) {
    try {
        fn();
    } catch (const varnel::Error& e) {
        return QString::fromUtf8(e.what());
    }
    return {};
}

// The colour at (x, y), whatever the bitmap's pixel format.
inline varnel::Color pixelAt(const varnel::Bitmap& b, int x, int y) {
    const QRgb c = b.image().pixel(x, y);
    return varnel::rgbColor(qRed(c), qGreen(c), qBlue(c));
}

// The same size and colours, whatever the two pixel formats.
inline bool samePixels(const varnel::Bitmap& a, const varnel::Bitmap& b) {
    return a.width() == b.width() && a.height() == b.height() &&
           a.image().convertToFormat(QImage::Format_RGB32) == b.image().convertToFormat(QImage::Format_RGB32);
}

// The same size and the same bytes in every row of two 24-bit bitmaps.
inline bool sameRows24(const varnel::Bitmap& a, const varnel::Bitmap& b) {
    if (a.width() != b.width() || a.height() != b.height()) return false;
    for (int y = 0; y < a.height(); ++y)
        if (std::memcmp(a.scanLine(y), b.scanLine(y), static_cast<std::size_t>(a.width()) * 3) != 0) return false;
    return true;
}

}  // namespace support
