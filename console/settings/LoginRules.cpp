/*
 * Turns the login's address text and the reconnect countdown into usable strings. CountdownText
 * picks a translated format, and each format goes through a helper to FormatIntegers, which
 * reports how many numbers it placed. That count decides between the translation and the English
 * text.
 */
#include "console/settings/LoginRules.h"

#include <QStringList>

const QString AdminUserName = QStringLiteral("Supervisorial");

TSessionSeams &SessionSeams() {
    static TSessionSeams seams;
    return seams;
}

TAddressSplit SplitAddress(const QString &text) {
    const qsizetype slash = text.indexOf(QLatin1Char('/'));
    if (slash < 0)
        return {text, QString()};
    // Only the first slash splits: "host/a/b" gives "host" and "a/b".
    return {text.left(slash), text.mid(slash + 1)};
}

bool IsDottedAddress(const QString &host) {
    const QStringList parts = host.split(QLatin1Char('.'));
    // The split keeps empty parts, so "1..2.3" passes this count and is turned down by the empty
    // check below.
    if (parts.size() != 4)
        return false;
    for (const QString &part : parts) {
        if (part.isEmpty() || part.size() > 3)
            return false;
        for (const QChar c : part)
            if (c < QLatin1Char('0') || c > QLatin1Char('9'))
                return false;
        if (part.toInt() > 255)
            return false;
    }
    return true;
}

QString FormatIntegers(const QString &format, std::initializer_list<long long> values, qsizetype *placed) {
    QString out;
    auto next = values.begin();
    for (int i = 0; i < format.size(); ++i) {
        const QChar c = format[i];
        if (c != QLatin1Char('%')) {
            out += c;
            continue;
        }
        int j = i + 1;
        bool zero = false;
        if (j < format.size() && format[j] == QLatin1Char('0')) {
            zero = true;
            ++j;
        }
        int width = 0;
        // Digits are taken only while the width is below 100, so it ends at 999 at most.
        while (j < format.size() && format[j].isDigit() && width < 100)
            width = width * 10 + format[j++].digitValue();
        if (j < format.size() && format[j] == QLatin1Char('d') && next != values.end()) {
            // "%02d" with 5 gives "05"; "%2d" pads with a space.
            out += QStringLiteral("%1").arg(*next++, width, 10, zero ? QLatin1Char('0') : QLatin1Char(' '));
            i = j;
        } else if (j == i + 1 && j < format.size() && format[j] == QLatin1Char('%')) {
            // Both signs are consumed, so "%%d" comes out as the text "%d" and takes no number.
            out += QLatin1Char('%');
            i = j;
        } else {
            // Only the sign is copied; the characters after it follow in the next rounds.
            out += c;
        }
    }
    if (placed)
        *placed = next - values.begin();
    return out;
}

namespace {

// Every number in its place, or the English text of the shipped language file.
QString FormatAllIntegers(const QString &format, const char *english,
                          std::initializer_list<long long> values) {
    // A translation with one "%d" for two values places 1 of 2 and is dropped whole.
    qsizetype placed = 0;
    const QString text = FormatIntegers(format, values, &placed);
    if (placed == static_cast<qsizetype>(values.size()))
        return text;
    return FormatIntegers(QString::fromLatin1(english), values);
}

} // namespace

QString CountdownText(int ticks, long long minutesDisconnected, const QString &minutesFormat,
                      const QString &secondsFormat, const QString &disconnectedFormat) {
    // 125 ticks give 2 and 5, "2 min 05 s"; 45 ticks take the seconds format.
    QString text =
        ticks / 60 != 0
            ? FormatAllIntegers(minutesFormat, "Reconnecting after %d min %02d s", {ticks / 60, ticks % 60})
            : FormatAllIntegers(secondsFormat, "Reconnecting after %d s", {ticks % 60});
    text += QLatin1Char(' ');
    if (minutesDisconnected >= 1)
        text += FormatAllIntegers(disconnectedFormat, "(disconnected for %d h %02d min)",
                                  {minutesDisconnected / 60, minutesDisconnected % 60});
    return text;
}
