// varnel-fx's effect commands and conventions from the outside: bitmap files of
// several layouts in, 24-bit bitmap files out, the same bytes as the operations
// in process; "-" for standard input and output; one-line errors with their
// exit statuses; the pixel budget; --help, --version and the manual page.
#include <QtTest>

#include <QStandardPaths>
#include <QTemporaryDir>

#include <cstring>
#include <functional>

#include <sys/stat.h>

#include "graphics/bitmap.h"
#include "graphics/effects.h"
#include "graphics/resample.h"
#include "tests/support/bitmap_checks.h"
#include "tests/support/files.h"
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

Run fx(const QStringList& args, const QByteArray& input = {}) {
    return support::runProgram(QStringLiteral(VARNEL_FX_PATH), args, 60000, input);
}

// The output must be a plain 24-bit file; returns its picture.
Bitmap read24(const QByteArray& d) {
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

// What an effect does to the picture in process.
using Effect = std::function<Bitmap(const Bitmap&)>;

}  // namespace

Q_DECLARE_METATYPE(Effect)

class TestFxTool : public QObject {
    Q_OBJECT
    QTemporaryDir dir;

    QString write(const QString& name, const QByteArray& bytes) {
        const QString path = dir.filePath(name);
        support::writeFile(path, bytes);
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
        const FilterEntry* entry = findFilter(filter.toStdString());
        QVERIFY(entry);
        Bitmap src = pic, expected(tw, th, PixelFormat::Bit24);
        ResampleBitmap(src, expected, entry->Kernel, entry->Support);
        QVERIFY(samePixels(read24(support::readFile(out)), expected));
    }

    void effects_data() {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<Effect>("effect");
        QTest::newRow("blend-edges") << QStringList{"blend-edges", "3"} << Effect([](const Bitmap& p) {
            Bitmap b = p;
            BlendEdges(b, 3);
            return b;
        });
        QTest::newRow("edge-gradient wide") << QStringList{"edge-gradient", "50"} << Effect([](const Bitmap& p) {
            Bitmap strip(0, 0, PixelFormat::Bit24);
            EdgeGradient(p, strip, 50);
            return strip;
        });
        QTest::newRow("mirror-blend") << QStringList{"mirror-blend"} << Effect([](const Bitmap& p) {
            Bitmap target(0, 0, PixelFormat::Bit24);
            MirrorBlend(p, target);
            return target;
        });
        QTest::newRow("flip") << QStringList{"flip"} << Effect([](const Bitmap& p) {
            Bitmap b = p;
            FlipHorizontal(b);
            return b;
        });
    }
    void effects() {
        QFETCH(QStringList, args);
        QFETCH(Effect, effect);
        const Bitmap pic = testPicture(21, 5, false);
        const QString in = write("fx.bmp", bmpFile(pic, 24, false)), out = dir.filePath("fx-out.bmp");
        const Run r = fx(args + QStringList{in, out});
        QCOMPARE(r.err, QString());
        QCOMPARE(r.exitCode, 0);
        QVERIFY(samePixels(read24(support::readFile(out)), effect(pic)));
    }

    // "-" reads standard input and writes standard output; the bytes are those
    // of the same command on files. An 8-bit picture on standard input still
    // reaches the full program that reads it.
    void standardStreams_data() {
        QTest::addColumn<int>("bits");
        QTest::addColumn<bool>("inFromStdin");
        QTest::addColumn<bool>("outToStdout");
        QTest::newRow("OUT -") << 24 << false << true;
        QTest::newRow("IN -") << 24 << true << false;
        QTest::newRow("IN - and OUT -") << 24 << true << true;
        QTest::newRow("IN - handed over, 8-bit") << 8 << true << false;
        QTest::newRow("IN - and OUT - handed over, 8-bit") << 8 << true << true;
    }
    void standardStreams() {
        QFETCH(int, bits);
        QFETCH(bool, inFromStdin);
        QFETCH(bool, outToStdout);
        const QByteArray picture = bmpFile(testPicture(23, 6, bits == 8), bits, false);
        const QString in = write("streams.bmp", picture), fileOut = dir.filePath("streams-file.bmp");
        QCOMPARE(fx({"flip", in, fileOut}).exitCode, 0);
        const QByteArray expected = support::readFile(fileOut);
        QVERIFY(expected.size() > 54);

        const QString out = dir.filePath("streams-out.bmp");
        QFile::remove(out);
        const Run r = fx({"flip", inFromStdin ? "-" : in, outToStdout ? "-" : out}, inFromStdin ? picture : QByteArray());
        QCOMPARE(r.err, QString());
        QCOMPARE(r.exitCode, 0);
        QCOMPARE(outToStdout ? r.outBytes : support::readFile(out), expected);
        QCOMPARE(QFile::exists(out), !outToStdout);
        QVERIFY(!QFile::exists(dir.filePath("-")));
    }

