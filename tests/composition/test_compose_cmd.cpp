// varnel-fx compose: its options reach the composition, its file (a bitmap, or
// PNG or JPEG by OUT's name) and messages, which must reach their reader.
#include <QtTest>

#include <QCryptographicHash>
#include <QImageReader>

#include <QTemporaryDir>

#include "composer/composition.h"
#include "tests/support/bitmap_checks.h"
#include "tests/support/files.h"
#include "tests/support/program_run.h"

using namespace varnel;

namespace {

using Run = support::ProgramRun;

// Runs the program named by the VARNEL_FX macro with "compose" put before args. The bytes in input
// go to the program's standard input, which is how a test feeds a picture to "-".
Run runTool(const QStringList& args, const QByteArray& input = {}) {
    return support::runProgram(QStringLiteral(VARNEL_FX), QStringList{"compose"} + args, 30000, input);
}

// compose with a redirection of the shell after it ("> /dev/full" ...).
Run runRedirected(const QStringList& args, const QString& redirection) {
    // With sh -c the first word after the script becomes $0 and the rest "$@", so the program's
    // path and args reach it unsplit and unexpanded, whatever characters they hold. Only
    // redirection is shell text. The exec replaces the shell, so the exit status seen is that of
    // compose itself.
    return support::runProgram("/bin/sh",
                               QStringList{"-c", "exec \"$0\" compose \"$@\" " + redirection, VARNEL_FX} + args, 30000);
}

using support::samePixels;

}  // namespace

// Lets a ComposeInputs travel as a test column, which Qt Test stores by meta type. The macro has
// to stand outside every namespace.
Q_DECLARE_METATYPE(ComposeInputs)

class TestComposeCmd : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void matchesTheComposition_data();
    void matchesTheComposition();
    void everyModeByNumberAndCaption();
    void messagesAndNothingSaved();
    void standardStreams();
    void plantedLinksAreNotFollowed();
    void refusals_data();
    void refusals();
    void commandLine_data();
    void commandLine();
    void imageFormats();
    void unwrittenMessages_data();
    void unwrittenMessages();

private:
    // Shared by nearly all the tests and removed with its contents when the object is destroyed.
    // Since files outlive a test row, tests delete their output before a run that is expected to
    // create it or leave it missing.
    QTemporaryDir dir_;
    QString picturePath_, tilePath_;
};

// Qt Test calls this once before the other slots and runs none of them if it fails, so they can
// rely on both paths and on the two files being there. The picture is 40 x 20; the sizes used in
// later tests are chosen around that.
void TestComposeCmd::initTestCase() {
    QVERIFY(dir_.isValid());
    picturePath_ = dir_.filePath("picture.bmp");
    tilePath_ = dir_.filePath("tile.bmp");
    support::makePicture(40, 20).saveToFile(picturePath_);
    Bitmap tile(5, 3, PixelFormat::Bit24);
    tile.canvas().setBrushColor(rgbColor(10, 20, 30));
    tile.canvas().fillRect({0, 0, 2, 3});
    tile.saveToFile(tilePath_);
}

