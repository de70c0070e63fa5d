// JPEG to bitmap conversion on any bytes:
// - two decoders sharing a large picture (split decoding) give the same file,
//   byte for byte, as one decoder, or the same error;
// - converting the bytes in memory gives what converting the file gives;
// - a conversion that fails leaves the earlier output file byte for byte as it
//   was, and no conversion leaves a temporary file in the folder;
// - a conversion that succeeds writes a bitmap file that the program's bitmap
//   reader takes, of the picture's size.
// Colour reduction (as for greyscale pictures) runs too, for the same rules.
#include <cstdint>
#include <exception>
#include <optional>
#include <string>
#include <vector>

#include "fuzz_support.h"
#include "graphics/bmp_io.h"
#include "files/file_io.h"
#include "graphics/pixels/jpeg_decoder.h"
#include "graphics/pixels/jpeg_to_bmp.h"
#include "graphics/pixels/pixel_budget.h"

namespace {

using namespace varnel;

constexpr std::size_t kMaxInput = 1 << 17;
// Split decoding starts at a megapixel; larger pictures (within the pixel
// budget, whose refusal costs nothing) are skipped so that every run stays quick.
constexpr std::uint64_t kMaxPixels = 1 << 21;
// Colour reduction (two passes over the picture) runs on pictures up to this size.
constexpr std::uint64_t kMaxReducedPixels = 1 << 18;

const std::string kEarlier = "BM the bitmap written before this conversion";

struct Result {
    std::string error;                // empty on success
    std::vector<std::uint8_t> bytes;  // the file written
};

enum class From { File, Memory };

Result convert(const std::uint8_t* data, std::size_t size, SplitDecoding mode, bool reduce, From from) {
    const fuzz::Scratch& scratch = fuzz::Scratch::get();
    const auto jpegPath = scratch.path("input.jpg"), bmpPath = scratch.path("output.bmp");
    fuzz::writeFile(bmpPath, reinterpret_cast<const std::uint8_t*>(kEarlier.data()), kEarlier.size());
    setSplitDecoding(mode);
    Result r;
    try {
        if (from == From::File) {
            convertJpegFile(jpegPath.string(), bmpPath.string(), reduce);
        } else {
            OutputFile out(bmpPath.string());
            convertJpegBytes(data, size, jpegPath.string(), out, reduce);
        }
    } catch (const std::exception& e) {
        r.error = e.what();
        if (r.error.empty()) r.error = "(an error without a message)";
    }
    const std::vector<std::string> names = scratch.names();
    if (names != std::vector<std::string>{"input.jpg", "output.bmp"}) {
        std::string list;
        for (const std::string& n : names) list += " " + n;
        fuzz::fault("after a conversion the folder holds:" + list);
    }
    r.bytes = fuzz::readFile(bmpPath);
    if (!r.error.empty())
        fuzz::expect(r.bytes == std::vector<std::uint8_t>(kEarlier.begin(), kEarlier.end()),
                     "the conversion failed (" + r.error + ") but changed the earlier output file");
    return r;
}

void same(const Result& a, const Result& b, const std::string& what) {
    if (a.error != b.error)
        fuzz::fault(what + ": \"" + (a.error.empty() ? "converted" : a.error) + "\" against \"" +
                    (b.error.empty() ? "converted" : b.error) + "\"");
    fuzz::expect(a.bytes == b.bytes, what + ": the bitmap files differ");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size > kMaxInput) return -1;
    std::optional<std::uint64_t> pixels;
    std::uint32_t width = 0, height = 0;
    try {
        jpeg::Decoder header(data, size);
        width = header.info().image_width, height = header.info().image_height;
        pixels = std::uint64_t(width) * height;
        if (*pixels > kMaxPixels && fitsPixelBudget(width, height)) return -1;
    } catch (const std::exception&) {
        // Not even a header: every conversion must refuse it alike.
    }

    const fuzz::Scratch& scratch = fuzz::Scratch::get();
    scratch.clear();
    fuzz::writeFile(scratch.path("input.jpg"), data, size);

    const Result single = convert(data, size, SplitDecoding::Never, false, From::File);
    same(single, convert(data, size, SplitDecoding::Always, false, From::File),
         "one decoder and two decoders sharing the picture differ");
    same(single, convert(data, size, SplitDecoding::Never, false, From::Memory),
         "converting the file and converting its bytes in memory differ");
    if (single.error.empty()) {
        try {
            const bmp::Decoded bitmap = bmp::readBytes(single.bytes.data(), single.bytes.size());
            fuzz::expect(
                bitmap.image.width() == static_cast<int>(width) && bitmap.image.height() == static_cast<int>(height),
                "the bitmap written is " + std::to_string(bitmap.image.width()) + " x " +
                    std::to_string(bitmap.image.height()) + " for a picture of " + std::to_string(width) + " x " +
                    std::to_string(height));
        } catch (const std::exception& e) {
            fuzz::fault(std::string("the bitmap written cannot be read: ") + e.what());
        }
    }
    if (pixels && *pixels <= kMaxReducedPixels) convert(data, size, SplitDecoding::Never, true, From::File);
    return 0;
}
