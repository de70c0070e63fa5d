/*
 * Reads, writes and makes files and folders through the general file layer, and turns each failure
 * into a thrown Error that carries a translatable sentence and its arguments. A read starts from
 * the kind of file, which picks the byte limit; the path is converted to the file layer's form,
 * and the outcome becomes bytes, an empty optional or an error. A write hands the whole contents
 * to an output file confined to one folder, then commits it. Paths change form at this border: the
 * layer gets its own, messages get the system's separators.
 */
#include "browsers/browser_files.h"

#include <QDir>
#include <QFileInfo>

#include <vector>

#include "core/error.h"
#include "files/file_io.h"

namespace varnel::browsers {

void fail(const Message& message) { throw Error(message); }

std::string shownArg(const QString& path) { return QDir::toNativeSeparators(path).toStdString(); }

void failCreatingFile(const QString& path, const std::string& reason) {
    // An empty reason takes the shorter sentence, so that no message ends in a bare colon. fail
    // does not return, so the line below runs only with a reason.
    if (reason.empty()) fail(msg::cannotCreateFile(shownArg(path)));
    fail({VARNEL_TRANSLATE_NOOP("varnel::msg", "Cannot create file %1: %2"), {shownArg(path), reason}});
}

void failCreatingFolder(const QString& path, const std::string& reason) {
    fail({VARNEL_TRANSLATE_NOOP("varnel::msg", "Cannot create folder %1: %2"), {shownArg(path), reason}});
}

Message notAFolder(const QString& path) {
    return {VARNEL_TRANSLATE_NOOP("varnel::msg", "%1: not a folder"), {shownArg(path)}};
}

void checkProfileFolder(const QString& folder) {
    // QFileInfo follows links: a link to a folder passes, and a link to nothing counts as absent.
    // Existence is tested first because isDir is false for a missing folder too.
    const QFileInfo info(folder);
    if (!info.exists()) fail({VARNEL_TRANSLATE_NOOP("varnel::msg", "%1: no such profile folder"), {shownArg(folder)}});
    if (!info.isDir()) fail(notAFolder(folder));
}

namespace {

std::string sizeText(qint64 bytes) {
    // The shifts round down to whole units, which loses nothing for the limits in readLimit: 64 <<
    // 10 bytes read "64 KiB", 16 << 20 read "16 MiB" and 1 << 30 read "1024 MiB".
    return bytes >= 1 << 20 ? std::to_string(bytes >> 20) + " MiB" : std::to_string(bytes >> 10) + " KiB";
}

// A file larger than Varnel reads of its kind: one sentence a kind, as the
// kinds that are no file name read as words of the sentence.
Message tooLarge(const QString& path, BrowserFile kind) {
    // The size shown is the limit that was passed, not the size of the file, which this function
    // does not know.
    const std::string size = sizeText(readLimit(kind));
    switch (kind) {
    case BrowserFile::ExtensionEntry:
        return {VARNEL_TRANSLATE_NOOP("varnel::msg",
                                      "Cannot open file %1: larger than %2, more than Varnel reads of a External "
                                      "Extensions entry"),
                {shownArg(path), size}};
    case BrowserFile::SigningKey:
        return {VARNEL_TRANSLATE_NOOP("varnel::msg",
                                      "Cannot open file %1: larger than %2, more than Varnel reads of a signing key"),
                {shownArg(path), size}};
    case BrowserFile::VarnelFile:
        return {VARNEL_TRANSLATE_NOOP("varnel::msg",
                                      "Cannot open file %1: larger than %2, more than Varnel reads of a file of "
                                      "Varnel's"),
                {shownArg(path), size}};
    // The kinds left over have a file name as their kindName, such as "Local State", which fits
    // the shared sentence as %3 without translation.
    default: break;
    }
    return {VARNEL_TRANSLATE_NOOP("varnel::msg", "Cannot open file %1: larger than %2, more than Varnel reads of a %3"),
            {shownArg(path), size, kindName(kind).toStdString()}};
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
    // Reached only by a value outside the enumerators. With no default above, the compiler can
    // point out a kind that lacks a limit.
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
    // fail is declared as not returning, so the TooLarge case cannot fall into Refused.
    switch (readWholeFile(fileLayerName(path), quint64(readLimit(kind)), bytes)) {
    // The bytes are copied into the QByteArray, so the result does not depend on the local vector.
    case WholeFile::Read: return QByteArray(reinterpret_cast<const char*>(bytes.data()), qsizetype(bytes.size()));
    // A missing file is an ordinary answer rather than an error; findProfiles, for one, passes
    // over such a folder without a word.
    case WholeFile::Missing: return std::nullopt;
    case WholeFile::TooLarge: fail(tooLarge(path, kind));
    case WholeFile::Refused: break;
    }
    fail({VARNEL_TRANSLATE_NOOP("varnel::msg", "Cannot open file %1: %2"), {shownArg(path), lastReadFailureReason()}});
}

void writeBrowserFile(const QString& path, const QByteArray& bytes, const QString& within) {
    OutputRules rules;
    rules.durable = true;  // the browsers' settings are the user's, kept as Varnel keeps its own
    // The folder goes through the same conversion as the path below, so that both reach the file
    // layer in one form.
    rules.within = {fileLayerName(within)};
    rules.newFileOwnedLikeFolder = true;
    OutputFile out(fileLayerName(path), rules);
    out.write(0, bytes.constData(), size_t(bytes.size()));
    if (out.commit()) return;
    QString reason = QString::fromStdString(out.failure());
    // The folder in the reason as the user knows it.
    reason.replace(QString::fromStdString(rules.within.front()), QDir::toNativeSeparators(within));
    failCreatingFile(path, reason.toStdString());
}

void makeBrowserFolder(const QString& path) {
    std::string why;
    if (!makeFolderLikeParent(fileLayerName(path), why))
        failCreatingFolder(path, why);
}

// The varnel:: is needed: the bare name would find this very function, which hides the outer one
// and takes a QString.
void removeLeftovers(const QString& folder) { varnel::removeLeftovers(fileLayerName(folder)); }

}  // namespace varnel::browsers
