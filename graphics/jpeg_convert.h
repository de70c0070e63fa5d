#pragma once
// JPEG pictures for the program's QString paths: the extension rule that
// decides whether a chosen picture is used as it is, the conversion of a JPEG
// file into a Windows bitmap file, and quick reduced-size previews for the
// picture open dialog.
//
// The rule and the conversion are the toolkit-free ones of
// graphics/pixels/jpeg_to_bmp.h, which describes what the conversion makes
// and lists the errors (varnel::Error, with the texts the user sees) it raises.

#include <QImage>
#include <QSize>
#include <QString>

#include "graphics/pixels/jpeg_to_bmp.h"

namespace varnel {

// pathExtension() of the path: "C:\Pics\tile.bmp" -> ".bmp", "C:\My.Pics\tile" -> "",
// "a.tar.JPG" -> ".JPG".
QString pictureExtension(const QString& path);

// isBitmapFileName() of the path: true when it is used as a bitmap as it is
// (its extension is exactly ".bmp", with that case). Any other path (".BMP",
// ".jpg", no extension ...) is to be converted through convertJpegToBitmapFile.
bool isBitmapPath(const QString& path);

// convertJpegFile() from jpegPath to bmpPath.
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
