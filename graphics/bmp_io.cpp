// Reading and writing Windows bitmap files.
//
// The reader knows every header the format has had (OS/2 1.x with 12 bytes,
// OS/2 2.x with 16 or 64 bytes, the Windows info header of 40 bytes and its
// 52, 56, 108 and 124 byte extensions), 1, 2, 4, 8, 16, 24 and 32 bits per
// pixel, RLE4 and RLE8, bit-field masks and top-down rows. It trusts nothing a
// file says: every size is checked against the file's real length before
// anything is allocated, and every offset and product is computed so that it
// cannot overflow. Pixel rows are read straight into the picture's rows where
// the layouts agree (8 and 24 bits), otherwise one row at a time through a
// small buffer.
#include "graphics/bmp_io.h"

#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <array>
#include <bit>
#include <climits>
#include <cstdio>
#include <cstring>
#include <vector>

#include "core/error.h"
#include "graphics/pixels/byte_order.h"
#include "files/file_io.h"
#include "graphics/pixels/pixel_budget.h"

namespace varnel::bmp {

namespace {

[[noreturn]] void invalid() { throw Error(msg::bitmapNotValid); }

// Random access to the bytes of a file or of a block of memory.
class Source {
public:
    virtual ~Source() = default;
    virtual std::uint64_t size() const = 0;
    // Reads exactly n bytes from offset; false when they are not all there.
    virtual bool read(std::uint64_t offset, void* dst, std::size_t n) = 0;
};

class MemorySource final : public Source {
public:
    MemorySource(const unsigned char* data, std::size_t size) : data_(data), size_(size) {}
    std::uint64_t size() const override { return size_; }
    bool read(std::uint64_t offset, void* dst, std::size_t n) override {
        if (offset > size_ || n > size_ - offset) return false;
        if (n) std::memcpy(dst, data_ + offset, n);
        return true;
    }

private:
    const unsigned char* data_;
    std::size_t size_;
};

// Reads the file in blocks of a megabyte: a bitmap is read a row at a time,
// and a row may be a few bytes long (a picture one pixel wide), which would
// otherwise cost one system call a row.
class FileSource final : public Source {
public:
    FileSource(QFile& file, std::uint64_t size) : file_(file), size_(size) {}
    std::uint64_t size() const override { return size_; }
    bool read(std::uint64_t offset, void* dst, std::size_t n) override {
        if (offset > size_ || n > size_ - offset) return false;
        auto* out = static_cast<char*>(dst);
        const bool inBlock = offset >= blockStart_ && offset + n <= blockStart_ + block_.size();
        // Only a read that goes on where the last one ended starts a block:
        // one that jumps (a preview's rows) reads no more than it asks for.
        const bool sequential = offset == lastEnd_;
        lastEnd_ = offset + n;
        if (!inBlock && (n >= kBlock || !sequential)) return readAt(offset, out, n);
        if (!inBlock) {
            block_.resize(static_cast<std::size_t>(std::min<std::uint64_t>(kBlock, size_ - offset)));
            blockStart_ = offset;
            if (!readAt(offset, block_.data(), block_.size())) {
                block_.clear();
                return false;
            }
        }
        std::memcpy(out, block_.data() + (offset - blockStart_), n);
        return true;
    }

private:
    static constexpr std::size_t kBlock = std::size_t(1) << 20;

    bool readAt(std::uint64_t offset, char* out, std::size_t n) {
        if (offset != pos_) {
            if (!file_.seek(static_cast<qint64>(offset))) return false;
            pos_ = offset;
        }
        std::size_t done = 0;
        while (done < n) {
            const qint64 got = file_.read(out + done, static_cast<qint64>(n - done));
            if (got <= 0) {  // the file shrank under us
                pos_ = UINT64_MAX;
                return false;
            }
            done += static_cast<std::size_t>(got);
        }
        pos_ += n;
        return true;
    }

