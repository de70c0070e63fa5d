/*
 * Turns a stored TextFont into a toolkit font and finds a font able to draw a given character.
 * Faces become family lists, in which the toolkit tries the later names when the first is not
 * installed. The colour is not part of a QFont, so callers must take it from the TextFont.
 */
#include "about/text_font.h"

#include <QColor>
#include <QFontDatabase>
#include <QRawFont>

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
    // QFont accepts only point sizes above 0.
    f.setPointSize(size > 0 ? size : 1);
    f.setBold(bold);
    f.setItalic(italic);
    f.setUnderline(underline);
    return f;
}

std::optional<QFont> fontDrawing(char32_t character, const QList<QFont>& candidates) {
    for (const QFont& f : candidates) {
        // The face the toolkit picks for the font, not merely the families asked for.
        const QRawFont raw = QRawFont::fromFont(f);
        if (!raw.isValid() || !raw.supportsCharacter(character)) continue;
        if (QFontDatabase::writingSystems(raw.familyName()).contains(QFontDatabase::Symbol)) continue;
        QFont chosen = f;
        chosen.setFamilies({raw.familyName()});
        return chosen;
    }
    return std::nullopt;
}

}  // namespace varnel
