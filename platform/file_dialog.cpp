/*
 * Runs Qt's own file dialog to pick a file to open or a name to save a picture under. execute()
 * fills the dialog from the filter, folder, extension and name kept by the base class, runs it
 * modally and stores the chosen path only when the user accepts. A subclass can add a pane through
 * addSidePane(), which is called before the kept name is selected, so that the pane can show that
 * file at once.
 */
#include "platform/file_dialog.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QStringList>

namespace varnel {

QString QtFileDialog::qtFilter(const QString& filter) {
    QStringList parts = filter.split(QLatin1Char('|'));
    QStringList out;
    // Labels and pattern lists alternate, so they are taken in pairs, and a last label without
    // patterns is dropped: "Bitmaps |*.bmp;*.dib" gives "Bitmaps (*.bmp *.dib)".
    for (int i = 0; i + 1 < parts.size(); i += 2) {
        QStringList patterns;
        for (const QString& p : parts[i + 1].split(QLatin1Char(';'), Qt::SkipEmptyParts)) patterns << p.trimmed();
        out << QStringLiteral("%1 (%2)").arg(parts[i].trimmed(), patterns.join(QLatin1Char(' ')));
    }
    return out.join(QStringLiteral(";;"));
}

QtFileDialog::ShowFile QtFileDialog::addSidePane(QFileDialog&) { return {}; }

bool QtFileDialog::execute(QWidget* parent) {
    QFileDialog dlg(parent);
    dlg.setOption(QFileDialog::DontUseNativeDialog);
    dlg.setNameFilter(qtFilter(filter()));
    if (kind_ == FileDialogKind::SavePicture) {
        dlg.setAcceptMode(QFileDialog::AcceptSave);
        dlg.setFileMode(QFileDialog::AnyFile);
        // Saving replaces an existing file of that name without a question.
        dlg.setOption(QFileDialog::DontConfirmOverwrite);
        QString ext = defaultExt();
        // The suffix is wanted bare: "*.bmp" and ".bmp" both become "bmp".
        ext.remove(QStringLiteral("*.")).remove(QLatin1Char('.'));
        dlg.setDefaultSuffix(ext);
    } else {
        // The typed file need not exist.
        dlg.setAcceptMode(QFileDialog::AcceptOpen);
        dlg.setFileMode(QFileDialog::AnyFile);
    }
    const ShowFile showInPane = addSidePane(dlg);
    // The folder comes before the name: selectFile() gets a bare name, and the pane's path is
    // built from dlg.directory().
    if (!initialDir().isEmpty()) dlg.setDirectory(initialDir());
    if (!fileName().isEmpty()) {
        const QString name = QFileInfo(fileName()).fileName();
        dlg.selectFile(name);
        // The file shown again is in the pane at once, before the user touches the list.
        if (showInPane) showInPane(dlg.directory().filePath(name));
    }
    if (dlg.exec() != QDialog::Accepted || dlg.selectedFiles().isEmpty()) return false;
    setFileName(QDir::toNativeSeparators(QFileInfo(dlg.selectedFiles().first()).absoluteFilePath()));
    return true;
}

}  // namespace varnel
