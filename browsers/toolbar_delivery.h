#pragma once
// Putting Varnel's picture on a browser's toolbar, taking it off again, and
// telling whether it is there: the one implementation behind the main
// window's Browsers menu and `varnel-fx browser`.
//
// Firefox: the picture, as a PNG file without colour-space chunks (Firefox
// would colour-correct a picture that carries them), goes into the profile's
// chrome folder as varnel-toolbar.png; a marked block of userChrome.css paints
// the navigation bar with it, and a line of user.js lets Firefox read that
// stylesheet (firefox_files.h). Firefox rewrites neither file, so a send is
// safe while it runs.
//
// Chromium family: a theme (chromium_theme.h) packed and signed as a CRX3 file
// in Varnel's data folder, named by a file in the user data folder's
// "External Extensions" folder, which the browser reads at start and never
// writes. Its version grows with every send so the browser takes the new
// picture. Removing deletes both; at its next start the browser drops the
// theme and shows its default look. A browser whose user removed the theme
// never installs that extension id again: the next send signs with a new key
// (the old one kept aside as key-<id>.pem) and so installs a new theme.
//
// Every operation here that differs by family switches over the family
// (browser_kinds.h) with no default, so that a new family fails to compile
// until each of them handles it.
//
// Either way the browser shows the new picture once it is closed and started
// again. Every file is written through the program's file layer (a complete
// new file renamed into place). A send checks everything it will change before
// it writes the first file, and a failure on the way puts back what it wrote.
// Failures raise varnel::Error with a line saying what and why.

#include <QImage>
#include <QString>
#include <QStringList>

#include <string>

#include "browsers/browser_profiles.h"
#include "browsers/icon_colours.h"
#include "core/error.h"

namespace varnel::browsers {

// The picture of a file as Varnel shows it: a Windows bitmap (".bmp") as it
// is, any other file decoded as JPEG as "Browse Image" does.
// Raises "Cannot open file PATH" (with the system's reason), the bitmap
// reader's and the JPEG decoder's errors, and "The picture PATH has no pixels".
QImage loadPicture(const QString& path);
// The same for a name in the system's own bytes (on Windows UTF-8), which
// need not be UTF-8 on other systems.
QImage loadPicture(const std::string& path);

// Varnel's own folder for what it keeps for the browsers (the Chromium theme's
// package and key): $XDG_DATA_HOME/Varnel, ~/.local/share/Varnel.
QString defaultDataFolder();

// Whether Varnel's picture is in the profile now and the browser will show
// it, read from the profile's own files. A Chromium-family browser that has
// uninstalled Varnel's theme never installs that theme again: its entry there
// counts as no picture.
bool isSent(const Profile& profile);

// Which picture the profile holds, compared with the picture of that digest
// (pictureDigest; an empty digest: there is no current picture).
enum class Holding { None, Older, Current };
Holding holding(const Profile& profile, const QByteArray& currentDigest);
// The digest the profiles' pictures are compared by: of the picture's size
// and pixels (24 bits each).
QByteArray pictureDigest(const QImage& picture);

// What a send did beyond putting the picture in place.
struct SendReport {
    // Chromium family: the browser had uninstalled Varnel's theme, so the
    // picture went in as a new theme (a new key, so a new id).
    bool newTheme = false;
    // What the user should know about the send, one sentence each (messages,
    // for the window to show in the user's language).
    QList<Message> notes;
};
// `tone` chooses the icons' and labels' colours over the picture (icon_colours.h).
SendReport send(const Profile& profile, const QImage& picture, const QString& dataFolder,
                IconTone tone = IconTone::Automatic);
// Removing takes away the theme's package only from `dataFolder`.
void remove(const Profile& profile, const QString& dataFolder = defaultDataFolder());

// Files for loading by hand, into `folder` (made when missing): the unpacked
// Chromium theme (manifest.json and images/toolbar.png), or Firefox's
// userChrome.css, user.js and varnel-toolbar.png for a profile's chrome
// folder and the profile folder.
void exportChromiumTheme(const QImage& picture, const QString& folder, IconTone tone = IconTone::Automatic);
void exportFirefoxFiles(const QImage& picture, const QString& folder, IconTone tone = IconTone::Automatic);
// The files of that family's browsers: one of the two above.
void exportFiles(Family family, const QImage& picture, const QString& folder, IconTone tone = IconTone::Automatic);

// The picture as the PNG file the browsers get: 24 bits a pixel, no gamma,
// chromaticity, colour profile or text chunks.
QByteArray encodePng(const QImage& picture);

}  // namespace varnel::browsers
