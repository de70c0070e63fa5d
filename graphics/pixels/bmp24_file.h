#pragma once
// Windows bitmap files with 24 bits per pixel and no compression, the layout
// the command-line tool reads in place and the one it writes.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "files/file_io.h"
#include "graphics/rows.h"

namespace varnel {

// A bitmap file used in place, read-only: rows() addresses its pixel rows (a
// negative stride for the usual bottom-up files). Only files whose every byte
// the program's full bitmap reader would take the same way are accepted: a 40,
// 52, 56, 108 or 124 byte info header, one plane, 24 bits per pixel, no
// compression, all rows present, and a picture within the pixel budget.
class MappedBmp24 {
public:
    enum class Status {
        Ok,
        CannotOpen,   // missing, not a regular file, or unreadable
        OtherLayout,  // readable, but not a file of this layout (or no bitmap at all)
        TooLarge,     // a file of this layout beyond the pixel budget; rows() has its size only
    };

    explicit MappedBmp24(const std::string& path);
    // The file's bytes read some other way (standard input).
    explicit MappedBmp24(InputBytes bytes);
    ~MappedBmp24();
    MappedBmp24(const MappedBmp24&) = delete;
    MappedBmp24& operator=(const MappedBmp24&) = delete;

    Status status() const { return status_; }
    const ConstRowsView& rows() const { return view_; }

private:
    InputBytes bytes_;
    Status status_ = Status::CannotOpen;
    ConstRowsView view_;
};

// The bytes one row of a 24-bit bitmap file takes, padding included.
std::size_t bmp24RowBytes(int width);

// A complete 24-bit bitmap file in memory: header, then the rows bottom-up
// with zeroed padding. rows() addresses row 0 (the top) with a negative stride.
// Raises "Not enough memory for a bitmap of W x H pixels" for a picture beyond
// the pixel budget or one whose memory cannot be had.
class Bmp24Image {
public:
    Bmp24Image(int width, int height);
    // A file of the same size holding a copy of these 24-bit rows.
    static Bmp24Image copyOf(ConstRowsView rows);

    RowsView rows();
    // The resolution the header gives, horizontally and vertically (0 unless set).
    void setPixelsPerMetre(std::uint32_t ppm);

    // Writes the file (see file_io.h for how a file is replaced); "Cannot
    // create file <name>" when that fails. An empty picture gives a file of
    // zero bytes.
    void save(const std::string& path) const;
    void save(OutputFile& out) const;

private:
    int width_, height_;
    std::size_t rowBytes_;
    std::size_t size_ = 0;
    std::unique_ptr<std::uint8_t[]> bytes_;
};

}  // namespace varnel
