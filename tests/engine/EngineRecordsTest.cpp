/*
 * Checks how comma-separated record lines become record structs and then engine state, in three
 * stages. The parse functions are first called with text alone, then the same kind of line is
 * encoded as UTF-16BE and handed straight to an engine's TFTP handlers, and last a loopback rig
 * serves records to an engine with an open session. A record is built as a map from field position
 * to text, so a test copies a ready-made one and overwrites or erases single positions. The
 * applied tests depend on order: a call must be listed before its information arrives, and
 * handlers must be set before the record that should raise them.
 */
#include "engine/EngineRecords.h"
#include "engine/Korvo.h"
#include "engine/TelephonyEngine.h"
#include "tests/support/EngineLoopback.h"
#include "tests/support/EventPump.h"
#include "tests/support/FakeCallScript.h"
#include "tests/support/FakeRecords.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace {

// Positions missing from the map come out as empty fields, so a test names just the ones it cares
// about: {0, "u"}, {2, "201"} still puts 201 in field 2.
QString Line(const FakeRecords::Fields &fields) {
    return FakeRecords::Line(fields);
}

// The second argument selects the user_info3 form, which reads on past field 40 into the right
// template and the mobile twinning fields.
TEST(EngineRecords, UserInfo3TakesEveryFieldTheEngineReads) {
    const TUserRecord u = ParseUserRecord(Line(FakeRecords::OperatorUserInfo3()), true);
    EXPECT_EQ(u.UserName, QStringLiteral("operator"));
    EXPECT_EQ(u.SecondName, QStringLiteral("Oper Ator"));
    EXPECT_EQ(u.ExtnNumber, QStringLiteral("201"));
    EXPECT_TRUE(u.ForwardOnBusy);
    EXPECT_FALSE(u.ForwardOnNoAnswer);
    EXPECT_TRUE(u.ForwardUnconditional);
    EXPECT_EQ(u.ForwardNumber, QStringLiteral("300"));
    EXPECT_EQ(u.ForwardBusyNumber, QStringLiteral("301"));
    EXPECT_TRUE(u.DoNotDisturb);
    EXPECT_EQ(u.FollowMeToNumber, QStringLiteral("302"));
    EXPECT_TRUE(u.CallWaiting);
    EXPECT_TRUE(u.Voicemail);
    EXPECT_TRUE(u.VoicemailRingback);
    EXPECT_TRUE(u.ForwardHuntgroupCalls);
    EXPECT_TRUE(u.OffHookStation);
    EXPECT_TRUE(u.CanIntrude);
    EXPECT_EQ(u.AbsentMsgNumber, 2);
    // The text holds a comma of its own. Were it split there, every field after 38 would move one
    // place along and the template checks below would fail.
    EXPECT_EQ(u.AbsentText, QStringLiteral("Back at 2, sorry"));
    EXPECT_TRUE(u.BusyOnHeld);

    const CfgUserRightTemplate &t = u.RightTemplate;
    EXPECT_TRUE(t.Loaded);
    EXPECT_EQ(t.Field47, 0x1Fu);
    // These are fields 48 to 51 in order. The comma in the third text must not split it, or
    // Field52 and the ones after it would read their neighbour's value.
    EXPECT_EQ(t.Fields48To51, (std::array<QString, 4>{"Admin", "Ops", "a,b", "x"}));
    EXPECT_EQ(t.Field52, 12);
    EXPECT_EQ(t.Field53, QStringLiteral("Rights"));
    EXPECT_EQ(t.Field54, 0xFFu);
    EXPECT_EQ(t.Field55, 7);
    EXPECT_EQ(t.Fields56To59, (std::array<std::uint32_t, 4>{1, 2, 0xA, 0xB}));
    EXPECT_EQ(t.Field60, 0xC0u);
    // The top bit is set, so the value is too large for a signed 32-bit number and the conversion
    // has to be unsigned.
    EXPECT_EQ(t.Field61, 0xDEADBEEFu);

    EXPECT_EQ(u.MobileTwinningNo, QStringLiteral("07700900123"));
    EXPECT_TRUE(u.EnbMobileTwinning);
}

// The flag alone decides how far the parser reads, not the length of the line. With false the
// template and the twinning fields keep their defaults although the line has values for them.
TEST(EngineRecords, UserInfo2LeavesTheInfo3FieldsAlone) {
    // The same line as user_info3: the fields beyond 40 are not read.
    const TUserRecord u = ParseUserRecord(Line(FakeRecords::OperatorUserInfo3()), false);
    EXPECT_EQ(u.ExtnNumber, QStringLiteral("201"));
    EXPECT_TRUE(u.BusyOnHeld);
    EXPECT_FALSE(u.RightTemplate.Loaded);
    EXPECT_EQ(u.RightTemplate.Field47, 0u);
    EXPECT_TRUE(u.MobileTwinningNo.isEmpty());
    EXPECT_FALSE(u.EnbMobileTwinning);
}

