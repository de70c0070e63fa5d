#include "browsers/chromium_theme.h"

#include <QCryptographicHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStringList>

#include <algorithm>

#include "browsers/browser_window.h"
#include "core/error.h"
#include "graphics/pixels/pixel_budget.h"

namespace varnel::browsers::chromium {

QImage themeImage(const QImage& picture) {
    // Chromium repeats the image sideways from the window's left edge: of a
    // picture wider or taller than any window, only the part a window can
    // show goes into the image (browser_window.h).
    const QImage source = visiblePart(picture).convertToFormat(QImage::Format_RGB888);
    if (source.isNull() && !picture.isNull()) throw Error(notEnoughMemoryFor(picture.width(), picture.height()));
    const int width = source.width();
    const int height = kToolbarTopRow + std::max(source.height(), kCoveredRows);
    QImage image(width, height, QImage::Format_RGB888);
    if (image.isNull()) throw Error(notEnoughMemoryFor(width, height));
    const qsizetype rowBytes = qsizetype(width) * 3;
    for (int y = 0; y < height; ++y) {
        // The picture's rows repeat from the toolbar's top downwards, and
        // upwards from there into the tabs.
        const int from = ((y - kToolbarTopRow) % source.height() + source.height()) % source.height();
        std::copy_n(source.constScanLine(from), rowBytes, image.scanLine(y));
    }
    return image;
}

namespace {

QJsonArray rgb(QRgb c) { return {qRed(c), qGreen(c), qBlue(c)}; }

}  // namespace

QByteArray manifest(const QString& version, const ChromiumColours& colours) {
    const QJsonObject images{{"theme_toolbar", kImagePath}};
    // Chromium's default light look, as measured in its window without a
    // theme (chromium 156): a blue-grey frame with inactive tabs of its
    // colour, white toolbar, infobars and New Tab page, a pale address field,
    // near-black text.
    const QRgb frame = qRgb(211, 227, 253), white = qRgb(255, 255, 255), field = qRgb(237, 242, 250),
               ink = qRgb(31, 31, 31);
    const QJsonObject colourKeys{
        {"frame", rgb(frame)},
        {"frame_inactive", rgb(frame)},
        {"background_tab", rgb(frame)},
        {"background_tab_inactive", rgb(frame)},
        {"tab_background_text", rgb(ink)},
        {"tab_background_text_inactive", rgb(ink)},
        {"toolbar", rgb(white)},
        {"ntp_background", rgb(white)},
        {"ntp_text", rgb(ink)},
        {"omnibox_background", rgb(field)},
        {"omnibox_text", rgb(ink)},
        {"toolbar_button_icon", rgb(colours.buttonIcons)},
        {"toolbar_text", rgb(colours.toolbarText)},
        {"tab_text", rgb(colours.tabText)},
        {"bookmark_text", rgb(colours.bookmarkText)},
    };
    const QJsonObject root{
        {"manifest_version", 3},
        {"name", "Varnel toolbar picture"},
        {"description", "The toolbar picture chosen in Varnel."},
        {"version", version},
        {"theme", QJsonObject{{"images", images}, {"colors", colourKeys}}},
    };
    return QJsonDocument(root).toJson();
}

QString versionText(quint32 n) { return QStringLiteral("1.%1.%2").arg(n / 65536).arg(n % 65536); }

quint32 versionNumber(const QString& version) {
    const QStringList parts = version.split('.');
    if (parts.size() < 3) return 0;
    bool okHigh = false, okLow = false;
    const quint32 high = parts[parts.size() - 2].toUInt(&okHigh);
    const quint32 low = parts.last().toUInt(&okLow);
    if (!okHigh || !okLow || high > 65535 || low > 65535) return 0;
    return high * 65536 + low;
}

QString extensionId(const QByteArray& publicKey) {
    const QByteArray hash = QCryptographicHash::hash(publicKey, QCryptographicHash::Sha256).left(16);
    QString id;
    for (const char byte : hash) {
        const auto b = static_cast<unsigned char>(byte);
        id += QChar('a' + (b >> 4));
        id += QChar('a' + (b & 15));
    }
    return id;
}

}  // namespace varnel::browsers::chromium