// Each row pairs a command line with the ComposeInputs it should amount to. The variable in is
// changed from row to row and copied into the table at each <<, so the order of the assignments
// matters: a field set for one row stays set for the next.
void TestComposeCmd::matchesTheComposition_data() {
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<ComposeInputs>("inputs");  // the picture and tile are filled in below
    QTest::addColumn<bool>("tile");
    // The output file's SHA-256, worked out once from a checked run: the
    // composition itself may not drift either.
    QTest::addColumn<QByteArray>("sha256");

    // Fields not set here keep the defaults of ComposeInputs, so a row also checks that the
    // command leaves them alone when their option is absent.
    ComposeInputs in;
    in.havePicture = true;
    in.mode = BackgroundMode::TwoWayGradient;
    in.color1 = rgbColor(0x12, 0x34, 0x56);
    in.color2 = rgbColor(0xAB, 0xCD, 0xEF);
    in.width = 300;
    in.height = 50;
    in.gradientOffset = 60;
    in.offsetH = -5;
    in.offsetV = 7;
    QTest::newRow("two way gradient by name")
        << QStringList{"--mode", "two way gradient", "--color1",          "#123456", "--color2", "#abcdef",
                       "--size", "300x50",           "--gradient-offset", "60",      "--offset", "-5,7"}
        << in << false << QByteArray("eb096213b4459c23d7041ef9a7ce7a28f6387f2267b57c7833b22f0e59765aa8");

    // Odd width and odd offset: each half of the gradient is W / 2 - O / 2 wide.
    in.width = 301;
    // In whole numbers 301 / 2 - 61 / 2 is 150 - 30 = 120 for each half, which leaves 61 columns
    // between them.
    in.gradientOffset = 61;
    QTest::newRow("two way gradient, odd width and offset")
        << QStringList{"--mode", "2",      "--color1",          "#123456", "--color2", "#abcdef",
                       "--size", "301x50", "--gradient-offset", "61",      "--offset", "-5,7"}
        << in << false << QByteArray("483aee5ba9cc18a04e8763e19934ef9eadc8c896e74d04f4578ecea1b8a8cfde");
    // Puts back the even values, as the tiled row below uses the same variable with a width of
    // 300.
    in.width = 300;
    in.gradientOffset = 60;

    in.mode = BackgroundMode::Tiled;
    in.stretch = true;
    in.stretchWidth = 100;
    in.stretchHeight = 15;
    QTest::newRow("tiled, stretched, by number")
        << QStringList{"--mode", "3", "--size", "300x50", "--stretch", "100x15", "--offset", "-5,7"} <<
        [in] {
            // This row passes neither colours nor a gradient offset, so the values left over from
            // the rows above are reset to what the command uses without those options: white and
            // 0. The lambda works on a copy and leaves in as it was.
            ComposeInputs t = in;
            t.gradientOffset = 0;
            t.color1 = t.color2 = colors::white;
            return t;
        }()
        << true << QByteArray("5c05b3e4ea63eb5828eb75721e4fa62a5598cc343195db2737ecd9d2f2e0236e");

    ComposeInputs mirror;
    mirror.havePicture = true;
    mirror.mode = BackgroundMode::FlipHorizontal;
    // The picture is not drawn, yet it is still read: with no --size its 40 x 20 becomes the size
    // of the background.
    mirror.choice = PictureChoice::None;
    // The row writes this colour as 00FF00, so the leading # is optional.
    mirror.color1 = rgbColor(0, 255, 0);
    mirror.width = 40;
    mirror.height = 20;
    QTest::newRow("mirror, no picture, size from the picture")
        << QStringList{"--mode", "Mirror", "--no-picture", "--color1", "00FF00"} << mirror << false
        << QByteArray("db4ef9384f70cfc4eed2f3f817ce4f6b58ab956f13ab6a2de60dc9a5a3c2fa46");

    ComposeInputs clamped;
    clamped.havePicture = true;
    clamped.mode = BackgroundMode::BlendEdges;
    clamped.mergeDivisor = 3;
    // The expected inputs already hold the limited size: 2000 is cut to 1400 for the width and
    // falls back to 512 for the height. The gradient offset stays at its default, so the 1500 on
    // the command line must leave no trace in the pixels.
    clamped.width = 1400;
    clamped.height = 512;
    QTest::newRow("the composer's limits: 2000 x 2000 gives 1400 x 512")
        << QStringList{"--mode", "merge-borders", "--merge", "3", "--size", "2000x2000", "--gradient-offset", "1500"}
        << clamped << false << QByteArray("5ad96374cb20a0bf25e5bbb23deb1519192ef0f2e3bd3382667328dce76aeda4");
}

