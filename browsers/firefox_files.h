#pragma once
// The two files of a Firefox profile that Varnel writes into, edited as text:
// the stylesheet chrome/userChrome.css gets a marked block that paints the
// navigation bar with Varnel's picture, and user.js a line of its own that
// lets Firefox read that stylesheet at all. Every other byte of both files is
// kept: the block and the line go at the end (so they come after, and win
// over, whatever the user wrote), in the file's own line endings, and taking
// them out gives back the file exactly as it was before, down to a missing
// final line break. Where the file (or the chrome folder) did not exist, the
// marker says so, and taking the block out removes what Varnel made.
//
// A file that Varnel cannot safely add to (one that ends inside a comment, a
// string or an open rule, or whose Varnel block has lost its begin or end
// line) raises varnel::Error and is left alone.

#include <QByteArray>
#include <QRgb>
#include <QString>

namespace varnel::browsers::firefox {

// Firefox reads userChrome.css only with this preference on.
inline constexpr char kStylesheetPref[] = "toolkit.legacyUserProfileCustomizations.stylesheets";

// What is left of a file once Varnel's part is taken out.
struct Removal {
    QByteArray text;
    bool removeFile = false;    // Varnel made the file: it goes
    bool removeFolder = false;  // Varnel made its folder too
};

// Whether the stylesheet holds Varnel's block.
bool hasPictureRule(const QByteArray& css);
// The stylesheet with Varnel's block for the picture at `pictureUrl` (a file
// URL, already encoded) at its end, replacing an earlier block. `existing` is
// null when there is no file yet; `newFolder` tells that its folder is new.
// `colour` is the navigation bar's text and icon colour (icon_colours.h).
QByteArray withPictureRule(const QByteArray* existing, const QString& pictureUrl, bool newFolder, QRgb colour);
// The stylesheet without Varnel's block (unchanged when it has none).
Removal withoutPictureRule(const QByteArray& css);

// The same for user.js and Varnel's line that turns the preference on.
bool hasStylesheetPref(const QByteArray& js);
QByteArray withStylesheetPref(const QByteArray* existing);
Removal withoutStylesheetPref(const QByteArray& js);

// Whether a stylesheet holds rules of its own (anything in braces outside
// comments), which Firefox applies once the preference is on.
bool hasRules(const QByteArray& css);
// The value the user's own lines of user.js or prefs.js give the stylesheet
// preference: 1 true, 0 false, -1 not set. Varnel's line is not counted; the
// last line wins, as in Firefox.
int stylesheetPrefValue(const QByteArray& js);

}  // namespace varnel::browsers::firefox
