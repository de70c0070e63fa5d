// The colours of the browsers' icons and labels over the picture: WCAG
// luminance and contrast, the choice between tones of the picture and black or
// white, and which parts of the picture each browser's buttons and labels lie
// over.
#include <QtTest>

#include "browsers/icon_colours.h"
#include "browsers/toolbar_geometry.h"

using namespace varnel::browsers;

Q_DECLARE_METATYPE(IconTone)

namespace {

// A picture of one colour per band of rows (the rows from `from` on, up to the next band).
QImage bandedPicture(int height, const QList<QPair<int, QRgb>>& bands) {
    QImage image(9, height, QImage::Format_RGB888);
    for (int y = 0; y < height; ++y) {
        QRgb c = bands.first().second;
        for (const auto& [from, colour] : bands)
            if (y >= from) c = colour;
        uchar* row = image.scanLine(y);
        for (int x = 0; x < 9; ++x)
            row[3 * x] = uchar(qRed(c)), row[3 * x + 1] = uchar(qGreen(c)), row[3 * x + 2] = uchar(qBlue(c));
    }
    return image;
}

bool isLight(QRgb c) { return relativeLuminance(c) > 0.5; }

}  // namespace

class TestIconColours : public QObject {
    Q_OBJECT
private slots:
    void contrast_data() {
        QTest::addColumn<QRgb>("a");
        QTest::addColumn<QRgb>("b");
        QTest::addColumn<double>("ratio");
        QTest::newRow("black on white") << qRgb(0, 0, 0) << qRgb(255, 255, 255) << 21.0;
        QTest::newRow("same colour") << qRgb(90, 20, 200) << qRgb(90, 20, 200) << 1.0;
        // The guidelines' own boundary: #767676 passes 4.5:1 on white, #777777 does not.
        QTest::newRow("#767676 on white") << qRgb(0x76, 0x76, 0x76) << qRgb(255, 255, 255) << 4.54;
        QTest::newRow("#777777 on white") << qRgb(0x77, 0x77, 0x77) << qRgb(255, 255, 255) << 4.48;
        // Green weighs most, blue least.
        QTest::newRow("green on black") << qRgb(0, 255, 0) << qRgb(0, 0, 0) << 15.30;
        QTest::newRow("blue on black") << qRgb(0, 0, 255) << qRgb(0, 0, 0) << 2.44;
        // A dark grey lies on the curve's power part (51/255 = 0.2 > 0.04045):
        // ((0.2 + 0.055) / 1.055)^2.4 = 0.03310, so (0.0831 / 0.05).
        QTest::newRow("#333333 on black") << qRgb(0x33, 0x33, 0x33) << qRgb(0, 0, 0) << 1.66;
        QTest::newRow("order does not matter") << qRgb(255, 255, 255) << qRgb(0, 0, 255) << 8.59;
    }
    void contrast() {
        QFETCH(QRgb, a);
        QFETCH(QRgb, b);
        QFETCH(double, ratio);
        QVERIFY2(std::abs(contrastRatio(a, b) - ratio) < 0.005, qPrintable(QString::number(contrastRatio(a, b))));
    }

    // Automatic reaches the aim over every background; a tone of the
    // background is taken where it does, black or white elsewhere; Light
    // and Dark keep their side.
    void choice_data() {
        QTest::addColumn<QRgb>("background");
        QTest::addColumn<IconTone>("tone");
        QTest::addColumn<double>("aim");
        QTest::addColumn<QString>("expected");  // "tone", "black", "white", "light"/"dark" for either, or "#rrggbb"
        QTest::newRow("README's dark blue, automatic")
            << qRgb(0x1c, 0x3f, 0x8c) << IconTone::Automatic << 4.5 << "tone";
        QTest::newRow("README's light blue, automatic")
            << qRgb(0xa8, 0xd8, 0xf0) << IconTone::Automatic << 4.5 << "tone";
        // The tones themselves: a fifth of each channel, or a sixth of the
        // way from each channel to white.
        QTest::newRow("dark blue, its light tone")
            << qRgb(0x1c, 0x3f, 0x8c) << IconTone::Automatic << 4.5 << "#dadfec";
        QTest::newRow("light blue, its dark tone")
            << qRgb(0xa8, 0xd8, 0xf0) << IconTone::Automatic << 4.5 << "#212b30";
        QTest::newRow("mid grey, text") << qRgb(119, 119, 119) << IconTone::Automatic << 4.5 << "black";
        QTest::newRow("white, dark forced") << qRgb(255, 255, 255) << IconTone::Dark << 4.5 << "tone";
        QTest::newRow("white, light forced") << qRgb(255, 255, 255) << IconTone::Light << 4.5 << "white";
        QTest::newRow("black, dark forced") << qRgb(0, 0, 0) << IconTone::Dark << 3.0 << "black";
        QTest::newRow("grey, icons, light") << qRgb(100, 100, 100) << IconTone::Light << 3.0 << "light";
        QTest::newRow("grey, icons, dark") << qRgb(100, 100, 100) << IconTone::Dark << 3.0 << "dark";
    }
    void choice() {
        QFETCH(QRgb, background);
        QFETCH(IconTone, tone);
        QFETCH(double, aim);
        QFETCH(QString, expected);
        const QRgb c = readableColour(background, aim, tone);
        const QString got = colourName(c);
        if (expected == "black") QCOMPARE(got, QStringLiteral("#000000"));
        if (expected == "white") QCOMPARE(got, QStringLiteral("#ffffff"));
        if (expected == "light") QVERIFY2(isLight(c), qPrintable(got));
        if (expected == "dark") QVERIFY2(!isLight(c), qPrintable(got));
        if (expected.startsWith('#')) QCOMPARE(got, expected);
        if (expected == "tone") {
            // The background's hue: its strongest channel stays the strongest.
            QVERIFY2(got != "#000000" && got != "#ffffff", qPrintable(got));
            QVERIFY2(contrastRatio(c, background) >= aim, qPrintable(got));
            if (qBlue(background) > qRed(background)) QVERIFY2(qBlue(c) >= qRed(c), qPrintable(got));
        }
    }

