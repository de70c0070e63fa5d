// The passes with AVX2 vectors and FMA instructions. The program is built for
// any x86-64 processor; these functions alone are compiled for AVX2 and FMA
// (the target attribute below) and run only where the processor has both.
//
// Exactness: a vector holds eight independent sums, one per lane, and every
// step of a sum is one vfmadd, which rounds once like fusedMultiplyAdd, over
// the weight list in its order. The clamp and the conversion to integers round
// half to even in the processor's default mode, like sumToByte. So each lane
// computes exactly what the plain code computes, and the bytes are the same.
#include "graphics/pixels/resample_passes.h"

#if defined(__x86_64__) || defined(__i386__)

#include <immintrin.h>

#include <algorithm>
#include <climits>

namespace varnel::resampling {

namespace {

#define VARNEL_AVX2 __attribute__((target("avx2,fma")))

bool processorHasAvx2Fma() {
    static const bool has = [] {
        __builtin_cpu_init();
        return __builtin_cpu_supports("avx2") && __builtin_cpu_supports("fma");
    }();
    return has;
}

// ---- Bytes and floats -------------------------------------------------------

// Eight sums as eight bytes: clamped to 0 ... 255, rounded half to even, narrowed.
VARNEL_AVX2 inline __m128i toBytes(__m256 sums) {
    const __m256 clamped = _mm256_min_ps(_mm256_max_ps(sums, _mm256_setzero_ps()), _mm256_set1_ps(255.0f));
    const __m256i v = _mm256_cvtps_epi32(clamped);
    const __m128i w16 = _mm_packs_epi32(_mm256_castsi256_si128(v), _mm256_extracti128_si256(v, 1));
    return _mm_packus_epi16(w16, w16);
}

VARNEL_AVX2 inline void storeBytes(std::uint8_t* to, __m256 sums) {
    _mm_storel_epi64(reinterpret_cast<__m128i*>(to), toBytes(sums));
}

// Eight bytes as eight floats.
VARNEL_AVX2 inline __m256 loadBytes(const std::uint8_t* from) {
    return _mm256_cvtepi32_ps(_mm256_cvtepu8_epi32(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(from))));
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
// floats at columns[8p ... 8p + 7].
VARNEL_AVX2 void rowsToColumns(const std::uint8_t* const rows[8], int bytes, float* columns) {
    int p = 0;
    for (; p + 8 <= bytes; p += 8) {
        __m128i in[8], out[4];
        for (int k = 0; k < 8; ++k) in[k] = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(rows[k] + p));
        transpose8x8(in, out);
        float* c = columns + 8 * static_cast<std::ptrdiff_t>(p);
        for (int m = 0; m < 4; ++m) {
            _mm256_storeu_ps(c + 16 * m, _mm256_cvtepi32_ps(_mm256_cvtepu8_epi32(out[m])));
            _mm256_storeu_ps(c + 16 * m + 8, _mm256_cvtepi32_ps(_mm256_cvtepu8_epi32(_mm_srli_si128(out[m], 8))));
        }
    }
    for (; p < bytes; ++p)
        for (int k = 0; k < 8; ++k) columns[8 * static_cast<std::ptrdiff_t>(p) + k] = static_cast<float>(rows[k][p]);
}

// The reverse, for bytes: columns[8p + k] is byte p of row k; rows with k >= count are not written.
VARNEL_AVX2 void columnsToRows(const std::uint8_t* columns, int bytes, std::uint8_t* const rows[8], int count) {
    int p = 0;
    for (; p + 8 <= bytes; p += 8) {
        __m128i in[8], out[4];
        for (int q = 0; q < 8; ++q)
            in[q] = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(columns + 8 * static_cast<std::ptrdiff_t>(p + q)));
        transpose8x8(in, out);
        for (int k = 0; k < count; ++k) {
            const __m128i v = (k & 1) ? _mm_srli_si128(out[k >> 1], 8) : out[k >> 1];
            _mm_storel_epi64(reinterpret_cast<__m128i*>(rows[k] + p), v);
        }
    }
    for (; p < bytes; ++p)
        for (int k = 0; k < count; ++k) rows[k][p] = columns[8 * static_cast<std::ptrdiff_t>(p) + k];
}

