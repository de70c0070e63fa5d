// varnel-fx compose: the composer's "Create" from the command line.
// Both programs build this file. varnel-fx-qt composes on the program's Bitmap;
// varnel-fx composes on its own 24-bit bitmap when the picture and tile files
// are plain 24-bit bitmaps and leaves anything else to varnel-fx-qt. The options,
// messages and the composition itself are the same code in both.
#include <algorithm>
#include <cctype>
#include <cstdio>
#include <filesystem>
#include <system_error>
#include <string>
#include <tuple>
#include <utility>

#include "composer/compose_core.h"
#include "platform/core/error.h"
#include "tools/varnel-fx/commands.h"

#if VARNEL_FX_FULL_PROGRAM
#include <QFile>
#include <QString>

#include "graphics/bitmap.h"
#include "graphics/bmp_io.h"
#include "graphics/effects.h"
#else
#include "graphics/pixels/bitmap24.h"
#endif

namespace varnel::fx {

namespace {

const char* const kModeItems[] = {"No gradient",         "One way gradient", "Two way gradient", "Tiled Background",
                                  "Merge Borders (Grad)", "Merge Borders",    "Mirror",           "SoftMirror"};

const char kHelp[] =
    "Usage: varnel-fx compose [OPTIONS] OUT\n"
    "\n"
    "Paints a toolbar background as the composer's \"Create\" does, draws the picture\n"
    "on it and writes the result to OUT as a Windows bitmap.\n"
    "\n"
    "Options:\n"
    "  --mode MODE            background mode: a number 0-7 or the item's name\n"
    "                         (case, spaces and punctuation ignored):\n"
    "                           0 \"No gradient\"           4 \"Merge Borders (Grad)\"\n"
    "                           1 \"One way gradient\"      5 \"Merge Borders\"\n"
    "                           2 \"Two way gradient\"      6 \"Mirror\"\n"
    "                           3 \"Tiled Background\"      7 \"SoftMirror\"\n"
    "                         default 0\n"
    "  --color1 #RRGGBB       colour 1 (default #FFFFFF)\n"
    "  --color2 #RRGGBB       colour 2 (default #FFFFFF)\n"
    "  --size WxH             background width and height (default: the picture's\n"
    "                         size, its height limited to 512; required without\n"
    "                         --picture)\n"
    "  --gradient-offset N    x at which the gradients begin (default 0)\n"
    "  --merge N              divisor of the border width for \"Merge Borders\"\n"
    "                         (default 1; 0 fails with \"Division by zero\")\n"
    "  --offset X,Y           where the picture's top-left corner goes (default 0,0)\n"
    "  --stretch WxH          draw the picture at this size\n"
    "  --picture FILE         the picture (a BMP file)\n"
    "  --tile FILE            the tile image for \"Tiled Background\" (a BMP file)\n"
    "  --no-picture           paint the background only; the picture (if given)\n"
    "                         still feeds the modes that derive the background from it\n"
    "  --help                 show this text\n"
    "\n"
    "The sizes are limited as the composer limits its boxes: a width above 1400\n"
    "becomes 1400, a height above 1400 becomes 512, a gradient offset beyond the\n"
    "width becomes 0.\n"
    "\n"
    "The messages the composer would show are printed on standard output, one a\n"
    "line. When the command saves nothing (\"Tiled Background\" without a tile and\n"
    "with --no-picture, \"Merge Borders (Grad)\" with --no-picture) OUT is left as\n"
    "it was, a note says so on standard error, and the exit status is still 0.\n"
    "Errors (unreadable files, impossible sizes) give exit status 1 and no file.\n";

std::string alnumLower(const std::string& s) {
    std::string out;
    for (unsigned char c : s)
        if (std::isalnum(c)) out.push_back(static_cast<char>(std::tolower(c)));
    return out;
}

BackgroundMode parseMode(const std::string& text) {
    if (!text.empty() && std::isdigit(static_cast<unsigned char>(text[0]))) {
        const int n = parseIntArg(text, "--mode");
        if (n < 0 || n > 7) throw UsageError("--mode must be 0 to 7, not '" + text + "'");
        return static_cast<BackgroundMode>(n);
    }
    const std::string key = alnumLower(text);
    for (int i = 0; i < 8; ++i)
        if (!key.empty() && key == alnumLower(kModeItems[i])) return static_cast<BackgroundMode>(i);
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

#if VARNEL_FX_FULL_PROGRAM
using ComposeBitmap = Bitmap;

void loadBitmap(const std::string& path, Bitmap& into) { into.loadFromFile(QString::fromStdString(path)); }

// Writes the bitmap file beside OUT and then puts it in OUT's place, so that a
// failed write leaves OUT as it was. Unlike the program's working files it is not
// forced to the disk first: a command-line run need not wait for the disk.
void writeResult(const std::string& out, const Bitmap& background) {
    const std::string temp = out + ".varnel-fx-part";
    const QByteArray bytes = bmp::encode(background);
    QFile f(QString::fromStdString(temp));
    bool written = !bytes.isEmpty() && f.open(QIODevice::WriteOnly | QIODevice::Truncate) &&
                   f.write(bytes) == bytes.size() && f.flush();
    f.close();
    std::error_code ec;
    if (written) std::filesystem::rename(temp, out, ec);
    if (!written || ec) {
        std::filesystem::remove(temp, ec);
        throw Error(msg::cannotCreateFile(out));
    }
}
#else
using ComposeBitmap = Bitmap24;

// A plain 24-bit bitmap file, read as the full program reads it; any other
// layout goes to the full program before anything is written.
void loadBitmap(const std::string& path, Bitmap24& into) {
    const MappedBmp24 file(path);
    if (file.status() == MappedBmp24::Status::CannotOpen) throw Error(msg::cannotOpenFile(path));
    if (file.status() != MappedBmp24::Status::Ok) throw NeedsFullProgram{};
    into = Bitmap24::copyOf(file.rows());
}

// The same file the full program writes, put in OUT's place only when complete.
void writeResult(const std::string& out, const Bitmap24& background) {
    if (background.empty()) throw Error(msg::cannotCreateFile(out));
    background.toFile().save(out);
}
#endif

}  // namespace

int runCompose(const Args& args) {
    BasicComposeInputs<ComposeBitmap> in;
    in.color1 = colors::white;
    in.color2 = colors::white;
    bool haveSize = false;
    std::string picturePath, tilePath, out;

    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        if (a == "--help" || a == "-h") {
            std::fputs(kHelp, stdout);
            return 0;
        }
        if (a == "--no-picture") {
            in.choice = PictureChoice::None;
            continue;
        }
        if (a.starts_with("--")) {
            if (i + 1 >= args.size()) throw UsageError(a + " needs a value");
            const std::string& v = args[++i];
            if (a == "--mode") in.mode = parseMode(v);
            else if (a == "--color1") in.color1 = parseColor(v, "--color1");
            else if (a == "--color2") in.color2 = parseColor(v, "--color2");
            else if (a == "--size") {
                std::tie(in.width, in.height) = parsePair(v, 'x', "--size");
                haveSize = true;
            } else if (a == "--gradient-offset") in.gradientOffset = parseIntArg(v, "--gradient-offset");
            else if (a == "--merge") in.mergeDivisor = parseIntArg(v, "--merge");
            else if (a == "--offset") std::tie(in.offsetH, in.offsetV) = parsePair(v, ',', "--offset");
            else if (a == "--stretch") {
                std::tie(in.stretchWidth, in.stretchHeight) = parsePair(v, 'x', "--stretch");
                in.stretch = true;
            } else if (a == "--picture") picturePath = v;
            else if (a == "--tile") tilePath = v;
            else throw UsageError("unknown option " + a);
            continue;
        }
        if (!out.empty()) throw UsageError("more than one OUT: '" + out + "' and '" + a + "'");
        out = a;
    }
    if (out.empty()) throw UsageError("OUT is missing");

    if (!picturePath.empty()) {
        loadBitmap(picturePath, in.picture);
        in.havePicture = true;
    }
    if (!tilePath.empty()) loadBitmap(tilePath, in.tile);
    if (!haveSize) {
        if (!in.havePicture) throw UsageError("--size is needed without --picture");
        in.width = in.picture.width();
        in.height = std::min(in.picture.height(), 512);
    }

    // The composer's own limits on its boxes.
    if (in.width > 1400) in.width = 1400;
    if (in.height > 1400) in.height = 512;
    if (in.width < in.gradientOffset) in.gradientOffset = 0;

    const BasicComposeResult<ComposeBitmap> r = composeBackgroundOn(std::move(in));
    for (const std::string& m : r.messages) std::printf("%s\n", m.c_str());
    std::fflush(stdout);
    if (r.save) writeResult(out, r.background);
    else std::fprintf(stderr, "varnel-fx compose: nothing saved; %s left as it was\n", out.c_str());
    return 0;
}

}  // namespace varnel::fx
