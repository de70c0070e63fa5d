// resample-digest: prints a fingerprint of everything the resampler computes, so
// that two builds (two compilers, two systems, two versions of the code) can be
// compared line by line. Every line is one kernel, one set of weight lists or one
// resampled picture, with a 64-bit hash of its bits; the run is deterministic
// and reads no file.
//
//   resample-digest [--kernel-step N] [--random N] [--x87-double]
//   resample-digest --dump FILTER SW SH TW TH
//
// Each picture is resampled twice, by the best code the processor offers and by
// the plain code, and a line whose two hashes differ is marked "MISMATCH" (the
// exit status is then 1). --dump prints the target bytes of one case, by both
// codes, to look at a difference found by comparing two runs. --x87-double
// runs everything with long double arithmetic set to 53 bits, as Windows starts
// its threads: the lines must not change.
//
// tools/resample-digest/cross-check.sh builds this program with the mingw-w64
// compiler, runs it under Wine and compares its lines with the native build's.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "core/error.h"
#include "graphics/pixels/resample_rows.h"
#include "graphics/pixels/x87_precision.h"

using namespace varnel;

namespace {

// 64-bit FNV-1a.
struct Hash {
    std::uint64_t value = 0xcbf29ce484222325ULL;
    void add(const void* data, std::size_t size) {
        const auto* p = static_cast<const unsigned char*>(data);
        for (std::size_t i = 0; i < size; ++i) value = (value ^ p[i]) * 0x100000001b3ULL;
    }
    template <typename T>
    void add(T v) {
        add(&v, sizeof v);
    }
};

std::uint32_t bitsOf(float f) {
    std::uint32_t u;
    std::memcpy(&u, &f, sizeof u);
    return u;
}

float floatOf(std::uint32_t u) {
    float f;
    std::memcpy(&f, &u, sizeof f);
    return f;
}

// A small generator with the same sequence everywhere.
struct Random {
    std::uint64_t state;
    explicit Random(std::uint64_t seed) : state(seed) {}
    std::uint32_t next() {
        state = state * 6364136223846793005ULL + 1442695040888963407ULL;
        return static_cast<std::uint32_t>(state >> 33);
    }
    int below(int n) { return static_cast<int>(next() % static_cast<std::uint32_t>(n)); }
};

// Mostly noise, with runs of 0 and 255 so that sums overshoot both ends.
std::vector<std::uint8_t> picture(int w, int h, std::uint64_t seed) {
    Random rng(seed);
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(3) * w * h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < 3 * w; ++x) {
            const int v = rng.below(256);
            bytes[(static_cast<std::size_t>(y) * w) * 3 + x] =
                static_cast<std::uint8_t>((x / 9 + y / 2) % 5 == 0 ? (v < 128 ? 0 : 255) : v);
        }
    return bytes;
}

struct Case {
    int sw, sh, tw, th;
};

// Up and down, odd widths, one-pixel sides, sizes of one (a scale of 0), widths
// that fill the vector code's blocks and widths that leave tails for the plain
// code, and one picture large enough for the horizontal pass to split its runs.
const Case kFixedCases[] = {
    {1, 1, 1, 1},         {1, 1, 3, 2},       {1, 7, 5, 3},    {7, 1, 3, 5},        {2, 2, 9, 3},
    {2, 9, 1, 4},         {5, 4, 1, 3},       {6, 1, 6, 1},    {7, 1, 6, 1},        {1, 7, 1, 6},
    {13, 9, 71, 33},      {203, 61, 17, 9},   {90, 7, 41, 30}, {37, 23, 37, 23},    {40, 9, 2, 2},
    {64, 19, 27, 45},     {301, 10, 150, 10}, {1500, 4, 3, 3}, {333, 97, 1000, 20}, {640, 240, 333, 250},
    {1024, 600, 2049, 3}, {5, 640, 17, 700},  {11, 11, 8, 8},  {16, 16, 32, 32},    {33, 17, 11, 35},
};

void digestKernels(std::uint32_t step) {
    // The kernels compute at the thread's precision; their values are those at
    // full precision, which the resampler sets for them.
    const X87PrecisionScope full(X87Precision::Extended);
    for (const FilterEntry& f : kFilterTable) {
        // Every step-th float from 0 to past the support, and its negative.
        const std::uint32_t last = bitsOf(f.support + 0.5f);
        Hash h;
        std::uint64_t count = 0;
        for (std::uint64_t u = 0; u <= last; u += step) {
            const float x = floatOf(static_cast<std::uint32_t>(u));
            h.add(bitsOf(f.kernel(x)));
            h.add(bitsOf(f.kernel(-x)));
            ++count;
        }
        std::printf("kernel %-8s step %u values %llu hash %016llx\n", f.displayName, step,
                    static_cast<unsigned long long>(count), static_cast<unsigned long long>(h.value));
    }
}

