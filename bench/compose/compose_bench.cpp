// Times `varnel-fx compose` in each of the eight background modes at 1400 x 512
// with a 600 x 100 picture, alternating with ImageMagick's `convert` producing
// the nearest equivalent picture as a 24-bit BMP (a colour, a gradient, two
// gradients, a tile, an edge-colour strip, blended ends, a mirror, a mirror
// average, each with the picture composited), and prints the medians of the wall
// times end to end (process start to exit) and their ratios.
//
//   compose_bench [--runs N] [--dir FOLDER] [--fx PATH] [--convert PATH]
//
// The picture and the tile are written once into FOLDER (default: the system's
// temporary folder). The goal for varnel-fx is about 15 ms per mode.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include <unistd.h>

#include "bench/common/bmp_writer.h"
#include "bench/common/process_timing.h"
#include "composer/background_modes.h"

namespace {

// Makes two input bitmaps, then for modes 0 to 7 builds one argument list per program, runs both
// through bench::run and reduces the samples to medians. fxCmd and imCmd only assemble arguments;
// the time of building them falls outside the measurement, because bench::run starts its clock
// itself. A program that fails ends the whole benchmark there, so a printed row stands for runs
// that succeeded. The verdict at the end rests on varnel-fx's wall medians alone, and missing the
// goal does not change the exit status.
constexpr int kWidth = 1400, kHeight = 512, kPicW = 600, kPicH = 100;

}  // namespace

