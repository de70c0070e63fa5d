// The program's language: a catalogue of Varnel's own and Qt's for the
// standard dialogs, installed for a language Varnel speaks, nothing at all
// for English or a language it does not speak (so that every text stays as
// written).
#include <QtTest>

#include <QTranslator>

#include "platform/translations.h"

using namespace varnel;

class TestTranslations : public QObject {
    Q_OBJECT

private slots:
    void catalogues_data();
    void catalogues();
    void cleanup();
};

void TestTranslations::catalogues_data() {
    QTest::addColumn<QString>("locale");
    QTest::addColumn<QStringList>("installed");
    QTest::addColumn<QString>("cancel");  // Qt's own text for a dialog's Cancel button
    QTest::newRow("C") << "C" << QStringList{} << "Cancel";
    QTest::newRow("British English") << "en_GB" << QStringList{} << "Cancel";
    QTest::newRow("American English") << "en_US" << QStringList{} << "Cancel";
    QTest::newRow("French: no catalogue of Varnel's, so none of Qt's either") << "fr_FR" << QStringList{} << "Cancel";
    QTest::newRow("German") << "de_DE" << QStringList{"varnel_de", "qtbase_de"} << "Abbrechen";
    QTest::newRow("Austrian German") << "de_AT" << QStringList{"varnel_de", "qtbase_de"} << "Abbrechen";
}

void TestTranslations::catalogues() {
    QFETCH(QString, locale);
    QFETCH(QStringList, installed);
    QFETCH(QString, cancel);
    QCOMPARE(installTranslations(*QCoreApplication::instance(), QLocale(locale)), installed);
    QCOMPARE(QCoreApplication::translate("QPlatformTheme", "Cancel"), cancel);
}

void TestTranslations::cleanup() {
    for (QTranslator* t : QCoreApplication::instance()->findChildren<QTranslator*>()) {
        QCoreApplication::removeTranslator(t);
        delete t;
    }
}

QTEST_MAIN(TestTranslations)
#include "test_translations.moc"
