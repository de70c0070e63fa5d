#pragma once
// Running a program as a user runs it and keeping what it reported.

#include <QProcess>
#include <QString>
#include <QStringList>

namespace support {

struct ProgramRun {
    int exitCode = -1;  // -1: did not start, did not finish in time, or crashed
    QString out, err;
};

inline ProgramRun runProgram(const QString& program, const QStringList& args, int timeoutMs = 60000) {
    QProcess p;
    p.start(program, args);
    if (!p.waitForFinished(timeoutMs) || p.exitStatus() != QProcess::NormalExit) return {};
    return {p.exitCode(), QString::fromLocal8Bit(p.readAllStandardOutput()), QString::fromLocal8Bit(p.readAllStandardError())};
}

}  // namespace support
