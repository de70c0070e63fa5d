#pragma once
// The file open and save dialogs on the toolkit's own file dialog, which looks
// the same on every system. A dialog for one kind of file can add a pane beside
// the file list (the program's picture dialogs show a preview there).

#include <QString>

#include <functional>

#include "platform/services.h"

class QFileDialog;

namespace varnel {

class QtFileDialog : public IFileDialog {
public:
    explicit QtFileDialog(FileDialogKind kind) : kind_(kind) {}
    bool execute(QWidget* parent) override;
    // "Windows Bitmaps and Jpegs |*.bmp;*.jpg;*.jpeg" -> Qt's "Windows Bitmaps and Jpegs (*.bmp *.jpg *.jpeg)".
    static QString qtFilter(const QString& filter);

protected:
    // Shows a file in the side pane.
    using ShowFile = std::function<void(const QString& path)>;
    // Adds the side pane to the dialog before it opens, and returns what shows a
    // file in it: the dialog calls that for the kept file once it has selected
    // it; the pane follows the user's selection on its own. The plain dialog has
    // no side pane.
    virtual ShowFile addSidePane(QFileDialog& dialog);

private:
    FileDialogKind kind_;
};

}  // namespace varnel
