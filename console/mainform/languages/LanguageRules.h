#pragma once
// The languages the console offers and which of them a system locale allows: the Language menu's
// rows in menu order, and the locales that restrict the choice to English and their own language.
#include <QString>

#include <vector>

struct TLanguageRow {
    QString Folder;      // the language's folder under "Langs"
    QString DisplayName; // the menu item's caption
};

// The 17 rows in menu order; for the nation "122" (Japan) US English and Japanese lie in "jp_enu"
// and "jp_jpn".
std::vector<TLanguageRow> LanguageMenuRows(const QString &nation);

// The own language of a restricted locale: "rus" for 1049, "chs" for 2052, "kor" for 1042; empty
// for every other locale.
QString RestrictedLocaleLanguage(int lcid);
// Whether a language of that short code may be set on the locale: always, except on a restricted
// locale, which takes only "eng", "enu" and its own language (without regard to case).
bool IsLanguageAllowedOnLocale(int lcid, const QString &shortCode);
// Whether the Language menu shows the item: always, except on a restricted locale, which shows the
// allowed languages and the checked item.
bool IsLanguageItemShown(int lcid, const QString &shortCode, bool checked);