// ---- Horizontal pass --------------------------------------------------------
//
// Eight source rows are summed at once, lane k for row k. The rows' bytes are
// first turned into columns of floats (rowsToColumns), so that one source
// pixel is 24 consecutive floats: its blue byte in the eight rows, then green,
// then red. The results come out in the same layout, 24 bytes per target
// pixel, and are turned back into rows (columnsToRows).

// The sums of one target pixel in the eight rows.
struct PixelSums {
    __m256 blue, green, red;
};

// Where a run's sums read: the run's source pixels as columns of floats, the
// offset of each entry's pixel among them, and the weights.
struct RunInput {
    const float* columns;
    const int* offset;  // per entry, 24 * (its source pixel - the run's lo)
    const float* weight;
};

// One step of a pixel's sums: the entry's source pixel times the entry's weight.
VARNEL_AVX2 inline void addEntry(PixelSums& sums, RunInput in, int entry) {
    const float* pixel = in.columns + in.offset[entry];
    const __m256 w = _mm256_broadcast_ss(in.weight + entry);
    sums.blue = _mm256_fmadd_ps(_mm256_loadu_ps(pixel), w, sums.blue);
    sums.green = _mm256_fmadd_ps(_mm256_loadu_ps(pixel + 8), w, sums.green);
    sums.red = _mm256_fmadd_ps(_mm256_loadu_ps(pixel + 16), w, sums.red);
}

VARNEL_AVX2 inline void storePixel(std::uint8_t* to, const PixelSums& sums) {
    storeBytes(to, sums.blue);
    storeBytes(to + 8, sums.green);
    storeBytes(to + 16, sums.red);
}

// Target pixels i ... i + N - 1 side by side: 3 N independent chains keep the
// multiply-add units busy. The lists advance together for as many entries as
// the shortest has, then each finishes alone; every sum still takes its own
// list's entries in order.
template <int N>
VARNEL_AVX2 inline void sumPixelGroup(int i, const int* start, RunInput in, std::uint8_t* out) {
    PixelSums sums[N];
    int first[N];
    int common = INT_MAX;
    for (int q = 0; q < N; ++q) {
        sums[q].blue = sums[q].green = sums[q].red = _mm256_setzero_ps();
        first[q] = start[i + q];
        common = std::min(common, start[i + q + 1] - first[q]);
    }
    for (int k = 0; k < common; ++k) {
#pragma GCC unroll 4
        for (int q = 0; q < N; ++q) addEntry(sums[q], in, first[q] + k);
    }
#pragma GCC unroll 4
    for (int q = 0; q < N; ++q) {
        for (int e = first[q] + common; e < start[i + q + 1]; ++e) addEntry(sums[q], in, e);
        storePixel(out + 24 * static_cast<std::ptrdiff_t>(i + q), sums[q]);
    }
}

// Target pixels first ... end - 1, in groups of four, then two, then one.
VARNEL_AVX2 void sumPixels(int first, int end, const int* start, RunInput in, std::uint8_t* out) {
    int i = first;
    for (; i + 4 <= end; i += 4) sumPixelGroup<4>(i, start, in, out);
    for (; i + 2 <= end; i += 2) sumPixelGroup<2>(i, start, in, out);
    for (; i < end; ++i) sumPixelGroup<1>(i, start, in, out);
}

// Target pixels taken together whose source pixels lie within a short span, so
// that the span's floats stay in the first-level cache while they are summed.
struct Run {
    int first, end;  // target pixels first ... end - 1
    int lo, hi;      // the source pixels they read, lo ... hi
};