    void errors_data() {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QString>("message");
        const QString in = write("err.bmp", bmpFile(testPicture(5, 4, false), 24, false));
        const QString text = write("text.bmp", "hello");
        const QString out = dir.filePath("never.bmp");
        const QString readOnly = dir.filePath("read-only.bmp");
        QTest::newRow("unknown filter") << QStringList{"resample", "Gauss", "3", "3", in, out} << 2 << "unknown filter 'Gauss'";
        QTest::newRow("bad width") << QStringList{"resample", "Box", "3x", "3", in, out} << 2 << "WIDTH must be an integer";
        QTest::newRow("missing arguments") << QStringList{"flip", in} << 2 << "expected 2 arguments";
        QTest::newRow("unknown command") << QStringList{"flop", in, out} << 2 << "unknown command 'flop'";
        QTest::newRow("missing file") << QStringList{"flip", dir.filePath("none.bmp"), out} << 1
                                      << "varnel-fx flip: Cannot open file " + dir.filePath("none.bmp");
        QTest::newRow("not a bitmap") << QStringList{"mirror-blend", text, out} << 1 << "varnel-fx mirror-blend: Bitmap image is not valid";
        QTest::newRow("scale 0") << QStringList{"resample", "Hermite", "1", "3", in, out} << 1 << "Floating point division by zero";
        QTest::newRow("divisor 0") << QStringList{"blend-edges", "0", in, out} << 1 << "Division by zero";
        QTest::newRow("a read-only OUT") << QStringList{"flip", in, readOnly} << 1 << "varnel-fx flip: Cannot create file " + readOnly;
        QTest::newRow("a folder as OUT") << QStringList{"flip", in, dir.path()} << 1 << "varnel-fx flip: Cannot create file " + dir.path();
        QTest::newRow("resample beyond the pixel budget") << QStringList{"resample", "Box", "16384", "8193", in, out} << 1
                                                          << "varnel-fx resample: Not enough memory for a bitmap of 16384 x 8193 pixels";
        // A FIFO is refused at once instead of waiting for a writer.
        const QString fifo = dir.filePath("fifo.bmp");
        QCOMPARE(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
        QTest::newRow("a FIFO as IN") << QStringList{"flip", fifo, out} << 1 << "varnel-fx flip: Cannot open file " + fifo;
    }
    void errors() {
        QFETCH(QStringList, args);
        QFETCH(int, exitCode);
        QFETCH(QString, message);
        const QString readOnly = dir.filePath("read-only.bmp");
        QFile::remove(readOnly);
        QVERIFY(support::writeFile(readOnly, "kept"));
        QVERIFY(QFile::setPermissions(readOnly, QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther));
        const Run r = fx(args);
        QCOMPARE(r.exitCode, exitCode);
        QVERIFY2(r.err.contains(message), qPrintable(r.err));
        QCOMPARE(r.err.count('\n'), 1);
        QVERIFY(!QFile::exists(dir.filePath("never.bmp")));
        QCOMPARE(support::readFile(readOnly), QByteArray("kept"));
        QVERIFY(QFileInfo(dir.path()).isDir());
    }

    // Files whose headers claim pictures beyond the pixel budget are refused at
    // once, by varnel-fx itself (plain 24-bit files) and by the full program it
    // hands the other layouts to; one just within the budget still works.
    void pixelBudget_data() {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("message");  // empty: the command works
        QTest::newRow("RLE8 of 9 KB claiming 16384 x 16384")
            << write("rle-9k.bmp", support::rle8File(16384, 16384, {}, support::emptyLines(4600)))
            << "Not enough memory for a bitmap of 16384 x 16384 pixels";
        QTest::newRow("RLE8 of 66 KB claiming 46340 x 46340")
            << write("rle-66k.bmp", support::rle8File(46340, 46340, {}, support::emptyLines(33000)))
            << "Not enough memory for a bitmap of 46340 x 46340 pixels";
        // A plain 24-bit file of 16384 x 8193 pixels, as sparse as the disk allows.
        support::HandBmp head(1, 1, 24, false);
        QByteArray header = head.bytes().left(54);
        const quint32 w = 16384, h = 8193;
        for (int i = 0; i < 4; ++i) header[18 + i] = static_cast<char>(w >> (8 * i)), header[22 + i] = static_cast<char>(h >> (8 * i));
        const QString plain = write("plain-24.bmp", header);
        QVERIFY(QFile::resize(plain, 54 + qint64(w) * 3 * h));
        QTest::newRow("plain 24-bit, one row beyond") << plain << "Not enough memory for a bitmap of 16384 x 8193 pixels";
        QTest::newRow("RLE8 within the budget")
            << write("rle-fits.bmp", support::rle8File(2500, 2500, QByteArray(1024, '\x40'), support::emptyLines(2500))) << QString();
    }
    void pixelBudget() {
        QFETCH(QString, file);
        QFETCH(QString, message);
        const QString out = dir.filePath("budget-out.bmp");
        QFile::remove(out);
        const Run r = fx({"flip", file, out});
        if (message.isEmpty()) {
            QCOMPARE(r.err, QString());
            QCOMPARE(r.exitCode, 0);
            QCOMPARE(QFileInfo(out).size(), 54 + 2500 * 7500);
            return;
        }
        QCOMPARE(r.err, "varnel-fx flip: " + message + "\n");
        QCOMPARE(r.exitCode, 1);
        QVERIFY(!QFile::exists(out));
    }

    // --version, --help for the program and for every command, "help COMMAND".
    void conventions_data() {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<QString>("start");  // of standard output
        QTest::newRow("--version") << QStringList{"--version"} << QStringLiteral("varnel-fx " VARNEL_VERSION "\n");
        QTest::newRow("--help") << QStringList{"--help"} << "Usage: varnel-fx COMMAND ARGUMENTS...\n";
        const QStringList usages{"convert IN OUT",      "resample FILTER WIDTH HEIGHT IN OUT", "blend-edges DIVISOR IN OUT",
                                 "edge-gradient STRIPWIDTH IN OUT", "mirror-blend IN OUT", "flip IN OUT",
                                 "compose [OPTIONS] OUT"};
        for (const QString& usage : usages) {
            const QString command = usage.section(' ', 0, 0);
            QTest::addRow("%s --help", qPrintable(command)) << QStringList{command, "--help"} << "Usage: varnel-fx " + usage + "\n";
            QTest::addRow("help %s", qPrintable(command)) << QStringList{"help", command} << "Usage: varnel-fx " + usage + "\n";
        }
        QTest::newRow("--help after arguments") << QStringList{"flip", "in.bmp", "--help"} << "Usage: varnel-fx flip IN OUT\n";
    }
    void conventions() {
        QFETCH(QStringList, args);
        QFETCH(QString, start);
        const Run r = fx(args);
        QCOMPARE(r.exitCode, 0);
        QCOMPARE(r.err, QString());
        QVERIFY2(r.out.startsWith(start), qPrintable(r.out));
        for (const QString& line : r.out.split('\n')) QVERIFY2(line.size() <= 79, qPrintable(line));
    }

    void noArguments() {
        const Run r = fx({});
        QCOMPARE(r.exitCode, 2);
        QVERIFY(r.err.startsWith("Usage: varnel-fx COMMAND"));
        QCOMPARE(r.out, QString());
    }

    // The manual page renders without a warning and documents every command
    // and option that the commands' --help texts name.
    void manPage() {
        const QString page = QStringLiteral(VARNEL_FX_MAN_PAGE);
        QVERIFY(QFile::exists(page));
        const QString groff = QStandardPaths::findExecutable("groff");
        if (groff.isEmpty()) QSKIP("groff is not installed: the manual page cannot be rendered here");
        QProcess p;
        // Plain text (no overstriking), lines long enough for every usage line.
        p.start(groff, {"-man", "-Tascii", "-P-cbou", "-ww", "-rLL=200n", page});
        QVERIFY(p.waitForFinished(30000));
        QCOMPARE(QString::fromLocal8Bit(p.readAllStandardError()), QString());
        QCOMPARE(p.exitCode(), 0);
        const QString text = QString::fromLocal8Bit(p.readAllStandardOutput());
        const QStringList commands{"convert", "resample", "blend-edges", "edge-gradient", "mirror-blend", "flip", "compose"};
        for (const QString& command : commands) {
            const Run help = fx({command, "--help"});
            const QString usage = help.out.section('\n', 0, 0).mid(QStringLiteral("Usage: ").size());
            QVERIFY2(text.contains(usage), qPrintable(usage));
            static const QRegularExpression option("^  (--?[a-z][-a-z0-9]*)", QRegularExpression::MultilineOption);
            for (auto m = option.globalMatch(help.out); m.hasNext();) {
                const QString name = m.next().captured(1);
                QVERIFY2(text.contains("       " + name), qPrintable(command + " " + name));
            }
        }
        for (const char* section : {"EXIT STATUS", "EXAMPLES", "FILES", "SYNOPSIS"})
            QVERIFY2(text.contains(QStringLiteral("\n%1\n").arg(section)), section);
    }
};

QTEST_GUILESS_MAIN(TestFxTool)
#include "test_fx_tool.moc"
