// Sending the picture to a user's browsers and taking it away again, on
// profile folders made here: what lands where, and that every file Varnel
// touched is given back byte for byte.
#include <openssl/evp.h>
#include <openssl/x509.h>
#include <zip.h>

#include <QtTest>

#include <QJsonArray>

#include "browsers/chromium_theme.h"
#include "browsers/icon_colours.h"
#include "browsers/toolbar_delivery.h"
#include "core/error.h"
#include "tests/support/files.h"

using namespace varnel::browsers;

Q_DECLARE_METATYPE(IconTone)

namespace {

void makeFile(const QString& path, const QByteArray& bytes) { QVERIFY(support::makeFile(path, bytes)); }

// A picture whose every pixel differs from its neighbours.
QImage testPicture(int w, int h) {
    QImage image(w, h, QImage::Format_RGB888);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) image.setPixelColor(x, y, QColor(x * 7 % 256, y * 13 % 256, (x + y) % 256));
    return image;
}

QStringList pngChunks(const QByteArray& png) {
    QStringList chunks;
    for (qsizetype at = 8; at + 8 <= png.size();) {
        const quint32 size = qFromBigEndian<quint32>(png.constData() + at);
        chunks << QString::fromLatin1(png.mid(at + 4, 4));
        at += 12 + qsizetype(size);
    }
    return chunks;
}

// The length-delimited fields of a protocol buffer message, by number.
QMultiMap<int, QByteArray> protoFields(const QByteArray& message) {
    QMultiMap<int, QByteArray> fields;
    qsizetype at = 0;
    auto varint = [&] {
        quint64 v = 0;
        for (int shift = 0; at < message.size(); shift += 7) {
            const auto b = quint8(message[at++]);
            v |= quint64(b & 0x7f) << shift;
            if (!(b & 0x80)) break;
        }
        return v;
    };
    while (at < message.size()) {
        const quint64 key = varint();
        const qsizetype size = qsizetype(varint());
        fields.insert(int(key >> 3), message.mid(at, size));
        at += size;
    }
    return fields;
}

QByteArray zipEntry(const QByteArray& archive, const char* name) {
    zip_error_t error;
    zip_source_t* source = zip_source_buffer_create(archive.constData(), zip_uint64_t(archive.size()), 0, &error);
    zip_t* zip = zip_open_from_source(source, ZIP_RDONLY, &error);
    if (!zip) return {};
    QByteArray bytes;
    zip_stat_t st;
    if (zip_stat(zip, name, 0, &st) == 0) {
        bytes.resize(qsizetype(st.size));
        zip_file_t* f = zip_fopen(zip, name, 0);
        zip_fread(f, bytes.data(), st.size);
        zip_fclose(f);
    }
    zip_close(zip);
    return bytes;
}

struct Crx {
    QByteArray publicKey, signature, signedData, archive;
    bool signatureHolds = false;
};

Crx readCrx(const QByteArray& file) {
    Crx crx;
    if (!file.startsWith("Cr24") || qFromLittleEndian<quint32>(file.constData() + 4) != 3) return crx;
    const quint32 headerSize = qFromLittleEndian<quint32>(file.constData() + 8);
    const auto header = protoFields(file.mid(12, headerSize));
    const auto proof = protoFields(header.value(2));
    crx.publicKey = proof.value(1);
    crx.signature = proof.value(2);
    crx.signedData = header.value(10000);
    crx.archive = file.mid(12 + headerSize);
    QByteArray size(4, '\0');
    qToLittleEndian<quint32>(quint32(crx.signedData.size()), size.data());
    const QByteArray message = QByteArray("CRX3 SignedData", 16) + size + crx.signedData + crx.archive;
    const auto* der = reinterpret_cast<const unsigned char*>(crx.publicKey.constData());
    EVP_PKEY* key = d2i_PUBKEY(nullptr, &der, long(crx.publicKey.size()));
    EVP_MD_CTX* ctx = EVP_MD_CTX_new();
    crx.signatureHolds =
        key && EVP_DigestVerifyInit(ctx, nullptr, EVP_sha256(), nullptr, key) == 1 &&
        EVP_DigestVerify(ctx, reinterpret_cast<const unsigned char*>(crx.signature.constData()),
                         size_t(crx.signature.size()), reinterpret_cast<const unsigned char*>(message.constData()),
                         size_t(message.size())) == 1;
    EVP_MD_CTX_free(ctx);
    EVP_PKEY_free(key);
    return crx;
}

