// The results the rest of the program relies on from bitmaps and their canvas.
// Pixels are checked through QImage::pixel, independently of the row code.
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <cstring>
#include <functional>

#ifdef Q_OS_UNIX
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

#include "core/error.h"
#include "graphics/bitmap.h"
#include "tests/support/bitmap_checks.h"

using namespace varnel;

// Rect and PixelFormat travel as columns of the data tables, so Qt's meta-type system has to know
// them. The macro must stand at global scope with the full type name, hence its place before the
// unnamed namespace.
Q_DECLARE_METATYPE(varnel::PixelFormat)
Q_DECLARE_METATYPE(varnel::Rect)

namespace {

using support::pixelAt;

// A bitmap whose every pixel has its own colour.
Bitmap numbered(int w, int h, PixelFormat f = PixelFormat::Bit24) {
    // Built as 24-bit whatever f is, because the loop writes three bytes per pixel. Width and
    // height may go up to 26: at 25 the bytes are 251 and 252, while 26 would wrap round in the
    // cast and no longer agree with numberedColor.
    Bitmap b(w, h, PixelFormat::Bit24);
    for (int y = 0; y < h; ++y) {
        std::uint8_t* row = b.scanLine(y);
        for (int x = 0; x < w; ++x) {
            row[3 * x] = static_cast<std::uint8_t>(10 * x + 1);      // blue
            row[3 * x + 1] = static_cast<std::uint8_t>(10 * y + 2);  // green
            row[3 * x + 2] = 200;                                    // red
        }
    }
    // The conversion comes last; done earlier, the byte offsets above would not fit the rows of
    // other formats.
    b.setPixelFormat(f);
    return b;
}

// Gives the colour numbered() puts at a pixel, computed without reading a bitmap: pixel 2,1 is red
// 200, green 12, blue 21.
Color numberedColor(int x, int y) { return rgbColor(200, 10 * y + 2, 10 * x + 1); }

using support::errorOf;

// Memory limits are tried with the process's address space limited; the
// sanitizers' allocator does not take that, so they run without these cases.
#if defined(__SANITIZE_ADDRESS__)
#define VARNEL_NO_MEMORY_LIMIT 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
// Nested inside defined(__has_feature), since a compiler without that operator could not parse the
// test on one line with it.
#define VARNEL_NO_MEMORY_LIMIT 1
#endif
#endif
#if defined(Q_OS_LINUX) && !defined(VARNEL_NO_MEMORY_LIMIT)
#define VARNEL_MEMORY_LIMIT 1

// The error fn raises while the process may take only `headroom` more bytes
// of address space than it has now.
QString errorWithLittleMemory(std::size_t headroom, const std::function<void()>& fn) {
    QFile statm("/proc/self/statm");
    // A failed set-up comes back as a text of its own. The caller compares with one exact message,
    // so this makes the test fail rather than pass unnoticed.
    if (!statm.open(QIODevice::ReadOnly)) return "cannot read /proc/self/statm";
    // The first field of statm is the total program size in pages, so 50000 pages of 4096 bytes
    // give 204800000 bytes.
    const std::size_t used =
        statm.readAll().split(' ').value(0).toULongLong() * static_cast<std::size_t>(::sysconf(_SC_PAGESIZE));
    rlimit old{};
    ::getrlimit(RLIMIT_AS, &old);
    // Only the soft limit is lowered. The hard limit stays, because a process without privileges
    // could not raise it again afterwards.
    rlimit low = old;
    low.rlim_cur = used + headroom;
    if (::setrlimit(RLIMIT_AS, &low) != 0) return "cannot limit the address space";
    // The old limit is put back right after fn, before the caller goes on; otherwise its later
    // checks would run short of memory too.
    const QString error = errorOf(fn);
    ::setrlimit(RLIMIT_AS, &old);
    return error;
}
#endif

// An 8-bit picture of 4000 x 4000 pixels, 16 MB.
Bitmap large8() {
    // Only rows 0, 997, 1994, 2991 and 3988 are written, each with its row number modulo 256. Row
    // 997 holds 229, which memoryThatCannotBeHad looks for at the end.
    Bitmap b(4000, 4000, PixelFormat::Bit8);
    for (int y = 0; y < b.height(); y += 997) std::memset(b.scanLine(y), y % 256, static_cast<std::size_t>(b.width()));
    return b;
}

// What needs memory, given a large 8-bit bitmap and the file it was saved to.
using NeedsMemory = std::function<void(Bitmap& b, const QString& file)>;

}  // namespace

