#include "graphics/effects.h"

#include <string>
#include <utility>

#include "graphics/bitmap.h"
#include "platform/core/error.h"

namespace varnel {

namespace {

void require24(const Bitmap& b, const char* what) {
    if (b.pixelFormat() != PixelFormat::Bit24)
        throw Error(std::string(what) + " must have 24 bits per pixel");
}

}  // namespace

// ---- BlendEdges -------------------------------------------------------------

void BlendEdges(Bitmap& picture, int divisor) {
    if (divisor == 0) throw Error(msg::divisionByZero);
    require24(picture, "The picture");
    if (picture.empty()) return;
    BlendEdges(picture.rows(), divisor);
}

// ---- EdgeGradient -----------------------------------------------------------

void EdgeGradient(const Bitmap& source, Bitmap& strip, int stripWidth) {
    require24(source, "The source");
    require24(strip, "The strip");
    // A strip that is the source itself works from a copy of it.
    const Bitmap copy = &source == &strip ? source : Bitmap();
    const Bitmap& from = &source == &strip ? copy : source;
    strip.setHeight(from.height());
    strip.setWidth(stripWidth == 0 ? from.width() : stripWidth);
    if (from.width() == 0) throw Error(msg::divisionByZero);
    if (strip.empty()) return;
    EdgeGradient(from.rows(), strip.rows());
}

// ---- MirrorBlend ------------------------------------------------------------

void MirrorBlend(const Bitmap& source, Bitmap& target) {
    require24(source, "The source");
    require24(target, "The target");
    if (&source == &target) {
        Bitmap result(source.width(), source.height(), PixelFormat::Bit24);
        if (!source.empty()) MirrorBlend(source.rows(), result.rows());
        target.assign(result);
        return;
    }
    target.setHeight(source.height());
    target.setWidth(source.width());
    if (source.empty()) return;
    MirrorBlend(source.rows(), target.rows());
}

// ---- FlipHorizontal ---------------------------------------------------------

void FlipHorizontal(Bitmap& picture) {
    const int w = picture.width(), h = picture.height();
    Bitmap flipped(w, h, PixelFormat::Bit24);
    picture.setPixelFormat(PixelFormat::Bit24);
    if (w > 0 && h > 0) FlipHorizontal(std::as_const(picture).rows(), flipped.rows());
    picture.assign(flipped);
}

}  // namespace varnel
