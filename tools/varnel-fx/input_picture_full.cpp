// varnel-fx-qt's pictures: every bitmap layout, read by the program's reader.
#include "tools/varnel-fx/input_picture.h"

#include <QString>

#include <utility>

#include "core/error.h"
#include "graphics/bitmap.h"
#include "graphics/bmp_io.h"
#include "graphics/pixels/file_io.h"
#include "tools/varnel-fx/commands.h"

namespace varnel::fx {

// Fills a Bitmap from a named file or from standard input's bytes, keeping its own pixel format;
// the InputPicture constructor then converts its copy to 24 bits and exposes the rows.
void loadBitmap(const std::string& name, Bitmap& into) {
    if (!isStandardStream(name)) {
        into.loadFromFile(QString::fromStdString(name));  // arguments are UTF-8
        return;
    }
    const std::vector<std::uint8_t>* bytes = standardInputBytes();
    if (!bytes) throw Error(msg::cannotOpenFile(name));
    into.setImage(bmp::readBytes(bytes->data(), bytes->size()).image);
}

struct InputPicture::Data {
    Bitmap bitmap;
};

InputPicture::InputPicture(const std::string& name) : d_(new Data) {
    loadBitmap(name, d_->bitmap);
    d_->bitmap.setPixelFormat(PixelFormat::Bit24);
    // Taken only after the conversion, so that the view describes the 24-bit pixels d_ keeps.
    rows_ = std::as_const(d_->bitmap).rows();
}

// Defaulted here because unique_ptr can delete Data only where that type is complete.
InputPicture::~InputPicture() = default;

}  // namespace varnel::fx
