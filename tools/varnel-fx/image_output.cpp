// The full program's PNG and JPEG outputs.
#include "tools/varnel-fx/image_output.h"

#include <QBuffer>
#include <QByteArray>
#include <QImageWriter>
#include <QString>
#include <QTemporaryDir>

#include <cstdint>
#include <cstring>
#include <vector>

#include "core/error.h"
#include "graphics/bmp_io.h"
#include "graphics/pixels/file_io.h"
#include "graphics/pixels/jpeg_to_bmp.h"

namespace varnel::fx {

namespace {

// High enough that the flat colours and gradients of toolbar pictures show no blocks.
constexpr int kJpegQuality = 90;

}  // namespace

void writeImageFile(const std::string& name, const QImage& image, OutputFormat format) {
    QByteArray bytes;
    if (!image.isNull()) {
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        QImageWriter writer(&buffer, format == OutputFormat::Png ? "png" : "jpeg");
        if (format == OutputFormat::Jpeg) writer.setQuality(kJpegQuality);
        if (!writer.write(image)) throw Error(msg::cannotCreateFile(name) + ": " + writer.errorString().toStdString());
    }
    OutputFile out(name);
    if (!bytes.isEmpty()) out.write(0, bytes.constData(), static_cast<std::size_t>(bytes.size()));
    out.finish();
}

void writeImageFile(const std::string& name, ConstRowsView rows, OutputFormat format) {
    QImage image;
    if (rows.width > 0 && rows.height > 0) {
        image = QImage(rows.width, rows.height, QImage::Format_BGR888);
        if (image.isNull()) throw Error(msg::cannotCreateFile(name));
        for (int y = 0; y < rows.height; ++y) std::memcpy(image.scanLine(y), rows.row(y), 3 * std::size_t(rows.width));
    }
    writeImageFile(name, image, format);
}

void convertToImageFile(const std::string& in, const std::string& out, OutputFormat format) {
    if (!isStandardStream(in) && isBitmapFileName(in)) {
        writeImageFile(out, bmp::readFile(QString::fromStdString(in)).image, format);
        return;
    }
    // The JPEG picture becomes the bitmap Varnel would make of it, in a
    // temporary folder, and that bitmap the PNG or JPEG file.
    QTemporaryDir temp;
    if (!temp.isValid()) throw Error(msg::cannotCreateFile(out));
    const QString bitmapPath = temp.filePath(QStringLiteral("converted.bmp"));
    {
        OutputFile bitmap(bitmapPath.toStdString());
        if (isStandardStream(in)) {
            const std::vector<std::uint8_t>* bytes = standardInputBytes();
            if (!bytes) throw Error(msg::cannotOpenFile(in));
            convertJpegBytes(bytes->data(), bytes->size(), in, bitmap);
        } else {
            convertJpegFile(in, bitmap);
        }
    }
    writeImageFile(out, bmp::readFile(bitmapPath).image, format);
}

}  // namespace varnel::fx
