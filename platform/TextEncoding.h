#pragma once
// Reading and writing text files in the encodings the program's files use.
#include <QByteArray>
#include <QString>

#include <cstddef>
#include <cstdint>

enum class TTextEncoding {
    Default, // UTF-8 without a byte-order mark when writing; reading honours a byte-order mark
    UTF8,    // UTF-8 with a byte-order mark
    UTF16LE, // with a byte-order mark
    UTF16BE, // with a byte-order mark
    UTF16LENoBOM,
    UTF16BENoBOM,
};

// Decodes bytes: a byte-order mark names the encoding; without one the given fallback is used
// (Default means UTF-8). `found` receives the encoding that was read.
QString DecodeText(const QByteArray &bytes, TTextEncoding fallback = TTextEncoding::Default,
                   TTextEncoding *found = nullptr);
QByteArray EncodeText(const QString &text, TTextEncoding encoding);

// Return false on any I/O failure.
bool ReadTextFile(const QString &path, QString &text, TTextEncoding fallback = TTextEncoding::Default,
                  TTextEncoding *found = nullptr);
bool WriteTextFile(const QString &path, const QString &text, TTextEncoding encoding);

// UTF-16 code units as raw bytes, without a byte-order mark, as the phone system's messages and the
// binary files carry them. An odd last byte is left out; with `stopAtNul` the text ends before the
// first zero unit.
QString Utf16BEToText(const std::uint8_t *bytes, std::size_t count, bool stopAtNul = false);
QString Utf16LEToText(const std::uint8_t *bytes, std::size_t count, bool stopAtNul = false);
inline QString Utf16LEToText(const QByteArray &bytes) {
    return Utf16LEToText(reinterpret_cast<const std::uint8_t *>(bytes.constData()),
                         static_cast<std::size_t>(bytes.size()));
}

// The text's code units appended to a byte container (std::vector<std::uint8_t>, QByteArray).
template <typename Bytes> void AppendUtf16BE(Bytes &out, const QString &text) {
    using Byte = typename Bytes::value_type;
    for (const QChar c : text) {
        out.push_back(static_cast<Byte>(c.unicode() >> 8));
        out.push_back(static_cast<Byte>(c.unicode() & 0xFF));
    }
}
template <typename Bytes> void AppendUtf16LE(Bytes &out, const QString &text) {
    using Byte = typename Bytes::value_type;
    for (const QChar c : text) {
        out.push_back(static_cast<Byte>(c.unicode() & 0xFF));
        out.push_back(static_cast<Byte>(c.unicode() >> 8));
    }
}
