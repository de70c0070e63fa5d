#pragma once
// A plain view of a picture's rows: the address of row 0 and the distance from
// one row to the next in bytes (negative for pictures stored bottom-up).
// The pixel effects work on these views, never on per-pixel toolkit calls.

#include <cstddef>
#include <cstdint>

namespace varnel {

struct RowsView {
    std::uint8_t* row0 = nullptr;
    std::ptrdiff_t stride = 0;
    int width = 0;   // pixels
    int height = 0;  // rows

    std::uint8_t* row(int y) const { return row0 + static_cast<std::ptrdiff_t>(y) * stride; }
};

struct ConstRowsView {
    const std::uint8_t* row0 = nullptr;
    std::ptrdiff_t stride = 0;
    int width = 0;
    int height = 0;

    ConstRowsView() = default;
    ConstRowsView(const std::uint8_t* r0, std::ptrdiff_t s, int w, int h) : row0(r0), stride(s), width(w), height(h) {}
    ConstRowsView(const RowsView& v) : row0(v.row0), stride(v.stride), width(v.width), height(v.height) {}  // NOLINT
    const std::uint8_t* row(int y) const { return row0 + static_cast<std::ptrdiff_t>(y) * stride; }
};

}  // namespace varnel
