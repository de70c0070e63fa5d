// Varnel's picture in the real browsers: Chromium and Firefox, each started on
// an X screen of the test's own with a private profile into which the picture
// was sent (by varnel-fx, or through the main window's Browsers menu). The
// picture's pixels encode their own position, so a screenshot tells which
// pixel of the picture shows where: the toolbar must show the picture 1:1,
// its top-left corner at the toolbar's, repeated to the right and downwards.
// Then the picture is removed, the browser started again, and its default
// look must be back, with every file Varnel touched as it was before.
// varnel-fx sends while the browser runs; the menu while it does not.
#include <QtTest>

#include <csignal>
#include <optional>
#include <unistd.h>

#include "app/browsers_menu.h"
#include "app/main_window.h"
#include "browsers/toolbar_delivery.h"
#include "platform/registry/registry_store.h"
#include "platform/testing/fakes.h"
#include "tests/support/files.h"

using namespace varnel;

namespace {

constexpr int kPictureWidth = 300;  // narrower than the window: repeats sideways
constexpr int kPictureHeight = 32;  // lower than either toolbar: repeats downwards
constexpr int kScreenWidth = 1000;
constexpr int kScreenHeight = 700;
constexpr int kPollLimitMs = 45000;

// Red: x's low byte; green: y and x's high bits; blue: a check of both, so
// that the browser's own colours hardly ever read as a picture pixel.
quint8 check(int r, int g) { return quint8((r * 7 + g * 13 + 0x5a) & 0xff); }

QImage positionPicture() {
    QImage image(kPictureWidth, kPictureHeight, QImage::Format_RGB888);
    for (int y = 0; y < kPictureHeight; ++y) {
        quint8* row = image.scanLine(y);
        for (int x = 0; x < kPictureWidth; ++x) {
            const int r = x & 0xff, g = (y << 2) | (x >> 8);
            row[3 * x] = quint8(r), row[3 * x + 1] = quint8(g), row[3 * x + 2] = check(r, g);
        }
    }
    return image;
}

std::optional<QPoint> decode(QRgb pixel) {
    const int r = qRed(pixel), g = qGreen(pixel);
    if (qBlue(pixel) != check(r, g)) return std::nullopt;
    const QPoint p(r | (g & 3) << 8, g >> 2);
    if (p.x() >= kPictureWidth || p.y() >= kPictureHeight) return std::nullopt;
    return p;
}

// What a screenshot shows of the picture.
struct Verdict {
    bool painted = false;  // the browser has drawn its window
    int top = -1;          // the first screen row showing the picture, right of the tabs
    bool topIsFirstRow = false;
    int matched = 0, mismatched = 0;
    bool repeatsRight = false, repeatsDown = false;