    QFile& file_;
    std::uint64_t size_;
    std::uint64_t pos_ = 0;
    std::vector<char> block_;  // the file's bytes from blockStart_ on
    std::uint64_t blockStart_ = 0;
    std::uint64_t lastEnd_ = UINT64_MAX;  // where the last read ended
};

// Opens `f`, made from `path`, for reading and gives its size. Folders, pipes
// and devices are no files to read a picture from (opening a pipe would wait
// for a writer). Messages name the file as the caller wrote it: QFile's own
// name has "/" separators on Windows too.
std::uint64_t openRegularFile(QFile& f, const QString& path) {
    if (!QFileInfo(path).isFile() || !f.open(QIODevice::ReadOnly | QIODevice::Unbuffered)) {
        // The file layer's reason, in the words varnel-fx gives for its own inputs.
        std::FILE* probe = openInputFile(path.toStdString());
        if (probe) std::fclose(probe);
        throw Error(msg::cannotOpenFile(path.toStdString()), probe ? std::string() : lastReadFailureReason());
    }
    const qint64 size = f.size();
    if (size < 0) throw Error(msg::cannotOpenFile(path.toStdString()));
    return static_cast<std::uint64_t>(size);
}

enum Compression : std::uint32_t { kRgb = 0, kRle8 = 1, kRle4 = 2, kBitFields = 3, kAlphaBitFields = 6 };

struct Header {
    std::uint64_t offBits = 0;
    std::uint64_t width = 0, height = 0;
    bool topDown = false;
    unsigned bpp = 0;
    std::uint32_t compression = kRgb;
    std::uint32_t sizeImage = 0;
    std::array<std::uint32_t, 3> masks{};  // red, green, blue
    QList<QRgb> palette;                   // as many entries as the file gives (bpp <= 8)
};

// One colour channel of a 16- or 32-bit pixel: its mask and the scaling of the
// masked value to 0..255.
class Channel {
public:
    explicit Channel(std::uint32_t mask) : mask_(mask) {
        if (!mask) return;
        shift_ = std::countr_zero(mask);
        max_ = mask >> shift_;
        if (max_ <= 0xFFFF) {
            lut_.resize(max_ + 1);
            for (std::uint32_t v = 0; v <= max_; ++v) lut_[v] = scale(v);
        }
    }
    std::uint8_t operator()(std::uint32_t px) const {
        if (!mask_) return 0;
        const std::uint32_t v = (px & mask_) >> shift_;
        return lut_.empty() ? scale(v) : lut_[v];
    }

private:
    std::uint8_t scale(std::uint32_t v) const {
        return static_cast<std::uint8_t>((static_cast<std::uint64_t>(v) * 255 + max_ / 2) / max_);
    }
    std::uint32_t mask_;
    int shift_ = 0;
    std::uint32_t max_ = 0;
    std::vector<std::uint8_t> lut_;
};

Header readHeader(Source& src) {
    const std::uint64_t fileSize = src.size();
    std::uint8_t fh[18];
    if (!src.read(0, fh, sizeof fh)) invalid();
    if (fh[0] != 'B' || fh[1] != 'M') invalid();

    Header h;
    h.offBits = le32(fh + 10);
    const std::uint32_t infoSize = le32(fh + 14);
    switch (infoSize) {
    case 12:
    case 16:
    case 40:
    case 52:
    case 56:
    case 64:
    case 108:
    case 124: break;
    default: invalid();
    }
    const bool core = infoSize == 12;
    const bool os2v2 = infoSize == 16 || infoSize == 64;

    std::uint8_t ih[124] = {};
    if (!src.read(14, ih, infoSize)) invalid();

    std::int64_t width = 0, height = 0;
    unsigned planes = 0;
    std::uint32_t clrUsed = 0;
    if (core) {
        width = le16(ih + 4);
        height = le16(ih + 6);
        planes = le16(ih + 8);
        h.bpp = le16(ih + 10);
    } else {
        width = static_cast<std::int32_t>(le32(ih + 4));
        height = static_cast<std::int32_t>(le32(ih + 8));
        planes = le16(ih + 12);
        h.bpp = le16(ih + 14);
        if (infoSize >= 20) h.compression = le32(ih + 16);
        if (infoSize >= 24) h.sizeImage = le32(ih + 20);
        if (infoSize >= 36) clrUsed = le32(ih + 32);
    }
    if (planes != 1 || width <= 0 || height == 0) invalid();
    if (height < 0) {
        h.topDown = true;
        height = -height;  // 64-bit: no overflow for INT32_MIN
    }
    h.width = static_cast<std::uint64_t>(width);
    h.height = static_cast<std::uint64_t>(height);
    if (h.height > INT_MAX) invalid();

    switch (h.bpp) {
    case 1:
    case 2:
    case 4:
    case 8:
    case 16:
    case 24:
    case 32: break;
    default: invalid();
    }

    // OS/2 2.x numbers 3 and 4 are Huffman 1D and RLE24, which nobody writes.
    std::uint64_t maskBytes = 0;
    switch (h.compression) {
    case kRgb: break;
    case kRle8:
        if (h.bpp != 8 || h.topDown) invalid();
        break;
    case kRle4:
        if (h.bpp != 4 || h.topDown) invalid();
        break;
    case kBitFields:
    case kAlphaBitFields:
        if (os2v2 || (h.bpp != 16 && h.bpp != 32)) invalid();
        if (infoSize >= 52) {
            for (int i = 0; i < 3; ++i) h.masks[i] = le32(ih + 40 + 4 * i);
        } else {
            maskBytes = h.compression == kAlphaBitFields ? 16 : 12;
            std::uint8_t m[12];
            if (!src.read(14 + infoSize, m, sizeof m)) invalid();
            for (int i = 0; i < 3; ++i) h.masks[i] = le32(m + 4 * i);
        }
        break;
    default: invalid();  // JPEG, PNG and the like are no bitmaps of ours
    }
    if (h.compression == kRgb) {
        if (h.bpp == 16) h.masks = {0x7C00, 0x03E0, 0x001F};
        if (h.bpp == 32) h.masks = {0x00FF0000, 0x0000FF00, 0x000000FF};
    }

    const std::uint64_t paletteStart = 14 + infoSize + maskBytes;
    if (h.offBits < paletteStart || h.offBits > fileSize) invalid();

    if (h.bpp <= 8) {
        const std::uint32_t maxColors = 1u << h.bpp;
        if (clrUsed > maxColors) invalid();
        const std::uint64_t entry = core ? 3 : 4;
        // The palette ends where the pixels begin: OS/2 files give no count.
        const std::uint64_t count =
            std::min<std::uint64_t>(clrUsed ? clrUsed : maxColors, (h.offBits - paletteStart) / entry);
        std::uint8_t raw[256 * 4];
        if (!src.read(paletteStart, raw, static_cast<std::size_t>(count * entry))) invalid();
        h.palette.reserve(maxColors);
        for (std::uint64_t i = 0; i < count; ++i) {
            const std::uint8_t* p = raw + i * entry;
            h.palette.push_back(qRgb(p[2], p[1], p[0]));
        }
    }
    return h;
}

// Most pixels an RLE stream may stand for per byte of it. A 4-byte delta moves
// across at most 255 x 255 pixels; anything beyond that is a header claiming a
// picture its data cannot describe.
constexpr std::uint64_t kRlePixelsPerByte = 32768;
constexpr std::uint64_t kRleMinPixels = std::uint64_t(1) << 24;

// The bytes of an RLE stream, read from the source a block at a time.
class RleStream {
public:
    RleStream(Source& src, std::uint64_t start, std::uint64_t length)
        : src_(src), next_(start), left_(length), at_(block_.data()), end_(block_.data()) {}
    // Bytes of the stream not taken yet.
    std::uint64_t left() const { return left_ + (end_ - at_); }
    // The next n bytes (n <= 256, n <= left()), contiguous.
    const std::uint8_t* take(std::size_t n) {
        if (static_cast<std::size_t>(end_ - at_) < n) refill();
        const std::uint8_t* p = at_;
        at_ += n;
        return p;
    }
    void skip(std::size_t n) { take(n); }

private:
    void refill() {
        // Keep what is left of the block, then read up to a block more.
        const std::size_t kept = static_cast<std::size_t>(end_ - at_);
        std::memmove(block_.data(), at_, kept);
        const std::size_t more = static_cast<std::size_t>(std::min<std::uint64_t>(left_, block_.size() - kept));
        if (!src_.read(next_, block_.data() + kept, more)) invalid();
        next_ += more;
        left_ -= more;
        at_ = block_.data();
        end_ = block_.data() + kept + more;
    }

