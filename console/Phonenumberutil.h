#pragma once
// Dial strings: the characters a number is dialled with, and the dialling rules for numbers written
// in the international "+" form.
//
// The dialling rules stand in for the desktop's own: the file "Data/DiallingRules.ini" of the
// per-user data folder, section "Dialling Rules", keys "Country Code", "Area Code", "Outside Line",
// "National Prefix" and "International Prefix".
#include <QString>

struct TDiallingRules {
    QString CountryCode;         // the country the console dials from, "44"
    QString AreaCode;            // its area code, "1234"; empty when numbers have none
    QString OutsideLine;         // dialled before every number, "9"; often empty
    QString NationalPrefix;      // before a national number, "0"
    QString InternationalPrefix; // before a foreign country code, "00"
};

// The characters of the number that are in "0123456789*#+", in their order.
QString StripDialString(const QString &number);
// A number that begins with "+" goes through the dialling rules; any failure keeps it as given. The
// result is stripped in every case.
QString TranslateDialString(const QString &number);

QString DiallingRulesFile();
// False when the file is missing or names no country code of digits.
bool LoadDiallingRules(TDiallingRules &rules);
// "+CC (AREA) SUBSCRIBER" or "+CC SUBSCRIBER" (blanks, "-", "." and "/" between parts) into the number
// to dial; "(0)" after the country code marks the national prefix and is never dialled. False when
// the number is not in that form or the rules are unusable.
bool TranslateCanonicalNumber(const QString &number, const TDiallingRules &rules, QString &dialable);
