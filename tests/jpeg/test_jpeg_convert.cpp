// JPEG to bitmap conversion: the extension rule, the shared corpus of good and
// damaged files, fixtures made with libjpeg (colour, greyscale, CMYK/YCCK),
// failures that must leave an existing bitmap alone, and previews.
#include <QDir>
#include <QFile>
#include <QImage>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include <cmath>
#include <cstdlib>
#include <functional>

#include <jerror.h>
#include <jpeglib.h>
#ifndef _WIN32
#include <unistd.h>
#endif

#include "core/error.h"
#include "graphics/jpeg_convert.h"
#include "graphics/pixels/jpeg_decoder.h"
#include "tests/jpeg/jpeg_fixtures.h"
#include "tests/support/bitmap_checks.h"
#include "tests/support/files.h"

using namespace varnel;
using namespace fixtures;

namespace {

QString jpegError(int code) { return QStringLiteral("JPEG error #%1").arg(code); }

// The error text of converting `from` into `to`, empty when it succeeded.
QString convertError(const QString& from, const QString& to, bool reduce = false) {
    return support::errorOf([&] { convertJpegToBitmapFile(from, to, reduce); });
}

using support::readFile;
using support::writeFile;

// The bitmap that converting `jpg` writes to `bmpPath`, read back; where the
// conversion fails, an empty one whose error says so.
BmpFile converted(const QString& jpg, const QString& bmpPath, bool reduce = false) {
    const QString error = convertError(jpg, bmpPath, reduce);
    if (!error.isEmpty()) {
        BmpFile none;
        none.error = "the conversion failed: " + error;
        return none;
    }
    return readBmp(bmpPath);
}

// The number of the decoder error message that ends the messages djpeg printed.
int messageCodeFor(const QString& messages) {
    jpeg_error_mgr err;
    jpeg_std_error(&err);
    int best = -1, bestLength = 0;
    for (int code = 1; code < JMSG_COPYRIGHT; ++code) {  // the error messages
        const QString format = QString::fromLatin1(err.jpeg_message_table[code]);
        // Literal parts escaped, printf conversions matching anything.
        QString pattern;
        qsizetype at = 0;
        static const QRegularExpression conversion(QStringLiteral("%[-0-9.]*l?[a-zA-Z]"));
        for (auto m = conversion.globalMatch(format); m.hasNext();) {
            const auto c = m.next();
            pattern += QRegularExpression::escape(format.mid(at, c.capturedStart() - at)) + QStringLiteral(".*");
            at = c.capturedEnd();
        }
        pattern += QRegularExpression::escape(format.mid(at));
        if (QRegularExpression(QStringLiteral("(^| )") + pattern + QStringLiteral("$")).match(messages).hasMatch() &&
            format.size() > bestLength)
            best = code, bestLength = static_cast<int>(format.size());
    }
    return best;
}

// Checks the 24-bit bitmap against the reference decode of the JPEG, exactly.
void compareWithReference(const BmpFile& bmp, const QString& jpegPath) {
    const Decoded ref = referenceDecode(jpegPath);
    QCOMPARE(ref.components, 3);
    QCOMPARE(bmp.width, ref.width);
    QCOMPARE(bmp.height, ref.height);
    for (int y = 0; y < ref.height; ++y)
        for (int x = 0; x < ref.width; ++x) {
            int r, g, b;
            bmp.rgb(x, y, r, g, b);
            const JSAMPLE* p = ref.at(x, y);
            if (r != p[0] || g != p[1] || b != p[2])
                QFAIL(qPrintable(QStringLiteral("pixel %1,%2 differs: %3 %4 %5 instead of %6 %7 %8")
                                     .arg(x)
                                     .arg(y)
                                     .arg(r)
                                     .arg(g)
                                     .arg(b)
                                     .arg(p[0])
                                     .arg(p[1])
                                     .arg(p[2])));
        }
}

// Checks an 8-bit grey bitmap: at most 236 grey palette entries and pixels
// within dithering distance of the reference decode.
void compareGreyWithReference(const BmpFile& bmp, const QString& jpegPath) {
    QCOMPARE(bmp.bits, 8);
    QVERIFY(bmp.palette.size() <= 236);
    for (std::uint32_t c : bmp.palette) QCOMPARE(c, (c & 0xFF) * 0x010101u);
    const Decoded ref = referenceDecode(jpegPath);
    QCOMPARE(ref.components, 1);
    double sum = 0;
    for (int y = 0; y < ref.height; ++y)
        for (int x = 0; x < ref.width; ++x) {
            int r, g, b;
            bmp.rgb(x, y, r, g, b);
            sum += std::abs(r - ref.at(x, y)[0]);
        }
    QVERIFY2(sum / (ref.width * ref.height) < 1.0, "grey levels far from the picture");
}

// The rows of the shared corpus's manifest whose decode by djpeg ended in an
// error, or those it decoded (perhaps with warnings); a single empty row where
// the corpus is absent.
struct CorpusRow {
    QString file;
    int width = 0, height = 0, components = 0;
    QString messages;  // what djpeg printed
};

QList<CorpusRow> corpusRows(bool djpegFailed) {
    QFile manifest(QStringLiteral(VARNEL_SHARED_DIR "/testdata/jpeg/MANIFEST.tsv"));
    if (!manifest.open(QIODevice::ReadOnly | QIODevice::Text)) return {CorpusRow()};
    const QStringList header = QString::fromUtf8(manifest.readLine()).trimmed().split(QLatin1Char('\t'));
    const auto col = [&](const char* name) { return header.indexOf(QLatin1String(name)); };
    QList<CorpusRow> rows;
    while (!manifest.atEnd()) {
        const QStringList f = QString::fromUtf8(manifest.readLine()).chopped(1).split(QLatin1Char('\t'));
        if (f.size() != header.size() || (f[col("djpeg_status")] == QLatin1String("error")) != djpegFailed) continue;
        rows.append({f[col("file")], f[col("width")].toInt(), f[col("height")].toInt(), f[col("components")].toInt(),
                     f[col("djpeg_messages")]});
    }
    return rows;
}

const QString kNoCorpus = QStringLiteral("the shared JPEG corpus (testdata/jpeg beside the project) is not present");

QStringList leftovers(const QString& folder) { return QDir(folder).entryList(QDir::Files | QDir::Hidden); }

// What is at a path: nothing, a folder, or a file and its bytes.
QString targetState(const QString& path) {
    const QFileInfo info(path);
    if (!info.exists()) return "nothing";
    if (info.isDir()) return "a folder";
    return "a file of " + QString::fromLatin1(readFile(path).toHex());
}

const QByteArray kGoodBitmap = QByteArray("BM") + QByteArray(100, 'x');

// Makes a test picture file.
using MakePicture = std::function<bool(const QString& jpg)>;
// Prepares the target in the folder and gives its path.
using MakeTarget = std::function<QString(const QString& dir)>;
// Checks a converted bitmap against the JPEG file it came from.
using BmpCheck = std::function<void(const BmpFile& bmp, const QString& jpg)>;

bool goodPicture(const QString& jpg) {
    JpegRecipe recipe;
    recipe.width = 64, recipe.height = 64;
    return writeJpeg(jpg, recipe, colourPixel);
}

// A large picture (decoded in two parts at once) cut inside its data, with a
// second frame header after it: the decoder pads the missing rows, then stops
// at the extra frame.
bool failsMidway(const QString& jpg) {
    JpegRecipe recipe;
    recipe.width = 1100, recipe.height = 1000;
    if (!writeJpeg(jpg, recipe, colourPixel)) return false;
    QByteArray bytes = readFile(jpg);
    const qsizetype sof = bytes.indexOf(QByteArray("\xFF\xC0", 2));
    const qsizetype sofLength = (static_cast<uchar>(bytes[sof + 2]) << 8 | static_cast<uchar>(bytes[sof + 3])) + 2;
    const QByteArray frame = bytes.mid(sof, sofLength);
    bytes.truncate(bytes.size() - 200);
    return support::writeFile(jpg, bytes + frame + QByteArray("\xFF\xD9", 2));
}

JpegRecipe colourRecipe(int width, int height, J_COLOR_SPACE stored, QSize sampling, int restartRows = 0) {
    JpegRecipe r;
    r.width = width, r.height = height, r.stored = stored;
    r.hSampling = sampling.width(), r.vSampling = sampling.height(), r.restartRows = restartRows;
    return r;
}

// Ink pictures of blocks 8 pixels wide: red, green, blue, white.
const int kBlockRgb[4][3] = {{255, 0, 0}, {0, 255, 0}, {0, 0, 255}, {255, 255, 255}};

JpegRecipe inkRecipe(J_COLOR_SPACE stored, bool adobe) {
    JpegRecipe r;
    r.width = 32, r.height = 16, r.stored = stored;
    r.components = 4, r.input = JCS_CMYK, r.adobeMarker = adobe, r.quality = 100;
    return r;
}

PixelFn inkBlocks(bool adobe) {
    return [adobe](int x, int, JSAMPLE* p) {
        const int* rgb = kBlockRgb[(x / 8) % 4];
        for (int i = 0; i < 3; ++i) p[i] = static_cast<JSAMPLE>(255 - rgb[i]);  // ink
        p[3] = 0;                                                               // no black
        if (adobe)
            for (int i = 0; i < 4; ++i) p[i] = static_cast<JSAMPLE>(255 - p[i]);  // stored inverted
    };
}

// A smooth colour picture: red grows to the right, green downwards.
void smoothPixel(int x, int y, JSAMPLE* p) {
    p[0] = static_cast<JSAMPLE>(x * 4), p[1] = static_cast<JSAMPLE>(y * 5), p[2] = 160;
}

void checkInkBlocks(const BmpFile& bmp, const QString&) {
    QCOMPARE(bmp.bits, 24);
    for (int x = 4; x < bmp.width; x += 8) {
        int rgb[3];
        bmp.rgb(x, bmp.height / 2, rgb[0], rgb[1], rgb[2]);
        for (int i = 0; i < 3; ++i)
            QVERIFY2(std::abs(rgb[i] - kBlockRgb[(x / 8) % 4][i]) <= 8,
                     qPrintable(QStringLiteral("block at x=%1: %2 %3 %4").arg(x).arg(rgb[0]).arg(rgb[1]).arg(rgb[2])));
    }
}

}  // namespace

