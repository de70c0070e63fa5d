#pragma once
// The picture open and save dialogs: a file dialog with a preview pane that
// shows the selected picture scaled to fit and its size in pixels.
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

}  // namespace varnel
