#pragma once
// One step of a resampling sum, and the sum's byte, in scalar code.
//
// Each output byte is a float sum over a weight list, in the list's order:
//     sum = 0; for each entry: sum = sum + byte * weight
// where every step is one fused multiply-add: the product byte * weight is not
// rounded, and sum + product is rounded to float once. The order and the single
// rounding are what make the result the same on every machine; the vector code
// does the same steps, one sum per lane. Files that include this are built with
// -ffp-contract=off, so that the compiler neither fuses the double arithmetic
// below nor splits anything written here as one operation.

#include <bit>
#include <cfloat>
#include <cmath>
#include <cstdint>

namespace varnel::resampling {

// fusedMultiplyAdd needs double arithmetic carried out in double, not wider.
static_assert(FLT_EVAL_METHOD == 0,
              "the resampler's sums need float and double arithmetic evaluated in their own precision");

// a * b + c with a single rounding to float: the fused multiply-add of IEEE 754.
//
// Where the compiler has a fused multiply-add instruction at hand, std::fma is
// that instruction. Elsewhere std::fma is a library call, and not every library
// rounds it once: mingw-w64's fmaf splits the factors into halves and adds the
// partial products in float, rounding several times, so it can miss the
// correctly rounded result by one unit in the last place (and a sum of exactly
// 107.5 comes out as 107.49999, whose byte is 107 instead of 108). So the step
// is computed here from double arithmetic alone:
//  - the product of two floats (24 significant bits each) is exact in a double;
//  - the double sum is rounded once, and its rounding error is recovered
//    exactly (Knuth's two-sum);
//  - when the double sum was not exact, it is replaced by its neighbour with an
//    odd last bit on the side of the exact value ("round to odd"); a double
//    rounded to odd has enough bits to spare (53 against 24 + 2) for its
//    rounding to float to equal the exact sum's.
inline float fusedMultiplyAdd(float a, float b, float c) {
#if defined(__FP_FAST_FMAF)
    return std::fma(a, b, c);
#else
    const double product = static_cast<double>(a) * static_cast<double>(b);
    const double addend = c;
    const double sum = product + addend;
    const double addendPart = sum - product;
    const double error = (product - (sum - addendPart)) + (addend - addendPart);
    if (error == 0.0 || !std::isfinite(sum)) return static_cast<float>(sum);
    std::uint64_t bits = std::bit_cast<std::uint64_t>(sum);
    if ((bits & 1) == 0) {
        // The exact sum lies between sum and its neighbour towards error, which is odd.
        const bool awayFromZero = (error > 0.0) == (sum > 0.0);
        bits = awayFromZero ? bits + 1 : bits - 1;
    }
    return static_cast<float>(std::bit_cast<double>(bits));
#endif
}

// A finished sum as a byte: clamped to 0 ... 255 and rounded to the nearest
// integer, ties to even (127.5 gives 128, 126.5 gives 126), as the processor
// rounds in its default mode.
inline std::uint8_t sumToByte(float sum) {
    if (sum > 255.0f) return 255;
    if (sum < 0.0f) return 0;
    return static_cast<std::uint8_t>(std::nearbyint(sum));
}

}  // namespace varnel::resampling
