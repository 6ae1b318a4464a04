/*
 * Pins the functions behind the console's own upgrade: reading the offered version from a server
 * reply, checking and comparing it, and building the addresses, credentials, updater arguments and
 * question text. The checks are against literal strings, so a change in output format shows up as
 * a failing line. Apart from the Login helper, which only the address test uses, the tests share
 * nothing and can run in any order. The table loops use EXPECT, so one failing row does not hide
 * the rows after it.
 */
#include "console/mainform/upgrade/UpgradeRules.h"
#include "console/Utilities.h"
#include "console/settings/LoginInfo.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

// Only the instance path varies between callers. Address and TypedAddress hold the same text, so
// these tests cannot tell which of the two a function reads.
LoginInfo_t Login(const QString &instance) {
    LoginInfo_t login;
    login.Address = QStringLiteral("10.1.2.3");
    login.TypedAddress = QStringLiteral("10.1.2.3");
    login.SecurePort = QStringLiteral("8443");
    login.InstancePath = instance;
    return login;
}

} // namespace

TEST(UpgradeRulesTest, ExtractOfferedVersionTakesTheTextBetweenPrefixAndExeAfterIt) {
    struct Case {
        const char *reply;
        const char *version;
    } cases[] = {
        {"<f>OvarnHollexPultra_11.1.3000.4.exe</f>", "11.1.3000.4"},
        {"<f>OtherTool.zip</f>", ""},
        {"OvarnHollexPultra_11.1.3000.4.zip", ""},
        // Another program's package named first no longer hides the console's own.
        {"Other_1.0.exe;OvarnHollexPultra_11.2.1.0.exe", "11.2.1.0"},
        {"OvarnHollexPultra_11.2.1.0.exe;OvarnHollexPultra_11.3.0.0.exe", "11.2.1.0"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(ExtractOfferedVersion(QString::fromLatin1(c.reply)), QString::fromLatin1(c.version))
            << c.reply;
}

// The version becomes part of a download URL, so a slash, a blank or a line break must not get
// through. A line break at either end is refused too, which a pattern ending in a plain $ would
// let pass at the end. The last entry has four groups of digits and is still refused, so size
// counts as well as shape.
TEST(UpgradeRulesTest, OnlyFourGroupsOfDigitsAreAcceptedAsOfferedVersion) {
    EXPECT_TRUE(IsAcceptableOfferedVersion(QStringLiteral("11.2.1.0")));
    for (const char *refused : {"1.2/../x", "1 2", "", "a.b.c.d", "11.2.1", "11.2.1.0.5", "1.2.3.4\r\nX: y",
                                "1.2.3.4\n", "\n1.2.3.4", "11111111111.11111111111.1111111111.1"})
        EXPECT_FALSE(IsAcceptableOfferedVersion(QString::fromLatin1(refused))) << refused;
}

// The result is 1 for a newer offer, 0 for the same version, -1 for an older one and 2 when the
// two cannot be ordered. Groups compare as numbers: 10 beats 4, although "10" sorts before "4" as
// text. An empty side gives 2, and so does 04 against 4, which are equal as numbers but differ as
// text.
TEST(UpgradeRulesTest, CompareVersionsAndTheirDisplay) {
    struct Case {
        const char *offered;
        const char *own;
        int result;
    } cases[] = {
        {"11.1.3000.10", "11.1.3000.4", 1},
        {"11.1.3000.4", "11.1.3000.4", 0},
        {"11.0.9000.9", "11.1.3000.4", -1},
        {"", "11.1.3000.4", 2},
        {"11.1.3000.4", "", 2},
        {"11.1.3000.04", "11.1.3000.4", 2},
        {"11.2x.0.0", "11.1.3000.4", 1},
    };
    for (const Case &c : cases)
        EXPECT_EQ(CompareVersions(QString::fromLatin1(c.offered), QString::fromLatin1(c.own)), c.result)
            << c.offered << " against " << c.own;
    // The last of four groups moves behind the word Build. Text without exactly four groups, such
    // as an empty string or 11.2.1, falls back to 0.0.0 Build 0.
    EXPECT_EQ(FormatVersionForDisplay(QStringLiteral("11.1.3000.4")), QStringLiteral("11.1.3000 Build 4"));
    EXPECT_EQ(FormatVersionForDisplay(QStringLiteral("11.2.1.0")), QStringLiteral("11.2.1 Build 0"));
    EXPECT_EQ(FormatVersionForDisplay(QString()), QStringLiteral("0.0.0 Build 0"));
    EXPECT_EQ(FormatVersionForDisplay(QStringLiteral("11.2.1")), QStringLiteral("0.0.0 Build 0"));
}

// Three bytes fill a group of four characters; two bytes leave one equals sign and one byte leaves
// two.
TEST(UpgradeRulesTest, Base64EncodePadsTheLastGroup) {
    EXPECT_EQ(Base64Encode("abc", 3), "YWJj");
    EXPECT_EQ(Base64Encode("ab", 2), "YWI=");
    EXPECT_EQ(Base64Encode("a", 1), "YQ==");
}

// The cursor is passed by reference and ends on the first character of the next field, so repeated
// calls walk along a line. Here 1F gives 1 * 16 + 15 = 31, and the cursor rests on the 2 of the
// next field.
TEST(UpgradeRulesTest, ReadCsvHexFieldReadsOneFieldAndMovesPastItsComma) {
    const char16_t *text = u"1F,20";
    const char16_t *cursor = text;
    std::uint32_t value = 0;
    ReadCsvHexField(cursor, value);
    EXPECT_EQ(value, 31u);
    EXPECT_EQ(*cursor, u'2');

    // A comma inside quotes does not end the field. The number stops at A, which is 10, but the
    // cursor still passes the whole quoted text and the comma behind it.
    const char16_t *quoted = u"\"A,B\",C";
    cursor = quoted;
    ReadCsvHexField(cursor, value);
    EXPECT_EQ(value, 10u);
    EXPECT_EQ(*cursor, u'C');

    // Leading blanks, a plus sign and 0x are accepted. The cursor stays on a line end, so the
    // caller can see that the record is over. Too many digits saturate at 0xFFFFFFFF, -1 wraps to
    // the same value, and a field without hex digits gives 0 but is still skipped.
    struct Case {
        const char16_t *text;
        std::uint32_t value;
        char16_t stop;
    } cases[] = {
        {u"  0x1f\r\n", 0x1F, u'\r'},      {u"+ff\n", 0xFF, u'\n'},     {u"", 0, u'\0'},
        {u"123456789", 0xFFFFFFFF, u'\0'}, {u"-1,", 0xFFFFFFFF, u'\0'}, {u"zz,1", 0, u'1'},
    };
    for (const Case &c : cases) {
        cursor = c.text;
        ReadCsvHexField(cursor, value);
        EXPECT_EQ(value, c.value);
        EXPECT_EQ(*cursor, c.stop);
    }
}

TEST(UpgradeRulesTest, VersionGate) {
    for (const char *yes : {"11.0.1000.1", "11.0.2.0", "11.0.3000.4", "11.0.5000.0", "11.0.10.2"})
        EXPECT_TRUE(IsUpgradeCheckVersion(QString::fromLatin1(yes))) << yes;
    for (const char *no : {"11.0.4000.0", "11.1.3000.4", "9.1.0.6", "10.0.1.0", ""})
        EXPECT_FALSE(IsUpgradeCheckVersion(QString::fromLatin1(no))) << no;
}

TEST(UpgradeRulesTest, FileTagsHaveNoEqualsSign) {
    // 7, 8 and 9 characters: "__", "_" and nothing appended before encoding.
    EXPECT_EQ(UpgradeFileTag(QStringLiteral("1.2.3.4")),
              QString::fromStdString(Base64Encode("1.2.3.4__", 9)));
    EXPECT_EQ(UpgradeFileTag(QStringLiteral("1.2.3.45")),
              QString::fromStdString(Base64Encode("1.2.3.45_", 9)));
    EXPECT_EQ(UpgradeFileTag(QStringLiteral("1.2.3.456")),
              QString::fromStdString(Base64Encode("1.2.3.456", 9)));
    for (const char *address : {"1.2.3.4", "1.2.3.45", "1.2.3.456"})
        EXPECT_FALSE(UpgradeFileTag(QString::fromLatin1(address)).contains(QLatin1Char('='))) << address;
}

// An instance path of "0" and an empty one both add nothing to the address. Another value becomes
// the first path segment, in front of ws.
TEST(UpgradeRulesTest, AddressesAndUpdaterArguments) {
    EXPECT_EQ(ApplicationFilesUrl(Login(QStringLiteral("0"))),
              QStringLiteral("https://10.1.2.3:8443/ws/admin/applicationFiles"));
    EXPECT_EQ(ApplicationFilesUrl(Login(QString())),
              QStringLiteral("https://10.1.2.3:8443/ws/admin/applicationFiles"));
    EXPECT_EQ(ApplicationFilesUrl(Login(QStringLiteral("site2"))),
              QStringLiteral("https://10.1.2.3:8443/site2/ws/admin/applicationFiles"));

    // The updater takes its arguments by position, so the whole list is compared, order included.
    // The quotation marks are part of the two path arguments, and a blank inside a path is passed
    // as an asterisk.
    const QStringList arguments =
        UpdaterArguments(Login(QStringLiteral("0")), QStringLiteral("11.2.1.0"),
                         QStringLiteral("/opt/Program Files/Pultra/Certs/10.1.2.3/"),
                         QStringLiteral("/opt/Pultra/Langs/Pultra.lng"));
    const QStringList expected = {
        QStringLiteral("10.1.2.3"),
        UpgradeFileTag(QStringLiteral("10.1.2.3")),
        QStringLiteral("8443"),
        QStringLiteral(
            "https://10.1.2.3:8443/ws/memorycard/system/primary/applications/OvarnHollexPultra_11.2.1.0.exe"),
        QStringLiteral("\"/opt/Program*Files/Pultra/Certs/10.1.2.3/\""),
        QStringLiteral("\"/opt/Pultra/Langs/Pultra.lng\""),
    };
    EXPECT_EQ(arguments, expected);
    // This is the Base64 form of op:pw, the name and password joined by a colon as in HTTP basic
    // authentication.
    EXPECT_EQ(UpgradeCredentials(QStringLiteral("op"), "pw"), "b3A6cHc=");
}

// The function passed in stands for the translation and puts angle brackets around what it is
// given. The versions appear outside the brackets, so the labels are translated without them and a
// translation cannot move or lose a version.
TEST(UpgradeRulesTest, QuestionPutsEachVersionRightAfterItsLabel) {
    const QString text =
        UpgradeQuestionText([](const QString &s) { return QStringLiteral("<") + s + QStringLiteral(">"); },
                            QStringLiteral("11.1.3000.4"), QStringLiteral("11.2.1.0"));
    EXPECT_EQ(text, QStringLiteral("<Newer version of Pultra is available. Do you want to upgrade?>\r\n\r\n"
                                   "<Installed Pultra version>11.1.3000 Build 4\r\n"
                                   "<Latest Pultra version>11.2.1 Build 0\r\n\r\n"
                                   "<During upgrade Pultra application will be terminated and will not be "
                                   "accessible>"));
}
