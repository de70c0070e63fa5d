// "Create": the eight background modes, the picture placement and the gradient painter.
#include <QtTest>

#include <cstring>
#include <functional>
#include <optional>

#include "composer/composition.h"
#include "core/error.h"
#include "graphics/effects.h"
#include "tests/support/bitmap_checks.h"

using namespace varnel;

namespace {

// Runs composeBackground and paintGradient on small bitmaps and compares the result with colours
// worked out independently. The composition tests start from a ComposeInputs built around a
// generated picture, change a few fields and check the messages, the save flag, the size and the
// pixels. Expected images are functions from a position to a colour, so a row can leave a pixel
// open by returning nullopt. The refusal tests check the error text and whether its type is
// ComposeRefused. The painter tests work one level lower and pin which column each of the 256
// gradient bands lands on.
constexpr Color kRed = colors::red;
constexpr Color kWhite = colors::white;
constexpr Color kBlue = 0xFF0000;
// Being neither a grey nor a mix of the gradient end colours used here, it shows that a pixel was
// left untouched.
constexpr Color kMarker = 0x563412;  // a colour no operation here paints

// The 100 x 50 test picture: every pixel differs from its neighbours.
Color picturePixel(int x, int y) { return rgbColor(2 * x + 1, 4 * y + 2, 200); }

// The callback is asked for one byte at a time, and a 24-bit pixel is stored as blue, green, red,
// so byte 0 must give blue. With the default size red runs from 1 to 199 and green from 2 to 198,
// so no channel wraps past 255 and every position has its own colour.
Bitmap testPicture(int w = 100, int h = 50) {
    return support::picture24(w, h, [](int x, int y, int byte) {
        const Color c = picturePixel(x, y);
        return byte == 0 ? colorBlue(c) : byte == 1 ? colorGreen(c) : colorRed(c);
    });
}

using support::pixelAt;

// The inputs of a run with the test picture accepted and drawn.
ComposeInputs withPicture(BackgroundMode mode, int w, int h) {
    // Fields not set here keep the defaults of ComposeInputs, so a test has to set each colour,
    // offset or divisor its expectation depends on.
    ComposeInputs in;
    in.mode = mode;
    in.width = w;
    in.height = h;
    in.havePicture = true;
    in.picture = testPicture();
    return in;
}

// Changes the choice alone: havePicture stays true and the bitmap stays in the inputs. A mode that
// derives something from the loaded picture, such as the mirror, can therefore still use it, which
// differs from the refusal rows that clear havePicture. The argument is taken by value, so the
// caller's inputs are not altered.
ComposeInputs noPicture(ComposeInputs in) {
    in.choice = PictureChoice::None;
    return in;
}

// The picture drawn unscaled with its top-left corner at (left, top), or nothing.
std::optional<Color> pictureAt(int x, int y, int left, int top) {
    // The picture covers the half-open ranges left to left + 100 and top to top + 50. At left =
    // 10, x 10 maps to source column 0, x 109 to column 99, and x 110 gives nullopt, which callers
    // replace with their background through value_or.
    const int px = x - left, py = y - top;
    if (px < 0 || py < 0 || px >= 100 || py >= 50) return std::nullopt;
    return picturePixel(px, py);
}

// Expected colour of a result pixel; nullopt: not fixed by the command.
using Expect = std::function<std::optional<Color>(int x, int y)>;

// One channel of the strip column the edge gradient writes for source position i.
int edgeRun(int last, int first, int i, int w) { return last * (w - i) / w + first * i / w; }

}  // namespace

// QTest::addColumn and QFETCH pass values through Qt's meta-type system, so the types used as
// columns are declared here, at global scope and ahead of the test functions that use them.
Q_DECLARE_METATYPE(ComposeInputs)
Q_DECLARE_METATYPE(varnel::PixelFormat)
Q_DECLARE_METATYPE(Expect)

class TestComposition : public QObject {
    Q_OBJECT

private slots:
    // Qt Test runs every private slot as a test and calls the slot with the same name plus _data
    // first to fill its table. Renaming one of a pair without the other separates a test from its
    // rows.
    void modes_data();
    void modes();
    void twoWayGradient();
    void twoWayGradientColumns_data();
    void twoWayGradientColumns();
    void mergeDivisorReachesTheEffect_data();
    void mergeDivisorReachesTheEffect();
    void refusals_data();
    void refusals();

