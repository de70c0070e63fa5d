// Finding the browsers' profiles from their own lists, as a user's home holds them.
#include <QtTest>

#include <sys/stat.h>
#include <unistd.h>

#include "browsers/browser_profiles.h"
#include "core/error.h"
#include "tests/support/files.h"

using namespace varnel::browsers;

namespace {

// A failed QVERIFY returns from this helper only; the test that called it is marked failed and
// carries on without the file.
void makeFile(const QString& path, const QByteArray& bytes) { QVERIFY(support::makeFile(path, bytes)); }

// Keeps the order of discovery, so the tests that compare titles check the order of the profiles
// as well as which were found.
QStringList titles(const Discovery& d) {
    QStringList list;
    for (const Profile& p : d.profiles) list << p.title();
    return list;
}

}  // namespace

// The tests go from the inside out: first the two parsers on plain bytes, then findProfiles over
// whole home folders, then profileAt on one named folder, and last the lists and entries that have
// to be skipped with a reason. The folders to search are passed as arguments, so no environment
// variable has to be set.
class TestBrowserProfiles : public QObject {
    Q_OBJECT
private slots:
    void profilesIni_data();
    void profilesIni();
    void profilesIniRefused();
    void localState_data();
    void localState();
    void home();
    void firefoxUnderConfigOnlyWithoutLegacyFolder();
    void firefoxUnderAppData();
    void folderNamedDirectly_data();
    void folderNamedDirectly();
    void unreadableListSkipped_data();
    void unreadableListSkipped();
    void entryThatIsNoProfileReported_data();
    void entryThatIsNoProfileReported();
};

// Each row gives the bytes of a profiles.ini and the names and paths expected from it, in the same
// order, so that names[i] belongs to paths[i].
void TestBrowserProfiles::profilesIni_data() {
    QTest::addColumn<QByteArray>("ini");
    QTest::addColumn<QStringList>("names");  // default first
    QTest::addColumn<QStringList>("paths");
    // Profile1 stands before Profile0 on purpose: a parser that kept the order of the file would
    // give "work" first and fail the row that expects the default first.
    const QByteArray two =
        "[Profile1]\nName=work\nIsRelative=1\nPath=b.work\n\n[Profile0]\nName=default\nIsRelative=1\n"
        "Path=a.default\nDefault=1\n\n[General]\nStartWithLastProfile=1\nVersion=2\n";
    QTest::newRow("Default=1") << two << QStringList{"default", "work"} << QStringList{"/r/a.default", "/r/b.work"};
    // The Default of an install section holds a path, not a flag. Here it names b.work and
    // outranks the Default=1 of a.default, so the order of the row above is turned round.
    QTest::newRow("install section wins") << two + "[Install4F96D1932A9F858E]\nDefault=b.work\nLocked=1\n"
                                          << QStringList{"work", "default"} << QStringList{"/r/b.work", "/r/a.default"};
    // With IsRelative=0 the path is taken as it stands, without "/r" before it. The carriage
    // return must not end up in the name or path, while the space inside the path must stay.
    QTest::newRow("absolute path, CRLF, comments")
        << QByteArray("; made by hand\r\n[Profile0]\r\nName=Mine\r\nIsRelative=0\r\nPath=/data/ff mine\r\n")
        << QStringList{"Mine"} << QStringList{"/data/ff mine"};
}

void TestBrowserProfiles::profilesIni() {
    QFETCH(QByteArray, ini);
    QFETCH(QStringList, names);
    QFETCH(QStringList, paths);
    // "/r" stands for the folder of profiles.ini, so Path=b.work becomes /r/b.work. No such folder
    // exists: parsing looks at the text, and whether a profile is really there is checked later,
    // in findProfiles.
    const QList<FirefoxProfileEntry> list = parseProfilesIni(ini, "/r");
    QStringList gotNames, gotPaths;
    // The comma joins both appends into one loop body, so the two lists grow together.
    for (const FirefoxProfileEntry& e : list) gotNames << e.name, gotPaths << e.path;
    QCOMPARE(gotNames, names);
    QCOMPARE(gotPaths, paths);
}

