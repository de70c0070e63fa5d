#pragma once
// The composer's "Create", written once for any bitmap type that offers the
// operations it uses: width/height/empty, setWidth/setHeight/setSize (added
// pixels take the canvas brush colour), setPixelFormat, scanLine/rowStride/
// bytesPerPixel, assign, and a canvas with setBrushColor, setBrushPattern,
// hasBrushPattern, fillRect and copyRect; plus the border effects blendEdges,
// edgeGradient, mirrorBlend and flipHorizontal for that type (found by argument-
// dependent lookup). The program's Bitmap uses it (composer/composition.h), and
// so does the command-line tool's toolkit-free 24-bit bitmap.
// Free of the toolkit: nothing here may include Qt.

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <limits>
#include <string>
#include <utility>
#include <vector>

#include "composer/background_modes.h"
#include "core/error.h"
#include "graphics/pixels/color.h"

namespace varnel {

// The picture put on the background: the main window's current picture (the
// option "Picture from Explorer"), one loaded in the dialog, or none.
enum class PictureChoice { MainWindowPicture = 0, LoadNew = 1, None = 2 };

template <class B>
struct BasicComposeInputs {
    PictureChoice choice = PictureChoice::MainWindowPicture;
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
    B tile;                    // empty when no tile image was chosen
    bool havePicture = false;  // a picture was accepted in this run
    B picture;                 // the picture working file's content (when havePicture)
};

template <class B>
struct BasicComposeResult {
    B background;                       // the result
    bool save = false;                  // whether the command writes the result file
    std::vector<std::string> messages;  // plain message boxes to show, in order
};

// The limits "Create" puts on the sizes the composer's boxes read before it
// paints. varnel-fx compose takes its options through the same functions.

// The background height box's upper limit, which applies whenever the program
// sets the box.
inline constexpr int kBackgroundHeightBoxMax = 512;

struct BackgroundSize {
    int width = 0;
    int height = 0;
};

// A width above 1400 becomes 1400. A height above 1400 becomes 800, which the
// height box's own limit turns into 512. Any other size is painted as it
// reads: a height up to 1400 typed into the box stays above 512 until the box
// loses the focus.
constexpr BackgroundSize limitBackgroundSize(BackgroundSize size) {
    if (size.width > 1400) size.width = 1400;
    if (size.height > 1400) size.height = std::min(800, kBackgroundHeightBoxMax);
    return size;
}

// Gradients never begin beyond the background: an offset above the
// background's width is set back to 0.
constexpr bool gradientOffsetBeyond(int offset, int backgroundWidth) { return backgroundWidth < offset; }

// The plain messages "Create" may show.
namespace composeMsg {
inline constexpr const char* openBmpFirst = VARNEL_TRANSLATE_NOOP("varnel::msg", "Open BMP first");
inline constexpr const char* backgroundTooSmall =
    VARNEL_TRANSLATE_NOOP("varnel::msg", "The background must be bigger then the image to perform this operation");
}  // namespace composeMsg

// A composition refused before anything is painted: the settings cannot give a
// picture. The dialog leaves its result file and preview as they were.
class ComposeRefused : public Error {
public:
    using Error::Error;
};

namespace compose_detail {

// Placement coordinates are kept within half the int range so that a rectangle's
// width and height always fit an int, however large the typed stretch size is.
constexpr long long kCoordLimit = std::numeric_limits<int>::max() / 2;

inline int clampCoord(long long v) { return static_cast<int>(std::clamp(v, -kCoordLimit, kCoordLimit)); }

// 32-bit arithmetic as the number boxes do it: sums that leave the int range wrap.
inline int wrap32(long long v) { return static_cast<int>(static_cast<std::uint32_t>(v)); }

// Fills the columns [a, b) over the background's whole height with the canvas brush.
template <class B>
void fillColumns(B& background, int a, int b) {
    background.canvas().fillRect({a, 0, b, background.height()});
}

// Fills the background with the tile repeated from its top-left corner, row by
// row: the first tile-height rows are built once, the rest copied from them.
template <class B>
void fillWithTile(B& background, const B& tile) {
    auto& canvas = background.canvas();
    canvas.setBrushPattern(&tile);
    const int w = background.width(), h = background.height();
    if (w <= 0 || h <= 0) return;
    // The canvas paints the first tile-high band; the band then repeats downwards.
    const int band = std::min(h, tile.height());
    canvas.fillRect({0, 0, w, band});
    const std::size_t rowBytes = static_cast<std::size_t>(background.rowStride());
    for (int y = band; y < h; ++y) std::memcpy(background.scanLine(y), background.scanLine(y % band), rowBytes);
}

}  // namespace compose_detail

// 256 vertical bands from `start` to `end` over [left, left + width), rows top to the bitmap's height.
template <class B>
void paintGradientOn(Color start, Color end, int left, int width, int top, int height, B& bitmap) {
    const int r0 = colorRed(start), g0 = colorGreen(start), b0 = colorBlue(start);
    const long long dr = colorRed(end) - r0, dg = colorGreen(end) - g0, db = colorBlue(end) - b0;

    bitmap.setHeight(height);
    auto& canvas = bitmap.canvas();
    const int bw = bitmap.width(), bh = bitmap.height();
    const long long step = (static_cast<long long>(width) * 100 + 255) / 256;

    // With a plain brush every painted row is the same: paint the first one band by
    // band, then copy its painted span to the rows below.
    const bool plain = !canvas.hasBrushPattern();
    const int y0 = std::max(0, top);
    const int paintBottom = plain ? std::min(bh, y0 + 1) : bh;
    int spanLeft = bw, spanRight = 0;

    for (int i = 0; i < 256; ++i) {
        const long long bandLeft = left + (i * step) / 100;
        const long long bandRight = left + ((i + 1) * step) / 100;
        const int red = static_cast<int>((r0 + (i * dr) / 255) & 0xFF);
        const int green = static_cast<int>((g0 + (i * dg) / 255) & 0xFF);
        const int blue = static_cast<int>((b0 + (i * db) / 255) & 0xFF);
        canvas.setBrushColor(rgbColor(red, green, blue));
        const int x0 = static_cast<int>(std::clamp<long long>(bandLeft, 0, bw));
        const int x1 = static_cast<int>(std::clamp<long long>(bandRight, 0, bw));
        if (x0 >= x1) continue;
        canvas.fillRect({x0, top, x1, paintBottom});
        spanLeft = std::min(spanLeft, x0);
        spanRight = std::max(spanRight, x1);
    }

    if (!plain || spanLeft >= spanRight || y0 + 1 >= bh) return;
    const int bytesPerPixel = bitmap.bytesPerPixel();
    const std::size_t offset = static_cast<std::size_t>(spanLeft) * bytesPerPixel;
    const std::size_t count = static_cast<std::size_t>(spanRight - spanLeft) * bytesPerPixel;
    const std::uint8_t* first = bitmap.scanLine(y0) + offset;
    for (int y = y0 + 1; y < bh; ++y) std::memcpy(bitmap.scanLine(y) + offset, first, count);
}

// Raises varnel::Error for the errors of the bitmap operations and effects, and
// ComposeRefused for the cases that cannot give a picture: a background width or height below 1
// (mode 6 takes its width from the picture instead), modes 4 and 6 when no
// picture has been accepted, and SoftMirror on a background narrower than the
// picture. Nothing is to be saved after an error.
template <class B>
BasicComposeResult<B> composeBackgroundOn(BasicComposeInputs<B> in) {
    using namespace compose_detail;
    BasicComposeResult<B> result;
    const bool drawPicture = in.choice != PictureChoice::None;
    const int W = in.width, H = in.height, O = in.gradientOffset;

    // The picture bitmap stays empty unless a picture was accepted in this run.
    B picture;
    if (in.havePicture) picture = std::move(in.picture);
    const int picW = picture.width(), picH = picture.height();
    const Rect pictureRect{0, 0, picW, picH};

    // The placement rectangle.
    const long long left = in.offsetH, top = in.offsetV;
    const long long placeW = in.stretch ? in.stretchWidth : picW;
    const long long placeH = in.stretch ? in.stretchHeight : picH;
    Rect placement{clampCoord(left), clampCoord(top), clampCoord(left + placeW), clampCoord(top + placeH)};

    // The background, W x H, white.
    // (Mirror takes its width from the picture, so a width box of 0 does for it.)
    const bool mirror = in.mode == BackgroundMode::FlipHorizontal;
    if (H < 1 || W < (mirror ? 0 : 1))
        throw ComposeRefused(Message{
            VARNEL_TRANSLATE_NOOP("varnel::msg",
                                  "The background size %1 x %2 is not possible: width and height must be at least 1"),
            {std::to_string(W), std::to_string(H)}});
    B background(W, H);
    auto& canvas = background.canvas();
    canvas.setBrushPattern(nullptr);
    canvas.setBrushColor(in.color1);

    B work;
    const bool drawAndSave = drawPicture;  // the picture drawn, then saved

    switch (in.mode) {
    case BackgroundMode::NoGradient:
        fillColumns(background, 0, W);
        result.save = true;
        break;

    case BackgroundMode::OneWayGradient:
        if (O > 0) fillColumns(background, 0, O);
        paintGradientOn(in.color1, in.color2, O, wrap32(static_cast<long long>(W) - O), 0, background.height(),
                        background);
        result.save = true;
        break;

    case BackgroundMode::TwoWayGradient: {
        if (O > 0) fillColumns(background, 0, O);
        const int half = wrap32(static_cast<long long>(W / 2) - O / 2);
        paintGradientOn(in.color1, in.color2, O, half, 0, background.height(), background);
        paintGradientOn(in.color2, in.color1, wrap32(static_cast<long long>(O) + half), half, 0, background.height(),
                        background);
        result.save = true;
        break;
    }

    case BackgroundMode::Tiled:
        if (in.tile.empty()) {
            result.messages.emplace_back(composeMsg::openBmpFirst);
            break;
        }
        fillWithTile(background, in.tile);
        result.save = true;
        break;

    case BackgroundMode::EdgeGradient: {
        if (!drawPicture) return result;  // nothing painted, nothing saved
        const long long stripWidth = static_cast<long long>(W) - picW;
        if (stripWidth < 2) {
            result.messages.emplace_back(composeMsg::backgroundTooSmall);
            break;
        }
        if (picture.empty())
            throw ComposeRefused(Message{VARNEL_TRANSLATE_NOOP(
                "varnel::msg", "\"Merge Borders (Grad)\" needs a picture: load a picture first"), {}});
        if (O > 0) fillColumns(background, 0, O);
        picture.setPixelFormat(PixelFormat::Bit24);
        work.setPixelFormat(PixelFormat::Bit24);
        work.setSize(static_cast<int>(stripWidth), picH);
        edgeGradient(picture, work, static_cast<int>(stripWidth));
        canvas.copyRect({picW, 0, picW + work.width(), picH}, work, {0, 0, work.width(), work.height()});
        result.save = true;
        break;
    }

    case BackgroundMode::BlendEdges:
        picture.setPixelFormat(PixelFormat::Bit24);
        blendEdges(picture, in.mergeDivisor);
        result.save = true;
        break;

    case BackgroundMode::FlipHorizontal:
        if (picture.empty())
            throw ComposeRefused(
                Message{VARNEL_TRANSLATE_NOOP("varnel::msg", "\"Mirror\" needs a picture: load a picture first"), {}});
        picture.setPixelFormat(PixelFormat::Bit24);
        work.setPixelFormat(PixelFormat::Bit24);
        work.assign(picture);
        // The added area takes the brush colour (colour 1); the height stays H.
        background.setWidth(2 * picW);
        placement = pictureRect;
        flipHorizontal(work);
        canvas.copyRect({picW, 0, 2 * picW, picH}, work, {0, 0, picW, picH});
        result.save = true;
        break;

    case BackgroundMode::MirrorBlend:
        fillColumns(background, 0, O);
        if (!drawPicture) {
            // Without a picture to draw the mirror blend shows nowhere: the painted
            // background is the result, as in the other modes.
            result.save = true;
            break;
        }
        if (W < picW)
            throw ComposeRefused(Message{VARNEL_TRANSLATE_NOOP(
                "varnel::msg", "The background must be at least as wide as the image to perform this operation"), {}});
        picture.setPixelFormat(PixelFormat::Bit24);
        work.setPixelFormat(PixelFormat::Bit24);
        work.setSize(W - picW, picH);
        mirrorBlend(picture, work);
        picture.assign(work);
        break;
    }

    if (drawAndSave) {
        canvas.copyRect(placement, picture, pictureRect);
        result.save = true;
    }
    result.background = std::move(background);
    return result;
}

}  // namespace varnel
