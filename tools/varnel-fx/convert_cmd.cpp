// varnel-fx convert IN OUT: prepares a picture as the main window does before
// showing or sending it. IN with the extension ".bmp" (exactly that case) is
// copied unchanged; anything else is decoded as a JPEG picture and written as a
// bitmap file. OUT is replaced only once it has been written completely.
#include "graphics/pixels/jpeg_to_bmp.h"
#include "graphics/pixels/output_file.h"
#include "tools/varnel-fx/commands.h"

namespace varnel::fx {

int runConvert(const Args& args) {
    if (args.size() != 2) throw UsageError("expected two file names");
    if (isBitmapFileName(args[0]))
        copyFileBytes(args[0], args[1]);
    else
        convertJpegFile(args[0], args[1]);
    return 0;
}

}  // namespace varnel::fx