Q_DECLARE_METATYPE(JpegRecipe)
Q_DECLARE_METATYPE(PixelFn)
Q_DECLARE_METATYPE(BmpCheck)
Q_DECLARE_METATYPE(MakePicture)
Q_DECLARE_METATYPE(MakeTarget)

class TestJpegConvert : public QObject {
    Q_OBJECT

private slots:
    // Large pictures below are decoded in two parts whatever the machine's load.
    void initTestCase() { setSplitDecoding(SplitDecoding::Always); }
    void inkToRgb_data();
    void inkToRgb();
    void extensionRule_data();
    void extensionRule();
    void corpusConverts_data();
    void corpusConverts();
    void corpusRefused_data();
    void corpusRefused();
    void cmykCorpusLooksLikeTheColourOriginal();
    void fixtures_data();
    void fixtures();
    void pixelBudget_data();
    void pixelBudget();
    void decodingLimits_data();
    void decodingLimits();
    void truncatedPictureIsPadded_data();
    void truncatedPictureIsPadded();
    void reduceTo256Colors_data();
    void reduceTo256Colors();
    void inputErrors_data();
    void inputErrors();
    void targetErrors_data();
    void targetErrors();
    void overwritesAnEarlierBitmap();
    void preview_data();
    void preview();
    void previewOfUnreadableFile_data();
    void previewOfUnreadableFile();
    void previewOfInkPicture();
};

