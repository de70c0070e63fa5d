#pragma once
// The border effects on whole bitmaps, written once for both bitmap types of
// the program (the toolkit's Bitmap and the toolkit-free Bitmap24) over the
// rows of effect_rows.h. `check(bitmap, what)` raises for a bitmap that is not
// 24 bits per pixel.

#include <utility>

#include "core/error.h"
#include "graphics/pixels/color.h"
#include "graphics/pixels/effect_rows.h"

namespace varnel::bitmap_effects {

template <class B, class Check>
void blendEdges(B& picture, int divisor, Check check) {
    if (divisor == 0) throw Error(msg::divisionByZero);
    check(picture, "The picture");
    if (picture.empty()) return;
    varnel::blendEdges(picture.rows(), divisor);
}

template <class B, class Check>
void edgeGradient(const B& source, B& strip, int stripWidth, Check check) {
    check(source, "The source");
    check(strip, "The strip");
    // A strip that is the source itself works from a copy of it.
    const B copy = &source == &strip ? source : B();
    const B& from = &source == &strip ? copy : source;
    strip.setHeight(from.height());
    strip.setWidth(stripWidth == 0 ? from.width() : stripWidth);
    if (from.width() == 0) throw Error(msg::divisionByZero);
    if (strip.empty()) return;
    varnel::edgeGradient(from.rows(), strip.rows());
}

template <class B, class Check>
void mirrorBlend(const B& source, B& target, Check check) {
    check(source, "The source");
    check(target, "The target");
    if (&source == &target) {
        B result(source.width(), source.height(), PixelFormat::Bit24);
        if (!source.empty()) varnel::mirrorBlend(source.rows(), result.rows());
        target.assign(result);
        return;
    }
    target.setHeight(source.height());
    target.setWidth(source.width());
    if (source.empty()) return;
    varnel::mirrorBlend(source.rows(), target.rows());
}

// Converts the picture to 24 bits per pixel itself.
template <class B>
void flipHorizontal(B& picture) {
    const int w = picture.width(), h = picture.height();
    B flipped(w, h, PixelFormat::Bit24);
    picture.setPixelFormat(PixelFormat::Bit24);
    if (w > 0 && h > 0) varnel::flipHorizontal(std::as_const(picture).rows(), flipped.rows());
    picture.assign(flipped);
}

}  // namespace varnel::bitmap_effects