    void gradientBands_data();
    void gradientBands();
    void gradientColourTable();
    void gradientFormats_data();
    void gradientFormats();
};

// Each row gives the inputs, the messages in order, whether a result is to be saved, its size and
// its expected pixels. Where save is false the test stops before the last two, so those rows pass
// an empty QSize and an empty Expect.
void TestComposition::modes_data() {
    QTest::addColumn<ComposeInputs>("inputs");
    QTest::addColumn<QStringList>("messages");
    QTest::addColumn<bool>("save");
    QTest::addColumn<QSize>("size");
    QTest::addColumn<Expect>("expect");

    const QString tooSmall = QString::fromLatin1(composeMsg::backgroundTooSmall);

    {
        ComposeInputs in = noPicture(withPicture(BackgroundMode::NoGradient, 300, 60));
        in.color1 = kRed;
        QTest::newRow("no gradient, no picture: plain red")
            << in << QStringList() << true << QSize(300, 60) << Expect([](int, int) { return kRed; });
    }
    {
        ComposeInputs in = withPicture(BackgroundMode::NoGradient, 300, 60);
        in.color1 = kRed;
        in.offsetH = 10;
        in.offsetV = 5;
        QTest::newRow("no gradient, picture at (10, 5)")
            << in << QStringList() << true << QSize(300, 60)
            << Expect([](int x, int y) { return pictureAt(x, y, 10, 5).value_or(kRed); });
    }
    {
        // The height is 120 rather than 60 because the stretched picture reaches from y 5 to y 104
        // and should be visible in full.
        ComposeInputs in = withPicture(BackgroundMode::NoGradient, 300, 120);
        in.color1 = kRed;
        in.offsetH = 10;
        in.offsetV = 5;
        in.stretch = true;
        in.stretchWidth = 200;
        in.stretchHeight = 100;
        QTest::newRow("stretch 200 x 100 doubles the picture")
            << in << QStringList() << true << QSize(300, 120) << Expect([](int x, int y) -> std::optional<Color> {
                   // Doubling repeats each source pixel in a 2 x 2 block: x 10 and 11 both show
                   // source column 0, and x 13 gives (13 - 10) / 2 = 1. A smoothing stretch would
                   // fail here, since neighbouring pixels all differ.
                   if (x >= 10 && x < 210 && y >= 5 && y < 105) return picturePixel((x - 10) / 2, (y - 5) / 2);
                   return kRed;
               });
    }
    {
        ComposeInputs in = withPicture(BackgroundMode::NoGradient, 150, 40);
        // Pixel (0, 0) of the result shows picture pixel (20, 15). What remains of the picture is
        // 80 x 35 pixels in the top-left corner, and the rest is expected white.
        in.offsetH = -20;
        in.offsetV = -15;
        QTest::newRow("negative offsets clip the picture")
            << in << QStringList() << true << QSize(150, 40)
            << Expect([](int x, int y) { return pictureAt(x, y, -20, -15).value_or(kWhite); });
    }
    {
        ComposeInputs in = withPicture(BackgroundMode::Tiled, 300, 60);
        // Colour 1 is set to red so that the expected white background proves the missing tile
        // does not fall back to a fill with colour 1.
        in.color1 = kRed;
        in.offsetH = 10;
        in.offsetV = 5;
        QTest::newRow("tiled without a tile: message, picture on white")
            << in << QStringList{"Open BMP first"} << true << QSize(300, 60)
            << Expect([](int x, int y) { return pictureAt(x, y, 10, 5).value_or(kWhite); });
        QTest::newRow("tiled without a tile, no picture: nothing saved")
            << noPicture(in) << QStringList{"Open BMP first"} << false << QSize() << Expect();
    }
    {
        // A 3 x 2 tile, far from the 8 x 8 of a classic brush, repeats whole.
        ComposeInputs in = withPicture(BackgroundMode::Tiled, 301, 61);
        in.tile = Bitmap(3, 2, PixelFormat::Bit24);
        const Color tile[2][3] = {{kRed, kBlue, kMarker}, {kWhite, 0x00FF00, 0x808080}};
        for (int y = 0; y < 2; ++y)
            for (int x = 0; x < 3; ++x) {
                // Scan lines hold three bytes per pixel in the order blue, green, red, hence the
                // factor 3 and the order of the three writes below.
                std::uint8_t* p = in.tile.scanLine(y) + 3 * x;
                p[0] = static_cast<std::uint8_t>(colorBlue(tile[y][x]));
                p[1] = static_cast<std::uint8_t>(colorGreen(tile[y][x]));
                p[2] = static_cast<std::uint8_t>(colorRed(tile[y][x]));
            }
        in.offsetH = 150;
        in.offsetV = 9;
        // The lambda captures the array by value, because the row is evaluated in modes(), long
        // after this block has ended. Neither 301 nor 61 is a multiple of the tile size, so the
        // last column and the last row show a cut tile. The pattern counts from the background's
        // corner and not from the picture's offset.
        QTest::newRow("tile of 3 x 2 repeats from the top-left")
            << in << QStringList() << true << QSize(301, 61)
            << Expect([tile](int x, int y) { return pictureAt(x, y, 150, 9).value_or(tile[y % 2][x % 3]); });
    }
    {
        // With a picture 100 wide, a background of 101 leaves a single column beside it. Rows 50
        // to 59 lie below the picture and must be white even at x below 20, so the colour 1 area
        // is not painted in this case either.
        ComposeInputs in = withPicture(BackgroundMode::EdgeGradient, 101, 60);
        in.color1 = kRed;
        in.gradientOffset = 20;
        QTest::newRow("merge (grad) one pixel too narrow: message, picture on white")
            << in << QStringList{tooSmall} << true << QSize(101, 60)
            << Expect([](int x, int y) { return pictureAt(x, y, 0, 0).value_or(kWhite); });
        QTest::newRow("merge (grad), no picture: nothing at all")
            << noPicture(in) << QStringList() << false << QSize() << Expect();
    }
    {
        // The strip (300 columns for a 100-wide picture) lies at x 100 to 399 whatever
        // the offsets; its column 0 holds the last picture column, column 3i the run's
        // position i. The columns in between are the effect's own business.
        ComposeInputs in = withPicture(BackgroundMode::EdgeGradient, 400, 80);
        in.color1 = kRed;
        in.gradientOffset = 30;
        in.offsetH = 7;
        in.offsetV = 3;
        QTest::newRow("merge (grad) at W 400")
            << in << QStringList() << true << QSize(400, 80) << Expect([](int x, int y) -> std::optional<Color> {
                   // The tests follow the layers from the top down: the picture at (7, 3) hides
                   // whatever it covers, including strip columns 100 to 106. The strip is as high
                   // as the picture, so from row 50 on only the colour 1 area and white remain.
                   if (auto p = pictureAt(x, y, 7, 3)) return p;
                   if (y >= 50) return x < 30 ? kRed : kWhite;
                   if (x < 100) return x < 30 ? kRed : kWhite;
                   const int s = x - 100;
                   if (s == 0) return picturePixel(99, y);
                   if (s % 3) return std::nullopt;
                   // Strip column 3i holds position i of a run from the picture's last column to
                   // its first. At x 250, s is 150 and i is 50, so red is 199 * 50 / 100 + 1 * 50
                   // / 100 = 99 + 0 = 99. Both products are truncated separately, so adding them
                   // before dividing would give 100 and fail.
                   const int i = s / 3;
                   const Color a = picturePixel(99, y), b = picturePixel(0, y);
                   return rgbColor(edgeRun(colorRed(a), colorRed(b), i, 100),
                                   edgeRun(colorGreen(a), colorGreen(b), i, 100),
                                   edgeRun(colorBlue(a), colorBlue(b), i, 100));
               });
    }
    {
        // The width of 600, the offsets and the stretch are all set to values that would show if
        // the mode used them. The result is twice the picture's width and keeps the height of 80.
        ComposeInputs in = withPicture(BackgroundMode::FlipHorizontal, 600, 80);
        in.color1 = kRed;
        in.offsetH = 30;
        in.offsetV = 20;
        in.stretch = true;
        in.stretchWidth = 300;
        in.stretchHeight = 10;
        const Expect mirrored = [](int x, int y) -> std::optional<Color> {
            // Column 100 repeats source column 99 and column 199 shows source column 0, so the two
            // halves meet at the same picture column. No upper limit on x is needed, since modes()
            // checks the width of 200 before it asks for pixels.
            if (x >= 100 && y < 50) return picturePixel(199 - x, y);
            return std::nullopt;
        };
        QTest::newRow("mirror at 600 x 80: 200 wide, offsets and stretch ignored")
            << in << QStringList() << true << QSize(200, 80) << Expect([mirrored](int x, int y) {
                   return mirrored(x, y) ? mirrored(x, y) : pictureAt(x, y, 0, 0).value_or(kWhite);
               });
        QTest::newRow("mirror, no picture: the mirrored copy alone")
            << noPicture(in) << QStringList() << true << QSize(200, 80)
            << Expect([mirrored](int x, int y) { return mirrored(x, y).value_or(kWhite); });
        // The earlier rows already hold their own copy of the inputs, so changing the width
        // affects the next row alone. Here the background grows from 150 to 200 columns, and the
        // added part shows as colour 1 below the mirrored copy, at x 150 to 199 from row 50 down.
        in.width = 150;
        QTest::newRow("mirror widening a narrower background: the added area is colour 1")
            << in << QStringList() << true << QSize(200, 80)
            << Expect([mirrored](int x, int y) -> std::optional<Color> {
                   if (auto m = mirrored(x, y)) return m;
                   if (auto p = pictureAt(x, y, 0, 0)) return p;
                   return x >= 150 ? kRed : kWhite;
               });
    }
    {
        ComposeInputs in = noPicture(withPicture(BackgroundMode::BlendEdges, 300, 60));
        // Neither colour 1 nor the divisor may leave a trace when the picture is not drawn in this
        // mode.
        in.color1 = kRed;
        in.mergeDivisor = 4;
        QTest::newRow("merge borders, no picture: plain white")
            << in << QStringList() << true << QSize(300, 60) << Expect([](int, int) { return kWhite; });
    }
    {
        // Picture and mirror averaged: red (2x+1 + 2(99-x)+1) / 2 = 100, green and blue kept.
        ComposeInputs in = withPicture(BackgroundMode::MirrorBlend, 300, 60);
        in.color1 = kRed;
        in.gradientOffset = 50;
        in.offsetH = 20;
        in.offsetV = 5;
        QTest::newRow("soft mirror: the blended picture, colour 1 left of O")
            << in << QStringList() << true << QSize(300, 60) << Expect([](int x, int y) -> std::optional<Color> {
                   // Green and blue depend on y or are constant, so averaging a row with its
                   // mirror image leaves them alone. Red becomes 100 in every column, which makes
                   // the whole blended picture easy to tell from the original.
                   if (auto p = pictureAt(x, y, 20, 5)) return rgbColor(100, colorGreen(*p), colorBlue(*p));
                   return x < 50 ? kRed : kWhite;
               });
        QTest::newRow("soft mirror, no picture: the painted background is saved")
            << noPicture(in) << QStringList() << true << QSize(300, 60)
            << Expect([](int x, int) { return x < 50 ? kRed : kWhite; });
        // Equal width is the smallest that is accepted; the refusal table holds the neighbouring
        // case of 99 columns.
        in.width = 100;
        in.gradientOffset = 0;
        in.offsetH = 0;
        in.offsetV = 0;
        QTest::newRow("soft mirror as wide as the picture")
            << in << QStringList() << true << QSize(100, 60) << Expect([](int x, int y) -> std::optional<Color> {
                   if (auto p = pictureAt(x, y, 0, 0)) return rgbColor(100, colorGreen(*p), colorBlue(*p));
                   return kWhite;
               });
    }
    {
        // With both colours the same, every band is red as well, so this row checks that the mode
        // saves without a picture and leaves no gap in the fill. The position of the bands is
        // checked by the painter tests.
        ComposeInputs in = withPicture(BackgroundMode::OneWayGradient, 300, 60);
        in.color1 = kRed;
        in.color2 = kRed;
        in.gradientOffset = 40;
        QTest::newRow("one way gradient, no picture: saved")
            << noPicture(in) << QStringList() << true << QSize(300, 60) << Expect([](int, int) { return kRed; });
    }
}

