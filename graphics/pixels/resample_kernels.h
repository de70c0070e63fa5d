#pragma once
// The resampler's seven filter kernels.
//
// A kernel gives the weight of a source pixel at distance x (in source pixels)
// from a sample's centre. Kernels are pure functions of a single-precision
// argument with a single-precision result; inside, a few named intermediates
// are rounded to single precision and everything else is carried in extended
// precision (long double), so that the weights, and with them every resampled
// byte, are the same on every machine and with every compiler. Each definition
// in resample_kernels.cpp says which of its values are rounded.
//
// On x86 the precision of long double arithmetic is a setting of the thread
// (x87_precision.h). The kernels compute at the caller's setting;
// buildWeightLists, the resampler's only caller, sets the full precision.

namespace varnel {

// A kernel: weight at a distance x (in source pixels) from the sample centre.
using FilterKernel = float (*)(float x);

// 1 for -0.5 < x <= 0.5 (x itself, not |x|: the box is half-open), else 0.
float boxKernel(float x);
// 1 - |x| inside 1.
float triangleKernel(float x);
// (2|x| - 3) |x|^2 + 1 inside 1: the smooth step, 1 at 0 and 0 at 1.
float hermiteKernel(float x);
// Quadratic pieces inside 1.5.
float bellKernel(float x);
// The uniform cubic B-spline, inside 2.
float bSplineKernel(float x);
// sinc(x) sinc(x / 3) inside 3.
float lanczos3Kernel(float x);
// The Mitchell-Netravali cubic with B = C = 1/3, inside 2.
float mitchellKernel(float x);

// sin(pi x) / (pi x), 1 at 0; pi x is rounded to single precision first.
long double normalizedSinc(float x);

}  // namespace varnel