// Three texts that make the whole list unreadable: a line that is neither section nor setting, a
// profile without a Path, and a setting before the first section. A Path in a wrong encoding is
// milder and costs just its own entry, as home() shows.
void TestBrowserProfiles::profilesIniRefused() {
    QVERIFY_THROWS_EXCEPTION(varnel::Error, parseProfilesIni("[Profile0]\nName=x\nthis is no setting\n", "/r"));
    QVERIFY_THROWS_EXCEPTION(varnel::Error, parseProfilesIni("[Profile0]\nName=x\n", "/r"));
    QVERIFY_THROWS_EXCEPTION(varnel::Error, parseProfilesIni("Name=x\n", "/r"));
}

// The rows with valid false expect an exception; their names are left empty and are not compared.
void TestBrowserProfiles::localState_data() {
    QTest::addColumn<QByteArray>("json");
    QTest::addColumn<QStringList>("names");
    QTest::addColumn<bool>("valid");
    // last_active_profiles holds folder names, the result display names: "Profile 1" has to be
    // looked up in info_cache to give "Work", which then comes before "Person 1".
    QTest::newRow("last used first")
        << QByteArray(R"({"profile":{"info_cache":{"Default":{"name":"Person 1"},"Profile 1":{"name":"Work"}},)"
                      R"("last_active_profiles":["Profile 1"]}})")
        << QStringList{"Work", "Person 1"} << true;
    // A missing "profile" is a browser without named profiles and gives an empty list; the last
    // row, where "profile" is there but is a number, is an error.
    QTest::newRow("no profiles yet") << QByteArray(R"({"browser":{}})") << QStringList{} << true;
    QTest::newRow("not JSON") << QByteArray("{\"profile\": ") << QStringList{} << false;
    // This is well-formed JSON, so it has to be refused for its shape, not by the JSON parser.
    QTest::newRow("not an object") << QByteArray("[1, 2]") << QStringList{} << false;
    QTest::newRow("profile not an object") << QByteArray(R"({"profile": 3})") << QStringList{} << false;
}

void TestBrowserProfiles::localState() {
    QFETCH(QByteArray, json);
    QFETCH(QStringList, names);
    QFETCH(bool, valid);
    if (!valid) {
        // The exception is the whole expectation here, so the test returns before the names are
        // compared.
        QVERIFY_THROWS_EXCEPTION(varnel::Error, parseLocalStateNames(json));
        return;
    }
    QCOMPARE(parseLocalStateNames(json), names);
}

