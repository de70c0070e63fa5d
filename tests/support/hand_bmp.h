#pragma once
// Bitmap files written byte by byte, independent of the program's writers, to
// feed the readers and the command-line tool.

#include <QByteArray>

namespace support {

// A file with a 40-byte info header, 8 (with a 256-entry palette), 24 or 32
// bits per pixel, rows bottom-up or top-down; palette and pixels start at zero.
class HandBmp {
public:
    HandBmp(int width, int height, int bits, bool topDown)
        : height_(height), topDown_(topDown), stride_(((width * bits + 31) / 32) * 4),
          offset_(54 + (bits == 8 ? 1024 : 0)), bytes_(offset_ + stride_ * height, '\0') {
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

}  // namespace support
