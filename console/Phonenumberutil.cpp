/*
 * Turns a phone number as written into the characters to dial. TranslateDialString sends a number
 * that begins with "+" through rules read from the ini file on each call; TranslateCanonicalNumber
 * splits it into country, area and subscriber and puts the prefixes in front. StripDialString
 * filters the result, and after a failure it filters the original number instead.
 */
#include "console/Phonenumberutil.h"

#include "console/Browseutilunit.h"
#include "console/widgets/Editutil.h"
#include "platform/IniFile.h"

#include <exception>

namespace {

// An empty text is no number, which is how a missing country code makes the rules unusable.
bool IsDigits(const QString &s) {
    if (s.isEmpty())
        return false;
    for (QChar c : s)
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return false;
    return true;
}

bool IsSeparator(QChar c) {
    return c == QLatin1Char(' ') || c == QLatin1Char('-') || c == QLatin1Char('.') || c == QLatin1Char('/');
}

QString DigitsOnly(const QString &s) {
    QString result;
    for (QChar c : s)
        if (c >= QLatin1Char('0') && c <= QLatin1Char('9'))
            result += c;
    return result;
}

} // namespace

QString StripDialString(const QString &number) {
    QString result;
    for (QChar c : number)
        if (DialCharacters.contains(c))
            result += c;
    return result;
}

QString DiallingRulesFile() {
    return GetUserDataPath(QStringLiteral("/Data/DiallingRules.ini"));
}

bool LoadDiallingRules(TDiallingRules &rules) {
    try {
        const TMemIniFile ini(DiallingRulesFile());
        if (!ini.Loaded())
            return false;
        const QString section = QStringLiteral("Dialling Rules");
        // Only trimmed, not filtered: "+44" here fails the digit check at the end, while an area
        // code "(1234)" is reduced to "1234".
        rules.CountryCode = ini.ReadString(section, QStringLiteral("Country Code"), QString()).trimmed();
        rules.AreaCode = DigitsOnly(ini.ReadString(section, QStringLiteral("Area Code"), QString()));
        rules.OutsideLine =
            StripDialString(ini.ReadString(section, QStringLiteral("Outside Line"), QString()));
        rules.NationalPrefix =
            StripDialString(ini.ReadString(section, QStringLiteral("National Prefix"), QString()));
        rules.InternationalPrefix =
            StripDialString(ini.ReadString(section, QStringLiteral("International Prefix"), QString()));
        return IsDigits(rules.CountryCode);
    } catch (const std::exception &) {
        return false;
    }
}

bool TranslateCanonicalNumber(const QString &number, const TDiallingRules &rules, QString &dialable) {
    const QString text = number.trimmed();
    if (!text.startsWith(QLatin1Char('+')) || !IsDigits(rules.CountryCode))
        return false;
    const QString rest = text.mid(1);
    qsizetype p = 0;
    while (p < rest.size() && rest[p].isDigit())
        ++p;
    QString country = rest.left(p);
    QString area;
    QString subscriber;
    if (country.isEmpty())
        return false;
    if (p == rest.size()) {
        // Digits only: the country is known only when it is our own.
        if (country.startsWith(rules.CountryCode)) {
            // With country code "44", "+441234567890" leaves "1234567890". The area stays empty,
            // so the number is dialled with the national prefix.
            subscriber = country.mid(rules.CountryCode.size());
            country = rules.CountryCode;
        } else {
            // "+33123456789" stays whole; the empty country makes the result below the
            // international prefix and all these digits.
            subscriber = country;
            country.clear();
        }
    } else {
        while (p < rest.size() && IsSeparator(rest[p]))
            ++p;
        if (p < rest.size() && rest[p] == QLatin1Char('(')) {
            const qsizetype close = rest.indexOf(QLatin1Char(')'), p);
            if (close < 0)
                return false;
            const QString group = rest.mid(p + 1, close - p - 1).trimmed();
            if (!IsDigits(group))
                return false;
            // With "+44 (0) 1234 567890" the area stays empty, and the national prefix "0" added
            // below gives "01234567890".
            if (group != QLatin1String("0"))
                area = group;
            p = close + 1;
        }
        const QString remainder = rest.mid(p);
        // Letters or a second bracket reject the number, so "+44 (1234) 567 ext 8" is not dialled
        // with the 8 run on.
        for (QChar c : remainder)
            if (!c.isDigit() && !IsSeparator(c))
                return false;
        subscriber = DigitsOnly(remainder);
    }
    if (subscriber.isEmpty())
        return false;

    // For country "44", area "1234" and prefixes "0" and "00": "+44 (1234) 567890" gives "567890",
    // "+44 (20) 5678" gives "0205678" and "+33 (1) 234" gives "00331234".
    QString result;
    if (country.isEmpty())
        result = rules.InternationalPrefix + subscriber;
    else if (country != rules.CountryCode)
        result = rules.InternationalPrefix + country + area + subscriber;
    else if (!area.isEmpty() && area == rules.AreaCode)
        result = subscriber;
    else
        result = rules.NationalPrefix + area + subscriber;
    // Written only on success; after a false return the caller's text is unchanged.
    dialable = rules.OutsideLine + result;
    return true;
}

QString TranslateDialString(const QString &number) {
    if (!number.startsWith(QLatin1Char('+')))
        return StripDialString(number);
    TDiallingRules rules;
    QString dialable;
    if (LoadDiallingRules(rules) && TranslateCanonicalNumber(number, rules, dialable))
        return StripDialString(dialable);
    return StripDialString(number);
}
