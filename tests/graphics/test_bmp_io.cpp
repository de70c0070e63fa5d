// Windows bitmap files: the BMP Suite corpus, files the program writes, and
// malformed files that must be refused without a large allocation.
#include <QBuffer>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <atomic>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <functional>

#include "core/error.h"
#include "graphics/bitmap.h"
#include "graphics/bmp_io.h"
#include "tests/support/bitmap_checks.h"
#include "tests/support/files.h"
#include "tests/support/hand_bmp.h"

using namespace varnel;

// ---- Allocation watch ---------------------------------------------------------
// With glibc and no sanitizer, malloc is wrapped to remember the largest block
// asked for, so a test can tell that a lying header caused no large allocation.
#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define VARNEL_NO_MALLOC_WATCH 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__)
#define VARNEL_NO_MALLOC_WATCH 1
#endif

namespace {
std::atomic<std::size_t> largestAllocation{0};
}

#if defined(__GLIBC__) && !defined(VARNEL_NO_MALLOC_WATCH)
#define VARNEL_MALLOC_WATCH 1
extern "C" void* __libc_malloc(std::size_t);
extern "C" void* malloc(std::size_t n) {
    std::size_t seen = largestAllocation.load(std::memory_order_relaxed);
    while (n > seen && !largestAllocation.compare_exchange_weak(seen, n)) {}
    return __libc_malloc(n);
}
#endif

namespace {

const QString kSuite = QStringLiteral(VARNEL_SHARED_DIR "/testdata/bmpsuite");

using support::errorOf;

struct ManifestRow {
    QString file, set;
    int width = 0, height = 0;
    QStringList references;
};

QList<ManifestRow> manifest() {
    QList<ManifestRow> rows;
    QFile f(kSuite + "/MANIFEST.tsv");
    if (!f.open(QIODevice::ReadOnly)) return rows;
    const QStringList lines = QString::fromUtf8(f.readAll()).split('\n', Qt::SkipEmptyParts);
    const QStringList head = lines.value(0).split('\t');
    const int cFile = head.indexOf("file"), cSet = head.indexOf("set"), cW = head.indexOf("width"),
              cH = head.indexOf("height"), cRef = head.indexOf("reference_rendering");
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const QStringList c = lines[i].split('\t');
        ManifestRow r;
        r.file = c.value(cFile);
        r.set = c.value(cSet);
        r.width = c.value(cW).toInt();
        r.height = std::abs(c.value(cH).toInt());
        for (const QString& ref : c.value(cRef).split('|', Qt::SkipEmptyParts)) r.references << ref.trimmed();
        rows << r;
    }
    return rows;
}

// The files of the bad set that are plainly broken: they must be refused. The
// others may load.
const QStringList kMustFail = {"b/badbitcount.bmp", "b/badheadersize.bmp", "b/badpalettesize.bmp",
                               "b/badplanes.bmp",   "b/badwidth.bmp",      "b/shortfile.bmp"};

// The rows of the set, those the filter takes where there is one.
void addCorpusRows(const QString& set, const std::function<bool(const QString& file)>& take = {}) {
    QTest::addColumn<QString>("file");
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("height");
    QTest::addColumn<QStringList>("references");
    const QList<ManifestRow> rows = manifest();
    if (rows.isEmpty()) {
        QTest::newRow("no corpus") << QString() << 0 << 0 << QStringList();
        return;
    }
    for (const ManifestRow& r : rows)
        if (r.set == set && (!take || take(r.file)))
            QTest::newRow(qPrintable(r.file)) << r.file << r.width << r.height << r.references;
}