// Needed for the column of functions in memoryThatCannotBeHad_data, and placed after the unnamed
// namespace because the macro works only at global scope.
Q_DECLARE_METATYPE(NeedsMemory)

class TestBitmap : public QObject {
    Q_OBJECT
private slots:
    void newBitmapIsEmpty();
    // Qt Test runs the private slots in the order declared here. A slot ending in _data is not a
    // test itself: it fills the table for the slot of the same name, which then runs once per row.
    void resize_data();
    void resize();
    void settingTheCurrentSizeChangesNothing();
    void rows24_data();
    void rows24();
    void setPixelFormatKeepsColours_data();
    void setPixelFormatKeepsColours();
    void fillWithColour_data();
    void fillWithColour();
    void fillWithPattern_data();
    void fillWithPattern();
    void copyRect_data();
    void copyRect();
    void copyRectWithinOneBitmap();
    void assign();
    void zeroByteFileAndEmptyBitmap();
    void errorTexts();
    void failedLoadKeepsThePicture();
    void saveReplacesAFile();
    void memoryThatCannotBeHad_data();
    void memoryThatCannotBeHad();
};

void TestBitmap::newBitmapIsEmpty() {
    Bitmap b;
    QCOMPARE(b.width(), 0);
    QCOMPARE(b.height(), 0);
    QVERIFY(b.empty());
    QCOMPARE(b.pixelFormat(), PixelFormat::Device);
    // Asking for the canvas must not count as using it, or this check would spoil its own result.
    QVERIFY(!b.canvas().used());
}

void TestBitmap::resize_data() {
    QTest::addColumn<PixelFormat>("format");
    // When this is false the brush column is never applied, so Color(0) in the first row is just a
    // filler.
    QTest::addColumn<bool>("setBrush");
    QTest::addColumn<Color>("brush");
    QTest::addColumn<int>("newW");
    QTest::addColumn<int>("newH");
    QTest::addColumn<Color>("expectedFill");

    // 4 x 3 picture grown or shrunk; new pixels take the brush (white when never set).
    QTest::newRow("24-bit wider, unused canvas") << PixelFormat::Bit24 << false << Color(0) << 7 << 3 << colors::white;
    QTest::newRow("24-bit both ways, red brush") << PixelFormat::Bit24 << true << colors::red << 6 << 5 << colors::red;
    QTest::newRow("device taller, navy brush") << PixelFormat::Device << true << colors::navy << 4 << 6 << colors::navy;
    // Nothing is added at 2 x 2, so expectedFill is not looked at in this row; only the kept
    // pixels are checked.
    QTest::newRow("32-bit smaller") << PixelFormat::Bit32 << true << colors::yellow << 2 << 2 << colors::yellow;
    QTest::newRow("24-bit narrower, taller") << PixelFormat::Bit24 << true << colors::gray << 3 << 5 << colors::gray;
}

