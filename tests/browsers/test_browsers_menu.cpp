// The main window's Browsers menu, against profile folders made here and
// scripted message boxes.
#include <QtTest>

#include <QMenuBar>

#include <QLabel>

#include "app/browser_preview_dialog.h"
#include "app/browsers_menu.h"
#include "browsers/toolbar_preview.h"
#include "tests/support/modal_watchdog.h"
#include "app/main_window.h"
#include "browsers/toolbar_delivery.h"
#include "platform/registry/registry_store.h"
#include "platform/translations.h"
#include "platform/testing/fakes.h"
#include "tests/support/files.h"

using namespace varnel;

// Where the menu lists the Chromium family (not on Windows: its store only).
constexpr bool kChromiumThemes = VARNEL_CRX_PACKAGES;

// Drives the Browsers menu of a real main window by triggering its actions, then compares what the
// fake message boxes recorded, what the menu says a profile holds, and which files lie in the
// profile folder. init() builds a temporary home with one Firefox and one Chromium profile, a
// picture and a window whose registry is a file in the same folder; cleanup() takes this down in
// reverse. A test changes the picture or the menu's sources, emits aboutToShow() where the menu
// has to read the profiles again, and triggers. Where kChromiumThemes is false, Chromium is
// expected to be absent or its test is skipped.
Q_DECLARE_METATYPE(browsers::IconTone)

class TestBrowsersMenu : public QObject {
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> tmp;
    // Declared before app and window, so it is destroyed after them: the application is built on
    // services taken from this object.
    testing::Fakes fakes;
    // Has to outlive the window, which is constructed with a reference to it.
    std::unique_ptr<Application> app;
    std::unique_ptr<MainWindow> window;
    QString home, firefoxProfile, chromiumData, picture;

    // Asked of the window at each use and not kept, because iconToneIsKeptAndUsed() replaces the
    // window, and a stored pointer would still mean the old one's menu.
    BrowsersMenu* menu() const { return window->browsersMenu(); }
    // Makes the menu look for profiles under h and not in the home of whoever runs the tests. It
    // changes a copy of the present sources and sets that, so the other entries, such as
    // showPreview and chooseExportFolder, stay as they were. It needs a window, since menu() goes
    // through it.
    void useHome(const QString& h) {
        BrowsersMenu::Sources s = menu()->sources();
        // The lambda keeps its own copy of h, because the menu calls it after this function has
        // returned.
        s.places = [h] { return browsers::Places{h, h + "/.config", h + "/.mozilla"}; };
        // Beside the home folder and not inside it, and deleted together with tmp.
        s.dataFolder = tmp->filePath("data");
        menu()->setSources(s);
    }

private slots:
    // Qt runs this before each test function and again before each data row, so no row sees the
    // files, settings or messages of the one before.
    void init() {
        tmp = std::make_unique<QTemporaryDir>();
        home = tmp->filePath("home");
        // Firefox's folder as Linux has it, and under %APPDATA% (here .mozilla) on Windows.
#ifdef Q_OS_WIN
        firefoxProfile = home + "/.mozilla/Mozilla/Firefox/p.default";
#else
        // The last folder name must match Path in the profiles.ini below.
        firefoxProfile = home + "/.mozilla/firefox/p.default";
#endif
        chromiumData = home + "/.config/chromium";
        QDir().mkpath(chromiumData);
        QVERIFY(support::makeFile(firefoxProfile + "/times.json", "{}"));  // Firefox makes it with the profile
        // IsRelative=1 makes Path count from the folder of profiles.ini, so p.default there is
        // firefoxProfile. Name is what the menu shows in brackets: "Firefox (default)".
        QVERIFY(support::writeFile(QFileInfo(firefoxProfile).path() + "/profiles.ini",
                                   "[Profile0]\nName=default\nIsRelative=1\nPath=p.default\nDefault=1\n"));
        // The entry's name, "Me", is what the menu shows: "Chromium (Me)". The tests look this
        // entry up by chromiumData, the folder that holds Local State.
        QVERIFY(support::writeFile(chromiumData + "/Local State",
                                   R"({"profile":{"info_cache":{"Default":{"name":"Me"}}}})"));
        picture = tmp->filePath("pic.bmp");
        QImage image(20, 10, QImage::Format_RGB888);
        image.fill(Qt::darkCyan);
        QVERIFY(image.save(picture, "BMP"));
        // Emptied before services() is called on the next line, so the new application starts with
        // no recorded messages.
        fakes = {};
        app = std::make_unique<Application>(fakes.services());
        app->setTitle(QStringLiteral("Varnel"));
        app->setExeName(tmp->filePath("Varnel"));
        // The settings live in a file under tmp, which keeps the user's own registry out of the
        // test and lets a second window open the same settings by the same path.
        window =
            std::make_unique<MainWindow>(*app, registry::makeFileStore(tmp->filePath("registry.reg").toStdString()));
        // Only possible now: the menu it changes belongs to the window just made.
        useHome(home);
    }
    void cleanup() {
        // The window goes first because it refers to the application. The folder goes last, since
        // deleting it takes the registry file and the profiles along.
        window.reset();
        app.reset();
        tmp.reset();
    }

