// Varnel's picture in the real browsers: Chromium and Firefox, each started on
// an X screen of the test's own with a private profile into which the picture
// was sent (by varnel-fx, or through the main window's Browsers menu). The
// picture's pixels encode their own position, so a screenshot tells which
// pixel of the picture shows where: the toolbar must show the picture 1:1,
// its top-left corner at the toolbar's, repeated to the right and downwards.
// Then the picture is removed, the browser started again, and its default
// look must be back, with every file Varnel touched as it was before.
// varnel-fx sends while the browser runs; the menu while it does not.
//
// The browser around the picture: the preview's picture rows per band are the
// rows each browser shows; the back button stands out from dark, light and
// busy pictures by at least 3:1; Chromium's frame and the area below the
// toolbar keep the default light look.
#include <QtTest>

#include <csignal>
#include <optional>
#include <unistd.h>

#include "app/browsers_menu.h"
#include "app/main_window.h"
#include "browsers/icon_colours.h"
#include "browsers/toolbar_delivery.h"
#include "browsers/toolbar_geometry.h"
#include "browsers/toolbar_preview.h"
#include "platform/registry/registry_store.h"
#include "platform/testing/fakes.h"
#include "tests/support/files.h"

using namespace varnel;

namespace {

constexpr int kPictureWidth = 300;  // narrower than the window: repeats sideways
constexpr int kPictureHeight = 32;  // lower than either toolbar: repeats downwards
constexpr int kScreenWidth = 1000;
constexpr int kScreenHeight = 700;
// How long a browser may take to start and paint; a passing run takes a few
// seconds, but a browser starting on a machine busy with a build can take
// far longer to show its first window.
constexpr int kPollLimitMs = 120000;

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

// The picture row that most of a row's decodable pixels show, or -1 where
// fewer than `least` pixels of the columns show any.
int pictureRowAt(const QImage& image, int y, int left, int right, int least) {
    QMap<int, int> count;
    int all = 0;
    for (int x = left; x < right; ++x)
        if (const auto p = decode(image.pixel(x, y)); p && p->x() == x % kPictureWidth) ++count[p->y()], ++all;
    if (all < least) return -1;
    int best = -1;
    for (auto it = count.begin(); it != count.end(); ++it)
        if (best < 0 || it.value() > count[best]) best = it.key();
    return best;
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

    QStringList browserArguments(const QString& browser, const QString& profile,
                                 const QString& address = QStringLiteral("about:blank")) const {
        if (browser == "firefox")
            return {"--no-remote", "--new-instance",
                    "--profile",   profile,
                    "--width",     QString::number(kScreenWidth),
                    "--height",    QString::number(kScreenHeight),
                    address};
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
                         address};
        // Chromium refuses to run as root inside its sandbox; the tests run as root in CI.
        if (::geteuid() == 0) args.prepend("--no-sandbox");
        return args;
    }