// The first pixel where the bitmap differs from the reference by more than
// `tolerance` in a channel, or an empty text when they agree.
QString difference(const Bitmap& b, const QString& referenceFile, int tolerance) {
    QImage ref(kSuite + "/" + referenceFile);
    if (ref.isNull()) return "cannot read " + referenceFile;
    ref = ref.convertToFormat(QImage::Format_ARGB32);
    if (ref.size() != QSize(b.width(), b.height())) return "size differs from " + referenceFile;
    const QImage got = b.image().convertToFormat(QImage::Format_RGB32);
    for (int y = 0; y < ref.height(); ++y) {
        const auto* r = reinterpret_cast<const QRgb*>(ref.constScanLine(y));
        const auto* g = reinterpret_cast<const QRgb*>(got.constScanLine(y));
        for (int x = 0; x < ref.width(); ++x) {
            if (qAlpha(r[x]) == 0) continue;  // a transparent pixel's colour is not defined
            if (std::abs(qRed(r[x]) - qRed(g[x])) > tolerance || std::abs(qGreen(r[x]) - qGreen(g[x])) > tolerance ||
                std::abs(qBlue(r[x]) - qBlue(g[x])) > tolerance)
                return QStringLiteral("%1: pixel %2,%3 is %4, expected %5")
                    .arg(referenceFile)
                    .arg(x)
                    .arg(y)
                    .arg(g[x] & 0xFFFFFF, 6, 16, QChar('0'))
                    .arg(r[x], 8, 16, QChar('0'));
        }
    }
    return {};
}

// Passes when the bitmap matches one of the references.
void compareWithReferences(const Bitmap& b, const QStringList& references, int tolerance) {
    QStringList failures;
    for (const QString& ref : references) {
        const QString d = difference(b, ref, tolerance);
        if (d.isEmpty()) return;
        failures << d;
    }
    QFAIL(qPrintable(failures.join("; ")));
}

// ---- Hand-made files ------------------------------------------------------------

void put16(QByteArray& a, int at, std::uint32_t v) {
    a[at] = static_cast<char>(v & 0xFF);
    a[at + 1] = static_cast<char>((v >> 8) & 0xFF);
}
void put32(QByteArray& a, int at, std::uint32_t v) {
    put16(a, at, v & 0xFFFF);
    put16(a, at + 2, v >> 16);
}

// A file with a 40-byte info header; `extra` follows the headers (palette, pixels).
QByteArray bmpFile(std::int32_t width, std::int32_t height, int bpp, std::uint32_t compression, const QByteArray& extra,
                   std::uint32_t colorsUsed = 0, std::uint32_t offBits = 0) {
    QByteArray a(54, '\0');
    a[0] = 'B';
    a[1] = 'M';
    put32(a, 2, static_cast<std::uint32_t>(54 + extra.size()));
    put32(a, 10, offBits ? offBits : 54 + (bpp <= 8 ? 4 * (colorsUsed ? colorsUsed : 1u << bpp) : 0));
    put32(a, 14, 40);
    put32(a, 18, static_cast<std::uint32_t>(width));
    put32(a, 22, static_cast<std::uint32_t>(height));
    put16(a, 26, 1);
    put16(a, 28, static_cast<std::uint32_t>(bpp));
    put32(a, 30, compression);
    put32(a, 46, colorsUsed);
    return a + extra;
}

QByteArray greyPalette(int n) {
    QByteArray p;
    for (int i = 0; i < n; ++i) p += QByteArray(3, static_cast<char>(i * 255 / std::max(1, n - 1))) + '\0';
    return p;
}

bmp::Decoded decodeBytes(const QByteArray& a) {
    return bmp::readBytes(reinterpret_cast<const unsigned char*>(a.constData()), static_cast<std::size_t>(a.size()));
}

using support::pixelAt;

// Makes a bitmap file at the path.
using MakeFile = std::function<bool(const QString& path)>;

MakeFile bytesOf(const QByteArray& bytes) {
    return [bytes](const QString& path) { return support::writeFile(path, bytes); };
}

// Red, green, blue, white: the colours of the four quarters of the large
// pictures below, top left to bottom right.
const QByteArray kQuarterPalette("\x00\x00\xff\x00\x00\xff\x00\x00\xff\x00\x00\x00\xff\xff\xff\x00", 16);
const Color kQuarterColours[4] = {colors::red, rgbColor(0, 255, 0), rgbColor(0, 0, 255), colors::white};

