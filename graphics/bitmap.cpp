#include "graphics/bitmap.h"

#include <algorithm>
#include <cstring>

#include "graphics/bmp_io.h"
#include "platform/core/error.h"

namespace varnel {

namespace {

struct Bgr {
    std::uint8_t b, g, r;
};

Bgr bgrOf(Color c) {
    return {static_cast<std::uint8_t>(colorBlue(c)), static_cast<std::uint8_t>(colorGreen(c)),
            static_cast<std::uint8_t>(colorRed(c))};
}

int bytesPerPixel(QImage::Format f) {
    switch (f) {
    case QImage::Format_BGR888: return 3;
    case QImage::Format_Indexed8: return 1;
    default: return 4;
    }
}

int nearestIndex(const QList<QRgb>& table, Bgr c) {
    int best = 0;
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

// Reads pixel x of a row in the image's format.
inline Bgr readPixel(const QImage& img, const std::uint8_t* row, int x) {
    switch (img.format()) {
    case QImage::Format_BGR888: return {row[3 * x], row[3 * x + 1], row[3 * x + 2]};
    case QImage::Format_Indexed8: {
        QRgb c = img.color(row[x]);
        return {static_cast<std::uint8_t>(qBlue(c)), static_cast<std::uint8_t>(qGreen(c)),
                static_cast<std::uint8_t>(qRed(c))};
    }
    default: {
        QRgb c = reinterpret_cast<const QRgb*>(row)[x];
        return {static_cast<std::uint8_t>(qBlue(c)), static_cast<std::uint8_t>(qGreen(c)),
                static_cast<std::uint8_t>(qRed(c))};
    }
    }
}

inline void writePixel(QImage& img, std::uint8_t* row, int x, Bgr c) {
    switch (img.format()) {
    case QImage::Format_BGR888:
        row[3 * x] = c.b;
        row[3 * x + 1] = c.g;
        row[3 * x + 2] = c.r;
        break;
    case QImage::Format_Indexed8: row[x] = static_cast<std::uint8_t>(nearestIndex(img.colorTable(), c)); break;
    default: reinterpret_cast<QRgb*>(row)[x] = qRgb(c.r, c.g, c.b); break;
    }
}

void fillRowSpan(QImage& img, std::uint8_t* row, int x0, int x1, Bgr c) {
    switch (img.format()) {
    case QImage::Format_BGR888:
        for (int x = x0; x < x1; ++x) {
            row[3 * x] = c.b;
            row[3 * x + 1] = c.g;
            row[3 * x + 2] = c.r;
        }
        break;
    case QImage::Format_Indexed8:
        std::memset(row + x0, nearestIndex(img.colorTable(), c), static_cast<std::size_t>(std::max(0, x1 - x0)));
        break;
    default: std::fill(reinterpret_cast<QRgb*>(row) + x0, reinterpret_cast<QRgb*>(row) + x1, qRgb(c.r, c.g, c.b)); break;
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

QImage allocate(int w, int h, QImage::Format f) {
    QImage img(w, h, f);
    if (img.isNull()) throw Error("Not enough memory for a bitmap of " + std::to_string(w) + " x " + std::to_string(h) + " pixels");
    return img;
}

}  // namespace

QImage::Format qtFormat(PixelFormat f) {
    switch (f) {
    case PixelFormat::Bit24: return QImage::Format_BGR888;
    case PixelFormat::Bit8: return QImage::Format_Indexed8;
    default: return QImage::Format_RGB32;
    }
}

Bitmap::Bitmap() = default;

Bitmap::Bitmap(int width, int height, PixelFormat format) : format_(format) { setSize(width, height); }

Bitmap::Bitmap(const Bitmap& other) : image_(other.image_), width_(other.width_), height_(other.height_), format_(other.format_) {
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

void Bitmap::resize(int w, int h) {
    if (w < 0 || h < 0) throw Error("Invalid bitmap size " + std::to_string(w) + " x " + std::to_string(h));
    if (w == width_ && h == height_) return;
    if (w == 0 || h == 0) {
        // Keep the colour table of an 8-bit picture for a later growth.
        image_ = QImage();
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
        img.setColorTable(table);
    }
    const Bgr brush = bgrOf(canvas_.brushColor_);
    const int keepW = image_.isNull() ? 0 : std::min(w, width_);
    const int keepH = image_.isNull() ? 0 : std::min(h, height_);
    const int bpp = bytesPerPixel(f);
    for (int y = 0; y < h; ++y) {
        std::uint8_t* dst = img.scanLine(y);
        if (y < keepH) {
            std::memcpy(dst, image_.constScanLine(y), static_cast<std::size_t>(keepW) * bpp);
            fillRowSpan(img, dst, keepW, w, brush);
        } else {
            fillRowSpan(img, dst, 0, w, brush);
        }
    }
    image_ = std::move(img);
    width_ = w;
    height_ = h;
}

void Bitmap::setPixelFormat(PixelFormat f) {
    if (f == format_) return;
    format_ = f;
    if (image_.isNull()) return;
    QImage::Format qf = qtFormat(f);
    if (image_.format() == qf) return;
    QImage converted = image_.convertToFormat(qf, Qt::ThresholdDither | Qt::AvoidDither);
    if (converted.isNull()) throw Error("Not enough memory to convert the bitmap");
    image_ = std::move(converted);
}

std::uint8_t* Bitmap::scanLine(int y) { return image_.scanLine(y); }
const std::uint8_t* Bitmap::scanLine(int y) const { return image_.constScanLine(y); }

std::ptrdiff_t Bitmap::rowStride() const {
    if (!image_.isNull()) return image_.bytesPerLine();
    const int bits = format_ == PixelFormat::Bit24 ? 24 : format_ == PixelFormat::Bit8 ? 8 : 32;
    return ((static_cast<std::ptrdiff_t>(width_) * bits + 31) / 32) * 4;
}

RowsView Bitmap::rows() {
    if (image_.isNull()) return {nullptr, rowStride(), width(), height()};
    return {image_.scanLine(0), rowStride(), width_, height_};
}

ConstRowsView Bitmap::rows() const {
    if (image_.isNull()) return {nullptr, rowStride(), width(), height()};
    return {image_.constScanLine(0), rowStride(), width_, height_};
}

void Bitmap::loadFromFile(const QString& path) {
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

void Bitmap::assign(const Bitmap& other) {
    if (this == &other) return;
    image_ = other.image_;
    width_ = other.width_;
    height_ = other.height_;
    format_ = other.format_;
}

QImage Bitmap::toDisplayImage() const {
    if (image_.isNull()) return {};
    return image_.convertToFormat(QImage::Format_RGB32);
}

Bitmap Bitmap::fromImage(const QImage& img) {
    Bitmap b;
    b.setImage(img);
    return b;
}

void Bitmap::setImage(QImage img) {
    if (img.isNull()) {
        image_ = QImage();
        width_ = height_ = 0;
        return;
    }
    switch (img.format()) {
    case QImage::Format_BGR888:
    case QImage::Format_Indexed8:
    case QImage::Format_RGB32: break;
    case QImage::Format_RGB888: img = img.convertToFormat(QImage::Format_BGR888); break;
    default: img = img.convertToFormat(QImage::Format_RGB32); break;
    }
    if (img.isNull()) throw Error("Not enough memory to convert the bitmap");
    format_ = formatOfImage(img.format());
    width_ = img.width();
    height_ = img.height();
    image_ = std::move(img);
}

// ---- Canvas ----------------------------------------------------------------

void Canvas::setBrushColor(Color c) {
    brushColor_ = c;
    used_ = true;
}

void Canvas::setBrushPattern(const Bitmap* pattern) {
    used_ = true;
    if (!pattern || pattern->empty()) {
        pattern_.reset();
        return;
    }
    pattern_ = std::make_shared<const QImage>(pattern->image().convertToFormat(QImage::Format_BGR888));
}

bool Canvas::hasBrushPattern() const { return static_cast<bool>(pattern_); }

void Canvas::fillRect(const Rect& r) {
    used_ = true;
    QImage& img = owner_->image_;
    if (img.isNull()) return;
    const int x0 = std::max(0, r.left), x1 = std::min(owner_->width_, r.right);
    const int y0 = std::max(0, r.top), y1 = std::min(owner_->height_, r.bottom);
    if (x0 >= x1 || y0 >= y1) return;
    if (!pattern_) {
        const Bgr c = bgrOf(brushColor_);
        for (int y = y0; y < y1; ++y) fillRowSpan(img, img.scanLine(y), x0, x1, c);
        return;
    }
    const QImage& pat = *pattern_;
    const int pw = pat.width(), ph = pat.height();
    for (int y = y0; y < y1; ++y) {
        std::uint8_t* dst = img.scanLine(y);
        const std::uint8_t* src = pat.constScanLine(y % ph);
        for (int x = x0; x < x1; ++x) {
            const int px = x % pw;
            writePixel(img, dst, x, {src[3 * px], src[3 * px + 1], src[3 * px + 2]});
        }
    }
}

void Canvas::copyRect(const Rect& d, const Bitmap& source, const Rect& s) {
    used_ = true;
    QImage& img = owner_->image_;
    const QImage& src = source.image_;
    if (img.isNull() || src.isNull()) return;
    const int dw = d.width(), dh = d.height(), sw = s.width(), sh = s.height();
    if (dw <= 0 || dh <= 0 || sw <= 0 || sh <= 0) return;
    const int x0 = std::max(0, d.left), x1 = std::min(owner_->width_, d.right);
    const int y0 = std::max(0, d.top), y1 = std::min(owner_->height_, d.bottom);
    if (x0 >= x1 || y0 >= y1) return;
    // A copy of the source when it is this very bitmap.
    QImage srcCopy;
    const QImage* from = &src;
    if (&source == owner_) {
        srcCopy = src.copy();
        from = &srcCopy;
    }
    for (int y = y0; y < y1; ++y) {
        const int sy = s.top + static_cast<int>(static_cast<long long>(y - d.top) * sh / dh);
        if (sy < 0 || sy >= from->height()) continue;
        const std::uint8_t* srow = from->constScanLine(sy);
        std::uint8_t* drow = img.scanLine(y);
        for (int x = x0; x < x1; ++x) {
            const int sx = s.left + static_cast<int>(static_cast<long long>(x - d.left) * sw / dw);
            if (sx < 0 || sx >= from->width()) continue;
            writePixel(img, drow, x, readPixel(*from, srow, sx));
        }
    }
}

}  // namespace varnel
