#pragma once
// Test helpers: JPEG files written with libjpeg, an independent reference
// decode with libjpeg's default settings, and a small strict reader of the
// bitmap files the conversion writes.
#include <QByteArray>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QString>

#include <cstdint>
#include <cstdio>
#include <functional>
#include <vector>

#include <jpeglib.h>

#include "tests/support/files.h"

namespace fixtures {

// Pixel (x, y) -> `components` samples written at out[0..components).
using PixelFn = std::function<void(int x, int y, JSAMPLE* out)>;

struct JpegRecipe {
    int width = 16, height = 16;
    int components = 3;
    J_COLOR_SPACE input = JCS_RGB;       // JCS_RGB, JCS_GRAYSCALE or JCS_CMYK
    J_COLOR_SPACE stored = JCS_UNKNOWN;  // colour space in the file; JCS_UNKNOWN: libjpeg's default
    bool adobeMarker = true;             // for CMYK/YCCK
    int quality = 90;
    int hSampling = 2, vSampling = 2;  // of the first component of a colour picture (others 1 x 1)
    int restartRows = 0;               // restart interval in MCU rows, 0 for none
};

inline bool writeJpeg(const QString& path, const JpegRecipe& recipe, const PixelFn& pixel) {
    std::FILE* f = support::openStream(path, "wb");
    if (!f) return false;
    jpeg_compress_struct c;
    jpeg_error_mgr err;
    c.err = jpeg_std_error(&err);
    jpeg_create_compress(&c);
    jpeg_stdio_dest(&c, f);
    c.image_width = static_cast<JDIMENSION>(recipe.width);
    c.image_height = static_cast<JDIMENSION>(recipe.height);
    c.input_components = recipe.components;
    c.in_color_space = recipe.input;
    jpeg_set_defaults(&c);
    if (recipe.stored != JCS_UNKNOWN) jpeg_set_colorspace(&c, recipe.stored);
    if (recipe.input == JCS_CMYK) c.write_Adobe_marker = recipe.adobeMarker ? TRUE : FALSE;
    jpeg_set_quality(&c, recipe.quality, TRUE);
    if (recipe.components == 3) {
        c.comp_info[0].h_samp_factor = recipe.hSampling;
        c.comp_info[0].v_samp_factor = recipe.vSampling;
    }
    c.restart_in_rows = recipe.restartRows;
    jpeg_start_compress(&c, TRUE);
    std::vector<JSAMPLE> row(static_cast<std::size_t>(recipe.width * recipe.components));
    for (int y = 0; y < recipe.height; ++y) {
        for (int x = 0; x < recipe.width; ++x) pixel(x, y, &row[static_cast<std::size_t>(x * recipe.components)]);
        JSAMPROW p = row.data();
        jpeg_write_scanlines(&c, &p, 1);
    }
    jpeg_finish_compress(&c);
    jpeg_destroy_compress(&c);
    std::fclose(f);
    return true;
}

// The header of a JPEG picture that claims `width` x `height` pixels and has
// no data: a small file whose picture would be enormous.
inline QByteArray jpegHeaderClaiming(int width, int height) {
    const QString path =
        QDir::temp().filePath(QStringLiteral("varnel-header-%1.jpg").arg(QCoreApplication::applicationPid()));
    JpegRecipe recipe;
    recipe.width = 8, recipe.height = 8;
    const bool written = writeJpeg(path, recipe, [](int, int, JSAMPLE* p) { p[0] = p[1] = p[2] = 128; });
    QFile f(path);
    QByteArray bytes = written && f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    f.remove();
    const qsizetype sof = bytes.indexOf(QByteArray("\xFF\xC0", 2));  // baseline frame: length, precision, height, width
    const qsizetype sos = bytes.indexOf(QByteArray("\xFF\xDA", 2));
    if (sof < 0 || sos < sof) return {};
    bytes[sof + 5] = static_cast<char>(height >> 8), bytes[sof + 6] = static_cast<char>(height);
    bytes[sof + 7] = static_cast<char>(width >> 8), bytes[sof + 8] = static_cast<char>(width);
    const qsizetype sosLength = (static_cast<uchar>(bytes[sos + 2]) << 8 | static_cast<uchar>(bytes[sos + 3])) + 2;
    return bytes.left(sos + sosLength);
}

// JPEG files put together marker by marker, for pictures whose cost lies in
// their structure rather than their pixels: a few bytes describe a large,
// flat picture. Every component is full size (4:4:4) and uses quantization
// table 0 (all ones) and Huffman tables 0, whose one code (a single bit)
// stands for "no difference" (DC) and "end of block" (AC).
struct HandJpeg {
    QByteArray bytes;