void TestBitmap::resize() {
    QFETCH(PixelFormat, format);
    QFETCH(bool, setBrush);
    QFETCH(Color, brush);
    QFETCH(int, newW);
    QFETCH(int, newH);
    QFETCH(Color, expectedFill);

    Bitmap b = numbered(4, 3, format);
    // Set before the size changes, as the new area is painted while the bitmap grows.
    if (setBrush) b.canvas().setBrushColor(brush);
    // Width and height change in two steps. For 4 x 3 to 6 x 5 the bitmap is 6 x 3 in between, and
    // the corner beyond both old edges appears only with the second step.
    b.setWidth(newW);
    b.setHeight(newH);
    QCOMPARE(b.width(), newW);
    QCOMPARE(b.height(), newH);
    QCOMPARE(b.pixelFormat(), format);
    for (int y = 0; y < newH; ++y)
        for (int x = 0; x < newW; ++x) {
            // In the 6 x 5 case pixel 3,2 keeps its own colour, while 4,2 and 3,3 must have the
            // fill.
            const Color want = x < 4 && y < 3 ? numberedColor(x, y) : expectedFill;
            QVERIFY2(pixelAt(b, x, y) == want, qPrintable(QStringLiteral("pixel %1,%2").arg(x).arg(y)));
        }
}

void TestBitmap::settingTheCurrentSizeChangesNothing() {
    Bitmap b = numbered(5, 4);
    // A deep copy, so that a change to b's pixels could not reach the picture it is compared with.
    const QImage before = b.image().copy();
    // Red occurs nowhere in the picture, so any repainting by the two setters below would show.
    b.canvas().setBrushColor(colors::red);
    b.setWidth(5);
    b.setHeight(4);
    QCOMPARE(b.image(), before);

    // A fresh 8-bit bitmap grown from nothing is white too.
    Bitmap g(3, 2, PixelFormat::Bit8);
    QCOMPARE(pixelAt(g, 2, 1), colors::white);
}

void TestBitmap::rows24_data() {
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("height");
    // A row is 3 bytes per pixel rounded up to a multiple of 4: width 5 needs 15 bytes and takes
    // 16, width 7 needs 21 and takes 24, width 4 needs 12 and gets no padding.
    QTest::addColumn<int>("rowBytes");
    QTest::newRow("1 wide") << 1 << 3 << 4;
    QTest::newRow("2 wide") << 2 << 2 << 8;
    QTest::newRow("4 wide") << 4 << 2 << 12;
    QTest::newRow("5 wide") << 5 << 3 << 16;
    QTest::newRow("one row") << 7 << 1 << 24;
}

void TestBitmap::rows24() {
    QFETCH(int, width);
    QFETCH(int, height);
    QFETCH(int, rowBytes);
    Bitmap b;
    b.setPixelFormat(PixelFormat::Bit24);
    b.setSize(width, height);
    // The sign of the stride depends on whether rows are stored top-down or bottom-up; the test
    // accepts both and checks the length alone.
    QCOMPARE(std::abs(b.rowStride()), static_cast<std::ptrdiff_t>(rowBytes));
    RowsView rows = b.rows();
    for (int y = 0; y < height; ++y) {
        // Compares addresses. The view was taken before these calls, so scanLine must not move the
        // pixels.
        QCOMPARE(rows.row(y), b.scanLine(y));
        // The last pixel lies next to the padding, where a wrong row length shows first. For width
        // 5 it starts at byte 12.
        std::uint8_t* p = rows.row(y) + 3 * (width - 1);  // last pixel of the row
        p[0] = 0x11;                                      // blue
        p[1] = static_cast<std::uint8_t>(0x20 + y);       // green
        p[2] = 0x33;                                      // red
    }
    // Read back only after every row is written, so a row that overwrote another is noticed by its
    // green value, 0x20 + y.
    for (int y = 0; y < height; ++y) QCOMPARE(pixelAt(b, width - 1, y), rgbColor(0x33, 0x20 + y, 0x11));
}

void TestBitmap::setPixelFormatKeepsColours_data() {
    QTest::addColumn<PixelFormat>("from");
    QTest::newRow("device") << PixelFormat::Device;
    QTest::newRow("32-bit") << PixelFormat::Bit32;
    QTest::newRow("8-bit") << PixelFormat::Bit8;  // 20 colours fit a palette exactly
}

