// The help viewer: topic requests show their topic at the top of the window,
// the help window stays usable while a modal dialog runs, and it never keeps
// the program running after its main window closed.
#include <QApplication>
#include <QDialog>
#include <QFile>
#include <QLineEdit>
#include <QScopeGuard>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBlock>
#include <QTextBrowser>
#include <QTextDocument>
#include <QTimer>
#include <QWindow>

#include <functional>
#include <memory>

#include "platform/help_viewer.h"
#include "tests/support/modal_watchdog.h"

namespace {

QTextBrowser* helpWindow() {
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* b = qobject_cast<QTextBrowser*>(w); b && b->isVisible()) return b;
    return nullptr;
}

// The text of the line at the top of the help window.
QString topLine(QTextBrowser* b) { return b->cursorForPosition(QPoint(8, 8)).block().text(); }

// Whether the toolkit holds the window blocked by a modal one: a blocked
// window gets no keys, no clicks and no close request from the desktop.
struct BlockWatch : QObject {
    bool blocked = false;
    bool eventFilter(QObject* watched, QEvent* e) override {
        if (qobject_cast<QTextBrowser*>(watched)) {
            if (e->type() == QEvent::WindowBlocked) blocked = true;
            if (e->type() == QEvent::WindowUnblocked) blocked = false;
        }
        return false;
    }
};

// What a user does in the help window, through the window system (the way
// the toolkit holds input back from blocked windows): scroll with the
// keyboard and follow a link with the mouse.
void useHelpWindow(QTextBrowser* b) {
    QWindow* w = b->windowHandle();
    QVERIFY(w);
    QScrollBar* bar = b->verticalScrollBar();
    QTest::keyClick(w, Qt::Key_Home);
    QTRY_COMPARE(bar->value(), 0);
    QTest::keyClick(w, Qt::Key_End);
    QTRY_COMPARE(bar->value(), bar->maximum());
    QVERIFY(bar->maximum() > 0);
    QTest::keyClick(w, Qt::Key_Home);
    QTRY_COMPARE(bar->value(), 0);
    const QTextCursor link = b->document()->find(QStringLiteral("Go to topic 4"));
    QVERIFY(!link.isNull());
    const QPoint at = b->viewport()->mapTo(b, b->cursorRect(link).center() - QPoint(12, 0));
    QTest::mouseClick(w, Qt::LeftButton, Qt::NoModifier, at);
    QTRY_COMPARE(topLine(b), QStringLiteral("Topic 4"));
}

// A request to the help viewer for a help file: its contents or a topic.
using Request = std::function<void(varnel::QtHelpViewer& viewer, const QString& file)>;

Request contents() {
    return [](varnel::QtHelpViewer& viewer, const QString& file) { viewer.showContents(file); };
}
Request topic(int number) {
    return [number](varnel::QtHelpViewer& viewer, const QString& file) { viewer.showTopic(file, number); };
}

}  // namespace

