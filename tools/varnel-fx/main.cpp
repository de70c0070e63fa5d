// varnel-fx: Varnel's picture operations from the command line.
// It never starts a GUI application object.
#include <cstdio>
#include <cstring>
#include <exception>
#include <string>
#include <vector>

#include "platform/core/error.h"
#include "tools/varnel-fx/commands.h"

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

namespace varnel::fx {
int parseIntArg(const std::string& text, const char* what) {
    std::size_t pos = 0;
    long long v = 0;
    try {
        v = std::stoll(text, &pos, 10);
    } catch (const std::exception&) {
        pos = 0;
    }
    if (text.empty() || pos != text.size() || v < INT32_MIN || v > INT32_MAX)
        throw UsageError(std::string(what) + " must be an integer, not '" + text + "'");
    return static_cast<int>(v);
}
}  // namespace varnel::fx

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
