/*
 * Checks the conversion between QString and bytes in UTF-8 and both UTF-16 byte orders, with and
 * without a byte order mark. The same sample text goes through EncodeText and DecodeText in memory
 * and through WriteTextFile and ReadTextFile on disk, where the bytes must match those of
 * EncodeText. Other tests cover how a mark overrides the fallback encoding, what becomes of
 * damaged UTF-16, and the helpers that handle bare UTF-16 units.
 */
#include "platform/TextEncoding.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <ostream>
#include <vector>

static void PrintTo(const QString &s, std::ostream *os) {
    *os << '"' << s.toStdString() << '"';
}

namespace {

struct EncodeCase {
    const char *Name;
    TTextEncoding Encoding;
    QByteArray Bytes; // of "A\u00e9\u20ac" followed by U+1F600
};

// The four characters take one, two, three and four bytes in UTF-8, and the last needs a surrogate
// pair in UTF-16, so each length is covered.
const QString kText = QString::fromUtf8("A\u00e9\u20ac\U0001F600");

class TextEncodingCases : public ::testing::TestWithParam<EncodeCase> {};

TEST_P(TextEncodingCases, EncodeGivesTheBytesAndDecodeGivesTheTextBack) {
    const QByteArray bytes = EncodeText(kText, GetParam().Encoding);
    // Comparing as spaced hex makes a failure show readable byte values.
    EXPECT_EQ(bytes.toHex(' '), GetParam().Bytes.toHex(' '));

    TTextEncoding found = TTextEncoding::Default;
    EXPECT_EQ(DecodeText(bytes, GetParam().Encoding, &found), kText);
    EXPECT_EQ(found, GetParam().Encoding);
}

// Default and UTF8 differ only in the leading ef bb bf. U+1F600 becomes the units D83D and DE00,
// stored as 3d d8 00 de with the low byte first. The names passed to the lambda become part of the
// test names, so they must be unique and free of blanks and punctuation.
INSTANTIATE_TEST_SUITE_P(
    All, TextEncodingCases,
    ::testing::Values(
        EncodeCase{"Default", TTextEncoding::Default, QByteArray::fromHex("41c3a9e282acf09f9880")},
        EncodeCase{"Utf8", TTextEncoding::UTF8, QByteArray::fromHex("efbbbf41c3a9e282acf09f9880")},
        EncodeCase{"Utf16Le", TTextEncoding::UTF16LE, QByteArray::fromHex("fffe4100e900ac203dd800de")},
        EncodeCase{"Utf16Be", TTextEncoding::UTF16BE, QByteArray::fromHex("feff004100e920acd83dde00")},
        EncodeCase{"Utf16LeNoBom", TTextEncoding::UTF16LENoBOM, QByteArray::fromHex("4100e900ac203dd800de")},
        EncodeCase{"Utf16BeNoBom", TTextEncoding::UTF16BENoBOM, QByteArray::fromHex("004100e920acd83dde00")}),
    [](const auto &info) { return std::string(info.param.Name); });

TEST(TextEncoding, ByteOrderMarkWinsOverTheFallback) {
    const std::vector<std::pair<QByteArray, TTextEncoding>> cases{
        {QByteArray::fromHex("fffe4100"), TTextEncoding::UTF16LE},
        {QByteArray::fromHex("feff0041"), TTextEncoding::UTF16BE},
        {QByteArray::fromHex("efbbbf41"), TTextEncoding::UTF8},
    };
    for (const auto &[bytes, expected] : cases) {
        TTextEncoding found = TTextEncoding::Default;
        // The fallback differs from each expected result, so a right answer can come only from the
        // mark. The mark itself must not show up in the text.
        EXPECT_EQ(DecodeText(bytes, TTextEncoding::UTF16BENoBOM, &found), "A");
        EXPECT_EQ(found, expected);
    }
}

TEST(TextEncoding, WithoutMarkTheFallbackDecidesAndNoMarkIsFound) {
    // The encoding reported back describes the bytes, not the request: a UTF16LE fallback on
    // unmarked bytes reports UTF16LENoBOM, and UTF8 reports Default.
    const std::vector<std::tuple<TTextEncoding, QByteArray, TTextEncoding>> cases{
        {TTextEncoding::Default, "AB", TTextEncoding::Default},
        {TTextEncoding::UTF8, "AB", TTextEncoding::Default},
        {TTextEncoding::UTF16LE, QByteArray::fromHex("41004200"), TTextEncoding::UTF16LENoBOM},
        {TTextEncoding::UTF16BE, QByteArray::fromHex("00410042"), TTextEncoding::UTF16BENoBOM},
        {TTextEncoding::UTF16LENoBOM, QByteArray::fromHex("41004200"), TTextEncoding::UTF16LENoBOM},
    };
    for (const auto &[fallback, bytes, expected] : cases) {
        // No case expects UTF8, so a call that left the variable untouched would fail.
        TTextEncoding found = TTextEncoding::UTF8;
        EXPECT_EQ(DecodeText(bytes, fallback, &found), "AB");
        EXPECT_EQ(found, expected);
    }
    EXPECT_EQ(DecodeText(QByteArray()), "");
}

TEST(TextEncoding, Utf16KeepsLoneSurrogatesAndMarksAStrayByte) {
    // After the mark come the high surrogate D83D without its partner and then the letter A. Both
    // units must survive decoding and encoding unchanged, without a replacement character.
    const QByteArray lone = QByteArray::fromHex("fffe3dd84100");
    const QString text = DecodeText(lone);
    ASSERT_EQ(text.size(), 2);
    EXPECT_EQ(text[0].unicode(), 0xD83D);
    EXPECT_EQ(EncodeText(text, TTextEncoding::UTF16LE), lone);

    // One byte is left over after the mark and one full unit, and it becomes a replacement
    // character instead of being dropped.
    const QString odd = DecodeText(QByteArray::fromHex("feff004141"));
    EXPECT_EQ(odd, QString("A") + QChar(QChar::ReplacementCharacter));
}

TEST(TextEncoding, FilesReadAndWritten) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath("t.txt");
    ASSERT_TRUE(WriteTextFile(path, kText, TTextEncoding::UTF16BE));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), EncodeText(kText, TTextEncoding::UTF16BE));
    // Closed before the path is written again, since Windows can refuse to replace a file that is
    // still open.
    file.close();

    QString text;
    TTextEncoding found = TTextEncoding::Default;
    // The fallback is Default, so UTF16BE can be found only through the mark in the file.
    ASSERT_TRUE(ReadTextFile(path, text, TTextEncoding::Default, &found));
    EXPECT_EQ(text, kText);
    EXPECT_EQ(found, TTextEncoding::UTF16BE);

    // Replacing a file leaves only the new text.
    ASSERT_TRUE(WriteTextFile(path, "x", TTextEncoding::Default));
    ASSERT_TRUE(ReadTextFile(path, text));
    EXPECT_EQ(text, "x");

    EXPECT_FALSE(ReadTextFile(dir.filePath("missing.txt"), text));
    // The parent folder does not exist; writing fails instead of creating it.
    EXPECT_FALSE(WriteTextFile(dir.filePath("missing/t.txt"), "x", TTextEncoding::Default));
}

} // namespace

