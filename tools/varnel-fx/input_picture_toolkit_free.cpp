// varnel-fx's pictures: plain 24-bit bitmap files used in place through a
// read-only mapping; any other layout is left to the Qt program.
#include "tools/varnel-fx/input_picture.h"

#include "core/error.h"
#include "graphics/pixels/bmp24_file.h"
#include "files/file_io.h"
#include "graphics/pixels/pixel_budget.h"
#include "tools/varnel-fx/commands.h"

namespace varnel::fx {

struct InputPicture::Data {
    MappedBmp24 file;
};

InputPicture::InputPicture(const std::string& name)
    : d_(isStandardStream(name) ? new Data{MappedBmp24(InputBytes::standardInput(kLargestPictureFile))}
                                : new Data{MappedBmp24(name)}) {
    const MappedBmp24& file = d_->file;
    switch (file.status()) {
    case MappedBmp24::Status::Ok: rows_ = file.rows(); return;
    case MappedBmp24::Status::CannotOpen:
        throw Error(msg::cannotOpenFile(name), isStandardStream(name) ? std::string() : lastReadFailureReason());
    case MappedBmp24::Status::TooLarge: throw Error(notEnoughMemoryFor(file.rows().width, file.rows().height));
    case MappedBmp24::Status::OtherLayout: throw NeedsQtProgram{};
    }
}

InputPicture::~InputPicture() = default;

}  // namespace varnel::fx
