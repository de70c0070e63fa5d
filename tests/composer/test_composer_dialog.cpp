// The composer dialog driven as the user drives it, with scripted dialogs and a
// stand-in for the main window.
#include <QCheckBox>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QScreen>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QToolButton>
#include <QtTest>

#include <deque>
#include <memory>

#include "composer/picture_host.h"
#include "composer/user_folders.h"
#include "composer/composer_dialog.h"
#include "graphics/bitmap.h"
#include "graphics/resample.h"
#include "platform/application.h"
#include "platform/radio_group.h"
#include "platform/spin_edit.h"
#include "platform/testing/fakes.h"
#include "tests/support/bitmap_checks.h"
#include "tests/support/files.h"

using namespace varnel;

namespace {

// Drives a real ComposerDialog through its child controls, found by object name, and checks box
// texts, getters and the working files on disk. The file, colour, message and help services are
// fakes with queued answers or recorded requests; the main window is a host that plays back queued
// paths and logs what the dialog hands to it. The fixture is rebuilt around each test function and
// data row. A test normally sets the host's picture before showing the dialog, because showing is
// when that picture is taken over, and queues answers before the click that consumes them.
struct FakeHost : IPictureHost {
    QString current;
    std::deque<QString> answers;  // what the next browses return ("" = cancelled)
    // Not owned: the pointers are just compared with the dialog's buttons to see which one asked.
    std::vector<QObject*> requesters;
    QStringList calls;
    QString currentPicture() const override { return current; }
    // The requester is recorded before the queue is looked at, so a cancelled browse is logged
    // too. An exhausted queue acts like a cancel. A real answer also becomes the current picture,
    // while a cancel leaves the current one alone.
    QString choosePicture(QObject* requester) override {
        requesters.push_back(requester);
        if (answers.empty()) return {};
        QString a = answers.front();
        answers.pop_front();
        if (!a.isEmpty()) current = a;
        return a;
    }
    // Logged in the same list as showPicture(), so a test can check the order of the two calls as
    // well as their paths.
    void setCurrentPicture(const QString& path) override {
        calls << "set " + path;
        current = path;
    }
    void showPicture(const QString& path) override { calls << "show " + path; }
};

using support::readFile;
using support::samePixels;

// Reads the file anew on each call, so a comparison sees what is on disk at that moment and not a
// picture the dialog holds in memory.
Bitmap loaded(const QString& path) {
    Bitmap b;
    b.loadFromFile(path);
    return b;
}

}  // namespace

// Qt Test runs the private slots as tests, calling init() before and cleanup() after each one, and
// again for each row of a "_data" slot. A row therefore cannot see boxes, files or errors left by
// the row before it.
class TestComposerDialog : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void layoutAndFirstOpening();
    void openingTakesTheMainWindowsPicture();
    void tallNewPictureKeepsTypedHeightUntilLeft();
    void noPictureKeepsTheSourcePicture();
    void tileImageEmptiesTheResultFile();
    void colourButtonsShareOneDialog();
    void saveOffersDocumentsThenLastFolder();
    void handBackRightAfterOpening();
    void aspectRule_data();
    void aspectRule();
    void enableRulesFollowCheckBoxAndAspect();
    void resampleTwiceResamplesTheResampledFile();
    void resampleErrorsKeepFileAndPreview_data();
    void resampleErrorsKeepFileAndPreview();
    void createClampsAndReadsOffsetStrictly();
    void createPaintsWithTheChosenColourAndShowsMessages();
    void refusedCreateKeepsFileClearsPreview_data();
    void refusedCreateKeepsFileClearsPreview();
    void emptyWorkingPictureLoadsWithoutRatio();
    void choicesSurviveReopening();
    void everyBackgroundModeHasItsButton();
    void oddTextInEveryBox_data();
    void oddTextInEveryBox();
    void hintMemoTexts_data();
    void hintMemoTexts();
    void f1AsksForTheFocusedControlsTopic_data();
    void f1AsksForTheFocusedControlsTopic();

private:
    // The lookup searches all descendants by type and name, so a control of another class counts
    // as missing. qFatal() ends the whole run, which is why callers use the result without a null
    // check.
    template <class T>
    T* w(const char* name) {
        T* found = dlg->findChild<T*>(QString::fromLatin1(name));
        if (!found) qFatal("no control %s", name);
        return found;
    }
    QString picture(const QString& name, int width, int height);
    // Showing is what makes the dialog take over the host's picture and set its boxes. Tests that
    // need a second opening call hide() first and then this again.
    void open() { dlg->show(); }
    // click() acts like the user: it emits clicked(), and it does nothing on a disabled button. A
    // radio button that is still disabled would silently stay unpicked.
    void pick(const char* radio) { w<QRadioButton>(radio)->click(); }
    // Selecting all first makes the typed text replace the old one. The keys arrive one by one, so
    // handlers of text changes also see the partial texts: "300" passes through "3" and "30". The
    // box is not left, so its limits are not yet applied to the text.
    void type(const char* box, const QString& text) {
        SpinEdit* s = w<SpinEdit>(box);
        s->selectAll();
        QTest::keyClicks(s, text);
    }
    // Sends the focus-out event straight to the box, without moving the real focus. This is the
    // moment the box applies its limits, for example 900 becoming 512 in heightBox.
    void leave(const char* box) {
        QFocusEvent out(QEvent::FocusOut, Qt::TabFocusReason);
        QApplication::sendEvent(w<SpinEdit>(box), &out);
    }
    void click(const char* button) { w<QToolButton>(button)->click(); }
    // The raw text, not value(), so that empty, unclamped or non-numeric contents can be compared
    // too.
    QString text(const char* box) { return w<SpinEdit>(box)->text(); }
    // The list grows over the whole test. Comparing it with a one-element vector therefore also
    // proves that no earlier step reported an error.
    std::vector<QString> errors() const { return fakes->messages->errors(); }

    // Declared in order of dependence: the application is built on the fakes' services, and the
    // dialog refers to both application and host. Members are destroyed in reverse order, so the
    // same order holds if cleanup() has not released them.
    std::unique_ptr<QTemporaryDir> dir;
    std::unique_ptr<testing::Fakes> fakes;
    std::unique_ptr<Application> app;
    std::unique_ptr<FakeHost> host;
    std::unique_ptr<ComposerDialog> dlg;
};