    bool showsPicture() const {
        return top >= 0 && topIsFirstRow && matched >= 300 && mismatched * 50 <= matched && repeatsRight && repeatsDown;
    }
    QString text() const {
        return QStringLiteral(
                   "painted %1, top row %2 (picture row 0 there: %3), %4 matching and %5 wrong samples, "
                   "repeats right %6, down %7")
            .arg(painted)
            .arg(top)
            .arg(topIsFirstRow)
            .arg(matched)
            .arg(mismatched)
            .arg(repeatsRight)
            .arg(repeatsDown);
    }
};

Verdict examine(const QImage& shot) {
    Verdict v;
    if (shot.isNull()) return v;
    const QImage image = shot.convertToFormat(QImage::Format_RGB32);
    QSet<QRgb> colours;
    for (int y = 0; y < 120 && y < image.height(); y += 2)
        for (int x = 0; x < image.width(); x += 9) colours.insert(image.pixel(x, y));
    v.painted = colours.size() >= 4;
    // The toolbar's top: the first row where a quarter of the points right of
    // the tabs show picture pixels.
    for (int y = 0; y < 250 && v.top < 0; ++y) {
        int valid = 0, all = 0;
        for (int x = 400; x < image.width(); x += 3, ++all) valid += decode(image.pixel(x, y)).has_value();
        if (valid * 4 >= all) v.top = y;
    }
    if (v.top < 0) return v;
    v.topIsFirstRow = true;
    for (int x = 400; x < image.width(); x += 3)
        if (const auto p = decode(image.pixel(x, v.top)); p && p->y() != 0) v.topIsFirstRow = false;
    // Samples over the bar's rows; buttons and the address field show no
    // picture pixel and are passed over.
    for (int y = v.top; y < v.top + 36 && y < image.height(); ++y) {
        for (int x = 0; x < image.width(); x += 5) {
            const auto p = decode(image.pixel(x, y));
            if (!p) continue;
            if (*p == QPoint(x % kPictureWidth, (y - v.top) % kPictureHeight)) {
                ++v.matched;
                v.repeatsRight |= x >= 2 * kPictureWidth;
                v.repeatsDown |= y - v.top >= kPictureHeight;
            } else {
                ++v.mismatched;
            }
        }
    }
    return v;
}

void makeFile(const QString& path, const QByteArray& bytes) { QVERIFY(support::makeFile(path, bytes)); }

// An X screen of the test's own: Xvfb picks a free display and names it.
class Screen {
public:
    bool start(QString& why) {
        xvfb_.start("Xvfb", {"-displayfd", "1", "-screen", "0",
                             QStringLiteral("%1x%2x24").arg(kScreenWidth).arg(kScreenHeight), "-nolisten", "tcp"});
        QElapsedTimer t;
        t.start();
        while (t.elapsed() < 15000 && !xvfb_.canReadLine() && xvfb_.state() != QProcess::NotRunning)
            xvfb_.waitForReadyRead(200);
        const QString number = QString::fromLatin1(xvfb_.readLine()).trimmed();
        if (number.isEmpty()) {
            why = "Xvfb did not start: " + QString::fromLocal8Bit(xvfb_.readAllStandardError());
            return false;
        }
        display_ = ":" + number;
        return true;
    }
    ~Screen() {
        xvfb_.terminate();
        if (!xvfb_.waitForFinished(5000)) xvfb_.kill();
        xvfb_.waitForFinished(5000);
    }
    QString display() const { return display_; }
    QImage shot() const {
        QProcess import;
        import.start("import", {"-display", display_, "-window", "root", "png:-"});
        if (!import.waitForFinished(20000)) {
            import.kill();
            import.waitForFinished();
            return {};
        }
        return QImage::fromData(import.readAllStandardOutput(), "PNG");
    }

private:
    QProcess xvfb_;
    QString display_;
};

// A browser run: its own process group, so that ending it by its process id
// ends every process it started.
class BrowserRun {
public:
    BrowserRun(const QString& program, const QStringList& arguments, const QProcessEnvironment& env) {
        process_.setProgram(program);
        process_.setArguments(arguments);
        process_.setProcessEnvironment(env);
        process_.setProcessChannelMode(QProcess::MergedChannels);
        process_.setChildProcessModifier([] { ::setsid(); });
        process_.start();
        process_.waitForStarted(10000);
    }
    ~BrowserRun() { stop(); }
    bool running() const { return process_.state() == QProcess::Running; }
    QString output() { return output_ += QString::fromLocal8Bit(process_.readAll()); }
    void stop() {
        const qint64 pid = process_.processId();
        if (pid <= 0 || process_.state() == QProcess::NotRunning) return;
        ::kill(-pid_t(pid), SIGTERM);
        if (!process_.waitForFinished(10000)) {
            ::kill(-pid_t(pid), SIGKILL);
            process_.waitForFinished(10000);
        }
        // Helpers that left the group still hold the profile: they go too.
        ::kill(-pid_t(pid), SIGKILL);
    }

private:
    QProcess process_;
    QString output_;
};

enum class Expect { Picture, DefaultLook };

}  // namespace

class TestRealBrowsers : public QObject {
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> tmp;
    std::unique_ptr<Screen> screen;

    QString program(const QString& browser) const { return browser == "chromium" ? "chromium" : "firefox-esr"; }

    QProcessEnvironment browserEnvironment() const {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("DISPLAY", screen->display());
        env.insert("HOME", tmp->filePath("browser home"));
        env.remove("XDG_CONFIG_HOME");
        env.remove("XDG_CACHE_HOME");
        env.remove("WAYLAND_DISPLAY");
        env.insert("MOZ_CRASHREPORTER_DISABLE", "1");
        env.insert("MOZ_ENABLE_WAYLAND", "0");
        return env;
    }

    QStringList browserArguments(const QString& browser, const QString& profile) const {
        if (browser == "firefox")
            return {"--no-remote", "--new-instance",
                    "--profile",   profile,
                    "--width",     QString::number(kScreenWidth),
                    "--height",    QString::number(kScreenHeight),
                    "about:blank"};
        QStringList args{"--user-data-dir=" + profile,
                         "--no-first-run",
                         "--no-default-browser-check",
                         "--disable-background-networking",
                         "--disable-component-update",
                         "--disable-sync",
                         "--disable-gpu",
                         "--password-store=basic",
                         "--test-type",
                         "--ozone-platform=x11",
                         "--window-position=0,0",
                         QStringLiteral("--window-size=%1,%2").arg(kScreenWidth).arg(kScreenHeight),
                         "about:blank"};
        // Chromium refuses to run as root inside its sandbox; the tests run as root in CI.
        if (::geteuid() == 0) args.prepend("--no-sandbox");
        return args;
    }

