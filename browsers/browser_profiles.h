#pragma once
// The web browsers Varnel dresses and where their users' profiles are.
//
// Two families are known. Firefox keeps a list of profiles in profiles.ini;
// each profile folder gets the toolbar picture through its own stylesheet.
// The Chromium family (Chromium, Google Chrome, Microsoft Edge, Brave, Vivaldi)
// keeps a user data folder with "Local State" and one folder per profile; a
// theme installed for the user data folder reaches every profile in it, so
// such a folder is one entry here.
//
// Everything is read from the browsers' own files, each time it is asked for:
// nothing of it is remembered elsewhere.

#include <QList>
#include <QString>
#include <QStringList>

#include "browsers/browser_kinds.h"

namespace varnel::browsers {

// kBrowsers (browser_kinds.h): Firefox first, then the Chromium family.
const QList<Browser>& knownBrowsers();
// The browser of that command-line name, or nullptr.
const Browser* findBrowser(const QString& key);
// The command-line names, "firefox, chromium, ..." for messages.
QString browserKeys();

struct Profile {
    const Browser* browser = nullptr;
    // Firefox: the profile's name from profiles.ini. Chromium family: the
    // names of the profiles in the user data folder, from "Local State".
    QString name;
    // Firefox: the profile folder. Chromium family: the user data folder.
    QString folder;
    // Shown in menus and lists: "Firefox (default-release)".
    QString title() const;
};

// Where the browsers keep their files for this user.
struct Places {
    QString home;        // the home folder
    QString configHome;  // $XDG_CONFIG_HOME, or home/.config
    QString appData;     // Windows: the roaming application data folder
};
Places systemPlaces();

// A file found that could not be read the way Varnel needs: one line, and
// the family whose list it is (profiles.ini, "Local State").
struct DiscoveryProblem {
    Family family;
    QString text;
};

struct Discovery {
    QList<Profile> profiles;
    QList<DiscoveryProblem> problems;
};
// Every profile found for this user, Firefox's first, each folder once.
Discovery findProfiles(const Places& places);

// The profile a folder named on the command line stands for: only a folder
// the browser reads. For Firefox, a profile listed in a profiles.ini (in the
// folder above it, or the one above that) or holding prefs.js and times.json,
// which Firefox makes in every profile it runs in; for the Chromium family, a
// user data folder (holding "Local State"). With `browser` null the family is
// told from those files. Raises varnel::Error for anything else, and names
// the right folder where the wrong one is near it: a Chromium profile folder
// inside a user data folder names that folder, Firefox's folder of profiles
// (holding profiles.ini) names its profiles.
Profile profileAt(const QString& folder, const Browser* browser);

// Parsing of the browsers' lists, apart from the files (for the tests).
struct FirefoxProfileEntry {
    QString name;
    QString path;  // absolute
    bool isDefault = false;
    // Why the entry cannot be used, empty when it can (a Path in bytes that are
    // no UTF-8, which names no folder Varnel can reach).
    QString problem;
};
// The profiles listed by profiles.ini in `root`, the default one first.
// Raises varnel::Error when the text is no profiles.ini Varnel can read.
QList<FirefoxProfileEntry> parseProfilesIni(const QByteArray& text, const QString& root);
// The names of the profiles listed in a "Local State" file, the last used
// first. Raises varnel::Error when the text is no such file.
QStringList parseLocalStateNames(const QByteArray& text);

}  // namespace varnel::browsers