void TestComposition::modes() {
    QFETCH(ComposeInputs, inputs);
    QFETCH(QStringList, messages);
    QFETCH(bool, save);
    QFETCH(QSize, size);
    QFETCH(Expect, expect);

    const ComposeResult r = composeBackground(inputs);
    QCOMPARE(QStringList(r.messages.begin(), r.messages.end()), messages);
    QCOMPARE(r.save, save);
    // Rows without a saved result carry an empty Expect, and calling an empty std::function would
    // throw.
    if (!save) return;
    // The size has to match before the loop starts, because the loop reads pixels up to the
    // expected width and height.
    QCOMPARE(QSize(r.background.width(), r.background.height()), size);
    for (int y = 0; y < size.height(); ++y)
        for (int x = 0; x < size.width(); ++x) {
            const std::optional<Color> want = expect(x, y);
            // QFAIL is used here so that the message names the position. Colours print as six
            // hexadecimal digits with blue first, so kBlue appears as ff0000.
            if (want && pixelAt(r.background, x, y) != *want)
                QFAIL(qPrintable(QString("pixel (%1, %2) is %3, expected %4")
                                     .arg(x)
                                     .arg(y)
                                     .arg(pixelAt(r.background, x, y), 6, 16, QChar('0'))
                                     .arg(*want, 6, 16, QChar('0'))));
        }
}

