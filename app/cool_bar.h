#pragma once
// The cool bar: bands in rows, each band holding one tool bar after its grip,
// with a background picture painted behind all bands. The picture is anchored
// at the bar's top-left corner and drawn at its own size, clipped to the bar,
// wherever the bands are; without a picture the bands show the plain face
// colour. Tool bars placed on the bands should not fill their background, so
// that the picture shows through.
//
// The user moves and sizes bands by their grips: dragging a grip up or down
// onto another row moves the band into that row at the pointer (splitting the
// width of the band it lands on), and above the first or below the last row
// gives it a row of its own; dragging a grip sideways moves the band's left
// edge, sizing it and the band before it in the row. A band alone in its row,
// or first in it, starts at the bar's left edge; the last band of a row
// reaches to the bar's right edge.
//
// A widget that lies over a band without belonging to it (a sibling of the bar
// in the same window, above it) can be attached to the band, and then moves
// with it.
#include <QImage>
#include <QList>
#include <QPointer>
#include <QWidget>

#include <vector>

namespace varnel {

class CoolBar : public QWidget {
    Q_OBJECT
public:
    explicit CoolBar(QWidget* parent = nullptr);

    // Each band holds one child of the bar, placed after the band's grip and
    // given at least `minHeight` pixels; a new band starts a row of its own
    // below the others.
    void addBand(QWidget* child, int minHeight);
    int bandCount() const { return static_cast<int>(bands_.size()); }
    // Bands keep the index they were added with, wherever they are moved.
    QRect bandRect(int index) const;
    int rowCount() const { return static_cast<int>(rows_.size()); }
    // The row of a band, counted from the top (-1 for no such band).
    int bandRow(int index) const;

    // Keeps `w` over band `index` wherever the band goes. `w` is a widget of
    // the bar's window that lies over the band (not a child of the bar); its
    // place relative to the band's top-left corner and its gap to the band's
    // right edge stay as they are now. In a narrower band it narrows to keep
    // that gap (it never grows past its present width), and it is hidden while
    // the band leaves it no room.
    void attachToBand(QWidget* w, int index);

    // The background picture (null: none).
    QImage picture() const { return picture_; }
    bool hasPicture() const { return !picture_.isNull(); }
    void setPicture(const QImage& picture);
    void clearPicture() { setPicture(QImage()); }

    static constexpr int kGripWidth = 9;      // band grip left of the child
    static constexpr int kBandBorder = 2;     // etched line below each row
    static constexpr int kMinBandWidth = 24;  // a band narrower than this shows only its grip and a little

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void moveEvent(QMoveEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    struct Band {
        QPointer<QWidget> child;
        int minHeight = 0;
        int childWidth = 0;  // the child's own width, kept when its band is narrower
        int width = 0;       // asked-for width; the last band of a row takes the rest
        QRect rect;
    };
    void layoutBands();
    int gripAt(QPoint pos) const;  // the band whose grip is at pos, or -1
    void dragTo(QPoint pos);
    void moveToRow(int band, int row, bool newRow, int x);
    std::pair<int, int> place(int band) const;  // row and position in it

    struct Attached {
        QPointer<QWidget> widget;
        int band = -1;
        QPoint offset;        // from the band's top-left corner
        int rightGap = 0;     // from the widget's right edge to the band's
        int width = 0;        // the widest it gets
        bool hidden = false;  // hidden by the bar for want of room
    };
    void placeAttached();

    QList<Band> bands_;
    std::vector<Attached> attached_;
    std::vector<std::vector<int>> rows_;  // band indices, left to right, top row first
    QImage picture_;
    int dragBand_ = -1;
    int dragOffset_ = 0;  // from the band's left edge to the pointer
};

}  // namespace varnel