    // Starts the browser and polls screenshots until it shows what is expected
    // or the time is up (one new start when it could not open the display).
    void look(const QString& browser, const QString& profile, Expect expect, const QString& label) {
        for (int attempt = 0; attempt < 2; ++attempt) {
            BrowserRun run(program(browser), browserArguments(browser, profile), browserEnvironment());
            QElapsedTimer t;
            t.start();
            Verdict v;
            QImage shot;
            int quiet = 0;
            while (t.elapsed() < kPollLimitMs && run.running()) {
                QTest::qWait(500);
                shot = screen->shot();
                v = examine(shot);
                if (expect == Expect::Picture && v.showsPicture()) return;
                // The default look counts once the window is drawn and has
                // shown no picture for three screenshots in a row.
                quiet = v.painted && v.top < 0 ? quiet + 1 : 0;
                if (expect == Expect::DefaultLook && quiet >= 3) return;
            }
            const QString output = run.output();
            if (!run.running() && attempt == 0 && output.contains("display", Qt::CaseInsensitive)) continue;
            const QString saved = QDir::current().filePath("real-browser-" + label + ".png");
            shot.save(saved);
            QFAIL(qPrintable(QStringLiteral("%1 %2 after %3 ms (%4; screenshot %5). Browser output:\n%6")
                                 .arg(browser, expect == Expect::Picture ? "never showed the picture"
                                                                         : "never showed its default look")
                                 .arg(t.elapsed())
                                 .arg(v.text(), saved, output.right(3000))));
        }
    }

    void runTool(const QStringList& args) {
        QProcess fx;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("XDG_DATA_HOME", tmp->filePath("data"));
        fx.setProcessEnvironment(env);
        fx.start(VARNEL_FX_PATH, args);
        QVERIFY(fx.waitForFinished(60000));
        QVERIFY2(fx.exitCode() == 0, fx.readAllStandardError().constData());
    }

private slots:
    void init() {
        tmp = std::make_unique<QTemporaryDir>();
        QVERIFY(tmp->isValid());
    }
    void cleanup() {
        screen.reset();
        tmp.reset();
    }

    void showsPictureAndGivesItBack_data() {
        QTest::addColumn<QString>("browser");
        QTest::addColumn<bool>("throughMenu");
        QTest::newRow("chromium, varnel-fx") << "chromium" << false;
        QTest::newRow("chromium, Browsers menu") << "chromium" << true;
        QTest::newRow("firefox, varnel-fx") << "firefox" << false;
        QTest::newRow("firefox, Browsers menu") << "firefox" << true;
    }

    void showsPictureAndGivesItBack() {
        QFETCH(QString, browser);
        QFETCH(bool, throughMenu);
        for (const QString& tool : {program(browser), QStringLiteral("Xvfb"), QStringLiteral("import")})
            if (QStandardPaths::findExecutable(tool).isEmpty())
                QSKIP(qPrintable(tool + " is not installed (scripts/setup.sh test installs it)"));
        screen = std::make_unique<Screen>();
        QString why;
        QVERIFY2(screen->start(why), qPrintable(why));

        // A private profile where a user's home keeps it, in a folder whose
        // name has spaces and other letters.
        const QString home = tmp->filePath("home");
        QString profile;
        QStringList touched;
        if (browser == "chromium") {
            profile = home + "/.config/chromium";
            makeFile(profile + "/Local State", "{}");
            touched = {"External Extensions"};
        } else {
            profile = home + "/.mozilla/firefox/prøfile with space";
            makeFile(home + "/.mozilla/firefox/profiles.ini",
                     "[Profile0]\nName=test\nIsRelative=1\nPath=prøfile with space\nDefault=1\n");
            makeFile(profile + "/prefs.js", "");
            // The user's own prefs (quiet first start), which must stay as they are.
            makeFile(profile + "/user.js",
                     "user_pref(\"browser.shell.checkDefaultBrowser\", false);\n"
                     "user_pref(\"browser.aboutwelcome.enabled\", false);\n"
                     "user_pref(\"datareporting.policy.dataSubmissionEnabled\", false);\n"
                     "user_pref(\"browser.startup.homepage_override.mstone\", \"ignore\");\n"
                     "user_pref(\"toolkit.telemetry.reportingpolicy.firstRun\", false);\n");
            touched = {"user.js", "chrome"};
        }
        const QMap<QString, QByteArray> before = support::treeSnapshot(profile, touched);
        const QString picture = tmp->filePath("position picture.bmp");
        QVERIFY(positionPicture().save(picture, "BMP"));

        testing::Fakes fakes;
        std::unique_ptr<Application> app;
        std::unique_ptr<MainWindow> window;
        if (throughMenu) {
            app = std::make_unique<Application>(fakes.services());
            app->setTitle(QStringLiteral("Varnel"));
            app->setExeName(tmp->filePath("Varnel"));
            window =
                std::make_unique<MainWindow>(*app, registry::makeFileStore(tmp->filePath("reg.reg").toStdString()));
            BrowsersMenu::Sources s = window->browsersMenu()->sources();
            s.places = [home] { return browsers::Places{home, home + "/.config", {}}; };
            s.dataFolder = tmp->filePath("data");
            window->browsersMenu()->setSources(s);
            window->setCurrentPicture(picture);
            emit window->browsersMenu()->aboutToShow();
            QCOMPARE(window->browsersMenu()->holdingOf(profile), browsers::Holding::None);
            QAction* send = window->browsersMenu()->sendActionFor(profile);
            QVERIFY(send);
            send->trigger();
            QVERIFY(fakes.messages->errors().empty());
            QCOMPARE(fakes.messages->messages().size(), size_t(1));
        } else {
            // Sent while the browser runs: it shows the picture after its next start.
            {
                BrowserRun running(program(browser), browserArguments(browser, profile), browserEnvironment());
                QElapsedTimer t;
                t.start();
                while (t.elapsed() < kPollLimitMs && running.running() && !examine(screen->shot()).painted)
                    QTest::qWait(500);
                runTool({"browser", "send", "--browser", browser, "--profile", profile, picture});
            }
        }
        look(browser, profile, Expect::Picture, QTest::currentDataTag());
        if (QTest::currentTestFailed()) return;

        if (throughMenu) {
            emit window->browsersMenu()->aboutToShow();
            QCOMPARE(window->browsersMenu()->holdingOf(profile), browsers::Holding::Current);
            QAction* remove = window->browsersMenu()->removeActionFor(profile);
            QVERIFY(remove && remove->isEnabled());
            remove->trigger();
            QVERIFY(fakes.messages->errors().empty());
        } else {
            runTool({"browser", "remove", "--browser", browser, "--profile", profile});
        }
        look(browser, profile, Expect::DefaultLook, QString(QTest::currentDataTag()) + " removed");
        QCOMPARE(support::treeSnapshot(profile, touched), before);
    }

