#pragma once
// Reading a command's picture: the one thing the two programs do differently.
// varnel-fx uses a plain 24-bit bitmap file in place and leaves any other
// layout to the Qt program (NeedsQtProgram); varnel-fx-qt reads every
// layout with the program's own reader and converts the picture to 24 bits.
// "-" reads standard input.

#include <memory>
#include <string>

#include "graphics/rows.h"

namespace varnel {
class Bitmap;
}

namespace varnel::fx {

class InputPicture {
public:
    // Raises "Cannot open file %s", "Bitmap image is not valid" or "Not
    // enough memory for a bitmap of W x H pixels" as the program's reader does.
    explicit InputPicture(const std::string& name);
    ~InputPicture();
    InputPicture(const InputPicture&) = delete;
    InputPicture& operator=(const InputPicture&) = delete;

    // The picture's 24-bit rows (none for an empty bitmap: a zero-byte file).
    const ConstRowsView& rows() const { return rows_; }
    int width() const { return rows_.width; }
    int height() const { return rows_.height; }
    bool empty() const { return rows_.width == 0 || rows_.height == 0; }

    struct Data;

private:
    std::unique_ptr<Data> d_;
    ConstRowsView rows_;
};

#if VARNEL_FX_QT_PROGRAM
// The picture as the program loads it, in its own pixel format.
void loadBitmap(const std::string& name, Bitmap& into);
#endif

}  // namespace varnel::fx