// Ink to light: each colour is (255 - ink) * (255 - black) / 255, rounded to
// the nearest byte; a picture with an Adobe marker stores the inks inverted.
void TestJpegConvert::inkToRgb_data() {
    QTest::addColumn<bool>("adobe");
    QTest::addColumn<QList<int>>("ink");  // as stored: C, M, Y, K
    QTest::addColumn<QList<int>>("rgb");
    QTest::newRow("no ink") << false << QList<int>{0, 0, 0, 0} << QList<int>{255, 255, 255};
    QTest::newRow("full black") << false << QList<int>{0, 0, 0, 255} << QList<int>{0, 0, 0};
    // 128 * 200 / 255 = 100.4 is 100, 127 * 200 / 255 = 99.6 is 100, 200 * 200 / 255 = 156.9 is 157.
    QTest::newRow("Adobe: rounded to the nearest")
        << true << QList<int>{128, 127, 200, 200} << QList<int>{100, 100, 157};
    QTest::newRow("plain: the same inverted") << false << QList<int>{127, 128, 55, 55} << QList<int>{100, 100, 157};
}

void TestJpegConvert::inkToRgb() {
    QFETCH(bool, adobe);
    QFETCH(QList<int>, ink);
    QFETCH(QList<int>, rgb);
    const JSAMPLE stored[4] = {JSAMPLE(ink[0]), JSAMPLE(ink[1]), JSAMPLE(ink[2]), JSAMPLE(ink[3])};
    int r = -1, g = -1, b = -1;
    jpeg::InkConverter{adobe}.toRgb(stored, r, g, b);
    QCOMPARE((QList<int>{r, g, b}), rgb);
}

void TestJpegConvert::extensionRule_data() {
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("extension");
    QTest::addColumn<bool>("bitmap");
    QTest::newRow("bmp") << "C:\\Pics\\tile.bmp"
                         << ".bmp" << true;
    QTest::newRow("upper-case BMP") << "C:\\Pics\\tile.BMP"
                                    << ".BMP" << false;
    QTest::newRow("mixed-case Bmp") << "/pics/tile.Bmp"
                                    << ".Bmp" << false;
    QTest::newRow("jpg") << "/pics/photo.jpg"
                         << ".jpg" << false;
    QTest::newRow("last dot counts") << "/pics/photo.jpg.bmp"
                                     << ".bmp" << true;
    QTest::newRow("no extension") << "/pics/photo"
                                  << "" << false;
    QTest::newRow("dot in a folder name, backslash") << "C:\\My.Pics\\photo"
                                                     << "" << false;
    QTest::newRow("dot in a folder name, slash") << "/my.pics/photo"
                                                 << "" << false;
    QTest::newRow("dot before a colon") << "a.bmp:stream"
                                        << "" << false;
    QTest::newRow("name is only the extension") << "/pics/.bmp"
                                                << ".bmp" << true;
    QTest::newRow("trailing dot") << "/pics/photo."
                                  << "." << false;
    QTest::newRow("empty") << ""
                           << "" << false;
    // The rule works on the UTF-8 bytes of the path: letters beyond ASCII stay whole.
    QTest::newRow("non-ASCII extension") << QString::fromUtf8("/bilder/föto.jpég") << QString::fromUtf8(".jpég")
                                         << false;
    QTest::newRow("non-ASCII folder with a dot") << QString::fromUtf8("C:\\Bilder.ä\\föto") << "" << false;
}

