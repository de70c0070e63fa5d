#include "graphics/resample.h"

#include <utility>

#include "core/error.h"
#include "graphics/bitmap.h"

namespace varnel {

void resampleBitmap(Bitmap& source, Bitmap& target, FilterKernel kernel, float support) {
    if (source.width() < 1 || source.height() < 1) throw Error(msg::sourceBitmapTooSmall);
    source.setPixelFormat(PixelFormat::Bit24);
    target.setPixelFormat(PixelFormat::Bit24);
    // Rows of the target are taken first: should the two share pixels, the
    // target gets its own copy and the source view stays valid.
    const RowsView out = target.rows();
    resampleRows(std::as_const(source).rows(), out, kernel, support);
}

}  // namespace varnel
