// The main window: start-up read, hint line, help, link panel, "Delete Image",
// picture browsing and the send command, against scripted services and stores.
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QScreen>
#include <QMenu>
#include <QMenuBar>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QWindow>

#include <cstdio>
#include <functional>
#include <map>
#include <memory>
#include <optional>

#include <jpeglib.h>
#include <jerror.h>

#include "app/cool_bar.h"
#include "app/main_window.h"
#include "core/error.h"
#include "graphics/bitmap.h"
#include "platform/testing/fakes.h"
#include "tests/support/files.h"
#include "tests/support/modal_watchdog.h"
#include "tests/support/ordinary_user.h"

using namespace varnel;
namespace reg = varnel::registry;

namespace {

// A registry in memory: refusals on request, and a count of keys left open.
struct FakeStore : reg::Store {
    // The type is kept beside the text so that a test can store a value of a kind the reader must
    // refuse, such as Dword.
    struct Value {
        reg::ValueType type = reg::ValueType::String;
        std::string data;
    };
    // Key path, then value name, then value. A path with an empty inner map is a key that exists
    // without values, which openKey tells apart from a missing one. The registry root is not part
    // of the path.
    std::map<std::string, std::map<std::string, Value>> keys;
    // Makes createKey throw before it touches the map, so a refused command leaves no new key
    // behind.
    bool refuseCreate = false;
    // Makes writeString throw before it counts or stores anything, so the old value survives a
    // refused write.
    bool refuseWrite = false;
    // Raised by the FakeKey constructor and lowered by its destructor; cleanup() expects it back
    // at zero.
    int openKeys = 0;
    // Counts successful writeString calls. setValue() fills the map directly and is not counted,
    // so a test can seed a value and still expect zero writes.
    int writes = 0;

    // Holds a reference to the store and looks its path up again at each call, so the store must
    // outlive its keys, and a change made through setValue() shows at the next read.
    struct FakeKey : reg::Key {
        FakeStore& store;
        std::string path;
        FakeKey(FakeStore& s, std::string p) : store(s), path(std::move(p)) { ++store.openKeys; }
        ~FakeKey() override { --store.openKeys; }
        // Empty data is returned before the type is looked at, so an empty value of a non-text
        // type reads as empty text and does not throw. A test that wants the type error has to
        // store some text with it.
        std::string readString(const std::string& name) override {
            auto& values = store.keys[path];
            auto it = values.find(name);
            if (it == values.end() || it->second.data.empty()) return {};
            if (it->second.type != reg::ValueType::String && it->second.type != reg::ValueType::ExpandString)
                throw Error(msg::invalidDataType(name));
            return it->second.data;
        }
        // Replaces both data and type: whatever was there before is a plain string afterwards.
        void writeString(const std::string& name, const std::string& value) override {
            if (store.refuseWrite) throw Error(msg::failedToSetData(name));
            ++store.writes;
            store.keys[path][name] = {reg::ValueType::String, value};
        }
    };
    // Gives null for a missing key and adds nothing to the map, which lets startup() check that a
    // mere read leaves no key behind.
    std::unique_ptr<reg::Key> openKey(reg::Root, const std::string& path) override {
        if (!keys.count(path)) return nullptr;
        return std::make_unique<FakeKey>(*this, path);
    }
    std::unique_ptr<reg::Key> createKey(reg::Root, const std::string& path) override {
        if (refuseCreate)
            throw Error("Cannot open the registry key 'HKEY_CURRENT_USER\\" + path + "': Access is denied.");
        // Adds an empty entry if the path is new and leaves the values of an existing key alone.
        keys[path];
        return std::make_unique<FakeKey>(*this, path);
    }
    // Seeds BackBitmap as if it had been set before the program ran: it creates the key when
    // needed and ignores both refusal switches. Call it before startApp(), since the window reads
    // the value while it is being built.
    void setValue(const std::string& data, reg::ValueType type = reg::ValueType::String) {
        keys[MainWindow::kToolbarKey][MainWindow::kBackBitmap] = {type, data};
    }
    // Nothing when the key or the value is missing, but an empty text when the value is there and
    // empty. Tests rely on the difference: "Delete Image" must leave an empty text, a refused send
    // nothing at all. Uses find() so that asking does not create the key.
    std::optional<std::string> value() const {
        auto k = keys.find(MainWindow::kToolbarKey);
        if (k == keys.end()) return std::nullopt;
        auto v = k->second.find(MainWindow::kBackBitmap);
        if (v == k->second.end()) return std::nullopt;
        return v->second.data;
    }
};

// Message boxes that also run a check at the moment a box is shown.
struct WatchedBoxes : testing::FakeMessageBoxes {
    // Called before the box is recorded, so the check sees the window as the user would see it
    // behind the box. May be left empty.
    std::function<void()> onShow;
    void showMessage(QWidget* o, const QString& t, const QString& x, bool c) override {
        if (onShow) onShow();
        FakeMessageBoxes::showMessage(o, t, x, c);
    }
    void showError(QWidget* o, const QString& t, const QString& x) override {
        if (onShow) onShow();
        FakeMessageBoxes::showError(o, t, x);
    }
};

// Without the full stop, which the rows add themselves. The codes come from jerror.h, so the
// expected number follows the JPEG library the test is built with.
QString jpegError(int code) { return QStringLiteral("JPEG error #%1").arg(code); }

// The fake store's refusal to open or create the key, as the error box shows it.
const QString kKeyRefused = QStringLiteral(
    "Cannot open the registry key 'HKEY_CURRENT_USER\\Software\\Microsoft\\Internet Explorer\\Toolbar': "
    "Access is denied.");

// Red grows with x and green with y, so a picture drawn in the wrong place shows other colours at
// a sampled point. With w = 40, column 1 has red 1 * 255 / 40 = 6 and column 39 has 248; the last
// column stays just short of 255.
QImage testPicture(int w, int h) {
    QImage img(w, h, QImage::Format_RGB32);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) img.setPixel(x, y, qRgb(x * 255 / w, y * 255 / h, 90));
    return img;
}

// Files the user may choose: the test picture as a bitmap (40 x 20 unless
// said) or a JPEG picture (48 x 32), a file that is no picture, or none.
using MakeFile = std::function<bool(const QString& path)>;

// Goes through the program's own Bitmap in 24-bit form. The return value is there to fit MakeFile.
bool writeBitmap(const QString& path, int w = 40, int h = 20) {
    Bitmap::fromImage(testPicture(w, h).convertToFormat(QImage::Format_BGR888)).saveToFile(path);
    return true;
}
// The format is given explicitly, so the name may carry a wrong extension or none: "photo.bmp" and
// "photo" both get real JPEG data.
bool writeJpeg(const QString& path, int w = 48, int h = 32) { return testPicture(w, h).save(path, "JPEG", 90); }
bool writeText(const QString& path) { return support::writeFile(path, "not a picture at all"); }
// Reports success without making a file, so that the rows about absent files pass the same check
// on the result as the others.
bool writeNothing(const QString&) { return true; }

// How the hint line is reached: the pointer over a widget, a menu title
// highlighted, or an entry of the Help menu hovered.
using Hover = std::function<void(MainWindow& window, Application& app)>;

// The widget is looked up when the hover runs, not when the row is built: the data functions run
// before any window exists. The name is kept as a bare pointer, so pass a string literal.
Hover overWidget(const char* name) {
    return [name](MainWindow& window, Application& app) { app.hintFromWidget(window.findChild<QWidget*>(name)); };
}