void TestJpegConvert::extensionRule() {
    QFETCH(QString, path);
    QFETCH(QString, extension);
    QFETCH(bool, bitmap);
    QCOMPARE(pictureExtension(path), extension);
    QCOMPARE(isBitmapPath(path), bitmap);
}

// Every file of the shared corpus that djpeg decodes converts to a bitmap of
// its size: grey pictures to 8-bit grey, colour pictures exactly as the
// reference decode, ink pictures to 24 bits.
void TestJpegConvert::corpusConverts_data() {
    QTest::addColumn<QString>("file");
    QTest::addColumn<QSize>("size");
    QTest::addColumn<BmpCheck>("check");
    const BmpCheck ink = [](const BmpFile& bmp, const QString&) { QCOMPARE(bmp.bits, 24); };
    for (const CorpusRow& r : corpusRows(false)) {
        const BmpCheck check = r.components == 1   ? BmpCheck(compareGreyWithReference)
                               : r.components == 3 ? BmpCheck(compareWithReference)
                                                   : ink;
        QTest::newRow(r.file.isEmpty() ? "corpus absent" : qPrintable(r.file))
            << r.file << QSize(r.width, r.height) << check;
    }
}

void TestJpegConvert::corpusConverts() {
    QFETCH(QString, file);
    QFETCH(QSize, size);
    QFETCH(BmpCheck, check);
    if (file.isEmpty()) QSKIP(qPrintable(kNoCorpus));
    QTemporaryDir dir;
    const QString source = QStringLiteral(VARNEL_SHARED_DIR "/testdata/jpeg/") + file;
    const QString target = dir.filePath(QStringLiteral("ImgFromJpg.bmp"));
    const BmpFile bmp = converted(source, target);
    QVERIFY2(bmp.error.isEmpty(), qPrintable(bmp.error));
    QCOMPARE(leftovers(dir.path()), QStringList{QStringLiteral("ImgFromJpg.bmp")});
    QCOMPARE(QSize(bmp.width, bmp.height), size);
    check(bmp, source);
}

// Every file djpeg gives up on fails with the number of the decoder's own
// error message, the one djpeg printed last, and leaves nothing behind.
void TestJpegConvert::corpusRefused_data() {
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("error");
    for (const CorpusRow& r : corpusRows(true)) {
        const int code = messageCodeFor(r.messages);
        QTest::newRow(r.file.isEmpty() ? "corpus absent" : qPrintable(r.file))
            << r.file << (code > 0 ? jpegError(code) : "no decoder message matches " + r.messages);
    }
}

void TestJpegConvert::corpusRefused() {
    QFETCH(QString, file);
    QFETCH(QString, error);
    if (file.isEmpty()) QSKIP(qPrintable(kNoCorpus));
    QTemporaryDir dir;
    const QString source = QStringLiteral(VARNEL_SHARED_DIR "/testdata/jpeg/") + file;
    QCOMPARE(convertError(source, dir.filePath(QStringLiteral("ImgFromJpg.bmp"))), error);
    QVERIFY(leftovers(dir.path()).isEmpty());
}

// The corpus holds one frame both as a colour and as an Adobe CMYK file: read
// the right way round the two look alike; read as plain ink, one is the
// other's negative.
void TestJpegConvert::cmykCorpusLooksLikeTheColourOriginal() {
    const QString base = QStringLiteral(VARNEL_SHARED_DIR "/testdata/jpeg/go_video-001");
    if (!QFile::exists(base + ".cmyk.jpeg")) QSKIP(qPrintable(kNoCorpus));
    QTemporaryDir dir;
    QCOMPARE(convertError(base + ".cmyk.jpeg", dir.filePath("cmyk.bmp")), QString());
    const BmpFile cmyk = readBmp(dir.filePath("cmyk.bmp"));
    const Decoded colour = referenceDecode(base + ".jpeg");
    QCOMPARE(cmyk.width, colour.width);
    QCOMPARE(cmyk.height, colour.height);
    double sum = 0;
    for (int y = 0; y < colour.height; ++y)
        for (int x = 0; x < colour.width; ++x) {
            int rgb[3];
            cmyk.rgb(x, y, rgb[0], rgb[1], rgb[2]);
            for (int i = 0; i < 3; ++i) sum += std::abs(rgb[i] - colour.at(x, y)[i]);
        }
    QVERIFY2(sum / (3.0 * colour.width * colour.height) < 50,
             "the CMYK picture does not look like its colour original");
}

