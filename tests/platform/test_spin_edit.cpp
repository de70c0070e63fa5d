// The number box: unclamped reading, limits only on program set, stepping and
// focus loss, and its change signal.
#include <QFocusEvent>
#include <QSignalSpy>
#include <QToolButton>
#include <QtTest>

#include "platform/spin_edit.h"

using varnel::SpinEdit;

// Drives a number box through its text, value, buttons, keys and focus events, and checks when its
// limits apply. Reading leaves typed text alone, whereas setting a value, stepping and really
// leaving the box bring it into range. Each test builds its own box, so no text or range carries
// over from one to the next.
class TestSpinEdit : public QObject {
    Q_OBJECT

private slots:
    void readsTypedTextUnclamped_data();
    void readsTypedTextUnclamped();
    void setValueAppliesLimits_data();
    void setValueAppliesLimits();
    void spinButtonsAndKeysStepWithinLimits();
    void focusLossAppliesLimits_data();
    void focusLossAppliesLimits();
    void changedOnEveryTextChangeOnly();
    void typingAcceptsOnlyDigitsAndSigns();
};

void TestSpinEdit::readsTypedTextUnclamped_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("min");
    QTest::addColumn<int>("max");
    QTest::addColumn<int>("value");
    QTest::newRow("above max") << "700" << 0 << 512 << 700;
    QTest::newRow("below min") << "-40" << 0 << 512 << -40;
    QTest::newRow("leading blanks, plus sign") << "  +12" << 0 << 512 << 12;
    QTest::newRow("empty reads min") << "" << 1 << 240 << 1;
    // The minimum is not zero here, which shows that unreadable text falls back to the minimum and
    // not to 0.
    QTest::newRow("lone minus reads min") << "-" << -250 << 250 << -250;
    QTest::newRow("trailing text reads min") << "12a" << 1 << 240 << 1;
    QTest::newRow("trailing blank reads min") << "12 " << 1 << 240 << 1;
    // With min equal to max there are no limits, but reading ignores the range for a valid number
    // anyway.
    QTest::newRow("int max") << "2147483647" << 0 << 0 << 2147483647;
    // Written as a subtraction because 2147483648 does not fit an int before the minus sign is
    // applied.
    QTest::newRow("int min") << "-2147483648" << 0 << 0 << -2147483647 - 1;
    // One past the largest int is no integer, so the result is the minimum, 5, and neither a
    // wrapped number nor the maximum.
    QTest::newRow("beyond int reads min") << "2147483648" << 5 << 9 << 5;
    QTest::newRow("hexadecimal, as the conversion reads it") << "$10" << 0 << 512 << 16;
}

void TestSpinEdit::readsTypedTextUnclamped() {
    QFETCH(QString, text);
    QFETCH(int, min);
    QFETCH(int, max);
    QFETCH(int, value);
    SpinEdit box;
    box.setRange(min, max);
    box.setText(text);
    QCOMPARE(box.value(), value);
    QCOMPARE(box.text(), text);  // reading never rewrites the text
}

void TestSpinEdit::setValueAppliesLimits_data() {
    QTest::addColumn<int>("min");
    QTest::addColumn<int>("max");
    QTest::addColumn<int>("set");
    QTest::addColumn<QString>("shown");
    QTest::newRow("above max") << 0 << 512 << 700 << "512";
    QTest::newRow("below min") << 1 << 240 << 0 << "1";
    QTest::newRow("inside") << -250 << 250 << -17 << "-17";
    // Equal bounds switch the limits off. Taken literally, the range 0 to 0 would turn 5000 into
    // 0.
    QTest::newRow("min == max: no limits, big") << 0 << 0 << 5000 << "5000";
    QTest::newRow("min == max: no limits, negative") << 0 << 0 << -5 << "-5";
}

void TestSpinEdit::setValueAppliesLimits() {
    QFETCH(int, min);
    QFETCH(int, max);
    QFETCH(int, set);
    QFETCH(QString, shown);
    SpinEdit box;
    box.setRange(min, max);
    box.setValue(set);
    QCOMPARE(box.text(), shown);
}

