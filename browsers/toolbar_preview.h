#pragma once
// The top of a browser's window as that browser will show Varnel's picture:
// its bands (tab strip, Firefox's navigation bar; Chromium's active tab,
// toolbar and bookmark bar) drawn 1:1 from the sizes in toolbar_geometry.h,
// each band that shows the picture filled with the picture's rows that land
// there, marks where the picture starts again (dashed lines, ticks), the back, forward and
// reload glyphs and the tab's and bookmarks' labels in the colours that the
// send would choose, and beside the bands a label naming each band and its
// picture rows. Drawn into an image with no widget; labels need the
// application's fonts (a QGuiApplication).

#include <QImage>
#include <QList>
#include <QString>

#include "browsers/browser_profiles.h"
#include "browsers/icon_colours.h"

namespace varnel::browsers {

struct PreviewBand {
    QString name;
    int top = 0;  // in the preview, from its top
    int height = 0;
    // The picture row shown in the band's first row, -1 where the band shows
    // no picture (the picture's rows follow on down the band, repeating).
    int firstPictureRow = -1;
    int left = 0, width = -1;  // the columns that show the picture (-1: to the right edge)
};

// The bands from the top of the browser's window, for a picture that high.
QList<PreviewBand> previewBands(Family family, int pictureHeight);

// "rows 0–31, 0–7": the picture rows of a band, as the labels say them.
QString pictureRowsText(const PreviewBand& band, int pictureHeight);

// The preview: the window's top `windowWidth` wide, then the labels.
inline constexpr int kPreviewWindowWidth = 800;
QImage renderPreview(Family family, const QImage& picture, IconTone tone, int windowWidth = kPreviewWindowWidth);

}  // namespace varnel::browsers
