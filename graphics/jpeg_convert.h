#pragma once
// JPEG pictures: the extension rule that decides whether a chosen picture is
// used as it is, the conversion of a JPEG file into a Windows bitmap file, and
// quick reduced-size previews for the picture open dialog.
//
// Decoding goes through libjpeg (graphics/pixels/jpeg_to_bmp.h holds the
// conversion itself, free of the toolkit, and the choice of split decoding).
// Errors are raised as varnel::Error with the
// texts the user sees:
//   "Cannot open file %s"   the JPEG file cannot be opened (missing, a folder ...)
//   "JPEG error #%d"        the decoder refused the data; %d is the decoder's own
//                           message number (a file that does not start with the
//                           JPEG start-of-image marker gives JERR_NO_SOI's number)
//   "Cannot create file %s" the bitmap file cannot be written; %s is the target
//                           path as passed in
//   "Not enough memory for a bitmap of W x H pixels"
//                           the picture is beyond the pixel budget
//                           (graphics/pixels/pixel_budget.h)

#include <QImage>
#include <QSize>
#include <QString>

#include "graphics/pixels/jpeg_to_bmp.h"

namespace varnel {

// The extension of a picture path: the text from the last "." that comes after
// the last "\", ":" or "/", the dot included; empty when there is no such dot.
//   "C:\Pics\tile.bmp" -> ".bmp"    "C:\My.Pics\tile" -> ""    "a.tar.JPG" -> ".JPG"
QString pictureExtension(const QString& path);

// True when the path is used as a bitmap as it is: its extension is exactly
// ".bmp", with that case. Any other path (".BMP", ".jpg", no extension ...) is
// to be converted through convertJpegToBitmapFile.
bool isBitmapPath(const QString& path);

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
// The bitmap is written to a temporary file beside bmpPath and renamed into
// place only when complete: on any error an existing file at bmpPath is left
// as it was. A decoder error is reported in preference to a write error, as if
// the picture had been decoded completely before saving.
void convertJpegToBitmapFile(const QString& jpegPath, const QString& bmpPath, bool reduceTo256Colors = false);

// Width and height of the JPEG picture at jpegPath, read from its header only;
// an invalid size when the file cannot be opened or is no JPEG picture.
QSize jpegSize(const QString& jpegPath);

// A preview of the JPEG picture that fits inside `box` with its aspect ratio
// kept (never larger than the picture itself). The decoder scales the picture
// down while decoding, so even very large photographs preview quickly.
// A null image when the file cannot be decoded, its picture is beyond the pixel
// budget, or the box is empty.
QImage loadJpegPreview(const QString& jpegPath, QSize box);

}  // namespace varnel