void digestWeights() {
    // Every target size from 0 to 80 from a few source sizes, shrinking and enlarging.
    for (const FilterEntry& f : kFilterTable)
        for (int n : {1, 2, 3, 7, 16, 45, 97, 640}) {
            Hash h;
            int lists = 0;
            for (int count = 0; count <= 80; ++count) {
                const float scale = resampleScale(count, n);
                h.add(bitsOf(scale));
                if (scale == 0.0f) continue;
                for (const WeightList& l : buildWeightLists(count, n, scale, f.kernel, f.support)) {
                    h.add(static_cast<std::int32_t>(l.entries.size()));
                    for (const WeightEntry& e : l.entries) {
                        h.add(e.sourceIndex);
                        h.add(bitsOf(e.weight));
                    }
                    ++lists;
                }
            }
            std::printf("weights %-8s n %4d lists %5d hash %016llx\n", f.displayName, n, lists,
                        static_cast<unsigned long long>(h.value));
        }
}

// Resamples one case by one code; "error: ..." when the resampler refuses it.
std::string run(const Case& c, const FilterEntry& f, detail::ResampleCode code,
                std::vector<std::uint8_t>* out = nullptr) {
    const std::vector<std::uint8_t> src =
        picture(c.sw, c.sh, static_cast<std::uint64_t>(c.sw) * 7919 + c.sh * 31 + c.tw);
    std::vector<std::uint8_t> dst(static_cast<std::size_t>(3) * c.tw * c.th + 1, 0);
    const ConstRowsView sv(src.data(), 3 * static_cast<std::ptrdiff_t>(c.sw), c.sw, c.sh);
    const RowsView tv{dst.data(), 3 * static_cast<std::ptrdiff_t>(c.tw), c.tw, c.th};
    try {
        detail::resampleRows(sv, tv, f.kernel, f.support, code);
    } catch (const Error& e) {
        return std::string("error: ") + e.what();
    }
    dst.pop_back();
    if (out) *out = dst;
    Hash h;
    h.add(dst.data(), dst.size());
    char text[20];
    std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(h.value));
    return text;
}

bool digestPictures(const std::vector<Case>& cases) {
    bool same = true;
    for (const Case& c : cases)
        for (const FilterEntry& f : kFilterTable) {
            const std::string best = run(c, f, detail::ResampleCode::Best);
            const std::string plain = run(c, f, detail::ResampleCode::Plain);
            std::printf("resample %-8s %dx%d -> %dx%d %s%s\n", f.displayName, c.sw, c.sh, c.tw, c.th, best.c_str(),
                        best == plain ? "" : (" MISMATCH plain " + plain).c_str());
            same = same && best == plain;
        }
    return same;
}

// Sizes from 1 to a few hundred, mostly small, with the occasional long row.
std::vector<Case> randomCases(int count) {
    Random rng(20240611);
    auto size = [&] {
        const int kind = rng.below(8);
        return kind == 0 ? 1 + rng.below(3) : kind == 7 ? 100 + rng.below(400) : 1 + rng.below(60);
    };
    std::vector<Case> cases;
    for (int i = 0; i < count; ++i) cases.push_back({size(), size(), size(), size()});
    return cases;
}

int dump(char** argv) {
    const FilterEntry* filter = nullptr;
    for (const FilterEntry& f : kFilterTable)
        if (std::strcmp(f.displayName, argv[0]) == 0) filter = &f;
    if (!filter) {
        std::fprintf(stderr, "unknown filter %s\n", argv[0]);
        return 2;
    }
    const Case c{std::atoi(argv[1]), std::atoi(argv[2]), std::atoi(argv[3]), std::atoi(argv[4])};
    for (auto code : {detail::ResampleCode::Best, detail::ResampleCode::Plain}) {
        std::vector<std::uint8_t> bytes;
        const std::string result = run(c, *filter, code, &bytes);
        std::printf("%s: %s\n", code == detail::ResampleCode::Best ? "best" : "plain", result.c_str());
        for (int y = 0; y < c.th && !bytes.empty(); ++y) {
            for (int x = 0; x < 3 * c.tw; ++x)
                std::printf("%s%3d", x ? " " : "", bytes[static_cast<std::size_t>(y) * 3 * c.tw + x]);
            std::printf("\n");
        }
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    std::uint32_t kernelStep = 4099;
    int randomCount = 200;
    bool x87Double = false;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--dump" && argc - i == 6) return dump(argv + i + 1);
        if (a == "--kernel-step" && i + 1 < argc) {
            kernelStep = static_cast<std::uint32_t>(std::strtoul(argv[++i], nullptr, 10));
            if (kernelStep == 0) kernelStep = 1;
        } else if (a == "--random" && i + 1 < argc) {
            randomCount = std::atoi(argv[++i]);
        } else if (a == "--x87-double") {
            x87Double = true;
        } else {
            std::fprintf(stderr,
                         "usage: resample-digest [--kernel-step N] [--random N] [--x87-double]\n"
                         "       resample-digest --dump FILTER SW SH TW TH\n");
            return 2;
        }
    }
    const X87PrecisionScope precision(x87Double ? X87Precision::Double : X87Precision::Extended);
    digestKernels(kernelStep);
    digestWeights();
    std::vector<Case> cases(std::begin(kFixedCases), std::end(kFixedCases));
    const std::vector<Case> more = randomCases(randomCount);
    cases.insert(cases.end(), more.begin(), more.end());
    return digestPictures(cases) ? 0 : 1;
}
