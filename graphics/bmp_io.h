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

// Files with 8 bits per pixel or less load as Bit8 with the file's palette
// (indices past its end show black), 16 and 24 bits as Bit24, 32 bits as Bit32
// (alpha ignored).

// Encodes the bitmap as an uncompressed bottom-up file: Bit8 with 8 bits per
// pixel and its palette, every other format (Device included) with 24 bits per
// pixel. An empty bitmap gives no bytes.
QByteArray encode(const Bitmap& bitmap);
// Writes the file through a temporary file in the same folder that then
// replaces the target, so a failed write leaves an existing file untouched.
// Raises "Cannot create file %s" when the file cannot be written.
void writeFile(const QString& path, const Bitmap& bitmap);

}  // namespace varnel::bmp
