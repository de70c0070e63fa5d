// The about form and the about dialog component: version record, drag limits,
// system report, links, background, the system texts and exec.
#include <QApplication>
#include <QDir>
#include <QFontDatabase>
#include <QFontInfo>
#include <QLabel>
#include <QMouseEvent>
#include <QPointer>
#include <QRawFont>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>
#include <QTextLayout>
#include <QTimer>
#include <QToolButton>

#include <map>

#include "about/about_box.h"
#include "about/about_box_setup.h"
#include "about/credits_scroller.h"
#include "about/text_font.h"
#include "platform/application.h"
#include "platform/desktop_shell.h"
#include "platform/testing/fakes.h"
#include "tests/support/files.h"
#include "tests/support/modal_watchdog.h"

using namespace varnel;

namespace {

// Stands in for the machine with fixed answers: platform 2 at 5.1 build 2600, 64 MB of memory with
// 20 MB free, and drive 3 (C) with 1500 MB free. The fields are public, so a test changes what it
// needs before handing the object over.
struct FakeSystem : ISystemInfo {
    std::optional<OsVersion> os = OsVersion{2, {}, 5, 1, 2600};
    MemoryStatus memory{64ull << 20, 20ull << 20};
    std::map<int, std::int64_t> drives{{3, 1500ll << 20}};
    std::optional<OsVersion> osVersion() override { return os; }
    MemoryStatus memoryStatus() override { return memory; }
    // Drives are numbered from A = 1, so C is 3. A number not in the map gives -1, the answer for
    // "no drive"; 0 would mean a drive that is full.
    std::int64_t freeBytes(int d) override {
        const auto it = drives.find(d);
        return it == drives.end() ? -1 : it->second;
    }
};

// A version block of this build with another file version.
QByteArray versionBlock(int major, int minor, int release, int build) {
    // Starts from the block the build embeds, so key, signature and layout stay those of a real
    // one and just the two file version words differ.
    QByteArray b = embeddedVersionBlock();
    auto put32 = [&b](int at, quint32 v) {
        for (int i = 0; i < 4; ++i) b[at + i] = char((v >> (8 * i)) & 0xFF);
    };
    put32(48, (quint32(major) << 16) | quint32(minor));
    put32(52, (quint32(release) << 16) | quint32(build));
    return b;
}

// This test program's file with its version changed: a real program file,
// which every system's reader must take (on Windows the system's own reader of
// version resources, which reads nothing else).
QByteArray thisProgramWithVersion(int major, int minor, int release, int build) {
    // The running executable is read into memory and the change is made in that copy; the file on
    // disk stays as it is.
    QByteArray program = support::readFile(QCoreApplication::applicationFilePath());
    const QByteArray block = versionBlock(major, minor, release, build);
    // The key also stands alone in the file (the reader's own copy): a block
    // is where the record signature follows it. A Windows program holds two,
    // the build's own and the version resource the system reads: both change.
    bool changed = false;
    // The 32 bytes of key stand 6 bytes into a block, so a hit at `key` means a block starting at
    // key - 6. The search goes on from key + 1 after a hit, so that a second block is changed too;
    // the replacement has the same length, which keeps later positions right.
    for (qsizetype key = program.indexOf(block.mid(6, 32)); key >= 6;
         key = program.indexOf(block.mid(6, 32), key + 1)) {
        // Byte 40 of the supposed block must carry the signature. Without this test the 8 bytes
        // written below would land in unrelated data wherever the key stands alone.
        if (program.mid(key - 6 + 40, 4) == block.mid(40, 4)) {
            program.replace(key - 6 + 48, 8, block.mid(48, 8));  // the file version's two words
            changed = true;
        }
    }
    // Empty when no block was changed, so the row using it fails on the missing signature instead
    // of testing a program with its old version.
    return changed ? program : QByteArray();
}

using support::writeFileIn;

// The file version a record holds, as major.minor.release.build.
QString versionOf(const VersionRecord& r) {
    return QStringLiteral("%1.%2.%3.%4").arg(r.major()).arg(r.minor()).arg(r.release()).arg(r.build());
}

// `pos` is in the widget's own coordinates, so after a drag has moved the widget the same `pos` is
// another place on the form. The event is delivered directly: the handlers have run when this
// returns, and a check may follow at once.
void sendMouse(QWidget* w, QEvent::Type type, QPoint pos, Qt::MouseButton button, Qt::MouseButtons buttons) {
    QMouseEvent e(type, QPointF(pos), w->mapToGlobal(QPointF(pos)), button, buttons, Qt::NoModifier);
    QApplication::sendEvent(w, &e);
}

// `buttons` is the state after the event, as Qt has it: left held at the press, none at the
// release. Both fall on the same point inside the label, which makes it a click.
void click(QWidget* w) {
    sendMouse(w, QEvent::MouseButtonPress, QPoint(2, 2), Qt::LeftButton, Qt::LeftButton);
    sendMouse(w, QEvent::MouseButtonRelease, QPoint(2, 2), Qt::LeftButton, Qt::NoButton);
}

}  // namespace

// All tests share one Application built on the fakes: a test acts on a form or on AboutBoxSetup,
// then reads what the fakes recorded. Forms are made afresh in each test, but the Application, the
// services in it and the static addresses of AboutBox outlive a test, so whoever changes these
// beyond what init() resets has to put them back.
class TestAboutBox : public QObject {
    Q_OBJECT
    testing::Fakes fakes;
    // Declared after `fakes`, hence destroyed before them.
    std::unique_ptr<Application> app;

private slots:
    // Qt Test runs this once, before the first test, and leaves it out of the tests proper.
    void initTestCase();
    // Runs before each test function, and for one with a table before each of its rows.
    void init();

    // form
    void versionOfThisProgram();
    // Qt Test pairs the names: a function ending in _data fills a table once, then the test of the
    // same name runs for each row and fetches its columns with QFETCH. The names must match
    // exactly, or the test runs without a table.
    void versionFromFile_data();
    void versionFromFile();
    void versionFromMissingFile();
    void programFileAndVersionText();
    void openingLaysOutTheComments();
    void dragLimits_data();
    void dragLimits();
    void dragWithMouse();
    void reportText();
    void links();
    void mailErrorOncePerClickWhenTheOpenerFails();
    void addressesMustBeSafe();
    void tiledBackground_data();
    void tiledBackground();
    void faceStandIns_data();
    void faceStandIns();
    void linkTextShowsWhole();
    void copyrightSignInATextFace();
    void fontDrawingPassesOverSymbolFaces_data();
    void fontDrawingPassesOverSymbolFaces();

