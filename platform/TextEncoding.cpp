/*
 * Turns the bytes of text files into QString and back, with or without a byte-order mark.
 * DecodeText picks the encoding from the mark, or else from the caller's fallback, and reports it
 * through found; handing that value to EncodeText writes the same kind of mark, or none, again.
 * ReadTextFile and WriteTextFile put the file access around these two. The raw UTF-16 functions at
 * the end serve buffers in which no mark is looked for.
 */
#include "platform/TextEncoding.h"

#include <QFile>
#include <QSaveFile>

namespace {

// Compares as unsigned char because plain char may be signed: 0xEF would then read as -17 and
// match no mark. Input shorter than the mark does not match, so an empty file goes to the
// fallback.
bool StartsWith(const QByteArray &bytes, std::initializer_list<unsigned char> mark) {
    if (bytes.size() < static_cast<qsizetype>(mark.size()))
        return false;
    qsizetype i = 0;
    for (unsigned char c : mark)
        if (static_cast<unsigned char>(bytes[i++]) != c)
            return false;
    return true;
}

// Our own UTF-16 decoding keeps lone surrogates as they are, so that a file read and written back
// comes out the same; a stray last byte becomes a replacement character rather than vanishing.
QString DecodeUtf16(const QByteArray &bytes, qsizetype start, bool bigEndian) {
    QString text;
    // Counts whole units after the mark: 7 bytes with start 2 leave 5, which are 2 units and a
    // stray byte. The one extra place reserved is for the replacement character.
    const qsizetype units = (bytes.size() - start) / 2;
    text.reserve(units + 1);
    for (qsizetype i = 0; i < units; ++i) {
        const auto b0 = static_cast<unsigned char>(bytes[start + 2 * i]);
        const auto b1 = static_cast<unsigned char>(bytes[start + 2 * i + 1]);
        // The bytes 20 AC become U+20AC when big-endian and U+AC20 otherwise.
        const char16_t unit =
            bigEndian ? static_cast<char16_t>((b0 << 8) | b1) : static_cast<char16_t>((b1 << 8) | b0);
        text.append(QChar(unit));
    }
    if ((bytes.size() - start) % 2 != 0)
        text.append(QChar(QChar::ReplacementCharacter));
    return text;
}

QByteArray EncodeUtf16(const QString &text, bool bigEndian, bool bom) {
    QByteArray bytes;
    bytes.reserve((text.size() + 1) * 2);
    auto put = [&](char16_t unit) {
        const char hi = static_cast<char>(unit >> 8);
        const char lo = static_cast<char>(unit & 0xFF);
        if (bigEndian) {
            bytes.append(hi);
            bytes.append(lo);
        } else {
            bytes.append(lo);
            bytes.append(hi);
        }
    };
    // The mark goes through put as well, so it comes out as FE FF or FF FE to match the units
    // after it.
    if (bom)
        put(0xFEFF);
    for (QChar c : text)
        put(c.unicode());
    return bytes;
}

} // namespace

