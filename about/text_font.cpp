#include "about/text_font.h"

#include <QColor>

namespace varnel {

QStringList faceFamilies(const QString& face) {
    static const struct {
        const char* face;
        const char* standIn;
    } standIns[] = {
        {"MS Sans Serif", "Liberation Sans"},
        {"Microsoft Sans Serif", "Liberation Sans"},
        {"Arial", "Liberation Sans"},
        {"Times New Roman", "Liberation Serif"},
        // Not installed on most systems; the version number then matches its neighbours.
        {"Times New Roman MT Extra Bold", "Times New Roman"},
        {"Times New Roman MT Extra Bold", "Liberation Serif"},
        {"Courier New", "Liberation Mono"},
    };
    QStringList families{face};
    for (const auto& s : standIns)
        if (face.compare(QLatin1String(s.face), Qt::CaseInsensitive) == 0) families << QLatin1String(s.standIn);
    return families;
}

QFont TextFont::toQFont() const {
    QFont f;
    f.setFamilies(faceFamilies(name));
    f.setPointSize(size > 0 ? size : 1);
    f.setBold(bold);
    f.setItalic(italic);
    f.setUnderline(underline);
    return f;
}

QColor toQColor(Color c) { return QColor(colorRed(c), colorGreen(c), colorBlue(c)); }

}  // namespace varnel