// One crowded home for findProfiles: good and bad entries side by side, to show that a bad one
// costs neither its neighbours nor the other browsers.
void TestBrowserProfiles::home() {
#ifdef Q_OS_WIN
    QSKIP("the Linux folders; on Windows only %APPDATA% counts (firefoxUnderAppData)");
#endif
    // Two browsers of each family, several profiles, a packaged Firefox, a
    // profile folder with spaces and other letters, one in another encoding,
    // a damaged list.
    QTemporaryDir home;
    const QString h = home.path();
    // The \xe9 bytes are Latin-1 and so break UTF-8, unlike the Å and Ü of Profile1. The escapes
    // end where they should because neither "t" nor a backslash is a hex digit; a letter from a to
    // f right after one would be read as part of it.
    makeFile(h + "/.mozilla/firefox/profiles.ini",
             "[Profile0]\nName=default-release\nIsRelative=1\nPath=x1.default-release\nDefault=1\n"
             "[Profile1]\nName=Åsa's\nIsRelative=1\nPath=x2.Åsa mit Ü\n"
             "[Profile2]\nName=gone\nIsRelative=1\nPath=x3.missing\n"
             "[Profile3]\nName=latin\nIsRelative=1\nPath=x4.\xe9t\xe9\n");
    makeFile(h + "/.mozilla/firefox/x1.default-release/prefs.js", "");
    makeFile(h + "/.mozilla/firefox/x2.Åsa mit Ü/times.json", "{}");
    // This entry has no IsRelative, and its Path is still taken as relative to the folder of this
    // profiles.ini.
    makeFile(h + "/snap/firefox/common/.mozilla/firefox/profiles.ini", "[Profile0]\nName=snap\nPath=s.snap\n");
    // For a listed folder one of the usual files is enough: this profile has just user.js, the two
    // above prefs.js and times.json.
    makeFile(h + "/snap/firefox/common/.mozilla/firefox/s.snap/user.js", "");
    makeFile(h + "/.config/chromium/Local State", R"({"profile":{"info_cache":{"Default":{"name":"Ann"}}}})");
    // An empty object is a valid list without names, so the title is the bare "Brave", with no
    // name in brackets.
    makeFile(h + "/.config/BraveSoftware/Brave-Browser/Local State", R"({})");
    makeFile(h + "/.config/google-chrome/Local State", "not json");
    QDir().mkpath(h + "/.config/vivaldi");  // never started: no Local State

    // The arguments are the home, the configuration folder and the application data folder, the
    // last left empty as on Linux.
    const Discovery d = findProfiles({h, h + "/.config", {}});
    // Firefox profiles come first, the packaged one after those of the usual folder, then the
    // Chromium family. "gone", "latin", Chrome and Vivaldi must not appear.
    QCOMPARE(titles(d), (QStringList{"Firefox (default-release)", "Firefox (Åsa's)", "Firefox (snap)", "Chromium (Ann)",
                                     "Brave"}));
    QCOMPARE(d.profiles[1].folder, h + "/.mozilla/firefox/x2.Åsa mit Ü");
    // For the Chromium family the folder is the user data folder, not the Default folder below it,
    // even though the title shows that profile's name.
    QCOMPARE(d.profiles[3].folder, h + "/.config/chromium");
    // A Path that is no profile, and one in bytes that are no UTF-8 (Latin-1
    // here), are reported, not dropped unseen.
    QCOMPARE(d.problems.size(), 3);
    // The first two problems are joined before the search, so either may come first; both must
    // come before the one about Chrome.
    const QString listed = d.problems[0].text + "\n" + d.problems[1].text;
    QVERIFY(listed.contains("\"gone\" at " + h + "/.mozilla/firefox/x3.missing is left out: no such folder"));
    QVERIFY(listed.contains(h + "/.mozilla/firefox/profiles.ini: [Profile3] skipped: its Path is not UTF-8 text, "
                                "which Varnel cannot follow"));
    QVERIFY(d.problems[2].text.contains("google-chrome"));
}

// Looks twice at the same home. The first time only the folder under .config is there; then the
// older one is added.
void TestBrowserProfiles::firefoxUnderConfigOnlyWithoutLegacyFolder() {
#ifdef Q_OS_WIN
    QSKIP("Linux folders");
#endif
    QTemporaryDir home;
    const QString h = home.path();
    makeFile(h + "/.config/mozilla/firefox/profiles.ini", "[Profile0]\nName=new\nPath=n\n");
    makeFile(h + "/.config/mozilla/firefox/n/prefs.js", "");
    QCOMPARE(titles(findProfiles({h, h + "/.config", {}})), QStringList{"Firefox (new)"});
    // Firefox uses the older folder where it exists.
    makeFile(h + "/.mozilla/firefox/profiles.ini", "[Profile0]\nName=old\nPath=o\n");
    makeFile(h + "/.mozilla/firefox/o/prefs.js", "");
    // The profile "new" is still on disk, yet it is no longer listed: the older folder takes the
    // place of the other instead of adding to it.
    QCOMPARE(titles(findProfiles({h, h + "/.config", {}})), QStringList{"Firefox (old)"});
}