// The field is read as a number and anything but zero turns the flag on, so 2 counts as set. Empty
// text and letters read as zero.
TEST(EngineRecords, DoNotDisturbFlagValues) {
    const struct {
        const char *field;
        bool dnd;
    } cases[] = {{"1", true}, {"2", true}, {"0", false}, {"", false}, {"Y", false}};
    for (const auto &c : cases) {
        const TUserRecord u = ParseUserRecord(Line({{0, "u"}, {2, "201"}, {8, c.field}}), false);
        EXPECT_EQ(u.DoNotDisturb, c.dnd) << c.field;
    }
}

// A record stops at the end of the text or at the first carriage return or line feed. In the
// second and third lines the values 1, 1 and 300 come after that end, so ForwardOnNoAnswer or
// ForwardNumber would pick them up if the parser read on. Fields never reached take their empty
// value: false, 0 or no text.
TEST(EngineRecords, UserRecordThatEndsEarlyReadsEmpty) {
    for (const QString &line : {QStringLiteral("u,,201,1"), QStringLiteral("u,,201,1\r,1,1,300"),
                                QStringLiteral("u,,201,1\n,1,1,300")}) {
        const TUserRecord u = ParseUserRecord(line, true);
        EXPECT_EQ(u.ExtnNumber, QStringLiteral("201"));
        EXPECT_TRUE(u.ForwardOnBusy);
        EXPECT_FALSE(u.ForwardOnNoAnswer) << line.toStdString();
        EXPECT_TRUE(u.ForwardNumber.isEmpty()) << line.toStdString();
        EXPECT_FALSE(u.BusyOnHeld);
        EXPECT_EQ(u.AbsentMsgNumber, 0);
        EXPECT_TRUE(u.RightTemplate.Loaded) << "a user_info3 reply fills the template, empty or not";
        EXPECT_EQ(u.RightTemplate.Field61, 0u);
        EXPECT_TRUE(u.MobileTwinningNo.isEmpty());
    }
}

TEST(EngineRecords, RightTemplateTextsAreCutToTheirCapacity) {
    // Longer than the 127 characters a template text can keep, so the cut shows.
    const QString longText(200, QLatin1Char('r'));
    FakeRecords::Fields f = FakeRecords::OperatorUserInfo3();
    // Field 48 is element 0 of Fields48To51. Only the stored text is shortened; the parser still
    // has to skip all 200 characters to find field 49.
    f[48] = longText;
    f[53] = longText;
    f[38] = longText; // the absent text has no capacity of its own
    const TUserRecord u = ParseUserRecord(Line(f), true);
    EXPECT_EQ(u.RightTemplate.Fields48To51[0], QString(127, QLatin1Char('r')));
    EXPECT_EQ(u.RightTemplate.Field53, QString(127, QLatin1Char('r')));
    EXPECT_EQ(u.RightTemplate.Fields48To51[1], QStringLiteral("Ops")) << "the fields after stay in place";
    EXPECT_EQ(u.RightTemplate.Field54, 0xFFu);
    EXPECT_EQ(u.AbsentText, longText);
}

// Positions that the later tests change: 0 calling user, 7 called user, 8 called call id, 18
// called number, 23 calling number, 26 withheld flag, 35 user name, 37 and 38 the start and record
// times, 39 tag, 42 internal flag.
TEST(EngineRecords, CallInformationFields) {
    const TCallInfoRecord c = ParseCallInfoRecord(Line(FakeRecords::CallFromAToB()));
    EXPECT_EQ(c.CallingUser, QStringLiteral("a"));
    EXPECT_EQ(c.CallingCallId, QStringLiteral("1.2.3"));
    EXPECT_EQ(c.CalledUser, QStringLiteral("b"));
    EXPECT_EQ(c.CalledCallId, QStringLiteral("4.5.6"));
    EXPECT_EQ(c.DialledNumber, QStringLiteral("2001"));
    EXPECT_EQ(c.CalledNumber, QStringLiteral("2002"));
    EXPECT_EQ(c.CallingNumber, QStringLiteral("2003"));
    EXPECT_FALSE(c.CallingNumberWithheld);
    EXPECT_EQ(c.ReminderNumber, QStringLiteral("2004"));
    EXPECT_EQ(c.UserName, QStringLiteral("bee"));
    EXPECT_TRUE(c.StartTime.Complete);
    // The order is that of the text: year, month, day, hour, minute, second.
    EXPECT_EQ(c.StartTime.Numbers, (std::array<std::uint16_t, 6>{2023, 5, 16, 23, 59, 50}));
    EXPECT_EQ(c.RecordTime.Numbers, (std::array<std::uint16_t, 6>{2023, 5, 16, 23, 59, 59}));
    EXPECT_TRUE(c.Tag.isEmpty());
    EXPECT_TRUE(c.IsInternal);
}

