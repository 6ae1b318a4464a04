/*
 * Tests and trims typed text one UTF-16 unit at a time: three checks that stop at the first unit
 * they refuse, and a filter that drops control characters before it cuts to length.
 */
#include "engine/DialStringCheck.h"

#include <cstring>

bool IsDialString(const QString &number) {
    // strchr also matches the terminating null, so a zero unit, or one that toLatin1 would turn
    // into zero, has to be refused before it is asked.
    for (const QChar c : number)
        if (c.unicode() > 0x7F || c.unicode() == 0 || std::strchr(kDialCharacters, c.toLatin1()) == nullptr)
            return false;
    return true;
}

bool IsExtension(const QString &extension) {
    if (extension.isEmpty())
        return false;
    for (const QChar c : extension)
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return false;
    return true;
}

bool IsGroupName(const QString &name) {
    if (name.trimmed().isEmpty())
        return false;
    for (const QChar c : name)
        if (c.unicode() < 0x20 || c.unicode() == 0x7F || c == QLatin1Char('@') || c == QLatin1Char(';') ||
            c == QLatin1Char(','))
            return false;
    return true;
}

QString CleanFreeText(const QString &text, int room) {
    QString clean;
    clean.reserve(text.size());
    for (const QChar c : text) {
        // Cc covers the C0 and C1 ranges and DEL; line and paragraph separators break lines too.
        const QChar::Category category = c.category();
        if (category == QChar::Other_Control || category == QChar::Separator_Line ||
            category == QChar::Separator_Paragraph)
            continue;
        clean.append(c);
    }
    if (room < 0)
        room = 0;
    if (clean.size() > room) {
        // With room 5 and a pair at indexes 4 and 5, the cut moves back to 4, so no lone high
        // surrogate ends the text.
        int cut = room;
        if (cut > 0 && clean.at(cut - 1).isHighSurrogate())
            --cut;
        clean.truncate(cut);
    }
    return clean;
}