void TestComposition::twoWayGradient() {
    // W 600, O 100: colour 1 up to x 99, a run to colour 2 over x 100-349, a run back
    // over 350-599. The step is 98, so band 0 of each run is empty and band 1 comes first.
    ComposeInputs in = noPicture(withPicture(BackgroundMode::TwoWayGradient, 600, 4));
    in.color1 = kRed;
    in.color2 = kBlue;
    in.gradientOffset = 100;
    const ComposeResult r = composeBackground(in);
    QVERIFY(r.save);
    QCOMPARE(r.background.width(), 600);
    // The step is (250 * 100 + 255) / 256 = 98 hundredths of a column. Band 128 starts at 128 * 98
    // / 100 = 125 and ends before 129 * 98 / 100 = 126, which is column 225 of the result. Its red
    // is 255 - 128 = 127 and its blue 128.
    const std::pair<int, Color> columns[] = {
        {0, kRed},
        {99, kRed},  // plain colour 1 left of O
        {100, rgbColor(254, 0, 1)},
        {349, kBlue},                  // first run: band 1 .. band 255
        {225, rgbColor(127, 0, 128)},  // band 128
        {350, rgbColor(1, 0, 254)},
        {599, kRed},  // second run: band 1 .. band 255
    };
    for (int y = 0; y < 4; ++y)
        for (const auto& [x, c] : columns) QCOMPARE(pixelAt(r.background, x, y), c);
}

