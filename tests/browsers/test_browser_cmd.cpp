// varnel-fx browser as a script runs it, in a home folder made here: what it
// prints, its exit status, and that a refused folder keeps every byte.
#include <QtTest>

#include "browsers/toolbar_delivery.h"
#include "tests/support/files.h"
#include "tests/support/program_run.h"

namespace {

// QVERIFY returns from the function it stands in, so a failed write leaves only this helper: the
// test is marked failed, but its caller runs on.
void makeFile(const QString& path, const QByteArray& bytes) { QVERIFY(support::makeFile(path, bytes)); }

// Path is relative to the folder that holds profiles.ini, so p.default here and the end of
// firefoxProfile in init() must stay the same name.
const QByteArray kFirefoxIni = "[Profile0]\nName=default\nIsRelative=1\nPath=p.default\nDefault=1\n";

}  // namespace

// Each test builds browser folders under a fresh home, runs the real program as a process and
// judges it from outside by exit status, both output streams and the files left behind. The
// library is called directly only to check what a run has put into a profile.
class TestBrowserCmd : public QObject {
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> tmp;
    QString home, firefoxProfile, chromiumData, picture;

    support::ProgramRun fx(const QStringList& args) { return support::runProgram(VARNEL_FX_PATH, args); }
    // The empty prefs.js is enough because profiles.ini lists the folder; without the list, a
    // folder with prefs.js alone is not taken for a Firefox profile.
    void makeFirefoxProfile() {
        makeFile(home + "/.mozilla/firefox/profiles.ini", kFirefoxIni);
        makeFile(firefoxProfile + "/prefs.js", "");
    }

private slots:
    // QtTest calls this before each test function and again before each data row, so no row sees
    // files or sent pictures of another.
    void init() {
        tmp = std::make_unique<QTemporaryDir>();
        home = tmp->filePath("home");
        firefoxProfile = home + "/.mozilla/firefox/p.default";
        chromiumData = home + "/.config/chromium";
        QDir().mkpath(home);
        // Everything the program finds or writes is under the test's folder.
        qputenv("HOME", home.toUtf8());
        // Values of these two variables from the developer's own session would otherwise reach the
        // program and lead it out of the test's home.
        qputenv("XDG_CONFIG_HOME", (home + "/.config").toUtf8());
        qputenv("XDG_DATA_HOME", tmp->filePath("data").toUtf8());
        // The picture and the data folder lie beside home, not in it, but still under tmp, so a
        // snapshot of tmp covers them too.
        picture = tmp->filePath("pic.bmp");
        QImage image(12, 6, QImage::Format_RGB888);
        image.fill(Qt::darkCyan);
        QVERIFY(image.save(picture, "BMP"));
    }
    // Destroying the QTemporaryDir deletes the folder with all that the runs left in it.
    void cleanup() { tmp.reset(); }

    // In each row "make" picks the folder to name and "browser" the value of --browser, where an
    // empty one leaves the option out. The message is a part of the error text, not the whole.
    void refusedFolderChangesNothing_data() {
        QTest::addColumn<QString>("make");
        QTest::addColumn<QString>("browser");
        QTest::addColumn<QString>("message");  // "%1": the user data folder, "%2": the Firefox profile
        QTest::newRow("Chromium profile folder") << "chromium profile"
                                                 << "chromium"
                                                 << "is a profile folder inside the user data folder %1: name %1";
        QTest::newRow("Chromium profile folder, browser not named") << "chromium profile"
                                                                    << ""
                                                                    << "inside the user data folder %1";
        QTest::newRow("Firefox's profiles root")
            << "firefox root"
            << "firefox"
            << "is the folder of Firefox's profiles, not a profile: name one of them: %2";
        QTest::newRow("empty folder") << "empty"
                                      << ""
                                      << "neither a Firefox profile nor a Chromium user data folder";
        QTest::newRow("empty folder for Firefox") << "empty"
                                                  << "firefox"
                                                  << "not a Firefox profile";
        QTest::newRow("empty folder for Chrome") << "empty"
                                                 << "chrome"
                                                 << "not a user data folder of Google Chrome";
        QTest::newRow("user data folder for Firefox") << "chromium data"
                                                      << "firefox"
                                                      << "not a Firefox profile";
    }