// The home holds both a Windows and a Linux layout and the call is the same everywhere, so the
// platform alone decides which of the two profiles is found.
void TestBrowserProfiles::firefoxUnderAppData() {
    QTemporaryDir home;
    const QString h = home.path();
    const QString appData = h + "/AppData/Roaming";
    // As Firefox on Windows keeps them: a Profiles folder below profiles.ini.
    makeFile(appData + "/Mozilla/Firefox/profiles.ini",
             "[Profile0]\r\nName=default-release\r\nIsRelative=1\r\nPath=Profiles/ab.default-release\r\n"
             "Default=1\r\n");
    makeFile(appData + "/Mozilla/Firefox/Profiles/ab.default-release/times.json", "{}");
    makeFile(h + "/.mozilla/firefox/profiles.ini", "[Profile0]\nName=linux\nIsRelative=1\nPath=l\n");
    makeFile(h + "/.mozilla/firefox/l/times.json", "{}");
    const Discovery d = findProfiles({h, h + "/.config", appData});
#ifdef Q_OS_WIN
    QCOMPARE(titles(d), QStringList{"Firefox (default-release)"});
    QCOMPARE(d.profiles[0].folder, appData + "/Mozilla/Firefox/Profiles/ab.default-release");
    // Listed there, the folder is a profile to name directly too.
    QCOMPARE(profileAt(d.profiles[0].folder, nullptr).browser, findBrowser("firefox"));
#else
    // The application data folder was passed and holds a good profile, but outside Windows it is
    // left unread.
    QCOMPARE(titles(d), QStringList{"Firefox (linux)"});
#endif
}

// The column "result" has two meanings: the key of the browser when the folder is accepted, or a
// part of the message when it is refused. An empty "browser" asks profileAt to work it out from
// the folder.
void TestBrowserProfiles::folderNamedDirectly_data() {
    QTest::addColumn<QString>("make");  // what is at the name
    QTest::addColumn<QString>("browser");
    QTest::addColumn<QString>("result");  // the browser found, or part of the error ("%1": the name's parent)
    QTest::newRow("Chromium's by Local State") << "chromium"
                                               << ""
                                               << "chromium";
    // For a folder that no profiles.ini lists, both files together are the sign of a Firefox
    // profile; "prefs.js alone, unlisted" below is the counterpart that is refused.
    QTest::newRow("Firefox's by prefs.js and times.json") << "firefox"
                                                          << ""
                                                          << "firefox";
    // The folder itself is empty in this row and the next. It is accepted because a profiles.ini
    // above it lists it: one level up here, two levels up in the next row.
    QTest::newRow("Firefox's listed in profiles.ini") << "listed"
                                                      << ""
                                                      << "firefox";
    QTest::newRow("Firefox's listed from a Profiles folder") << "listed deeper"
                                                             << "firefox"
                                                             << "firefox";
    // A Local State looks the same for the whole Chromium family. Unnamed, the folder counts as
    // Chromium's; named, it is taken for the browser asked for, here Edge.
    QTest::newRow("named browser") << "chromium"
                                   << "edge"
                                   << "edge";
    QTest::newRow("empty folder") << "empty"
                                  << ""
                                  << "neither a Firefox profile nor a Chromium user data folder";
    QTest::newRow("empty folder for Firefox") << "empty"
                                              << "firefox"
                                              << "not a Firefox profile";
    QTest::newRow("empty folder for Chromium") << "empty"
                                               << "chromium"
                                               << "not a user data folder of Chromium";
    QTest::newRow("prefs.js alone, unlisted") << "prefs only"
                                              << "firefox"
                                              << "not a Firefox profile";
    // The message names the parent twice, as what was found and as what to name instead, so both
    // markers have to be filled in.
    QTest::newRow("Chromium profile inside its user data folder")
        << "chromium profile"
        << ""
        << "is a profile folder inside the user data folder %1: name %1 instead";
    QTest::newRow("the same, browser named") << "chromium profile"
                                             << "brave"
                                             << "inside the user data folder %1";
    QTest::newRow("Firefox's profiles root")
        << "profiles root"
        << ""
        << "is the folder of Firefox's profiles, not a profile: name one of them: %2";
    QTest::newRow("the same, browser named") << "profiles root"
                                             << "firefox"
                                             << "Firefox's profiles";
    QTest::newRow("user data folder for Firefox") << "chromium"
                                                  << "firefox"
                                                  << "not a Firefox profile";
    QTest::newRow("missing") << "missing"
                             << ""
                             << "no such profile folder";
    QTest::newRow("a file") << "file"
                            << "firefox"
                            << "not a folder";
#ifndef Q_OS_WIN
    // The link itself exists but its target does not, so this must read as a missing folder and
    // not as "not a folder".
    QTest::newRow("dangling link") << "dangling"
                                   << "firefox"
                                   << "no such profile folder";
#endif
    QTest::newRow("damaged Local State") << "bad-chromium"
                                         << ""
                                         << "Local State";
}