// Checks the output file in two ways. The pixels must equal what composeBackground gives in this
// process for the same inputs, which shows that the options arrive. The stored hash then catches a
// change in the composition itself, which would alter both sides alike and pass the first check.
void TestComposeCmd::matchesTheComposition() {
    QFETCH(QStringList, args);
    QFETCH(ComposeInputs, inputs);
    QFETCH(bool, tile);
    QFETCH(QByteArray, sha256);
    const QString out = dir_.filePath("out.bmp");
    // Without this, a file left by the previous row could stand in for one that this run failed to
    // write.
    QFile::remove(out);

    QStringList all = args;
    all << "--picture" << picturePath_;
    if (tile) all << "--tile" << tilePath_;
    all << out;
    const Run run = runTool(all);
    QCOMPARE(run.exitCode, 0);
    // None of the rows leads to a message, so standard output must stay empty.
    QCOMPARE(run.out, QString());

    // The pictures are loaded from the same files the command reads, so both sides start from the
    // same pixels.
    inputs.picture.loadFromFile(picturePath_);
    if (tile) inputs.tile.loadFromFile(tilePath_);
    const ComposeResult want = composeBackground(inputs);
    Bitmap got;
    got.loadFromFile(out);
    QVERIFY(samePixels(got, want.background));
    // The hash covers the whole file, headers included, so a change in how bitmaps are saved fails
    // here even when the pixels still match.
    QCOMPARE(QCryptographicHash::hash(support::readFile(out), QCryptographicHash::Sha256).toHex(), sha256);
}

// --mode takes every mode of the table by its number and by its caption, and
// both give the picture the composition paints in that mode.
void TestComposeCmd::everyModeByNumberAndCaption() {
    const QString byNumber = dir_.filePath("by-number.bmp"), byCaption = dir_.filePath("by-caption.bmp");
    // One list serves all the modes: it carries a tile, a merge divisor, two colours and a
    // gradient offset, whether or not the mode at hand uses them. The inputs below must repeat the
    // same values.
    const QStringList settings{"--size",   "90x30",   "--gradient-offset", "45",      "--merge",   "3",
                               "--color1", "#102030", "--color2",          "#F0E0D0", "--picture", picturePath_,
                               "--tile",   tilePath_};
    ComposeInputs in;
    in.havePicture = true;
    in.width = 90;
    in.height = 30;
    in.gradientOffset = 45;
    in.mergeDivisor = 3;
    in.color1 = rgbColor(0x10, 0x20, 0x30);
    in.color2 = rgbColor(0xF0, 0xE0, 0xD0);
    in.picture.loadFromFile(picturePath_);
    in.tile.loadFromFile(tilePath_);
    // Walking the table means a mode added to it is tested without a change here. A failed check
    // ends the whole loop, which is why the messages name the mode.
    for (const BackgroundModeRow& row : kBackgroundModes) {
        const QString number = QString::number(modeNumber(row.mode));
        QFile::remove(byNumber);
        QFile::remove(byCaption);
        const Run first = runTool(QStringList{"--mode", number} + settings + QStringList{byNumber});
        QVERIFY2(first.exitCode == 0, qPrintable(number + ": " + first.err));
        const Run second = runTool(QStringList{"--mode", row.caption} + settings + QStringList{byCaption});
        QVERIFY2(second.exitCode == 0, qPrintable(QString(row.caption) + ": " + second.err));
        // Equal bytes here let the pixel check below, made only on the file by number, hold for
        // the file by caption as well.
        QCOMPARE(support::readFile(byCaption), support::readFile(byNumber));
        ComposeInputs mode = in;
        mode.mode = row.mode;
        const ComposeResult want = composeBackground(mode);
        Bitmap got;
        got.loadFromFile(byNumber);
        QVERIFY2(samePixels(got, want.background), row.caption);
    }
}

// The runs share one output file and depend on their order: the first must create it, so that the
// second can show that it leaves the bytes alone.
void TestComposeCmd::messagesAndNothingSaved() {
    const QString out = dir_.filePath("kept.bmp");
    QFile::remove(out);
    // Without a tile the tiled mode has a message to give, but the picture can still be drawn, so
    // the file is saved and the exit status is 0.
    Run run = runTool({"--mode", "tiled background", "--picture", picturePath_, "--size", "80x30", out});
    QCOMPARE(run.exitCode, 0);
    QCOMPARE(run.out, QString("Open BMP first\n"));
    QVERIFY(QFileInfo(out).size() > 0);
    const QByteArray before = support::readFile(out);

    // The same with "No picture": the message, the file left as it was, and an
    // exit status of its own.
    run = runTool({"--mode", "3", "--no-picture", "--picture", picturePath_, "--size", "60x30", out});
    QCOMPARE(run.exitCode, 3);
    QCOMPARE(run.out, QString("Open BMP first\n"));
    QVERIFY(run.err.contains("nothing saved"));
    QCOMPARE(support::readFile(out), before);

    // The picture is 40 wide, so 41 is bigger than the image by a single column, and the message
    // still appears: mode 4 needs more room than that.
    run = runTool({"--mode", "4", "--picture", picturePath_, "--size", "41x30", out});
    QCOMPARE(run.out, QString("The background must be bigger then the image to perform this operation\n"));

    // Help is a successful run without OUT, and its text goes to standard output.
    run = runTool({"--help"});
    QCOMPARE(run.exitCode, 0);
    QVERIFY(run.out.contains("--no-picture"));
}

