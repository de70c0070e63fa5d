#pragma once
// The border effects of the composer's background modes, on bitmaps. The
// arithmetic works on rows of bytes (graphics/pixels/effect_rows.h).
//
// blendEdges, edgeGradient and mirrorBlend take 24-bit bitmaps and raise
// varnel::Error for any other pixel format; flipHorizontal converts the
// picture itself.

#include "graphics/pixels/effect_rows.h"

namespace varnel {

class Bitmap;

// Replaces a strip of D = width div divisor pixels at each end of every row by a
// linear ramp: the right strip first (leading from the last pixel to pixel
// W - D), then the left strip from its inner end down to pixel 1, reading the
// row as it is at each step. D below 2 changes nothing; divisor 0 raises
// "Division by zero" before anything changes.
void blendEdges(Bitmap& picture, int divisor);

// Sizes the strip to stripWidth (0: the source's width) x the source's height
// and fills each row with a gradient from the source row's last pixel to its
// first. The columns the gradient leaves out (a strip wider than the source)
// are interpolated between their written neighbours, the part after the last
// written column leading toward the first pixel of the row. A source of width
// 0 raises "Division by zero" once the strip has been sized.
void edgeGradient(const Bitmap& source, Bitmap& strip, int stripWidth);

// Sizes the target to the source and sets every pixel to the average of the
// source pixel and its left-right mirror.
void mirrorBlend(const Bitmap& source, Bitmap& target);

// Mirrors the picture left to right; the result is 24 bits per pixel.
void flipHorizontal(Bitmap& picture);

}  // namespace varnel