void TestBitmap::setPixelFormatKeepsColours() {
    QFETCH(PixelFormat, from);
    // numbered() has already converted from 24-bit to this format, so the call below completes a
    // round trip and a loss in either direction is found.
    Bitmap b = numbered(5, 4, from);
    QCOMPARE(b.pixelFormat(), from);
    b.setPixelFormat(PixelFormat::Bit24);
    QCOMPARE(b.pixelFormat(), PixelFormat::Bit24);
    // This layout has blue, green, red in memory, the byte order that code writing through
    // scanLine counts on.
    QCOMPARE(b.image().format(), QImage::Format_BGR888);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 5; ++x) QCOMPARE(pixelAt(b, x, y), numberedColor(x, y));
}

void TestBitmap::fillWithColour_data() {
    QTest::addColumn<PixelFormat>("format");
    QTest::addColumn<Rect>("rect");
    QTest::newRow("inside") << PixelFormat::Bit24 << Rect{1, 1, 4, 3};
    QTest::newRow("clipped on every side") << PixelFormat::Device << Rect{-3, -2, 20, 20};
    QTest::newRow("8-bit") << PixelFormat::Bit8 << Rect{2, 0, 5, 2};
    // Right equals left, so no pixel is inside and the whole bitmap must stay white.
    QTest::newRow("empty rectangle") << PixelFormat::Bit24 << Rect{3, 3, 3, 5};
}

void TestBitmap::fillWithColour() {
    QFETCH(PixelFormat, format);
    QFETCH(Rect, rect);
    Bitmap b(6, 4, format);  // white
    b.canvas().setBrushColor(format == PixelFormat::Bit8 ? colors::black : colors::red);
    b.canvas().fillRect(rect);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 6; ++x) {
            // Right and bottom are exclusive: Rect{1, 1, 4, 3} covers x 1 to 3 and y 1 to 2, six
            // pixels.
            const bool in = x >= rect.left && x < rect.right && y >= rect.top && y < rect.bottom;
            QCOMPARE(pixelAt(b, x, y), in ? b.canvas().brushColor() : colors::white);
        }
}

void TestBitmap::fillWithPattern_data() {
    QTest::addColumn<PixelFormat>("format");
    QTest::addColumn<Rect>("rect");
    // Crosses the pattern's edges at x = 10 and y = 3, so the repeat is tested in both directions.
    QTest::newRow("24-bit, away from the corner") << PixelFormat::Bit24 << Rect{4, 1, 11, 6};
    QTest::newRow("device, whole bitmap") << PixelFormat::Device << Rect{0, 0, 13, 7};
    QTest::newRow("32-bit, clipped") << PixelFormat::Bit32 << Rect{-5, -4, 6, 3};
}

void TestBitmap::fillWithPattern() {
    QFETCH(PixelFormat, format);
    QFETCH(Rect, rect);
    // A pattern larger than 8 x 8 is repeated whole, from the bitmap's top-left.
    const Bitmap pattern = numbered(10, 3);
    Bitmap b(13, 7, format);
    // The canvas is given an address. The pattern is declared before b and is therefore destroyed
    // after it.
    b.canvas().setBrushPattern(&pattern);
    QVERIFY(b.canvas().hasBrushPattern());
    b.canvas().fillRect(rect);
    for (int y = 0; y < 7; ++y)
        for (int x = 0; x < 13; ++x) {
            const bool in = x >= rect.left && x < rect.right && y >= rect.top && y < rect.bottom;
            // The pattern is counted from the bitmap's corner, not the rectangle's: with the
            // rectangle starting at 4,1, pixel 4,1 takes pattern pixel 4,1 and pixel 10,3 takes
            // 0,0.
            QVERIFY2(pixelAt(b, x, y) == (in ? numberedColor(x % 10, y % 3) : colors::white),
                     qPrintable(QStringLiteral("pixel %1,%2").arg(x).arg(y)));
        }
    b.canvas().setBrushPattern(nullptr);
    QVERIFY(!b.canvas().hasBrushPattern());
}

