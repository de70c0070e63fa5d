// The Qt program's PNG and JPEG outputs.
#include "tools/varnel-fx/image_output.h"

#include <QBuffer>
#include <QByteArray>
#include <QImageWriter>
#include <QString>

#include <cstdint>
#include <cstring>
#include <vector>

#include "core/error.h"
#include "graphics/bmp_io.h"
#include "files/file_io.h"
#include "graphics/pixels/jpeg_to_bmp.h"

namespace varnel::fx {

namespace {

// High enough that the flat colours and gradients of toolbar pictures show no blocks.
constexpr int kJpegQuality = 90;

}  // namespace

void writeImageFile(const std::string& name, const QImage& image, OutputFormat format) {
    checkOutputHolds(name, image.width(), image.height());
    QByteArray bytes;
    if (!image.isNull()) {
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        QImageWriter writer(&buffer, format == OutputFormat::Png ? "png" : "jpeg");
        if (format == OutputFormat::Jpeg) writer.setQuality(kJpegQuality);
        if (!writer.write(image))
            throw Error(msg::cannotCreateFile(name).english() + ": " + writer.errorString().toStdString());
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
    // A bitmap is read as it is; a JPEG picture becomes the bitmap Varnel would
    // make of it, in memory (no temporary file to leave behind when the
    // conversion is stopped), and that bitmap the PNG or JPEG file.
    std::vector<std::uint8_t> converted;
    if (isStandardStream(in)) {
        const std::vector<std::uint8_t>* bytes = standardInputPicture();
        if (!bytes) throw Error(msg::cannotOpenFile(in));
        converted = jpegBytesAsBitmap(bytes->data(), bytes->size(), in);
    } else if (isBitmapFileName(in)) {
        const InputBytes file(in);
        if (!file.ok()) throw Error(msg::cannotOpenFile(in), lastReadFailureReason());
        file.willReadAll();
        writeImageFile(out, bmp::readBytes(file.data(), file.size()).image, format);
        return;
    } else {
        converted = jpegFileAsBitmap(in);
    }
    writeImageFile(out, bmp::readBytes(converted.data(), converted.size()).image, format);
}

}  // namespace varnel::fx
