#pragma once
// The border effects of the composer's background modes, on 24-bit rows.
//
// Every formula works on each of the three bytes of a pixel alike; rows are
// independent. Rounding is to the nearest integer with ties to even. Strides
// may be negative (pictures stored bottom-up).

#include "graphics/rows.h"

namespace varnel {

// Replaces a strip of D = width div divisor pixels at each end of every row by a
// linear ramp: the right strip first (leading from the last pixel to pixel
// W - D), then the left strip from its inner end down to pixel 1, reading the
// row as it is at each step. D below 2 changes nothing; divisor 0 raises
// "Division by zero" before anything changes.
void blendEdges(RowsView picture, int divisor);

// Fills each row of the strip (which already has its size) with a gradient
// from the source row's last pixel to its first. The columns the gradient
// leaves out (a strip wider than the source) are interpolated between their
// written neighbours, the part after the last written column leading toward
// the first pixel of the row. A source of width 0 raises "Division by zero".
void edgeGradient(ConstRowsView source, RowsView strip);

// Sets every target pixel to the average of the source pixel and its
// left-right mirror (half of an odd sum goes to the even neighbour).
void mirrorBlend(ConstRowsView source, RowsView target);

// Writes the source mirrored left to right into the target. Over the common
// width and height; the two must not overlap.
void flipHorizontal(ConstRowsView source, RowsView target);

}  // namespace varnel
