#pragma once
// A font as the about box components keep it: face, size in points, colour
// and a style set of bold, italic and underline.

#include <QFont>
#include <QString>

#include "graphics/bitmap.h"

namespace varnel {

struct TextFont {
    QString name = QStringLiteral("Courier New");
    int size = 9;  // points
    Color color = colors::white;
    bool bold = false;
    bool italic = false;
    bool underline = false;

    QFont toQFont() const;
    bool operator==(const TextFont&) const = default;
};

// The toolkit colour of a colour value (only the red, green and blue bytes count).
QColor toQColor(Color c);

}  // namespace varnel
