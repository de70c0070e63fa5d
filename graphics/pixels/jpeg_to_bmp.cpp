// JPEG pictures to Windows bitmap files.
//
// The conversion streams: rows are decoded in batches into one small reused
// buffer and written straight to their final place in the bitmap file (the
// file stores rows bottom-up), so memory stays small whatever the picture's
// size. Large pictures are decoded by two decoders at once (see worthSplitting).
#include "graphics/pixels/jpeg_to_bmp.h"

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <new>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

#include "core/error.h"
#include "graphics/pixels/byte_order.h"
#include "files/file_io.h"
#include "graphics/pixels/jpeg_decoder.h"
#include "graphics/pixels/pixel_budget.h"
#include "graphics/pixels/processor_load.h"

namespace varnel {

std::string_view pathExtension(std::string_view path) {
    const std::size_t dot = path.rfind('.');
    if (dot == std::string_view::npos) return {};
    const std::size_t sep = path.find_last_of("\\:/");
    if (sep != std::string_view::npos && dot < sep) return {};
    return path.substr(dot);
}

bool isBitmapFileName(std::string_view path) { return pathExtension(path) == ".bmp"; }

namespace {

using jpeg::Decoder;
using jpeg::FilePtr;
using jpeg::InkConverter;
using jpeg::isInk;
using jpeg::openInput;

// File header, info header and palette (blue, green, red, 0 per entry).
std::vector<std::uint8_t> bitmapHeader(std::uint32_t width, std::uint32_t height, int bitsPerPixel,
                                       const std::vector<std::uint8_t>& paletteBgr0, std::uint32_t rowBytes) {
    const std::uint32_t colours = static_cast<std::uint32_t>(paletteBgr0.size() / 4);
    const std::uint32_t offBits = 14 + 40 + 4 * colours;
    const std::uint32_t imageBytes = rowBytes * height;
    std::vector<std::uint8_t> h(offBits, 0);
    h[0] = 'B', h[1] = 'M';
    put32(&h[2], offBits + imageBytes);
    put32(&h[10], offBits);
    put32(&h[14], 40);
    put32(&h[18], width);
    put32(&h[22], height);  // positive: rows stored bottom-up
    put16(&h[26], 1);
    put16(&h[28], static_cast<std::uint32_t>(bitsPerPixel));
    put32(&h[30], 0);  // no compression
    put32(&h[34], imageBytes);
    put32(&h[46], colours);
    std::copy(paletteBgr0.begin(), paletteBgr0.end(), h.begin() + 54);
    return h;
}

// Rows per write: about 256 KiB, so that the batch is still in the cache when
// it is written out.
constexpr std::size_t kBatchBytes = 256 * 1024;

// Output colour space and colour reduction, the same for every decoder of one
// conversion.
struct OutputPlan {
    bool ink = false;       // CMYK or YCCK picture: converted to RGB by us
    bool quantize = false;  // 8 bits per pixel with the decoder's palette
};

OutputPlan configure(jpeg_decompress_struct& ci, bool reduceTo256Colors) {
    OutputPlan plan;
    plan.ink = isInk(ci.jpeg_color_space);
    plan.quantize = ci.jpeg_color_space == JCS_GRAYSCALE || reduceTo256Colors;
    if (plan.quantize) {
        ci.quantize_colors = TRUE;
        ci.desired_number_of_colors = 236;
        if (plan.ink) ci.out_color_space = JCS_CMYK;  // reduced in ink space; the palette is converted
    } else {
        ci.out_color_space = plan.ink ? JCS_CMYK : JCS_EXT_BGR;  // BGR: the bitmap's own byte order
    }
    return plan;
}

// Where the rows go in the bitmap file.
struct Layout {
    std::uint32_t width = 0, height = 0;
    std::size_t rowBytes = 0;       // padded to a multiple of 4
    std::uint64_t pixelOffset = 0;  // of the bottom row
    bool inkRows = false;           // decoded rows are CMYK, converted while copying
    InkConverter ink{false};
};

// Decodes rows [first, end) with `dec`, which stands at row `first`, and writes
// them at their places. Stops early (leaving the rows unwritten) when `stop` is set.
template <typename Out>
void streamRows(Decoder& dec, const Layout& L, std::uint32_t first, std::uint32_t end, Out& out,
                const std::atomic<bool>* stop = nullptr) {
    if (first >= end) return;
    // One batch of rows in file order: slot 0 holds the lowest row of the batch.
    const std::size_t batchRows = std::clamp<std::size_t>(kBatchBytes / L.rowBytes, 1, end - first);
    std::vector<std::uint8_t> batch(batchRows * L.rowBytes, 0);  // padding bytes stay zero
    std::vector<std::uint8_t> inkBuffer(L.inkRows ? batchRows * static_cast<std::size_t>(L.width) * 4 : 0);
    std::vector<JSAMPROW> rowPointers(batchRows);
    for (std::uint32_t top = first; top < end;) {
        if (stop && stop->load(std::memory_order_relaxed)) return;
        const std::uint32_t n = static_cast<std::uint32_t>(std::min<std::size_t>(batchRows, end - top));
        // Row top + j goes to slot n - 1 - j.
        for (std::uint32_t j = 0; j < n; ++j)
            rowPointers[j] =
                L.inkRows ? &inkBuffer[static_cast<std::size_t>(j) * L.width * 4] : &batch[(n - 1 - j) * L.rowBytes];
        dec.readRows(rowPointers.data(), n);
        if (L.inkRows) {
            for (std::uint32_t j = 0; j < n; ++j)
                L.ink.rowToRgb(rowPointers[j], &batch[(n - 1 - j) * L.rowBytes], L.width, true);
        }
        // Bottom-up: the lowest row of the batch (row top + n - 1) comes first in the file.
        const std::uint64_t offset = L.pixelOffset + static_cast<std::uint64_t>(L.height - top - n) * L.rowBytes;
        out.write(offset, batch.data(), n * L.rowBytes);
        top += n;
    }
}

// Large single-scan colour pictures are decoded by two decoders at once: this
// one takes the top part; a second one reads the same file, steps over the top
// part (entropy decoding only, which is cheaper than full decoding) and decodes
// the rest. The split leaves both about equally long. Stepping over costs extra
// work, so this pays only with an idle processor to run the second decoder.
std::atomic<SplitDecoding> splitDecoding{SplitDecoding::WhenIdle};

bool worthSplitting(Decoder& dec, const OutputPlan& plan) {
    const jpeg_decompress_struct& ci = dec.info();
    const SplitDecoding mode = splitDecoding.load();
    return mode != SplitDecoding::Never && !plan.quantize && !plan.ink && !dec.hasMultipleScans() &&
           static_cast<std::uint64_t>(ci.image_width) * ci.image_height >= (1u << 20) && ci.image_height >= 256 &&
           (mode == SplitDecoding::Always || aSecondProcessorIsIdle());
}

// The picture's bytes: a file, opened once for every decoder, or bytes in
// memory (standard input). `name` is the path shown in messages.
struct Source {
    std::string name;
    const std::uint8_t* data = nullptr;
    std::size_t size = 0;
    bool inMemory = false;
};

// A decoder at the start of the picture, with the file it reads.
struct OpenDecoder {
    FilePtr file;
    Decoder dec;
    explicit OpenDecoder(const Source& src)
        : file(src.inMemory ? nullptr : openInput(src.name)), dec(makeDecoder(src, file)) {}

private:
    static Decoder makeDecoder(const Source& src, const FilePtr& file) {
        return src.inMemory ? Decoder(src.data, src.size) : Decoder(file.get());
    }
};

std::uint32_t splitRow(const jpeg_decompress_struct& ci) {
    const std::uint32_t rowGroup =
        static_cast<std::uint32_t>(std::max(1, ci.max_v_samp_factor * ci.min_DCT_scaled_size));
    const std::uint32_t s = static_cast<std::uint32_t>(ci.output_height * 0.7) / rowGroup * rowGroup;
    return std::max(rowGroup, s);
}

}  // namespace

// ---------------------------------------------------------------------------

void setSplitDecoding(SplitDecoding mode) { splitDecoding.store(mode); }

namespace {

// Where the bitmap file's bytes go: an output file, or memory (sized once the
// picture's size is known; the two decoders write distinct parts of it).
void prepare(OutputFile&, std::uint64_t) {}

struct MemoryOutput {
    std::vector<std::uint8_t>& bytes;
    void write(std::uint64_t offset, const void* data, std::size_t size) {
        std::memcpy(bytes.data() + offset, data, size);
    }
    void finish() {}
};

void prepare(MemoryOutput& out, std::uint64_t size) { out.bytes.resize(static_cast<std::size_t>(size)); }

template <typename Out>
void convert(const Source& src, Out& out, bool reduceTo256Colors) {
    OpenDecoder input(src);
    Decoder& dec = input.dec;
    jpeg_decompress_struct& ci = dec.info();
    // Before the decoder allocates anything for the picture.
    checkPixelBudget(ci.image_width, ci.image_height);
    const OutputPlan plan = configure(ci, reduceTo256Colors);
    bool split = worthSplitting(dec, plan);
    dec.start();

    Layout L;
    L.width = ci.output_width, L.height = ci.output_height;
    const int bitsPerPixel = plan.quantize ? 8 : 24;
    const std::uint64_t rowBytes64 = (static_cast<std::uint64_t>(L.width) * (bitsPerPixel / 8) + 3) & ~std::uint64_t(3);
    L.rowBytes = static_cast<std::size_t>(rowBytes64);
    L.inkRows = plan.ink && !plan.quantize;
    L.ink = InkConverter{ci.saw_Adobe_marker != 0};

    std::vector<std::uint8_t> palette;  // blue, green, red, 0
    if (plan.quantize) {
        palette.resize(static_cast<std::size_t>(ci.actual_number_of_colors) * 4, 0);
        for (int i = 0; i < ci.actual_number_of_colors; ++i) {
            int r, g, b;
            if (ci.out_color_components == 1) {
                r = g = b = ci.colormap[0][i];
            } else if (plan.ink) {
                JSAMPLE cmyk[4] = {ci.colormap[0][i], ci.colormap[1][i], ci.colormap[2][i], ci.colormap[3][i]};
                L.ink.toRgb(cmyk, r, g, b);
            } else {
                r = ci.colormap[0][i], g = ci.colormap[1][i], b = ci.colormap[2][i];
            }
            palette[4 * i] = static_cast<std::uint8_t>(b);
            palette[4 * i + 1] = static_cast<std::uint8_t>(g);
            palette[4 * i + 2] = static_cast<std::uint8_t>(r);
        }
    }
    const std::vector<std::uint8_t> header =
        bitmapHeader(L.width, L.height, bitsPerPixel, palette, static_cast<std::uint32_t>(L.rowBytes));
    L.pixelOffset = header.size();

    try {
        prepare(out, L.pixelOffset + static_cast<std::uint64_t>(L.rowBytes) * L.height);
    } catch (const std::bad_alloc&) {
        throw Error(notEnoughMemoryFor(L.width, L.height));
    }
    out.write(0, header.data(), header.size());
    const std::uint32_t s = split ? splitRow(ci) : L.height;
    std::atomic<bool> stop{false};
    std::exception_ptr tailFailure;
    std::jthread tail;  // joined on every way out of this function
    if (split) {
        try {
            tail = std::jthread([&] {
                try {
                    OpenDecoder input2(src);
                    Decoder& dec2 = input2.dec;
                    configure(dec2.info(), reduceTo256Colors);
                    dec2.start();
                    if (dec2.info().output_width != L.width || dec2.info().output_height != L.height ||
                        dec2.info().output_components != 3)
                        throw Error(msg::cannotOpenFile(src.name));  // the file changed meanwhile
                    dec2.skipRows(s);
                    streamRows(dec2, L, s, L.height, out, &stop);
                    if (!stop) dec2.finish();
                } catch (...) {
                    tailFailure = std::current_exception();
                }
            });
        } catch (const std::system_error&) {
            split = false;  // no thread to be had: one decoder does it all
        }
    }
    if (!split) {
        streamRows(dec, L, 0, L.height, out);
        dec.finish();
    } else {
        try {
            streamRows(dec, L, 0, s, out);
        } catch (...) {
            stop = true;  // the top part's error is the one a full decode meets first
            throw;
        }
        tail.join();
        if (tailFailure) std::rethrow_exception(tailFailure);
    }
    input.file.reset();
    out.finish();
}

}  // namespace

void convertJpegFile(const std::string& jpegPath, OutputFile& out, bool reduceTo256Colors) {
    Source src;
    src.name = jpegPath;
    convert(src, out, reduceTo256Colors);
}

void convertJpegFile(const std::string& jpegPath, const std::string& bmpPath, bool reduceTo256Colors) {
    OutputFile out(bmpPath);
    convertJpegFile(jpegPath, out, reduceTo256Colors);
}

void convertJpegBytes(const std::uint8_t* data, std::size_t size, const std::string& name, OutputFile& out,
                      bool reduceTo256Colors) {
    Source src;
    src.name = name;
    src.data = data;
    src.size = size;
    src.inMemory = true;
    convert(src, out, reduceTo256Colors);
}

std::vector<std::uint8_t> jpegFileAsBitmap(const std::string& jpegPath) {
    Source src;
    src.name = jpegPath;
    std::vector<std::uint8_t> bytes;
    MemoryOutput out{bytes};
    convert(src, out, false);
    return bytes;
}

std::vector<std::uint8_t> jpegBytesAsBitmap(const std::uint8_t* data, std::size_t size, const std::string& name) {
    Source src;
    src.name = name;
    src.data = data;
    src.size = size;
    src.inMemory = true;
    std::vector<std::uint8_t> bytes;
    MemoryOutput out{bytes};
    convert(src, out, false);
    return bytes;
}

}  // namespace varnel