// Highlighted as from the keyboard, the pointer resting elsewhere.
Hover menuTitle(const std::function<QAction*(MainWindow&)>& title) {
    // The action is fetched through a function because the window it belongs to is made later, in
    // the test itself.
    return [title](MainWindow& window, Application&) {
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        window.mainMenu->setActiveAction(title(window));
    };
}
// For titles that can be found by object name. The Help title is the action of a submenu, so its
// row passes a function instead.
Hover menuTitle(const char* name) {
    return menuTitle([name](MainWindow& window) { return window.findChild<QAction*>(name); });
}

// Emits the menu's signal directly, so whatever listens to it runs without the menu being opened
// on the screen.
Hover helpMenuEntry(const char* name) {
    return
        [name](MainWindow& window, Application&) { emit window.helpMenu->hovered(window.findChild<QAction*>(name)); };
}

// A cool-bar band dragged by its grip to a point of the bar.
struct BandDrag {
    // Counted from 0: band 0 holds the buttons, band 1 the address. The remarks in the tests that
    // speak of "band 2" mean index 1.
    int band;
    // In the bar's own coordinates; it may lie outside the bar, as in (-40, 20) or (600, 20), to
    // drag past an edge.
    QPoint to;
};
using BandDrags = QList<BandDrag>;

// Presses half a grip width in from the band's left edge and 10 below its top. The pointer
// therefore sits kGripWidth / 2 right of that edge during the drag, which a test must add when it
// wants the edge at an exact x.
void dragBand(CoolBar* bar, int band, QPoint to) {
    const QPoint grip = bar->bandRect(band).topLeft() + QPoint(CoolBar::kGripWidth / 2, 10);
    QTest::mousePress(bar, Qt::LeftButton, Qt::NoModifier, grip);
    QTest::mouseMove(bar, to);
    QTest::mouseRelease(bar, Qt::LeftButton, Qt::NoModifier, to);
}

// Makes the store's file unusable in the configuration folder; gives the
// reason the error names, or an empty text when the folder could not be set up.
using BreakStore = std::function<QString(const QString& config, const QString& file)>;

}  // namespace

// QTest keeps table cells by meta type, so a column of these types needs a declaration. They are
// made for the aliased types: a second alias of the same std::function signature would declare the
// same type twice and not compile.
Q_DECLARE_METATYPE(BandDrags)
Q_DECLARE_METATYPE(MakeFile)
Q_DECLARE_METATYPE(Hover)
Q_DECLARE_METATYPE(BreakStore)
Q_DECLARE_METATYPE(varnel::registry::ValueType)

class TestMainWindow : public QObject {
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> tmp;
    // Replaced as a whole by startApp(), so a test sets answers and results after that call, not
    // before.
    testing::Fakes fakes;
    // The same object as fakes.messages, kept under its own type so that tests can reach onShow.
    std::shared_ptr<WatchedBoxes> boxes;
    std::unique_ptr<Application> app;
    // Held here as well as by the window, so that its contents can be looked at after a command.
    // Tests that pass another store to startApp() leave this one unused.
    std::shared_ptr<FakeStore> store;
    // Declared after the application it is built on, so that it is also destroyed before it.
    std::unique_ptr<MainWindow> window;

    // In native separators, the form in which the window's paths are compared and in which
    // folderPart() ends.
    QString path(const QString& name) const { return QDir::toNativeSeparators(tmp->filePath(name)); }
    // A file in the test's folder; no path for an empty name.
    QString inTmp(const QString& name) const { return name.isEmpty() ? QString() : path(name); }
    QString bitmapFile(const QString& name, int w = 40, int h = 20) {
        const QString p = path(name);
        writeBitmap(p, w, h);
        return p;
    }
    QString jpegFile(const QString& name, int w = 48, int h = 32) {
        const QString p = path(name);
        writeJpeg(p, w, h);
        return p;
    }
    // Building the window performs the start-up read, so files and registry values must be in
    // place before this call. Call it once per test: a second call would replace the application
    // before the window that was built on it.
    void startApp(std::shared_ptr<reg::Store> s = nullptr) {
        fakes = {};
        boxes = std::make_shared<WatchedBoxes>();
        // Must come before services() is called on the next line, as that is where the application
        // gets its message boxes from.
        fakes.messages = boxes;
        app = std::make_unique<Application>(fakes.services());
        app->setTitle(QStringLiteral("Varnel"));
        // The program folder follows from this name. Pointing it into the temporary folder keeps
        // converted pictures and the expected help file path inside it.
        app->setExeName(tmp->filePath("Varnel"));
        window = std::make_unique<MainWindow>(*app, s ? s : store);
    }
    // Without a picture this is a default QSize, which is invalid and counts as empty; the data
    // rows use the same value for "no preview".
    QSize preview() const { return window->coolBar->hasPicture() ? window->coolBar->picture().size() : QSize(); }
    std::vector<QString> errors() const { return boxes->errors(); }

private slots:
    // Runs before each data row, so rows share neither files nor registry. The application is not
    // started here because most of the tests prepare the store first.
    void init() {
        tmp = std::make_unique<QTemporaryDir>();
        QVERIFY(tmp->isValid());
        store = std::make_shared<FakeStore>();
    }
    void cleanup() {
        // The window goes first, then the application, so that anything they hold is released
        // before the open keys are counted. The folder goes last, when nothing uses its files any
        // more.
        window.reset();
        app.reset();
        QCOMPARE(store->openKeys, 0);  // every command closes its key
        tmp.reset();
    }

    // ---- start-up ---------------------------------------------------------------

    void startup_data() {
        QTest::addColumn<bool>("key");       // the toolbar key is there
        QTest::addColumn<QString>("value");  // the file in the test's folder that BackBitmap names, if any
        QTest::addColumn<reg::ValueType>("type");
        QTest::addColumn<QString>("shown");  // the file shown, if any
        QTest::addColumn<QSize>("previewSize");
        QTest::addColumn<QString>("error");
        const auto sz = reg::ValueType::String;
        // The size of pic.bmp as bitmapFile() makes it by default. photo.jpg is 48 x 32, so the
        // two cannot be mistaken for each other.
        const QSize none, pic(40, 20);
        QTest::newRow("no key") << false << "" << sz << "" << none << "";
        // The key exists and holds an empty text; the outcome is the same as with no key at all.
        QTest::newRow("empty value") << true << "" << sz << "" << none << "";
        QTest::newRow("missing file") << true << "absent.bmp" << sz << "" << none << "";
        // A folder whose name ends like a bitmap's counts as a missing file: no picture and no
        // error box.
        QTest::newRow("folder") << true << "folder.bmp" << sz << "" << none << "";
        QTest::newRow("bitmap") << true << "pic.bmp" << sz << "pic.bmp" << pic << "";
        QTest::newRow("expandable string")
            << true << "pic.bmp" << reg::ValueType::ExpandString << "pic.bmp" << pic << "";
        // The start-up read converts nothing: a JPEG picture named in the value is taken for a
        // bitmap and reported as invalid.
        QTest::newRow("jpeg named in the value")
            << true << "photo.jpg" << sz << "" << none << "Bitmap image is not valid.";
        // The value names a good picture, so the type alone causes the error. The text must not be
        // empty, or FakeKey would return before checking the type.
        QTest::newRow("non-text type") << true << "pic.bmp" << reg::ValueType::Dword << "" << none
                                       << "Invalid data type for 'BackBitmap'";
    }
    void startup() {
        QFETCH(bool, key);
        QFETCH(QString, value);
        QFETCH(reg::ValueType, type);
        QFETCH(QString, shown);
        QFETCH(QSize, previewSize);
        QFETCH(QString, error);
        // The files are made for each row, whether it uses them or not, so the outcome depends on
        // the stored value alone.
        bitmapFile("pic.bmp");
        jpegFile("photo.jpg");
        QDir(tmp->path()).mkdir("folder.bmp");
        // Where the row says "no key" the store stays quite empty, which the last check then
        // compares with a count of 0.
        if (key) store->setValue(inTmp(value).toStdString(), type);
        startApp();
        QCOMPARE(window->windowTitle(), QStringLiteral("Varnel"));
        QCOMPARE(window->currentPicture(), inTmp(shown));
        QCOMPARE(preview(), previewSize);
        QCOMPARE(errors(), error.isEmpty() ? std::vector<QString>{} : std::vector<QString>{error});
        QVERIFY(!store->value() || store->writes == 0);                     // the read never writes
        QCOMPARE(store->keys.count(MainWindow::kToolbarKey), size_t(key));  // nor creates the key
    }

