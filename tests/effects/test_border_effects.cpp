// The border effects on single rows with exact expected bytes, on random rows
// against the plain arithmetic, their errors, and the flip.
#include <QtTest>

#include <QRandomGenerator>

#include <cstring>
#include <functional>
#include <vector>

#include "core/error.h"
#include "graphics/bitmap.h"
#include "graphics/effects.h"
#include "tests/support/bitmap_checks.h"

using namespace varnel;

namespace {

using Bytes = std::vector<int>;

// A one-row picture with the values in byte `channel` of each pixel and the
// other two bytes at 0 (so a mix-up of bytes shows).
Bitmap rowPicture(const Bytes& values, int channel) {
    // Every byte is written, including the zeros, so the row does not depend on what a new bitmap
    // contains.
    Bitmap b(static_cast<int>(values.size()), 1, PixelFormat::Bit24);
    for (std::size_t x = 0; x < values.size(); ++x)
        for (int c = 0; c < 3; ++c) b.scanLine(0)[3 * x + c] = static_cast<std::uint8_t>(c == channel ? values[x] : 0);
    return b;
}

// A nonzero byte in either other channel returns {-1}, a value no byte can have, so the comparison
// in the calling test fails.
Bytes rowValues(const Bitmap& b, int channel) {
    Bytes v;
    for (int x = 0; x < b.width(); ++x) {
        for (int c = 0; c < 3; ++c)
            if (c != channel && b.scanLine(0)[3 * x + c] != 0) return {-1};
        v.push_back(b.scanLine(0)[3 * x + channel]);
    }
    return v;
}

using support::errorOf;

// An effect applied to two bitmaps.
using Effect = std::function<void(Bitmap& a, Bitmap& b)>;

// The pattern is written by byte and not by pixel, so the three bytes of a pixel differ. It is
// filled at 24 bits and converted afterwards, which lets one loop serve all formats.
Bitmap patterned(int w, int h, PixelFormat f) {
    Bitmap b(w, h, PixelFormat::Bit24);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < 3 * w; ++x) b.scanLine(y)[x] = static_cast<std::uint8_t>((x * 37 + y * 91) % 256);
    b.setPixelFormat(f);
    return b;
}

// The plain arithmetic, one division per value, on the bytes of one channel.
long long roundHalfEvenPlain(long long num, long long den) {
    // C++ division truncates toward zero, so a negative remainder is first turned into a floor
    // division; den must be positive. A tie then goes to the even neighbour: 29 / 2 has q = 14 and
    // stays 14, while 27 / 2 has q = 13 and becomes 14.
    long long q = num / den, r = num % den;
    if (r < 0) --q, r += den;
    return q + ((2 * r > den || (2 * r == den && q % 2 != 0)) ? 1 : 0);
}

void blendEdgesPlain(Bytes& v, int divisor) {
    const int w = static_cast<int>(v.size()), d = w / divisor;
    // Covers strips of 0 and 1 columns as well as the negative widths that a negative divisor
    // gives.
    if (d < 2) return;
    // The right strip comes first, and its inner end v[w - d] is overwritten in the last step, so
    // every step reads the original value.
    for (int i = 1; i <= d - 1; ++i)
        v[w - 1 - i] = static_cast<int>(roundHalfEvenPlain(1LL * v[w - 1] * d + 1LL * (v[w - d] - v[w - 1]) * i, d));
    // Counting down is essential: the first step rewrites v[d - 1], and the later steps read that
    // new value. For {0, 0, 0, 100} with d = 4, the right pass leaves {25, 50, 75, 100}. Then v[3]
    // becomes 325 / 4 = 81, v[2] is (100 + 56 * 2) / 4 = 53 and v[1] is 156 / 4 = 39.
    for (int i = d - 1; i >= 0; --i)
        v[i] = static_cast<int>(roundHalfEvenPlain(1LL * v[0] * d + 1LL * (v[d - 1] - v[0]) * i, d));
}