// Every column of a two-way gradient against a model worked out here column by
// column: plain colour 1 left of O, a run of 256 bands over `half` columns from
// O, a run back over `half` columns from O + half (on top where they meet),
// white beyond. Odd widths and odd offsets tell W / 2 - O / 2 from (W - O) / 2.
void TestComposition::twoWayGradientColumns_data() {
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("offset");
    QTest::newRow("even, even") << 600 << 100;
    QTest::newRow("odd width, no offset") << 601 << 0;
    QTest::newRow("odd width, odd offset") << 601 << 101;
    // Here the two formulas differ: 600 / 2 - 101 / 2 is 300 - 50 = 250, while (600 - 101) / 2
    // would be 249 and start the second run one column too early.
    QTest::newRow("even width, odd offset") << 600 << 101;
    // Each run has 127 columns and a step of 50, so two bands share a column's width and every
    // even band is empty.
    QTest::newRow("runs shorter than 256 bands") << 257 << 3;
    QTest::newRow("narrow") << 99 << 7;
    // Half is 500 - 499 = 1, and the first run reaches just column 999, painted by band 99. The
    // second run starts at 1000, outside the bitmap.
    QTest::newRow("offset at the right edge") << 1000 << 999;
    // Half is 3 and the step rounds up to 2, so the first run covers five columns, 0 to 4. The
    // second starts at column 3 and wins in columns 3 and 4.
    QTest::newRow("seven columns") << 7 << 0;
}

