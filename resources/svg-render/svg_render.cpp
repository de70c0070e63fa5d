// svg-render png IN.svg OUT.png SCALE
//   draws the picture at its own size (the SVG's width and height) times SCALE.
// svg-render ico IN.svg OUT.ico SIZE...
//   draws it square at each SIZE and writes them as one icon file, each image
//   stored as PNG (as Windows reads icons since Vista).
// svg-render panel IN.svg OUT.bmp WIDTH HEIGHT
//   draws it in the upper part of a WIDTH x HEIGHT panel shaded from white to
//   pale blue, as a 24-bit bitmap: the side picture of the setup program's
//   first and last pages.
#include <QBuffer>
#include <QByteArray>
#include <QFile>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QSvgRenderer>

#include <cstdio>
#include <vector>

namespace {

QImage draw(QSvgRenderer& svg, QSize size) {
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    svg.render(&painter);
    painter.end();
    return image.convertToFormat(QImage::Format_ARGB32);
}

QByteArray imageBytes(const QImage& image, const char* format) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format);
    return bytes;
}

QByteArray pngBytes(const QImage& image) { return imageBytes(image, "PNG"); }

QImage drawPanel(QSvgRenderer& svg, int width, int height) {
    QImage panel(width, height, QImage::Format_RGB32);
    QPainter painter(&panel);
    QLinearGradient shade(0, 0, 0, height);
    shade.setColorAt(0, QColor(255, 255, 255));
    shade.setColorAt(1, QColor(196, 218, 244));
    painter.fillRect(panel.rect(), shade);
    const double side = width * 0.625;
    svg.render(&painter, QRectF((width - side) / 2, height / 6.0, side, side));
    painter.end();
    return panel.convertToFormat(QImage::Format_RGB888);
}

void put16(QByteArray& b, int v) {
    b.append(static_cast<char>(v & 0xFF));
    b.append(static_cast<char>((v >> 8) & 0xFF));
}

void put32(QByteArray& b, qint64 v) {
    put16(b, static_cast<int>(v & 0xFFFF));
    put16(b, static_cast<int>((v >> 16) & 0xFFFF));
}

// The icon file: a directory of the images, then the images.
QByteArray icoBytes(const std::vector<QByteArray>& pngs, const std::vector<int>& sizes) {
    QByteArray out;
    put16(out, 0);  // reserved
    put16(out, 1);  // an icon
    put16(out, static_cast<int>(pngs.size()));
    qint64 offset = 6 + 16 * static_cast<qint64>(pngs.size());
    for (std::size_t i = 0; i < pngs.size(); ++i) {
        const int s = sizes[i] >= 256 ? 0 : sizes[i];  // 0 stands for 256
        out.append(static_cast<char>(s));
        out.append(static_cast<char>(s));
        out.append('\0');  // no palette
        out.append('\0');  // reserved
        put16(out, 1);     // colour planes
        put16(out, 32);    // bits per pixel
        put32(out, pngs[i].size());
        put32(out, offset);
        offset += pngs[i].size();
    }
    for (const QByteArray& p : pngs) out += p;
    return out;
}

bool writeFile(const char* path, const QByteArray& bytes) {
    QFile f(QString::fromLocal8Bit(path));
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(bytes) == bytes.size() && f.flush();
}

int usage() {
    std::fprintf(stderr,
                 "usage: svg-render png IN.svg OUT.png SCALE\n       svg-render ico IN.svg OUT.ico SIZE...\n"
                 "       svg-render panel IN.svg OUT.bmp WIDTH HEIGHT\n");
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    // The pictures hold shapes only: drawing them into images needs neither a
    // screen nor an application object.
    if (argc < 5) return usage();
    const QByteArray mode = argv[1];
    QSvgRenderer svg(QString::fromLocal8Bit(argv[2]));
    if (!svg.isValid()) {
        std::fprintf(stderr, "svg-render: cannot read %s\n", argv[2]);
        return 1;
    }
    QByteArray bytes;
    if (mode == "png") {
        const int scale = QByteArray(argv[4]).toInt();
        if (scale < 1) return usage();
        bytes = pngBytes(draw(svg, svg.defaultSize() * scale));
    } else if (mode == "ico") {
        std::vector<QByteArray> pngs;
        std::vector<int> sizes;
        for (int i = 4; i < argc; ++i) {
            const int s = QByteArray(argv[i]).toInt();
            if (s < 1 || s > 256) return usage();
            sizes.push_back(s);
            pngs.push_back(pngBytes(draw(svg, QSize(s, s))));
        }
        bytes = icoBytes(pngs, sizes);
    } else if (mode == "panel") {
        if (argc != 6) return usage();
        const int width = QByteArray(argv[4]).toInt();
        const int height = QByteArray(argv[5]).toInt();
        if (width < 1 || height < 1 || width > 4096 || height > 4096) return usage();
        bytes = imageBytes(drawPanel(svg, width, height), "BMP");
    } else {
        return usage();
    }
    if (bytes.isEmpty() || !writeFile(argv[3], bytes)) {
        std::fprintf(stderr, "svg-render: cannot write %s\n", argv[3]);
        return 1;
    }
    return 0;
}
