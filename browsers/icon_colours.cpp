/*
 * Samples areas of the picture and derives label and icon colours from their mean colours. A mean
 * becomes one light and one dark candidate, each tested against the aim by contrast ratio, and the
 * requested tone decides between them. The per-browser functions at the end only choose areas and
 * aims. Nothing is stored between calls.
 */
#include "browsers/icon_colours.h"

#include <QColor>

#include <algorithm>
#include <cmath>

namespace varnel::browsers {

namespace g = geometry;

QString iconToneKey(IconTone tone) {
    switch (tone) {
    case IconTone::Light: return QStringLiteral("light");
    case IconTone::Dark: return QStringLiteral("dark");
    case IconTone::Automatic: break;
    }
    return QStringLiteral("auto");
}

// Matches the exact, case-sensitive words iconToneKey gives, so the two stay in step; other text
// yields nullopt.
std::optional<IconTone> iconToneFromKey(const QString& key) {
    for (IconTone t : {IconTone::Automatic, IconTone::Light, IconTone::Dark})
        if (key == iconToneKey(t)) return t;
    return std::nullopt;
}

namespace {
// Undoes the sRGB curve, since luminance weights apply to linear light; channels 0 to 10 fall on
// the straight part.
double linear(int channel) {
    const double c = channel / 255.0;
    return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}
}  // namespace

double relativeLuminance(QRgb colour) {
    return 0.2126 * linear(qRed(colour)) + 0.7152 * linear(qGreen(colour)) + 0.0722 * linear(qBlue(colour));
}

double contrastRatio(QRgb a, QRgb b) {
    const double la = relativeLuminance(a), lb = relativeLuminance(b);
    // Ordering by luminance makes the arguments interchangeable.
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

QRgb meanColour(const QImage& picture, const g::Area& area) {
    const QImage source = picture.convertToFormat(QImage::Format_RGB888);
    const int w = source.width(), h = source.height();
    if (w == 0 || h == 0 || area.width <= 0 || area.height <= 0) return qRgb(0, 0, 0);
    quint64 sum[3] = {0, 0, 0};
    for (int y = area.top; y < area.top + area.height; ++y) {
        const uchar* row = source.constScanLine(((y % h) + h) % h);
        for (int x = area.left; x < area.left + area.width; ++x) {
            // The double modulo keeps negative coordinates inside the picture: x = -1 with w = 8
            // gives column 7.
            const uchar* p = row + 3 * (((x % w) + w) % w);
            sum[0] += p[0], sum[1] += p[1], sum[2] += p[2];
        }
    }
    const quint64 n = quint64(area.width) * quint64(area.height);
    // Adding n / 2 rounds to the nearest value instead of down.
    return qRgb(int((sum[0] + n / 2) / n), int((sum[1] + n / 2) / n), int((sum[2] + n / 2) / n));
}

namespace {

// The background's hue, far darker or far lighter.
QRgb darkTone(QRgb c) { return qRgb(qRed(c) / 5, qGreen(c) / 5, qBlue(c) / 5); }
QRgb lightTone(QRgb c) {
    const auto up = [](int v) { return 255 - (255 - v) / 6; };
    return qRgb(up(qRed(c)), up(qGreen(c)), up(qBlue(c)));
}

// Over grey 128 the tone is grey 234, at about 3.3:1: enough for aim 3, but aim 4.5 falls back to
// white, which itself reaches only about 3.9:1.
QRgb lightChoice(QRgb background, double aim) {
    const QRgb tone = lightTone(background);
    return contrastRatio(tone, background) >= aim ? tone : qRgb(255, 255, 255);
}
QRgb darkChoice(QRgb background, double aim) {
    const QRgb tone = darkTone(background);
    return contrastRatio(tone, background) >= aim ? tone : qRgb(0, 0, 0);
}

}  // namespace

QRgb readableColour(QRgb background, double aim, IconTone tone) {
    const QRgb light = lightChoice(background, aim), dark = darkChoice(background, aim);
    switch (tone) {
    case IconTone::Light: return light;
    case IconTone::Dark: return dark;
    case IconTone::Automatic: break;
    }
    // A tie goes to dark. The better of black and white reaches at least 4.58:1 on any background,
    // so Automatic meets both aims; a forced tone may not.
    return contrastRatio(light, background) > contrastRatio(dark, background) ? light : dark;
}

ChromiumColours chromiumColours(const QImage& picture, IconTone tone) {
    const QRgb buttons = meanColour(picture, g::chromium::kButtonGlyphs);
    // Values fill ChromiumColours by position, and all are QRgb, so a swapped order would still
    // compile.
    return {readableColour(buttons, kIconContrastAim, tone), readableColour(buttons, kTextContrastAim, tone),
            readableColour(meanColour(picture, g::chromium::kTabTitle), kTextContrastAim, tone),
            readableColour(meanColour(picture, g::chromium::kBookmarkLabels), kTextContrastAim, tone)};
}

QRgb firefoxColour(const QImage& picture, IconTone tone) {
    // Icons and labels share the colour: it is held to the text's aim.
    return readableColour(meanColour(picture, g::firefox::kButtonGlyphs), kTextContrastAim, tone);
}

QString colourName(QRgb colour) { return QColor(colour).name(QColor::HexRgb); }

}  // namespace varnel::browsers