// An RLE8 picture of side x side pixels in four quarters, side a multiple of 10.
QByteArray rleQuarters(int side) {
    auto half = [&](char index) {
        QByteArray runs;
        for (int left = side / 2; left > 0; left -= std::min(left, 250))
            runs += QByteArray(1, char(std::min(left, 250))) + index;
        return runs;
    };
    QByteArray stream;
    for (int row = 0; row < side; ++row) {  // stored bottom row first
        const bool top = row >= side / 2;
        stream += half(top ? 0 : 2) + half(top ? 1 : 3) + QByteArray("\0\0", 2);
    }
    return support::rle8File(side, side, kQuarterPalette, stream + QByteArray("\0\1", 2));
}

// A plain 24-bit picture of width x height pixels in four quarters.
QByteArray plainQuarters(int width, int height) {
    support::HandBmp f(width, height, 24, false);
    for (int y = 0; y < height; ++y) {
        char* row = f.row(y);
        for (int x = 0; x < width; ++x) {
            const Color c = kQuarterColours[(x >= width / 2) + 2 * (y >= height / 2)];
            row[3 * x] = static_cast<char>(colorBlue(c)), row[3 * x + 1] = static_cast<char>(colorGreen(c));
            row[3 * x + 2] = static_cast<char>(colorRed(c));
        }
    }
    return f.bytes();
}

}  // namespace

Q_DECLARE_METATYPE(MakeFile)
Q_DECLARE_METATYPE(varnel::PixelFormat)

class TestBmpIo : public QObject {
    Q_OBJECT
    void loadedOrRefused();

private slots:
    void goodFiles_data() { addCorpusRows("g"); }
    void goodFiles();
    void badFilesRefused_data();
    void badFilesRefused();
    void badFilesThatMayLoad_data() {
        addCorpusRows("b", [](const QString& file) { return !kMustFail.contains(file); });
    }
    void badFilesThatMayLoad() { loadedOrRefused(); }
    void questionableFiles_data() { addCorpusRows("q"); }
    void questionableFiles() { loadedOrRefused(); }
    void pngNamedBmp();
    void roundTrip_data();
    void roundTrip();
    void writtenLayout();
    void handMade_data();
    void handMade();
    void malformed_data();
    void malformed();
    void largeBitmap();
    void pixelBudget_data();
    void pixelBudget();
    void previewIsThePictureWhenItFits_data();
    void previewIsThePictureWhenItFits();
    void previewOfLargePicture_data();
    void previewOfLargePicture();
};

void TestBmpIo::goodFiles() {
    QFETCH(QString, file);
    QFETCH(int, width);
    QFETCH(int, height);
    QFETCH(QStringList, references);
    if (file.isEmpty()) QSKIP("The BMP Suite is not in ../shared/testdata/bmpsuite; corpus tests skipped.");
    Bitmap b;
    b.loadFromFile(kSuite + "/" + file);
    QCOMPARE(b.width(), width);
    QCOMPARE(b.height(), height);
    compareWithReferences(b, references, 0);
}

void TestBmpIo::badFilesRefused_data() {
    QTest::addColumn<QString>("file");
    if (manifest().isEmpty())
        QTest::newRow("no corpus") << QString();
    else
        for (const QString& file : kMustFail) QTest::newRow(qPrintable(file)) << file;
}

void TestBmpIo::badFilesRefused() {
    QFETCH(QString, file);
    if (file.isEmpty()) QSKIP("The BMP Suite is not in ../shared/testdata/bmpsuite; corpus tests skipped.");
    QCOMPARE(errorOf([&] { Bitmap().loadFromFile(kSuite + "/" + file); }), QString("Bitmap image is not valid"));
}

// A file of the corpus that may be refused as not valid, or else loads at its
// size and looks like one of its references.
void TestBmpIo::loadedOrRefused() {
    QFETCH(QString, file);
    QFETCH(int, width);
    QFETCH(int, height);
    QFETCH(QStringList, references);
    if (file.isEmpty()) QSKIP("The BMP Suite is not in ../shared/testdata/bmpsuite; corpus tests skipped.");
    Bitmap b;
    const QString error = errorOf([&] { b.loadFromFile(kSuite + "/" + file); });
    if (!error.isEmpty()) {
        QCOMPARE(error, QString("Bitmap image is not valid"));
        return;
    }
    QCOMPARE(b.width(), width);
    QCOMPARE(b.height(), height);
    if (!references.isEmpty()) compareWithReferences(b, references, 1);
}

