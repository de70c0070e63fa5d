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

#include <jerror.h>
#include <jpeglib.h>
#include <unistd.h>

#include "graphics/jpeg_convert.h"
#include "platform/core/error.h"
#include "tests/jpeg/jpeg_fixtures.h"
#include "tests/support/files.h"

using namespace varnel;
using namespace fixtures;

namespace {

QString jpegError(int code) { return QStringLiteral("JPEG error #%1").arg(code); }

// The error text of converting `from` into `to`, empty when it succeeded.
QString convertError(const QString& from, const QString& to, bool reduce = false) {
    try {
        convertJpegToBitmapFile(from, to, reduce);
    } catch (const Error& e) {
        return QString::fromStdString(e.what());
    }
    return QString();
}

using support::readFile;

void writeFile(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    QCOMPARE(f.write(bytes), bytes.size());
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
                                     .arg(x).arg(y).arg(r).arg(g).arg(b).arg(p[0]).arg(p[1]).arg(p[2])));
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

QStringList leftovers(const QString& folder) { return QDir(folder).entryList(QDir::Files | QDir::Hidden); }

}  // namespace

class TestJpegConvert : public QObject {
    Q_OBJECT

private slots:
    // Large pictures below are decoded in two parts whatever the machine's load.
    void initTestCase() { setSplitDecoding(SplitDecoding::Always); }
    void extensionRule_data();
    void extensionRule();
    void corpus_data();
    void corpus();
    void cmykCorpusLooksLikeTheColourOriginal();
    void fixtures_data();
    void fixtures();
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
    void previewOfInkPicture();
};

void TestJpegConvert::extensionRule_data() {
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("extension");
    QTest::addColumn<bool>("bitmap");
    QTest::newRow("bmp") << "C:\\Pics\\tile.bmp" << ".bmp" << true;
    QTest::newRow("upper-case BMP") << "C:\\Pics\\tile.BMP" << ".BMP" << false;
    QTest::newRow("mixed-case Bmp") << "/pics/tile.Bmp" << ".Bmp" << false;
    QTest::newRow("jpg") << "/pics/photo.jpg" << ".jpg" << false;
    QTest::newRow("last dot counts") << "/pics/photo.jpg.bmp" << ".bmp" << true;
    QTest::newRow("no extension") << "/pics/photo" << "" << false;
    QTest::newRow("dot in a folder name, backslash") << "C:\\My.Pics\\photo" << "" << false;
    QTest::newRow("dot in a folder name, slash") << "/my.pics/photo" << "" << false;
    QTest::newRow("dot before a colon") << "a.bmp:stream" << "" << false;
    QTest::newRow("name is only the extension") << "/pics/.bmp" << ".bmp" << true;
    QTest::newRow("trailing dot") << "/pics/photo." << "." << false;
    QTest::newRow("empty") << "" << "" << false;
}

void TestJpegConvert::extensionRule() {
    QFETCH(QString, path);
    QFETCH(QString, extension);
    QFETCH(bool, bitmap);
    QCOMPARE(pictureExtension(path), extension);
    QCOMPARE(isBitmapPath(path), bitmap);
}

// Every file of the shared corpus either converts to a bitmap of its size, or
// fails with the number of the decoder's own error message.
void TestJpegConvert::corpus_data() {
    QTest::addColumn<QString>("file");
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("height");
    QTest::addColumn<int>("components");
    QTest::addColumn<QString>("status");  // ok, warning or error
    QTest::addColumn<QString>("messages");
    QFile manifest(QStringLiteral(VARNEL_SHARED_DIR "/testdata/jpeg/MANIFEST.tsv"));
    if (!manifest.open(QIODevice::ReadOnly | QIODevice::Text)) {
        QTest::newRow("corpus absent") << QString() << 0 << 0 << 0 << QString() << QString();
        return;
    }
    const QStringList header = QString::fromUtf8(manifest.readLine()).trimmed().split(QLatin1Char('\t'));
    const auto col = [&](const char* name) { return header.indexOf(QLatin1String(name)); };
    while (!manifest.atEnd()) {
        const QStringList f = QString::fromUtf8(manifest.readLine()).chopped(1).split(QLatin1Char('\t'));
        if (f.size() != header.size()) continue;
        const QString file = f[col("file")];
        QTest::newRow(qPrintable(file)) << file << f[col("width")].toInt() << f[col("height")].toInt()
                                        << f[col("components")].toInt() << f[col("djpeg_status")]
                                        << f[col("djpeg_messages")];
    }
}

