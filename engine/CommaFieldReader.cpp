/*
 * Splits a line of comma-separated text into fields, with quotes protecting commas, and converts
 * fields to numbers or flags. The member functions share one position that each read moves past
 * its field and the comma after it, so fields must be read or skipped in their order on the line.
 * A line end stops every read and is not consumed; further reads there give empty text, and so 0
 * or false. ReadView applies the same splitting to a text and position supplied by the caller, and
 * copies only when a field contains quotes.
 */
#include "engine/CommaFieldReader.h"
#include "platform/TextEncoding.h"

#include <cstddef>
#include <limits>
#include <utility>

namespace {

bool IsLineEnd(QChar c) {
    return c == QLatin1Char('\r') || c == QLatin1Char('\n');
}

// Gives -1 for a character that is no digit in the base: 'a' is 10 in base 16 but refused in base
// 10.
int DigitValue(QChar c, int base) {
    const char16_t u = c.unicode();
    int value;
    if (u >= u'0' && u <= u'9')
        value = u - u'0';
    else if (u >= u'a' && u <= u'f')
        value = u - u'a' + 10;
    else if (u >= u'A' && u <= u'F')
        value = u - u'A' + 10;
    else
        return -1;
    return value < base ? value : -1;
}

} // namespace

// The position must not be negative, as the reads test only the upper bound.
TCommaFieldReader::TCommaFieldReader(QString text, int position) : m_Text(std::move(text)), m_Pos(position) {}

QString TCommaFieldReader::FromUtf16BE(const std::uint8_t *data, int len) {
    // The length test also keeps a negative len from turning into a huge size in the cast below.
    if (data == nullptr || len < 2)
        return {};
    QString text = Utf16BEToText(data, static_cast<std::size_t>(len), true);
    // A byte-order mark at the start is no text.
    if (text.startsWith(QChar(0xFEFF)))
        text.remove(0, 1);
    return text;
}

// A quote may stand anywhere in a field; it switches quoting and is itself dropped. From "a,b"c,d
// the first read gives a,bc and the second d. A doubled quote adds nothing to the text, and a line
// end closes the field even inside quotes.
QString TCommaFieldReader::ReadText() {
    QString field;
    bool quoted = false;
    const int size = static_cast<int>(m_Text.size());
    const QChar *data = m_Text.constData();
    // Runs between quotes are appended whole.
    int run = m_Pos;
    const auto endRun = [&] {
        if (m_Pos > run)
            field.append(data + run, m_Pos - run);
    };
    while (m_Pos < size) {
        const QChar c = data[m_Pos];
        if (IsLineEnd(c))
            break;
        if (c == QLatin1Char('"')) {
            endRun();
            quoted = !quoted;
            run = ++m_Pos;
            continue;
        }
        if (c == QLatin1Char(',') && !quoted) {
            endRun();
            // Only a comma is stepped over. After the last comma of a line the position is at the
            // line end, so AtLineEnd is already true although an empty field follows.
            ++m_Pos;
            return field;
        }
        ++m_Pos;
    }
    endRun();
    return field;
}

QString TCommaFieldReader::ReadText(int capacity) {
    // The whole field is consumed before the cut, so an overlong one does not spill into the next
    // read.
    return Cut(ReadText(), capacity);
}

std::uint32_t TCommaFieldReader::ReadUnsigned() {
    return ToUnsigned(ReadText(), 10);
}

bool TCommaFieldReader::ReadFlag() {
    // Any nonzero number counts as set; a word such as "true" has no digits, reads as 0 and gives
    // false.
    return ReadUnsigned() != 0;
}

std::uint32_t TCommaFieldReader::ReadHex() {
    return ToUnsigned(ReadText(), 16);
}

void TCommaFieldReader::Skip(int fields) {
    for (int i = 0; i < fields; ++i)
        ReadText();
}

bool TCommaFieldReader::AtLineEnd() const {
    return m_Pos >= m_Text.size() || IsLineEnd(m_Text.at(m_Pos));
}

// Skips leading blanks, then stops at the first character that is no digit: "12x" gives 12, while
// "-5" and an empty text give 0. In base 16 "0x1F" gives 0, because the x ends the number.
std::uint32_t TCommaFieldReader::ToUnsigned(const QString &text, int base) {
    constexpr std::uint64_t kMax = std::numeric_limits<std::uint32_t>::max();
    int i = 0;
    const int size = static_cast<int>(text.size());
    while (i < size && (text.at(i) == QLatin1Char(' ') || text.at(i) == QLatin1Char('\t')))
        ++i;
    std::uint64_t value = 0;
    for (; i < size; ++i) {
        const int digit = DigitValue(text.at(i), base);
        if (digit < 0)
            break;
        value = value * static_cast<std::uint64_t>(base) + static_cast<std::uint64_t>(digit);
        // Holding the value at 2^32 leaves ample room in 64 bits for the next step, even times 16
        // plus 15. So "4294967296" and anything larger come out as 4294967295.
        if (value > kMax)
            value = kMax + 1; // keeps saturating without overflow
    }
    return static_cast<std::uint32_t>(value > kMax ? kMax : value);
}

QString TCommaFieldReader::Cut(const QString &text, int capacity) {
    // A negative capacity means no limit, while 0 gives an empty text.
    if (capacity < 0 || text.size() <= capacity)
        return text;
    int n = capacity;
    if (n > 0 && text.at(n - 1).isHighSurrogate())
        --n;
    return text.left(n);
}

// The view returned points into text or into scratch, so both must outlive it, and the next quoted
// field read with the same scratch overwrites it. The position must lie between 0 and the text's
// size.
QStringView TCommaFieldReader::ReadView(QStringView text, int &position, int capacity, QString &scratch) {
    const int size = static_cast<int>(text.size());
    const QChar *data = text.data();
    const int start = position;
    int pos = start;
    // The common case first: no quote before the field's end.
    while (pos < size) {
        const QChar c = data[pos];
        if (IsLineEnd(c) || c == QLatin1Char(',') || c == QLatin1Char('"'))
            break;
        ++pos;
    }
    QStringView field;
    if (pos >= size || data[pos] != QLatin1Char('"')) {
        field = text.sliced(start, pos - start);
        if (pos < size && data[pos] == QLatin1Char(','))
            ++pos;
        position = pos;
    } else {
        scratch.resize(0);
        bool quoted = false;
        // A quote was found, so the field is read again from its start: characters before the
        // quote belong to it as well.
        pos = start;
        int run = pos;
        while (pos < size) {
            const QChar c = data[pos];
            if (IsLineEnd(c))
                break;
            if (c == QLatin1Char('"')) {
                scratch.append(data + run, pos - run);
                quoted = !quoted;
                run = ++pos;
                continue;
            }
            if (c == QLatin1Char(',') && !quoted)
                break;
            ++pos;
        }
        scratch.append(data + run, pos - run);
        if (pos < size && data[pos] == QLatin1Char(','))
            ++pos;
        position = pos;
        // The view is taken after the last append, since an append may move the buffer.
        field = scratch;
    }
    // The position is already past the whole field, so this cut shortens only the view.
    if (capacity >= 0 && field.size() > capacity) {
        qsizetype n = capacity;
        if (n > 0 && field.at(n - 1).isHighSurrogate())
            --n;
        field = field.first(n);
    }
    return field;
}
