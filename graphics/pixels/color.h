#pragma once
// Colours, rectangles and pixel formats: the plain values the bitmaps and the
// drawing code share, free of the toolkit.

#include <cstdint>

namespace varnel {

// A colour: red in bits 0-7, green in bits 8-15, blue in bits 16-23.
using Color = std::uint32_t;

constexpr Color rgbColor(int r, int g, int b) {
    return static_cast<Color>((r & 0xFF) | ((g & 0xFF) << 8) | ((b & 0xFF) << 16));
}
constexpr int colorRed(Color c) { return static_cast<int>(c & 0xFF); }
constexpr int colorGreen(Color c) { return static_cast<int>((c >> 8) & 0xFF); }
constexpr int colorBlue(Color c) { return static_cast<int>((c >> 16) & 0xFF); }

namespace colors {
constexpr Color white = 0xFFFFFF;
constexpr Color black = 0x000000;
constexpr Color red = 0x0000FF;
constexpr Color yellow = 0x00FFFF;
constexpr Color navy = 0x800000;
constexpr Color gray = 0x808080;
constexpr Color silver = 0xC0C0C0;
}  // namespace colors

// left, top inclusive; right, bottom exclusive.
struct Rect {
    int left = 0, top = 0, right = 0, bottom = 0;
    int width() const { return right - left; }
    int height() const { return bottom - top; }
    bool operator==(const Rect&) const = default;
};

enum class PixelFormat {
    Device,  // the display's format (32 bits per pixel here); the format of a new bitmap
    Bit8,    // 8 bits per pixel with a palette
    Bit24,   // blue, green, red
    Bit32,   // blue, green, red, unused
};

}  // namespace varnel
