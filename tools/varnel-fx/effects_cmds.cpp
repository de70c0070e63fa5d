// The effect subcommands: resample, blend-edges, edge-gradient, mirror-blend, flip.
// Each reads a Windows bitmap and writes its result as a 24-bit bitmap.
#include <QString>

#include <cctype>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <utility>

#include "graphics/bitmap.h"
#include "graphics/effects.h"
#include "graphics/resample.h"
#include "platform/core/error.h"
#include "tools/varnel-fx/commands.h"

#if defined(__unix__) || defined(__APPLE__)
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>
#define VARNEL_FX_MMAP 1
#endif

namespace varnel::fx {

namespace {

constexpr std::size_t kHeaderSize = 14 + 40;

std::uint32_t le32(const std::uint8_t* p) {
    return static_cast<std::uint32_t>(p[0]) | static_cast<std::uint32_t>(p[1]) << 8 | static_cast<std::uint32_t>(p[2]) << 16 |
           static_cast<std::uint32_t>(p[3]) << 24;
}
std::uint16_t le16(const std::uint8_t* p) { return static_cast<std::uint16_t>(p[0] | p[1] << 8); }
void put32(std::uint8_t* p, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) p[i] = static_cast<std::uint8_t>(v >> (8 * i));
}
void put16(std::uint8_t* p, std::uint16_t v) {
    p[0] = static_cast<std::uint8_t>(v);
    p[1] = static_cast<std::uint8_t>(v >> 8);
}

std::size_t rowBytes24(int width) { return (static_cast<std::size_t>(width) * 3 + 3) & ~static_cast<std::size_t>(3); }

// A complete 24-bit bitmap file in memory, rows stored bottom-up as on disk;
// rows() addresses row 0 (the top) with a negative stride.
class BmpImage {
public:
    BmpImage(int width, int height) : width_(width), height_(height), rowBytes_(rowBytes24(width)) {
        size_ = kHeaderSize + rowBytes_ * static_cast<std::size_t>(height);
        bytes_.reset(new std::uint8_t[size_]);
        std::uint8_t* h = bytes_.get();
        std::memset(h, 0, kHeaderSize);
        h[0] = 'B';
        h[1] = 'M';
        put32(h + 2, static_cast<std::uint32_t>(size_));
        put32(h + 10, static_cast<std::uint32_t>(kHeaderSize));
        put32(h + 14, 40);
        put32(h + 18, static_cast<std::uint32_t>(width));
        put32(h + 22, static_cast<std::uint32_t>(height));
        put16(h + 26, 1);
        put16(h + 28, 24);
        put32(h + 34, static_cast<std::uint32_t>(rowBytes_ * static_cast<std::size_t>(height)));
        // The padding at the end of each row.
        const std::size_t used = static_cast<std::size_t>(width) * 3;
        if (used != rowBytes_)
            for (int y = 0; y < height; ++y) std::memset(h + kHeaderSize + y * rowBytes_ + used, 0, rowBytes_ - used);
    }

    RowsView rows() {
        if (width_ == 0 || height_ == 0) return {nullptr, 0, width_, height_};
        std::uint8_t* last = bytes_.get() + kHeaderSize + rowBytes_ * static_cast<std::size_t>(height_ - 1);
        return {last, -static_cast<std::ptrdiff_t>(rowBytes_), width_, height_};
    }

    // An empty picture is written as a file of zero bytes.
    void save(const std::string& path) const {
        std::FILE* f = std::fopen(path.c_str(), "wb");
        bool ok = f != nullptr;
        if (ok && width_ > 0 && height_ > 0) ok = std::fwrite(bytes_.get(), 1, size_, f) == size_;
        if (f && std::fclose(f) != 0) ok = false;
        if (!ok) throw Error(msg::cannotCreateFile(path));
    }

private:
    int width_, height_;
    std::size_t rowBytes_;
    std::size_t size_ = 0;
    std::unique_ptr<std::uint8_t[]> bytes_;
};

void save24(const ConstRowsView& rows, const std::string& path) {
    BmpImage out(rows.width, rows.height);
    const RowsView to = out.rows();
    for (int y = 0; y < rows.height; ++y) std::memcpy(to.row(y), rows.row(y), static_cast<std::size_t>(rows.width) * 3);
    out.save(path);
}

Bitmap load24(const std::string& path) {
    Bitmap b;
    b.loadFromFile(QString::fromLocal8Bit(path.c_str()));
    b.setPixelFormat(PixelFormat::Bit24);
    return b;
}

// An input picture: an uncompressed 24-bit bitmap file is used in place through
// a read-only mapping; anything else is decoded into a bitmap.
class InputPicture {
public:
    explicit InputPicture(const std::string& path) {
        if (!map(path)) {
            bitmap_ = load24(path);
            view_ = std::as_const(bitmap_).rows();
        }
    }
    ~InputPicture() {
#if VARNEL_FX_MMAP
        if (mapped_) munmap(mapped_, mappedSize_);
#endif
    }
    InputPicture(const InputPicture&) = delete;
    InputPicture& operator=(const InputPicture&) = delete;

