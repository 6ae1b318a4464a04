/*
 * Checks the reader that takes the comma-separated fields of a line one after another, as text,
 * decimal, hexadecimal or flag, together with its helpers for cutting text and decoding UTF-16. A
 * read passes over the whole field and its comma, so several tests read the following field to
 * prove the position. Reading beyond the end of the line gives empty text or 0 and does not fail.
 */
#include "engine/CommaFieldReader.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace {

// The count may exceed the fields in the line; the surplus reads give empty texts.
std::vector<QString> ReadTexts(const QString &line, int count) {
    TCommaFieldReader reader(line);
    std::vector<QString> fields;
    for (int i = 0; i < count; ++i)
        fields.push_back(reader.ReadText());
    return fields;
}

struct TextCase {
    const char *name;
    QString line;
    // Its size sets the number of reads, so an extra empty entry asks for a read beyond the last
    // field.
    std::vector<QString> fields;
};

// Quotes only stop a comma from ending the field and are dropped wherever they stand. A carriage
// return or line feed ends the line even inside quotes: "a\rb,c" gives "a" and then nothing more.
TEST(CommaFieldReader, TextFields) {
    const TextCase cases[] = {
        {"plain", "a,b,c", {"a", "b", "c", ""}},
        {"empty fields", ",,x,", {"", "", "x", ""}},
        {"quoted comma", "\"x,y\",z", {"x,y", "z", ""}},
        {"quotes are not copied", "ab\"cd\"ef,g", {"abcdef", "g", ""}},
        {"unclosed quote runs to the end", "\"a,b", {"a,b", ""}},
        {"carriage return in the middle", "a\rb,c", {"a", "", ""}},
        {"line feed ends the line", "a,b\nc,d", {"a", "b", "", ""}},
        {"line end inside quotes", "a,\"b\rc\",d", {"a", "b", "", ""}},
        {"ends early", "a", {"a", "", "", ""}},
        {"empty text", "", {"", ""}},
        {"blanks are kept", " a , b", {" a ", " b"}},
    };
    for (const TextCase &c : cases)
        EXPECT_EQ(ReadTexts(c.line, static_cast<int>(c.fields.size())), c.fields) << c.name;
}

struct NumberCase {
    QString field;
    std::uint32_t decimal;
    std::uint32_t hex;
    bool flag;
};

// Decimal reading skips leading blanks and stops at the first other character, so "12abc" is 12,
// while hexadecimal takes it all. Values too large stay at 4294967295. The flag follows the
// decimal value: "1F" is true, "ff" and "Y" are false.
TEST(CommaFieldReader, NumberFields) {
    const NumberCase cases[] = {
        {"0", 0, 0, false},
        {"1", 1, 1, true},
        {"42", 42, 0x42, true},
        {"  7", 7, 7, true},
        {"12abc", 12, 0x12abc, true},
        {"Y", 0, 0, false},
        {"y", 0, 0, false},
        {"", 0, 0, false},
        {"-3", 0, 0, false},
        {"1F", 1, 0x1F, true},
        {"ff", 0, 0xff, false},
        {"DEADBEEF", 0, 0xDEADBEEF, false},
        {"4294967295", 4294967295u, 0xFFFFFFFF, true},
        {"99999999999", 4294967295u, 0xFFFFFFFF, true},
        {"\"15\"", 15, 0x15, true},
    };
    for (const NumberCase &c : cases) {
        const QString line = c.field + QStringLiteral(",next");
        // Each read uses up the field, so each way of reading needs a reader of its own.
        TCommaFieldReader decimal(line), hex(line), flag(line);
        EXPECT_EQ(decimal.ReadUnsigned(), c.decimal) << c.field.toStdString();
        EXPECT_EQ(hex.ReadHex(), c.hex) << c.field.toStdString();
        EXPECT_EQ(flag.ReadFlag(), c.flag) << c.field.toStdString();
        // The number's field is read whole, whatever stopped the digits.
        EXPECT_EQ(decimal.ReadText(), QStringLiteral("next")) << c.field.toStdString();
        EXPECT_EQ(hex.ReadText(), QStringLiteral("next")) << c.field.toStdString();
    }
}