void TestBitmap::copyRect_data() {
    QTest::addColumn<PixelFormat>("sourceFormat");
    QTest::addColumn<PixelFormat>("destFormat");
    QTest::addColumn<Rect>("dest");
    QTest::addColumn<Rect>("source");
    const auto b24 = PixelFormat::Bit24;
    QTest::newRow("same size") << b24 << b24 << Rect{2, 1, 6, 4} << Rect{0, 0, 4, 3};
    QTest::newRow("doubled") << b24 << b24 << Rect{1, 1, 9, 7} << Rect{0, 0, 4, 3};
    QTest::newRow("halved") << b24 << PixelFormat::Device << Rect{0, 0, 2, 2} << Rect{0, 0, 4, 3};
    // Three source columns spread over seven: offsets 0 to 6 take source columns 1, 1, 1, 2, 2, 3,
    // 3. Two source rows over three give 1, 1, 2.
    QTest::newRow("part, stretched unevenly") << PixelFormat::Bit32 << b24 << Rect{3, 2, 10, 5} << Rect{1, 1, 4, 3};
    QTest::newRow("clipped right and bottom") << b24 << b24 << Rect{7, 5, 15, 11} << Rect{0, 0, 4, 3};
    // Clipping must not shift the scale: pixel 0,0 is the fifth column and fourth row of the
    // destination, so it shows source pixel 2,1.
    QTest::newRow("clipped left and top") << b24 << PixelFormat::Bit32 << Rect{-4, -3, 4, 3} << Rect{0, 0, 4, 3};
    QTest::newRow("from 8-bit") << PixelFormat::Bit8 << b24 << Rect{0, 0, 8, 6} << Rect{0, 0, 4, 3};
    QTest::newRow("8-bit to 8-bit") << PixelFormat::Bit8 << PixelFormat::Bit8 << Rect{1, 0, 9, 3} << Rect{0, 0, 4, 3};
}

void TestBitmap::copyRect() {
    QFETCH(PixelFormat, sourceFormat);
    QFETCH(PixelFormat, destFormat);
    QFETCH(Rect, dest);
    QFETCH(Rect, source);
    const Bitmap src = numbered(4, 3, sourceFormat);
    // An 8-bit destination with the source's palette and white outside.
    Bitmap b(10, 8, PixelFormat::Bit24);
    // The source is drawn first so that the conversion finds its 12 colours and white for the
    // palette. The fill then covers it with the default white brush, leaving a blank bitmap that
    // still has those palette entries.
    if (destFormat == PixelFormat::Bit8) {
        b.canvas().copyRect({0, 0, 4, 3}, src, {0, 0, 4, 3});
        b.setPixelFormat(PixelFormat::Bit8);
        b.canvas().fillRect({0, 0, 4, 3});
    }
    b.setPixelFormat(destFormat);
    b.canvas().copyRect(dest, src, source);

    QList<Color> sourceColours;  // what an unfiltered copy may produce
    for (int y = source.top; y < source.bottom; ++y)
        for (int x = source.left; x < source.right; ++x) sourceColours << numberedColor(x, y);

    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 10; ++x) {
            const bool in = x >= dest.left && x < dest.right && y >= dest.top && y < dest.bottom;
            const Color got = pixelAt(b, x, y);
            if (!in) {
                QCOMPARE(got, colors::white);
                continue;
            }
            // Nearest-pixel scaling, rounded down. Halving 4 x 3 to 2 x 2, column 1 takes source
            // column 1 * 4 / 2 = 2 and row 1 takes 1 * 3 / 2 = 1.
            const int sx = source.left + (x - dest.left) * source.width() / dest.width();
            const int sy = source.top + (y - dest.top) * source.height() / dest.height();
            QVERIFY2(got == numberedColor(sx, sy), qPrintable(QStringLiteral("pixel %1,%2").arg(x).arg(y)));
            QVERIFY(sourceColours.contains(got));
        }
}

void TestBitmap::copyRectWithinOneBitmap() {
    // Overlapping copy inside one bitmap reads the picture as it was before the copy.
    Bitmap b = numbered(6, 2);
    // Moves the picture one pixel to the right. Copied in place from left to right, column 0 would
    // be read again and again and fill the row; pixel 2,0 must instead show what was at 1,0.
    b.canvas().copyRect({1, 0, 6, 2}, b, {0, 0, 5, 2});
    for (int y = 0; y < 2; ++y)
        for (int x = 1; x < 6; ++x) QCOMPARE(pixelAt(b, x, y), numberedColor(x - 1, y));
}

