#pragma once
// A Chromium theme that paints the toolbar with Varnel's picture.
//
// Chromium draws a theme's toolbar image 1:1, repeated sideways from the
// window's left edge, but it lines the image up with a point above the tab
// strip (its sizes are in toolbar_geometry.h): the image's row kToolbarTopRow meets the toolbar's top in a window of
// the standard layout. The theme's image therefore holds the picture repeated
// downwards so that the picture's top row falls exactly there, and enough rows
// to reach past the bookmark bar, so that Chromium never has to repeat the
// image itself (it would mirror it).
//
// For an installed theme, the theme is packed as a signed CRX3 file (a zip
// archive behind a header holding the public key, a signature and the
// extension's id); Chromium takes it up at its next start through a small
// file in the user data folder's "External Extensions" folder that names the
// package and its version. The key is the user's own, made once.

#include <QByteArray>
#include <QImage>
#include <QList>
#include <QPair>
#include <QString>

#include "browsers/icon_colours.h"
#include "browsers/toolbar_geometry.h"

namespace varnel::browsers::chromium {

// The image row at the toolbar's top, and the rows below it that the image
// covers at least (toolbar_geometry.h).
inline constexpr int kToolbarTopRow = geometry::chromium::kToolbarTopRow;
inline constexpr int kCoveredRows = geometry::chromium::kCoveredRows;

// The theme's image for a picture (24 bits a pixel, as the picture's width, of
// the part of it a window can show: browser_window.h). Raises "Not enough memory for a bitmap of W x H pixels"
// when its memory cannot be had.
QImage themeImage(const QImage& picture);
// The theme's manifest, naming the image "images/toolbar.png". Besides the
// image it names colours: those of icons and labels over the picture, and,
// for everything outside the toolbar, Chromium's default light look, which
// Chromium would otherwise work out from the image (a New Tab page, infobars,
// frame and address field in the picture's colours).
QByteArray manifest(const QString& version, const ChromiumColours& colours);
inline const char* const kImagePath = "images/toolbar.png";

// Versions grow with every send: n is shown as "1.<n / 65536>.<n % 65536>"
// (each part of an extension version stays below 65536).
QString versionText(quint32 n);
// The n of a version written that way, or of any dotted version (its last
// two parts); 0 when the text is no version.
quint32 versionNumber(const QString& version);

// The id Chromium gives an extension signed with that public key
// (SubjectPublicKeyInfo, DER): 32 letters a-p.
QString extensionId(const QByteArray& publicKey);

#if VARNEL_CRX_PACKAGES
// The user's signing key, an RSA key kept as a PEM file readable by the user
// alone; made on first use.
class SigningKey {
public:
    // Reads the key at pemPath, or makes one and saves it there. Raises
    // varnel::Error when neither works.
    static SigningKey loadOrCreate(const QString& pemPath);
    SigningKey(SigningKey&&) noexcept;
    ~SigningKey();
    QByteArray publicKey() const;                   // SubjectPublicKeyInfo, DER
    QByteArray sign(const QByteArray& data) const;  // RSASSA-PKCS1-v1_5 with SHA-256

private:
    explicit SigningKey(void* key);
    void* key_;
};

// The CRX3 package of the files (name, contents), signed with the key.
QByteArray packCrx3(const QList<QPair<QString, QByteArray>>& files, const SigningKey& key);
#endif

}  // namespace varnel::browsers::chromium