    void placedBeforeHelpOnOneRow() {
        const QList<QAction*> bar = window->mainMenu->actions();
        const qsizetype at = bar.indexOf(menu()->menuAction());
        // indexOf() gives -1 for a missing menu, so this rules out both absence and the first
        // place on the bar.
        QVERIFY(at > 0);
        QCOMPARE(bar.at(at + 1), window->helpMenu->menuAction());
        // The titles' geometry is compared below, so the window has to be laid out and on screen
        // first.
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
        // All titles on the bar's one row.
        const int top = window->mainMenu->actionGeometry(bar.first()).top();
        // A title that had wrapped to a second row would have a larger top than the first one.
        for (QAction* a : bar) QCOMPARE(window->mainMenu->actionGeometry(a).top(), top);
        // The exact size shows that the titles on the bar neither stretch the window's content nor
        // take height from it.
        QCOMPARE(window->centralWidget()->size(), QSize(465, 75));
    }

    // Takes the Firefox profile from no picture to current, older, unspecified, current and none,
    // then sends to and removes from both browsers. Each state is checked by holdingOf(), by the
    // entry's title, or by both.
    void entriesSayWhatTheyHoldAndBringItUpToDate() {
        using browsers::Holding;
        // These two pointers serve only up to the first send. Entries are made anew when the menu
        // opens, so the later checks call entryFor() again.
        QMenu* firefox = menu()->entryFor(firefoxProfile);
        QMenu* chromium = menu()->entryFor(chromiumData);
        QVERIFY(firefox);
        // QMenu shows what follows the tab in the shortcut column, so the state stands apart from
        // the profile's name.
        QCOMPARE(firefox->title(), QStringLiteral("Firefox (default)\tno picture"));
        // Checked in both directions: the entry must exist where Chromium themes are built in and
        // must be missing where they are not.
        QCOMPARE(bool(chromium), kChromiumThemes);
        if (chromium) QCOMPARE(chromium->title(), QStringLiteral("Chromium (Me)\tno picture"));
        // A profile that holds nothing has nothing to remove.
        QVERIFY(!menu()->removeActionFor(firefoxProfile)->isEnabled());

        window->setCurrentPicture(picture);
        menu()->sendActionFor(firefoxProfile)->trigger();
        // Comparing the whole list also proves that one box appeared and no more.
        QCOMPARE(fakes.messages->messages(), std::vector<QString>{BrowsersMenu::reminder({"Firefox (default)"})});
        QVERIFY(fakes.messages->errors().empty());
        // No aboutToShow() comes between the trigger and these checks: a send has to bring the
        // entry's state, title and remove command up to date by itself.
        QCOMPARE(menu()->holdingOf(firefoxProfile), Holding::Current);
        QCOMPARE(menu()->entryFor(firefoxProfile)->title(), QStringLiteral("Firefox (default)\tcurrent picture"));
        QVERIFY(menu()->removeActionFor(firefoxProfile)->isEnabled());

        // Another picture: the profile holds an older one, and one click brings it up to date.
        const QString other = tmp->filePath("other.bmp");
        // The same size as the first picture, so only the pixels tell the two apart.
        QImage image(20, 10, QImage::Format_RGB888);
        image.fill(Qt::darkRed);
        QVERIFY(image.save(other, "BMP"));
        window->setCurrentPicture(other);
        // Stands for the user opening the menu, which is when the profiles are compared with the
        // current picture.
        emit menu()->aboutToShow();
        QCOMPARE(menu()->holdingOf(firefoxProfile), Holding::Older);
        QCOMPARE(menu()->entryFor(firefoxProfile)->title(), QStringLiteral("Firefox (default)\tolder picture"));
        // Without a current picture none is older: the title says only that there is one.
        window->setCurrentPicture(QString());
        emit menu()->aboutToShow();
        QCOMPARE(menu()->entryFor(firefoxProfile)->title(), "Firefox (default)\t" + BrowsersMenu::kSomePicture);
        window->setCurrentPicture(other);
        emit menu()->aboutToShow();
        menu()->sendActionFor(firefoxProfile)->trigger();
        QCOMPARE(menu()->holdingOf(firefoxProfile), Holding::Current);

        // What a profile holds comes from its own files, each time the menu opens.
        QFile::remove(firefoxProfile + "/chrome/userChrome.css");
        emit menu()->aboutToShow();
        // Deleting the stylesheet is enough for None, although this test left the other files of
        // the last send in place.
        QCOMPARE(menu()->holdingOf(firefoxProfile), Holding::None);

        menu()->sendToAllAction()->trigger();
        QCOMPARE(menu()->holdingOf(firefoxProfile), Holding::Current);
        // With Firefox as the only profile, both reminders name it alone. Its removal is checked
        // here because the steps after this block need Chromium.
        if (!kChromiumThemes) {
            QCOMPARE(fakes.messages->messages().back(), BrowsersMenu::reminder({"Firefox (default)"}));
            menu()->removeActionFor(firefoxProfile)->trigger();
            QCOMPARE(fakes.messages->messages().back(), BrowsersMenu::removalReminder({"Firefox (default)"}));
            QCOMPARE(menu()->holdingOf(firefoxProfile), Holding::None);
            QVERIFY(fakes.messages->errors().empty());
            return;
        }
        QCOMPARE(menu()->holdingOf(chromiumData), Holding::Current);
        // Sending to both gives one message with both names, Firefox first, not one message per
        // browser.
        QCOMPARE(fakes.messages->messages().back(), BrowsersMenu::reminder({"Firefox (default)", "Chromium (Me)"}));

        // Removing one profile is one click, and says when the picture goes.
        menu()->removeActionFor(chromiumData)->trigger();
        QCOMPARE(menu()->holdingOf(chromiumData), Holding::None);
        QCOMPARE(fakes.messages->messages().back(), BrowsersMenu::removalReminder({"Chromium (Me)"}));
        // Asks the delivery code directly too, so the result does not rest on the menu's own
        // account.
        QVERIFY(!browsers::isSent(browsers::profileAt(chromiumData, nullptr)));
        // Removing from all names only the profiles that held the picture.
        menu()->removeFromAllAction()->trigger();
        // Chromium was cleared a few lines above, so Firefox is the only name left to report.
        QCOMPARE(fakes.messages->messages().back(), BrowsersMenu::removalReminder({"Firefox (default)"}));
        QCOMPARE(menu()->holdingOf(firefoxProfile), Holding::None);
        // init() made no user.js, so the file came from the send and has to go completely, not
        // stay behind empty.
        QVERIFY(!QFile::exists(firefoxProfile + "/user.js"));
        QVERIFY(fakes.messages->errors().empty());
    }

