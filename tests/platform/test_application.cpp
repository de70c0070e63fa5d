// The application object: hints, idle work, menu help, the error box and its guard.
#include <QAction>
#include <QCursor>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QVBoxLayout>

#include "core/error.h"
#include "platform/application.h"
#include "platform/testing/fakes.h"

using varnel::Application;

// Exercises the application object against fake services, so error boxes and help requests land in
// lists that the tests can read instead of on screen. Qt Test calls init before and cleanup after
// each test function, and around each row of a data-driven one, so no hint, handler or recorded
// box carries over. A function ending in _data fills the table for the test of the same name.
// Tests act on app directly or through real widgets, menus and events, then compare its hint, its
// return values or the lists in fakes. The event tests also rely on main having created the
// guarded Qt application first.
class TestApplication : public QObject {
    Q_OBJECT
    varnel::testing::Fakes fakes;
    // Declared after fakes, so it is destroyed before them even if cleanup did not run.
    std::unique_ptr<Application> app;

private slots:
    void init() {
        // The fakes are replaced first, because the new object must get its services from the same
        // set the tests look into afterwards.
        fakes = {};
        app = std::make_unique<Application>(fakes.services());
        // guardShowsOneErrorBox expects this title on the box.
        app->setTitle(QStringLiteral("Varnel"));
    }
    // Ends the object while its fakes still exist; the next init replaces them.
    void cleanup() { app.reset(); }

    // The long hint is what follows the first bar, or the whole text when there is no bar.
    void longHint_data() {
        QTest::addColumn<QString>("hint");
        QTest::addColumn<QString>("expected");
        QTest::newRow("no bar") << "Delete the picture from IE!"
                                << "Delete the picture from IE!";
        // Later bars belong to the long part: "a|b|c" is cut after "a|" and leaves "b|c".
        QTest::newRow("first bar") << "a|b|c"
                                   << "b|c";
        // The text after the bar is taken as it stands, so neither the leading blank nor the
        // double one inside is trimmed.
        QTest::newRow("leading blank kept")
            << "Create Image| Create a new bitmap, use choosen Image on  individual background!"
            << " Create a new bitmap, use choosen Image on  individual background!";
        // A bar with nothing after it gives an empty hint; it does not fall back to "short".
        QTest::newRow("empty long part") << "short|"
                                         << "";
        QTest::newRow("empty") << ""
                               << "";
    }
    void longHint() {
        QFETCH(QString, hint);
        QFETCH(QString, expected);
        QCOMPARE(Application::longHint(hint), expected);
    }

    void hintOfNearestAncestorWithinWindow() {
        QWidget window;
        window.setProperty("hint", "form|the form");
        auto* panel = new QWidget(&window);
        auto* bare = new QLabel(panel);
        auto* own = new QLabel(panel);
        own->setProperty("hint", "own");
        panel->setProperty("hint", "");  // an empty hint counts as none
        // The label has no hint and the panel's is empty, so the search climbs to the window. The
        // text comes back with its bar, since cutting it is the job of longHint.
        QCOMPARE(Application::hintOf(bare), QStringLiteral("form|the form"));
        QCOMPARE(Application::hintOf(own), QStringLiteral("own"));
        // A null widget is allowed and gives an empty hint, as when the pointer is over no widget
        // at all.
        QCOMPARE(Application::hintOf(nullptr), QString());
        // A window of its own does not borrow its owner's hint.
        auto* dialog = new QWidget(&window, Qt::Dialog);
        // The dialog is a child of window but also a window itself, so the climb from this label
        // stops there, before "form|the form".
        auto* inDialog = new QLabel(dialog);
        QCOMPARE(Application::hintOf(inDialog), QString());
    }

    void hintHandlerRunsOnChangeOnly() {
        QObject context;
        int runs = 0;
        app->setHintHandler([&] { ++runs; }, &context);
        app->setHint("a");
        app->setHint("a");
        app->setHint("b");
        // Three calls but two changes: the empty hint becomes "a", the second "a" changes nothing,
        // then "b" counts.
        QCOMPARE(runs, 2);
        QCOMPARE(app->hint(), QStringLiteral("b"));
        {
            QObject shortLived;
            // Setting a handler replaces the earlier one. The step of 100 would make a stray call
            // of this one easy to tell from a call of the first.
            app->setHintHandler([&] { runs += 100; }, &shortLived);
        }
        app->setHint("c");  // the handler went with its owner
        // Still 2: the replaced handler did not come back, and the second one ended with
        // shortLived.
        QCOMPARE(runs, 2);
    }

