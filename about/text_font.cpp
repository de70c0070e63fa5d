#include "about/text_font.h"

#include <QColor>

namespace varnel {

QFont TextFont::toQFont() const {
    QFont f(name);
    f.setPointSize(size > 0 ? size : 1);
    f.setBold(bold);
    f.setItalic(italic);
    f.setUnderline(underline);
    return f;
}

QColor toQColor(Color c) { return QColor(colorRed(c), colorGreen(c), colorBlue(c)); }

}  // namespace varnel
