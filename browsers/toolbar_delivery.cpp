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
#include <QSet>
#include <QStandardPaths>
#include <QUrl>

#include <algorithm>
#include <memory>
#include <optional>
#include <vector>

#include "browsers/browser_window.h"
#include "browsers/browser_files.h"
#include "browsers/chromium_theme.h"
#include "browsers/firefox_files.h"
#include "core/error.h"
#include "graphics/bitmap.h"
#include "graphics/bmp_io.h"
#include "graphics/jpeg_convert.h"
#include "files/file_io.h"
#include "graphics/pixels/jpeg_to_bmp.h"

namespace varnel::browsers {

namespace {

constexpr char kFirefoxPicture[] = "varnel-toolbar.png";
constexpr char kThemePackagePrefix[] = "varnel-toolbar-theme";
constexpr char kExternalExtensions[] = "External Extensions";

// A failure with the system's reason as its detail, as the program's other
// file errors carry it.
[[noreturn]] void failWith(const Message& message, const QString& reason) {
    throw Error(message, reason.toStdString());
}

// The file's bytes; nothing where there is none, or none Varnel can read
// (its reason does not matter where it is read).
std::optional<QByteArray> readIfReadable(const QString& path, BrowserFile kind) {
    try {
        return readBrowserFile(path, kind);
    } catch (const Error&) {
        return std::nullopt;
    }
}

// What is at the path, where that is a folder or nothing; anything else
// there (a file, a link that leads nowhere) is refused.
QFileInfo folderOrNothing(const QString& path) {
    const QFileInfo info(path);
    if ((info.exists() || info.isSymLink()) && !info.isDir()) fail(notAFolder(path));
    return info;
}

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
        if (!held->locked()) throw Error(held->failure());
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
    failCreatingFile(path, out.failure());
}

void removeFile(const QString& path) {
    QFile file(path);
    if (QFileInfo(path).isFile() && !file.remove())
        failWith({VARNEL_TRANSLATE_NOOP("varnel::msg", "Cannot remove file %1"), {shownArg(path)}}, file.errorString());
}

void makeFolders(const QString& path) {
    if (QDir().mkpath(path)) return;
    failWith({VARNEL_TRANSLATE_NOOP("varnel::msg", "Cannot create folder %1"), {shownArg(path)}}, qt_error_string());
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
        const QFileInfo info = folderOrNothing(path);
        if (info.isDir()) return;
        const QString parent = info.absolutePath();
        if (parent != info.absoluteFilePath()) makePath(parent);
        try {
            makeFolder(info.absoluteFilePath());
        } catch (const Error&) {
            // Made meanwhile by a send into another profile (they share the
            // data folder): it is there, and it is not ours to take away.
            if (!QFileInfo(path).isDir()) throw;
        }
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

QString themeFolder(const QString& dataFolder) { return dataFolder + "/chromium-theme"; }

// ---- Firefox

// Takes the profile's lock and what a Varnel killed at work in it left behind.
void enterProfile(Locks& locks, const Profile& profile, const QStringList& subfolders) {
    checkProfileFolder(profile.folder);
    locks.lock(profile.folder);
    removeLeftovers(profile.folder);
    for (const QString& sub : subfolders)
        if (QFileInfo(profile.folder + "/" + sub).isDir()) removeLeftovers(profile.folder + "/" + sub);
}

// Firefox applies no rule of userChrome.css while the stylesheet preference
// is off, as it is unless someone set it: a user may have rules there that
// never showed. Varnel's line turns the preference on for them too.
bool wakesDormantRules(const QString& profileFolder, const std::optional<QByteArray>& css,
                       const std::optional<QByteArray>& js) {
    if (!css || !firefox::hasRules(firefox::withoutPictureRule(*css).text)) return false;
    if (js && firefox::hasStylesheetPref(*js)) return false;  // on since an earlier send
    int value = js ? firefox::stylesheetPrefValue(*js) : -1;
    if (value < 0) {
        // Firefox keeps the value it last ran with in prefs.js; one that
        // cannot be read tells nothing.
        const auto prefs = readIfReadable(profileFolder + "/prefs.js", BrowserFile::Preferences);
        value = prefs ? firefox::stylesheetPrefValue(*prefs) : -1;
    }
    return value != 1;
}

SendReport sendToFirefox(const Profile& profile, const QImage& picture, IconTone tone) {
    Locks locks;
    enterProfile(locks, profile, {"chrome"});
    const QString chrome = profile.folder + "/chrome";
    const QFileInfo chromeInfo = folderOrNothing(chrome);
    const bool newFolder = !chromeInfo.exists();
    const QString picturePath = chrome + "/" + kFirefoxPicture;
    const QString cssPath = chrome + "/userChrome.css";
    const QString jsPath = profile.folder + "/user.js";
    const auto css = readBrowserFile(cssPath, BrowserFile::Stylesheet);
    const auto js = readBrowserFile(jsPath, BrowserFile::UserPrefs);
    const auto oldPicture = readOwnFile(picturePath);
    const QString url = QString::fromLatin1(QUrl::fromLocalFile(picturePath).toEncoded());
    const QByteArray newCss =
        firefox::withPictureRule(css ? &*css : nullptr, url, newFolder, firefoxColour(picture, tone));
    const QByteArray newJs = firefox::withStylesheetPref(js ? &*js : nullptr);
    const QByteArray png = encodePng(visiblePart(picture));

    Undo undo;
    if (newFolder) {
        // A new chrome folder is filled under a temporary name and takes its
        // place complete: a send ended at any moment leaves no chrome folder
        // without the stylesheet that marks it as Varnel's (a temporary
        // folder left by a kill goes at the next send or remove).
        std::string why;
        const QString temp = fromFileLayerName(makeTemporaryFolder(fileLayerName(profile.folder), why));
        if (temp.isEmpty())
            failCreatingFolder(chrome, why);
        {
            Undo filling;
            filling.made(temp, true);
            filling.write(temp + "/" + kFirefoxPicture, png, profile.folder, std::nullopt);
            filling.write(temp + "/userChrome.css", newCss, profile.folder, std::nullopt);
            if (!QDir().rename(temp, chrome))
                fail({VARNEL_TRANSLATE_NOOP("varnel::msg", "Cannot create folder %1"), {shownArg(chrome)}});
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

    SendReport report;
    if (wakesDormantRules(profile.folder, css, js))
        report.notes << Message{VARNEL_TRANSLATE_NOOP("varnel::msg",
                                                      "Firefox now reads %1: the rules of your own in it, which "
                                                      "Firefox ignored until now, take effect too."),
                                {shownArg(cssPath)}};
    return report;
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
    // A file that cannot be read holds no picture that shows.
    const auto css = readIfReadable(profile.folder + "/chrome/userChrome.css", BrowserFile::Stylesheet);
    try {
        return css && firefox::hasPictureRule(*css);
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

// The file's JSON object; empty when there is none, or none Varnel can read.
QJsonObject readJsonObject(const QString& path, BrowserFile kind) {
    const auto bytes = readIfReadable(path, kind);
    return bytes ? QJsonDocument::fromJson(*bytes).object() : QJsonObject();
}

// A file in "External Extensions" that names a theme package of Varnel's,
// as it was read.
struct ThemeEntry {
    QString path;
    QByteArray bytes;
    QString package;  // its "external_crx"

    // The extension id it stands for: its file's name.
    QString id() const { return QFileInfo(path).completeBaseName(); }
};

// The entries of Varnel's themes in the user data folder.
QList<ThemeEntry> varnelThemeEntries(const QString& userDataFolder) {
    QList<ThemeEntry> entries;
    const QDir dir(userDataFolder + "/" + kExternalExtensions);
    for (const QFileInfo& f : dir.entryInfoList({"*.json"}, QDir::Files)) {
        // One that cannot be read is not Varnel's: Varnel writes none such.
        const auto bytes = readIfReadable(f.filePath(), BrowserFile::ExtensionEntry);
        if (!bytes) continue;
        const QString package = QJsonDocument::fromJson(*bytes).object().value("external_crx").toString();
        if (QFileInfo(package).fileName().startsWith(kThemePackagePrefix))
            entries.append({f.filePath(), *bytes, package});
    }
    return entries;
}

// Beside each package, the digest of the picture it carries (pictureDigest),
// for telling the current picture from an older one without unpacking.
QString digestPathOf(const QString& packagePath) {
    return (packagePath.endsWith(".crx") ? packagePath.chopped(4) : packagePath) + ".sha256";
}

// The extension ids the browser of this user data folder has uninstalled.
// When the user removes a theme that came through "External Extensions" ("Use
// Classic", "Reset to default" on the appearance settings page, or the
// extensions page), the browser lists its id under
// extensions.external_uninstalls in the profile's settings and never installs
// that id from there again. Each profile keeps its own settings; a user data
// folder where any profile refused an id counts as refusing it.
QSet<QString> refusedIds(const QString& userDataFolder) {
    QSet<QString> ids;
    for (const QFileInfo& profile : QDir(userDataFolder).entryInfoList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        for (const char* name : {"Preferences", "Secure Preferences"}) {
            const QJsonObject settings = readJsonObject(profile.filePath() + "/" + name, BrowserFile::Preferences);
            const QJsonArray refused = settings.value("extensions").toObject().value("external_uninstalls").toArray();
            for (const QJsonValue& id : refused)
                if (id.isString()) ids.insert(id.toString());
        }
    }
    return ids;
}

// The entries of Varnel's themes that the browser will install.
QList<ThemeEntry> loadedThemeEntries(const QString& userDataFolder) {
    QList<ThemeEntry> entries = varnelThemeEntries(userDataFolder);
    if (entries.isEmpty()) return entries;
    const QSet<QString> refused = refusedIds(userDataFolder);
    entries.removeIf([&](const ThemeEntry& entry) { return refused.contains(entry.id()); });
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

SendReport sendToChromium(const Profile& profile, const QImage& picture, const QString& dataFolder, IconTone tone) {
    Locks locks;
    enterProfile(locks, profile, {kExternalExtensions});
    const QString entries = profile.folder + "/" + kExternalExtensions;
    const QFileInfo entriesInfo = folderOrNothing(entries);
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
    SendReport report;
    const bool newKey = !QFileInfo::exists(keyPath) && !QFileInfo(keyPath).isSymLink();
    auto key = std::make_unique<chromium::SigningKey>(chromium::SigningKey::loadOrCreate(keyPath));
    if (newKey) undo.made(keyPath, false);
    QString id = chromium::extensionId(key->publicKey());
    if (refusedIds(profile.folder).contains(id)) {
        // The browser takes no theme of this id again, so a new key (a new
        // id) signs from now on, for every browser. The old key is kept
        // beside it under its id, never used again by Varnel; should the send
        // fail after this, the new key stays, as good for the next send.
        const QString aside = folder + "/key-" + id + ".pem";
        QFile old(keyPath);
        if (!old.rename(aside))
            failWith({VARNEL_TRANSLATE_NOOP("varnel::msg", "Cannot rename file %1 to %2"),
                      {shownArg(keyPath), shownArg(aside)}},
                     old.errorString());
        key = std::make_unique<chromium::SigningKey>(chromium::SigningKey::loadOrCreate(keyPath));
        id = chromium::extensionId(key->publicKey());
        report.newTheme = true;
        report.notes << Message{
            VARNEL_TRANSLATE_NOOP("varnel::msg",
                                  "%1 had uninstalled Varnel's theme, so the picture goes in as a new theme."),
            {profile.browser->name}};
    }
    const QString version = chromium::versionText(lastVersion(profile.folder, id) + 1);
    const QByteArray package = chromium::packCrx3(
        {{"manifest.json", chromium::manifest(version, chromiumColours(picture, tone))}, {chromium::kImagePath, image}},
        *key);
    const QString packagePath = packagePathFor(profile, dataFolder);
    const QString digestPath = digestPathOf(packagePath);
    const QJsonObject entry{{"external_crx", QDir::toNativeSeparators(packagePath)}, {"external_version", version}};
    const QString entryPath = entries + "/" + id + ".json";
    const auto oldEntry = readBrowserFile(entryPath, BrowserFile::ExtensionEntry);

    undo.write(packagePath, package, folder, readOwnFile(packagePath));
    undo.write(digestPath, pictureDigest(picture), folder, readOwnFile(digestPath));
    if (!entriesInfo.exists()) undo.makeFolder(entries);
    undo.write(entryPath, QJsonDocument(entry).toJson(), profile.folder, oldEntry);
    // One entry of Varnel's: one that names a package signed with another key
    // (the key was made anew since) goes.
    for (const ThemeEntry& other : varnelThemeEntries(profile.folder))
        if (QFileInfo(other.path).fileName() != id + ".json") undo.remove(other.path, profile.folder, other.bytes);
    undo.keep();
    return report;
}
#else
SendReport sendToChromium(const Profile& profile, const QImage&, const QString&, IconTone) {
    fail({VARNEL_TRANSLATE_NOOP("varnel::msg",
                                "%1 takes themes only from its own store here: export the theme and load it "
                                "from the browser's extensions page"),
          {profile.browser->name}});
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
    for (const ThemeEntry& entry : varnelThemeEntries(profile.folder)) {
        removeFile(entry.path);
        const QFileInfo p(entry.package);
        if (ownFolder && p.fileName().startsWith(kThemePackagePrefix) && !p.isSymLink() &&
            p.absolutePath() == canonicalFolder) {
            removeFile(entry.package);
            removeFile(digestPathOf(entry.package));
        }
    }
    // This user data folder's package, also where a send was ended before it
    // wrote the entry that names it.
    if (ownFolder) removeFile(packagePathFor(profile, dataFolder));
    // The folder goes when nothing else is in it.
    QDir().rmdir(profile.folder + "/" + kExternalExtensions);
}

Holding firefoxHolding(const Profile& profile, const QByteArray& currentDigest) {
    if (!firefoxHasPicture(profile)) return Holding::None;
    const QByteArray held = pngDigest(profile.folder + "/chrome/" + kFirefoxPicture);
    return !currentDigest.isEmpty() && held == currentDigest ? Holding::Current : Holding::Older;
}

Holding chromiumHolding(const Profile& profile, const QByteArray& currentDigest) {
    const QList<ThemeEntry> entries = loadedThemeEntries(profile.folder);
    if (entries.isEmpty()) return Holding::None;
    const auto digest = readIfReadable(digestPathOf(entries.first().package), BrowserFile::VarnelFile);
    const bool current = !currentDigest.isEmpty() && digest && digest->trimmed() == currentDigest;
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
    if (bitmap.empty())
        fail({VARNEL_TRANSLATE_NOOP("varnel::msg", "The picture %1 has no pixels"), {shownPath.toStdString()}});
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
        fail(notEnoughMemoryFor(picture.width(), picture.height()));
    for (int y = 0; y < source.height(); ++y)
        std::copy_n(source.constScanLine(y), qsizetype(source.width()) * 3, plain.scanLine(y));
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "png");
    if (!writer.write(plain))
        fail({VARNEL_TRANSLATE_NOOP("varnel::msg", "Cannot make a PNG picture: %1"),
              {writer.errorString().toStdString()}});
    return bytes;
}

bool isSent(const Profile& profile) {
    switch (profile.browser->family) {
    case Family::Firefox: return firefoxHasPicture(profile);
    case Family::Chromium: return !loadedThemeEntries(profile.folder).isEmpty();
    }
    return false;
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
    switch (profile.browser->family) {
    case Family::Chromium: return chromiumHolding(profile, currentDigest);
    case Family::Firefox: return firefoxHolding(profile, currentDigest);
    }
    return Holding::None;
}

SendReport send(const Profile& profile, const QImage& picture, const QString& dataFolder, IconTone tone) {
    if (picture.isNull()) fail({VARNEL_TRANSLATE_NOOP("varnel::msg", "There is no picture to send"), {}});
    switch (profile.browser->family) {
    case Family::Firefox: return sendToFirefox(profile, picture, tone);
    case Family::Chromium: return sendToChromium(profile, picture, dataFolder, tone);
    }
    return {};
}

void remove(const Profile& profile, const QString& dataFolder) {
    switch (profile.browser->family) {
    case Family::Firefox: removeFromFirefox(profile); return;
    case Family::Chromium: removeFromChromium(profile, dataFolder); return;
    }
}

void exportFiles(Family family, const QImage& picture, const QString& folder, IconTone tone) {
    switch (family) {
    case Family::Chromium: exportChromiumTheme(picture, folder, tone); return;
    case Family::Firefox: exportFirefoxFiles(picture, folder, tone); return;
    }
}

void exportChromiumTheme(const QImage& picture, const QString& folder, IconTone tone) {
    makeFolders(folder + "/images");
    writeFile(folder + "/images/toolbar.png", encodePng(chromium::themeImage(picture)));
    writeFile(folder + "/manifest.json", chromium::manifest(chromium::versionText(1), chromiumColours(picture, tone)));
    // An unpacked theme keeps a cache of its pictures: an old one would hide the new picture.
    QFile::remove(folder + "/Cached Theme.pak");
}

void exportFirefoxFiles(const QImage& picture, const QString& folder, IconTone tone) {
    makeFolders(folder);
    writeFile(folder + "/" + kFirefoxPicture, encodePng(visiblePart(picture)));
    // The stylesheet names the picture beside it: copied together into a
    // profile's chrome folder, they work there.
    writeFile(folder + "/userChrome.css",
              firefox::withPictureRule(nullptr, kFirefoxPicture, false, firefoxColour(picture, tone)));
    writeFile(folder + "/user.js", firefox::withStylesheetPref(nullptr));
}

}  // namespace varnel::browsers
