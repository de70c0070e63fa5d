// varnel-fx convert IN OUT: prepares a picture as the main window does before
// showing or sending it. IN with the extension ".bmp" (exactly that case) is
// copied unchanged; anything else is decoded as a JPEG picture and written as a
// bitmap file. OUT is replaced only once it has been written completely.
#include <QFile>
#include <QSaveFile>

#include "graphics/jpeg_convert.h"
#include "platform/core/error.h"
#include "tools/varnel-fx/commands.h"

namespace varnel::fx {

namespace {

void copyFile(const QString& from, const QString& to) {
    QFile in(from);
    if (!in.open(QIODevice::ReadOnly)) throw Error(msg::cannotOpenFile(from.toStdString()));
    QSaveFile out(to);
    if (!out.open(QIODevice::WriteOnly)) throw Error(msg::cannotCreateFile(to.toStdString()));
    char buffer[64 * 1024];
    for (;;) {
        qint64 n = in.read(buffer, sizeof buffer);
        if (n < 0) throw Error(msg::cannotOpenFile(from.toStdString()));
        if (n == 0) break;
        if (out.write(buffer, n) != n) throw Error(msg::cannotCreateFile(to.toStdString()));
    }
    if (!out.commit()) throw Error(msg::cannotCreateFile(to.toStdString()));
}

}  // namespace

int runConvert(const Args& args) {
    if (args.size() != 2) throw UsageError("expected two file names");
    const QString in = QString::fromLocal8Bit(args[0].c_str());
    const QString out = QString::fromLocal8Bit(args[1].c_str());
    if (isBitmapPath(in))
        copyFile(in, out);
    else
        convertJpegToBitmapFile(in, out);
    return 0;
}

}  // namespace varnel::fx