    void idleTakesHintUnderPointer() {
        QWidget window;
        window.setProperty("hint", "the form");
        auto* layout = new QVBoxLayout(&window);
        auto* button = new QLabel("button", &window);
        button->setProperty("hint", "Browse Image|Look for a suitable Bitmap.");
        button->setMinimumSize(100, 40);
        auto* bare = new QLabel("bare", &window);
        bare->setMinimumSize(100, 40);
        layout->addWidget(button);
        layout->addWidget(bare);
        window.show();
        // The widgets need their final place on screen before their centres can be mapped to
        // global positions.
        QVERIFY(QTest::qWaitForWindowExposed(&window));

        QCursor::setPos(button->mapToGlobal(button->rect().center()));
        // Some platform plug-ins ignore setPos or report no widget there; the test is then
        // skipped, as its result would say nothing about the hint.
        if (QApplication::widgetAt(QCursor::pos()) != button) QSKIP("this platform plug-in does not track the pointer");
        // Idle work runs when the event loop is about to wait: this loop waits
        // for its timer (a loop ended by a zero timer may never wait on Windows).
        QEventLoop loop;
        QTimer::singleShot(50, &loop, &QEventLoop::quit);
        loop.exec();
        // Nothing here has called processIdle yet, so this hint must come from the idle work of
        // the event loop itself. The long part of the button's hint is what is shown.
        QTRY_COMPARE(app->hint(), QStringLiteral("Look for a suitable Bitmap."));
        QCursor::setPos(bare->mapToGlobal(bare->rect().center()));
        // Called directly this time, so no waiting is needed. The bare label has no hint and takes
        // the window's.
        app->processIdle();
        QCOMPARE(app->hint(), QStringLiteral("the form"));
    }

    void idleHandlersLiveWithTheirContext() {
        int a = 0, b = 0;
        QObject keep;
        // On the heap, so that it can be deleted between the two idle rounds.
        auto* gone = new QObject;
        app->addIdleHandler(&keep, [&] { ++a; });
        app->addIdleHandler(gone, [&] { ++b; });
        app->processIdle();
        delete gone;
        app->processIdle();
        // The handler of keep ran in both rounds; that of gone ran in the first and was dropped
        // with its context.
        QCOMPARE(a, 2);
        QCOMPARE(b, 1);
    }

    void menuEntriesFeedTheHint() {
        QMenuBar bar;
        auto* top = bar.addAction("Delete Img");
        top->setProperty("hint", "Delete the picture from IE!");
        QMenu* help = bar.addMenu("Help");
        auto* withHint = help->addAction("About Varnel");
        withHint->setProperty("hint", "About|About Varnel");
        auto* without = help->addAction("Help me");
        app->watchMenuBar(&bar);
        bar.show();
        QVERIFY(QTest::qWaitForWindowExposed(&bar));

        // Highlighted as from the keyboard, the pointer resting elsewhere.
        bar.setActiveAction(top);
        QCOMPARE(app->hint(), QStringLiteral("Delete the picture from IE!"));
        // An entry without a hint clears the line, so the text of the previous entry does not
        // linger.
        bar.setActiveAction(help->menuAction());
        QCOMPARE(app->hint(), QString());
        // Emitting the signal stands in for moving through the menu. It shows that the menus of a
        // watched bar are followed too, not just its top entries.
        emit help->hovered(withHint);
        QCOMPARE(app->hint(), QStringLiteral("About Varnel"));
        emit help->hovered(without);
        QCOMPARE(app->hint(), QString());
        // Fills the hint once more, so that closing the menu has something to clear.
        emit help->hovered(withHint);
        help->close();
        QCOMPARE(app->hint(), QString());
    }

