/*
 * Draws the top of a browser window, its bars tiled with a picture, into a plain RGB888 image.
 * previewBands cuts the window into bands from top to bottom and gives a band the picture row it
 * begins with; the tiling, the repeat marks and the label text all start from that number.
 * renderPreview then builds the image in layers: flat colours and picture rows are written
 * straight into the pixel bytes, then a painter adds marks, glyphs, address field, texts and
 * labels. Band names double as keys, since renderPreview compares them with "Page" and with the
 * name from frameOf.
 */
#include "browsers/toolbar_preview.h"

#include <QFont>
#include <QGuiApplication>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>

#include "browsers/toolbar_geometry.h"

namespace varnel::browsers {

namespace g = geometry;

namespace {

// Added to the right of the window, so the default 800 pixel window gives an image 1120 pixels
// wide.
constexpr int kLabelWidth = 320;
constexpr int kPageRows = 24;  // a strip of the page below the bars

// Each browser's own colours around the picture (its default light look).
const QRgb kFirefoxTabStrip = qRgb(240, 240, 244);
const QRgb kFirefoxField = qRgb(255, 255, 255);
const QRgb kChromiumFrame = qRgb(211, 227, 253);
const QRgb kChromiumField = qRgb(225, 225, 226);  // as chromium 156 draws it under the theme
const QRgb kPage = qRgb(255, 255, 255);
// Used for the address field's text and the side labels; the tab and bookmark texts take their
// colours from the picture instead.
const QRgb kInk = qRgb(31, 31, 31);
const QRgb kLabelPanel = qRgb(248, 248, 248);

// The remainder in C++ keeps the sign of the dividend, so height is added once more to bring
// negative rows into 0 to height - 1: row -41 at height 30 gives -11, then 19. The height must not
// be 0.
int wrap(int row, int height) { return ((row % height) + height) % height; }

// The row of the window where the picture's top-left corner lies.
int pictureOrigin(Family family) {
    switch (family) {
    case Family::Firefox: return g::firefox::kTabStripRows;
    case Family::Chromium: return g::chromium::kTabStripRows;
    }
    return 0;
}

// The colour of the browser's own frame, and the bar whose label names the
// colours of the icons and text.
struct Frame {
    QRgb colour;
    // Must match a band name in previewBands letter for letter; with a mismatch the colour note
    // appears in no label.
    const char* colourBand;
};
Frame frameOf(Family family) {
    switch (family) {
    case Family::Firefox: return {kFirefoxTabStrip, "Navigation bar"};
    case Family::Chromium: return {kChromiumFrame, "Toolbar"};
    }
    return {kChromiumFrame, ""};
}

// Text drawing needs a QGuiApplication. With no application object, or a bare QCoreApplication,
// the cast gives null and the texts are left out.
bool hasFonts() { return qobject_cast<QGuiApplication*>(QCoreApplication::instance()) != nullptr; }

// Writes three bytes per pixel without bounds checks: the image must be RGB888 and the rectangle
// must lie inside it.
void fillRows(QImage& image, int top, int height, int left, int width, QRgb colour) {
    for (int y = top; y < top + height; ++y) {
        uchar* row = image.scanLine(y);
        for (int x = left; x < left + width; ++x) {
            row[3 * x] = uchar(qRed(colour)), row[3 * x + 1] = uchar(qGreen(colour)),
                    row[3 * x + 2] = uchar(qBlue(colour));
        }
    }
}

// The picture's rows in the band, repeated sideways from the window's left edge.
void copyPicture(QImage& image, const QImage& picture, const PreviewBand& band, int windowWidth) {
    // Both images must be RGB888, and the picture must not be empty, because its width and height
    // are divisors below.
    const int w = picture.width(), h = picture.height();
    // A width of -1 means up to the window's edge. The limit also keeps the picture out of the
    // label panel when a band would reach past a narrow window.
    const int right = band.width < 0 ? windowWidth : std::min(windowWidth, band.left + band.width);
    for (int i = 0; i < band.height; ++i) {
        const uchar* from = picture.constScanLine(wrap(band.firstPictureRow + i, h));
        uchar* to = image.scanLine(band.top + i);
        // The column is counted from the window's edge, not from band.left, so the active tab
        // lines up with the bars below it: with a picture 100 wide, window column 130 shows
        // picture column 30 in both.
        for (int x = band.left; x < right; ++x) std::copy_n(from + 3 * (x % w), 3, to + 3 * x);
    }
}

// The area gives the first glyph's box, with its top counted from originRow; the height serves as
// both sides of a square, and the next two boxes follow at steps of pitch.
void drawGlyphs(QPainter& p, const g::Area& area, int pitch, int originRow, QRgb colour) {
    p.setPen(QPen(QColor(colour), 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(Qt::NoBrush);
    const double size = area.height;
    for (int i = 0; i < 3; ++i) {
        const QRectF box(area.left + i * pitch, originRow + area.top, size, size);
        const QPointF c = box.center();
        const double r = size * 0.38;
        QPainterPath path;
        if (i < 2) {
            // Back and forward: an arrow pointing left, or right.
            const double s = i == 0 ? -1 : 1;
            // The sign s mirrors one shape: the shaft ends at c.x + s * r, which is the left side
            // for back and the right side for forward, and both strokes of the head meet there.
            path.moveTo(c.x() - s * r, c.y());
            path.lineTo(c.x() + s * r, c.y());
            path.moveTo(c.x() + s * r * 0.1, c.y() - r * 0.9);
            path.lineTo(c.x() + s * r, c.y());
            path.lineTo(c.x() + s * r * 0.1, c.y() + r * 0.9);
        } else {
            // Reload: most of a circle with an arrow head at its open end.
            path.arcMoveTo(QRectF(c.x() - r, c.y() - r, 2 * r, 2 * r), 60);
            // Qt counts angles anticlockwise from three o'clock, so starting at 60 and sweeping
            // 300 degrees ends at 360, the rightmost point, and leaves the gap at the upper right.
            // The head is drawn at that end.
            path.arcTo(QRectF(c.x() - r, c.y() - r, 2 * r, 2 * r), 60, 300);
            const QPointF end = path.currentPosition();
            path.moveTo(end + QPointF(-r * 0.7, -r * 0.1));
            path.lineTo(end);
            path.lineTo(end + QPointF(-r * 0.1, -r * 0.8));
        }
        p.drawPath(path);
    }
}

void drawField(QPainter& p, const g::Area& area, int originRow, int windowWidth, QRgb fill, const QString& text) {
    // The field takes up the whole difference in window width: 100 pixels less window makes it 100
    // pixels shorter. It stops shrinking at its own height, where the two rounded ends form a
    // circle.
    const int width = std::max(area.height, area.width - (g::kMeasuredWindowWidth - windowWidth));
    const QRectF box(area.left, originRow + area.top, width, area.height);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(fill));
    p.drawRoundedRect(box, area.height / 2.0, area.height / 2.0);
    // Checked after the box is painted, so the field is there without fonts too and only its text
    // is missing.
    if (!hasFonts()) return;
    p.setPen(QColor(kInk));
    p.drawText(box.adjusted(area.height / 2.0 + 4, 0, 0, 0), Qt::AlignLeft | Qt::AlignVCenter, text);
}

void drawText(QPainter& p, const g::Area& area, int originRow, QRgb colour, const QString& text) {
    if (!hasFonts()) return;
    p.setPen(QColor(colour));
    // Three extra rows above and below give the letters room while the vertical centre stays where
    // the area has it.
    p.drawText(QRectF(area.left, originRow + area.top - 3, area.width, area.height + 6),
               Qt::AlignLeft | Qt::AlignVCenter, text);
}

// Where the picture starts again: dashed lines at its left column right of
// the window's edge, ticks at the ends of its top row below the band's first.
constexpr int kTick = 12;
void drawRepeats(QPainter& p, const PreviewBand& band, int pictureWidth, int pictureHeight, int windowWidth) {
    // The same right edge as in copyPicture, so the marks end where the picture does.
    const int right = band.width < 0 ? windowWidth : std::min(windowWidth, band.left + band.width);
    QPen dark(QColor(0, 0, 0), 1, Qt::CustomDashLine), light(QColor(255, 255, 255), 1, Qt::CustomDashLine);
    dark.setDashPattern({3, 3});
    light.setDashPattern({3, 3});
    light.setDashOffset(3);  // white in the black's gaps: seen over any picture
    for (const QPen& pen : {dark, light}) {
        p.setPen(pen);
        // Across the band, a picture row would be lost under the line: ticks at its two ends.
        for (int i = 1; i < band.height; ++i)
            if (wrap(band.firstPictureRow + i, pictureHeight) == 0)
                for (const int x : {band.left, right - kTick})
                    p.drawLine(QPointF(x, band.top + i + 0.5), QPointF(x + kTick, band.top + i + 0.5));
        // Starts at the second copy, as column 0 is the window's edge. Repeats left of the band
        // are skipped: with a picture 100 wide and a band from 150, the first line stands at 200.
        // A width of 0 would make this loop endless.
        for (int x = pictureWidth; x < right; x += pictureWidth)
            if (x > band.left) p.drawLine(QPointF(x + 0.5, band.top), QPointF(x + 0.5, band.top + band.height));
    }
}

}  // namespace

QList<PreviewBand> previewBands(Family family, int pictureHeight) {
    // Keeps the divisor in wrap at 1 or more for an empty picture.
    const int h = std::max(pictureHeight, 1);
    QList<PreviewBand> bands;
    switch (family) {
    case Family::Firefox: {
        namespace f = g::firefox;
        // The strip and the page leave firstPictureRow at its default of -1, which marks them as
        // bands without the picture.
        bands << PreviewBand{QStringLiteral("Tab strip"), 0, f::kTabStripRows}
              << PreviewBand{QStringLiteral("Navigation bar"), f::kTabStripRows, f::kNavBarRows, 0}
              << PreviewBand{QStringLiteral("Page"), f::kTabStripRows + f::kNavBarRows, kPageRows};
        return bands;
    }
    case Family::Chromium: break;  // below
    }
    namespace c = g::chromium;
    // The active tab stands at the bottom of the tab strip and touches the toolbar.
    const int tabTop = c::kTabStripRows - c::kActiveTabRows;
    // Picture row 0 falls on the toolbar's first row, so the tab above it shows the rows that come
    // just before, wrapped round from the picture's end: a tab of 30 rows with a picture 100 high
    // begins at row 70 and ends at 99. The bookmark bar carries on where the toolbar stopped.
    bands << PreviewBand{QStringLiteral("Tab strip"), 0, tabTop} << PreviewBand{QStringLiteral("Active tab"),
                                                                                tabTop,
                                                                                c::kActiveTabRows,
                                                                                wrap(-c::kActiveTabRows, h),
                                                                                c::kActiveTab.left,
                                                                                c::kActiveTab.width}
          << PreviewBand{QStringLiteral("Toolbar"), c::kTabStripRows, c::kToolbarRows, 0}
          << PreviewBand{QStringLiteral("Bookmark bar"), c::kTabStripRows + c::kToolbarRows, c::kBookmarkBarRows,
                         wrap(c::kToolbarRows, h)}
          << PreviewBand{QStringLiteral("Page"), c::kTabStripRows + c::kToolbarRows + c::kBookmarkBarRows, kPageRows};
    return bands;
}

QString pictureRowsText(const PreviewBand& band, int pictureHeight) {
    if (band.firstPictureRow < 0 || pictureHeight <= 0) return {};
    // Without this case every row would start a new run and the label would repeat "0" for each
    // one.
    if (pictureHeight == 1) return QStringLiteral("row 0");  // in every row
    QStringList parts;
    int start = band.firstPictureRow;
    for (int i = 1; i <= band.height; ++i) {
        const int row = wrap(band.firstPictureRow + i, pictureHeight);
        // A run closes where the picture starts again or the band ends. A band of 10 rows from row
        // 25 of a 30 row picture closes at i = 5 with 25–29 and at i = 10 with 0–4.
        if (i == band.height || row == 0) {
            const int last = wrap(band.firstPictureRow + i - 1, pictureHeight);
            parts << (start == last ? QString::number(start) : QStringLiteral("%1–%2").arg(start).arg(last));
            start = row;
        }
    }
    // The singular is kept for one run of one row, recognised by the missing en dash (0x2013).
    return (parts.size() == 1 && !parts[0].contains(QChar(0x2013)) ? QStringLiteral("row ") : QStringLiteral("rows ")) +
           parts.join(QStringLiteral(", "));
}

QImage renderPreview(Family family, const QImage& picture, IconTone tone, int windowWidth) {
    // fillRows and copyPicture count on three bytes per pixel. A null picture stays null here and
    // gives a null preview.
    const QImage source = picture.convertToFormat(QImage::Format_RGB888);
    if (source.isNull()) return {};
    const QList<PreviewBand> bands = previewBands(family, source.height());
    // Relies on previewBands listing the lowest band last.
    const int height = bands.last().top + bands.last().height;
    // A new QImage holds undefined pixels. The label panel and the bands, which join without gaps,
    // must cover it completely.
    QImage image(windowWidth + kLabelWidth, height, QImage::Format_RGB888);
    const Frame frame = frameOf(family);
    fillRows(image, 0, height, windowWidth, kLabelWidth, kLabelPanel);
    for (const PreviewBand& band : bands) {
        const QRgb own = band.name == QLatin1String("Page") ? kPage : frame.colour;
        // The frame colour goes down first across the full width, so it remains on both sides of
        // the active tab, whose picture covers part of the columns.
        fillRows(image, band.top, band.height, 0, windowWidth, own);
        if (band.firstPictureRow >= 0) copyPicture(image, source, band, windowWidth);
    }

    QPainter p(&image);
    // Done before antialiasing is switched on, which keeps the one-pixel lines sharp, and before
    // the glyphs and texts, which then lie on top.
    for (const PreviewBand& band : bands)
        if (band.firstPictureRow >= 0) drawRepeats(p, band, source.width(), source.height(), windowWidth);
    p.setRenderHint(QPainter::Antialiasing);
    const int origin = pictureOrigin(family);
    QStringList colourNotes;
    switch (family) {
    case Family::Firefox: {
        // The same value paints the glyphs and is named in the label, so the two agree.
        const QRgb colour = firefoxColour(source, tone);
        drawGlyphs(p, g::firefox::kButtonGlyphs, g::firefox::kButtonPitch, origin, colour);
        drawField(p, g::firefox::kAddressField, origin, windowWidth, kFirefoxField,
                  QStringLiteral("Search or enter address"));
        colourNotes << QStringLiteral("icons and text %1").arg(colourName(colour));
        break;
    }
    case Family::Chromium: {
        const ChromiumColours colours = chromiumColours(source, tone);
        drawGlyphs(p, g::chromium::kButtonGlyphs, g::chromium::kButtonPitch, origin, colours.buttonIcons);
        drawField(p, g::chromium::kAddressField, origin, windowWidth, kChromiumField, QStringLiteral("about:blank"));
        drawText(p, g::chromium::kTabTitle, origin, colours.tabText, QStringLiteral("New Tab"));
        drawText(p, g::chromium::kBookmarkLabels, origin, colours.bookmarkText, QStringLiteral("Bookmark"));
        colourNotes << QStringLiteral("icons %1").arg(colourName(colours.buttonIcons))
                    << QStringLiteral("tab title %1").arg(colourName(colours.tabText))
                    << QStringLiteral("bookmarks %1").arg(colourName(colours.bookmarkText));
        break;
    }
    }
    if (hasFonts()) {
        QFont font = p.font();
        // Set after the address, tab and bookmark texts, which keep the painter's default font.
        font.setPixelSize(11);
        p.setFont(font);
        for (const PreviewBand& band : bands) {
            p.setPen(QColor(200, 200, 200));
            p.drawLine(windowWidth, band.top, windowWidth + kLabelWidth, band.top);
            // A lower band has no room for a line of 11 pixel text; it keeps its dividing line.
            if (band.height < 12) continue;
            QString text =
                band.name + ": " +
                (band.firstPictureRow >= 0 ? QStringLiteral("picture %1").arg(pictureRowsText(band, source.height()))
                                           : QStringLiteral("the browser's own colours"));
            if (band.name == QLatin1String(frame.colourBand)) text += "\n" + colourNotes.join(QStringLiteral(", "));
            p.setPen(QColor(kInk));
            // Leaves 8 pixels free at the left of the panel and 4 at the right: 8 + 308 = 316 of
            // 320.
            p.drawText(QRect(windowWidth + 8, band.top, kLabelWidth - 12, band.height),
                       Qt::AlignLeft | Qt::AlignVCenter | Qt::TextWordWrap, text);
        }
        p.setPen(QColor(160, 160, 160));
        p.drawLine(windowWidth, 0, windowWidth, height);
    }
    return image;
}

}  // namespace varnel::browsers
