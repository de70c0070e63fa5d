// `varnel-fx convert IN OUT`, run as a user runs it: a ".bmp" is copied as it
// is, anything else goes through the JPEG conversion; an OUT named .png or .jpg
// gets that picture in its format; "-" reads standard input and writes standard
// output; errors are one line on standard error with a non-zero exit status.
#include <QDir>
#include <QFile>
#include <QImage>
#include <QImageReader>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <functional>

#include <jerror.h>
#ifndef _WIN32
#include <sys/stat.h>
#endif

#include "tests/jpeg/jpeg_fixtures.h"
#include "tests/support/files.h"
#include "tests/support/program_run.h"

using namespace fixtures;

namespace {

using Result = support::ProgramRun;
using support::readFile;

// Standard error without its line end.
Result runFx(const QStringList& args, const QByteArray& input = {}) {
    Result r = support::runProgram(QStringLiteral(VARNEL_FX_PATH), args, 60000, input);
    r.err = r.err.trimmed();
    return r;
}

const QByteArray kNotABitmap("BM but not really a bitmap");

// The reasons the file layer gives (the same words on every system).
const QString kNoSuchFile = QStringLiteral("No such file or directory");
const QString kIsAFolder = QStringLiteral("Is a directory");

// Makes the input file at the path.
using MakeInput = std::function<bool(const QString& path)>;

bool smallJpeg(const QString& path) {
    JpegRecipe recipe;
    recipe.width = 21, recipe.height = 13;
    return writeJpeg(path, recipe, colourPixel);
}
bool greyJpeg(const QString& path) {
    JpegRecipe recipe;
    recipe.width = 19, recipe.height = 11;
    recipe.components = 1;
    recipe.input = JCS_GRAYSCALE;
    return writeJpeg(path, recipe, greyPixel);
}
bool someBytes(const QString& path) { return support::writeFile(path, kNotABitmap); }
bool nothing(const QString&) { return true; }
#ifndef _WIN32
bool fifo(const QString& path) { return ::mkfifo(QFile::encodeName(path).constData(), 0600) == 0; }
#endif

// `varnel-fx convert IN OUT` with IN the file `name` that `make` makes in the
// folder, and OUT out.bmp beside it.
Result convertIn(const QTemporaryDir& dir, const QString& name, const MakeInput& make) {
    if (!make(dir.filePath(name))) return {-1, {}, QStringLiteral("the input could not be made"), {}};
    return runFx({QStringLiteral("convert"), dir.filePath(name), dir.filePath("out.bmp")});
}

// Checks the file the command wrote.
using CheckOutput = std::function<void(const QString& path)>;

void sameBytesAsTheInput(const QString& path) { QCOMPARE(readFile(path), kNotABitmap); }

// The 24-bit bitmap of smallJpeg's picture.
void smallBitmap(const QString& path) {
    const BmpFile bmp = readBmp(path);
    QVERIFY2(bmp.error.isEmpty(), qPrintable(bmp.error));
    QCOMPARE(bmp.width, 21);
    QCOMPARE(bmp.height, 13);
    QCOMPARE(bmp.bits, 24);
}

}  // namespace

Q_DECLARE_METATYPE(MakeInput)
Q_DECLARE_METATYPE(CheckOutput)

class TestConvertCmd : public QObject {
    Q_OBJECT

private slots:
    void converts_data();
    void converts();
    void refusals_data();
    void refusals();
    void standardStreams();
    void imageFormats_data();
    void imageFormats();
    void standardInputBeyondTheLargestPicture_data();
    void standardInputBeyondTheLargestPicture();
    void usage();
};

void TestConvertCmd::converts_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<MakeInput>("make");
    QTest::addColumn<CheckOutput>("check");
    QTest::newRow(".bmp copied as it is, not decoded")
        << "in.bmp" << MakeInput(someBytes) << CheckOutput(sameBytesAsTheInput);
    QTest::newRow(".jpg converted") << "in.jpg" << MakeInput(smallJpeg) << CheckOutput(smallBitmap);
    QTest::newRow("no extension converted") << "picture" << MakeInput(smallJpeg) << CheckOutput(smallBitmap);
}