// Builds at the name "at" what the row asks for, calls profileAt on it and checks either the
// profile or the error.
void TestBrowserProfiles::folderNamedDirectly() {
    QFETCH(QString, make);
    QFETCH(QString, browser);
    QFETCH(QString, result);
    QTemporaryDir root;
    // Only the name is settled here. For "missing" none of the branches below applies, so nothing
    // is ever made at it.
    const QString at = root.filePath(make == "listed deeper" ? "Profiles/my profile" : "my profile");
    if (make == "chromium") makeFile(at + "/Local State", "{}");
    if (make == "bad-chromium") makeFile(at + "/Local State", "{");
    if (make == "firefox") {
        makeFile(at + "/prefs.js", "");
        makeFile(at + "/times.json", "{}");
    }
    if (make == "prefs only") makeFile(at + "/prefs.js", "");
    if (make == "listed") {
        makeFile(root.filePath("profiles.ini"), "[Profile0]\nName=mine\nIsRelative=1\nPath=my profile\n");
        QDir().mkpath(at);
    }
    // The list names the profile with its Profiles folder in front, so the search for profiles.ini
    // has to go above the direct parent.
    if (make == "listed deeper") {
        makeFile(root.filePath("profiles.ini"), "[Profile0]\nName=mine\nIsRelative=1\nPath=Profiles/my profile\n");
        QDir().mkpath(at);
    }
    // Local State goes into the parent, which turns the temporary folder into the user data folder
    // and "at" into a profile folder inside it.
    if (make == "chromium profile") {
        makeFile(root.filePath("Local State"), "{}");
        makeFile(at + "/Preferences", "{}");
    }
    // Here "at" is the folder that holds profiles.ini; the real profile is a.default below it,
    // which the message offers through %2.
    if (make == "profiles root") {
        makeFile(at + "/profiles.ini", "[Profile0]\nName=a\nIsRelative=1\nPath=a.default\n");
        makeFile(at + "/a.default/prefs.js", "");
    }
    if (make == "empty") QDir().mkpath(at);
    if (make == "file") makeFile(at, "x");
    // Nothing called "nowhere" is made in this test, so the link leads to no file.
    if (make == "dangling") QFile::link(root.filePath("nowhere"), at);
    // The messages write paths as the system does, so the expected ones are converted before they
    // are put in.
    result = result.replace("%1", QDir::toNativeSeparators(root.path()))
                 .replace("%2", QDir::toNativeSeparators(at + "/a.default"));
    // A refusal arrives as an exception, so both outcomes meet here: a returned profile is
    // compared by key and folder, a thrown error by its text. A row that expects a message fails
    // on the key if a profile comes back.
    try {
        const Profile p = profileAt(at, browser.isEmpty() ? nullptr : findBrowser(browser));
        QCOMPARE(QString::fromLatin1(p.browser->key), result);
        QCOMPARE(p.folder, at);
    } catch (const varnel::Error& e) {
        QVERIFY2(QString::fromUtf8(e.what()).contains(result), e.what());
    }
}

