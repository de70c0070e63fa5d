#pragma once
// Whole files for the tests.

#include <QByteArray>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <cstdio>

namespace support {

// The file's bytes; empty when it cannot be read.
inline QByteArray readFile(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Writes the bytes as the file's whole content; false when that fails.
inline bool writeFile(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(bytes) == bytes.size();
}

// A C stream on the file (as libjpeg takes them), whatever characters its
// name holds: on Windows through the wide-character call.
inline std::FILE* openStream(const QString& path, const char* mode) {
#ifdef _WIN32
    return _wfopen(reinterpret_cast<const wchar_t*>(path.utf16()), QString::fromLatin1(mode).toStdWString().c_str());
#else
    return std::fopen(QFile::encodeName(path).constData(), mode);
#endif
}

// Writes the bytes as the file `name` in the folder; gives its path, or an
// empty text when that fails.
inline QString writeFileIn(const QTemporaryDir& folder, const QString& name, const QByteArray& bytes) {
    const QString path = folder.filePath(name);
    return writeFile(path, bytes) ? path : QString();
}

// Writes the bytes as the file's whole content, making its folder first.
inline bool makeFile(const QString& path, const QByteArray& bytes) {
    return QDir().mkpath(QFileInfo(path).absolutePath()) && writeFile(path, bytes);
}

// Every file and folder under `root` (only those named, with what is inside
// them, when `names` is given), by path relative to root: a file with its
// bytes, a folder as "<folder>". Two snapshots are equal when nothing under
// root was added, removed or changed.
inline QMap<QString, QByteArray> treeSnapshot(const QString& root, const QStringList& names = {}) {
    QMap<QString, QByteArray> all;
    auto take = [&](const QFileInfo& info) {
        all.insert(QDir(root).relativeFilePath(info.filePath()),
                   info.isDir() ? QByteArray("<folder>") : readFile(info.filePath()));
    };
    const QDir::Filters filters = QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System;
    QStringList tops;
    if (names.isEmpty()) tops << root;
    for (const QString& name : names) {
        const QFileInfo top(root + "/" + name);
        if (top.exists()) take(top);
        if (top.isDir()) tops << top.filePath();
    }
    for (const QString& top : tops) {
        QDirIterator it(top, filters, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            it.next();
            take(it.fileInfo());
        }
    }
    return all;
}

}  // namespace support
