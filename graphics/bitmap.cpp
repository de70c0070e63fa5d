/*
 * Holds a picture as a QImage in one of three layouts (24-bit BGR, 8-bit palette, 32-bit) and
 * draws on it through an attached canvas. Bitmap copies share pixels, so writes go through
 * writableImage(), which first gives the bitmap its own copy. A bitmap with a zero side has no
 * QImage, while width_, height_ and format_ still describe it. Canvas fills and copies reach the
 * pixels through owner_, and PixelStore turns colours into the bytes of the destination format.
 */
#include "graphics/bitmap.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <unordered_map>
#include <utility>
#include <vector>

#include "core/error.h"
#include "graphics/bmp_io.h"
#include "graphics/pixels/canvas_rows.h"
#include "graphics/pixels/pixel_budget.h"

namespace varnel {

namespace {

using canvas_rows::Bgr;
using canvas_rows::bgrOf;

// The 4-byte default has to agree with the default branches of PixelStore::put and readRow, which
// treat other formats as one QRgb per pixel.
int pixelBytes(QImage::Format f) {
    switch (f) {
    case QImage::Format_BGR888: return 3;
    case QImage::Format_Indexed8: return 1;
    default: return 4;
    }
}

// Compares squared RGB distances, so no square root is needed. With a table of black and white,
// the colour (100, 100, 100) scores 30000 against 72075 and gives index 0. The strict comparison
// lets the first of equal entries win, and an empty table also gives 0.
int nearestIndex(const QList<QRgb>& table, Bgr c) {
    int best = 0;
    // No real distance is negative, so -1 means that no entry has been measured yet.
    long bestDist = -1;
    for (int i = 0; i < table.size(); ++i) {
        long dr = qRed(table[i]) - c.r, dg = qGreen(table[i]) - c.g, db = qBlue(table[i]) - c.b;
        long d = dr * dr + dg * dg + db * db;
        if (bestDist < 0 || d < bestDist) {
            bestDist = d;
            best = i;
        }
    }
    return best;
}

// Colours of an 8-bit picture's indices; indices past its palette show black.
std::array<Bgr, 256> paletteOf(const QImage& img) {
    std::array<Bgr, 256> lut{};
    const QList<QRgb> table = img.colorTable();
    for (qsizetype i = 0; i < std::min<qsizetype>(256, table.size()); ++i)
        lut[static_cast<std::size_t>(i)] = {static_cast<std::uint8_t>(qBlue(table[i])),
                                            static_cast<std::uint8_t>(qGreen(table[i])),
                                            static_cast<std::uint8_t>(qRed(table[i]))};
    return lut;
}

// Writes colours into rows of one picture, in that picture's format. For an
// 8-bit picture each colour becomes the nearest palette entry (remembered).
class PixelStore {
public:
    explicit PixelStore(const QImage& img) : format_(img.format()), bpp_(pixelBytes(img.format())) {
        // The palette is taken once, here. The picture must already have its colour table when the
        // store is built, and the remembered indices hold only for that table.
        if (format_ == QImage::Format_Indexed8) table_ = img.colorTable();
    }
    int bytesPerPixel() const { return bpp_; }
    void put(std::uint8_t* p, Bgr c) {
        switch (format_) {
        case QImage::Format_BGR888:
            p[0] = c.b;
            p[1] = c.g;
            p[2] = c.r;
            break;
        case QImage::Format_Indexed8: *p = index(c); break;
        default: {
            const QRgb v = qRgb(c.r, c.g, c.b);
            std::memcpy(p, &v, 4);
            break;
        }
        }
    }

private:
    std::uint8_t index(Bgr c) {
        // Packs the three channels into separate bytes, so different colours cannot share a key:
        // r=1, g=2, b=3 gives 0x010203.
        const std::uint32_t key = c.b | (c.g << 8) | (c.r << 16);
        auto it = cache_.find(key);
        // The linear palette search runs only the first time a colour is met; repeats cost one
        // hash lookup.
        if (it == cache_.end()) it = cache_.emplace(key, static_cast<std::uint8_t>(nearestIndex(table_, c))).first;
        return it->second;
    }
    QImage::Format format_;
    int bpp_;
    QList<QRgb> table_;
    std::unordered_map<std::uint32_t, std::uint8_t> cache_;
};

// Reads one row of a picture as colours.
void readRow(const QImage& img, const std::array<Bgr, 256>& palette, const std::uint8_t* row, int width, Bgr* out) {
    switch (img.format()) {
    case QImage::Format_BGR888:
        for (int x = 0; x < width; ++x) out[x] = {row[3 * x], row[3 * x + 1], row[3 * x + 2]};
        break;
    case QImage::Format_Indexed8:
        for (int x = 0; x < width; ++x) out[x] = palette[row[x]];
        break;
    default: {
        const auto* px = reinterpret_cast<const QRgb*>(row);
        for (int x = 0; x < width; ++x)
            out[x] = {static_cast<std::uint8_t>(qBlue(px[x])), static_cast<std::uint8_t>(qGreen(px[x])),
                      static_cast<std::uint8_t>(qRed(px[x]))};
        break;
    }
    }
}

PixelFormat formatOfImage(QImage::Format f) {
    switch (f) {
    case QImage::Format_BGR888: return PixelFormat::Bit24;
    case QImage::Format_Indexed8: return PixelFormat::Bit8;
    case QImage::Format_RGB32: return PixelFormat::Bit32;
    default: return PixelFormat::Bit32;
    }
}

// The budget is checked before memory is requested. QImage reports a failed allocation as a null
// picture, which becomes an exception here. New pixels are uninitialised, so the caller has to
// write them all.
QImage allocate(int w, int h, QImage::Format f) {
    checkPixelBudget(w, h);
    QImage img(w, h, f);
    if (img.isNull()) throw Error(notEnoughMemoryFor(w, h));
    return img;
}

// The toolkit gives a null picture when a conversion's memory cannot be had.
QImage converted(const QImage& img, QImage::Format f, Qt::ImageConversionFlags flags = Qt::AutoColor) {
    QImage out = img.convertToFormat(f, flags);
    if (out.isNull() && !img.isNull()) throw Error(notEnoughMemoryFor(img.width(), img.height()));
    return out;
}

}  // namespace

// Counterpart of formatOfImage: the two mappings must agree, or format_ would stop describing the
// layout held in image_.
QImage::Format qtFormat(PixelFormat f) {
    switch (f) {
    case PixelFormat::Bit24: return QImage::Format_BGR888;
    case PixelFormat::Bit8: return QImage::Format_Indexed8;
    default: return QImage::Format_RGB32;
    }
}

Bitmap::Bitmap() = default;

Bitmap::Bitmap(int width, int height, PixelFormat format) : format_(format) { setSize(width, height); }

// Copying the QImage only shares its pixels. The canvas is copied field by field, leaving out
// owner_, because each canvas must keep drawing on the bitmap it belongs to.
Bitmap::Bitmap(const Bitmap& other)
    : image_(other.image_), width_(other.width_), height_(other.height_), format_(other.format_) {
    canvas_.brushColor_ = other.canvas_.brushColor_;
    canvas_.pattern_ = other.canvas_.pattern_;
    canvas_.used_ = other.canvas_.used_;
}

Bitmap& Bitmap::operator=(const Bitmap& other) {
    if (this != &other) {
        image_ = other.image_;
        width_ = other.width_;
        height_ = other.height_;
        format_ = other.format_;
        canvas_.brushColor_ = other.canvas_.brushColor_;
        canvas_.pattern_ = other.canvas_.pattern_;
        canvas_.used_ = other.canvas_.used_;
    }
    return *this;
}

Bitmap::~Bitmap() = default;

void Bitmap::setWidth(int w) { resize(w, height_); }
void Bitmap::setHeight(int h) { resize(width_, h); }
void Bitmap::setSize(int w, int h) { resize(w, h); }

// Builds the new picture completely before touching any member, so an exception from allocate
// leaves the bitmap unchanged.
void Bitmap::resize(int w, int h) {
    if (w < 0 || h < 0) throw Error(invalidBitmapSize(w, h));
    if (w == width_ && h == height_) return;
    if (w == 0 || h == 0) {
        // An 8-bit picture that grows again from nothing starts with a grey palette.
        image_ = QImage();
        // The non-zero side is kept, so sides can be set one at a time: from 0 x 0, setWidth(10)
        // gives 10 x 0 without pixels, and setHeight(5) then allocates 10 x 5.
        width_ = w;
        height_ = h;
        return;
    }
    QImage::Format f = qtFormat(format_);
    QImage img = allocate(w, h, f);
    if (f == QImage::Format_Indexed8) {
        QList<QRgb> table = image_.isNull() ? QList<QRgb>() : image_.colorTable();
        if (table.isEmpty())
            for (int i = 0; i < 256; ++i) table.push_back(qRgb(i, i, i));
        // Must come before the PixelStore below, which reads the table to find the brush colour's
        // index.
        img.setColorTable(table);
    }
    PixelStore store(img);
    // Four bytes fit the widest pixel; the narrower formats use only the first one or three.
    std::uint8_t brush[4];
    store.put(brush, bgrOf(canvas_.brushColor_));
    const RowsView fresh{img.scanLine(0), img.bytesPerLine(), w, h};
    // The const rows() reads the old pixels without making a private copy of a shared picture that
    // is about to be replaced.
    canvas_rows::keepAndFill(std::as_const(*this).rows(), fresh, brush, store.bytesPerPixel());
    image_ = std::move(img);
    width_ = w;
    height_ = h;
}

void Bitmap::setPixelFormat(PixelFormat f) {
    if (f == format_) return;
    const QImage::Format qf = qtFormat(f);
    // A conversion that fails leaves the bitmap as it was, format included.
    if (!image_.isNull() && image_.format() != qf)
        image_ = converted(image_, qf, Qt::ThresholdDither | Qt::AvoidDither);
    format_ = f;
}

std::uint8_t* Bitmap::scanLine(int y) { return writableImage().scanLine(y); }

// Every pixel write must pass through here. Relying on QImage's own detaching would hide a failed
// copy, whereas the explicit copy can be checked and reported. A null picture is returned as it
// is.
QImage& Bitmap::writableImage() {
    // Copies share their pixels until one of them writes; the writer then
    // needs a picture of its own, whose memory may not be there.
    if (!image_.isNull() && !image_.isDetached()) {
        QImage own = image_.copy();
        if (own.isNull()) throw Error(notEnoughMemoryFor(width_, height_));
        image_ = std::move(own);
    }
    return image_;
}
const std::uint8_t* Bitmap::scanLine(int y) const { return image_.constScanLine(y); }

// Without a picture, the stride is computed with rows padded to 4 bytes. At 24 bits, width 5 needs
// 120 bits, and (120 + 31) / 32 * 4 gives 16 bytes.
std::ptrdiff_t Bitmap::rowStride() const {
    if (!image_.isNull()) return image_.bytesPerLine();
    const int bits = format_ == PixelFormat::Bit24 ? 24 : format_ == PixelFormat::Bit8 ? 8 : 32;
    return ((static_cast<std::ptrdiff_t>(width_) * bits + 31) / 32) * 4;
}

int Bitmap::bytesPerPixel() const {
    if (!image_.isNull()) return image_.depth() / 8;
    return format_ == PixelFormat::Bit24 ? 3 : format_ == PixelFormat::Bit8 ? 1 : 4;
}

RowsView Bitmap::rows() {
    if (image_.isNull()) return {nullptr, rowStride(), width(), height()};
    // Braced values are evaluated left to right, so any private copy is made before the stride is
    // read.
    return {writableImage().scanLine(0), rowStride(), width_, height_};
}

ConstRowsView Bitmap::rows() const {
    if (image_.isNull()) return {nullptr, rowStride(), width(), height()};
    return {image_.constScanLine(0), rowStride(), width_, height_};
}

void Bitmap::loadFromFile(const QString& path) {
    // Decoding finishes before any member changes, so an exception from readFile leaves the bitmap
    // as it was.
    bmp::Decoded d = bmp::readFile(path);
    if (d.image.isNull()) {
        image_ = QImage();
        width_ = height_ = 0;
        return;
    }
    image_ = std::move(d.image);
    width_ = image_.width();
    height_ = image_.height();
    format_ = d.format;
}

void Bitmap::saveToFile(const QString& path) const { bmp::writeFile(path, *this); }

// Unlike operator=, this takes only the picture, size and format; the brush, pattern and used_ of
// this bitmap's canvas stay.
void Bitmap::assign(const Bitmap& other) {
    if (this == &other) return;
    image_ = other.image_;
    width_ = other.width_;
    height_ = other.height_;
    format_ = other.format_;
}

QImage Bitmap::toDisplayImage() const {
    if (image_.isNull()) return {};
    return converted(image_, QImage::Format_RGB32);
}

Bitmap Bitmap::fromImage(const QImage& img) {
    Bitmap b;
    b.setImage(img);
    return b;
}

// Keeps the three supported layouts without conversion. RGB888 only needs its channels reordered,
// so it stays 24-bit; everything else becomes 32-bit without alpha. A null picture gives 0 x 0 and
// leaves format_ alone.
void Bitmap::setImage(QImage img) {
    if (img.isNull()) {
        image_ = QImage();
        width_ = height_ = 0;
        return;
    }
    checkPixelBudget(img.width(), img.height());
    switch (img.format()) {
    case QImage::Format_BGR888:
    case QImage::Format_Indexed8:
    case QImage::Format_RGB32: break;
    case QImage::Format_RGB888: img = converted(img, QImage::Format_BGR888); break;
    default: img = converted(img, QImage::Format_RGB32); break;
    }
    // Read from the picture after conversion, so format_ matches the stored layout and not the one
    // passed in.
    format_ = formatOfImage(img.format());
    width_ = img.width();
    height_ = img.height();
    image_ = std::move(img);
}

// ---- Canvas ----------------------------------------------------------------

void Canvas::setBrushColor(Color c) {
    // A pattern already set stays in force, since fillRect uses the colour only when there is no
    // pattern.
    brushColor_ = c;
    used_ = true;
}

void Canvas::setBrushPattern(const Bitmap* pattern) {
    used_ = true;
    if (!pattern || pattern->empty()) {
        pattern_.reset();
        return;
    }
    // Stored as BGR888 whatever the source format, because fillRect reads three bytes per pattern
    // pixel. Later drawing on the source bitmap does not alter this picture, and copied canvases
    // share it.
    pattern_ = std::make_shared<const QImage>(converted(pattern->image(), QImage::Format_BGR888));
}

bool Canvas::hasBrushPattern() const { return static_cast<bool>(pattern_); }

void Canvas::fillRect(const Rect& r) {
    used_ = true;
    if (owner_->image_.isNull()) return;
    QImage& img = owner_->writableImage();
    const canvas_rows::Area area = canvas_rows::clip(r, owner_->width_, owner_->height_);
    if (area.empty()) return;
    PixelStore store(img);
    const int bpp = store.bytesPerPixel();
    // rows() asks for the writable picture again, but it is already private by now, so no second
    // copy is made and img stays valid.
    const RowsView rows = owner_->rows();
    if (!pattern_) {
        std::uint8_t pixel[4];
        store.put(pixel, bgrOf(brushColor_));
        canvas_rows::fillArea(rows, area, pixel, bpp);
        return;
    }
    // The pattern in this bitmap's pixel format, then laid in tiles.
    const QImage& pat = *pattern_;
    const int pw = pat.width(), ph = pat.height();
    // Tile rows are packed without padding: a pattern 5 pixels wide takes 15 bytes per row at 24
    // bits. Converting the tile once means palette searches depend on the pattern's size, not on
    // the filled area.
    const std::size_t tileRow = static_cast<std::size_t>(pw) * bpp;
    std::vector<std::uint8_t> tile(tileRow * static_cast<std::size_t>(ph));
    for (int py = 0; py < ph; ++py) {
        const std::uint8_t* src = pat.constScanLine(py);
        std::uint8_t* out = tile.data() + tileRow * py;
        for (int px = 0; px < pw; ++px) store.put(out + px * bpp, {src[3 * px], src[3 * px + 1], src[3 * px + 2]});
    }
    canvas_rows::fillTiled(rows, area, ConstRowsView(tile.data(), static_cast<std::ptrdiff_t>(tileRow), pw, ph), bpp);
}

// Scales by asking ScaledCopy which source row and column feed each destination pixel. Rows are
// copied as raw bytes when both layouts agree, and otherwise go through Bgr colours.
void Canvas::copyRect(const Rect& d, const Bitmap& source, const Rect& s) {
    used_ = true;
    if (owner_->image_.isNull() || source.image_.isNull()) return;
    const canvas_rows::ScaledCopy copy(d, owner_->width_, owner_->height_, s, source.image_.width(),
                                       source.image_.height());
    if (copy.empty()) return;
    // Copying within one bitmap reads from a snapshot of it (which shares its
    // pixels until the writes below give this bitmap its own).
    const QImage from = source.image_;
    QImage& img = owner_->writableImage();
    const int fw = from.width();
    const canvas_rows::Area& area = copy.area();

    PixelStore store(img);
    const int bpp = store.bytesPerPixel();
    // For 8-bit pictures equal formats are not enough: the same index means the same colour only
    // if the palettes match.
    const bool sameBytes = from.format() == img.format() &&
                           (img.format() != QImage::Format_Indexed8 || from.colorTable() == img.colorTable());
    const std::array<Bgr, 256> palette =
        from.format() == QImage::Format_Indexed8 ? paletteOf(from) : std::array<Bgr, 256>{};
    std::vector<Bgr> colours(sameBytes ? 0 : static_cast<std::size_t>(fw));
    int lastSy = -1;
    for (int y = area.y0; y < area.y1; ++y) {
        const int sy = copy.sourceRow(y);
        // A negative row has no source pixels, so the destination row keeps its content; negative
        // columns are skipped likewise below.
        if (sy < 0) continue;
        const std::uint8_t* srow = from.constScanLine(sy);
        std::uint8_t* drow = img.scanLine(y);
        if (sameBytes) {
            copy.copyRow(drow, srow, bpp);
            continue;
        }
        // Colours converted to this bitmap's format, each source row read once.
        if (sy != lastSy) {
            readRow(from, palette, srow, fw, colours.data());
            lastSy = sy;
        }
        for (int x = area.x0; x < area.x1; ++x) {
            // sourceColumn takes an offset from the area's left edge, whereas sourceRow above
            // takes the destination row itself.
            const int sx = copy.sourceColumn(x - area.x0);
            if (sx >= 0) store.put(drow + static_cast<std::ptrdiff_t>(x) * bpp, colours[static_cast<std::size_t>(sx)]);
        }
    }
}

}  // namespace varnel
