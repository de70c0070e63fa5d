#pragma once
// The composer's "Create": paints the background in one of eight modes and draws
// the picture on it. No files and no widgets here: the dialog reads its controls
// into ComposeInputs, loads the picture working file, calls composeBackground,
// shows the messages in order and saves the result when `save` is set.

#include <QString>

#include <vector>

#include "graphics/bitmap.h"
#include "platform/core/error.h"

namespace varnel {

enum class PictureChoice { FromExplorer = 0, LoadNew = 1, None = 2 };

enum class BackgroundMode {
    NoGradient = 0,
    OneWayGradient = 1,
    TwoWayGradient = 2,
    Tiled = 3,
    MergeBordersGrad = 4,
    MergeBorders = 5,
    Mirror = 6,
    SoftMirror = 7,
};

struct ComposeInputs {
    PictureChoice choice = PictureChoice::FromExplorer;
    BackgroundMode mode = BackgroundMode::NoGradient;
    Color color1 = colors::white;
    Color color2 = colors::white;
    int width = 0;           // W, after the dialog's clamps
    int height = 0;          // H, after the dialog's clamps
    int gradientOffset = 0;  // O
    int mergeDivisor = 1;
    int offsetH = 0, offsetV = 0;
    bool stretch = false;
    int stretchWidth = 0, stretchHeight = 0;
    Bitmap tile;             // empty when no tile image was chosen
    bool havePicture = false;  // a picture was accepted in this run
    Bitmap picture;          // the picture working file's content (when havePicture)
};

struct ComposeResult {
    Bitmap background;              // the result
    bool save = false;              // whether the command writes the result file
    std::vector<QString> messages;  // plain message boxes to show, in order
};

// The plain messages "Create" may show.
namespace composeMsg {
inline constexpr const char* openBmpFirst = "Open BMP first";
inline constexpr const char* backgroundTooSmall = "The background must be bigger then the image to perform this operation";
}  // namespace composeMsg

// A composition refused before anything is painted: the settings cannot give a
// picture. The dialog leaves its result file and preview as they were.
class ComposeRefused : public Error {
public:
    using Error::Error;
};

// Raises varnel::Error for the errors of the bitmap operations and effects, and
// ComposeRefused for the cases that cannot give a picture: a background width or height below 1
// (mode 6 takes its width from the picture instead), modes 4 and 6 when no
// picture has been accepted, and SoftMirror on a background narrower than the
// picture. Nothing is to be saved after an error.
ComposeResult composeBackground(ComposeInputs inputs);

// 256 vertical bands from `start` to `end` over [left, left + width), rows top to the bitmap's height.
void PaintGradient(Color start, Color end, int left, int width, int top, int height, Bitmap& bitmap);

}  // namespace varnel