// Builds from the bottom up, since each later object is given references or pointers to earlier
// ones. The dialog is created but not shown, so a test can still prepare the host or inspect the
// unopened state.
void TestComposerDialog::init() {
    dir = std::make_unique<QTemporaryDir>();
    QVERIFY(dir->isValid());
    fakes = std::make_unique<testing::Fakes>();
    app = std::make_unique<Application>(fakes->services());
    // Message boxes carry this title; createPaintsWithTheChosenColourAndShowsMessages() checks for
    // it.
    app->setTitle("Varnel");
    // Places the program inside the temporary directory. The dialog's working files are expected
    // under programFolder(), so the tests should not be pointed at a real installation folder.
    app->setExeName(dir->path() + "/Varnel");
    host = std::make_unique<FakeHost>();
    dlg = std::make_unique<ComposerDialog>(*app, host.get());
}

// Releases everything in the reverse order of init(): the dialog goes before the host and
// application it refers to, and the directory goes last, when nothing uses its files any more.
void TestComposerDialog::cleanup() {
    dlg.reset();
    host.reset();
    app.reset();
    fakes.reset();
    dir.reset();
    // The override cursor belongs to the whole application and outlives the dialog. Checking it
    // here catches a command that left its wait cursor set, even in tests that do not look at the
    // cursor themselves.
    QCOMPARE(QApplication::overrideCursor(), nullptr);
}

// A picture whose every pixel differs from its neighbours, so that copies,
// crops and resamples can be told apart.
QString TestComposerDialog::picture(const QString& name, int width, int height) {
    Bitmap b(width, height, PixelFormat::Bit24);
    for (int y = 0; y < height; ++y) {
        std::uint8_t* row = b.scanLine(y);
        for (int x = 0; x < width; ++x) {
            // Three bytes per pixel, each wrapping modulo 256: at x = 40, y = 0 the first byte is
            // 280, stored as 24. Neighbours in a row still differ by 7 here, and neighbours in a
            // column by 13 in the second byte.
            row[3 * x] = static_cast<std::uint8_t>(x * 7 + y);
            row[3 * x + 1] = static_cast<std::uint8_t>(y * 13);
            // Grows with the square of x, so a row is not a plain ramp that different ways of
            // resampling could reproduce alike.
            row[3 * x + 2] = static_cast<std::uint8_t>((x * x + y) / 3);
        }
    }
    const QString path = dir->filePath(name);
    b.saveToFile(path);
    return path;
}

// Checks the dialog in two states: built but hidden, and then opened while the host has no
// picture. The second half fixes the starting values that other tests build on.
void TestComposerDialog::layoutAndFirstOpening() {
    QCOMPARE(dlg->windowTitle(), QString("Tiled or not Tiled ..."));
    QCOMPARE(dlg->size(), QSize(620, 425));
    QCOMPARE(dlg->minimumSize(), QSize(620, 425));
    QCOMPARE(dlg->maximumHeight(), 710);
    QVERIFY(!dlg->isVisible());
    QVERIFY(w<QWidget>("settingsPanel")->isHidden());
    // Without a focus policy, clicking a button does not take the focus out of the box being
    // edited. The box is then not left, and the command reads the text as typed, before the box's
    // limits apply.
    for (const char* b : {"handBackButton", "createButton", "saveButton", "resampleButton", "loadButton", "tileButton",
                          "colorButton1", "colorButton2"})
        QCOMPARE(w<QToolButton>(b)->focusPolicy(), Qt::NoFocus);
    QCOMPARE(dlg->loadButton(), w<QToolButton>("loadButton"));
    QCOMPARE(dlg->tileButton(), w<QToolButton>("tileButton"));

    // Another page is chosen beforehand so that finding page 0 after opening shows the opening
    // switched back to it.
    w<QTabWidget>("pages")->setCurrentIndex(2);
    open();
    // With no picture to take a size from, the width starts at that of the primary screen, while
    // the height starts at 0.
    QCOMPARE(text("widthBox"), QString::number(QGuiApplication::primaryScreen()->geometry().width()));
    const std::pair<const char*, const char*> starts[] = {
        {"heightBox", "0"},       {"verticalOffsetBox", "0"}, {"horizontalOffsetBox", "0"},
        {"stretchWidthBox", "0"}, {"stretchHeightBox", "0"},  {"gradientOffsetBox", "0"},
        {"mergeBox", "1"}};
    for (auto [box, start] : starts) QCOMPARE(text(box), QString(start));
    QCOMPARE(w<QTabWidget>("pages")->currentIndex(), 0);
    QVERIFY(dlg->previewPicture().empty());
    QVERIFY(dlg->sourcePicture().isEmpty());
    // A ratio of 0 stands for "no ratio known"; the rules that derive one stretch size from the
    // other then have nothing to work with.
    QCOMPARE(dlg->aspectRatio(), 0);
    QCOMPARE(dlg->backgroundFile(), app->programFolder() + "BackGnd.bmp");
    QCOMPARE(dlg->pictureFile(), app->programFolder() + "ForeGnd.bmp");
    QVERIFY(!w<QWidget>("settingsPanel")->isHidden());
    // isVisibleTo() asks whether the button would show along with the dialog, so the answer does
    // not depend on the dialog itself being on screen.
    QVERIFY(!dlg->loadButton()->isVisibleTo(dlg.get()));
    // The dialog holds the hint handler now.
    app->setHint("over here");
    QCOMPARE(w<QPlainTextEdit>("hintBox")->toPlainText(), QString("over here"));
    QVERIFY(errors().empty());
    // No Cancel button: Escape in a box leaves the dialog open.
    QTest::keyClick(w<SpinEdit>("widthBox"), Qt::Key_Escape);
    QVERIFY(dlg->isVisible());
}

// Opening copies the picture's size into five boxes and its pixels into the working file and the
// preview. The source path keeps pointing at the original.
void TestComposerDialog::openingTakesTheMainWindowsPicture() {
    host->current = picture("wide.bmp", 600, 100);
    open();
    QCOMPARE(text("stretchWidthBox"), QString("600"));
    QCOMPARE(w<SpinEdit>("stretchWidthBox")->value(), 600);  // above its maximum of 512
    QCOMPARE(text("stretchHeightBox"), QString("100"));
    QCOMPARE(text("widthBox"), QString("600"));
    QCOMPARE(text("heightBox"), QString("100"));
    QCOMPARE(text("gradientOffsetBox"), QString("600"));
    // The ratio is width times 1000 divided by height: 600 * 1000 / 100 = 6000.
    QCOMPARE(dlg->aspectRatio(), 6000);
    QCOMPARE(dlg->stretchWidth(), 600);
    QCOMPARE(dlg->stretchHeight(), 100);
    QCOMPARE(dlg->sourcePicture(), host->current);
    QCOMPARE(dlg->mainWindowPicture(), host->current);
    // The dialog works on this copy under its own file name. Later commands such as the resample
    // change the copy, not the host's file.
    QVERIFY(samePixels(loaded(dlg->pictureFile()), loaded(host->current)));
    QVERIFY(samePixels(dlg->previewPicture(), loaded(host->current)));
    QVERIFY(errors().empty());
}

