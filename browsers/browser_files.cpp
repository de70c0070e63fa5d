#include "browsers/browser_files.h"

#include <QDir>
#include <QFileInfo>

#include <vector>

#include "core/error.h"
#include "files/file_io.h"

namespace varnel::browsers {

void fail(const QString& text) { throw Error(text.toStdString()); }

namespace {

QString shown(const QString& path) { return QDir::toNativeSeparators(path); }

QString cannotOpen(const QString& path) {
    return QString::fromStdString(msg::cannotOpenFile(shown(path).toStdString()));
}

QString sizeText(qint64 bytes) {
    return bytes >= 1 << 20 ? QStringLiteral("%1 MiB").arg(bytes >> 20) : QStringLiteral("%1 KiB").arg(bytes >> 10);
}

}  // namespace

std::string fileLayerName(const QString& path) {
#ifdef Q_OS_WIN
    return path.toStdString();
#else
    return QFile::encodeName(path).toStdString();
#endif
}

QString fromFileLayerName(const std::string& name) {
#ifdef Q_OS_WIN
    return QString::fromStdString(name);
#else
    return QFile::decodeName(QByteArray::fromStdString(name));
#endif
}

qint64 readLimit(BrowserFile kind) {
    // Far beyond what the browsers write (a profiles.ini of a few hundred
    // bytes, a Local State of some hundred kilobytes, a key of two), yet
    // small enough to read and parse at once.
    switch (kind) {
    case BrowserFile::ProfilesIni: return qint64(1) << 20;
    case BrowserFile::LocalState: return qint64(16) << 20;
    case BrowserFile::Preferences: return qint64(16) << 20;
    case BrowserFile::Stylesheet: return qint64(4) << 20;
    case BrowserFile::UserPrefs: return qint64(4) << 20;
    case BrowserFile::ExtensionEntry: return qint64(64) << 10;
    case BrowserFile::SigningKey: return qint64(64) << 10;
    case BrowserFile::VarnelFile: return qint64(1) << 30;
    }
    return 0;
}

QString kindName(BrowserFile kind) {
    switch (kind) {
    case BrowserFile::ProfilesIni: return QStringLiteral("profiles.ini");
    case BrowserFile::LocalState: return QStringLiteral("Local State");
    case BrowserFile::Preferences: return QStringLiteral("Preferences");
    case BrowserFile::Stylesheet: return QStringLiteral("userChrome.css");
    case BrowserFile::UserPrefs: return QStringLiteral("user.js");
    case BrowserFile::ExtensionEntry: return QStringLiteral("External Extensions entry");
    case BrowserFile::SigningKey: return QStringLiteral("signing key");
    case BrowserFile::VarnelFile: return QStringLiteral("file of Varnel's");
    }
    return {};
}

std::optional<QByteArray> readBrowserFile(const QString& path, BrowserFile kind) {
    std::vector<std::uint8_t> bytes;
    switch (readWholeFile(fileLayerName(path), quint64(readLimit(kind)), bytes)) {
    case WholeFile::Read: return QByteArray(reinterpret_cast<const char*>(bytes.data()), qsizetype(bytes.size()));
    case WholeFile::Missing: return std::nullopt;
    case WholeFile::TooLarge:
        fail(cannotOpen(path) + QStringLiteral(": larger than %1, more than Varnel reads of a %2")
                                    .arg(sizeText(readLimit(kind)), kindName(kind)));
    case WholeFile::Refused: break;
    }
    fail(cannotOpen(path) + ": " + QString::fromStdString(lastReadFailureReason()));
}

void writeBrowserFile(const QString& path, const QByteArray& bytes, const QString& within) {
    OutputRules rules;
    rules.durable = true;  // the browsers' settings are the user's, kept as Varnel keeps its own
    rules.within = {fileLayerName(within)};
    rules.newFileOwnedLikeFolder = true;
    OutputFile out(fileLayerName(path), rules);
    out.write(0, bytes.constData(), size_t(bytes.size()));
    if (out.commit()) return;
    QString reason = QString::fromStdString(out.failure());
    // The folder in the reason as the user knows it.
    reason.replace(QString::fromStdString(rules.within.front()), shown(within));
    fail(QString::fromStdString(msg::cannotCreateFile(shown(path).toStdString())) +
         (reason.isEmpty() ? QString() : ": " + reason));
}

void makeBrowserFolder(const QString& path) {
    std::string why;
    if (!makeFolderLikeParent(fileLayerName(path), why))
        fail(QStringLiteral("Cannot create folder %1: %2").arg(shown(path), QString::fromStdString(why)));
}

void removeLeftovers(const QString& folder) { varnel::removeLeftovers(fileLayerName(folder)); }

}  // namespace varnel::browsers
