// The effect subcommands of the full program: resample, blend-edges,
// edge-gradient, mirror-blend, flip. Each reads any Windows bitmap the
// program's reader takes and writes its result as a 24-bit bitmap.
#include <QString>

#include <string>
#include <utility>

#include "graphics/bitmap.h"
#include "graphics/effects.h"
#include "graphics/pixels/bmp24_file.h"
#include "graphics/resample.h"
#include "platform/core/error.h"
#include "tools/varnel-fx/commands.h"

namespace varnel::fx {

namespace {

void save24(const ConstRowsView& rows, const std::string& path) { Bmp24Image::copyOf(rows).save(path); }

Bitmap load24(const std::string& path) {
    Bitmap b;
    b.loadFromFile(QString::fromLocal8Bit(path.c_str()));
    b.setPixelFormat(PixelFormat::Bit24);
    return b;
}

}  // namespace

int runResample(const Args& args) {
    expectArgs(args, 5);
    const FilterEntry& filter = filterNamed(args[0]);
    const int width = sizeArg(args[1], "WIDTH");
    const int height = sizeArg(args[2], "HEIGHT");
    const Bitmap in = load24(args[3]);
    if (in.width() < 1 || in.height() < 1) throw Error("Source bitmap too small");
    Bmp24Image out(width, height);
    ResampleRows(in.rows(), out.rows(), filter.Kernel, filter.Support);
    out.save(args[4]);
    return 0;
}

int runBlendEdges(const Args& args) {
    expectArgs(args, 3);
    const int divisor = parseIntArg(args[0], "DIVISOR");
    Bitmap picture = load24(args[1]);
    BlendEdges(picture, divisor);
    save24(std::as_const(picture).rows(), args[2]);
    return 0;
}

int runEdgeGradient(const Args& args) {
    expectArgs(args, 3);
    const int stripWidth = sizeArg(args[0], "STRIPWIDTH");
    const Bitmap source = load24(args[1]);
    Bitmap strip(0, 0, PixelFormat::Bit24);
    EdgeGradient(source, strip, stripWidth);
    save24(std::as_const(strip).rows(), args[2]);
    return 0;
}

int runMirrorBlend(const Args& args) {
    expectArgs(args, 2);
    const Bitmap source = load24(args[0]);
    Bitmap target(0, 0, PixelFormat::Bit24);
    MirrorBlend(source, target);
    save24(std::as_const(target).rows(), args[1]);
    return 0;
}

int runFlip(const Args& args) {
    expectArgs(args, 2);
    Bitmap picture = load24(args[0]);
    FlipHorizontal(picture);
    save24(std::as_const(picture).rows(), args[1]);
    return 0;
}

}  // namespace varnel::fx
