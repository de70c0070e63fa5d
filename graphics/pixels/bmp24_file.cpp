/*
 * Reads and writes uncompressed 24-bit Windows bitmaps. For reading, plainRows checks the headers
 * and yields a view straight into the input bytes, so no pixels are copied and the view lasts only
 * as long as those bytes. For writing, Bmp24Image builds headers and rows in one buffer, which is
 * filled through rows() and then saved in one piece. Both sides present row 0 as the top of the
 * picture, using a negative stride for bottom-up storage.
 */
#include "graphics/pixels/bmp24_file.h"

#include <climits>
#include <cstring>
#include <new>
#include <utility>

#include "core/error.h"
#include "graphics/pixels/byte_order.h"
#include "files/file_io.h"
#include "graphics/pixels/pixel_budget.h"

namespace varnel {

namespace {

constexpr std::size_t kFileHeader = 14;
constexpr std::size_t kInfoHeader = 40;

// What the bytes hold: the rows of a plain 24-bit file, or the status that
// says why not (with the size the header claims for a picture too large).
struct Plain {
    MappedBmp24::Status status = MappedBmp24::Status::OtherLayout;
    ConstRowsView rows;
};

// Each refusal of the layout returns the default OtherLayout. The first length check covers the
// fixed fields read below, up to byte 33; the later one covers a longer info header, such as 124
// bytes, which needs 138 in all.
Plain plainRows(const std::uint8_t* d, std::size_t size) {
    Plain out;
    if (size < kFileHeader + kInfoHeader || d[0] != 'B' || d[1] != 'M') return out;
    const std::uint32_t infoSize = le32(d + 14);
    switch (infoSize) {
    case 40:
    case 52:
    case 56:
    case 108:
    case 124: break;
    default: return out;  // the OS/2 headers and anything unknown go to the full reader
    }
    if (size < kFileHeader + infoSize) return out;
    const std::int64_t width = static_cast<std::int32_t>(le32(d + 18));
    // Held in 64 bits so that negating a height of -2147483648 cannot overflow; the result is then
    // refused as above INT_MAX.
    std::int64_t height = static_cast<std::int32_t>(le32(d + 22));
    if (le16(d + 26) != 1 || le16(d + 28) != 24 || le32(d + 30) != 0) return out;
    if (width <= 0 || height == 0 || width > (INT_MAX - 31) / 24) return out;
    const bool topDown = height < 0;
    if (topDown) height = -height;
    if (height > INT_MAX) return out;
    const std::uint64_t offset = le32(d + 10);
    if (offset < kFileHeader + infoSize || offset > size) return out;
    const std::size_t stride = bmp24RowBytes(static_cast<int>(width));
    // Dividing avoids an overflowing product. A width of 5 has a stride of 16, so 50 bytes after
    // the offset hold 3 rows and a height of 4 is refused.
    if (static_cast<std::uint64_t>(height) > (size - offset) / stride) return out;
    const int w = static_cast<int>(width), h = static_cast<int>(height);
    // Tested after the layout, so TooLarge means a file that does hold its rows; the view carries
    // the size but no data.
    if (!fitsPixelBudget(w, h)) {
        out.status = MappedBmp24::Status::TooLarge;
        out.rows = {nullptr, 0, w, h};
        return out;
    }
    const std::uint8_t* first = d + offset;
    out.status = MappedBmp24::Status::Ok;
    if (topDown)
        out.rows = {first, static_cast<std::ptrdiff_t>(stride), w, h};
    else  // stored bottom-up: row 0 is the last one in the file
        out.rows = {first + stride * static_cast<std::size_t>(h - 1), -static_cast<std::ptrdiff_t>(stride), w, h};
    return out;
}

}  // namespace

// Rounds up to a multiple of four: 5 pixels take 15 bytes, 15 + 3 = 18, and clearing the low two
// bits gives 16.
std::size_t bmp24RowBytes(int width) {
    return (static_cast<std::size_t>(width) * 3 + 3) & ~static_cast<std::size_t>(3);
}

MappedBmp24::MappedBmp24(const std::string& path) : MappedBmp24(InputBytes(path)) {}

MappedBmp24::MappedBmp24(InputBytes bytes) : bytes_(std::move(bytes)) {
    if (!bytes_.ok()) return;
    // Reads from bytes_, not from the moved-from parameter, since view_ will point into it.
    const Plain plain = plainRows(bytes_.data(), bytes_.size());
    status_ = plain.status;
    view_ = plain.rows;
    if (status_ == Status::Ok) bytes_.willReadAll();
}

MappedBmp24::~MappedBmp24() = default;

Bmp24Image::Bmp24Image(int width, int height)
    : width_(width < 0 ? 0 : width), height_(height < 0 ? 0 : height), rowBytes_(bmp24RowBytes(width_)) {
    checkPixelBudget(width_, height_);
    const std::uint64_t pixels = static_cast<std::uint64_t>(rowBytes_) * static_cast<std::uint64_t>(height_);
    size_ = kFileHeader + kInfoHeader + static_cast<std::size_t>(pixels);
    bytes_.reset(new (std::nothrow) std::uint8_t[size_]);
    if (!bytes_) throw Error(notEnoughMemoryFor(width_, height_));
    std::uint8_t* h = bytes_.get();
    // Only headers and padding are cleared; the pixels stay unset until they are written through
    // rows().
    std::memset(h, 0, kFileHeader + kInfoHeader);
    h[0] = 'B';
    h[1] = 'M';
    put32(h + 2, static_cast<std::uint32_t>(size_));
    put32(h + 10, static_cast<std::uint32_t>(kFileHeader + kInfoHeader));
    put32(h + 14, kInfoHeader);
    put32(h + 18, static_cast<std::uint32_t>(width_));
    put32(h + 22, static_cast<std::uint32_t>(height_));  // positive: rows stored bottom-up
    put16(h + 26, 1);
    put16(h + 28, 24);
    put32(h + 34, static_cast<std::uint32_t>(pixels));
    // The padding at the end of each row.
    const std::size_t used = static_cast<std::size_t>(width_) * 3;
    if (used != rowBytes_)
        for (int y = 0; y < height_; ++y)
            std::memset(h + kFileHeader + kInfoHeader + static_cast<std::size_t>(y) * rowBytes_ + used, 0,
                        rowBytes_ - used);
}

Bmp24Image Bmp24Image::copyOf(ConstRowsView rows) {
    Bmp24Image out(rows.width, rows.height);
    const RowsView to = out.rows();
    for (int y = 0; y < rows.height; ++y) std::memcpy(to.row(y), rows.row(y), static_cast<std::size_t>(rows.width) * 3);
    return out;
}

RowsView Bmp24Image::rows() {
    if (width_ == 0 || height_ == 0) return {nullptr, 0, width_, height_};
    // With 5 x 2 pixels, row 0 starts at byte 54 + 16 = 70 and row 1 at 54.
    std::uint8_t* last = bytes_.get() + kFileHeader + kInfoHeader + rowBytes_ * static_cast<std::size_t>(height_ - 1);
    return {last, -static_cast<std::ptrdiff_t>(rowBytes_), width_, height_};
}

void Bmp24Image::setPixelsPerMetre(std::uint32_t ppm) {
    put32(bytes_.get() + 38, ppm);
    put32(bytes_.get() + 42, ppm);
}

void Bmp24Image::save(const std::string& path) const {
    OutputFile out(path);
    save(out);
}

void Bmp24Image::save(OutputFile& out) const {
    // An empty picture writes no bytes, not even headers, yet the output is still finished.
    if (width_ > 0 && height_ > 0) out.write(0, bytes_.get(), size_);
    out.finish();
}

}  // namespace varnel
