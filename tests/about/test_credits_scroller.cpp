// The credits scroller: markup, line heights, shadow, end text, loop, restart
// and timer, checked on the composed frames.
#include <QFontMetrics>
#include <QSignalSpy>
#include <QTest>

#include <functional>

#include "about/credits_scroller.h"

using namespace varnel;

namespace {

// Moves the text until its top line starts at `pos` (ScrollPos only decreases).
void tickTo(CreditsScroller& s, int pos) {
    while (s.scrollPos() > pos) s.step();
}

QImage frameOf(const QStringList& lines, int pos = 0, const std::function<void(CreditsScroller&)>& setup = {}) {
    CreditsScroller s;
    if (setup) setup(s);
    s.setScrollText(lines);
    tickTo(s, pos);
    return s.frame().copy();
}

// The smallest rectangle holding every pixel that satisfies `match`.
QRect inkBox(const QImage& img, const std::function<bool(QRgb)>& match) {
    QRect box;
    for (int y = 0; y < img.height(); ++y) {
        const auto* row = reinterpret_cast<const QRgb*>(img.constScanLine(y));
        for (int x = 0; x < img.width(); ++x)
            if (match(row[x])) box |= QRect(x, y, 1, 1);
    }
    return box;
}

bool isBlack(QRgb c) { return (c & 0xFFFFFF) == 0; }
bool notBlack(QRgb c) { return !isBlack(c); }
bool pure(QRgb c, int r, int g, int b) { return qRed(c) == r && qGreen(c) == g && qBlue(c) == b; }

int lineHeight(const TextFont& f) {
    const QImage device(1, 1, QImage::Format_RGB32);
    return QFontMetrics(f.toQFont(), &device).height();
}

}  // namespace

class TestCreditsScroller : public QObject {
    Q_OBJECT
private slots:
    void defaults();
    void markup_data();
    void markup();
    void flagIsResetEveryFrame();
    void emptyLineKeepsItsFontHeight();
    void colourDirective_data();
    void colourDirective();
    void shadow_data();
    void shadow();
    void centring();
    void endText();
    void loopRestarts();
    void emptyTextNeverEnds();
    void boundsChangeRestarts();
    void timerFollowsVisibility();
};

void TestCreditsScroller::defaults() {
    CreditsScroller s;
    QCOMPARE(s.size(), QSize(200, 100));
    QCOMPARE(s.scrollPos(), 101);
    QCOMPARE(s.frame().size(), QSize(200, 100));
    QVERIFY(s.scrollText().isEmpty());
    QCOMPARE(s.backColor(), Color(0));
    QCOMPARE(s.defaultFont(), TextFont{});
    QCOMPARE(s.defaultFont().name, QStringLiteral("Courier New"));
    QCOMPARE(s.defaultFont().size, 9);
    QCOMPARE(s.defaultFont().color, colors::white);
    QCOMPARE(s.loops(), false);
    QCOMPARE(s.endText(), QStringLiteral("The End"));
    QCOMPARE(s.timerInterval(), 40);
    QCOMPARE(s.shadow(), true);
    QCOMPARE(s.shadowColor(), Color(0x808080));
    QCOMPARE(s.shadowOffset(), 2);
    QVERIFY(s.testAttribute(Qt::WA_OpaquePaintEvent));
    s.step();
    QCOMPARE(s.scrollPos(), 100);
}

