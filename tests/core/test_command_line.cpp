// Arguments written into a Windows command line: the started program's C
// runtime must split the line back into exactly the arguments given. The rules
// are plain text rules, so they are checked here on every system.
#include <QTest>

#include "core/command_line.h"

class TestCommandLine : public QObject {
    Q_OBJECT
private slots:
    void quotedArgument_data();
    void quotedArgument();
};

void TestCommandLine::quotedArgument_data() {
    QTest::addColumn<QString>("argument");
    QTest::addColumn<QString>("written");
    QTest::newRow("plain") << R"(C:\Varnel\in.bmp)"
                           << R"(C:\Varnel\in.bmp)";
    QTest::newRow("empty") << ""
                           << R"("")";
    QTest::newRow("blank") << R"(C:\My Pictures\a.bmp)"
                           << R"("C:\My Pictures\a.bmp")";
    QTest::newRow("tab") << "a\tb"
                         << "\"a\tb\"";
    QTest::newRow("quote") << R"(say "hi")"
                           << R"("say \"hi\"")";
    QTest::newRow("backslashes before a quote") << R"(a\\"b)"
                                                << R"("a\\\\\"b")";
    QTest::newRow("trailing backslash, quoted") << R"(C:\My Pictures\)"
                                                << R"("C:\My Pictures\\")";
    QTest::newRow("trailing backslash, bare") << R"(C:\Pictures\)"
                                              << R"(C:\Pictures\)";
    QTest::newRow("not ASCII") << QString::fromUtf8("é 日本.bmp") << QString::fromUtf8("\"é 日本.bmp\"");
}

void TestCommandLine::quotedArgument() {
    QFETCH(QString, argument);
    QFETCH(QString, written);
    QCOMPARE(QString::fromStdWString(varnel::quotedArgument(argument.toStdWString())), written);
}

QTEST_APPLESS_MAIN(TestCommandLine)
#include "test_command_line.moc"