// Follows a height above the box's limit of 512: a text set by the dialog keeps it, Create uses
// it, and leaving the box cuts it down.
void TestComposerDialog::tallNewPictureKeepsTypedHeightUntilLeft() {
    open();
    pick("pictureLoadNew");
    QVERIFY(dlg->loadButton()->isVisible());
    const QString tall = picture("tall.bmp", 100, 900);
    // Two browses are scripted: the first picks the tall picture, the second is cancelled.
    host->answers = {tall, ""};
    click("loadButton");
    // QCOMPARE needs the same type on both sides, hence the cast to QObject*.
    QCOMPARE(host->requesters.back(), static_cast<QObject*>(dlg->loadButton()));
    QCOMPARE(dlg->newPicture(), tall);
    QCOMPARE(dlg->sourcePicture(), tall);
    QCOMPARE(text("heightBox"), QString("900"));

    click("createButton");  // Create
    QVERIFY(errors().empty());
    // The background gets the full 900 rows, because the button click did not leave heightBox and
    // so did not limit its text.
    QCOMPARE(dlg->previewPicture().height(), 900);
    QCOMPARE(loaded(dlg->backgroundFile()).height(), 900);

    leave("heightBox");
    QCOMPARE(text("heightBox"), QString("512"));

    // A cancelled browse forgets the new picture, loads nothing, and still copies the height.
    w<SpinEdit>("stretchHeightBox")->setText("77");
    // Set to something other than 77, so that the 77 found after the click must have come from the
    // cancelled browse copying the stretch height.
    w<SpinEdit>("heightBox")->setText("5");
    click("loadButton");
    QVERIFY(dlg->newPicture().isEmpty());
    QCOMPARE(dlg->sourcePicture(), tall);
    QCOMPARE(text("heightBox"), QString("77"));
}

// "No picture" clears the preview and the gradient offset, but forgets neither the source path nor
// the working file. That is what lets the last step go back to the main window's picture.
void TestComposerDialog::noPictureKeepsTheSourcePicture() {
    host->current = picture("wide.bmp", 600, 100);
    open();
    // Raw bytes, not pixels, so any change to the file counts, even one that would decode to the
    // same picture.
    const QByteArray fore = readFile(dlg->pictureFile());
    pick("pictureNone");
    QVERIFY(w<QWidget>("settingsPanel")->isHidden());
    QVERIFY(!dlg->loadButton()->isVisibleTo(dlg.get()));
    QVERIFY(dlg->previewPicture().empty());
    QCOMPARE(text("gradientOffsetBox"), QString("0"));
    QCOMPARE(dlg->sourcePicture(), host->current);
    QCOMPARE(readFile(dlg->pictureFile()), fore);

    pick("pictureFromMainWindow");  // back to the main window's picture
    QVERIFY(!w<QWidget>("settingsPanel")->isHidden());
    QVERIFY(samePixels(dlg->previewPicture(), loaded(host->current)));
}

// A newly chosen tile makes the earlier result out of date, and the result file is emptied; a
// cancelled choice must leave it alone.
void TestComposerDialog::tileImageEmptiesTheResultFile() {
    host->current = picture("wide.bmp", 600, 100);
    open();
    // Handing back writes the preview to the result file. Without this step, the size of 0 at the
    // end would prove nothing.
    click("handBackButton");  // a non-empty result file first
    QVERIFY(QFileInfo(dlg->backgroundFile()).size() > 0);

    host->answers = {""};  // cancelled: nothing changes
    click("tileButton");
    QVERIFY(dlg->tileImage().empty());
    QVERIFY(QFileInfo(dlg->backgroundFile()).size() > 0);

    const QString tile = picture("tile.bmp", 16, 12);
    // The fake host also makes an accepted answer its current picture, so from the click on
    // host->current is the tile and no longer wide.bmp.
    host->answers = {tile};
    click("tileButton");
    QCOMPARE(host->requesters.back(), static_cast<QObject*>(dlg->tileButton()));
    QCOMPARE(dlg->tilePicturePath(), tile);
    QVERIFY(samePixels(dlg->tileImage(), loaded(tile)));
    QCOMPARE(w<QLabel>("tileView")->pixmap().size(), QSize(16, 12));
    QCOMPARE(QFileInfo(dlg->backgroundFile()).size(), 0);
    QVERIFY(errors().empty());
}

void TestComposerDialog::colourButtonsShareOneDialog() {
    open();
    // Consumed in click order: button 1 gets red, button 2 is cancelled, button 2 gets navy,
    // button 1 is cancelled. An empty optional stands for the Cancel button.
    fakes->colors->answers = {QColor(255, 0, 0), std::nullopt, QColor(0, 0, 128), std::nullopt};
    click("colorButton1");
    QCOMPARE(dlg->color1(), colors::red);
    QCOMPARE(w<QWidget>("colorSwatch1")->palette().color(QPalette::Window), QColor(255, 0, 0));
    click("colorButton2");  // cancelled
    QCOMPARE(dlg->color2(), colors::white);
    click("colorButton2");
    QCOMPARE(dlg->color2(), colors::navy);
    QCOMPARE(w<QWidget>("colorSwatch2")->palette().color(QPalette::Window), QColor(0, 0, 128));
    click("colorButton1");  // cancelled
    QCOMPARE(dlg->color1(), colors::red);
    // Each showing starts at the colour its button's swatch shows, white at
    // first, not at the colour the shared dialog chose last.
    const std::vector<QColor> startedAt{Qt::white, Qt::white, Qt::white, QColor(255, 0, 0)};
    QCOMPARE(fakes->colors->shownWith, startedAt);
}

