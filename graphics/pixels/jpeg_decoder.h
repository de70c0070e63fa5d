#pragma once
// One libjpeg decompressor with its errors turned into exceptions: a decoder
// error raises varnel::Error("JPEG error #N"), N being the decoder's own
// message number, with the decoder's message as its detail ("Not a JPEG file:
// starts with 0x42 0x4d"). Shared by the conversion to bitmap files and the
// previews, so that every way of reading a picture keeps the same limits:
//   - at most kScanLimit scans: a picture with more is refused with
//     tooManyScans() as soon as the first scan beyond the limit begins;
//   - at most kWarningLimit warnings of damaged data stepped over
//     (tooManyWarnings() beyond);
//   - the memory the largest picture within the pixel budget needs; a picture
//     that needs more is refused with "Not enough memory for a bitmap of W x H
//     pixels".

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>

// jpeglib.h needs FILE and size_t declared first.
#include <jpeglib.h>

#include "core/error.h"

namespace varnel::jpeg {

inline constexpr int kScanLimit = 100;
inline constexpr long kWarningLimit = 100000;

inline Message tooManyScans() {
    return {VARNEL_TRANSLATE_NOOP("varnel::msg", "Too many scans in the JPEG picture (more than %1)"),
            {std::to_string(kScanLimit)}};
}
inline Message tooManyWarnings() {
    return {VARNEL_TRANSLATE_NOOP("varnel::msg", "Too many damaged parts in the JPEG picture (more than %1)"),
            {std::to_string(kWarningLimit)}};
}

struct FileCloser {
    void operator()(std::FILE* f) const { std::fclose(f); }
};
using FilePtr = std::unique_ptr<std::FILE, FileCloser>;

// Opens a file for reading; "Cannot open file %s" when it cannot be opened or
// is not a regular file (a folder, a pipe, a device).
FilePtr openInput(const std::string& path);

struct Session;  // the decompressor and its error manager
struct SessionDeleter {
    void operator()(Session* s) const;
};

// Owns a decompressor; creates it and reads the header of `file`.
class Decoder {
public:
    explicit Decoder(std::FILE* file);
    // The picture's bytes in memory, which must outlive the decoder.
    Decoder(const std::uint8_t* data, std::size_t size);

    jpeg_decompress_struct& info();
    void start();
    void readRows(JSAMPROW* rows, JDIMENSION count);
    void skipRows(JDIMENSION count);
    bool hasMultipleScans();
    void finish();

private:
    std::unique_ptr<Session, SessionDeleter> s_;
};

inline bool isInk(J_COLOR_SPACE cs) { return cs == JCS_CMYK || cs == JCS_YCCK; }

// Ink values (as decoded) to red, green, blue. Pictures with an Adobe marker
// store 255 for no ink; others store 0 for no ink.
struct InkConverter {
    bool inverted;
    static int mul(int a, int b) { return (a * b + 127) / 255; }
    void toRgb(const JSAMPLE* cmyk, int& r, int& g, int& b) const {
        int c = cmyk[0], m = cmyk[1], y = cmyk[2], k = cmyk[3];
        if (!inverted) c = 255 - c, m = 255 - m, y = 255 - y, k = 255 - k;
        r = mul(c, k), g = mul(m, k), b = mul(y, k);
    }
    // A row of `width` ink pixels (four values each) to three bytes a pixel:
    // red, green, blue, or blue, green, red (a bitmap file's order) when
    // `blueFirst`.
    void rowToRgb(const JSAMPLE* cmyk, std::uint8_t* out, std::size_t width, bool blueFirst) const {
        for (std::size_t x = 0; x < width; ++x, cmyk += 4, out += 3) {
            int r, g, b;
            toRgb(cmyk, r, g, b);
            out[blueFirst ? 2 : 0] = static_cast<std::uint8_t>(r);
            out[1] = static_cast<std::uint8_t>(g);
            out[blueFirst ? 0 : 2] = static_cast<std::uint8_t>(b);
        }
    }
};

}  // namespace varnel::jpeg
