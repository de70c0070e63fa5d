/*
 * Reads a picture file into a small image plus its full pixel size, and adds a pane showing both
 * to the file dialog. Each change of the dialog's current entry passes a path to the pane, which
 * calls loadPicturePreview and replaces its picture and size text. A path that gives no preview
 * comes back as a null image and an invalid size, which blank the pane.
 */
#include "app/picture_dialog.h"

#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QLabel>
#include <QPixmap>
#include <QVBoxLayout>

#include <algorithm>
#include <exception>
#include <utility>

#include "graphics/bmp_io.h"
#include "graphics/jpeg_convert.h"

namespace varnel {

PicturePreview loadPicturePreview(const QString& path, QSize box) {
    PicturePreview out;
    const QFileInfo info(path);
    // The dialog also reports folders as the current entry; they stop here and blank the pane.
    if (!info.isFile() || box.isEmpty()) return out;
    try {
        // A bitmap file starts with "BM"; anything else is tried as a JPEG picture.
        QFile f(path);
        if (!f.open(QIODevice::ReadOnly)) return out;
        // A file shorter than two bytes gives a shorter array, which differs from "BM" and so
        // takes the JPEG branch.
        const QByteArray head = f.read(2);
        f.close();
        if (head == "BM") {
            // Only what the pane shows is decoded, whatever the picture's size.
            bmp::Preview p = bmp::readPreview(path, box);
            if (p.image.isNull()) return out;
            out.size = p.size;
            out.image = std::move(p.image);
        } else {
            out.size = jpegSize(path);
            if (!out.size.isValid()) return out;
            out.image = loadJpegPreview(path, box);
            // The size was read before decoding, so it is reset here to keep a null image paired
            // with an invalid size.
            if (out.image.isNull()) out.size = QSize();
        }
    } catch (const std::exception&) {
        // No preview for a file the program cannot read; choosing it reports why.
        return PicturePreview{};
    }
    return out;
}

namespace {

// The pane beside the file list.
class PreviewPane : public QWidget {
public:
    explicit PreviewPane(QWidget* parent) : QWidget(parent) {
        auto* box = new QVBoxLayout(this);
        box->setContentsMargins(6, 0, 0, 0);
        picture_ = new QLabel(this);
        picture_->setFixedSize(kBox + QSize(4, 4));
        picture_->setAlignment(Qt::AlignCenter);
        picture_->setFrameShape(QFrame::StyledPanel);
        picture_->setFrameShadow(QFrame::Sunken);
        size_ = new QLabel(this);
        size_->setAlignment(Qt::AlignCenter);
        box->addWidget(picture_);
        box->addWidget(size_);
        box->addStretch(1);
    }
    void showFile(const QString& path) {
        const PicturePreview p = loadPicturePreview(path, kBox);
        picture_->setPixmap(p.image.isNull() ? QPixmap() : QPixmap::fromImage(p.image));
        size_->setText(p.size.isValid() ? QStringLiteral("%1 x %2").arg(p.size.width()).arg(p.size.height())
                                        : QString());
    }

private:
    static constexpr QSize kBox{160, 160};
    QLabel* picture_;
    QLabel* size_;
};

}  // namespace

QtFileDialog::ShowFile QtPictureDialog::addSidePane(QFileDialog& dialog) {
    auto* grid = qobject_cast<QGridLayout*>(dialog.layout());
    if (!grid) return {};
    auto* pane = new PreviewPane(&dialog);
    // Columns count from 0, so columnCount() names a new one: in a grid of 3 columns the pane goes
    // into column 3, spanning all existing rows.
    grid->addWidget(pane, 0, grid->columnCount(), grid->rowCount(), 1);
    QObject::connect(&dialog, &QFileDialog::currentChanged, pane, [pane](const QString& p) { pane->showFile(p); });
    // Room for the file list's columns beside the pane.
    dialog.resize(std::max(dialog.width(), 760), std::max(dialog.height(), 420));
    // The dialog owns the pane and the function holds a bare pointer to it, so it must not be
    // called once the dialog is destroyed.
    return [pane](const QString& path) { pane->showFile(path); };
}

std::unique_ptr<IFileDialog> newPictureDialog(FileDialogKind kind) { return std::make_unique<QtPictureDialog>(kind); }

}  // namespace varnel