// Three showings of the save dialog: accepted with nothing to save, cancelled, and accepted with a
// picture. Each is checked for the folder it starts in.
void TestComposerDialog::saveOffersDocumentsThenLastFolder() {
    open();  // no picture: the preview is empty
    const QString first = dir->filePath("sub/first.bmp");
    QDir(dir->path()).mkdir("sub");
    // The accepted name is remembered although nothing is written, which the later showings prove
    // by starting in "sub".
    fakes->files->answers = {first};
    click("saveButton");
    QVERIFY(!QFile::exists(first));  // an empty preview writes nothing
    QCOMPARE(fakes->files->shown.size(), std::size_t(1));
    QCOMPARE(fakes->files->shown[0].kind, FileDialogKind::SavePicture);
    QCOMPARE(fakes->files->shown[0].filter, QString("Windows Bitmap |*.bmp;"));
    QCOMPARE(fakes->files->shown[0].initialDir, documentsFolder());
    QVERIFY(!documentsFolder().isEmpty());

    host->current = picture("wide.bmp", 600, 100);
    // The host's picture is taken over on opening, so the dialog must be hidden and shown again
    // before the preview holds anything to save.
    dlg->hide();
    open();
    fakes->files->answers = {std::nullopt};  // cancelled: the folder stays
    click("saveButton");
    const QString second = dir->filePath("second.bmp");
    fakes->files->answers = {second};
    click("saveButton");
    // The start folder carries native separators and a trailing one, so the expected path is built
    // the same way.
    QCOMPARE(fakes->files->shown[1].initialDir, QDir::toNativeSeparators(dir->path() + "/sub/"));
    QCOMPARE(fakes->files->shown[2].initialDir, QDir::toNativeSeparators(dir->path() + "/sub/"));
    // The last accepted file name is offered again; the cancelled showing in between did not clear
    // it.
    QCOMPARE(fakes->files->shown[2].fileName, first);
    QVERIFY(samePixels(loaded(second), loaded(host->current)));
    QVERIFY(errors().empty());
}

// No Create comes first: handing back must itself put the previewed picture into the result file
// before telling the host about it.
void TestComposerDialog::handBackRightAfterOpening() {
    host->current = picture("wide.bmp", 600, 100);
    // Kept separately because the hand-back calls setCurrentPicture(), which overwrites
    // host->current with the path of the result file.
    const QString source = host->current;
    open();
    click("handBackButton");
    QVERIFY(samePixels(loaded(dlg->backgroundFile()), loaded(source)));
    // The order matters: the path is set first and shown second.
    QCOMPARE(host->calls, QStringList({"set " + dlg->backgroundFile(), "show " + dlg->backgroundFile()}));
    QVERIFY(dlg->isVisible());  // the dialog stays open
}

// Each row picks an aspect, types into one stretch box and lists the state of the dependent boxes
// afterwards. Background height and gradient offset are included because they follow the stretch
// size.
void TestComposerDialog::aspectRule_data() {
    QTest::addColumn<QString>("aspect");  // radio item picked
    QTest::addColumn<QString>("box");     // where the user types
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("width");   // stretched width box afterwards
    QTest::addColumn<QString>("height");  // stretched height box afterwards
    QTest::addColumn<bool>("widthEnabled");
    QTest::addColumn<bool>("heightEnabled");
    QTest::addColumn<int>("stretchWidth");
    QTest::addColumn<QString>("backHeight");  // heightBox
    QTest::addColumn<QString>("gradOffset");  // gradientOffsetBox
    // A 600 x 100 picture: the ratio is 6000.
    QTest::newRow("horizontal: height follows width") << "aspectHorizontal"
                                                      << "stretchWidthBox"
                                                      << "300"
                                                      << "300"
                                                      << "50" << true << false << 300 << "50"
                                                      << "300";
    // The same rule turned round: width = 50 * 6000 / 1000 = 300, and now the width box is the
    // derived, disabled one.
    QTest::newRow("vertical: width follows height") << "aspectVertical"
                                                    << "stretchHeightBox"
                                                    << "50"
                                                    << "300"
                                                    << "50" << false << true << 300 << "50"
                                                    << "300";
    // 90 * 6000 / 1000 = 540, which is above the width box's limit, so the derived width stops at
    // 512. The typed height stays 90, so the two no longer match the ratio exactly.
    QTest::newRow("vertical: width limited to 512") << "aspectVertical"
                                                    << "stretchHeightBox"
                                                    << "90"
                                                    << "512"
                                                    << "90" << false << true << 512 << "90"
                                                    << "512";
    // With no aspect the height keeps the picture's 100. The typed 700 stands because the box was
    // not left. This is the one row where the gradient offset differs from the stretched width.
    QTest::newRow("none: typed width read unclamped") << "aspectNone"
                                                      << "stretchWidthBox"
                                                      << "700"
                                                      << "700"
                                                      << "100" << true << true << 700 << "100"
                                                      << "624";
}

void TestComposerDialog::aspectRule() {
    QFETCH(QString, aspect);
    QFETCH(QString, box);
    QFETCH(QString, typed);
    host->current = picture("wide.bmp", 600, 100);
    open();
    w<QTabWidget>("pages")->setCurrentIndex(1);
    // Comes before the aspect and the typing: the stretch controls follow this check box, and a
    // disabled radio button would ignore its click.
    w<QCheckBox>("stretchCheck")->click();
    w<QRadioButton>(aspect.toLatin1())->click();
    // The byte array made by toLatin1() lives until the end of the statement, long enough for
    // type() to use its characters as the control's name.
    type(box.toLatin1(), typed);
    QTEST(text("stretchWidthBox"), "width");
    QTEST(text("stretchHeightBox"), "height");
    QTEST(w<SpinEdit>("stretchWidthBox")->isEnabled(), "widthEnabled");
    QTEST(w<SpinEdit>("stretchHeightBox")->isEnabled(), "heightEnabled");
    QTEST(dlg->stretchWidth(), "stretchWidth");
    // Compared with the box itself rather than a data column, so the getter and the visible value
    // cannot drift apart.
    QCOMPARE(dlg->stretchHeight(), w<SpinEdit>("stretchHeightBox")->value());
    QTEST(text("heightBox"), "backHeight");
    QTEST(text("gradientOffsetBox"), "gradOffset");
    // The ratio stays that of the loaded picture, whatever sizes are typed. Deriving it from the
    // boxes would let rounding and the 512 limit pile up.
    QCOMPARE(dlg->aspectRatio(), 6000);
    QVERIFY(errors().empty());
}