    void sendSaysWhatElseChanged() {
        // The user's own rules, dormant until Varnel's send turns the stylesheet preference on.
        const QString css = firefoxProfile + "/chrome/userChrome.css";
        // Has to exist before the send: the note is about rules that were already in the file when
        // the preference was turned on.
        QVERIFY(support::makeFile(css, "#TabsToolbar { background: blue !important; }\n"));
        window->setCurrentPicture(picture);
        menu()->sendActionFor(firefoxProfile)->trigger();
        // The note is joined to the reminder in a single box. The checks below take it apart: the
        // reminder, an empty line, the profile's name, then the note.
        QCOMPARE(fakes.messages->messages().size(), size_t(1));
        const QString message = fakes.messages->messages()[0];
        QVERIFY2(message.startsWith(BrowsersMenu::reminder({"Firefox (default)"}) + "\n\nFirefox (default): "),
                 qPrintable(message));
        // The path appears as the platform writes it, with backslashes on Windows, so the expected
        // one is converted as well.
        QVERIFY2(message.contains(QDir::toNativeSeparators(css)), qPrintable(message));
    }

    void failuresAreReportedAndOthersDone() {
        if (!kChromiumThemes) QSKIP("Chromium is the other profile");
        // A Firefox stylesheet Varnel cannot add to: Chromium still gets the picture.
        QDir().mkpath(firefoxProfile + "/chrome");
        // The comment never ends, so a rule added behind it would be part of the comment. The send
        // has to refuse such a file.
        QVERIFY(support::writeFile(firefoxProfile + "/chrome/userChrome.css", "a { /* open"));
        window->setCurrentPicture(picture);
        menu()->sendToAllAction()->trigger();
        // One error for Firefox and one reminder that names only Chromium: the refusal neither
        // stops the second browser nor lets the first be counted as done.
        QCOMPARE(fakes.messages->errors().size(), size_t(1));
        QVERIFY(fakes.messages->errors()[0].startsWith("Firefox (default): userChrome.css: "));
        QCOMPARE(fakes.messages->messages(), std::vector<QString>{BrowsersMenu::reminder({"Chromium (Me)"})});
        QCOMPARE(menu()->holdingOf(chromiumData), browsers::Holding::Current);
        // A refused file keeps its exact bytes.
        QCOMPARE(support::readFile(firefoxProfile + "/chrome/userChrome.css"), QByteArray("a { /* open"));
    }

