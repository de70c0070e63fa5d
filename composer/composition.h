#pragma once
// The composer's "Create": paints the background in one of eight modes and draws
// the picture on it. No files and no widgets here: the dialog reads its controls
// into ComposeInputs, loads the picture working file, calls composeBackground,
// shows the messages in order and saves the result when `save` is set.
// The painting itself is composer/compose_core.h, shared with the command-line tool.

#include <QString>

#include <vector>

#include "composer/compose_core.h"
#include "core/error.h"
#include "graphics/bitmap.h"

namespace varnel {

using ComposeInputs = BasicComposeInputs<Bitmap>;

struct ComposeResult {
    Bitmap background;              // the result
    bool save = false;              // whether the command writes the result file
    std::vector<QString> messages;  // plain message boxes to show, in order
};

// Raises varnel::Error for the errors of the bitmap operations and effects, and
// ComposeRefused for the cases that cannot give a picture: a background width or height below 1
// (mode 6 takes its width from the picture instead), modes 4 and 6 when no
// picture has been accepted, and SoftMirror on a background narrower than the
// picture. Nothing is to be saved after an error.
ComposeResult composeBackground(ComposeInputs inputs);

// 256 vertical bands from `start` to `end` over [left, left + width), rows top to the bitmap's height.
void paintGradient(Color start, Color end, int left, int width, int top, int height, Bitmap& bitmap);

}  // namespace varnel