void TestComposition::twoWayGradientColumns() {
    QFETCH(int, width);
    QFETCH(int, offset);
    // Red falls, green rises and blue stays at 77, so one pair of colours covers truncation in
    // both directions and a channel that must not move.
    const Color first = rgbColor(200, 10, 77), second = rgbColor(3, 250, 77);
    ComposeInputs in = noPicture(withPicture(BackgroundMode::TwoWayGradient, width, 2));
    in.color1 = first;
    in.color2 = second;
    in.gradientOffset = offset;
    const ComposeResult r = composeBackground(in);
    QVERIFY(r.save);
    QCOMPARE(r.background.width(), width);

    // The colour a run of `columns` columns from `left` gives column x, if any.
    const auto run = [](Color from, Color to, long long left, long long columns, long long x) -> std::optional<Color> {
        // Hundredths of a column per band, rounded up. Rounding up is why a run can extend a
        // little past its nominal width.
        const long long step = (columns * 100 + 255) / 256;
        // Bands adjoin without overlapping, so at most one of them contains x. A band whose start
        // and end truncate to the same column is empty and never matches.
        for (long long i = 255; i >= 0; --i)
            if (x >= left + i * step / 100 && x < left + (i + 1) * step / 100) {
                // The division truncates toward zero, so a falling channel lags too: from 200 to
                // 3, band 1 gives -197 / 255 = 0 and stays at 200.
                const auto part = [i](int a, int b) { return int((a + i * (b - a) / 255) & 0xFF); };
                return rgbColor(part(colorRed(from), colorRed(to)), part(colorGreen(from), colorGreen(to)),
                                part(colorBlue(from), colorBlue(to)));
            }
        return std::nullopt;
    };
    const long long half = width / 2 - offset / 2;
    for (int x = 0; x < width; ++x) {
        // The second run is asked first because it is painted over the first where both reach the
        // same column. Swapping these two steps would give wrong colours in the narrow rows.
        std::optional<Color> want = run(second, first, offset + half, half, x);
        if (!want) want = run(first, second, offset, half, x);
        if (!want) want = x < offset ? first : kWhite;
        for (int y = 0; y < 2; ++y)
            if (pixelAt(r.background, x, y) != *want)
                QFAIL(qPrintable(QString("column %1 is %2, expected %3")
                                     .arg(x)
                                     .arg(pixelAt(r.background, x, y), 6, 16, QChar('0'))
                                     .arg(*want, 6, 16, QChar('0'))));
    }
}

void TestComposition::mergeDivisorReachesTheEffect_data() {
    QTest::addColumn<int>("divisor");
    QTest::newRow("1") << 1;
    QTest::newRow("3") << 3;
    QTest::newRow("10") << 10;
    // 100 / 1000 is 0, so the blended strip has no columns and the picture stays as it was.
    QTest::newRow("beyond the box's 240") << 1000;
    QTest::newRow("negative: nothing changes") << -5;
}

void TestComposition::mergeDivisorReachesTheEffect() {
    QFETCH(int, divisor);
    ComposeInputs in = withPicture(BackgroundMode::BlendEdges, 130, 60);
    in.mergeDivisor = divisor;
    in.offsetH = 20;
    in.offsetV = 4;
    // The expected picture comes from the effect itself, applied to an identical copy. This test
    // therefore covers the passing on of the divisor and the placement at (20, 4), while the
    // arithmetic is checked in the border effect tests.
    Bitmap blended = testPicture();
    blendEdges(blended, divisor);

    const ComposeResult r = composeBackground(in);
    QVERIFY(r.save);
    QCOMPARE(r.background.width(), 130);
    QCOMPARE(r.background.height(), 60);
    for (int y = 0; y < 60; ++y)
        for (int x = 0; x < 130; ++x) {
            const bool inside = x >= 20 && x < 120 && y >= 4 && y < 54;
            QCOMPARE(pixelAt(r.background, x, y), inside ? pixelAt(blended, x - 20, y - 4) : kWhite);
        }
}

