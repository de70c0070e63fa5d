// The desktop shell: which requests reach the opener program, how its end is
// read (a failure reported once, later, on the GUI thread), that the program
// never waits for the opener, and that an opener past its hand-over time is
// neither reported nor ended.
#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

#include "platform/desktop_shell.h"
#include "tests/support/files.h"

using varnel::DesktopShell;
using namespace std::chrono_literals;

namespace {

// An opener that logs each address it gets ("start ADDRESS"), then: for an
// address with "probe" in it fails at once; for one with "wait" in it waits
// (at most 10 s) for the file "go", logs "end ADDRESS" and fails; for any
// other runs `body`.
class ScriptedOpener {
public:
    explicit ScriptedOpener(const QString& body) {
        path_ = dir_.filePath(QStringLiteral("opener"));
        QFile f(path_);
        if (!f.open(QIODevice::WriteOnly)) return;
        f.write(QStringLiteral("#!/bin/sh\n"
                               "echo \"start $1\" >> '%1'\n"
                               "case \"$1\" in\n"
                               "  *probe*) exit 9 ;;\n"
                               "  *wait*) i=0; while [ ! -e '%2' ] && [ $i -lt 200 ]; do sleep 0.05; i=$((i+1)); done\n"
                               "          echo \"end $1\" >> '%1'; exit 7 ;;\n"
                               "esac\n"
                               "%3\n")
                    .arg(logPath(), goPath(), body)
                    .toUtf8());
        f.close();
        f.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
    QString path() const { return path_; }
    QString logPath() const { return dir_.filePath(QStringLiteral("log")); }
    QString goPath() const { return dir_.filePath(QStringLiteral("go")); }
    QString log() const { return QString::fromUtf8(support::readFile(logPath())); }
    void go() const {
        QFile f(goPath());
        f.open(QIODevice::WriteOnly);
    }

private:
    QTemporaryDir dir_;
    QString path_;
};

// A failing request on the same shell: once its failure is in, the shell has
// also seen the end of every opener that ended before it started.
bool probe(DesktopShell& shell) {
    bool failed = false;
    shell.open(nullptr, QStringLiteral("https://keltmoor.example.org/probe"), [&] { failed = true; });
    return QTest::qWaitFor([&] { return failed; }, 10000);
}

}  // namespace

class TestDesktopShell : public QObject {
    Q_OBJECT

private slots:
    void outcome_data() {
        QTest::addColumn<QString>("body");
        QTest::addColumn<QString>("address");
        QTest::addColumn<bool>("started");
        QTest::addColumn<bool>("failed");
        const QString web = QStringLiteral("https://keltmoor.example.org/");
        const QString mail = QStringLiteral("mailto:keltmoor@example.org?subject=Varnel");
        QTest::newRow("opener hands over") << "exit 0" << web << true << false;
        QTest::newRow("no program for the address") << "exit 3" << mail << true << true;
        QTest::newRow("opener killed") << "kill -9 $$" << mail << true << true;
        QTest::newRow("plain http is not for the desktop") << "exit 0"
                                                           << "http://keltmoor.example.org/" << false << true;
        QTest::newRow("files are not for the desktop") << "exit 0"
                                                       << "file:///etc/passwd" << false << true;
        QTest::newRow("no address") << "exit 0"
                                    << "" << false << true;
    }
    void outcome() {
        QFETCH(QString, body);
        QFETCH(QString, address);
        QFETCH(bool, started);
        QFETCH(bool, failed);
        ScriptedOpener opener(body);
        DesktopShell shell(opener.path());
        int failures = 0;
        shell.open(nullptr, address, [&] { ++failures; });
        QCOMPARE(failures, 0);  // reported later, never from inside open()
        if (started) QTRY_VERIFY(opener.log().startsWith("start " + address + "\n"));
        QVERIFY(probe(shell));
        QCOMPARE(failures, failed ? 1 : 0);
        if (!started) QVERIFY(!opener.log().contains("start " + address + "\n"));
        QTest::qWait(100);  // and nothing more comes
        QCOMPARE(failures, failed ? 1 : 0);
    }

    // Two requests whose openers fail at about the same time (two quick
    // clicks): each failure is reported once, to its own request.
    void openersFailingTogetherAreEachReportedOnce() {
        ScriptedOpener opener(QStringLiteral("exit 3"));
        DesktopShell shell(opener.path());
        int first = 0;
        int second = 0;
        shell.open(nullptr, QStringLiteral("mailto:first@example.org"), [&] { ++first; });
        shell.open(nullptr, QStringLiteral("mailto:second@example.org"), [&] { ++second; });
        QTRY_VERIFY(first == 1 && second == 1);
        QVERIFY(probe(shell));
        QCOMPARE(first, 1);
        QCOMPARE(second, 1);
    }

    void missingOpenerFails() {
        DesktopShell shell(QStringLiteral("/nonexistent/varnel-opener"));
        int failures = 0;
        shell.open(nullptr, QStringLiteral("mailto:keltmoor@example.org"), [&] { ++failures; });
        QCOMPARE(failures, 0);
        QTRY_COMPARE(failures, 1);
    }

    void openDoesNotWaitForTheOpener() {
        ScriptedOpener opener(QString{});
        DesktopShell shell(opener.path());
        bool failed = false;
        // open() returns while the opener waits for "go" (it would never get it
        // if open() waited for the opener).
        shell.open(nullptr, QStringLiteral("mailto:wait@example.org"), [&] { failed = true; });
        QTRY_VERIFY(opener.log().contains("start mailto:wait@example.org"));
        QVERIFY(!failed);
        opener.go();
        QTRY_VERIFY(failed);
    }

    void openerPastItsHandOverTimeIsLeftAlone() {
        ScriptedOpener opener(QString{});
        bool failed = false;
        {
            auto shell = std::make_unique<DesktopShell>(opener.path(), 100ms);
            shell->open(nullptr, QStringLiteral("https://keltmoor.example.org/wait-1"), [&] { failed = true; });
            QTRY_VERIFY(opener.log().contains("start https://keltmoor.example.org/wait-1"));
            QTest::qWait(400);  // past the hand-over time: the opener has started the browser
            opener.go();
            QTRY_VERIFY(opener.log().contains("end https://keltmoor.example.org/wait-1"));
            QVERIFY(probe(*shell));
            QVERIFY(!failed);  // its late failure is the browser's, not the request's

            // Still running when the program quits: it goes on.
            QFile::remove(opener.goPath());
            shell->open(nullptr, QStringLiteral("https://keltmoor.example.org/wait-2"), {});
            QTRY_VERIFY(opener.log().contains("start https://keltmoor.example.org/wait-2"));
        }
        opener.go();
        QTRY_VERIFY(opener.log().contains("end https://keltmoor.example.org/wait-2"));
    }
};

QTEST_GUILESS_MAIN(TestDesktopShell)
#include "test_desktop_shell.moc"
