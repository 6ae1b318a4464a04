/*
 * Encodes passwords for storage and decodes two stored forms. Encoding always takes the protected
 * path; decoding looks at the marker to choose between unprotecting and unscrambling. Failure on
 * the protected path gives an empty string, and the plain byte copies made on the way are wiped.
 */
#include "console/settings/StoredPassword.h"

#include "platform/DataProtection.h"

#include <QByteArray>
#include <openssl/crypto.h>

const QString StoredPasswordMarker = QStringLiteral("AESGCM1:");

namespace {

// The scrambler's two constants. Old values can be restored only with these very numbers.
constexpr unsigned ScrambleAddend = 7;
constexpr unsigned ScrambleWrap = 96;

constexpr std::size_t ScrambleLimit = 64; // the old routine's buffer, terminator included

bool IsPrintable7Bit(unsigned c) {
    return c >= 0x20 && c <= 0x7E;
}

// Clears a copy of a password before its memory is given back.
void Wipe(QByteArray &bytes) {
    if (!bytes.isEmpty())
        OPENSSL_cleanse(bytes.data(), static_cast<std::size_t>(bytes.size()));
}

} // namespace

bool ScramblePassword(std::string &text) {
    if (text.size() >= ScrambleLimit)
        return false;
    const std::size_t n = text.size();
    for (std::size_t i = 0; i < n; ++i) {
        // The shift depends on the distance to the end, so equal letters differ: "aa" becomes
        // "ji", shifted by 9 and then by 8.
        const unsigned remaining = static_cast<unsigned>(n - i);
        unsigned c = (static_cast<unsigned char>(text[i]) + remaining + ScrambleAddend) & 0xFFu;
        // Brings the result back to 7 bits: a final "z" is 122 + 8 = 130, stored as 34.
        if (c > 0x7F)
            c = (c - ScrambleWrap) & 0xFFu;
        text[i] = static_cast<char>(c);
    }
    return true;
}

bool UnscramblePassword(std::string &text) {
    if (text.size() >= ScrambleLimit)
        return false;
    const std::size_t n = text.size();
    for (std::size_t i = 0; i < n; ++i) {
        const unsigned remaining = static_cast<unsigned>(n - i);
        const unsigned stored = static_cast<unsigned char>(text[i]);
        // A wrapped character cannot look printable here: the original is at most 126, so it comes
        // out 96 lower, at 30 or less, or as a high byte after the mask. The stored 34 gives 26,
        // and adding 96 restores 122.
        unsigned c = (stored - remaining - ScrambleAddend) & 0xFFu;
        // The wrap shifts printable characters out of the printable range, so a result outside it
        // marks a character that was wrapped.
        if (!IsPrintable7Bit(c))
            c = (stored + ScrambleWrap - remaining - ScrambleAddend) & 0xFFu;
        text[i] = static_cast<char>(c);
    }
    return true;
}

QString EncodeStoredPassword(const QString &password) {
    if (password.isEmpty())
        return QString();
    QByteArray plain = password.toUtf8();
    const QByteArray sealed = ProtectData(plain);
    // Wiped before the result is tested, so both exits are covered.
    Wipe(plain);
    if (sealed.isEmpty())
        return QString();
    return StoredPasswordMarker + QString::fromLatin1(sealed.toBase64());
}

QString DecodeStoredPassword(const QString &stored) {
    if (stored.isEmpty())
        return QString();
    if (stored.startsWith(StoredPasswordMarker)) {
        const QByteArray base64 = stored.mid(StoredPasswordMarker.size()).toLatin1();
        // Strict decoding rejects damaged text instead of skipping its bad characters.
        const auto decoded = QByteArray::fromBase64Encoding(base64, QByteArray::AbortOnBase64DecodingErrors);
        QByteArray plain;
        if (!decoded || !UnprotectData(decoded.decoded, plain))
            return QString();
        QString password = QString::fromUtf8(plain);
        Wipe(plain);
        return password;
    }
    std::string text = stored.toStdString();
    UnscramblePassword(text);
    QString password = QString::fromStdString(text);
    OPENSSL_cleanse(text.data(), text.size());
    return password;
}
