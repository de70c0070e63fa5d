// varnel-fx compose: the composer's "Create" from the command line.
// Both programs build this file. varnel-fx-qt composes on the program's Bitmap;
// varnel-fx composes on its own 24-bit bitmap when the picture and tile files
// are plain 24-bit bitmaps and leaves anything else to varnel-fx-qt. The options,
// messages and the composition itself are the same code in both.
#include <algorithm>
#include <cctype>
#include <cstdio>
#include <string>
#include <tuple>
#include <utility>

#include "composer/compose_core.h"
#include "core/error.h"
#include "tools/varnel-fx/commands.h"
#include "tools/varnel-fx/help.h"
#include "tools/varnel-fx/input_picture.h"
#include "tools/varnel-fx/standard_output.h"

#if VARNEL_FX_QT_PROGRAM
#include "graphics/bitmap.h"
#include "graphics/bmp_io.h"
#include "graphics/effects.h"
#include "tools/varnel-fx/image_output.h"
#else
#include "graphics/pixels/bitmap24.h"
#endif

namespace varnel::fx {

namespace {

// A number (the row of the table of modes) or a mode's caption.
BackgroundMode parseMode(const std::string& text) {
    if (!text.empty() && std::isdigit(static_cast<unsigned char>(text[0]))) {
        const int n = parseIntArg(text, "--mode");
        const int last = static_cast<int>(kBackgroundModes.size()) - 1;
        if (n < 0 || n > last) throw UsageError("--mode must be 0 to " + std::to_string(last) + ", not '" + text + "'");
        return kBackgroundModes[static_cast<std::size_t>(n)].mode;
    }
    if (const BackgroundModeRow* row = backgroundModeNamed(text)) return row->mode;
    throw UsageError("unknown mode '" + text + "'");
}

Color parseColor(const std::string& text, const char* what) {
    std::string hex = text.starts_with('#') ? text.substr(1) : text;
    bool ok = hex.size() == 6;
    for (unsigned char c : hex) ok = ok && std::isxdigit(c);
    if (!ok) throw UsageError(std::string(what) + " must be a colour #RRGGBB, not '" + text + "'");
    const unsigned long v = std::stoul(hex, nullptr, 16);
    return rgbColor(static_cast<int>((v >> 16) & 0xFF), static_cast<int>((v >> 8) & 0xFF), static_cast<int>(v & 0xFF));
}

// "AxB" (sizes) or "A,B" (offsets): two strict integers.
std::pair<int, int> parsePair(const std::string& text, char sep, const char* what) {
    std::size_t at = text.find(sep);
    if (sep == 'x' && at == std::string::npos) at = text.find('X');
    if (at == std::string::npos)
        throw UsageError(std::string(what) + " must be two integers separated by '" + sep + "', not '" + text + "'");
    return {parseIntArg(text.substr(0, at), what), parseIntArg(text.substr(at + 1), what)};
}

#if VARNEL_FX_QT_PROGRAM
using ComposeBitmap = Bitmap;

void writeResult(const std::string& name, const Bitmap& background) {
    if (const OutputFormat format = outputFormatOf(name); format != OutputFormat::Bitmap)
        writeImageFile(name, background.image(), format);
    else
        bmp::writeTo(*openOutput(name), background);
}
#else
using ComposeBitmap = Bitmap24;

// A plain 24-bit bitmap file, read as the Qt program reads it; any other
// layout goes to the Qt program before anything is written.
void loadBitmap(const std::string& name, Bitmap24& into) { into = Bitmap24::copyOf(InputPicture(name).rows()); }

void writeResult(const std::string& name, const Bitmap24& background) {
    Bmp24Image file = background.toFile();
    writeOutput(name, file);
}
#endif

}  // namespace

const std::vector<Option>& composeOptions() {
    static const std::vector<Option> options = {
        {"--mode", true},   {"--color1", true},          {"--color2", true},
        {"--size", true},   {"--gradient-offset", true}, {"--merge", true},
        {"--offset", true}, {"--stretch", true},         {"--picture", true},
        {"--tile", true},   {"--no-picture", false},
    };
    return options;
}

int runCompose(const ParsedArgs& args) {
    BasicComposeInputs<ComposeBitmap> in;
    in.color1 = colors::white;
    in.color2 = colors::white;
    bool haveSize = false;
    std::string picturePath, tilePath;
    const std::string& out = args.operands[0];

    // In the order given: a later value of an option replaces an earlier one.
    for (const auto& [a, v] : args.options) {
        if (a == "--no-picture")
            in.choice = PictureChoice::None;
        else if (a == "--mode")
            in.mode = parseMode(v);
        else if (a == "--color1")
            in.color1 = parseColor(v, "--color1");
        else if (a == "--color2")
            in.color2 = parseColor(v, "--color2");
        else if (a == "--size") {
            std::tie(in.width, in.height) = parsePair(v, 'x', "--size");
            haveSize = true;
        } else if (a == "--gradient-offset")
            in.gradientOffset = parseIntArg(v, "--gradient-offset");
        else if (a == "--merge")
            in.mergeDivisor = parseIntArg(v, "--merge");
        else if (a == "--offset")
            std::tie(in.offsetH, in.offsetV) = parsePair(v, ',', "--offset");
        else if (a == "--stretch") {
            std::tie(in.stretchWidth, in.stretchHeight) = parsePair(v, 'x', "--stretch");
            in.stretch = true;
        } else if (a == "--picture")
            picturePath = v;
        else if (a == "--tile")
            tilePath = v;
    }
    if (isStandardStream(picturePath) && isStandardStream(tilePath))
        throw UsageError("standard input ('-') can be read only once: not as both --picture and --tile");

    if (!picturePath.empty()) {
        loadBitmap(picturePath, in.picture);
        in.havePicture = true;
    }
    if (!tilePath.empty()) loadBitmap(tilePath, in.tile);
    if (!haveSize) {
        if (!in.havePicture) throw UsageError("--size is needed without --picture");
        in.width = in.picture.width();
        in.height = std::min(in.picture.height(), kBackgroundHeightBoxMax);
    }

    // The composer's own limits on its boxes.
    const BackgroundSize size = limitBackgroundSize({in.width, in.height});
    in.width = size.width;
    in.height = size.height;
    if (gradientOffsetBeyond(in.gradientOffset, in.width)) in.gradientOffset = 0;
    checkOutputHolds(out, in.width, in.height);

    const BasicComposeResult<ComposeBitmap> r = composeBackgroundOn(std::move(in));
    // Standard output may carry the bitmap itself: the messages go aside then.
    std::FILE* messages = isStandardStream(out) ? stderr : stdout;
    for (const std::string& m : r.messages) std::fprintf(messages, "%s\n", m.c_str());
    // Messages nobody could read make the command fail before OUT is touched.
    if (std::string reason; !streamWritten(messages, reason)) throw Error(cannotWriteMessage(messages, reason));
    if (!r.save) {
        std::fprintf(stderr, "varnel-fx compose: nothing saved; %s left as it was\n", out.c_str());
        return kExitNothingSaved;
    }
    // An empty background is no picture to save.
    if (r.background.empty()) throw Error(msg::cannotCreateFile(out));
    writeResult(out, r.background);
    return 0;
}

}  // namespace varnel::fx
