#pragma once
// A font as the about box components keep it: face, size in points, colour
// and a style set of bold, italic and underline.

#include <QFont>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

#include "graphics/bitmap.h"
#include "graphics/qt_color.h"

namespace varnel {

struct TextFont {
    QString name = QStringLiteral("Courier New");
    int size = 9;  // points
    Color color = colors::white;
    bool bold = false;
    bool italic = false;
    bool underline = false;

    // The font asking for the face with its stand-in (see faceFamilies()).
    QFont toQFont() const;
    bool operator==(const TextFont&) const = default;
};

// The families to ask for a face: the face itself, then, for the Windows faces
// the about box is designed with, a face of close metrics that is installed
// where they are not ("MS Sans Serif" and "Arial": Liberation Sans, "Times New
// Roman": Liberation Serif, "Courier New": Liberation Mono). Without them the
// desktop's default faces, which are wider, would push text out of its boxes.
QStringList faceFamilies(const QString& face);

// The first of the fonts whose face draws `character` as itself, as a font of
// that face (its families narrowed to it); none when no face does.
// Symbol-encoded faces are passed over: they answer for character codes that
// they fill with pictures of their own (in the PostScript "Symbol" face the
// code of the copyright sign is a heart).
std::optional<QFont> fontDrawing(char32_t character, const QList<QFont>& candidates);

}  // namespace varnel