    void startupWithTheFileStore() {
        // A value of the expandable type is taken literally: the folder really is
        // called "%VARNEL_PICS%", and the variable points elsewhere.
        QDir(tmp->path()).mkdir("%VARNEL_PICS%");
        const QString literal = bitmapFile("%VARNEL_PICS%/pic.bmp");
        // If the window expanded the variable, the path would lead to a folder "nowhere" and no
        // picture would show.
        qputenv("VARNEL_PICS", "nowhere");
        QByteArray hex;
        // Writes each byte as two hex digits and a comma, padding small ones with a zero: "A"
        // becomes "41,". The "00" added below is the closing null, so a value of "A" alone would
        // read hex(2):41,00.
        for (char c : literal.toLatin1()) hex += QByteArray::number(uchar(c), 16).rightJustified(2, '0') + ",";
        QFile f(tmp->filePath("registry.reg"));
        QVERIFY(f.open(QIODevice::WriteOnly));
        // In this file format hex(2) marks an expandable string, and the REGEDIT4 header means one
        // byte per character, which is why the path is turned into Latin-1 above.
        f.write(
            "REGEDIT4\r\n\r\n[HKEY_CURRENT_USER\\Software\\Microsoft\\Internet Explorer\\Toolbar]\r\n"
            "\"BackBitmap\"=hex(2):" +
            hex + "00\r\n\r\n");
        f.close();
        startApp(reg::makeFileStore(f.fileName().toStdString()));
        QCOMPARE(window->currentPicture(), literal);
        QCOMPARE(preview(), QSize(40, 20));
        QVERIFY(errors().empty());
    }

    // ---- window, hints, help, link -------------------------------------------------

    void captionsAndHelpContexts() {
        startApp();
        QCOMPARE(window->centralWidget()->size(), QSize(465, 75));
        QCOMPARE(window->pos(), QPoint(192, 112));
        const QList<QAction*> bar = window->mainMenu->actions();
        QStringList menu;
        QList<int> contexts;
        for (QAction* a : bar) {
            menu << a->text();
            contexts << a->property("helpContext").toInt();
        }
        QCOMPARE(menu, (QStringList{"Browse Image", "Image > IE", "Delete Img", "Create Image", "Browsers", "Help"}));
        // The Help title carries 0, which stands for no help context; the five others have topics
        // of their own.
        QCOMPARE(contexts, (QList<int>{1, 2, 3, 4, 15, 0}));
        QStringList help;
        for (QAction* a : window->helpMenu->actions()) help << a->text();
        QCOMPARE(help, (QStringList{"About Varnel", "Help me"}));
        QStringList buttons;
        // The buttons stand side by side without gaps, at x = 0, 74, 148, 222 and 296. Their order
        // is not that of the menu: "About Varnel" is third here and sits in the Help menu there.
        int x = 0;
        for (QToolButton* b : {window->browseButton, window->sendButton, window->aboutButton, window->deleteButton,
                               window->createButton}) {
            buttons << b->text();
            QCOMPARE(b->geometry(), QRect(x, 0, 74, 36));
            QCOMPARE(b->toolButtonStyle(), Qt::ToolButtonTextUnderIcon);
            x += 74;
        }
        QCOMPARE(buttons, (QStringList{"Browse Image", "Image > IE", "About Varnel", "Delete Image", "Create Image"}));
    }

    void linkPanelFollowsTheHint_data() {
        QTest::addColumn<Hover>("hover");
        QTest::addColumn<QString>("shown");
        // Expected where the pointer is over something without a hint of its own. Menu entries
        // without a hint behave differently: "Help" and "Help me" leave the panel empty.
        const QString address = MainWindow::kDefaultWebAddress;
        QTest::newRow("button 1") << overWidget("browseButton") << "Look for a suitable Bitmap.";
        QTest::newRow("button 2") << overWidget("sendButton") << "If the picture looks fine in Varnel, send it to IE!";
        QTest::newRow("button 3") << overWidget("aboutButton") << "About Varnel";
        QTest::newRow("button 4") << overWidget("deleteButton")
                                  << "Delete the picture from IE. It don't delete Picture from HD.";
        QTest::newRow("button 5") << overWidget("createButton")
                                  << " Create a new bitmap, use choosen Image on  individual background!";
        QTest::newRow("panel") << overWidget("addressPanel") << address;
        QTest::newRow("label") << overWidget("addressLabel") << address;
        QTest::newRow("bare cool bar") << overWidget("coolBar") << address;
        QTest::newRow("menu Browse Image") << menuTitle("browseEntry") << "Look for a suitable Bitmap.";
        // The menu entry has a shorter hint than the button for the same command, so the two texts
        // must be kept apart.
        QTest::newRow("menu Delete Img") << menuTitle("deleteEntry") << "Delete the picture from IE!";
        QTest::newRow("menu Create Image")
            << menuTitle("createEntry") << " Create a new bitmap, use choosen Image on  individual background!";
        QTest::newRow("menu Help") << menuTitle([](MainWindow& window) { return window.helpMenu->menuAction(); }) << "";
        QTest::newRow("menu Help me") << helpMenuEntry("helpEntry") << "";
        QTest::newRow("menu About Varnel") << helpMenuEntry("aboutEntry") << "About Varnel";
    }
    void linkPanelFollowsTheHint() {
        QFETCH(Hover, hover);
        QFETCH(QString, shown);
        startApp();
        // Puts a text in the panel that no row expects, so that the rows expecting the address
        // cannot pass merely because it was there from the start.
        app->setHint(QStringLiteral("something else"));
        QCOMPARE(window->addressPanel->text(), QStringLiteral("something else"));
        hover(*window, *app);
        QCOMPARE(window->addressPanel->text(), shown);
    }

