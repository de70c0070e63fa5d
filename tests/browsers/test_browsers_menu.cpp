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
#include "platform/testing/fakes.h"
#include "tests/support/files.h"

using namespace varnel;

Q_DECLARE_METATYPE(browsers::IconTone)

class TestBrowsersMenu : public QObject {
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> tmp;
    testing::Fakes fakes;
    std::unique_ptr<Application> app;
    std::unique_ptr<MainWindow> window;
    QString home, firefoxProfile, chromiumData, picture;

    BrowsersMenu* menu() const { return window->browsersMenu(); }
    void useHome(const QString& h) {
        BrowsersMenu::Sources s = menu()->sources();
        s.places = [h] { return browsers::Places{h, h + "/.config", {}}; };
        s.dataFolder = tmp->filePath("data");
        menu()->setSources(s);
    }

private slots:
    void init() {
        tmp = std::make_unique<QTemporaryDir>();
        home = tmp->filePath("home");
        firefoxProfile = home + "/.mozilla/firefox/p.default";
        chromiumData = home + "/.config/chromium";
        QDir().mkpath(firefoxProfile);
        QDir().mkpath(chromiumData);
        QVERIFY(support::writeFile(home + "/.mozilla/firefox/profiles.ini",
                                   "[Profile0]\nName=default\nIsRelative=1\nPath=p.default\nDefault=1\n"));
        QVERIFY(support::writeFile(chromiumData + "/Local State",
                                   R"({"profile":{"info_cache":{"Default":{"name":"Me"}}}})"));
        picture = tmp->filePath("pic.bmp");
        QImage image(20, 10, QImage::Format_RGB888);
        image.fill(Qt::darkCyan);
        QVERIFY(image.save(picture, "BMP"));
        fakes = {};
        app = std::make_unique<Application>(fakes.services());
        app->setTitle(QStringLiteral("Varnel"));
        app->setExeName(tmp->filePath("Varnel"));
        window =
            std::make_unique<MainWindow>(*app, registry::makeFileStore(tmp->filePath("registry.reg").toStdString()));
        useHome(home);
    }
    void cleanup() {
        window.reset();
        app.reset();
        tmp.reset();
    }

    void placedBeforeHelpOnOneRow() {
        const QList<QAction*> bar = window->mainMenu->actions();
        const qsizetype at = bar.indexOf(menu()->menuAction());
        QVERIFY(at > 0);
        QCOMPARE(bar.at(at + 1), window->helpMenu->menuAction());
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
        // All titles on the bar's one row.
        const int top = window->mainMenu->actionGeometry(bar.first()).top();
        for (QAction* a : bar) QCOMPARE(window->mainMenu->actionGeometry(a).top(), top);
        QCOMPARE(window->centralWidget()->size(), QSize(465, 75));
    }

    void entriesFollowTheProfilesFiles() {
        QAction* firefox = menu()->entryFor(firefoxProfile);
        QAction* chromium = menu()->entryFor(chromiumData);
        QVERIFY(firefox && chromium);
        QCOMPARE(firefox->text(), QStringLiteral("Firefox (default)"));
        QCOMPARE(chromium->text(), QStringLiteral("Chromium (Me)"));
        QVERIFY(!firefox->isChecked() && !chromium->isChecked());

        window->setCurrentPicture(picture);
        firefox->trigger();
        QCOMPARE(fakes.messages->messages(), std::vector<QString>{BrowsersMenu::reminder({"Firefox (default)"})});
        QVERIFY(fakes.messages->errors().empty());
        QVERIFY(menu()->entryFor(firefoxProfile)->isChecked());
        QVERIFY(QFile::exists(firefoxProfile + "/chrome/userChrome.css"));

        // The check comes from the profile's own files, each time the menu opens.
        QFile::remove(firefoxProfile + "/chrome/userChrome.css");
        emit menu()->aboutToShow();
        QVERIFY(!menu()->entryFor(firefoxProfile)->isChecked());

        menu()->sendToAllAction()->trigger();
        QVERIFY(menu()->entryFor(firefoxProfile)->isChecked());
        QVERIFY(menu()->entryFor(chromiumData)->isChecked());
        QCOMPARE(fakes.messages->messages().back(), BrowsersMenu::reminder({"Firefox (default)", "Chromium (Me)"}));

        // A checked entry takes the picture away.
        menu()->entryFor(chromiumData)->trigger();
        QVERIFY(!menu()->entryFor(chromiumData)->isChecked());
        QVERIFY(!browsers::isSent(browsers::profileAt(chromiumData, nullptr)));
        menu()->removeFromAllAction()->trigger();
        QVERIFY(!menu()->entryFor(firefoxProfile)->isChecked());
        QVERIFY(!QFile::exists(firefoxProfile + "/user.js"));
        QVERIFY(fakes.messages->errors().empty());
    }