QString DecodeText(const QByteArray &bytes, TTextEncoding fallback, TTextEncoding *found) {
    TTextEncoding encoding;
    QString text;
    // A mark wins over the fallback. The offsets 3 and 2 below leave the mark out of the text,
    // where it would otherwise stay as a U+FEFF character.
    if (StartsWith(bytes, {0xEF, 0xBB, 0xBF})) {
        encoding = TTextEncoding::UTF8;
        text = QString::fromUtf8(bytes.constData() + 3, bytes.size() - 3);
    } else if (StartsWith(bytes, {0xFF, 0xFE})) {
        encoding = TTextEncoding::UTF16LE;
        text = DecodeUtf16(bytes, 2, false);
    } else if (StartsWith(bytes, {0xFE, 0xFF})) {
        encoding = TTextEncoding::UTF16BE;
        text = DecodeUtf16(bytes, 2, true);
    } else {
        // No mark: the fallback decides, and what was read carries no mark either.
        switch (fallback) {
        case TTextEncoding::UTF16LE:
        case TTextEncoding::UTF16LENoBOM:
            encoding = TTextEncoding::UTF16LENoBOM;
            text = DecodeUtf16(bytes, 0, false);
            break;
        case TTextEncoding::UTF16BE:
        case TTextEncoding::UTF16BENoBOM:
            encoding = TTextEncoding::UTF16BENoBOM;
            text = DecodeUtf16(bytes, 0, true);
            break;
        case TTextEncoding::Default:
        case TTextEncoding::UTF8:
        default:
            // Reported as Default even for a UTF8 fallback, since EncodeText would add a mark for
            // UTF8.
            encoding = TTextEncoding::Default;
            text = QString::fromUtf8(bytes);
            break;
        }
    }
    if (found)
        *found = encoding;
    return text;
}

QByteArray EncodeText(const QString &text, TTextEncoding encoding) {
    switch (encoding) {
    case TTextEncoding::UTF8:
        return QByteArray("\xEF\xBB\xBF", 3) + text.toUtf8();
    case TTextEncoding::UTF16LE:
        return EncodeUtf16(text, false, true);
    case TTextEncoding::UTF16BE:
        return EncodeUtf16(text, true, true);
    case TTextEncoding::UTF16LENoBOM:
        return EncodeUtf16(text, false, false);
    case TTextEncoding::UTF16BENoBOM:
        return EncodeUtf16(text, true, false);
    case TTextEncoding::Default:
    default:
        return text.toUtf8();
    }
}

bool ReadTextFile(const QString &path, QString &text, TTextEncoding fallback, TTextEncoding *found) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const QByteArray bytes = file.readAll();
    // readAll hands back whatever it got before an error, so only error() tells a broken read from
    // a complete one. On failure text and found stay as they were.
    if (file.error() != QFileDevice::NoError)
        return false;
    text = DecodeText(bytes, fallback, found);
    return true;
}

bool WriteTextFile(const QString &path, const QString &text, TTextEncoding encoding) {
    // Written aside and renamed over the old file, so a failed write never leaves half a file.
    QSaveFile file(path);
    // Where the folder accepts no new file, QSaveFile opens the target itself instead of failing.
    file.setDirectWriteFallback(true);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    const QByteArray bytes = EncodeText(text, encoding);
    if (file.write(bytes) != bytes.size()) {
        file.cancelWriting();
        return false;
    }
    // Some errors show only when the data is flushed and renamed, so the result of commit decides.
    return file.commit();
}

namespace {

template <bool BigEndian> QString Utf16ToText(const std::uint8_t *bytes, std::size_t count, bool stopAtNul) {
    if (bytes == nullptr)
        return {};
    const std::size_t units = count / 2;
    // Sized for all units without filling them; the loop writes the first n, and truncate cuts off
    // the rest, which was never set.
    QString text(static_cast<qsizetype>(units), Qt::Uninitialized);
    char16_t *out = reinterpret_cast<char16_t *>(text.data());
    std::size_t n = 0;
    for (; n < units; ++n) {
        const std::uint8_t *unit = bytes + 2 * n;
        const auto u = static_cast<char16_t>(BigEndian ? (unit[0] << 8) | unit[1] : unit[0] | (unit[1] << 8));
        if (u == 0 && stopAtNul)
            break;
        out[n] = u;
    }
    text.truncate(static_cast<qsizetype>(n));
    return text;
}

} // namespace

QString Utf16BEToText(const std::uint8_t *bytes, std::size_t count, bool stopAtNul) {
    return Utf16ToText<true>(bytes, count, stopAtNul);
}

QString Utf16LEToText(const std::uint8_t *bytes, std::size_t count, bool stopAtNul) {
    return Utf16ToText<false>(bytes, count, stopAtNul);
}
