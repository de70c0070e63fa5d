/*
 * Keeps the number as the line edit's own text: value() parses it afresh, while setValue() and
 * stepBy() write limited digits back with setText(). Typing, setting and stepping therefore all
 * meet in onTextChanged(), which sends changed(). Typed numbers stay unlimited until a step or a
 * loss of focus.
 */
#include "platform/spin_edit.h"
#include "platform/str_to_int.h"

#include <QFocusEvent>
#include <QKeyEvent>
#include <QResizeEvent>
#include <QToolButton>

#include <algorithm>
#include <limits>

namespace varnel {

namespace {
constexpr int kButtonWidth = 15;

bool isTypedCharacterAllowed(const QString& text) {
    for (QChar c : text)
        if (!c.isDigit() && c != QLatin1Char('+') && c != QLatin1Char('-')) return false;
    return true;
}
}  // namespace

// textChanged is connected before the first setText(), so shown_ starts out as "0" like the box
// itself.
SpinEdit::SpinEdit(QWidget* parent) : QLineEdit(parent) {
    auto makeButton = [this](Qt::ArrowType arrow) {
        auto* b = new QToolButton(this);
        b->setArrowType(arrow);
        b->setFocusPolicy(Qt::NoFocus);
        b->setAutoRepeat(true);
        b->setCursor(Qt::ArrowCursor);
        return b;
    };
    up_ = makeButton(Qt::UpArrow);
    down_ = makeButton(Qt::DownArrow);
    connect(up_, &QToolButton::clicked, this, [this] { stepBy(1); });
    connect(down_, &QToolButton::clicked, this, [this] { stepBy(-1); });
    setTextMargins(0, 0, kButtonWidth, 0);
    connect(this, &QLineEdit::textChanged, this, &SpinEdit::onTextChanged);
    setText(QStringLiteral("0"));
}

std::optional<int> SpinEdit::parseInteger(const QString& text) { return varnel::parseInteger(text); }

int SpinEdit::value() const { return parseInteger(text()).value_or(min_); }

int SpinEdit::limited(long long v) const {
    // std::clamp needs min_ to be no greater than max_, which the setters do not check. The second
    // clamp keeps the cast to int in range for a box without limits.
    if (hasLimits()) v = std::clamp<long long>(v, min_, max_);
    return static_cast<int>(std::clamp<long long>(v, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
}

void SpinEdit::setValue(int v) { setText(QString::number(limited(v))); }

void SpinEdit::stepBy(int steps) {
    if (isReadOnly()) return;
    // The sum is taken in 64 bits, so a step up from 2147483647 cannot overflow. With limits 0 to
    // 100 and 500 typed, one step down makes 499, which is limited to 100.
    setText(QString::number(limited(static_cast<long long>(value()) + static_cast<long long>(steps) * increment_)));
}

void SpinEdit::onTextChanged(const QString& text) {
    if (text == shown_) return;
    shown_ = text;
    emit changed();
}

void SpinEdit::keyPressEvent(QKeyEvent* event) {
    switch (event->key()) {
    case Qt::Key_Up:
        stepBy(1);
        event->accept();
        return;
    case Qt::Key_Down:
        stepBy(-1);
        event->accept();
        return;
    default: break;
    }
    // Only digits and signs can be typed; control keys and shortcuts pass.
    const QString typed = event->text();
    // Backspace and the like carry unprintable text and so reach the line edit. A refused
    // character is accepted as an event, which keeps it from going on to the parent.
    if (!typed.isEmpty() && typed.at(0).isPrint() && !(event->modifiers() & (Qt::ControlModifier | Qt::AltModifier)) &&
        !isTypedCharacterAllowed(typed)) {
        event->accept();
        return;
    }
    QLineEdit::keyPressEvent(event);
}

void SpinEdit::focusOutEvent(QFocusEvent* event) {
    QLineEdit::focusOutEvent(event);
    // Only leaving the box for another control counts. When another window comes
    // to the front (a message box, a file dialog, the dialog closing) or a popup
    // menu opens, the box keeps its place as the window's focus and its text
    // stays as typed.
    if (event->reason() == Qt::ActiveWindowFocusReason || event->reason() == Qt::PopupFocusReason) return;
    const int v = value();
    // Text is rewritten only when its value is out of range, so "007" stays as typed. Text that is
    // no integer reads as the minimum and stays too.
    if (limited(v) != v) setValue(v);
}

void SpinEdit::resizeEvent(QResizeEvent* event) {
    QLineEdit::resizeEvent(event);
    placeButtons();
}

void SpinEdit::placeButtons() {
    const int h = height();
    const int half = h / 2;
    // The lower button takes the odd pixel: a box 80 wide and 21 high puts both at x 64, the upper
    // at y 1 with height 9, the lower at y 10 with height 10.
    up_->setGeometry(width() - kButtonWidth - 1, 1, kButtonWidth, half - 1);
    down_->setGeometry(width() - kButtonWidth - 1, half, kButtonWidth, h - half - 1);
}

QSize SpinEdit::sizeHint() const {
    QSize s = QLineEdit::sizeHint();
    s.setWidth(std::max(s.width(), 60));
    return s;
}

}  // namespace varnel