    void automaticAlwaysReachesTheAim() {
        for (int r = 0; r < 256; r += 17)
            for (int g = 0; g < 256; g += 17)
                for (int b = 0; b < 256; b += 51) {
                    const QRgb bg = qRgb(r, g, b);
                    for (double aim : {kIconContrastAim, kTextContrastAim}) {
                        const QRgb c = readableColour(bg, aim, IconTone::Automatic);
                        QVERIFY2(contrastRatio(c, bg) >= aim, qPrintable(colourName(c) + " over " + colourName(bg)));
                    }
                }
    }

    void meanWrapsBothWays() {
        // 2 x 2: red, green / blue, white; the area starts left of and above the picture.
        QImage p(2, 2, QImage::Format_RGB888);
        p.setPixelColor(0, 0, Qt::red), p.setPixelColor(1, 0, Qt::green);
        p.setPixelColor(0, 1, Qt::blue), p.setPixelColor(1, 1, Qt::white);
        QCOMPARE(colourName(meanColour(p, {-1, -1, 1, 1})), QStringLiteral("#ffffff"));
        QCOMPARE(colourName(meanColour(p, {-2, -3, 2, 1})), QStringLiteral("#8080ff"));  // row 1: blue, white
        QCOMPARE(colourName(meanColour(p, {1, 0, 4, 2})), QStringLiteral("#808080"));    // 127.5 rounds up
    }

    // Each label and the buttons are judged over the rows each browser shows
    // them on: Chromium's tab above the toolbar (the picture's last rows),
    // toolbar, bookmark bar; Firefox's navigation bar.
    void partsOfThePicture() {
        namespace c = geometry::chromium;
        const QRgb black = qRgb(0, 0, 0), white = qRgb(255, 255, 255);
        // 200 rows: dark toolbar, light bookmark bar, dark again to the last
        // rows (the tab's), so that the tab's title and the bookmarks differ.
        const QImage picture = bandedPicture(
            200, {{0, black}, {c::kToolbarRows, white}, {c::kToolbarRows + c::kBookmarkBarRows, black}});
        const ChromiumColours colours = chromiumColours(picture, IconTone::Automatic);
        QVERIFY(isLight(colours.buttonIcons));
        QVERIFY(isLight(colours.toolbarText));
        QVERIFY(!isLight(colours.bookmarkText));
        QVERIFY(isLight(colours.tabText));
        QVERIFY(isLight(firefoxColour(picture, IconTone::Automatic)));
        QVERIFY(!isLight(firefoxColour(picture, IconTone::Dark)));
        const ChromiumColours forced = chromiumColours(picture, IconTone::Dark);
        QVERIFY(!isLight(forced.tabText) && !isLight(forced.bookmarkText));
    }

    void toneKeys() {
        for (IconTone t : {IconTone::Automatic, IconTone::Light, IconTone::Dark})
            QCOMPARE(iconToneFromKey(iconToneKey(t)), std::optional<IconTone>(t));
        QCOMPARE(iconToneKey(IconTone::Automatic), QStringLiteral("auto"));
        QVERIFY(!iconToneFromKey("Light"));
        QVERIFY(!iconToneFromKey(""));
    }
};

QTEST_GUILESS_MAIN(TestIconColours)
#include "test_icon_colours.moc"