    void failuresAreReportedAndOthersDone() {
        // A Firefox stylesheet Varnel cannot add to: Chromium still gets the picture.
        QDir().mkpath(firefoxProfile + "/chrome");
        QVERIFY(support::writeFile(firefoxProfile + "/chrome/userChrome.css", "a { /* open"));
        window->setCurrentPicture(picture);
        menu()->sendToAllAction()->trigger();
        QCOMPARE(fakes.messages->errors().size(), size_t(1));
        QVERIFY(fakes.messages->errors()[0].startsWith("Firefox (default): userChrome.css: "));
        QCOMPARE(fakes.messages->messages(), std::vector<QString>{BrowsersMenu::reminder({"Chromium (Me)"})});
        QVERIFY(menu()->entryFor(chromiumData)->isChecked());
        QCOMPARE(support::readFile(firefoxProfile + "/chrome/userChrome.css"), QByteArray("a { /* open"));
    }

    void withoutPictureOrBrowser() {
        window->setCurrentPicture(QString());
        menu()->entryFor(firefoxProfile)->trigger();
        QCOMPARE(fakes.messages->messages(), std::vector<QString>{BrowsersMenu::kNoPicture});
        QVERIFY(!QFile::exists(firefoxProfile + "/chrome"));

        useHome(tmp->filePath("empty home"));
        const QList<QAction*> entries = menu()->actions();
        QCOMPARE(entries.first()->text(), BrowsersMenu::kNoBrowser);
        QVERIFY(!entries.first()->isEnabled());
        QVERIFY(!menu()->sendToAllAction()->isEnabled());
        QVERIFY(menu()->exportThemeAction()->isEnabled());
    }

    void exportsTheme() {
        window->setCurrentPicture(picture);
        BrowsersMenu::Sources s = menu()->sources();
        s.chooseExportFolder = [this](QWidget*) { return tmp->filePath("out"); };
        menu()->setSources(s);
        menu()->exportThemeAction()->trigger();
        QVERIFY(QFile::exists(tmp->filePath("out/Varnel toolbar theme/manifest.json")));
        QVERIFY(QFile::exists(tmp->filePath("out/Varnel toolbar theme/images/toolbar.png")));
        QCOMPARE(fakes.messages->messages().size(), size_t(1));
        QVERIFY(fakes.messages->messages()[0].contains("Load unpacked"));
    }

    // "Icons and text": the choice is kept in Varnel's settings (a new
    // window reads it back) and a send colours the browsers with it.
    void iconToneIsKeptAndUsed_data() {
        QTest::addColumn<browsers::IconTone>("tone");
        QTest::newRow("light") << browsers::IconTone::Light;
        QTest::newRow("dark") << browsers::IconTone::Dark;
        QTest::newRow("back to automatic") << browsers::IconTone::Automatic;
    }
    void iconToneIsKeptAndUsed() {
        QFETCH(browsers::IconTone, tone);
        QVERIFY(menu()->iconToneAction(browsers::IconTone::Automatic)->isChecked());
        QCOMPARE(menu()->iconToneMenu()->title(), QStringLiteral("Icons and text"));
        QCOMPARE(menu()->iconToneAction(browsers::IconTone::Light)->text(), QStringLiteral("Light"));
        menu()->iconToneAction(browsers::IconTone::Light)->trigger();
        menu()->iconToneAction(tone)->trigger();
        QCOMPARE(menu()->iconTone(), tone);
        window->setCurrentPicture(picture);
        menu()->entryFor(firefoxProfile)->trigger();
        const QByteArray css = support::readFile(firefoxProfile + "/chrome/userChrome.css");
        const QString colour = browsers::colourName(browsers::firefoxColour(browsers::loadPicture(picture), tone));
        QVERIFY2(css.contains("color: " + colour.toLatin1() + " !important;"), css.constData());
        // A window made anew reads the choice back.
        window =
            std::make_unique<MainWindow>(*app, registry::makeFileStore(tmp->filePath("registry.reg").toStdString()));
        useHome(home);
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
        const auto original = s.showPreview;
        s.showPreview = [&](QWidget*, const QImage& f, const QImage& c) { firefox = f, chromium = c, ++shown; };
        menu()->setSources(s);
        window->setCurrentPicture(QString());
        menu()->previewAction()->trigger();
        QCOMPARE(shown, 0);
        QCOMPARE(fakes.messages->messages(), std::vector<QString>{BrowsersMenu::kNoPicture});

        window->setCurrentPicture(picture);
        menu()->iconToneAction(browsers::IconTone::Dark)->trigger();
        menu()->previewAction()->trigger();
        QCOMPARE(shown, 1);
        const QImage image = browsers::loadPicture(picture);
        QCOMPARE(firefox, browsers::renderPreview(browsers::Family::Firefox, image, browsers::IconTone::Dark));
        QCOMPARE(chromium, browsers::renderPreview(browsers::Family::Chromium, image, browsers::IconTone::Dark));

        // The main window's own: a dialog with both, 1:1, closed by its button.
        s.showPreview = original;
        menu()->setSources(s);
        support::ModalWatchdog watchdog;
        bool checked = false;
        QTimer::singleShot(0, this, [&] {
            auto* dialog = qobject_cast<BrowserPreviewDialog*>(QApplication::activeModalWidget());
            const auto close = qScopeGuard([&] { support::closeModalWindows(); });
            QVERIFY(dialog);
            QCOMPARE(dialog->windowTitle(), BrowserPreviewDialog::kTitle);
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

QTEST_MAIN(TestBrowsersMenu)
#include "test_browsers_menu.moc"
