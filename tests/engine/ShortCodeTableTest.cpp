/*
 * Checks how an operation and an on/off flag become a short-code request, and which values are
 * refused on the way. Tables of expected rows are run through the row lookup, then through
 * OwnRequest for the own extension or RequestFor for another user, whose number goes into the text
 * as a "@POST=" prefix. Both give an empty optional when they refuse. The last tests cover the
 * string checks themselves: dial strings, extensions and the cleaning of free text. The tests
 * share no mutable state, so their order does not matter.
 */
#include "engine/ShortCodeTable.h"
#include "engine/DialStringCheck.h"

#include <gtest/gtest.h>

#include <optional>
#include <ostream>
#include <string>

// GoogleTest finds this printer by argument-dependent lookup, so it stays outside the anonymous
// namespace below. The command is cast to int so that a failed comparison shows its number.
void PrintTo(const TCodeRequest &r, std::ostream *os) {
    *os << "{command " << static_cast<int>(r.command) << ", code " << r.shortCode << ", \""
        << r.text1.toStdString() << "\"}";
}

namespace {

// Holds both directions of one row. Where on and off are the same code, as with 60 for
// OffHookStation, the two texts tell them apart.
struct Expected {
    TCodeOp op;
    int command;
    int on;
    int off;
    const char *textOn;
    const char *textOff;
};

// What each row sends for the own extension, with the value "V1" where it takes one.
// clang-format off
const Expected kOwn[] = {
    {TCodeOp::ForwardUnconditional,  CMShortCode,       0,   1, "",   ""},
    {TCodeOp::ForwardOnBusy,         CMShortCode,       2,   3, "",   ""},
    {TCodeOp::ForwardOnNoAnswer,     CMShortCode,       4,   5, "",   ""},
    {TCodeOp::DoNotDisturb,          CMShortCode,       7,   8, "",   ""},
    {TCodeOp::CallWaiting,           CMShortCode,      14,  15, "",   ""},
    {TCodeOp::Voicemail,             CMShortCode,      17,  18, "",   ""},
    {TCodeOp::OffHookStation,        CMShortCode,      60,  60, "Y",  ""},
    {TCodeOp::VoicemailRingback,     CMShortCode,      63,  64, "",   ""},
    {TCodeOp::ForwardHuntgroupCalls, CMShortCode,      65,  66, "",   ""},
    {TCodeOp::BusyOnHeld,            CMShortCode,     107, 107, "Y",  ""},
    {TCodeOp::EnbIntFwdUncond,       CMShortCode,     162, 161, "",   ""},
    {TCodeOp::EnbIntFwdBusyNoAns,    CMShortCode,     164, 163, "",   ""},
    {TCodeOp::EnbMobileTwinning,     CMShortCode,     166, 167, "",   ""},
    {TCodeOp::GetDNDExceptionList,   CMReadShortCode,   9,   9, "",   ""},
    {TCodeOp::Reclaim,               CMShortCode,      53,  53, "",   ""},
    {TCodeOp::Conference,            CMShortCode,      62,  62, "",   ""},
};
// clang-format on

TEST(ShortCodeTable, OwnSwitchesAndValuelessCodes) {
    for (const Expected &e : kOwn) {
        const TShortCodeRow &row = ShortCodeRow(e.op);
        SCOPED_TRACE(row.name);
        // Catches a lookup that hands back the row of another operation, which the code numbers
        // alone might not reveal.
        EXPECT_EQ(row.op, e.op);
        EXPECT_EQ(ShortCodeFor(e.op, true), e.on);
        EXPECT_EQ(ShortCodeFor(e.op, false), e.off);
        // An optional compared with a plain request is unequal when empty, so a refusal fails here
        // too and needs no check of its own.
        EXPECT_EQ(OwnRequest(e.op, true), (TCodeRequest{static_cast<CMCommand>(e.command), e.on, e.textOn}));
        EXPECT_EQ(OwnRequest(e.op, false),
                  (TCodeRequest{static_cast<CMCommand>(e.command), e.off, e.textOff}));
        // A superfluous value makes the whole request fail; it is not dropped silently.
        EXPECT_FALSE(OwnRequest(e.op, true, "1")) << "the row takes no value";
    }
}

TEST(ShortCodeTable, TheQuirksStandInTheirRows) {
    // Internal forwarding is enabled with the higher code.
    EXPECT_GT(ShortCodeRow(TCodeOp::EnbIntFwdUncond).on, ShortCodeRow(TCodeOp::EnbIntFwdUncond).off);
    EXPECT_GT(ShortCodeRow(TCodeOp::EnbIntFwdBusyNoAns).on, ShortCodeRow(TCodeOp::EnbIntFwdBusyNoAns).off);
    // One code, "Y" or nothing.
    for (TCodeOp op : {TCodeOp::OffHookStation, TCodeOp::BusyOnHeld}) {
        // With equal codes the receiver can tell on from off by the text alone: 60 with "Y" is on,
        // 60 with an empty text is off.
        EXPECT_EQ(ShortCodeRow(op).on, ShortCodeRow(op).off);
        EXPECT_EQ(ShortCodeRow(op).text, TFirstText::YesWhenOn);
    }
    EXPECT_EQ(ShortCodeRow(TCodeOp::GetDNDExceptionList).command, CMReadShortCode);
    // Reading the list and adding to it both use code 9, so the command is what separates the two
    // requests.
    EXPECT_EQ(ShortCodeRow(TCodeOp::GetDNDExceptionList).on, ShortCodeRow(TCodeOp::DNDExceptionAdd).on);
    // The only command other than the two short-code ones is the voicemail set-up.
    for (int i = 0; i < static_cast<int>(TCodeOp::Count); ++i) {
        // The cast takes the operations as running without gaps from 0 up to Count, so a new
        // operation placed before Count is checked here without a change to the test.
        const TShortCodeRow &row = ShortCodeRow(static_cast<TCodeOp>(i));
        if (row.op != TCodeOp::GetDNDExceptionList && row.op != TCodeOp::DialDirect) {
            EXPECT_EQ(row.command, CMShortCode) << row.name;
        }
    }
    EXPECT_EQ(ShortCodeRow(TCodeOp::DialDirect).command, CMSetup);
}

// Covers rows that need a value. The flag matters where a row has two codes: BarOutgoingCall gives
// 67 for on and 68 for off with the same "201".
TEST(ShortCodeTable, ValueRowsCarryTheirValue) {
    const struct {
        TCodeOp op;
        bool on;
        const char *value;
        int code;
    } rows[] = {
        {TCodeOp::ForwardNumber, true, "2001", 6},
        {TCodeOp::ForwardBusyNumber, true, "2001", 114},
        {TCodeOp::FollowMeToNumber, true, "2001", 13},
        {TCodeOp::MobileTwinningNo, true, "+4477", 157},
        {TCodeOp::BarOutgoingCall, true, "201", 67},
        {TCodeOp::BarOutgoingCall, false, "201", 68},
        {TCodeOp::MonitorItem, true, "Sales", 57},
        {TCodeOp::MonitorItem, false, "12;CONF", 58},
        {TCodeOp::HuntGroupEnable, true, "3", 76},
        {TCodeOp::HuntGroupDisable, true, "3", 77},
        {TCodeOp::HuntGroupInService, true, "3", 80},
        {TCodeOp::HuntGroupInService, false, "3", 79},
        {TCodeOp::HuntGroupNightService, true, "3", 19},
        {TCodeOp::HuntGroupNightService, false, "3", 20},
        {TCodeOp::DNDExceptionAdd, true, "201", 9},
        {TCodeOp::DNDExceptionRemove, true, "201", 10},
        {TCodeOp::UnPark, true, "P1", 49},
        {TCodeOp::CallIntrude, true, "201", 83},
        {TCodeOp::CallListen, true, "201", 100},
        {TCodeOp::PulseRelay, true, "Door 1", 52},
        {TCodeOp::RingBackWhenFree, true, "201", 21},
        {TCodeOp::DisplayMessage, true, "201", 73},
        {TCodeOp::DialPaging, true, "300", 97},
        {TCodeOp::SetAbsentText, true, "1,1,Out", 109},
        {TCodeOp::DialDirect, true, "?201", 102},
    };
    for (const auto &r : rows) {
        SCOPED_TRACE(ShortCodeRow(r.op).name);
        const std::optional<TCodeRequest> request = OwnRequest(r.op, r.on, r.value);
        // Has to be an ASSERT, since the next lines dereference the optional. It ends the test, so
        // later rows are not tried after a refusal.
        ASSERT_TRUE(request);
        EXPECT_EQ(request->shortCode, r.code);
        // The value arrives unchanged, including a leading "?" as in "?201".
        EXPECT_EQ(request->text1, QString(r.value));
    }
    // An empty number clears the setting.
    EXPECT_EQ(OwnRequest(TCodeOp::ForwardNumber, true, ""), (TCodeRequest{CMShortCode, 6, {}}));
}

// The text is "@POST=", the extension, ";" and then the value, so 205 with 2001 gives
// "@POST=205;2001". The semicolon stays when there is no value, as in "@POST=205;".
TEST(ShortCodeTable, RequestsForAnotherUser) {
    EXPECT_EQ(RequestFor(TCodeOp::ForwardNumber, true, "205", "2001"),
              (TCodeRequest{CMShortCode, 6, "@POST=205;2001"}));
    EXPECT_EQ(RequestFor(TCodeOp::HuntGroupEnable, true, "205", "3"),
              (TCodeRequest{CMShortCode, 76, "@POST=205;3"}));
    EXPECT_EQ(RequestFor(TCodeOp::DoNotDisturb, false, "205"), (TCodeRequest{CMShortCode, 8, "@POST=205;"}));
    EXPECT_EQ(RequestFor(TCodeOp::EnbIntFwdUncond, true, "205"),
              (TCodeRequest{CMShortCode, 162, "@POST=205;"}));
    EXPECT_EQ(RequestFor(TCodeOp::BarOutgoingCall, true, "205"),
              (TCodeRequest{CMShortCode, 67, "@POST=205;"}));
    EXPECT_EQ(RequestFor(TCodeOp::ForwardNumber, true, "205", ""),
              (TCodeRequest{CMShortCode, 6, "@POST=205;"}));
}

TEST(ShortCodeTable, RefusedRequestsForAnotherUser) {
    // The value cannot name another user, nor can the extension.
    EXPECT_FALSE(RequestFor(TCodeOp::ForwardNumber, true, "205", "@POST=206;2001"));
    // A semicolon ends the extension in the text, so one inside it would shift where the value
    // starts or bring in a second "@POST=".
    EXPECT_FALSE(RequestFor(TCodeOp::ForwardNumber, true, "205;", "2001"));
    EXPECT_FALSE(RequestFor(TCodeOp::ForwardNumber, true, "205;@POST=206", "2001"));
    EXPECT_FALSE(RequestFor(TCodeOp::ForwardNumber, true, "", "2001"));
    EXPECT_FALSE(RequestFor(TCodeOp::DoNotDisturb, true, "2 05"));
    // A switch carries no value.
    EXPECT_FALSE(RequestFor(TCodeOp::DoNotDisturb, true, "205", "1"));
    // Rows without a form for another user.
    for (TCodeOp op : {TCodeOp::CallWaiting, TCodeOp::Voicemail, TCodeOp::OffHookStation, TCodeOp::BusyOnHeld,
                       TCodeOp::VoicemailRingback, TCodeOp::MonitorItem, TCodeOp::SetAbsentText})
        EXPECT_FALSE(RequestFor(op, true, "205")) << ShortCodeRow(op).name;
    // A number that would not fit whole.
    const QString longest(127 - 10, '1');
    // "@POST=205;" takes 10 of the 127 characters, which leaves 117 digits. One digit more is
    // refused, because a shortened number would be a different number.
    EXPECT_TRUE(RequestFor(TCodeOp::ForwardNumber, true, "205", longest));
    EXPECT_FALSE(RequestFor(TCodeOp::ForwardNumber, true, "205", longest + "1"));
}

// The rules differ by row: an empty text is fine for ForwardNumber, where it clears the setting,
// but DNDExceptionAdd refuses it.
TEST(ShortCodeTable, RefusedOwnValues) {
    EXPECT_FALSE(OwnRequest(TCodeOp::ForwardNumber, true, "@POST=205;2001"));
    EXPECT_FALSE(OwnRequest(TCodeOp::FollowMeToNumber, true, "2001,1"));
    // A page goes to a number or a group's name, never posted for another extension.
    EXPECT_TRUE(OwnRequest(TCodeOp::DialPaging, true, "Sales queue"));
    EXPECT_FALSE(OwnRequest(TCodeOp::DialPaging, true, "Main;@POST=205"));
    EXPECT_FALSE(OwnRequest(TCodeOp::DNDExceptionAdd, true, ""));
    EXPECT_FALSE(OwnRequest(TCodeOp::CallListen, true, "201*"));
    EXPECT_FALSE(OwnRequest(TCodeOp::HuntGroupEnable, true, "-1"));
    // Without the prefix the number may use the full 127 characters; the 128th makes the request
    // fail.
    EXPECT_TRUE(OwnRequest(TCodeOp::ForwardNumber, true, QString(127, '9')));
    EXPECT_FALSE(OwnRequest(TCodeOp::ForwardNumber, true, QString(128, '9')));
    // Free text is cut by the request, not refused.
    EXPECT_TRUE(OwnRequest(TCodeOp::MonitorItem, true, QString(200, 'q')));
}

TEST(DialStringCheck, Numbers) {
    // The empty string passes, so a caller that needs a number must test for emptiness itself.
    EXPECT_TRUE(IsDialString(""));
    EXPECT_TRUE(IsDialString("0123456789*#+"));
    for (const char *bad : {"201;", "@POST=205", "2 01", "20-1", "(201)", "2001a", "2001\n"})
        EXPECT_FALSE(IsDialString(bad)) << bad;
    // The zero character is built from a QChar because a plain literal would end at it. It must
    // not hide the rest of the string from the check.
    EXPECT_FALSE(IsDialString(QString(QChar(0)) + "1"));
    // Digits of other scripts are not dial characters.
    EXPECT_FALSE(IsDialString(QString::fromUtf8("\u0661\u0662")));
    // A fullwidth one. QChar::isDigit goes by Unicode category and would accept it, so the check
    // has to compare with the ASCII range.
    EXPECT_FALSE(IsDialString(QString::fromUtf8("\uFF11")));
}

// Stricter than a dial string: at least one character, and neither "*" nor "+".
TEST(DialStringCheck, Extensions) {
    EXPECT_TRUE(IsExtension("205"));
    EXPECT_TRUE(IsExtension("0"));
    for (const char *bad : {"", "205;", "*205", "20 5", "+205", "x"})
        EXPECT_FALSE(IsExtension(bad)) << bad;
    EXPECT_FALSE(IsExtension(QString::fromUtf8("\u0662\u0660\u0665")));
}

TEST(DialStringCheck, FreeTextLosesControlsAndIsCutToItsRoom) {
    EXPECT_EQ(CleanFreeText("Lunch", 10), "Lunch");
    // Removed characters leave no space behind, so "A\tB" becomes "AB". The line and paragraph
    // separators U+2028 and U+2029 go as well, although Unicode does not class them as controls.
    // The literal is split after \x7f because the D that follows would otherwise be read as part
    // of the hex escape.
    EXPECT_EQ(CleanFreeText(QString::fromUtf8("A\tB\r\nC\x7f"
                                              "D\u0085E\u2028F\u2029G"),
                            20),
              "ABCDEFG");
    EXPECT_EQ(CleanFreeText(QString::fromUtf8("Caf\u00e9 \u00fcber"), 20),
              QString::fromUtf8("Caf\u00e9 \u00fcber"));
    EXPECT_EQ(CleanFreeText("abcdef", 3), "abc");
    EXPECT_EQ(CleanFreeText("abc", 0), "");
    // A negative room counts as zero, so a caller may subtract a prefix length without checking
    // the result first.
    EXPECT_EQ(CleanFreeText("abc", -4), "");
    // A pair is not split.
    const QString emoji = QString::fromUtf8("ab\U0001F600");
    // The emoji takes two UTF-16 units, which makes the string 4 long. Room for 3 would keep half
    // of the pair, so the cut moves back to 2.
    EXPECT_EQ(CleanFreeText(emoji, 3), "ab");
    EXPECT_EQ(CleanFreeText(emoji, 4), emoji);
}

} // namespace
