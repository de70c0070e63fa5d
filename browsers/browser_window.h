#pragma once
// The largest window a browser can have, and the part of a picture that can
// show in one.
//
// Both browser families paint the toolbar picture 1:1 from the window's left
// edge and the toolbar's top, repeated sideways (and downwards), so the
// columns beyond the widest window and the rows below the tallest one never
// show. X11's coordinates are 16-bit numbers and Windows keeps windows within
// 32767 pixels as well; no screen comes near that (three 8K screens side by
// side are 23040 pixels wide). Cutting a picture to that size keeps every
// pixel that can show, and keeps the browsers' PNG files within what PNG
// readers take (libpng refuses more than 1,000,000 pixels a side by default).

#include <QImage>

#include <algorithm>

#include "core/error.h"
#include "graphics/pixels/pixel_budget.h"

namespace varnel::browsers {

inline constexpr int kLargestWindowSide = 32767;

// The picture's top-left part of at most kLargestWindowSide pixels a side (the
// picture itself when it is no larger). Raises "Not enough memory for a bitmap
// of W x H pixels" when the part's memory cannot be had.
inline QImage visiblePart(const QImage& picture) {
    if (picture.width() <= kLargestWindowSide && picture.height() <= kLargestWindowSide) return picture;
    const int w = std::min(picture.width(), kLargestWindowSide), h = std::min(picture.height(), kLargestWindowSide);
    QImage part = picture.copy(0, 0, w, h);
    if (part.isNull()) throw Error(notEnoughMemoryFor(w, h));
    return part;
}

}  // namespace varnel::browsers