void TestJpegConvert::corpus() {
    QFETCH(QString, file);
    QFETCH(int, width);
    QFETCH(int, height);
    QFETCH(int, components);
    QFETCH(QString, status);
    QFETCH(QString, messages);
    if (file.isEmpty()) QSKIP("the shared JPEG corpus (testdata/jpeg beside the project) is not present");
    QTemporaryDir dir;
    const QString source = QStringLiteral(VARNEL_SHARED_DIR "/testdata/jpeg/") + file;
    const QString target = dir.filePath(QStringLiteral("ImgFromJpg.bmp"));
    const QString error = convertError(source, target);
    if (status == QLatin1String("error")) {
        const int code = messageCodeFor(messages);
        QVERIFY2(code > 0, qPrintable("no decoder message matches " + messages));
        QCOMPARE(error, jpegError(code));
        QVERIFY(leftovers(dir.path()).isEmpty());
        return;
    }
    QCOMPARE(error, QString());
    QCOMPARE(leftovers(dir.path()), QStringList{QStringLiteral("ImgFromJpg.bmp")});
    const BmpFile bmp = readBmp(target);
    QVERIFY2(bmp.error.isEmpty(), qPrintable(bmp.error));
    QCOMPARE(bmp.width, width);
    QCOMPARE(bmp.height, height);
    if (components == 1)
        compareGreyWithReference(bmp, source);
    else if (components == 3)
        compareWithReference(bmp, source);
    else
        QCOMPARE(bmp.bits, 24);
}

// The corpus holds one frame both as a colour and as an Adobe CMYK file: read
// the right way round the two look alike; read as plain ink, one is the
// other's negative.
void TestJpegConvert::cmykCorpusLooksLikeTheColourOriginal() {
    const QString base = QStringLiteral(VARNEL_SHARED_DIR "/testdata/jpeg/go_video-001");
    if (!QFile::exists(base + ".cmyk.jpeg")) QSKIP("the shared JPEG corpus (testdata/jpeg beside the project) is not present");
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
    QVERIFY2(sum / (3.0 * colour.width * colour.height) < 50, "the CMYK picture does not look like its colour original");
}

// Fixtures made here: colour pictures compare exactly with the reference
// decode; ink pictures give the colours of their blocks.
void TestJpegConvert::fixtures_data() {
    QTest::addColumn<int>("kind");  // 0 colour, 1 grey, 2 ink
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("height");
    QTest::addColumn<int>("stored");
    QTest::addColumn<bool>("adobe");
    QTest::addColumn<QSize>("sampling");  // of the first colour component
    QTest::addColumn<int>("restartRows");
    const QSize s420(2, 2), s422(2, 1), s444(1, 1), s411(4, 1), s440(1, 2);
    QTest::newRow("colour 4:2:0, odd size (row padding)") << 0 << 37 << 23 << int(JCS_YCbCr) << false << s420 << 0;
    QTest::newRow("colour stored as RGB") << 0 << 20 << 9 << int(JCS_RGB) << false << s444 << 0;
    QTest::newRow("colour, several write batches") << 0 << 3001 << 50 << int(JCS_YCbCr) << false << s420 << 0;
    QTest::newRow("one pixel") << 0 << 1 << 1 << int(JCS_YCbCr) << false << s420 << 0;
    // Large pictures are decoded in two parts at once; the seam must not show.
    QTest::newRow("large 4:2:0, odd height") << 0 << 1100 << 1001 << int(JCS_YCbCr) << false << s420 << 0;
    QTest::newRow("large 4:2:2") << 0 << 1030 << 1030 << int(JCS_YCbCr) << false << s422 << 0;
    QTest::newRow("large 4:4:4") << 0 << 1024 << 1027 << int(JCS_YCbCr) << false << s444 << 0;
    QTest::newRow("large 4:1:1") << 0 << 1031 << 1024 << int(JCS_YCbCr) << false << s411 << 0;
    QTest::newRow("large 4:4:0") << 0 << 1025 << 1100 << int(JCS_YCbCr) << false << s440 << 0;
    QTest::newRow("large with restarts") << 0 << 1050 << 1050 << int(JCS_YCbCr) << false << s420 << 3;
    QTest::newRow("grey") << 1 << 41 << 30 << int(JCS_GRAYSCALE) << false << s444 << 0;
    QTest::newRow("CMYK, Adobe (inverted)") << 2 << 32 << 16 << int(JCS_CMYK) << true << s444 << 0;
    QTest::newRow("YCCK, Adobe (inverted)") << 2 << 32 << 16 << int(JCS_YCCK) << true << s444 << 0;
    QTest::newRow("CMYK without Adobe marker (plain ink)") << 2 << 32 << 16 << int(JCS_CMYK) << false << s444 << 0;
}

