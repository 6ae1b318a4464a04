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
