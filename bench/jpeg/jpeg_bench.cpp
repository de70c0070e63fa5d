// Converts a 24-megapixel colour JPEG (6000 x 4000, quality 90) to a bitmap file
// with `varnel-fx convert` and with `djpeg -bmp`, alternating, and prints the
// medians of wall time, processor time and peak memory of both, their ratios,
// and whether the two bitmaps hold the same pixels. Wall times only mean
// something on an otherwise idle machine.
//
//   jpeg_bench [--runs N] [--dir FOLDER] [--fx PATH] [--djpeg PATH]
//
// The picture is made once with libjpeg (default compression settings, 4:2:0)
// and kept in FOLDER (default: the system's temporary folder).
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

#include <jpeglib.h>

#include "bench/common/process_timing.h"

namespace {

// Creates a large JPEG if the folder does not have it yet, lets two programs decode it in turn and
// compares their speed, memory and output. makePicture computes the picture from formulas and a
// fixed hash, so it holds no random state. The timings come from bench::run, which ends the
// benchmark if a program fails. samePixels then checks the bitmaps left by the last pair of runs,
// and its answer decides the exit status; the timings do not.
constexpr int kWidth = 6000, kHeight = 4000, kQuality = 90;

// Mixes a pixel's index into noise that is the same on each run. The shifts and the
// multiplications by odd numbers can be undone, so different indexes give different results; index
// 0 stays 0.
std::uint32_t hash(std::uint32_t x) {
    x ^= x >> 16;
    x *= 0x7feb352dU;
    x ^= x >> 15;
    x *= 0x846ca68bU;
    x ^= x >> 16;
    return x;
}

// Something photo-like: smooth shading, a few hard-edged shapes, fine grain.
void makePicture(const std::string& path) {
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) {
        std::perror(path.c_str());
        std::exit(1);
    }
    jpeg_compress_struct c;
    jpeg_error_mgr err;
    // The error handler must be in place before jpeg_create_compress, which already reports errors
    // through it. The standard handler prints a message and ends the program.
    c.err = jpeg_std_error(&err);
    jpeg_create_compress(&c);
    jpeg_stdio_dest(&c, f);
    c.image_width = kWidth;
    c.image_height = kHeight;
    c.input_components = 3;
    c.in_color_space = JCS_RGB;
    // The defaults depend on in_color_space, so that is set first; they also set a quality of
    // their own, so jpeg_set_quality has to follow.
    jpeg_set_defaults(&c);
    jpeg_set_quality(&c, kQuality, TRUE);
    jpeg_start_compress(&c, TRUE);
    std::vector<JSAMPLE> row(kWidth * 3);
    for (int y = 0; y < kHeight; ++y) {
        for (int x = 0; x < kWidth; ++x) {
            double fx = x / 6000.0, fy = y / 4000.0;
            double r = 128 + 90 * std::sin(fx * 7.0 + fy * 3.0) + 30 * std::sin(fx * 61.0 * fy);
            double g = 120 + 80 * std::cos(fy * 9.0 - fx * 2.0) + 25 * std::sin((fx + fy) * 37.0);
            double b = 110 + 70 * std::sin((fx - fy) * 11.0) + 35 * std::cos(fx * fy * 90.0);
            // The picture is divided into 8 by 5 cells of 750 x 800, and dx and dy are distances
            // from a cell's centre. Comparing squares finds the disc of radius 200 without a root;
            // inside it the colours are inverted and blue is taken from green.
            int dx = x % 750 - 375, dy = y % 800 - 400;
            if (dx * dx + dy * dy < 200 * 200) r = 255 - r, b = 255 - g;
            // The largest index is 3999 * 6000 + 5999 = 23999999, which fits an int.
            std::uint32_t h = hash(static_cast<std::uint32_t>(y * kWidth + x));
            // The grain runs from -12 to 12 and is shared by the three channels, so it changes
            // brightness more than hue.
            int grain = static_cast<int>(h % 25) - 12;
            // Clamping is needed because red can reach 128 + 90 + 30 + 12 = 260, which would wrap
            // in a byte.
            auto clamp = [](double v) { return static_cast<JSAMPLE>(std::clamp(static_cast<int>(v), 0, 255)); };
            row[3 * x] = clamp(r + grain);
            row[3 * x + 1] = clamp(g + grain);
            row[3 * x + 2] = clamp(b + grain);
        }
        JSAMPROW p = row.data();
        jpeg_write_scanlines(&c, &p, 1);
    }
    // Finishing writes the remaining data to f, so the file has to stay open until after this
    // call.
    jpeg_finish_compress(&c);
    jpeg_destroy_compress(&c);
    std::fclose(f);
}

// A file that cannot be opened gives an empty vector, which samePixels rejects by its size.
std::vector<unsigned char> readAll(const std::string& path) {
    std::vector<unsigned char> d;
    if (std::FILE* f = std::fopen(path.c_str(), "rb")) {
        unsigned char buf[1 << 16];
        std::size_t n;
        while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) d.insert(d.end(), buf, buf + n);
        std::fclose(f);
    }
    return d;
}

// Reads a little-endian number: the bytes 70 17 00 00 (hexadecimal) give 6000. The top byte is
// made unsigned before the shift so that it cannot run into an int's sign bit. The caller makes
// sure that four bytes are there.
std::uint32_t le32(const std::vector<unsigned char>& d, std::size_t at) {
    return d[at] | d[at + 1] << 8 | d[at + 2] << 16 | static_cast<std::uint32_t>(d[at + 3]) << 24;
}

