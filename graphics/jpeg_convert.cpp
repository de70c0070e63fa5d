// JPEG pictures for the program: the extension rule on the program's paths,
// the conversion to bitmap files, and previews for the picture open dialog.
#include "graphics/jpeg_convert.h"

#include <QFile>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "core/error.h"
#include "graphics/pixels/jpeg_decoder.h"
#include "graphics/pixels/pixel_budget.h"

namespace varnel {

namespace {

// The file layer takes UTF-8 names on every system (the code page of a Windows
// machine could not hold them all).
std::string utf8Path(const QString& path) { return path.toStdString(); }

}  // namespace

// The rule itself is the toolkit-free one (jpeg_to_bmp.h); the separators and
// the dot it looks for are ASCII, which UTF-8 keeps as they are.
QString pictureExtension(const QString& path) {
    return QString::fromStdString(std::string(pathExtension(utf8Path(path))));
}

bool isBitmapPath(const QString& path) { return isBitmapFileName(utf8Path(path)); }

void convertJpegToBitmapFile(const QString& jpegPath, const QString& bmpPath, bool reduceTo256Colors) {
    convertJpegFile(utf8Path(jpegPath), utf8Path(bmpPath), reduceTo256Colors);
}

QSize jpegSize(const QString& jpegPath) {
    try {
        jpeg::FilePtr input = jpeg::openInput(utf8Path(jpegPath));
        jpeg::Decoder dec(input.get());
        return QSize(static_cast<int>(dec.info().image_width), static_cast<int>(dec.info().image_height));
    } catch (const Error&) {
        return QSize();
    }
}

QImage loadJpegPreview(const QString& jpegPath, QSize box) {
    if (box.isEmpty()) return QImage();
    try {
        jpeg::FilePtr input = jpeg::openInput(utf8Path(jpegPath));
        jpeg::Decoder dec(input.get());
        jpeg_decompress_struct& ci = dec.info();
        const QSize full(static_cast<int>(ci.image_width), static_cast<int>(ci.image_height));
        if (full.isEmpty()) return QImage();
        // A picture the conversion would refuse gets no preview either.
        checkPixelBudget(full.width(), full.height());
        const QSize fit = full.width() <= box.width() && full.height() <= box.height()
                              ? full
                              : full.scaled(box, Qt::KeepAspectRatio).expandedTo(QSize(1, 1));
        // The smallest scale M/8 whose result still covers the fitted size.
        unsigned m = 8;
        for (unsigned k = 1; k < 8; ++k) {
            auto scaled = [k](int v) { return (static_cast<long long>(v) * k + 7) / 8; };
            if (scaled(full.width()) >= fit.width() && scaled(full.height()) >= fit.height()) {
                m = k;
                break;
            }
        }
        ci.scale_num = m;
        ci.scale_denom = 8;
        ci.dct_method = JDCT_IFAST;
        ci.do_fancy_upsampling = FALSE;
        const bool ink = jpeg::isInk(ci.jpeg_color_space);
        const bool grey = ci.jpeg_color_space == JCS_GRAYSCALE;
        ci.out_color_space = ink ? JCS_CMYK : grey ? JCS_GRAYSCALE : JCS_EXT_RGB;
        dec.start();

        const int w = static_cast<int>(ci.output_width), h = static_cast<int>(ci.output_height);
        QImage img(w, h, grey ? QImage::Format_Grayscale8 : QImage::Format_RGB888);
        if (img.isNull()) return QImage();
        std::vector<JSAMPLE> inkRow(ink ? static_cast<std::size_t>(w) * 4 : 0);
        const jpeg::InkConverter inkConv{ci.saw_Adobe_marker != 0};
        for (int y = 0; y < h; ++y) {
            JSAMPROW row = ink ? inkRow.data() : img.scanLine(y);
            dec.readRows(&row, 1);
            if (ink) inkConv.rowToRgb(inkRow.data(), img.scanLine(y), static_cast<std::size_t>(w), false);
        }
        // No finish: whatever follows the picture's data does not matter here.
        if (img.size() != fit) img = img.scaled(fit, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        return img;
    } catch (const Error&) {
        return QImage();
    }
}

}  // namespace varnel