// Each row: two texts and whether they must draw the same frame. A line "W"
// follows the text in both, so that line heights show in its position.
void TestCreditsScroller::markup_data() {
    QTest::addColumn<QStringList>("lines");
    QTest::addColumn<QStringList>("other");
    QTest::addColumn<bool>("same");
    using L = QStringList;
    QTest::newRow("plain differs from bold") << L{"[b]Hi"} << L{"Hi"} << false;
    QTest::newRow("directive anywhere in the line") << L{"Hi[b]"} << L{"[b]Hi"} << true;
    QTest::newRow("upper-case B ignored") << L{"[B]Hi"} << L{"Hi"} << true;
    QTest::newRow("Center ignored") << L{"[Center]Hi"} << L{"Hi"} << true;
    QTest::newRow("blank before size ignored") << L{"[ size=12]Hi"} << L{"Hi"} << true;
    QTest::newRow("stray close dropped") << L{"a]b"} << L{"ab"} << true;
    QTest::newRow("no nesting") << L{"[x[y]z"} << L{"z"} << true;
    QTest::newRow("later size wins") << L{"[size=20][size=12]W"} << L{"[size=12]W"} << true;
    QTest::newRow("size in hex") << L{"[size=$E]W"} << L{"[size=14]W"} << true;
    QTest::newRow("size changes height") << L{"[size=14]W"} << L{"W"} << false;
    QTest::newRow("styles add up") << L{"[u][b]W"} << L{"[b]W"} << false;
    QTest::newRow("style order free") << L{"[u][b]W"} << L{"[b][u]W"} << true;
    QTest::newRow("italic") << L{"[i]W"} << L{"W"} << false;
    QTest::newRow("face") << L{"[font=Liberation Serif][size=16]W"} << L{"[size=16]W"} << false;
    QTest::newRow("size not a number") << L{"[size=big]Hi"} << L{"Hi"} << true;
    QTest::newRow("empty size") << L{"[size=]Hi"} << L{"Hi"} << true;
    QTest::newRow("colour not a number") << L{"[color=red]Hi"} << L{"Hi"} << true;
    QTest::newRow("unclosed bracket swallows next line's start") << L{"ab[", "cd]ef"} << L{"ab", "ef"} << true;
    QTest::newRow("line without close shows nothing") << L{"ab[", "cdef", "gh]W"} << L{"ab", "", "W"} << true;
    QTest::newRow("directive text does not span lines") << L{"[col", "or=255]X"} << L{"", "X"} << true;
    QTest::newRow("style does not carry to next line") << L{"[b]", "W"} << L{"", "W"} << true;
}

void TestCreditsScroller::markup() {
    QFETCH(QStringList, lines);
    QFETCH(QStringList, other);
    QFETCH(bool, same);
    const QImage a = frameOf(lines + QStringList{"W"}, 5);
    const QImage b = frameOf(other + QStringList{"W"}, 5);
    QVERIFY(inkBox(a, notBlack).isValid());
    QCOMPARE(a == b, same);
}

void TestCreditsScroller::flagIsResetEveryFrame() {
    // The last line ends inside "[": the next frame must still show "W".
    CreditsScroller a, b;
    a.setScrollText({"W", "x["});
    b.setScrollText({"W", "x"});
    for (int i = 0; i < 95; ++i) {
        a.step();
        b.step();
    }
    QVERIFY(inkBox(a.frame(), notBlack).isValid());
    QCOMPARE(a.frame(), b.frame());
}

void TestCreditsScroller::emptyLineKeepsItsFontHeight() {
    // A line of only a directive is as high as "W" in its font: the marker
    // below it lands where it lands below a blank in the same font.
    QCOMPARE(frameOf({"[center]", "W"}, 0), frameOf({"", "W"}, 0));
    QCOMPARE(frameOf({"[size=30]", "W"}, 0), frameOf({"[size=30] ", "W"}, 0));
    QVERIFY(frameOf({"[size=30]", "W"}, 0) != frameOf({"", "W"}, 0));
}

void TestCreditsScroller::colourDirective_data() {
    QTest::addColumn<QString>("line");
    QTest::addColumn<QColor>("colour");
    QTest::newRow("255 is red") << "[color=255]MMMM" << QColor(255, 0, 0);
    QTest::newRow("$FF0000 is blue") << "[color=$FF0000]MMMM" << QColor(0, 0, 255);
    QTest::newRow("0x00FF00 is green") << "[color=0x00FF00]MMMM" << QColor(0, 255, 0);
    QTest::newRow("later colour wins") << "[color=255][color= 65280]MMMM" << QColor(0, 255, 0);
}