void TestSpinEdit::spinButtonsAndKeysStepWithinLimits() {
    SpinEdit box;
    box.setRange(0, 512);
    // A button that took the focus would make the box lose it on every click, and focus loss
    // applies limits of its own.
    QCOMPARE(box.upButton()->focusPolicy(), Qt::NoFocus);
    QCOMPARE(box.downButton()->focusPolicy(), Qt::NoFocus);

    box.setText("700");  // typed past the limit: a step brings it back
    box.upButton()->click();
    QCOMPARE(box.text(), QString("512"));
    box.downButton()->click();
    QCOMPARE(box.text(), QString("511"));
    // The first key goes from 511 to 512, the second finds the box at its maximum and changes
    // nothing.
    QTest::keyClick(&box, Qt::Key_Up);
    QTest::keyClick(&box, Qt::Key_Up);
    QCOMPARE(box.text(), QString("512"));

    box.setRange(1, 240);
    box.setText("abc");  // reads as the minimum, so a step up gives min + 1
    QTest::keyClick(&box, Qt::Key_Up);
    QCOMPARE(box.text(), QString("2"));
    // Already at the minimum of 1, so a step down must not reach 0.
    box.setText("1");
    QTest::keyClick(&box, Qt::Key_Down);
    QCOMPARE(box.text(), QString("1"));
}

void TestSpinEdit::focusLossAppliesLimits_data() {
    QTest::addColumn<int>("min");
    QTest::addColumn<int>("max");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("afterFocusLoss");
    QTest::addColumn<Qt::FocusReason>("reason");
    const Qt::FocusReason tab = Qt::TabFocusReason, mouse = Qt::MouseFocusReason;
    QTest::newRow("above max") << 0 << 512 << "900"
                               << "512" << tab;
    QTest::newRow("below min, clicked away") << -250 << 250 << "-300"
                                             << "-250" << mouse;
    // "+07" reads as 7, which is in range, so the text is not rewritten as "7".
    QTest::newRow("inside stays as typed") << 0 << 512 << "+07"
                                           << "+07" << tab;
    // value() would read this as the minimum, 0, but leaving the box must not write that reading
    // into the text.
    QTest::newRow("not an integer stays") << 0 << 624 << "-"
                                          << "-" << tab;
    QTest::newRow("no limits") << 0 << 0 << "99999"
                               << "99999" << tab;
    // The box is still the window's focus: a message box or a closing dialog is no leaving.
    QTest::newRow("another window in front") << 0 << 512 << "900"
                                             << "900" << Qt::ActiveWindowFocusReason;
    // An open popup menu, such as a context menu, also takes the focus only for a while, so 900
    // stays although the maximum is 512.
    QTest::newRow("popup menu") << 0 << 512 << "900"
                                << "900" << Qt::PopupFocusReason;
}

void TestSpinEdit::focusLossAppliesLimits() {
    QFETCH(int, min);
    QFETCH(int, max);
    QFETCH(QString, typed);
    QFETCH(QString, afterFocusLoss);
    QFETCH(Qt::FocusReason, reason);
    SpinEdit box;
    box.setRange(min, max);
    box.setText(typed);
    // The event is built by hand to choose its reason without showing any window. sendEvent()
    // delivers it before returning and does not take ownership, so it can live on the stack.
    QFocusEvent out(QEvent::FocusOut, reason);
    QApplication::sendEvent(&box, &out);
    QCOMPARE(box.text(), afterFocusLoss);
}

void TestSpinEdit::changedOnEveryTextChangeOnly() {
    SpinEdit box;
    box.setRange(0, 512);
    QSignalSpy spy(&box, &SpinEdit::changed);
    box.setText("0");  // the text it already shows
    box.setValue(0);
    QCOMPARE(spy.count(), 0);
    // The signal follows the text shown, not the number asked for: 700 becomes 512 and counts
    // once, then 900 gives 512 again and does not count.
    box.setValue(700);  // shows 512
    QCOMPARE(spy.count(), 1);
    box.setValue(900);  // 512 again: no change
    QCOMPARE(spy.count(), 1);
    // With everything selected the first key replaces "512", so two keys make two changes and the
    // count goes from 1 to 3.
    box.selectAll();
    QTest::keyClicks(&box, "42");  // "4", then "42"
    QCOMPARE(spy.count(), 3);
    QCOMPARE(box.value(), 42);
}

void TestSpinEdit::typingAcceptsOnlyDigitsAndSigns() {
    SpinEdit box;
    // Empties the box first, so that the text compared below holds nothing but the typed keys.
    box.clear();
    // The letter, the dot and the blank are dropped one by one while the keys after them still
    // count. This filter concerns typing: other tests here put "abc" in with setText().
    QTest::keyClicks(&box, "-1a2.3 ");
    QCOMPARE(box.text(), QString("-123"));
}

QTEST_MAIN(TestSpinEdit)
#include "test_spin_edit.moc"
