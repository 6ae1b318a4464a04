/*
 * Answers what the system's default locale, its number and its ANSI code page are, using one table
 * that links the three. An environment override is asked first; without one the answer starts from
 * QLocale::system(). The code page follows from the locale number unless it has an override of its
 * own, so overriding the number alone can change all three answers.
 */
#include "platform/SystemLocale.h"

namespace {

constexpr int UsEnglish = 1033;
constexpr int WesternCodePage = 1252;

struct TLocaleRow {
    int LocaleID;
    QLocale::Language Language;
    QLocale::Territory Territory; // AnyTerritory: every territory of the language
    int CodePage;
};

// Rows with a territory come before the language's catch-all row.
const TLocaleRow LocaleTable[] = {
    {1033, QLocale::English, QLocale::UnitedStates, 1252},
    {2057, QLocale::English, QLocale::UnitedKingdom, 1252},
    {1031, QLocale::German, QLocale::AnyTerritory, 1252},
    {1036, QLocale::French, QLocale::AnyTerritory, 1252},
    {1040, QLocale::Italian, QLocale::AnyTerritory, 1252},
    {3082, QLocale::Spanish, QLocale::AnyTerritory, 1252},
    {1046, QLocale::Portuguese, QLocale::Brazil, 1252},
    {1030, QLocale::Danish, QLocale::AnyTerritory, 1252},
    {1043, QLocale::Dutch, QLocale::AnyTerritory, 1252},
    {1035, QLocale::Finnish, QLocale::AnyTerritory, 1252},
    {1044, QLocale::NorwegianBokmal, QLocale::AnyTerritory, 1252},
    {1053, QLocale::Swedish, QLocale::AnyTerritory, 1252},
    {1049, QLocale::Russian, QLocale::AnyTerritory, 1251},
    {2052, QLocale::Chinese, QLocale::China, 936},
    {1042, QLocale::Korean, QLocale::AnyTerritory, 949},
    {1041, QLocale::Japanese, QLocale::AnyTerritory, 932},
};

const TLocaleRow *RowOfLocaleID(int lcid) {
    for (const TLocaleRow &row : LocaleTable)
        if (row.LocaleID == lcid)
            return &row;
    return nullptr;
}

// A decimal override from the environment; false when unset or not a number.
bool Override(const char *name, int &value) {
    bool ok = false;
    const int number = qEnvironmentVariableIntValue(name, &ok);
    if (ok)
        value = number;
    return ok;
}

} // namespace

// The first matching row wins. German of Austria takes the catch-all row and gives 1031, while
// English of Canada matches neither English row and falls back to 1033.
int LocaleIDOf(const QLocale &locale) {
    for (const TLocaleRow &row : LocaleTable)
        if (row.Language == locale.language() &&
            (row.Territory == QLocale::AnyTerritory || row.Territory == locale.territory()))
            return row.LocaleID;
    return UsEnglish;
}

int CodePageOfLocaleID(int lcid) {
    const TLocaleRow *row = RowOfLocaleID(lcid);
    return row ? row->CodePage : WesternCodePage;
}

int SystemDefaultLCID() {
    int lcid = 0;
    return Override("PULTRA_SYSTEM_LCID", lcid) ? lcid : LocaleIDOf(QLocale::system());
}

int SystemAnsiCodePage() {
    int codePage = 0;
    // An override is returned as it is, without a check against the table. An overridden locale
    // number of 1049 alone gives 1251.
    return Override("PULTRA_ANSI_CODEPAGE", codePage) ? codePage : CodePageOfLocaleID(SystemDefaultLCID());
}

QLocale SystemDefaultLocale() {
    int lcid = 0;
    if (!Override("PULTRA_SYSTEM_LCID", lcid))
        return QLocale::system();
    const TLocaleRow *row = RowOfLocaleID(lcid);
    // A number outside the table gives the C locale here, although SystemDefaultLCID still returns
    // that number and its code page falls back to 1252.
    if (!row)
        return QLocale::c();
    return QLocale(row->Language,
                   row->Territory == QLocale::AnyTerritory ? QLocale::AnyTerritory : row->Territory);
}
