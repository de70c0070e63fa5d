#include "platform/translations.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QLibraryInfo>
#include <QTranslator>

namespace varnel {

namespace {

// Where the built-in catalogues are (resources/translations).
constexpr char kCatalogueFolder[] = ":/translations";
// The context of the toolkit-free code's messages (VARNEL_TRANSLATE_NOOP).
constexpr char kMessageContext[] = "varnel::msg";

// Qt's catalogues: the system's, or on Windows the folder beside the program
// (as Qt's deployment lays it out).
QString qtCatalogueFolder() {
#ifdef _WIN32
    return QCoreApplication::applicationDirPath() + QStringLiteral("/translations");
#else
    return QLibraryInfo::path(QLibraryInfo::TranslationsPath);
#endif
}

// The language installed last; empty for English.
QString& installedLanguage() {
    static QString language;
    return language;
}

// Installs one catalogue; the translator lives as long as the application.
bool install(QCoreApplication& app, const QLocale& locale, const QString& name, const QString& folder) {
    auto* translator = new QTranslator(&app);
    if (!translator->load(locale, name, QStringLiteral("_"), folder) ||
        !QCoreApplication::installTranslator(translator)) {
        delete translator;
        return false;
    }
    return true;
}

}  // namespace

QStringList availableLanguages() {
    QStringList languages;
    for (const QString& file : QDir(QString::fromLatin1(kCatalogueFolder)).entryList({QStringLiteral("varnel_*.qm")}))
        languages << file.mid(7, file.size() - 10);
    return languages;
}

QString currentLanguage() { return installedLanguage(); }

QString localizedHelpFile(const QString& helpFile) {
    const QString language = currentLanguage();
    if (language.isEmpty()) return helpFile;
    const QFileInfo info(helpFile);
    const QString translated =
        info.dir().filePath(info.completeBaseName() + QLatin1Char('_') + language + QLatin1Char('.') + info.suffix());
    return QFileInfo(translated).isFile() ? translated : helpFile;
}

QString translatedMessage(const Message& message) {
    const QString source = QCoreApplication::translate(kMessageContext, message.source);
    return QString::fromStdString(fillIn(source.toStdString(), message.args));
}

QString translatedMessage(const QString& text) {
    return QCoreApplication::translate(kMessageContext, text.toUtf8().constData());
}

QString translatedText(const std::exception& e) {
    const auto* error = dynamic_cast<const Error*>(&e);
    if (error && error->message()) return translatedMessage(*error->message());
    return QCoreApplication::translate(kMessageContext, e.what());
}

QString translatedFullText(const std::exception& e) {
    const QString text = translatedText(e);
    const auto* error = dynamic_cast<const Error*>(&e);
    if (!error || error->detail().empty()) return text;
    return text + ": " + QString::fromStdString(error->detail());
}

QStringList installTranslations(QCoreApplication& app, const QLocale& locale) {
    QStringList installed;
    installedLanguage().clear();
    // Only Varnel's languages: Qt's texts in a language the rest of the
    // window does not speak would make a mixed window.
    const QString language = QLocale::languageToCode(locale.language());
    if (!availableLanguages().contains(language)) return installed;
    if (install(app, locale, QStringLiteral("varnel"), QString::fromLatin1(kCatalogueFolder))) {
        installed << QStringLiteral("varnel_") + language;
        installedLanguage() = language;
    }
    if (install(app, locale, QStringLiteral("qtbase"), qtCatalogueFolder()))
        installed << QStringLiteral("qtbase_") + language;
    return installed;
}

}  // namespace varnel
