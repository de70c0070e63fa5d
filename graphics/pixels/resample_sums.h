#pragma once
// One step of a resampling sum, and the sum's byte, in scalar code.
//
// Each output byte is a float sum over a weight list, in the list's order:
//     sum = 0; for each entry: sum = sum + byte * weight
// where every step is one fused multiply-add: the product byte * weight is not
// rounded, and sum + product is rounded to float once. The order and the single
// rounding are what make the result the same on every machine; the vector code
// does the same steps, one sum per lane.

#include <cmath>
#include <cstdint>

namespace varnel::resampling {

// a * b + c with a single rounding to float: the fused multiply-add of IEEE 754.
inline float FusedMultiplyAdd(float a, float b, float c) { return std::fma(a, b, c); }

// A finished sum as a byte: clamped to 0 ... 255 and rounded to the nearest
// integer, ties to even (127.5 gives 128, 126.5 gives 126), as the processor
// rounds in its default mode.
inline std::uint8_t SumToByte(float sum) {
    if (sum > 255.0f) return 255;
    if (sum < 0.0f) return 0;
    return static_cast<std::uint8_t>(std::nearbyint(sum));
}

}  // namespace varnel::resampling
