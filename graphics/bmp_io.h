#pragma once
// Reading and writing Windows bitmap files.

#include <QByteArray>
#include <QImage>
#include <QSize>
#include <QString>

#include <cstddef>

#include "graphics/bitmap.h"
#include "files/file_io.h"

namespace varnel::bmp {

struct Decoded {
    QImage image;  // null for a zero-byte file (an empty bitmap)
    PixelFormat format = PixelFormat::Device;
};

// Raises varnel::Error: "Cannot open file %s" when the file cannot be opened,
// "Bitmap image is not valid" when it is no Windows bitmap the reader accepts,
// "Not enough memory for a bitmap of W x H pixels" when its picture is beyond
// the pixel budget (graphics/pixels/pixel_budget.h) or its memory cannot be had.
// The header is checked against the file's length before anything is allocated.
Decoded readFile(const QString& path);
Decoded readBytes(const unsigned char* data, std::size_t size);

// A preview of the bitmap file: its picture reduced to fit `box` (aspect ratio
// kept, never enlarged) and its full size. Only the rows and columns the
// preview samples are decoded (an RLE stream is walked whole but kept only at
// those points), so its memory depends on the box, not on the picture. Raises
// as readFile does, for the same files; a zero-byte file or an empty box give a
// null image and an invalid size.
struct Preview {
    QImage image;
    QSize size;
};
Preview readPreview(const QString& path, QSize box);

// Files with 8 bits per pixel or less load as Bit8 with the file's palette
// (indices past its end show black), 16 and 24 bits as Bit24, 32 bits as Bit32
// (alpha ignored).

// Encodes the bitmap as an uncompressed bottom-up file: Bit8 with 8 bits per
// pixel and its palette, every other format (Device included) with 24 bits per
// pixel. An empty bitmap gives no bytes.
QByteArray encode(const Bitmap& bitmap);
// Writes the file as files/file_io.h describes (a complete new file
// takes the target's place; a failed write leaves an existing file untouched).
// Raises "Cannot create file %s" when the file cannot be written.
void writeFile(const QString& path, const Bitmap& bitmap);
// The same into an output already prepared ("Cannot create file" with its name).
void writeTo(OutputFile& out, const Bitmap& bitmap);

}  // namespace varnel::bmp
