#pragma once
// The colours of the browsers' icons and labels over Varnel's picture.
//
// Each browser draws its buttons and labels over known parts of the picture
// (toolbar_geometry.h). For each part, Varnel takes the mean of the picture's
// pixels there and picks a colour that stands out from it, by the contrast
// ratio of the Web Content Accessibility Guidelines (relative luminance of
// sRGB colours, (L1 + 0.05) / (L2 + 0.05)): 4.5:1 is the aim for text, 3:1
// for icons. The candidates are a dark tone of that mean (its hue, much
// darker), a light tone (its hue, much lighter), black and white. A tone is
// taken where it reaches the aim, as it suits the picture better; otherwise
// black or white. "Automatic" takes the light or the dark choice, whichever
// stands out more; "Light" and "Dark" force one of them.

#include <QImage>
#include <QRgb>
#include <QString>

#include <optional>

#include "browsers/toolbar_geometry.h"

namespace varnel::browsers {

enum class IconTone { Automatic, Light, Dark };

// "auto", "light", "dark": the command line's and the settings' words.
QString iconToneKey(IconTone tone);
std::optional<IconTone> iconToneFromKey(const QString& key);

// WCAG relative luminance (0 black to 1 white) and contrast ratio (1 to 21).
double relativeLuminance(QRgb colour);
double contrastRatio(QRgb a, QRgb b);

inline constexpr double kTextContrastAim = 4.5;
inline constexpr double kIconContrastAim = 3.0;

// The mean colour of the picture's pixels in the area, the picture repeated
// both ways from the area's origin (its top-left corner at 0,0).
QRgb meanColour(const QImage& picture, const geometry::Area& area);

// The colour for icons or text (by the aim) over that background.
QRgb readableColour(QRgb background, double aim, IconTone tone);

// What Varnel writes into Chromium's theme.
struct ChromiumColours {
    QRgb buttonIcons;   // toolbar_button_icon
    QRgb toolbarText;   // toolbar_text
    QRgb tabText;       // tab_text, the active tab's title
    QRgb bookmarkText;  // bookmark_text
};
ChromiumColours chromiumColours(const QImage& picture, IconTone tone);

// Firefox's navigation bar: one colour for its text and its icons' fill.
QRgb firefoxColour(const QImage& picture, IconTone tone);

// "#rrggbb".
QString colourName(QRgb colour);

}  // namespace varnel::browsers