Bytes edgeGradientPlain(const Bytes& v, int stripWidth) {
    const long long w = static_cast<long long>(v.size()), first = v.front(), last = v.back();
    const int sw = stripWidth == 0 ? static_cast<int>(w) : stripWidth;
    // -1 marks a column that no source position has reached yet.
    Bytes t(sw, -1);
    const long long step = sw * 1000LL / w;
    // Positions are scaled in thousandths, and i grows, so the largest i wins when several land on
    // one column. For {10, 0, 0, 50} and a strip of 2 the step is 500; i = 2 and i = 3 both hit
    // column 1, which keeps 50 * 1 / 4 + 10 * 3 / 4 = 12 + 7 = 19.
    for (long long i = 1; i < w; ++i) t[i * step / 1000] = static_cast<int>(last * (w - i) / w + first * i / w);
    t[0] = static_cast<int>(last);  // whatever landed there
    // Unwritten columns: between the written neighbours, toward `first` at the end.
    for (int x = 1; x < sw; ++x) {
        if (t[x] >= 0) continue;
        // Column a always has a value, because t[0] was set above and every gap before x has been
        // filled. After the last written column, b equals sw and the run leads to `first`: with 19
        // in column 6 of 8, column 7 gets (19 + 10) / 2 = 14.5, rounded to the even 14.
        const int a = x - 1;
        int b = x;
        while (b < sw && t[b] < 0) ++b;
        const long long va = t[a], vb = b < sw ? t[b] : first;
        for (; x < b; ++x) t[x] = static_cast<int>(roundHalfEvenPlain(va * (b - x) + vb * (x - a), b - a));
    }
    return t;
}

}  // namespace

Q_DECLARE_METATYPE(Effect)

class TestBorderEffects : public QObject {
    Q_OBJECT

private slots:
    void blendEdges_data() {
        QTest::addColumn<Bytes>("row");
        QTest::addColumn<int>("divisor");
        QTest::addColumn<Bytes>("expected");
        QTest::newRow("strips overlap: left reads the rewritten last pixel")
            << Bytes{0, 0, 0, 100} << 1 << Bytes{25, 39, 53, 81};
        // The strips are 4 wide. On the left, v[3] is 90 / 4 = 22.5 and goes to 22, and v[1] is
        // then 22 / 4 = 5.5 and goes to 6, so both directions of the tie rule appear in one row.
        QTest::newRow("ties to even") << Bytes{0, 10, 20, 30, 40, 50, 60, 200} << 2
                                      << Bytes{0, 6, 11, 22, 80, 120, 160, 200};
        // 29 * 7 / 14 is exactly 14.5 (not 14.500000000000002): the even 14.
        QTest::newRow("exact tie at D = 14")
            << Bytes{0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 29, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0} << 2
            << Bytes{0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 27, 25, 23, 21, 19, 17, 14, 12, 10, 8, 6, 4, 2, 0};
        QTest::newRow("strip of 1 changes nothing") << Bytes{9, 200, 3, 77, 1} << 3 << Bytes{9, 200, 3, 77, 1};
        QTest::newRow("strip of 0 changes nothing") << Bytes{9, 200, 3} << 4 << Bytes{9, 200, 3};
        QTest::newRow("negative divisor changes nothing") << Bytes{9, 200, 3, 77} << -1 << Bytes{9, 200, 3, 77};
    }
    void blendEdges() {
        QFETCH(Bytes, row);
        QFETCH(int, divisor);
        QFETCH(Bytes, expected);
        // Running the same row through each byte position shows that the channels are handled
        // alike and do not leak into each other.
        for (int channel = 0; channel < 3; ++channel) {
            Bitmap b = rowPicture(row, channel);
            // The qualification is needed, because inside the class the plain name finds the test
            // slot, which hides the free function.
            varnel::blendEdges(b, divisor);
            QCOMPARE(rowValues(b, channel), expected);
        }
    }