    // The browsers' refusals and notes reach the message boxes in the user's
    // language, with their arguments; in English exactly as varnel-fx prints them.
    void failuresAndNotesInTheUsersLanguage_data() {
        // In each row either error or note is empty, and the test uses that to choose which
        // outcome to expect.
        QTest::addColumn<QString>("locale");
        QTest::addColumn<QByteArray>("css");  // the profile's userChrome.css
        QTest::addColumn<QString>(
            "error");  // the error box's text (which ends a sentence), empty where the send is done
        QTest::addColumn<QString>("note");  // what the message after the send adds, %1 the stylesheet
        // The first two end inside something unfinished and are refused. The third is complete, so
        // the send succeeds, and its rule brings up the note.
        const QByteArray open = "a { /* open", bracket = "a [ b", dormant = "#TabsToolbar { color: red; }\n";
        QTest::newRow("English refusal") << "en_GB" << open << "userChrome.css: it ends inside a comment."
                                         << "";
        QTest::newRow("German refusal") << "de_DE" << open << "userChrome.css: Die Datei endet in einem Kommentar."
                                        << "";
        QTest::newRow("English refusal with a quote")
            << "C" << bracket << "userChrome.css: it ends inside a bracket that is not closed, \"a [ b\""
            << "";
        QTest::newRow("German refusal with a quote")
            << "de_DE" << bracket << "userChrome.css: Die Datei endet in einer nicht geschlossenen Klammer, \"a [ b\""
            << "";
        QTest::newRow("English note")
            << "en_GB" << dormant << ""
            << "Firefox now reads %1: the rules of your own in it, which Firefox ignored until now, take effect too.";
        QTest::newRow("German note")
            << "de_DE" << dormant << ""
            << "Firefox liest jetzt %1: Ihre eigenen Regeln darin, die Firefox bisher übergangen hat, wirken nun "
               "ebenfalls.";
    }
    void failuresAndNotesInTheUsersLanguage() {
        QFETCH(QString, locale);
        QFETCH(QByteArray, css);
        QFETCH(QString, error);
        QFETCH(QString, note);
        // Installed translators belong to the application and would outlast this row, turning
        // later tests' texts German. The guard is set up before they are installed and also runs
        // when a failed check returns early.
        const auto english = qScopeGuard([] {
            for (QTranslator* t : QCoreApplication::instance()->findChildren<QTranslator*>()) {
                QCoreApplication::removeTranslator(t);
                delete t;
            }
        });
        installTranslations(*QCoreApplication::instance(), QLocale(locale));
        const QString cssPath = firefoxProfile + "/chrome/userChrome.css";
        QVERIFY(support::makeFile(cssPath, css));
        window->setCurrentPicture(picture);
        menu()->sendActionFor(firefoxProfile)->trigger();
        // A refusal on the only profile addressed leaves just the error box: no reminder may claim
        // that a picture was sent.
        if (!error.isEmpty()) {
            QCOMPARE(fakes.messages->errors(), std::vector<QString>{"Firefox (default): " + error});
            QVERIFY(fakes.messages->messages().empty());
            return;
        }
        QVERIFY(fakes.messages->errors().empty());
        // reminder() is called here while the row's translators are still installed, so the
        // expected text is in the same language as the box. arg() puts the stylesheet's path in
        // place of %1.
        QCOMPARE(fakes.messages->messages(),
                 std::vector<QString>{BrowsersMenu::reminder({"Firefox (default)"}) +
                                      "\n\nFirefox (default): " + note.arg(QDir::toNativeSeparators(cssPath))});
    }