// "-" as OUT sends the bitmap to standard output and the messages to standard
// error; "-" as the picture reads it from standard input.
void TestComposeCmd::standardStreams() {
    const QString out = dir_.filePath("streams.bmp");
    const QStringList args{"--mode", "tiled background", "--size", "80x30"};
    // A run with ordinary files gives the reference bytes for the streamed run below.
    Run run = runTool(args + QStringList{"--picture", picturePath_, out});
    QCOMPARE(run.exitCode, 0);
    const QByteArray expected = support::readFile(out);
    QVERIFY(expected.size() > 54);

    run = runTool(args + QStringList{"--picture", "-", "-"}, support::readFile(picturePath_));
    QCOMPARE(run.exitCode, 0);
    // The raw bytes are compared: a message that slipped into standard output would spoil the
    // bitmap and show up here. The same message is expected on standard error instead.
    QCOMPARE(run.outBytes, expected);
    QCOMPARE(run.err, QString("Open BMP first\n"));

    // Picture and tile both ask for standard input, which can be used up only once, so this counts
    // as a wrong command line with status 2.
    run = runTool(args + QStringList{"--picture", "-", "--tile", "-", out});
    QCOMPARE(run.exitCode, 2);
    QVERIFY2(run.err.contains("standard input ('-') can be read only once"), qPrintable(run.err));
}

// A link planted where a temporary file might be made never receives the
// picture: the file it points to stays as it was.
void TestComposeCmd::plantedLinksAreNotFollowed() {
    // A folder of its own, so the planted name and the victim meet no files of other tests.
    QTemporaryDir dir;
    const QString out = dir.filePath("out.bmp"), victim = dir.filePath("victim");
    QVERIFY(support::writeFile(victim, "precious"));
    // QFile::link makes the second name a link to the first. A program that opened this name for
    // writing would overwrite the victim through it.
    QVERIFY(QFile::link(victim, dir.filePath("out.bmp.varnel-fx-part")));
    const Run run = runTool({"--size", "20x10", out});
    QCOMPARE(run.exitCode, 0);
    QCOMPARE(support::readFile(victim), QByteArray("precious"));
    // The run must also succeed beside the link; leaving the victim alone by writing no picture
    // would not be enough.
    QVERIFY(support::readFile(out).startsWith("BM"));
}

// A refused run says why in one line and writes nothing: exit status 1 when
// the composition fails, 2 when the command line is wrong.
void TestComposeCmd::refusals_data() {
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("error");

    // Only the rows with exit status 2 end in this text; a composition that fails, status 1,
    // reports its reason alone.
    const QString usage = " (usage: varnel-fx compose [OPTIONS] OUT)";
    // The limits on the background size have no lower end, so a height of 0 gets past the command
    // line and is refused by the composition, hence status 1.
    QTest::newRow("zero height") << QStringList{"--size", "100x0"} << 1
                                 << "The background size 100 x 0 is not possible: width and height must be at least 1";
    // Mode 5 divides by the merge value, so 0 is a well-formed option that fails only while
    // composing.
    QTest::newRow("merge divisor 0") << QStringList{"--mode", "5", "--merge", "0", "--size", "100x20"} << 1
                                     << "Division by zero";
    QTest::newRow("missing picture file") << QStringList{"--picture", "no-such-file.bmp"} << 1
                                          << "Cannot open file no-such-file.bmp: No such file or directory";
    // The first number past the table, whose modes run from 0 to 7.
    QTest::newRow("mode 8") << QStringList{"--mode", "8", "--size", "100x20"} << 2
                            << "--mode must be 0 to 7, not '8'" + usage;
    QTest::newRow("unknown mode name") << QStringList{"--mode", "plaid", "--size", "100x20"} << 2
                                       << "unknown mode 'plaid'" + usage;
    QTest::newRow("bad colour") << QStringList{"--color1", "#12345", "--size", "100x20"} << 2
                                << "--color1 must be a colour #RRGGBB, not '#12345'" + usage;
    QTest::newRow("bad size") << QStringList{"--size", "100"} << 2
                              << "--size must be two integers separated by 'x', not '100'" + usage;
    // Without a picture there is nothing to take the size from, unlike in the mirror row of
    // matchesTheComposition_data.
    QTest::newRow("no size, no picture") << QStringList{"--mode", "0"} << 2
                                         << "--size is needed without --picture" + usage;
}