    const ConstRowsView& rows() const { return view_; }

private:
    bool map(const std::string& path) {
#if VARNEL_FX_MMAP
        const int fd = ::open(path.c_str(), O_RDONLY);
        if (fd < 0) return false;
        struct stat st {};
        if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_size < static_cast<off_t>(kHeaderSize)) {
            ::close(fd);
            return false;
        }
        const std::size_t size = static_cast<std::size_t>(st.st_size);
        void* p = mmap(nullptr, size, PROT_READ, MAP_PRIVATE | MAP_POPULATE, fd, 0);
        ::close(fd);
        if (p == MAP_FAILED) return false;
        mapped_ = p;
        mappedSize_ = size;
        const auto* d = static_cast<const std::uint8_t*>(p);
        const std::uint32_t offset = le32(d + 10), infoSize = le32(d + 14);
        const std::int32_t width = static_cast<std::int32_t>(le32(d + 18));
        const std::int32_t height = static_cast<std::int32_t>(le32(d + 22));
        const bool plain = d[0] == 'B' && d[1] == 'M' && infoSize >= 40 && infoSize <= size - 14 && le16(d + 26) == 1 &&
                           le16(d + 28) == 24 && le32(d + 30) == 0 && width > 0 && height != 0 && height != INT32_MIN &&
                           offset >= 14 + infoSize;
        if (plain) {
            const std::size_t rows = static_cast<std::size_t>(height < 0 ? -static_cast<long long>(height) : height);
            const std::size_t stride = rowBytes24(width);
            if (offset <= size && (size - offset) / stride >= rows) {
                const std::uint8_t* first = d + offset;
                if (height > 0)  // stored bottom-up: row 0 is the last one in the file
                    view_ = ConstRowsView(first + stride * (rows - 1), -static_cast<std::ptrdiff_t>(stride), width, static_cast<int>(rows));
                else
                    view_ = ConstRowsView(first, static_cast<std::ptrdiff_t>(stride), width, static_cast<int>(rows));
                return true;
            }
        }
        munmap(mapped_, mappedSize_);
        mapped_ = nullptr;
#else
        (void)path;
#endif
        return false;
    }

    void* mapped_ = nullptr;
    std::size_t mappedSize_ = 0;
    Bitmap bitmap_;
    ConstRowsView view_;
};

const FilterEntry& filterNamed(const std::string& name) {
    auto lower = [](std::string s) {
        for (char& ch : s) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
        return s;
    };
    for (const FilterEntry& f : FilterTable)
        if (lower(f.DisplayName) == lower(name)) return f;
    std::string names;
    for (const FilterEntry& f : FilterTable) names += std::string(names.empty() ? "" : ", ") + f.DisplayName;
    throw UsageError("unknown filter '" + name + "' (one of " + names + ")");
}

void expectArgs(const Args& args, std::size_t n) {
    if (args.size() != n) throw UsageError("expected " + std::to_string(n) + " arguments, got " + std::to_string(args.size()));
}

int sizeArg(const std::string& text, const char* what) {
    const int v = parseIntArg(text, what);
    if (v < 0) throw UsageError(std::string(what) + " must not be negative");
    return v;
}

}  // namespace

int runResample(const Args& args) {
    expectArgs(args, 5);
    const FilterEntry& filter = filterNamed(args[0]);
    const int width = sizeArg(args[1], "WIDTH");
    const int height = sizeArg(args[2], "HEIGHT");
    const InputPicture in(args[3]);
    if (in.rows().width < 1 || in.rows().height < 1) throw Error("Source bitmap too small");
    BmpImage out(width, height);
    ResampleRows(in.rows(), out.rows(), filter.Kernel, filter.Support);
    out.save(args[4]);
    return 0;
}

int runBlendEdges(const Args& args) {
    expectArgs(args, 3);
    const int divisor = parseIntArg(args[0], "DIVISOR");
    Bitmap picture = load24(args[1]);
    BlendEdges(picture, divisor);
    save24(std::as_const(picture).rows(), args[2]);
    return 0;
}

int runEdgeGradient(const Args& args) {
    expectArgs(args, 3);
    const int stripWidth = sizeArg(args[0], "STRIPWIDTH");
    const Bitmap source = load24(args[1]);
    Bitmap strip(0, 0, PixelFormat::Bit24);
    EdgeGradient(source, strip, stripWidth);
    save24(std::as_const(strip).rows(), args[2]);
    return 0;
}

int runMirrorBlend(const Args& args) {
    expectArgs(args, 2);
    const Bitmap source = load24(args[0]);
    Bitmap target(0, 0, PixelFormat::Bit24);
    MirrorBlend(source, target);
    save24(std::as_const(target).rows(), args[1]);
    return 0;
}

int runFlip(const Args& args) {
    expectArgs(args, 2);
    Bitmap picture = load24(args[0]);
    FlipHorizontal(picture);
    save24(std::as_const(picture).rows(), args[1]);
    return 0;
}

}  // namespace varnel::fx