    // dialog component
    void creditsSpeed_data();
    void creditsSpeed();
    void osTexts_data();
    void osTexts();
    void memoryText();
    void diskWalk_data();
    void diskWalk();
    void execWithoutCredits();
    void execWithCredits();
    void executeResult();
    void runningSystem();
};

// The title set here is what the system report's message box is expected to carry in reportText().
void TestAboutBox::initTestCase() {
    app = std::make_unique<Application>(fakes.services());
    app->setTitle(QStringLiteral("Varnel"));
}

// Empties the records so that counts and whole-list comparisons start from nothing, and lets the
// fake shell succeed again after links() made it fail. With an empty program name the about box
// takes the running program's file, which execWithoutCredits() relies on for the window title and
// version.
void TestAboutBox::init() {
    fakes.messages->shown.clear();
    fakes.shell->opened.clear();
    fakes.shell->result = true;
    app->setExeName(QString());
}

void TestAboutBox::versionOfThisProgram() {
    // The build embeds the project's version in every program that links the about box.
    VersionRecord r;
    // The record is filled in place and nothing is returned: success shows in its signature, which
    // is why that is compared first.
    AboutBox::readFileVersion(QCoreApplication::applicationFilePath(), r);
    QCOMPARE(r.signature, kVersionSignature);
    QCOMPARE(versionOf(r), QStringLiteral(VARNEL_VERSION_NUMBERS));
}

// Each row gives a file's bytes, the signature the record must end with and the version it must
// then show. The rows without a usable block expect signature 0 and the numbers that
// versionFromFile() put there beforehand.
void TestAboutBox::versionFromFile_data() {
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<uint>("signature");
    QTest::addColumn<QString>("version");  // 9.8.7.6: the record as it was before
    const QByteArray block = versionBlock(2, 5, 2, 4);
    QByteArray key = block.mid(6, 32);
    const uint found = kVersionSignature, none = 0;
    QTest::newRow("a program file") << thisProgramWithVersion(2, 5, 2, 4) << found << "2.5.2.4";
#ifndef _WIN32
    // The block as the build lays it out, read wherever it is in the file (on
    // Windows the system reads version resources of program files only).
    QTest::newRow("block in the middle") << QByteArray(1000, 'x') + block + QByteArray(50, 'y') << found << "2.5.2.4";
    // Straddles the reader's first chunk of 1 MB.
    QTest::newRow("block across chunks") << QByteArray((1 << 20) - 40, '\0') + block + QByteArray(10, 'z') << found
                                         << "2.5.2.4";
    // Nothing follows the block, so a reader that asks for bytes beyond it before accepting it
    // would fail here.
    QTest::newRow("block at the very end") << QByteArray(3, 'a') + block << found << "2.5.2.4";
#endif
    // The key is there but zeros stand where the signature belongs, as with a lone copy of the key
    // in a program.
    QTest::newRow("key without record") << QByteArray(100, 'x') + key + QByteArray(100, '\0') << none << "9.8.7.6";
    // The fixed record takes 52 bytes from offset 40, up to 92. Cut at 80 it has its signature and
    // even the file version, but not its end, and must be refused as a whole.
    QTest::newRow("truncated block") << QByteArray(100, 'x') + block.left(80) << none << "9.8.7.6";
    QTest::newRow("no version") << QByteArray(4096, 'q') << none << "9.8.7.6";
    QTest::newRow("empty file") << QByteArray() << none << "9.8.7.6";
}

// Writes the row's bytes to a file of its own, since the reader takes a path, and reads them into
// a record that already holds 9.8.7.6. Those numbers surviving proves that a failed read leaves
// the record alone; a zeroed record could not show it.
void TestAboutBox::versionFromFile() {
    QFETCH(QByteArray, content);
    QFETCH(uint, signature);
    QFETCH(QString, version);
    QTemporaryDir dir;
    const QString path = writeFileIn(dir, QStringLiteral("prog.exe"), content);
    // An empty path means the file could not be written. Without this check the rows that expect
    // no version would pass for the wrong reason.
    QVERIFY(!path.isEmpty());
    VersionRecord r;
    r.fileVersionMS = 0x00090008;  // what was there before
    r.fileVersionLS = 0x00070006;
    AboutBox::readFileVersion(path, r);
    QCOMPARE(r.signature, signature);
    QCOMPARE(versionOf(r), version);
}

void TestAboutBox::versionFromMissingFile() {
    // A missing file is no error either.
    QTemporaryDir dir;
    // Compared as a whole with a fresh record, so a change to any field that the comparison covers
    // would show.
    VersionRecord untouched;
    AboutBox::readFileVersion(dir.filePath(QStringLiteral("missing.exe")), untouched);
    QCOMPARE(untouched, VersionRecord{});
}

void TestAboutBox::programFileAndVersionText() {
    QTemporaryDir dir;
    app->setExeName(writeFileIn(dir, QStringLiteral("My Prog.exe"), thisProgramWithVersion(2, 5, 12, 304)));
    {
        // The inner block ends this form before the program name changes; the second form below
        // then starts from the other file.
        AboutBox aboutBox(*app);
        QCOMPARE(aboutBox.productName->text(), QStringLiteral("My Prog.exe"));
        QCOMPARE(aboutBox.releaseNumber->text(), QStringLiteral("12"));
        QCOMPARE(aboutBox.buildNumber->text(), QStringLiteral("304"));
        QCOMPARE(aboutBox.versionText(), QStringLiteral("2.5"));
        // Labels size themselves to their captions.
        QCOMPARE(aboutBox.productName->size(), aboutBox.productName->sizeHint());
    }
    // A program file without version information shows zeros.
    app->setExeName(writeFileIn(dir, QStringLiteral("bare"), QByteArray(64, 'x')));
    // 64 bytes of 'x' hold no block. The form still has to open with numbers in place, not with
    // empty labels.
    AboutBox aboutBox(*app);
    QCOMPARE(aboutBox.releaseNumber->text(), QStringLiteral("0"));
    QCOMPARE(aboutBox.buildNumber->text(), QStringLiteral("0"));
    QCOMPARE(aboutBox.versionText(), QStringLiteral("0.0"));
}

// Checks the designed sizes first and then what prepareOpening() makes of them, called directly so
// that no window need be shown. The frame moves from x 5 to 4, and view and text become 264 wide,
// 18 less than the frame's 282.
void TestAboutBox::openingLaysOutTheComments() {
    AboutBox aboutBox(*app);
    QCOMPARE(aboutBox.size(), QSize(292, 378));
    QCOMPARE(aboutBox.commentsFrame->geometry(), QRect(5, 159, 282, 131));
    aboutBox.prepareOpening();
    QCOMPARE(aboutBox.commentsFrame->x(), 4);
    QCOMPARE(aboutBox.commentsView->width(), 264);
    QCOMPARE(aboutBox.comments->width(), 264);
    QCOMPARE(aboutBox.comments->x(), 0);
    // A collapsed box gives width 0, not a negative one.
    aboutBox.commentsFrame->resize(0, aboutBox.commentsFrame->height());
    // With the frame at width 0, taking the same 18 off would give -18; the widths have to stop at
    // 0. Credits mode depends on this, as it collapses the frame before the form opens.
    aboutBox.prepareOpening();
    QCOMPARE(aboutBox.commentsView->width(), 0);
    QCOMPARE(aboutBox.comments->width(), 0);
}