    void menuTitleUnderTheRestingPointerIsNoHighlight() {
        // The toolkit lights up the title under the pointer; only a title
        // highlighted for choosing puts its hint in the panel.
        startApp();
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
        QMenuBar* bar = window->mainMenu;
        QWindow* handle = window->windowHandle();
        // Moves the real pointer and also sends the window a move event. The menu bar lights up
        // its title from the event, while the idle step goes by where the pointer really is, so
        // both must agree.
        const auto pointTo = [&](QAction* title) {
            const QPoint at = bar->actionGeometry(title).center();
            QCursor::setPos(bar->mapToGlobal(at));
            QTest::mouseMove(handle, bar->mapTo(window.get(), at));
        };
        app->setHint(QStringLiteral("before"));
        pointTo(window->browseEntry);
        // Where the pointer cannot be moved, the widget found under it is not the menu bar and the
        // rest would prove nothing.
        if (QApplication::widgetAt(QCursor::pos()) != bar) QSKIP("this platform plug-in does not track the pointer");
        QTRY_COMPARE(bar->activeAction(), window->browseEntry);
        // Lighting up the title has not touched the panel: the hint changes at the next idle step,
        // and then to the address, not to the title's hint.
        QCOMPARE(window->addressPanel->text(), QStringLiteral("before"));
        app->processIdle();
        QCOMPARE(window->addressPanel->text(),
                 MainWindow::kDefaultWebAddress);  // the pointer is over the window's bare menu bar
        pointTo(window->createEntry);
        QTRY_COMPARE(bar->activeAction(), window->createEntry);
        QCOMPARE(window->addressPanel->text(), MainWindow::kDefaultWebAddress);
        app->processIdle();
        QCOMPARE(window->addressPanel->text(), MainWindow::kDefaultWebAddress);
        // Back from "Create Image", so that the press below falls on the title whose hint is then
        // expected.
        pointTo(window->browseEntry);
        const QPoint at = bar->mapTo(window.get(), bar->actionGeometry(window->browseEntry).center());
        // Pressed, the title is highlighted for choosing.
        QTest::mousePress(handle, Qt::LeftButton, Qt::NoModifier, at);
        QCOMPARE(window->addressPanel->text(), QStringLiteral("Look for a suitable Bitmap."));
        // An idle step with the pointer at rest must not replace the hint of a title that is
        // pressed.
        app->processIdle();
        QCOMPARE(window->addressPanel->text(), QStringLiteral("Look for a suitable Bitmap."));
        QTest::mouseRelease(handle, Qt::LeftButton, Qt::NoModifier, at);  // "Browse Image": the dialog is cancelled
        QCOMPARE(fakes.files->shown.size(), size_t(1));
    }

    void composerTakesTheHintLineWhileOpen() {
        startApp();
        // A small dialog that does what matters here about a composer: when shown it takes over
        // the hint line, sets a hint, records what it is told and closes itself.
        struct Composer : QDialog {
            Application* app = nullptr;
            QStringList seen;
            void showEvent(QShowEvent*) override {
                app->setHintHandler([this] { seen << app->hint(); }, this);
                app->setHint(QStringLiteral("composer hint"));
                // Closes from the event loop, after the show event has been dealt with, so that
                // the command that opened the dialog can come to its end without a user.
                QTimer::singleShot(0, this, &QDialog::reject);
            }
        } composer;
        composer.app = app.get();
        window->setComposer(&composer);
        app->setHint(QStringLiteral("before"));
        window->createAction->trigger();
        QVERIFY(composer.seen.contains(QStringLiteral("composer hint")));
        // The application's hint changed while the dialog was up, yet the panel kept its text: the
        // hint went to the dialog's handler and not to the window's as well.
        QCOMPARE(window->addressPanel->text(), QStringLiteral("before"));
        // With the dialog closed, the window's own handler is back and the panel follows again.
        app->setHint(QStringLiteral("after"));
        QCOMPARE(window->addressPanel->text(), QStringLiteral("after"));
    }

    // F1 on a highlighted menu title asks for that title's help topic, once
    // "Help me" has named the help file.
    void f1BeforeAndAfterHelpMe_data() {
        QTest::addColumn<QString>("title");
        QTest::addColumn<int>("topic");
        // The topic numbers are the help contexts of the titles, the same ones
        // captionsAndHelpContexts() expects.
        QTest::newRow("Browse Image") << "browseEntry" << 1;
        QTest::newRow("Delete Img") << "deleteEntry" << 3;
        QTest::newRow("Create Image") << "createEntry" << 4;
    }
    void f1BeforeAndAfterHelpMe() {
        QFETCH(QString, title);
        QFETCH(int, topic);
        startApp();
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
        window->mainMenu->setActiveAction(window->browseEntry);
        QTest::keyClick(window->mainMenu, Qt::Key_F1);
        // No help file has been named yet, so F1 asks for nothing, though the title has a help
        // context.
        QVERIFY(fakes.help->requests.empty());

        window->helpAction->trigger();
        // The program folder already ends in a separator, so the file name is simply appended.
        const QString helpFile = app->programFolder() + "Varnel.hlp";
        QCOMPARE(app->helpFile(), helpFile);
        QCOMPARE(fakes.help->requests.size(), size_t(1));
        QCOMPARE(fakes.help->requests[0].topic, -1);  // the contents
        QCOMPARE(fakes.help->requests[0].file, helpFile);

        // Highlighted anew, because F1 asks for the topic of the title that is active when the key
        // is pressed.
        window->mainMenu->setActiveAction(window->findChild<QAction*>(title));
        QTest::keyClick(window->mainMenu, Qt::Key_F1);
        QCOMPARE(fakes.help->requests.size(), size_t(2));
        QCOMPARE(fakes.help->requests.back().topic, topic);
        QCOMPARE(fakes.help->requests.back().file, helpFile);
        QVERIFY(errors().empty());
    }

    void panelOpensOnlyTheWebAddress() {
        startApp();
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
        QTest::mouseClick(window->addressPanel, Qt::LeftButton);
        // Whatever the panel shows, the click opens the configured page.
        app->setHint(QStringLiteral("calc.exe"));
        QTest::mouseClick(window->addressPanel, Qt::LeftButton);
        QCOMPARE(fakes.shell->opened,
                 (std::vector<QString>{MainWindow::kDefaultWebAddress, MainWindow::kDefaultWebAddress}));
        // Where the desktop cannot open it, the panel reports nothing: the
        // browser is the one to tell.
        fakes.shell->result = false;
        QTest::mouseClick(window->addressPanel, Qt::LeftButton);
        // The shell was asked a third time although it refuses, so the silence checked next is not
        // for want of trying.
        QCOMPARE(fakes.shell->opened.size(), size_t(3));
        QVERIFY(boxes->shown.empty());
    }

    // ---- the cool bar ------------------------------------------------------------------

