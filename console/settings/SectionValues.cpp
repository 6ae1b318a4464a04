/*
 * Turns the Name=Value lines of a string list into typed values and back. Each reader goes through
 * FindValue for the raw text, then parses it and falls back to the caller's default when the line
 * is absent or the text does not parse. Each writer formats its value and hands it to Append,
 * which adds a line at the end without looking for an older one. A list must therefore be cleared
 * before a save, or the readers keep finding the earlier line.
 */
#include "console/settings/SectionValues.h"

#include <cmath>
#include <limits>

namespace {

// The index of the first line of that name, -1 when none; the list's own case setting does not
// matter here.
int FindName(const TStringList &list, const QString &name) {
    for (int i = 0; i < list.Count(); ++i) {
        const QString line = list.Strings(i);
        const qsizetype sep = line.indexOf(QLatin1Char('='));
        // A line without "=" has no name and is passed over. The name is not trimmed, so "Type =x"
        // does not match "Type".
        if (sep >= 0 && QStringView(line).left(sep).compare(name, Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}

bool FindValue(const TStringList *list, const QString &name, QString &value) {
    if (!list)
        return false;
    const int index = FindName(*list, name);
    if (index < 0)
        return false;
    const QString line = list->Strings(index);
    // Only the first "=" separates: "Key=a=b" yields "a=b".
    value = line.mid(line.indexOf(QLatin1Char('=')) + 1);
    return true;
}

void Append(TStringList *list, const QString &name, const QString &value) {
    if (list)
        list->Add(name + QLatin1Char('=') + value);
}

int DigitValue(char16_t c, int base) {
    int v = -1;
    if (c >= '0' && c <= '9')
        v = c - '0';
    else if (c >= 'a' && c <= 'f')
        v = c - 'a' + 10;
    else if (c >= 'A' && c <= 'F')
        v = c - 'A' + 10;
    // A digit too large for the base is refused as well: "a" is 10, valid in base 16 but -1 in
    // base 10.
    return v < base ? v : -1;
}

} // namespace

// Succeeds only when the whole text is a number; "5 " fails on its trailing blank. On failure
// value is left untouched.
bool TryParseIntValue(const QString &text, int &value) {
    // As profiles write integers: leading blanks, a sign, then decimal digits or "$", "0x" or "x"
    // and hexadecimal digits, which may fill all 32 bits.
    qsizetype p = 0;
    const qsizetype n = text.size();
    while (p < n && text[p] == QLatin1Char(' '))
        ++p;
    bool negative = false;
    if (p < n && (text[p] == QLatin1Char('-') || text[p] == QLatin1Char('+')))
        negative = text[p++] == QLatin1Char('-');
    int base = 10;
    const auto isX = [&](qsizetype i) { return text[i] == QLatin1Char('x') || text[i] == QLatin1Char('X'); };
    // "0x" must be tested before the plain digits, or the "0" would be read as decimal and the "x"
    // refused. The test of p + 1 against n keeps isX inside the text.
    if (p + 1 < n && text[p] == QLatin1Char('0') && isX(p + 1)) {
        base = 16;
        p += 2;
    } else if (p < n && (text[p] == QLatin1Char('$') || isX(p))) {
        base = 16;
        ++p;
    }
    // Catches the empty text as well as a lone sign or prefix such as "-" or "0x".
    if (p >= n)
        return false;
    uint64_t magnitude = 0;
    for (; p < n; ++p) {
        const int digit = DigitValue(text[p].unicode(), base);
        if (digit < 0)
            return false;
        magnitude = magnitude * static_cast<uint64_t>(base) + static_cast<uint64_t>(digit);
        // Checked after each digit, so the 64-bit magnitude cannot wrap however long the text is.
        if (magnitude > 0xFFFFFFFFull)
            return false;
    }
    int64_t result = 0;
    if (base == 16) {
        // Hexadecimal digits are taken as a 32-bit pattern: "$FFFFFFFF" becomes -1, and "-$10"
        // becomes -16 through the negation below.
        result = static_cast<int32_t>(static_cast<uint32_t>(magnitude));
    } else {
        result = static_cast<int64_t>(magnitude);
        // The negative range reaches one further: "-2147483648" is accepted, "2147483648" is not.
        if (result > (negative ? 2147483648LL : 2147483647LL))
            return false;
    }
    value = static_cast<int>(negative ? -result : result);
    return true;
}

QString ReadStringValue(const TStringList *list, const QString &name, const QString &def) {
    QString value;
    return FindValue(list, name, value) ? value : def;
}

void WriteStringValue(TStringList *list, const QString &name, const QString &value) {
    Append(list, name, value);
}

int ReadIntValue(const TStringList *list, const QString &name, int def) {
    QString text;
    int value = 0;
    return FindValue(list, name, text) && TryParseIntValue(text, value) ? value : def;
}

void WriteIntValue(TStringList *list, const QString &name, int value) {
    Append(list, name, QString::number(value));
}

uint16_t ReadWordValue(const TStringList *list, const QString &name, uint16_t def) {
    QString text;
    int value = 0;
    if (!FindValue(list, name, text) || !TryParseIntValue(text, value))
        return def;
    // Out-of-range numbers wrap instead of giving the default: 65537 becomes 1 and -1 becomes
    // 65535.
    return static_cast<uint16_t>(static_cast<uint32_t>(value) & 0xFFFFu);
}

void WriteWordValue(TStringList *list, const QString &name, uint16_t value) {
    Append(list, name, QString::number(value));
}

bool ReadBoolValue(const TStringList *list, const QString &name, bool def) {
    QString text;
    if (!FindValue(list, name, text))
        return def;
    int number = 0;
    // Numbers are tried first, so "2" and "$1" are true. The words are compared untrimmed, and
    // other texts such as "yes" give the default.
    if (TryParseIntValue(text, number))
        return number != 0;
    if (text.compare(QLatin1String("True"), Qt::CaseInsensitive) == 0)
        return true;
    if (text.compare(QLatin1String("False"), Qt::CaseInsensitive) == 0)
        return false;
    return def;
}

void WriteBoolValue(TStringList *list, const QString &name, bool value) {
    Append(list, name, BoolToValueText(value));
}

QString BoolToValueText(bool value) {
    return value ? QStringLiteral("1") : QStringLiteral("0");
}

double ReadFloatValue(const TStringList *list, const QString &name, float def) {
    QString text;
    if (!FindValue(list, name, text))
        return def;
    bool ok = false;
    const double value = text.trimmed().toDouble(&ok);
    return ok && std::isfinite(value) ? value : static_cast<double>(def);
}

QString FloatToValueText(double value) {
    // The general format of stored floats: "1E20", "1.5E-7", otherwise plain digits.
    QString text = QString::number(value, 'g', 15);
    const qsizetype e = text.indexOf(QLatin1Char('e'));
    if (e < 0)
        return text;
    QString mantissa = text.left(e);
    QString exponent = text.mid(e + 1);
    bool negative = exponent.startsWith(QLatin1Char('-'));
    if (exponent.startsWith(QLatin1Char('-')) || exponent.startsWith(QLatin1Char('+')))
        exponent.remove(0, 1);
    // The size test keeps at least one exponent digit.
    while (exponent.size() > 1 && exponent.startsWith(QLatin1Char('0')))
        exponent.remove(0, 1);
    return mantissa + QLatin1Char('E') + (negative ? QStringLiteral("-") : QString()) + exponent;
}

void WriteFloatValue(TStringList *list, const QString &name, float value) {
    Append(list, name, FloatToValueText(static_cast<double>(value)));
}
