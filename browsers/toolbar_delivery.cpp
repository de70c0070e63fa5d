#include "browsers/toolbar_delivery.h"

#include <QBuffer>
#include <QColorSpace>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImageWriter>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QUrl>

#include <algorithm>
#include <optional>

#include "browsers/chromium_theme.h"
#include "browsers/firefox_files.h"
#include "core/error.h"
#include "graphics/bitmap.h"
#include "graphics/jpeg_convert.h"
#include "graphics/pixels/file_io.h"

namespace varnel::browsers {

namespace {

constexpr char kFirefoxPicture[] = "varnel-toolbar.png";
constexpr char kThemePackagePrefix[] = "varnel-toolbar-theme";
constexpr char kExternalExtensions[] = "External Extensions";

QString shown(const QString& path) { return QDir::toNativeSeparators(path); }

[[noreturn]] void fail(const QString& text) { throw Error(text.toStdString()); }

// The file's bytes, or nothing when there is no such file.
std::optional<QByteArray> readIfThere(const QString& path) {
    const QFileInfo info(path);
    if (!info.exists() && !info.isSymLink()) return std::nullopt;
    QFile file(path);
    if (!info.isFile() || !file.open(QIODevice::ReadOnly)) fail(QStringLiteral("Cannot open file %1").arg(shown(path)));
    QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError) fail(QStringLiteral("Cannot open file %1").arg(shown(path)));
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
    if (QFileInfo(path).isFile() && !QFile::remove(path))
        fail(QStringLiteral("Cannot remove file %1").arg(shown(path)));
}

void makeFolder(const QString& path) {
    if (!QDir().mkdir(path)) fail(QStringLiteral("Cannot create folder %1").arg(shown(path)));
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

void sendToFirefox(const Profile& profile, const QImage& picture, IconTone tone) {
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
    const QByteArray newCss =
        firefox::withPictureRule(css ? &*css : nullptr, url, newFolder, firefoxColour(picture, tone));
    const QByteArray newJs = firefox::withStylesheetPref(js ? &*js : nullptr);
    const QByteArray png = encodePng(picture);

    Undo undo;
    if (newFolder) undo.makeFolder(chrome);
    undo.write(picturePath, png);
    undo.write(cssPath, newCss);
    undo.write(jsPath, newJs);
    undo.keep();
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

// ---- Chromium family

// The files in "External Extensions" that name a theme package of Varnel's.
QStringList varnelThemeEntries(const QString& userDataFolder) {
    QStringList entries;
    const QDir dir(userDataFolder + "/" + kExternalExtensions);
    for (const QFileInfo& f : dir.entryInfoList({"*.json"}, QDir::Files)) {
        QFile file(f.filePath());
        if (!file.open(QIODevice::ReadOnly)) continue;
        const QJsonObject o = QJsonDocument::fromJson(file.readAll()).object();
        if (QFileInfo(o.value("external_crx").toString()).fileName().startsWith(kThemePackagePrefix))
            entries << f.filePath();
    }
    return entries;
}

#if VARNEL_CRX_PACKAGES
// The version of the theme this user data folder has or had: what the
// "External Extensions" entry names and what the browser has installed.
quint32 lastVersion(const QString& userDataFolder, const QString& id) {
    quint32 last = 0;
    QFile entry(userDataFolder + "/" + kExternalExtensions + "/" + id + ".json");
    if (entry.open(QIODevice::ReadOnly))
        last = chromium::versionNumber(
            QJsonDocument::fromJson(entry.readAll()).object().value("external_version").toString());
    for (const QFileInfo& profile : QDir(userDataFolder).entryInfoList(QDir::Dirs | QDir::NoDotAndDotDot))
        for (const QString& installed : QDir(profile.filePath() + "/Extensions/" + id).entryList(QDir::Dirs))
            last = std::max(last, chromium::versionNumber(installed.section('_', 0, 0)));
    return last;
}

void sendToChromium(const Profile& profile, const QImage& picture, const QString& dataFolder, IconTone tone) {
    checkProfileFolder(profile);
    const QString entries = profile.folder + "/" + kExternalExtensions;
    const QFileInfo entriesInfo(entries);
    if (entriesInfo.exists() && !entriesInfo.isDir()) fail(QStringLiteral("%1: not a folder").arg(shown(entries)));
    const QString folder = themeFolder(dataFolder);
    if (!QDir().mkpath(folder)) fail(QStringLiteral("Cannot create folder %1").arg(shown(folder)));
    const chromium::SigningKey key = chromium::SigningKey::loadOrCreate(folder + "/key.pem");
    const QString id = chromium::extensionId(key.publicKey());
    const QString version = chromium::versionText(lastVersion(profile.folder, id) + 1);
    const QByteArray package =
        chromium::packCrx3({{"manifest.json", chromium::manifest(version, chromiumColours(picture, tone))},
                            {chromium::kImagePath, encodePng(chromium::themeImage(picture))}},
                           key);
    // One package per user data folder, as each has its own version.
    const QString where = QFileInfo(profile.folder).canonicalFilePath();
    const QString tag = QCryptographicHash::hash(where.toUtf8(), QCryptographicHash::Sha256).toHex().left(12);
    const QString packagePath = folder + "/" + kThemePackagePrefix + "-" + tag + ".crx";
    const QJsonObject entry{{"external_crx", shown(packagePath)}, {"external_version", version}};

    Undo undo;
    undo.write(packagePath, package);
    if (!entriesInfo.exists()) undo.makeFolder(entries);
    undo.write(entries + "/" + id + ".json", QJsonDocument(entry).toJson());
    undo.keep();
}
#else
void sendToChromium(const Profile& profile, const QImage&, const QString&, IconTone) {
    fail(QStringLiteral("%1 takes themes only from its own store here: export the theme and load it from the "
                        "browser's extensions page")
             .arg(QString::fromUtf8(profile.browser->name)));
}
#endif

void removeFromChromium(const Profile& profile) {
    checkProfileFolder(profile);
    for (const QString& entry : varnelThemeEntries(profile.folder)) {
        QFile file(entry);
        QString package;
        if (file.open(QIODevice::ReadOnly))
            package = QJsonDocument::fromJson(file.readAll()).object().value("external_crx").toString();
        file.close();
        removeFile(entry);
        if (QFileInfo(package).fileName().startsWith(kThemePackagePrefix)) removeFile(package);
    }
    // The folder goes when nothing else is in it.
    QDir().rmdir(profile.folder + "/" + kExternalExtensions);
}

}  // namespace

QImage loadPicture(const QString& path) {
    if (!QFileInfo(path).isFile()) fail(QStringLiteral("Cannot open file %1").arg(path));
    Bitmap bitmap;
    if (isBitmapPath(path)) {
        bitmap.loadFromFile(path);
    } else {
        QTemporaryDir work;
        if (!work.isValid()) fail(QStringLiteral("Cannot create a temporary folder"));
        const QString converted = work.filePath("picture.bmp");
        convertJpegToBitmapFile(path, converted);
        bitmap.loadFromFile(converted);
    }
    if (bitmap.empty()) fail(QStringLiteral("The picture %1 has no pixels").arg(path));
    return bitmap.image().convertToFormat(QImage::Format_RGB888);
}

QString defaultDataFolder() {
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + "/Varnel";
}

QByteArray encodePng(const QImage& picture) {
    // A new image of the picture's pixels alone: no colour space, no text.
    const QImage source = picture.convertToFormat(QImage::Format_RGB888);
    QImage plain(source.size(), QImage::Format_RGB888);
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
    return !varnelThemeEntries(profile.folder).isEmpty();
}

void send(const Profile& profile, const QImage& picture, const QString& dataFolder, IconTone tone) {
    if (picture.isNull()) fail(QStringLiteral("There is no picture to send"));
    if (profile.browser->family == Family::Firefox)
        sendToFirefox(profile, picture, tone);
    else
        sendToChromium(profile, picture, dataFolder, tone);
}

void remove(const Profile& profile) {
    if (profile.browser->family == Family::Firefox)
        removeFromFirefox(profile);
    else
        removeFromChromium(profile);
}

void exportChromiumTheme(const QImage& picture, const QString& folder, IconTone tone) {
    if (!QDir().mkpath(folder + "/images")) fail(QStringLiteral("Cannot create folder %1").arg(shown(folder)));
    writeFile(folder + "/images/toolbar.png", encodePng(chromium::themeImage(picture)));
    writeFile(folder + "/manifest.json", chromium::manifest(chromium::versionText(1), chromiumColours(picture, tone)));
    // An unpacked theme keeps a cache of its pictures: an old one would hide the new picture.
    QFile::remove(folder + "/Cached Theme.pak");
}

void exportFirefoxFiles(const QImage& picture, const QString& folder, IconTone tone) {
    if (!QDir().mkpath(folder)) fail(QStringLiteral("Cannot create folder %1").arg(shown(folder)));
    writeFile(folder + "/" + kFirefoxPicture, encodePng(picture));
    // The stylesheet names the picture beside it: copied together into a
    // profile's chrome folder, they work there.
    writeFile(folder + "/userChrome.css",
              firefox::withPictureRule(nullptr, kFirefoxPicture, false, firefoxColour(picture, tone)));
    writeFile(folder + "/user.js", firefox::withStylesheetPref(nullptr));
}

}  // namespace varnel::browsers
