// Times the small-picture resample, a whole command from process start to exit:
// `varnel-fx resample Hermite 1400 233` of a 600 x 100 bitmap, the composer's
// typical toolbar picture stretched across a wide screen, beside ImageMagick's
// `convert in.bmp -filter Hermite -resize 1400x233! out.bmp`. The programs run
// in turn, round after round, so that a busy machine slows each alike; the
// figures are the medians of the wall time (start to exit) and the CPU time
// (user + system) of each.
//
//   resample_small_bench [--runs N] [--dir FOLDER] [--fx PATH]... [--convert PATH]
//
// --fx may be given more than once to set builds side by side (for instance
// one before a change and one after); the default is this build's varnel-fx.
// The picture is written into FOLDER (default: the system's temporary folder).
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

namespace {

constexpr int kPicW = 600, kPicH = 100, kOutW = 1400, kOutH = 233;

// A picture with a smooth pattern and some fine detail, so that the filter
// has edges to work on.
void writePicture(const std::string& path) {
    bench::writeBmp(path, kPicW, kPicH, [](int x, int y, unsigned char* rgb) {
        rgb[0] = static_cast<unsigned char>(128 + 100 * std::sin(x / 40.0 + y));
        rgb[1] = static_cast<unsigned char>(y * 2 + (x % 7) * 5);
        rgb[2] = static_cast<unsigned char>((x * 255) / kPicW);
    });
}

struct Contender {
    std::string name;
    std::vector<std::string> argv;
    std::vector<double> wall, cpu;  // milliseconds
};

}  // namespace

int main(int argc, char** argv) {
    int runs = 40;
    std::string dir = std::getenv("TMPDIR") ? std::getenv("TMPDIR") : "/tmp";
    std::vector<std::string> fxs;
    // ImageMagick's own program (the distribution's binary name first).
    std::string convert = bench::exists("/usr/bin/convert-im6.q16") ? "/usr/bin/convert-im6.q16" : "convert";
    for (int i = 1; i < argc; i += 2) {
        const std::string k = argv[i];
        if (i + 1 >= argc || (k != "--runs" && k != "--dir" && k != "--fx" && k != "--convert")) {
            std::fprintf(stderr, "usage: %s [--runs N] [--dir FOLDER] [--fx PATH]... [--convert PATH]\n", argv[0]);
            return 2;
        }
        if (k == "--runs")
            runs = std::max(1, std::atoi(argv[i + 1]));
        else if (k == "--dir")
            dir = argv[i + 1];
        else if (k == "--fx")
            fxs.push_back(argv[i + 1]);
        else
            convert = argv[i + 1];
    }
    if (fxs.empty()) fxs.push_back(VARNEL_FX_PATH);

    const std::string pid = std::to_string(getpid());
    const std::string in = dir + "/varnel-bench-small-600x100-" + pid + ".bmp";
    const std::string size = std::to_string(kOutW) + "x" + std::to_string(kOutH);
    writePicture(in);

    std::vector<Contender> all;
    for (std::size_t i = 0; i < fxs.size(); ++i) {
        const std::string out = dir + "/varnel-bench-small-fx" + std::to_string(i) + "-" + pid + ".bmp";
        all.push_back({fxs.size() == 1 ? "varnel-fx" : fxs[i],
                       {fxs[i], "resample", "Hermite", std::to_string(kOutW), std::to_string(kOutH), in, out},
                       {},
                       {}});
    }
    const std::string outIm = dir + "/varnel-bench-small-im-" + pid + ".bmp";
    all.push_back({"ImageMagick", {convert, in, "-filter", "Hermite", "-resize", size + "!", outIm}, {}, {}});

    for (Contender& c : all) bench::run(c.argv);  // warm the caches
    for (int r = 0; r < runs; ++r)
        for (Contender& c : all) {
            const bench::Timing t = bench::run(c.argv);
            c.wall.push_back(t.wall * 1000);
            c.cpu.push_back(t.cpu * 1000);
        }

    std::printf("resample Hermite %d x %d -> %s, median of %d alternating runs, process start to exit\n", kPicW, kPicH,
                size.c_str(), runs);
    std::printf("(wall: elapsed time; cpu: user + system time, steadier on a busy machine)\n");
    const Contender& peer = all.back();
    const double peerWall = bench::median(peer.wall), peerCpu = bench::median(peer.cpu);
    int nameWidth = 12;
    for (const Contender& c : all) nameWidth = std::max(nameWidth, static_cast<int>(c.name.size()));
    std::printf("%-*s %10s %10s %12s %12s\n", nameWidth, "", "wall", "cpu", "wall vs IM", "cpu vs IM");
    for (const Contender& c : all) {
        const double w = bench::median(c.wall), u = bench::median(c.cpu);
        std::printf("%-*s %7.1f ms %7.1f ms %12.2f %12.2f\n", nameWidth, c.name.c_str(), w, u, w / peerWall,
                    peerCpu > 0 ? u / peerCpu : 0.0);
    }
    unlink(in.c_str());
    for (const Contender& c : all) unlink(c.argv.back().c_str());
    return 0;
}