// Fixtures made here: colour pictures compare exactly with the reference
// decode; ink pictures give the colours of their blocks.
void TestJpegConvert::fixtures_data() {
    QTest::addColumn<JpegRecipe>("recipe");
    QTest::addColumn<PixelFn>("pixel");
    QTest::addColumn<BmpCheck>("check");
    const QSize s420(2, 2), s422(2, 1), s444(1, 1), s411(4, 1), s440(1, 2);
    const BmpCheck exact = [](const BmpFile& bmp, const QString& jpg) {
        QCOMPARE(bmp.bits, 24);
        compareWithReference(bmp, jpg);
    };
    const PixelFn colour = colourPixel;
    QTest::newRow("colour 4:2:0, odd size (row padding)") << colourRecipe(37, 23, JCS_YCbCr, s420) << colour << exact;
    QTest::newRow("colour stored as RGB") << colourRecipe(20, 9, JCS_RGB, s444) << colour << exact;
    QTest::newRow("colour, several write batches") << colourRecipe(3001, 50, JCS_YCbCr, s420) << colour << exact;
    QTest::newRow("one pixel") << colourRecipe(1, 1, JCS_YCbCr, s420) << colour << exact;
    // Large pictures are decoded in two parts at once; the seam must not show.
    QTest::newRow("large 4:2:0, odd height") << colourRecipe(1100, 1001, JCS_YCbCr, s420) << colour << exact;
    QTest::newRow("large 4:2:2") << colourRecipe(1030, 1030, JCS_YCbCr, s422) << colour << exact;
    QTest::newRow("large 4:4:4") << colourRecipe(1024, 1027, JCS_YCbCr, s444) << colour << exact;
    QTest::newRow("large 4:1:1") << colourRecipe(1031, 1024, JCS_YCbCr, s411) << colour << exact;
    QTest::newRow("large 4:4:0") << colourRecipe(1025, 1100, JCS_YCbCr, s440) << colour << exact;
    QTest::newRow("large with restarts") << colourRecipe(1050, 1050, JCS_YCbCr, s420, 3) << colour << exact;
    JpegRecipe grey;
    grey.width = 41, grey.height = 30, grey.components = 1, grey.input = JCS_GRAYSCALE;
    QTest::newRow("grey") << grey << PixelFn(greyPixel) << BmpCheck(compareGreyWithReference);
    QTest::newRow("CMYK, Adobe (inverted)") << inkRecipe(JCS_CMYK, true) << inkBlocks(true) << BmpCheck(checkInkBlocks);
    QTest::newRow("YCCK, Adobe (inverted)") << inkRecipe(JCS_YCCK, true) << inkBlocks(true) << BmpCheck(checkInkBlocks);
    QTest::newRow("CMYK without Adobe marker (plain ink)")
        << inkRecipe(JCS_CMYK, false) << inkBlocks(false) << BmpCheck(checkInkBlocks);
}

void TestJpegConvert::fixtures() {
    QFETCH(JpegRecipe, recipe);
    QFETCH(PixelFn, pixel);
    QFETCH(BmpCheck, check);
    QTemporaryDir dir;
    const QString jpg = dir.filePath("in.jpg"), bmpPath = dir.filePath("out.bmp");
    QVERIFY(writeJpeg(jpg, recipe, pixel));
    const BmpFile bmp = converted(jpg, bmpPath);
    QVERIFY2(bmp.error.isEmpty(), qPrintable(bmp.error));
    check(bmp, jpg);
}

// Pictures within the pixel budget convert, however large; a header claiming
// more is refused before anything is decoded or written, and gets no preview.
void TestJpegConvert::pixelBudget_data() {
    QTest::addColumn<MakePicture>("picture");
    QTest::addColumn<QSize>("size");
    QTest::addColumn<QString>("error");
    QTest::newRow("a 36-megapixel photograph") << MakePicture([](const QString& jpg) {
        return writeJpeg(jpg, colourRecipe(7360, 4912, JCS_YCbCr, QSize(2, 2)), colourPixel);
    }) << QSize(7360, 4912) << QString();
    QTest::newRow("a 312-byte header claiming 20000 x 20000")
        << MakePicture([](const QString& jpg) { return support::writeFile(jpg, jpegHeaderClaiming(20000, 20000)); })
        << QSize(20000, 20000) << "Not enough memory for a bitmap of 20000 x 20000 pixels";
    // The decoder keeps all the coefficients of a progressive picture: four
    // full-size components take 8 bytes a pixel, 1 GiB here.
    QTest::newRow("a progressive CMYK picture of exactly the budget, 4:4:4")
        << MakePicture([](const QString& jpg) { return support::writeFile(jpg, scanBomb(16384, 8192, 4, 2)); })
        << QSize(16384, 8192) << QString();
}

void TestJpegConvert::pixelBudget() {
    QFETCH(MakePicture, picture);
    QFETCH(QSize, size);
    QFETCH(QString, error);
    QTemporaryDir dir;
    const QString jpg = dir.filePath("in.jpg"), bmpPath = dir.filePath("ImgFromJpg.bmp");
    QVERIFY(picture(jpg));
    QCOMPARE(convertError(jpg, bmpPath), error);
    QCOMPARE(jpegSize(jpg), size);
    QCOMPARE(loadJpegPreview(jpg, QSize(160, 160)).isNull(), !error.isEmpty());
    if (!error.isEmpty()) {
        QCOMPARE(leftovers(dir.path()), QStringList{"in.jpg"});
        return;
    }
    const BmpFile bmp = readBmp(bmpPath);
    QVERIFY2(bmp.error.isEmpty(), qPrintable(bmp.error));
    QCOMPARE(QSize(bmp.width, bmp.height), size);
}

