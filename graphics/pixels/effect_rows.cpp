#include "graphics/pixels/effect_rows.h"

#include <algorithm>
#include <cstdint>
#include <vector>

#include "core/error.h"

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

// The quotients n / den of the numerators n0, n0 + step, n0 + 2 step, ... with
// a quotient and remainder carried from one to the next instead of a division
// for each; den > 0. Exact: the same values as dividing each numerator.
class SteppedQuotient {
public:
    SteppedQuotient(long long n0, long long step, long long den) : den_(den) {
        floorDivide(n0, q_, r_);
        floorDivide(step, dq_, dr_);
    }
    // Rounded down.
    long long floor() const { return q_; }
    // Rounded to the nearest integer, ties to even.
    long long halfEven() const { return q_ + ((2 * r_ > den_ || (2 * r_ == den_ && (q_ & 1))) ? 1 : 0); }
    void next() {
        q_ += dq_;
        r_ += dr_;
        if (r_ >= den_) {
            r_ -= den_;
            ++q_;
        }
    }

private:
    void floorDivide(long long n, long long& q, long long& r) const {
        q = n / den_;
        r = n % den_;
        if (r < 0) {
            --q;
            r += den_;
        }
    }
    long long den_, q_ = 0, r_ = 0, dq_ = 0, dr_ = 0;  // 0 <= r_, dr_ < den_
};

}  // namespace

// ---- blendEdges -------------------------------------------------------------

void blendEdges(RowsView picture, int divisor) {
    if (divisor == 0) throw Error(msg::divisionByZero);
    const int w = picture.width;
    const int d = w / divisor;
    if (d < 2) return;
    for (int y = 0; y < picture.height; ++y) {
        std::uint8_t* row = picture.row(y);
        for (int c = 0; c < 3; ++c) {
            auto px = [row, c](int x) -> std::uint8_t& { return row[3 * static_cast<std::ptrdiff_t>(x) + c]; };
            // Right strip: from the last pixel toward pixel W - D, which is
            // written last; both ends are read before either changes.
            {
                const long long edge = px(w - 1), diff = static_cast<long long>(px(w - d)) - edge;
                SteppedQuotient v(edge * d + diff, diff, d);
                for (int i = 1; i <= d - 1; ++i, v.next()) px(w - 1 - i) = static_cast<std::uint8_t>(v.halfEven());
            }
            // Left strip, from its inner end down: the first step rewrites pixel
            // D - 1 and the later ones lead toward that new value. Pixel 0 is
            // written last.
            {
                const long long edge = px(0);
                px(d - 1) = static_cast<std::uint8_t>(roundHalfEven(edge * d + (px(d - 1) - edge) * (d - 1), d));
                const long long diff = static_cast<long long>(px(d - 1)) - edge;
                SteppedQuotient v(edge * d + diff * (d - 2), -diff, d);
                for (int i = d - 2; i >= 0; --i, v.next()) px(i) = static_cast<std::uint8_t>(v.halfEven());
            }
        }
    }
}

// ---- edgeGradient -----------------------------------------------------------

void edgeGradient(ConstRowsView source, RowsView strip) {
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
            // last * (w - i) / w + first * i / w for i = 1 ... w - 1.
            SteppedQuotient fromLast(last * (w - 1), -last, w), fromFirst(first, first, w);
            for (long long i = 1; i < w; ++i, fromLast.next(), fromFirst.next())
                t[3 * static_cast<std::ptrdiff_t>(column[static_cast<std::size_t>(i)]) + c] =
                    static_cast<std::uint8_t>(fromLast.floor() + fromFirst.floor());
            t[c] = static_cast<std::uint8_t>(last);
            for (const Run& run : runs) {
                const int a = run.from - 1, b = run.to;
                const long long va = t[3 * static_cast<std::ptrdiff_t>(a) + c];
                const long long vb = b < sw ? t[3 * static_cast<std::ptrdiff_t>(b) + c] : first;
                // (va (b - x) + vb (x - a)) / (b - a) for x = from ... to - 1.
                SteppedQuotient v(va * (b - run.from) + vb * (run.from - a), vb - va, b - a);
                for (int x = run.from; x < run.to; ++x, v.next())
                    t[3 * static_cast<std::ptrdiff_t>(x) + c] = static_cast<std::uint8_t>(v.halfEven());
            }
        }
    }
}

// ---- mirrorBlend ------------------------------------------------------------

void mirrorBlend(ConstRowsView source, RowsView target) {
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

// ---- flipHorizontal ---------------------------------------------------------

void flipHorizontal(ConstRowsView source, RowsView target) {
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
