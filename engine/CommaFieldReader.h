#pragma once
// Reads one line of comma-separated fields from the UTF-16 text of a data-file reply (or of a
// call-control text), one field at a time from a moving position. A '"' switches quoting on and off
// and is never copied; inside quotes ',' is an ordinary character. A carriage return or line feed
// ends the line: it is not stepped over, so every later field on the line reads empty.
#include <QString>
#include <QStringView>

#include <cstdint>

class TCommaFieldReader {
public:
    // Reads from `position` on (0: the start).
    explicit TCommaFieldReader(QString text, int position = 0);

    // Big-endian UTF-16 bytes as text, up to the first NUL unit; a byte-order mark is dropped and an
    // odd last byte ignored.
    static QString FromUtf16BE(const std::uint8_t *data, int len);

    // The whole field, however long.
    QString ReadText();
    // The field cut to `capacity` units (never half a surrogate pair).
    QString ReadText(int capacity);
    // Decimal: blanks skipped, digits up to the first other character, 0 without any; saturates.
    std::uint32_t ReadUnsigned();
    // The decimal value is not 0 ("Y" is therefore false).
    bool ReadFlag();
    // Base 16, the same rules.
    std::uint32_t ReadHex();
    void Skip(int fields);

    // True once the reading has reached a line end or the end of the text.
    bool AtLineEnd() const;
    int Position() const { return m_Pos; }

    // The number rules on a text of its own (a field or any other text).
    static std::uint32_t ToUnsigned(const QString &text, int base);
    static QString Cut(const QString &text, int capacity);
    // The field at `position` as ReadText(capacity) reads it, without a copy where none is needed:
    // an unquoted field is a view into `text`; a quoted one is put together in `scratch`, which the
    // view then shows (until the next call with it). The position moves past the field.
    static QStringView ReadView(QStringView text, int &position, int capacity, QString &scratch);

private:
    QString m_Text;
    int m_Pos = 0;
};