    void highlightedMenuBarEntryOutlastsIdle() {
        // An entry highlighted from the keyboard keeps the hint line while the
        // pointer rests elsewhere; once the bar lets go, the pointer counts again.
        QWidget window;
        auto* layout = new QVBoxLayout(&window);
        auto* bar = new QMenuBar(&window);
        QAction* entry = bar->addAction("Delete Img");
        entry->setProperty("hint", "Delete the picture from IE!");
        auto* button = new QLabel("button", &window);
        button->setProperty("hint", "Browse Image|Look for a suitable Bitmap.");
        button->setMinimumSize(100, 40);
        layout->setMenuBar(bar);
        layout->addWidget(button);
        app->watchMenuBar(bar);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QCursor::setPos(button->mapToGlobal(button->rect().center()));
        if (QApplication::widgetAt(QCursor::pos()) != button) QSKIP("this platform plug-in does not track the pointer");

        // Sets the starting point: with nothing highlighted, the pointer decides.
        app->processIdle();
        QCOMPARE(app->hint(), QStringLiteral("Look for a suitable Bitmap."));
        bar->setActiveAction(entry);
        QCOMPARE(app->hint(), QStringLiteral("Delete the picture from IE!"));
        // The pointer is still over the button, so without the precedence of the highlighted entry
        // this round would bring back the button's hint.
        app->processIdle();
        QCOMPARE(app->hint(), QStringLiteral("Delete the picture from IE!"));
        // A null action takes the highlight away, and the next idle round goes by the pointer
        // again.
        bar->setActiveAction(nullptr);
        app->processIdle();
        QCOMPARE(app->hint(), QStringLiteral("Look for a suitable Bitmap."));
    }

    void menuHelpContextFallsBackToParent() {
        QMenuBar bar;
        QMenu* outer = bar.addMenu("Outer");
        outer->menuAction()->setProperty("helpContext", 7);
        QMenu* inner = outer->addMenu("Inner");
        auto* own = inner->addAction("own");
        own->setProperty("helpContext", 2);
        auto* none = inner->addAction("none");
        QMenu* plain = bar.addMenu("Plain");
        auto* orphan = plain->addAction("orphan");
        QCOMPARE(Application::menuHelpContext(own, inner), 2);
        // Neither the entry nor the one that opens Inner has a context, so the search goes on up
        // to the entry that opens Outer and finds 7.
        QCOMPARE(Application::menuHelpContext(none, inner), 7);
        // Zero stands for no context found on the whole way up.
        QCOMPARE(Application::menuHelpContext(orphan, plain), 0);
    }

    void f1OnHighlightedEntryNeedsAHelpFile() {
        QMenuBar bar;
        auto* browse = bar.addAction("Browse Image");
        browse->setProperty("helpContext", 1);
        QMenu* help = bar.addMenu("Help");
        auto* helpMe = help->addAction("Help me");
        auto* topic = help->addAction("Topic");
        topic->setProperty("helpContext", 4);
        app->watchMenuBar(&bar);
        bar.show();
        QVERIFY(QTest::qWaitForWindowExposed(&bar));

        bar.setActiveAction(browse);
        QTest::keyClick(&bar, Qt::Key_F1);
        // The entry has context 1, but without a help file the key asks for nothing.
        QVERIFY(fakes.help->requests.empty());

        app->setHelpFile("/opt/Varnel/Varnel.hlp");
        // The same entry is still highlighted, so the help file is the one thing that changed.
        QTest::keyClick(&bar, Qt::Key_F1);
        QCOMPARE(fakes.help->requests.size(), size_t(1));
        QCOMPARE(fakes.help->requests[0].file, QStringLiteral("/opt/Varnel/Varnel.hlp"));
        QCOMPARE(fakes.help->requests[0].topic, 1);

        // In an open menu: an entry without a context (nor a parent with one) asks for nothing.
        help->popup(QPoint(0, 0));
        help->setActiveAction(helpMe);
        // The key now goes to the open menu instead of the bar, so F1 must be handled there as
        // well.
        QTest::keyClick(help, Qt::Key_F1);
        QCOMPARE(fakes.help->requests.size(), size_t(1));
        help->setActiveAction(topic);
        QTest::keyClick(help, Qt::Key_F1);
        QCOMPARE(fakes.help->requests.size(), size_t(2));
        QCOMPARE(fakes.help->requests[1].topic, 4);
        help->close();
    }