// The rule behind the rows: the new top is top + (y - startY). The move is made while that is
// below 0 and the text's bottom, new top + 350, stays below the view's bottom at 123; otherwise
// the text stays where it was.
void TestAboutBox::dragLimits_data() {
    QTest::addColumn<int>("top");
    QTest::addColumn<int>("startY");
    QTest::addColumn<int>("y");
    QTest::addColumn<int>("expected");
    QTest::newRow("up one pixel") << 0 << 50 << 49 << -1;
    QTest::newRow("down from the top is dropped") << 0 << 50 << 60 << 0;
    // -1 + (51 - 50) = 0. Top 0 is where the text starts out, yet a drag may not return to it.
    QTest::newRow("back to top 0 is dropped") << -1 << 50 << 51 << -1;
    // -10 + 20 = 10, past the top. A clamping version would end at 0 or -1; the expected value is
    // the old -10.
    QTest::newRow("past the top is dropped, not clamped") << -10 << 50 << 70 << -10;
    QTest::newRow("down within range") << -100 << 50 << 80 << -70;
    // 0 + (74 - 300) = -226, and the bottom stands at -226 + 350 = 124, one pixel under the view's
    // 123.
    QTest::newRow("lowest reachable top") << 0 << 300 << 74 << -226;
    // One pixel further gives -227 and a bottom of exactly 123, which already counts as too far.
    QTest::newRow("bottom reached is dropped") << 0 << 300 << 73 << 0;
    QTest::newRow("bottom passed is dropped, not clamped") << -200 << 100 << 50 << -200;
    // -1 - 225 = -226: the whole permitted range in a single move, so there is no limit on the
    // size of one step.
    QTest::newRow("from -1 down to -226") << -1 << 225 << 0 << -226;
}

void TestAboutBox::dragLimits() {
    QFETCH(int, top);
    QFETCH(int, startY);
    QFETCH(int, y);
    QFETCH(int, expected);
    AboutBox aboutBox(*app);
    // The limits in the table follow from these two heights. If the design changes, this fails
    // first and says why, before the rows give puzzling results.
    QCOMPARE(aboutBox.commentsView->height(), 123);
    QCOMPARE(aboutBox.comments->height(), 350);
    aboutBox.comments->move(0, top);
    // Sets what a mouse press would have stored, so the arithmetic is tested without events or a
    // cursor change.
    aboutBox.dragStartY = startY;
    aboutBox.dragControl(aboutBox.comments, 10, y);
    QCOMPARE(aboutBox.comments->y(), expected);
}

// Goes through the real event path, unlike dragLimits(): press, moves and release on the text.
// Positions are relative to the text, which itself moves, so each step below starts from the place
// the last one left.
void TestAboutBox::dragWithMouse() {
    AboutBox aboutBox(*app);
    QLabel* c = aboutBox.comments;
    // The override cursor belongs to the whole application. One left over from an earlier test
    // would make the checks below meaningless.
    QVERIFY(!QApplication::overrideCursor());
    // Left button: the text follows the pointer and the hand cursor shows until release.
    sendMouse(c, QEvent::MouseButtonPress, {20, 100}, Qt::LeftButton, Qt::LeftButton);
    QCOMPARE(aboutBox.dragStartY, 100);
    QVERIFY(QApplication::overrideCursor());
    QCOMPARE(QApplication::overrideCursor()->shape(), Qt::PointingHandCursor);
    sendMouse(c, QEvent::MouseMove, {20, 60}, Qt::NoButton, Qt::LeftButton);
    // 0 + (60 - 100) = -40.
    QCOMPARE(c->y(), -40);
    sendMouse(c, QEvent::MouseMove, {20, 90}, Qt::NoButton, Qt::LeftButton);  // pointer still at 100 - 40 + 30
    // The shift is again measured from the press at 100: -40 + (90 - 100) = -50.
    QCOMPARE(c->y(), -50);
    // The capture is given up: above the visible part the pointer no longer drags ...
    sendMouse(c, QEvent::MouseMove, {20, 40}, Qt::NoButton, Qt::LeftButton);
    // With the text at -50, its point 40 lies at -10 in the view, above the visible part. Had the
    // move counted, the text would be at -110.
    QCOMPARE(c->y(), -50);
    // ... until it is back over the text.
    sendMouse(c, QEvent::MouseMove, {20, 95}, Qt::NoButton, Qt::LeftButton);
    // Point 95 lies at 45 in the view, inside again, and the drag goes on from the same start: -50
    // + (95 - 100) = -55.
    QCOMPARE(c->y(), -55);
    sendMouse(c, QEvent::MouseButtonRelease, {20, 95}, Qt::LeftButton, Qt::NoButton);
    QVERIFY(!QApplication::overrideCursor());
    // Right button: hand cursor, but no drag.
    sendMouse(c, QEvent::MouseButtonPress, {20, 100}, Qt::RightButton, Qt::RightButton);
    QVERIFY(QApplication::overrideCursor());
    sendMouse(c, QEvent::MouseMove, {20, 40}, Qt::NoButton, Qt::RightButton);
    // A left drag would have gone to -55 + (40 - 95) or thereabouts; the text must not move at
    // all.
    QCOMPARE(c->y(), -55);
    sendMouse(c, QEvent::MouseButtonRelease, {20, 40}, Qt::RightButton, Qt::NoButton);
    QVERIFY(!QApplication::overrideCursor());
    // A form closed in the middle of a drag gives the cursor back.
    {
        // The form is destroyed at the end of this block with the button still down and no release
        // sent, so giving back the cursor falls to its destruction.
        AboutBox other(*app);
        sendMouse(other.comments, QEvent::MouseButtonPress, {5, 5}, Qt::LeftButton, Qt::LeftButton);
        QVERIFY(QApplication::overrideCursor());
    }
    QVERIFY(!QApplication::overrideCursor());
}