void TestBitmap::assign() {
    Bitmap src = numbered(3, 2, PixelFormat::Bit32);
    Bitmap b(7, 7, PixelFormat::Bit24);
    b.canvas().setBrushColor(colors::red);
    b.assign(src);
    QCOMPARE(b.width(), 3);
    QCOMPARE(b.height(), 2);
    QCOMPARE(b.pixelFormat(), PixelFormat::Bit32);
    // The copy is independent of its source.
    src.canvas().setBrushColor(colors::black);
    // Painting the source after the copy would change b as well if the two still shared pixels.
    src.canvas().fillRect({0, 0, 3, 2});
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 3; ++x) QCOMPARE(pixelAt(b, x, y), numberedColor(x, y));
    // The brush belongs to the destination's canvas and survives, though size, format and pixels
    // are replaced.
    QCOMPARE(b.canvas().brushColor(), colors::red);
}

void TestBitmap::zeroByteFileAndEmptyBitmap() {
    QTemporaryDir dir;
    const QString path = dir.filePath("empty.bmp");
    Bitmap().saveToFile(path);
    QVERIFY(QFile::exists(path));
    QCOMPARE(QFileInfo(path).size(), 0);

    Bitmap b = numbered(4, 4);
    // A file of zero bytes loads as an empty bitmap without an error, and the picture held before
    // must go.
    b.loadFromFile(path);
    QVERIFY(b.empty());
    QCOMPARE(b.width(), 0);
    QCOMPARE(b.height(), 0);

    // An empty bitmap saved over a picture leaves zero bytes.
    const QString other = dir.filePath("other.bmp");
    numbered(2, 2).saveToFile(other);
    QVERIFY(QFileInfo(other).size() > 0);
    Bitmap().saveToFile(other);
    QCOMPARE(QFileInfo(other).size(), 0);
}

void TestBitmap::errorTexts() {
    QTemporaryDir dir;
    const QString missing = dir.filePath("missing.bmp");
    QCOMPARE(errorOf([&] { Bitmap().loadFromFile(missing); }), "Cannot open file " + missing);

    const QString text = dir.filePath("text.bmp");
    QFile f(text);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write("This is no bitmap at all, though its name says so.");
    // Closed before loading, since written bytes may still be in QFile's buffer until then.
    f.close();
    QCOMPARE(errorOf([&] { Bitmap().loadFromFile(text); }), QString("Bitmap image is not valid"));

    const QString noFolder = dir.filePath("no/such/folder/x.bmp");
    QCOMPARE(errorOf([&] { numbered(2, 2).saveToFile(noFolder); }), "Cannot create file " + noFolder);
    QCOMPARE(errorOf([&] { numbered(2, 2).saveToFile(dir.path()); }), "Cannot create file " + dir.path());
    QCOMPARE(errorOf([&] { Bitmap().loadFromFile(dir.path()); }), "Cannot open file " + dir.path());
#ifdef Q_OS_UNIX
    // A pipe is refused at once instead of waiting for a writer.
    const QString fifo = dir.filePath("pipe.bmp");
    QCOMPARE(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    // Opening a pipe for reading normally blocks until someone writes, so a reader that did not
    // refuse it would hang here.
    QCOMPARE(errorOf([&] { Bitmap().loadFromFile(fifo); }), "Cannot open file " + fifo);
#endif
}

void TestBitmap::failedLoadKeepsThePicture() {
    QTemporaryDir dir;
    const QString bad = dir.filePath("bad.bmp");
    QFile f(bad);
    QVERIFY(f.open(QIODevice::WriteOnly));
    // The length is given because the data contains zero bytes; taken as a C string it would end
    // after three.
    f.write("BM\x10\x00\x00\x00", 6);  // cut short in the file header
    f.close();
    Bitmap b = numbered(3, 2);
    QCOMPARE(errorOf([&] { b.loadFromFile(bad); }), QString("Bitmap image is not valid"));
    // Size, format and pixels are all intact only if loading replaces the picture after the file
    // has been read successfully.
    QCOMPARE(b.width(), 3);
    QCOMPARE(b.pixelFormat(), PixelFormat::Bit24);
    QCOMPARE(pixelAt(b, 2, 1), numberedColor(2, 1));
    QCOMPARE(errorOf([&] { b.loadFromFile(dir.filePath("gone.bmp")); }),
             "Cannot open file " + dir.filePath("gone.bmp"));
    QCOMPARE(pixelAt(b, 2, 1), numberedColor(2, 1));
}

void TestBitmap::saveReplacesAFile() {
    QTemporaryDir dir;
    const QString path = dir.filePath("pic.bmp");
    // The larger picture goes first, so its size or leftover bytes would show if the second save
    // did not replace the file completely.
    numbered(9, 9).saveToFile(path);
    numbered(2, 3).saveToFile(path);
    Bitmap b;
    b.loadFromFile(path);
    QCOMPARE(b.width(), 2);
    QCOMPARE(b.height(), 3);
    // Nothing but the picture is left in the folder.
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"pic.bmp"});
}