    void coolBarBandsMoveUnderAnAnchoredPicture() {
        // As wide as the bar and 73 high, so that the points sampled below, the lowest at y = 70,
        // all lie inside the picture.
        store->setValue(bitmapFile("pic.bmp", 465, 73).toStdString());
        startApp();
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
        CoolBar* bar = window->coolBar;
        QCOMPARE(bar->rowCount(), 2);
        QCOMPARE(bar->bandRect(0), QRect(0, 0, 465, 40));
        QCOMPARE(bar->bandRect(1), QRect(0, 40, 465, 27));
        // The content starts right of the grip and ends 8 before the bar's edge: 9 + 448 = 457 of
        // 465.
        QCOMPARE(window->addressBar->geometry(), QRect(9, 40, 448, 25));
        const QImage picture = bar->picture();
        const auto drag = [bar](int band, QPoint to) {
            const QPoint grip = bar->bandRect(band).topLeft() + QPoint(CoolBar::kGripWidth / 2, 10);
            QTest::mousePress(bar, Qt::LeftButton, Qt::NoModifier, grip);
            QTest::mouseMove(bar, to);
            QTest::mouseRelease(bar, Qt::LeftButton, Qt::NoModifier, to);
        };
        // The picture stays where it is, wherever the bands go: sampled in
        // bare parts of the bands (right of the address label, below the buttons).
        const auto pictureInPlace = [&] {
            // Compares the same coordinates in the bar and in the picture, which match only if the
            // picture starts at the bar's corner. At (400, 55) green is 55 * 255 / 73 = 192; had
            // the picture moved down 40 with the second row, it would be that of y = 15, which is
            // 52.
            const QImage shot = bar->grab().toImage();
            for (QPoint p : {QPoint(420, 30), QPoint(400, 55), QPoint(200, 70)})
                if (shot.pixelColor(p) != picture.pixelColor(p)) return false;
            return true;
        };
        QVERIFY(pictureInPlace());

        // Band 2 dragged up into the first row: the two share it.
        drag(1, QPoint(250, 20));
        QCOMPARE(bar->rowCount(), 1);
        QCOMPARE(bar->bandRow(1), 0);
        QCOMPARE(bar->bandRect(0).left(), 0);
        // QRect::right() is the last column inside the rectangle, hence the + 1: the bands touch
        // without gap or overlap. For the same reason the bar's right edge is 464, not 465.
        QCOMPARE(bar->bandRect(1).left(), bar->bandRect(0).right() + 1);
        QCOMPARE(bar->bandRect(1).right(), 464);
        QCOMPARE(window->addressBar->pos(), bar->bandRect(1).topLeft() + QPoint(CoolBar::kGripWidth, 0));
        QCOMPARE(window->commandBar->width(), bar->bandRect(0).width() - CoolBar::kGripWidth);  // cut off at its band
        QVERIFY(pictureInPlace());

        // Sideways: the boundary follows the pointer, sizing both bands.
        const int left = bar->bandRect(1).left();
        // The half grip width makes up for where the grip is held, so the band's edge moves by
        // exactly 60.
        drag(1, QPoint(left + CoolBar::kGripWidth / 2 + 60, 20));
        QCOMPARE(bar->bandRect(1).left(), left + 60);
        QCOMPARE(bar->bandRect(0).right() + 1, left + 60);
        QCOMPARE(bar->bandRect(1).right(), 464);
        // Not past the band before it, nor past the bar's edge.
        drag(1, QPoint(-40, 20));
        // Dragged beyond the left edge, the band stops where the one before it still has its
        // smallest width.
        QCOMPARE(bar->bandRect(1).left(), CoolBar::kMinBandWidth);
        drag(1, QPoint(600, 20));
        // The same limit on the other side: the dragged band itself keeps kMinBandWidth before the
        // edge at 465.
        QCOMPARE(bar->bandRect(1).left(), 465 - CoolBar::kMinBandWidth);
        QVERIFY(pictureInPlace());

        // Below the last row: a row of its own again, as at the start.
        drag(1, QPoint(100, 60));
        // With one row left, y = 60 lies below its 40 pixels, and so the band gets a new row. The
        // geometry must be exactly that of the start, with nothing left over from the drags.
        QCOMPARE(bar->rowCount(), 2);
        QCOMPARE(bar->bandRect(0), QRect(0, 0, 465, 40));
        QCOMPARE(bar->bandRect(1), QRect(0, 40, 465, 27));
        QCOMPARE(window->addressBar->geometry(), QRect(9, 40, 448, 25));
        // Above the first row: band 2 on top.
        drag(1, QPoint(100, -5));
        QCOMPARE(bar->bandRow(1), 0);
        QCOMPARE(bar->bandRow(0), 1);
        // Rows take the height of their bands, so with the address on top the buttons start at 27
        // instead of the address at 40.
        QCOMPARE(bar->bandRect(1), QRect(0, 0, 465, 27));
        QCOMPARE(bar->bandRect(0), QRect(0, 27, 465, 40));
        QVERIFY(pictureInPlace());
        // Only the grips drag.
        QTest::mousePress(bar, Qt::LeftButton, Qt::NoModifier, QPoint(300, 5));
        // The press fell far right of the grip, so moving and releasing must leave the order of
        // the rows as it was.
        QTest::mouseMove(bar, QPoint(300, 50));
        QTest::mouseRelease(bar, Qt::LeftButton, Qt::NoModifier, QPoint(300, 50));
        QCOMPARE(bar->bandRow(1), 0);
    }

    // The address panel goes where its band goes: always right of the "My
    // Address" label, inside the band and off the buttons' band, in its start
    // place again when the band comes back.
    void addressPanelMovesWithItsBand_data() {
        QTest::addColumn<BandDrags>("drags");
        QTest::addColumn<QRect>("panel");  // null: no room, hidden
        // The panel lies 72 right of its band's left edge and 6 below its top, and ends 16 before
        // its right edge. With the band at (0, 40) and 465 wide that gives x = 72, y = 46 and a
        // width of 465 - 16 - 72 = 377. The other rows follow the same sums.
        const QRect start(72, 46, 377, 20);
        QTest::newRow("at the start") << BandDrags{} << start;
        // The buttons' band in the second row, the address band on top.
        QTest::newRow("buttons dragged below the address") << BandDrags{{0, QPoint(100, 70)}} << QRect(72, 6, 377, 20);
        QTest::newRow("address dragged above the buttons") << BandDrags{{1, QPoint(100, -5)}} << QRect(72, 6, 377, 20);
        // Sharing one row, the panel narrows to its band.
        QTest::newRow("address beside the buttons, right")
            << BandDrags{{1, QPoint(250, 20)}} << QRect(233 + 72, 6, 465 - 16 - 305, 20);
        // A shared row is split in halves wherever the pointer lets go: the dragged band gets 232
        // of the 465 pixels and the other 233. Here the address is the other one, so the panel is
        // 233 - 16 - 72 = 145 wide.
        QTest::newRow("buttons beside the address, right")
            << BandDrags{{0, QPoint(300, 50)}} << QRect(72, 6, 233 - 16 - 72, 20);
        // Dropped in the left part, the buttons come first with 232 pixels and the address band
        // starts there.
        QTest::newRow("buttons beside the address, left")
            << BandDrags{{0, QPoint(100, 50)}} << QRect(232 + 72, 6, 465 - 16 - 304, 20);
        // The second drag leaves the address band its smallest width, 24. The panel would need
        // more than 72 + 16, so it is hidden.
        QTest::newRow("address band too narrow for it")
            << BandDrags{{1, QPoint(250, 20)}, {1, QPoint(600, 20)}} << QRect();
        // The third drag pulls the band's edge back to 24, leaving it 441 wide; the panel returns
        // with 441 - 16 - 72 = 353.
        QTest::newRow("room again after too narrow")
            << BandDrags{{1, QPoint(250, 20)}, {1, QPoint(600, 20)}, {1, QPoint(-40, 20)}}
            << QRect(24 + 72, 6, 465 - 16 - 96, 20);
        QTest::newRow("back in a row of its own") << BandDrags{{1, QPoint(250, 20)}, {1, QPoint(100, 60)}} << start;
        QTest::newRow("both back after the buttons went below")
            << BandDrags{{0, QPoint(100, 70)}, {0, QPoint(100, -5)}} << start;
    }
    void addressPanelMovesWithItsBand() {
        QFETCH(BandDrags, drags);
        QFETCH(QRect, panel);
        startApp();
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
        CoolBar* bar = window->coolBar;
        QLabel* p = window->addressPanel;
        // The drags are made in order, each starting from where the one before left the bands.
        for (const BandDrag& d : drags) dragBand(bar, d.band, d.to);
        // A hidden panel has no geometry worth checking, so such a row ends here.
        if (panel.isNull()) {
            QVERIFY(p->isHidden());
            return;
        }
        QVERIFY(!p->isHidden());
        QCOMPARE(p->geometry(), panel);
        // The cool bar lies at the window's top-left corner: its coordinates are the panel's.
        QCOMPARE(bar->pos(), QPoint(0, 0));
        // Comparing the two rectangles directly is right only because the bar lies at (0, 0), as
        // just checked.
        QVERIFY(bar->bandRect(1).contains(p->geometry()));
        QVERIFY(!p->geometry().intersects(bar->bandRect(0)));
        const QRect label(window->addressLabel->mapTo(window->centralWidget(), QPoint(0, 0)),
                          window->addressLabel->size());
        QCOMPARE(p->y(), label.y() + 4);
        QVERIFY(p->x() >= label.x() + 55);
        // It stays above the bar, and a click on it still opens the web page.
        QCOMPARE(QApplication::widgetAt(p->mapToGlobal(QPoint(5, 5))), p);
        QTest::mouseClick(p, Qt::LeftButton);
        QCOMPARE(fakes.shell->opened, std::vector<QString>{MainWindow::kDefaultWebAddress});
    }