void TestBmpIo::pngNamedBmp() {
    QTemporaryDir dir;
    const QString path = dir.filePath("picture.bmp");
    QImage img(8, 8, QImage::Format_RGB32);
    img.fill(Qt::red);
    QVERIFY(img.save(path, "PNG"));
    Bitmap b;
    QCOMPARE(errorOf([&] { b.loadFromFile(path); }), QString("Bitmap image is not valid"));
}

void TestBmpIo::roundTrip_data() {
    QTest::addColumn<PixelFormat>("format");
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("height");
    QTest::addColumn<PixelFormat>("loadedFormat");
    const PixelFormat b8 = PixelFormat::Bit8, b24 = PixelFormat::Bit24;
    QTest::newRow("24-bit, rows padded") << b24 << 5 << 3 << b24;
    QTest::newRow("24-bit, no padding") << b24 << 4 << 2 << b24;
    QTest::newRow("device as 24-bit") << PixelFormat::Device << 3 << 7 << b24;
    QTest::newRow("32-bit as 24-bit") << PixelFormat::Bit32 << 6 << 1 << b24;
    QTest::newRow("8-bit with its palette") << b8 << 7 << 5 << b8;
    QTest::newRow("8-bit, one pixel") << b8 << 1 << 1 << b8;
}

void TestBmpIo::roundTrip() {
    QFETCH(PixelFormat, format);
    QFETCH(int, width);
    QFETCH(int, height);
    QFETCH(PixelFormat, loadedFormat);
    Bitmap b(width, height, PixelFormat::Bit24);
    for (int y = 0; y < height; ++y) {
        std::uint8_t* row = b.scanLine(y);
        for (int x = 0; x < width; ++x) {
            row[3 * x] = static_cast<std::uint8_t>(37 * x + 3 * y);
            row[3 * x + 1] = static_cast<std::uint8_t>(11 * y + 5);
            row[3 * x + 2] = static_cast<std::uint8_t>(x == y ? 255 : 7 * x);
        }
    }
    b.setPixelFormat(format);
    QTemporaryDir dir;
    const QString path = dir.filePath("round.bmp");
    b.saveToFile(path);
    Bitmap back;
    back.loadFromFile(path);
    QCOMPARE(back.pixelFormat(), loadedFormat);
    QCOMPARE(back.width(), width);
    QCOMPARE(back.height(), height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) QCOMPARE(pixelAt(back, x, y), pixelAt(b, x, y));
    if (back.pixelFormat() == PixelFormat::Bit8) {
        // Same indices, same palette entries.
        for (int y = 0; y < height; ++y)
            QVERIFY(std::memcmp(back.scanLine(y), b.scanLine(y), static_cast<std::size_t>(width)) == 0);
        QCOMPARE(back.image().colorTable().mid(0, b.image().colorCount()), b.image().colorTable());
    }
    // Saved again, the file is the same to the byte.
    QFile first(path);
    QVERIFY(first.open(QIODevice::ReadOnly));
    QCOMPARE(bmp::encode(back), first.readAll());
}

