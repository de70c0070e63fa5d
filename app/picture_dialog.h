#pragma once
// The picture open and save dialogs: the file dialog with a preview pane beside
// the file list that shows the selected picture scaled to fit and its size in
// pixels. The program installs them as its file dialogs when it starts
// (newPictureDialog), so the main window's shared open dialog and the
// composer's save dialog are both picture dialogs.
#include <QImage>
#include <QSize>
#include <QString>

#include <memory>

#include "platform/file_dialog.h"

namespace varnel {

class QtPictureDialog : public QtFileDialog {
public:
    using QtFileDialog::QtFileDialog;

protected:
    ShowFile addSidePane(QFileDialog& dialog) override;
};

// The file dialog factory of the program's services.
std::unique_ptr<IFileDialog> newPictureDialog(FileDialogKind kind);

// What the preview pane shows for a file: the picture scaled down to fit `box`
// (aspect ratio kept, never enlarged) and the picture's full size. A null image
// and an invalid size when the file is no picture the program can read.
struct PicturePreview {
    QImage image;
    QSize size;
};
PicturePreview loadPicturePreview(const QString& path, QSize box);

}  // namespace varnel
