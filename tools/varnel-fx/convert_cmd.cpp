// varnel-fx convert IN OUT: prepares a picture as the main window does before
// showing or sending it. IN with the extension ".bmp" (exactly that case) is
// copied unchanged; anything else, standard input included, is decoded as a
// JPEG picture and written as a bitmap file. An OUT named as a PNG or JPEG file
// gets that picture in its format instead (the Qt program writes those).
#include "core/error.h"
#include "files/file_io.h"
#include "graphics/pixels/jpeg_to_bmp.h"
#include "tools/varnel-fx/commands.h"
#if VARNEL_FX_QT_PROGRAM
#include "tools/varnel-fx/image_output.h"
#endif

namespace varnel::fx {

int runConvert(const ParsedArgs& args) {
    const std::string& in = args.operands[0];
    const std::string& out = args.operands[1];
    if (const OutputFormat format = outputFormatOf(out); format != OutputFormat::Bitmap) {
#if VARNEL_FX_QT_PROGRAM
        convertToImageFile(in, out, format);
        return 0;
#else
        throw NeedsQtProgram{};
#endif
    }
    if (isStandardStream(in)) {
        const std::vector<std::uint8_t>* bytes = standardInputPicture();
        if (!bytes) throw Error(msg::cannotOpenFile(in));
        convertJpegBytes(bytes->data(), bytes->size(), in, *openOutput(out));
    } else if (isBitmapFileName(in)) {
        copyFileBytes(in, *openOutput(out));
    } else {
        convertJpegFile(in, *openOutput(out));
    }
    return 0;
}

}  // namespace varnel::fx