// A composition the settings cannot give is refused before anything is
// painted; an effect's own error comes through as it is.
void TestComposition::refusals_data() {
    QTest::addColumn<ComposeInputs>("inputs");
    QTest::addColumn<QString>("error");
    QTest::addColumn<bool>("refusal");  // a ComposeRefused, else another varnel::Error

    const auto noSize = [](const char* size) {
        return QStringLiteral("The background size %1 is not possible: width and height must be at least 1").arg(size);
    };
    // The lambda is called on the spot to change one field inside the streamed row. A zero divisor
    // surfaces as the effect's own error, so the refusal column is false.
    QTest::newRow("merge divisor 0") << [] {
        ComposeInputs in = withPicture(BackgroundMode::BlendEdges, 300, 60);
        in.mergeDivisor = 0;
        return in;
    }() << "Division by zero" << false;
    QTest::newRow("zero width") << withPicture(BackgroundMode::NoGradient, 0, 60) << noSize("0 x 60") << true;
    QTest::newRow("negative width") << withPicture(BackgroundMode::OneWayGradient, -40, 60) << noSize("-40 x 60")
                                    << true;
    QTest::newRow("zero height") << noPicture(withPicture(BackgroundMode::NoGradient, 300, 0)) << noSize("300 x 0")
                                 << true;
    // The mirror mode sets its own width but keeps the given height, so a negative height has to
    // be refused for it as well.
    QTest::newRow("negative height, mirror")
        << withPicture(BackgroundMode::FlipHorizontal, 300, -1) << noSize("300 x -1") << true;
    QTest::newRow("soft mirror narrower than the picture")
        << withPicture(BackgroundMode::MirrorBlend, 99, 60)
        << "The background must be at least as wide as the image to perform this operation" << true;
    QTest::newRow("merge (grad) without any picture") <<
        [] {
            ComposeInputs in = withPicture(BackgroundMode::EdgeGradient, 300, 60);
            // Unlike noPicture(), this says that no picture is loaded at all, so there is nothing
            // to build the strip from.
            in.havePicture = false;
            return in;
        }() << "\"Merge Borders (Grad)\" needs a picture: load a picture first"
                                                      << true;
    QTest::newRow("mirror without any picture") <<
        [] {
            ComposeInputs in = withPicture(BackgroundMode::FlipHorizontal, 300, 60);
            in.havePicture = false;
            return in;
        }() << "\"Mirror\" needs a picture: load a picture first"
                                                << true;
}

void TestComposition::refusals() {
    QFETCH(ComposeInputs, inputs);
    QFETCH(QString, error);
    QFETCH(bool, refusal);
    bool refused = false;
    const QString raised = support::errorOf([&] {
        // The inner handler records the type and rethrows the same exception, so errorOf still
        // receives it and can return its text. Without the rethrow the message would be lost.
        try {
            composeBackground(inputs);
        } catch (const ComposeRefused&) {
            refused = true;
            throw;
        }
    });
    QCOMPARE(raised, error);
    QCOMPARE(refused, refusal);
}

// ---- the gradient painter --------------------------------------------------

void TestComposition::gradientBands_data() {
    QTest::addColumn<int>("left");
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("bitmapWidth");
    // Pairs of (column, band); band -1: untouched.
    QTest::addColumn<QList<QPoint>>("columns");

    // The step is (600 * 100 + 255) / 256 = 235. Band 2 runs from 470 / 100 = 4 to before 705 /
    // 100 = 7, which is columns 14 to 16 after adding the left edge. Band 255 covers 599 and 600,
    // so column 610 is painted although left + width is 610.
    QTest::newRow("width 600 (step 235)")
        << 10 << 600 << 700 << QList<QPoint>{{9, -1}, {10, 0}, {11, 0},    {12, 1},    {14, 2},
                                             {16, 2}, {17, 3}, {609, 255}, {610, 255}, {611, -1}};
    // With a step of 40, band 254 ends at 255 * 40 / 100 = 102 and band 255 would start and end
    // there, so the end colour is never painted.
    QTest::newRow("width 100 (step 40): band 254 last")
        << 0 << 100 << 200 << QList<QPoint>{{0, 2}, {1, 4}, {2, 7}, {99, 249}, {100, 252}, {101, 254}, {102, -1}};
    // Column 0 is the eleventh column of the run and falls in band 4, which covers 9 and 10.
    // Clipping must cut the bands and not shift them.
    QTest::newRow("clipped at both edges")
        << -10 << 600 << 100 << QList<QPoint>{{0, 4}, {1, 5}, {2, 5}, {3, 5}, {4, 6}, {99, 46}};
    QTest::newRow("negative width paints nothing")
        << 50 << -300 << 100 << QList<QPoint>{{0, -1}, {49, -1}, {50, -1}, {99, -1}};
}

