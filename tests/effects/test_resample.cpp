// Filtered resampling: kernels, weight lists, exact bytes, errors, formats and
// row layouts, and random pictures against a plain reference kept here.
#include <QtTest>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <random>
#include <string_view>
#include <vector>

#include "core/error.h"
#include "graphics/bitmap.h"
#include "graphics/pixels/resample_sums.h"
#include "graphics/pixels/x87_precision.h"
#include "graphics/resample.h"
#include "tests/support/bitmap_checks.h"

using namespace varnel;

namespace {

using Bytes = std::vector<int>;

using support::picture24;

Bitmap randomPicture(int w, int h, unsigned seed) {
    std::mt19937 rng(seed);
    // Mostly smooth with some hard edges, so that sums overshoot both ends.
    return picture24(w, h, [&](int x, int y, int c) {
        const int r = static_cast<int>(rng() % 256);
        return (x / 3 + y / 2 + c) % 5 == 0 ? (r < 128 ? 0 : 255) : r;
    });
}

// A float in hexadecimal, to compare bit for bit (QCOMPARE of floats allows a
// relative error) and to show the bits when they differ.
QString hexFloat(float f) {
    char text[32];
    std::snprintf(text, sizeof text, "%a", static_cast<double>(f));  // QString::asprintf has no %a
    return QString::fromLatin1(text);
}

using support::errorOf;
using support::sameRows24;

// ---- The plain reference: the arithmetic written out once more, step by step.

struct RefEntry {
    int index;
    float weight;
};

std::vector<std::vector<RefEntry>> refLists(int count, int n, float scale, FilterKernel k, float support) {
    std::vector<std::vector<RefEntry>> lists(count);
    const bool shrink = scale < 1.0f;
    const float width = shrink ? support / scale : support;
    const float f = shrink ? 1.0f / scale : 1.0f;
    for (int i = 0; i < count; ++i) {
        const float c = static_cast<float>(i) / scale;
        const int left = static_cast<int>(std::floor(static_cast<long double>(c) - width));
        const int right = static_cast<int>(std::ceil(static_cast<long double>(c) + width));
        for (int j = left; j <= right; ++j) {
            float w;
            if (shrink)
                w = static_cast<float>(k(static_cast<float>((static_cast<long double>(c) - j) / f)) /
                                       static_cast<long double>(f));
            else
                w = k(static_cast<float>(static_cast<long double>(c) - j));
            if (w == 0.0f) continue;
            int s = j < 0 ? -j : j >= n ? 2 * n - 1 - j : j;
            s = std::clamp(s, 0, n - 1);
            lists[i].push_back({s, w});
        }
    }
    return lists;
}

std::uint8_t refByte(float sum) {
    if (sum > 255.0f) return 255;
    if (sum < 0.0f) return 0;
    const float fl = std::floor(sum);
    const float frac = sum - fl;
    int v = static_cast<int>(fl);
    if (frac > 0.5f || (frac == 0.5f && v % 2 == 1)) ++v;
    return static_cast<std::uint8_t>(v);
}

// One step of a sum: the product is exact in double, the sum rounded to single.
float refStep(float sum, int byte, float weight) {
    return static_cast<float>(static_cast<double>(sum) + static_cast<double>(byte) * static_cast<double>(weight));
}

Bitmap refResample(const Bitmap& src, int tw, int th, const FilterEntry& filter) {
    const int sw = src.width(), sh = src.height();
    const float sx = sw == 1 ? static_cast<float>(tw) : static_cast<float>(static_cast<long double>(tw - 1) / (sw - 1));
    const float sy = sh == 1 ? static_cast<float>(th) : static_cast<float>(static_cast<long double>(th - 1) / (sh - 1));
    const auto hl = refLists(tw, sw, sx, filter.kernel, filter.support);
    std::vector<std::uint8_t> work(static_cast<std::size_t>(tw) * sh * 3);
    for (int y = 0; y < sh; ++y)
        for (int i = 0; i < tw; ++i)
            for (int c = 0; c < 3; ++c) {
                float sum = 0.0f;
                for (const RefEntry& e : hl[i]) sum = refStep(sum, src.scanLine(y)[3 * e.index + c], e.weight);
                work[(static_cast<std::size_t>(y) * tw + i) * 3 + c] = refByte(sum);
            }
    const auto vl = refLists(th, sh, sy, filter.kernel, filter.support);
    Bitmap out(tw, th, PixelFormat::Bit24);
    for (int x = 0; x < tw; ++x)
        for (int r = 0; r < th; ++r)
            for (int c = 0; c < 3; ++c) {
                float sum = 0.0f;
                for (const RefEntry& e : vl[r])
                    sum = refStep(sum, work[(static_cast<std::size_t>(e.index) * tw + x) * 3 + c], e.weight);
                out.scanLine(r)[3 * x + c] = refByte(sum);
            }
    return out;
}

// The two ways resampling can run: the best code the processor allows, and
// the plain code; both must give the same bytes.
using Code = detail::ResampleCode;
const std::pair<const char*, Code> kCodes[] = {{"best code", Code::Best}, {"plain code", Code::Plain}};

}  // namespace