void TestConvertCmd::converts() {
    QFETCH(QString, name);
    QFETCH(MakeInput, make);
    QFETCH(CheckOutput, check);
    QTemporaryDir dir;
    const Result r = convertIn(dir, name, make);
    QCOMPARE(r.err, QString());
    QCOMPARE(r.exitCode, 0);
    check(dir.filePath("out.bmp"));
}

void TestConvertCmd::refusals_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<MakeInput>("make");
    QTest::addColumn<QString>("error");  // %1: IN
    // The decoder's message and the system's reason follow the text the window shows.
    QTest::newRow(".BMP goes through the decoder")
        << "in.BMP" << MakeInput(someBytes)
        << QStringLiteral("JPEG error #%1: Not a JPEG file: starts with 0x42 0x4d").arg(JERR_NO_SOI);
    QTest::newRow("missing JPEG") << "gone.jpg" << MakeInput(nothing) << "Cannot open file %1: " + kNoSuchFile;
    QTest::newRow("missing bitmap") << "gone.bmp" << MakeInput(nothing) << "Cannot open file %1: " + kNoSuchFile;
    QTest::newRow("a folder") << "folder.jpg" << MakeInput([](const QString& path) { return QDir().mkdir(path); })
                              << "Cannot open file %1: " + kIsAFolder;
#ifndef _WIN32  // Windows has no FIFOs in its folders
    QTest::newRow("a FIFO named .jpg") << "pipe.jpg" << MakeInput(fifo) << "Cannot open file %1: Not a regular file";
    QTest::newRow("a FIFO named .bmp") << "pipe.bmp" << MakeInput(fifo) << "Cannot open file %1: Not a regular file";
#endif
    QTest::newRow("a scan bomb: 10000 x 10000 grey, 3000 scans in 30 KB")
        << "bomb.jpg"
        << MakeInput([](const QString& path) { return support::writeFile(path, scanBomb(10000, 10000, 1, 3000)); })
        << "Too many scans in the JPEG picture (more than 100)";
    QTest::newRow("a JPEG header claiming 20000 x 20000") << "huge.jpg" << MakeInput([](const QString& path) {
        const QByteArray header = jpegHeaderClaiming(20000, 20000);
        return !header.isEmpty() && support::writeFile(path, header);
    }) << "Not enough memory for a bitmap of 20000 x 20000 pixels";
}

void TestConvertCmd::refusals() {
    QFETCH(QString, name);
    QFETCH(MakeInput, make);
    QFETCH(QString, error);
    QTemporaryDir dir;
    const Result r = convertIn(dir, name, make);
    const QString in = dir.filePath(name);
    QCOMPARE(r.err, QStringLiteral("varnel-fx convert: ") + (error.contains(QLatin1Char('%')) ? error.arg(in) : error));
    QCOMPARE(r.exitCode, 1);
    QVERIFY(!QFile::exists(dir.filePath("out.bmp")));
}

// A JPEG picture on standard input is converted as the same file is; the
// bitmap on standard output is the file the conversion writes.
void TestConvertCmd::standardStreams() {
    QTemporaryDir dir;
    const QString jpg = dir.filePath("in.jpg"), out = dir.filePath("out.bmp");
    QVERIFY(smallJpeg(jpg));
    QCOMPARE(runFx({"convert", jpg, out}).exitCode, 0);
    const QByteArray expected = readFile(out);
    QVERIFY(expected.startsWith("BM"));

    Result r = runFx({"convert", "-", "-"}, readFile(jpg));
    QCOMPARE(r.err, QString());
    QCOMPARE(r.exitCode, 0);
    QCOMPARE(r.outBytes, expected);

    r = runFx({"convert", jpg, "-"});
    QCOMPARE(r.outBytes, expected);

    r = runFx({"convert", "-", out}, kNotABitmap);
    QCOMPARE(
        r.err,
        QStringLiteral("varnel-fx convert: JPEG error #%1: Not a JPEG file: starts with 0x42 0x4d").arg(JERR_NO_SOI));
    QCOMPARE(r.exitCode, 1);
    QCOMPARE(readFile(out), expected);
}

