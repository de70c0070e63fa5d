#include "browsers/toolbar_delivery.h"

#include <QBuffer>
#include <QColorSpace>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImageWriter>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStandardPaths>
#include <QUrl>

#include <algorithm>
#include <memory>
#include <optional>
#include <vector>

#include "browsers/browser_window.h"
#include "browsers/chromium_theme.h"
#include "browsers/firefox_files.h"
#include "core/error.h"
#include "graphics/bitmap.h"
#include "graphics/bmp_io.h"
#include "graphics/jpeg_convert.h"
#include "graphics/pixels/file_io.h"
#include "graphics/pixels/jpeg_to_bmp.h"

namespace varnel::browsers {

namespace {

constexpr char kFirefoxPicture[] = "varnel-toolbar.png";
constexpr char kThemePackagePrefix[] = "varnel-toolbar-theme";
constexpr char kExternalExtensions[] = "External Extensions";

QString shown(const QString& path) { return QDir::toNativeSeparators(path); }

[[noreturn]] void fail(const QString& text) { throw Error(text.toStdString()); }

// A failure with the system's reason as its detail, as the program's other
// file errors carry it.
[[noreturn]] void failWith(const QString& text, const QString& reason) {
    throw Error(text.toStdString(), reason.toStdString());
}

// The file's bytes, or nothing when there is no such file.
std::optional<QByteArray> readIfThere(const QString& path) {
    const QFileInfo info(path);
    if (!info.exists() && !info.isSymLink()) return std::nullopt;
    const QString cannot = QStringLiteral("Cannot open file %1").arg(shown(path));
    if (info.isDir()) failWith(cannot, QStringLiteral("Is a directory"));
    if (info.exists() && !info.isFile()) failWith(cannot, QStringLiteral("Not a regular file"));
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) failWith(cannot, file.errorString());
    QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError) failWith(cannot, file.errorString());
    return bytes;
}

// The browsers' settings are the user's: flushed to the disk before they
// replace the old files, as Varnel's own settings are.
void writeFile(const QString& path, const QByteArray& bytes) {
    OutputFile out(path.toStdString(), true);  // the file layer takes UTF-8 names
    out.write(0, bytes.constData(), size_t(bytes.size()));
    if (out.commit()) return;
    const QString reason = QString::fromStdString(out.failure());
    fail(QStringLiteral("Cannot create file %1%2").arg(shown(path), reason.isEmpty() ? QString() : ": " + reason));
}

void removeFile(const QString& path) {
    QFile file(path);
    if (QFileInfo(path).isFile() && !file.remove())
        failWith(QStringLiteral("Cannot remove file %1").arg(shown(path)), file.errorString());
}

void makeFolder(const QString& path) {
    if (QDir().mkdir(path)) return;
    const QString reason = QFileInfo::exists(path) ? QStringLiteral("File exists") : qt_error_string();
    failWith(QStringLiteral("Cannot create folder %1").arg(shown(path)), reason);
}

void makeFolders(const QString& path) {
    if (QDir().mkpath(path)) return;
    failWith(QStringLiteral("Cannot create folder %1").arg(shown(path)), qt_error_string());
}

// What a send changed, so that a failure half-way can put it back.
class Undo {
public:
    ~Undo() {
        if (done_) return;
        for (auto it = steps_.rbegin(); it != steps_.rend(); ++it) {
            try {
                if (it->folder)
                    QDir().rmdir(it->path);
                else if (it->before)
                    writeFile(it->path, *it->before);
                else
                    QFile::remove(it->path);
            } catch (const Error&) {
                // Putting back is all that is left to do; the first failure is the one reported.
            }
        }
    }
    void write(const QString& path, const QByteArray& bytes) {
        steps_.push_back({path, readIfThere(path), false});
        writeFile(path, bytes);
    }
    void makeFolder(const QString& path) {
        browsers::makeFolder(path);
        steps_.push_back({path, std::nullopt, true});
    }
    void remove(const QString& path) {
        steps_.push_back({path, readIfThere(path), false});
        removeFile(path);
    }
    void keep() { done_ = true; }

private:
    struct Step {
        QString path;
        std::optional<QByteArray> before;
        bool folder;
    };
    std::vector<Step> steps_;
    bool done_ = false;
};

