#pragma once
// CreditsScroller: lines of text moving slowly upwards over a coloured background,
// like the closing credits of a film.
//
// Every frame is composed in an off-screen picture and copied to the screen in
// one step; the widget is opaque. A timer moves the text up one pixel per tick.
// When the whole text has left the top edge the widget either starts again from
// the bottom (when it loops) or stops and shows endText in the middle.
//
// Line markup: "[...]" directives act on the whole line they stand in:
//   [size=N]  font size in points      [font=Face]  font face (taken exactly)
//   [color=N] colour value (red in the low byte, then green, then blue)
//   [center]  centre the line          [b] [i] [u]  bold, italic, underline
// Comparison is case-sensitive; other directives are ignored. Brackets are never
// shown, directives do not nest, and a line ending inside an unclosed "[" makes
// the next line start inside the directive. Numbers are read like the
// platform's integer conversion (blanks, sign, decimal, "$" or "0x" hex); a
// size= or color= whose value is not such an integer is ignored (the line keeps
// its size or colour and is still drawn).
//
// The timer runs only while the widget is shown; it stops for good once the
// end text has been shown.

#include <QImage>
#include <QStringList>
#include <QStringView>
#include <QTimer>
#include <QWidget>

#include <optional>

#include "about/text_font.h"

namespace varnel {

class CreditsScroller : public QWidget {
    Q_OBJECT
public:
    explicit CreditsScroller(QWidget* parent = nullptr);
    ~CreditsScroller() override;

    const QStringList& scrollText() const { return scrollText_; }
    void setScrollText(const QStringList& lines) { scrollText_ = lines; }
    Color backColor() const { return backColor_; }
    void setBackColor(Color c) { backColor_ = c; }
    const TextFont& defaultFont() const { return defaultFont_; }
    void setDefaultFont(const TextFont& f) { defaultFont_ = f; }
    bool loops() const { return loop_; }
    void setLoops(bool on) { loop_ = on; }
    const QString& endText() const { return completeText_; }
    void setEndText(const QString& t) { completeText_ = t; }
    int timerInterval() const { return timerInterval_; }
    void setTimerInterval(int ms);
    bool shadow() const { return shadow_; }
    void setShadow(bool on) { shadow_ = on; }
    Color shadowColor() const { return shadowColor_; }
    void setShadowColor(Color c) { shadowColor_ = c; }
    int shadowOffset() const { return shadowOffset_; }
    void setShadowOffset(int px) { shadowOffset_ = px; }

    // One step: the text moves up one pixel and a frame is drawn at once.
    void step();
    // Draws one frame into the off-screen picture and puts it on the screen.
    void drawFrame();
    // The bounds changed: restart from the bottom with a picture of the new size.
    void restart();

    // The vertical position of the top of the first line.
    int scrollPos() const { return scrollPos_; }
    // The last composed frame.
    const QImage& frame() const { return frame_; }
    // False once the end text has been shown (nothing turns it on again).
    bool timerEnabled() const { return timerEnabled_; }
    // Whether the timer is actually counting (enabled and shown).
    bool timerRunning() const { return timer_.isActive(); }

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void moveEvent(QMoveEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void composeFrame();
    void applyDirective(const QString& directive, QFont& font, QColor& color, bool& centre) const;
    void drawLine(class QPainter* p, const QString& text, const QFont& font, const QColor& color, int y, bool& centre);
    void updateTimer(bool shown);

    QStringList scrollText_;
    Color backColor_ = colors::black;
    TextFont defaultFont_;
    bool loop_ = false;
    QString completeText_ = QStringLiteral("The End");
    int timerInterval_ = 40;
    bool shadow_ = true;
    Color shadowColor_ = colors::gray;
    int shadowOffset_ = 2;

    QTimer timer_;
    bool timerEnabled_ = true;
    int scrollPos_ = 0;
    QImage frame_;
    bool blitOnly_ = false;
};

}  // namespace varnel