    // A theme the user removed in Chromium ("Use Classic", or "Undo" on the
    // bar that announces the theme) is listed in the profile's Preferences
    // under extensions.external_uninstalls (seen in chromium 156: "Undo"
    // wrote exactly that) and never installed again. The next send installs
    // the picture as a new theme, which shows after a restart.
    void uninstalledThemeComesBackAfterSend() {
        for (const QString& tool : {program("chromium"), QStringLiteral("Xvfb"), QStringLiteral("import")})
            if (QStandardPaths::findExecutable(tool).isEmpty())
                QSKIP(qPrintable(tool + " is not installed (scripts/setup.sh test installs it)"));
        screen = std::make_unique<Screen>();
        QString why;
        QVERIFY2(screen->start(why), qPrintable(why));
        const QString profile = tmp->filePath("home/.config/chromium");
        makeFile(profile + "/Local State", "{}");
        const QString picture = tmp->filePath("position picture.bmp");
        QVERIFY(positionPicture().save(picture, "BMP"));
        runTool({"browser", "send", "--profile", profile, picture});
        look("chromium", profile, Expect::Picture, "chromium before uninstall");
        if (QTest::currentTestFailed()) return;

        const QStringList entries = QDir(profile + "/External Extensions").entryList(QDir::Files);
        QCOMPARE(entries.size(), 1);
        const QString id = entries[0].chopped(5);
        QJsonObject prefs = QJsonDocument::fromJson(support::readFile(profile + "/Default/Preferences")).object();
        QVERIFY(!prefs.isEmpty());
        // What the browser's own uninstall leaves (as after "Undo"): no
        // settings of the theme, no installed copy, the id in the list.
        QJsonObject extensions = prefs.value("extensions").toObject();
        QJsonObject settings = extensions.value("settings").toObject();
        QVERIFY(settings.contains(id));
        settings.remove(id);
        extensions.insert("settings", settings);
        extensions.remove("theme");
        extensions.insert("external_uninstalls", QJsonArray{id});
        prefs.insert("extensions", extensions);
        QVERIFY(support::writeFile(profile + "/Default/Preferences", QJsonDocument(prefs).toJson()));
        QVERIFY(QDir(profile + "/Default/Extensions/" + id).removeRecursively());
        look("chromium", profile, Expect::DefaultLook, "chromium uninstalled");
        if (QTest::currentTestFailed()) return;

        runTool({"browser", "send", "--profile", profile, picture});
        QVERIFY(!QFileInfo::exists(profile + "/External Extensions/" + entries[0]));
        look("chromium", profile, Expect::Picture, "chromium new theme");
    }
};

QTEST_MAIN(TestRealBrowsers)
#include "test_real_browsers.moc"
