/*
 * Runs the shared border-effect templates on the program's Bitmap, handing those that need 24-bit
 * input a check that raises for other formats.
 */
#include "graphics/effects.h"

#include <string>
#include <utility>

#include "core/error.h"
#include "graphics/bitmap.h"
#include "graphics/pixels/bitmap_effects.h"

namespace varnel {

namespace {

// `what` begins the message, so a 32-bit source passed to mirrorBlend gives "The source must have
// 24 bits per pixel".
void require24(const Bitmap& b, const char* what) {
    if (b.pixelFormat() != PixelFormat::Bit24) throw Error(std::string(what) + " must have 24 bits per pixel");
}

}  // namespace

void blendEdges(Bitmap& picture, int divisor) { bitmap_effects::blendEdges(picture, divisor, require24); }

void edgeGradient(const Bitmap& source, Bitmap& strip, int stripWidth) {
    bitmap_effects::edgeGradient(source, strip, stripWidth, require24);
}

void mirrorBlend(const Bitmap& source, Bitmap& target) { bitmap_effects::mirrorBlend(source, target, require24); }

void flipHorizontal(Bitmap& picture) { bitmap_effects::flipHorizontal(picture); }

}  // namespace varnel