    // ---- "Delete Image" ---------------------------------------------------------------

    void deleteWithoutKeyCreatesAnEmptyValue() {
        const QString file = tmp->filePath("registry.reg");
        auto fileStore = std::shared_ptr<reg::Store>(reg::makeFileStore(file.toStdString()));
        // The window shares this store object, so the test can ask it for the key after the
        // command.
        startApp(fileStore);
        window->deleteAction->trigger();
        auto key = fileStore->openKey(reg::Root::CurrentUser, MainWindow::kToolbarKey);
        QVERIFY(key);
        QCOMPARE(key->readString(MainWindow::kBackBitmap), std::string());
        QVERIFY(errors().empty());
        QVERIFY(boxes->messages().empty());
    }

    void deleteClearsPreviewWhateverTheStoreDoes_data() {
        QTest::addColumn<bool>("refuseCreate");
        QTest::addColumn<bool>("refuseWrite");
        QTest::addColumn<QString>("error");
        QTest::newRow("written") << false << false << "";
        QTest::newRow("key cannot be created") << true << false << kKeyRefused;
        QTest::newRow("write refused") << false << true << "Failed to set data for 'BackBitmap'";
    }
    void deleteClearsPreviewWhateverTheStoreDoes() {
        QFETCH(bool, refuseCreate);
        QFETCH(bool, refuseWrite);
        QFETCH(QString, error);
        const QString pic = bitmapFile("pic.bmp");
        store->setValue(pic.toStdString());
        startApp();
        // Gives the caption and the toolbar picture a value, so that the checks at the end can
        // show that deleting leaves both alone.
        window->sendAction->trigger();  // sends pic.bmp: the caption names it
        QCOMPARE(window->windowTitle(), QStringLiteral("IE Pic <= pic.bmp"));
        // Set after the sending, which has to succeed first.
        store->refuseCreate = refuseCreate;
        store->refuseWrite = refuseWrite;
        // Drops the reminder shown by the sending, so that the later checks see the boxes of the
        // deletion alone.
        boxes->shown.clear();
        bool clearedBeforeBox = false;
        boxes->onShow = [&] { clearedBeforeBox = window->currentPicture().isEmpty() && preview().isEmpty(); };

        window->deleteAction->trigger();
        QCOMPARE(window->currentPicture(), QString());
        QCOMPARE(preview(), QSize());
        // A refused command leaves the old path in the registry; a successful one leaves an empty
        // text, not a missing value.
        QCOMPARE(store->value(), std::optional<std::string>(refuseCreate || refuseWrite ? pic.toStdString() : ""));
        QCOMPARE(errors(), error.isEmpty() ? std::vector<QString>{} : std::vector<QString>{error});
        QVERIFY(boxes->messages().empty());
        // The flag starts false and is set when a box is shown, so in the row without an error it
        // must still be false.
        QCOMPARE(clearedBeforeBox, !error.isEmpty());                          // the error box shows the cleared window
        QCOMPARE(window->windowTitle(), QStringLiteral("IE Pic <= pic.bmp"));  // the caption stays
        QCOMPARE(window->toolbarPicture(), pic);
    }

    // ---- "Image > IE" ------------------------------------------------------------------

    void sendWithoutPictureWritesEmptyText() {
        store->setValue(bitmapFile("old.bmp").toStdString());
        startApp();
        // Deleting leaves the window without a current picture, which is the state this test
        // needs. The stored value is then already empty, and sending writes the empty text again.
        window->deleteAction->trigger();
        boxes->shown.clear();
        window->sendAction->trigger();
        QCOMPARE(store->value(), std::optional<std::string>(""));
        QCOMPARE(window->windowTitle(), QStringLiteral("IE Pic <= "));
        QCOMPARE(boxes->shown.size(), size_t(1));
        const auto& box = boxes->shown[0];
        QVERIFY(!box.error);
        QCOMPARE(box.title, QStringLiteral("Varnel"));
        // The line break is "\n\r" in this order, exactly as the window hands it over.
        // confirmationBoxIsCentredOnScreen() checks that it shows as a single break.
        QCOMPARE(box.text, QStringLiteral("Picture will be visible in Explorer and Outlook Express\n\r"
                                          "after closing and restarting Explorer!"));
        QVERIFY(box.centred);
    }

    void sendOutcomes_data() {
        QTest::addColumn<QString>("current");  // file name in the temp folder
        QTest::addColumn<bool>("refuseCreate");
        QTest::addColumn<bool>("refuseWrite");
        QTest::addColumn<QString>("written");  // "" : nothing written
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QString>("error");
        QTest::addColumn<bool>("confirmed");
        QTest::addColumn<QString>("toolbar");  // the picture made ready to send, even when the store refused it
        QTest::newRow("bitmap") << "pic.bmp" << false << false << "pic.bmp"
                                << "IE Pic <= pic.bmp"
                                << "" << true << "pic.bmp";
        QTest::newRow("key cannot be created") << "pic.bmp" << true << false << ""
                                               << "Varnel" << kKeyRefused << false << "pic.bmp";
        QTest::newRow("write refused") << "pic.bmp" << false << true << ""
                                       << "Varnel"
                                       << "Failed to set data for 'BackBitmap'" << false << "pic.bmp";
        // A failed conversion leaves the sent picture as it was.
        QTest::newRow("upper-case bitmap extension") << "PIC.BMP" << false << false << ""
                                                     << "Varnel" << jpegError(JERR_NO_SOI) + "." << false << "";
    }
    void sendOutcomes() {
        QFETCH(QString, current);
        QFETCH(bool, refuseCreate);
        QFETCH(bool, refuseWrite);
        QFETCH(QString, written);
        QFETCH(QString, caption);
        QFETCH(QString, error);
        QFETCH(bool, confirmed);
        QFETCH(QString, toolbar);
        const QString pic = bitmapFile(current);
        store->setValue(pic.toStdString());
        startApp();
        // Start-up accepts "PIC.BMP" by its content. Sending goes by the extension in lower case,
        // so the same file is taken for a JPEG picture there and fails for want of the JPEG start
        // marker.
        QCOMPARE(window->currentPicture(), pic);
        // Forgets the seeded value, so that anything found in the store afterwards was written by
        // the command.
        store->keys.clear();
        store->refuseCreate = refuseCreate;
        store->refuseWrite = refuseWrite;
        window->sendAction->trigger();
        QCOMPARE(store->value(),
                 written.isEmpty() ? std::nullopt : std::optional<std::string>(inTmp(written).toStdString()));
        QCOMPARE(window->windowTitle(), caption);
        QCOMPARE(errors(), error.isEmpty() ? std::vector<QString>{} : std::vector<QString>{error});
        // One reminder after a successful sending, none after a failure: the flag turns into 1 or
        // 0.
        QCOMPARE(boxes->messages().size(), size_t(confirmed));
        QCOMPARE(window->toolbarPicture(), inTmp(toolbar));
        // No row ends with a converted picture, and the failed conversion must not leave a file
        // behind either.
        QVERIFY(!QFile::exists(app->programFolder() + "ImgFromJpg.bmp"));
    }

    // ---- a store that cannot be opened ------------------------------------------------