// An OUT named as a PNG file holds exactly the picture convert would write as
// a bitmap (the 8-bit greys of a grey picture included); one named as a JPEG
// file holds that picture compressed.
void TestConvertCmd::imageFormats_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<MakeInput>("make");
    QTest::addColumn<bool>("fromStdin");
    QTest::addColumn<QString>("out");
    QTest::addColumn<QByteArray>("format");  // as the image reader names it
    QTest::newRow("colour JPEG to PNG") << "in.jpg" << MakeInput(smallJpeg) << false << "out.png" << QByteArray("png");
    QTest::newRow("grey JPEG to PNG") << "grey.jpg" << MakeInput(greyJpeg) << false << "out.PNG" << QByteArray("png");
    QTest::newRow("a bitmap to PNG") << "in.bmp" << MakeInput([](const QString& path) {
        return smallJpeg(path + ".jpg") && runFx({"convert", path + ".jpg", path}).exitCode == 0;
    }) << false << "out.png" << QByteArray("png");
    QTest::newRow("standard input to JPEG")
        << "in.jpg" << MakeInput(smallJpeg) << true << "out.jpeg" << QByteArray("jpeg");
}

void TestConvertCmd::imageFormats() {
    QFETCH(QString, name);
    QFETCH(MakeInput, make);
    QFETCH(bool, fromStdin);
    QFETCH(QString, out);
    QFETCH(QByteArray, format);
    QTemporaryDir dir;
    const QString in = dir.filePath(name), bitmap = dir.filePath("as-bitmap.bmp"), path = dir.filePath(out);
    QVERIFY(make(in));
    QCOMPARE(runFx({"convert", in, bitmap}).exitCode, 0);
    const Result r = fromStdin ? runFx({"convert", "-", path}, readFile(in)) : runFx({"convert", in, path});
    QCOMPARE(r.err, QString());
    QCOMPARE(r.exitCode, 0);
    QImageReader reader(path);
    QCOMPARE(reader.format(), format);
    const QImage got = reader.read().convertToFormat(QImage::Format_RGB32);
    const QImage want = QImage(bitmap).convertToFormat(QImage::Format_RGB32);
    QVERIFY(!want.isNull());
    QCOMPARE(got.size(), want.size());
    if (format == "png") QCOMPARE(got, want);
}

// A wrong number of files is refused with the wording every command uses.
// Standard input is read up to the largest picture file the pixel budget
// admits and refused beyond it, whatever follows (an endless stream among
// others), before the memory runs out; nothing is written.
void TestConvertCmd::standardInputBeyondTheLargestPicture_data() {
    QTest::addColumn<QString>("input");  // %1: a folder for files
    QTest::addColumn<qint64>("size");    // of a file made at `input`, -1 for none
    const qint64 largest = 4 * (qint64(1) << 27) + (1 << 20);
    QTest::newRow("a file one byte too large") << "%1/large" << largest + 1;
#ifndef _WIN32
    QTest::newRow("an endless stream") << "/dev/zero" << qint64(-1);
#endif
}

void TestConvertCmd::standardInputBeyondTheLargestPicture() {
    QFETCH(QString, input);
    QFETCH(qint64, size);
    QTemporaryDir dir;
    input = input.arg(dir.path());
    if (size >= 0) {
        QFile f(input);
        QVERIFY(f.open(QIODevice::WriteOnly) && f.resize(size));  // sparse: costs no disk
    }
    QProcess p;
    p.setStandardInputFile(input);
    QVERIFY(support::startProgram(p, QStringLiteral(VARNEL_FX_PATH), {"convert", "-", dir.filePath("out.bmp")}));
    QVERIFY(p.waitForFinished(60000));
    QCOMPARE(QString::fromUtf8(p.readAllStandardError()).trimmed(),
             QStringLiteral("varnel-fx convert: Not enough memory for more than 537919488 bytes of standard input"));
    QCOMPARE(p.exitCode(), 1);
    QVERIFY(!QFile::exists(dir.filePath("out.bmp")));
}

void TestConvertCmd::usage() {
    const Result r = runFx({QStringLiteral("convert"), QStringLiteral("only-one")});
    QCOMPARE(r.exitCode, 2);
    QCOMPARE(r.err, QStringLiteral("varnel-fx convert: expected 2 arguments, got 1 (usage: varnel-fx convert IN OUT)"));
}

QTEST_GUILESS_MAIN(TestConvertCmd)
#include "test_convert_cmd.moc"