QJsonObject readJson(const QString& path) { return QJsonDocument::fromJson(support::readFile(path)).object(); }

}  // namespace

class TestToolbarDelivery : public QObject {
    Q_OBJECT
private slots:
    void sendAndRemoveKeepEveryByte();
    void firefoxFiles();
    void chromiumPackage();
    void chromiumThemeImage();
    void refusedSendChangesNothing_data();
    void refusedSendChangesNothing();
    void exports();
    void themeNamesItsColours_data();
    void themeNamesItsColours();
    void loadsJpegAsBrowseDoes();
};

void TestToolbarDelivery::sendAndRemoveKeepEveryByte() {
    QTemporaryDir root;
    const QString home = root.filePath("home");
    const QString ff = home + "/.mozilla/firefox";
    makeFile(ff + "/profiles.ini",
             "[Profile0]\nName=default-release\nIsRelative=1\nPath=a.default-release\nDefault=1\n"
             "[Profile1]\nName=Ünï côde\nIsRelative=1\nPath=b.with space é\n");
    // One profile with the user's own stylesheet (a rule for the same bar, no
    // final line break) and prefs (the stylesheet preference off, CRLF).
    makeFile(ff + "/a.default-release/prefs.js", "user_pref(\"x\", 1);\n");
    makeFile(ff + "/a.default-release/user.js",
             "// mine\r\nuser_pref(\"toolkit.legacyUserProfileCustomizations.stylesheets\", false);\r\n");
    makeFile(ff + "/a.default-release/chrome/userChrome.css",
             "@namespace url(\"http://www.mozilla.org/keymaster/gatekeeper/there.is.only.xul\");\n"
             "#nav-bar { background: red !important; }");
    makeFile(ff + "/a.default-release/chrome/userContent.css", "a {}\n");
    // One with nothing of the kind.
    makeFile(ff + "/b.with space é/prefs.js", "");
    const QString chromium = home + "/.config/chromium";
    makeFile(chromium + "/Local State", R"({"profile":{"info_cache":{"Default":{"name":"P"}}}})");
    makeFile(chromium + "/Default/Preferences", "{}");
    makeFile(chromium + "/External Extensions/abcdefghijklmnopabcdefghijklmnop.json",
             R"({"external_update_url": "https://example.org/u"})");
    const QString vivaldi = home + "/.config/vivaldi";
    makeFile(vivaldi + "/Local State", "{}");
    const QString data = root.filePath("data");

    const QMap<QString, QByteArray> before = support::treeSnapshot(home);
    const Discovery found = findProfiles({home, home + "/.config", {}});
    QCOMPARE(found.profiles.size(), 4);
    const QImage picture = testPicture(37, 11);
    for (const Profile& p : found.profiles) {
        QVERIFY(!isSent(p));
        send(p, picture, data);
        QVERIFY2(isSent(p), qPrintable(p.title()));
    }
    // Sent twice: still one block, one line, one entry.
    for (const Profile& p : found.profiles) send(p, picture, data);
    QCOMPARE(support::readFile(ff + "/a.default-release/chrome/userChrome.css").count("begin"), 1);
    QCOMPARE(QDir(chromium + "/External Extensions").entryList(QDir::Files).size(), 2);
    QVERIFY(support::treeSnapshot(home) != before);

    for (const Profile& p : found.profiles) {
        remove(p);
        QVERIFY(!isSent(p));
    }
    QCOMPARE(support::treeSnapshot(home), before);
    // The packages went with their entries; the key stays for the next send.
    QCOMPARE(QDir(data + "/chromium-theme").entryList(QDir::Files), QStringList{"key.pem"});
    QCOMPARE(QFileInfo(data + "/chromium-theme/key.pem").permissions() & 0x0077, QFileDevice::Permissions());
}

void TestToolbarDelivery::firefoxFiles() {
    QTemporaryDir root;
    const QString profile = root.filePath("prof ile ø");
    makeFile(profile + "/prefs.js", "");
    const QImage picture = testPicture(50, 20);
    send(profileAt(profile, nullptr), picture, root.filePath("data"));

    const QByteArray png = support::readFile(profile + "/chrome/varnel-toolbar.png");
    const QStringList chunks = pngChunks(png);
    QCOMPARE(chunks.first(), QStringLiteral("IHDR"));
    for (const char* colour : {"gAMA", "cHRM", "iCCP", "sRGB"}) QVERIFY2(!chunks.contains(colour), colour);
    QCOMPARE(QImage::fromData(png).convertToFormat(QImage::Format_RGB888), picture);

    const QByteArray css = support::readFile(profile + "/chrome/userChrome.css");
    const QByteArray url = QUrl::fromLocalFile(profile + "/chrome/varnel-toolbar.png").toEncoded();
    QVERIFY2(css.contains("url(\"" + url + "\")"), css);
    QVERIFY(url.contains("prof%20ile%20%C3%B8"));
    QVERIFY(support::readFile(profile + "/user.js")
                .startsWith("user_pref(\"toolkit.legacyUserProfileCustomizations.stylesheets\", true);"));
}

void TestToolbarDelivery::chromiumPackage() {
    QTemporaryDir root;
    const QString userData = root.filePath("chromium data");
    makeFile(userData + "/Local State", "{}");
    const QString data = root.filePath("data");
    const Profile p = profileAt(userData, nullptr);
    send(p, testPicture(30, 10), data);

    const QStringList entries = QDir(userData + "/External Extensions").entryList(QDir::Files);
    QCOMPARE(entries.size(), 1);
    const QJsonObject entry = readJson(userData + "/External Extensions/" + entries[0]);
    const QString first = entry.value("external_version").toString();
    const Crx crx = readCrx(support::readFile(entry.value("external_crx").toString()));
    QVERIFY(crx.signatureHolds);
    QCOMPARE(chromium::extensionId(crx.publicKey) + ".json", entries[0]);
    QCOMPARE(protoFields(crx.signedData).value(1),
             QCryptographicHash::hash(crx.publicKey, QCryptographicHash::Sha256).left(16));
    const QJsonObject manifest = QJsonDocument::fromJson(zipEntry(crx.archive, "manifest.json")).object();
    QCOMPARE(manifest.value("version").toString(), first);
    QCOMPARE(manifest.value("manifest_version").toInt(), 3);
    QCOMPARE(manifest["theme"]["images"]["theme_toolbar"].toString(), QString(chromium::kImagePath));
    const QImage image = QImage::fromData(zipEntry(crx.archive, chromium::kImagePath));
    QCOMPARE(image.convertToFormat(QImage::Format_RGB888), chromium::themeImage(testPicture(30, 10)));

    // Every send raises the version, past what the browser has installed.
    send(p, testPicture(30, 10), data);
    const QString second =
        readJson(userData + "/External Extensions/" + entries[0]).value("external_version").toString();
    QCOMPARE(chromium::versionNumber(second), chromium::versionNumber(first) + 1);
    const QString id = entries[0].chopped(5);
    QDir().mkpath(userData + "/Profile 2/Extensions/" + id + "/1.0.40_0");
    send(p, testPicture(30, 10), data);
    QCOMPARE(readJson(userData + "/External Extensions/" + entries[0]).value("external_version").toString(),
             QStringLiteral("1.0.41"));
    // The same key signs the next package: the id stays.
    QCOMPARE(QDir(userData + "/External Extensions").entryList(QDir::Files), entries);
}

void TestToolbarDelivery::chromiumThemeImage() {
    const QImage picture = testPicture(13, 7);
    const QImage theme = chromium::themeImage(picture);
    QCOMPARE(theme.width(), 13);
    QVERIFY(theme.height() >= chromium::kToolbarTopRow + chromium::kCoveredRows);
    for (int y = 0; y < theme.height(); ++y) {
        const int row = ((y - chromium::kToolbarTopRow) % 7 + 7) % 7;
        QCOMPARE(theme.copy(0, y, 13, 1), picture.copy(0, row, 13, 1));
    }
}

void TestToolbarDelivery::refusedSendChangesNothing_data() {
    QTest::addColumn<QString>("damage");
    QTest::addColumn<QString>("reason");
    QTest::newRow("user.js a folder") << "user.js folder"
                                      << "Cannot open file";
    QTest::newRow("stylesheet ends in a comment") << "open comment"
                                                  << "inside a comment";
    QTest::newRow("chrome a file") << "chrome file"
                                   << "not a folder";
    QTest::newRow("External Extensions a file") << "extensions file"
                                                << "not a folder";
}

void TestToolbarDelivery::refusedSendChangesNothing() {
    QFETCH(QString, damage);
    QFETCH(QString, reason);
    QTemporaryDir root;
    const QString profile = root.filePath("p");
    const bool chromiumFamily = damage == "extensions file";
    makeFile(profile + (chromiumFamily ? "/Local State" : "/prefs.js"), "{}");
    if (damage == "user.js folder") QDir().mkpath(profile + "/user.js");
    if (damage == "open comment") makeFile(profile + "/chrome/userChrome.css", "a {}\n/* open");
    if (damage == "chrome file") makeFile(profile + "/chrome", "");
    if (damage == "extensions file") makeFile(profile + "/External Extensions", "");
    const QMap<QString, QByteArray> before = support::treeSnapshot(profile);
    try {
        send(profileAt(profile, nullptr), testPicture(4, 4), root.filePath("data"));
        QFAIL("sent");
    } catch (const varnel::Error& e) {
        QVERIFY2(QString::fromUtf8(e.what()).contains(reason), e.what());
    }
    QCOMPARE(support::treeSnapshot(profile), before);
}

void TestToolbarDelivery::exports() {
    QTemporaryDir root;
    const QImage picture = testPicture(9, 5);
    exportChromiumTheme(picture, root.filePath("theme"));
    QCOMPARE(QJsonDocument::fromJson(
                 support::readFile(root.filePath("theme/manifest.json")))["theme"]["images"]["theme_toolbar"]
                 .toString(),
             QString(chromium::kImagePath));
    QCOMPARE(QImage(root.filePath("theme/images/toolbar.png")).convertToFormat(QImage::Format_RGB888),
             chromium::themeImage(picture));
    exportFirefoxFiles(picture, root.filePath("ff"));
    QVERIFY(support::readFile(root.filePath("ff/userChrome.css")).contains("url(\"varnel-toolbar.png\")"));
    QCOMPARE(QImage(root.filePath("ff/varnel-toolbar.png")).convertToFormat(QImage::Format_RGB888), picture);
    QVERIFY(support::readFile(root.filePath("ff/user.js")).contains("stylesheets\", true);"));
}

void TestToolbarDelivery::loadsJpegAsBrowseDoes() {
    QTemporaryDir root;
    const QImage picture = testPicture(16, 8);
    QVERIFY(picture.save(root.filePath("p.jpg"), "JPEG"));
    QVERIFY(picture.save(root.filePath("p.bmp"), "BMP"));
    QCOMPARE(loadPicture(root.filePath("p.bmp")), picture);
    QCOMPARE(loadPicture(root.filePath("p.jpg")).size(), picture.size());
    QVERIFY_THROWS_EXCEPTION(varnel::Error, loadPicture(root.filePath("missing.bmp")));
    QVERIFY(support::writeFile(root.filePath("empty.bmp"), {}));
    QVERIFY_THROWS_EXCEPTION(varnel::Error, loadPicture(root.filePath("empty.bmp")));
}

// Outside the toolbar the theme names Chromium's default light look (as
// measured in chromium 156 without a theme), so that the browser works out
// nothing from the picture; the icons and labels get the colours chosen for
// the picture and tone. Firefox's block gets its colour too.
void TestToolbarDelivery::themeNamesItsColours_data() {
    QTest::addColumn<QColor>("fill");
    QTest::addColumn<IconTone>("tone");
    QTest::addColumn<bool>("lightIcons");
    QTest::newRow("dark picture") << QColor(20, 30, 60) << IconTone::Automatic << true;
    QTest::newRow("light picture") << QColor(230, 235, 240) << IconTone::Automatic << false;
    QTest::newRow("dark picture, dark forced") << QColor(20, 30, 60) << IconTone::Dark << false;
    QTest::newRow("light picture, light forced") << QColor(230, 235, 240) << IconTone::Light << true;
    // Mid tones, where a tone of the picture only just reaches the aim or does not.
    QTest::newRow("mid blue") << QColor(70, 110, 170) << IconTone::Automatic << true;
    QTest::newRow("mid grey") << QColor(128, 128, 128) << IconTone::Automatic << false;
    QTest::newRow("mid orange") << QColor(200, 120, 40) << IconTone::Automatic << false;
}

void TestToolbarDelivery::themeNamesItsColours() {
    QFETCH(QColor, fill);
    QFETCH(IconTone, tone);
    QFETCH(bool, lightIcons);
    QTemporaryDir root;
    QImage picture(12, 20, QImage::Format_RGB888);
    picture.fill(fill);
    exportChromiumTheme(picture, root.filePath("theme"), tone);
    const QJsonObject colours =
        QJsonDocument::fromJson(support::readFile(root.filePath("theme/manifest.json")))["theme"]["colors"].toObject();
    const auto rgb = [&](const char* key) {
        const QJsonArray a = colours.value(key).toArray();
        return a.size() == 3 ? qRgb(a[0].toInt(), a[1].toInt(), a[2].toInt()) : qRgba(0, 0, 0, 0);
    };
    const QRgb frame = qRgb(211, 227, 253), white = qRgb(255, 255, 255), ink = qRgb(31, 31, 31);
    for (const char* key : {"frame", "frame_inactive", "background_tab", "background_tab_inactive"})
        QCOMPARE(rgb(key), frame);
    for (const char* key : {"toolbar", "ntp_background"}) QCOMPARE(rgb(key), white);
    for (const char* key : {"tab_background_text", "tab_background_text_inactive", "ntp_text", "omnibox_text"})
        QCOMPARE(rgb(key), ink);
    QCOMPARE(rgb("omnibox_background"), qRgb(237, 242, 250));
    const ChromiumColours chosen = chromiumColours(picture, tone);
    QCOMPARE(rgb("toolbar_button_icon"), chosen.buttonIcons);
    QCOMPARE(rgb("toolbar_text"), chosen.toolbarText);
    QCOMPARE(rgb("tab_text"), chosen.tabText);
    QCOMPARE(rgb("bookmark_text"), chosen.bookmarkText);
    QCOMPARE(relativeLuminance(chosen.buttonIcons) > 0.5, lightIcons);
    QCOMPARE(colours.size(), 15);
    if (tone == IconTone::Automatic) {
        // The aims: 4.5:1 for text, 3:1 for icons, over a picture of one colour.
        const QRgb behind = fill.rgb();
        QVERIFY(contrastRatio(chosen.buttonIcons, behind) >= 3.0);
        for (const QRgb text : {chosen.toolbarText, chosen.tabText, chosen.bookmarkText, firefoxColour(picture, tone)})
            QVERIFY2(contrastRatio(text, behind) >= 4.5, qPrintable(colourName(text)));
    }

    exportFirefoxFiles(picture, root.filePath("ff"), tone);
    const QByteArray css = support::readFile(root.filePath("ff/userChrome.css"));
    const QByteArray name = colourName(firefoxColour(picture, tone)).toLatin1();
    QVERIFY2(css.contains("  color: " + name + " !important;\n"), css.constData());
    QVERIFY(css.contains("  --toolbarbutton-icon-fill: " + name + " !important;\n"));
    QCOMPARE(relativeLuminance(firefoxColour(picture, tone)) > 0.5, lightIcons);
}

QTEST_GUILESS_MAIN(TestToolbarDelivery)
#include "test_toolbar_delivery.moc"