void TestBmpIo::writtenLayout() {
    // 24 bits per pixel, uncompressed, bottom row first, rows padded with zeros.
    Bitmap b(2, 2, PixelFormat::Bit24);
    std::uint8_t* top = b.scanLine(0);
    std::uint8_t* bottom = b.scanLine(1);
    const std::uint8_t t[6] = {1, 2, 3, 4, 5, 6}, u[6] = {7, 8, 9, 10, 11, 12};
    std::memcpy(top, t, 6);
    std::memcpy(bottom, u, 6);
    const QByteArray f = bmp::encode(b);
    QCOMPARE(f.size(), 54 + 2 * 8);
    QCOMPARE(f.left(2), QByteArray("BM"));
    auto u32 = [&](int at) {
        return quint32(quint8(f[at])) | quint32(quint8(f[at + 1])) << 8 | quint32(quint8(f[at + 2])) << 16 |
               quint32(quint8(f[at + 3])) << 24;
    };
    QCOMPARE(u32(2), 70u);   // file size
    QCOMPARE(u32(10), 54u);  // pixels offset
    QCOMPARE(u32(14), 40u);  // info header
    QCOMPARE(u32(22), 2u);   // positive height: bottom-up
    QCOMPARE(quint8(f[28]), quint8(24));
    QCOMPARE(u32(30), 0u);  // no compression
    QCOMPARE(f.mid(54), QByteArray("\x07\x08\x09\x0a\x0b\x0c\0\0\x01\x02\x03\x04\x05\x06\0\0", 16));
}

void TestBmpIo::handMade_data() {
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QList<Color>>("pixels");  // row by row from the top
    QTest::addColumn<int>("width");

    const QByteArray pal4 =
        QByteArray("\x00\x00\xff\x00\x00\xff\x00\x00\xff\x00\x00\x00\xff\xff\xff\x00", 16);  // red, green, blue, white
    const Color R = colors::red, G = rgbColor(0, 255, 0), B = rgbColor(0, 0, 255), W = colors::white, K = colors::black;

    // RLE8: bottom row "run of 3 x index 1, end of line"; top row "delta 1 right,
    // literal 2 3 0 (padded), end of bitmap".
    QTest::newRow("RLE8 with delta and end of bitmap")
        << bmpFile(4, 2, 8, 1,
                   pal4 + QByteArray("\x03\x01\x00\x00\x00\x02\x01\x00\x00\x03\x02\x03\x00\x00\x00\x01", 16), 4)
        << QList<Color>{R, B, W, R, G, G, G, R} << 4;  // pixels the stream skips take index 0
    // RLE4: one row of 5: run of 5 alternating 1 and 2, then end of bitmap.
    QTest::newRow("RLE4 run of two colours")
        << bmpFile(5, 1, 4, 2, pal4 + QByteArray(48, '\0') + QByteArray("\x05\x12\x00\x01", 4), 0)
        << QList<Color>{G, B, G, B, G} << 5;
    // 16 bits, 5-5-5 by default: top-down row of red, white, black.
    QTest::newRow("16-bit top-down") << bmpFile(3, -1, 16, 0, QByteArray("\x00\x7c\xff\x7f\x00\x00\0\0", 8))
                                     << QList<Color>{R, W, K} << 3;
    // 5-bit channels reach the nearest byte: 3 * 255 / 31 = 24.68 is 25, 16 is
    // 131.6 and so 132, 30 is 246.8 and so 247.
    QTest::newRow("16-bit channels rounded") << bmpFile(2, 1, 16, 0, QByteArray("\x3e\x0c\x10\x42", 4))
                                             << QList<Color>{rgbColor(25, 8, 247), rgbColor(132, 132, 132)} << 2;
    // 2 bits per pixel: indices 3 2 1 0 in one byte.
    QTest::newRow("2-bit") << bmpFile(4, 1, 2, 0, pal4 + QByteArray("\xe4\0\0\0", 4)) << QList<Color>{W, B, G, R} << 4;
    // A short palette: index 3 of a 2-colour palette shows black.
    QTest::newRow("short palette") << bmpFile(2, 1, 4, 0, pal4.left(8) + QByteArray("\x13\0\0\0", 4), 2)
                                   << QList<Color>{G, K} << 2;
}

void TestBmpIo::handMade() {
    QFETCH(QByteArray, file);
    QFETCH(QList<Color>, pixels);
    QFETCH(int, width);
    Bitmap b;
    bmp::Decoded d = decodeBytes(file);
    b.setImage(d.image);
    QCOMPARE(b.width(), width);
    QCOMPARE(b.height(), int(pixels.size()) / width);
    for (int i = 0; i < pixels.size(); ++i)
        QVERIFY2(pixelAt(b, i % width, i / width) == pixels[i], qPrintable(QStringLiteral("pixel %1").arg(i)));
}

