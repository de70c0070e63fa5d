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
#include <memory>
#include <optional>

#include "browsers/browser_files.h"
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

// How long a send or remove waits for another one at work in the same
// profile or data folder.
constexpr int kLockWaitMilliseconds = 60000;

// Sends and removes in one profile, and in one data folder, take their turns
// (running copies of Varnel, varnel-fx, the menu), so that whatever runs at
// the same time ends as one complete send or removal after another.
class Locks {
public:
    void lock(const QString& folder) {
        auto held = std::make_unique<FolderLock>(fileLayerName(folder), kLockWaitMilliseconds);
        if (!held->locked()) fail(QString::fromStdString(held->failure()));
        held_.push_back(std::move(held));
    }

private:
    std::vector<std::unique_ptr<FolderLock>> held_;
};

// Files of Varnel's own in a profile or its data folder (the picture, the
// theme's package): read back only to put them back after a failure.
std::optional<QByteArray> readOwnFile(const QString& path) { return readBrowserFile(path, BrowserFile::VarnelFile); }

// Exports go where the user says, as any output of the program.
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
                    writeBrowserFile(it->path, *it->before, it->within);
                else
                    QFile::remove(it->path);
            } catch (const Error&) {
                // Putting back is all that is left to do; the first failure is the one reported.
            }
        }
    }
    // Writes the file (inside `within`), which held `before` or was not there.
    void write(const QString& path, const QByteArray& bytes, const QString& within, std::optional<QByteArray> before) {
        steps_.push_back({path, std::move(before), false, within});
        writeBrowserFile(path, bytes, within);
    }
    void remove(const QString& path, const QString& within, const QByteArray& before) {
        steps_.push_back({path, before, false, within});
        removeFile(path);
    }
    void makeFolder(const QString& path) {
        makeBrowserFolder(path);
        steps_.push_back({path, std::nullopt, true, {}});
    }
    // Makes the folder and those above it that are missing.
    void makePath(const QString& path) {
        const QFileInfo info(path);
        if (info.isDir()) return;
        if (info.exists() || info.isSymLink()) fail(QStringLiteral("%1: not a folder").arg(shown(path)));
        const QString parent = info.absolutePath();
        if (parent != info.absoluteFilePath()) makePath(parent);
        makeFolder(info.absoluteFilePath());
    }
    // A file or folder that is there now, to be taken away on a failure.
    void made(const QString& path, bool folder) { steps_.push_back({path, std::nullopt, folder, {}}); }
    void keep() { done_ = true; }

