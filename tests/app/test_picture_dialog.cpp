// The picture open dialog: filters in the toolkit's form and the preview pane's picture and size.
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QLabel>
#include <QImage>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include "app/picture_dialog.h"
#include "graphics/bitmap.h"
#include "tests/support/files.h"
#include "tests/support/hand_bmp.h"

using varnel::QtPictureDialog;

class TestPictureDialog : public QObject {
    Q_OBJECT
    QTemporaryDir tmp;

private slots:
    void initTestCase() {
        // The toolkit's file dialog keeps its own settings: never in the user's.
        QStandardPaths::setTestModeEnabled(true);
    }

    void qtFilter_data() {
        QTest::addColumn<QString>("filter");
        QTest::addColumn<QString>("qt");
        QTest::newRow("tile button") << "Windows Bitmap |*.bmp;"
                                     << "Windows Bitmap (*.bmp)";
        QTest::newRow("pictures") << "Windows Bitmaps and Jpegs |*.bmp;*.jpg;*.jpeg"
                                  << "Windows Bitmaps and Jpegs (*.bmp *.jpg *.jpeg)";
        QTest::newRow("two entries") << "Bitmaps|*.bmp|All|*.*"
                                     << "Bitmaps (*.bmp);;All (*.*)";
    }
    void qtFilter() {
        QFETCH(QString, filter);
        QFETCH(QString, qt);
        QCOMPARE(QtPictureDialog::qtFilter(filter), qt);
    }

    void preview_data() {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QSize>("size");     // the picture's own size
        QTest::addColumn<QSize>("shownIn");  // the largest the preview may be
        QTest::newRow("small bitmap, not enlarged") << "small.bmp" << QSize(30, 20) << QSize(30, 20);
        QTest::newRow("wide bitmap, fitted") << "wide.bmp" << QSize(640, 160) << QSize(160, 40);
        QTest::newRow("tall jpeg, fitted") << "tall.jpg" << QSize(200, 800) << QSize(40, 160);
        QTest::newRow("jpeg without extension") << "photo" << QSize(320, 320) << QSize(160, 160);
        QTest::newRow("not a picture") << "notes.txt" << QSize() << QSize();
        QTest::newRow("missing") << "absent.bmp" << QSize() << QSize();
    }
    void preview() {
        QFETCH(QString, file);
        QFETCH(QSize, size);
        QFETCH(QSize, shownIn);
        const QString path = tmp.filePath(file);
        if (size.isValid()) {
            QImage img(size, QImage::Format_RGB32);
            img.fill(Qt::darkCyan);
            if (file.endsWith(".bmp"))
                varnel::Bitmap::fromImage(img.convertToFormat(QImage::Format_BGR888)).saveToFile(path);
            else
                QVERIFY(img.save(path, "JPEG"));
        } else if (file.endsWith(".txt")) {
            QFile f(path);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write("plain text");
        }
        const varnel::PicturePreview p = varnel::loadPicturePreview(path, QSize(160, 160));
        QCOMPARE(p.size, size);
        if (!size.isValid()) {
            QVERIFY(p.image.isNull());
            return;
        }
        // The decoder may reduce by powers of two only; the pane never exceeds its box.
        QVERIFY(p.image.width() <= 160 && p.image.height() <= 160);
        QVERIFY(qAbs(p.image.width() - shownIn.width()) <= 1 || p.image.height() == shownIn.height());
        QVERIFY(p.image.width() >= shownIn.width() / 2 && p.image.height() >= shownIn.height() / 2);
    }

    // A bitmap whose picture is beyond the pixel budget gets no preview (and
    // costs no memory); a large one within it is previewed at the pane's size.
    void previewOfLargeBitmaps_data() {
        QTest::addColumn<int>("side");
        QTest::addColumn<QSize>("size");
        QTest::addColumn<QSize>("shown");
        QTest::newRow("16384 x 16384 in 32 KB") << 16384 << QSize() << QSize(0, 0);
        QTest::newRow("11000 x 11000 in 22 KB") << 11000 << QSize(11000, 11000) << QSize(160, 160);
    }
    void previewOfLargeBitmaps() {
        QFETCH(int, side);
        QFETCH(QSize, size);
        QFETCH(QSize, shown);
        const QString path = tmp.filePath(QStringLiteral("large-%1.bmp").arg(side));
        QVERIFY(support::writeFile(path,
                                   support::rle8File(side, side, QByteArray(1024, '\x7f'), support::emptyLines(side))));
        const varnel::PicturePreview p = varnel::loadPicturePreview(path, QSize(160, 160));
        QCOMPARE(p.size, size);
        QCOMPARE(p.image.size(), shown);
    }

    void showsTheKeptFileAgainWithItsPreview() {
        // The dialog opens in the kept folder with the kept file selected and
        // already previewed; accepting gives the file's full path.
        const QString path = tmp.filePath("kept.bmp");
        QImage img(QSize(30, 20), QImage::Format_BGR888);
        img.fill(Qt::darkCyan);
        varnel::Bitmap::fromImage(img).saveToFile(path);
        QtPictureDialog dlg(varnel::FileDialogKind::OpenPicture);
        dlg.setFilter("Windows Bitmaps and Jpegs |*.bmp;*.jpg;*.jpeg");
        dlg.setInitialDir(QDir::toNativeSeparators(tmp.path() + "/"));
        dlg.setFileName(QDir::toNativeSeparators(path));
        QString folder, sizeText;
        bool pictureShown = false;
        QTimer::singleShot(0, [&] {
            auto* fd = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
            if (!fd) {
                QApplication::closeAllWindows();  // fail rather than wait forever
                return;
            }
            folder = fd->directory().absolutePath();
            for (QLabel* l : fd->findChildren<QLabel*>()) {
                if (l->text().contains(" x ")) sizeText = l->text();
                if (!l->pixmap().isNull()) pictureShown = true;
            }
            static_cast<QDialog*>(fd)->accept();  // as the Open button does
        });
        QVERIFY(dlg.execute(nullptr));
        QCOMPARE(folder, QDir(tmp.path()).absolutePath());
        QCOMPARE(sizeText, QStringLiteral("30 x 20"));
        QVERIFY(pictureShown);
        QCOMPARE(dlg.fileName(), QDir::toNativeSeparators(QFileInfo(path).absoluteFilePath()));
    }
};

QTEST_MAIN(TestPictureDialog)
#include "test_picture_dialog.moc"
