// Provisional reader and writer on Qt's BMP plug-in; to be replaced by a strict
// reader of our own.
#include "graphics/bmp_io.h"

#include <QBuffer>
#include <QFile>
#include <QImageReader>

#include "platform/core/error.h"

namespace varnel::bmp {

Decoded readBytes(const unsigned char* data, std::size_t size) {
    Decoded d;
    if (size == 0) return d;
    if (size < 2 || data[0] != 'B' || data[1] != 'M') throw Error(msg::bitmapNotValid);
    QByteArray bytes = QByteArray::fromRawData(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    QImage img;
    if (!img.loadFromData(bytes, "BMP")) throw Error(msg::bitmapNotValid);
    if (img.format() == QImage::Format_Indexed8) {
        d.format = PixelFormat::Bit8;
    } else {
        img = img.convertToFormat(QImage::Format_BGR888);
        d.format = PixelFormat::Bit24;
    }
    d.image = img;
    return d;
}

Decoded readFile(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) throw Error(msg::cannotOpenFile(path.toStdString()));
    QByteArray all = f.readAll();
    return readBytes(reinterpret_cast<const unsigned char*>(all.constData()), static_cast<std::size_t>(all.size()));
}

QByteArray encode(const Bitmap& bitmap) {
    QByteArray out;
    if (bitmap.empty()) return out;
    QBuffer buf(&out);
    buf.open(QIODevice::WriteOnly);
    QImage img = bitmap.image();
    if (img.format() != QImage::Format_Indexed8) img = img.convertToFormat(QImage::Format_RGB888);
    img.save(&buf, "BMP");
    return out;
}

void writeFile(const QString& path, const Bitmap& bitmap) {
    QByteArray bytes = encode(bitmap);
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(bytes) != bytes.size())
        throw Error(msg::cannotCreateFile(path.toStdString()));
}

}  // namespace varnel::bmp
