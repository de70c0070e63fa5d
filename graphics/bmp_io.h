#pragma once
// Reading and writing Windows bitmap files.

#include <QByteArray>
#include <QImage>
#include <QString>

#include <cstddef>

#include "graphics/bitmap.h"

namespace varnel::bmp {

struct Decoded {
    QImage image;  // null for a zero-byte file (an empty bitmap)
    PixelFormat format = PixelFormat::Device;
};

// Raises varnel::Error: "Cannot open file %s" when the file cannot be opened,
// "Bitmap image is not valid" when it is no Windows bitmap the reader accepts.
Decoded readFile(const QString& path);
Decoded readBytes(const unsigned char* data, std::size_t size);

// Encodes the bitmap in its own pixel format (Device and Bit32 are written with
// 24 bits per pixel, Bit8 with its palette). An empty bitmap gives no bytes.
QByteArray encode(const Bitmap& bitmap);
// Writes atomically-enough for the program's working files: raises
// "Cannot create file %s" when the file cannot be written.
void writeFile(const QString& path, const Bitmap& bitmap);

}  // namespace varnel::bmp
