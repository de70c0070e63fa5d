// The text-to-integer conversion: blanks, signs, decimal and hexadecimal
// digits, the 32-bit range, and the texts that are no integer.
#include <QTest>

#include <optional>

#include "platform/str_to_int.h"

// The value of a text, or none for a text that is no integer.
using Parsed = std::optional<int>;
// Lets the test table carry an optional integer in a column, so it has to stand before the first
// addColumn or QFETCH that uses the type. Each row pairs a text with the value expected from the
// conversion, or with an empty optional.
Q_DECLARE_METATYPE(Parsed)

class TestStrToInt : public QObject {
    Q_OBJECT
private slots:
    void parseInteger_data();
    void parseInteger();
};

void TestStrToInt::parseInteger_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<Parsed>("parsed");
    QTest::newRow("decimal") << "14" << Parsed(14);
    QTest::newRow("leading blanks") << "   12" << Parsed(12);
    QTest::newRow("plus") << "+7" << Parsed(7);
    QTest::newRow("minus") << "-5" << Parsed(-5);
    QTest::newRow("dollar hex") << "$FF0000" << Parsed(0xFF0000);
    QTest::newRow("0x hex") << "0x1f" << Parsed(31);
    QTest::newRow("0X hex") << "0XFF" << Parsed(255);
    // The sign applies to the hexadecimal value as well: hexadecimal 10 is 16, negated.
    QTest::newRow("negative hex") << "-$10" << Parsed(-16);
    // Eight hexadecimal digits fill all 32 bits and are read as a signed number, so all ones give
    // -1. Decimal text beyond the largest int is refused instead.
    QTest::newRow("hex wraps") << "$FFFFFFFF" << Parsed(-1);
    QTest::newRow("max") << "2147483647" << Parsed(2147483647);
    QTest::newRow("min") << "-2147483648" << Parsed(int(-2147483647 - 1));
    QTest::newRow("empty") << "" << Parsed();
    QTest::newRow("blanks only") << "  " << Parsed();
    // Blanks are accepted in front only.
    QTest::newRow("trailing blank") << "12 " << Parsed();
    QTest::newRow("letters") << "abc" << Parsed();
    QTest::newRow("digits then letter") << "1a" << Parsed();
    QTest::newRow("bare dollar") << "$" << Parsed();
    QTest::newRow("bare 0x") << "0x" << Parsed();
    QTest::newRow("blank after sign") << "- 5" << Parsed();
    QTest::newRow("too big") << "2147483648" << Parsed();
    // Nine digits need 33 bits, one more than fit.
    QTest::newRow("hex too big") << "$100000000" << Parsed();
}

void TestStrToInt::parseInteger() {
    QFETCH(QString, text);
    QFETCH(Parsed, parsed);
    // Compares presence as well as value, so an empty result never equals a parsed 0.
    QCOMPARE(varnel::parseInteger(text), parsed);
}

QTEST_MAIN(TestStrToInt)
#include "test_str_to_int.moc"