void TestComposition::gradientBands() {
    QFETCH(int, left);
    QFETCH(int, width);
    QFETCH(int, bitmapWidth);
    QFETCH(QList<QPoint>, columns);

    // White to black: band i is grey 255 - i. Row 0 lies above the painted rows.
    Bitmap b(bitmapWidth, 4, PixelFormat::Bit24);
    // Filling with the marker first makes an untouched column recognisable, since every band here
    // is a grey.
    b.canvas().setBrushColor(kMarker);
    b.canvas().fillRect({0, 0, bitmapWidth, 4});
    // Rows are given as a half-open range: 1 to 4 paints rows 1, 2 and 3, and row 0 must keep the
    // marker.
    paintGradient(kWhite, colors::black, left, width, 1, 4, b);
    QCOMPARE(b.height(), 4);
    for (const QPoint& c : columns) {
        const Color want = c.y() < 0 ? kMarker : rgbColor(255 - c.y(), 255 - c.y(), 255 - c.y());
        QCOMPARE(pixelAt(b, c.x(), 0), kMarker);
        for (int y = 1; y < 4; ++y) QCOMPARE(pixelAt(b, c.x(), y), want);
    }
}

void TestComposition::gradientColourTable() {
    // Width 256 gives a step of 100: band i is exactly column i.
    const Color start = rgbColor(0, 200, 255), end = rgbColor(100, 10, 0);
    Bitmap b(256, 1, PixelFormat::Bit24);
    paintGradient(start, end, 0, 256, 0, 1, b);
    const int bands[] = {0, 1, 2, 3, 127, 128, 254, 255};
    // Red in band i is i * 100 / 255 without the fraction: band 127 gives 49 and band 128 gives
    // 50. Green in band 2 is 200 - 380 / 255 = 199, where rounding down would give 198.
    const int reds[] = {0, 0, 0, 1, 49, 50, 99, 100};
    const int greens[] = {200, 200, 199, 198, 106, 105, 11, 10};  // falling: truncated toward zero
    for (int k = 0; k < 8; ++k) {
        const int i = bands[k];
        QCOMPARE(colorRed(pixelAt(b, i, 0)), reds[k]);
        QCOMPARE(colorGreen(pixelAt(b, i, 0)), greens[k]);
        QCOMPARE(colorBlue(pixelAt(b, i, 0)), 255 - i);
    }
    QCOMPARE(pixelAt(b, 255, 0), end);
}

void TestComposition::gradientFormats_data() {
    QTest::addColumn<PixelFormat>("format");
    QTest::newRow("24 bits") << PixelFormat::Bit24;
    QTest::newRow("device") << PixelFormat::Device;
    QTest::newRow("32 bits") << PixelFormat::Bit32;
}

void TestComposition::gradientFormats() {
    // Every row of the span gets the same bands, in every pixel format.
    QFETCH(PixelFormat, format);
    Bitmap b(300, 7, format);
    // The run fills columns 22 to 277 at a step of 100, one band per column. Columns 21 and 278
    // must still have the white of a new bitmap.
    paintGradient(kRed, kBlue, 22, 256, 0, 7, b);
    for (int y = 0; y < 7; ++y) {
        QCOMPARE(pixelAt(b, 21, y), kWhite);
        for (int i = 0; i < 256; ++i) QCOMPARE(pixelAt(b, 22 + i, y), rgbColor(255 - i, 0, i));
        QCOMPARE(pixelAt(b, 278, y), kWhite);
    }
}

// The guiless main creates a QCoreApplication, so the tests need no display. The moc include after
// it is required because the Q_OBJECT class is defined in a source file.
QTEST_GUILESS_MAIN(TestComposition)
#include "test_composition.moc"