// A run over more source pixels than this (a single target pixel of a far
// shrink: its list may span a whole row of millions of pixels) is summed
// without turning its span into columns, which would take 96 bytes a source
// pixel.
constexpr int kLongSpan = 1 << 16;

struct RunPlan {
    std::vector<Run> runs;
    std::vector<int> offset;  // per list entry, 24 * (its source pixel - its run's lo)
    int widest = 1;           // the most source pixels of one run that is not long
};

bool isLong(const Run& run) { return run.hi - run.lo + 1 > kLongSpan; }

// Cuts the target row into runs of at most kSpan source pixels (a single
// target pixel whose list spans more makes a run of its own).
RunPlan planRuns(const PassLists& lists, int sourceWidth, int targetWidth) {
    constexpr int kSpan = 320;
    RunPlan plan;
    plan.offset.resize(lists.index.size());
    for (int i = 0; i < targetWidth;) {
        Run run{i, i, sourceWidth, -1};
        while (run.end < targetWidth) {
            int lo = run.lo, hi = run.hi;
            for (int e = lists.start[run.end]; e < lists.start[run.end + 1]; ++e) {
                lo = std::min(lo, lists.index[e]);
                hi = std::max(hi, lists.index[e]);
            }
            if (run.end > run.first && hi - lo + 1 > kSpan) break;
            run.lo = lo;
            run.hi = hi;
            ++run.end;
        }
        if (run.hi < run.lo) run.lo = run.hi = 0;  // pixels without weights read nothing
        if (!isLong(run))
            for (int e = lists.start[run.first]; e < lists.start[run.end]; ++e)
                plan.offset[e] = 24 * (lists.index[e] - run.lo);
        if (!isLong(run)) plan.widest = std::max(plan.widest, run.hi - run.lo + 1);
        plan.runs.push_back(run);
        i = run.end;
    }
    return plan;
}

// One fused multiply-add in a scalar register, for the last bytes of a row.
VARNEL_AVX2 inline float fusedMultiplyAdd(float a, float b, float c) {
    return _mm_cvtss_f32(_mm_fmadd_ss(_mm_set_ss(a), _mm_set_ss(b), _mm_set_ss(c)));
}

// A sum as a byte, as toBytes does for eight: the conversion rounds half to even.
VARNEL_AVX2 inline std::uint8_t sumToByte(float sum) {
    if (sum > 255.0f) return 255;
    if (sum < 0.0f) return 0;
    return static_cast<std::uint8_t>(_mm_cvtss_si32(_mm_set_ss(sum)));
}

// A long run's target pixels, row by row in scalar code: the same steps over
// the same lists as the vector code, written where storePixel would put them.
VARNEL_AVX2 void sumLongRun(const Run& run, const std::uint8_t* const from[8], int count, const PassLists& lists,
                            std::uint8_t* out) {
    for (int k = 0; k < count; ++k) {
        for (int i = run.first; i < run.end; ++i) {
            float sums[3] = {0.0f, 0.0f, 0.0f};
            for (int e = lists.start[i]; e < lists.start[i + 1]; ++e) {
                const std::uint8_t* pixel = from[k] + 3 * static_cast<std::ptrdiff_t>(lists.index[e]);
                for (int b = 0; b < 3; ++b)
                    sums[b] = fusedMultiplyAdd(static_cast<float>(pixel[b]), lists.weight[e], sums[b]);
            }
            for (int b = 0; b < 3; ++b) out[24 * static_cast<std::ptrdiff_t>(i) + 8 * b + k] = sumToByte(sums[b]);
        }
    }
}

