#pragma once
// A number box: a line edit with two small spin buttons.
//
// Its value is the integer typed in it, read without clamping; text that is no
// integer reads as the minimum. The limits apply only when the program sets the
// value, when the spin buttons (or the Up and Down keys) step it, and when the
// focus moves from the box to another control (not when another window or a
// popup menu takes it for a while); a box whose minimum equals its maximum has
// no limits.
// changed() is emitted on every change of the text, typed or set; setting the
// text the box already shows is no change.

#include <QLineEdit>
#include <QString>

#include <optional>

class QToolButton;

namespace varnel {

class SpinEdit : public QLineEdit {
    Q_OBJECT
    Q_PROPERTY(int minValue READ minValue WRITE setMinValue)
    Q_PROPERTY(int maxValue READ maxValue WRITE setMaxValue)
    Q_PROPERTY(int increment READ increment WRITE setIncrement)
    Q_PROPERTY(int value READ value WRITE setValue)

public:
    explicit SpinEdit(QWidget* parent = nullptr);

    // A whole 32-bit signed number: leading blanks, an optional sign and digits,
    // nothing after them. Anything else (empty text, a lone sign, a number out of
    // range) gives nothing.
    static std::optional<int> parseInteger(const QString& text);

    int minValue() const { return min_; }
    int maxValue() const { return max_; }
    void setMinValue(int v) { min_ = v; }
    void setMaxValue(int v) { max_ = v; }
    void setRange(int min, int max) {
        min_ = min;
        max_ = max;
    }
    bool hasLimits() const { return min_ != max_; }
    int increment() const { return increment_; }
    void setIncrement(int v) { increment_ = v; }

    // The typed integer, unclamped; the minimum when the text is no integer.
    int value() const;
    // Shows `v` limited to the box's range.
    void setValue(int v);
    // `v` limited to the box's range (unchanged when the box has no limits).
    int limited(long long v) const;
    // What the spin buttons do: value() + steps * increment(), limited.
    void stepBy(int steps);

    QToolButton* upButton() const { return up_; }
    QToolButton* downButton() const { return down_; }

    QSize sizeHint() const override;

signals:
    void changed();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void onTextChanged(const QString& text);
    void placeButtons();

    int min_ = 0;
    int max_ = 0;
    int increment_ = 1;
    QString shown_;
    QToolButton* up_ = nullptr;
    QToolButton* down_ = nullptr;
};

}  // namespace varnel
