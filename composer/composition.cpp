/*
 * Instantiates the shared painting core for Bitmap and repacks its result for the Qt dialog.
 */
#include "composer/composition.h"

#include <utility>

#include "graphics/effects.h"

namespace varnel {

void paintGradient(Color start, Color end, int left, int width, int top, int height, Bitmap& bitmap) {
    paintGradientOn(start, end, left, width, top, height, bitmap);
}

ComposeResult composeBackground(ComposeInputs in) {
    BasicComposeResult<Bitmap> r = composeBackgroundOn(std::move(in));
    ComposeResult result;
    result.background = std::move(r.background);
    result.save = r.save;
    // The core reports in std::string, read here as UTF-8; the order is kept because the dialog
    // shows them in sequence.
    for (const std::string& m : r.messages) result.messages.push_back(QString::fromStdString(m));
    return result;
}

}  // namespace varnel