// Fills the text fields by hand, so the report's layout is tested apart from the gathering of the
// facts. Line ends are "\n\r", in that order, and the expected text has to keep them so.
void TestAboutBox::reportText() {
    AboutBox aboutBox(*app);
    aboutBox.osName = QStringLiteral("Windows NT");
    aboutBox.osVersion = QStringLiteral("5.1   Build : 2600");
    aboutBox.memoryInfo = QStringLiteral("Tot: 65536 KB     Avl: 20480 KB");
    aboutBox.diskInfo = QStringLiteral("C: 1500 MB  D: 20 MB  ");
    aboutBox.diskInfoMore = QStringLiteral("G: 7 MB  ");
    const QString expected = QStringLiteral(
        "You are probably Running Windows NT\n\rVersion Info: 5.1   Build : 2600\n\r"
        "Free Memory: Tot: 65536 KB     Avl: 20480 KB\n\rFree Hard disk Space: \n\r"
        "C: 1500 MB  D: 20 MB  \n\rG: 7 MB  ");
    QCOMPARE(aboutBox.systemReport(), expected);
    aboutBox.reportButton->click();
    // The count comes first because a failed QCOMPARE leaves the function: the [0] below is
    // reached only with a box recorded.
    QCOMPARE(fakes.messages->shown.size(), size_t(1));
    QCOMPARE(fakes.messages->shown[0].error, false);
    QCOMPARE(fakes.messages->shown[0].title, QStringLiteral("Varnel"));
    QCOMPARE(fakes.messages->shown[0].text, expected);
}

void TestAboutBox::links() {
    // A file name with a space, '&', '=' and '@', the characters that mean something in a mailto
    // address. The directory must not show up in the subject.
    app->setExeName(QStringLiteral("/opt/x/my prog&cc=a@b.exe"));
    AboutBox aboutBox(*app);
    click(aboutBox.webLink);
    // The whole list is compared, so a second opening from the same click would fail as well.
    QCOMPARE(fakes.shell->opened, std::vector<QString>{AboutBox::webAddress()});
    QVERIFY(AboutBox::webAddress().startsWith(QLatin1String("https://")));
    QCOMPARE(aboutBox.webLink->toolTip(), AboutBox::webAddress());
    QCOMPARE(aboutBox.mailLink->toolTip(), AboutBox::mailAddress());
    QCOMPARE(aboutBox.contactText->toolTip(), AboutBox::webAddress() + "\n" + AboutBox::themesAddress());
    QVERIFY(fakes.messages->shown.empty());

    // The mail link: the file name is encoded, so it cannot add fields.
    fakes.shell->opened.clear();
    click(aboutBox.mailLink);
    const QString mail = "mailto:" + AboutBox::mailAddress() + "?subject=my%20prog%26cc%3Da%40b.exe";
    QCOMPARE(fakes.shell->opened, std::vector<QString>{mail});
    QVERIFY(fakes.messages->shown.empty());

    // Without a mail program: one error per click.
    fakes.shell->result = false;
    click(aboutBox.mailLink);
    click(aboutBox.mailLink);
    QCOMPARE(fakes.messages->errors(),
             (std::vector<QString>{"An Error occurred with Mail!", "An Error occurred with Mail!"}));
    // The web link reports nothing.
    click(aboutBox.webLink);
    // Still two after the web link's click, although the fake shell refuses that one too.
    QCOMPARE(fakes.messages->errors().size(), size_t(2));
    // A press without release over the label is no click.
    const size_t opened = fakes.shell->opened.size();
    // The release at x 500 is far outside the label, so the count taken before must stand.
    sendMouse(aboutBox.webLink, QEvent::MouseButtonPress, {2, 2}, Qt::LeftButton, Qt::LeftButton);
    sendMouse(aboutBox.webLink, QEvent::MouseButtonRelease, {500, 2}, Qt::LeftButton, Qt::NoButton);
    QCOMPARE(fakes.shell->opened.size(), opened);
}