private:
    struct Step {
        QString path;
        std::optional<QByteArray> before;
        bool folder;
        QString within;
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

// Takes the profile's lock and what a Varnel killed at work in it left behind.
void enterProfile(Locks& locks, const Profile& profile, const QStringList& subfolders) {
    checkProfileFolder(profile);
    locks.lock(profile.folder);
    removeLeftovers(profile.folder);
    for (const QString& sub : subfolders)
        if (QFileInfo(profile.folder + "/" + sub).isDir()) removeLeftovers(profile.folder + "/" + sub);
}

void sendToFirefox(const Profile& profile, const QImage& picture) {
    Locks locks;
    enterProfile(locks, profile, {"chrome"});
    const QString chrome = profile.folder + "/chrome";
    const QFileInfo chromeInfo(chrome);
    if ((chromeInfo.exists() || chromeInfo.isSymLink()) && !chromeInfo.isDir())
        fail(QStringLiteral("%1: not a folder").arg(shown(chrome)));
    const bool newFolder = !chromeInfo.exists();
    const QString picturePath = chrome + "/" + kFirefoxPicture;
    const QString cssPath = chrome + "/userChrome.css";
    const QString jsPath = profile.folder + "/user.js";
    const auto css = readBrowserFile(cssPath, BrowserFile::Stylesheet);
    const auto js = readBrowserFile(jsPath, BrowserFile::UserPrefs);
    const auto oldPicture = readOwnFile(picturePath);
    const QString url = QString::fromLatin1(QUrl::fromLocalFile(picturePath).toEncoded());
    const QByteArray newCss = firefox::withPictureRule(css ? &*css : nullptr, url, newFolder);
    const QByteArray newJs = firefox::withStylesheetPref(js ? &*js : nullptr);
    const QByteArray png = encodePng(picture);

    Undo undo;
    if (newFolder) {
        // A new chrome folder is filled under a temporary name and takes its
        // place complete: a send ended at any moment leaves no chrome folder
        // without the stylesheet that marks it as Varnel's (a temporary
        // folder left by a kill goes at the next send or remove).
        std::string why;
        const QString temp = fromFileLayerName(makeTemporaryFolder(fileLayerName(profile.folder), why));
        if (temp.isEmpty())
            fail(QStringLiteral("Cannot create folder %1: %2").arg(shown(chrome), QString::fromStdString(why)));
        {
            Undo filling;
            filling.made(temp, true);
            filling.write(temp + "/" + kFirefoxPicture, png, profile.folder, std::nullopt);
            filling.write(temp + "/userChrome.css", newCss, profile.folder, std::nullopt);
            if (!QDir().rename(temp, chrome)) fail(QStringLiteral("Cannot create folder %1").arg(shown(chrome)));
            filling.keep();
        }
        undo.made(chrome, true);
        undo.made(picturePath, false);
        undo.made(cssPath, false);
    } else {
        undo.write(picturePath, png, profile.folder, oldPicture);
        undo.write(cssPath, newCss, profile.folder, css);
    }
    undo.write(jsPath, newJs, profile.folder, js);
    undo.keep();
}

void removeFromFirefox(const Profile& profile) {
    Locks locks;
    enterProfile(locks, profile, {"chrome"});
    const QString chrome = profile.folder + "/chrome";
    const QString cssPath = chrome + "/userChrome.css";
    const QString jsPath = profile.folder + "/user.js";
    const auto css = readBrowserFile(cssPath, BrowserFile::Stylesheet);
    const auto js = readBrowserFile(jsPath, BrowserFile::UserPrefs);
    const firefox::Removal cssLeft = css ? firefox::withoutPictureRule(*css) : firefox::Removal{};
    const firefox::Removal jsLeft = js ? firefox::withoutStylesheetPref(*js) : firefox::Removal{};

    if (css && cssLeft.removeFile)
        removeFile(cssPath);
    else if (css && cssLeft.text != *css)
        writeBrowserFile(cssPath, cssLeft.text, profile.folder);
    if (js && jsLeft.removeFile)
        removeFile(jsPath);
    else if (js && jsLeft.text != *js)
        writeBrowserFile(jsPath, jsLeft.text, profile.folder);
    removeFile(chrome + "/" + kFirefoxPicture);
    if (cssLeft.removeFolder) QDir().rmdir(chrome);  // only when empty
}

bool firefoxHasPicture(const Profile& profile) {
    try {
        const auto css = readBrowserFile(profile.folder + "/chrome/userChrome.css", BrowserFile::Stylesheet);
        return css && firefox::hasPictureRule(*css);
    } catch (const Error& e) {
        // A damaged block of Varnel's is still Varnel's, for "remove" to report;
        // a file that cannot be read holds no picture that shows.
        return QString::fromUtf8(e.what()).startsWith("userChrome.css:");
    }
}

// ---- Chromium family

// The files in "External Extensions" that name a theme package of Varnel's.
QStringList varnelThemeEntries(const QString& userDataFolder) {
    QStringList entries;
    const QDir dir(userDataFolder + "/" + kExternalExtensions);
    for (const QFileInfo& f : dir.entryInfoList({"*.json"}, QDir::Files)) {
        std::optional<QByteArray> bytes;
        try {
            bytes = readBrowserFile(f.filePath(), BrowserFile::ExtensionEntry);
        } catch (const Error&) {
            continue;  // not one of Varnel's: Varnel writes none that it cannot read
        }
        const QJsonObject o = QJsonDocument::fromJson(bytes.value_or(QByteArray())).object();
        if (QFileInfo(o.value("external_crx").toString()).fileName().startsWith(kThemePackagePrefix))
            entries << f.filePath();
    }
    return entries;
}

// One package per user data folder, as each has its own version.
QString packagePathFor(const Profile& profile, const QString& dataFolder) {
    const QString where = QFileInfo(profile.folder).canonicalFilePath();
    const QString tag = QCryptographicHash::hash(where.toUtf8(), QCryptographicHash::Sha256).toHex().left(12);
    return themeFolder(dataFolder) + "/" + kThemePackagePrefix + "-" + tag + ".crx";
}

#if VARNEL_CRX_PACKAGES
// The version of the theme this user data folder has or had: what the
// "External Extensions" entry names and what the browser has installed.
quint32 lastVersion(const QString& userDataFolder, const QString& id) {
    quint32 last = 0;
    if (const auto entry = readBrowserFile(userDataFolder + "/" + kExternalExtensions + "/" + id + ".json",
                                           BrowserFile::ExtensionEntry))
        last = chromium::versionNumber(QJsonDocument::fromJson(*entry).object().value("external_version").toString());
    for (const QFileInfo& profile : QDir(userDataFolder).entryInfoList(QDir::Dirs | QDir::NoDotAndDotDot))
        for (const QString& installed : QDir(profile.filePath() + "/Extensions/" + id).entryList(QDir::Dirs))
            last = std::max(last, chromium::versionNumber(installed.section('_', 0, 0)));
    return last;
}

void sendToChromium(const Profile& profile, const QImage& picture, const QString& dataFolder) {
    Locks locks;
    enterProfile(locks, profile, {kExternalExtensions});
    const QString entries = profile.folder + "/" + kExternalExtensions;
    const QFileInfo entriesInfo(entries);
    if ((entriesInfo.exists() || entriesInfo.isSymLink()) && !entriesInfo.isDir())
        fail(QStringLiteral("%1: not a folder").arg(shown(entries)));
    const QByteArray image = encodePng(chromium::themeImage(picture));

    // Varnel's data folder is made (as far as it is missing) and locked only
    // now, so that a send refused above makes nothing; a failure from here
    // on takes away what it made, a new key included.
    Undo undo;
    const QString folder = themeFolder(dataFolder);
    undo.makePath(folder);
    locks.lock(folder);
    removeLeftovers(folder);
    const QString keyPath = folder + "/key.pem";
    const bool newKey = !QFileInfo::exists(keyPath) && !QFileInfo(keyPath).isSymLink();
    const chromium::SigningKey key = chromium::SigningKey::loadOrCreate(keyPath);
    if (newKey) undo.made(keyPath, false);
    const QString id = chromium::extensionId(key.publicKey());
    const QString version = chromium::versionText(lastVersion(profile.folder, id) + 1);
    const QByteArray package =
        chromium::packCrx3({{"manifest.json", chromium::manifest(version)}, {chromium::kImagePath, image}}, key);
    const QString packagePath = packagePathFor(profile, dataFolder);
    const QJsonObject entry{{"external_crx", shown(packagePath)}, {"external_version", version}};
    const QString entryPath = entries + "/" + id + ".json";
    const auto oldEntry = readBrowserFile(entryPath, BrowserFile::ExtensionEntry);

    undo.write(packagePath, package, folder, readOwnFile(packagePath));
    if (!entriesInfo.exists()) undo.makeFolder(entries);
    undo.write(entryPath, QJsonDocument(entry).toJson(), profile.folder, oldEntry);
    // One entry of Varnel's: one that names a package signed with another key
    // (the key was made anew since) goes.
    for (const QString& other : varnelThemeEntries(profile.folder))
        if (QFileInfo(other).fileName() != id + ".json")
            undo.remove(other, profile.folder,
                        readBrowserFile(other, BrowserFile::ExtensionEntry).value_or(QByteArray()));
    undo.keep();
}
#else
void sendToChromium(const Profile& profile, const QImage&, const QString&) {
    fail(QStringLiteral("%1 takes themes only from its own store here: export the theme and load it from the "
                        "browser's extensions page")
             .arg(QString::fromUtf8(profile.browser->name)));
}
#endif

void removeFromChromium(const Profile& profile, const QString& dataFolder) {
    Locks locks;
    enterProfile(locks, profile, {kExternalExtensions});
    const QString folder = themeFolder(dataFolder);
    const bool ownFolder = QFileInfo(folder).isDir();
    if (ownFolder) locks.lock(folder);
    // Only packages in Varnel's data folder are Varnel's to take away.
    const QString canonicalFolder = ownFolder ? QFileInfo(folder).canonicalFilePath() : QString();
    for (const QString& entry : varnelThemeEntries(profile.folder)) {
        const auto bytes = readBrowserFile(entry, BrowserFile::ExtensionEntry);
        const QString package =
            QJsonDocument::fromJson(bytes.value_or(QByteArray())).object().value("external_crx").toString();
        removeFile(entry);
        const QFileInfo p(package);
        if (ownFolder && p.fileName().startsWith(kThemePackagePrefix) && !p.isSymLink() &&
            p.absolutePath() == canonicalFolder)
            removeFile(package);
    }
    // This user data folder's package, also where a send was ended before it
    // wrote the entry that names it.
    if (ownFolder) removeFile(packagePathFor(profile, dataFolder));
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

void send(const Profile& profile, const QImage& picture, const QString& dataFolder) {
    if (picture.isNull()) fail(QStringLiteral("There is no picture to send"));
    if (profile.browser->family == Family::Firefox)
        sendToFirefox(profile, picture);
    else
        sendToChromium(profile, picture, dataFolder);
}

void remove(const Profile& profile, const QString& dataFolder) {
    if (profile.browser->family == Family::Firefox)
        removeFromFirefox(profile);
    else
        removeFromChromium(profile, dataFolder);
}

void exportChromiumTheme(const QImage& picture, const QString& folder) {
    if (!QDir().mkpath(folder + "/images")) fail(QStringLiteral("Cannot create folder %1").arg(shown(folder)));
    writeFile(folder + "/images/toolbar.png", encodePng(chromium::themeImage(picture)));
    writeFile(folder + "/manifest.json", chromium::manifest(chromium::versionText(1)));
    // An unpacked theme keeps a cache of its pictures: an old one would hide the new picture.
    QFile::remove(folder + "/Cached Theme.pak");
}

void exportFirefoxFiles(const QImage& picture, const QString& folder) {
    if (!QDir().mkpath(folder)) fail(QStringLiteral("Cannot create folder %1").arg(shown(folder)));
    writeFile(folder + "/" + kFirefoxPicture, encodePng(picture));
    // The stylesheet names the picture beside it: copied together into a
    // profile's chrome folder, they work there.
    writeFile(folder + "/userChrome.css", firefox::withPictureRule(nullptr, kFirefoxPicture, false));
    writeFile(folder + "/user.js", firefox::withStylesheetPref(nullptr));
}

}  // namespace varnel::browsers