TEST(TextEncoding, RawUtf16UnitsBothWaysWithAnOddByteAndANul) {
    const QString text = QStringLiteral("A\u00fc\u20ac") + QChar(0xD83D) + QChar(0xDE00);
    std::vector<std::uint8_t> be;
    QByteArray le;
    AppendUtf16BE(be, text);
    AppendUtf16LE(le, text);
    // Three single units and one surrogate pair make five units of two bytes, which leaves no room
    // for a mark.
    ASSERT_EQ(be.size(), 10u);
    EXPECT_EQ(be[0], 0x00);
    EXPECT_EQ(be[1], 0x41);
    // Bytes 4 and 5 hold the third unit, 20AC, low byte first. The cast is needed because char may
    // be signed, and AC would then compare as a negative number.
    EXPECT_EQ(static_cast<std::uint8_t>(le[4]), 0xAC);
    EXPECT_EQ(static_cast<std::uint8_t>(le[5]), 0x20);
    EXPECT_EQ(Utf16BEToText(be.data(), be.size()), text);
    EXPECT_EQ(Utf16LEToText(le), text);

    // The odd last byte is no unit; the text ends before a zero unit only when asked.
    const std::uint8_t bytes[] = {0x00, 0x41, 0x00, 0x00, 0x00, 0x42, 0x43};
    // Seven bytes give the units 0041, 0000 and 0042; unlike in DecodeText, the spare 43 leaves no
    // replacement character.
    EXPECT_EQ(Utf16BEToText(bytes, sizeof bytes),
              QString(QStringLiteral("A") + QChar(0) + QStringLiteral("B")));
    EXPECT_EQ(Utf16BEToText(bytes, sizeof bytes, true), QStringLiteral("A"));
    // A null pointer gives empty text even with a length other than zero.
    EXPECT_EQ(Utf16BEToText(nullptr, 4), QString());
}