    void marker(int code, const QByteArray& body = {}) {
        bytes += '\xFF', bytes += static_cast<char>(code);
        if (code == 0xD8 || code == 0xD9 || (code >= 0xD0 && code <= 0xD7)) return;
        const int length = static_cast<int>(body.size()) + 2;
        bytes += static_cast<char>(length >> 8), bytes += static_cast<char>(length);
        bytes += body;
    }
    // SOI, the tables and a frame header (SOF0 baseline, SOF2 progressive);
    // four components are CMYK, with an Adobe marker.
    HandJpeg(int width, int height, int components, bool progressive, int restartInterval = 0) {
        marker(0xD8);
        if (components == 4) marker(0xEE, QByteArray("Adobe\0\x64\0\0\0\0\0", 12));
        marker(0xDB, QByteArray(1, '\0') + QByteArray(64, '\1'));
        QByteArray frame(6, '\0');
        frame[0] = 8;
        frame[1] = static_cast<char>(height >> 8), frame[2] = static_cast<char>(height);
        frame[3] = static_cast<char>(width >> 8), frame[4] = static_cast<char>(width);
        frame[5] = static_cast<char>(components);
        for (int c = 1; c <= components; ++c) frame += static_cast<char>(c), frame += '\x11', frame += '\0';
        marker(progressive ? 0xC2 : 0xC0, frame);
        QByteArray oneCode(17, '\0');
        oneCode[1] = 1;   // one code of length 1 ...
        oneCode += '\0';  // ... for symbol 0
        oneCode[0] = 0x00, marker(0xC4, oneCode);
        oneCode[0] = 0x10, marker(0xC4, oneCode);
        if (restartInterval > 0)
            marker(0xDD, QByteArray(1, static_cast<char>(restartInterval >> 8)) +
                             QByteArray(1, static_cast<char>(restartInterval)));
    }
    // A scan header over the components [first, first + count) and the
    // spectral range [ss, se], followed by `data`.
    void scan(int first, int count, int ss, int se, const QByteArray& data = {}) {
        QByteArray head(1, static_cast<char>(count));
        for (int c = first; c < first + count; ++c) head += static_cast<char>(c), head += '\0';
        head += static_cast<char>(ss), head += static_cast<char>(se), head += '\0';
        marker(0xDA, head);
        bytes += data;
    }
    QByteArray end() {
        marker(0xD9);
        return bytes;
    }
};

// The scan bomb: a flat progressive picture of one DC scan (all components)
// and `acScans` AC scans of its first component, all without data (the decoder
// fills in what is missing): about 10 bytes a scan, each of which makes the
// decoder walk every block of the picture.
inline QByteArray scanBomb(int width, int height, int components, int acScans) {
    HandJpeg j(width, height, components, true);
    j.scan(1, components, 0, 0);
    for (int i = 0; i < acScans; ++i) j.scan(1, 1, 1, 63);
    return j.end();
}

// A grey baseline picture 4096 blocks wide, restarted after every block,
// whose scan holds nothing but `markers` restart markers, all of them RST0:
// the decoder steps over each wrong one with a warning about damaged data.
inline QByteArray restartStorm(int markers) {
    constexpr int kBlocksWide = 4096;
    HandJpeg j(8 * kBlocksWide, 8 * ((markers + kBlocksWide - 1) / kBlocksWide), 1, false, 1);
    QByteArray data;
    for (int i = 0; i < markers; ++i) data += QByteArray("\xFF\xD0", 2);
    j.scan(1, 1, 0, 63, data);
    return j.end();
}

// A smooth colour picture with some detail.
inline void colourPixel(int x, int y, JSAMPLE* p) {
    p[0] = static_cast<JSAMPLE>((x * 7 + y * 3) & 0xFF);
    p[1] = static_cast<JSAMPLE>((x * y) & 0xFF);
    p[2] = static_cast<JSAMPLE>(255 - ((x * 5) & 0xFF));
}
inline void greyPixel(int x, int y, JSAMPLE* p) { p[0] = static_cast<JSAMPLE>((x * 9 + y * 4) & 0xFF); }

// Independent decode with libjpeg's default settings (RGB or grey), rows top-down.
struct Decoded {
    int width = 0, height = 0, components = 0;
    std::vector<JSAMPLE> pixels;
    const JSAMPLE* at(int x, int y) const { return &pixels[static_cast<std::size_t>((y * width + x) * components)]; }
};

inline Decoded referenceDecode(const QString& path) {
    Decoded d;
    std::FILE* f = support::openStream(path, "rb");
    if (!f) return d;
    jpeg_decompress_struct c;
    jpeg_error_mgr err;
    c.err = jpeg_std_error(&err);
    err.emit_message = [](j_common_ptr, int) {};  // warnings: the decoder carries on
    jpeg_create_decompress(&c);
    jpeg_stdio_src(&c, f);
    jpeg_read_header(&c, TRUE);
    jpeg_start_decompress(&c);
    d.width = static_cast<int>(c.output_width);
    d.height = static_cast<int>(c.output_height);
    d.components = c.output_components;
    d.pixels.resize(static_cast<std::size_t>(d.width * d.height * d.components));
    while (c.output_scanline < c.output_height) {
        JSAMPROW p = &d.pixels[static_cast<std::size_t>(c.output_scanline) * d.width * d.components];
        jpeg_read_scanlines(&c, &p, 1);
    }
    jpeg_finish_decompress(&c);
    jpeg_destroy_decompress(&c);
    std::fclose(f);
    return d;
}

// A bitmap file as written by the conversion: BITMAPINFOHEADER, uncompressed,
// bottom-up, 8 bits with a palette or 24 bits. `error` says what is wrong.
struct BmpFile {
    QString error;
    int width = 0, height = 0, bits = 0;
    std::vector<std::uint32_t> palette;           // 0x00RRGGBB
    std::vector<std::vector<std::uint8_t>> rows;  // top-down, without padding