// Two mechanisms set the enabled state: clicks act at once, and an idle update applies the check
// box later. The idle update works only while the stretch page is shown and the aspect is "None".
void TestComposerDialog::enableRulesFollowCheckBoxAndAspect() {
    host->current = picture("wide.bmp", 600, 100);
    open();
    auto* check = w<QCheckBox>("stretchCheck");
    QWidget* controls[] = {w<QWidget>("stretchWidthBox"), w<QWidget>("stretchHeightBox"), w<QWidget>("aspectChoice")};
    // The result lists width box, height box and aspect choice, in that order, so {false, true,
    // true} means that just the width box is disabled.
    auto enabled = [&] {
        QList<bool> out;
        for (QWidget* c : controls) out << c->isEnabled();
        return out;
    };
    const QList<bool> on{true, true, true}, off{false, false, false};

    check->click();  // ticked: enabled at once
    QCOMPARE(enabled(), on);
    check->click();  // unticked with "None": disabled at once ...
    QCOMPARE(enabled(), off);
    // Forces the state the idle update would undo, so that it can be seen whether the update ran.
    for (QWidget* c : controls) c->setEnabled(true);
    app->processIdle();  // ... but the page is not shown, so the idle update does not run
    QCOMPARE(enabled(), on);
    w<QTabWidget>("pages")->setCurrentIndex(1);
    app->processIdle();  // ... and at the next idle moment while it is
    QCOMPARE(enabled(), off);

    check->click();
    pick("aspectVertical");  // "Vertical": the width box follows
    QCOMPARE(enabled(), QList<bool>({false, true, true}));
    // setChecked() does not emit clicked(), unlike the clicks above, so what follows tests the
    // idle update and not the click.
    check->setChecked(false);  // with an aspect chosen the idle update leaves them
    app->processIdle();
    QCOMPARE(enabled(), QList<bool>({false, true, true}));
    pick("aspectHorizontal");
    QCOMPARE(enabled(), QList<bool>({true, false, true}));
    // Picking "None" enables all three at once although the check box is not ticked; the next idle
    // update then disables them.
    pick("aspectNone");
    QCOMPARE(enabled(), on);
    app->processIdle();  // "None" again: the unticked box rules
    QCOMPARE(enabled(), off);
}

// The second resample must start from the working file the first one wrote: 600 x 100 to 300 x 50
// to 150 x 25, not straight from the source to 150 x 25.
void TestComposerDialog::resampleTwiceResamplesTheResampledFile() {
    const QString source = picture("wide.bmp", 600, 100);
    host->current = source;
    open();
    w<QCheckBox>("stretchCheck")->click();
    pick("aspectHorizontal");
    type("stretchWidthBox", "300");
    QCOMPARE(dlg->stretchWidth(), 300);
    QCOMPARE(dlg->stretchHeight(), 50);
    click("resampleButton");
    // With "Horizontal" still chosen the height follows: 150 * 1000 / 6000 = 25.
    type("stretchWidthBox", "150");
    click("resampleButton");
    QVERIFY(errors().empty());

    const FilterEntry& hermite = *findFilter("Hermite");
    // Repeats the dialog's two steps by hand with the Hermite filter. Despite its name, "expected"
    // holds the source picture and is the input of the first step; "twice" is the result to match.
    Bitmap expected = loaded(source), once(300, 50), twice(150, 25);
    resampleBitmap(expected, once, hermite.kernel, hermite.support);
    resampleBitmap(once, twice, hermite.kernel, hermite.support);
    Bitmap direct = loaded(source), fromSource(150, 25);
    resampleBitmap(direct, fromSource, hermite.kernel, hermite.support);
    QVERIFY(!samePixels(twice, fromSource));  // the fixture tells the two roads apart

    QVERIFY(samePixels(loaded(dlg->pictureFile()), twice));
    QVERIFY(samePixels(dlg->previewPicture(), twice));
    // The resample changes no box, ratio or source.
    QCOMPARE(dlg->aspectRatio(), 6000);
    QCOMPARE(dlg->sourcePicture(), source);
    QCOMPARE(text("stretchWidthBox"), QString("150"));
}

// Covers a refused size, a size too large to allocate, a failure inside the resampling and an
// unreadable input. All must end in one error message with nothing changed.
void TestComposerDialog::resampleErrorsKeepFileAndPreview_data() {
    QTest::addColumn<QString>("width");
    QTest::addColumn<QString>("height");
    QTest::addColumn<bool>("removeWorkingFile");
    QTest::addColumn<QString>("error");
    QTest::newRow("zero width")
        << "0"
        << "50" << false << "The picture cannot be stretched to 0 x 50 pixels: width and height must be at least 1.";
    // 2000000000 still fits in a 32-bit int, whose maximum is 2147483647, so the text is read
    // without error and it is the allocation that fails.
    QTest::newRow("beyond memory") << "2000000000"
                                   << "2000000000" << false
                                   << "Not enough memory for a bitmap of 2000000000 x 2000000000 pixels.";
    // Bringing 100 rows down to a single one is reported as an error, though both sizes are at
    // least 1.
    QTest::newRow("height 1 from 100") << "300"
                                       << "1" << false << "Floating point division by zero.";
    // The temporary directory is not yet known when the rows are built, so "%1" stands in for the
    // path and the test fills it in.
    QTest::newRow("working file gone") << "300"
                                       << "50" << true << "Cannot open file %1.";
}

void TestComposerDialog::resampleErrorsKeepFileAndPreview() {
    QFETCH(QString, width);
    QFETCH(QString, height);
    QFETCH(bool, removeWorkingFile);
    QFETCH(QString, error);
    host->current = picture("wide.bmp", 600, 100);
    open();
    w<QCheckBox>("stretchCheck")->click();
    // No aspect is chosen, so neither box changes the other and both typed values reach the
    // command.
    type("stretchWidthBox", width);  // typed, not left: read unclamped
    type("stretchHeightBox", height);
    // Must come after opening, which is when the working file is written.
    if (removeWorkingFile) QFile::remove(dlg->pictureFile());
    const QByteArray fore = readFile(dlg->pictureFile());
    // A copy taken before the click, to compare with the preview after the failed command.
    const Bitmap preview = dlg->previewPicture();
    click("resampleButton");
    QCOMPARE(errors(), std::vector<QString>{error.contains("%1") ? error.arg(dlg->pictureFile()) : error});
    QCOMPARE(readFile(dlg->pictureFile()), fore);
    QVERIFY(samePixels(dlg->previewPicture(), preview));
    QCOMPARE(QApplication::overrideCursor(), nullptr);
}

// Create treats bad input in three ways: sizes too large are reduced and written back to the
// boxes, an offset beyond the width is replaced, and a text that is no integer is refused.
void TestComposerDialog::createClampsAndReadsOffsetStrictly() {
    host->current = picture("small.bmp", 100, 50);
    open();
    // Width 2000 -> 1400, height 2000 -> 800 -> 512 by the box's limit.
    type("widthBox", "2000");
    type("heightBox", "2000");
    type("gradientOffsetBox", "30");
    click("createButton");
    QVERIFY(errors().empty());
    QCOMPARE(text("widthBox"), QString("1400"));
    QCOMPARE(text("heightBox"), QString("512"));
    QCOMPARE(dlg->previewPicture().width(), 1400);
    QCOMPARE(dlg->previewPicture().height(), 512);
    // 30 lies within the width of 1400, so it is left as typed.
    QCOMPARE(text("gradientOffsetBox"), QString("30"));

    // An offset beyond the width becomes "0".
    type("widthBox", "300");
    type("gradientOffsetBox", "400");
    // 400 is greater than the width of 300. This is corrected without a message, as the single
    // error compared further down shows.
    click("createButton");
    QCOMPARE(text("gradientOffsetBox"), QString("0"));

    // A text that is no integer stops the command with nothing painted or saved.
    const QByteArray result = readFile(dlg->backgroundFile());
    type("gradientOffsetBox", "-");
    click("createButton");
    QCOMPARE(errors(), std::vector<QString>{"'-' is not a valid integer value."});
    QVERIFY(dlg->previewPicture().empty());
    QCOMPARE(readFile(dlg->backgroundFile()), result);
    QCOMPARE(QApplication::overrideCursor(), nullptr);
}

