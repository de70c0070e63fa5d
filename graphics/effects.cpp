#include "graphics/effects.h"

#include <string>
#include <utility>

#include "core/error.h"
#include "graphics/bitmap.h"
#include "graphics/pixels/bitmap_effects.h"

namespace varnel {

namespace {

void require24(const Bitmap& b, const char* what) {
    if (b.pixelFormat() != PixelFormat::Bit24) throw Error(std::string(what) + " must have 24 bits per pixel");
}

}  // namespace

void BlendEdges(Bitmap& picture, int divisor) { bitmap_effects::blendEdges(picture, divisor, require24); }

void EdgeGradient(const Bitmap& source, Bitmap& strip, int stripWidth) {
    bitmap_effects::edgeGradient(source, strip, stripWidth, require24);
}

void MirrorBlend(const Bitmap& source, Bitmap& target) { bitmap_effects::mirrorBlend(source, target, require24); }

// ---- FlipHorizontal ---------------------------------------------------------

void FlipHorizontal(Bitmap& picture) {
    const int w = picture.width(), h = picture.height();
    Bitmap flipped(w, h, PixelFormat::Bit24);
    picture.setPixelFormat(PixelFormat::Bit24);
    if (w > 0 && h > 0) FlipHorizontal(std::as_const(picture).rows(), flipped.rows());
    picture.assign(flipped);
}

}  // namespace varnel
