#pragma once
// Where the browsers show Varnel's picture, in pixels at 100 % scale: the one
// place that the Chromium theme's image, the Firefox stylesheet, the colour
// choice for icons and text, and the preview take their sizes from.
//
// Measured in Debian's firefox-esr 153.9.0esr and chromium 156.0.8078.149 on
// an X screen without a window manager (the browser draws its own frame), in
// a 1000x700 window of a fresh profile, with a picture whose pixels encode
// their own position (red: column, green: row, blue: a check of both): every
// screenshot row then tells which picture row the browser shows there, and the
// glyphs and labels were located in the same screenshots.
// tests/browsers/test_real_browsers.cpp checks these figures against the
// browsers on every run.
//
// Rows are counted from the top of the bar that the picture's top-left corner
// meets: Firefox's navigation bar, Chromium's toolbar. Negative rows lie above
// it, in the tab strip.

namespace varnel::browsers::geometry {

// A rectangle of the picture, in the bar's coordinates (the picture repeats
// both ways, so any column and row names a picture pixel).
struct Area {
    int left, top, width, height;
};

// The window's width in the measurements; the address fields grow and shrink
// with the window, the buttons left of them stay.
inline constexpr int kMeasuredWindowWidth = 1000;

namespace firefox {
// The tab strip above the navigation bar keeps the browser's own colours.
inline constexpr int kTabStripRows = 44;
// The navigation bar: the picture's rows 0-39 (repeating for a lower picture).
inline constexpr int kNavBarRows = 40;
// Back, forward and reload: 16-pixel glyphs, 36 pixels apart, from x 16.
inline constexpr Area kButtonGlyphs{16, 12, 88, 16};
inline constexpr int kButtonPitch = 36;
// The address field, which keeps an opaque background of its own.
inline constexpr Area kAddressField{184, 4, 632, 32};
}  // namespace firefox

namespace chromium {
// Chromium lines the toolbar image up with a point above the window: 16 rows
// of frame that a window without a system frame does not show, then the tab
// strip's 40 rows, then the toolbar.
inline constexpr int kHiddenFrameRows = 16;
inline constexpr int kTabStripRows = 40;
inline constexpr int kToolbarTopRow = kHiddenFrameRows + kTabStripRows;  // in the theme's image
// The active tab shows the toolbar image over its lower 34 rows, that is the
// picture's rows just above its top row (the picture repeats upwards).
inline constexpr int kActiveTabRows = 34;
inline constexpr Area kActiveTab{40, -kActiveTabRows, 232, kActiveTabRows};
// The toolbar: the picture's rows 0-45.
inline constexpr int kToolbarRows = 46;
// The bookmark bar, where shown, continues the toolbar image below it.
inline constexpr int kBookmarkBarRows = 34;
// Back, forward and reload glyphs; the tab's title; bookmark labels.
inline constexpr Area kButtonGlyphs{14, 15, 88, 16};
inline constexpr int kButtonPitch = 36;
inline constexpr Area kTabTitle{72, -27, 160, 14};
inline constexpr Area kBookmarkLabels{36, kToolbarRows + 10, 400, 14};
// The address field (the omnibox), opaque in the theme's colours.
inline constexpr Area kAddressField{122, 6, 792, 34};
// Rows from the toolbar's top that the theme's image covers at least: the
// toolbar and a bookmark bar, with room to spare.
inline constexpr int kCoveredRows = 160;
}  // namespace chromium

}  // namespace varnel::browsers::geometry