Q_DECLARE_METATYPE(Code)

class TestResample : public QObject {
    Q_OBJECT

private slots:
    // Each filter's support is where its kernel ends: the weight just inside
    // it is not 0 (the window would drop a pixel that counts), the weight at it
    // and beyond is (the window would hold pixels of no weight).
    void supportsEndTheirKernels() {
        for (const FilterEntry& f : kFilterTable) {
            const float inside = std::nextafter(f.support, 0.0f) - 0.005f;
            QVERIFY2(f.kernel(inside) != 0.0f && f.kernel(-inside) != 0.0f, f.displayName);
            for (const float beyond : {f.support + 0.001f, f.support + 1.0f}) {
                QVERIFY2(f.kernel(beyond) == 0.0f, f.displayName);
                QVERIFY2(f.kernel(-beyond) == 0.0f, f.displayName);
            }
        }
    }

    // Filters are found by name whatever the case of its letters, and only by their whole name.
    void filtersByName_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("found");  // "" for none
        QTest::newRow("as listed") << "Hermite"
                                   << "Hermite";
        QTest::newRow("lower case") << "hermite"
                                    << "Hermite";
        QTest::newRow("upper case, with a hyphen") << "B-SPLINE"
                                                   << "B-Spline";
        QTest::newRow("last entry") << "mitchell"
                                    << "Mitchell";
        QTest::newRow("prefix") << "Herm"
                                << "";
        QTest::newRow("longer") << "Hermites"
                                << "";
        QTest::newRow("trailing blank") << "Box "
                                        << "";
        QTest::newRow("empty") << ""
                               << "";
    }
    void filtersByName() {
        QFETCH(QString, name);
        QFETCH(QString, found);
        const FilterEntry* f = varnel::findFilter(name.toStdString());
        QCOMPARE(f ? QString(f->displayName) : QString(), found);
        if (f) QVERIFY(f >= kFilterTable.data() && f < kFilterTable.data() + kFilterTable.size());
    }

    void kernelValues_data() {
        QTest::addColumn<QString>("filter");
        QTest::addColumn<float>("x");
        QTest::addColumn<float>("expected");
        QTest::newRow("Hermite(0.5)") << "Hermite" << 0.5f << 0.5f;
        QTest::newRow("Bell(1)") << "Bell" << 1.0f << 0.125f;
        QTest::newRow("B-Spline(0)") << "B-Spline" << 0.0f << static_cast<float>(2.0L / 3.0L);
        QTest::newRow("Mitchell(0)") << "Mitchell" << 0.0f << static_cast<float>(8.0L / 9.0L);
        QTest::newRow("Lanczos3(0)") << "Lanczos3" << 0.0f << 1.0f;
        QTest::newRow("Box(0.5)") << "Box" << 0.5f << 1.0f;
        QTest::newRow("Box(-0.5)") << "Box" << -0.5f << 0.0f;
        QTest::newRow("Triangle(-0.25)") << "Triangle" << -0.25f << 0.75f;
        QTest::newRow("B-Spline(1.5)") << "B-Spline" << 1.5f << static_cast<float>(0.125L / 6.0L);
        // Every kernel but Box (whose half-open window keeps +0.5) is 0 at its support and beyond.
        for (const FilterEntry& f : kFilterTable) {
            if (std::string_view(f.displayName) == "Box") continue;
            QTest::addRow("%s at support", f.displayName) << f.displayName << f.support << 0.0f;
            QTest::addRow("%s at -support", f.displayName) << f.displayName << -f.support << 0.0f;
            QTest::addRow("%s beyond", f.displayName) << f.displayName << f.support + 0.25f << 0.0f;
        }
    }
    void kernelValues() {
        QFETCH(QString, filter);
        QFETCH(float, x);
        QFETCH(float, expected);
        const FilterEntry* f = findFilter(filter.toStdString());
        QVERIFY(f);
        QCOMPARE(hexFloat(f->kernel(x)), hexFloat(expected));
    }

    // Every kernel between its special points, against its closed form worked
    // out here in double precision. The kernels round some intermediates to
    // single precision, so the two agree to a few units of the last place of a
    // float; a wrong constant, factor, sign or branch limit is far outside that.
    void kernelsBetweenTheirKnots_data() {
        QTest::addColumn<QString>("filter");
        QTest::addColumn<double>("x");
        const double points[] = {0.05, 0.2,  0.37, 0.49, 0.51, 0.66, 0.8, 0.99, 1.01,
                                 1.2,  1.45, 1.55, 1.75, 1.98, 2.1,  2.5, 2.77, 2.99};
        for (const FilterEntry& f : kFilterTable) {
            const char* name = f.displayName;
            const float support = f.support;
            for (const double t : points) {
                if (t >= support) continue;
                QTest::addRow("%s(%g)", name, t) << QString(name) << t;
                QTest::addRow("%s(-%g)", name, t) << QString(name) << -t;
            }
        }
    }
    void kernelsBetweenTheirKnots() {
        QFETCH(QString, filter);
        QFETCH(double, x);
        const double t = std::fabs(x), pi = std::acos(-1.0);
        const auto sinc = [pi](double v) { return v == 0.0 ? 1.0 : std::sin(pi * v) / (pi * v); };
        double expected = 0.0;
        if (filter == "Box")
            expected = t < 0.5 ? 1.0 : 0.0;
        else if (filter == "Triangle")
            expected = 1.0 - t;
        else if (filter == "Hermite")
            expected = 2.0 * t * t * t - 3.0 * t * t + 1.0;
        else if (filter == "Bell")
            expected = t < 0.5 ? 0.75 - t * t : (t - 1.5) * (t - 1.5) / 2.0;
        else if (filter == "B-Spline")
            expected = t < 1.0 ? t * t * t / 2.0 - t * t + 2.0 / 3.0 : (2.0 - t) * (2.0 - t) * (2.0 - t) / 6.0;
        else if (filter == "Lanczos3")
            expected = sinc(t) * sinc(t / 3.0);
        else if (filter == "Mitchell")  // B = C = 1/3
            expected = t < 1.0 ? (7.0 * t * t * t - 12.0 * t * t + 16.0 / 3.0) / 6.0
                               : (-7.0 / 3.0 * t * t * t + 12.0 * t * t - 20.0 * t + 32.0 / 3.0) / 6.0;
        else
            QFAIL("no closed form for this filter");
        const float got = findFilter(filter.toStdString())->kernel(static_cast<float>(x));
        if (std::fabs(double(got) - expected) > 4e-6)
            QFAIL(qPrintable(QStringLiteral("%1(%2) is %3, expected %4")
                                 .arg(filter)
                                 .arg(x)
                                 .arg(double(got), 0, 'g', 9)
                                 .arg(expected, 0, 'g', 9)));
    }

    void reflectIndex_data() {
        QTest::addColumn<int>("j");
        QTest::addColumn<int>("n");
        QTest::addColumn<int>("expected");
        QTest::newRow("inside") << 3 << 5 << 3;
        QTest::newRow("-1 reads 1") << -1 << 5 << 1;
        QTest::newRow("-2 reads 2") << -2 << 5 << 2;
        QTest::newRow("n reads n-1") << 5 << 5 << 4;
        QTest::newRow("n+1 reads n-2") << 6 << 5 << 3;
        QTest::newRow("still left of 0: clamped") << 2 << 1 << 0;
        QTest::newRow("still right: clamped") << -3 << 2 << 1;
    }
    void reflectIndex() {
        QFETCH(int, j);
        QFETCH(int, n);
        QFETCH(int, expected);
        QCOMPARE(varnel::reflectIndex(j, n), expected);
    }

    void weightListsOfTheSameSize() {
        const auto lists = buildWeightLists(6, 6, resampleScale(6, 6), hermiteKernel, 1.0f);
        QCOMPARE(lists.size(), std::size_t(6));
        for (int i = 0; i < 6; ++i) {
            QCOMPARE(lists[i].entries.size(), std::size_t(1));
            QCOMPARE(lists[i].entries[0].sourceIndex, i);
            QCOMPARE(lists[i].entries[0].weight, 1.0f);
        }
    }

    // Threads on Windows run long double arithmetic at 53 bits unless told
    // otherwise; the scale and the weights must come out as at 64 bits.
    void weightsAtAnyX87Precision() {
#if !defined(__x86_64__) && !defined(__i386__)
        QSKIP("long double arithmetic has no precision setting on this processor");
#endif
        // Mitchell from 135 to 190 pixels: one weight is the kernel at 0x1.4a8p+0,
        // which is another float when the kernel runs at 53 bits.
        const float x = 0x1.4a8p+0f;
        const float kernelAt64 = mitchellKernel(x);
        const float scale = resampleScale(190, 135);
        const auto expected = buildWeightLists(190, 135, scale, mitchellKernel, 2.0f);

        const X87PrecisionScope at53(X87Precision::Double);
        QVERIFY(mitchellKernel(x) != kernelAt64);  // the case tells the two precisions apart
        QCOMPARE(hexFloat(resampleScale(190, 135)), hexFloat(scale));
        const auto lists = buildWeightLists(190, 135, scale, mitchellKernel, 2.0f);
        QCOMPARE(lists.size(), expected.size());
        for (std::size_t i = 0; i < lists.size(); ++i) {
            QCOMPARE(lists[i].entries.size(), expected[i].entries.size());
            for (std::size_t e = 0; e < lists[i].entries.size(); ++e) {
                QCOMPARE(lists[i].entries[e].sourceIndex, expected[i].entries[e].sourceIndex);
                QCOMPARE(hexFloat(lists[i].entries[e].weight), hexFloat(expected[i].entries[e].weight));
            }
        }
    }

    // One step of a sum, rounded once. The factors and sums are chosen where a
    // product rounded first, or a sum rounded to double and then to float, gives
    // another float.
    void fusedMultiplyAdd_data() {
        QTest::addColumn<float>("a");
        QTest::addColumn<float>("b");
        QTest::addColumn<float>("c");
        QTest::addColumn<float>("expected");
        QTest::newRow("exact") << 255.0f << 0.5f << 0.25f << 127.75f;
        QTest::newRow("exact tie between floats: to even") << 1.0f << 0x1p-24f << 1.0f << 1.0f;
        QTest::newRow("product not rounded") << 0x1.000002p+0f << 0x1.fffffcp-1f << -1.0f << -0x1p-46f;
        // A step of the sum that must reach exactly 107.5 (the "one rounding" rows below).
        QTest::newRow("byte times weight plus sum") << 109.0f << 0x1.aaaaaap-1f << 0x1.3e0656p+3f << 0x1.93162p+6f;
        // The sum rounded to double lies on a tie between two floats; the exact sum does not.
        QTest::newRow("just below a tie") << 0x1.000002p+0f << 0x1.fffffcp-25f << 0x1.000002p+0f << 0x1.000002p+0f;
        QTest::newRow("just above a tie") << -0x1.000002p+0f << 0x1.fffffcp-25f << 0x1.000002p+0f << 0x1.000002p+0f;
        QTest::newRow("just below a negative tie")
            << -0x1.000002p+0f << 0x1.fffffcp-25f << -0x1.000002p+0f << -0x1.000002p+0f;
    }
    void fusedMultiplyAdd() {
        QFETCH(float, a);
        QFETCH(float, b);
        QFETCH(float, c);
        QFETCH(float, expected);
        QCOMPARE(hexFloat(resampling::fusedMultiplyAdd(a, b, c)), hexFloat(expected));
    }

    // One row (or column) of bytes resampled along one direction; every byte
    // of a pixel alike.
    void exactRows_data() {
        QTest::addColumn<Bytes>("source");
        QTest::addColumn<int>("size");
        QTest::addColumn<Bytes>("expected");
        QTest::addColumn<bool>("vertical");
        QTest::addColumn<Code>("code");
        for (bool vertical : {false, true})
            for (const auto& [how, code] : kCodes) {
                const char* dir = vertical ? "column" : "row";
                QTest::addRow("%s (0,255) to 3: 127.5 to even, %s", dir, how)
                    << Bytes{0, 255} << 3 << Bytes{0, 128, 255} << vertical << code;
                QTest::addRow("%s (0,255) to 5, %s", dir, how)
                    << Bytes{0, 255} << 5 << Bytes{0, 40, 128, 215, 255} << vertical << code;
                QTest::addRow("%s reduce to 2 reflects at the right, %s", dir, how)
                    << Bytes{0, 100, 200, 255} << 2 << Bytes{84, 223} << vertical << code;
                // The last sum is exactly 107.5 with one rounding per step (107.49999 with two).
                QTest::addRow("%s one rounding per multiply-add, %s", dir, how)
                    << Bytes{215, 111, 7, 187, 45, 161, 109} << 6 << Bytes{193, 87, 82, 106, 134, 108} << vertical
                    << code;
            }
    }
    void exactRows() {
        QFETCH(Bytes, source);
        QFETCH(int, size);
        QFETCH(Bytes, expected);
        QFETCH(bool, vertical);
        QFETCH(Code, code);
        const int n = static_cast<int>(source.size());
        Bitmap src = vertical ? picture24(1, n, [&](int, int y, int) { return source[y]; })
                              : picture24(n, 1, [&](int x, int, int) { return source[x]; });
        Bitmap dst(vertical ? 1 : size, vertical ? size : 1, PixelFormat::Bit24);
        detail::resampleRows(src.rows(), dst.rows(), hermiteKernel, 1.0f, code);
        Bytes got;
        for (int k = 0; k < size; ++k) {
            const std::uint8_t* p = vertical ? dst.scanLine(k) : dst.scanLine(0) + 3 * k;
            QCOMPARE(p[1], p[0]);
            QCOMPARE(p[2], p[0]);
            got.push_back(p[0]);
        }
        QCOMPARE(got, expected);
    }

    void sameSizeHermiteIsIdentity() {
        Bitmap src = randomPicture(37, 11, 1);
        const Bitmap before = src;
        Bitmap dst(37, 11, PixelFormat::Bit24);
        resampleBitmap(src, dst, hermiteKernel, 1.0f);
        QVERIFY(sameRows24(dst, before));
        QVERIFY(sameRows24(src, before));
    }

    void onePixelSourceFillsTheTarget() {
        Bitmap src = picture24(1, 1, [](int, int, int c) { return 10 + 100 * c; });
        Bitmap dst(3, 2, PixelFormat::Device);
        resampleBitmap(src, dst, hermiteKernel, 1.0f);
        QCOMPARE(dst.pixelFormat(), PixelFormat::Bit24);
        QCOMPARE(dst.width(), 3);
        QCOMPARE(dst.height(), 2);
        for (int y = 0; y < 2; ++y)
            for (int x = 0; x < 3; ++x)
                for (int c = 0; c < 3; ++c) QCOMPARE(int(dst.scanLine(y)[3 * x + c]), 10 + 100 * c);
    }

    void emptySourceChangesNothing_data() {
        QTest::addColumn<int>("w");
        QTest::addColumn<int>("h");
        QTest::newRow("width 0") << 0 << 4;
        QTest::newRow("height 0") << 4 << 0;
        QTest::newRow("0 x 0") << 0 << 0;
    }
    void emptySourceChangesNothing() {
        QFETCH(int, w);
        QFETCH(int, h);
        Bitmap src(w, h, PixelFormat::Bit8);
        Bitmap dst = randomPicture(3, 3, 2);
        dst.setPixelFormat(PixelFormat::Bit32);
        const Bitmap before = dst;
        QCOMPARE(errorOf([&] { resampleBitmap(src, dst, hermiteKernel, 1.0f); }), QString("Source bitmap too small"));
        QCOMPARE(src.pixelFormat(), PixelFormat::Bit8);
        QCOMPARE(dst.pixelFormat(), PixelFormat::Bit32);
        QVERIFY(dst.image() == before.image());
    }

    // A scale of exactly 0 stops the operation; the target keeps its pixels but
    // both bitmaps are already 24-bit.
    void zeroScale_data() {
        QTest::addColumn<int>("sw");
        QTest::addColumn<int>("sh");
        QTest::addColumn<int>("tw");
        QTest::addColumn<int>("th");
        QTest::newRow("width to 1") << 5 << 4 << 1 << 3;
        QTest::newRow("height to 1") << 5 << 4 << 3 << 1;
        QTest::newRow("both to 1") << 5 << 4 << 1 << 1;
    }
    void zeroScale() {
        QFETCH(int, sw);
        QFETCH(int, sh);
        QFETCH(int, tw);
        QFETCH(int, th);
        Bitmap src = randomPicture(sw, sh, 3);
        src.setPixelFormat(PixelFormat::Bit32);
        Bitmap dst = picture24(tw, th, [](int x, int y, int c) { return 7 * x + 3 * y + c; });
        const Bitmap before = dst;
        dst.setPixelFormat(PixelFormat::Bit32);
        QCOMPARE(errorOf([&] { resampleBitmap(src, dst, hermiteKernel, 1.0f); }),
                 QString("Floating point division by zero"));
        QCOMPARE(src.pixelFormat(), PixelFormat::Bit24);
        QCOMPARE(dst.pixelFormat(), PixelFormat::Bit24);
        QVERIFY(sameRows24(dst, before));
    }

    // Work far out of proportion to the pixels is refused before it starts:
    // target width x source height may pass 64 work pixels per source and
    // target pixel only by 2^24. A 2 x 4096 picture to W x 2 with the
    // triangle filter (every column's weights differ): W x 4096 <=
    // 64 x (8192 + 2 W) + 16777216 holds up to W = 4360 (17858560 <=
    // 17859584) and fails from 4361 on. Columns whose lists repeat (a box
    // stretched far) are made once a run, so they count once.
    void workOutOfProportion_data() {
        QTest::addColumn<QString>("filter");
        QTest::addColumn<int>("sw");
        QTest::addColumn<int>("tw");
        QTest::addColumn<QString>("error");  // empty: resampled
        QTest::newRow("the widest target allowed") << "Triangle" << 2 << 4360 << QString();
        QTest::newRow("one column more")
            << "Triangle" << 2 << 4361
            << "Resampling 2 x 4096 pixels to 4361 x 2 would take too long (it stretches one side and shrinks the "
               "other too far)";
        QTest::newRow("a box stretched far, its columns repeating") << "Box" << 1 << 100000 << QString();
    }
    void workOutOfProportion() {
        QFETCH(QString, filter);
        QFETCH(int, sw);
        QFETCH(int, tw);
        QFETCH(QString, error);
        Bitmap src = randomPicture(sw, 4096, 5);
        Bitmap dst(tw, 2, PixelFormat::Bit24);
        const FilterEntry& f = *findFilter(filter.toStdString());
        QCOMPARE(errorOf([&] { resampleBitmap(src, dst, f.kernel, f.support); }), error);
        QCOMPARE(dst.width(), tw);
        if (error.isEmpty() && tw <= 5000) QVERIFY(sameRows24(dst, refResample(src, tw, 2, f)));
    }

    void zeroTargetWidthWritesNothing() {
        Bitmap src = randomPicture(5, 4, 4);
        Bitmap dst;
        resampleBitmap(src, dst, hermiteKernel, 1.0f);
        QVERIFY(dst.empty());
        QCOMPARE(dst.pixelFormat(), PixelFormat::Bit24);
    }

    void sourceInAnotherFormatIsConverted() {
        // An 8-bit grey picture: converted in place, then resampled like its 24-bit copy.
        QImage grey(9, 5, QImage::Format_Indexed8);
        QList<QRgb> table;
        for (int i = 0; i < 256; ++i) table.push_back(qRgb(i, i, i));
        grey.setColorTable(table);
        for (int y = 0; y < 5; ++y)
            for (int x = 0; x < 9; ++x) grey.scanLine(y)[x] = static_cast<uchar>((x * 31 + y * 57) % 256);
        Bitmap src = Bitmap::fromImage(grey);
        QCOMPARE(src.pixelFormat(), PixelFormat::Bit8);
        Bitmap dst(14, 3, PixelFormat::Bit24);
        const FilterEntry& mitchell = *findFilter("Mitchell");
        resampleBitmap(src, dst, mitchell.kernel, mitchell.support);
        QCOMPARE(src.pixelFormat(), PixelFormat::Bit24);
        for (int y = 0; y < 5; ++y)
            for (int x = 0; x < 9; ++x)
                for (int c = 0; c < 3; ++c) QCOMPARE(int(src.scanLine(y)[3 * x + c]), (x * 31 + y * 57) % 256);
        QVERIFY(sameRows24(dst, refResample(src, 14, 3, mitchell)));
    }

    // Bottom-up rows, as a bitmap file stores them, on both sides.
    void negativeStrides_data() {
        QTest::addColumn<Code>("code");
        for (const auto& [how, code] : kCodes) QTest::newRow(how) << code;
    }
    void negativeStrides() {
        QFETCH(Code, code);
        const int sw = 23, sh = 17, tw = 10, th = 29;
        const Bitmap src = randomPicture(sw, sh, 5);
        const std::ptrdiff_t sStride = 3 * sw + 3, tStride = 3 * tw + 2;
        std::vector<std::uint8_t> sBuf(sStride * sh, 0xEE), tBuf(tStride * th, 0xEE);
        for (int y = 0; y < sh; ++y) std::memcpy(&sBuf[(sh - 1 - y) * sStride], src.scanLine(y), 3 * sw);
        const ConstRowsView sv(&sBuf[(sh - 1) * sStride], -sStride, sw, sh);
        const RowsView tv{&tBuf[(th - 1) * tStride], -tStride, tw, th};
        const FilterEntry& lanczos3 = *findFilter("Lanczos3");
        const Bitmap expected = refResample(src, tw, th, lanczos3);
        detail::resampleRows(sv, tv, lanczos3.kernel, lanczos3.support, code);
        for (int y = 0; y < th; ++y) {
            QVERIFY(std::memcmp(tv.row(y), expected.scanLine(y), 3 * tw) == 0);
            QCOMPARE(int(tv.row(y)[3 * tw]), 0xEE);  // padding untouched
        }
    }

    // Random pictures of awkward sizes through both code paths, against the
    // plain reference: every byte must match.
    void matchesReference_data() {
        QTest::addColumn<QString>("filter");
        QTest::addColumn<int>("sw");
        QTest::addColumn<int>("sh");
        QTest::addColumn<int>("tw");
        QTest::addColumn<int>("th");
        QTest::addColumn<Code>("code");
        const auto rows = [](const char* name, const char* filter, int sw, int sh, int tw, int th) {
            for (const auto& [how, code] : kCodes)
                QTest::addRow("%s, %s", name, how) << filter << sw << sh << tw << th << code;
        };
        rows("Hermite shrink", "Hermite", 203, 61, 17, 9);
        rows("Hermite enlarge", "Hermite", 13, 9, 71, 33);
        rows("Hermite mixed", "Hermite", 90, 7, 41, 30);
        rows("Box shrink", "Box", 50, 41, 19, 13);
        rows("Triangle enlarge", "Triangle", 5, 6, 19, 23);
        rows("Bell mixed", "Bell", 33, 12, 20, 25);
        rows("B-Spline shrink to 2", "B-Spline", 40, 9, 2, 2);
        rows("Lanczos3 overshoots", "Lanczos3", 64, 19, 27, 45);
        rows("Lanczos3 from 2 pixels", "Lanczos3", 2, 2, 9, 3);
        rows("Mitchell from 1 pixel", "Mitchell", 1, 3, 5, 8);
        rows("Mitchell wide", "Mitchell", 301, 10, 150, 10);
        rows("Hermite, one list over many pixels", "Hermite", 1500, 4, 3, 3);
        rows("Hermite larger picture", "Hermite", 640, 240, 333, 250);
    }
    void matchesReference() {
        QFETCH(QString, filter);
        QFETCH(int, sw);
        QFETCH(int, sh);
        QFETCH(int, tw);
        QFETCH(int, th);
        QFETCH(Code, code);
        const FilterEntry& f = *findFilter(filter.toStdString());
        const Bitmap src = randomPicture(sw, sh, static_cast<unsigned>(sw * 131 + th));
        Bitmap dst(tw, th, PixelFormat::Bit24);
        detail::resampleRows(src.rows(), dst.rows(), f.kernel, f.support, code);
        QVERIFY(sameRows24(dst, refResample(src, tw, th, f)));
    }

    // The target is made a part at a time (blocks of rows, stretches of
    // columns, each with its own weight lists). With the parts made tiny, every
    // seam between them is crossed many times: the bytes must not change.
    void partsMatchWholePasses_data() {
        QTest::addColumn<QString>("filter");
        QTest::addColumn<int>("sw");
        QTest::addColumn<int>("sh");
        QTest::addColumn<int>("tw");
        QTest::addColumn<int>("th");
        QTest::addColumn<int>("listEntries");  // weight entries held at once
        QTest::addColumn<int>("workBytes");    // work picture bytes held at once
        QTest::addColumn<Code>("code");
        const auto rows = [](const char* name, const char* filter, int sw, int sh, int tw, int th, int entries,
                             int bytes) {
            for (const auto& [how, code] : kCodes)
                QTest::addRow("%s, %s", name, how) << filter << sw << sh << tw << th << entries << bytes << code;
        };
        rows("one entry, one column at a time", "Lanczos3", 31, 17, 45, 23, 1, 1);
        rows("wide target, stretches of columns", "Mitchell", 40, 30, 400, 3, 1 << 20, 3 * 30 * 37);
        rows("tall target, blocks of rows", "Triangle", 9, 12, 5, 300, 40, 1 << 20);
        rows("shrink, lists longer than the limit", "Hermite", 300, 200, 7, 3, 10, 600);
        rows("both at once, box", "Box", 20, 50, 333, 111, 13, 500);
        rows("one row", "Bell", 70, 1, 500, 1, 9, 100);
        rows("one column", "B-Spline", 1, 90, 1, 400, 9, 100);
        // Lists over more than 65536 source pixels are summed without the
        // vector code's columns of floats (96 bytes a source pixel).
        rows("a long row shrunk to two pixels", "Mitchell", 140000, 9, 2, 3, 1 << 20, 1 << 20);
        // Runs of equal lists (a box stretched far) make one column each, copied.
        rows("box stretched far, one stretch", "Box", 20, 10, 400, 7, 1 << 20, 1 << 20);
        rows("box stretched far, many stretches", "Box", 9, 30, 1000, 45, 1 << 20, 3 * 30 * 97);
        rows("box stretched far, shrunk down", "Box", 7, 300, 500, 3, 1 << 20, 1 << 20);
    }
    void partsMatchWholePasses() {
        QFETCH(QString, filter);
        QFETCH(int, sw);
        QFETCH(int, sh);
        QFETCH(int, tw);
        QFETCH(int, th);
        QFETCH(int, listEntries);
        QFETCH(int, workBytes);
        QFETCH(Code, code);
        const FilterEntry& f = *findFilter(filter.toStdString());
        const Bitmap src = randomPicture(sw, sh, static_cast<unsigned>(sw * 7 + th));
        Bitmap dst(tw, th, PixelFormat::Bit24);
        detail::setResampleLimits(static_cast<std::size_t>(listEntries), static_cast<std::size_t>(workBytes));
        auto restore = qScopeGuard([] { detail::setResampleLimits(0, 0); });
        detail::resampleRows(src.rows(), dst.rows(), f.kernel, f.support, code);
        QVERIFY(sameRows24(dst, refResample(src, tw, th, f)));
    }

    // A source that shares memory with the target (rows of one buffer) is read
    // whole before the first target byte is written.
    void sourceSharingTheTarget_data() {
        QTest::addColumn<int>("targetStart");  // the target's first byte in the buffer
        QTest::addRow("the same bytes") << 0;
        QTest::addRow("overlapping, later") << 3 * 40 * 5 + 1;
        QTest::addRow("overlapping, earlier") << -(3 * 40 * 5);
    }
    void sourceSharingTheTarget() {
        QFETCH(int, targetStart);
        const int w = 40, h = 30;
        const Bitmap src = randomPicture(w, h, 77);
        std::vector<std::uint8_t> buffer(3 * w * h * 3, 0);
        const std::ptrdiff_t sourceStart = 3 * w * h;
        for (int y = 0; y < h; ++y) std::memcpy(&buffer[sourceStart + 3 * w * y], src.scanLine(y), 3 * w);
        const ConstRowsView sv(&buffer[sourceStart], 3 * w, w, h);
        const int tw = 37, th = 33;  // another size, so that no byte stays where it was
        const RowsView tv{&buffer[sourceStart + targetStart], 3 * tw, tw, th};
        const FilterEntry& lanczos3 = *findFilter("Lanczos3");
        detail::setResampleLimits(1 << 20, 3 * w * 4);  // a few columns at a time
        auto restore = qScopeGuard([] { detail::setResampleLimits(0, 0); });
        detail::resampleRows(sv, tv, lanczos3.kernel, lanczos3.support, Code::Best);
        const Bitmap expected = refResample(src, tw, th, lanczos3);
        for (int y = 0; y < th; ++y) QVERIFY(std::memcmp(tv.row(y), expected.scanLine(y), 3 * tw) == 0);
    }
};

QTEST_GUILESS_MAIN(TestResample)
#include "test_resample.moc"