// Unlike the do-not-disturb field, this one must be exactly 1: a 2 does not count as set.
TEST(EngineRecords, CallingNumberIsWithheldOnlyForOne) {
    const struct {
        const char *field;
        bool withheld;
    } cases[] = {{"1", true}, {"0", false}, {"2", false}, {"", false}, {"Y", false}};
    for (const auto &c : cases)
        EXPECT_EQ(ParseCallInfoRecord(Line({{26, c.field}})).CallingNumberWithheld, c.withheld) << c.field;
}

// A time is six runs of digits with one separating character between them, whichever character
// that is. Text after the sixth run is ignored, while a missing run or a doubled separator leaves
// the time incomplete. The numbers are taken in the order they stand, with no check that they form
// a date, and one too large for 16 bits is held at 65535, as 70000 shows.
TEST(EngineRecords, CallTimes) {
    const struct {
        const char *field;
        bool complete;
        std::array<std::uint16_t, 6> numbers;
    } cases[] = {
        {"2023/05/16 23:59:50", true, {2023, 5, 16, 23, 59, 50}},
        {"2023-05-16T00:00:01", true, {2023, 5, 16, 0, 0, 1}},
        {"16.5.2023 1 2 3 trailing", true, {16, 5, 2023, 1, 2, 3}},
        {"2023/05/16 23:59", false, {}},
        {"2023//05/16 23:59:50", false, {}},
        {"", false, {}},
        {"70000/1/1 0:0:0", true, {65535, 1, 1, 0, 0, 0}},
    };
    for (const auto &c : cases) {
        const TCallTime t = ParseCallTime(QString::fromLatin1(c.field));
        EXPECT_EQ(t.Complete, c.complete) << c.field;
        // An incomplete time makes no promise about its numbers, so they are compared for complete
        // ones only.
        if (c.complete) {
            EXPECT_EQ(t.Numbers, c.numbers) << c.field;
        }
    }
}

// The difference is taken over date and time together. From 23:59:50 to 00:00:59 on the next day
// is 10 seconds up to midnight plus 59 after it, 69 in all; comparing the clock times alone would
// give a negative number.
TEST(EngineRecords, CallDurationOverTheFullDateAndTime) {
    const struct {
        const char *start;
        const char *record;
        // No value means that one of the two times was incomplete. That is kept apart from 0,
        // which is also the answer when the record time lies before the start.
        std::optional<int> seconds;
    } cases[] = {
        {"2023/05/16 23:59:50", "2023/05/16 23:59:59", 9},
        {"2023/05/16 23:59:50", "2023/05/17 00:00:59", 69},
        {"2023/05/16 23:59:50", "2023/05/17 00:00:05", 15},   // over midnight
        {"2023/12/31 23:59:59", "2024/01/01 00:00:01", 2},    // over the year's end
        {"2024/02/28 23:00:00", "2024/02/29 01:00:00", 7200}, // leap day
        {"0/0/0 23:59:50", "0/0/0 23:59:59", 9},              // no date: the times alone
        {"2023/05/16 10:00:10", "2023/05/16 10:00:00", 0},    // never negative
        {"2023/05/16 23:59", "2023/05/16 23:59:59", std::nullopt},
        {"2023/05/16 23:59:50", "", std::nullopt},
    };
    for (const auto &c : cases)
        EXPECT_EQ(CallDuration(ParseCallTime(QString::fromLatin1(c.start)),
                               ParseCallTime(QString::fromLatin1(c.record))),
                  c.seconds)
            << c.start << " to " << c.record;
}

