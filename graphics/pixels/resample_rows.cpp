#include "graphics/pixels/resample_rows.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>

#include "core/error.h"

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#define VARNEL_RESAMPLE_X86 1
#endif

namespace varnel {

// ---- Kernels ----------------------------------------------------------------
//
// Arguments, |x| and results are single precision. The values named "rounded"
// below are stored in a float before they are used further; all other
// arithmetic is long double, with the fractions as long double constants.

namespace {
constexpr long double kPi = 3.141592653589793238462643383279502884L;
constexpr long double kTwoThirds = 2.0L / 3.0L;
constexpr long double kOneSixth = 1.0L / 6.0L;
constexpr long double kSixteenThirds = 16.0L / 3.0L;
constexpr long double kSevenThirds = 7.0L / 3.0L;
constexpr long double kThirtyTwoThirds = 32.0L / 3.0L;
}  // namespace

float BoxKernel(float x) { return (x > -0.5f && x <= 0.5f) ? 1.0f : 0.0f; }

float TriangleKernel(float x) {
    const float t = std::fabs(x);
    if (t < 1.0f) return static_cast<float>(1.0L - t);
    return 0.0f;
}

float HermiteKernel(float x) {
    const float t = std::fabs(x);
    if (t < 1.0f) {
        const long double lt = t;
        return static_cast<float>((2.0L * lt - 3.0L) * (lt * lt) + 1.0L);
    }
    return 0.0f;
}

float BellKernel(float x) {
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

float BSplineKernel(float x) {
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

long double NormalizedSinc(float x) {
    if (x == 0.0f) return 1.0L;
    const float y = static_cast<float>(kPi * static_cast<long double>(x));  // rounded
    const long double ly = y;
    return std::sin(ly) / ly;
}

float Lanczos3Kernel(float x) {
    const float t = std::fabs(x);
    if (t < 3.0f) {
        const float first = static_cast<float>(NormalizedSinc(t));                          // rounded
        const float third = static_cast<float>(static_cast<long double>(t) / 3.0L);         // rounded
        return static_cast<float>(static_cast<long double>(first) * NormalizedSinc(third));
    }
    return 0.0f;
}

float MitchellKernel(float x) {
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

// ---- Weight lists -----------------------------------------------------------

int ReflectIndex(int j, int n) {
    long long r = j;
    if (r < 0)
        r = -r;
    else if (r >= n)
        r = 2LL * n - 1 - r;
    // Only wide kernels on sources of one or two pixels land outside here.
    if (r < 0) r = 0;
    if (r > n - 1) r = n - 1;
    return static_cast<int>(r);
}

float ResampleScale(int targetSize, int sourceSize) {
    if (sourceSize == 1) return static_cast<float>(static_cast<long double>(targetSize) / sourceSize);
    return static_cast<float>(static_cast<long double>(targetSize - 1LL) / (sourceSize - 1LL));
}

std::vector<WeightList> BuildWeightLists(int count, int n, float scale, FilterKernel kernel, float support) {
    const bool shrinking = scale < 1.0f;
    float width = support;  // the effective support s'
    float factor = 1.0f;    // the stretch factor f when shrinking
    if (shrinking) {
        // The support is divided by the scale; a scale of 0 stops here.
        if (scale == 0.0f) throw Error(msg::floatDivisionByZero);
        width = support / scale;
        factor = 1.0f / scale;
    }
    const long double room = std::trunc(2.0L * width + 1.0L);
    std::vector<WeightList> lists(static_cast<std::size_t>(std::max(0, count)));
    for (int i = 0; i < count; ++i) {
        WeightList& list = lists[static_cast<std::size_t>(i)];
        const float center = static_cast<float>(i) / scale;
        const long double lc = center;
        const long double left = std::floor(lc - width);
        const long double right = std::ceil(lc + width);
        if (room > 0 && room < 1e6L) list.Entries.reserve(static_cast<std::size_t>(room));
        if (!(left <= right)) continue;
        const long long jFirst = static_cast<long long>(left), jLast = static_cast<long long>(right);
        for (long long j = jFirst; j <= jLast; ++j) {
            float weight;
            if (shrinking) {
                const float arg = static_cast<float>((lc - static_cast<long double>(j)) / factor);
                weight = static_cast<float>(static_cast<long double>(kernel(arg)) / factor);
            } else {
                weight = kernel(static_cast<float>(lc - static_cast<long double>(j)));
            }
            if (weight == 0.0f) continue;
            // The list grows past its room should rounding ever give one more weight.
            list.Entries.push_back({ReflectIndex(static_cast<int>(std::clamp<long long>(j, INT32_MIN, INT32_MAX)), n), weight});
        }
        list.Count = static_cast<std::int32_t>(list.Entries.size());
    }
    return lists;
}

// ---- Passes -----------------------------------------------------------------

namespace {

// The lists of one pass laid out flat for the passes.
struct FlatLists {
    std::vector<int> start;     // count + 1 offsets into index/weight
    std::vector<int> index;     // source positions
    std::vector<float> weight;  // their weights

    explicit FlatLists(const std::vector<WeightList>& lists) {
        start.reserve(lists.size() + 1);
        start.push_back(0);
        for (const WeightList& l : lists) {
            for (int e = 0; e < l.Count; ++e) {
                index.push_back(l.Entries[static_cast<std::size_t>(e)].SourceIndex);
                weight.push_back(l.Entries[static_cast<std::size_t>(e)].Weight);
            }
            start.push_back(static_cast<int>(index.size()));
        }
    }
};

inline std::uint8_t clampByte(float sum) {
    if (sum > 255.0f) return 255;
    if (sum < 0.0f) return 0;
    return static_cast<std::uint8_t>(std::nearbyint(sum));  // ties to even
}

// The work picture: target width x source height, rows of 3 * width bytes.
struct WorkRows {
    std::unique_ptr<std::uint8_t[]> bytes;
    std::ptrdiff_t stride = 0;
    int width = 0, height = 0;
    WorkRows(int w, int h) : stride(3 * static_cast<std::ptrdiff_t>(w)), width(w), height(h) {
        const std::size_t n = static_cast<std::size_t>(stride) * static_cast<std::size_t>(h);
        bytes.reset(new std::uint8_t[n > 0 ? n : 1]);
    }
    std::uint8_t* row(int y) const { return bytes.get() + y * stride; }
};

void horizontalPlain(ConstRowsView src, const WorkRows& work, const FlatLists& lists) {
    for (int y = 0; y < src.height; ++y) {
        const std::uint8_t* s = src.row(y);
        std::uint8_t* w = work.row(y);
        for (int i = 0; i < work.width; ++i) {
            float b = 0.0f, g = 0.0f, r = 0.0f;
            for (int e = lists.start[i]; e < lists.start[i + 1]; ++e) {
                const std::uint8_t* p = s + 3 * static_cast<std::ptrdiff_t>(lists.index[e]);
                const float wt = lists.weight[e];
                b = std::fma(static_cast<float>(p[0]), wt, b);
                g = std::fma(static_cast<float>(p[1]), wt, g);
                r = std::fma(static_cast<float>(p[2]), wt, r);
            }
            w[3 * i] = clampByte(b);
            w[3 * i + 1] = clampByte(g);
            w[3 * i + 2] = clampByte(r);
        }
    }
}

void verticalPlain(const WorkRows& work, RowsView dst, const FlatLists& lists) {
    const int bytes = 3 * dst.width;
    for (int r = 0; r < dst.height; ++r) {
        std::uint8_t* t = dst.row(r);
        const int e0 = lists.start[r], e1 = lists.start[r + 1];
        for (int p = 0; p < bytes; ++p) {
            float sum = 0.0f;
            for (int e = e0; e < e1; ++e) sum = std::fma(static_cast<float>(work.row(lists.index[e])[p]), lists.weight[e], sum);
            t[p] = clampByte(sum);
        }
    }
}

#if VARNEL_RESAMPLE_X86

bool cpuHasAvx2Fma() {
    static const bool has = [] {
        __builtin_cpu_init();
        return __builtin_cpu_supports("avx2") && __builtin_cpu_supports("fma");
    }();
    return has;
}

#define VARNEL_AVX2 __attribute__((target("avx2,fma")))

// Sums -> bytes: clamp to 0..255, round half to even (the default rounding mode),
// and narrow the eight lanes to eight bytes.
VARNEL_AVX2 inline __m128i toBytes(__m256 sum) {
    const __m256 clamped = _mm256_min_ps(_mm256_max_ps(sum, _mm256_setzero_ps()), _mm256_set1_ps(255.0f));
    const __m256i v = _mm256_cvtps_epi32(clamped);
    const __m128i w16 = _mm_packs_epi32(_mm256_castsi256_si128(v), _mm256_extracti128_si256(v, 1));
    return _mm_packus_epi16(w16, w16);
}

// 8 x 8 byte transpose: in[k] holds 8 bytes (low half) of row k; on return
// out[0..3] hold the columns: column 2m in the low and 2m + 1 in the high half of out[m].
VARNEL_AVX2 inline void transpose8x8(const __m128i in[8], __m128i out[4]) {
    const __m128i t0 = _mm_unpacklo_epi8(in[0], in[1]);
    const __m128i t1 = _mm_unpacklo_epi8(in[2], in[3]);
    const __m128i t2 = _mm_unpacklo_epi8(in[4], in[5]);
    const __m128i t3 = _mm_unpacklo_epi8(in[6], in[7]);
    const __m128i u0 = _mm_unpacklo_epi16(t0, t1);
    const __m128i u1 = _mm_unpackhi_epi16(t0, t1);
    const __m128i u2 = _mm_unpacklo_epi16(t2, t3);
    const __m128i u3 = _mm_unpackhi_epi16(t2, t3);
    out[0] = _mm_unpacklo_epi32(u0, u2);
    out[1] = _mm_unpackhi_epi32(u0, u2);
    out[2] = _mm_unpacklo_epi32(u1, u3);
    out[3] = _mm_unpackhi_epi32(u1, u3);
}

// Eight rows of bytes -> for every byte position p, the eight rows' values as
// floats at cols[8p ... 8p + 7].
VARNEL_AVX2 void rowsToColumns(const std::uint8_t* const rows[8], int bytes, float* cols) {
    int p = 0;
    for (; p + 8 <= bytes; p += 8) {
        __m128i in[8], out[4];
        for (int k = 0; k < 8; ++k) in[k] = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(rows[k] + p));
        transpose8x8(in, out);
        float* c = cols + 8 * static_cast<std::ptrdiff_t>(p);
        for (int m = 0; m < 4; ++m) {
            _mm256_storeu_ps(c + 16 * m, _mm256_cvtepi32_ps(_mm256_cvtepu8_epi32(out[m])));
            _mm256_storeu_ps(c + 16 * m + 8, _mm256_cvtepi32_ps(_mm256_cvtepu8_epi32(_mm_srli_si128(out[m], 8))));
        }
    }
    for (; p < bytes; ++p)
        for (int k = 0; k < 8; ++k) cols[8 * static_cast<std::ptrdiff_t>(p) + k] = static_cast<float>(rows[k][p]);
}

// The reverse for bytes: cols[8p + k] is byte p of row k; rows with k >= count are not written.
VARNEL_AVX2 void columnsToRows(const std::uint8_t* cols, int bytes, std::uint8_t* const rows[8], int count) {
    int p = 0;
    for (; p + 8 <= bytes; p += 8) {
        __m128i in[8], out[4];
        for (int q = 0; q < 8; ++q) in[q] = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(cols + 8 * static_cast<std::ptrdiff_t>(p + q)));
        transpose8x8(in, out);
        for (int k = 0; k < count; ++k) {
            const __m128i v = (k & 1) ? _mm_srli_si128(out[k >> 1], 8) : out[k >> 1];
            _mm_storel_epi64(reinterpret_cast<__m128i*>(rows[k] + p), v);
        }
    }
    for (; p < bytes; ++p)
        for (int k = 0; k < count; ++k) rows[k][p] = cols[8 * static_cast<std::ptrdiff_t>(p) + k];
}

// Target pixels i0 ... i1 - 1 of eight rows at once: each lane of a vector is
// one row, so every sum keeps the order of its list. c holds the source bytes
// as rowsToColumns leaves them, off the offset of each entry's pixel in c.
VARNEL_AVX2 void sumPixels(int i0, int i1, const int* start, const int* off, const float* wt, const float* c, std::uint8_t* out) {
    int i = i0;
    // Four target pixels at once: twelve independent sums in flight. Each
    // pixel's entries still come in their own order.
    for (; i + 4 <= i1; i += 4) {
        const int s0 = start[i], s1 = start[i + 1], s2 = start[i + 2], s3 = start[i + 3], s4 = start[i + 4];
        const int common = std::min(std::min(s1 - s0, s2 - s1), std::min(s3 - s2, s4 - s3));
        __m256 a[4][3];
        for (auto& px : a) px[0] = px[1] = px[2] = _mm256_setzero_ps();
        const int base[4] = {s0, s1, s2, s3};
        for (int k = 0; k < common; ++k) {
#pragma GCC unroll 4
            for (int q = 0; q < 4; ++q) {
                const int e = base[q] + k;
                const __m256 w = _mm256_broadcast_ss(wt + e);
                const float* pe = c + off[e];
                a[q][0] = _mm256_fmadd_ps(_mm256_loadu_ps(pe), w, a[q][0]);
                a[q][1] = _mm256_fmadd_ps(_mm256_loadu_ps(pe + 8), w, a[q][1]);
                a[q][2] = _mm256_fmadd_ps(_mm256_loadu_ps(pe + 16), w, a[q][2]);
            }
        }
#pragma GCC unroll 4
        for (int q = 0; q < 4; ++q) {
            for (int e = base[q] + common; e < start[i + q + 1]; ++e) {
                const __m256 w = _mm256_broadcast_ss(wt + e);
                const float* pe = c + off[e];
                a[q][0] = _mm256_fmadd_ps(_mm256_loadu_ps(pe), w, a[q][0]);
                a[q][1] = _mm256_fmadd_ps(_mm256_loadu_ps(pe + 8), w, a[q][1]);
                a[q][2] = _mm256_fmadd_ps(_mm256_loadu_ps(pe + 16), w, a[q][2]);
            }
            std::uint8_t* o = out + 24 * static_cast<std::ptrdiff_t>(i + q);
            _mm_storel_epi64(reinterpret_cast<__m128i*>(o), toBytes(a[q][0]));
            _mm_storel_epi64(reinterpret_cast<__m128i*>(o + 8), toBytes(a[q][1]));
            _mm_storel_epi64(reinterpret_cast<__m128i*>(o + 16), toBytes(a[q][2]));
        }
    }
    // Then two at a time.
    for (; i + 2 <= i1; i += 2) {
        int e = start[i], f = start[i + 1];
        const int eEnd = start[i + 1], fEnd = start[i + 2];
        __m256 b0 = _mm256_setzero_ps(), g0 = b0, r0 = b0, b1 = b0, g1 = b0, r1 = b0;
        for (; e < eEnd && f < fEnd; ++e, ++f) {
            const __m256 we = _mm256_broadcast_ss(wt + e);
            const __m256 wf = _mm256_broadcast_ss(wt + f);
            const float* pe = c + off[e];
            const float* pf = c + off[f];
            b0 = _mm256_fmadd_ps(_mm256_loadu_ps(pe), we, b0);
            g0 = _mm256_fmadd_ps(_mm256_loadu_ps(pe + 8), we, g0);
            r0 = _mm256_fmadd_ps(_mm256_loadu_ps(pe + 16), we, r0);
            b1 = _mm256_fmadd_ps(_mm256_loadu_ps(pf), wf, b1);
            g1 = _mm256_fmadd_ps(_mm256_loadu_ps(pf + 8), wf, g1);
            r1 = _mm256_fmadd_ps(_mm256_loadu_ps(pf + 16), wf, r1);
        }
        for (; e < eEnd; ++e) {
            const __m256 we = _mm256_broadcast_ss(wt + e);
            const float* pe = c + off[e];
            b0 = _mm256_fmadd_ps(_mm256_loadu_ps(pe), we, b0);
            g0 = _mm256_fmadd_ps(_mm256_loadu_ps(pe + 8), we, g0);
            r0 = _mm256_fmadd_ps(_mm256_loadu_ps(pe + 16), we, r0);
        }
        for (; f < fEnd; ++f) {
            const __m256 wf = _mm256_broadcast_ss(wt + f);
            const float* pf = c + off[f];
            b1 = _mm256_fmadd_ps(_mm256_loadu_ps(pf), wf, b1);
            g1 = _mm256_fmadd_ps(_mm256_loadu_ps(pf + 8), wf, g1);
            r1 = _mm256_fmadd_ps(_mm256_loadu_ps(pf + 16), wf, r1);
        }
        std::uint8_t* o = out + 24 * static_cast<std::ptrdiff_t>(i);
        _mm_storel_epi64(reinterpret_cast<__m128i*>(o), toBytes(b0));
        _mm_storel_epi64(reinterpret_cast<__m128i*>(o + 8), toBytes(g0));
        _mm_storel_epi64(reinterpret_cast<__m128i*>(o + 16), toBytes(r0));
        _mm_storel_epi64(reinterpret_cast<__m128i*>(o + 24), toBytes(b1));
        _mm_storel_epi64(reinterpret_cast<__m128i*>(o + 32), toBytes(g1));
        _mm_storel_epi64(reinterpret_cast<__m128i*>(o + 40), toBytes(r1));
    }
    for (; i < i1; ++i) {
        __m256 b0 = _mm256_setzero_ps(), g0 = b0, r0 = b0;
        for (int e = start[i]; e < start[i + 1]; ++e) {
            const __m256 we = _mm256_broadcast_ss(wt + e);
            const float* pe = c + off[e];
            b0 = _mm256_fmadd_ps(_mm256_loadu_ps(pe), we, b0);
            g0 = _mm256_fmadd_ps(_mm256_loadu_ps(pe + 8), we, g0);
            r0 = _mm256_fmadd_ps(_mm256_loadu_ps(pe + 16), we, r0);
        }
        std::uint8_t* o = out + 24 * static_cast<std::ptrdiff_t>(i);
        _mm_storel_epi64(reinterpret_cast<__m128i*>(o), toBytes(b0));
        _mm_storel_epi64(reinterpret_cast<__m128i*>(o + 8), toBytes(g0));
        _mm_storel_epi64(reinterpret_cast<__m128i*>(o + 16), toBytes(r0));
    }
}

// Horizontal pass, eight source rows at a time. The target pixels are taken in
// runs whose source pixels span a few hundred pixels, so that the floats of
// those pixels stay in the first-level caches while they are summed.
VARNEL_AVX2 void horizontalAvx2(ConstRowsView src, const WorkRows& work, const FlatLists& lists) {
    constexpr int kSpan = 320;  // source pixels per run, when the lists allow
    struct Run {
        int i0, i1;  // target pixels
        int lo, hi;  // source pixels read
    };
    std::vector<Run> runs;
    std::vector<int> offset(lists.index.size());
    int maxSpan = 1;
    for (int i = 0; i < work.width;) {
        Run run{i, i, src.width, -1};
        while (run.i1 < work.width) {
            int lo = run.lo, hi = run.hi;
            for (int e = lists.start[run.i1]; e < lists.start[run.i1 + 1]; ++e) {
                lo = std::min(lo, lists.index[e]);
                hi = std::max(hi, lists.index[e]);
            }
            if (run.i1 > run.i0 && hi - lo + 1 > kSpan) break;
            run.lo = lo;
            run.hi = hi;
            ++run.i1;
        }
        if (run.hi < run.lo) run.lo = run.hi = 0;  // pixels without weights read nothing
        // Offsets of each entry's source pixel in the run's floats.
        for (int e = lists.start[run.i0]; e < lists.start[run.i1]; ++e) offset[e] = 24 * (lists.index[e] - run.lo);
        maxSpan = std::max(maxSpan, run.hi - run.lo + 1);
        runs.push_back(run);
        i = run.i1;
    }

    const int outBytes = 3 * work.width;
    std::unique_ptr<float[]> cols(new float[24 * static_cast<std::size_t>(maxSpan)]);
    std::unique_ptr<std::uint8_t[]> out(new std::uint8_t[8 * static_cast<std::size_t>(outBytes)]);

    for (int y0 = 0; y0 < src.height; y0 += 8) {
        const int count = std::min(8, src.height - y0);
        const std::uint8_t* in[8];
        std::uint8_t* dst[8];
        for (int k = 0; k < 8; ++k) {
            in[k] = src.row(std::min(y0 + k, src.height - 1));
            dst[k] = work.row(std::min(y0 + k, src.height - 1));
        }
        for (const Run& run : runs) {
            const std::uint8_t* from[8];
            for (int k = 0; k < 8; ++k) from[k] = in[k] + 3 * static_cast<std::ptrdiff_t>(run.lo);
            rowsToColumns(from, 3 * (run.hi - run.lo + 1), cols.get());
            sumPixels(run.i0, run.i1, lists.start.data(), offset.data(), lists.weight.data(), cols.get(), out.get());
        }
        columnsToRows(out.get(), outBytes, dst, count);
    }
}

VARNEL_AVX2 inline __m256 load8(const std::uint8_t* p) {
    return _mm256_cvtepi32_ps(_mm256_cvtepu8_epi32(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(p))));
}

// Vertical pass: each lane is one byte position of the target row.
VARNEL_AVX2 void verticalAvx2(const WorkRows& work, RowsView dst, const FlatLists& lists) {
    const int bytes = 3 * dst.width;
    std::vector<const std::uint8_t*> rowOf(lists.index.size());
    for (std::size_t e = 0; e < rowOf.size(); ++e) rowOf[e] = work.row(lists.index[e]);
    const float* wt = lists.weight.data();
    for (int r = 0; r < dst.height; ++r) {
        std::uint8_t* t = dst.row(r);
        const int e0 = lists.start[r], e1 = lists.start[r + 1];
        int p = 0;
        for (; p + 32 <= bytes; p += 32) {
            __m256 a0 = _mm256_setzero_ps(), a1 = a0, a2 = a0, a3 = a0;
            for (int e = e0; e < e1; ++e) {
                const __m256 w = _mm256_broadcast_ss(wt + e);
                const std::uint8_t* q = rowOf[static_cast<std::size_t>(e)] + p;
                a0 = _mm256_fmadd_ps(load8(q), w, a0);
                a1 = _mm256_fmadd_ps(load8(q + 8), w, a1);
                a2 = _mm256_fmadd_ps(load8(q + 16), w, a2);
                a3 = _mm256_fmadd_ps(load8(q + 24), w, a3);
            }
            _mm_storel_epi64(reinterpret_cast<__m128i*>(t + p), toBytes(a0));
            _mm_storel_epi64(reinterpret_cast<__m128i*>(t + p + 8), toBytes(a1));
            _mm_storel_epi64(reinterpret_cast<__m128i*>(t + p + 16), toBytes(a2));
            _mm_storel_epi64(reinterpret_cast<__m128i*>(t + p + 24), toBytes(a3));
        }
        for (; p + 8 <= bytes; p += 8) {
            __m256 a0 = _mm256_setzero_ps();
            for (int e = e0; e < e1; ++e)
                a0 = _mm256_fmadd_ps(load8(rowOf[static_cast<std::size_t>(e)] + p), _mm256_broadcast_ss(wt + e), a0);
            _mm_storel_epi64(reinterpret_cast<__m128i*>(t + p), toBytes(a0));
        }
        for (; p < bytes; ++p) {
            float sum = 0.0f;
            for (int e = e0; e < e1; ++e) sum = std::fma(static_cast<float>(rowOf[static_cast<std::size_t>(e)][p]), wt[e], sum);
            t[p] = clampByte(sum);
        }
    }
}

#endif  // VARNEL_RESAMPLE_X86

}  // namespace

namespace detail {

void ResampleRows(ConstRowsView source, RowsView target, FilterKernel kernel, float support, ResampleCode code) {
    const int tw = std::max(0, target.width), th = std::max(0, target.height);
    const int sw = source.width, sh = source.height;
    if (sw < 1 || sh < 1) throw Error(msg::sourceBitmapTooSmall);
    const float sx = ResampleScale(tw, sw);
    const float sy = ResampleScale(th, sh);

    bool fast = false;
#if VARNEL_RESAMPLE_X86
    fast = code == ResampleCode::Best && cpuHasAvx2Fma();
#else
    (void)code;
#endif

    WorkRows work(tw, sh);
    {
        const FlatLists lists(BuildWeightLists(tw, sw, sx, kernel, support));
        if (tw > 0) {
#if VARNEL_RESAMPLE_X86
            if (fast)
                horizontalAvx2(source, work, lists);
            else
#endif
                horizontalPlain(source, work, lists);
        }
    }
    const FlatLists lists(BuildWeightLists(th, sh, sy, kernel, support));
    if (tw == 0 || th == 0) return;
#if VARNEL_RESAMPLE_X86
    if (fast) {
        verticalAvx2(work, target, lists);
        return;
    }
#endif
    verticalPlain(work, target, lists);
}

}  // namespace detail

void ResampleRows(ConstRowsView source, RowsView target, FilterKernel kernel, float support) {
    detail::ResampleRows(source, target, kernel, support, detail::ResampleCode::Best);
}

}  // namespace varnel
