// varnel-fx-qt's pictures: every bitmap layout, read by the program's reader.
#include "tools/varnel-fx/input_picture.h"

#include <utility>

#include "core/error.h"
#include "graphics/bitmap.h"
#include "graphics/bmp_io.h"
#include "files/file_io.h"
#include "tools/varnel-fx/commands.h"

namespace varnel::fx {

void loadBitmap(const std::string& name, Bitmap& into) {
    if (!isStandardStream(name)) {
        // The name's bytes as the system gave them (whatever their encoding),
        // and the file's bytes mapped rather than read a row at a time.
        const InputBytes file(name);
        if (!file.ok()) throw Error(msg::cannotOpenFile(name), lastReadFailureReason());
        file.willReadAll();
        into.setImage(bmp::readBytes(file.data(), file.size()).image);
        return;
    }
    const std::vector<std::uint8_t>* bytes = standardInputPicture();
    if (!bytes) throw Error(msg::cannotOpenFile(name));
    into.setImage(bmp::readBytes(bytes->data(), bytes->size()).image);
}

struct InputPicture::Data {
    Bitmap bitmap;
};

InputPicture::InputPicture(const std::string& name) : d_(new Data) {
    loadBitmap(name, d_->bitmap);
    d_->bitmap.setPixelFormat(PixelFormat::Bit24);
    rows_ = std::as_const(d_->bitmap).rows();
}

InputPicture::~InputPicture() = default;

}  // namespace varnel::fx
