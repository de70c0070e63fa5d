// The effect commands: resample, blend-edges, edge-gradient, mirror-blend,
// flip. Both programs build this file; each reads its picture its own way
// (input_picture.h) and writes the result as a 24-bit bitmap file made in
// memory, so the two give the same bytes (or, for an OUT named as a PNG or JPEG
// file, that picture in its format).
#include <string>

#include "core/error.h"
#include "graphics/pixels/bmp24_file.h"
#include "graphics/pixels/effect_rows.h"
#include "graphics/pixels/pixel_budget.h"
#include "graphics/pixels/resample_rows.h"
#include "tools/varnel-fx/commands.h"
#include "tools/varnel-fx/input_picture.h"

namespace varnel::fx {

int runResample(const ParsedArgs& parsed) {
    const Args& args = parsed.operands;
    const FilterEntry& filter = filterNamed(args[0]);
    const int width = sizeArg(args[1], "WIDTH");
    const int height = sizeArg(args[2], "HEIGHT");
    // What the target cannot be is refused before the picture is read.
    checkPixelBudget(width, height);
    checkOutputHolds(args[4], width, height);
    const InputPicture in(args[3]);
    if (in.empty()) throw Error(msg::sourceBitmapTooSmall);
    Bmp24Image out(width, height);
    resampleRows(in.rows(), out.rows(), filter.kernel, filter.support);
    writeOutput(args[4], out);
    return 0;
}

int runBlendEdges(const ParsedArgs& parsed) {
    const Args& args = parsed.operands;
    const int divisor = parseIntArg(args[0], "DIVISOR");
    const InputPicture in(args[1]);
    if (divisor == 0) throw Error(msg::divisionByZero);
    checkOutputHolds(args[2], in.width(), in.height());
    Bmp24Image out = Bmp24Image::copyOf(in.rows());
    if (!in.empty()) blendEdges(out.rows(), divisor);
    writeOutput(args[2], out);
    return 0;
}

int runEdgeGradient(const ParsedArgs& parsed) {
    const Args& args = parsed.operands;
    const int stripWidth = sizeArg(args[0], "STRIPWIDTH");
    const InputPicture in(args[1]);
    checkOutputHolds(args[2], stripWidth == 0 ? in.width() : stripWidth, in.height());
    Bmp24Image out(stripWidth == 0 ? in.width() : stripWidth, in.height());
    if (in.width() == 0) throw Error(msg::divisionByZero);
    if (!in.empty()) edgeGradient(in.rows(), out.rows());
    writeOutput(args[2], out);
    return 0;
}

int runMirrorBlend(const ParsedArgs& parsed) {
    const Args& args = parsed.operands;
    const InputPicture in(args[0]);
    checkOutputHolds(args[1], in.width(), in.height());
    Bmp24Image out(in.width(), in.height());
    if (!in.empty()) mirrorBlend(in.rows(), out.rows());
    writeOutput(args[1], out);
    return 0;
}

int runFlipHorizontal(const ParsedArgs& parsed) {
    const Args& args = parsed.operands;
    const InputPicture in(args[0]);
    checkOutputHolds(args[1], in.width(), in.height());
    Bmp24Image out(in.width(), in.height());
    if (!in.empty()) flipHorizontal(in.rows(), out.rows());
    writeOutput(args[1], out);
    return 0;
}

}  // namespace varnel::fx
