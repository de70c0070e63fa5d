#include "app/cool_bar.h"

#include <QPainter>
#include <QPaintEvent>

#include <algorithm>

namespace varnel {

CoolBar::CoolBar(QWidget* parent) : QWidget(parent) {
    // The bar paints every pixel itself.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void CoolBar::addBand(QWidget* child, int minHeight) {
    if (!child) return;
    if (child->parentWidget() != this) child->setParent(this);
    bands_.append({child, minHeight, {}});
    layoutBands();
}

QRect CoolBar::bandRect(int index) const {
    return index >= 0 && index < bands_.size() ? bands_[index].rect : QRect();
}

void CoolBar::layoutBands() {
    int top = 0;
    for (Band& b : bands_) {
        const int h = std::max(b.minHeight, b.child ? b.child->height() : 0);
        b.rect = QRect(0, top, width(), h + kBandBorder);
        if (b.child) b.child->move(kGripWidth, top);
        top += h + kBandBorder;
    }
}

void CoolBar::resizeEvent(QResizeEvent*) { layoutBands(); }

void CoolBar::setPicture(const QImage& picture) {
    picture_ = picture;
    update();
}

void CoolBar::paintEvent(QPaintEvent* event) {
    QPainter p(this);
    const QRect dirty = event->rect();
    const QColor face = palette().color(QPalette::Button);
    p.fillRect(dirty, face);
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
        for (int x : {2, 5}) {
            p.setPen(light);
            p.drawLine(x, r.top() + 3, x, r.bottom() - 3);
            p.setPen(dark);
            p.drawLine(x + 1, r.top() + 3, x + 1, r.bottom() - 3);
        }
        // Etched line below the band.
        p.setPen(dark);
        p.drawLine(0, r.bottom() - 1, width() - 1, r.bottom() - 1);
        p.setPen(light);
        p.drawLine(0, r.bottom(), width() - 1, r.bottom());
    }
}

}  // namespace varnel