// A file cut short converts: the decoder fills the missing rows and finishes,
// exactly as a plain decode does, whichever part of the picture is missing.
// A picture whose structure rather than its size would cost minutes (every scan
// walks every block; every damaged part is stepped over) is refused at the
// limit, in the conversion and the preview alike, the earlier file kept.
void TestJpegConvert::decodingLimits_data() {
    QTest::addColumn<QByteArray>("jpeg");
    QTest::addColumn<QString>("error");
    QTest::newRow("100 scans") << scanBomb(64, 48, 1, 99) << QString();
    QTest::newRow("101 scans") << scanBomb(64, 48, 1, 100) << QString::fromStdString(jpeg::tooManyScans());
    QTest::newRow("scan bomb: 10000 x 10000 grey, 3000 empty scans in 30 KB")
        << scanBomb(10000, 10000, 1, 3000) << QString::fromStdString(jpeg::tooManyScans());
    QTest::newRow("scan bomb in colour, 5000 x 5000")
        << scanBomb(5000, 5000, 3, 3000) << QString::fromStdString(jpeg::tooManyScans());
    QTest::newRow("some damaged parts") << restartStorm(20000) << QString();
    QTest::newRow("damage beyond the limit") << restartStorm(120000) << QString::fromStdString(jpeg::tooManyWarnings());
}

void TestJpegConvert::decodingLimits() {
    QFETCH(QByteArray, jpeg);
    QFETCH(QString, error);
    QTemporaryDir dir;
    const QString jpg = dir.filePath("in.jpg"), bmpPath = dir.filePath("ImgFromJpg.bmp");
    QVERIFY(writeFile(jpg, jpeg));
    QVERIFY(writeFile(bmpPath, "earlier"));
    QCOMPARE(convertError(jpg, bmpPath), error);
    if (!error.isEmpty()) QCOMPARE(readFile(bmpPath), QByteArray("earlier"));
    QCOMPARE(loadJpegPreview(jpg, QSize(160, 160)).isNull(), !error.isEmpty());
}

void TestJpegConvert::truncatedPictureIsPadded_data() {
    QTest::addColumn<QSize>("size");
    QTest::addColumn<double>("kept");  // share of the file kept
    QTest::newRow("small, half") << QSize(64, 48) << 0.5;
    QTest::newRow("large, cut in its top part") << QSize(1100, 1001) << 0.3;
    QTest::newRow("large, cut in its bottom part") << QSize(1100, 1001) << 0.9;
}

void TestJpegConvert::truncatedPictureIsPadded() {
    QFETCH(QSize, size);
    QFETCH(double, kept);
    QTemporaryDir dir;
    const QString jpg = dir.filePath("in.jpg"), bmpPath = dir.filePath("out.bmp");
    JpegRecipe recipe;
    recipe.width = size.width(), recipe.height = size.height();
    QVERIFY(writeJpeg(jpg, recipe, colourPixel));
    const QByteArray bytes = readFile(jpg);
    QVERIFY(writeFile(jpg, bytes.left(static_cast<qsizetype>(bytes.size() * kept))));
    const BmpFile bmp = converted(jpg, bmpPath);
    QVERIFY2(bmp.error.isEmpty(), qPrintable(bmp.error));
    compareWithReference(bmp, jpg);
}

// On a screen of 256 colours every picture becomes 8-bit through the decoder's
// own colour reduction.
void TestJpegConvert::reduceTo256Colors_data() {
    QTest::addColumn<JpegRecipe>("recipe");
    QTest::addColumn<PixelFn>("pixel");     // the samples written: the colours of smoothPixel
    QTest::addColumn<double>("tolerance");  // mean difference per sample
    JpegRecipe colour;
    colour.width = 64, colour.height = 48;
    QTest::newRow("colour") << colour << PixelFn(smoothPixel) << 8.0;
    JpegRecipe ink = colour;
    ink.components = 4, ink.input = JCS_CMYK;
    // Stored (inverted) ink: red, green and blue under no black. Reduced in ink
    // space with a fixed palette: coarse, but the right way round.
    QTest::newRow("CMYK, Adobe") << ink << PixelFn([](int x, int y, JSAMPLE* p) {
        smoothPixel(x, y, p);
        p[3] = 255;
    }) << 32.0;
}

void TestJpegConvert::reduceTo256Colors() {
    QFETCH(JpegRecipe, recipe);
    QFETCH(PixelFn, pixel);
    QFETCH(double, tolerance);
    QTemporaryDir dir;
    const QString jpg = dir.filePath("in.jpg"), bmpPath = dir.filePath("out.bmp");
    QVERIFY(writeJpeg(jpg, recipe, pixel));
    const BmpFile bmp = converted(jpg, bmpPath, true);
    QVERIFY2(bmp.error.isEmpty(), qPrintable(bmp.error));
    QCOMPARE(bmp.bits, 8);
    QVERIFY(bmp.palette.size() <= 236);
    double sum = 0;
    for (int y = 0; y < recipe.height; ++y)
        for (int x = 0; x < recipe.width; ++x) {
            int rgb[3];
            JSAMPLE expected[3];
            bmp.rgb(x, y, rgb[0], rgb[1], rgb[2]);
            smoothPixel(x, y, expected);
            for (int i = 0; i < 3; ++i) sum += std::abs(rgb[i] - expected[i]);
        }
    const double mean = sum / (3.0 * recipe.width * recipe.height);
    QVERIFY2(mean < tolerance, qPrintable(QStringLiteral("reduced colours far from the picture: %1").arg(mean)));
}