// Quotes protect a comma and are themselves removed from the value. A line end inside the record
// cuts it off, as in the parse of user records.
TEST(EngineRecords, CallInformationWithQuotesAndLineEnds) {
    FakeRecords::Fields f = FakeRecords::CallFromAToB();
    f[0] = "\"Smith, Anna\"";
    f[39] = "\"tag, with comma\"";
    const TCallInfoRecord quoted = ParseCallInfoRecord(Line(f));
    EXPECT_EQ(quoted.CallingUser, QStringLiteral("Smith, Anna"));
    EXPECT_EQ(quoted.CalledCallId, QStringLiteral("4.5.6")) << "the quoted comma moves no field";
    EXPECT_EQ(quoted.Tag, QStringLiteral("tag, with comma"));
    EXPECT_TRUE(quoted.IsInternal);

    f = FakeRecords::CallFromAToB();
    // The record now ends at field 20: the called number in 18 is still read, while the calling
    // number in 23, the times in 37 and 38 and the internal flag in 42 are lost.
    f[20] = "\r";
    const TCallInfoRecord cut = ParseCallInfoRecord(Line(f));
    EXPECT_EQ(cut.CalledNumber, QStringLiteral("2002"));
    EXPECT_TRUE(cut.CallingNumber.isEmpty());
    EXPECT_FALSE(cut.StartTime.Complete);
    EXPECT_FALSE(cut.IsInternal);
}

// The caller is read from field 23, the same position as the calling number of a call record. A
// record with only two fields gives empty texts rather than an error.
TEST(EngineRecords, ParkSlotRecordTakesCallerAndTag) {
    const TParkSlotRecord p = ParseParkSlotRecord(Line(FakeRecords::ParkedCall()));
    EXPECT_EQ(p.CallerCLI, QStringLiteral("01632960123"));
    EXPECT_EQ(p.Tag, QStringLiteral("VIP"));
    const TParkSlotRecord untagged = ParseParkSlotRecord(Line({{23, "2003"}}));
    EXPECT_EQ(untagged.CallerCLI, QStringLiteral("2003"));
    EXPECT_TRUE(untagged.Tag.isEmpty());
    const TParkSlotRecord early = ParseParkSlotRecord(QStringLiteral("c,7.8.9"));
    EXPECT_TRUE(early.CallerCLI.isEmpty());
    EXPECT_TRUE(early.Tag.isEmpty());
}

// The text before " Msgs" is the mailbox and the number after the equals sign is the count. Only a
// count that cannot be read makes the result false, and then the caller's mailbox is left as it
// was. Text without a count mark still succeeds but clears the mailbox, except for MailBoxReply
// and empty text, which leave it alone.
TEST(EngineRecords, VoicemailStatusTexts) {
    const struct {
        const char *text;
        bool ok;
        const char *mailbox;
        int count;
    } cases[] = {
        {"201 Msgs=3", true, "201", 3},
        {"Sales Team Msgs=12", true, "Sales Team", 12},
        {" Msgs=0", true, "", 0},
        {"201 Msgs=", false, "kept", 0},
        {"201 Msgs=x", false, "kept", 0},
        {"201=3", true, "", 0},  // no " Msgs=": nothing is cut
        {"Msgs=3", true, "", 0}, // too short for " Msgs"
        {"201", true, "", 0},
        {"MailBoxReply", true, "kept", 0},
        {"", true, "kept", 0},
    };
    for (const auto &c : cases) {
        // A starting value that no input contains, so a row expecting "kept" proves that the
        // mailbox was not written.
        QString mailbox = QStringLiteral("kept");
        // No row expects -1, so the count has to be written every time, even when the split fails.
        int count = -1;
        EXPECT_EQ(SplitVMStatus(QString::fromLatin1(c.text), mailbox, count), c.ok) << c.text;
        EXPECT_EQ(mailbox, QString::fromLatin1(c.mailbox)) << c.text;
        EXPECT_EQ(count, c.count) << c.text;
    }
}

// The three fields are the set flag, the message number and the text. Missing ones read as false,
// 0 and empty, so "1" alone is a set message with number 0 and no text.
TEST(EngineRecords, AbsentText) {
    const struct {
        const char *text;
        bool set;
        int msgId;
        const char *msg;
    } cases[] = {
        {"1,0,Lunch", true, 0, "Lunch"},
        {"0,3,\"Back at 2, sorry\"", false, 3, "Back at 2, sorry"},
        {"1", true, 0, ""},
        {"", false, 0, ""},
    };
    for (const auto &c : cases) {
        const TAbsentTextRecord a = ParseAbsentText(QString::fromLatin1(c.text));
        EXPECT_EQ(a.Set, c.set) << c.text;
        EXPECT_EQ(a.MsgId, c.msgId) << c.text;
        EXPECT_EQ(a.Msg, QString::fromLatin1(c.msg)) << c.text;
    }
}

// ---- The records applied to the engine ----