TEST(CommaFieldReader, MixedFieldsAndSkip) {
    TCommaFieldReader r(QStringLiteral("201,1,Y,1F,\"a, b\",skip1,skip2,last"));
    EXPECT_EQ(r.ReadText(), QStringLiteral("201"));
    EXPECT_TRUE(r.ReadFlag());
    // This field is "Y", which has no digits and therefore counts as 0.
    EXPECT_FALSE(r.ReadFlag());
    EXPECT_EQ(r.ReadHex(), 0x1Fu);
    EXPECT_EQ(r.ReadText(), QStringLiteral("a, b"));
    r.Skip(2);
    EXPECT_FALSE(r.AtLineEnd());
    EXPECT_EQ(r.ReadText(), QStringLiteral("last"));
    EXPECT_TRUE(r.AtLineEnd());
    // A missing number reads as 0 too; only AtLineEnd tells it from a field that holds 0.
    EXPECT_EQ(r.ReadUnsigned(), 0u);
}

TEST(CommaFieldReader, LongFieldsAreTakenWholeOrCutToTheCapacity) {
    const QString longText(300, QLatin1Char('x'));
    TCommaFieldReader whole(longText + QStringLiteral(",b"));
    EXPECT_EQ(whole.ReadText(), longText);
    EXPECT_EQ(whole.ReadText(), QStringLiteral("b"));

    TCommaFieldReader cut(longText + QStringLiteral(",b"));
    EXPECT_EQ(cut.ReadText(127), QString(127, QLatin1Char('x')));
    EXPECT_EQ(cut.ReadText(), QStringLiteral("b")) << "the rest of a cut field is passed over";

    // A surrogate pair across the limit is dropped whole.
    const QString pair = QString::fromUcs4(U"\U0001F600");
    EXPECT_EQ(TCommaFieldReader::Cut(QStringLiteral("ab") + pair, 3), QStringLiteral("ab"));
    EXPECT_EQ(TCommaFieldReader::Cut(QStringLiteral("ab") + pair, 4), QStringLiteral("ab") + pair);
}

TEST(CommaFieldReader, BigEndianUtf16Text) {
    const std::uint8_t plain[] = {0x00, 'a', 0x00, ',', 0x00, 'b'};
    EXPECT_EQ(TCommaFieldReader::FromUtf16BE(plain, sizeof plain), QStringLiteral("a,b"));
    // The leading FE FF is a byte order mark and does not become part of the text.
    const std::uint8_t withMark[] = {0xFE, 0xFF, 0x00, 'a'};
    EXPECT_EQ(TCommaFieldReader::FromUtf16BE(withMark, sizeof withMark), QStringLiteral("a"));
    const std::uint8_t endsAtNul[] = {0x00, 'a', 0x00, 0x00, 0x00, 'b'};
    EXPECT_EQ(TCommaFieldReader::FromUtf16BE(endsAtNul, sizeof endsAtNul), QStringLiteral("a"));
    // The last byte has no partner and is left out.
    const std::uint8_t oddLength[] = {0x00, 'a', 0x00};
    EXPECT_EQ(TCommaFieldReader::FromUtf16BE(oddLength, sizeof oddLength), QStringLiteral("a"));
    const std::uint8_t nonLatin[] = {0x00, 0xE9, 0x04, 0x14};
    EXPECT_EQ(TCommaFieldReader::FromUtf16BE(nonLatin, sizeof nonLatin), QString::fromUtf8("é\xD0\x94"));
    EXPECT_EQ(TCommaFieldReader::FromUtf16BE(nullptr, 4), QString());
    EXPECT_EQ(TCommaFieldReader::FromUtf16BE(plain, 1), QString());
}

} // namespace
