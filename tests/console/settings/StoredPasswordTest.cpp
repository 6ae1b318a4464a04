/*
 * Checks how passwords are turned into the text a profile stores and back. New values are
 * encrypted and begin with a marker; text without the marker is taken as an older value,
 * unscrambled below 64 characters and returned unchanged from 64 on. The tests run both
 * directions, then damage or re-key a stored value, which has to decode to an empty string.
 */
#include "console/settings/StoredPassword.h"

#include "tests/console/ConsoleTestEnvironment.h"

#include <string>

namespace {

using StoredPasswordTest = ConsoleTest;

// Printable 7-bit text of the given length, different for every length.
std::string PrintableText(std::size_t length) {
    std::string text;
    // The remainder lies between 0 and 94, so characters run from 0x20 to 0x7E. For length 2 the
    // remainders are 22 and 59, which gives "6[".
    for (std::size_t i = 0; i < length; ++i)
        text += static_cast<char>(0x20 + (i * 37 + length * 11) % 95);
    return text;
}

TEST_F(StoredPasswordTest, WrittenEncryptedBehindTheMarker) {
    const QString stored = EncodeStoredPassword(QStringLiteral("Open Sesame"));
    ASSERT_TRUE(stored.startsWith(StoredPasswordMarker));
    EXPECT_FALSE(stored.contains(QStringLiteral("Open Sesame")));
    EXPECT_FALSE(stored.contains(QStringLiteral("Sesame"), Qt::CaseInsensitive));
    // Encoding the same password twice gives different text, so stored values can't be compared to
    // find out whether two passwords match; they have to be decoded first.
    EXPECT_NE(EncodeStoredPassword(QStringLiteral("Open Sesame")), stored);
    EXPECT_EQ(DecodeStoredPassword(stored), QStringLiteral("Open Sesame"));
    EXPECT_EQ(DecodeStoredPassword(EncodeStoredPassword(QStringLiteral("p\u00E4ss \u263A"))),
              QStringLiteral("p\u00E4ss \u263A"));
    // An empty password is stored as empty text, without marker or encryption.
    EXPECT_EQ(EncodeStoredPassword(QString()), QString());
    EXPECT_EQ(DecodeStoredPassword(QString()), QString());
}

TEST_F(StoredPasswordTest, UndecryptableValuesReadEmpty) {
    const QString stored = EncodeStoredPassword(QStringLiteral("secret"));
    EXPECT_EQ(DecodeStoredPassword(StoredPasswordMarker + QStringLiteral("not base64!")), QString());
    EXPECT_EQ(DecodeStoredPassword(StoredPasswordMarker), QString());
    // A character well inside the text: every one of its bits is data (the last ones may be padding).
    QString changed = stored;
    const qsizetype at = StoredPasswordMarker.size() + 10;
    // The swap always changes the character and stays within the base64 alphabet, so the value
    // still decodes as base64 and has to be refused by the decryption.
    changed[at] = changed[at] == QLatin1Char('A') ? QLatin1Char('B') : QLatin1Char('A');
    EXPECT_EQ(DecodeStoredPassword(changed), QString());

    // Another user's key.
    const TEnvironmentVariable otherUser("PULTRA_KEY_DIR", Path(QStringLiteral("other-keys")));
    // The unchanged value is used here, so the key directory alone makes the difference. This
    // check comes last because the variable stays switched until the test ends.
    EXPECT_EQ(DecodeStoredPassword(stored), QString());
}

TEST_F(StoredPasswordTest, ScramblerRestoresEveryLengthBelow64) {
    // Both functions work in place. Length 0 succeeds with nothing to change, hence the exception
    // below.
    for (std::size_t length = 0; length < 64; ++length) {
        const std::string plain = PrintableText(length);
        std::string text = plain;
        ASSERT_TRUE(ScramblePassword(text)) << length;
        if (length > 0) {
            EXPECT_NE(text, plain) << length;
        }
        // The scrambled bytes stay within 7 bits, so they can be stored and read back as ordinary
        // text.
        for (char c : text)
            EXPECT_LT(static_cast<unsigned char>(c), 0x80) << length;
        ASSERT_TRUE(UnscramblePassword(text)) << length;
        EXPECT_EQ(text, plain) << length;
    }
    // From 64 characters on both functions return false and must leave the text as it was.
    for (std::size_t length : {64u, 100u}) {
        std::string text = PrintableText(length);
        EXPECT_FALSE(ScramblePassword(text));
        EXPECT_EQ(text, PrintableText(length));
        EXPECT_FALSE(UnscramblePassword(text));
        EXPECT_EQ(text, PrintableText(length));
    }
}

TEST_F(StoredPasswordTest, OlderScrambledValuesAreRead) {
    for (std::size_t length = 1; length < 64; ++length) {
        std::string scrambled = PrintableText(length);
        ScramblePassword(scrambled);
        EXPECT_EQ(DecodeStoredPassword(QString::fromStdString(scrambled)),
                  QString::fromStdString(PrintableText(length)))
            << length;
    }
    // Of 64 or more characters the value was stored as it is.
    const QString longValue = QString::fromStdString(PrintableText(64));
    EXPECT_EQ(DecodeStoredPassword(longValue), longValue);
}

} // namespace