    // Red, green, blue of pixel (x, y), through the palette for 8 bits.
    void rgb(int x, int y, int& r, int& g, int& b) const {
        const std::uint8_t* p = rows[static_cast<std::size_t>(y)].data();
        if (bits == 24) {
            b = p[3 * x], g = p[3 * x + 1], r = p[3 * x + 2];
        } else {
            std::uint32_t c = palette[p[x]];
            r = (c >> 16) & 0xFF, g = (c >> 8) & 0xFF, b = c & 0xFF;
        }
    }
};

inline BmpFile readBmp(const QString& path) {
    BmpFile bmp;
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return bmp.error = "cannot open", bmp;
    const QByteArray d = f.readAll();
    auto u = [&](int at, int n) {
        std::uint32_t v = 0;
        for (int i = n - 1; i >= 0; --i) v = v << 8 | static_cast<std::uint8_t>(d[at + i]);
        return v;
    };
    if (d.size() < 54 || d[0] != 'B' || d[1] != 'M') return bmp.error = "no bitmap header", bmp;
    if (u(14, 4) != 40 || u(26, 2) != 1 || u(30, 4) != 0) return bmp.error = "unexpected info header", bmp;
    bmp.width = static_cast<int>(u(18, 4));
    bmp.height = static_cast<int>(u(22, 4));
    bmp.bits = static_cast<int>(u(28, 2));
    if (bmp.bits != 8 && bmp.bits != 24) return bmp.error = "unexpected bit depth", bmp;
    const std::uint32_t colours = bmp.bits == 8 ? u(46, 4) : 0;
    if (bmp.bits == 8 && (colours == 0 || colours > 256)) return bmp.error = "bad palette size", bmp;
    const std::uint32_t off = u(10, 4);
    const std::size_t stride = (static_cast<std::size_t>(bmp.width) * bmp.bits / 8 + 3) & ~std::size_t(3);
    if (off != 54 + 4 * colours) return bmp.error = "bad pixel offset", bmp;
    if (u(2, 4) != static_cast<std::uint32_t>(d.size()) ||
        static_cast<std::size_t>(d.size()) != off + stride * bmp.height)
        return bmp.error = "wrong file size", bmp;
    for (std::uint32_t i = 0; i < colours; ++i) bmp.palette.push_back(u(54 + 4 * static_cast<int>(i), 4) & 0xFFFFFF);
    const std::size_t rowBytes = static_cast<std::size_t>(bmp.width) * bmp.bits / 8;
    for (int y = 0; y < bmp.height; ++y) {
        const char* row = d.constData() + off + stride * static_cast<std::size_t>(bmp.height - 1 - y);
        bmp.rows.emplace_back(row, row + rowBytes);
        for (std::size_t i = rowBytes; i < stride; ++i)
            if (row[i] != 0) return bmp.error = "row padding not zero", bmp;
        if (bmp.bits == 8)
            for (std::uint8_t idx : bmp.rows.back())
                if (idx >= colours) return bmp.error = "index beyond the palette", bmp;
    }
    return bmp;
}

}  // namespace fixtures
