#pragma once
// Reading and writing the browsers' files, which are not Varnel's own: every
// read and write in browsers/ goes through here.
//
// A browser's file is read only when it is a regular file or a link to one:
// a FIFO, a device or a socket in its place is refused before it is opened
// (nothing waits, no device is touched), and no more is read of it than a
// file of its kind holds (readLimit). A file is written only where it lies,
// links followed, inside the folder it belongs to (the profile, or Varnel's
// data folder): a link that leads elsewhere is refused, as Varnel never
// changes a file outside them. A replaced file keeps its owner, group and
// permissions; a new file or folder gets the owner of the folder it is made
// in where Varnel may give it (run by the administrator on a user's profile,
// the files stay the user's).

#include <QByteArray>
#include <QString>

#include <optional>
#include <string>

#include "core/error.h"

namespace varnel::browsers {

// Raises varnel::Error with the message: how every part of browsers/ reports
// what went wrong (a whole sentence with its arguments, so that the window can
// show it in the user's language and varnel-fx prints its English).
[[noreturn]] void fail(const Message& message);

// A path as a message's argument: in the system's separators.
std::string shownArg(const QString& path);

// Raises "Cannot create file <path>", followed by ": <reason>" where the
// reason is known.
[[noreturn]] void failCreatingFile(const QString& path, const std::string& reason);

// Raises "Cannot create folder <path>: <reason>".
[[noreturn]] void failCreatingFolder(const QString& path, const std::string& reason);

// "<path>: not a folder".
Message notAFolder(const QString& path);

// Raises "<path>: no such profile folder" where nothing is there, and
// notAFolder where something other than a folder is.
void checkProfileFolder(const QString& folder);

enum class BrowserFile {
    ProfilesIni,     // Firefox's list of profiles
    LocalState,      // the Chromium family's "Local State"
    Preferences,     // a Chromium profile's "Preferences"
    Stylesheet,      // a Firefox profile's chrome/userChrome.css
    UserPrefs,       // a Firefox profile's user.js
    ExtensionEntry,  // a file of "External Extensions"
    SigningKey,      // the theme's key.pem in Varnel's data folder
    VarnelFile,      // a file Varnel wrote (the picture, the theme's package)
};

// The most Varnel reads of a file of that kind, in bytes.
qint64 readLimit(BrowserFile kind);
// The file's name in messages ("profiles.ini", "Local State", ...).
QString kindName(BrowserFile kind);

// The file's bytes; nothing when there is no file at the name (nor a link to
// one). Raises varnel::Error, "Cannot open file <path>: <why>", when
// something else is there, it cannot be read, or it is larger than its kind's
// limit.
std::optional<QByteArray> readBrowserFile(const QString& path, BrowserFile kind);

// Writes the file as a complete new file renamed into place (flushed to the
// disk first), only where it lies inside `within` (links followed). Raises
// varnel::Error, "Cannot create file <path>: <why>".
void writeBrowserFile(const QString& path, const QByteArray& bytes, const QString& within);

// Makes the folder (its parent exists) with its parent's owner where Varnel
// may give it. Raises varnel::Error, "Cannot create folder <path>: <why>".
void makeBrowserFolder(const QString& path);

// A name as the program's file layer takes it (UTF-8 on Windows, the
// system's own bytes elsewhere), and back.
std::string fileLayerName(const QString& path);
QString fromFileLayerName(const std::string& name);

// Takes away the temporary files and folders that a Varnel killed while
// writing into the folder left behind (their writers no longer run).
void removeLeftovers(const QString& folder);

}  // namespace varnel::browsers