    void withoutPictureOrBrowser() {
        window->setCurrentPicture(QString());
        menu()->sendActionFor(firefoxProfile)->trigger();
        QCOMPARE(fakes.messages->messages(), std::vector<QString>{BrowsersMenu::kNoPicture});
        // Without a picture the send has to stop before it touches the profile, so not even the
        // folder is made.
        QVERIFY(!QFile::exists(firefoxProfile + "/chrome"));

        // This folder was never created, so there is no profile to find. The entries are read
        // straight afterwards, without aboutToShow(): setting the sources must already renew them.
        useHome(tmp->filePath("empty home"));
        const QList<QAction*> entries = menu()->actions();
        QCOMPARE(entries.first()->text(), BrowsersMenu::kNoBrowser);
        // The line only informs. It is disabled, as is sending to all, which has no target here.
        QVERIFY(!entries.first()->isEnabled());
        QVERIFY(!menu()->sendToAllAction()->isEnabled());
        // Exporting writes to a folder the user picks and needs no installed browser, so it stays
        // available.
        QVERIFY(menu()->exportMenu()->menuAction()->isEnabled());
    }

    void exportsForBothBrowsers() {
        window->setCurrentPicture(picture);
        BrowsersMenu::Sources s = menu()->sources();
        // Answers in place of the folder dialog, which would wait for a user. The folder does not
        // exist yet, so the export has to create it.
        s.chooseExportFolder = [this](QWidget*) { return tmp->filePath("out"); };
        menu()->setSources(s);
        QVERIFY(menu()->actions().contains(menu()->exportMenu()->menuAction()));
        // Not tied to kChromiumThemes: the theme folder can be exported even where the menu lists
        // no Chromium profile.
        menu()->exportChromiumAction()->trigger();
        QVERIFY(QFile::exists(tmp->filePath("out/Varnel toolbar theme/manifest.json")));
        QVERIFY(QFile::exists(tmp->filePath("out/Varnel toolbar theme/images/toolbar.png")));
        QCOMPARE(fakes.messages->messages().size(), size_t(1));
        QVERIFY(fakes.messages->messages()[0].contains("Load unpacked"));
        menu()->exportFirefoxAction()->trigger();
        // The file's name is passed as the failure text, so a failed run tells which of the three
        // is missing.
        for (const char* name : {"userChrome.css", "user.js", "varnel-toolbar.png"})
            QVERIFY2(QFile::exists(tmp->filePath("out/Varnel toolbar for Firefox/") + name), name);
        // The first export's message is still in the list, so 2 means that this export added
        // exactly one.
        QCOMPARE(fakes.messages->messages().size(), size_t(2));
        QVERIFY(fakes.messages->messages()[1].contains("\"chrome\" folder"));
    }