void TestBmpIo::malformed_data() {
    QTest::addColumn<QByteArray>("file");
    const QByteArray row24(12, '\x40');
    QTest::newRow("signature only") << QByteArray("BM");
    QTest::newRow("cut in the info header") << bmpFile(4, 4, 24, 0, {}).left(30);
    QTest::newRow("pixels cut short") << bmpFile(4, 4, 24, 0, row24 + row24 + row24);
    QTest::newRow("huge size, tiny file") << bmpFile(60000, 60000, 24, 0, row24);
    QTest::newRow("huge top-down size") << bmpFile(0x7FFFFFFF, INT_MIN + 1, 32, 0, row24);
    QTest::newRow("height INT_MIN") << bmpFile(4, INT_MIN, 24, 0, row24);
    QTest::newRow("width overflowing a row") << bmpFile(0x7FFFFFFF, 1, 32, 0, row24);
    QTest::newRow("huge RLE picture") << bmpFile(50000, 50000, 8, 1, greyPalette(256) + QByteArray("\x00\x01", 2));
    QTest::newRow("RLE run past the row") << bmpFile(4, 2, 8, 1, greyPalette(256) + QByteArray("\x05\x01\x00\x01", 4));
    QTest::newRow("RLE literal past the data") << bmpFile(4, 2, 8, 1, greyPalette(256) + QByteArray("\x00\x04\x01", 3));
    QTest::newRow("RLE delta out of the picture")
        << bmpFile(4, 2, 8, 1, greyPalette(256) + QByteArray("\x00\x02\x09\x00\x00\x01", 6));
    QTest::newRow("RLE rows past the top")
        << bmpFile(4, 1, 8, 1, greyPalette(256) + QByteArray("\x00\x00\x02\x01\x00\x01", 6));
    QTest::newRow("top-down RLE") << bmpFile(4, -1, 8, 1, greyPalette(256) + QByteArray("\x04\x01\x00\x01", 4));
    QTest::newRow("pixel offset past the end") << bmpFile(1, 1, 24, 0, QByteArray(4, '\0'), 0, 0x7FFFFFF0);
    QTest::newRow("pixel offset inside the header") << bmpFile(1, 1, 24, 0, QByteArray(4, '\0'), 0, 20);
    QTest::newRow("more colours than bits") << bmpFile(1, 1, 1, 0, greyPalette(3) + QByteArray(4, '\0'), 3);
    QTest::newRow("zero width") << bmpFile(0, 1, 24, 0, QByteArray(4, '\0'));
    QTest::newRow("zero height") << bmpFile(1, 0, 24, 0, QByteArray(4, '\0'));
    QTest::newRow("64 bits per pixel") << bmpFile(1, 1, 64, 0, QByteArray(8, '\0'));
    QTest::newRow("bit fields on 24 bits") << bmpFile(1, 1, 24, 3, QByteArray(16, '\0'));
    QTest::newRow("embedded JPEG") << bmpFile(1, 1, 24, 4, QByteArray(16, '\0'));
    QByteArray big = bmpFile(4, 4, 24, 0, QByteArray(64, '\0'));
    put32(big, 14, 0xFFFFFFF0);  // info header larger than any file
    QTest::newRow("info header size absurd") << big;
}

void TestBmpIo::malformed() {
    QFETCH(QByteArray, file);
    largestAllocation = 0;
    QCOMPARE(errorOf([&] { decodeBytes(file); }), QString("Bitmap image is not valid"));
    // The same through a file on disk.
    QTemporaryDir dir;
    QFile f(dir.filePath("bad.bmp"));
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(file);
    f.close();
    QCOMPARE(errorOf([&] { Bitmap().loadFromFile(f.fileName()); }), QString("Bitmap image is not valid"));
#ifdef VARNEL_MALLOC_WATCH
    QVERIFY2(largestAllocation < (std::size_t(32) << 20),
             qPrintable(QStringLiteral("%1 bytes allocated").arg(largestAllocation.load())));
#endif
}

