// varnel-fx's effect commands from the outside: bitmap files of several layouts
// in, 24-bit bitmap files out, the same bytes as the operations in process, and
// one-line errors.
#include <QtTest>

#include <QTemporaryDir>

#include <cstring>
#include <functional>

#include "graphics/bitmap.h"
#include "graphics/effects.h"
#include "graphics/resample.h"
#include "tests/support/bitmap_checks.h"
#include "tests/support/hand_bmp.h"
#include "tests/support/program_run.h"

using namespace varnel;

namespace {

// A bitmap file written by hand: 24-bit bottom-up or top-down, or 8-bit grey.
QByteArray bmpFile(const Bitmap& b, int bits, bool topDown) {
    const int w = b.width(), h = b.height();
    support::HandBmp f(w, h, bits, topDown);
    for (int i = 0; bits == 8 && i < 256; ++i) {
        char* entry = f.paletteEntry(i);
        entry[0] = entry[1] = entry[2] = static_cast<char>(i);
    }
    for (int y = 0; y < h; ++y) {
        char* row = f.row(y);
        for (int x = 0; x < w; ++x) {
            const std::uint8_t* p = b.scanLine(y) + 3 * x;
            if (bits == 8)
                row[x] = static_cast<char>(p[0]);
            else
                std::memcpy(row + 3 * x, p, 3);
        }
    }
    return f.bytes();
}

Bitmap testPicture(int w, int h, bool grey) {
    Bitmap b(w, h, PixelFormat::Bit24);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            for (int c = 0; c < 3; ++c)
                b.scanLine(y)[3 * x + c] = static_cast<std::uint8_t>(grey ? (x * 29 + y * 13) % 256 : (x * 53 + y * 97 + c * 71) % 256);
    return b;
}

using Run = support::ProgramRun;

Run fx(const QStringList& args) { return support::runProgram(QStringLiteral(VARNEL_FX_PATH), args); }

// The output must be a plain 24-bit file; returns its picture.
Bitmap read24(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return {};
    const QByteArray d = f.readAll();
    auto u32 = [&](int at) { return static_cast<quint32>(static_cast<uchar>(d[at]) | static_cast<uchar>(d[at + 1]) << 8 |
                                                          static_cast<uchar>(d[at + 2]) << 16 | static_cast<uchar>(d[at + 3]) << 24); };
    if (d.size() < 54 || d[0] != 'B' || d[1] != 'M' || d[28] != 24 || u32(30) != 0) return {};
    const int w = static_cast<int>(u32(18)), h = static_cast<int>(u32(22));
    const int stride = ((w * 3 + 3) / 4) * 4;
    if (h <= 0 || d.size() < static_cast<qsizetype>(u32(10)) + qsizetype(stride) * h) return {};
    Bitmap b(w, h, PixelFormat::Bit24);
    for (int y = 0; y < h; ++y) std::memcpy(b.scanLine(y), d.constData() + u32(10) + (h - 1 - y) * stride, 3 * w);
    return b;
}

// An empty picture (an output that could not be read) matches nothing.
bool samePixels(const Bitmap& a, const Bitmap& b) { return !a.empty() && support::sameRows24(a, b); }

}  // namespace

class TestFxTool : public QObject {
    Q_OBJECT
    QTemporaryDir dir;