int main(int argc, char** argv) {
    int runs = 15;
    std::string dir = std::getenv("TMPDIR") ? std::getenv("TMPDIR") : "/tmp";
    std::string fx = VARNEL_FX_PATH;
    // ImageMagick's own program (the distribution's binary name first).
    std::string convert = bench::exists("/usr/bin/convert-im6.q16") ? "/usr/bin/convert-im6.q16" : "convert";
    // Options are read as key and value pairs. A last option without a value is not looked at, and
    // an unknown key is skipped together with its value.
    for (int i = 1; i + 1 < argc; i += 2) {
        std::string k = argv[i];
        // Text that is not a number gives 0 and becomes 1, so the medians have at least one sample
        // to work on.
        if (k == "--runs")
            runs = std::max(1, std::atoi(argv[i + 1]));
        else if (k == "--dir")
            dir = argv[i + 1];
        else if (k == "--fx")
            fx = argv[i + 1];
        else if (k == "--convert")
            convert = argv[i + 1];
    }

    const std::string pic = dir + "/varnel-bench-picture-600x100.bmp";
    const std::string tile = dir + "/varnel-bench-tile-32x32.bmp";
    const std::string outFx = dir + "/varnel-bench-compose-fx.bmp", outIm = dir + "/varnel-bench-compose-im.bmp";
    // The factors keep the channels within a byte, so the casts do not wrap: red stays between 28
    // and 228, green reaches 99 * 2 + 6 * 5 = 228 and blue reaches 599 * 255 / 600 = 254.
    bench::writeBmp(pic, kPicW, kPicH, [](int x, int y, unsigned char* c) {
        c[0] = static_cast<unsigned char>(128 + 100 * std::sin(x / 40.0));
        c[1] = static_cast<unsigned char>(y * 2 + (x % 7) * 5);
        c[2] = static_cast<unsigned char>((x * 255) / kPicW);
    });
    // Red and green rise to 31 * 8 = 248, and blue switches between 0 and 200 in a chequerboard of
    // 8-pixel cells.
    bench::writeBmp(tile, 32, 32, [](int x, int y, unsigned char* c) {
        c[0] = static_cast<unsigned char>(x * 8);
        c[1] = static_cast<unsigned char>(y * 8);
        c[2] = static_cast<unsigned char>(((x / 8 + y / 8) % 2) * 200);
    });

    const std::string size = std::to_string(kWidth) + "x" + std::to_string(kHeight);
    // This gives "800x100!", the area to the right of the picture. The "!" makes ImageMagick
    // ignore the aspect ratio, which is what lets a column one pixel wide be stretched over the
    // full width.
    const std::string strip = std::to_string(kWidth - kPicW) + "x" + std::to_string(kPicH) + "!";
    const std::string ends = "150x" + std::to_string(kPicH) + "!";
    const std::string c1 = "#3060C0", c2 = "#F0E020";
    // The argument list is the same for the eight modes except for the number after --mode.
    auto fxCmd = [&](int mode) {
        return std::vector<std::string>{fx,
                                        "compose",
                                        "--mode",
                                        std::to_string(mode),
                                        "--color1",
                                        c1,
                                        "--color2",
                                        c2,
                                        "--size",
                                        size,
                                        "--gradient-offset",
                                        "100",
                                        "--merge",
                                        "4",
                                        "--offset",
                                        "0,0",
                                        "--picture",
                                        pic,
                                        "--tile",
                                        tile,
                                        outFx};
    };
    // The nearest ImageMagick picture for each mode.
    auto imCmd = [&](int mode) {
        // These strings reach the program through execvp without a shell, so the parentheses, "#"
        // and "!" must stand unquoted, one argument per string.
        std::vector<std::string> a = {convert};
        auto add = [&](std::initializer_list<std::string> more) { a.insert(a.end(), more); };
        switch (mode) {
        case 0: add({"-size", size, "xc:" + c1}); break;
        // -size and -define are settings for images read after them, so they have to come before
        // the gradient.
        case 1: add({"-size", size, "-define", "gradient:direction=east", "gradient:" + c1 + "-" + c2}); break;
        case 2:
            // Two halves of 700 x 512 are joined side by side to make 1400 x 512, the colours
            // running there and back. The halves are literals and must follow kWidth and kHeight.
            add({"-define", "gradient:direction=east", "(", "-size", "700x512", "gradient:" + c1 + "-" + c2, ")", "(",
                 "-size", "700x512", "gradient:" + c2 + "-" + c1, ")", "+append"});
            break;
        case 3: add({"-size", size, "tile:" + tile}); break;
        case 4:  // a strip from the right-edge colours to the left-edge colours
            // Column 599 is the picture's last and column 0 its first. The mask, turned clockwise,
            // is black on the left and white on the right, and the second image shows where it is
            // white, so the strip changes from column 599's colours to column 0's. It starts at x
            // = 600, where the picture's width ends.
            add({"-size",   size,     "xc:white", "(",          "(", pic,         "-crop",   "1x100+599+0",
                 "+repage", "-scale", strip,      ")",          "(", pic,         "-crop",   "1x100+0+0",
                 "+repage", "-scale", strip,      ")",          "(", "-size",     "100x800", "gradient:white-black",
                 "-rotate", "90",     ")",        "-composite", ")", "-geometry", "+600+0",  "-composite"});
            break;
        case 5:  // the picture's ends replaced by ramps between edge columns
            // Columns 0 and 149 are stretched to 150 x 100 and blended through a mask of the same
            // size, and the ramp is laid over x = 0 to 149 of the picture.
            add({"-size",    size,
                 "xc:white", "(",
                 pic,        "(",
                 "(",        pic,
                 "-crop",    "1x100+0+0",
                 "+repage",  "-scale",
                 ends,       ")",
                 "(",        pic,
                 "-crop",    "1x100+149+0",
                 "+repage",  "-scale",
                 ends,       ")",
                 "(",        "-size",
                 "100x150",  "gradient:white-black",
                 "-rotate",  "90",
                 ")",        "-composite",
                 ")",        "-composite",
                 ")",        "-geometry",
                 "+0+0",     "-composite"});
            break;
        case 6:
            // The picture and its mirror image make 1200 x 100; -extent then adds rows of the
            // first colour below, up to a height of 512.
            add({"(", pic, "(", pic, "-flop", ")", "+append", ")", "-background", c1, "-extent", "1200x512"});
            break;
        case 7:
            // The mean of the picture and its mirror image is taken pixel by pixel, which gives a
            // result that is symmetrical from left to right.
            add({"-size", size, "xc:white", "(", pic, "(", pic, "-flop", ")", "-evaluate-sequence", "mean", ")",
                 "-geometry", "+0+0", "-composite"});
            break;
        }
        // In the modes that get here the list so far leaves one background image, and the picture
        // goes on its top left corner, as "--offset 0,0" asks of varnel-fx.
        if (mode != 4 && mode != 5 && mode != 7) add({pic, "-geometry", "+0+0", "-composite"});
        // TrueColor keeps ImageMagick from writing a palette when a picture has few colours, so
        // the output is comparable in size.
        add({"-type", "TrueColor", "BMP3:" + outIm});
        return a;
    };

    std::printf("%d x %d background, %d x %d picture, median of %d runs each, process start to exit\n", kWidth, kHeight,
                kPicW, kPicH, runs);
    std::printf("(wall: elapsed time; cpu: user + system time, steadier on a busy machine)\n");
    // Both heading rows and the data rows share the widths 24, 20, 20 and 14: a data row has 1 + 1
    // + 22 for the mode, 9 + 1 + 10 for a pair of times and 6 + 1 + 7 for the ratios. Change them
    // together.
    std::printf("%-24s %20s %20s %14s\n", "", "varnel-fx", "ImageMagick", "ratio");
    std::printf("%-24s %9s %10s %9s %10s %6s %7s\n", "mode", "wall", "cpu", "wall", "cpu", "wall", "cpu");
    bool allWithinGoal = true;
    for (int mode = 0; mode < 8; ++mode) {
        const auto a = fxCmd(mode), b = imCmd(mode);
        bench::run(a), bench::run(b);  // warm the caches
        std::vector<double> wf, cf, wi, ci;
        for (int i = 0; i < runs; ++i) {
            // The two declarators are evaluated in order, so the programs take turns and a slow
            // spell of the machine tends to affect both.
            const bench::Timing x = bench::run(a), y = bench::run(b);
            wf.push_back(x.wall), cf.push_back(x.cpu), wi.push_back(y.wall), ci.push_back(y.cpu);
        }
        const double mwf = bench::median(wf) * 1000, mcf = bench::median(cf) * 1000;
        const double mwi = bench::median(wi) * 1000, mci = bench::median(ci) * 1000;
        // The unrounded median counts: 15.04 ms is printed as 15.0 but misses the goal.
        allWithinGoal = allWithinGoal && mwf <= 15.0;
        // The caption is looked up by mode number, so the table must keep the order of the modes.
        // A processor time of zero prints a ratio of 0.00 instead of dividing by it.
        std::printf("%d %-22s %6.1f ms %7.1f ms %6.1f ms %7.1f ms %6.2f %7.2f\n", mode,
                    varnel::kBackgroundModes[static_cast<std::size_t>(mode)].caption, mwf, mcf, mwi, mci, mwf / mwi,
                    mci > 0 ? mcf / mci : 0.0);
    }
    std::printf("goal (every mode within about 15 ms wall): %s\n", allWithinGoal ? "met" : "NOT met");
    // The two outputs are removed, while the picture and the tile stay in the folder.
    unlink(outFx.c_str()), unlink(outIm.c_str());
    return 0;
}
