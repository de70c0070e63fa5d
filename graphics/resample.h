#pragma once
// Filtered resampling of bitmaps. The filters, the weight lists and the passes
// work on rows of bytes (graphics/pixels/resample_rows.h); this adds the
// bitmap form the composer and the main window use.

#include "graphics/pixels/resample_rows.h"

namespace varnel {

class Bitmap;

// Scales the source to the target's size. The source is converted to 24 bits
// per pixel first, the target too; the target's size never changes. Raises
// "Source bitmap too small" (nothing changed) for a source without pixels, and
// "Floating point division by zero" for a scale of exactly 0 (the target's
// pixels are left as they were).
void resampleBitmap(Bitmap& source, Bitmap& target, FilterKernel kernel, float support);

}  // namespace varnel