void TestJpegConvert::inputErrors_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<MakePicture>("make");
    QTest::addColumn<QString>("error");  // %1: the path
    const MakePicture nothing = [](const QString&) { return true; };
    const MakePicture aFolder = [](const QString& path) { return QDir().mkdir(path); };
    const auto bytes = [](const QByteArray& content) {
        return MakePicture([content](const QString& path) { return writeFile(path, content); });
    };
    QTest::newRow("missing file") << "gone.jpg" << nothing << "Cannot open file %1";
    QTest::newRow("a folder") << "folder.jpg" << aFolder << "Cannot open file %1";
    QTest::newRow("text file") << "notes.jpg" << bytes("hello, world\n") << jpegError(JERR_NO_SOI);
    QTest::newRow("bitmap with an upper-case extension")
        << "tile.BMP" << bytes(QByteArray("BM") + QByteArray(60, '\0')) << jpegError(JERR_NO_SOI);
    QTest::newRow("empty file") << "empty.jpg" << bytes({}) << jpegError(JERR_INPUT_EMPTY);
    QTest::newRow("SOI only") << "soi.jpg" << bytes(QByteArray("\xFF\xD8", 2)) << jpegError(JERR_NO_IMAGE);
}

void TestJpegConvert::inputErrors() {
    QFETCH(QString, name);
    QFETCH(MakePicture, make);
    QFETCH(QString, error);
    QTemporaryDir dir;
    const QString path = dir.filePath(name);
    QVERIFY(make(path));
    QCOMPARE(convertError(path, dir.filePath("out.bmp")),
             error.contains(QLatin1String("%1")) ? error.arg(path) : error);
    QVERIFY(!QFile::exists(dir.filePath("out.bmp")));
}

// A failing conversion reports the target's path and leaves whatever was there
// untouched, with no temporary file left behind. A decoder error comes first.
void TestJpegConvert::targetErrors_data() {
    QTest::addColumn<MakeTarget>("target");
    QTest::addColumn<MakePicture>("picture");
    QTest::addColumn<QString>("error");  // %1: the target
    const MakeTarget inMissingFolder = [](const QString& dir) { return dir + "/missing/ImgFromJpg.bmp"; };
    const MakeTarget aFolder = [](const QString& dir) {
        QDir(dir).mkdir("ImgFromJpg.bmp");
        return dir + "/ImgFromJpg.bmp";
    };
    const MakeTarget aGoodBitmap = [](const QString& dir) {
        support::writeFile(dir + "/ImgFromJpg.bmp", kGoodBitmap);
        return dir + "/ImgFromJpg.bmp";
    };
    const QString cannotCreate = "Cannot create file %1";
    QTest::newRow("folder missing") << inMissingFolder << MakePicture(goodPicture) << cannotCreate;
    QTest::newRow("target is a folder") << aFolder << MakePicture(goodPicture) << cannotCreate;
    QTest::newRow("read-only bitmap") << MakeTarget([=](const QString& dir) {
        const QString out = aGoodBitmap(dir);
        QFile::setPermissions(out, QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther);
        return out;
    }) << MakePicture(goodPicture) << cannotCreate;
#ifndef _WIN32
    // The administrator writes into any folder. (Windows keeps who may write a
    // folder in access lists; its read-only mark on a folder stops nobody.)
    if (geteuid() != 0)
        QTest::newRow("read-only folder") << MakeTarget([=](const QString& dir) {
            const QString out = aGoodBitmap(dir);
            QFile::setPermissions(dir, QFile::ReadOwner | QFile::ExeOwner);
            return out;
        }) << MakePicture(goodPicture) << cannotCreate;
#endif
    QTest::newRow("decoder error before write error")
        << inMissingFolder << MakePicture([](const QString& jpg) { return support::writeFile(jpg, "not a picture"); })
        << jpegError(JERR_NO_SOI);
    QTest::newRow("good bitmap kept when decoding fails midway")
        << aGoodBitmap << MakePicture(failsMidway) << jpegError(JERR_SOF_DUPLICATE);
    QTest::newRow("bitmap a link names kept when decoding fails midway") << MakeTarget([=](const QString& dir) {
        aGoodBitmap(dir);
        QFile::link(dir + "/ImgFromJpg.bmp", dir + "/link.bmp");
        return dir + "/link.bmp";
    }) << MakePicture(failsMidway) << jpegError(JERR_SOF_DUPLICATE);
}