void TestBmpIo::largeBitmap() {
    // A 36-megapixel 24-bit file (about 106 MB) loads: no reader allocation limit applies.
    const int w = 7360, h = 4912;
    const std::size_t stride = static_cast<std::size_t>(w) * 3;  // a multiple of 4 already
    QTemporaryDir dir;
    const QString path = dir.filePath("large.bmp");
    {
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        QByteArray head = bmpFile(w, h, 24, 0, {});
        put32(head, 2, static_cast<std::uint32_t>(54 + stride * h));
        f.write(head);
        QByteArray row(static_cast<qsizetype>(stride), '\0');
        for (int y = 0; y < h; ++y) {  // file row y is picture row h - 1 - y
            row[0] = static_cast<char>(y & 0xFF);
            row[1] = static_cast<char>(y >> 8);
            row[static_cast<qsizetype>(stride) - 1] = static_cast<char>(0x5A);
            QCOMPARE(f.write(row), row.size());
        }
    }
    QElapsedTimer timer;
    timer.start();
    Bitmap b;
    b.loadFromFile(path);
    qInfo("loaded %d x %d in %lld ms", b.width(), b.height(), static_cast<long long>(timer.elapsed()));
    QCOMPARE(b.width(), w);
    QCOMPARE(b.height(), h);
    QCOMPARE(b.pixelFormat(), PixelFormat::Bit24);
    for (int y : {0, 1, h / 2, h - 1}) {
        const std::uint8_t* row = b.scanLine(y);
        const int fileRow = h - 1 - y;
        QCOMPARE(int(row[0]) | int(row[1]) << 8, fileRow);
        QCOMPARE(int(row[stride - 1]), 0x5A);
    }
}

// Headers claiming pictures beyond the pixel budget are refused before
// anything large is allocated, by the reader and the preview alike, with the
// message for memory, not the one for invalid files. Just within, the picture loads.
void TestBmpIo::pixelBudget_data() {
    QTest::addColumn<MakeFile>("make");
    QTest::addColumn<QString>("error");
    QTest::newRow("RLE8 of 9 KB claiming 16384 x 16384")
        << bytesOf(support::rle8File(16384, 16384, {}, support::emptyLines(4600)))
        << "Not enough memory for a bitmap of 16384 x 16384 pixels";
    QTest::newRow("RLE8 of 66 KB claiming 46340 x 46340")
        << bytesOf(support::rle8File(46340, 46340, {}, support::emptyLines(33000)))
        << "Not enough memory for a bitmap of 46340 x 46340 pixels";
    QTest::newRow("24-bit file of 16384 x 8193, sparse") << MakeFile([](const QString& path) {
        return support::writeFile(path, bmpFile(16384, 8193, 24, 0, {})) &&
               QFile::resize(path, 54 + qint64(16384) * 3 * 8193);
    }) << "Not enough memory for a bitmap of 16384 x 8193 pixels";
    QTest::newRow("RLE8 of 10000 x 10000 in 800 KB") << bytesOf(rleQuarters(10000)) << QString();
}

void TestBmpIo::pixelBudget() {
    QFETCH(MakeFile, make);
    QFETCH(QString, error);
    QTemporaryDir dir;
    const QString path = dir.filePath("picture.bmp");
    QVERIFY(make(path));
    largestAllocation = 0;
    QCOMPARE(errorOf([&] { bmp::readPreview(path, QSize(160, 160)); }), error);
#ifdef VARNEL_MALLOC_WATCH
    QVERIFY2(largestAllocation < (std::size_t(4) << 20),
             qPrintable(QStringLiteral("%1 bytes allocated").arg(largestAllocation.load())));
#endif
    Bitmap b;
    QCOMPARE(errorOf([&] { b.loadFromFile(path); }), error);
    if (!error.isEmpty()) {
#ifdef VARNEL_MALLOC_WATCH
        QVERIFY2(largestAllocation < (std::size_t(4) << 20),
                 qPrintable(QStringLiteral("%1 bytes allocated").arg(largestAllocation.load())));
#endif
        QVERIFY(b.empty());
        return;
    }
    QCOMPARE(b.width(), 10000);
    QCOMPARE(b.height(), 10000);
    QCOMPARE(pixelAt(b, 4999, 4999), kQuarterColours[0]);
    QCOMPARE(pixelAt(b, 5000, 4999), kQuarterColours[1]);
    QCOMPARE(pixelAt(b, 4999, 5000), kQuarterColours[2]);
    QCOMPARE(pixelAt(b, 9999, 9999), kQuarterColours[3]);
}

