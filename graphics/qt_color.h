#pragma once
// The program's colours (graphics/pixels/color.h) as the toolkit's.

#include <QColor>

#include "graphics/pixels/color.h"

namespace varnel {

// Only the red, green and blue bytes count.
inline QColor toQColor(Color c) { return QColor(colorRed(c), colorGreen(c), colorBlue(c)); }

}  // namespace varnel