void checkProfileFolder(const Profile& profile) {
    const QFileInfo info(profile.folder);
    if (!info.exists()) fail(QStringLiteral("%1: no such profile folder").arg(shown(profile.folder)));
    if (!info.isDir()) fail(QStringLiteral("%1: not a folder").arg(shown(profile.folder)));
}

QString themeFolder(const QString& dataFolder) { return dataFolder + "/chromium-theme"; }

// ---- Firefox

// Firefox applies no rule of userChrome.css while the stylesheet preference
// is off, as it is unless someone set it: a user may have rules there that
// never showed. Varnel's line turns the preference on for them too.
bool wakesDormantRules(const QString& profileFolder, const std::optional<QByteArray>& css,
                       const std::optional<QByteArray>& js) {
    if (!css || !firefox::hasRules(firefox::withoutPictureRule(*css).text)) return false;
    if (js && firefox::hasStylesheetPref(*js)) return false;  // on since an earlier send
    int value = js ? firefox::stylesheetPrefValue(*js) : -1;
    if (value < 0) {
        // Firefox keeps the value it last ran with in prefs.js.
        const auto prefs = readIfThere(profileFolder + "/prefs.js");
        value = prefs ? firefox::stylesheetPrefValue(*prefs) : -1;
    }
    return value != 1;
}

SendReport sendToFirefox(const Profile& profile, const QImage& picture) {
    checkProfileFolder(profile);
    const QString chrome = profile.folder + "/chrome";
    const QFileInfo chromeInfo(chrome);
    if (chromeInfo.exists() && !chromeInfo.isDir()) fail(QStringLiteral("%1: not a folder").arg(shown(chrome)));
    const bool newFolder = !chromeInfo.exists();
    const QString picturePath = chrome + "/" + kFirefoxPicture;
    const QString cssPath = chrome + "/userChrome.css";
    const QString jsPath = profile.folder + "/user.js";
    const auto css = readIfThere(cssPath);
    const auto js = readIfThere(jsPath);
    const QString url = QString::fromLatin1(QUrl::fromLocalFile(picturePath).toEncoded());
    const QByteArray newCss = firefox::withPictureRule(css ? &*css : nullptr, url, newFolder);
    const QByteArray newJs = firefox::withStylesheetPref(js ? &*js : nullptr);
    const QByteArray png = encodePng(visiblePart(picture));

    Undo undo;
    if (newFolder) undo.makeFolder(chrome);
    undo.write(picturePath, png);
    undo.write(cssPath, newCss);
    undo.write(jsPath, newJs);
    undo.keep();

    SendReport report;
    if (wakesDormantRules(profile.folder, css, js))
        report.notes << QStringLiteral("Firefox now reads %1: the rules of your own in it, which Firefox ignored "
                                       "until now, take effect too.")
                            .arg(shown(cssPath));
    return report;
}

void removeFromFirefox(const Profile& profile) {
    checkProfileFolder(profile);
    const QString chrome = profile.folder + "/chrome";
    const QString cssPath = chrome + "/userChrome.css";
    const QString jsPath = profile.folder + "/user.js";
    const auto css = readIfThere(cssPath);
    const auto js = readIfThere(jsPath);
    const firefox::Removal cssLeft = css ? firefox::withoutPictureRule(*css) : firefox::Removal{};
    const firefox::Removal jsLeft = js ? firefox::withoutStylesheetPref(*js) : firefox::Removal{};

    if (css && cssLeft.removeFile)
        removeFile(cssPath);
    else if (css && cssLeft.text != *css)
        writeFile(cssPath, cssLeft.text);
    if (js && jsLeft.removeFile)
        removeFile(jsPath);
    else if (js && jsLeft.text != *js)
        writeFile(jsPath, jsLeft.text);
    removeFile(chrome + "/" + kFirefoxPicture);
    if (cssLeft.removeFolder) QDir().rmdir(chrome);  // only when empty
}

bool firefoxHasPicture(const Profile& profile) {
    QFile css(profile.folder + "/chrome/userChrome.css");
    if (!css.open(QIODevice::ReadOnly)) return false;
    try {
        return firefox::hasPictureRule(css.readAll());
    } catch (const Error&) {
        return true;  // a damaged block of Varnel's is still Varnel's, for "remove" to report
    }
}