Q_DECLARE_METATYPE(Request)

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
        f.write(
            "<html><body><h1><a name=\"contents\"></a>Contents</h1><p>Intro.</p>"
            "<p><a href=\"#topic4\">Go to topic 4</a></p>");
        for (int i = 1; i <= 4; ++i)
            f.write(QStringLiteral("<h2><a name=\"topic%1\"></a>Topic %1</h2><p>Text %1.</p>").arg(i).toUtf8());
        f.write("</body></html>");
        viewer = std::make_unique<varnel::QtHelpViewer>();
    }
    void cleanupTestCase() { viewer.reset(); }

    void requestShowsItsTopicAtTheTop_data() {
        QTest::addColumn<QString>("helpFile");
        QTest::addColumn<Request>("request");
        QTest::addColumn<QString>("top");
        QTest::newRow("contents") << file << contents() << "Contents";
        QTest::newRow("first topic") << file << topic(1) << "Topic 1";
        QTest::newRow("last topic") << file << topic(4) << "Topic 4";
        QTest::newRow("back to an earlier one") << file << topic(2) << "Topic 2";
        QTest::newRow("a topic the file lacks") << file << topic(9) << "Contents";
        // The help file shipped beside the program answers the menu entries' topics.
        const QString shipped = QStringLiteral(VARNEL_SOURCE_DIR "/resources/help/Varnel.hlp");
        QTest::newRow("shipped file, contents") << shipped << contents() << "Varnel Help";
        QTest::newRow("shipped file, Browse Image") << shipped << topic(1) << "Browse Image";
        QTest::newRow("shipped file, Image > IE") << shipped << topic(2) << "Image > IE";
        QTest::newRow("shipped file, Delete Img") << shipped << topic(3) << "Delete Image (Delete Img)";
        QTest::newRow("shipped file, Create Image") << shipped << topic(4) << "Create Image";
        // ... and the composer's controls' topics.
        QTest::newRow("shipped file, Choose Picture") << shipped << topic(5) << "Choose Picture";
        QTest::newRow("shipped file, Image Dimensions") << shipped << topic(6) << "Image Dimensions and Stretch Image";
        QTest::newRow("shipped file, Base Image Offset") << shipped << topic(7) << "Base Image Offset";
        QTest::newRow("shipped file, Keep Aspect Ratio") << shipped << topic(9) << "Keep Aspect Ratio";
        QTest::newRow("shipped file, Background") << shipped << topic(10) << "Background";
        QTest::newRow("shipped file, buttons") << shipped << topic(14) << "Create, Save and > Varnel";
    }
    void requestShowsItsTopicAtTheTop() {
        QFETCH(QString, helpFile);
        QFETCH(Request, request);
        QFETCH(QString, top);
        request(*viewer, helpFile);
        QTextBrowser* b = helpWindow();
        QVERIFY(b);
        QVERIFY(QTest::qWaitForWindowExposed(b));
        QTRY_COMPARE(topLine(b), top);
    }

    // The topic lookup finds the topics the viewer can scroll to, and only those.
    void topicsOfAHelpFile_data() {
        QTest::addColumn<QString>("content");  // empty: no file at all
        QTest::addColumn<QList<int>>("topics");
        QTest::newRow("no file") << QString() << QList<int>{};
        QTest::newRow("no topics") << "<html><body><a name=\"contents\"></a><p>Only contents.</p></body></html>"
                                   << QList<int>{};
        QTest::newRow("in file order, numbers with gaps")
            << "<h2><a name=\"topic10\"></a>Ten</h2><p>x</p><h2><a name=\"topic2\"></a>Two</h2><p>y</p>"
               "<h2><a name=\"topic14\"></a>Fourteen</h2>"
            << QList<int>{10, 2, 14};
        // Names that only look like topics are none; a link to a topic is no topic.
        QTest::newRow("not topics")
            << "<a name=\"topic\"></a>a<a name=\"topic0\"></a>b<a name=\"topic5x\"></a>c<a name=\"mytopic6\"></a>d"
               "<a href=\"#topic7\">link</a><h2><a name=\"topic3\"></a>Three</h2>"
            << QList<int>{3};
    }
    void topicsOfAHelpFile() {
        QFETCH(QString, content);
        QFETCH(QList<int>, topics);
        const QString path = tmp.filePath("lookup.hlp");
        QFile::remove(path);
        if (!content.isNull()) {
            QFile f(path);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(content.toUtf8());
        }
        QCOMPARE(varnel::QtHelpViewer::topicsOf(path), topics);
    }

    // F1 in the composer opens help while the modal composer runs, and help
    // opened earlier stays open under it: either way the help window takes the
    // user's keys, clicks and close request, and so does the dialog, while it
    // runs and after it has closed.
    void usableWhileAModalDialogRuns_data() {
        QTest::addColumn<bool>("openBefore");
        QTest::newRow("opened from the dialog") << false;
        QTest::newRow("open before the dialog") << true;
    }
    void usableWhileAModalDialogRuns() {
        QFETCH(bool, openBefore);
        support::ModalWatchdog watchdog;
        BlockWatch watch;
        qApp->installEventFilter(&watch);
        const auto stopWatching = qScopeGuard([&] { qApp->removeEventFilter(&watch); });
        if (QTextBrowser* b = helpWindow()) b->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(!helpWindow());
        if (openBefore) viewer->showContents(file);

        QDialog dlg;
        auto* edit = new QLineEdit(&dlg);
        bool checked = false;
        QTimer::singleShot(0, &dlg, [&] {
            const auto close = qScopeGuard([&] { dlg.reject(); });
            QCOMPARE(QApplication::activeModalWidget(), &dlg);
            if (!openBefore) viewer->showContents(file);
            QTextBrowser* b = helpWindow();
            QVERIFY(b);
            QVERIFY(QTest::qWaitForWindowExposed(b));
            QVERIFY(!watch.blocked);
            useHelpWindow(b);
            if (QTest::currentTestFailed()) return;
            // The dialog keeps its own input.
            edit->setFocus();
            for (char c : {'o', 'k'}) QTest::keyClick(dlg.windowHandle(), c);
            QCOMPARE(edit->text(), QStringLiteral("ok"));
            QVERIFY(!watch.blocked);
            checked = true;
        });
        dlg.exec();
        QVERIFY(checked);
        QTextBrowser* b = helpWindow();
        QVERIFY(b);
        QVERIFY(!watch.blocked);
        useHelpWindow(b);
        b->close();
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