void TestJpegConvert::targetErrors() {
    QFETCH(MakeTarget, target);
    QFETCH(MakePicture, picture);
    QFETCH(QString, error);
    QTemporaryDir dir;
    const QString jpg = dir.filePath("in.jpg");
    QVERIFY(picture(jpg));
    const QString out = target(dir.path());
    const QStringList before = leftovers(dir.path());
    const QString what = targetState(out);
    const QString got = convertError(jpg, out);
    QFile::setPermissions(dir.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    QCOMPARE(got, error.contains(QLatin1String("%1")) ? error.arg(out) : error);
    QCOMPARE(leftovers(dir.path()), before);
    QCOMPARE(targetState(out), what);
}

void TestJpegConvert::overwritesAnEarlierBitmap() {
    QTemporaryDir dir;
    const QString a = dir.filePath("a.jpg"), b = dir.filePath("b.jpg"), out = dir.filePath("ImgFromJpg.bmp");
    JpegRecipe recipe;
    recipe.width = 30, recipe.height = 20;
    QVERIFY(writeJpeg(a, recipe, colourPixel));
    recipe.width = 12, recipe.height = 40;
    QVERIFY(
        writeJpeg(b, recipe, [](int x, int y, JSAMPLE* p) { p[0] = p[1] = p[2] = static_cast<JSAMPLE>(x * 20 + y); }));
    QCOMPARE(convertError(a, out), QString());
    const BmpFile bmp = converted(b, out);
    QVERIFY2(bmp.error.isEmpty(), qPrintable(bmp.error));
    compareWithReference(bmp, b);
    QCOMPARE(leftovers(dir.path()).size(), 3);
}

void TestJpegConvert::preview_data() {
    QTest::addColumn<QSize>("picture");
    QTest::addColumn<QSize>("box");
    QTest::addColumn<QSize>("expected");
    QTest::newRow("landscape into a square") << QSize(400, 300) << QSize(100, 100) << QSize(100, 75);
    QTest::newRow("portrait into a wide box") << QSize(120, 480) << QSize(200, 120) << QSize(30, 120);
    QTest::newRow("not enlarged") << QSize(40, 30) << QSize(200, 200) << QSize(40, 30);
    QTest::newRow("no scaling step fits exactly") << QSize(1000, 10) << QSize(333, 333) << QSize(333, 3);
    QTest::newRow("empty box") << QSize(40, 30) << QSize(0, 50) << QSize(0, 0);
}

void TestJpegConvert::preview() {
    QFETCH(QSize, picture);
    QFETCH(QSize, box);
    QFETCH(QSize, expected);
    QTemporaryDir dir;
    const QString jpg = dir.filePath("in.jpg");
    JpegRecipe recipe;
    recipe.width = picture.width(), recipe.height = picture.height();
    QVERIFY(writeJpeg(jpg, recipe, [](int, int, JSAMPLE* p) { p[0] = 200, p[1] = 40, p[2] = 90; }));
    QCOMPARE(jpegSize(jpg), picture);
    const QImage img = loadJpegPreview(jpg, box);
    QCOMPARE(img.size(), expected);
    if (!img.isNull()) {
        const QColor c = img.pixelColor(img.width() / 2, img.height() / 2);
        QVERIFY(std::abs(c.red() - 200) <= 6 && std::abs(c.green() - 40) <= 6 && std::abs(c.blue() - 90) <= 6);
    }
}

// A file that cannot be read as a JPEG picture has no size and no preview.
void TestJpegConvert::previewOfUnreadableFile_data() {
    QTest::addColumn<MakePicture>("make");
    QTest::newRow("missing") << MakePicture([](const QString&) { return true; });
    QTest::newRow("not a picture") << MakePicture([](const QString& jpg) { return writeFile(jpg, "not a picture"); });
}

void TestJpegConvert::previewOfUnreadableFile() {
    QFETCH(MakePicture, make);
    QTemporaryDir dir;
    const QString jpg = dir.filePath("in.jpg");
    QVERIFY(make(jpg));
    QVERIFY(loadJpegPreview(jpg, QSize(50, 50)).isNull());
    QVERIFY(!jpegSize(jpg).isValid());
}

void TestJpegConvert::previewOfInkPicture() {
    QTemporaryDir dir;
    const QString jpg = dir.filePath("ink.jpg");
    JpegRecipe recipe;
    recipe.width = 64, recipe.height = 64, recipe.components = 4, recipe.input = JCS_CMYK;
    // Adobe-inverted ink for pure red.
    QVERIFY(writeJpeg(jpg, recipe, [](int, int, JSAMPLE* p) { p[0] = 255, p[1] = 0, p[2] = 0, p[3] = 255; }));
    const QImage img = loadJpegPreview(jpg, QSize(16, 16));
    QCOMPARE(img.size(), QSize(16, 16));
    const QColor c = img.pixelColor(8, 8);
    QVERIFY2(c.red() >= 245 && c.green() <= 10 && c.blue() <= 10, qPrintable(c.name()));
}

QTEST_GUILESS_MAIN(TestJpegConvert)
#include "test_jpeg_convert.moc"