void TestJpegConvert::fixtures() {
    QFETCH(int, kind);
    QFETCH(int, width);
    QFETCH(int, height);
    QFETCH(int, stored);
    QFETCH(bool, adobe);
    QFETCH(QSize, sampling);
    QFETCH(int, restartRows);
    QTemporaryDir dir;
    const QString jpg = dir.filePath("in.jpg"), bmpPath = dir.filePath("out.bmp");
    JpegRecipe recipe;
    recipe.width = width, recipe.height = height, recipe.stored = static_cast<J_COLOR_SPACE>(stored);
    recipe.hSampling = sampling.width(), recipe.vSampling = sampling.height(), recipe.restartRows = restartRows;
    // Ink blocks, 8 pixels wide: red, green, blue, white.
    const int blockRgb[4][3] = {{255, 0, 0}, {0, 255, 0}, {0, 0, 255}, {255, 255, 255}};
    if (kind == 0) {
        QVERIFY(writeJpeg(jpg, recipe, colourPixel));
    } else if (kind == 1) {
        recipe.components = 1, recipe.input = JCS_GRAYSCALE;
        QVERIFY(writeJpeg(jpg, recipe, greyPixel));
    } else {
        recipe.components = 4, recipe.input = JCS_CMYK, recipe.adobeMarker = adobe, recipe.quality = 100;
        QVERIFY(writeJpeg(jpg, recipe, [&](int x, int, JSAMPLE* p) {
            const int* rgb = blockRgb[(x / 8) % 4];
            for (int i = 0; i < 3; ++i) p[i] = static_cast<JSAMPLE>(255 - rgb[i]);  // ink
            p[3] = 0;                                                              // no black
            if (adobe)
                for (int i = 0; i < 4; ++i) p[i] = static_cast<JSAMPLE>(255 - p[i]);  // stored inverted
        }));
    }
    QCOMPARE(convertError(jpg, bmpPath), QString());
    const BmpFile bmp = readBmp(bmpPath);
    QVERIFY2(bmp.error.isEmpty(), qPrintable(bmp.error));
    if (kind == 0) {
        QCOMPARE(bmp.bits, 24);
        compareWithReference(bmp, jpg);
    } else if (kind == 1) {
        compareGreyWithReference(bmp, jpg);
    } else {
        QCOMPARE(bmp.bits, 24);
        for (int x = 4; x < width; x += 8) {
            int rgb[3];
            bmp.rgb(x, height / 2, rgb[0], rgb[1], rgb[2]);
            for (int i = 0; i < 3; ++i)
                QVERIFY2(std::abs(rgb[i] - blockRgb[(x / 8) % 4][i]) <= 8,
                         qPrintable(QStringLiteral("block at x=%1: %2 %3 %4").arg(x).arg(rgb[0]).arg(rgb[1]).arg(rgb[2])));
        }
    }
}

// A file cut short converts: the decoder fills the missing rows and finishes,
// exactly as a plain decode does, whichever part of the picture is missing.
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
    writeFile(jpg, bytes.left(static_cast<qsizetype>(bytes.size() * kept)));
    QCOMPARE(convertError(jpg, bmpPath), QString());
    const BmpFile bmp = readBmp(bmpPath);
    QVERIFY2(bmp.error.isEmpty(), qPrintable(bmp.error));
    compareWithReference(bmp, jpg);
}