    void storeThatCannotBeOpened_data() {
        QTest::addColumn<BreakStore>("breakStore");
        QTest::addColumn<bool>("asOrdinaryUser");  // the command runs as a user without special rights
        QTest::addColumn<bool>("send");            // "Image > IE", else "Delete Image"
        // The signature is written in lower case, which the store must not accept. An empty result
        // tells the test that the file could not be written.
        const BreakStore unparsable = [](const QString&, const QString& file) {
            if (!support::writeFile(file, "regedit4\r\n\r\n[HKEY_CURRENT_USER\\Software]\r\n")) return QString();
            return QStringLiteral("the file is not a valid registry file");
        };
        // Puts a folder where the store expects its file.
        const BreakStore aFolder = [](const QString&, const QString& file) {
            if (!QDir().mkpath(file)) return QString();
            return QStringLiteral("it is a folder");
        };
        const BreakStore folderNotWritable = [](const QString& config, const QString&) {
            // Nobody may write in the configuration folder; the test folder above
            // it stays open to all, so that an ordinary user reaches it.
            const auto readAndEnter = QFile::ReadOwner | QFile::ExeOwner | QFile::ReadGroup | QFile::ExeGroup |
                                      QFile::ReadOther | QFile::ExeOther;
            // The parent folder is opened first, since a temporary folder is normally closed to
            // other users. The configuration folder then loses its write permission, the owner's
            // included.
            if (!QFile::setPermissions(QFileInfo(config).path(), readAndEnter | QFile::WriteOwner) ||
                !QFile::setPermissions(config, readAndEnter))
                return QString();
            // The lock file is the first thing that cannot be made there. Its path is the
            // canonical one, with symbolic links resolved, which can differ from the path the test
            // itself uses.
            return "cannot create the lock file " + QFileInfo(config).canonicalFilePath() +
                   "/registry.reg.lock: Permission denied";
        };
        // Both commands go through the same failures: what they report is the same, what they
        // leave in the window is not.
        for (bool send : {true, false}) {
            const char* command = send ? "Image > IE" : "Delete Image";
            QTest::addRow("%s, unparsable file", command) << unparsable << false << send;
            QTest::addRow("%s, registry.reg a folder", command) << aFolder << false << send;
#ifndef _WIN32  // Windows keeps who may write a folder in access lists; its read-only mark stops nobody
            QTest::addRow("%s, folder not writable", command) << folderNotWritable << true << send;
#endif
        }
    }
    void storeThatCannotBeOpened() {
        QFETCH(BreakStore, breakStore);
        QFETCH(bool, asOrdinaryUser);
        QFETCH(bool, send);
        const QString config = tmp->filePath("config");
        QVERIFY(QDir().mkpath(config));
        const QString file = config + "/registry.reg";
        // Breaks the store before the window is built, so that the start-up read meets it too.
        const QString reason = breakStore(config, file);
        QVERIFY(!reason.isEmpty());
        const QByteArray before = support::readFile(file);
        startApp(reg::makeFileStore(file.toStdString()));
        QVERIFY(errors().empty());  // the start-up read stays silent
        const QString pic = bitmapFile("pic.bmp");
        // Nothing could be read from the store, so the picture is set by hand; otherwise there
        // would be no preview to keep or to clear.
        window->showPicture(pic);

        bool clearedBeforeBox = false;
        boxes->onShow = [&] { clearedBeforeBox = window->currentPicture().isEmpty() && preview().isEmpty(); };
        {
            // Permissions do not hold back the superuser, so under such an account the folder
            // would still be writable. The block ends the change of user before the permissions
            // are given back below.
            std::optional<support::AsOrdinaryUser> ordinary;
            if (asOrdinaryUser) ordinary.emplace();
            QVERIFY(!ordinary || ordinary->ok());
            (send ? window->sendAction : window->deleteAction)->trigger();
        }
        // Lets the temporary folder be removed again, and is done before the checks because a
        // failed one leaves the function at once.
        QFile::setPermissions(config, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);

        const QString key = QStringLiteral("HKEY_CURRENT_USER\\Software\\Microsoft\\Internet Explorer\\Toolbar");
        const QString text = "Cannot open the registry key '" + key + "' in " + file + ": " + reason + ".";
        QCOMPARE(errors(), std::vector<QString>{text});
        QVERIFY(boxes->messages().empty());  // no reminder
        QCOMPARE(window->windowTitle(), QStringLiteral("Varnel"));
        // "Image > IE" leaves the preview; "Delete Image" clears it before the error.
        QCOMPARE(preview(), send ? QSize(40, 20) : QSize());
        QCOMPARE(window->currentPicture(), send ? pic : QString());
        QCOMPARE(clearedBeforeBox, !send);
        // Sending notes the picture before the store is opened, so it stays noted after the
        // failure; deleting never sets it.
        QCOMPARE(window->toolbarPicture(), send ? pic : QString());
        // A store that could not be opened must not have been written over.
        QCOMPARE(support::readFile(file), before);
    }

    void confirmationBoxIsCentredOnScreen() {
        // The real message box: one line break on screen, centred.
        app.reset();
        // Built without fakes, so that showMessage() opens a real box.
        Application real;
        real.setTitle("Varnel");
        QRect shownAt;
        QString text;
        support::ModalWatchdog watchdog;
        // Queued before the box is opened, as showMessage() does not return while it is up. The
        // function runs inside the box's own event loop.
        QTimer::singleShot(0, [&] {
            // Closes the box on every way out, including a failed QVERIFY, which returns early;
            // without it the test would stay in showMessage().
            const auto close = qScopeGuard([] { support::closeModalWindows(); });
            QWidget* box = QApplication::activeModalWidget();
            QVERIFY(box);
            shownAt = box->frameGeometry();
            // The object name Qt gives to the text label of its message boxes.
            if (auto* label = box->findChild<QLabel*>("qt_msgbox_label")) text = label->text();
        });
        real.showMessage(MainWindow::kSendReminder, true);
        const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
        QVERIFY(shownAt.isValid());
        // One pixel of play, since halving an odd width or height rounds.
        QVERIFY(qAbs(shownAt.center().x() - screen.center().x()) <= 1);
        QVERIFY(qAbs(shownAt.center().y() - screen.center().y()) <= 1);
        QCOMPARE(text, QStringLiteral("Picture will be visible in Explorer and Outlook Express\n"
                                      "after closing and restarting Explorer!"));
    }

    // ---- browsing ---------------------------------------------------------------------

    void browseFromTheMainWindow() {
        const QString first = bitmapFile("pic.bmp", 30, 10);
        const QString photo = jpegFile("photo.jpg", 48, 32);
        startApp();
        // The answers are used up in order, one for each time the dialog is shown. The third
        // showing finds none and counts as cancelled.
        fakes.files->answers = {first, photo};
        window->browseAction->trigger();
        QCOMPARE(window->currentPicture(), first);  // a ".bmp" is used in place
        QCOMPARE(preview(), QSize(30, 10));
        // The caption ends in a blank because no picture has been sent yet.
        QCOMPARE(window->windowTitle(), QStringLiteral("Varnel: Current IE Image = "));
        QCOMPARE(fakes.files->shown[0].filter, MainWindow::kPictureFilter);
        QCOMPARE(fakes.files->shown[0].initialDir, QString());

        window->sendAction->trigger();  // sends pic.bmp
        window->browseAction->trigger();
        const QString converted = app->programFolder() + "ImgFromJpg.bmp";
        QCOMPARE(window->currentPicture(), converted);
        QCOMPARE(preview(), QSize(48, 32));
        // The caption names the picture sent last, not the one just chosen.
        QCOMPARE(window->windowTitle(), QStringLiteral("Varnel: Current IE Image = pic.bmp"));
        // The second showing opens where the first choice was made, with its name.
        QCOMPARE(fakes.files->shown[1].initialDir, MainWindow::folderPart(first));
        QCOMPARE(fakes.files->shown[1].fileName, first);
        QVERIFY(MainWindow::folderPart(first).endsWith(QDir::separator()));
        QVERIFY(errors().empty());

        // Cancel: nothing changes.
        window->browseAction->trigger();
        QCOMPARE(window->currentPicture(), converted);
        // The folder of the last successful choice is kept through the cancelled one.
        QCOMPARE(window->openPictureDialog().initialDir(), MainWindow::folderPart(photo));
        QCOMPARE(window->windowTitle(), QStringLiteral("Varnel: Current IE Image = pic.bmp"));
    }