// What stands in a list's place: a FIFO (which would block a reader for
// ever), a link to an endless device, a sparse file far beyond the bound,
// a folder; each is skipped with its reason, the other family still found.
void TestBrowserProfiles::unreadableListSkipped_data() {
    QTest::addColumn<QString>("list");  // relative to the home folder
    QTest::addColumn<QString>("make");
    QTest::addColumn<QString>("reason");
    QTest::addColumn<QString>("stillFound");
    // Each row spoils one of these two lists; "stillFound" is the title from the other one, which
    // stays good.
    const QString ini = ".mozilla/firefox/profiles.ini", localState = ".config/chromium/Local State";
    QTest::newRow("profiles.ini a FIFO") << ini << "fifo"
                                         << "Not a regular file: a FIFO"
                                         << "Chromium (Ann)";
    QTest::newRow("profiles.ini a link to /dev/zero") << ini << "zero"
                                                      << "Not a regular file: a device"
                                                      << "Chromium (Ann)";
    // A number in "make" is a file size in MiB: 2048 gives 2 GiB, and in the Local State row below
    // 500 gives 500 MiB.
    QTest::newRow("profiles.ini of 2 GB") << ini << "2048"
                                          << "larger than 1 MiB, more than Varnel reads of a profiles.ini"
                                          << "Chromium (Ann)";
    // 1.0001 times 1,048,576 is 1,048,680 after rounding down, 104 bytes over the bound, so the
    // limit is tested close to its edge and not just with huge files.
    QTest::newRow("profiles.ini just over 1 MiB") << ini << "1.0001"
                                                  << "larger than 1 MiB"
                                                  << "Chromium (Ann)";
    QTest::newRow("Local State a FIFO") << localState << "fifo"
                                        << "Not a regular file: a FIFO"
                                        << "Firefox (ff)";
    // A Local State may be up to 16 MiB, far more than a profiles.ini, so the two bounds must not
    // be mixed up.
    QTest::newRow("Local State of 500 MB") << localState << "500"
                                           << "larger than 16 MiB"
                                           << "Firefox (ff)";
    QTest::newRow("Local State a folder") << localState << "folder"
                                          << "Is a directory"
                                          << "Firefox (ff)";
}

// Starts from a home where both lists are good, then swaps one of them for the thing the row
// names.
void TestBrowserProfiles::unreadableListSkipped() {
    QFETCH(QString, list);
    QFETCH(QString, make);
    QFETCH(QString, reason);
    QFETCH(QString, stillFound);
#ifdef Q_OS_WIN
    QSKIP("FIFOs, devices and the Linux folders; the bounded read itself is the file layer's (test_file_io)");
#else
    QTemporaryDir home;
    const QString h = home.path();
    makeFile(h + "/.mozilla/firefox/profiles.ini", "[Profile0]\nName=ff\nPath=ff\n");
    makeFile(h + "/.mozilla/firefox/ff/prefs.js", "");
    makeFile(h + "/.config/chromium/Local State", R"({"profile":{"info_cache":{"Default":{"name":"Ann"}}}})");
    const QString path = h + "/" + list;
    // The good list has to go first: mkfifo, a link or a new folder cannot take a name that is in
    // use.
    QVERIFY(QFile::remove(path));
    // mkfifo is a C call and needs the name in the bytes of the file system; the QByteArray must
    // outlive the call that uses its pointer.
    const QByteArray name = QFile::encodeName(path);
    if (make == "fifo") QCOMPARE(::mkfifo(name.constData(), 0644), 0);
    if (make == "zero") QVERIFY(QFile::link("/dev/zero", path));
    if (make == "folder") QVERIFY(QDir().mkpath(path));
    // front() needs a string that is not empty, so every row must fill in "make".
    if (make.front().isDigit()) {
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        QVERIFY(f.resize(qint64(make.toDouble() * 1024 * 1024)));  // sparse: no disk space taken
    }
    // Time is part of the result. A reader that went through a huge file before refusing it could
    // still give the right message, but not within 5 seconds on a slow enough read.
    QElapsedTimer took;
    took.start();
    const Discovery d = findProfiles({h, h + "/.config", {}});
    QVERIFY2(took.elapsed() < 5000, "the lists were read, not refused");
    QCOMPARE(titles(d), QStringList{stillFound});
    QCOMPARE(d.problems.size(), 1);
    // The path must follow at once and then the reason, so the message has to name the very list
    // that was spoiled.
    QVERIFY2(d.problems[0].text.startsWith("Cannot open file " + path + ": " + reason), qPrintable(d.problems[0].text));
#endif
}