    // All the folders are made for every row, whichever one is named. The refusal therefore comes
    // from the named folder, not from a home without browsers, and the snapshot has real profiles
    // in it that a wrong run could change.
    void refusedFolderChangesNothing() {
        QFETCH(QString, make);
        QFETCH(QString, browser);
        QFETCH(QString, message);
        // Local State marks chromiumData as a user data folder, and Default below it is the
        // profile folder that a user may name by mistake.
        makeFile(chromiumData + "/Local State", R"({"profile":{"info_cache":{"Default":{"name":"Me"}}}})");
        makeFile(chromiumData + "/Default/Preferences", "{}");
        makeFirefoxProfile();
        const QString empty = tmp->filePath("empty");
        QDir().mkpath(empty);
        // The last branch takes what the others leave, here the rows with "empty".
        const QString named = make == "chromium profile" ? chromiumData + "/Default"
                              : make == "firefox root"   ? home + "/.mozilla/firefox"
                              : make == "chromium data"  ? chromiumData
                                                         : empty;
        // replace() changes every occurrence, so the first row, which has %1 twice, gets the
        // folder in both places; rows without a marker stay as they are.
        message = message.replace("%1", chromiumData).replace("%2", firefoxProfile);
        // Taken after the last setup step and before the first run, or the test's own files would
        // count as changes.
        const QMap<QString, QByteArray> before = support::treeSnapshot(tmp->path());
        QStringList options;
        if (!browser.isEmpty()) options << "--browser" << browser;
        options << "--profile" << named;
        // Both commands get the same options, but only send takes a picture, as the last argument.
        // The first row runs "browser send --browser chromium --profile <chromiumData>/Default
        // <picture>", then the same with remove and no picture.
        for (const QStringList& args : {QStringList{"browser", "send"} + options + QStringList{picture},
                                        QStringList{"browser", "remove"} + options}) {
            const support::ProgramRun run = fx(args);
            QCOMPARE(run.exitCode, 1);
            QVERIFY2(run.err.contains(message), qPrintable(run.err));
            // The reason goes to standard error alone, so a script that reads standard output gets
            // nothing from a refused run.
            QVERIFY2(run.out.isEmpty(), qPrintable(run.out));
            QCOMPARE(support::treeSnapshot(tmp->path()), before);
        }
    }

    // The steps share one home and build on each other: the Firefox profile that the second run
    // fills is the one that list reports and remove empties. Their order matters.
    void messagesAndExitStatus() {
        // The picture's file error carries the system's reason.
        support::ProgramRun run = fx({"browser", "send", tmp->filePath("missing.bmp")});
        QCOMPARE(run.exitCode, 1);
        QVERIFY2(run.err.contains("Cannot open file " + tmp->filePath("missing.bmp") + ": No such file or directory"),
                 qPrintable(run.err));

        // A list that cannot be read: its profiles are skipped, the others
        // done, and the exit status says that not everything was.
        makeFirefoxProfile();
        // The object is never closed, so the Chromium list fails to parse while the Firefox one
        // stays good. The damage is left in place for the later steps.
        makeFile(chromiumData + "/Local State", "{ damaged");
        run = fx({"browser", "send", picture});
        QCOMPARE(run.exitCode, 1);
        QVERIFY2(run.err.contains("skipped " + chromiumData + "/Local State"), qPrintable(run.err));
        QVERIFY2(run.out.contains("sent to Firefox (default), " + firefoxProfile), qPrintable(run.out));
        QVERIFY2(run.out.endsWith("The picture shows once the browser is closed and started again.\n"),
                 qPrintable(run.out));
        // Listing meets the same damaged file, so it too ends with 1, although the Firefox line is
        // printed in full.
        run = fx({"browser", "list"});
        QCOMPARE(run.exitCode, 1);
        QVERIFY2(run.out.contains("firefox\tdefault\t" + firefoxProfile + "\tsent\n"), qPrintable(run.out));

        // Naming Firefox keeps the damaged Chromium list out of the run, hence 0 here where the
        // runs over all browsers gave 1.
        run = fx({"browser", "remove", "--browser", "firefox"});
        QCOMPARE(run.exitCode, 0);
        QCOMPARE(run.out, "removed from Firefox (default), " + firefoxProfile +
                              "\nThe picture goes once the browser is closed and started again.\n");

        // When every profile failed, nothing is to be seen after a restart.
        makeFile(firefoxProfile + "/chrome/userChrome.css", "a { /* open");
        // In CSS an unclosed comment swallows all text after it. The one profile chosen fails on
        // this file, so the output lacks even the closing sentence about starting the browser
        // again.
        run = fx({"browser", "send", "--browser", "firefox", picture});
        QCOMPARE(run.exitCode, 1);
        QVERIFY2(run.err.contains("userChrome.css"), qPrintable(run.err));
        QCOMPARE(run.out, QString());
    }

