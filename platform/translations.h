#pragma once
// The program's texts in the user's language. Varnel's own catalogues are
// built into the program (resources/translations, one Qt Linguist catalogue a
// language); Qt's own texts (the standard dialogs' buttons and labels) come
// from Qt's catalogues: on Linux the system's (Debian's qt6-translations-l10n),
// on Windows the "translations" folder beside the program.
//
// English is the language the program is written in: with an English locale,
// or one Varnel has no catalogue for, nothing is loaded and every text stays
// exactly as written. Names that are not texts (the settings folder, file,
// registry and command names, the help topics' ids) never go through here.

#include <QLocale>
#include <QStringList>

#include <exception>

#include "core/error.h"

class QCoreApplication;

namespace varnel {

// Loads and installs the catalogues for `locale` (the user's by default).
// Gives the names of the catalogues installed, such as "varnel_de" and
// "qtbase_de"; none for English or a language Varnel does not speak.
QStringList installTranslations(QCoreApplication& app, const QLocale& locale = QLocale());

// The languages Varnel has a catalogue of, besides English ("de", ...).
QStringList availableLanguages();

// The language installTranslations() installed last ("de"); empty for English.
QString currentLanguage();

// The help file in the current language: "Varnel_de.hlp" beside "Varnel.hlp"
// where that file exists, else `helpFile` itself. Its topics' ids are the same.
QString localizedHelpFile(const QString& helpFile);

// The texts of the toolkit-free code (core/error.h), which are written and
// printed in English, in the user's language: a message's source looked up in
// the context "varnel::msg" with its arguments filled in; a plain text looked
// up as a message without arguments (unchanged when it is none).
QString translatedMessage(const Message& message);
QString translatedMessage(const QString& text);
// The text of an error box for `e`: its message in the user's language. The
// detail stays out, as the window has always shown it.
QString translatedText(const std::exception& e);
// That text followed by ": " and the error's detail where it has one, as
// fullText() (core/error.h) joins them; the detail stays in the system's words.
QString translatedFullText(const std::exception& e);

}  // namespace varnel