// Entries of profiles.ini that name no profile are left out, each with its
// reason; the others are listed.
void TestBrowserProfiles::entryThatIsNoProfileReported_data() {
    QTest::addColumn<QString>("path");  // the Path= value; "~" is the temporary folder
    QTest::addColumn<QString>("make");
    QTest::addColumn<QString>("reason");
    // An absolute path to a folder that surely exists, so the refusal must come from what the
    // folder lacks and not from its absence.
    QTest::newRow("the root folder") << "/"
                                     << ""
                                     << "not a Firefox profile (it holds no prefs.js";
    QTest::newRow("missing") << "gone"
                             << ""
                             << "no such folder";
    QTest::newRow("a file") << "file"
                            << "file"
                            << "not a folder";
    // Being listed is not enough here: findProfiles wants a profile's files in the folder, whereas
    // profileAt accepts an empty folder that is listed.
    QTest::newRow("an empty folder") << "empty"
                                     << "folder"
                                     << "not a Firefox profile";
    QTest::newRow("a link to a file") << "link"
                                      << "link"
                                      << "not a folder";
}

// Writes a list with one good and one bad entry and expects the good one as the only title and the
// bad one as the only problem.
void TestBrowserProfiles::entryThatIsNoProfileReported() {
    QFETCH(QString, path);
    QFETCH(QString, make);
    QFETCH(QString, reason);
    QTemporaryDir home;
    const QString h = home.path();
#ifdef Q_OS_WIN
    const QString appData = h + "/AppData/Roaming", root = appData + "/Mozilla/Firefox";
#else
    // appData stays empty here, and root is the Linux folder; on Windows root lies below appData,
    // so the rest of the test can be the same for both.
    const QString appData, root = h + "/.mozilla/firefox";
#endif
    // Neither entry has IsRelative, so "gone" means a folder below root, while "/" is still taken
    // as absolute.
    makeFile(root + "/profiles.ini",
             "[Profile0]\nName=good\nPath=good\n[Profile1]\nName=bad\nPath=" + path.toUtf8() + "\n");
    makeFile(root + "/good/times.json", "{}");
    if (make == "file") makeFile(root + "/" + path, "x");
    if (make == "folder") QDir().mkpath(root + "/" + path);
    // The link points to the list just written, so its target exists; it is refused for being a
    // file, not for being missing.
    if (make == "link") QVERIFY(QFile::link(root + "/profiles.ini", root + "/" + path));
    const Discovery d = findProfiles({h, h + "/.config", appData});
    QCOMPARE(titles(d), QStringList{"Firefox (good)"});
    QCOMPARE(d.problems.size(), 1);
    // Works out the folder as the program should report it: "/" stays "/", "gone" becomes root +
    // "/gone".
    const QString folder = path.startsWith('/') ? path : root + "/" + path;
    // Paths as the system writes them (backslashes on Windows).
    QVERIFY2(d.problems[0].text.startsWith(QDir::toNativeSeparators(root + "/profiles.ini") +
                                           ": the profile \"bad\" at " + QDir::toNativeSeparators(folder) +
                                           " is left out: " + reason),
             qPrintable(d.problems[0].text));
}

// Files and text are all that is tested here, so no graphical application object is needed.
QTEST_GUILESS_MAIN(TestBrowserProfiles)
#include "test_browser_profiles.moc"
