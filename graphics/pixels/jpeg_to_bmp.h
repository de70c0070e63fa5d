#pragma once
// JPEG pictures to Windows bitmap files, and the extension rule that decides
// whether a chosen picture is used as it is. Paths are UTF-8, as the file layer
// (files/file_io.h) takes them on every system.
//
// Errors are raised as varnel::Error with the texts the user sees:
//   "Cannot open file %s"   the JPEG file cannot be opened (missing, a folder ...;
//                           the system's reason the detail)
//   "JPEG error #%d"        the decoder refused the data; %d is the decoder's own
//                           message number (a file that does not start with the
//                           JPEG start-of-image marker gives JERR_NO_SOI's number),
//                           the decoder's message the error's detail
//   "Too many scans in the JPEG picture (more than 100)", "Too many damaged
//   parts in the JPEG picture (more than 100000)"
//                           the decoder's limits (jpeg_decoder.h)
//   "Cannot create file %s" the bitmap file cannot be written; %s is the target
//                           path as passed in (the system's reason the detail)
//   "Not enough memory for a bitmap of W x H pixels"
//                           the picture is beyond the pixel budget
//                           (graphics/pixels/pixel_budget.h); refused before
//                           anything is decoded or written

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "files/file_io.h"

namespace varnel {

// The extension of a picture path: the text from the last "." that comes after
// the last "\", ":" or "/", the dot included; empty when there is no such dot.
//   "C:\Pics\tile.bmp" -> ".bmp"    "C:\My.Pics\tile" -> ""    "a.tar.JPG" -> ".JPG"
std::string_view pathExtension(std::string_view path);

// True when the extension is exactly ".bmp", with that case.
bool isBitmapFileName(std::string_view path);

// Decodes the JPEG file at full size with the decoder's default decompression
// settings and writes it as a Windows bitmap file at bmpPath, replacing any
// earlier file of that name.
//
// - A colour picture gives a 24-bit bitmap, pixels exactly as the decoder's
//   defaults produce them.
// - A greyscale picture gives an 8-bit bitmap whose palette holds at most 236
//   grey levels chosen by the decoder's own quantizer (with its default
//   dithering). With reduceTo256Colors every picture is reduced that way to at
//   most 236 colours.
// - CMYK and YCCK pictures are converted to RGB. Pictures carrying an Adobe
//   marker (as Photoshop writes them) store inverted ink values and are read
//   that way; others are read as plain ink values.
// - A damaged file the decoder can still finish (a truncated file, stray bytes)
//   converts without complaint, the missing part padded as the decoder does.
//
// The bitmap file is written as file_io.h describes: on any error an existing
// file at bmpPath is left as it was. A decoder error is reported in preference
// to a write error, as if the picture had been decoded completely before saving.
void convertJpegFile(const std::string& jpegPath, const std::string& bmpPath, bool reduceTo256Colors = false);
// The same into an output already prepared (standard output among others).
void convertJpegFile(const std::string& jpegPath, OutputFile& out, bool reduceTo256Colors = false);
// The same for a picture whose bytes are in memory (read from standard input);
// `name` stands for it in messages.
void convertJpegBytes(const std::uint8_t* data, std::size_t size, const std::string& name, OutputFile& out,
                      bool reduceTo256Colors = false);

// The same conversion into memory, without any file: the bitmap file's bytes
// (a zero-byte result never occurs; errors as above, without the write errors).
std::vector<std::uint8_t> jpegFileAsBitmap(const std::string& jpegPath);
std::vector<std::uint8_t> jpegBytesAsBitmap(const std::uint8_t* data, std::size_t size, const std::string& name);

// Large colour pictures (a megapixel and more, one scan) convert faster when
// two decoders share the work on two processors; the result is the same.
// By default this happens when a processor is idle; tests and measurements
// may ask for it always or never. Applies to conversions started afterwards.
enum class SplitDecoding { WhenIdle, Always, Never };
void setSplitDecoding(SplitDecoding mode);

}  // namespace varnel