void TestComposerDialog::createPaintsWithTheChosenColourAndShowsMessages() {
    host->current = picture("small.bmp", 100, 50);
    open();
    fakes->colors->answers = {QColor(255, 0, 0)};
    click("colorButton1");
    type("widthBox", "200");
    type("heightBox", "60");
    // The picture is moved 10 to the right and 5 down, so its top left pixel must turn up at (10,
    // 5), while (0, 0) shows the background colour.
    type("horizontalOffsetBox", "10");
    type("verticalOffsetBox", "5");
    click("createButton");
    const Bitmap result = loaded(dlg->backgroundFile());
    QCOMPARE(result.width(), 200);
    QCOMPARE(result.height(), 60);
    QCOMPARE(result.image().pixelColor(0, 0), QColor(255, 0, 0));
    QCOMPARE(result.image().pixelColor(10, 5), loaded(host->current).image().pixelColor(0, 0));
    QVERIFY(samePixels(dlg->previewPicture(), result));

    // "Tiled Background" without a tile image: the message, then the picture on white.
    pick("modeTiled");
    click("createButton");
    // This is a plain message and not an error: errors() stays empty, and Create still goes on to
    // write the file.
    QCOMPARE(fakes->messages->messages(), std::vector<QString>{"Open BMP first"});
    QCOMPARE(fakes->messages->shown.back().title, QString("Varnel"));
    // White although colour 1 is still red: without a tile image the chosen colour is not used as
    // a substitute.
    QCOMPARE(loaded(dlg->backgroundFile()).image().pixelColor(0, 0), QColor(255, 255, 255));
    QVERIFY(errors().empty());
}

void TestComposerDialog::refusedCreateKeepsFileClearsPreview_data() {
    QTest::addColumn<int>("mode");
    QTest::addColumn<QString>("width");
    QTest::addColumn<QString>("height");
    QTest::addColumn<QString>("offset");
    QTest::addColumn<QString>("error");
    // Too small a size is refused and quoted as typed, unlike one that is too large, which is
    // reduced.
    QTest::newRow("width below 1")
        << 0 << "-5"
        << "60"
        << "0"
        << "The background size -5 x 60 is not possible: width and height must be at least 1.";
    // The same refusal in a different mode, so the size check is not tied to one way of painting.
    QTest::newRow("height below 1")
        << 1 << "200"
        << "0"
        << "0"
        << "The background size 200 x 0 is not possible: width and height must be at least 1.";
    // The background is 50 wide and the picture 100. The size is valid in itself, but this mode
    // refuses it.
    QTest::newRow("SoftMirror narrower than the picture")
        << 7 << "50"
        << "60"
        << "0"
        << "The background must be at least as wide as the image to perform this operation.";
    QTest::newRow("offset not an integer") << 0 << "200"
                                           << "60"
                                           << "-"
                                           << "'-' is not a valid integer value.";
}

// Every "Create" clears the preview first; one that stops on an error leaves it
// empty and the result file as it was, whichever step refuses.
void TestComposerDialog::refusedCreateKeepsFileClearsPreview() {
    QFETCH(int, mode);
    QFETCH(QString, width);
    QFETCH(QString, height);
    QFETCH(QString, offset);
    QFETCH(QString, error);
    host->current = picture("small.bmp", 100, 50);
    open();
    type("widthBox", "200");
    type("heightBox", "60");
    // A successful Create first, so that there is both a result file to keep and a preview to
    // clear.
    click("createButton");
    const QByteArray result = readFile(dlg->backgroundFile());
    QVERIFY(!result.isEmpty());
    QVERIFY(!dlg->previewPicture().empty());

    // The modes in the data rows are positions in the radio group, not button names.
    w<RadioGroup>("backgroundMode")->setItemIndex(mode);
    type("widthBox", width);
    type("heightBox", height);
    type("gradientOffsetBox", offset);
    click("createButton");
    QCOMPARE(errors(), std::vector<QString>{error});
    QCOMPARE(readFile(dlg->backgroundFile()), result);
    QVERIFY(dlg->previewPicture().empty());
    QCOMPARE(QApplication::overrideCursor(), nullptr);
}

// An empty file counts as a picture without size: it is accepted without an error, and all values
// derived from a size stay at 0.
void TestComposerDialog::emptyWorkingPictureLoadsWithoutRatio() {
    // "BackGnd.bmp" after a tile image was chosen and handed back is a zero-byte file.
    host->current = dir->filePath("BackGnd.bmp");
    // Opening for writing creates the file, and the temporary QFile closes it at the end of the
    // statement, leaving zero bytes.
    QFile(host->current).open(QIODevice::WriteOnly);
    open();
    QVERIFY(errors().empty());
    QCOMPARE(dlg->sourcePicture(), host->current);
    QCOMPARE(dlg->aspectRatio(), 0);
    QVERIFY(dlg->previewPicture().empty());
    QCOMPARE(text("stretchWidthBox"), QString("0"));
    QCOMPARE(text("gradientOffsetBox"), QString("0"));

    // Without a ratio "Horizontal" leaves the height as it is.
    w<QCheckBox>("stretchCheck")->click();
    // Typed before "Horizontal" is picked, since that choice disables the height box.
    type("stretchHeightBox", "40");
    pick("aspectHorizontal");
    type("stretchWidthBox", "300");
    // With a usable ratio the 300 would have set a new height; with a ratio of 0 there is nothing
    // to divide by, so 40 stays.
    QCOMPARE(text("stretchHeightBox"), QString("40"));
    QCOMPARE(dlg->stretchWidth(), 300);
    QCOMPARE(dlg->stretchHeight(), 40);
    QVERIFY(errors().empty());
}