// On a screen of 256 colours every picture becomes 8-bit through the decoder's
// own colour reduction.
void TestJpegConvert::reduceTo256Colors_data() {
    QTest::addColumn<bool>("ink");
    QTest::addColumn<double>("tolerance");  // mean difference per sample
    QTest::newRow("colour") << false << 8.0;
    // Reduced in ink space with a fixed palette: coarse, but the right way round.
    QTest::newRow("CMYK, Adobe") << true << 32.0;
}

void TestJpegConvert::reduceTo256Colors() {
    QFETCH(bool, ink);
    QFETCH(double, tolerance);
    QTemporaryDir dir;
    const QString jpg = dir.filePath("in.jpg"), bmpPath = dir.filePath("out.bmp");
    JpegRecipe recipe;
    recipe.width = 64, recipe.height = 48;
    const auto smooth = [](int x, int y, JSAMPLE* p) {
        p[0] = static_cast<JSAMPLE>(x * 4), p[1] = static_cast<JSAMPLE>(y * 5), p[2] = 160;
    };
    if (ink) {
        recipe.components = 4, recipe.input = JCS_CMYK;
        QVERIFY(writeJpeg(jpg, recipe, [&](int x, int y, JSAMPLE* p) {
            smooth(x, y, p);  // stored (inverted) ink: red, green, blue under no black
            p[3] = 255;
        }));
    } else {
        QVERIFY(writeJpeg(jpg, recipe, smooth));
    }
    QCOMPARE(convertError(jpg, bmpPath, true), QString());
    const BmpFile bmp = readBmp(bmpPath);
    QVERIFY2(bmp.error.isEmpty(), qPrintable(bmp.error));
    QCOMPARE(bmp.bits, 8);
    QVERIFY(bmp.palette.size() <= 236);
    double sum = 0;
    for (int y = 0; y < recipe.height; ++y)
        for (int x = 0; x < recipe.width; ++x) {
            int rgb[3];
            JSAMPLE expected[4];
            bmp.rgb(x, y, rgb[0], rgb[1], rgb[2]);
            smooth(x, y, expected);
            for (int i = 0; i < 3; ++i) sum += std::abs(rgb[i] - expected[i]);
        }
    const double mean = sum / (3.0 * recipe.width * recipe.height);
    QVERIFY2(mean < tolerance, qPrintable(QStringLiteral("reduced colours far from the picture: %1").arg(mean)));
}

void TestJpegConvert::inputErrors_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("content");  // "-": no such file; "/": a folder
    QTest::addColumn<QString>("error");       // %1: the path
    QTest::newRow("missing file") << "gone.jpg" << QByteArray("-") << "Cannot open file %1";
    QTest::newRow("a folder") << "folder.jpg" << QByteArray("/") << "Cannot open file %1";
    QTest::newRow("text file") << "notes.jpg" << QByteArray("hello, world\n") << jpegError(JERR_NO_SOI);
    QTest::newRow("bitmap with an upper-case extension") << "tile.BMP" << QByteArray("BM") + QByteArray(60, '\0')
                                                         << jpegError(JERR_NO_SOI);
    QTest::newRow("empty file") << "empty.jpg" << QByteArray() << jpegError(JERR_INPUT_EMPTY);
    QTest::newRow("SOI only") << "soi.jpg" << QByteArray("\xFF\xD8", 2) << jpegError(JERR_NO_IMAGE);
}

void TestJpegConvert::inputErrors() {
    QFETCH(QString, name);
    QFETCH(QByteArray, content);
    QFETCH(QString, error);
    QTemporaryDir dir;
    const QString path = dir.filePath(name);
    if (content == "/")
        QVERIFY(QDir(dir.path()).mkdir(name));
    else if (content != "-")
        writeFile(path, content);
    QCOMPARE(convertError(path, dir.filePath("out.bmp")), error.contains(QLatin1String("%1")) ? error.arg(path) : error);
    QVERIFY(!QFile::exists(dir.filePath("out.bmp")));
}