    void hintsFitAndF1FindsTheTopic() {
        window->setCurrentPicture(picture);
        emit menu()->aboutToShow();
        // The width of the hint field is read below and is meaningful only once the window has
        // been laid out.
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
        // Every hint of the menu, its submenus included, fits the window's hint field.
        const QFontMetrics metrics = window->addressPanel->fontMetrics();
        const int room = window->addressPanel->contentsRect().width();
        // A queue of menus still to visit. Submenus join it as they are met, so nested ones are
        // reached at whatever depth without recursion.
        QList<QMenu*> menus{menu()};
        int seen = 0;
        while (!menus.isEmpty()) {
            QMenu* m = menus.takeFirst();
            for (QAction* a : m->actions()) {
                if (a->menu()) menus << a->menu();
                const QString hint = Application::longHint(a->property("hint").toString());
                // Entries without a hint, such as separators, have nothing to measure and do not
                // count towards seen.
                if (hint.isEmpty()) continue;
                ++seen;
                QVERIFY2(metrics.horizontalAdvance(hint) <= room,
                         qPrintable(QStringLiteral("\"%1\": %2 pixels, the field has %3")
                                        .arg(hint)
                                        .arg(metrics.horizontalAdvance(hint))
                                        .arg(room)));
                // F1 on any entry lands on the menu's topic.
                QCOMPARE(Application::menuHelpContext(a, m), BrowsersMenu::kHelpContext);
            }
        }
        // With Chromium 2 x 3 + 3 = 9, with Firefox alone 1 x 3 + 3 = 6. The lower bound keeps the
        // loop from passing merely because it found no hints.
        QVERIFY(
            seen >=
            (kChromiumThemes ? 9 : 6));  // two profiles of two commands and a title each, and the menu's own commands
    }

    // "Icons and text": the choice is kept in Varnel's settings (a new
    // window reads it back) and a send colours the browsers with it.
    void iconToneIsKeptAndUsed_data() {
        // The enum can be a column type because it was declared as a metatype at the top.
        QTest::addColumn<browsers::IconTone>("tone");
        QTest::newRow("light") << browsers::IconTone::Light;
        QTest::newRow("dark") << browsers::IconTone::Dark;
        // The test picks Light before this, so the row shows that Automatic is really stored again
        // and is not just the untouched default.
        QTest::newRow("back to automatic") << browsers::IconTone::Automatic;
    }
    void iconToneIsKeptAndUsed() {
        QFETCH(browsers::IconTone, tone);
        // The registry file is new in each row, so this is the default without a stored choice.
        QVERIFY(menu()->iconToneAction(browsers::IconTone::Automatic)->isChecked());
        QCOMPARE(menu()->iconToneMenu()->title(), QStringLiteral("Icons and text"));
        QCOMPARE(menu()->iconToneAction(browsers::IconTone::Light)->text(), QStringLiteral("Light"));
        // Light first, then the row's tone. In the "light" row the second trigger hits the entry
        // already checked and must leave it chosen.
        menu()->iconToneAction(browsers::IconTone::Light)->trigger();
        menu()->iconToneAction(tone)->trigger();
        QCOMPARE(menu()->iconTone(), tone);
        window->setCurrentPicture(picture);
        menu()->sendActionFor(firefoxProfile)->trigger();
        const QByteArray css = support::readFile(firefoxProfile + "/chrome/userChrome.css");
        // The expected colour comes from the same functions with the picture and the row's tone,
        // so this checks that the choice reaches the stylesheet, not which colour is right.
        const QString colour = browsers::colourName(browsers::firefoxColour(browsers::loadPicture(picture), tone));
        QVERIFY2(css.contains("color: " + colour.toLatin1() + " !important;"), css.constData());
        // A window made anew reads the choice back.
        window =
            std::make_unique<MainWindow>(*app, registry::makeFileStore(tmp->filePath("registry.reg").toStdString()));
        // The new window has a menu of its own, with its own sources, so it has to be pointed at
        // the test's home again.
        useHome(home);
        // The new window was constructed before the assignment destroyed the old one. A choice
        // saved only on closing would come too late for a window that reads its settings at the
        // start.
        QCOMPARE(menu()->iconTone(), tone);
        QVERIFY(menu()->iconToneAction(tone)->isChecked());
        // Both commands outlive the entries made anew as the menu opens.
        emit menu()->aboutToShow();
        QVERIFY(menu()->actions().contains(menu()->iconToneMenu()->menuAction()));
        QVERIFY(menu()->actions().contains(menu()->previewAction()));
    }

