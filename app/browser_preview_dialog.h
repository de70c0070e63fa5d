#pragma once
// "Preview in browsers...": the toolbars of Firefox and of the Chromium
// family as each will show the current picture (browsers/toolbar_preview.h
// draws them), one above the other, each 1:1 under its browser's name.

#include <QDialog>
#include <QImage>

class QLabel;

namespace varnel {

class BrowserPreviewDialog : public QDialog {
    Q_OBJECT
public:
    BrowserPreviewDialog(const QImage& firefox, const QImage& chromium, QWidget* parent = nullptr);

    QLabel* firefoxView() const { return firefox_; }
    QLabel* chromiumView() const { return chromium_; }

    static inline const QString kTitle =
        QStringLiteral(QT_TRANSLATE_NOOP("varnel::BrowserPreviewDialog", "Preview in browsers"));

private:
    QLabel* firefox_;
    QLabel* chromium_;
};

}  // namespace varnel
