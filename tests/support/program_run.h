#pragma once
// Running a program as a user runs it and keeping what it reported.

#include <QByteArray>
#include <QProcess>
#include <QString>
#include <QStringList>

namespace support {

struct ProgramRun {
    int exitCode = -1;  // -1: did not start, did not finish in time, or crashed
    QString out, err;
    QByteArray outBytes;  // standard output as it came
};

// Starts the program in `p`, which the caller has set up (environment,
// folder, input file). A start that failed ran nothing, so it is tried again:
// under Wine, process creation now and then fails at once ("Internal error",
// "Sharing violation") when the machine is busy or the same program has just
// ended. A program that cannot start fails all three times.
inline bool startProgram(QProcess& p, const QString& program, const QStringList& args, int timeoutMs = 60000) {
    for (int attempt = 1;; ++attempt) {
        p.start(program, args);
        if (p.waitForStarted(timeoutMs)) return true;
        qWarning("%s %s: did not start (%s)%s", qPrintable(program), qPrintable(args.join(' ')),
                 qPrintable(p.errorString()), attempt < 3 ? ", trying again" : "");
        if (attempt == 3 || p.error() != QProcess::FailedToStart) return false;
    }
}

// Runs the program with `input` on its standard input (closed after it).
inline ProgramRun runProgram(const QString& program, const QStringList& args, int timeoutMs = 60000,
                             const QByteArray& input = {}) {
    QProcess p;
    // Why a run gave no exit status goes to the test's log: the comparison
    // that fails then shows only the -1.
    const auto failed = [&](const char* what) {
        qWarning("%s %s: %s (%s, exit code 0x%x)", qPrintable(program), qPrintable(args.join(' ')), what,
                 qPrintable(p.errorString()), static_cast<unsigned>(p.exitCode()));
        return ProgramRun{};
    };
    if (!startProgram(p, program, args, timeoutMs)) return {};
    if (!input.isEmpty()) p.write(input);
    p.closeWriteChannel();
    if (!p.waitForFinished(timeoutMs)) return failed("did not finish in time");
    if (p.exitStatus() != QProcess::NormalExit) return failed("crashed");
    ProgramRun r;
    r.exitCode = p.exitCode();
    r.outBytes = p.readAllStandardOutput();
    // The programs write UTF-8 on every system.
    r.out = QString::fromUtf8(r.outBytes);
    r.err = QString::fromUtf8(p.readAllStandardError());
    return r;
}

}  // namespace support
