/*
 * Builds the rows of the language menu and decides, by locale id, which languages may be set or
 * shown. RestrictedLocaleLanguage holds the restricted locales, IsLanguageAllowedOnLocale tests a
 * short code against them, and IsLanguageItemShown adds an exception for the checked item. The
 * functions keep no state between calls.
 */
#include "console/mainform/languages/LanguageRules.h"

namespace {

const QString JapanNation = QStringLiteral("122");

} // namespace

std::vector<TLanguageRow> LanguageMenuRows(const QString &nation) {
    // The nation changes only the folders of two rows; captions and order stay the same.
    const bool japan = nation == JapanNation;
    return {
        {QStringLiteral("chs"), QStringLiteral("简体中文")},
        {QStringLiteral("dan"), QStringLiteral("Dansk")},
        {QStringLiteral("nl"), QStringLiteral("Nederlands")},
        {QStringLiteral("eng"), QStringLiteral("English(UK)")},
        {japan ? QStringLiteral("jp_enu") : QStringLiteral("enu"), QStringLiteral("English(US)")},
        {QStringLiteral("fi"), QStringLiteral("Suomi")},
        {QStringLiteral("fr"), QStringLiteral("Français")},
        {QStringLiteral("de"), QStringLiteral("Deutsch")},
        {QStringLiteral("ita"), QStringLiteral("Italiano")},
        {QStringLiteral("kor"), QStringLiteral("한국어")},
        {QStringLiteral("nor"), QStringLiteral("Norsk")},
        {QStringLiteral("ptb"), QStringLiteral("Português (Brasil)")},
        {QStringLiteral("rus"), QStringLiteral("Русский")},
        {QStringLiteral("es"), QStringLiteral("Español (España)")},
        {QStringLiteral("esn"), QStringLiteral("Español (Alf. Internacional)")},
        {QStringLiteral("sv"), QStringLiteral("Svenska")},
        {japan ? QStringLiteral("jp_jpn") : QStringLiteral("jpn"), QStringLiteral("日本語")},
    };
}

QString RestrictedLocaleLanguage(int lcid) {
    switch (lcid) {
    case 1049:
        return QStringLiteral("rus");
    case 2052:
        return QStringLiteral("chs");
    case 1042:
        return QStringLiteral("kor");
    default:
        return {};
    }
}

bool IsLanguageAllowedOnLocale(int lcid, const QString &shortCode) {
    const QString own = RestrictedLocaleLanguage(lcid);
    // Empty means unrestricted, so a locale added to the switch above is restricted here at once.
    if (own.isEmpty())
        return true;
    // For 1049 the choice is eng, enu and rus: "ENU" passes, "de" does not.
    for (const QString &allowed : {QStringLiteral("eng"), QStringLiteral("enu"), own})
        if (shortCode.compare(allowed, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

bool IsLanguageItemShown(int lcid, const QString &shortCode, bool checked) {
    // The checked item stays visible even where its language is not allowed, so the menu does not
    // hide its own current choice.
    return checked || IsLanguageAllowedOnLocale(lcid, shortCode);
}