    void sendSaysWhatElseItDid() {
        // Rules of the user's own in userChrome.css, dormant while the preference was off.
        makeFirefoxProfile();
        // The preference is set to false in user.js, so the send has to turn it on, and that also
        // wakes the rules already in userChrome.css. The output must tell the user so.
        makeFile(firefoxProfile + "/user.js",
                 "user_pref(\"toolkit.legacyUserProfileCustomizations.stylesheets\", false);\n");
        makeFile(firefoxProfile + "/chrome/userChrome.css", "#TabsToolbar { background: blue !important; }\n");
        support::ProgramRun run = fx({"browser", "send", "--profile", firefoxProfile, picture});
        QCOMPARE(run.exitCode, 0);
        QVERIFY2(run.out.contains("\n  Firefox now reads " + firefoxProfile + "/chrome/userChrome.css"),
                 qPrintable(run.out));
        // What this program sent is the current picture for any other, the main window's menu included.
        const QByteArray current = varnel::browsers::pictureDigest(varnel::browsers::loadPicture(picture));
        // The digest is computed in this process and compared with what the other process left in
        // the profile. The nullptr lets profileAt tell the browser from the folder.
        QCOMPARE(varnel::browsers::holding(varnel::browsers::profileAt(firefoxProfile, nullptr), current),
                 varnel::browsers::Holding::Current);

#if VARNEL_CRX_PACKAGES
        // A theme the browser uninstalled: list no longer says sent, and the
        // next send installs a new theme and says so.
        makeFile(chromiumData + "/Local State", "{}");
        run = fx({"browser", "send", "--profile", chromiumData, picture});
        QCOMPARE(run.exitCode, 0);
        // The file is named after the theme's id with ".json" behind it; cutting those 5
        // characters leaves the id, 32 letters long.
        const QString id = QDir(chromiumData + "/External Extensions").entryList(QDir::Files).value(0).chopped(5);
        QCOMPARE(id.size(), 32);
        // Plays the browser's part: Chromium notes here the ids of external extensions that the
        // user removed.
        makeFile(chromiumData + "/Default/Preferences",
                 R"({"extensions":{"external_uninstalls":[")" + id.toLatin1() + R"("]}})");
        run = fx({"browser", "list"});
        // The column between the two tabs is empty because a Local State of "{}" names no profile;
        // the "-" stands where a sent picture would show "sent".
        QVERIFY2(run.out.contains("chromium\t\t" + chromiumData + "\t-\n"), qPrintable(run.out));
        run = fx({"browser", "send", "--browser", "chromium", picture});
        QCOMPARE(run.exitCode, 0);
        QVERIFY2(run.out.contains("sent to Chromium, " + chromiumData +
                                  "\n  Chromium had uninstalled Varnel's theme, so the picture goes in as a new "
                                  "theme.\n"),
                 qPrintable(run.out));
        // The old id still stands in external_uninstalls, so "sent" here must come from the new
        // theme.
        run = fx({"browser", "list"});
        QVERIFY2(run.out.contains("chromium\t\t" + chromiumData + "\tsent\n"), qPrintable(run.out));
        QCOMPARE(varnel::browsers::holding(varnel::browsers::profileAt(chromiumData, nullptr), current),
                 varnel::browsers::Holding::Current);
#endif
    }
};

// A QCoreApplication is enough, as QImage needs no display; the test can run on a machine without
// a screen.
QTEST_GUILESS_MAIN(TestBrowserCmd)
#include "test_browser_cmd.moc"
