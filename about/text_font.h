#pragma once
// A font as the about box components keep it: face, size in points, colour
// and a style set of bold, italic and underline.

#include <QFont>
#include <QString>
#include <QStringList>

#include "graphics/bitmap.h"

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

// The toolkit colour of a colour value (only the red, green and blue bytes count).
QColor toQColor(Color c);

}  // namespace varnel
