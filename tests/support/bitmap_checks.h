#pragma once
// Comparing the program's bitmaps and catching its errors in the tests.

#include <QImage>
#include <QString>

#include <cstddef>
#include <cstring>
#include <functional>

#include "core/error.h"
#include "graphics/bitmap.h"

namespace support {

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