    Source& src_;
    std::uint64_t next_, left_;
    std::array<std::uint8_t, 64 * 1024> block_{};
    const std::uint8_t* at_;
    const std::uint8_t* end_;
};

// Walks an RLE4 or RLE8 stream, checking it as it goes, and hands every span
// of pixels it sets to the sink, rows counted from the top:
//   sink.run(row, x, count, first, second)     count pixels alternating between
//                                              two indices (equal for RLE8)
//   sink.literal(row, x, count, bytes, four)   count indices as stored: bytes,
//                                              or two a byte for RLE4
// Pixels the stream never sets keep index 0.
template <class Sink>
void walkRle(RleStream& in, const Header& h, Sink& sink) {
    const bool four = h.compression == kRle4;
    const std::uint64_t w = h.width, rows = h.height;
    std::uint64_t x = 0, y = 0;  // y counts rows from the bottom
    auto rowOf = [&](std::uint64_t count) {
        if (y >= rows || count > w - x) invalid();
        return static_cast<int>(rows - 1 - y);
    };
    while (in.left() >= 2) {
        const std::uint8_t* code = in.take(2);
        const unsigned a = code[0], b = code[1];
        if (a > 0) {  // a run of a pixels
            const int row = rowOf(a);
            const std::uint8_t first = four ? static_cast<std::uint8_t>(b >> 4) : static_cast<std::uint8_t>(b);
            const std::uint8_t second = four ? static_cast<std::uint8_t>(b & 15) : static_cast<std::uint8_t>(b);
            sink.run(row, static_cast<int>(x), static_cast<int>(a), first, second);
            x += a;
        } else if (b == 0) {  // end of line
            x = 0;
            ++y;
        } else if (b == 1) {  // end of bitmap
            return;
        } else if (b == 2) {  // delta
            if (in.left() < 2) invalid();
            const std::uint8_t* d = in.take(2);
            x += d[0];
            y += d[1];
            if (x > w || y > rows) invalid();
        } else {  // b literal pixels, padded to an even number of bytes
            const std::size_t bytes = four ? (b + 1) / 2 : b;
            if (in.left() < bytes) invalid();
            const int row = rowOf(b);
            sink.literal(row, static_cast<int>(x), static_cast<int>(b), in.take(bytes), four);
            x += b;
            if (bytes & 1 && in.left() > 0) in.skip(1);
        }
    }
    // A stream that stops without its end-of-bitmap mark leaves the rest at index 0.
}

// Writes the stream's pixels into an 8-bit picture of the full size.
struct FullRleSink {
    QImage& img;
    void run(int row, int x, int count, std::uint8_t first, std::uint8_t second) {
        std::uint8_t* out = img.scanLine(row) + x;
        if (first == second) {
            std::memset(out, first, static_cast<std::size_t>(count));
            return;
        }
        for (int i = 0; i < count; ++i) out[i] = i & 1 ? second : first;
    }
    void literal(int row, int x, int count, const std::uint8_t* in, bool four) {
        std::uint8_t* out = img.scanLine(row) + x;
        if (!four) {
            std::memcpy(out, in, static_cast<std::size_t>(count));
            return;
        }
        for (int i = 0; i < count; ++i) out[i] = static_cast<std::uint8_t>(i & 1 ? in[i / 2] & 15 : in[i / 2] >> 4);
    }
};

// What the header's picture takes from the file, checked against the file's
// real length before anything is allocated.
struct Layout {
    std::uint64_t stride = 0;  // bytes per stored row (uncompressed)
    bool rle = false;
    std::uint64_t rleLength = 0;  // bytes of the RLE stream
};

Layout checkLayout(const Header& h, std::uint64_t fileSize) {
    Layout L;
    L.stride = ((h.width * h.bpp + 31) / 32) * 4;  // < 2^38
    const unsigned depth = h.bpp <= 8 ? 8 : h.bpp == 32 ? 32 : 24;
    if (h.width > static_cast<std::uint64_t>((INT_MAX - 31) / depth)) invalid();
    L.rle = h.compression == kRle4 || h.compression == kRle8;
    if (L.rle) {
        std::uint64_t n = fileSize - h.offBits;
        if (h.sizeImage && h.sizeImage < n) n = h.sizeImage;
        const std::uint64_t limit =
            std::max(kRleMinPixels, std::min<std::uint64_t>(n, std::uint64_t(1) << 40) * kRlePixelsPerByte);
        if (h.height > limit / h.width) invalid();
        L.rleLength = n;
    } else if (h.height > (fileSize - h.offBits) / L.stride) {
        invalid();  // the file is too short for the rows its header claims
    }
    // A picture the file can hold but the program will not take.
    checkPixelBudget(static_cast<std::int64_t>(h.width), static_cast<std::int64_t>(h.height));
    return L;
}

void expandIndices(const std::uint8_t* in, std::uint8_t* out, std::uint64_t width, unsigned bpp) {
    const unsigned perByte = 8 / bpp, mask = (1u << bpp) - 1;
    for (std::uint64_t x = 0; x < width; ++x) {
        const unsigned shift = 8 - bpp * (1 + static_cast<unsigned>(x % perByte));
        out[x] = static_cast<std::uint8_t>((in[x / perByte] >> shift) & mask);
    }
}

Decoded decode(Source& src) {
    Decoded result;
    if (src.size() == 0) return result;
    const Header h = readHeader(src);
    const Layout L = checkLayout(h, src.size());
    const std::uint64_t stride = L.stride;
    const bool isRle = L.rle;

    const QImage::Format format = h.bpp <= 8    ? QImage::Format_Indexed8
                                  : h.bpp == 32 ? QImage::Format_RGB32
                                                : QImage::Format_BGR888;
    QImage img(static_cast<int>(h.width), static_cast<int>(h.height), format);
    if (img.isNull())
        throw Error(notEnoughMemoryFor(static_cast<std::int64_t>(h.width), static_cast<std::int64_t>(h.height)));
    if (h.bpp <= 8) img.setColorTable(h.palette);

    if (isRle) {
        img.fill(0u);
        RleStream in(src, h.offBits, L.rleLength);
        FullRleSink sink{img};
        walkRle(in, h, sink);
    } else {
        const int rows = static_cast<int>(h.height);
        const bool direct = (h.bpp == 8 || h.bpp == 24) && static_cast<std::uint64_t>(img.bytesPerLine()) == stride;
        std::vector<std::uint8_t> buf(direct ? 0 : static_cast<std::size_t>(stride));
        const Channel red(h.masks[0]), green(h.masks[1]), blue(h.masks[2]);
        const bool plain32 = h.bpp == 32 && h.masks == std::array<std::uint32_t, 3>{0x00FF0000, 0x0000FF00, 0x000000FF};
        const std::size_t w = static_cast<std::size_t>(h.width);
        for (int r = 0; r < rows; ++r) {
            std::uint8_t* out = img.scanLine(h.topDown ? r : rows - 1 - r);
            const std::uint64_t offset = h.offBits + static_cast<std::uint64_t>(r) * stride;
            if (direct) {
                if (!src.read(offset, out, static_cast<std::size_t>(stride))) invalid();
                continue;
            }
            if (!src.read(offset, buf.data(), buf.size())) invalid();
            const std::uint8_t* in = buf.data();
            switch (h.bpp) {
            case 1:
            case 2:
            case 4: expandIndices(in, out, w, h.bpp); break;
            case 8: std::memcpy(out, in, w); break;
            case 24: std::memcpy(out, in, w * 3); break;
            case 16:
                for (std::size_t x = 0; x < w; ++x, out += 3) {
                    const std::uint32_t px = le16(in + 2 * x);
                    out[0] = blue(px);
                    out[1] = green(px);
                    out[2] = red(px);
                }
                break;
            case 32: {
                auto* px = reinterpret_cast<QRgb*>(out);
                if (plain32) {
                    for (std::size_t x = 0; x < w; ++x) px[x] = 0xFF000000u | le32(in + 4 * x);
                } else {
                    for (std::size_t x = 0; x < w; ++x) {
                        const std::uint32_t v = le32(in + 4 * x);
                        px[x] = qRgb(red(v), green(v), blue(v));
                    }
                }
                break;
            }
            }
        }
    }
    if (h.bpp <= 8) {
        // Indices past a short palette show black; the palette grows to cover them.
        std::uint8_t top = 0;
        for (int y = 0; y < img.height(); ++y) {
            const std::uint8_t* row = img.constScanLine(y);
            top = std::max(top, *std::max_element(row, row + img.width()));
        }
        if (top >= h.palette.size()) {
            QList<QRgb> palette = h.palette;
            palette.resize(top + 1, qRgb(0, 0, 0));
            img.setColorTable(palette);
        }
    }
    result.format = h.bpp <= 8 ? PixelFormat::Bit8 : h.bpp == 32 ? PixelFormat::Bit32 : PixelFormat::Bit24;
    result.image = std::move(img);
    return result;
}

// Hands the file's bytes, in order, to put(data, size), which returns false
// when it could not take them; false when that happened.
template <class Put>
bool encodeTo(Put&& put, const Bitmap& bitmap) {
    if (bitmap.empty()) return true;
    QImage img = bitmap.image();
    switch (img.format()) {
    case QImage::Format_Indexed8:
    case QImage::Format_BGR888:
    case QImage::Format_RGB32: break;
    default: img = img.convertToFormat(QImage::Format_RGB32); break;
    }
    if (img.isNull()) return false;
    const bool indexed = img.format() == QImage::Format_Indexed8;
    const std::uint64_t w = static_cast<std::uint64_t>(img.width()), rows = static_cast<std::uint64_t>(img.height());
    const unsigned bpp = indexed ? 8 : 24;
    const std::uint64_t stride = ((w * bpp + 31) / 32) * 4;

    QList<QRgb> palette;
    if (indexed) {
        palette = img.colorTable();
        if (palette.size() > 256) palette.resize(256);
        if (palette.isEmpty())
            for (int i = 0; i < 256; ++i) palette.push_back(qRgb(i, i, i));
    }
    const std::uint64_t offBits = 14 + 40 + 4 * static_cast<std::uint64_t>(palette.size());
    const std::uint64_t imageSize = stride * rows;
    if (imageSize > 0xFFFFFFFFu - offBits) return false;  // beyond what the format can describe

    std::vector<std::uint8_t> head(static_cast<std::size_t>(offBits), 0);
    std::uint8_t* p = head.data();
    p[0] = 'B';
    p[1] = 'M';
    put32(p + 2, static_cast<std::uint32_t>(offBits + imageSize));
    put32(p + 10, static_cast<std::uint32_t>(offBits));
    put32(p + 14, 40);
    put32(p + 18, static_cast<std::uint32_t>(w));
    put32(p + 22, static_cast<std::uint32_t>(rows));  // bottom-up
    put16(p + 26, 1);
    put16(p + 28, bpp);
    put32(p + 30, kRgb);
    put32(p + 34, static_cast<std::uint32_t>(imageSize));
    put32(p + 38, 3780);  // 96 dots per inch
    put32(p + 42, 3780);
    put32(p + 46, static_cast<std::uint32_t>(palette.size()));
    for (qsizetype i = 0; i < palette.size(); ++i) {
        std::uint8_t* e = p + 54 + 4 * i;
        e[0] = static_cast<std::uint8_t>(qBlue(palette[i]));
        e[1] = static_cast<std::uint8_t>(qGreen(palette[i]));
        e[2] = static_cast<std::uint8_t>(qRed(palette[i]));
    }
    if (!put(head.data(), head.size())) return false;

    // Rows go out bottom row first, a block of them at a time, padding zeroed.
    const std::size_t rowBytes = static_cast<std::size_t>(stride);
    const std::size_t perBlock = std::max<std::size_t>(1, (std::size_t(1) << 20) / rowBytes);
    std::vector<std::uint8_t> block(perBlock * rowBytes);
    const std::size_t wz = static_cast<std::size_t>(w);
    std::size_t filled = 0;
    for (std::uint64_t i = 0; i < rows; ++i) {
        const std::uint8_t* in = img.constScanLine(static_cast<int>(rows - 1 - i));
        std::uint8_t* o = block.data() + filled * rowBytes;
        std::size_t used = 0;
        if (indexed) {
            std::memcpy(o, in, wz);
            used = wz;
        } else if (img.format() == QImage::Format_BGR888) {
            std::memcpy(o, in, wz * 3);
            used = wz * 3;
        } else {
            const auto* px = reinterpret_cast<const QRgb*>(in);
            for (std::size_t x = 0; x < wz; ++x, o += 3) {
                o[0] = static_cast<std::uint8_t>(qBlue(px[x]));
                o[1] = static_cast<std::uint8_t>(qGreen(px[x]));
                o[2] = static_cast<std::uint8_t>(qRed(px[x]));
            }
            o = block.data() + filled * rowBytes;
            used = wz * 3;
        }
        std::memset(o + used, 0, rowBytes - used);
        if (++filled == perBlock || i + 1 == rows) {
            if (!put(block.data(), filled * rowBytes)) return false;
            filled = 0;
        }
    }
    return true;
}

}  // namespace

Decoded readBytes(const unsigned char* data, std::size_t size) {
    MemorySource src(data, size);
    return decode(src);
}

Decoded readFile(const QString& path) {
    QFile f(path);
    FileSource src(f, openRegularFile(f, path));
    return decode(src);
}

QByteArray encode(const Bitmap& bitmap) {
    QByteArray bytes;
    const bool done = encodeTo(
        [&](const std::uint8_t* data, std::size_t size) {
            bytes.append(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
            return true;
        },
        bitmap);
    return done ? bytes : QByteArray();
}

void writeTo(OutputFile& out, const Bitmap& bitmap) {
    std::uint64_t at = 0;
    const bool done = encodeTo(
        [&](const std::uint8_t* data, std::size_t size) {
            out.write(at, data, size);
            at += size;
            return out.ok();
        },
        bitmap);
    if (!done) throw Error(msg::cannotCreateFile(out.name()));
    out.finish();
}

void writeFile(const QString& path, const Bitmap& bitmap) {
    OutputFile out(path.toStdString());  // the file layer takes UTF-8 names
    try {
        writeTo(out, bitmap);
    } catch (const Error&) {
        throw Error(msg::cannotCreateFile(path.toStdString()));
    }
}

// ---- previews ---------------------------------------------------------------------

namespace {

// The size a picture of `full` pixels is shown at in `box`: aspect ratio kept,
// never enlarged, never empty.
QSize fitInto(QSize full, QSize box) {
    if (full.width() <= box.width() && full.height() <= box.height()) return full;
    return full.scaled(box, Qt::KeepAspectRatio).expandedTo(QSize(1, 1));
}

// For each of n samples across `full` pixels, the pixel at the sample's centre.
std::vector<int> samplePositions(int full, int n) {
    std::vector<int> at(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i)
        at[static_cast<std::size_t>(i)] =
            static_cast<int>((2 * static_cast<std::uint64_t>(i) + 1) * static_cast<std::uint64_t>(full) /
                             (2 * static_cast<std::uint64_t>(n)));
    return at;
}

// The colour of one stored pixel; `p` points at its first byte, `x` is its column.
class PixelColours {
public:
    explicit PixelColours(const Header& h) : h_(h), red_(h.masks[0]), green_(h.masks[1]), blue_(h.masks[2]) {
        // Indices past a short palette show black, as in the full picture.
        for (std::size_t i = 0; i < lut_.size(); ++i)
            lut_[i] =
                i < static_cast<std::size_t>(h.palette.size()) ? h.palette[static_cast<qsizetype>(i)] : qRgb(0, 0, 0);
    }
    // Byte offset of pixel x within its row.
    std::uint64_t offsetOf(std::uint64_t x) const { return x * h_.bpp / 8; }
    QRgb index(unsigned i) const { return lut_[i & 0xFF]; }
    QRgb at(const std::uint8_t* p, std::uint64_t x) const {
        switch (h_.bpp) {
        case 1:
        case 2:
        case 4: {
            const unsigned perByte = 8 / h_.bpp, shift = 8 - h_.bpp * (1 + static_cast<unsigned>(x % perByte));
            return index((p[0] >> shift) & ((1u << h_.bpp) - 1));
        }
        case 8: return index(p[0]);
        case 16: {
            const std::uint32_t v = le16(p);
            return qRgb(red_(v), green_(v), blue_(v));
        }
        case 24: return qRgb(p[2], p[1], p[0]);
        default: {
            const std::uint32_t v = le32(p);
            return qRgb(red_(v), green_(v), blue_(v));
        }
        }
    }

private:
    const Header& h_;
    Channel red_, green_, blue_;
    std::array<QRgb, 256> lut_{};
};

// Keeps the indices an RLE stream sets at the sampled rows and columns.
struct SampledRleSink {
    const std::vector<int>& rows;  // sampled rows from the top, ascending
    const std::vector<int>& cols;  // sampled columns, ascending
    std::vector<std::uint8_t>& grid;

    // The sample row of picture row `row`, or -1.
    int sampleRow(int row) const {
        const auto it = std::lower_bound(rows.begin(), rows.end(), row);
        return it != rows.end() && *it == row ? static_cast<int>(it - rows.begin()) : -1;
    }
    template <class IndexAt>
    void span(int row, int x, int count, IndexAt indexAt) {
        const int j = sampleRow(row);
        if (j < 0) return;
        std::uint8_t* out = grid.data() + static_cast<std::size_t>(j) * cols.size();
        for (auto it = std::lower_bound(cols.begin(), cols.end(), x); it != cols.end() && *it < x + count; ++it)
            out[it - cols.begin()] = indexAt(*it - x);
    }
    void run(int row, int x, int count, std::uint8_t first, std::uint8_t second) {
        span(row, x, count, [&](int i) { return i & 1 ? second : first; });
    }
    void literal(int row, int x, int count, const std::uint8_t* in, bool four) {
        span(row, x, count,
             [&](int i) { return four ? static_cast<std::uint8_t>(i & 1 ? in[i / 2] & 15 : in[i / 2] >> 4) : in[i]; });
    }
};

// Rows up to this long are read whole; longer ones a sampled pixel at a time.
constexpr std::uint64_t kWholeRowBytes = 1 << 20;

Preview previewOf(Source& src, QSize box) {
    Preview result;
    if (src.size() == 0 || box.isEmpty()) return result;
    const Header h = readHeader(src);
    const Layout L = checkLayout(h, src.size());
    const QSize full(static_cast<int>(h.width), static_cast<int>(h.height));
    const QSize fit = fitInto(full, box);
    // Four samples a shown pixel each way, smoothed down to the shown size.
    const QSize samples(std::min(full.width(), 4 * fit.width()), std::min(full.height(), 4 * fit.height()));
    const std::vector<int> cols = samplePositions(full.width(), samples.width());
    const std::vector<int> rows = samplePositions(full.height(), samples.height());
    const PixelColours colours(h);

    QImage img(samples, QImage::Format_RGB32);
    if (img.isNull()) throw Error(notEnoughMemoryFor(samples.width(), samples.height()));
    if (L.rle) {
        std::vector<std::uint8_t> grid(
            static_cast<std::size_t>(samples.width()) * static_cast<std::size_t>(samples.height()), 0);
        RleStream in(src, h.offBits, L.rleLength);
        SampledRleSink sink{rows, cols, grid};
        walkRle(in, h, sink);
        for (int j = 0; j < samples.height(); ++j) {
            auto* out = reinterpret_cast<QRgb*>(img.scanLine(j));
            const std::uint8_t* g = grid.data() + static_cast<std::size_t>(j) * cols.size();
            for (int i = 0; i < samples.width(); ++i) out[i] = colours.index(g[i]);
        }
    } else {
        const bool wholeRows = L.stride <= kWholeRowBytes;
        std::vector<std::uint8_t> row(wholeRows ? static_cast<std::size_t>(L.stride) : 4);
        for (int j = 0; j < samples.height(); ++j) {
            const int y = rows[static_cast<std::size_t>(j)];
            const std::uint64_t stored =
                h.topDown ? static_cast<std::uint64_t>(y) : h.height - 1 - static_cast<std::uint64_t>(y);
            const std::uint64_t start = h.offBits + stored * L.stride;
            if (wholeRows && !src.read(start, row.data(), row.size())) invalid();
            auto* out = reinterpret_cast<QRgb*>(img.scanLine(j));
            for (int i = 0; i < samples.width(); ++i) {
                const std::uint64_t x = static_cast<std::uint64_t>(cols[static_cast<std::size_t>(i)]);
                const std::uint64_t at = colours.offsetOf(x);
                if (wholeRows) {
                    out[i] = colours.at(row.data() + at, x);
                } else {
                    if (!src.read(start + at, row.data(), std::max(1u, h.bpp / 8))) invalid();
                    out[i] = colours.at(row.data(), x);
                }
            }
        }
    }
    result.size = full;
    result.image = img.size() == fit ? img : img.scaled(fit, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    if (result.image.isNull()) throw Error(notEnoughMemoryFor(fit.width(), fit.height()));
    return result;
}

}  // namespace

Preview readPreview(const QString& path, QSize box) {
    QFile f(path);
    FileSource src(f, openRegularFile(f, path));
    return previewOf(src, box);
}

}  // namespace varnel::bmp
