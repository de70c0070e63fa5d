/*
 * Shows two ready-made toolbar pictures in one scrolling column, Firefox's above the Chromium
 * family's, with a Close button below. The constructor does the whole job: it turns the images
 * into labels, stacks them and then derives the window's size from what the column asks for.
 */
#include "app/browser_preview_dialog.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QPixmap>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace varnel {

namespace {

QLabel* pictureLabel(const QImage& image, const QString& name, QWidget* parent) {
    auto* label = new QLabel(parent);
    label->setObjectName(name);
    label->setPixmap(QPixmap::fromImage(image));
    label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    return label;
}

}  // namespace

BrowserPreviewDialog::BrowserPreviewDialog(const QImage& firefox, const QImage& chromium, QWidget* parent)
    : QDialog(parent) {
    setObjectName(QStringLiteral("browserPreviewDialog"));
    setWindowTitle(tr(qUtf8Printable(kTitle)));
    auto* content = new QWidget;
    auto* column = new QVBoxLayout(content);
    column->addWidget(new QLabel(QStringLiteral("Firefox"), content));
    firefox_ = pictureLabel(firefox, QStringLiteral("firefoxPreview"), content);
    column->addWidget(firefox_);
    column->addSpacing(12);
    column->addWidget(new QLabel(QStringLiteral("Chromium, Google Chrome, Microsoft Edge, Brave, Vivaldi"), content));
    chromium_ = pictureLabel(chromium, QStringLiteral("chromiumPreview"), content);
    column->addWidget(chromium_);
    column->addStretch();
    // The previews are 1:1: a small screen scrolls them rather than scale them.
    auto* scroll = new QScrollArea(this);
    scroll->setWidget(content);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close, this);
    // Close has the reject role, so the button box reports it through rejected() and not
    // accepted().
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(scroll);
    layout->addWidget(buttons);
    // The extra 40 by 60 leaves room around the column, and each side is capped on its own: a hint
    // of 1500 x 300 becomes 1540 x 360 and opens at 1400 x 360.
    const QSize wanted = content->sizeHint() + QSize(40, 60);
    resize(wanted.boundedTo(QSize(1400, 900)));
}

}  // namespace varnel