class EngineRecordsApplied : public ::testing::Test {
protected:
    // The handler takes raw bytes and their number, so the size passed is that of the encoded
    // buffer, two bytes for each UTF-16 unit. Tests check the engine directly afterwards, so the
    // record has to be applied before the call returns.
    void UserInfo2(const FakeRecords::Fields &f) {
        const std::vector<std::uint8_t> b = FakeRecords::Utf16BE(FakeRecords::Line(f));
        engine.TFTPUserInfo2(engine.Korvo(), b.data(), static_cast<int>(b.size()));
    }
    // Goes through the handler that also fills the right template and the mobile twinning fields.
    void UserInfo3(const FakeRecords::Fields &f) {
        const std::vector<std::uint8_t> b = FakeRecords::Utf16BE(FakeRecords::Line(f));
        engine.TFTPUserInfo3(engine.Korvo(), b.data(), static_cast<int>(b.size()));
    }
    // The record reaches a call only if one of its two call ids is already listed in the engine,
    // so tests call Listed first.
    void CallInfo(const FakeRecords::Fields &f) {
        const std::vector<std::uint8_t> b = FakeRecords::Utf16BE(FakeRecords::Line(f));
        engine.TFTPCallInfo(engine.Korvo(), b.data(), static_cast<int>(b.size()));
    }
    // The command text decides what the reply is: behind the park slot tag stands the name of the
    // slot.
    void ParkSlot(const std::string &cmd, const FakeRecords::Fields &f) {
        const std::vector<std::uint8_t> b = FakeRecords::Utf16BE(FakeRecords::Line(f));
        engine.TFTPUserDefine(engine.Korvo(), cmd, b.data(), static_cast<int>(b.size()));
    }
    // Listed as the engine lists a call a message names.
    TCall *Listed(const CMCallId &id) { return engine.FindCall(id, false); }

    TTelephonyEngine engine;
};

TEST_F(EngineRecordsApplied, UserInfo3FillsTheMirrorAndTheTemplate) {
    int updates = 0;
    std::int32_t statusBits = 0;
    engine.OnStatusChanged = [&](QObject *, std::int32_t bit) { statusBits |= bit; };
    // Runs in the middle of applying the record, so its checks fix the order of the steps: a
    // handler may rely on the mirror and the template but not yet on twinning or the loaded mark.
    engine.OnExtnStatusUpdate = [&](QObject *sender) {
        EXPECT_EQ(sender, &engine);
        ++updates;
        // The mirror and the template are in place; mobile twinning and the loaded mark follow.
        EXPECT_EQ(engine.ExtnNumber(), QStringLiteral("201"));
        EXPECT_TRUE(engine.UserRightTemplate().Loaded);
        EXPECT_TRUE(engine.MobileTwinningNo().isEmpty());
        EXPECT_FALSE(engine.ExtnConfigLoaded());
    };
    UserInfo3(FakeRecords::OperatorUserInfo3());
    // Also proves that the checks inside the handler ran at all.
    EXPECT_EQ(updates, 1);
    EXPECT_EQ(statusBits, 0) << "a user record raises no OnStatusChanged";
    EXPECT_TRUE(engine.ExtnConfigLoaded());
    EXPECT_TRUE(engine.ForwardOnBusy());
    EXPECT_FALSE(engine.ForwardOnNoAnswer());
    EXPECT_TRUE(engine.ForwardUnconditional());
    EXPECT_EQ(engine.ForwardNumber(), QStringLiteral("300"));
    EXPECT_EQ(engine.ForwardBusyNumber(), QStringLiteral("301"));
    EXPECT_TRUE(engine.DoNotDisturb());
    EXPECT_EQ(engine.FollowMeToNumber(), QStringLiteral("302"));
    EXPECT_TRUE(engine.CallWaiting());
    EXPECT_TRUE(engine.Voicemail());
    EXPECT_TRUE(engine.VoicemailRingback());
    EXPECT_TRUE(engine.ForwardHuntgroupCalls());
    EXPECT_TRUE(engine.OffHookStation());
    EXPECT_TRUE(engine.CanIntrude());
    EXPECT_TRUE(engine.BusyOnHeld());
    EXPECT_EQ(engine.UserRightTemplate().Field61, 0xDEADBEEFu);
    EXPECT_EQ(engine.MobileTwinningNo(), QStringLiteral("07700900123"));
    EXPECT_TRUE(engine.EnbMobileTwinning());
}