// The digest of the picture in a PNG file Varnel wrote; empty when it cannot be read.
QByteArray pngDigest(const QString& path) {
    if (!QFileInfo(path).isFile()) return {};
    const QImage image(path, "PNG");
    return image.isNull() ? QByteArray() : pictureDigest(image);
}

// ---- Chromium family

// The browser's settings files are a few megabytes at most; anything far
// larger is no settings file of a browser.
constexpr qint64 kSettingsFileLimit = 64 << 20;

// The file's JSON object; empty when there is none to read.
QJsonObject readJsonObject(const QString& path) {
    const QFileInfo info(path);
    if (!info.isFile() || info.size() > kSettingsFileLimit) return {};
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return {};
    return QJsonDocument::fromJson(file.readAll()).object();
}

// The files in "External Extensions" that name a theme package of Varnel's.
QStringList varnelThemeEntries(const QString& userDataFolder) {
    QStringList entries;
    const QDir dir(userDataFolder + "/" + kExternalExtensions);
    for (const QFileInfo& f : dir.entryInfoList({"*.json"}, QDir::Files)) {
        const QJsonObject o = readJsonObject(f.filePath());
        if (QFileInfo(o.value("external_crx").toString()).fileName().startsWith(kThemePackagePrefix))
            entries << f.filePath();
    }
    return entries;
}

// The extension id an entry stands for: its file's name.
QString entryId(const QString& entry) { return QFileInfo(entry).completeBaseName(); }

// Beside each package, the digest of the picture it carries (pictureDigest),
// for telling the current picture from an older one without unpacking.
QString digestPathOf(const QString& packagePath) {
    return (packagePath.endsWith(".crx") ? packagePath.chopped(4) : packagePath) + ".sha256";
}

// Whether the browser of this user data folder has uninstalled the extension
// of that id. When the user removes a theme that came through "External
// Extensions" ("Use Classic", "Reset to default" on the appearance settings
// page, or the extensions page), the browser lists its id under
// extensions.external_uninstalls in the profile's settings and never installs
// that id from there again. Each profile keeps its own settings; a user data
// folder where any profile refused the id counts as refusing it.
bool refusedIn(const QString& userDataFolder, const QString& id) {
    for (const QFileInfo& profile : QDir(userDataFolder).entryInfoList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        for (const char* name : {"Preferences", "Secure Preferences"}) {
            const QJsonObject settings = readJsonObject(profile.filePath() + "/" + name);
            const QJsonArray refused = settings.value("extensions").toObject().value("external_uninstalls").toArray();
            if (refused.contains(QJsonValue(id))) return true;
        }
    }
    return false;
}

// The entries of Varnel's themes that the browser will install.
QStringList loadedThemeEntries(const QString& userDataFolder) {
    QStringList entries;
    for (const QString& entry : varnelThemeEntries(userDataFolder))
        if (!refusedIn(userDataFolder, entryId(entry))) entries << entry;
    return entries;
}

#if VARNEL_CRX_PACKAGES
// The version of the theme this user data folder has or had: what the
// "External Extensions" entry names and what the browser has installed.
quint32 lastVersion(const QString& userDataFolder, const QString& id) {
    quint32 last = chromium::versionNumber(
        readJsonObject(userDataFolder + "/" + kExternalExtensions + "/" + id + ".json")
            .value("external_version")
            .toString());
    for (const QFileInfo& profile : QDir(userDataFolder).entryInfoList(QDir::Dirs | QDir::NoDotAndDotDot))
        for (const QString& installed : QDir(profile.filePath() + "/Extensions/" + id).entryList(QDir::Dirs))
            last = std::max(last, chromium::versionNumber(installed.section('_', 0, 0)));
    return last;
}