// With the desktop's opener failing (no mail program, say), each click on
// "Mail me!" shows the error once, when the opener has ended; the web link
// shows nothing.
void TestAboutBox::mailErrorOncePerClickWhenTheOpenerFails() {
    // Uses the real DesktopShell with a script as the opener. It writes its argument as one line
    // to a log and ends with code 3, so the log counts the starts and the code stands for a
    // failure.
    QTemporaryDir dir;
    const QString log = dir.filePath(QStringLiteral("opened.txt"));
#ifdef _WIN32
    const QString opener =
        writeFileIn(dir, QStringLiteral("opener.cmd"),
                    QStringLiteral("@echo %~1>>\"%1\"\r\n@exit /b 3\r\n").arg(QDir::toNativeSeparators(log)).toUtf8());
#else
    const QString opener = writeFileIn(dir, QStringLiteral("opener"),
                                       QStringLiteral("#!/bin/sh\necho \"$1\" >> '%1'\nexit 3\n").arg(log).toUtf8());
    // A file just written is not executable. Without this the opener could not be started at all,
    // which is another failure than the one meant here.
    QVERIFY(QFile::setPermissions(opener, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
#endif
    // Starting a script can take seconds on a loaded machine (under Wine
    // above all): the opener has a minute to fail, and the checks as long.
    constexpr int kOpenerTime = 60000;
    const auto shell = std::make_shared<DesktopShell>(opener, std::chrono::milliseconds(kOpenerTime));
    // setServices replaces only the services given: here the shell.
    const auto useShell = [this](std::shared_ptr<IShell> s) {
        // The other services stay empty in this object and are therefore left as they were, so
        // messages still go to the fake.
        Services only;
        only.shell = std::move(s);
        app->setServices(only);
    };
    useShell(shell);
    // Runs however the test ends, also when a check fails and returns early. Otherwise later tests
    // would go on using a shell whose script disappears with the temporary folder.
    const auto back = qScopeGuard([&] { useShell(fakes.shell); });
    // The script writes one line a start, so line ends count the openings. A missing log reads as
    // none while the first script is still starting.
    const auto opened = [&] { return int(support::readFile(log).count('\n')); };

    AboutBox aboutBox(*app);
    click(aboutBox.webLink);
    // The opener runs as a process of its own, so the result is polled with the event loop
    // running. Waiting for the line here also keeps this opener from overlapping the next.
    QTRY_COMPARE_WITH_TIMEOUT(opened(), 1, kOpenerTime);
    // One click at a time: cmd's ">>" from two openers at the same moment can
    // lose a line.
    click(aboutBox.mailLink);
    QTRY_COMPARE_WITH_TIMEOUT(fakes.messages->errors().size(), size_t(1), kOpenerTime);
    // No waiting is needed: the script writes its line before it ends, and the error comes after
    // the end.
    QCOMPARE(opened(), 2);
    click(aboutBox.mailLink);
    QTRY_COMPARE_WITH_TIMEOUT(fakes.messages->errors().size(), size_t(2), kOpenerTime);
    QCOMPARE(opened(), 3);
    QCOMPARE(fakes.messages->errors(),
             (std::vector<QString>{"An Error occurred with Mail!", "An Error occurred with Mail!"}));
    // An error box bears the title "Error", where the system report uses the program's title.
    QCOMPARE(fakes.messages->shown[0].title, QStringLiteral("Error"));
    // Nothing more comes: one box per click, none for the web link.
    QTest::qWait(200);
    // Counts boxes of both kinds, not just errors, so a late notice for the web link would be
    // caught too.
    QCOMPARE(fakes.messages->shown.size(), size_t(2));
}

// The setters say with their result whether they took the address. Refused are web addresses with
// a scheme other than https (http, file and javascript are tried), a mail address carrying its own
// fields after '?', and text that is no address.
void TestAboutBox::addressesMustBeSafe() {
    const QString web = AboutBox::webAddress();
    const QString mail = AboutBox::mailAddress();
    QVERIFY(!AboutBox::setWebAddress(QStringLiteral("http://plain.example.org/")));
    QVERIFY(!AboutBox::setWebAddress(QStringLiteral("file:///etc/passwd")));
    QVERIFY(!AboutBox::setWebAddress(QStringLiteral("javascript:alert(1)")));
    QVERIFY(!AboutBox::setMailAddress(QStringLiteral("me@example.org?cc=other@example.org")));
    QVERIFY(!AboutBox::setMailAddress(QStringLiteral("not an address")));
    // A refused address must leave the one before it in force, not an empty one.
    QCOMPARE(AboutBox::webAddress(), web);
    QCOMPARE(AboutBox::mailAddress(), mail);
    QVERIFY(AboutBox::setWebAddress(QStringLiteral("https://other.example.org/page")));
    QVERIFY(AboutBox::setMailAddress(QStringLiteral("other@example.org")));
    // Made after the change; the addresses are static, so the new form uses them without being
    // told.
    AboutBox aboutBox(*app);
    click(aboutBox.webLink);
    QCOMPARE(fakes.shell->opened.back(), QStringLiteral("https://other.example.org/page"));
    // init() does not reset the addresses, and links() and others read them, so the first values
    // go back through the same setters.
    QVERIFY(AboutBox::setWebAddress(web));
    QVERIFY(AboutBox::setMailAddress(mail));
}

// The header picture above a white box, or the background brush tiled over the
// whole form with no header picture.
void TestAboutBox::tiledBackground_data() {
    QTest::addColumn<bool>("tiled");
    QTest::addColumn<QRect>("header");  // the header picture's place
    QTest::addColumn<QColor>("topLeft");
    QTest::addColumn<QColor>("bottomRight");
    // The expected corner colour is taken from the picture itself. The size check holds the
    // resource to the picture this table was made for.
    const QImage header(QStringLiteral(":/about/header.png"));
    QCOMPARE(header.size(), QSize(353, 265));
    const QColor tile(10, 200, 30);
    QTest::newRow("header picture") << false << QRect(0, 0, 292, 193) << header.pixelColor(1, 1) << QColor(Qt::white);
    // When tiled, the header keeps its height of 193 but gets width 0, which takes it out of sight
    // without hiding the widget.
    QTest::newRow("tiled") << true << QRect(0, 0, 0, 193) << tile << tile;
}

void TestAboutBox::tiledBackground() {
    QFETCH(bool, tiled);
    QFETCH(QRect, header);
    QFETCH(QColor, topLeft);
    QFETCH(QColor, bottomRight);
    // At 100 x 100 the tile is smaller than the form's 292 x 378, so the colour near the far
    // corner shows that the brush repeats and is not drawn once.
    QImage tile(100, 100, QImage::Format_RGB888);
    tile.fill(QColor(10, 200, 30));
    AboutBox aboutBox(*app);
    aboutBox.tileBackground = tiled;
    // Set in both rows: without `tileBackground` the brush must have no effect, and the far corner
    // stays white.
    aboutBox.setBackgroundBrush(QBrush(QPixmap::fromImage(tile)));
    aboutBox.show();
    QVERIFY(QTest::qWaitForWindowExposed(&aboutBox));
    aboutBox.grab();  // paints once: the paint handler sets the header picture
    const QImage shot = aboutBox.grab().toImage();
    QCOMPARE(aboutBox.headerPicture->geometry(), header);
    QCOMPARE(shot.pixelColor(1, 1), topLeft);
    // One pixel in from the form's last one at (291, 377), which keeps clear of its outermost
    // edge.
    QCOMPARE(shot.pixelColor(290, 376), bottomRight);
}

// `component` is a widget's object name, `face` the one the design asks for and `standIn` the one
// to be drawn where that is not installed.
void TestAboutBox::faceStandIns_data() {
    QTest::addColumn<QString>("component");
    QTest::addColumn<QString>("face");
    QTest::addColumn<QString>("standIn");
    QTest::newRow("link text") << "contactText"
                               << "MS Sans Serif"
                               << "Liberation Sans";
    QTest::newRow("comments") << "comments"
                              << "MS Sans Serif"
                              << "Liberation Sans";
    QTest::newRow("product name") << "productName"
                                  << "Times New Roman"
                                  << "Liberation Serif";
    QTest::newRow("drag hint") << "dragHint"
                               << "Times New Roman"
                               << "Liberation Serif";
    QTest::newRow("version number") << "versionNumber"
                                    << "Times New Roman MT Extra Bold"
                                    << "Liberation Serif";
}

void TestAboutBox::faceStandIns() {
    QFETCH(QString, component);
    QFETCH(QString, face);
    QFETCH(QString, standIn);
    if (QFontInfo(QFont(face)).family() == face) QSKIP("the designed face is installed");
    if (!QFontDatabase::families().contains(standIn)) QSKIP("the stand-in face is not installed (fonts-liberation)");
    AboutBox aboutBox(*app);
    const auto* w = aboutBox.findChild<QWidget*>(component);
    QVERIFY(w);
    // The designed face stays first in the font's list, so it wins wherever it exists. QFontInfo
    // in the next check tells what is really used for drawing.
    QCOMPARE(w->font().families().value(0), face);
    QCOMPARE(QFontInfo(w->font()).family(), standIn);
}

void TestAboutBox::linkTextShowsWhole() {
    if (!QFontDatabase::families().contains(QStringLiteral("Liberation Sans")) &&
        QFontInfo(QFont(QStringLiteral("MS Sans Serif"))).family() != QStringLiteral("MS Sans Serif"))
        QSKIP("neither MS Sans Serif nor its stand-in Liberation Sans is installed");
    AboutBox aboutBox(*app);
    const QLabel* link = aboutBox.contactText;
    // The box runs from 7 to 295 on a form 292 wide: its last 3 pixels are cut off. That is why
    // the height alone does not prove that the text can be read.
    QCOMPARE(link->geometry(), QRect(7, 313, 288, 26));
    // Wrapped in its box, the text needs no more than the box's height ...
    QTextLayout layout(link->text(), link->font());
    QTextOption wrap;
    wrap.setWrapMode(QTextOption::WordWrap);
    layout.setTextOption(wrap);
    layout.beginLayout();
    qreal height = 0;
    // A line has no useful height until its width is set, so the width comes first. createLine()
    // gives an invalid line once the text is used up, which ends the loop.
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(link->width());
        height += line.height();
    }
    layout.endLayout();
    QVERIFY2(height <= link->height(), qPrintable(QString::number(height)));
    // ... and the box reaching past the form's edge, no line may run into it.
    aboutBox.show();
    QVERIFY(QTest::qWaitForWindowExposed(&aboutBox));
    const QImage shot = aboutBox.grab().toImage();
    bool inkAtEdge = false;
    bool inkOnSecondLine = false;
    // Looks at the picture actually drawn, row by row over the label's 26 pixels. A grey value
    // below 160 counts as ink.
    for (int y = link->y(); y < link->y() + link->height(); ++y) {
        for (int x = aboutBox.width() - 3; x < aboutBox.width(); ++x) inkAtEdge |= qGray(shot.pixel(x, y)) < 160;
        // From row 313 + 13 = 326 down, in the label's first 40 columns: where a second line of
        // text would begin.
        if (y >= link->y() + link->height() / 2)
            for (int x = link->x(); x < link->x() + 40; ++x) inkOnSecondLine |= qGray(shot.pixel(x, y)) < 160;
    }
    QVERIFY(!inkAtEdge);
    // Guards the check before it: a label that drew nothing, or a single line, would have no ink
    // at the edge either.
    QVERIFY(inkOnSecondLine);
}

// Where the "Symbol" face is a symbol-encoded one, the code of the copyright
// sign is one of its own pictures: the sign is drawn in a text face.
void TestAboutBox::copyrightSignInATextFace() {
    AboutBox aboutBox(*app);
    QCOMPARE(aboutBox.copyrightSign->text(), QString(QChar(0x00A9)));
    // QRawFont gives the face that really draws, after any substitution, where the QFont would
    // just repeat the name asked for.
    const QRawFont face = QRawFont::fromFont(aboutBox.copyrightSign->font());
    QVERIFY(face.supportsCharacter(0x00A9));
    QVERIFY2(!QFontDatabase::writingSystems(face.familyName()).contains(QFontDatabase::Symbol),
             qPrintable(face.familyName()));
    // That of the copyright line beside it, where that face has the sign.
    const QRawFont line = QRawFont::fromFont(aboutBox.copyrightCaption->font());
    // Where the neighbour's face lacks the sign, some other text face may be used, so the names
    // are not compared.
    if (line.supportsCharacter(0x00A9)) QCOMPARE(face.familyName(), line.familyName());
    QCOMPARE(aboutBox.copyrightSign->font().pixelSize(), aboutBox.copyrightCaption->font().pixelSize());
    QVERIFY(aboutBox.copyrightSign->font().bold());
}

// The candidates are in order of preference. The choice is the first that has the sign and is not
// symbol-encoded; with none left, the result is empty.
void TestAboutBox::fontDrawingPassesOverSymbolFaces_data() {
    QTest::addColumn<QStringList>("faces");
    QTest::addColumn<QString>("chosen");  // empty: none
    QTest::newRow("symbol face first") << QStringList{"Symbol", "Liberation Serif"} << "Liberation Serif";
    QTest::newRow("only a symbol face") << QStringList{"Symbol"} << "";
    QTest::newRow("first text face") << QStringList{"DejaVu Sans", "Liberation Serif"} << "DejaVu Sans";
}

void TestAboutBox::fontDrawingPassesOverSymbolFaces() {
    QFETCH(QStringList, faces);
    QFETCH(QString, chosen);
    QList<QFont> fonts;
    for (const QString& face : faces) {
        QFont f(face);
        f.setPixelSize(13);
        const QRawFont raw = QRawFont::fromFont(f);
        // What answers for "Symbol" differs between machines and may be an ordinary text face. The
        // rows naming it make sense only where it is symbol-encoded; elsewhere they are skipped,
        // as are rows whose text face is replaced by another.
        const bool symbolFace = QFontDatabase::writingSystems(raw.familyName()).contains(QFontDatabase::Symbol);
        if (face == QLatin1String("Symbol") && !symbolFace) QSKIP("no symbol-encoded face answers for \"Symbol\" here");
        if (face != QLatin1String("Symbol") && raw.familyName() != face) QSKIP(qPrintable(face + " is not installed"));
        fonts << f;
    }
    const std::optional<QFont> f = fontDrawing(0x00A9, fonts);
    QCOMPARE(f ? QRawFont::fromFont(*f).familyName() : QString(), chosen);
    // The font comes back as it was given, size included, and not rebuilt from the face's name.
    if (f) QCOMPARE(f->pixelSize(), 13);
}

// Values from 1 to 99 are kept. Anything else is stored as 50, not moved to the nearest limit: 0
// gives 50 rather than 1, and 1000 gives 50 rather than 99.
void TestAboutBox::creditsSpeed_data() {
    QTest::addColumn<int>("value");
    QTest::addColumn<int>("stored");
    QTest::newRow("0") << 0 << 50;
    QTest::newRow("-5") << -5 << 50;
    QTest::newRow("100") << 100 << 50;
    QTest::newRow("1000") << 1000 << 50;
    QTest::newRow("1") << 1 << 1;
    QTest::newRow("99") << 99 << 99;
    QTest::newRow("40") << 40 << 40;
}

void TestAboutBox::creditsSpeed() {
    QFETCH(int, value);
    QFETCH(int, stored);
    AboutBoxSetup box(*app);
    // A new box starts at 40, which differs from the 50 used for values out of range.
    QCOMPARE(box.creditsSpeed(), 40);
    box.setCreditsSpeed(value);
    QCOMPARE(box.creditsSpeed(), stored);
}

void TestAboutBox::osTexts_data() {
    QTest::addColumn<int>("platform");
    QTest::addColumn<QString>("systemName");
    QTest::addColumn<int>("major");
    QTest::addColumn<int>("minor");
    QTest::addColumn<uint>("build");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("version");
    QTest::newRow("NT") << 2 << "" << 5 << 1 << 2600u << "Windows NT"
                        << "5.1   Build : 2600";
    // 0x040A08AE has 0x08AE = 2222 in its low half; the high half, 0x040A, repeats version 4.10
    // and must not reach the text.
    QTest::newRow("95 family: low 16 bits of the build") << 1 << "" << 4 << 10 << 0x040A08AEu << "Windows 95"
                                                         << "4.10   Build : 2222";
    QTest::newRow("Win32s") << 0 << "" << 3 << 1 << 0u << "Windows 3.1"
                            << "3.1   Build : 0";
    // An unknown platform leaves the name empty but still gets its version text.
    QTest::newRow("unknown platform") << 3 << "" << 9 << 0 << 1u << ""
                                      << "9.0   Build : 1";
    // Platform -1 goes with a name supplied by the system itself, which is passed on unchanged.
    QTest::newRow("other system names itself")
        << -1 << "Debian GNU/Linux 12 (bookworm)" << 6 << 1 << 0u << "Debian GNU/Linux 12 (bookworm)"
        << "6.1   Build : 0";
}

void TestAboutBox::osTexts() {
    QFETCH(int, platform);
    QFETCH(QString, systemName);
    QFETCH(int, major);
    QFETCH(int, minor);
    QFETCH(uint, build);
    QFETCH(QString, name);
    QFETCH(QString, version);
    const OsVersion v{platform, systemName, major, minor, build};
    QCOMPARE(AboutBoxSetup::osName(v), name);
    QCOMPARE(AboutBoxSetup::osVersionText(v), version);
}

void TestAboutBox::memoryText() {
    // Bytes to KB: 64 x 1048576 / 1024 = 65536. Below, 16 GB + 1023 bytes still gives 16777216 KB
    // and 2047 bytes give 1, as the rest of the division is dropped.
    QCOMPARE(AboutBoxSetup::memoryText({64ull << 20, 20ull << 20}), QStringLiteral("Tot: 65536 KB     Avl: 20480 KB"));
    // Truncated, and beyond 32 bits.
    QCOMPARE(AboutBoxSetup::memoryText({(16ull << 30) + 1023, 2047}), QStringLiteral("Tot: 16777216 KB     Avl: 1 KB"));
}

// The walk begins at C, which is listed whatever it answers, and ends at the first later letter
// that gives -1. C to F go into the first text, G and beyond into the second.
void TestAboutBox::diskWalk_data() {
    QTest::addColumn<QList<qint64>>("free");  // from drive C on; -1: no drive
    QTest::addColumn<QString>("info");
    QTest::addColumn<QString>("more");
    const qint64 MB = 1 << 20;
    // E has 7 MB free but comes after the missing D, so it is not reached.
    QTest::newRow("C only, D not ready, E ignored") << QList<qint64>{1500 * MB, -1, 7 * MB} << "C: 1500 MB  "
                                                    << "";
    // -1 for C is shown as 0 MB and not as a negative size.
    QTest::newRow("C cannot be asked") << QList<qint64>{-1} << "C: 0 MB  "
                                       << "";
    // 2 MB less one byte counts as 1 MB. E with 0 bytes is a full drive, not a missing one, so it
    // is listed.
    QTest::newRow("fractions truncated") << QList<qint64>{2 * MB - 1, MB, 0} << "C: 1 MB  D: 1 MB  E: 0 MB  "
                                         << "";
    QTest::newRow("G on the second line")
        << QList<qint64>{1 * MB, 2 * MB, 3 * MB, 4 * MB, 5 * MB, 6 * MB} << "C: 1 MB  D: 2 MB  E: 3 MB  F: 4 MB  "
        << "G: 5 MB  H: 6 MB  ";
    // 5000 x 1024 = 5120000 MB, a byte count far past 32 bits.
    QTest::newRow("large drive") << QList<qint64>{5000ll * 1024 * MB} << "C: 5120000 MB  "
                                 << "";
    // 24 drives are the letters C to Z; the loop below builds the 20 from G on for the second
    // text.
    QList<qint64> all(24, MB);
    QString allMore;
    for (char d = 'G'; d <= 'Z'; ++d) allMore += QStringLiteral("%1: 1 MB  ").arg(QLatin1Char(d));
    QTest::newRow("stops after Z") << all << "C: 1 MB  D: 1 MB  E: 1 MB  F: 1 MB  " << allMore;
}

void TestAboutBox::diskWalk() {
    QFETCH(QList<qint64>, free);
    QFETCH(QString, info);
    QFETCH(QString, more);
    struct Drives : FakeSystem {
        std::int64_t freeBytes(int d) override {
            // Every letter answers, even past Z: the walk must stop by itself.
            if (d >= 3 + int(list.size())) return list.size() == 24 ? 1 << 20 : -1;
            // Drive 3 is C and the list's first entry. Asking for A or B would give a negative
            // index, so the walk has to start at C.
            return list[d - 3];
        }
        QList<qint64> list;
    } sys;
    sys.list = free;
    // Both texts start filled, to show that they are replaced and not added to, and that the
    // second is emptied when there is no G.
    QString a = "old", b = "old";
    AboutBoxSetup::diskTexts(sys, a, b);
    QCOMPARE(a, info);
    QCOMPARE(b, more);
}

void TestAboutBox::execWithoutCredits() {
    auto sys = std::make_shared<FakeSystem>();
    // D answers -1, so E's 10 MB must be missing from the disk text checked below.
    sys->drives = {{3, 1500ll << 20}, {4, -1}, {5, 10ll << 20}};
    AboutBoxSetup box(*app);
    configureMainAboutBox(box);
    box.setSystemInfo(sys);
    // Given without setShowsCredits(), so the text must not bring up a scroller.
    box.setCreditsText({"unused"});
    QPointer<AboutBox> seen;
    support::ModalWatchdog watchdog;
    // Called with the finished form before it is shown. The checks in its body see the form's
    // first state; those in the timer run once exec() has its event loop going. That is why
    // comments is 277 wide here but 264 there.
    box.setBeforeShow([&](AboutBox& aboutBox) {
        seen = &aboutBox;
        // Shown: the activation handler has set the widths. The form is closed
        // (with its close button) however the checks end.
        QTimer::singleShot(0, &aboutBox, [&aboutBox] {
            // A failed check returns from this lambda alone. Without the guard the modal form
            // would then stay open and exec() would not come back.
            const auto close = qScopeGuard([&aboutBox] { aboutBox.closeButton->click(); });
            QVERIFY(aboutBox.isVisible());
            QVERIFY(aboutBox.isModal());
            QCOMPARE(aboutBox.comments->width(), 264);
        });
        QVERIFY(!aboutBox.tileBackground);
        QVERIFY(!aboutBox.findChild<CreditsScroller*>());
        QCOMPARE(aboutBox.commentsFrame->width(), 282);
        QCOMPARE(aboutBox.comments->width(), 277);
        QCOMPARE(aboutBox.commentsView->width(), 282);
        QVERIFY(aboutBox.dragHint->width() > 0);
        QCOMPARE(aboutBox.osName, QStringLiteral("Windows NT"));
        QCOMPARE(aboutBox.osVersion, QStringLiteral("5.1   Build : 2600"));
        QCOMPARE(aboutBox.memoryInfo, QStringLiteral("Tot: 65536 KB     Avl: 20480 KB"));
        QCOMPARE(aboutBox.diskInfo, QStringLiteral("C: 1500 MB  "));
        QCOMPARE(aboutBox.diskInfoMore, QString());
        QCOMPARE(aboutBox.productName->text(), QStringLiteral("Varnel"));
        QCOMPARE(aboutBox.versionNumber->text(), aboutBox.versionText());
        QCOMPARE(aboutBox.versionNumber->text(), QStringLiteral(VARNEL_VERSION_NUMBERS).section('.', 0, 1));
        QCOMPARE(aboutBox.copyright->text(), box.copyright());
        QCOMPARE(
            aboutBox.comments->text(),
            QStringLiteral(
                "\nVarnel, the toolbar picture editor from Keltmoor.\n\nVisit Keltmoor for Tools, Themes and More."));
        QCOMPARE(aboutBox.windowTitle(), "About " + QFileInfo(QCoreApplication::applicationFilePath()).fileName());
    });
    // The close button counts as not accepted.
    QCOMPARE(box.exec(), false);
    // The QPointer turns null by itself when the form is deleted, so this shows that exec() leaves
    // no form behind.
    QVERIFY(seen.isNull());  // destroyed again
}

void TestAboutBox::execWithCredits() {
    AboutBoxSetup box(*app);
    configureMainAboutBox(box);
    box.setSystemInfo(std::make_shared<FakeSystem>());
    box.setShowsCredits(true);
    box.setTilesBackground(true);
    box.setCreditsSpeed(15);
    // Red is in the low byte, so 0x336699 is red 0x99, green 0x66, blue 0x33, the QColor expected
    // of the frame's corner below.
    box.setCreditsColor(0x336699);
    box.setCreditsShadow(false);
    TextFont f;
    f.name = QStringLiteral("DejaVu Sans");
    f.size = 11;
    f.color = 0x00FFFF;
    f.bold = true;
    box.setCreditsFont(f);
    box.setCreditsText({"[center][size=14]Varnel", "", "by Keltmoor"});
    QPointer<CreditsScroller> scroller;
    support::ModalWatchdog watchdog;
    box.setBeforeShow([&](AboutBox& aboutBox) {
        // `scroller` is captured by reference: it is still null here and gets its value further
        // down, before the event loop lets this timer fire.
        QTimer::singleShot(0, &aboutBox, [&aboutBox, &scroller] {
            const auto close = qScopeGuard([&aboutBox] { aboutBox.close(); });
            QVERIFY(scroller);
            QVERIFY(scroller->timerRunning());
            const int start = scroller->scrollPos();
            // The position falls as the text scrolls. QTRY_VERIFY keeps the event loop running
            // meanwhile, which the scroller's timer needs; a fixed wait would depend on the
            // machine's speed.
            QTRY_VERIFY(scroller->scrollPos() < start - 3);
            QVERIFY(scroller->timerEnabled());
            QCOMPARE(scroller->frame().pixelColor(0, 0), QColor(0x99, 0x66, 0x33));
        });
        QVERIFY(aboutBox.tileBackground);
        scroller = aboutBox.findChild<CreditsScroller*>();
        QVERIFY(scroller);
        QCOMPARE(scroller->parentWidget(), &aboutBox);
        // The place the comments frame has by design (5, 159, 282 x 131): the scroller takes it
        // over while the frame is collapsed.
        QCOMPARE(scroller->geometry(), QRect(5, 159, 282, 131));
        QCOMPARE(scroller->scrollText(), box.creditsText());
        QCOMPARE(scroller->backColor(), Color(0x336699));
        QCOMPARE(scroller->loops(), true);
        // The credits speed is used directly as the timer's interval, so a larger value scrolls
        // more slowly.
        QCOMPARE(scroller->timerInterval(), 15);
        QCOMPARE(scroller->shadow(), false);
        QCOMPARE(scroller->defaultFont(), f);
        QCOMPARE(scroller->shadowColor(), colors::gray);
        QCOMPARE(scroller->endText(), QStringLiteral("The End"));
        // In this mode the comment parts are kept but brought to width 0. They stay valid members,
        // and prepareOpening() keeps them at 0 when the form opens.
        QCOMPARE(aboutBox.commentsFrame->width(), 0);
        QCOMPARE(aboutBox.dragHint->width(), 0);
        QCOMPARE(aboutBox.comments->width(), 0);
        QCOMPARE(aboutBox.commentsView->width(), 0);
    });
    QCOMPARE(box.exec(), false);
    QVERIFY(scroller.isNull());
}

void TestAboutBox::executeResult() {
    support::ModalWatchdog watchdog;
    AboutBoxSetup box(*app);
    box.setSystemInfo(std::make_shared<FakeSystem>());
    // The form is the timer's context, so the call is dropped if the form is gone first. It fires
    // inside exec(), where accept() can end the loop and give true.
    box.setBeforeShow([](AboutBox& aboutBox) { QTimer::singleShot(0, &aboutBox, [&aboutBox] { aboutBox.accept(); }); });
    QCOMPARE(box.exec(), true);
    // Each call builds everything afresh.
    box.setBeforeShow([](AboutBox& aboutBox) { QTimer::singleShot(0, &aboutBox, [&aboutBox] { aboutBox.reject(); }); });
    QCOMPARE(box.exec(), false);
}

// Asks the real machine, whose values are not known beforehand, so just bounds and signs are
// checked: some memory, no more free than there is, a name, and a text starting with C.
void TestAboutBox::runningSystem() {
    const auto sys = makeSystemInfo();
    const std::optional<OsVersion> v = sys->osVersion();
    QVERIFY(v);
    QVERIFY(!AboutBoxSetup::osName(*v).isEmpty());
    const MemoryStatus m = sys->memoryStatus();
    QVERIFY(m.totalPhysical > 0);
    QVERIFY(m.availablePhysical <= m.totalPhysical);
    QVERIFY(sys->freeBytes(3) >= 0);  // the root file system
    // Number 1 is A, expected to be no drive here; this is the same -1 that FakeSystem gives for
    // an unknown number.
    QCOMPARE(sys->freeBytes(1), std::int64_t(-1));
    QString info, more;
    AboutBoxSetup::diskTexts(*sys, info, more);
    QVERIFY(info.startsWith(QLatin1String("C: ")));
}

// Makes the QApplication that the widgets need, then an instance of the class, and runs its
// private slots. The include after it brings in the meta-object code, which has to follow the
// class because that is defined in this source file and not in a header.
QTEST_MAIN(TestAboutBox)
#include "test_about_box.moc"