TEST_F(EngineRecordsApplied, UserInfo2LeavesMobileTwinningAndTheTemplate) {
    // Gives the template and the twinning fields values first, so the second record has something
    // it could wrongly overwrite.
    UserInfo3(FakeRecords::OperatorUserInfo3());
    FakeRecords::Fields plain = FakeRecords::OperatorUserInfo2();
    // A changed extension shows that the second record really was applied.
    plain[2] = "202";
    plain[8] = "Y";
    plain[47] = "0"; // beyond field 40: not read
    plain[68] = "0";
    UserInfo2(plain);
    EXPECT_EQ(engine.ExtnNumber(), QStringLiteral("202"));
    EXPECT_FALSE(engine.DoNotDisturb()) << "Y is not a number";
    EXPECT_EQ(engine.UserRightTemplate().Field47, 0x1Fu);
    EXPECT_EQ(engine.MobileTwinningNo(), QStringLiteral("07700900123"));
    EXPECT_TRUE(engine.EnbMobileTwinning());
}

TEST_F(EngineRecordsApplied, CallInformationFindsTheOtherEnd) {
    // This is the called call id of the record, so the match is on the receiving end and the
    // direction becomes incoming.
    TCall *call = Listed({4, 5, 6});
    std::vector<TCall *> changed;
    engine.OnCallInfoChanged = [&](QObject *sender, TCall *c) {
        EXPECT_EQ(sender, &engine);
        changed.push_back(c);
    };
    CallInfo(FakeRecords::CallFromAToB());
    EXPECT_EQ(changed, std::vector<TCall *>{call});
    EXPECT_EQ(call->Direction(), INCOMING_CALL);
    EXPECT_EQ(call->CallingUser(), QStringLiteral("a"));
    EXPECT_EQ(call->CalledUser(), QStringLiteral("b"));
    EXPECT_EQ(call->DialledNumber(), QStringLiteral("2001"));
    EXPECT_EQ(call->CalledNumber(), QStringLiteral("2002"));
    EXPECT_EQ(call->CallingNumber(), QStringLiteral("2003"));
    EXPECT_EQ(call->ReminderNumber(), QStringLiteral("2004"));
    EXPECT_EQ(call->Duration(), 9);
    EXPECT_TRUE(call->IsInternal());
    // Taken from the called number, not from the dialled number 2001.
    EXPECT_EQ(engine.LastDialledNumber(), QStringLiteral("2002"));
}

TEST_F(EngineRecordsApplied, CallInformationPrefersTheOriginatingEnd) {
    // Both ends of the record are listed, the called end first, so order of listing cannot explain
    // why the calling end 1.2.3 wins. Only one call is updated; the other keeps its unknown
    // direction and empty names.
    TCall *other = Listed({4, 5, 6});
    TCall *own = Listed({1, 2, 3});
    FakeRecords::Fields f = FakeRecords::CallFromAToB();
    f.erase(18); // no called number: the dialled one stands in
    CallInfo(f);
    EXPECT_EQ(own->Direction(), OUTGOING_CALL);
    EXPECT_EQ(own->CalledNumber(), QStringLiteral("2001"));
    EXPECT_EQ(other->Direction(), UNKNOWN);
    EXPECT_TRUE(other->CallingUser().isEmpty());
}

TEST_F(EngineRecordsApplied, CallInformationForNoListedCallChangesNothing) {
    TCall *call = Listed({9, 9, 9});
    int changed = 0;
    engine.OnCallInfoChanged = [&](QObject *, TCall *) { ++changed; };
    CallInfo(FakeRecords::CallFromAToB());
    // A record without any fields has empty call ids, which must match no call.
    CallInfo({});
    EXPECT_EQ(changed, 0);
    EXPECT_EQ(call->Direction(), UNKNOWN);
    // A handler is set here, so the number stays empty because no call matched, not for lack of a
    // handler.
    EXPECT_TRUE(engine.LastDialledNumber().isEmpty());
}

// All rows go to the same call and their order matters: the last two have an incomplete time and
// expect the 15 seconds left by the third row.
TEST_F(EngineRecordsApplied, CallDurations) {
    const struct {
        const char *start;
        const char *record;
        int duration;
    } cases[] = {
        {"2023/05/16 23:59:50", "2023/05/16 23:59:59", 9},
        {"2023/05/16 23:59:50", "2023/05/17 00:00:59", 69},
        {"2023/05/16 23:59:50", "2023/05/17 00:00:05", 15},
        {"2023/05/16 23:59", "2023/05/17 00:00:05", 15}, // incomplete: the last duration stays
        {"2023/05/16 23:59:50", "", 15},
    };
    TCall *call = Listed({4, 5, 6});
    for (const auto &c : cases) {
        FakeRecords::Fields f = FakeRecords::CallFromAToB();
        f[37] = c.start;
        f[38] = c.record;
        CallInfo(f);
        EXPECT_EQ(call->Duration(), c.duration) << c.start << " to " << c.record;
    }
}