// The same dialog object is hidden and shown again. The user's choices stay, while the values
// taken from the picture, such as the ratio, are set up again.
void TestComposerDialog::choicesSurviveReopening() {
    host->current = picture("wide.bmp", 600, 100);
    open();
    pick("modeTwoWayGradient");
    w<QCheckBox>("stretchCheck")->click();
    pick("aspectVertical");
    type("mergeBox", "7");
    fakes->colors->answers = {QColor(0, 0, 128)};
    click("colorButton2");
    dlg->hide();
    app->setHintHandler([] {}, app.get());  // the main window takes the hints back

    open();
    QCOMPARE(w<RadioGroup>("backgroundMode")->itemIndex(), 2);
    QCOMPARE(w<RadioGroup>("aspectChoice")->itemIndex(), 1);
    QVERIFY(w<QCheckBox>("stretchCheck")->isChecked());
    QCOMPARE(text("mergeBox"), QString("7"));
    QCOMPARE(dlg->color2(), colors::navy);
    QCOMPARE(dlg->aspectRatio(), 6000);
    // The handler was replaced while the dialog was hidden, so this text reaches the memo only if
    // opening installed the dialog's own handler again.
    app->setHint("back again");  // and the dialog takes them on each opening
    QCOMPARE(w<QPlainTextEdit>("hintBox")->toPlainText(), QString("back again"));
}

// The dialog finds the mode of the checked button by the button's name in the
// table of modes: every mode has its button, showing the mode's caption, and
// every button of the group stands for a mode.
void TestComposerDialog::everyBackgroundModeHasItsButton() {
    open();
    auto* group = w<RadioGroup>("backgroundMode");
    for (const BackgroundModeRow& row : kBackgroundModes) {
        // Looks at direct children only, so a button of that name deeper down would not count as
        // belonging to the group.
        auto* button = group->findChild<QRadioButton*>(row.objectName, Qt::FindDirectChildrenOnly);
        QVERIFY2(button, row.objectName);
        QCOMPARE(button->text(), QString(row.caption));
        button->click();
        QCOMPARE(dlg->chosenMode(), row.mode);
    }
    // The loop showed a button for each row; equal counts then rule out a button without a row.
    QCOMPARE(group->count(), int(kBackgroundModes.size()));
    QVERIFY(errors().empty());
}

void TestComposerDialog::oddTextInEveryBox_data() {
    QTest::addColumn<QString>("odd");
    QTest::newRow("empty") << "";
    QTest::newRow("lone minus") << "-";
    // The lowest 32-bit int. Its negation does not fit in an int, so arithmetic on offsets and
    // sizes meets an extreme here.
    QTest::newRow("int min") << "-2147483648";
    QTest::newRow("int max") << "2147483647";
    // Digits only, yet too large for a 32-bit int, so it looks like a number but cannot be read as
    // one.
    QTest::newRow("beyond int") << "99999999999";
}

// Every box in turn, and then all of them, holding an odd text while every
// command button is pressed in every mode: each press ends either with a result
// the preview shows or with an error the user can read, and the cursor restored.
void TestComposerDialog::oddTextInEveryBox() {
    QFETCH(QString, odd);
    host->current = picture("wide.bmp", 60, 10);
    open();
    w<QCheckBox>("stretchCheck")->click();
    const char* boxes[] = {"verticalOffsetBox", "horizontalOffsetBox", "stretchWidthBox",   "stretchHeightBox",
                           "widthBox",          "heightBox",           "gradientOffsetBox", "mergeBox"};
    // The texts right after opening, put back after each round so that one box at a time is odd.
    QStringList sane;
    for (const char* box : boxes) sane << text(box);
    fakes->files->answers.assign(100, dir->filePath("saved.bmp"));

    // Presses a button and judges just the errors added by that press. A failed QCOMPARE or
    // QVERIFY returns from the lambda, not from the test; the failure is recorded and later
    // presses still run.
    auto press = [&](const char* button) {
        const std::size_t before = errors().size();
        click(button);
        QCOMPARE(QApplication::overrideCursor(), nullptr);
        for (std::size_t i = before; i < errors().size(); ++i) {
            const QString e = errors()[i];
            // Rejects an empty text, the catch-all message and the names of C++ library
            // exceptions, none of which tell the user what went wrong.
            QVERIFY2(!e.isEmpty() && e != "Unknown error." && !e.contains("std::"), qPrintable(button + (": " + e)));
        }
        // A Create without a new error must have left the preview and the file on disk with the
        // same pixels.
        if (QByteArray(button) == "createButton" && errors().size() == before && QFile::exists(dlg->backgroundFile()))
            QVERIFY(samePixels(dlg->previewPicture(), loaded(dlg->backgroundFile())));
    };
    auto createInEveryMode = [&] {
        // The bound is written out rather than taken from kBackgroundModes, so a mode added to
        // that table has to be added here as well.
        for (int mode = 0; mode < 8; ++mode) {
            w<RadioGroup>("backgroundMode")->setItemIndex(mode);
            press("createButton");
        }
    };
    for (int b = 0; b < 8; ++b) {
        w<SpinEdit>(boxes[b])->setText(odd);
        createInEveryMode();
        press("resampleButton");
        // Restores all boxes, since commands and the stretch boxes change others. The stretch
        // boxes come before the width, height and gradient boxes in the array, so a copy made
        // along the way is overwritten with the right text.
        for (int k = 0; k < 8; ++k) w<SpinEdit>(boxes[k])->setText(sane[k]);
    }
    for (const char* box : boxes) w<SpinEdit>(box)->setText(odd);
    createInEveryMode();
    pick("pictureNone");
    // Filled in again because picking "no picture" changes boxes itself, for example setting the
    // gradient offset to 0.
    for (const char* box : boxes) w<SpinEdit>(box)->setText(odd);
    createInEveryMode();
    pick("pictureFromMainWindow");
    // The host has no queued answers here, so the tile button's browse counts as cancelled.
    for (const char* button :
         {"resampleButton", "saveButton", "handBackButton", "tileButton", "colorButton1", "colorButton2"})
        press(button);
}

