/*
 * Checks the typed readers and writers that keep settings as "Key=Value" lines in a TStringList. A
 * reader looks up the first line with the key, converts its text, and falls back to the caller's
 * default when the key is missing or the text can't be converted. The integer and boolean readers
 * run through parameter tables, the others through hand-built lists. The writers append lines, so
 * the order of calls is the order of the stored text, and the last test reads back what they
 * wrote.
 */
#include "console/settings/SectionValues.h"

#include <QLocale>
#include <gtest/gtest.h>

namespace {

TStringList Lines(std::initializer_list<const char *> lines) {
    TStringList list;
    for (const char *line : lines)
        list.Add(QString::fromUtf8(line));
    return list;
}

TEST(SectionValuesTest, StringValues) {
    // Two lines carry the same key in different case. A look-up of NAME has to find "First", so
    // key case is ignored and the earlier duplicate wins.
    const TStringList list = Lines({"Name=First", "name=Second", "Empty=", "Spaced= a b ", "NoEquals"});
    EXPECT_EQ(ReadStringValue(&list, QStringLiteral("NAME"), QStringLiteral("d")), QStringLiteral("First"));
    // An empty value is a value.
    EXPECT_EQ(ReadStringValue(&list, QStringLiteral("Empty"), QStringLiteral("d")), QString());
    // The blanks around the value are part of it: nothing is trimmed on either side of "a b".
    EXPECT_EQ(ReadStringValue(&list, QStringLiteral("Spaced"), QString()), QStringLiteral(" a b "));
    // A line without an equals sign holds no key, so even its whole text used as a key gives the
    // default.
    EXPECT_EQ(ReadStringValue(&list, QStringLiteral("NoEquals"), QStringLiteral("d")), QStringLiteral("d"));
    EXPECT_EQ(ReadStringValue(&list, QStringLiteral("Missing"), QStringLiteral("d")), QStringLiteral("d"));
    EXPECT_EQ(ReadStringValue(nullptr, QStringLiteral("Name"), QStringLiteral("d")), QStringLiteral("d"));
}

// One row of the integer table: the text put behind "Key=" and the number expected from it.
struct TIntCase {
    const char *Value;
    int Expected;
};

class IntValueTest : public ::testing::TestWithParam<TIntCase> {};

TEST_P(IntValueTest, ReadsLikeTheClassLibrary) {
    TStringList list;
    list.Add(QStringLiteral("Key=") + QString::fromUtf8(GetParam().Value));
    // The default of -7 is the result of no convertible row, so a -7 in the table always means the
    // text was refused. The key differs in case from the stored one on purpose.
    EXPECT_EQ(ReadIntValue(&list, QStringLiteral("key"), -7), GetParam().Expected) << GetParam().Value;
}

// Both "$" and "0x" introduce hexadecimal: $1F is 1*16+15 = 31. Hexadecimal may fill all 32 bits,
// so $FFFFFFFF wraps to -1, while decimal 2147483648, one past the largest int, is refused. A
// leading blank is accepted, a trailing one is not.
INSTANTIATE_TEST_SUITE_P(Table, IntValueTest,
                         ::testing::Values(TIntCase{"42", 42}, TIntCase{"-42", -42}, TIntCase{"+5", 5},
                                           TIntCase{" 12", 12}, TIntCase{"$1F", 31}, TIntCase{"0x1f", 31},
                                           TIntCase{"$FFFFFFFF", -1}, TIntCase{"2147483647", 2147483647},
                                           TIntCase{"-2147483648", -2147483647 - 1},
                                           TIntCase{"2147483648", -7}, TIntCase{"", -7}, TIntCase{"12 ", -7},
                                           TIntCase{"1.5", -7}, TIntCase{"abc", -7}, TIntCase{"$", -7},
                                           TIntCase{"-", -7}));

TEST(SectionValuesTest, WordKeepsTheLowBits) {
    // A word is the integer cut to 16 bits: 65537 is 65536+1 and leaves 1, and -1 leaves 65535.
    // Text that is no number gives the default, here 9.
    const TStringList list = Lines({"Short=16449", "Big=65537", "Neg=-1", "Bad=x"});
    EXPECT_EQ(ReadWordValue(&list, QStringLiteral("Short"), 0), 16449);
    EXPECT_EQ(ReadWordValue(&list, QStringLiteral("Big"), 0), 1);
    EXPECT_EQ(ReadWordValue(&list, QStringLiteral("Neg"), 0), 65535);
    EXPECT_EQ(ReadWordValue(&list, QStringLiteral("Bad"), 9), 9);
}

// The default is part of the row, because unreadable text has to return whichever default the
// caller passed.
struct TBoolCase {
    const char *Value;
    bool Default;
    bool Expected;
};

class BoolValueTest : public ::testing::TestWithParam<TBoolCase> {};

TEST_P(BoolValueTest, Reads) {
    TStringList list;
    list.Add(QStringLiteral("Key=") + QString::fromUtf8(GetParam().Value));
    EXPECT_EQ(ReadBoolValue(&list, QStringLiteral("Key"), GetParam().Default), GetParam().Expected)
        << GetParam().Value;
}

// Numbers other than 0 count as true, negative ones too, and the words true and false are read in
// any case. "yes" and the empty text appear with both defaults, which tells a returned default
// from a fixed answer.
INSTANTIATE_TEST_SUITE_P(Table, BoolValueTest,
                         ::testing::Values(TBoolCase{"0", true, false}, TBoolCase{"1", false, true},
                                           TBoolCase{"-1", false, true}, TBoolCase{"2", false, true},
                                           TBoolCase{"true", false, true}, TBoolCase{"FALSE", true, false},
                                           TBoolCase{"yes", true, true}, TBoolCase{"yes", false, false},
                                           TBoolCase{"", true, true}, TBoolCase{"", false, false}));

TEST(SectionValuesTest, FloatsUseThePointWhateverTheLocale) {
    // The default locale belongs to the whole process, so it is kept here and put back below. The
    // checks in between are EXPECTs, which don't leave the test early and so can't skip the
    // restoring.
    const QLocale saved;
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    const TStringList list = Lines({"Ratio=0.25", "Comma=0,25", "Exp=1E-7", "Empty=", "Inf=inf"});
    EXPECT_DOUBLE_EQ(ReadFloatValue(&list, QStringLiteral("Ratio"), 0.5f), 0.25);
    EXPECT_DOUBLE_EQ(ReadFloatValue(&list, QStringLiteral("Comma"), 0.5f), 0.5);
    // Compared as a double: 1e-7 rounded to single precision would differ by far more than this
    // check allows, so the reader must not pass the value through a float.
    EXPECT_DOUBLE_EQ(ReadFloatValue(&list, QStringLiteral("Exp"), 0.5f), 1e-7);
    EXPECT_DOUBLE_EQ(ReadFloatValue(&list, QStringLiteral("Empty"), 0.5f), 0.5);
    EXPECT_DOUBLE_EQ(ReadFloatValue(&list, QStringLiteral("Inf"), 0.5f), 0.5);
    EXPECT_DOUBLE_EQ(ReadFloatValue(&list, QStringLiteral("Missing"), 0.5f), 0.5);

    TStringList written;
    WriteFloatValue(&written, QStringLiteral("A"), 0.5f);
    WriteFloatValue(&written, QStringLiteral("B"), 0.1f);
    WriteFloatValue(&written, QStringLiteral("C"), 1e20f);
    WriteFloatValue(&written, QStringLiteral("D"), 0.0f);
    QLocale::setDefault(saved);
    EXPECT_EQ(written.Strings(0), QStringLiteral("A=0.5"));
    // The single-precision value's own digits.
    EXPECT_EQ(written.Strings(1), QStringLiteral("B=0.100000001490116"));
    // The float nearest to 1e20 is 100000002004087734272; fifteen significant digits of it give
    // 1.00000002004088, with the exponent written without a plus sign.
    EXPECT_EQ(written.Strings(2), QStringLiteral("C=1.00000002004088E20"));
    EXPECT_EQ(written.Strings(3), QStringLiteral("D=0"));
}

TEST(SectionValuesTest, WritersAppendInOrder) {
    TStringList list;
    WriteStringValue(&list, QStringLiteral("Text"), QStringLiteral("a=b"));
    WriteIntValue(&list, QStringLiteral("Int"), -3);
    WriteWordValue(&list, QStringLiteral("Word"), 65535);
    WriteBoolValue(&list, QStringLiteral("On"), true);
    WriteBoolValue(&list, QStringLiteral("Off"), false);
    // A repeated key is appended as a further line and replaces nothing. Reading "Text" afterwards
    // therefore still gives the first value, "a=b", split at the first equals sign.
    WriteStringValue(&list, QStringLiteral("Text"), QStringLiteral("again"));
    WriteStringValue(nullptr, QStringLiteral("Ignored"), QString());
    EXPECT_EQ(list.Text(),
              QStringLiteral("Text=a=b\r\nInt=-3\r\nWord=65535\r\nOn=1\r\nOff=0\r\nText=again\r\n"));
    EXPECT_EQ(ReadStringValue(&list, QStringLiteral("Text"), QString()), QStringLiteral("a=b"));
    EXPECT_EQ(BoolToValueText(true), QStringLiteral("1"));
}

} // namespace