    // Random rows, all three bytes of a pixel different, against the plain
    // arithmetic above.
    void againstPlainArithmetic() {
        // The fixed seed makes every run use the same rows, so a failure can be repeated.
        QRandomGenerator random(20240611);
        for (int trial = 0; trial < 400; ++trial) {
            // The first half of the trials uses widths of 1 to 40, where strips overlap or vanish;
            // the second half goes up to 1500.
            const int w = trial < 200 ? 1 + random.bounded(40) : 1 + random.bounded(1500);
            Bitmap src(w, 2, PixelFormat::Bit24);
            for (int y = 0; y < 2; ++y)
                for (int x = 0; x < 3 * w; ++x) src.scanLine(y)[x] = static_cast<std::uint8_t>(random.bounded(256));
            auto channel = [&](const Bitmap& b, int y, int c) {
                Bytes v;
                for (int x = 0; x < b.width(); ++x) v.push_back(b.scanLine(y)[3 * x + c]);
                return v;
            };
            const int divisor = 1 + random.bounded(5);
            // About a quarter of the trials pass 0, meaning the source's width. The others range
            // from 1 to 3w + 2, so strips are both narrower and wider than the source.
            const int stripWidth = random.bounded(4) == 0 ? 0 : 1 + random.bounded(3 * w + 2);
            // blendEdges works in place, so it gets a copy; src must stay unchanged as the input
            // for edgeGradient and for both models.
            Bitmap blended = src, strip(0, 0, PixelFormat::Bit24);
            varnel::blendEdges(blended, divisor);
            varnel::edgeGradient(src, strip, stripWidth);
            for (int y = 0; y < 2; ++y)
                for (int c = 0; c < 3; ++c) {
                    Bytes expected = channel(src, y, c);
                    blendEdgesPlain(expected, divisor);
                    QVERIFY2(channel(blended, y, c) == expected,
                             qPrintable(QString("blendEdges w %1 divisor %2").arg(w).arg(divisor)));
                    QVERIFY2(channel(strip, y, c) == edgeGradientPlain(channel(src, y, c), stripWidth),
                             qPrintable(QString("edgeGradient w %1 strip %2").arg(w).arg(stripWidth)));
                }
        }
    }

    void blendEdgesDivisorZero() {
        Bitmap b = rowPicture({1, 2, 3, 4}, 0);
        // The error has to come before any pixel is written, which the comparison with this copy
        // checks.
        const Bitmap before = b;
        QCOMPARE(errorOf([&] { varnel::blendEdges(b, 0); }), QString("Division by zero"));
        QVERIFY(b.image() == before.image());
    }

    void edgeGradient_data() {
        QTest::addColumn<Bytes>("row");
        QTest::addColumn<int>("stripWidth");
        QTest::addColumn<Bytes>("expected");
        QTest::newRow("width 0 means the source's") << Bytes{10, 0, 0, 50} << 0 << Bytes{50, 39, 30, 19};
        QTest::newRow("same width") << Bytes{10, 0, 0, 50} << 4 << Bytes{50, 39, 30, 19};
        QTest::newRow("narrower: the largest i stays") << Bytes{10, 0, 0, 50} << 2 << Bytes{50, 19};
        // Columns between written ones are interpolated; after the last one the
        // strip leads toward the source's first pixel.
        QTest::newRow("twice as wide") << Bytes{10, 0, 0, 50} << 8 << Bytes{50, 44, 39, 34, 30, 24, 19, 14};
        QTest::newRow("one column more") << Bytes{10, 0, 0, 50} << 5 << Bytes{50, 39, 30, 19, 14};
        QTest::newRow("one-pixel source") << Bytes{77} << 3 << Bytes{77, 77, 77};
    }
    void edgeGradient() {
        QFETCH(Bytes, row);
        QFETCH(int, stripWidth);
        QFETCH(Bytes, expected);
        for (int channel = 0; channel < 3; ++channel) {
            const Bitmap src = rowPicture(row, channel);
            // The strip starts at a size that fits no row, so the effect must resize it to the
            // requested width and the source's height.
            Bitmap strip(3, 5, PixelFormat::Bit24);
            varnel::edgeGradient(src, strip, stripWidth);
            QCOMPARE(strip.height(), 1);
            QCOMPARE(rowValues(strip, channel), expected);
        }
    }

