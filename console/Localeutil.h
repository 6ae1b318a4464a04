#pragma once
// The language in use and the language files: the program-wide values every form reads, and the
// registry look-ups behind them.
#include "engine/Lang.h"

#include <QPointer>
#include <QString>

// The language code in use: the name of its folder under "Langs" ("enu", "jp_jpn").
extern QString g_LocaleExt;
// The language file and the help file in use.
extern QString g_LanguageFile;
extern QString g_HelpFile;
// The program-wide translator for texts outside forms; the main window owns it.
extern QPointer<TLanguage> g_Language;

// The translation of an English text by the program-wide translator; the text itself without one.
QString TranslateMessage(const QString &english);
// A translated text with a value in its one placeholder ("%s", "%d" or "%1"), never used as a format;
// a text without one gets the value after it, or before it with valueFirst.
QString FillPlaceholder(const QString &text, const QString &value, bool valueFirst = false);

// Current user "Control Panel\International\Geo", value "Nation"; empty when absent.
QString ReadGeoNation();
// The language code from the registry value "Language", else from the user's language when the
// program has a folder for it, else "enu" ("jp_enu" for the nation "122").
QString ReadLanguageCode();
// program folder + "/Langs/" + code + "/Data/Pultra.ini". The code's folder is found without regard
// to case.
QString GetLanguageFilePathFor(const QString &code);
// The folder of the language code under "Langs" as it is on disk (the code itself when none matches).
QString LanguageFolderFor(const QString &code);

// g_HelpFile for g_LocaleExt: its own help file, the Portuguese and Spanish codes the "ptb" and "esn"
// help, the languages without a help of their own the "enu" help; the "enu" help when the file is
// missing.
void UpdateHelpFilePath();
// Whether the language file's "Multibyte Code Page" and "Locale ID" suit this system: 0 or the
// system's own value.
bool IsLanguageCodePageUsable(const QString &languageFile);
bool IsLanguageLocaleUsable(const QString &languageFile);
// The language code of a language file: its folder under "Langs", two levels above the file
// (".../Langs/jp_enu/Data/Pultra.ini" gives "jp_enu").
QString LanguageCodeOfFile(const QString &languageFile);
// The short code of a language file: the last three characters of its language code, or the whole
// code when it is shorter ("jp_enu" gives "enu", "nl" gives "nl").
QString LanguageShortCodeOfFile(const QString &languageFile);