    QString write(const QString& name, const QByteArray& bytes) {
        const QString path = dir.filePath(name);
        QFile f(path);
        f.open(QIODevice::WriteOnly);
        f.write(bytes);
        return path;
    }

private slots:
    void resample_data() {
        QTest::addColumn<int>("bits");
        QTest::addColumn<bool>("topDown");
        QTest::addColumn<QString>("filter");
        QTest::addColumn<int>("tw");
        QTest::addColumn<int>("th");
        QTest::newRow("bottom-up 24-bit, shrink") << 24 << false << "hermite" << 13 << 7;
        QTest::newRow("top-down 24-bit, enlarge") << 24 << true << "LANCZOS3" << 70 << 41;
        QTest::newRow("8-bit grey") << 8 << false << "B-Spline" << 20 << 9;
    }
    void resample() {
        QFETCH(int, bits);
        QFETCH(bool, topDown);
        QFETCH(QString, filter);
        QFETCH(int, tw);
        QFETCH(int, th);
        const Bitmap pic = testPicture(33, 19, bits == 8);
        const QString in = write("in.bmp", bmpFile(pic, bits, topDown)), out = dir.filePath("out.bmp");
        const Run r = fx({"resample", filter, QString::number(tw), QString::number(th), in, out});
        QCOMPARE(r.err, QString());
        QCOMPARE(r.exitCode, 0);
        const FilterEntry* entry = nullptr;
        for (const FilterEntry& f : FilterTable)
            if (QString(f.DisplayName).compare(filter, Qt::CaseInsensitive) == 0) entry = &f;
        QVERIFY(entry);
        Bitmap src = pic, expected(tw, th, PixelFormat::Bit24);
        ResampleBitmap(src, expected, entry->Kernel, entry->Support);
        QVERIFY(samePixels(read24(out), expected));
    }

    void effects_data() {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<int>("which");
        QTest::newRow("blend-edges") << QStringList{"blend-edges", "3"} << 0;
        QTest::newRow("edge-gradient wide") << QStringList{"edge-gradient", "50"} << 1;
        QTest::newRow("mirror-blend") << QStringList{"mirror-blend"} << 2;
        QTest::newRow("flip") << QStringList{"flip"} << 3;
    }
    void effects() {
        QFETCH(QStringList, args);
        QFETCH(int, which);
        const Bitmap pic = testPicture(21, 5, false);
        const QString in = write("fx.bmp", bmpFile(pic, 24, false)), out = dir.filePath("fx-out.bmp");
        const Run r = fx(args + QStringList{in, out});
        QCOMPARE(r.err, QString());
        QCOMPARE(r.exitCode, 0);
        Bitmap expected = pic;
        Bitmap other(0, 0, PixelFormat::Bit24);
        switch (which) {
        case 0: BlendEdges(expected, 3); break;
        case 1: EdgeGradient(pic, other, 50), expected = other; break;
        case 2: MirrorBlend(pic, other), expected = other; break;
        default: FlipHorizontal(expected); break;
        }
        QVERIFY(samePixels(read24(out), expected));
    }

    void errors_data() {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<QString>("message");
        const QString in = write("err.bmp", bmpFile(testPicture(5, 4, false), 24, false));
        const QString text = write("text.bmp", "hello");
        const QString out = dir.filePath("never.bmp");
        QTest::newRow("unknown filter") << QStringList{"resample", "Gauss", "3", "3", in, out} << "unknown filter 'Gauss'";
        QTest::newRow("bad width") << QStringList{"resample", "Box", "3x", "3", in, out} << "WIDTH must be an integer";
        QTest::newRow("missing arguments") << QStringList{"flip", in} << "expected 2 arguments";
        QTest::newRow("missing file") << QStringList{"flip", dir.filePath("none.bmp"), out} << "Cannot open file";
        QTest::newRow("not a bitmap") << QStringList{"mirror-blend", text, out} << "Bitmap image is not valid";
        QTest::newRow("scale 0") << QStringList{"resample", "Hermite", "1", "3", in, out} << "Floating point division by zero";
        QTest::newRow("divisor 0") << QStringList{"blend-edges", "0", in, out} << "Division by zero";
    }
    void errors() {
        QFETCH(QStringList, args);
        QFETCH(QString, message);
        const Run r = fx(args);
        QVERIFY(r.exitCode != 0);
        QVERIFY2(r.err.contains(message), qPrintable(r.err));
        QCOMPARE(r.err.count('\n'), 1);
        QVERIFY(!QFile::exists(dir.filePath("never.bmp")));
    }
};

QTEST_GUILESS_MAIN(TestFxTool)
#include "test_fx_tool.moc"