SendReport sendToChromium(const Profile& profile, const QImage& picture, const QString& dataFolder) {
    checkProfileFolder(profile);
    const QString entries = profile.folder + "/" + kExternalExtensions;
    const QFileInfo entriesInfo(entries);
    if (entriesInfo.exists() && !entriesInfo.isDir()) fail(QStringLiteral("%1: not a folder").arg(shown(entries)));
    const QString folder = themeFolder(dataFolder);
    makeFolders(folder);
    const QString keyPath = folder + "/key.pem";
    SendReport report;
    auto key = std::make_unique<chromium::SigningKey>(chromium::SigningKey::loadOrCreate(keyPath));
    QString id = chromium::extensionId(key->publicKey());
    if (refusedIn(profile.folder, id)) {
        // The browser takes no theme of this id again, so a new key (a new
        // id) signs from now on, for every browser. The old key is kept
        // beside it under its id, never used again by Varnel.
        const QString aside = folder + "/key-" + id + ".pem";
        QFile old(keyPath);
        if (!old.rename(aside))
            failWith(QStringLiteral("Cannot rename file %1 to %2").arg(shown(keyPath), shown(aside)),
                     old.errorString());
        key = std::make_unique<chromium::SigningKey>(chromium::SigningKey::loadOrCreate(keyPath));
        id = chromium::extensionId(key->publicKey());
        report.newTheme = true;
        report.notes << QStringLiteral("%1 had uninstalled Varnel's theme, so the picture goes in as a new theme.")
                            .arg(QString::fromUtf8(profile.browser->name));
    }
    const QString version = chromium::versionText(lastVersion(profile.folder, id) + 1);
    const QByteArray package = chromium::packCrx3({{"manifest.json", chromium::manifest(version)},
                                                   {chromium::kImagePath, encodePng(chromium::themeImage(picture))}},
                                                  *key);
    // One package per user data folder, as each has its own version.
    const QString where = QFileInfo(profile.folder).canonicalFilePath();
    const QString tag = QCryptographicHash::hash(where.toUtf8(), QCryptographicHash::Sha256).toHex().left(12);
    const QString packagePath = folder + "/" + kThemePackagePrefix + "-" + tag + ".crx";
    const QJsonObject entry{{"external_crx", shown(packagePath)}, {"external_version", version}};
    const QString entryPath = entries + "/" + id + ".json";

    Undo undo;
    undo.write(packagePath, package);
    undo.write(digestPathOf(packagePath), pictureDigest(picture));
    if (!entriesInfo.exists()) undo.makeFolder(entries);
    // Entries of earlier keys would name a package signed for another id.
    for (const QString& stale : varnelThemeEntries(profile.folder))
        if (QFileInfo(stale).fileName() != QFileInfo(entryPath).fileName()) undo.remove(stale);
    undo.write(entryPath, QJsonDocument(entry).toJson());
    undo.keep();
    return report;
}
#else
SendReport sendToChromium(const Profile& profile, const QImage&, const QString&) {
    fail(QStringLiteral("%1 takes themes only from its own store here: export the theme and load it from the "
                        "browser's extensions page")
             .arg(QString::fromUtf8(profile.browser->name)));
}
#endif

void removeFromChromium(const Profile& profile) {
    checkProfileFolder(profile);
    for (const QString& entry : varnelThemeEntries(profile.folder)) {
        const QString package = readJsonObject(entry).value("external_crx").toString();
        removeFile(entry);
        if (QFileInfo(package).fileName().startsWith(kThemePackagePrefix)) {
            removeFile(package);
            removeFile(digestPathOf(package));
        }
    }
    // The folder goes when nothing else is in it.
    QDir().rmdir(profile.folder + "/" + kExternalExtensions);
}

Holding chromiumHolding(const Profile& profile, const QByteArray& currentDigest) {
    const QStringList entries = loadedThemeEntries(profile.folder);
    if (entries.isEmpty()) return Holding::None;
    const QString package = readJsonObject(entries.first()).value("external_crx").toString();
    QFile digest(digestPathOf(package));
    const bool current = !currentDigest.isEmpty() && QFileInfo(digest).isFile() &&
                         digest.open(QIODevice::ReadOnly) && digest.read(256).trimmed() == currentDigest;
    return current ? Holding::Current : Holding::Older;
}

}  // namespace

