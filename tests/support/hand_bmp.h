#pragma once
// Bitmap files written byte by byte, independent of the program's writers, to
// feed the readers and the command-line tool.

#include <QByteArray>

#include <cstdint>

namespace support {

// A file with a 40-byte info header, 8 (with a 256-entry palette), 24 or 32
// bits per pixel, rows bottom-up or top-down; palette and pixels start at zero.
class HandBmp {
public:
    HandBmp(int width, int height, int bits, bool topDown)
        : height_(height),
          topDown_(topDown),
          stride_(((width * bits + 31) / 32) * 4),
          offset_(54 + (bits == 8 ? 1024 : 0)),
          bytes_(offset_ + stride_ * height, '\0') {
        bytes_[0] = 'B';
        bytes_[1] = 'M';
        put32(2, static_cast<quint32>(bytes_.size()));
        put32(10, static_cast<quint32>(offset_));
        put32(14, 40);
        put32(18, static_cast<quint32>(width));
        put32(22, static_cast<quint32>(topDown ? -height : height));
        bytes_[26] = 1;
        bytes_[28] = static_cast<char>(bits);
    }

    // Blue, green, red and a zero byte of palette entry i.
    char* paletteEntry(int i) { return bytes_.data() + 54 + 4 * i; }
    // Row y counted from the top of the picture.
    char* row(int y) { return bytes_.data() + offset_ + (topDown_ ? y : height_ - 1 - y) * stride_; }
    const QByteArray& bytes() const { return bytes_; }

private:
    void put32(int at, quint32 v) {
        for (int i = 0; i < 4; ++i) bytes_[at + i] = static_cast<char>(v >> (8 * i));
    }

    int height_;
    bool topDown_;
    int stride_, offset_;
    QByteArray bytes_;
};

// A file of HandBmp's layout whose pixel (x, y) is written by pixel(x, y, out):
// its blue, green and red bytes, or in an 8-bit file its palette index; the
// palette holds blue, green, red and a zero byte per entry.
template <typename Pixel>
QByteArray pictureFile(int width, int height, int bits, bool topDown, Pixel pixel, const QByteArray& palette = {}) {
    HandBmp f(width, height, bits, topDown);
    for (int i = 0; bits == 8 && i < 256 && 4 * i + 4 <= palette.size(); ++i)
        for (int k = 0; k < 4; ++k) f.paletteEntry(i)[k] = palette[4 * i + k];
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) pixel(x, y, reinterpret_cast<std::uint8_t*>(f.row(y)) + x * bits / 8);
    return f.bytes();
}

// A file with 8 bits per pixel compressed as RLE8: the 40-byte info header, the
// palette (blue, green, red and 0 per entry) and the stream as given.
inline QByteArray rle8File(int width, int height, const QByteArray& palette, const QByteArray& stream) {
    QByteArray f(54, '\0');
    auto put32 = [&](int at, quint32 v) {
        for (int i = 0; i < 4; ++i) f[at + i] = static_cast<char>(v >> (8 * i));
    };
    f[0] = 'B';
    f[1] = 'M';
    put32(2, static_cast<quint32>(54 + palette.size() + stream.size()));
    put32(10, static_cast<quint32>(54 + palette.size()));
    put32(14, 40);
    put32(18, static_cast<quint32>(width));
    put32(22, static_cast<quint32>(height));
    f[26] = 1;
    f[28] = 8;
    put32(30, 1);  // RLE8
    put32(34, static_cast<quint32>(stream.size()));
    put32(46, static_cast<quint32>(palette.size() / 4));
    return f + palette + stream;
}

// An RLE8 stream of `rows` empty lines and the end-of-bitmap mark: a file
// small on disk whose header may claim a picture of any size.
inline QByteArray emptyLines(int rows) {
    QByteArray s;
    for (int i = 0; i < rows; ++i) s += QByteArray("\0\0", 2);
    return s + QByteArray("\0\1", 2);
}

}  // namespace support
