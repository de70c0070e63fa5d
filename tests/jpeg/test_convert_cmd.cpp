// `varnel-fx convert IN OUT`, run as a user runs it: a ".bmp" is copied as it
// is, anything else goes through the JPEG conversion; errors are one line on
// standard error with a non-zero exit status.
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <jerror.h>

#include "tests/jpeg/jpeg_fixtures.h"
#include "tests/support/files.h"
#include "tests/support/program_run.h"

using namespace fixtures;

namespace {

using Result = support::ProgramRun;
using support::readFile;

// Standard error without its line end.
Result runFx(const QStringList& args) {
    Result r = support::runProgram(QStringLiteral(VARNEL_FX_PATH), args);
    r.err = r.err.trimmed();
    return r;
}

}  // namespace

class TestConvertCmd : public QObject {
    Q_OBJECT

private slots:
    void convert_data();
    void convert();
    void usage();
};

void TestConvertCmd::convert_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("content");  // 0 a JPEG picture, 1 arbitrary bytes, 2 none
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("outcome");  // "copy", "bitmap" or the error text (%1: IN)
    QTest::newRow(".bmp copied as it is, not decoded") << "in.bmp" << 1 << 0 << "copy";
    QTest::newRow(".jpg converted") << "in.jpg" << 0 << 0 << "bitmap";
    QTest::newRow("no extension converted") << "picture" << 0 << 0 << "bitmap";
    QTest::newRow(".BMP goes through the decoder") << "in.BMP" << 1 << 1
                                                   << QStringLiteral("JPEG error #%1").arg(JERR_NO_SOI);
    QTest::newRow("missing JPEG") << "gone.jpg" << 2 << 1 << "Cannot open file %1";
    QTest::newRow("missing bitmap") << "gone.bmp" << 2 << 1 << "Cannot open file %1";
}

void TestConvertCmd::convert() {
    QFETCH(QString, name);
    QFETCH(int, content);
    QFETCH(int, exitCode);
    QFETCH(QString, outcome);
    QTemporaryDir dir;
    const QString in = dir.filePath(name), out = dir.filePath("out.bmp");
    const QByteArray bytes("BM but not really a bitmap");
    if (content == 0) {
        JpegRecipe recipe;
        recipe.width = 21, recipe.height = 13;
        QVERIFY(writeJpeg(in, recipe, colourPixel));
    } else if (content == 1) {
        QFile f(in);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
    const Result r = runFx({QStringLiteral("convert"), in, out});
    QCOMPARE(r.exitCode, exitCode);
    if (outcome == QLatin1String("copy")) {
        QCOMPARE(readFile(out), bytes);
    } else if (outcome == QLatin1String("bitmap")) {
        const BmpFile bmp = readBmp(out);
        QVERIFY2(bmp.error.isEmpty(), qPrintable(bmp.error));
        QCOMPARE(bmp.width, 21);
        QCOMPARE(bmp.height, 13);
        QCOMPARE(bmp.bits, 24);
    } else {
        QCOMPARE(r.err, QStringLiteral("varnel-fx convert: ") + (outcome.contains(QLatin1Char('%')) ? outcome.arg(in) : outcome));
        QVERIFY(!QFile::exists(out));
    }
}

void TestConvertCmd::usage() {
    const Result r = runFx({QStringLiteral("convert"), QStringLiteral("only-one")});
    QCOMPARE(r.exitCode, 2);
    QVERIFY2(r.err.contains(QLatin1String("usage: varnel-fx convert IN OUT")), qPrintable(r.err));
}

QTEST_GUILESS_MAIN(TestConvertCmd)
#include "test_convert_cmd.moc"
