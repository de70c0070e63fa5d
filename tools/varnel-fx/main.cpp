// varnel-fx: Varnel's picture operations from the command line.
// It never starts a GUI application object. The same dispatcher serves the
// full program (varnel-fx-qt), which varnel-fx runs for the cases it leaves to
// it; there VARNEL_FX_FULL_PROGRAM is defined.
#include <cstdio>
#include <cstring>
#include <exception>
#include <string>
#include <vector>

#include "platform/core/error.h"
#include "tools/varnel-fx/commands.h"
#if !VARNEL_FX_FULL_PROGRAM
#include "tools/varnel-fx/full_program.h"
#endif

namespace {

struct Command {
    const char* name;
    const char* usage;
    const char* summary;
    int (*run)(const varnel::fx::Args&);
};

const Command kCommands[] = {
    {"convert", "convert IN OUT", "prepare a picture as Varnel does: a .bmp is copied, anything else decoded as JPEG", varnel::fx::runConvert},
    {"resample", "resample FILTER WIDTH HEIGHT IN OUT", "resample to WIDTH x HEIGHT (FILTER: Box, Triangle, Hermite, Bell, B-Spline, Lanczos3, Mitchell)", varnel::fx::runResample},
    {"blend-edges", "blend-edges DIVISOR IN OUT", "blend the left and right borders of every row", varnel::fx::runBlendEdges},
    {"edge-gradient", "edge-gradient STRIPWIDTH IN OUT", "build the strip leading from the last column to the first (0: the picture's width)", varnel::fx::runEdgeGradient},
    {"mirror-blend", "mirror-blend IN OUT", "average every pixel with its left-right mirror", varnel::fx::runMirrorBlend},
    {"flip", "flip IN OUT", "mirror the picture left to right", varnel::fx::runFlip},
    {"compose", "compose [OPTIONS] OUT", "compose a toolbar background as the composer's \"Create\" does (see compose --help)", varnel::fx::runCompose},
};

void printHelp(std::FILE* to) {
    std::fprintf(to, "Usage: varnel-fx COMMAND ARGUMENTS...\n\nCommands:\n");
    for (const Command& c : kCommands) std::fprintf(to, "  %-38s %s\n", c.usage, c.summary);
    std::fprintf(to, "\nPictures are read as Windows bitmaps (BMP); results are written as BMP files.\n");
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2 || !std::strcmp(argv[1], "--help") || !std::strcmp(argv[1], "-h") || !std::strcmp(argv[1], "help")) {
        printHelp(argc < 2 ? stderr : stdout);
        return argc < 2 ? 2 : 0;
    }
    for (const Command& c : kCommands) {
        if (std::strcmp(argv[1], c.name) != 0) continue;
        varnel::fx::Args args(argv + 2, argv + argc);
        try {
            return c.run(args);
        } catch (const varnel::fx::NeedsFullProgram&) {
#if VARNEL_FX_FULL_PROGRAM
            std::fprintf(stderr, "varnel-fx %s: cannot handle this input\n", c.name);
            return 1;
#else
            return varnel::fx::runFullProgram(c.name, argc, argv);
#endif
        } catch (const varnel::fx::UsageError& e) {
            std::fprintf(stderr, "varnel-fx %s: %s (usage: varnel-fx %s)\n", c.name, e.what(), c.usage);
            return 2;
        } catch (const std::exception& e) {
            std::fprintf(stderr, "varnel-fx %s: %s\n", c.name, e.what());
            return 1;
        }
    }
    std::fprintf(stderr, "varnel-fx: unknown command '%s' (try varnel-fx --help)\n", argv[1]);
    return 2;
}
