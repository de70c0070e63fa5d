/*
 * Finds Firefox profiles and Chromium-family user data folders below a set of base folders, and
 * checks a single folder that a caller names. The search derives candidate folders, reads each
 * one's list, parses it and gathers profiles and problems side by side, so that one broken list
 * does not hide the others. The check for a named folder looks at the files in it and above it,
 * and throws when it cannot be used. Both share the parsers, which know a list only by its kind;
 * their callers put the real path into the message.
 */
#include "browsers/browser_profiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSet>
#include <QStringDecoder>

#include <iterator>
#include <optional>
#include <string_view>

#include "browsers/browser_files.h"
#include "core/error.h"

namespace varnel::browsers {

namespace {

// Firefox's list of the profiles in the folder.
QString profilesIniIn(const QString& root) { return root + "/profiles.ini"; }

// The messages about a browser's list (profiles.ini, "Local State") name the
// file as %1: the parser names it by its kind, and the finder puts in its path.
Message atFile(const Error& e, const QString& path) {
    Message m = e.message() ? *e.message() : Message{VARNEL_TRANSLATE_NOOP("varnel::msg", "%1: %2"), {{}, e.what()}};
    // The first argument is overwritten, so a message that comes here must have the file as %1. A
    // parser's {"profiles.ini", "3"} becomes {"/home/u/.mozilla/firefox/profiles.ini", "3"}, with
    // the line number untouched.
    m.args.at(0) = shownArg(path);
    return m;
}

QString canonical(const QString& folder) {
    // canonicalFilePath resolves links but is empty for a path that does not exist; the cleaned
    // absolute path then stands in. Two missing folders would otherwise both give an empty string
    // and count as the same one.
    const QString c = QFileInfo(folder).canonicalFilePath();
    return c.isEmpty() ? QDir::cleanPath(QFileInfo(folder).absoluteFilePath()) : c;
}

// Why a folder that profiles.ini names is no Firefox profile (a message with
// the file, the profile's name and its folder as %1, %2, %3), or null when it
// is one: Firefox makes times.json as it makes a profile and prefs.js at its
// first start; a user.js of the user's own marks one too.
const char* whyNoFirefoxProfile(const QString& folder) {
    const QFileInfo info(folder);
    if (!info.exists())
        return VARNEL_TRANSLATE_NOOP("varnel::msg", "%1: the profile \"%2\" at %3 is left out: no such folder");
    if (!info.isDir())
        return VARNEL_TRANSLATE_NOOP("varnel::msg", "%1: the profile \"%2\" at %3 is left out: not a folder");
    const QDir dir(folder);
    // One mark is enough here, where profiles.ini already names the folder. isFirefoxProfile,
    // which starts from the folder alone, wants prefs.js and times.json together.
    for (const char* mark : {"prefs.js", "times.json", "user.js"})
        if (QFileInfo(dir.filePath(QString::fromLatin1(mark))).isFile()) return nullptr;
    return VARNEL_TRANSLATE_NOOP("varnel::msg",
                                 "%1: the profile \"%2\" at %3 is left out: not a Firefox profile (it holds no "
                                 "prefs.js, times.json or user.js)");
}

// Where each Chromium-family browser keeps its user data folder on Linux:
// its own, then the snap's and the Flatpak's.
struct ChromiumFolders {
    const char* key;
    // A plain function pointer, to which a lambda without captures converts. This lets the table
    // be constexpr although the lists themselves are built at run time, from the Places given.
    QStringList (*under)(const Places&);
};

QStringList chromiumFolders(const Places& p, const QString& configName, const QString& flatpakId) {
    // For "google-chrome" the list is <configHome>/google-chrome, then
    // <home>/.var/app/com.google.Chrome/config/google-chrome. Only "chromium" gets a third folder,
    // the snap's, between the two. A name with a slash, like Brave's, simply reaches one folder
    // deeper.
    QStringList list{p.configHome + "/" + configName};
    if (configName == "chromium") list << p.home + "/snap/chromium/common/chromium";
    list << p.home + "/.var/app/" + flatpakId + "/config/" + configName;
    return list;
}

constexpr ChromiumFolders kChromiumFolders[] = {
    {"chromium", [](const Places& p) { return chromiumFolders(p, "chromium", "org.chromium.Chromium"); }},
    {"chrome", [](const Places& p) { return chromiumFolders(p, "google-chrome", "com.google.Chrome"); }},
    {"edge", [](const Places& p) { return chromiumFolders(p, "microsoft-edge", "com.microsoft.Edge"); }},
    {"brave", [](const Places& p) { return chromiumFolders(p, "BraveSoftware/Brave-Browser", "com.brave.Browser"); }},
    {"vivaldi", [](const Places& p) { return chromiumFolders(p, "vivaldi", "com.vivaldi.Vivaldi"); }},
};

// Whether the table holds the Chromium family of kBrowsers, each once, in its order.
constexpr bool foldersForEveryChromiumBrowser() {
    std::size_t i = 0;
    for (const Browser& b : kBrowsers) {
        if (b.family != Family::Chromium) continue;
        // The index is tested before it is used, so that a table that is too short gives false
        // instead of a read past its end. The keys are compared as text through string_view, not
        // as pointers.
        if (i == std::size(kChromiumFolders) || std::string_view(kChromiumFolders[i].key) != b.key) return false;
        ++i;
    }
    // Rows left over in the table leave i short of its size, so extra entries fail as well as
    // missing or swapped ones.
    return i == std::size(kChromiumFolders);
}
// findProfiles relies on this: it passes on findBrowser(c.key) without a test for null. A new
// Chromium row in kBrowsers does not compile until its folders are listed here, at the same place
// in the order.
static_assert(foldersForEveryChromiumBrowser(), "kChromiumFolders must list the Chromium rows of kBrowsers");

// The folders that may hold Firefox's profiles.ini, in the order Firefox
// itself prefers them.
QStringList firefoxRoots(const Places& p) {
#ifdef Q_OS_WIN
    return {p.appData + "/Mozilla/Firefox"};
#else
    // Recent releases keep their files under the configuration folder, but
    // only where the older folder does not exist.
    QStringList roots;
    const QString legacy = p.home + "/.mozilla/firefox";
    // Just one of these two is listed, so there are three candidates in all. The snap's and the
    // Flatpak's are added whether or not they exist; a root without a profiles.ini is passed over
    // later.
    roots << (QFileInfo(legacy).isDir() ? legacy : p.configHome + "/mozilla/firefox");
    roots << p.home + "/snap/firefox/common/.mozilla/firefox";
    roots << p.home + "/.var/app/org.mozilla.firefox/.mozilla/firefox";
    return roots;
#endif
}

}  // namespace

const QList<Browser>& knownBrowsers() {
    // Built once and kept until the program ends. findBrowser hands out pointers into this list
    // and each Profile holds one, so the list must not change after it is made.
    static const QList<Browser> list(kBrowsers.begin(), kBrowsers.end());
    return list;
}

const Browser* findBrowser(const QString& key) {
    // The match is exact and minds the case: "chrome" is found, "Chrome" gives nullptr.
    for (const Browser& b : knownBrowsers())
        if (key == QLatin1String(b.key)) return &b;
    return nullptr;
}

QString browserKeys() {
    QStringList keys;
    for (const Browser& b : knownBrowsers()) keys << QString::fromLatin1(b.key);
    return keys.join(", ");
}

QString Profile::title() const {
    const QString browserName = QString::fromUtf8(browser->name);
    // Gives "Firefox (work)" for a profile named work, and plain "Firefox" where the name is
    // empty.
    return name.isEmpty() ? browserName : browserName + " (" + name + ")";
}

Places systemPlaces() {
    Places p;
    p.home = QDir::homePath();
    const QString xdg = qEnvironmentVariable("XDG_CONFIG_HOME");
    // An unset or relative XDG_CONFIG_HOME falls back to .config in the home folder, as
    // isAbsolutePath is false for an empty string too.
    p.configHome = QDir::isAbsolutePath(xdg) ? xdg : p.home + "/.config";
    p.appData = QDir::fromNativeSeparators(qEnvironmentVariable("APPDATA"));
    return p;
}

QList<FirefoxProfileEntry> parseProfilesIni(const QByteArray& text, const QString& root) {
    struct Section {
        QString name;
        QHash<QString, QString> values;
        QSet<QString> notUtf8;  // the names whose values were no UTF-8
    };
    // Kept as a list in file order, so that sections with the same name stay separate. All
    // sections are gathered before any is interpreted, because an [Install...] section may follow
    // the profiles whose default it sets.
    QList<Section> sections;
    const QList<QByteArray> lines = text.split('\n');
    for (int i = 0; i < lines.size(); ++i) {
        // A new decoder for each line, so that hasError below speaks of this line alone. The
        // trimming also takes off the carriage return of a Windows line ending.
        QStringDecoder utf8(QStringDecoder::Utf8);
        const QString line = QString(utf8(lines[i])).trimmed();
        if (line.isEmpty() || line.startsWith(';') || line.startsWith('#')) continue;
        if (line.startsWith('[') && line.endsWith(']')) {
            sections.append({line.mid(1, line.size() - 2).trimmed(), {}});
            continue;
        }
        const qsizetype eq = line.indexOf('=');
        // An index of -1 means no equals sign and 0 an empty name; both are refused, as is a
        // setting before the first section. The line number counts blank and comment lines too,
        // since i runs over all of them.
        if (eq <= 0 || sections.isEmpty())
            fail({VARNEL_TRANSLATE_NOOP("varnel::msg", "%1: line %2 is neither a [section] nor a name=value setting"),
                  {"profiles.ini", std::to_string(i + 1)}});
        // Only the first equals sign divides, so "Path=a=b" gives the value "a=b". A name repeated
        // within a section keeps its last value.
        sections.last().values.insert(line.left(eq).trimmed(), line.mid(eq + 1).trimmed());
        // The decoder has put replacement characters where bytes were invalid, so the stored value
        // no longer matches the file's bytes. The name is noted so that a damaged Path is not
        // followed below.
        if (utf8.hasError()) sections.last().notUtf8.insert(line.left(eq).trimmed());
    }
    auto absolute = [&](const QString& path, bool relative) {
        // With the flag set, the path goes under root whatever it looks like; without it, only a
        // relative one does. "Profiles/ab.work" becomes <root>/Profiles/ab.work. Cleaning both
        // sides lets the default be compared as text further down.
        return QDir::cleanPath(relative || QDir::isRelativePath(path) ? root + "/" + path : path);
    };
    QString installDefault;
    // The first Install section with a Default decides, and its value is taken relative to root.
    for (const Section& s : sections)
        if (s.name.startsWith("Install") && s.values.contains("Default") && installDefault.isEmpty())
            installDefault = absolute(QDir::fromNativeSeparators(s.values.value("Default")), true);

    QList<FirefoxProfileEntry> profiles;
    for (const Section& s : sections) {
        if (!s.name.startsWith("Profile")) continue;
        const QString path = s.values.value("Path");
        // A section without a Path makes the whole file fail, not just this profile: the entries
        // gathered so far are lost with the throw.
        if (path.isEmpty())
            fail({VARNEL_TRANSLATE_NOOP("varnel::msg", "%1: [%2] names no Path"),
                  {"profiles.ini", s.name.toStdString()}});
        FirefoxProfileEntry e;
        e.path = absolute(QDir::fromNativeSeparators(path), s.values.value("IsRelative") == "1");
        e.name = s.values.value("Name", QFileInfo(e.path).fileName());
        // Once an Install section names a default, the profiles' own Default=1 no longer counts;
        // it is used only where no such section does.
        e.isDefault = installDefault.isEmpty() ? s.values.value("Default") == "1" : e.path == installDefault;
        // The entry stays in the list with its problem filled in, so that the other profiles are
        // still offered. Whoever walks the list must look at problem before using path.
        if (s.notUtf8.contains("Path"))
            e.problem = QString::fromStdString(Message{
                VARNEL_TRANSLATE_NOOP("varnel::msg",
                                      "%1: [%2] skipped: its Path is not UTF-8 text, which Varnel cannot follow"),
                {shownArg(profilesIniIn(root)),
                 s.name.toStdString()}}.english());
        profiles.append(e);
    }
    // Defaults come first. The sort must be stable to keep the others in file order: A, B
    // (default), C becomes B, A, C.
    std::stable_sort(profiles.begin(), profiles.end(), [](const FirefoxProfileEntry& a, const FirefoxProfileEntry& b) {
        return a.isDefault > b.isDefault;
    });
    return profiles;
}

QStringList parseLocalStateNames(const QByteArray& text) {
    QJsonParseError error{};
    const QJsonDocument doc = QJsonDocument::fromJson(text, &error);
    if (error.error != QJsonParseError::NoError)
        fail({VARNEL_TRANSLATE_NOOP("varnel::msg", "%1: %2"), {"Local State", error.errorString().toStdString()}});
    if (!doc.isObject()) fail({VARNEL_TRANSLATE_NOOP("varnel::msg", "%1: not a JSON object"), {"Local State"}});
    const QJsonValue profile = doc.object().value("profile");
    // No "profile" at all is accepted and gives no names, while one of another type is an error.
    if (profile.isUndefined()) return {};
    if (!profile.isObject())
        fail({VARNEL_TRANSLATE_NOOP("varnel::msg", "%1: \"profile\" is not an object"), {"Local State"}});
    // A missing or mistyped info_cache turns into an empty object, and the result is then an empty
    // list rather than an error.
    const QJsonObject cache = profile.toObject().value("info_cache").toObject();
    QStringList folders;
    // Recently active profiles lead, but only those info_cache still knows, and each once. With
    // "Profile 2" active and Default, Profile 1 and Profile 2 in the cache, the order is Profile
    // 2, Default, Profile 1.
    for (const QJsonValue& v : profile.toObject().value("last_active_profiles").toArray())
        if (cache.contains(v.toString()) && !folders.contains(v.toString())) folders << v.toString();
    QStringList rest = cache.keys();
    for (const QString& f : rest)
        if (!folders.contains(f)) folders << f;
    QStringList names;
    for (const QString& f : folders) {
        const QString name = cache.value(f).toObject().value("name").toString();
        // The folder's name stands in where the profile has no name of its own.
        names << (name.isEmpty() ? f : name);
    }
    return names;
}

Discovery findProfiles(const Places& places) {
    Discovery found;
    QSet<QString> seen;
    auto add = [&](const Browser* browser, const QString& name, const QString& folder) {
        // The resolved path is used only to spot a folder reached twice, for instance through a
        // link; the first find wins, across both families. The profile itself keeps the path as it
        // was listed, merely cleaned.
        const QString key = canonical(folder);
        if (seen.contains(key)) return;
        seen.insert(key);
        found.profiles.append({browser, name, QDir::cleanPath(folder)});
    };

    const Browser* firefox = findBrowser("firefox");
    for (const QString& root : firefoxRoots(places)) {
        const QString ini = profilesIniIn(root);
        std::optional<QByteArray> text;
        try {
            text = readBrowserFile(ini, BrowserFile::ProfilesIni);
        } catch (const Error& e) {
            // Reading has its own try block, since its message already holds the full path. Errors
            // of the parser, caught further down, still need atFile to put it in.
            found.problems.append({Family::Firefox, QString::fromUtf8(e.what())});
            continue;
        }
        if (!text) continue;
        try {
            for (const FirefoxProfileEntry& e : parseProfilesIni(*text, root)) {
                // Tested before the folder is looked at: the path of such an entry holds
                // replacement characters, and a look at the disk would report a missing folder
                // instead of the real cause.
                if (!e.problem.isEmpty()) {
                    found.problems.append({Family::Firefox, e.problem});
                    continue;
                }
                if (const char* why = whyNoFirefoxProfile(e.path)) {
                    // The template from whyNoFirefoxProfile takes its arguments in this order: the
                    // list's file, the profile's name, its folder.
                    const Message leftOut{why, {shownArg(ini), e.name.toStdString(), shownArg(e.path)}};
                    found.problems.append({Family::Firefox, QString::fromStdString(leftOut.english())});
                } else {
                    add(firefox, e.name, e.path);
                }
            }
        } catch (const Error& e) {
            found.problems.append({Family::Firefox, QString::fromStdString(atFile(e, ini).english())});
        }
    }
#ifndef Q_OS_WIN
    // On Windows the Chromium family installs themes from its own store only.
    for (const ChromiumFolders& c : kChromiumFolders) {
        for (const QString& folder : c.under(places)) {
            const QString localState = folder + "/Local State";
            std::optional<QByteArray> text;
            try {
                text = readBrowserFile(localState, BrowserFile::LocalState);
            } catch (const Error& e) {
                found.problems.append({Family::Chromium, QString::fromUtf8(e.what())});
                continue;
            }
            if (!text) continue;
            try {
                // One entry stands for the whole user data folder, with its profiles' names
                // joined, as in "Anna, Work"; Firefox gets an entry for each profile. The names
                // are parsed before add runs, so a faulty list adds nothing.
                add(findBrowser(c.key), parseLocalStateNames(*text).join(", "), folder);
            } catch (const Error& e) {
                found.problems.append({Family::Chromium, QString::fromStdString(atFile(e, localState).english())});
            }
        }
    }
#endif
    return found;
}

namespace {

bool sameFolder(const QString& a, const QString& b) { return canonical(a) == canonical(b); }

// The profiles a profiles.ini in `root` lists; empty when there is none or it
// cannot be read.
QList<FirefoxProfileEntry> listedProfiles(const QString& root) {
    try {
        const auto text = readBrowserFile(profilesIniIn(root), BrowserFile::ProfilesIni);
        return text ? parseProfilesIni(*text, root) : QList<FirefoxProfileEntry>{};
    } catch (const Error&) {
        // The error is dropped because the list is only a hint to the callers: isFirefoxProfile
        // goes on as if nothing were listed, and profileAt leaves the names out of its message.
        return {};
    }
}

// A Firefox profile: listed in the profiles.ini of the folder above it (or
// the one above that, where profiles live in a "Profiles" folder), or holding
// the files Firefox makes in every profile when it first runs in it.
bool isFirefoxProfile(const QString& folder) {
    const QDir dir(folder);
    if (dir.exists("prefs.js") && dir.exists("times.json")) return true;
    QDir up(folder);
    // Looks in the parent, then in its parent, and stops early where cdUp finds nothing above. For
    // <root>/Profiles/ab the second step reaches <root>, where profiles.ini lies.
    for (int level = 0; level < 2 && up.cdUp(); ++level)
        for (const FirefoxProfileEntry& e : listedProfiles(up.path()))
            if (sameFolder(e.path, folder)) return true;
    return false;
}

}  // namespace

Profile profileAt(const QString& folder, const Browser* browser) {
    checkProfileFolder(folder);
    const QFileInfo info(folder);
    const std::string shown = shownArg(folder);
    // Made absolute and cleaned before the parent is taken: with a trailing slash, path() would
    // give the folder itself, and the test for a Local State above it would look in the wrong
    // place.
    const QString path = QDir::cleanPath(info.absoluteFilePath());
    const QDir dir(path);
    const QString parent = QFileInfo(path).path();
    const bool userDataFolder = QFileInfo(dir.filePath("Local State")).isFile();
    const bool insideUserData = QFileInfo(parent + "/Local State").isFile();
    const bool profilesRoot = QFileInfo(dir.filePath("profiles.ini")).isFile();
    // Without a given browser, the files decide. Chromium's are tested first, and "chromium" then
    // stands for the whole family. A profile inside a user data folder and the folder of
    // profiles.ini are matched too, so that the checks below can say which folder to name instead.
    if (!browser) {
        if (userDataFolder || insideUserData)
            browser = findBrowser("chromium");
        else if (profilesRoot || isFirefoxProfile(path))
            browser = findBrowser("firefox");
        else
            fail({VARNEL_TRANSLATE_NOOP("varnel::msg", "%1: neither a Firefox profile nor a Chromium user data folder"),
                  {shown}});
    }
    const QString browserName = QString::fromUtf8(browser->name);
    Profile p{browser, {}, path};
    switch (browser->family) {
    case Family::Firefox: break;  // below
    case Family::Chromium: {
        // A theme is installed for the whole user data folder: the browser
        // never reads the folders of its profiles for one.
        if (!userDataFolder && insideUserData)
            fail({VARNEL_TRANSLATE_NOOP("varnel::msg",
                                        "%1 is a profile folder inside the user data folder %2: name %2 "
                                        "instead (the picture reaches every profile in it)"),
                  {shown, shownArg(parent)}});
        // Comes after the test for a profile inside a user data folder; in the other order, that
        // case would get this less helpful message.
        if (!userDataFolder)
            fail(
                {VARNEL_TRANSLATE_NOOP("varnel::msg", "%1: not a user data folder of %2 (it holds no \"Local State\")"),
                 {shown, browserName.toStdString()}});
        const std::optional<QByteArray> text = readBrowserFile(dir.filePath("Local State"), BrowserFile::LocalState);
        try {
            // The file may have gone since the test above; the name then stays empty and the title
            // shows the browser alone.
            if (text) p.name = parseLocalStateNames(*text).join(", ");
        } catch (const Error& e) {
            fail(atFile(e, dir.filePath("Local State")));
        }
        return p;
    }
    }
    // Tested before isFirefoxProfile, so that someone who names the folder above the profiles is
    // told which ones to choose from. The list is empty when profiles.ini cannot be read or names
    // none, hence the two sentences.
    if (profilesRoot) {
        QStringList names;
        for (const FirefoxProfileEntry& e : listedProfiles(path)) names << QDir::toNativeSeparators(e.path);
        fail(names.isEmpty()
                 ? Message{VARNEL_TRANSLATE_NOOP("varnel::msg",
                                                 "%1 is the folder of Firefox's profiles, not a profile: name one of "
                                                 "them"),
                           {shown}}
                 : Message{VARNEL_TRANSLATE_NOOP("varnel::msg",
                                                 "%1 is the folder of Firefox's profiles, not a profile: name one of "
                                                 "them: %2"),
                           {shown, names.join(", ").toStdString()}});
    }
    // A browser given by the caller skipped the guess above, so the folder must still prove to be
    // a Firefox profile here.
    if (!isFirefoxProfile(path))
        fail({VARNEL_TRANSLATE_NOOP("varnel::msg",
                                    "%1: not a Firefox profile (no profiles.ini lists it, and it lacks the "
                                    "prefs.js and times.json Firefox makes in every profile)"),
              {shown}});
    p.name = info.fileName();
    return p;
}

}  // namespace varnel::browsers
