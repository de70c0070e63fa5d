// The filter kernels, written so that each one gives the same bits everywhere.
//
// How a kernel computes:
//  - x, t = |x| and the result are floats;
//  - the intermediates marked "rounded" are stored in a float before they are
//    used further: they are part of the kernel's definition, and dropping one
//    changes some weights in their last bit;
//  - all other arithmetic is long double, and every fraction (2/3, 1/6, 16/3,
//    7/3, 32/3, pi) is a long double constant; the small integers and halves
//    are exact in any precision.
// Long double is the x87 80-bit format on x86-64 Linux and with mingw-w64 alike.
// This file is built with -ffp-contract=off: a multiply followed by an add must
// stay two operations, as written, never one fused instruction.
#include "graphics/pixels/resample_kernels.h"

#include <cmath>

namespace varnel {

namespace {
constexpr long double kPi = 3.141592653589793238462643383279502884L;
constexpr long double kTwoThirds = 2.0L / 3.0L;
constexpr long double kOneSixth = 1.0L / 6.0L;
constexpr long double kSixteenThirds = 16.0L / 3.0L;
constexpr long double kSevenThirds = 7.0L / 3.0L;
constexpr long double kThirtyTwoThirds = 32.0L / 3.0L;
}  // namespace

float boxKernel(float x) { return (x > -0.5f && x <= 0.5f) ? 1.0f : 0.0f; }

float triangleKernel(float x) {
    const float t = std::fabs(x);
    if (t < 1.0f) return static_cast<float>(1.0L - t);
    return 0.0f;
}

float hermiteKernel(float x) {
    const float t = std::fabs(x);
    if (t < 1.0f) {
        const long double lt = t;
        return static_cast<float>((2.0L * lt - 3.0L) * (lt * lt) + 1.0L);
    }
    return 0.0f;
}

// t < 0.5: 0.75 - t^2; t < 1.5: (t - 1.5)^2 / 2.
float bellKernel(float x) {
    const float t = std::fabs(x);
    if (t < 0.5f) {
        const long double lt = t;
        return static_cast<float>(0.75L - lt * lt);
    }
    if (t < 1.5f) {
        const float u = static_cast<float>(static_cast<long double>(t) - 1.5L);  // rounded
        const long double lu = u;
        return static_cast<float>(lu * lu / 2.0L);
    }
    return 0.0f;
}

// t < 1: t^3 / 2 - t^2 + 2/3; t < 2: (2 - t)^3 / 6.
float bSplineKernel(float x) {
    const float t = std::fabs(x);
    if (t < 1.0f) {
        const long double lt = t;
        const float tt = static_cast<float>(lt * lt);  // rounded
        const long double ltt = tt;
        return static_cast<float>(0.5L * ltt * lt - ltt + kTwoThirds);
    }
    if (t < 2.0f) {
        const float u = static_cast<float>(2.0L - static_cast<long double>(t));  // rounded
        const long double lu = u;
        return static_cast<float>(kOneSixth * (lu * lu) * lu);
    }
    return 0.0f;
}

long double normalizedSinc(float x) {
    if (x == 0.0f) return 1.0L;
    const float y = static_cast<float>(kPi * static_cast<long double>(x));  // rounded
    const long double ly = y;
    return std::sin(ly) / ly;
}

// The first factor and t / 3 are rounded; the product is rounded once, at the end.
float lanczos3Kernel(float x) {
    const float t = std::fabs(x);
    if (t < 3.0f) {
        const float first = static_cast<float>(normalizedSinc(t));                   // rounded
        const float third = static_cast<float>(static_cast<long double>(t) / 3.0L);  // rounded
        return static_cast<float>(static_cast<long double>(first) * normalizedSinc(third));
    }
    return 0.0f;
}

// t < 1: (7 t^3 - 12 t^2 + 16/3) / 6; t < 2: (-7/3 t^3 + 12 t^2 - 20 t + 32/3) / 6.
// t^2 and the numerator are rounded.
float mitchellKernel(float x) {
    const float t = std::fabs(x);
    if (t < 2.0f) {
        const long double lt = t;
        const float tt = static_cast<float>(lt * lt);  // rounded
        const long double ltt = tt;
        float numerator;  // rounded
        if (t < 1.0f)
            numerator = static_cast<float>(7.0L * (lt * ltt) - 12.0L * ltt + kSixteenThirds);
        else
            numerator = static_cast<float>(-kSevenThirds * (lt * ltt) + 12.0L * ltt - 20.0L * lt + kThirtyTwoThirds);
        return static_cast<float>(static_cast<long double>(numerator) / 6.0L);
    }
    return 0.0f;
}

}  // namespace varnel