// Texts are compared character by character, including spelling, double blanks and blanks at
// either end. A change of wording in the dialog needs the same change here. Several rows name a
// control inside a group and expect the group's text.
void TestComposerDialog::hintMemoTexts_data() {
    QTest::addColumn<QString>("control");
    QTest::addColumn<QString>("memo");
    const QString preview = "Preview of the picture wich will be displayed in Varnel by pressing \">Varnel\" button.";
    const QString radPicture =
        "Choose whether you want to crate a bmp using the current picture of the toolbar, load a picture from a file, "
        "or use  no picture.  The last option allows to create a plain (one color, gradient or tiled) background.";
    const QString offset =
        "Move Picture to the right and left. Enter value in Edit Box and  Press create to fix it at this position. The "
        "value also can be negativ. ";
    const QString stretch =
        "Change size of the base Image. Value in Pixel! Only enabled when checkbox is checked. Visible after clicking "
        "\"create\".";
    const QString gradient =
        " Choose whether you want to display a plain background,a one- or two way gradient or a tiled background "
        "image. "
        "With merge background you may create a gradient connectin between the (tiled) pictures. The merge function is "
        "very slow, so please be patient!";
    const QString size =
        "Setting for the background size. Usually you want to put your picture on an background wich is bigger the the "
        "picture itself. By pressing create, you start painting something on the background and then the picture will "
        "be added. If you like the design you might save the picture as new file name.";
    const QString aspect = "You maintain the aspect ratio of the base image depending on the reference value. ";
    QTest::newRow("previewGroup") << "previewGroup" << preview;
    QTest::newRow("preview") << "preview" << preview;
    QTest::newRow("pictureGroup") << "pictureGroup"
                                  << "Choose Pictuee";
    QTest::newRow("loadButton") << "loadButton"
                                << "Load another picture, rather then modifying the current toolbar picture.";
    QTest::newRow("pictureChoice") << "pictureChoice" << radPicture;
    QTest::newRow("pictureChoice item") << "pictureNone" << radPicture;
    QTest::newRow("aspectChoice") << "aspectChoice" << aspect;
    QTest::newRow("aspectChoice item") << "aspectVertical" << aspect;
    QTest::newRow("offsetGroup") << "offsetGroup" << offset;
    QTest::newRow("offset box") << "verticalOffsetBox" << offset;
    QTest::newRow("Stretch Image group") << "stretchGroup" << stretch;
    QTest::newRow("stretchCheck") << "stretchCheck" << stretch;
    QTest::newRow("stretch box") << "stretchHeightBox" << stretch;
    QTest::newRow("resample button") << "resampleButton" << stretch;
    QTest::newRow("tileButton") << "tileButton"
                                << "You can also put another tile image as Background behind the chosen display image.";
    QTest::newRow("tileView") << "tileView"
                              << "Preview of the Tile Image. The size of the preview is not similar to the final "
                                 "background size.";
    QTest::newRow("backgroundMode") << "backgroundMode" << gradient;
    QTest::newRow("backgroundMode item") << "modeMirrorBlend" << gradient;
    QTest::newRow("colorsGroup") << "colorsGroup"
                                 << "Choose a Color  Background.";
    QTest::newRow("colorButton1") << "colorButton1"
                                  << "Background color 1";
    QTest::newRow("colorSwatch1") << "colorSwatch1"
                                  << "Background color 1";
    QTest::newRow("colorButton2") << "colorButton2"
                                  << "Background Color 2. Only for 2 way gradient";
    QTest::newRow("colorSwatch2") << "colorSwatch2"
                                  << "Background Color 2. Only for 2 way gradient";
    QTest::newRow("backgroundSizeGroup") << "backgroundSizeGroup" << size;
    QTest::newRow("merge box") << "mergeBox" << size;
    QTest::newRow("Create")
        << "createButton"
        << "After you finished the picture - size and position and background you may merge this as "
           "a bmp image (Backgnd.bmp). Merging the picture boundary make a gradient line with the "
           "colors of the picture corner on the background. It looks nice for some pictures. This is "
           "a very slow process and may take a few minutes.";
    QTest::newRow("> Varnel") << "handBackButton"
                              << " Set Picture in Varnel Toolbar. From there you may st this picture into  Explorer.";
    QTest::newRow("Save") << "saveButton"
                          << "Save Backgnd.bmp as seperate File. Choose a filename with the Save Dialog.";
    // The memo has no hint of its own, so pointing at it must clear the text rather than keep the
    // last one.
    QTest::newRow("memo itself: none") << "hintBox"
                                       << "";
}

void TestComposerDialog::hintMemoTexts() {
    QFETCH(QString, control);
    QFETCH(QString, memo);
    open();
    // Puts a different text in the memo first, so that a match cannot be a leftover. This matters
    // most for the row that expects an empty memo.
    app->setHint("something else");
    app->hintFromWidget(w<QWidget>(control.toLatin1()));
    QCOMPARE(w<QPlainTextEdit>("hintBox")->toPlainText(), memo);
}

// The last two rows are controls for which the topic of an enclosing control is expected; the
// others get the topic of their own group.
void TestComposerDialog::f1AsksForTheFocusedControlsTopic_data() {
    QTest::addColumn<QString>("control");
    QTest::addColumn<int>("topic");
    QTest::newRow("pictureChoice item") << "pictureLoadNew" << 5;
    QTest::newRow("offset box") << "horizontalOffsetBox" << 7;
    QTest::newRow("aspectChoice item") << "aspectNone" << 9;
    QTest::newRow("stretch box") << "stretchWidthBox" << 6;
    QTest::newRow("backgroundMode item") << "modeEdgeGradient" << 10;
    QTest::newRow("background size box: the page control's") << "widthBox" << 4;
    QTest::newRow("memo: the panel's") << "hintBox" << 14;
}

void TestComposerDialog::f1AsksForTheFocusedControlsTopic() {
    QFETCH(QString, control);
    QFETCH(int, topic);
    host->current = picture("wide.bmp", 600, 100);
    open();
    app->setHelpFile(dir->filePath("Varnel.hlp"));
    QWidget* target = w<QWidget>(control.toLatin1());
    // A widget on a page that is not shown cannot take the focus, so the page holding the target
    // is brought up first. For the memo, which lies on none of the pages, the current page stays.
    for (int page = 0; page < 3; ++page)
        if (w<QTabWidget>("pages")->widget(page)->isAncestorOf(target)) w<QTabWidget>("pages")->setCurrentIndex(page);
    // Disabled widgets refuse the focus, and the stretch box and the aspect button are among the
    // targets.
    w<QCheckBox>("stretchCheck")->click();  // the stretch controls take part
    target->setFocus();
    // setFocus() reports no failure, so this makes sure the key really goes to the focused control
    // before the topic is judged.
    QCOMPARE(dlg->focusWidget(), target);
    QTest::keyClick(target, Qt::Key_F1);
    // Exactly one request: a key press passed up through the parents must not ask for help a
    // second time.
    QCOMPARE(fakes->help->requests.size(), std::size_t(1));
    QCOMPARE(fakes->help->requests[0].topic, topic);
}

// Supplies main() with a QApplication and runs the slots. The .moc include below it is needed
// because the Q_OBJECT class is defined in a .cpp file and not in a header.
QTEST_MAIN(TestComposerDialog)
#include "test_composer_dialog.moc"
