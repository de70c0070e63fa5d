#pragma once
// Whole files for the tests.

#include <QByteArray>
#include <QFile>
#include <QString>

namespace support {

// The file's bytes; empty when it cannot be read.
inline QByteArray readFile(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

}  // namespace support