    // "Preview in browsers..." shows both browsers' previews of the current
    // picture in the chosen tone; without a picture it says how to get one.
    void previewShowsBothBrowsers() {
        QImage firefox, chromium;
        int shown = 0;
        BrowsersMenu::Sources s = menu()->sources();
        // Kept so that the second half can test the window's real dialog after the first has
        // tested only what is handed to it.
        const auto original = s.showPreview;
        // Keeps both images and counts the calls. The images serve twice: they are compared with a
        // fresh rendering, and later with what the real dialog shows.
        s.showPreview = [&](QWidget*, const QImage& f, const QImage& c) { firefox = f, chromium = c, ++shown; };
        menu()->setSources(s);
        window->setCurrentPicture(QString());
        menu()->previewAction()->trigger();
        // Without a picture the preview must not open at all, not even an empty one.
        QCOMPARE(shown, 0);
        QCOMPARE(fakes.messages->messages(), std::vector<QString>{BrowsersMenu::kNoPicture});

        window->setCurrentPicture(picture);
        menu()->iconToneAction(browsers::IconTone::Dark)->trigger();
        menu()->previewAction()->trigger();
        QCOMPARE(shown, 1);
        const QImage image = browsers::loadPicture(picture);
        // Rendered anew from the file with Dark, so a preview that ignored the tone, or got the
        // two browsers the wrong way round, would differ.
        QCOMPARE(firefox, browsers::renderPreview(browsers::Family::Firefox, image, browsers::IconTone::Dark));
        QCOMPARE(chromium, browsers::renderPreview(browsers::Family::Chromium, image, browsers::IconTone::Dark));

        // The main window's own: a dialog with both, 1:1, closed by its button.
        s.showPreview = original;
        menu()->setSources(s);
        support::ModalWatchdog watchdog;
        // A failed QVERIFY in the lambda leaves only the lambda. This flag shows that its checks
        // ran to the end.
        bool checked = false;
        // Queued before the trigger because the modal dialog blocks this function. The timer fires
        // in the dialog's own event loop, while the dialog is the active modal window.
        QTimer::singleShot(0, this, [&] {
            auto* dialog = qobject_cast<BrowserPreviewDialog*>(QApplication::activeModalWidget());
            // Closes the dialog on each way out of the lambda, a failed check included; otherwise
            // the trigger below would not return.
            const auto close = qScopeGuard([&] { support::closeModalWindows(); });
            QVERIFY(dialog);
            QCOMPARE(dialog->windowTitle(), BrowserPreviewDialog::kTitle);
            // QImage equality takes in size and format. The pixmap is converted to the format of
            // the preview, and a scaled picture would still fail.
            QCOMPARE(dialog->firefoxView()->pixmap().toImage().convertToFormat(QImage::Format_RGB888), firefox);
            QCOMPARE(dialog->chromiumView()->pixmap().toImage().convertToFormat(QImage::Format_RGB888), chromium);
            QVERIFY(dialog->firefoxView()->isVisible() && dialog->chromiumView()->isVisible());
            checked = true;
        });
        menu()->previewAction()->trigger();
        QVERIFY(checked);
        QVERIFY(fakes.messages->errors().empty());
    }
};

// Makes a full QApplication, which the widgets need.
QTEST_MAIN(TestBrowsersMenu)
#include "test_browsers_menu.moc"