    void edgeGradientOfEmptySource() {
        Bitmap src(0, 0, PixelFormat::Bit24);
        Bitmap strip(2, 2, PixelFormat::Bit24);
        QCOMPARE(errorOf([&] { varnel::edgeGradient(src, strip, 6); }), QString("Division by zero"));
        QCOMPARE(strip.width(), 0);  // resized before the failure (0 high)
    }

    void mirrorBlend_data() {
        QTest::addColumn<Bytes>("row");
        QTest::addColumn<Bytes>("expected");
        // (0 + 255) / 2 is 127.5 and (10 + 21) / 2 is 15.5; both go to the even neighbour above,
        // 128 and 16.
        QTest::newRow("even width") << Bytes{0, 10, 21, 255} << Bytes{128, 16, 16, 128};
        QTest::newRow("2.5 to even") << Bytes{2, 3} << Bytes{2, 2};
        QTest::newRow("odd width keeps the middle") << Bytes{5, 9, 200} << Bytes{102, 9, 102};
        QTest::newRow("symmetric unchanged") << Bytes{4, 250, 17, 250, 4} << Bytes{4, 250, 17, 250, 4};
    }
    void mirrorBlend() {
        QFETCH(Bytes, row);
        QFETCH(Bytes, expected);
        for (int channel = 0; channel < 3; ++channel) {
            const Bitmap src = rowPicture(row, channel);
            Bitmap target(7, 3, PixelFormat::Bit24);
            varnel::mirrorBlend(src, target);
            QCOMPARE(target.width(), src.width());
            QCOMPARE(target.height(), 1);
            QCOMPARE(rowValues(target, channel), expected);
        }
    }

    void flipHorizontal() {
        // Starting from 32 bits checks that the flip converts the bitmap to 24 bits itself, unlike
        // the other effects, which refuse a different format.
        const Bitmap original = patterned(7, 4, PixelFormat::Bit32);
        Bitmap b = original;
        varnel::flipHorizontal(b);
        QCOMPARE(b.pixelFormat(), PixelFormat::Bit24);
        Bitmap original24 = original;
        original24.setPixelFormat(PixelFormat::Bit24);
        for (int y = 0; y < 4; ++y)
            for (int x = 0; x < 7; ++x)
                QVERIFY(std::memcmp(b.scanLine(y) + 3 * x, original24.scanLine(y) + 3 * (6 - x), 3) == 0);
        varnel::flipHorizontal(b);
        QVERIFY(b.image() == original24.image());
    }

    // The effects take 24-bit bitmaps only, and name the one that is not.
    void otherFormatsAreRefused_data() {
        QTest::addColumn<Effect>("effect");  // on an 8-bit picture and a 24-bit one
        QTest::addColumn<QString>("error");
        QTest::newRow("blendEdges") << Effect([](Bitmap& b8, Bitmap&) { varnel::blendEdges(b8, 1); })
                                    << "The picture must have 24 bits per pixel";
        QTest::newRow("mirrorBlend") << Effect([](Bitmap& b8, Bitmap& b24) { varnel::mirrorBlend(b8, b24); })
                                     << "The source must have 24 bits per pixel";
        QTest::newRow("edgeGradient") << Effect([](Bitmap& b8, Bitmap& b24) { varnel::edgeGradient(b8, b24, 0); })
                                      << "The source must have 24 bits per pixel";
    }
    void otherFormatsAreRefused() {
        QFETCH(Effect, effect);
        QFETCH(QString, error);
        // The 8-bit bitmap is the one each effect must reject, while the 24-bit target is valid,
        // so the message has to name the source or the picture.
        Bitmap b8 = patterned(4, 2, PixelFormat::Bit8), b24(4, 2, PixelFormat::Bit24);
        QCOMPARE(errorOf([&] { effect(b8, b24); }), error);
    }
};

QTEST_GUILESS_MAIN(TestBorderEffects)
#include "test_border_effects.moc"
