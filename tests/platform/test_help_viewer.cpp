// The help viewer: topic requests show their topic at the top of the window, and
// the help window never keeps the program running after its main window closed.
#include <QApplication>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBlock>
#include <QTextBrowser>
#include <QTimer>

#include <memory>

#include "platform/help_viewer.h"

namespace {

QTextBrowser* helpWindow() {
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* b = qobject_cast<QTextBrowser*>(w); b && b->isVisible()) return b;
    return nullptr;
}

// The text of the line at the top of the help window.
QString topLine(QTextBrowser* b) { return b->cursorForPosition(QPoint(8, 8)).block().text(); }

}  // namespace

class TestHelpViewer : public QObject {
    Q_OBJECT
    QTemporaryDir tmp;
    QString file;
    std::unique_ptr<varnel::QtHelpViewer> viewer;  // one help window for the run, as in the program

private slots:
    void initTestCase() {
        // Short topics: without room after the last one, the last topics could
        // not be scrolled to the top.
        file = tmp.filePath("Varnel.hlp");
        QFile f(file);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("<html><body><h1><a name=\"contents\"></a>Contents</h1><p>Intro.</p>");
        for (int i = 1; i <= 4; ++i) f.write(QStringLiteral("<h2><a name=\"topic%1\"></a>Topic %1</h2><p>Text %1.</p>").arg(i).toUtf8());
        f.write("</body></html>");
        viewer = std::make_unique<varnel::QtHelpViewer>();
    }
    void cleanupTestCase() { viewer.reset(); }

    void requestShowsItsTopicAtTheTop_data() {
        QTest::addColumn<int>("topic");  // 0: the contents
        QTest::addColumn<QString>("top");
        QTest::newRow("contents") << 0 << "Contents";
        QTest::newRow("first topic") << 1 << "Topic 1";
        QTest::newRow("last topic") << 4 << "Topic 4";
        QTest::newRow("back to an earlier one") << 2 << "Topic 2";
    }
    void requestShowsItsTopicAtTheTop() {
        QFETCH(int, topic);
        QFETCH(QString, top);
        if (topic == 0) viewer->showContents(file);
        else viewer->showTopic(file, topic);
        QTextBrowser* b = helpWindow();
        QVERIFY(b);
        QVERIFY(QTest::qWaitForWindowExposed(b));
        QTRY_COMPARE(topLine(b), top);
    }

    // The help file shipped beside the program answers the menu entries' topics.
    void shippedFileHasTheMenuTopics_data() {
        QTest::addColumn<int>("topic");
        QTest::addColumn<QString>("top");
        QTest::newRow("contents") << 0 << "Varnel Help";
        QTest::newRow("Browse Image") << 1 << "Browse Image";
        QTest::newRow("Image > IE") << 2 << "Image > IE";
        QTest::newRow("Delete Img") << 3 << "Delete Image (Delete Img)";
        QTest::newRow("Create Image") << 4 << "Create Image";
    }
    void shippedFileHasTheMenuTopics() {
        QFETCH(int, topic);
        QFETCH(QString, top);
        const QString shipped = QStringLiteral(VARNEL_SOURCE_DIR "/resources/help/Varnel.hlp");
        if (topic == 0) viewer->showContents(shipped);
        else viewer->showTopic(shipped, topic);
        QTextBrowser* b = helpWindow();
        QVERIFY(b);
        QVERIFY(QTest::qWaitForWindowExposed(b));
        QTRY_COMPARE(topLine(b), top);
    }

    void helpWindowDoesNotKeepTheProgramRunning() {
        QWidget main;
        main.show();
        QVERIFY(QTest::qWaitForWindowExposed(&main));
        viewer->showContents(file);
        QVERIFY(helpWindow());
        // Closing the main window ends the event loop although help is still open.
        QTimer::singleShot(0, &main, &QWidget::close);
        QTimer keptRunning;
        keptRunning.setSingleShot(true);
        QObject::connect(&keptRunning, &QTimer::timeout, [] { QCoreApplication::exit(1); });
        keptRunning.start(5000);
        QCOMPARE(QApplication::exec(), 0);
    }
};

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    TestHelpViewer t;
    return QTest::qExec(&t, argc, argv);
}

#include "test_help_viewer.moc"