// A failing conversion reports the target's path and leaves whatever was there
// untouched, with no temporary file left behind. A decoder error comes first.
void TestJpegConvert::targetErrors_data() {
    QTest::addColumn<int>("target");   // 0 folder missing, 1 target is a folder, 2 read-only folder, 3 a good bitmap
    QTest::addColumn<int>("picture");  // 0 good, 1 not a JPEG, 2 fails after its first rows
    QTest::newRow("folder missing") << 0 << 0;
    QTest::newRow("target is a folder") << 1 << 0;
    QTest::newRow("read-only folder") << 2 << 0;
    QTest::newRow("decoder error before write error") << 0 << 1;
    QTest::newRow("good bitmap kept when decoding fails midway") << 3 << 2;
}

void TestJpegConvert::targetErrors() {
    QFETCH(int, target);
    QFETCH(int, picture);
    if (target == 2 && geteuid() == 0) QSKIP("running as root: folder permissions do not stop writing");
    QTemporaryDir dir;
    const QString jpg = dir.filePath("in.jpg");
    JpegRecipe recipe;
    recipe.width = 64, recipe.height = 64;
    if (picture == 2) recipe.width = 1100, recipe.height = 1000;  // decoded in two parts at once
    QVERIFY(writeJpeg(jpg, recipe, colourPixel));
    if (picture == 1) writeFile(jpg, "not a picture");
    if (picture == 2) {
        // Cut the picture inside its data and add a second frame header: the
        // decoder pads the missing rows, then stops at the extra frame.
        QByteArray bytes = readFile(jpg);
        const qsizetype sof = bytes.indexOf(QByteArray("\xFF\xC0", 2));
        const qsizetype sofLength = (static_cast<uchar>(bytes[sof + 2]) << 8 | static_cast<uchar>(bytes[sof + 3])) + 2;
        const QByteArray frame = bytes.mid(sof, sofLength);
        bytes.truncate(bytes.size() - 200);
        writeFile(jpg, bytes + frame + QByteArray("\xFF\xD9", 2));
    }
    QString folder = dir.path();
    QString out = dir.filePath("ImgFromJpg.bmp");
    const QByteArray good = QByteArray("BM") + QByteArray(100, 'x');
    if (target == 0) folder = dir.filePath("missing"), out = folder + "/ImgFromJpg.bmp";
    if (target == 1) QVERIFY(QDir(dir.path()).mkdir("ImgFromJpg.bmp"));
    if (target == 2 || target == 3) writeFile(out, good);
    if (target == 2) QVERIFY(QFile::setPermissions(dir.path(), QFile::ReadOwner | QFile::ExeOwner));

    const QStringList before = leftovers(dir.path());
    const QString error = convertError(jpg, out);
    if (target == 2) QFile::setPermissions(dir.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);

    if (picture == 0) QCOMPARE(error, "Cannot create file " + out);
    if (picture == 1) QCOMPARE(error, jpegError(JERR_NO_SOI));
    if (picture == 2) QCOMPARE(error, jpegError(JERR_SOF_DUPLICATE));
    QCOMPARE(leftovers(dir.path()), before);
    if (target == 1) QVERIFY(QFileInfo(out).isDir());
    if (target >= 2) QCOMPARE(readFile(out), good);
}

void TestJpegConvert::overwritesAnEarlierBitmap() {
    QTemporaryDir dir;
    const QString a = dir.filePath("a.jpg"), b = dir.filePath("b.jpg"), out = dir.filePath("ImgFromJpg.bmp");
    JpegRecipe recipe;
    recipe.width = 30, recipe.height = 20;
    QVERIFY(writeJpeg(a, recipe, colourPixel));
    recipe.width = 12, recipe.height = 40;
    QVERIFY(writeJpeg(b, recipe, [](int x, int y, JSAMPLE* p) { p[0] = p[1] = p[2] = static_cast<JSAMPLE>(x * 20 + y); }));
    QCOMPARE(convertError(a, out), QString());
    QCOMPARE(convertError(b, out), QString());
    const BmpFile bmp = readBmp(out);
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
    QVERIFY(loadJpegPreview(dir.filePath("missing.jpg"), box).isNull());
    QVERIFY(!jpegSize(dir.filePath("missing.jpg")).isValid());
    writeFile(dir.filePath("bad.jpg"), "not a picture");
    QVERIFY(loadJpegPreview(dir.filePath("bad.jpg"), QSize(50, 50)).isNull());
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
