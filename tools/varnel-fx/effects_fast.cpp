// The effect commands on plain 24-bit bitmap files: the input is used in place
// through a read-only mapping and the result is made in memory as the complete
// output file. Any other input is left to the full program.
#include <string>

#include "graphics/pixels/bmp24_file.h"
#include "graphics/pixels/effect_rows.h"
#include "graphics/pixels/resample_rows.h"
#include "platform/core/error.h"
#include "tools/varnel-fx/commands.h"

namespace varnel::fx {

namespace {

// The input's rows; raises the reader's own "Cannot open file" and leaves any
// other layout to the full program.
class Input {
public:
    explicit Input(const std::string& path) : file_(path) {
        if (file_.status() == MappedBmp24::Status::CannotOpen) throw Error(msg::cannotOpenFile(path));
        if (file_.status() != MappedBmp24::Status::Ok) throw NeedsFullProgram{};
    }
    const ConstRowsView& rows() const { return file_.rows(); }
    int width() const { return file_.rows().width; }
    int height() const { return file_.rows().height; }

private:
    MappedBmp24 file_;
};

}  // namespace

int runResample(const Args& args) {
    expectArgs(args, 5);
    const FilterEntry& filter = filterNamed(args[0]);
    const int width = sizeArg(args[1], "WIDTH");
    const int height = sizeArg(args[2], "HEIGHT");
    const Input in(args[3]);
    Bmp24Image out(width, height);
    ResampleRows(in.rows(), out.rows(), filter.Kernel, filter.Support);
    out.save(args[4]);
    return 0;
}

int runBlendEdges(const Args& args) {
    expectArgs(args, 3);
    const int divisor = parseIntArg(args[0], "DIVISOR");
    const Input in(args[1]);
    if (divisor == 0) throw Error(msg::divisionByZero);
    Bmp24Image out = Bmp24Image::copyOf(in.rows());
    BlendEdges(out.rows(), divisor);
    out.save(args[2]);
    return 0;
}

int runEdgeGradient(const Args& args) {
    expectArgs(args, 3);
    const int stripWidth = sizeArg(args[0], "STRIPWIDTH");
    const Input in(args[1]);
    Bmp24Image out(stripWidth == 0 ? in.width() : stripWidth, in.height());
    EdgeGradient(in.rows(), out.rows());
    out.save(args[2]);
    return 0;
}

int runMirrorBlend(const Args& args) {
    expectArgs(args, 2);
    const Input in(args[0]);
    Bmp24Image out(in.width(), in.height());
    MirrorBlend(in.rows(), out.rows());
    out.save(args[1]);
    return 0;
}

int runFlip(const Args& args) {
    expectArgs(args, 2);
    const Input in(args[0]);
    Bmp24Image out(in.width(), in.height());
    FlipHorizontal(in.rows(), out.rows());
    out.save(args[1]);
    return 0;
}

}  // namespace varnel::fx
