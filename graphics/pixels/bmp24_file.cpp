#include "graphics/pixels/bmp24_file.h"

#include <climits>
#include <cstring>
#include <new>

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include "graphics/pixels/byte_order.h"
#include "graphics/pixels/output_file.h"
#include "platform/core/error.h"

namespace varnel {

namespace {

constexpr std::size_t kFileHeader = 14;
constexpr std::size_t kInfoHeader = 40;

// The rows of a plain 24-bit file of `size` bytes at d, or a view without rows.
ConstRowsView plainRows(const std::uint8_t* d, std::size_t size) {
    if (size < kFileHeader + 4 || d[0] != 'B' || d[1] != 'M') return {};
    const std::uint32_t infoSize = le32(d + 14);
    switch (infoSize) {
    case 40: case 52: case 56: case 108: case 124: break;
    default: return {};  // the OS/2 headers and anything unknown go to the full reader
    }
    if (size < kFileHeader + infoSize) return {};
    const std::int64_t width = static_cast<std::int32_t>(le32(d + 18));
    std::int64_t height = static_cast<std::int32_t>(le32(d + 22));
    if (le16(d + 26) != 1 || le16(d + 28) != 24 || le32(d + 30) != 0) return {};
    if (width <= 0 || height == 0 || width > (INT_MAX - 31) / 24) return {};
    const bool topDown = height < 0;
    if (topDown) height = -height;
    if (height > INT_MAX) return {};
    const std::uint64_t offset = le32(d + 10);
    if (offset < kFileHeader + infoSize || offset > size) return {};
    const std::size_t stride = Bmp24RowBytes(static_cast<int>(width));
    if (static_cast<std::uint64_t>(height) > (size - offset) / stride) return {};
    const std::uint8_t* first = d + offset;
    const int w = static_cast<int>(width), h = static_cast<int>(height);
    if (topDown) return {first, static_cast<std::ptrdiff_t>(stride), w, h};
    // Stored bottom-up: row 0 is the last one in the file.
    return {first + stride * static_cast<std::size_t>(h - 1), -static_cast<std::ptrdiff_t>(stride), w, h};
}

}  // namespace

std::size_t Bmp24RowBytes(int width) { return (static_cast<std::size_t>(width) * 3 + 3) & ~static_cast<std::size_t>(3); }

MappedBmp24::MappedBmp24(const std::string& path) {
    // Only regular files: opening a pipe would wait for a writer.
    struct stat st {};
    if (path.empty() || ::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return;
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return;
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return;
    }
    status_ = Status::OtherLayout;
    const std::size_t size = static_cast<std::size_t>(st.st_size);
    if (size < kFileHeader + kInfoHeader) {
        ::close(fd);
        return;
    }
    // The whole file is read ahead in one go rather than page by page.
    void* p = mmap(nullptr, size, PROT_READ, MAP_PRIVATE | MAP_POPULATE, fd, 0);
    ::close(fd);
    if (p == MAP_FAILED) return;
    mapped_ = p;
    mappedSize_ = size;
    view_ = plainRows(static_cast<const std::uint8_t*>(p), size);
    if (view_.row0) status_ = Status::Ok;
}

MappedBmp24::~MappedBmp24() {
    if (mapped_) munmap(mapped_, mappedSize_);
}

Bmp24Image::Bmp24Image(int width, int height)
    : width_(width < 0 ? 0 : width), height_(height < 0 ? 0 : height), rowBytes_(Bmp24RowBytes(width_)) {
    const std::uint64_t pixels = static_cast<std::uint64_t>(rowBytes_) * static_cast<std::uint64_t>(height_);
    const auto tooLarge = [&] {
        return Error("Not enough memory for a bitmap of " + std::to_string(width_) + " x " + std::to_string(height_) + " pixels");
    };
    if (pixels > 0xFFFFFFFFu - kFileHeader - kInfoHeader) throw tooLarge();
    size_ = kFileHeader + kInfoHeader + static_cast<std::size_t>(pixels);
    bytes_.reset(new (std::nothrow) std::uint8_t[size_]);
    if (!bytes_) throw tooLarge();
    std::uint8_t* h = bytes_.get();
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
            std::memset(h + kFileHeader + kInfoHeader + static_cast<std::size_t>(y) * rowBytes_ + used, 0, rowBytes_ - used);
}

Bmp24Image Bmp24Image::copyOf(ConstRowsView rows) {
    Bmp24Image out(rows.width, rows.height);
    const RowsView to = out.rows();
    for (int y = 0; y < rows.height; ++y) std::memcpy(to.row(y), rows.row(y), static_cast<std::size_t>(rows.width) * 3);
    return out;
}

RowsView Bmp24Image::rows() {
    if (width_ == 0 || height_ == 0) return {nullptr, 0, width_, height_};
    std::uint8_t* last = bytes_.get() + kFileHeader + kInfoHeader + rowBytes_ * static_cast<std::size_t>(height_ - 1);
    return {last, -static_cast<std::ptrdiff_t>(rowBytes_), width_, height_};
}

void Bmp24Image::setPixelsPerMetre(std::uint32_t ppm) {
    put32(bytes_.get() + 38, ppm);
    put32(bytes_.get() + 42, ppm);
}

void Bmp24Image::save(const std::string& path) const {
    OutputFile out(path);
    if (width_ > 0 && height_ > 0) out.write(0, bytes_.get(), size_);
    if (!out.commit()) throw Error(msg::cannotCreateFile(path));
}

}  // namespace varnel
