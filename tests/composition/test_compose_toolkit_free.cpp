// varnel-fx composes plain 24-bit bitmaps itself: every mode must give the same
// file bytes, messages and exit status as the Qt program varnel-fx-qt.
// varnel-fx runs from a folder of its own, without varnel-fx-qt beside it, so a
// case it wrongly handed over would fail instead of passing by the hand-over.
#include <QtTest>

#include <QFile>
#include <QTemporaryDir>

#include "graphics/bitmap.h"
#include "tests/support/bitmap_checks.h"
#include "tests/support/files.h"
#include "tests/support/hand_bmp.h"
#include "tests/support/program_run.h"

using namespace varnel;

namespace {

using support::makePicture;

// What one run leaves behind. The flag is kept apart from the bytes because a missing file and an
// empty one both give an empty file member.
struct Outcome {
    support::ProgramRun run;
    QByteArray file;
    bool fileExists = false;
};

}  // namespace

// Each row's options go to both programs through run(), and the two outcomes are compared field by
// field; the Qt program's result is the expected value, so no row states one. initTestCase must
// come first, as it makes the fixtures that "@" refers to and the lone copy of varnel-fx.
class TestComposeToolkitFree : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void sameAsTheQtProgram_data();
    void sameAsTheQtProgram();

private:
    Outcome run(const QString& program, QStringList args);
    QTemporaryDir dir_;
    QString loneFx_;
};

void TestComposeToolkitFree::initTestCase() {
    QVERIFY(dir_.isValid());
    QVERIFY(QDir(dir_.path()).mkdir("alone"));
    // Keeping the program's own file name also keeps any ending the system needs to run it, such
    // as .exe.
    loneFx_ = dir_.filePath("alone/" + QFileInfo(QStringLiteral(VARNEL_FX)).fileName());
    QVERIFY(QFile::copy(QStringLiteral(VARNEL_FX), loneFx_));
    // Adds the owner's execute right to whatever the copy has, since the copy is run as a program.
    QVERIFY(QFile::setPermissions(loneFx_, QFile::permissions(loneFx_) | QFileDevice::ExeOwner));
    // Rows of 40 pixels take 120 bytes, a multiple of four, so they need no padding. The 41 pixels
    // of the next picture take 123 bytes and are padded to 124.
    makePicture(40, 20).saveToFile(dir_.filePath("picture.bmp"));
    makePicture(41, 21).saveToFile(dir_.filePath("odd.bmp"));  // rows with padding
    support::HandBmp topDown(37, 9, 24, true);                 // rows stored top row first
    // Byte i of row y is 7 * i + 31 * y, cut to eight bits: row 0 starts with 0, row 1 with 31. As
    // the rows differ, reading them in the wrong order shows.
    for (int y = 0; y < 9; ++y)
        for (int i = 0; i < 37 * 3; ++i) topDown.row(y)[i] = static_cast<char>(7 * i + 31 * y);
    QVERIFY(support::writeFile(dir_.filePath("topdown.bmp"), topDown.bytes()));
    makePicture(40, 20, PixelFormat::Bit8).saveToFile(dir_.filePath("picture8.bmp"));
    Bitmap tile(5, 3, PixelFormat::Bit24);
    tile.canvas().setBrushColor(rgbColor(10, 20, 30));
    tile.canvas().fillRect({0, 0, 2, 3});
    tile.canvas().setBrushColor(rgbColor(200, 100, 50));
    tile.canvas().fillRect({2, 1, 5, 2});
    tile.saveToFile(dir_.filePath("tile.bmp"));
}

// Both programs write to the same path, so messages that name a file can be compared word for
// word. That is why the file is read into the Outcome at once: the next call deletes it. args is a
// copy, so replacing "@" leaves the caller's list as it was.
Outcome TestComposeToolkitFree::run(const QString& program, QStringList args) {
    for (QString& a : args) a.replace("@", dir_.path() + "/");
    const QString out = dir_.filePath("out.bmp");
    QFile::remove(out);
    Outcome o;
    o.run = support::runProgram(program, QStringList{"compose"} + args + QStringList{out}, 30000);
    QFile f(out);
    o.fileExists = f.exists();
    // If the file cannot be opened the bytes stay empty, and fileExists tells whether there was
    // one.
    if (f.open(QIODevice::ReadOnly)) o.file = f.readAll();
    return o;
}

