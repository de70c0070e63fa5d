#pragma once
// The picture open and save dialogs: a file dialog with a preview pane beside
// the file list that shows the selected picture scaled to fit and its size in
// pixels.
#include <QImage>
#include <QSize>
#include <QString>

#include "platform/services.h"

namespace varnel {

class QtPictureDialog : public IFileDialog {
public:
    explicit QtPictureDialog(FileDialogKind kind) : kind_(kind) {}
    bool execute(QWidget* parent) override;
    // "Windows Bitmaps and Jpegs |*.bmp;*.jpg;*.jpeg" -> Qt's "Windows Bitmaps and Jpegs (*.bmp *.jpg *.jpeg)".
    static QString qtFilter(const QString& filter);

private:
    FileDialogKind kind_;
};

// What the preview pane shows for a file: the picture scaled down to fit `box`
// (aspect ratio kept, never enlarged) and the picture's full size. A null image
// and an invalid size when the file is no picture the program can read.
struct PicturePreview {
    QImage image;
    QSize size;
};
PicturePreview loadPicturePreview(const QString& path, QSize box);

}  // namespace varnel