// The two fields are treated differently on a repeated record: an empty tag does not erase the old
// one, while the internal flag follows the latest record.
TEST_F(EngineRecordsApplied, TagAndInternalFlag) {
    TCall *call = Listed({4, 5, 6});
    FakeRecords::Fields f = FakeRecords::CallFromAToB();
    f[39] = "VIP";
    f[42] = "1";
    CallInfo(f);
    EXPECT_EQ(call->Tag(), QStringLiteral("VIP"));
    EXPECT_TRUE(call->IsInternal());
    f[39] = "";
    f[42] = "0";
    CallInfo(f);
    EXPECT_EQ(call->Tag(), QStringLiteral("VIP")) << "an untagged record keeps the tag";
    EXPECT_FALSE(call->IsInternal());
}

TEST_F(EngineRecordsApplied, MissingNumbersAndNames) {
    TCall *in = Listed({4, 5, 6});
    FakeRecords::Fields f = FakeRecords::CallFromAToB();
    // With no calling number in field 23, the call shows a word chosen by the internal flag in
    // field 42: "internal" while it is 1, "external" once it is 0.
    f.erase(23);
    f.erase(7);
    CallInfo(f);
    EXPECT_EQ(in->CallingNumber(), QStringLiteral("internal"));
    EXPECT_EQ(in->CalledUser(), QStringLiteral("bee")) << "field 35 stands in for an empty field 7";
    f[42] = "0";
    CallInfo(f);
    EXPECT_EQ(in->CallingNumber(), QStringLiteral("external"));
    // The record keeps its earlier changes, so this one is external, has no calling number and is
    // marked withheld.
    f[26] = "1";
    CallInfo(f);
    EXPECT_TRUE(in->CallingNumberWithheld());
}

// The same record that sets the number when OnCallInfoChanged is assigned leaves it empty here, so
// the update depends on that handler being present.
TEST_F(EngineRecordsApplied, LastDialledNumberOnlyWithAHandler) {
    Listed({4, 5, 6});
    CallInfo(FakeRecords::CallFromAToB());
    EXPECT_TRUE(engine.LastDialledNumber().isEmpty());
}

TEST_F(EngineRecordsApplied, AHandlerThatDropsTheCallIsSafe) {
    TCall *call = Listed({4, 5, 6});
    // Copied beforehand so that the handler can delete the call by id without going through the
    // call itself.
    const QString id = call->Id();
    bool destroyed = false;
    call->OnDestroy = [&](QObject *) { destroyed = true; };
    engine.OnCallInfoChanged = [&](QObject *, TCall *c) {
        // Delete takes the call off the engine and reports success at once, but the object has to
        // outlive the handler, which still reads from it below. It is destroyed by the time
        // CallInfo returns.
        EXPECT_TRUE(engine.Delete(id));
        EXPECT_FALSE(destroyed) << "the engine holds the call while its handler runs";
        EXPECT_EQ(c->CalledUser(), QStringLiteral("b"));
    };
    CallInfo(FakeRecords::CallFromAToB());
    EXPECT_TRUE(destroyed);
}

TEST_F(EngineRecordsApplied, ParkSlotReplies) {
    std::vector<std::vector<QString>> parked;
    engine.OnParkSlotParked = [&](QObject *sender, const QString &slot, const QString &cli,
                                  const QString &tag) {
        EXPECT_EQ(sender, &engine);
        parked.push_back({slot, cli, tag});
    };
    // What follows the tag is passed on unchanged as the slot, so TFTP_CONFIG is as good a name as
    // 7.
    ParkSlot(std::string(TTelephonyEngine::kParkSlotTag) + "TFTP_CONFIG", FakeRecords::ParkedCall());
    ParkSlot(std::string(TTelephonyEngine::kParkSlotTag) + "7", {{23, "2003"}});
    // Other tagged replies that reach the engine before the main window takes the slot are not its.
    ParkSlot("UserInfo3|UserEntry:GetStatus", FakeRecords::ParkedCall());
    // The record itself is a full parked call; the command text alone keeps it from raising an
    // event.
    ParkSlot("Park1", FakeRecords::ParkedCall());
    EXPECT_EQ(parked,
              (std::vector<std::vector<QString>>{{"TFTP_CONFIG", "01632960123", "VIP"}, {"7", "2003", ""}}));
}

