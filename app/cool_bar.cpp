/*
 * Lays out tool bars as bands in rows, lets the user drag them by their grips, and paints the bar
 * with a picture behind them. bands_ holds the bands and rows_ their indices in display order.
 * Dragging changes only rows_ and the wanted widths, after which layoutBands() works out each
 * rectangle, moves the children and calls placeAttached(). That last step moves widgets which lie
 * over a band but have another parent. Painting and grip hit tests read the rectangles of the
 * latest layout.
 */
#include "app/cool_bar.h"

#include <QMouseEvent>
#include <QMoveEvent>
#include <QPainter>
#include <QPaintEvent>

#include <algorithm>

namespace varnel {

CoolBar::CoolBar(QWidget* parent) : QWidget(parent) {
    // The bar paints every pixel itself.
    setAttribute(Qt::WA_OpaquePaintEvent);
    // For the move cursor over the grips.
    setMouseTracking(true);
}

void CoolBar::addBand(QWidget* child, int minHeight) {
    if (!child) return;
    if (child->parentWidget() != this) child->setParent(this);
    // The child's present width is kept because layoutBands() may shrink the child later. Bands
    // are only ever appended, so an index held in rows_, attached_ or dragBand_ stays valid.
    bands_.append({child, minHeight, child->width(), width(), {}});
    // A new band starts in a row of its own, below the others.
    rows_.push_back({static_cast<int>(bands_.size()) - 1});
    layoutBands();
}

QRect CoolBar::bandRect(int index) const { return index >= 0 && index < bands_.size() ? bands_[index].rect : QRect(); }

std::pair<int, int> CoolBar::place(int band) const {
    for (std::size_t r = 0; r < rows_.size(); ++r)
        for (std::size_t i = 0; i < rows_[r].size(); ++i)
            if (rows_[r][i] == band) return {static_cast<int>(r), static_cast<int>(i)};
    return {-1, -1};
}

int CoolBar::bandRow(int index) const { return place(index).first; }

// Computes positions from the wanted widths without changing those, so bands squeezed by a narrow
// window get their widths back when it grows.
void CoolBar::layoutBands() {
    int top = 0;
    for (const std::vector<int>& row : rows_) {
        int h = 0;
        // A row is as tall as its tallest child or largest minimum height; a band without a child
        // counts with its minimum only.
        for (int b : row) h = std::max({h, bands_[b].minHeight, bands_[b].child ? bands_[b].child->height() : 0});
        int x = 0;
        for (std::size_t i = 0; i < row.size(); ++i) {
            Band& band = bands_[row[i]];
            const int after = static_cast<int>(row.size() - i - 1);  // bands still to place in this row
            int w = width() - x;
            // The last band takes what is left; one before it gets its wanted width, but must
            // leave kMinBandWidth for each band after it. In a bar 600 wide, wanted widths of 200
            // and 300 give 200 and 400, if the minimum is no more than 200. The outer max wins
            // when there is too little room, so a row can then run past the bar's edge.
            if (after > 0) w = std::max(kMinBandWidth, std::min(band.width, width() - x - after * kMinBandWidth));
            band.rect = QRect(x, top, w, h + kBandBorder);
            if (band.child) {
                // A band narrower than its tool bar cuts the bar off at its right edge.
                const int shown = std::max(0, std::min(band.childWidth, w - kGripWidth));
                band.child->setGeometry(x + kGripWidth, top, shown, band.child->height());
            }
            x += w;
        }
        top += h + kBandBorder;
    }
    // Needs the rectangles just computed.
    placeAttached();
    update();
}

void CoolBar::resizeEvent(QResizeEvent*) { layoutBands(); }

// Children move along with the bar, but attached widgets have other parents and must be placed
// again.
void CoolBar::moveEvent(QMoveEvent*) { placeAttached(); }

// ---- widgets over bands ---------------------------------------------------------------

namespace {

// From the bar's coordinates to those of a widget's parent in the same window.
QPoint toParentOf(const QWidget* bar, const QWidget* w, QPoint p) {
    const QWidget* window = bar->window();
    // The route goes through the window because it is an ancestor of both widgets, which mapTo()
    // and mapFrom() require. attachToBand() therefore refuses a widget without a parent or in
    // another window.
    return w->parentWidget()->mapFrom(window, bar->mapTo(window, p));
}

}  // namespace

void CoolBar::attachToBand(QWidget* w, int index) {
    if (!w || !w->parentWidget() || w->window() != window() || index < 0 || index >= bands_.size()) return;
    const QRect band = bands_[index].rect;
    const QPoint topLeft = toParentOf(this, w, band.topLeft());
    const QPoint topRight = toParentOf(this, w, band.topRight());
    const QRect at = w->geometry();
    // Attaching a widget again replaces its earlier record, so two bands never compete for it.
    std::erase_if(attached_, [w](const Attached& a) { return a.widget == w; });
    // Records the widget's place relative to the band as it is now, so both must be laid out
    // before this call. With the band spanning x 0 to 599 and the widget 20 to 589, the offset is
    // 20, the right gap 10 and the full width 570.
    attached_.push_back({w, index, at.topLeft() - topLeft, topRight.x() - at.right(), at.width(), false});
}

void CoolBar::placeAttached() {
    for (Attached& a : attached_) {
        if (!a.widget) continue;
        const QRect band = bands_[a.band].rect;
        const QPoint topLeft = toParentOf(this, a.widget, band.topLeft()) + a.offset;
        const int right = toParentOf(this, a.widget, band.topRight()).x() - a.rightGap;
        // Keeps the right gap but never exceeds the width at attaching. For that widget, a band
        // now ending at 499 gives a right edge of 489 and a width of 489 - 20 + 1 = 470.
        const int w = std::min(a.width, right - topLeft.x() + 1);
        if (w > 0) {
            a.widget->setGeometry(QRect(topLeft, QSize(w, a.widget->height())));
            if (a.hidden) a.widget->show();
            a.hidden = false;
        } else if (!a.widget->isHidden()) {
            // Only a widget hidden here is marked, so placeAttached() does not later show one that
            // was hidden elsewhere.
            a.widget->hide();
            a.hidden = true;
        }
    }
}

void CoolBar::setPicture(const QImage& picture) {
    picture_ = picture;
    update();
}

// ---- moving and sizing bands -------------------------------------------------------

int CoolBar::gripAt(QPoint pos) const {
    for (int i = 0; i < bands_.size(); ++i) {
        const QRect& r = bands_[i].rect;
        if (QRect(r.left(), r.top(), kGripWidth, r.height() - kBandBorder).contains(pos)) return i;
    }
    return -1;
}

void CoolBar::mousePressEvent(QMouseEvent* event) {
    const QPoint pos = event->position().toPoint();
    const int band = event->button() == Qt::LeftButton ? gripAt(pos) : -1;
    if (band < 0) return QWidget::mousePressEvent(event);
    dragBand_ = band;
    // The pointer's distance from the band's left edge, which dragTo() subtracts so that the band
    // does not jump to the pointer.
    dragOffset_ = pos.x() - bands_[band].rect.left();
    event->accept();
}

void CoolBar::mouseMoveEvent(QMouseEvent* event) {
    const QPoint pos = event->position().toPoint();
    // Move events carry no single button, so the held ones are asked for.
    if (dragBand_ >= 0 && (event->buttons() & Qt::LeftButton)) {
        dragTo(pos);
        event->accept();
        return;
    }
    if (gripAt(pos) >= 0)
        setCursor(Qt::SizeAllCursor);
    else
        unsetCursor();
    QWidget::mouseMoveEvent(event);
}

void CoolBar::mouseReleaseEvent(QMouseEvent* event) {
    if (dragBand_ >= 0 && event->button() == Qt::LeftButton) {
        dragBand_ = -1;
        event->accept();
        return;
    }
    QWidget::mouseReleaseEvent(event);
}

// Above the rows or below them the band gets a new row; over another row it joins that one; within
// its own row it is resized.
void CoolBar::dragTo(QPoint pos) {
    const auto [row, index] = place(dragBand_);
    if (row < 0) return;
    const bool alone = rows_[row].size() == 1;
    const int last = rowCount() - 1;
    // QRect::bottom() is the last line inside, so one more is the first line below all rows.
    // front() is valid because moveToRow() drops rows left empty.
    const int bottom = bands_[rows_[last].front()].rect.bottom() + 1;
    if (pos.y() < 0) {
        // A band alone in the first row is already where a new top row would put it; the same
        // holds below for the last row.
        if (!(alone && row == 0)) moveToRow(dragBand_, 0, true, pos.x());
    } else if (pos.y() >= bottom) {
        if (!(alone && row == last)) moveToRow(dragBand_, rowCount(), true, pos.x());
    } else {
        int target = 0;
        while (target < last && pos.y() > bands_[rows_[target].front()].rect.bottom()) ++target;
        if (target != row) {
            moveToRow(dragBand_, target, false, pos.x());
        } else if (index > 0) {
            // Sideways: the band's left edge follows the pointer, sizing the band before it.
            Band& band = bands_[dragBand_];
            Band& before = bands_[rows_[row][index - 1]];
            const int right = band.rect.right() + 1;
            // The edge stops where either band would fall below the minimum width. The inner max
            // keeps the upper limit from dropping under the lower one, which std::clamp requires.
            // With the band before at 0, this band ending at 600, the pointer at 250 and an offset
            // of 5, the widths become 245 and 355, the minimum permitting.
            const int left = std::clamp(pos.x() - dragOffset_, before.rect.left() + kMinBandWidth,
                                        std::max(before.rect.left() + kMinBandWidth, right - kMinBandWidth));
            before.width = left - before.rect.left();
            band.width = right - left;
            layoutBands();
            return;
        }
    }
    // The band moved to another row: the pointer keeps its place on the grip.
    dragOffset_ = std::clamp(pos.x() - bands_[dragBand_].rect.left(), 0, kGripWidth - 1);
}

void CoolBar::moveToRow(int band, int row, bool newRow, int x) {
    const auto [from, index] = place(band);
    // Takes the widths as shown for the wanted ones, since the last band's real width is whatever
    // was left over. The target row gets the same treatment below.
    for (int b : rows_[from]) bands_[b].width = bands_[b].rect.width();
    rows_[from].erase(rows_[from].begin() + index);
    if (rows_[from].empty()) {
        rows_.erase(rows_.begin() + from);
        // Erasing a row moves later ones up: with three rows, taking a lone band from row 0 to a
        // new row 3 must insert at 2.
        if (row > from) --row;
    }
    if (newRow) {
        bands_[band].width = width();
        rows_.insert(rows_.begin() + row, std::vector<int>{band});
    } else {
        // In at the pointer: the band takes half the width of the band it lands beside.
        std::vector<int>& target = rows_[row];
        for (int b : target) bands_[b].width = bands_[b].rect.width();
        std::size_t k = 0;
        while (k < target.size() && bands_[target[k]].rect.center().x() < x) ++k;
        // The band goes in after the bands whose centres lie left of x, and shares with the one
        // before it, or with the first band when it lands in front. A neighbour 301 wide gives up
        // 150 and keeps 151.
        Band& neighbour = bands_[target[k > 0 ? k - 1 : 0]];
        const int half = neighbour.width / 2;
        neighbour.width -= half;
        bands_[band].width = half;
        target.insert(target.begin() + static_cast<std::ptrdiff_t>(k), band);
    }
    layoutBands();
}

// ---- painting -----------------------------------------------------------------------

void CoolBar::paintEvent(QPaintEvent* event) {
    QPainter p(this);
    const QRect dirty = event->rect();
    const QColor face = palette().color(QPalette::Button);
    // The opaque paint attribute means Qt clears nothing, so the whole dirty area is filled before
    // the picture, which may be smaller or partly transparent.
    p.fillRect(dirty, face);
    // Anchored to the bar, not to the bands: moving a band does not move the picture.
    if (!picture_.isNull()) p.drawImage(QPoint(0, 0), picture_, picture_.rect());

    const QColor light = palette().color(QPalette::Light);
    const QColor dark = palette().color(QPalette::Dark);
    // Etched line along the top edge.
    p.setPen(dark);
    p.drawLine(0, 0, width() - 1, 0);
    p.setPen(light);
    p.drawLine(0, 1, width() - 1, 1);
    for (const Band& b : bands_) {
        const QRect r = b.rect;
        if (!r.intersects(dirty)) continue;
        // Grip: two raised ridges along the band's left edge.
        for (int x : {r.left() + 2, r.left() + 5}) {
            p.setPen(light);
            p.drawLine(x, r.top() + 3, x, r.bottom() - 3);
            p.setPen(dark);
            p.drawLine(x + 1, r.top() + 3, x + 1, r.bottom() - 3);
        }
        // Etched line between this band and the one before it in the row.
        if (r.left() > 0) {
            // A band at x 0 starts its row and needs no divider; for others the two lines fall in
            // the last two columns of the band before.
            p.setPen(dark);
            p.drawLine(r.left() - 2, r.top() + 2, r.left() - 2, r.bottom() - 2);
            p.setPen(light);
            p.drawLine(r.left() - 1, r.top() + 2, r.left() - 1, r.bottom() - 2);
        }
        // Etched line below the band.
        p.setPen(dark);
        // Both lines lie inside the rectangle: a band at top 0 and 32 high gets the dark one at y
        // 30 and the light one at 31.
        p.drawLine(r.left(), r.bottom() - 1, r.right(), r.bottom() - 1);
        p.setPen(light);
        p.drawLine(r.left(), r.bottom(), r.right(), r.bottom());
    }
}

}  // namespace varnel