void TestComposeToolkitFree::sameAsTheQtProgram_data() {
    QTest::addColumn<QStringList>("args");  // "@" stands for the fixtures' folder
    QTest::addColumn<bool>("handedOver");   // varnel-fx leaves this case to varnel-fx-qt

    const QStringList colours{"--color1", "#123456", "--color2", "#ABCDEF"};
    const QStringList picture{"--picture", "@picture.bmp"};
    // Six rows for each of the eight modes, 48 in all. The mode number is part of the row's name,
    // which keeps the names distinct.
    for (int mode = 0; mode < 8; ++mode) {
        const QString m = QString::number(mode);
        const QStringList base = QStringList{"--mode", m, "--size", "100x30"} + colours;
        QTest::addRow("mode %d, picture, offset", mode) << base + picture + QStringList{"--offset", "5,-3"} << false;
        QTest::addRow("mode %d, odd picture, gradient offset", mode)
            << base + QStringList{"--picture", "@odd.bmp", "--gradient-offset", "17"} << false;
        // Here a picture is given but not drawn; in the next row none is given at all. The two may
        // differ in messages and in exit status.
        QTest::addRow("mode %d, no picture drawn", mode) << base + picture + QStringList{"--no-picture"} << false;
        QTest::addRow("mode %d, no picture at all", mode) << base << false;
        QTest::addRow("mode %d, tile, stretched", mode)
            << base + picture + QStringList{"--tile", "@tile.bmp", "--stretch", "77x45", "--offset", "-7,4"} << false;
        // No --size, so the background takes the 40 x 20 of the picture.
        QTest::addRow("mode %d, size from the picture", mode) << QStringList{"--mode", m} + colours + picture << false;
    }
    QTest::newRow("top-down picture, soft mirror")
        << QStringList{"--mode", "7", "--size", "90x20", "--offset", "3,2", "--picture", "@topdown.bmp"} << false;
    QTest::newRow("top-down picture as tile, stretched")
        << QStringList{"--mode", "3", "--size", "90x20", "--stretch", "20x30", "--tile", "@topdown.bmp"} + picture
        << false;
    QTest::newRow("tiled, no picture") << QStringList{"--mode", "3",         "--size",      "33x50",
                                                      "--tile", "@tile.bmp", "--no-picture"}
                                       << false;
    // Failing runs count as well: the merge value 0, the width 0, the missing files and the bad
    // option must end with the same status and the same text in both programs.
    QTest::newRow("merge 0") << QStringList{"--mode", "5", "--size", "100x30", "--merge", "0"} + picture << false;
    QTest::newRow("merge 3") << QStringList{"--mode", "5", "--size", "100x30", "--merge", "3"} + picture << false;
    // One column wider than the 40 of the picture, which is too little room for this mode.
    QTest::newRow("grad borders, too narrow") << QStringList{"--mode", "4", "--size", "41x30"} + picture << false;
    QTest::newRow("soft mirror, narrower than the picture")
        << QStringList{"--mode", "7", "--size", "30x30"} + picture << false;
    QTest::newRow("mirror, width 0") << QStringList{"--mode", "6", "--size", "0x30"} + picture << false;
    QTest::newRow("limits") << QStringList{"--mode", "2", "--size", "2000x2000", "--gradient-offset", "1500"} + colours
                            << false;
    QTest::newRow("missing picture") << QStringList{"--size", "10x10", "--picture", "@none.bmp"} << false;
    QTest::newRow("missing tile") << QStringList{"--mode", "3", "--size", "10x10", "--tile", "@none.bmp"} + picture
                                  << false;
    QTest::newRow("bad option") << QStringList{"--mode", "9", "--size", "10x10"} << false;
    // The two 8-bit rows are the ones marked as handed over, since varnel-fx composes only 24-bit
    // bitmaps itself.
    QTest::newRow("8-bit picture") << QStringList{"--mode", "1", "--size", "100x30"} + colours +
                                          QStringList{"--picture", "@picture8.bmp"}
                                   << true;
    QTest::newRow("8-bit tile") << QStringList{"--mode", "3", "--size", "100x30", "--tile", "@picture8.bmp"} + picture
                                << true;
}

void TestComposeToolkitFree::sameAsTheQtProgram() {
    QFETCH(QStringList, args);
    QFETCH(bool, handedOver);
    const Outcome qt = run(QStringLiteral(VARNEL_FX_QT), args);
    // Two runs that both ended with a negative code would otherwise compare as equal and pass.
    QVERIFY(qt.run.exitCode >= 0);
    // A row that is handed over needs varnel-fx where it was built, to reach the Qt program; the
    // other rows use the copy that stands alone. Marking a row true by mistake would hide a
    // hand-over, since the results would still agree.
    const Outcome toolkitFree = run(handedOver ? QStringLiteral(VARNEL_FX) : loneFx_, args);
    QCOMPARE(toolkitFree.run.exitCode, qt.run.exitCode);
    QCOMPARE(toolkitFree.run.out, qt.run.out);
    QCOMPARE(toolkitFree.run.err, qt.run.err);
    QCOMPARE(toolkitFree.fileExists, qt.fileExists);
    QVERIFY(toolkitFree.file == qt.file);
}

QTEST_GUILESS_MAIN(TestComposeToolkitFree)
#include "test_compose_toolkit_free.moc"