    void browseFromTheComposer() {
        const QString shown = bitmapFile("shown.bmp");
        // Plain objects are enough, because the window merely compares the sender with the two it
        // was given.
        QObject loadButton, tileButton;
        store->setValue(shown.toStdString());
        startApp();
        window->setComposerButtons(&loadButton, &tileButton);
        // The file is not made. The main window passes the choice on unseen, and the folder "sub"
        // tells its initial directory from that of the first picture.
        const QString missing = path("sub/tile.bmp");  // the composer tests the file itself
        fakes.files->answers = {missing, std::nullopt};
        QCOMPARE(window->choosePicture(&tileButton), missing);
        QCOMPARE(fakes.files->shown[0].filter, IFileDialog::kBitmapFilter);
        QCOMPARE(window->currentPicture(), missing);
        QCOMPARE(preview(), QSize(40, 20));  // no preview for the composer's buttons
        // Choosing for the composer changes the caption too, though not the preview.
        QCOMPARE(window->windowTitle(), QStringLiteral("Varnel: Current IE Image = "));
        QCOMPARE(window->openPictureDialog().initialDir(), MainWindow::folderPart(missing));

        QCOMPARE(window->choosePicture(&loadButton), QString());  // cancelled
        QCOMPARE(fakes.files->shown[1].filter, MainWindow::kPictureFilter);
        QCOMPARE(fakes.files->shown[1].initialDir, MainWindow::folderPart(missing));
        QCOMPARE(window->currentPicture(), missing);
        QVERIFY(errors().empty());

        // "Image > IE" now sends the tile picture, though the preview shows another.
        store->refuseWrite = false;
        window->sendAction->trigger();
        QCOMPARE(store->value(), std::optional<std::string>(missing.toStdString()));
    }

    // A chosen file that cannot be used is reported; the window stays as it was
    // but for the current picture, which a ".bmp" of any content becomes.
    void browseFailures_data() {
        QTest::addColumn<QString>("name");  // of the chosen file in the test's folder
        QTest::addColumn<MakeFile>("make");
        QTest::addColumn<QString>("program");  // the program's file in the test's folder; the conversion goes beside it
        QTest::addColumn<QString>("error");    // %1: the chosen path, %2: the conversion file
        QTest::addColumn<QString>("current");  // %1: the chosen path, %3: the picture before; "": none
        // writeJpeg takes more parameters, and its defaults are lost when it is turned into a
        // function object, so a lambda passes on the path alone. The same goes for writeBitmap
        // below.
        const MakeFile text = writeText, jpeg = [](const QString&p) { return writeJpeg(p); };
        const MakeFile bitmap = [](const QString& p) { return writeBitmap(p); };
        // The cell must be a MakeFile to match its column, hence the explicit conversion of the
        // function name. A missing bitmap leaves the window with no current picture, unlike a
        // missing JPEG, which leaves the old one.
        QTest::newRow("missing .bmp") << "absent.bmp" << MakeFile(writeNothing) << "Varnel"
                                      << "Cannot open file %1."
                                      << "";
        // The choice becomes the current picture before its content is read, so it stays so after
        // the error, while the preview still shows the old picture.
        QTest::newRow("invalid .bmp") << "broken.bmp" << text << "Varnel"
                                      << "Bitmap image is not valid."
                                      << "%1";
        QTest::newRow("jpeg named .bmp") << "photo.bmp" << jpeg << "Varnel"
                                         << "Bitmap image is not valid."
                                         << "%1";
        // A good bitmap, but an upper-case extension sends it to the JPEG conversion. That fails
        // before the current picture is changed.
        QTest::newRow("upper-case .BMP") << "PIC.BMP" << bitmap << "Varnel" << jpegError(JERR_NO_SOI) + "."
                                         << "%3";
        QTest::newRow("missing .jpg") << "absent.jpg" << MakeFile(writeNothing) << "Varnel"
                                      << "Cannot open file %1."
                                      << "%3";
        QTest::newRow("no extension, text") << "notes" << text << "Varnel" << jpegError(JERR_NO_SOI) + "."
                                            << "%3";
        // The picture itself is good; the folder "gone" does not exist, so the conversion has
        // nowhere to put its result.
        QTest::newRow("program folder missing") << "photo.jpg" << jpeg << "gone/Varnel"
                                                << "Cannot create file %2."
                                                << "%3";
    }
    void browseFailures() {
        QFETCH(QString, name);
        QFETCH(MakeFile, make);
        QFETCH(QString, program);
        QFETCH(QString, error);
        QFETCH(QString, current);
        const QString old = bitmapFile("old.bmp", 12, 12);
        const QString file = path(name);
        QVERIFY(make(file));
        store->setValue(old.toStdString());
        startApp();
        // startApp() sets the name itself, so this has to come after it, and before the conversion
        // path is worked out from it.
        app->setExeName(tmp->filePath(program));
        const QString conversion = app->programFolder() + "ImgFromJpg.bmp";
        // The rows are built before the temporary folder exists, so the paths are filled in here.
        // The text is taken by value and changed in place.
        const auto fill = [&](QString text) {
            return text.replace("%1", file).replace("%2", conversion).replace("%3", old);
        };
        fakes.files->answers = {file};
        window->browseAction->trigger();

        QCOMPARE(errors(), std::vector<QString>{fill(error)});
        QCOMPARE(window->currentPicture(), fill(current));
        // 12 x 12 is a size none of the chosen files has, so a preview that was replaced after all
        // would show.
        QCOMPARE(preview(), QSize(12, 12));
        QCOMPARE(window->windowTitle(), QStringLiteral("Varnel"));
        // A choice that failed is not remembered as the place to open next time.
        QCOMPARE(window->openPictureDialog().initialDir(), QString());
        QVERIFY(!QFile::exists(conversion));
    }

    // A chosen file without an extension is taken for a JPEG picture and converted.
    void browseConvertsAFileWithoutExtension() {
        // Its size differs from the photo's, so the 48 x 32 expected below can only come from the
        // converted picture.
        bitmapFile("old.bmp", 12, 12);
        const QString file = jpegFile("photo");
        store->setValue(path("old.bmp").toStdString());
        startApp();
        const QString conversion = app->programFolder() + "ImgFromJpg.bmp";
        fakes.files->answers = {file};
        window->browseAction->trigger();

        QVERIFY(errors().empty());
        QCOMPARE(window->currentPicture(), conversion);
        QCOMPARE(preview(), QSize(48, 32));
        QCOMPARE(window->windowTitle(), QStringLiteral("Varnel: Current IE Image = "));
        // The dialog remembers the folder of the file that was chosen, not that of the converted
        // copy.
        QCOMPARE(window->openPictureDialog().initialDir(), MainWindow::folderPart(file));
        QVERIFY(QFile::exists(conversion));
    }
};

QTEST_MAIN(TestMainWindow)
#include "test_main_window.moc"