void TestCreditsScroller::colourDirective() {
    QFETCH(QString, line);
    QFETCH(QColor, colour);
    const QImage f = frameOf({"[size=20][b]" + line}, 10, [](CreditsScroller& s) { s.setShadow(false); });
    const QRect ink = inkBox(f, [&](QRgb c) { return pure(c, colour.red(), colour.green(), colour.blue()); });
    QVERIFY(ink.width() > 20);
    // Nothing is drawn in the default white.
    QVERIFY(!inkBox(f, [](QRgb c) { return pure(c, 255, 255, 255); }).isValid());
}

void TestCreditsScroller::shadow_data() {
    QTest::addColumn<bool>("on");
    QTest::addColumn<int>("offset");
    QTest::newRow("default offset") << true << 2;
    QTest::newRow("larger offset") << true << 5;
    QTest::newRow("negative offset: above and left") << true << -3;
    QTest::newRow("off") << false << 4;
}

void TestCreditsScroller::shadow() {
    QFETCH(bool, on);
    QFETCH(int, offset);
    // White text, pure red shadow: fully covered pixels show the two apart.
    auto setup = [&](CreditsScroller& s) {
        s.setShadow(on);
        s.setShadowOffset(offset);
        s.setShadowColor(0x0000FF);
    };
    const QImage f = frameOf({"[size=20][b]IHI"}, 20, setup);
    const QRect text = inkBox(f, [](QRgb c) { return pure(c, 255, 255, 255); });
    const QRect shade = inkBox(f, [](QRgb c) { return pure(c, 255, 0, 0); });
    QVERIFY(text.isValid());
    if (!on) {
        QVERIFY(!shade.isValid());
        // Colour and offset have no effect without the shadow.
        QCOMPARE(f, frameOf({"[size=20][b]IHI"}, 20, [](CreditsScroller& s) { s.setShadow(false); }));
        return;
    }
    QVERIFY(shade.isValid());
    if (offset > 0) {
        QCOMPARE(shade.right(), text.right() + offset);
        QCOMPARE(shade.bottom(), text.bottom() + offset);
    } else {
        QCOMPARE(shade.left(), text.left() + offset);
        QCOMPARE(shade.top(), text.top() + offset);
    }
}

void TestCreditsScroller::centring() {
    auto shadowOff = [](CreditsScroller& s) {
        s.setShadow(false);
        s.resize(100, 100);
    };
    // A centred line wider than the control is clipped on both sides; a
    // left-aligned one starts at x = 1.
    const QString wide = QString(30, QLatin1Char('M'));
    const QImage centred = frameOf({"[center]" + wide}, 10, shadowOff);
    const QImage left = frameOf({wide}, 10, shadowOff);
    const QRect c = inkBox(centred, notBlack);
    const QRect l = inkBox(left, notBlack);
    QCOMPARE(c.left(), 0);
    QCOMPARE(c.right(), 99);
    QVERIFY(l.left() >= 1);
    QCOMPARE(l.right(), 99);
    // A narrow centred line has as much room on either side (up to rounding and bearings).
    const QRect n = inkBox(frameOf({"[center]MM"}, 10, shadowOff), notBlack);
    QVERIFY2(qAbs(n.left() - (99 - n.right())) <= 2, qPrintable(QStringLiteral("%1..%2").arg(n.left()).arg(n.right())));
    // Centring applies to its own line only.
    QCOMPARE(inkBox(frameOf({"[center]MM", "", "", "", "MM"}, 10, shadowOff).copy(0, 50, 100, 50), notBlack).left(),
             inkBox(frameOf({"MM"}, 10, shadowOff), notBlack).left());
}

void TestCreditsScroller::endText() {
    CreditsScroller s;
    s.setScrollText({"W"});
    const int h = lineHeight(s.defaultFont());
    // The end shows once the bottom of the last line is more than its height above the top.
    tickTo(s, -2 * h);
    QVERIFY(s.timerEnabled());
    QVERIFY(!inkBox(s.frame(), notBlack).isValid());
    s.step();
    QCOMPARE(s.scrollPos(), -2 * h - 1);
    QVERIFY(!s.timerEnabled());
    const QRect end = inkBox(s.frame(), notBlack);
    QVERIFY(end.isValid());
    QVERIFY(end.contains(100, 50) || qAbs(end.center().x() - 100) <= 2);
    QVERIFY(qAbs(end.center().y() - 50) <= 6);
    // A later repaint shows it again; the text no longer moves by itself.
    const QImage shown = s.frame().copy();
    s.drawFrame();
    QCOMPARE(s.frame(), shown);
    QCOMPARE(s.scrollPos(), -2 * h - 1);
    // Its own text, in size 20 bold.
    CreditsScroller t;
    t.setScrollText({"W"});
    t.setEndText(QStringLiteral("Fin"));
    tickTo(t, -2 * h - 1);
    QVERIFY(t.frame() != shown);
}