    // Starts the browser and polls screenshots until it shows what is expected
    // or the time is up (one new start when it could not open the display).
    void look(const QString& browser, const QString& profile, Expect expect, const QString& label,
              QImage* shown = nullptr, const QString& address = QStringLiteral("about:blank")) {
        for (int attempt = 0; attempt < 2; ++attempt) {
            BrowserRun run(program(browser), browserArguments(browser, profile, address), browserEnvironment());
            QElapsedTimer t;
            t.start();
            Verdict v;
            QImage shot;
            int quiet = 0;
            while (t.elapsed() < kPollLimitMs && run.running()) {
                QTest::qWait(500);
                shot = screen->shot();
                v = examine(shot);
                if (expect == Expect::Picture && v.showsPicture()) {
                    if (shown) *shown = shot;
                    return;
                }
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

    // A private profile where a user's home keeps it, in a folder whose name
    // has spaces and other letters; `touched` gets what Varnel may change in it.
    QString makeProfile(const QString& browser, const QString& home, QStringList& touched, bool bookmarkBar) {
        if (browser == "chromium") {
            const QString profile = home + "/.config/chromium";
            makeFile(profile + "/Local State", "{}");
            // The bookmark bar on every page, as a user may have it.
            if (bookmarkBar)
                makeFile(profile + "/Default/Preferences", R"({"bookmark_bar":{"show_on_all_tabs":true}})");
            touched = {"External Extensions"};
            return profile;
        }
        const QString profile = home + "/.mozilla/firefox/prøfile with space";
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
        return profile;
    }

    // Skips unless the browser and the screen tools are there; starts the screen.
    bool prepareScreen(const QString& browser, const QStringList& moreTools = {}) {
        QStringList tools{program(browser), QStringLiteral("Xvfb"), QStringLiteral("import")};
        tools << moreTools;
        for (const QString& tool : tools)
            if (QStandardPaths::findExecutable(tool).isEmpty()) {
                QTest::qSkip(qPrintable(tool + " is not installed (scripts/setup.sh test installs it)"), __FILE__,
                             __LINE__);
                return false;
            }
        screen = std::make_unique<Screen>();
        QString why;
        if (!screen->start(why)) {
            QTest::qFail(qPrintable(why), __FILE__, __LINE__);
            return false;
        }
        return true;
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
        QStringList touched;
        const QString profile = makeProfile(browser, home, touched, false);
        if (QTest::currentTestFailed()) return;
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

    // The preview's picture rows, band by band, are the rows the browser shows:
    // every row of each band, the same picture row, and no picture just
    // outside the bands. The picture is lower than the bars, so it repeats.
    void previewRowsAreTheBrowsersRows_data() {
        QTest::addColumn<QString>("browser");
        QTest::newRow("chromium") << "chromium";
        QTest::newRow("firefox") << "firefox";
    }

    void previewRowsAreTheBrowsersRows() {
        QFETCH(QString, browser);
        if (!prepareScreen(browser)) return;
        QStringList touched;
        const QString profile = makeProfile(browser, tmp->filePath("home"), touched, true);
        const QString picturePath = tmp->filePath("position picture.bmp");
        QVERIFY(positionPicture().save(picturePath, "BMP"));
        runTool({"browser", "send", "--browser", browser, "--profile", profile, picturePath});
        QImage shot;
        // Chromium opens its New Tab page, which must stay white.
        look(browser, profile, Expect::Picture, QStringLiteral("preview ") + QTest::currentDataTag(), &shot,
             browser == "chromium" ? QStringLiteral("chrome://newtab/") : QStringLiteral("about:blank"));
        if (QTest::currentTestFailed()) return;

        const browsers::Family family = browser == "firefox" ? browsers::Family::Firefox : browsers::Family::Chromium;
        const QImage preview = browsers::renderPreview(family, positionPicture(), browsers::IconTone::Automatic);
        const QList<browsers::PreviewBand> bands = browsers::previewBands(family, kPictureHeight);
        // The bar the picture's top-left corner meets lines up the two images.
        const int previewOrigin = bands[family == browsers::Family::Firefox ? 1 : 2].top;
        const int shotOrigin = examine(shot).top;
        const auto shotRow = [&](int previewY) {
            const int y = shotOrigin + previewY - previewOrigin;
            return y >= 0 && y < shot.height() ? pictureRowAt(shot, y, 0, shot.width(), 20) : -2;
        };
        int firstRow = -1, lastRow = -1;
        QStringList wrong;
        for (const browsers::PreviewBand& band : bands) {
            if (band.firstPictureRow < 0) continue;
            if (firstRow < 0) firstRow = band.top;
            lastRow = band.top + band.height - 1;
            for (int y = band.top; y < band.top + band.height; ++y) {
                const int expected = pictureRowAt(preview, y, 0, browsers::kPreviewWindowWidth, 20);
                const int seen = shotRow(y);
                if (expected < 0 || seen != expected)
                    wrong << QStringLiteral("%1 row %2: preview %3, browser %4")
                                 .arg(band.name)
                                 .arg(y - band.top)
                                 .arg(expected)
                                 .arg(seen);
            }
        }
        if (browser == "chromium" && (shot.pixel(500, 500) & 0xffffff) != 0xffffff)
            wrong << QStringLiteral("the New Tab page is %1, not white").arg(QColor(shot.pixel(500, 500)).name());
        if (shotRow(firstRow - 1) >= 0) wrong << QStringLiteral("the browser shows the picture above the bands");
        if (shotRow(lastRow + 1) >= 0) wrong << QStringLiteral("the browser shows the picture below the bands");
        if (!wrong.isEmpty()) {
            const QString saved = QDir::current().filePath(QStringLiteral("real-browser-preview-%1.png").arg(browser));
            shot.save(saved);
            preview.save(QDir::current().filePath(QStringLiteral("real-browser-preview-%1-drawn.png").arg(browser)));
            QFAIL(qPrintable(wrong.mid(0, 12).join('\n') + "\nscreenshot " + saved));
        }
    }

    // Over dark, light and busy pictures, the enabled back button's pixels
    // stand out from the picture behind them by at least 3:1. In Chromium the
    // frame and what lies below the toolbar (an infobar, the page) keep the
    // default light look.
    void buttonsStandOut_data() {
        QTest::addColumn<QString>("browser");
        QTest::addColumn<QString>("kind");
        for (const QString browser : {"chromium", "firefox"})
            for (const QString kind : {"dark", "light", "busy"})
                QTest::newRow(qPrintable(browser + ", " + kind + " picture")) << browser << kind;
    }

    void buttonsStandOut() {
        QFETCH(QString, browser);
        QFETCH(QString, kind);
        if (!prepareScreen(browser, {QStringLiteral("xdotool")})) return;
        // 173 x 50: repeats in both directions at no round number.
        QImage picture(173, 50, QImage::Format_RGB888);
        quint32 seed = 12345;
        for (int y = 0; y < picture.height(); ++y) {
            uchar* row = picture.scanLine(y);
            for (int x = 0; x < picture.width(); ++x) {
                for (int c = 0; c < 3; ++c) {
                    seed = seed * 1664525u + 1013904223u;
                    const int t = (x * 2 + y * 3 + c * 20) % 120;  // a two-way gradient
                    row[3 * x + c] = uchar(kind == "dark" ? 10 + t / 2 : kind == "light" ? 250 - t / 3 : seed >> 24);
                }
            }
        }
        const QString picturePath = tmp->filePath("picture.bmp");
        QVERIFY(picture.save(picturePath, "BMP"));
        // A page with a link over all of it: one click, and "back" has somewhere to go.
        makeFile(tmp->filePath("pages/a.html"),
                 "<html><body style='margin:0'><a href='b.html' style='display:block;height:100vh;background:#fff'>"
                 "next</a></body></html>");
        makeFile(tmp->filePath("pages/b.html"), "<html><body style='background:#fff'>b</body></html>");
        QStringList touched;
        const QString profile = makeProfile(browser, tmp->filePath("home"), touched, false);
        runTool({"browser", "send", "--browser", browser, "--profile", profile, picturePath});

        const bool firefox = browser == "firefox";
        const int origin =
            firefox ? browsers::geometry::firefox::kTabStripRows : browsers::geometry::chromium::kTabStripRows;
        const browsers::geometry::Area glyph =
            firefox ? browsers::geometry::firefox::kButtonGlyphs : browsers::geometry::chromium::kButtonGlyphs;
        const browsers::geometry::Area back{glyph.left, glyph.top, glyph.height, glyph.height};
        const QRgb behind = browsers::meanColour(picture, back);
        const auto picturePixel = [&](int x, int y) {
            const uchar* p = picture.constScanLine(((y - origin) % 50 + 50) % 50) + 3 * (x % 173);
            return qRgb(p[0], p[1], p[2]);
        };
        const auto near = [](QRgb a, QRgb b, int by) {
            return std::abs(qRed(a) - qRed(b)) + std::abs(qGreen(a) - qGreen(b)) + std::abs(qBlue(a) - qBlue(b)) <= by;
        };

        BrowserRun run(
            program(browser),
            browserArguments(browser, profile, QUrl::fromLocalFile(tmp->filePath("pages/a.html")).toString()),
            browserEnvironment());
        QElapsedTimer t;
        t.start();
        QImage shot;
        double best = 0;
        int polls = 0;
        bool pictureShown = false;
        while (t.elapsed() < kPollLimitMs && run.running()) {
            QTest::qWait(500);
            shot = screen->shot().convertToFormat(QImage::Format_RGB32);
            if (shot.isNull()) continue;
            // The picture is there: the bar's second row, right of the buttons, is the picture's.
            int same = 0;
            for (int x = 200; x < 800; x += 10) same += near(shot.pixel(x, origin + 1), picturePixel(x, origin + 1), 6);
            if (same < 54) continue;
            pictureShown = true;
            // The back button's ink: of the pixels that differ from the
            // picture, the one that stands out most from the picture's mean there.
            double ink = 0;
            for (int y = origin + back.top; y < origin + back.top + back.height; ++y)
                for (int x = back.left; x < back.left + back.width; ++x)
                    if (!near(shot.pixel(x, y), picturePixel(x, y), 30))
                        ink = std::max(ink, browsers::contrastRatio(shot.pixel(x, y), behind));
            best = ink;
            if (ink >= 3.0) break;
            // Not yet enabled: follow the link (again, if the page was not ready).
            if (++polls % 3 == 1) {
                QProcess xdo;
                QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
                env.insert("DISPLAY", screen->display());
                xdo.setProcessEnvironment(env);
                xdo.start("xdotool", {"mousemove", "500", "450", "click", "1", "mousemove", "990", "690"});
                xdo.waitForFinished(10000);
            }
        }
        const QString saved =
            QDir::current().filePath(QStringLiteral("real-browser-buttons-%1-%2.png").arg(browser, kind));
        if (best < 3.0) shot.save(saved);
        QVERIFY2(pictureShown, qPrintable(QStringLiteral("the picture did not show within %1 s (screenshot %2)")
                                              .arg(kPollLimitMs / 1000)
                                              .arg(saved)));
        QVERIFY2(best >= 3.0, qPrintable(QStringLiteral("the back button stands out by %1:1 only (screenshot %2)")
                                             .arg(best, 0, 'f', 2)
                                             .arg(saved)));
        if (!firefox) {
            // Chromium's frame and the row below the bars as without a theme.
            // Below the toolbar: the page, or the infobar that announces a newly
            // installed theme on the first start; a point right of the infobar's
            // text and buttons and above its bottom line is light in both.
            const QRgb frame = shot.pixel(600, 20), below = shot.pixel(850, origin + 46 + 9);
            if (!near(frame, qRgb(211, 227, 253), 9) || !near(below, qRgb(255, 255, 255), 9)) shot.save(saved);
            QVERIFY2(near(frame, qRgb(211, 227, 253), 9),
                     qPrintable(QStringLiteral("frame %1 (screenshot %2)").arg(browsers::colourName(frame), saved)));
            QVERIFY2(
                near(below, qRgb(255, 255, 255), 9),
                qPrintable(
                    QStringLiteral("below the toolbar %1 (screenshot %2)").arg(browsers::colourName(below), saved)));
        }
    }
};

QTEST_MAIN(TestRealBrowsers)
#include "test_real_browsers.moc"
