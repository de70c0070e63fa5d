// The program's language: a catalogue of Varnel's own and Qt's for the
// standard dialogs, installed for a language Varnel speaks, nothing at all
// for English or a language it does not speak (so that every text stays as
// written).
#include <QtTest>

#include <QFile>
#include <QRegularExpression>
#include <QTranslator>
#include <QXmlStreamReader>

#include "core/error.h"
#include "platform/translations.h"

using namespace varnel;

Q_DECLARE_METATYPE(std::shared_ptr<Error>)

class TestTranslations : public QObject {
    Q_OBJECT

private slots:
    void catalogues_data();
    void catalogues();
    void messages_data();
    void messages();
    void cataloguesKeepTheForm_data();
    void cataloguesKeepTheForm();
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

// The toolkit-free code's errors as the error box shows them: English exactly
// as varnel-fx prints it (without the detail), German from the catalogue with
// the same arguments put in.
void TestTranslations::messages_data() {
    QTest::addColumn<QString>("locale");
    QTest::addColumn<std::shared_ptr<Error>>("error");
    QTest::addColumn<QString>("shown");
    const auto error = [](auto&&... args) { return std::make_shared<Error>(args...); };
    const std::string path = "/tmp/a %2 b.bmp";  // an argument's own marker stays as it is
    QTest::newRow("English, a message with an argument")
        << "en_GB" << error(msg::cannotOpenFile(path), "No such file or directory")
        << "Cannot open file /tmp/a %2 b.bmp";
    QTest::newRow("German, a message with an argument")
        << "de_DE" << error(msg::cannotOpenFile(path), "No such file or directory")
        << "Die Datei /tmp/a %2 b.bmp kann nicht geöffnet werden";
    QTest::newRow("German, arguments in the catalogue's order")
        << "de_DE" << error(msg::cannotOpenKey("HKCU\\Software\\Varnel", "/home/u/registry.reg", "Permission denied"))
        << "Der Registrierungsschlüssel „HKCU\\Software\\Varnel“ in /home/u/registry.reg kann nicht geöffnet werden: "
           "Permission denied";
    QTest::newRow("English, a text without arguments")
        << "C" << error(std::string(msg::bitmapNotValid)) << "Bitmap image is not valid";
    QTest::newRow("German, a text without arguments")
        << "de_DE" << error(std::string(msg::bitmapNotValid)) << "Das Bitmap-Bild ist ungültig";
    QTest::newRow("German, a text no catalogue holds stays as it is")
        << "de_DE" << error(std::string("userChrome.css: an open url(")) << "userChrome.css: an open url(";
}

void TestTranslations::messages() {
    QFETCH(QString, locale);
    QFETCH(std::shared_ptr<Error>, error);
    QFETCH(QString, shown);
    installTranslations(*QCoreApplication::instance(), QLocale(locale));
    QCOMPARE(translatedText(*error), shown);
    if (!locale.startsWith(QLatin1String("de")))
        QCOMPARE(translatedText(*error).toStdString(), std::string(error->what()));
}

// Every translation keeps what the program relies on in its source: the
// arguments %1 ... %9, the "short|long" form of a hint, the line breaks and
// the blanks at either end (captions are joined to names and numbers).
void TestTranslations::cataloguesKeepTheForm_data() {
    QTest::addColumn<QString>("context");
    QTest::addColumn<QString>("source");
    QTest::addColumn<QString>("translation");
    QFile ts(QStringLiteral(VARNEL_SOURCE_DIR "/resources/translations/varnel_de.ts"));
    QVERIFY(ts.open(QIODevice::ReadOnly));
    QXmlStreamReader xml(&ts);
    QString context, source;
    int count = 0;
    while (!xml.atEnd()) {
        if (xml.readNext() != QXmlStreamReader::StartElement) continue;
        if (xml.name() == QLatin1String("name"))
            context = xml.readElementText();
        else if (xml.name() == QLatin1String("source"))
            source = xml.readElementText(QXmlStreamReader::IncludeChildElements);
        else if (xml.name() == QLatin1String("translation")) {
            const QString translation = xml.readElementText(QXmlStreamReader::IncludeChildElements);
            QTest::addRow("%d %s", ++count, qPrintable(source.left(40))) << context << source << translation;
        }
    }
    QVERIFY2(!xml.hasError(), qPrintable(xml.errorString()));
    QVERIFY(count > 0);
}

void TestTranslations::cataloguesKeepTheForm() {
    QFETCH(QString, context);
    QFETCH(QString, source);
    QFETCH(QString, translation);
    QVERIFY2(!translation.isEmpty(), qPrintable(context));
    const auto markers = [](const QString& text) {
        QStringList found;
        static const QRegularExpression marker(QStringLiteral("%[1-9]"));
        for (const auto& m : marker.globalMatch(text)) found << m.captured();
        found.sort();
        return found;
    };
    QCOMPARE(markers(translation), markers(source));
    QCOMPARE(translation.count(QLatin1Char('|')), source.count(QLatin1Char('|')));
    QCOMPARE(translation.count(QLatin1Char('\n')), source.count(QLatin1Char('\n')));
    const auto blanks = [](const QString& text, bool atEnd) {
        QString out;
        for (qsizetype i = 0; i < text.size(); ++i) {
            const QChar c = text[atEnd ? text.size() - 1 - i : i];
            if (!c.isSpace()) break;
            out += c;
        }
        return out;
    };
    QCOMPARE(blanks(translation, false), blanks(source, false));
    QCOMPARE(blanks(translation, true), blanks(source, true));
}

void TestTranslations::cleanup() {
    for (QTranslator* t : QCoreApplication::instance()->findChildren<QTranslator*>()) {
        QCoreApplication::removeTranslator(t);
        delete t;
    }
}

QTEST_MAIN(TestTranslations)
#include "test_translations.moc"