// Compares the pixel rows of two 24-bit bottom-up bitmap files.
bool samePixels(const std::string& a, const std::string& b) {
    std::vector<unsigned char> da = readAll(a), db = readAll(b);
    // The two headers take 14 + 40 bytes, and the fields read below lie within them.
    if (da.size() < 54 || db.size() < 54) return false;
    for (std::size_t at : {18u, 22u})
        if (le32(da, at) != le32(db, at)) return false;
    if ((da[28] | da[29] << 8) != 24 || (db[28] | db[29] << 8) != 24) return false;
    // Rows are padded to a multiple of four bytes: a width of 601 needs 1803 bytes and takes 1804.
    // The comparison covers w * 3 bytes, so padding may differ.
    const std::size_t w = le32(da, 18), h = le32(da, 22), stride = (w * 3 + 3) & ~std::size_t(3);
    // Each file says where its pixels start, so headers of different lengths do not count as a
    // difference.
    const std::size_t oa = le32(da, 10), ob = le32(db, 10);
    // Keeps the row comparison from reading past the end of a file that was cut short.
    if (da.size() < oa + stride * h || db.size() < ob + stride * h) return false;
    for (std::size_t y = 0; y < h; ++y)
        if (std::memcmp(&da[oa + y * stride], &db[ob + y * stride], w * 3) != 0) return false;
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    int runs = 7;
    std::string dir = std::getenv("TMPDIR") ? std::getenv("TMPDIR") : "/tmp";
    std::string fx = VARNEL_FX_PATH, djpeg = "djpeg";
    for (int i = 1; i + 1 < argc; i += 2) {
        std::string k = argv[i];
        if (k == "--runs")
            runs = std::max(1, std::atoi(argv[i + 1]));
        else if (k == "--dir")
            dir = argv[i + 1];
        else if (k == "--fx")
            fx = argv[i + 1];
        else if (k == "--djpeg")
            djpeg = argv[i + 1];
    }
    const std::string jpg = dir + "/varnel-bench-6000x4000-q90.jpg";
    const std::string outFx = dir + "/varnel-bench-fx.bmp", outDj = dir + "/varnel-bench-djpeg.bmp";
    struct stat st {};
    // Only the file's presence is tested. After a change to makePicture or its constants the old
    // file must be deleted, and the size and quality in its name are literals to change too.
    if (stat(jpg.c_str(), &st) != 0) {
        std::printf("making %s ...\n", jpg.c_str());
        makePicture(jpg);
        // The first stat failed and gave no size, so it is asked again for the line printed next.
        stat(jpg.c_str(), &st);
    }
    std::printf("picture: %s, %d x %d, quality %d, %lld bytes\n", jpg.c_str(), kWidth, kHeight, kQuality,
                static_cast<long long>(st.st_size));

    const std::vector<std::string> fxCmd = {fx, "convert", jpg, outFx};
    const std::vector<std::string> djCmd = {djpeg, "-bmp", "-outfile", outDj, jpg};
    bench::run(fxCmd), bench::run(djCmd);  // warm the caches
    std::vector<double> tFx, tDj, cFx, cDj;
    std::vector<long> mFx, mDj;
    for (int i = 0; i < runs; ++i) {
        // Removing the old outputs makes both programs create their files anew in each round. The
        // last round's files remain for samePixels.
        unlink(outFx.c_str()), unlink(outDj.c_str());
        bench::Timing a = bench::run(fxCmd);
        bench::Timing b = bench::run(djCmd);
        tFx.push_back(a.wall), cFx.push_back(a.cpu), mFx.push_back(a.peakKiB);
        tDj.push_back(b.wall), cDj.push_back(b.cpu), mDj.push_back(b.peakKiB);
        std::printf("run %d: varnel-fx %.3f s (cpu %.3f s) %ld KiB | djpeg -bmp %.3f s (cpu %.3f s) %ld KiB\n", i + 1,
                    a.wall, a.cpu, a.peakKiB, b.wall, b.cpu, b.peakKiB);
    }
    // The medians are taken separately, so the wall and processor times shown may come from
    // different runs.
    const double tf = bench::median(tFx), td = bench::median(tDj), cf = bench::median(cFx), cd = bench::median(cDj);
    // With an even number of runs the mean of the middle two is an integer division, so 100 and
    // 101 KiB give 100.
    const long mf = bench::median(mFx), md = bench::median(mDj);
    const bool same = samePixels(outFx, outDj);
    std::printf("median of %d runs:\n", runs);
    std::printf("  varnel-fx convert  wall %.3f s  cpu %.3f s  peak %ld KiB\n", tf, cf, mf);
    std::printf("  djpeg -bmp         wall %.3f s  cpu %.3f s  peak %ld KiB\n", td, cd, md);
    std::printf("  ratio (fx / djpeg) wall %.2f  cpu %.2f  memory %.2f\n", tf / td, cf / cd,
                static_cast<double>(mf) / md);
    std::printf("  pixels %s\n", same ? "identical" : "DIFFERENT");
    unlink(outFx.c_str()), unlink(outDj.c_str());
    return same ? 0 : 1;
}
