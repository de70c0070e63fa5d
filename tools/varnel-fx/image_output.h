#pragma once
// The Qt program's PNG and JPEG outputs (commands.h, "outputs"): the
// toolkit's image writers, their bytes written through the file layer so that
// OUT is replaced as every other output is.

#include <string>

#include <QImage>

#include "graphics/rows.h"
#include "tools/varnel-fx/commands.h"

namespace varnel::fx {

// Writes the picture to `name` in that format (PNG or JPEG; JPEG at quality
// 90). A null image gives a zero-byte file. Raises "Cannot create file <name>"
// (with the writer's reason when the toolkit refuses the picture).
void writeImageFile(const std::string& name, const QImage& image, OutputFormat format);
// The same for 24-bit rows (blue, green, red).
void writeImageFile(const std::string& name, ConstRowsView rows, OutputFormat format);

// convert IN OUT with OUT a PNG or JPEG file: the picture convert would write
// as a bitmap (a ".bmp" as the program reads it, anything else decoded as
// Varnel decodes JPEG pictures), written in that format.
void convertToImageFile(const std::string& in, const std::string& out, OutputFormat format);

}  // namespace varnel::fx
