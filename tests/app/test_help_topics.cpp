// The help file answers every help context the program's windows carry: F1 on
// any menu entry or control lands on a topic of its own, never on the
// contents for want of one.
#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QScopeGuard>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

#include "about/about_box.h"
#include "app/main_window.h"
#include "composer/composer_dialog.h"
#include "platform/application.h"
#include "platform/help_viewer.h"
#include "platform/testing/fakes.h"
#include "platform/translations.h"

using namespace varnel;

namespace {

// Every help context a window or anything in it (controls, menus, menu
// entries) carries, with the name of the first object carrying it. Windows
// owned by this one (the composer is the main window's) are walked on their own.
void collectHelpContexts(const QObject* o, QMap<int, QString>& found) {
    const int c = o->property("helpContext").toInt();
    if (c != 0 && !found.contains(c)) found.insert(c, o->objectName());
    for (const QObject* child : o->children()) {
        const auto* w = qobject_cast<const QWidget*>(child);
        if (!(w && w->isWindow() && !qobject_cast<const QMenu*>(w))) collectHelpContexts(child, found);
    }
}

QMap<int, QString> helpContexts(const QObject* window) {
    QMap<int, QString> found;
    collectHelpContexts(window, found);
    return found;
}

QSet<int> keysOf(const QMap<int, QString>& m) {
    const QList<int> keys = m.keys();
    return {keys.begin(), keys.end()};
}

}  // namespace

class TestHelpTopics : public QObject {
    Q_OBJECT

private slots:
    void everyHelpContextHasATopic() {
        QTemporaryDir tmp;
        QVERIFY(tmp.isValid());
        testing::Fakes fakes;
        Application app(fakes.services());
        app.setExeName(tmp.filePath("Varnel"));
        MainWindow window(app, nullptr);
        ComposerDialog composer(app, &window, &window);
        AboutBox about(app);

        const QString helpFile = QStringLiteral(VARNEL_SOURCE_DIR "/resources/help/Varnel.hlp");
        const QList<int> topicList = QtHelpViewer::topicsOf(helpFile);
        const QSet<int> topics(topicList.begin(), topicList.end());
        QCOMPARE(topics.size(), topicList.size());  // no topic written twice

        const QMap<int, QString> mainContexts = helpContexts(&window);
        const QMap<int, QString> composerContexts = helpContexts(&composer);
        // The walk finds what the menu and the composer's controls are known to carry.
        QCOMPARE(keysOf(mainContexts), (QSet<int>{1, 2, 3, 4, 15}));
        QCOMPARE(keysOf(composerContexts), (QSet<int>{4, 5, 6, 7, 9, 10, 14}));
        for (const auto& contexts : {mainContexts, composerContexts, helpContexts(&about)})
            for (auto it = contexts.begin(); it != contexts.end(); ++it)
                QVERIFY2(topics.contains(it.key()),
                         qPrintable(QStringLiteral("%1 carries help context %2, which has no topic in %3")
                                        .arg(it.value())
                                        .arg(it.key())
                                        .arg(helpFile)));
    }

    // Every language's help file has the topics of the English one, in the
    // same order, and the viewer takes it in that language only.
    void everyLanguageHasTheTopics() {
        const QString helpFile = QStringLiteral(VARNEL_SOURCE_DIR "/resources/help/Varnel.hlp");
        const QList<int> topics = QtHelpViewer::topicsOf(helpFile);
        QVERIFY(!topics.isEmpty());
        QVERIFY(!availableLanguages().isEmpty());
        for (const QString& language : availableLanguages()) {
            const auto uninstall =
                qScopeGuard([] { installTranslations(*QCoreApplication::instance(), QLocale::c()); });
            installTranslations(*QCoreApplication::instance(), QLocale(language));
            const QString translated = localizedHelpFile(helpFile);
            QCOMPARE(translated, QStringLiteral(VARNEL_SOURCE_DIR "/resources/help/Varnel_%1.hlp").arg(language));
            QCOMPARE(QtHelpViewer::topicsOf(translated), topics);
        }
        installTranslations(*QCoreApplication::instance(), QLocale(QStringLiteral("en_GB")));
        QCOMPARE(localizedHelpFile(helpFile), helpFile);
        // A language whose help file is missing keeps the English one.
        QTemporaryDir tmp;
        QVERIFY(tmp.isValid());
        installTranslations(*QCoreApplication::instance(), QLocale(QStringLiteral("de_DE")));
        QCOMPARE(localizedHelpFile(tmp.filePath(QStringLiteral("Varnel.hlp"))),
                 tmp.filePath(QStringLiteral("Varnel.hlp")));
    }
};

int main(int argc, char** argv) {
    QApplication qapp(argc, argv);
    TestHelpTopics t;
    return QTest::qExec(&t, argc, argv);
}

#include "test_help_topics.moc"