VARNEL_AVX2 void horizontalPass(ConstRowsView source, const WorkPicture& work, const PassLists& lists) {
    const RunPlan plan = planRuns(lists, source.width, work.width);
    const int outBytes = 3 * work.width;
    std::unique_ptr<float[]> columns(new float[24 * static_cast<std::size_t>(plan.widest)]);
    std::unique_ptr<std::uint8_t[]> out(new std::uint8_t[8 * static_cast<std::size_t>(outBytes)]);
    const RunInput in{columns.get(), plan.offset.data(), lists.weight.data()};

    for (int y0 = 0; y0 < source.height; y0 += 8) {
        // A last block of fewer than eight rows fills its other lanes with the
        // last row again; their results are not stored.
        const int count = std::min(8, source.height - y0);
        const std::uint8_t* from[8];
        std::uint8_t* to[8];
        for (int k = 0; k < 8; ++k) {
            from[k] = source.row(std::min(y0 + k, source.height - 1));
            to[k] = work.row(std::min(y0 + k, source.height - 1));
        }
        for (const Run& run : plan.runs) {
            if (isLong(run)) {
                sumLongRun(run, from, count, lists, out.get());
                continue;
            }
            const std::uint8_t* runFrom[8];
            for (int k = 0; k < 8; ++k) runFrom[k] = from[k] + 3 * static_cast<std::ptrdiff_t>(run.lo);
            rowsToColumns(runFrom, 3 * (run.hi - run.lo + 1), columns.get());
            sumPixels(run.first, run.end, lists.start.data(), in, out.get());
        }
        columnsToRows(out.get(), outBytes, to, count);
    }
}

// ---- Vertical pass ----------------------------------------------------------
//
// Each lane is one byte position of the target row; the sums run down the
// work rows of the row's list.

// Bytes p ... p + 8 N - 1 of a target row, from the work rows of entries e0 ... e1 - 1.
template <int N>
VARNEL_AVX2 inline void sumByteBlock(const std::uint8_t* const* rowOf, const float* weight, int e0, int e1, int p,
                                     std::uint8_t* to) {
    __m256 sums[N];
    for (int q = 0; q < N; ++q) sums[q] = _mm256_setzero_ps();
    for (int e = e0; e < e1; ++e) {
        const __m256 w = _mm256_broadcast_ss(weight + e);
        const std::uint8_t* from = rowOf[e] + p;
        for (int q = 0; q < N; ++q) sums[q] = _mm256_fmadd_ps(loadBytes(from + 8 * q), w, sums[q]);
    }
    for (int q = 0; q < N; ++q) storeBytes(to + p + 8 * q, sums[q]);
}

VARNEL_AVX2 void verticalPass(const WorkPicture& work, RowsView target, const PassLists& lists) {
    const int bytes = 3 * target.width;
    std::vector<const std::uint8_t*> rowOf(lists.index.size());
    for (std::size_t e = 0; e < rowOf.size(); ++e) rowOf[e] = work.row(lists.index[e]);
    const float* weight = lists.weight.data();
    for (int r = 0; r < target.height; ++r) {
        std::uint8_t* to = target.row(r);
        const int e0 = lists.start[r], e1 = lists.start[r + 1];
        int p = 0;
        for (; p + 32 <= bytes; p += 32) sumByteBlock<4>(rowOf.data(), weight, e0, e1, p, to);
        for (; p + 8 <= bytes; p += 8) sumByteBlock<1>(rowOf.data(), weight, e0, e1, p, to);
        for (; p < bytes; ++p) {
            float sum = 0.0f;
            for (int e = e0; e < e1; ++e)
                sum = fusedMultiplyAdd(static_cast<float>(rowOf[static_cast<std::size_t>(e)][p]), weight[e], sum);
            to[p] = sumToByte(sum);
        }
    }
}

const PassCode kAvx2Passes{horizontalPass, verticalPass};

}  // namespace

const PassCode* vectorPasses() { return processorHasAvx2Fma() ? &kAvx2Passes : nullptr; }

}  // namespace varnel::resampling

#else  // not x86

namespace varnel::resampling {
const PassCode* vectorPasses() { return nullptr; }
}  // namespace varnel::resampling

#endif
