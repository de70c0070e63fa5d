// The text-to-integer conversion: blanks, signs, decimal and hexadecimal
// digits, the 32-bit range, and the texts that are no integer.
#include <QTest>

#include <optional>

#include "platform/str_to_int.h"

class TestStrToInt : public QObject {
    Q_OBJECT
private slots:
    void parseInteger_data();
    void parseInteger();
};

void TestStrToInt::parseInteger_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("valid");
    QTest::addColumn<int>("value");
    QTest::newRow("decimal") << "14" << true << 14;
    QTest::newRow("leading blanks") << "   12" << true << 12;
    QTest::newRow("plus") << "+7" << true << 7;
    QTest::newRow("minus") << "-5" << true << -5;
    QTest::newRow("dollar hex") << "$FF0000" << true << 0xFF0000;
    QTest::newRow("0x hex") << "0x1f" << true << 31;
    QTest::newRow("0X hex") << "0XFF" << true << 255;
    QTest::newRow("negative hex") << "-$10" << true << -16;
    QTest::newRow("hex wraps") << "$FFFFFFFF" << true << -1;
    QTest::newRow("max") << "2147483647" << true << 2147483647;
    QTest::newRow("min") << "-2147483648" << true << int(-2147483647 - 1);
    QTest::newRow("empty") << "" << false << 0;
    QTest::newRow("blanks only") << "  " << false << 0;
    QTest::newRow("trailing blank") << "12 " << false << 0;
    QTest::newRow("letters") << "abc" << false << 0;
    QTest::newRow("digits then letter") << "1a" << false << 0;
    QTest::newRow("bare dollar") << "$" << false << 0;
    QTest::newRow("bare 0x") << "0x" << false << 0;
    QTest::newRow("blank after sign") << "- 5" << false << 0;
    QTest::newRow("too big") << "2147483648" << false << 0;
    QTest::newRow("hex too big") << "$100000000" << false << 0;
}

void TestStrToInt::parseInteger() {
    QFETCH(QString, text);
    QFETCH(bool, valid);
    QFETCH(int, value);
    const std::optional<int> v = varnel::parseInteger(text);
    QCOMPARE(v.has_value(), valid);
    if (valid) QCOMPARE(*v, value);
}

QTEST_MAIN(TestStrToInt)
#include "test_str_to_int.moc"