    // A full stop is added when the last character sorts after "."; code 46 is the limit. So "c"
    // (99) gets one, while "." itself stays single.
    void errorBoxText_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("shown");
        QTest::newRow("letter") << "abc"
                                << "abc.";
        QTest::newRow("full stop") << "x."
                                   << "x.";
        // "!" has code 33, below 46, so the text stays as it is.
        QTest::newRow("! sorts before .") << "x!"
                                          << "x!";
        QTest::newRow("quote sorts before .") << "Invalid data type for 'BackBitmap'"
                                              << "Invalid data type for 'BackBitmap'";
        QTest::newRow("digit sorts after .") << "JPEG error #55"
                                             << "JPEG error #55.";
        // "/" has code 47, the first one above the limit, and so gets a full stop.
        QTest::newRow("slash sorts after .") << "Cannot open file /tmp/"
                                             << "Cannot open file /tmp/.";
        // There is no last character to look at, and nothing is added.
        QTest::newRow("empty") << ""
                               << "";
    }
    void errorBoxText() {
        QFETCH(QString, text);
        QFETCH(QString, shown);
        QCOMPARE(Application::errorBoxText(text), shown);
    }

    void guardShowsOneErrorBox() {
        // guard returns true when the function runs to its end, and false when it had to catch an
        // error and show it.
        QVERIFY(app->guard([] {}));
        QVERIFY(fakes.messages->shown.empty());
        QVERIFY(!app->guard([] { throw varnel::Error(varnel::msg::bitmapNotValid); }));
        QCOMPARE(fakes.messages->shown.size(), size_t(1));
        const auto& box = fakes.messages->shown[0];
        QVERIFY(box.error);
        QCOMPARE(box.title, QStringLiteral("Varnel"));
        QCOMPARE(box.text, QStringLiteral("Bitmap image is not valid."));
    }

    void guardedHandlerOnASignalWithArguments() {
        QAction action;
        int runs = 0;
        // A handler without parameters on triggered(bool).
        QObject::connect(&action, &QAction::triggered, varnel::guarded([&] {
            ++runs;
            throw varnel::Error("Failed to set data for 'BackBitmap'");
        }));
        // The slot runs inside this call. The wrapper has to drop the bool of the signal, which
        // the lambda does not take, and to stop the exception before it reaches Qt's signal code.
        action.trigger();
        QCOMPARE(runs, 1);
        // The text ends in a quote, which sorts before ".", so no full stop is added.
        QCOMPARE(fakes.messages->errors(), std::vector<QString>{"Failed to set data for 'BackBitmap'"});
    }

    void notifyIsTheLastGuard() {
        struct Thrower : QObject {
            bool event(QEvent* e) override {
                if (e->type() == QEvent::User) throw varnel::Error("Cannot open file /x.bmp");
                return QObject::event(e);
            }
        } thrower;
        QEvent e(QEvent::User);
        // sendEvent delivers at once through the application's notify, with no guard of its own
        // around the throwing handler. The exception must end there for the next line to be
        // reached.
        QCoreApplication::sendEvent(&thrower, &e);
        QCOMPARE(fakes.messages->errors(), std::vector<QString>{"Cannot open file /x.bmp."});
    }

    void programFolderHasTrailingSeparator() {
        // An absolute path as the system writes one: on Windows it names a drive.
        const QString root = QDir::rootPath();
        app->setExeName(root + "opt/Varnel/Varnel");
        // The program's name is cut off and the separator before it kept. The result uses native
        // separators although the name was set with forward slashes.
        QCOMPARE(app->programFolder(), QDir::toNativeSeparators(root + "opt/Varnel/"));
    }

    // Where the working files and the help file are, over layouts made in a
    // temporary folder. Paths are relative to it; "~" is the user's data folder.
    void workingFolder_data() {
        QTest::addColumn<QString>("program");
        QTest::addColumn<QStringList>("files");  // a trailing "/" makes a folder
        QTest::addColumn<QString>("working");
        QTest::addColumn<QString>("help");
        QTest::newRow("build tree") << "build/app/Varnel" << QStringList{"build/app/Varnel.hlp"} << "build/app/"
                                    << "build/app/Varnel.hlp";
        QTest::newRow("portable copy") << "Varnel/Varnel" << QStringList{"Varnel/Varnel.hlp"} << "Varnel/"
                                       << "Varnel/Varnel.hlp";
        // The help file's path is given even when no such file exists; it then points beside the
        // program.
        QTest::newRow("portable copy without help file") << "Varnel/Varnel" << QStringList{} << "Varnel/"
                                                         << "Varnel/Varnel.hlp";
#ifdef Q_OS_WIN
        // The setup program's folder holds its uninstaller; the zip's does not.
        const QString uninstaller = Application::uninstallerName();
        QTest::newRow("installed by the setup")
            << "Varnel/Varnel.exe" << QStringList{"Varnel/Varnel.hlp", "Varnel/" + uninstaller} << "~"
            << "Varnel/Varnel.hlp";
        // The trailing "/" makes a folder of that name, which does not count as an uninstaller, so
        // the copy is still portable.
        QTest::newRow("uninstaller is a folder")
            << "Varnel/Varnel.exe" << QStringList{"Varnel/Varnel.hlp", "Varnel/" + uninstaller + "/"} << "Varnel/"
            << "Varnel/Varnel.hlp";
        QTest::newRow("unpacked zip in a Linux-like tree")
            << "usr/bin/Varnel.exe" << QStringList{"usr/share/" + Application::applicationId() + "/Varnel.hlp"}
            << "usr/bin/"
            << "usr/bin/Varnel.hlp";
#else
        const QString data = "usr/share/" + Application::applicationId() + "/";
        // A bin folder next to a share folder is not enough to count as installed; the program's
        // own folder inside share is missing here.
        QTest::newRow("portable copy in a bin folder")
            << "usr/bin/Varnel" << QStringList{"usr/bin/Varnel.hlp", "usr/share/"} << "usr/bin/"
            << "usr/bin/Varnel.hlp";
        QTest::newRow("installed") << "usr/bin/Varnel" << QStringList{data + "Varnel.hlp"} << "~"
                                   << data + "Varnel.hlp";
        // The two answers are found separately: the data folder decides that the working files go
        // to the user's folder, while a help file beside the program wins over the installed one.
        QTest::newRow("installed, help file beside the program too")
            << "usr/bin/Varnel" << QStringList{"usr/bin/Varnel.hlp", data + "Varnel.hlp"} << "~"
            << "usr/bin/Varnel.hlp";
        QTest::newRow("installed, data folder without help file")
            << "usr/bin/Varnel" << QStringList{data} << "~" << data + "Varnel.hlp";
        QTest::newRow("installed, data folder missing") << "usr/bin/Varnel" << QStringList{} << "usr/bin/"
                                                        << "usr/bin/Varnel.hlp";
        // chopped(1) takes off the trailing "/", so the loop in workingFolder makes a plain file
        // where the data folder would be.
        QTest::newRow("installed, data folder is a file")
            << "usr/bin/Varnel" << QStringList{data.chopped(1)} << "usr/bin/"
            << "usr/bin/Varnel.hlp";
#endif
    }
    void workingFolder() {
        QFETCH(QString, program);
        QFETCH(QStringList, files);
        QFETCH(QString, working);
        QFETCH(QString, help);
        QTemporaryDir tmp;
        QVERIFY(tmp.isValid());
        const QDir root(tmp.path());
        for (const QString& f : files) {
            // For a file, its parent folder is made first; opening it for writing below then
            // creates it empty.
            QVERIFY(root.mkpath(f.endsWith('/') ? f : QFileInfo(root.filePath(f)).path()));
            if (!f.endsWith('/')) QVERIFY(QFile(root.filePath(f)).open(QIODevice::WriteOnly));
        }
        // Just the program's folder is made. The program file itself does not exist in any row, so
        // the answers must come from its path and what lies around it.
        QVERIFY(root.mkpath(QFileInfo(root.filePath(program)).path()));
        // The user's data folder of the test mode, made on demand only.
        const QString userData = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
        // A failed check leaves the test early and skips the removal at the end, so leftovers are
        // cleared here too. Removing a folder that does not exist counts as success.
        QVERIFY(QDir(userData).removeRecursively());
        const auto native = [&](const QString& p) { return QDir::toNativeSeparators(root.filePath(p)); };

        app->setExeName(root.filePath(program));
        const QString expected = working == "~" ? QDir::toNativeSeparators(userData + '/') : native(working);
        QCOMPARE(app->workingFolder(), expected);
        // Asking for the working folder creates the user's folder when that is the answer, and
        // must leave it absent in the other layouts.
        QCOMPARE(QFileInfo(userData).isDir(), working == "~");
        QCOMPARE(app->defaultHelpFile(), native(help));
        QVERIFY(QDir(userData).removeRecursively());
    }
};

int main(int argc, char** argv) {
    // The user's data folder goes to a test location, never the real one.
    QStandardPaths::setTestModeEnabled(true);
    // notifyIsTheLastGuard depends on this type; a plain QApplication would let its exception out
    // of sendEvent. It must also exist before the tests create widgets.
    varnel::GuardedApplication qapp(argc, argv);
    TestApplication t;
    // qExec returns the number of failed tests, so the exit code is zero when all pass.
    return QTest::qExec(&t, argc, argv);
}

#include "test_application.moc"
