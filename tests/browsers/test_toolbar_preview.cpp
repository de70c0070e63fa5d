// The preview of the browsers' toolbars: its bands and the picture rows in
// them (the real browsers' own rows are checked in test_real_browsers), the
// picture's pixels where each band shows them, the browsers' own colours
// elsewhere, and the buttons in the chosen colour.
#include <QtTest>

#include "browsers/icon_colours.h"
#include "browsers/toolbar_geometry.h"
#include "browsers/toolbar_preview.h"

using namespace varnel::browsers;

Q_DECLARE_METATYPE(Family)

namespace {

// Every pixel tells its place: red the column, green the row.
QImage placePicture(int w, int h) {
    QImage image(w, h, QImage::Format_RGB888);
    for (int y = 0; y < h; ++y) {
        uchar* row = image.scanLine(y);
        for (int x = 0; x < w; ++x) row[3 * x] = uchar(x), row[3 * x + 1] = uchar(y), row[3 * x + 2] = 77;
    }
    return image;
}

const PreviewBand* bandNamed(const QList<PreviewBand>& bands, const QString& name) {
    for (const PreviewBand& b : bands)
        if (b.name == name) return &b;
    return nullptr;
}

}  // namespace

class TestToolbarPreview : public QObject {
    Q_OBJECT
private slots:
    // Where each band lies and the picture row it starts with; the issue's
    // own figures for a 60-row picture among them.
    void bands_data() {
        QTest::addColumn<Family>("family");
        QTest::addColumn<int>("pictureHeight");
        QTest::addColumn<QString>("band");
        QTest::addColumn<int>("top");
        QTest::addColumn<int>("height");
        QTest::addColumn<int>("firstRow");
        QTest::addColumn<QString>("rows");
        QTest::newRow("firefox, navigation bar")
            << Family::Firefox << 60 << "Navigation bar" << 44 << 40 << 0 << "rows 0–39";
        QTest::newRow("firefox, low picture")
            << Family::Firefox << 32 << "Navigation bar" << 44 << 40 << 0 << "rows 0–31, 0–7";
        QTest::newRow("firefox, tab strip") << Family::Firefox << 60 << "Tab strip" << 0 << 44 << -1 << "";
        QTest::newRow("chromium, active tab")
            << Family::Chromium << 60 << "Active tab" << 6 << 34 << 26 << "rows 26–59";
        QTest::newRow("chromium, toolbar") << Family::Chromium << 60 << "Toolbar" << 40 << 46 << 0 << "rows 0–45";
        QTest::newRow("chromium, bookmark bar")
            << Family::Chromium << 60 << "Bookmark bar" << 86 << 34 << 46 << "rows 46–59, 0–19";
        QTest::newRow("chromium, active tab, low picture")
            << Family::Chromium << 20 << "Active tab" << 6 << 34 << 6 << "rows 6–19, 0–19";
        QTest::newRow("chromium, one-row picture") << Family::Chromium << 1 << "Toolbar" << 40 << 46 << 0 << "row 0";
    }
    void bands() {
        QFETCH(Family, family);
        QFETCH(int, pictureHeight);
        QFETCH(QString, band);
        QFETCH(int, top);
        QFETCH(int, height);
        QFETCH(int, firstRow);
        QFETCH(QString, rows);
        const QList<PreviewBand> all = previewBands(family, pictureHeight);
        const PreviewBand* b = bandNamed(all, band);
        QVERIFY(b);
        QCOMPARE(b->top, top);
        QCOMPARE(b->height, height);
        QCOMPARE(b->firstPictureRow, firstRow);
        QCOMPARE(pictureRowsText(*b, pictureHeight), rows);
        // The bands follow each other without gaps.
        for (int i = 1; i < all.size(); ++i) QCOMPARE(all[i].top, all[i - 1].top + all[i - 1].height);
    }

    // Down a column clear of buttons, labels and repeat marks, every row of a
    // picture band is the picture's row there; the rest keeps the browser's
    // colours.
    void picturePixels_data() {
        QTest::addColumn<Family>("family");
        QTest::newRow("firefox") << Family::Firefox;
        QTest::newRow("chromium") << Family::Chromium;
    }
    void picturePixels() {
        QFETCH(Family, family);
        const QImage picture = placePicture(7, 23);
        const QImage preview = renderPreview(family, picture, IconTone::Automatic);
        QVERIFY(!preview.isNull());
        QVERIFY(preview.width() > kPreviewWindowWidth);
        const QList<PreviewBand> bands = previewBands(family, picture.height());
        QCOMPARE(preview.height(), bands.last().top + bands.last().height);
        for (const PreviewBand& band : bands) {
            const int x = band.left + 13;  // right of the repeat ticks, left of the first button
            for (int i = 0; i < band.height; ++i) {
                const QColor seen = preview.pixelColor(x, band.top + i);
                if (band.firstPictureRow < 0) {
                    QVERIFY2(seen.blue() != 77, qPrintable(band.name));
                    continue;
                }
                const int row = (band.firstPictureRow + i) % picture.height();
                QCOMPARE(seen, picture.pixelColor(x % 7, row));
            }
        }
        // Chromium's tab strip and the tabs behind: its default frame colour.
        if (family == Family::Chromium) QCOMPARE(preview.pixelColor(500, 2), QColor(211, 227, 253));
    }

    // The back button is drawn in the colour a send chooses for the tone.
    void buttonColour_data() {
        QTest::addColumn<Family>("family");
        QTest::addColumn<IconTone>("tone");
        for (IconTone tone : {IconTone::Automatic, IconTone::Light, IconTone::Dark}) {
            QTest::addRow("firefox, %s", qPrintable(iconToneKey(tone))) << Family::Firefox << tone;
            QTest::addRow("chromium, %s", qPrintable(iconToneKey(tone))) << Family::Chromium << tone;
        }
    }
    void buttonColour() {
        QFETCH(Family, family);
        QFETCH(IconTone, tone);
        QImage picture(31, 50, QImage::Format_RGB888);
        picture.fill(QColor(40, 60, 120));
        const QImage preview = renderPreview(family, picture, tone).convertToFormat(QImage::Format_RGB32);
        const bool firefox = family == Family::Firefox;
        const QRgb wanted = firefox ? firefoxColour(picture, tone) : chromiumColours(picture, tone).buttonIcons;
        const geometry::Area glyph = firefox ? geometry::firefox::kButtonGlyphs : geometry::chromium::kButtonGlyphs;
        const int origin = firefox ? geometry::firefox::kTabStripRows : geometry::chromium::kTabStripRows;
        int inWanted = 0;
        for (int y = origin + glyph.top; y < origin + glyph.top + glyph.height; ++y)
            for (int x = glyph.left; x < glyph.left + glyph.height; ++x)
                inWanted += (preview.pixel(x, y) & 0xffffff) == (wanted & 0xffffff);
        QVERIFY2(inWanted >= 8, qPrintable(QStringLiteral("%1 pixels of %2").arg(inWanted).arg(colourName(wanted))));
    }
};

QTEST_MAIN(TestToolbarPreview)
#include "test_toolbar_preview.moc"