// Memory that cannot be had gives "Not enough memory for a bitmap of W x H
// pixels" wherever a picture is made, and the bitmap stays as it was: the
// picture for display (which the main window's cool bar shows), a conversion,
// a valid file read, a copy that gets pixels of its own.
void TestBitmap::memoryThatCannotBeHad_data() {
    QTest::addColumn<NeedsMemory>("needs");
    QTest::newRow("picture for display") << NeedsMemory([](Bitmap& b, const QString&) { b.toDisplayImage(); });
    // At three bytes per pixel the new picture takes 48 MB, against 16 MB for the 8-bit one.
    QTest::newRow("24-bit conversion") << NeedsMemory(
        [](Bitmap& b, const QString&) { b.setPixelFormat(PixelFormat::Bit24); });
    QTest::newRow("reading a valid file") << NeedsMemory([](Bitmap& b, const QString& file) { b.loadFromFile(file); });
    // Filling a single pixel is enough to need all 16 MB, because the copy cannot be written to
    // while it shares pixels with b.
    QTest::newRow("writing to a copy") << NeedsMemory([](Bitmap& b, const QString&) {
        Bitmap copy = b;
        copy.canvas().fillRect({0, 0, 1, 1});
    });
}

void TestBitmap::memoryThatCannotBeHad() {
#ifndef VARNEL_MEMORY_LIMIT
    QSKIP("the address space can be limited only on Linux without the sanitizers");
#else
    QFETCH(NeedsMemory, needs);
    QTemporaryDir dir;
    const QString file = dir.filePath("large.bmp");
    // The bitmap and its file are made before the limit, so their memory is part of what the
    // process already has and does not use up the headroom.
    Bitmap b = large8();
    b.saveToFile(file);
    // The headroom is 8388608 bytes, less than the 16000000 that even an 8-bit picture of this
    // size takes, so each of the cases must fail.
    const QString error = errorWithLittleMemory(std::size_t(8) << 20, [&] { needs(b, file); });
    QCOMPARE(error, QString("Not enough memory for a bitmap of 4000 x 4000 pixels"));
    QCOMPARE(b.pixelFormat(), PixelFormat::Bit8);
    QCOMPARE(b.width(), 4000);
    // Row 997 was filled with 229; finding it shows that the pixels, and not only the size and
    // format, outlasted the failure.
    QCOMPARE(b.scanLine(997)[0], std::uint8_t(997 % 256));
#endif
}

// Starts a QCoreApplication without a GUI, so the tests run with no display. The moc file is
// included below because the Q_OBJECT class is defined in this source file.
QTEST_GUILESS_MAIN(TestBitmap)
#include "test_bitmap.moc"
