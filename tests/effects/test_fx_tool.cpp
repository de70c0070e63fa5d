// varnel-fx's effect commands and conventions from the outside: bitmap files of
// several layouts in, 24-bit bitmap files out, the same bytes as the operations
// in process; PNG and JPEG files by OUT's name; "-" for standard input and
// output; the command line's forms; one-line errors with their exit statuses;
// the pixel budget; --help, --version, output that cannot be written, and the
// manual page with its examples run in a shell.
#include <QtTest>

#include <QImage>
#include <QImageReader>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <cstring>
#include <functional>

#ifndef _WIN32
#include <sys/stat.h>
#endif

#include "browsers/browser_kinds.h"
#include "composer/background_modes.h"
#include "graphics/bitmap.h"
#include "graphics/effects.h"
#include "graphics/resample.h"
#include "tests/support/bitmap_checks.h"
#include "tests/support/files.h"
#include "tests/support/hand_bmp.h"
#include "tests/support/program_run.h"

using namespace varnel;

namespace {

// The reasons the file layer gives (the same words on every system).
const QString kNoSuchFile = QStringLiteral("No such file or directory");
const QString kPermissionDenied = QStringLiteral("Permission denied");
const QString kIsAFolder = QStringLiteral("Is a directory");

// A picture with its own colour in (nearly) every pixel.
Bitmap colourPicture(int w, int h) {
    return support::picture24(w, h, [](int x, int y, int c) { return (x * 53 + y * 97 + c * 71) % 256; });
}

// A picture in shades of grey.
Bitmap greyPicture(int w, int h) {
    return support::picture24(w, h, [](int x, int y, int) { return (x * 29 + y * 13) % 256; });
}

// Gentle gradients, which a JPEG file keeps close.
Bitmap smoothPicture(int w, int h) {
    return support::picture24(w, h, [](int x, int y, int c) { return 40 + x * 6 + y * 3 + c * 30; });
}

// The picture as a 24-bit file written by hand, rows bottom-up or top-down.
QByteArray file24(const Bitmap& b, bool topDown) {
    return support::pictureFile(b.width(), b.height(), 24, topDown,
                                [&](int x, int y, std::uint8_t* out) { std::memcpy(out, b.scanLine(y) + 3 * x, 3); });
}

// A grey picture as an 8-bit file with a grey palette, written by hand.
QByteArray greyFile8(const Bitmap& b) {
    QByteArray greys;
    for (int i = 0; i < 256; ++i) greys += QByteArray(3, static_cast<char>(i)) + '\0';
    return support::pictureFile(
        b.width(), b.height(), 8, false, [&](int x, int y, std::uint8_t* out) { *out = b.scanLine(y)[3 * x]; }, greys);
}

using Run = support::ProgramRun;

Run fx(const QStringList& args, const QByteArray& input = {}) {
    return support::runProgram(QStringLiteral(VARNEL_FX_PATH), args, 60000, input);
}

// The program run in `folder` with varnel-fx first on the PATH.
Run runIn(const QString& folder, const QString& program, const QStringList& args) {
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("PATH",
               QFileInfo(QStringLiteral(VARNEL_FX_PATH)).absolutePath() + QDir::listSeparator() + env.value("PATH"));
    p.setProcessEnvironment(env);
    p.setWorkingDirectory(folder);
    if (!support::startProgram(p, program, args)) return {};
    p.closeWriteChannel();
    if (!p.waitForFinished(60000) || p.exitStatus() != QProcess::NormalExit) return {};
    const QByteArray out = p.readAllStandardOutput();
    return {p.exitCode(), QString::fromUtf8(out), QString::fromUtf8(p.readAllStandardError()), out};
}

// A shell command line run in `folder` as a user pastes it.
Run shellIn(const QString& folder, const QString& commandLine) { return runIn(folder, "/bin/sh", {"-c", commandLine}); }

// varnel-fx with the arguments, its standard output redirected by the shell
// (">&-" closes it, "> /dev/full" makes every write fail).
Run fxRedirected(const QString& folder, const QString& redirection, const QStringList& args) {
    QString line = "exec varnel-fx";
    for (const QString& a : args) line += " '" + a + "'";
    return shellIn(folder, line + " " + redirection);
}

// The examples of the manual page as it shows them, one command line each
// (continuation lines included); empty when groff cannot render the page.
QStringList examplesOfManPage(const QString& page) {
    const QString groff = QStandardPaths::findExecutable("groff");
    if (groff.isEmpty()) return {};
    QProcess p;
    p.start(groff, {"-man", "-Tutf8", "-P-cbou", "-rLL=200n", page});
    if (!p.waitForFinished(30000)) return {};
    const QString text = QString::fromUtf8(p.readAllStandardOutput());
    QStringList examples;
    QString current;
    bool inExamples = false;
    for (const QString& line : text.split('\n')) {
        // Section headings start in the first column, the text below them is indented.
        if (!line.isEmpty() && !line.front().isSpace()) {
            inExamples = line == "EXAMPLES";
            continue;
        }
        if (!inExamples) continue;
        if (line.trimmed().isEmpty()) {
            if (!current.isEmpty()) examples << current;
            current.clear();
            continue;
        }
        // The section's indent of seven columns is the page's, not the command's.
        current += (current.isEmpty() ? "" : "\n") + line.mid(7);
    }
    if (!current.isEmpty()) examples << current;
    return examples;
}

// The output must be a plain 24-bit file; returns its picture.
Bitmap read24(const QByteArray& d) {
    auto u32 = [&](int at) {
        return static_cast<quint32>(static_cast<uchar>(d[at]) | static_cast<uchar>(d[at + 1]) << 8 |
                                    static_cast<uchar>(d[at + 2]) << 16 | static_cast<uchar>(d[at + 3]) << 24);
    };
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
Q_DECLARE_METATYPE(varnel::Bitmap)

class TestFxTool : public QObject {
    Q_OBJECT
    QTemporaryDir dir;

    QString write(const QString& name, const QByteArray& bytes) { return support::writeFileIn(dir, name, bytes); }

private slots:
    void resample_data() {
        QTest::addColumn<Bitmap>("picture");
        QTest::addColumn<QByteArray>("file");  // the picture's file
        QTest::addColumn<QString>("filter");
        QTest::addColumn<QSize>("size");
        const Bitmap colour = colourPicture(33, 19), grey = greyPicture(33, 19);
        QTest::newRow("bottom-up 24-bit, shrink") << colour << file24(colour, false) << "hermite" << QSize(13, 7);
        QTest::newRow("top-down 24-bit, enlarge") << colour << file24(colour, true) << "LANCZOS3" << QSize(70, 41);
        QTest::newRow("8-bit grey") << grey << greyFile8(grey) << "B-Spline" << QSize(20, 9);
    }
    void resample() {
        QFETCH(Bitmap, picture);
        QFETCH(QByteArray, file);
        QFETCH(QString, filter);
        QFETCH(QSize, size);
        const QString in = write("in.bmp", file), out = dir.filePath("out.bmp");
        const Run r = fx({"resample", filter, QString::number(size.width()), QString::number(size.height()), in, out});
        QCOMPARE(r.err, QString());
        QCOMPARE(r.exitCode, 0);
        const FilterEntry* entry = findFilter(filter.toStdString());
        QVERIFY(entry);
        Bitmap src = picture, expected(size.width(), size.height(), PixelFormat::Bit24);
        resampleBitmap(src, expected, entry->kernel, entry->support);
        QVERIFY(samePixels(read24(support::readFile(out)), expected));
    }

    void effects_data() {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<Effect>("effect");
        QTest::newRow("blend-edges") << QStringList{"blend-edges", "3"} << Effect([](const Bitmap& p) {
            Bitmap b = p;
            blendEdges(b, 3);
            return b;
        });
        QTest::newRow("edge-gradient wide") << QStringList{"edge-gradient", "50"} << Effect([](const Bitmap& p) {
            Bitmap strip(0, 0, PixelFormat::Bit24);
            edgeGradient(p, strip, 50);
            return strip;
        });
        QTest::newRow("mirror-blend") << QStringList{"mirror-blend"} << Effect([](const Bitmap& p) {
            Bitmap target(0, 0, PixelFormat::Bit24);
            mirrorBlend(p, target);
            return target;
        });
        QTest::newRow("flip") << QStringList{"flip"} << Effect([](const Bitmap& p) {
            Bitmap b = p;
            flipHorizontal(b);
            return b;
        });
    }
    void effects() {
        QFETCH(QStringList, args);
        QFETCH(Effect, effect);
        const Bitmap pic = colourPicture(21, 5);
        const QString in = write("fx.bmp", file24(pic, false)), out = dir.filePath("fx-out.bmp");
        const Run r = fx(args + QStringList{in, out});
        QCOMPARE(r.err, QString());
        QCOMPARE(r.exitCode, 0);
        QVERIFY(samePixels(read24(support::readFile(out)), effect(pic)));
    }

    // "-" reads standard input and writes standard output; the bytes are those
    // of the same command on files. An 8-bit picture on standard input still
    // reaches the Qt program that reads it.
    void standardStreams_data() {
        QTest::addColumn<QByteArray>("picture");  // a bitmap file
        QTest::addColumn<bool>("inFromStdin");
        QTest::addColumn<bool>("outToStdout");
        const QByteArray colour = file24(colourPicture(23, 6), false), grey = greyFile8(greyPicture(23, 6));
        QTest::newRow("OUT -") << colour << false << true;
        QTest::newRow("IN -") << colour << true << false;
        QTest::newRow("IN - and OUT -") << colour << true << true;
        QTest::newRow("IN - handed over, 8-bit") << grey << true << false;
        QTest::newRow("IN - and OUT - handed over, 8-bit") << grey << true << true;
    }
    void standardStreams() {
        QFETCH(QByteArray, picture);
        QFETCH(bool, inFromStdin);
        QFETCH(bool, outToStdout);
        const QString in = write("streams.bmp", picture), fileOut = dir.filePath("streams-file.bmp");
        QCOMPARE(fx({"flip", in, fileOut}).exitCode, 0);
        const QByteArray expected = support::readFile(fileOut);
        QVERIFY(expected.size() > 54);

        const QString out = dir.filePath("streams-out.bmp");
        QFile::remove(out);
        const Run r =
            fx({"flip", inFromStdin ? "-" : in, outToStdout ? "-" : out}, inFromStdin ? picture : QByteArray());
        QCOMPARE(r.err, QString());
        QCOMPARE(r.exitCode, 0);
        QCOMPARE(outToStdout ? r.outBytes : support::readFile(out), expected);
        QCOMPARE(QFile::exists(out), !outToStdout);
        QVERIFY(!QFile::exists(dir.filePath("-")));
    }

    void errors_data() {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QString>("message");  // the whole line on standard error
        const QString in = write("err.bmp", file24(colourPicture(5, 4), false));
        const QString text = write("text.bmp", "hello");
        const QString out = dir.filePath("never.bmp");
        const QString readOnly = dir.filePath("read-only.bmp");
        const QString resampleUsage = " (usage: varnel-fx resample FILTER WIDTH HEIGHT IN OUT)";
        QTest::newRow("unknown filter")
            << QStringList{"resample", "Gauss", "3", "3", in, out} << 2
            << "varnel-fx resample: unknown filter 'Gauss' (one of Box, Triangle, Hermite, Bell, "
               "B-Spline, Lanczos3, Mitchell)" +
                   resampleUsage;
        QTest::newRow("bad width") << QStringList{"resample", "Box", "3x", "3", in, out} << 2
                                   << "varnel-fx resample: WIDTH must be an integer, not '3x'" + resampleUsage;
        QTest::newRow("missing arguments")
            << QStringList{"flip", in} << 2
            << "varnel-fx flip: expected 2 arguments, got 1 (usage: varnel-fx flip IN OUT)";
        QTest::newRow("one argument too many")
            << QStringList{"flip", in, out, out} << 2
            << "varnel-fx flip: expected 2 arguments, got 3 (usage: varnel-fx flip IN OUT)";
        QTest::newRow("unknown option") << QStringList{"flip", "--bogus", in, out} << 2
                                        << "varnel-fx flip: unknown option --bogus (usage: varnel-fx flip IN OUT)";
        QTest::newRow("unknown option with a value")
            << QStringList{"resample", "Box", "3", "3", "--scale=2", in, out} << 2
            << "varnel-fx resample: unknown option --scale" + resampleUsage;
        QTest::newRow("unknown command") << QStringList{"flop", in, out} << 2
                                         << "varnel-fx: unknown command 'flop' (try varnel-fx --help)";
        QTest::newRow("missing file") << QStringList{"flip", dir.filePath("none.bmp"), out} << 1
                                      << "varnel-fx flip: Cannot open file " + dir.filePath("none.bmp") + ": " +
                                             kNoSuchFile;
        QTest::newRow("not a bitmap") << QStringList{"mirror-blend", text, out} << 1
                                      << "varnel-fx mirror-blend: Bitmap image is not valid";
        // A plain 24-bit file whose last row is cut short: no row is read past its end.
        const QByteArray whole = file24(colourPicture(5, 4), false);
        const QString cut = write("cut.bmp", whole.left(whole.size() - 3));
        QTest::newRow("a bitmap cut short")
            << QStringList{"flip", cut, out} << 1 << "varnel-fx flip: Bitmap image is not valid";
        QTest::newRow("scale 0") << QStringList{"resample", "Hermite", "1", "3", in, out} << 1
                                 << "varnel-fx resample: Floating point division by zero";
        QTest::newRow("divisor 0") << QStringList{"blend-edges", "0", in, out} << 1
                                   << "varnel-fx blend-edges: Division by zero";
        QTest::newRow("a read-only OUT") << QStringList{"flip", in, readOnly} << 1
                                         << "varnel-fx flip: Cannot create file " + readOnly + ": " + kPermissionDenied;
        QTest::newRow("a folder as OUT") << QStringList{"flip", in, dir.path()} << 1
                                         << "varnel-fx flip: Cannot create file " + dir.path() + ": " + kIsAFolder;
        const QString browserUsage =
            " (usage: varnel-fx browser list|send|remove|export|preview [OPTIONS] [ARGUMENTS])";
        QTest::newRow("help for an unknown command")
            << QStringList{"help", "flop"} << 2 << "varnel-fx help: unknown command 'flop' (try varnel-fx --help)";
        QTest::newRow("browser send, empty --profile")
            << QStringList{"browser", "send", "--profile", "", in} << 2
            << "varnel-fx browser: --profile needs a profile folder, not an empty name" + browserUsage;
        QTest::newRow("browser remove, --profile twice")
            << QStringList{"browser", "remove", "--profile", dir.path(), "--profile=" + dir.path()} << 2
            << "varnel-fx browser: --profile given more than once" + browserUsage;
        QTest::newRow("browser send, --browser twice")
            << QStringList{"browser", "send", "--browser", "firefox", "--browser", "chromium", in} << 2
            << "varnel-fx browser: --browser given more than once" + browserUsage;
        QTest::newRow("browser: an unknown tone")
            << QStringList{"browser", "send", "--icons", "grey", in} << 2
            << "varnel-fx browser: --icons takes auto, light or dark, not 'grey'" + browserUsage;
        QTest::newRow("browser: list takes no tone")
            << QStringList{"browser", "list", "--icons", "dark"} << 2
            << "varnel-fx browser: browser list takes no option --icons" + browserUsage;
        QTest::newRow("browser: preview of another browser")
            << QStringList{"browser", "preview", "opera", in, dir.filePath("never.png")} << 2
            << "varnel-fx browser: preview shows 'chromium' or 'firefox', not 'opera'" + browserUsage;
        QTest::newRow("browser: preview into a bitmap")
            << QStringList{"browser", "preview", "firefox", in, out} << 2
            << "varnel-fx browser: preview writes a PNG file (OUT.png)" + browserUsage;
        QTest::newRow("resample beyond the pixel budget")
            << QStringList{"resample", "Box", "16384", "8193", in, out} << 1
            << "varnel-fx resample: Not enough memory for a bitmap of 16384 x 8193 pixels";
#ifndef _WIN32
        // A FIFO is refused at once instead of waiting for a writer.
        const QString fifo = dir.filePath("fifo.bmp");
        QCOMPARE(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
        QTest::newRow("a FIFO as IN") << QStringList{"flip", fifo, out} << 1
                                      << "varnel-fx flip: Cannot open file " + fifo + ": Not a regular file";
#endif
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
        QCOMPARE(r.err, message + "\n");
        QVERIFY(!QFile::exists(dir.filePath("never.bmp")));
        QVERIFY(!QFile::exists(dir.filePath("never.png")));
        QCOMPARE(support::readFile(readOnly), QByteArray("kept"));
        QVERIFY(QFileInfo(dir.path()).isDir());
    }

    // Files whose headers claim pictures beyond the pixel budget are refused at
    // once, by varnel-fx itself (plain 24-bit files) and by the Qt program it
    // hands the other layouts to.
    void pixelBudget_data() {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("message");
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
        for (int i = 0; i < 4; ++i)
            header[18 + i] = static_cast<char>(w >> (8 * i)), header[22 + i] = static_cast<char>(h >> (8 * i));
        const QString plain = write("plain-24.bmp", header);
        QVERIFY(QFile::resize(plain, 54 + qint64(w) * 3 * h));
        QTest::newRow("plain 24-bit, one row beyond")
            << plain << "Not enough memory for a bitmap of 16384 x 8193 pixels";
    }
    void pixelBudget() {
        QFETCH(QString, file);
        QFETCH(QString, message);
        const QString out = dir.filePath("budget-out.bmp");
        QFile::remove(out);
        const Run r = fx({"flip", file, out});
        QCOMPARE(r.err, "varnel-fx flip: " + message + "\n");
        QCOMPARE(r.exitCode, 1);
        QVERIFY(!QFile::exists(out));
    }

    // A large picture within the budget still works.
    void withinThePixelBudget() {
        const QString file =
            write("rle-fits.bmp", support::rle8File(2500, 2500, QByteArray(1024, '\x40'), support::emptyLines(2500)));
        const QString out = dir.filePath("budget-out.bmp");
        const Run r = fx({"flip", file, out});
        QCOMPARE(r.err, QString());
        QCOMPARE(r.exitCode, 0);
        QCOMPARE(QFileInfo(out).size(), 54 + 2500 * 7500);
    }

    // Targets of extreme shape from a picture of an ordinary size: the work
    // follows the pixels, so that each fits in a quarter of a gigabyte of
    // address space (the work picture of the first alone used to take 1.5 GB)
    // or is refused with its reason before anything large is allocated.
    void resampleToExtremeShapes_data() {
        QTest::addColumn<QString>("source");
        QTest::addColumn<QStringList>("resample");  // FILTER WIDTH HEIGHT
        QTest::addColumn<QString>("error");         // empty: success
        const QString photo = write("extreme-640.bmp", file24(colourPicture(640, 480), false));
        const QString column = write("extreme-column.bmp", file24(colourPicture(1, 100000), false));
        QTest::newRow("very wide and flat") << photo << QStringList{"Box", "1048576", "2"} << QString();
        QTest::newRow("very tall and narrow") << photo << QStringList{"Lanczos3", "2", "1048576"} << QString();
        QTest::newRow("one row of 16777216: the scale is refused first")
            << photo << QStringList{"Box", "16777216", "1"} << "Floating point division by zero";
        // A box stretched far repeats its columns, made once a run: cheap.
        QTest::newRow("a column stretched wide and flat") << column << QStringList{"Box", "100000", "2"} << QString();
        QTest::newRow("a picture stretched far and flattened, with Lanczos3")
            << photo << QStringList{"Lanczos3", "1048576", "2"}
            << "Resampling 640 x 480 pixels to 1048576 x 2 would take too long (it stretches one side and shrinks "
               "the other too far)";
        const QString row = write("extreme-row.bmp", file24(colourPicture(3000, 1), false));
        QTest::newRow("one row, very long") << row << QStringList{"Triangle", "16000000", "1"} << QString();
        QTest::newRow("one row into two columns") << row << QStringList{"Mitchell", "2", "200000"} << QString();
    }
    void resampleToExtremeShapes() {
#ifdef _WIN32
        QSKIP("the address space is limited with the POSIX shell's ulimit");
#endif
#if defined(__SANITIZE_ADDRESS__)
        QSKIP("the sanitiser reserves more address space than the limit");
#endif
        QFETCH(QString, source);
        QFETCH(QStringList, resample);
        QFETCH(QString, error);
        const QString out = dir.filePath("extreme-out.bmp");
        QFile::remove(out);
        // The toolkit-free tool does the work itself (a plain 24-bit file to a bitmap).
        const Run r = runIn(dir.path(), "/bin/sh",
                            QStringList{"-c", "ulimit -v 262144 && exec \"$0\" \"$@\"", VARNEL_FX_PATH, "resample"} +
                                resample + QStringList{source, out});
        QCOMPARE(r.err, error.isEmpty() ? QString() : "varnel-fx resample: " + error + "\n");
        QCOMPARE(r.exitCode, error.isEmpty() ? 0 : 1);
        if (error.isEmpty()) {
            const qint64 w = resample[1].toLongLong(), h = resample[2].toLongLong();
            QCOMPARE(QFileInfo(out).size(), 54 + (3 * w + 3) / 4 * 4 * h);
        } else {
            QVERIFY(!QFile::exists(out));
        }
    }

    // PNG and JPEG files hold pictures up to a side's limit (libpng's default
    // of 1000000, JPEG's 65500): up to it they are written, beyond it refused
    // with the reason before any work, and OUT is not made.
    void imageSideLimits_data() {
        QTest::addColumn<QStringList>("args");  // OUT last
        QTest::addColumn<QString>("error");     // empty: success
        const QString photo = write("sides.bmp", file24(colourPicture(7, 5), false));
        const QString strip = write("strip.bmp", file24(colourPicture(65501, 1), false));
        const QString row = write("sides-row.bmp", file24(colourPicture(7, 1), false));
        QTest::newRow("PNG at the limit")
            << QStringList{"resample", "Box", "1000000", "1", row, "wide.png"} << QString();
        QTest::newRow("PNG beyond, wide")
            << QStringList{"resample", "Box", "1000001", "1", photo, "wide.png"}
            << "varnel-fx resample: Cannot create file wide.png: a PNG picture holds at most 1000000 pixels a side, "
               "not 1000001 x 1";
        QTest::newRow("PNG beyond, tall")
            << QStringList{"resample", "Triangle", "2", "4000000", photo, "tall.PNG"}
            << "varnel-fx resample: Cannot create file tall.PNG: a PNG picture holds at most 1000000 pixels a side, "
               "not 2 x 4000000";
        QTest::newRow("JPEG at the limit")
            << QStringList{"resample", "Box", "2", "65500", photo, "tall.jpg"} << QString();
        QTest::newRow("JPEG beyond, from a picture that wide")
            << QStringList{"flip", strip, "strip.jpeg"}
            << "varnel-fx flip: Cannot create file strip.jpeg: a JPEG picture holds at most 65500 pixels a side, not "
               "65501 x 1";
        QTest::newRow("JPEG beyond, convert")
            << QStringList{"convert", strip, "strip.jpg"}
            << "varnel-fx convert: Cannot create file strip.jpg: a JPEG picture holds at most 65500 pixels a side, "
               "not 65501 x 1";
        QTest::newRow("a bitmap has no such limit") << QStringList{"flip", strip, "strip.bmp.out"} << QString();
    }
    void imageSideLimits() {
        QFETCH(QStringList, args);
        QFETCH(QString, error);
        const QString out = dir.filePath(args.last());
        QFile::remove(out);
        const Run r = runIn(dir.path(), VARNEL_FX_PATH, args);
        QCOMPARE(r.err, error.isEmpty() ? QString() : error + "\n");
        QCOMPARE(r.exitCode, error.isEmpty() ? 0 : 1);
        QCOMPARE(QFile::exists(out), error.isEmpty());
        if (error.isEmpty() && args[0] == "resample")
            QCOMPARE(QImageReader(out).size(), QSize(args[2].toInt(), args[3].toInt()));
    }

#ifndef _WIN32
    // Names are the system's bytes, whatever their encoding: the Qt program
    // (which every PNG or JPEG OUT and every bitmap layout but plain 24 bits
    // goes to) reads and writes them as the toolkit-free one does.
    void namesInAnyEncoding_data() {
        QTest::addColumn<QStringList>("args");  // each given to printf, so that "\351" is one byte
        QTest::addColumn<QString>("out");       // the output's name, as printf takes it
        QTest::newRow("8-bit bitmap to PNG") << QStringList{"flip", "gr\\351y.bmp", "fl\\351p.png"} << "fl\\351p.png";
        QTest::newRow("JPEG to PNG") << QStringList{"convert", "ph\\351to.jpg", "c\\377nv.png"} << "c\\377nv.png";
        QTest::newRow("8-bit bitmap, resampled to JPEG")
            << QStringList{"resample", "Mitchell", "9", "4", "gr\\351y.bmp", "\\300\\200.jpg"} << "\\300\\200.jpg";
        QTest::newRow("JPEG to a bitmap") << QStringList{"convert", "ph\\351to.jpg", "\\377.bmp"} << "\\377.bmp";
        QTest::newRow("browser export firefox, new folders")
            << QStringList{"browser", "export", "firefox", "ph\\351to.jpg", "f\\351/sub"}
            << "f\\351/sub/varnel-toolbar.png";
        QTest::newRow("browser export chromium")
            << QStringList{"browser", "export", "chromium", "gr\\351y.bmp", "c\\377"} << "c\\377/images/toolbar.png";
    }
    void namesInAnyEncoding() {
        QFETCH(QStringList, args);
        QFETCH(QString, out);
        QTemporaryDir folder;
        // Qt cannot remove what it cannot name: the shell cleans up.
        auto clean = qScopeGuard([&] { shellIn(folder.path(), "rm -rf ./*"); });
        QVERIFY(support::writeFile(folder.filePath("grey.bmp"), greyFile8(greyPicture(13, 7))));
        QVERIFY(smoothPicture(30, 20).image().save(folder.filePath("photo.jpg"), "JPEG"));
        // The fixtures take their Latin-1 names, which are no UTF-8.
        QCOMPARE(shellIn(folder.path(),
                         "mv grey.bmp \"$(printf 'gr\\351y.bmp')\" && "
                         "mv photo.jpg \"$(printf 'ph\\351to.jpg')\"")
                     .exitCode,
                 0);
        QString line = "exec varnel-fx";
        for (const QString& a : args) line += " \"$(printf '" + a + "')\"";
        const Run r = shellIn(folder.path(), line);
        QCOMPARE(r.err, QString());
        QCOMPARE(r.exitCode, 0);
        if (args[0] == "browser") {  // the folder printed is the one made, byte for byte
            const Run folderName = shellIn(folder.path(), "cd \"$(printf '" + args.last() + "')\" && pwd -P");
            QCOMPARE(r.outBytes, folderName.outBytes);
        }
        QCOMPARE(shellIn(folder.path(), "test -s \"$(printf '" + out + "')\"").exitCode, 0);
    }
#endif

    // A JPEG picture is decoded in memory, never through a temporary folder
    // (which a stopped conversion would leave behind): with no temporary
    // folder to be had at all, conversions still work.
    void noTemporaryFolder_data() {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<QString>("made");  // a file the command makes
        QTest::newRow("convert to PNG") << QStringList{"convert", "tmp-photo.jpg", "tmp-out.png"} << "tmp-out.png";
        QTest::newRow("convert to JPEG") << QStringList{"convert", "tmp-photo.jpg", "tmp-out.jpg"} << "tmp-out.jpg";
        QTest::newRow("browser export") << QStringList{"browser", "export", "firefox", "tmp-photo.jpg", "tmp-export"}
                                        << "tmp-export/varnel-toolbar.png";
    }
    void noTemporaryFolder() {
        QFETCH(QStringList, args);
        QFETCH(QString, made);
        QTemporaryDir folder;
        QVERIFY(smoothPicture(30, 20).image().save(folder.filePath("tmp-photo.jpg"), "JPEG"));
        // The temporary folder named is a file: no folder can be made in it.
        const QString notAFolder = folder.filePath("not-a-folder");
        QVERIFY(support::writeFile(notAFolder, "a file"));
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        for (const char* name : {"TMPDIR", "TMP", "TEMP"}) env.insert(name, notAFolder);
        p.setProcessEnvironment(env);
        p.setWorkingDirectory(folder.path());
        QVERIFY(support::startProgram(p, VARNEL_FX_PATH, args));
        QVERIFY(p.waitForFinished(60000));
        QCOMPARE(QString::fromUtf8(p.readAllStandardError()), QString());
        QCOMPARE(p.exitCode(), 0);
        QVERIFY(QFileInfo(folder.filePath(made)).size() > 0);
        QCOMPARE(QDir(folder.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden).size(),
                 3);  // the photo, the file and what the command made
    }

    // --version, --help for the program and for every command, "help COMMAND".
    void conventions_data() {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<QString>("start");  // of standard output
        QTest::newRow("--version") << QStringList{"--version"} << QStringLiteral("varnel-fx " VARNEL_VERSION "\n");
        QTest::newRow("--help") << QStringList{"--help"} << "Usage: varnel-fx COMMAND ARGUMENTS...\n";
        const QStringList usages{"convert IN OUT",
                                 "resample FILTER WIDTH HEIGHT IN OUT",
                                 "blend-edges DIVISOR IN OUT",
                                 "edge-gradient STRIPWIDTH IN OUT",
                                 "mirror-blend IN OUT",
                                 "flip IN OUT",
                                 "compose [OPTIONS] OUT"};
        for (const QString& usage : usages) {
            const QString command = usage.section(' ', 0, 0);
            QTest::addRow("%s --help", qPrintable(command))
                << QStringList{command, "--help"} << "Usage: varnel-fx " + usage + "\n";
            QTest::addRow("help %s", qPrintable(command))
                << QStringList{"help", command} << "Usage: varnel-fx " + usage + "\n";
        }
        QTest::newRow("--help after arguments")
            << QStringList{"flip", "in.bmp", "--help"} << "Usage: varnel-fx flip IN OUT\n";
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

    // The command line's forms: "--" ends the options, so that names starting
    // with "-" are files; a "-" before a digit is a negative number.
    void commandLineForms_data() {
        QTest::addColumn<QStringList>("args");  // run in a folder holding the picture as in.bmp, -in.bmp and --help
        QTest::addColumn<QString>("out");       // the file it writes there
        QTest::addColumn<QStringList>("same");  // a command writing the same file as ref.bmp ({}: none)
        const QStringList flip{"flip", "in.bmp", "ref.bmp"};
        QTest::newRow("-- before names starting with -")
            << QStringList{"flip", "--", "-in.bmp", "-out.bmp"} << "-out.bmp" << flip;
        QTest::newRow("--help as a file after --")
            << QStringList{"flip", "--", "--help", "out.bmp"} << "out.bmp" << flip;
        QTest::newRow("-- with nothing after it to end")
            << QStringList{"flip", "in.bmp", "--", "out.bmp"} << "out.bmp" << flip;
        QTest::newRow("a negative DIVISOR")
            << QStringList{"blend-edges", "-3", "in.bmp", "out.bmp"} << "out.bmp" << QStringList{};
    }
    void commandLineForms() {
        QFETCH(QStringList, args);
        QFETCH(QString, out);
        QFETCH(QStringList, same);
        QTemporaryDir folder;
        const QByteArray picture = file24(colourPicture(9, 4), false);
        for (const char* name : {"in.bmp", "-in.bmp", "--help"})
            QVERIFY(support::writeFile(folder.filePath(name), picture));
        const Run r = runIn(folder.path(), QStringLiteral(VARNEL_FX_PATH), args);
        QCOMPARE(r.err, QString());
        QCOMPARE(r.exitCode, 0);
        const QByteArray written = support::readFile(folder.filePath(out));
        QVERIFY(written.startsWith("BM"));
        if (same.isEmpty()) return;
        QCOMPARE(runIn(folder.path(), QStringLiteral(VARNEL_FX_PATH), same).exitCode, 0);
        QCOMPARE(written, support::readFile(folder.filePath("ref.bmp")));
    }

    // OUT's name chooses PNG or JPEG, in any case; every other name keeps the
    // bitmap, byte for byte. A PNG holds exactly the bitmap's pixels.
    void outputFormats_data() {
        QTest::addColumn<QString>("out");
        QTest::addColumn<QByteArray>("format");  // as the image reader names it; empty for the bitmap
        QTest::addColumn<bool>("fromStdin");
        QTest::newRow(".png") << "out.png" << QByteArray("png") << false;
        QTest::newRow(".PNG from standard input") << "OUT.PNG" << QByteArray("png") << true;
        QTest::newRow(".jpg") << "out.jpg" << QByteArray("jpeg") << false;
        QTest::newRow(".JPeG from standard input") << "out.JPeG" << QByteArray("jpeg") << true;
        QTest::newRow(".gif stays a bitmap") << "out.gif" << QByteArray() << false;
        QTest::newRow("no extension") << "out" << QByteArray() << false;
        QTest::newRow(".png.bmp") << "out.png.bmp" << QByteArray() << false;
        QTest::newRow("a folder named .png") << "pics.png/out" << QByteArray() << false;
    }
    void outputFormats() {
        QFETCH(QString, out);
        QFETCH(QByteArray, format);
        QFETCH(bool, fromStdin);
        const QByteArray picture = file24(smoothPicture(23, 6), false);
        const QString in = write("formats.bmp", picture), ref = dir.filePath("formats-ref.bmp");
        QCOMPARE(fx({"flip", in, ref}).exitCode, 0);
        QVERIFY(QDir(dir.path()).mkpath("pics.png"));
        const QString path = dir.filePath(out);
        QFile::remove(path);
        const Run r = fromStdin ? fx({"flip", "-", path}, picture) : fx({"flip", in, path});
        QCOMPARE(r.err, QString());
        QCOMPARE(r.exitCode, 0);
        if (format.isEmpty()) {
            QCOMPARE(support::readFile(path), support::readFile(ref));
            return;
        }
        QImageReader reader(path);
        QCOMPARE(reader.format(), format);
        const QImage got = reader.read().convertToFormat(QImage::Format_BGR888);
        const QImage want = read24(support::readFile(ref)).image();
        QCOMPARE(got.size(), want.size());
        if (format == "png") {
            QCOMPARE(got, want);
            return;
        }
        // JPEG: close to the picture (a few levels on average), not equal.
        qint64 difference = 0;
        for (int y = 0; y < want.height(); ++y)
            for (int i = 0; i < 3 * want.width(); ++i) difference += std::abs(got.scanLine(y)[i] - want.scanLine(y)[i]);
        QVERIFY2(difference < 3 * want.width() * want.height() * 4, qPrintable(QString::number(difference)));
    }

    // browser preview writes the window's top as the browser will show the
    // picture, with the labels beside it; --icons changes the buttons' colour.
    void browserPreview_data() {
        QTest::addColumn<QString>("browser");
        QTest::addColumn<int>("height");  // the bars' rows and a strip of the page
        QTest::newRow("firefox") << "firefox" << 44 + 40 + 24;
        QTest::newRow("chromium") << "chromium" << 40 + 46 + 34 + 24;
    }
    void browserPreview() {
        QFETCH(QString, browser);
        QFETCH(int, height);
        const QString in = write("preview.bmp", file24(smoothPicture(23, 6), false));
        QImage tones[2];
        for (int i = 0; i < 2; ++i) {
            const QString out = dir.filePath(QStringLiteral("preview-%1.png").arg(i));
            const Run r = fx({"browser", "preview", "--icons", i ? "dark" : "light", browser, in, out});
            QCOMPARE(r.err, QString());
            QCOMPARE(r.exitCode, 0);
            tones[i] = QImage(out);
            QCOMPARE(tones[i].size(), QSize(800 + 320, height));
        }
        QVERIFY(tones[0] != tones[1]);
    }

    // A zero-byte file is an empty bitmap, as the help says: the effects that
    // take one write a zero-byte OUT in any format; resample and edge-gradient
    // refuse it.
    void zeroByteInput_data() {
        QTest::addColumn<QStringList>("command");
        QTest::addColumn<QString>("out");
        QTest::addColumn<QString>("error");  // empty: exit status 0
        QTest::newRow("flip") << QStringList{"flip"} << "empty-out.bmp" << QString();
        QTest::newRow("mirror-blend to PNG") << QStringList{"mirror-blend"} << "empty-out.png" << QString();
        QTest::newRow("blend-edges to JPEG") << QStringList{"blend-edges", "2"} << "empty-out.jpg" << QString();
        QTest::newRow("resample") << QStringList{"resample", "Box", "3", "3"} << "empty-out.bmp"
                                  << "varnel-fx resample: Source bitmap too small";
        QTest::newRow("edge-gradient") << QStringList{"edge-gradient", "4"} << "empty-out.bmp"
                                       << "varnel-fx edge-gradient: Division by zero";
    }
    void zeroByteInput() {
        QFETCH(QStringList, command);
        QFETCH(QString, out);
        QFETCH(QString, error);
        const QString in = write("empty.bmp", {}), path = dir.filePath(out);
        QFile::remove(path);
        const Run r = fx(command + QStringList{in, path});
        QCOMPARE(r.err, error.isEmpty() ? QString() : error + "\n");
        QCOMPARE(r.exitCode, error.isEmpty() ? 0 : 1);
        QCOMPARE(QFile::exists(path), error.isEmpty());
        QCOMPARE(QFileInfo(path).size(), 0);
    }

    // What a command prints must reach its reader: with standard output closed
    // or full, help and version fail with a message; a command that prints
    // nothing still succeeds with standard output closed.
    void unwrittenOutput_data() {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<QString>("redirection");
        QTest::addColumn<QString>("error");  // the start of standard error; empty: success
        for (const QString redirection : {">&-", "> /dev/full"}) {
            const QList<QStringList> printing{
                {"--help"}, {"--version"}, {"help", "flip"}, {"flip", "--help"}, {"compose", "-h"}};
            for (const QStringList& args : printing) {
                const QString who = args[0].startsWith('-') || args[0] == "help" ? "varnel-fx" : "varnel-fx " + args[0];
                QTest::addRow("%s %s", qPrintable(args.join(' ')), qPrintable(redirection))
                    << args << redirection << who + ": cannot write standard output";
            }
        }
        QTest::newRow("flip to a file, standard output closed")
            << QStringList{"flip", "in.bmp", "out.bmp"} << ">&-" << QString();
        QTest::newRow("flip to standard output, full") << QStringList{"flip", "in.bmp", "-"} << "> /dev/full"
                                                       << "varnel-fx flip: Cannot create file -";
    }
    void unwrittenOutput() {
#ifdef _WIN32
        QSKIP("the shell's redirections of standard output are tried on POSIX systems");
#endif
        if (!QFile::exists("/dev/full")) QSKIP("this system has no /dev/full");
        QFETCH(QStringList, args);
        QFETCH(QString, redirection);
        QFETCH(QString, error);
        QTemporaryDir folder;
        QVERIFY(support::writeFile(folder.filePath("in.bmp"), file24(colourPicture(5, 3), false)));
        const Run r = fxRedirected(folder.path(), redirection, args);
        if (error.isEmpty()) {
            QCOMPARE(r.err, QString());
            QCOMPARE(r.exitCode, 0);
            QVERIFY(support::readFile(folder.filePath("out.bmp")).startsWith("BM"));
        } else {
            QVERIFY2(r.err.startsWith(error), qPrintable(r.err));
            QCOMPARE(r.exitCode, 1);
        }
    }

    // The help is made from the program's lists: it names every filter, every
    // background mode (by the number and the caption --mode takes) and every
    // browser, and resample takes each filter by the name the help gives.
    void helpNamesEveryKind() {
        const QString program = fx({"--help"}).out.simplified();
        const QString resample = fx({"resample", "--help"}).out.simplified();
        const QString compose = fx({"compose", "--help"}).out;
        const QString browser = fx({"browser", "--help"}).out.simplified();
        const QString in = write("in.bmp", file24(colourPicture(9, 5), false)), out = dir.filePath("out.bmp");
        for (const FilterEntry& f : kFilterTable) {
            QVERIFY2(resample.contains(f.displayName) && program.contains(f.displayName), f.displayName);
            QCOMPARE(fx({"resample", f.displayName, "4", "3", in, out}).exitCode, 0);
        }
        for (const BackgroundModeRow& row : kBackgroundModes)
            QVERIFY2(compose.contains(QStringLiteral("%1 \"%2\"\n").arg(modeNumber(row.mode)).arg(row.caption)),
                     row.caption);
        for (const browsers::Browser& b : browsers::kBrowsers) {
            QVERIFY2(browser.contains(QString(b.key)), b.key);
            if (b.family == browsers::Family::Chromium) QVERIFY2(browser.contains(QString(b.name)), b.name);
        }
        // export and preview take every family by the name their usage lines give.
        const QStringList exportKinds =
            browser.section(QStringLiteral("export [--icons TONE] "), 1).section(' ', 0, 0).split('|');
        const QStringList previewKinds =
            browser.section(QStringLiteral("preview [--icons TONE] "), 1).section(' ', 0, 0).split('|');
        for (const browsers::FamilyRow& f : browsers::kFamilies) {
            QVERIFY2(exportKinds.contains(f.key) && previewKinds.contains(f.key), f.key);
            const QString folder = dir.filePath(QStringLiteral("export-%1").arg(f.key));
            const QString png = dir.filePath(QStringLiteral("preview-%1.png").arg(f.key));
            QCOMPARE(fx({"browser", "export", f.key, in, folder}).exitCode, 0);
            QCOMPARE(fx({"browser", "preview", f.key, in, png}).exitCode, 0);
        }
        QCOMPARE(exportKinds.size(), int(browsers::kFamilies.size()));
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
        if (page.isEmpty()) QSKIP("manual pages are made for Linux builds only");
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
        const QStringList commands{"convert",      "resample", "blend-edges", "edge-gradient",
                                   "mirror-blend", "flip",     "compose"};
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

    // Every example of the manual page, as man shows it, runs when pasted into
    // a shell in a folder holding the pictures the examples name; varnel-fx
    // --help shows the same examples.
    void manPageExamples_data() {
        QTest::addColumn<QString>("commandLine");
        const QString page = QStringLiteral(VARNEL_FX_MAN_PAGE);
        if (page.isEmpty()) QSKIP("manual pages are made for Linux builds only");
        if (QStandardPaths::findExecutable("groff").isEmpty())
            QSKIP("groff is not installed: the manual page cannot be shown here");
        const QStringList examples = examplesOfManPage(page);
        for (const QString& e : examples) QTest::newRow(qPrintable(e.section('\n', 0, 0))) << e;
        if (examples.isEmpty()) QTest::newRow("no examples found") << QString();
    }
    void manPageExamples() {
        QFETCH(QString, commandLine);
        QVERIFY2(!commandLine.isEmpty(), "the manual page shows no examples");
        QVERIFY2(fx({"--help"}).out.contains("  " + commandLine + "\n"), "not among --help's examples");
        QTemporaryDir folder;
        QVERIFY(colourPicture(64, 40).image().save(folder.filePath("photo.jpg"), "JPG"));
        QVERIFY(support::writeFile(folder.filePath("picture.bmp"), file24(colourPicture(50, 30), false)));
        QVERIFY(support::writeFile(folder.filePath("logo.bmp"), file24(greyPicture(24, 16), true)));
        const Run r = shellIn(folder.path(), commandLine);
        QCOMPARE(r.err, QString());
        QCOMPARE(r.exitCode, 0);
    }
};

QTEST_GUILESS_MAIN(TestFxTool)
#include "test_fx_tool.moc"