void TestCreditsScroller::loopRestarts() {
    CreditsScroller s;
    s.setLoops(true);
    s.setScrollText({"W", "[size=14]Last"});
    const int h1 = lineHeight(s.defaultFont());
    TextFont big = s.defaultFont();
    big.size = 14;
    const int h2 = lineHeight(big);
    tickTo(s, -h1 - 2 * h2);
    QCOMPARE(s.scrollPos(), -h1 - 2 * h2);
    s.step();
    QCOMPARE(s.scrollPos(), 101);
    QVERIFY(s.timerEnabled());
    QVERIFY(!inkBox(s.frame(), notBlack).isValid());
}

void TestCreditsScroller::emptyTextNeverEnds() {
    CreditsScroller s;
    s.setBackColor(0x00FF00);
    tickTo(s, -500);
    QVERIFY(s.timerEnabled());
    QVERIFY(!inkBox(s.frame(), [](QRgb c) { return !pure(c, 0, 255, 0); }).isValid());
}

void TestCreditsScroller::boundsChangeRestarts() {
    QWidget parent;
    parent.resize(400, 300);
    auto* s = new CreditsScroller(&parent);
    s->setScrollText({"W"});
    parent.show();
    QVERIFY(QTest::qWaitForWindowExposed(&parent));
    // A tick puts its frame on the screen at once, not at some later repaint.
    struct PaintCounter : QObject {
        int paints = 0;
        bool eventFilter(QObject*, QEvent* e) override {
            paints += e->type() == QEvent::Paint;
            return false;
        }
    } counter;
    s->installEventFilter(&counter);
    s->step();
    QCOMPARE(counter.paints, 1);
    s->removeEventFilter(&counter);
    for (int i = 0; i < 30; ++i) s->step();
    QVERIFY(s->scrollPos() < 100);
    // A move alone restarts the text from the bottom.
    s->move(s->x() + 7, s->y());
    QCOMPARE(s->scrollPos(), 101);
    for (int i = 0; i < 5; ++i) s->step();
    s->resize(120, 60);
    QCOMPARE(s->scrollPos(), 61);
    QCOMPARE(s->frame().size(), QSize(120, 60));
    s->step();
    QCOMPARE(s->frame().size(), QSize(120, 60));
}

void TestCreditsScroller::timerFollowsVisibility() {
    QWidget parent;
    auto* s = new CreditsScroller(&parent);
    s->setScrollText({"W"});
    QVERIFY(!s->timerRunning());  // nothing is shown yet
    parent.show();
    QVERIFY(QTest::qWaitForWindowExposed(&parent));
    QVERIFY(s->timerRunning());
    const int before = s->scrollPos();
    s->setTimerInterval(5);
    QTRY_VERIFY(s->scrollPos() < before - 2);
    parent.hide();
    QVERIFY(!s->timerRunning());
    const int hidden = s->scrollPos();
    QTest::qWait(40);
    QCOMPARE(s->scrollPos(), hidden);
    parent.show();
    QVERIFY(s->timerRunning());
    s->setTimerInterval(0);
    QVERIFY(!s->timerRunning());
    s->setTimerInterval(5);
    // Once ended, nothing starts the timer again.
    QTRY_VERIFY_WITH_TIMEOUT(!s->timerEnabled(), 5000);
    QVERIFY(!s->timerRunning());
    parent.hide();
    parent.show();
    QVERIFY(!s->timerRunning());
    s->setTimerInterval(7);
    QVERIFY(!s->timerRunning());
}

QTEST_MAIN(TestCreditsScroller)
#include "test_credits_scroller.moc"
