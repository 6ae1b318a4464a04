#pragma once
// The system's locale and multibyte code page in the Windows numbering that language files name
// ("Locale ID" 1031 for German, "Multibyte Code Page" 1252 for Western European). Taken from
// QLocale::system() through one table; PULTRA_SYSTEM_LCID and PULTRA_ANSI_CODEPAGE override them.
#include <QLocale>

// The system default locale number; 1033 (US English) for a locale the table does not hold, the
// "C" locale too.
int SystemDefaultLCID();
// The process's multibyte code page: the one of the system locale's row, 1252 outside the table.
int SystemAnsiCodePage();
// The locale that SystemDefaultLCID stands for; the "C" locale for a number the table does not hold.
QLocale SystemDefaultLocale();

// The table's rows: the locale number of a locale (1033 outside the table) and the code page of a
// locale number (1252 outside the table).
int LocaleIDOf(const QLocale &locale);
int CodePageOfLocaleID(int lcid);
