/*
 * Plays rolling credits by composing a whole new picture for each frame. The timer calls step(),
 * which moves scrollPos_ up a pixel, and composeFrame() then parses, measures and draws the lines
 * from that position. Composing also changes state: it is where the end of the text is noticed and
 * the scroll is rewound or the timer switched off. Showing and hiding start and stop the timer,
 * while a resize or move sends the text back below the bottom edge.
 */
#include "about/credits_scroller.h"

#include "platform/str_to_int.h"

#include <QFontMetrics>
#include <QPainter>

#include <algorithm>
#include <cstdint>

namespace varnel {

namespace {

// Font sizes beyond this are taken as this many points: a mistyped size must
// not make every frame render glyphs of many megapixels.
constexpr int kMaxFontSize = 1000;

// The paint device the text is measured on: the frame, or a stand-in of the
// same resolution while the frame is empty (a zero-sized widget).
const QPaintDevice* measureDevice(const QImage& frame) {
    static const QImage standIn(1, 1, QImage::Format_RGB32);
    return frame.isNull() ? static_cast<const QPaintDevice*>(&standIn) : &frame;
}

}  // namespace

CreditsScroller::CreditsScroller(QWidget* parent) : QWidget(parent) {
    // Every frame covers the whole widget.
    setAttribute(Qt::WA_OpaquePaintEvent);
    resize(200, 100);
    // Just below the bottom edge: 100 + 1 = 101, so the first tick puts the first line at 100,
    // still out of sight.
    scrollPos_ = height() + 1;
    timer_.setInterval(timerInterval_);
    connect(&timer_, &QTimer::timeout, this, &CreditsScroller::step);
    frame_ = QImage(width(), height(), QImage::Format_RGB32);
    frame_.fill(Qt::black);
    updateTimer(false);
}

CreditsScroller::~CreditsScroller() { timer_.stop(); }

void CreditsScroller::setTimerInterval(int ms) {
    if (ms == timerInterval_) return;
    timerInterval_ = ms;
    if (ms > 0) timer_.setInterval(ms);
    updateTimer(isVisible());
}

void CreditsScroller::updateTimer(bool shown) {
    // An interval of 0 or less gives a timer that never fires.
    const bool run = timerEnabled_ && timerInterval_ > 0 && shown;
    if (run && !timer_.isActive())
        timer_.start();
    else if (!run && timer_.isActive())
        timer_.stop();
}

void CreditsScroller::step() {
    --scrollPos_;
    drawFrame();
}

void CreditsScroller::drawFrame() {
    composeFrame();
    if (isVisible()) {
        // repaint() runs paintEvent() before it returns, so the flag covers just this paint and
        // the fresh frame is not composed a second time.
        blitOnly_ = true;
        repaint();
        blitOnly_ = false;
    }
}

void CreditsScroller::restart() {
    scrollPos_ = height() + 1;
    const QSize client = contentsRect().size().expandedTo(QSize(0, 0));
    if (frame_.size() != client) frame_ = QImage(client, QImage::Format_RGB32);
}

// Changes the line's own font and colour, which start from defaultFont_ again on the next line.
// Among several directives of one kind the last valid one wins.
void CreditsScroller::applyDirective(const QString& d, QFont& font, QColor& color, bool& centre) const {
    if (d.startsWith(QLatin1String("size="))) {
        if (const auto v = parseInteger(QStringView(d).mid(5)); v && *v > 0)
            font.setPointSize(std::min(*v, kMaxFontSize));
    }
    if (d.startsWith(QLatin1String("font="))) font.setFamilies(faceFamilies(d.mid(5)));
    if (d == QLatin1String("center")) centre = true;
    if (d == QLatin1String("b")) font.setBold(true);
    if (d == QLatin1String("i")) font.setItalic(true);
    if (d == QLatin1String("u")) font.setUnderline(true);
    if (d.startsWith(QLatin1String("color="))) {
        if (const auto v = parseInteger(QStringView(d).mid(6))) color = toQColor(static_cast<Color>(*v));
    }
}

void CreditsScroller::drawLine(QPainter* p, const QString& text, const QFont& font, const QColor& color, int y,
                               bool& centre) {
    const QFontMetrics fm(font, measureDevice(frame_));
    int x = 1;
    // Text 120 wide in a widget of 200 starts at 40; text wider than the widget gets a negative x
    // and loses both ends.
    if (centre) x = (width() - fm.horizontalAdvance(text)) / 2;
    if (p) {
        p->setFont(font);
        // drawText() takes the baseline, not the top. The shadow goes first so that the text
        // covers it.
        const int baseline = y + fm.ascent();
        if (shadow_) {
            p->setPen(toQColor(shadowColor_));
            p->drawText(x + shadowOffset_, baseline + shadowOffset_, text);
        }
        p->setPen(color);
        p->drawText(x, baseline, text);
    }
    centre = false;
}

void CreditsScroller::composeFrame() {
    // A frame of the wrong size restarts the scroll (normally the bounds
    // notification has already done this).
    if (frame_.width() != width()) restart();
    if (frame_.height() != height()) restart();
    QPainter painter;
    if (!frame_.isNull() && painter.begin(&frame_)) {
        painter.setRenderHint(QPainter::TextAntialiasing, true);
        painter.fillRect(frame_.rect(), toQColor(backColor_));
    }
    QPainter* p = painter.isActive() ? &painter : nullptr;

    // Kept across lines, so an unclosed bracket carries over, but the directive text is not: "[b"
    // followed by "i]Name" makes the second line italic, not bold.
    bool inDirective = false;
    int y = 0;
    bool centre = false;
    for (qsizetype i = 0; i < scrollText_.size(); ++i) {
        QFont font = defaultFont_.toQFont();
        QColor color = toQColor(defaultFont_.color);
        QString display;
        QString directive;
        // The line is read to its end before it is drawn, so a directive at the end still acts on
        // all of it. An inner "[" is dropped: "[b[i]" collects "bi", which matches nothing.
        for (const QChar c : scrollText_[i]) {
            const bool open = c == QLatin1Char('[');
            const bool close = c == QLatin1Char(']');
            if (inDirective && close) {
                inDirective = false;
                applyDirective(directive, font, color, centre);
                directive.clear();
            }
            if (inDirective && !open && !close) directive += c;
            if (!inDirective && open) inDirective = true;
            if (!inDirective && !open && !close) display += c;
        }
        drawLine(p, display, font, color, scrollPos_ + y, centre);
        // The height of a line does not depend on its characters: an empty line
        // is as high as "W" in its font.
        const int lineHeight = QFontMetrics(font, measureDevice(frame_)).height();
        y += lineHeight;
        // y already includes the last line's height, so that height counts twice: with three lines
        // of 15 the sum is 15 + 45, and the end comes at scrollPos_ -61.
        if (i == scrollText_.size() - 1 && lineHeight + scrollPos_ + y < 0) {
            if (loop_) {
                scrollPos_ = height() + 1;
            } else {
                // scrollPos_ stays as it is, so a later paint at the same size meets this
                // condition again and redraws the end text.
                timerEnabled_ = false;
                updateTimer(false);
                TextFont endFont = defaultFont_;
                endFont.size = 20;
                endFont.bold = true;
                endFont.italic = false;
                endFont.underline = false;
                const QFont f = endFont.toQFont();
                const QFontMetrics fm(f, measureDevice(frame_));
                const int x = (width() - fm.horizontalAdvance(completeText_)) / 2;
                const int top = (height() - fm.height()) / 2;
                if (p) {
                    p->setFont(f);
                    p->setPen(toQColor(defaultFont_.color));
                    p->drawText(x, top + fm.ascent(), completeText_);
                }
            }
        }
    }
}

void CreditsScroller::paintEvent(QPaintEvent*) {
    if (!blitOnly_) composeFrame();
    QPainter p(this);
    p.drawImage(0, 0, frame_);
}

void CreditsScroller::resizeEvent(QResizeEvent*) { restart(); }

void CreditsScroller::moveEvent(QMoveEvent*) { restart(); }

void CreditsScroller::showEvent(QShowEvent*) { updateTimer(true); }

void CreditsScroller::hideEvent(QHideEvent*) { updateTimer(false); }

}  // namespace varnel