QImage loadPicture(const std::string& path) {
    Bitmap bitmap;
    // Decoded from memory: a bitmap file as it is (mapped, not read a row at a
    // time), a JPEG picture converted in memory, so that no temporary file is
    // left behind should the program be stopped meanwhile.
    const QString shownPath = QString::fromStdString(path);
    if (isBitmapFileName(path)) {
        const InputBytes file(path);
        if (!file.ok()) throw Error(msg::cannotOpenFile(path), lastReadFailureReason());
        file.willReadAll();
        bitmap.setImage(bmp::readBytes(file.data(), file.size()).image);
    } else {
        const std::vector<std::uint8_t> converted = jpegFileAsBitmap(path);
        bitmap.setImage(bmp::readBytes(converted.data(), converted.size()).image);
    }
    if (bitmap.empty()) fail(QStringLiteral("The picture %1 has no pixels").arg(shownPath));
    return bitmap.image().convertToFormat(QImage::Format_RGB888);
}

QImage loadPicture(const QString& path) { return loadPicture(path.toStdString()); }  // the file layer takes UTF-8

QString defaultDataFolder() {
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + "/Varnel";
}

QByteArray encodePng(const QImage& picture) {
    // A new image of the picture's pixels alone: no colour space, no text.
    const QImage source = picture.convertToFormat(QImage::Format_RGB888);
    QImage plain(source.size(), QImage::Format_RGB888);
    if (!picture.isNull() && (plain.isNull() || source.isNull()))
        fail(QString::fromStdString(notEnoughMemoryFor(picture.width(), picture.height())));
    for (int y = 0; y < source.height(); ++y)
        std::copy_n(source.constScanLine(y), qsizetype(source.width()) * 3, plain.scanLine(y));
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "png");
    if (!writer.write(plain)) fail(QStringLiteral("Cannot make a PNG picture: %1").arg(writer.errorString()));
    return bytes;
}

bool isSent(const Profile& profile) {
    if (profile.browser->family == Family::Firefox) return firefoxHasPicture(profile);
    return !loadedThemeEntries(profile.folder).isEmpty();
}

QByteArray pictureDigest(const QImage& picture) {
    // Of the pixels, not of a file's bytes: the PNG writer's bytes depend on
    // the program's screen (its resolution chunk).
    const QImage rgb = picture.convertToFormat(QImage::Format_RGB888);
    QCryptographicHash hash(QCryptographicHash::Sha256);
    const QByteArray size = QByteArray::number(rgb.width()) + "x" + QByteArray::number(rgb.height()) + "\n";
    hash.addData(size);
    for (int y = 0; y < rgb.height(); ++y)
        hash.addData(QByteArrayView(reinterpret_cast<const char*>(rgb.constScanLine(y)), qsizetype(rgb.width()) * 3));
    return hash.result().toHex();
}

Holding holding(const Profile& profile, const QByteArray& currentDigest) {
    if (profile.browser->family == Family::Chromium) return chromiumHolding(profile, currentDigest);
    if (!firefoxHasPicture(profile)) return Holding::None;
    const QByteArray held = pngDigest(profile.folder + "/chrome/" + kFirefoxPicture);
    return !currentDigest.isEmpty() && held == currentDigest ? Holding::Current : Holding::Older;
}

SendReport send(const Profile& profile, const QImage& picture, const QString& dataFolder) {
    if (picture.isNull()) fail(QStringLiteral("There is no picture to send"));
    if (profile.browser->family == Family::Firefox) return sendToFirefox(profile, picture);
    return sendToChromium(profile, picture, dataFolder);
}

void remove(const Profile& profile) {
    if (profile.browser->family == Family::Firefox)
        removeFromFirefox(profile);
    else
        removeFromChromium(profile);
}

void exportChromiumTheme(const QImage& picture, const QString& folder) {
    makeFolders(folder + "/images");
    writeFile(folder + "/images/toolbar.png", encodePng(chromium::themeImage(picture)));
    writeFile(folder + "/manifest.json", chromium::manifest(chromium::versionText(1)));
    // An unpacked theme keeps a cache of its pictures: an old one would hide the new picture.
    QFile::remove(folder + "/Cached Theme.pak");
}

void exportFirefoxFiles(const QImage& picture, const QString& folder) {
    makeFolders(folder);
    writeFile(folder + "/" + kFirefoxPicture, encodePng(visiblePart(picture)));
    // The stylesheet names the picture beside it: copied together into a
    // profile's chrome folder, they work there.
    writeFile(folder + "/userChrome.css", firefox::withPictureRule(nullptr, kFirefoxPicture, false));
    writeFile(folder + "/user.js", firefox::withStylesheetPref(nullptr));
}

}  // namespace varnel::browsers
