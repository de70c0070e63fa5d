// varnel-fx convert IN OUT: prepares a picture as the main window does before
// showing or sending it. IN with the extension ".bmp" (exactly that case) is
// copied unchanged; anything else, standard input included, is decoded as a
// JPEG picture and written as a bitmap file.
#include "core/error.h"
#include "graphics/pixels/file_io.h"
#include "graphics/pixels/jpeg_to_bmp.h"
#include "tools/varnel-fx/commands.h"

namespace varnel::fx {

int runConvert(const Args& args) {
    if (args.size() != 2) throw UsageError("expected two file names");
    const std::string& in = args[0];
    if (isStandardStream(in)) {
        const std::vector<std::uint8_t>* bytes = standardInputBytes();
        if (!bytes) throw Error(msg::cannotOpenFile(in));
        convertJpegBytes(bytes->data(), bytes->size(), in, *openOutput(args[1]));
    } else if (isBitmapFileName(in)) {
        copyFileBytes(in, *openOutput(args[1]));
    } else {
        convertJpegFile(in, *openOutput(args[1]));
    }
    return 0;
}

}  // namespace varnel::fx
