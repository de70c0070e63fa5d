// The picture open dialog: filters in the toolkit's form and the preview pane's picture and size.
#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <QTest>

#include "graphics/bitmap.h"
#include "platform/picture_dialog.h"

using varnel::QtPictureDialog;

// Checks a filter conversion and a preview loader without opening a dialog. Each test slot takes
// its rows from the slot of the same name ending in _data. The filter test compares strings only,
// while the preview test first writes the picture its row describes into the shared temporary
// directory, then loads it back with a box of 160 by 160.
class TestPictureDialog : public QObject {
    Q_OBJECT
    QTemporaryDir tmp;

private slots:
    void qtFilter_data() {
        QTest::addColumn<QString>("filter");
        QTest::addColumn<QString>("qt");
        // The blank before the bar must not be doubled before the bracket, and the closing
        // semicolon must not add an empty pattern.
        QTest::newRow("tile button") << "Windows Bitmap |*.bmp;" << "Windows Bitmap (*.bmp)";
        QTest::newRow("pictures") << "Windows Bitmaps and Jpegs |*.bmp;*.jpg;*.jpeg"
                                  << "Windows Bitmaps and Jpegs (*.bmp *.jpg *.jpeg)";
        QTest::newRow("two entries") << "Bitmaps|*.bmp|All|*.*" << "Bitmaps (*.bmp);;All (*.*)";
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
        // Both sides shrink by the same factor: 640 by 160 divided by 4 is 160 by 40.
        QTest::newRow("wide bitmap, fitted") << "wide.bmp" << QSize(640, 160) << QSize(160, 40);
        QTest::newRow("tall jpeg, fitted") << "tall.jpg" << QSize(200, 800) << QSize(40, 160);
        QTest::newRow("jpeg without extension") << "photo" << QSize(320, 320) << QSize(160, 160);
        // An invalid size marks a row that expects no picture. It also keeps preview() from
        // writing one, and "absent.bmp" gets no file at all.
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
            // "photo" has no extension and so takes the JPEG branch, where the format is named
            // because the path gives no hint of it.
            if (file.endsWith(".bmp"))
                varnel::Bitmap::fromImage(img.convertToFormat(QImage::Format_BGR888)).saveToFile(path);
            else
                QVERIFY(img.save(path, "JPEG"));
        } else if (file.endsWith(".txt")) {
            // The file closes at the end of this block, so its text is on disk before the loader
            // reads it.
            QFile f(path);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write("plain text");
        }
        const varnel::PicturePreview p = varnel::loadPicturePreview(path, QSize(160, 160));
        // This is the picture's own size, not the reduced one: the wide bitmap still reports 640
        // by 160. Without a picture it must be an invalid size.
        QCOMPARE(p.size, size);
        if (!size.isValid()) {
            QVERIFY(p.image.isNull());
            return;
        }
        // The decoder may reduce by powers of two only; the pane never exceeds its box.
        QVERIFY(p.image.width() <= 160 && p.image.height() <= 160);
        QVERIFY(qAbs(p.image.width() - shownIn.width()) <= 1 || p.image.height() == shownIn.height());
        // Lower bound for a coarse reduction: the wide bitmap may come out no smaller than 80 by
        // 20.
        QVERIFY(p.image.width() >= shownIn.width() / 2 && p.image.height() >= shownIn.height() / 2);
    }
};

QTEST_MAIN(TestPictureDialog)
#include "test_picture_dialog.moc"