void TestComposeCmd::refusals() {
    QFETCH(QStringList, args);
    QFETCH(int, exitCode);
    QFETCH(QString, error);
    const QString out = dir_.filePath("refused.bmp");
    QFile::remove(out);
    const Run run = runTool(args << out);
    QCOMPARE(run.exitCode, exitCode);
    // The whole of standard error is compared, so a second line or a missing newline fails too.
    QCOMPARE(run.err, "varnel-fx compose: " + error + "\n");
    QVERIFY(!QFile::exists(out));
}

// The command line's forms all reach the same composition; its mistakes are
// named. "OUT" stands for the output file.
void TestComposeCmd::commandLine_data() {
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QString>("error");  // empty: the file of the plain spelling
    // The value -5,7 starts with a minus sign; neither this form nor the one with a space may take
    // it for an option.
    QTest::newRow("--name=value") << QStringList{"--mode=2", "--size=90x30", "--offset=-5,7", "--color1=#102030", "OUT"}
                                  << QString();
    QTest::newRow("OUT first") << QStringList{"OUT",      "--mode", "2",        "--size", "90x30",
                                              "--offset", "-5,7",   "--color1", "#102030"}
                               << QString();
    // Mode 5 comes first and mode 2 last, so the file matches the plain one only if the later
    // value replaces the earlier.
    QTest::newRow("a later value wins") << QStringList{"--mode",   "5",       "--size", "90x30", "--offset", "-5,7",
                                                       "--color1", "#102030", "--mode", "2",     "OUT"}
                                        << QString();
    QTest::newRow("unknown option") << QStringList{"--colour1", "#102030", "--size", "90x30", "OUT"}
                                    << "unknown option --colour1";
    QTest::newRow("a flag given a value")
        << QStringList{"--no-picture=yes", "--size", "90x30", "OUT"} << "--no-picture takes no value";
    // The option has to be the last word of the line; anywhere else the next word would be taken
    // as its value.
    QTest::newRow("a value missing at the end")
        << QStringList{"--size", "90x30", "OUT", "--mode"} << "--mode needs a value";
    QTest::newRow("no OUT") << QStringList{"--size", "90x30"} << "expected 1 argument, got 0";
    QTest::newRow("two OUTs") << QStringList{"--size", "90x30", "OUT", "OUT"} << "expected 1 argument, got 2";
}

void TestComposeCmd::commandLine() {
    QFETCH(QStringList, args);
    QFETCH(QString, error);
    const QString plain = dir_.filePath("plain.bmp"), out = dir_.filePath("spelled.bmp");
    QFile::remove(out);
    // Writes the reference file with the plain spelling. Rows without an error must describe
    // exactly these settings, or the comparison at the end fails.
    QCOMPARE(runTool({"--mode", "2", "--size", "90x30", "--offset", "-5,7", "--color1", "#102030", "--picture",
                      picturePath_, plain})
                 .exitCode,
             0);
    // The pattern is anchored at both ends, so only a word that is exactly OUT is replaced, in the
    // row with two of them both times.
    args.replaceInStrings(QRegularExpression("^OUT$"), out);
    // The picture goes in front of the row's words, so that a --mode without a value stays at the
    // very end.
    const Run run = runTool(QStringList{"--picture", picturePath_} + args);
    // A row with an error is done after these checks, as there is no file to compare.
    if (!error.isEmpty()) {
        QCOMPARE(run.err, "varnel-fx compose: " + error + " (usage: varnel-fx compose [OPTIONS] OUT)\n");
        QCOMPARE(run.exitCode, 2);
        QVERIFY(!QFile::exists(out));
        return;
    }
    QCOMPARE(run.err, QString());
    QCOMPARE(run.exitCode, 0);
    QCOMPARE(support::readFile(out), support::readFile(plain));
}

