#pragma once
// The composer's background modes, listed once: every layer that names a mode
// reads this table. The dialog finds the mode of its checked radio button by
// the button's object name, varnel-fx compose takes a mode by its number or
// its caption (--mode), and varnel-fx's help and manual page list the rows.
// A new mode is a row here, its radio button in the dialog's form and its
// painting in composeBackgroundOn (compose_core.h), whose switch the compiler
// holds to every mode.
// Free of the toolkit: nothing here may include Qt.

#include <array>
#include <cctype>
#include <cstddef>
#include <string>
#include <string_view>

namespace varnel {

// Numbered as the command line numbers them (--mode 0 to 7).
enum class BackgroundMode {
    NoGradient = 0,
    OneWayGradient = 1,
    TwoWayGradient = 2,
    Tiled = 3,
    EdgeGradient = 4,
    BlendEdges = 5,
    FlipHorizontal = 6,
    MirrorBlend = 7,
};

struct BackgroundModeRow {
    BackgroundMode mode;
    // What the user reads: the radio button's text, and the name --mode takes
    // (its letters and digits, in any case).
    const char* caption;
    // The dialog's radio button of this mode.
    const char* objectName;
};

// In the order of the numbers.
inline constexpr std::array<BackgroundModeRow, 8> kBackgroundModes{{
    {BackgroundMode::NoGradient, "No gradient", "modeNoGradient"},
    {BackgroundMode::OneWayGradient, "One way gradient", "modeOneWayGradient"},
    {BackgroundMode::TwoWayGradient, "Two way gradient", "modeTwoWayGradient"},
    {BackgroundMode::Tiled, "Tiled Background", "modeTiled"},
    {BackgroundMode::EdgeGradient, "Merge Borders (Grad)", "modeEdgeGradient"},
    {BackgroundMode::BlendEdges, "Merge Borders", "modeBlendEdges"},
    {BackgroundMode::FlipHorizontal, "Mirror", "modeFlipHorizontal"},
    {BackgroundMode::MirrorBlend, "SoftMirror", "modeMirrorBlend"},
}};

// A mode's number is its row's place.
constexpr bool backgroundModesNumbered() {
    for (std::size_t i = 0; i < kBackgroundModes.size(); ++i)
        if (static_cast<std::size_t>(kBackgroundModes[i].mode) != i) return false;
    return true;
}
static_assert(backgroundModesNumbered(), "kBackgroundModes lists the modes in the order of their numbers");

constexpr int modeNumber(BackgroundMode mode) { return static_cast<int>(mode); }

constexpr const BackgroundModeRow& backgroundModeRow(BackgroundMode mode) {
    return kBackgroundModes[static_cast<std::size_t>(mode)];
}

// The mode whose radio button has that object name; nullptr for none.
constexpr const BackgroundModeRow* backgroundModeOfObject(std::string_view objectName) {
    for (const BackgroundModeRow& row : kBackgroundModes)
        if (objectName == row.objectName) return &row;
    return nullptr;
}

namespace modes_detail {
inline std::string lettersAndDigits(std::string_view text) {
    std::string out;
    for (unsigned char c : text)
        if (std::isalnum(c)) out.push_back(static_cast<char>(std::tolower(c)));
    return out;
}
}  // namespace modes_detail

// The mode whose caption matches, letters compared without regard to case
// and anything but letters and digits left out ("two-way GRADIENT" finds
// "Two way gradient"); nullptr for none and for text without letters or digits.
inline const BackgroundModeRow* backgroundModeNamed(std::string_view name) {
    const std::string key = modes_detail::lettersAndDigits(name);
    if (key.empty()) return nullptr;
    for (const BackgroundModeRow& row : kBackgroundModes)
        if (key == modes_detail::lettersAndDigits(row.caption)) return &row;
    return nullptr;
}

}  // namespace varnel
