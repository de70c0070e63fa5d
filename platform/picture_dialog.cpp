/*
 * Asks for a picture's path with Qt's own file dialog, set up from the filter, folder, extension
 * and name that the base class keeps. A cancelled dialog returns false and leaves the kept name as
 * it was; an accepted one stores the absolute path.
 */
#include "platform/picture_dialog.h"

#include <QFileDialog>
#include <QFileInfo>
#include <QStringList>

namespace varnel {

QString QtPictureDialog::qtFilter(const QString& filter) {
    QStringList parts = filter.split(QLatin1Char('|'));
    QStringList out;
    // Steps over label and pattern pairs; an empty filter splits into one part, so the loop does
    // not run and the result is empty.
    for (int i = 0; i + 1 < parts.size(); i += 2) {
        QStringList patterns;
        for (const QString& p : parts[i + 1].split(QLatin1Char(';'), Qt::SkipEmptyParts)) patterns << p.trimmed();
        out << QStringLiteral("%1 (%2)").arg(parts[i].trimmed(), patterns.join(QLatin1Char(' ')));
    }
    return out.join(QStringLiteral(";;"));
}

bool QtPictureDialog::execute(QWidget* parent) {
    QFileDialog dlg(parent);
    dlg.setOption(QFileDialog::DontUseNativeDialog);
    dlg.setNameFilter(qtFilter(filter()));
    if (kind_ == FileDialogKind::SavePicture) {
        // DontConfirmOverwrite is not set here, so Qt asks before an existing file is chosen for
        // saving.
        dlg.setAcceptMode(QFileDialog::AcceptSave);
        dlg.setFileMode(QFileDialog::AnyFile);
        QString ext = defaultExt();
        ext.remove(QStringLiteral("*.")).remove(QLatin1Char('.'));
        dlg.setDefaultSuffix(ext);
    } else {
        dlg.setAcceptMode(QFileDialog::AcceptOpen);
        // AnyFile also accepts a typed name that does not exist, so the caller must be ready for a
        // missing file.
        dlg.setFileMode(QFileDialog::AnyFile);
    }
    if (!initialDir().isEmpty()) dlg.setDirectory(initialDir());
    if (!fileName().isEmpty()) dlg.selectFile(QFileInfo(fileName()).fileName());
    if (dlg.exec() != QDialog::Accepted || dlg.selectedFiles().isEmpty()) return false;
    setFileName(QFileInfo(dlg.selectedFiles().first()).absoluteFilePath());
    return true;
}

}  // namespace varnel
