#include "graphics/pixels/effect_rows.h"

#include <algorithm>
#include <cstdint>
#include <vector>

#include "platform/core/error.h"

namespace varnel {

namespace {

// num / den rounded to the nearest integer, ties to even; den > 0.
inline long long roundHalfEven(long long num, long long den) {
    long long q = num / den, r = num % den;
    if (r < 0) {  // floor division
        --q;
        r += den;
    }
    if (2 * r > den || (2 * r == den && (q & 1))) ++q;
    return q;
}

}  // namespace

// ---- BlendEdges -------------------------------------------------------------

void BlendEdges(RowsView picture, int divisor) {
    if (divisor == 0) throw Error(msg::divisionByZero);
    const int w = picture.width;
    const int d = w / divisor;
    if (d < 2) return;
    for (int y = 0; y < picture.height; ++y) {
        std::uint8_t* row = picture.row(y);
        for (int c = 0; c < 3; ++c) {
            auto px = [row, c](int x) -> std::uint8_t& { return row[3 * static_cast<std::ptrdiff_t>(x) + c]; };
            // Right strip: from the last pixel toward pixel W - D, which is written last.
            for (int i = 1; i <= d - 1; ++i) {
                const long long edge = px(w - 1), diff = static_cast<long long>(px(w - d)) - edge;
                px(w - 1 - i) = static_cast<std::uint8_t>(roundHalfEven(edge * d + diff * i, d));
            }
            // Left strip, from its inner end down: the first step rewrites pixel
            // D - 1 and the later ones lead toward that new value.
            for (int i = d - 1; i >= 0; --i) {
                const long long edge = px(0), diff = static_cast<long long>(px(d - 1)) - edge;
                px(i) = static_cast<std::uint8_t>(roundHalfEven(edge * d + diff * i, d));
            }
        }
    }
}

// ---- EdgeGradient -----------------------------------------------------------

void EdgeGradient(ConstRowsView source, RowsView strip) {
    const long long w = source.width;
    if (w == 0) throw Error(msg::divisionByZero);
    const int sw = strip.width;
    if (sw <= 0) return;
    const long long step = static_cast<long long>(sw) * 1000 / w;

    // Where each source position lands; the same for every row.
    std::vector<int> column(static_cast<std::size_t>(w), 0);
    std::vector<char> written(static_cast<std::size_t>(sw), 0);
    written[0] = 1;
    for (long long i = 1; i < w; ++i) {
        const long long x = i * step / 1000;
        column[static_cast<std::size_t>(i)] = static_cast<int>(x);
        written[static_cast<std::size_t>(x)] = 1;
    }
    // Runs of columns left unwritten: [from, to) between written columns from - 1
    // and to (to == sw: the run leads toward the row's first pixel, as the next
    // copy of the picture begins with it).
    struct Run {
        int from, to;
    };
    std::vector<Run> runs;
    for (int x = 1; x < sw; ++x) {
        if (written[static_cast<std::size_t>(x)]) continue;
        int end = x;
        while (end < sw && !written[static_cast<std::size_t>(end)]) ++end;
        runs.push_back({x, end});
        x = end;
    }

    const int rows = std::min(source.height, strip.height);
    for (int y = 0; y < rows; ++y) {
        const std::uint8_t* s = source.row(y);
        std::uint8_t* t = strip.row(y);
        for (int c = 0; c < 3; ++c) {
            const long long first = s[c], last = s[3 * (w - 1) + c];
            for (long long i = 1; i < w; ++i) {
                const long long v = last * (w - i) / w + first * i / w;
                t[3 * static_cast<std::ptrdiff_t>(column[static_cast<std::size_t>(i)]) + c] = static_cast<std::uint8_t>(v);
            }
            t[c] = static_cast<std::uint8_t>(last);
            for (const Run& run : runs) {
                const int a = run.from - 1, b = run.to;
                const long long va = t[3 * static_cast<std::ptrdiff_t>(a) + c];
                const long long vb = b < sw ? t[3 * static_cast<std::ptrdiff_t>(b) + c] : first;
                for (int x = run.from; x < run.to; ++x)
                    t[3 * static_cast<std::ptrdiff_t>(x) + c] =
                        static_cast<std::uint8_t>(roundHalfEven(va * (b - x) + vb * (x - a), b - a));
            }
        }
    }
}

// ---- MirrorBlend ------------------------------------------------------------

void MirrorBlend(ConstRowsView source, RowsView target) {
    const int w = std::min(source.width, target.width);
    const int rows = std::min(source.height, target.height);
    for (int y = 0; y < rows; ++y) {
        const std::uint8_t* s = source.row(y);
        std::uint8_t* t = target.row(y);
        for (int x = 0; x < w; ++x) {
            const std::uint8_t* a = s + 3 * static_cast<std::ptrdiff_t>(x);
            const std::uint8_t* b = s + 3 * static_cast<std::ptrdiff_t>(w - 1 - x);
            for (int c = 0; c < 3; ++c) {
                const int sum = a[c] + b[c];
                // Half of an odd sum goes to the even neighbour.
                t[3 * x + c] = static_cast<std::uint8_t>((sum >> 1) + ((sum & 1) & ((sum >> 1) & 1)));
            }
        }
    }
}

// ---- FlipHorizontal ---------------------------------------------------------

void FlipHorizontal(ConstRowsView source, RowsView target) {
    const int w = std::min(source.width, target.width);
    const int rows = std::min(source.height, target.height);
    for (int y = 0; y < rows; ++y) {
        const std::uint8_t* s = source.row(y);
        std::uint8_t* t = target.row(y);
        for (int x = 0; x < w; ++x) {
            const std::uint8_t* p = s + 3 * static_cast<std::ptrdiff_t>(w - 1 - x);
            t[3 * x] = p[0];
            t[3 * x + 1] = p[1];
            t[3 * x + 2] = p[2];
        }
    }
}

}  // namespace varnel