// The same variables go through all three calls, so the last one has to clear the mailbox 201 left
// by the first and set the count to 0.
TEST_F(EngineRecordsApplied, VoicemailStatusDetails) {
    QString mailbox;
    int count = -1;
    EXPECT_TRUE(engine.GetVMStatusDetails(QStringLiteral("201 Msgs=3"), mailbox, count));
    EXPECT_EQ(mailbox, QStringLiteral("201"));
    EXPECT_EQ(count, 3);
    EXPECT_FALSE(engine.GetVMStatusDetails(QStringLiteral("201 Msgs=three"), mailbox, count));
    EXPECT_TRUE(engine.GetVMStatusDetails(QStringLiteral("201"), mailbox, count));
    EXPECT_TRUE(mailbox.isEmpty());
    EXPECT_EQ(count, 0);
}

// ---- Over the loopback link ----

class EngineRecordsLoopback : public ::testing::Test {
protected:
    // Runs before the fixture's members are destroyed, so the engine goes while the rig and the
    // records it was served from still exist.
    void TearDown() override { rig.DestroyEngine(); }

    EngineLoopback rig;
    // Built from the rig's files, so it has to be declared after the rig.
    FakeRecords records{rig.files};
};

TEST_F(EngineRecordsLoopback, TheOwnUserRecordArrivesAfterTheSessionOpens) {
    // Served before the session opens, since the engine fetches its own record without being asked
    // once it is open.
    records.ServeUserInfo3("operator", FakeRecords::OperatorUserInfo3());
    int updates = 0;
    rig.engine->OnExtnStatusUpdate = [&](QObject *) { ++updates; };
    ASSERT_TRUE(rig.Open());
    // The reply comes through the event loop. Waiting for the loaded mark, which is set after
    // OnExtnStatusUpdate has run, means the count of updates is settled when it is checked.
    ASSERT_TRUE(PumpEventsUntil([&] { return rig.engine->ExtnConfigLoaded(); }));
    EXPECT_EQ(updates, 1);
    EXPECT_EQ(rig.engine->ExtnNumber(), QStringLiteral("201"));
    EXPECT_EQ(rig.engine->MobileTwinningNo(), QStringLiteral("07700900123"));
    EXPECT_TRUE(rig.engine->UserRightTemplate().Loaded);
}

TEST_F(EngineRecordsLoopback, ACallsInformationReachesItsCall) {
    FakeRecords::Fields f = FakeRecords::CallFromAToB();
    // The called call id must equal the id of the scripted call, {12, 34, 5} written with dots, or
    // the record would find no call.
    f[8] = "12.34.5";
    // External and without a calling number in field 23, so the number has to come from elsewhere:
    // the calling number becomes "external" and the handset number is the 2003 behind the ">" of
    // the display text.
    f[42] = "0";
    f.erase(23);
    records.ServeCallInfo("12.34.5", f);
    ASSERT_TRUE(rig.Open());
    std::vector<QString> changed;
    // Keeps ids instead of pointers, so the call is looked up again after the events have run.
    rig.engine->OnCallInfoChanged = [&](QObject *, TCall *c) { changed.push_back(c->Id()); };
    FakeCallScript call(rig.cc, *rig.engine, {12, 34, 5});
    ASSERT_TRUE(call.IncomingSetup(16, QString(), QStringLiteral("Anna>2003")));
    ASSERT_TRUE(PumpEventsUntil([&] { return !changed.empty(); }));
    TCall *c = rig.engine->Find(QStringLiteral("12.34.5"));
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->Direction(), INCOMING_CALL);
    EXPECT_EQ(c->CallingNumber(), QStringLiteral("external"));
    EXPECT_EQ(c->HandsetDisplayNumber(), QStringLiteral("2003"))
        << "an external call's number from its display";
}

TEST_F(EngineRecordsLoopback, VoicemailStatusMessages) {
    ASSERT_TRUE(rig.Open());
    std::vector<std::pair<QString, int>> statuses;
    rig.engine->OnVoicemailStatus = [&](QObject *, const QString &box, int msgs) {
        statuses.emplace_back(box, msgs);
    };
    FakeCallScript script(rig.cc, *rig.engine, {0, 0, 0});
    for (const char *text : {"201 Msgs=3", "201 Msgs=lots", "NoCount", "MailBoxReply"})
        ASSERT_TRUE(script.Play(FakeCallMessage::VoicemailStatus({0, 0, 0}, QString::fromLatin1(text))));
    // Four messages give three events, because the unreadable count "lots" raises none.
    // MailBoxReply leaves the mailbox untouched when split, so its empty mailbox shows that the
    // 201 of the first message is not carried over.
    EXPECT_EQ(statuses, (std::vector<std::pair<QString, int>>{{"201", 3}, {"", 0}, {"", 0}}));
}

} // namespace