// OUT named .png holds exactly the bitmap's pixels; .jpg a JPEG file of them.
void TestComposeCmd::imageFormats() {
    const QStringList args{"--mode", "1", "--color1", "#204060", "--size", "70x24", "--picture", picturePath_};
    // The upper-case ending shows that the format is chosen without regard to case.
    const QString bmp = dir_.filePath("formats.bmp"), png = dir_.filePath("formats.png"),
                  jpg = dir_.filePath("formats.JPG");
    for (const QString& out : {bmp, png, jpg}) {
        const Run run = runTool(args + QStringList{out});
        QCOMPARE(run.err, QString());
        QCOMPARE(run.exitCode, 0);
    }
    QVERIFY(support::readFile(bmp).startsWith("BM"));
    // Both images are brought to one pixel format, because QImage compares contents only between
    // images of the same format and the two files may load as different ones.
    const QImage want = QImage(bmp).convertToFormat(QImage::Format_RGB32);
    QCOMPARE(QImageReader(png).format(), QByteArray("png"));
    QCOMPARE(QImage(png).convertToFormat(QImage::Format_RGB32), want);
    QCOMPARE(QImageReader(jpg).format(), QByteArray("jpeg"));
    // JPEG is lossy, so the pixels cannot be expected to match; the size can.
    QCOMPARE(QImage(jpg).size(), want.size());
}

// The composer's messages are part of the result: when standard output (or
// standard error, where the bitmap takes standard output) cannot take them,
// the command fails and OUT is not written.
void TestComposeCmd::unwrittenMessages_data() {
    QTest::addColumn<QString>("redirection");
    QTest::addColumn<bool>("toStandardOutput");  // OUT is "-"
    // The shell's >&- closes the descriptor, so the program starts with no standard output at all.
    // /dev/full, in the next row, opens normally and fails on writing as a full disk would.
    QTest::newRow("standard output closed") << ">&-" << false;
    QTest::newRow("standard output full") << "> /dev/full" << false;
    // The bitmap goes to /dev/null and is written without trouble, so the only thing that can fail
    // is the message on standard error.
    QTest::newRow("standard error full, the bitmap on standard output") << "> /dev/null 2> /dev/full" << true;
}

// The settings are picked so that there is a message to lose: a run with nothing to say would not
// notice the unusable stream.
void TestComposeCmd::unwrittenMessages() {
#ifdef _WIN32
    QSKIP("the shell's redirections are tried on POSIX systems");
#endif
    if (!QFile::exists("/dev/full")) QSKIP("this system has no /dev/full");
    QFETCH(QString, redirection);
    QFETCH(bool, toStandardOutput);
    const QString out = dir_.filePath("unread.bmp");
    QFile::remove(out);
    // "Tiled Background" without a tile says "Open BMP first".
    const Run run = runRedirected(
        {"--mode", "3", "--size", "40x20", "--picture", picturePath_, toStandardOutput ? QStringLiteral("-") : out},
        redirection);
    QCOMPARE(run.exitCode, 1);
    // In the other case standard error is the full device, so the reason cannot be read back and
    // only the exit status tells of the failure.
    if (!toStandardOutput)
        QVERIFY2(run.err.startsWith("varnel-fx compose: cannot write standard output"), qPrintable(run.err));
    QVERIFY(!QFile::exists(out));
}

// Starts a QCoreApplication without a GUI, so the test needs no display.
QTEST_GUILESS_MAIN(TestComposeCmd)
#include "test_compose_cmd.moc"
