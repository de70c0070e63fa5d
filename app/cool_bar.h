#pragma once
// The cool bar: bands stacked in rows, each holding one tool bar, with a
// background picture painted behind all bands. The picture is anchored at the
// bar's top-left corner and drawn at its own size, clipped to the bar; without
// a picture the bands show the plain face colour. Tool bars placed on the bands
// should not fill their background, so that the picture shows through.
#include <QImage>
#include <QList>
#include <QPointer>
#include <QWidget>

namespace varnel {

class CoolBar : public QWidget {
    Q_OBJECT
public:
    explicit CoolBar(QWidget* parent = nullptr);

    // Each band holds one child of the bar, placed after the band's grip and
    // given at least `minHeight` pixels; bands are stacked in the given order.
    void addBand(QWidget* child, int minHeight);
    int bandCount() const { return static_cast<int>(bands_.size()); }
    QRect bandRect(int index) const;

    // The background picture (null: none).
    QImage picture() const { return picture_; }
    bool hasPicture() const { return !picture_.isNull(); }
    void setPicture(const QImage& picture);
    void clearPicture() { setPicture(QImage()); }

    static constexpr int kGripWidth = 9;   // band grip left of the child
    static constexpr int kBandBorder = 2;  // etched line below each band

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void layoutBands();
    struct Band {
        QPointer<QWidget> child;
        int minHeight = 0;
        QRect rect;
    };
    QList<Band> bands_;
    QImage picture_;
};

}  // namespace varnel
