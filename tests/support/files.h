#pragma once
// Whole files for the tests.

#include <QByteArray>
#include <QFile>
#include <QString>
#include <QTemporaryDir>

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

// Writes the bytes as the file `name` in the folder; gives its path, or an
// empty text when that fails.
inline QString writeFileIn(const QTemporaryDir& folder, const QString& name, const QByteArray& bytes) {
    const QString path = folder.filePath(name);
    return writeFile(path, bytes) ? path : QString();
}

}  // namespace support
