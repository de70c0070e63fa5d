// The composer's rules apart from its widgets: the aspect ratio of the stretch
// controls, and the limits "Create" puts on the background size and the
// gradient offset (the dialog and varnel-fx compose both go through them).
#include <QTest>

#include <climits>

#include "composer/aspect_ratio.h"
#include "composer/compose_core.h"

using namespace varnel;

// Each rule has a slot ending in _data that fills a table of rows, and a slot of the same name
// without the ending, which Qt Test runs once for each row. The two meet only through the column
// names: QFETCH looks a column up by its name and type, so a renamed or retyped column must change
// in both slots.
class TestComposerRules : public QObject {
    Q_OBJECT
private slots:
    void ratioOf_data();
    void ratioOf();
    void widthFor_data();
    void widthFor();
    void heightFor_data();
    void heightFor();
    void backgroundSize_data();
    void backgroundSize();
    void gradientOffset_data();
    void gradientOffset();
};

void TestComposerRules::ratioOf_data() {
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("height");
    QTest::addColumn<int>("ratio");
    // The ratio is width over height in thousandths: 600 * 1000 / 100 is 6000.
    QTest::newRow("wide") << 600 << 100 << 6000;
    QTest::newRow("square") << 64 << 64 << 1000;
    // 100 * 1000 / 600 is 166.67; the fraction is dropped, not rounded to 167.
    QTest::newRow("tall, truncated") << 100 << 600 << 166;
    // 1000 / 1001 falls below one thousandth, so a very tall picture gives the same 0 as no ratio
    // at all.
    QTest::newRow("over a thousand times as tall") << 1 << 1001 << 0;
    QTest::newRow("no height: no ratio") << 40 << 0 << 0;
    QTest::newRow("empty picture") << 0 << 0 << 0;
    // INT_MAX * 1000 does not fit an int, so the product must be worked out in a wider type before
    // it is limited.
    QTest::newRow("beyond int: clamped") << INT_MAX << 1 << INT_MAX;
}

void TestComposerRules::ratioOf() {
    QFETCH(int, width);
    QFETCH(int, height);
    QFETCH(int, ratio);
    QCOMPARE(aspect::ratioOf(width, height), ratio);
}

void TestComposerRules::widthFor_data() {
    QTest::addColumn<int>("height");
    QTest::addColumn<int>("ratio");
    QTest::addColumn<int>("width");
    QTest::newRow("wide picture") << 50 << 6000 << 300;
    // 7 * 1500 / 1000 is 10.5, cut to 10.
    QTest::newRow("truncated") << 7 << 1500 << 10;
    // -10.5 becomes -10; rounding down would give -11.
    QTest::newRow("negative, toward zero") << -7 << 1500 << -10;
    QTest::newRow("no ratio") << 90 << 0 << 0;
    QTest::newRow("beyond int: clamped") << INT_MAX << INT_MAX << INT_MAX;
    QTest::newRow("below int: clamped") << INT_MIN << INT_MAX << INT_MIN;
}

void TestComposerRules::widthFor() {
    QFETCH(int, height);
    QFETCH(int, ratio);
    QFETCH(int, width);
    QCOMPARE(aspect::widthFor(height, ratio), width);
}

void TestComposerRules::heightFor_data() {
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("ratio");
    QTest::addColumn<int>("current");
    QTest::addColumn<int>("height");
    QTest::newRow("wide picture") << 300 << 6000 << 77 << 50;
    // 301 * 1000 / 6000 is 50.17, so one more pixel of width leaves the height at 50.
    QTest::newRow("truncated") << 301 << 6000 << 77 << 50;
    QTest::newRow("negative, toward zero") << -301 << 6000 << 77 << -50;
    // A 100 x 600 picture has the ratio 166, and going back gives 100000 / 166 = 602, not 600: the
    // truncated ratio does not bring back the exact height.
    QTest::newRow("tall picture") << 100 << 166 << 0 << 602;
    // A ratio of 0 cannot be divided by, so the height passed in as current comes back. The 77 in
    // the other rows shows that it is ignored there.
    QTest::newRow("no ratio: the height stays") << 300 << 0 << 77 << 77;
    QTest::newRow("beyond int: clamped") << INT_MAX << 1 << 0 << INT_MAX;
}

void TestComposerRules::heightFor() {
    QFETCH(int, width);
    QFETCH(int, ratio);
    QFETCH(int, current);
    QFETCH(int, height);
    QCOMPARE(aspect::heightFor(width, ratio, current), height);
}

void TestComposerRules::backgroundSize_data() {
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("height");
    QTest::addColumn<int>("limitedWidth");
    QTest::addColumn<int>("limitedHeight");
    QTest::newRow("inside") << 600 << 100 << 600 << 100;
    QTest::newRow("at the limits") << 1400 << 1400 << 1400 << 1400;
    // The two sides are limited differently: a width over 1400 becomes 1400, but a height over
    // 1400 drops to 512.
    QTest::newRow("just beyond") << 1401 << 1401 << 1400 << 512;
    QTest::newRow("far beyond") << INT_MAX << INT_MAX << 1400 << 512;
    QTest::newRow("typed height above the box's limit") << 300 << 900 << 300 << 900;
    // Only the upper side is limited here; a size below 1 passes through unchanged.
    QTest::newRow("negative sizes are kept") << -5 << -1 << -5 << -1;
}

void TestComposerRules::backgroundSize() {
    QFETCH(int, width);
    QFETCH(int, height);
    QFETCH(int, limitedWidth);
    QFETCH(int, limitedHeight);
    const BackgroundSize limited = limitBackgroundSize({width, height});
    QCOMPARE(limited.width, limitedWidth);
    QCOMPARE(limited.height, limitedHeight);
}

void TestComposerRules::gradientOffset_data() {
    QTest::addColumn<int>("offset");
    QTest::addColumn<int>("width");
    QTest::addColumn<bool>("beyond");
    QTest::newRow("inside") << 100 << 600 << false;
    // An offset equal to the width is still allowed; only a larger one counts as beyond.
    QTest::newRow("at the right edge") << 600 << 600 << false;
    QTest::newRow("beyond") << 400 << 300 << true;
    // The comparison is a plain signed one: 0 is greater than -1, so even a zero offset is beyond.
    // For the same reason -20 on width 0 is not.
    QTest::newRow("zero on a negative width") << 0 << -1 << true;
    QTest::newRow("negative offset") << -20 << 0 << false;
}

void TestComposerRules::gradientOffset() {
    QFETCH(int, offset);
    QFETCH(int, width);
    QFETCH(bool, beyond);
    QCOMPARE(gradientOffsetBeyond(offset, width), beyond);
}

QTEST_APPLESS_MAIN(TestComposerRules)
#include "test_composer_rules.moc"