// A picture that fits the preview's box is previewed as it is: every file the
// reader takes gives the same pixels both ways, and every file it refuses is
// refused by the preview with the same message.
void TestBmpIo::previewIsThePictureWhenItFits_data() {
    QTest::addColumn<QString>("file");
    const QList<ManifestRow> rows = manifest();
    if (rows.isEmpty()) QTest::newRow("no corpus") << QString();
    for (const ManifestRow& r : rows) QTest::newRow(qPrintable(r.file)) << r.file;
}

void TestBmpIo::previewIsThePictureWhenItFits() {
    QFETCH(QString, file);
    if (file.isEmpty()) QSKIP("The BMP Suite is not in ../shared/testdata/bmpsuite; corpus tests skipped.");
    const QString path = kSuite + "/" + file;
    bmp::Decoded full;
    const QString error = errorOf([&] { full = bmp::readFile(path); });
    bmp::Preview preview;
    QCOMPARE(errorOf([&] { preview = bmp::readPreview(path, QSize(1000, 1000)); }), error);
    if (!error.isEmpty() || full.image.isNull()) return;
    QCOMPARE(preview.size, full.image.size());
    QCOMPARE(preview.image.convertToFormat(QImage::Format_RGB32), full.image.convertToFormat(QImage::Format_RGB32));
}

// A large picture is previewed from the rows and columns it shows: its
// memory is the preview's, not the picture's.
void TestBmpIo::previewOfLargePicture_data() {
    QTest::addColumn<MakeFile>("make");
    QTest::addColumn<QSize>("size");
    QTest::addColumn<QSize>("shown");
    QTest::newRow("RLE8, 10000 x 10000") << bytesOf(rleQuarters(10000)) << QSize(10000, 10000) << QSize(160, 160);
    QTest::newRow("24-bit, 4000 x 3000") << bytesOf(plainQuarters(4000, 3000)) << QSize(4000, 3000) << QSize(160, 120);
    QTest::newRow("24-bit rows longer than a megabyte")
        << bytesOf(plainQuarters(400000, 1)) << QSize(400000, 1) << QSize(160, 1);
}

void TestBmpIo::previewOfLargePicture() {
    QFETCH(MakeFile, make);
    QFETCH(QSize, size);
    QFETCH(QSize, shown);
    QTemporaryDir dir;
    const QString path = dir.filePath("large.bmp");
    QVERIFY(make(path));
    largestAllocation = 0;
    const bmp::Preview p = bmp::readPreview(path, QSize(160, 160));
#ifdef VARNEL_MALLOC_WATCH
    QVERIFY2(largestAllocation < (std::size_t(4) << 20),
             qPrintable(QStringLiteral("%1 bytes allocated").arg(largestAllocation.load())));
#endif
    QCOMPARE(p.size, size);
    QCOMPARE(p.image.size(), shown);
    // The middle of each quarter shows that quarter's colour.
    for (int y : {shown.height() / 4, shown.height() * 3 / 4})
        for (int x : {shown.width() / 4, shown.width() * 3 / 4}) {
            const bool right = (x + 0.5) * size.width() / shown.width() >= size.width() / 2.0;
            const bool bottom = (y + 0.5) * size.height() / shown.height() >= size.height() / 2.0;
            const QRgb c = p.image.pixel(x, y);
            QCOMPARE(rgbColor(qRed(c), qGreen(c), qBlue(c)), kQuarterColours[right + 2 * bottom]);
        }
}

QTEST_GUILESS_MAIN(TestBmpIo)
#include "test_bmp_io.moc"
