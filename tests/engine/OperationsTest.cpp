/*
 * Checks which request packets each telephony operation sends to a fake phone system, in what
 * order, and when it must send none. Tables pair a call on the engine with the requests it should
 * queue; the tests run the calls, build the expected packets with the request builder and compare
 * them byte by byte. Accepted operations share one session, so the values left by earlier rows are
 * still in the engine when later rows run. Further tests cover refused values, unchanged settings,
 * acknowledgement order, a full queue and the trace log. The last group runs the same table with
 * no open session.
 */
#include "engine/TelephonyEngine.h"
#include "engine/TraceLog.h"
#include "tests/support/EngineLoopback.h"
#include "tests/support/EventPump.h"

#include <QFile>

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace {

using Bytes = std::vector<std::uint8_t>;

// One expected request: the first form unless `texts34` is set (the third form).
struct Req {
    // Left implicit so that a table row can be written as plain braces: {CMSetup, 102, "#201", {}}
    // converts to a request with one text and a zero flag.
    Req(int command_, int code_, QString text1_ = {}, QString text2_ = {}, std::uint8_t flag_ = 0)
        : command(command_), code(code_), text1(std::move(text1_)), text2(std::move(text2_)), flag(flag_) {}
    // The constructor leaves `texts34` false, and Build would then ignore the third and fourth
    // texts. A four-text request therefore has to be made here.
    static Req Third(int command, int code, QString text1, QString text2, QString text3, QString text4,
                     std::uint8_t flag) {
        // The first two texts and the flag go through the constructor; what follows adds only what
        // the third form has besides.
        Req r(command, code, std::move(text1), std::move(text2), flag);
        r.texts34 = true;
        r.text3 = std::move(text3);
        r.text4 = std::move(text4);
        return r;
    }

    // Kept as an int because one builder overload takes it as it is; Build casts it to CMCommand
    // for the other. In the finished packet it is byte 4, and the code is byte 7.
    int command;
    int code;
    QString text1;
    QString text2;
    // One byte wide, as in the expected invitation: a flag argument of 0x1FF is expected to go out
    // as 0xFF, its low eight bits.
    std::uint8_t flag;
    // Chooses the builder overload in Build. While it is false, `text3` and `text4` are not looked
    // at.
    bool texts34 = false;
    QString text3;
    QString text4;
};

// Shorthand for the commonest row, a CMShortCode request with no second text and a zero flag.
// Without `text1` it expects the first text to be absent too, as when a number is cleared.
Req SC(int code, const QString &text1 = {}) {
    return {CMShortCode, code, text1, {}};
}

// Turns an empty text into a null pointer, the builder's form for an absent one, so a row can't
// express a text that is present but empty. The pointer refers to the caller's string and must not
// outlive it; Build uses it only within the builder call.
const QString *Opt(const QString &text) {
    return text.isEmpty() ? nullptr : &text;
}

// Gives the bytes expected for one table entry, using the overload its form needs. The result can
// be compared with what the rig's Requests returns, not with raw packets, whose byte 1 carries a
// running number.
Bytes Build(const Req &r) {
    Bytes out;
    const bool built = r.texts34 ? BuildCMRequest(static_cast<CMCommand>(r.command), r.code, Opt(r.text1),
                                                  Opt(r.text2), Opt(r.text3), Opt(r.text4), r.flag, out)
                                 : BuildCMRequest(r.command, r.code, Opt(r.text1), Opt(r.text2), r.flag, out);
    // A failed build is reported but does not stop the test, because a fatal assertion can't be
    // used in a function that returns a value.
    EXPECT_TRUE(built);
    return out;
}

// An operation, whether it returns a result, and the requests it queues in order. A row without a
// result returns true from `run`.
struct OpRow {
    // Used as the label in failure messages, so it should tell apart rows that call the same
    // operation, such as "MakeCall" and "MakeCall held".
    const char *name;
    // When false, the true returned by `run` comes from NoResult and says nothing about the
    // operation. Tests that expect a refusal must check this before they look at the result.
    bool hasResult;
    std::function<bool(TTelephonyEngine &)> run;
    // Left empty in the refusal rows, where nothing may be sent.
    std::vector<Req> requests;
};

// Wraps a call that returns nothing so it fits OpRow::run. The fixed true lets the test of
// accepted operations check all rows alike. The callable is copied into the closure, so the row
// can outlive the temporary lambda it was made from.
template <typename F> std::function<bool(TTelephonyEngine &)> NoResult(F f) {
    return [f](TTelephonyEngine &e) {
        f(e);
        return true;
    };
}

using E = TTelephonyEngine;
// At namespace scope so that the lambdas in the tables can use it without a capture.
const QString k205 = QStringLiteral("205");

// clang-format off
std::vector<OpRow> Operations() {
    // Row order and the order within a row both matter, since the rows run on one engine and a
    // writer sends only changes. Setting before clearing makes both calls changes; a second row
    // that wrote the same own value again would send nothing and break the count. Settings for
    // another user carry the target in front of the value: number 2001 for extension 205 becomes
    // "@POST=205;2001". An absent text carries its number twice: number 2 gives "2,2,In a
    // meeting".
    return {
        // Own-extension settings: set, then cleared.
        {"ForwardUnconditional", false, NoResult([](E &e) { e.SetForwardUnconditional(true); e.SetForwardUnconditional(false); }), {SC(0), SC(1)}},
        {"ForwardOnBusy", false, NoResult([](E &e) { e.SetForwardOnBusy(true); e.SetForwardOnBusy(false); }), {SC(2), SC(3)}},
        {"ForwardOnNoAnswer", false, NoResult([](E &e) { e.SetForwardOnNoAnswer(true); e.SetForwardOnNoAnswer(false); }), {SC(4), SC(5)}},
        {"DoNotDisturb", false, NoResult([](E &e) { e.SetDoNotDisturb(true); e.SetDoNotDisturb(false); }), {SC(7), SC(8)}},
        {"CallWaiting", false, NoResult([](E &e) { e.SetCallWaiting(true); e.SetCallWaiting(false); }), {SC(14), SC(15)}},
        {"Voicemail", false, NoResult([](E &e) { e.SetVoicemail(true); e.SetVoicemail(false); }), {SC(17), SC(18)}},
        {"OffHookStation", false, NoResult([](E &e) { e.SetOffHookStation(true); e.SetOffHookStation(false); }), {SC(60, "Y"), SC(60)}},
        {"VoicemailRingback", false, NoResult([](E &e) { e.SetVoicemailRingback(true); e.SetVoicemailRingback(false); }), {SC(63), SC(64)}},
        {"ForwardHuntgroupCalls", false, NoResult([](E &e) { e.SetForwardHuntgroupCalls(true); e.SetForwardHuntgroupCalls(false); }), {SC(65), SC(66)}},
        {"BusyOnHeld", false, NoResult([](E &e) { e.SetBusyOnHeld(true); e.SetBusyOnHeld(false); }), {SC(107, "Y"), SC(107)}},
        {"EnbIntFwdUncond", false, NoResult([](E &e) { e.SetEnbIntFwdUncond(true); e.SetEnbIntFwdUncond(false); }), {SC(162), SC(161)}},
        {"EnbIntFwdBusyNoAns", false, NoResult([](E &e) { e.SetEnbIntFwdBusyNoAns(true); e.SetEnbIntFwdBusyNoAns(false); }), {SC(164), SC(163)}},
        {"EnbMobileTwinning", false, NoResult([](E &e) { e.SetEnbMobileTwinning(true); e.SetEnbMobileTwinning(false); }), {SC(166), SC(167)}},
        {"ForwardNumber", false, NoResult([](E &e) { e.SetForwardNumber("2001"); e.SetForwardNumber(""); }), {SC(6, "2001"), SC(6)}},
        {"ForwardBusyNumber", false, NoResult([](E &e) { e.SetForwardBusyNumber("2002"); }), {SC(114, "2002")}},
        {"FollowMeToNumber", false, NoResult([](E &e) { e.SetFollowMeToNumber("*2003#"); }), {SC(13, "*2003#")}},
        {"MobileTwinningNo", false, NoResult([](E &e) { e.SetMobileTwinningNo("+447700900123"); }), {SC(157, "+447700900123")}},
        // Another user's settings.
        {"SetForwardUnconditionalFor", false, NoResult([](E &e) { e.SetForwardUnconditionalFor(true, k205); e.SetForwardUnconditionalFor(false, k205); }), {SC(0, "@POST=205;"), SC(1, "@POST=205;")}},
        {"SetForwardOnBusyFor", false, NoResult([](E &e) { e.SetForwardOnBusyFor(true, k205); e.SetForwardOnBusyFor(false, k205); }), {SC(2, "@POST=205;"), SC(3, "@POST=205;")}},
        {"SetForwardOnNoAnswerFor", false, NoResult([](E &e) { e.SetForwardOnNoAnswerFor(true, k205); e.SetForwardOnNoAnswerFor(false, k205); }), {SC(4, "@POST=205;"), SC(5, "@POST=205;")}},
        {"SetDoNotDisturbFor", false, NoResult([](E &e) { e.SetDoNotDisturbFor(true, k205); e.SetDoNotDisturbFor(false, k205); }), {SC(7, "@POST=205;"), SC(8, "@POST=205;")}},
        {"SetForwardHuntgroupCallsFor", false, NoResult([](E &e) { e.SetForwardHuntgroupCallsFor(true, k205); e.SetForwardHuntgroupCallsFor(false, k205); }), {SC(65, "@POST=205;"), SC(66, "@POST=205;")}},
        {"BarOutgoingCallFor", false, NoResult([](E &e) { e.BarOutgoingCallFor(true, k205); e.BarOutgoingCallFor(false, k205); }), {SC(67, "@POST=205;"), SC(68, "@POST=205;")}},
        {"SetEnbIntFwdUncondFor", false, NoResult([](E &e) { e.SetEnbIntFwdUncondFor(true, k205); e.SetEnbIntFwdUncondFor(false, k205); }), {SC(162, "@POST=205;"), SC(161, "@POST=205;")}},
        {"SetEnbIntFwdBusyNoAnsFor", false, NoResult([](E &e) { e.SetEnbIntFwdBusyNoAnsFor(true, k205); e.SetEnbIntFwdBusyNoAnsFor(false, k205); }), {SC(164, "@POST=205;"), SC(163, "@POST=205;")}},
        {"SetEnbMobileTwinningFor", false, NoResult([](E &e) { e.SetEnbMobileTwinningFor(true, k205); e.SetEnbMobileTwinningFor(false, k205); }), {SC(166, "@POST=205;"), SC(167, "@POST=205;")}},
        {"SetForwardNumberFor", false, NoResult([](E &e) { e.SetForwardNumberFor("2001", k205); }), {SC(6, "@POST=205;2001")}},
        {"SetForwardBusyNumberFor", false, NoResult([](E &e) { e.SetForwardBusyNumberFor("2002", k205); }), {SC(114, "@POST=205;2002")}},
        {"SetFollowMeToNumberFor", false, NoResult([](E &e) { e.SetFollowMeToNumberFor("2003", k205); }), {SC(13, "@POST=205;2003")}},
        {"SetMobileTwinningNoFor", false, NoResult([](E &e) { e.SetMobileTwinningNoFor("07700900123", k205); }), {SC(157, "@POST=205;07700900123")}},
        {"SetHuntGroupEnableFor", true, [](E &e) { return e.SetHuntGroupEnableFor(3, k205); }, {SC(76, "@POST=205;3")}},
        {"SetHuntGroupDisableFor", true, [](E &e) { return e.SetHuntGroupDisableFor(3, k205); }, {SC(77, "@POST=205;3")}},
        // Monitoring.
        {"MonitorItem on", true, [](E &e) { return e.MonitorItem("Sales", true); }, {SC(57, "Sales")}},
        {"MonitorItem off", true, [](E &e) { return e.MonitorItem("Sales", false); }, {SC(58, "Sales")}},
        {"MonitorUser", true, [](E &e) { return e.MonitorUser("201", true); }, {SC(57, "201")}},
        {"MonitorQueue", true, [](E &e) { return e.MonitorQueue("Support", false); }, {SC(58, "Support")}},
        {"MonitorParkSlot", true, [](E &e) { return e.MonitorParkSlot("P1", true); }, {SC(57, "P1")}},
        {"MonitorConference", true, [](E &e) { return e.MonitorConference("12", true); }, {SC(57, "12;CONF")}},
        // Calls, dialling and texts.
        {"MakeCall", true, [](E &e) { return e.MakeCall("201"); }, {{CMSetup, 100, {}, {}}, {CMInformation, 100, "201", {}}}},
        {"MakeCall tagged", true, [](E &e) { return e.MakeCall("201", "Sales line"); }, {{CMSetup, 100, {}, {}}, {CMInformation, 100, "201", "Sales line"}}},
        {"MakeCall held", true, [](E &e) { return e.MakeCall("201", "T", 126); }, {{CMSetup, 100, {}, {}, 126}, {CMInformation, 100, "201", "T"}}},
        {"SendDTMFKey", true, [](E &e) { return e.SendDTMFKey("1234#"); }, {{CMInformation, 100, "1234#", {}}}},
        {"Page", true, [](E &e) { return e.Page("300"); }, {{CMSetup, 104, {}, {}}, SC(97, "300")}},
        {"Page a group by name", true, [](E &e) { return e.Page("Sales queue"); }, {{CMSetup, 104, {}, {}}, SC(97, "Sales queue")}},
        {"PickupQueue", true, [](E &e) { return e.PickupQueue("12.34.5"); }, {{CMConnect, 0, "12.34.5", {}}}},
        {"UnPark", true, [](E &e) { return e.UnPark("P1"); }, {SC(49, "P1")}},
        {"CallIntrude", true, [](E &e) { return e.CallIntrude("201"); }, {SC(83, "201")}},
        {"CallListen", true, [](E &e) { return e.CallListen("201"); }, {SC(100, "201")}},
        {"PulseRelay", true, [](E &e) { return e.PulseRelay("Door 1"); }, {SC(52, "Door 1")}},
        {"Reclaim", true, [](E &e) { return e.Reclaim(); }, {SC(53)}},
        {"Conference", true, [](E &e) { return e.Conference(); }, {SC(62)}},
        {"RingBackWhenFree", true, [](E &e) { return e.RingBackWhenFree("201"); }, {SC(21, "201")}},
        {"BarOutgoingCall on", true, [](E &e) { return e.BarOutgoingCall("201", true); }, {SC(67, "201")}},
        {"BarOutgoingCall off", true, [](E &e) { return e.BarOutgoingCall("201", false); }, {SC(68, "201")}},
        {"DisplayMessage", true, [](E &e) { return e.DisplayMessage("201", "Call reception"); }, {{CMShortCode, 73, "201", "Call reception"}}},
        {"InviteToConference", true, [](E &e) { return e.InviteToConference("201", "12", "Weekly", 0x1FF); },
         {Req::Third(CMShortCode, 70, "CONF NOTIFY", "12", "201", "Weekly", 0xFF)}},
        // Voicemail.
        {"RequestVM", true, [](E &e) { return e.RequestVM("201"); }, {{CMSetup, 102, "#201", {}}}},
        {"GetVMMessages own", true, [](E &e) { return e.GetVMMessages(); }, {{CMSetup, 102, "?operator", {}}}},
        {"GetVMMessages mailbox", true, [](E &e) { return e.GetVMMessages("Sales"); }, {{CMSetup, 102, "?Sales", {}}}},
        // Hunt groups.
        {"HuntGroupEnable", true, [](E &e) { return e.HuntGroupEnable(3); }, {SC(76, "3")}},
        {"HuntGroupDisable", true, [](E &e) { return e.HuntGroupDisable(3); }, {SC(77, "3")}},
        {"HuntGroupInService true", true, [](E &e) { return e.HuntGroupInService(3, true); }, {SC(80, "3")}},
        {"HuntGroupInService false", true, [](E &e) { return e.HuntGroupInService(3, false); }, {SC(79, "3")}},
        {"HuntGroupNightService true", true, [](E &e) { return e.HuntGroupNightService(4, true); }, {SC(19, "4")}},
        {"HuntGroupNightService false", true, [](E &e) { return e.HuntGroupNightService(4, false); }, {SC(20, "4")}},
        // Do-not-disturb exceptions, absent text, system information.
        {"GetDNDExceptionList", true, [](E &e) { return e.GetDNDExceptionList(); }, {{CMReadShortCode, 9, {}, {}}}},
        {"DNDExceptionAdd", true, [](E &e) { return e.DNDExceptionAdd("201"); }, {SC(9, "201")}},
        {"DNDExceptionRemove", true, [](E &e) { return e.DNDExceptionRemove("201"); }, {SC(10, "201")}},
        {"SetAbsentText", true, [](E &e) { return e.SetAbsentText(2, "In a meeting"); }, {SC(109, "2,2,In a meeting")}},
        {"GetSystemInfo", true, [](E &e) { return e.GetSystemInfo(); }, {SC(99)}},
    };
}
// clang-format on

// Values that must not reach the phone system: each call is refused and sends nothing.
// clang-format off
std::vector<OpRow> Refusals() {
    // The semicolon ends the "@POST=" prefix, so a value or extension containing one could turn a
    // request into a setting for somebody else. That is why both positions are tried, as in
    // "205;@POST=206". The overlong number has 128 characters, one more than the 127 that the
    // longest absent text fills with its prefix. All three forms of MakeCall appear so that each
    // is shown to check its number.
    return {
        {"ForwardNumber with a post prefix", false, NoResult([](E &e) { e.SetForwardNumber("@POST=205;2001"); }), {}},
        {"FollowMeToNumber with a separator", false, NoResult([](E &e) { e.SetFollowMeToNumber("2001;205"); }), {}},
        {"ForwardNumberFor with a post prefix", false, NoResult([](E &e) { e.SetForwardNumberFor("@POST=206;2001", k205); }), {}},
        {"ForwardNumberFor for a posting extension", false, NoResult([](E &e) { e.SetForwardNumberFor("2001", "205;@POST=206"); }), {}},
        {"DoNotDisturbFor without an extension", false, NoResult([](E &e) { e.SetDoNotDisturbFor(true, ""); }), {}},
        {"DoNotDisturbFor a lettered extension", false, NoResult([](E &e) { e.SetDoNotDisturbFor(true, "20a"); }), {}},
        {"HuntGroupEnableFor for a posting extension", true, [](E &e) { return e.SetHuntGroupEnableFor(3, "205;"); }, {}},
        {"a number too long to send whole", false, NoResult([](E &e) { e.SetMobileTwinningNo(QString(128, '1')); }), {}},
        {"MakeCall with letters", true, [](E &e) { return e.MakeCall("201@POST=205"); }, {}},
        {"MakeCall tagged with letters", true, [](E &e) { return e.MakeCall("2x01", "T"); }, {}},
        {"MakeCall held with letters", true, [](E &e) { return e.MakeCall("2x01", "T", 126); }, {}},
        {"Page posting for another extension", true, [](E &e) { return e.Page("Main;@POST=205"); }, {}},
        {"Page a blank name", true, [](E &e) { return e.Page("  "); }, {}},
        {"MonitorUser not an extension", true, [](E &e) { return e.MonitorUser("Sales", true); }, {}},
        {"BarOutgoingCall not an extension", true, [](E &e) { return e.BarOutgoingCall("@POST=205;", true); }, {}},
        {"DNDExceptionAdd not an extension", true, [](E &e) { return e.DNDExceptionAdd("201,202"); }, {}},
        {"CallIntrude not an extension", true, [](E &e) { return e.CallIntrude("2 01"); }, {}},
        {"RequestVM not an extension", true, [](E &e) { return e.RequestVM("#201"); }, {}},
        {"InviteToConference not an extension", true, [](E &e) { return e.InviteToConference("x", "12", "", 0); }, {}},
        {"HuntGroupEnable negative", true, [](E &e) { return e.HuntGroupEnable(-1); }, {}},
    };
}
// clang-format on

std::string Hex(const Bytes &bytes) {
    // Renders bytes as text so that a mismatch prints as readable packets. The trailing space does
    // no harm, as both sides of a comparison get it.
    std::string out;
    // Room for two hex digits, a space and the terminating zero.
    char b[4];
    for (std::uint8_t v : bytes) {
        std::snprintf(b, sizeof b, "%02X ", v);
        out += b;
    }
    return out;
}

// Each test gets a new fixture, and so its own rig, engine and session. Stored settings and
// recorded packets never carry over from one test to the next.
class OperationsTest : public ::testing::Test {
protected:
    // A fatal failure here makes the framework skip the test body, so the tests can take an open
    // session for granted.
    void SetUp() override { ASSERT_TRUE(rig.Open()); }

    TTelephonyEngine &engine() { return *rig.engine; }

    // Waits until the phone system has `count` requests, then a little longer to see no more come.
    std::vector<Bytes> Settled(std::size_t count) {
        // The first result is dropped on purpose. Only the second call, after the extra 50 ms, can
        // include surplus requests, which callers then catch by comparing the size with the count
        // they expected.
        rig.Requests(count);
        PumpEventsFor(50);
        return rig.Requests(count);
    }

    EngineLoopback rig;
};

// Runs the whole table before looking at any packet, then compares one flat list. A missing or
// surplus request therefore shows up first as a wrong total, and a swapped one as a mismatch at
// its position.
TEST_F(OperationsTest, EveryOperationSendsItsRequestsInOrder) {
    std::vector<Bytes> expected;
    std::vector<std::string> labels;
    for (const OpRow &row : Operations()) {
        EXPECT_TRUE(row.run(engine())) << row.name;
        for (const Req &r : row.requests) {
            // The two lists grow together, one entry per request and not per row, so that index i
            // names the operation behind packet i.
            expected.push_back(Build(r));
            labels.push_back(row.name);
        }
    }
    const std::vector<Bytes> sent = Settled(expected.size());
    // Must be fatal: the loop below indexes `expected` and `labels` by the number of packets sent.
    ASSERT_EQ(sent.size(), expected.size());
    for (std::size_t i = 0; i < sent.size(); ++i)
        EXPECT_EQ(Hex(sent[i]), Hex(expected[i])) << labels[i] << " (request " << i << ")";
}

// Spells the packets out by hand. The other tests compare against the output of BuildCMRequest and
// could not notice a wrong layout if the engine's packets came from the same builder. Byte 1 is 0
// in all three, although it counts up in the raw packets.
TEST_F(OperationsTest, RequestBytesAsTheyGoOut) {
    engine().SetForwardNumberFor("2001", k205);
    ASSERT_TRUE(engine().MakeCall("201"));
    const std::vector<Bytes> sent = Settled(3);
    ASSERT_EQ(sent.size(), 3u);
    // CMShortCode :ForwardNumber, first text "@POST=205;2001" (14 characters).
    Bytes post{7, 0, 0, 0, 0x1F, 0, 100, 6, 100, 100, 4, 28};
    // Each character takes two bytes, high byte first, so the length byte above is 28 for 14
    // characters. For these ASCII characters the high byte is 0.
    for (char c : std::string("@POST=205;2001")) {
        post.push_back(0);
        post.push_back(static_cast<std::uint8_t>(c));
    }
    // The second text is absent and has length 0. The two packets below end in the same eight
    // bytes for the same reason.
    post.insert(post.end(), {100, 100, 100, 100, 4, 0, 0, 0});
    EXPECT_EQ(Hex(sent[0]), Hex(post));
    EXPECT_EQ(Hex(sent[1]),
              Hex({7, 0, 0, 0, 5, 0, 100, 100, 100, 100, 4, 0, 100, 100, 100, 100, 4, 0, 0, 0}));
    // The number "201" is three characters, hence the length 6 in front of its two-byte
    // characters.
    EXPECT_EQ(Hex(sent[2]), Hex({7,   0, 0,   0, 9,   0,   100, 100, 100, 100, 4, 6, 0,
                                 '2', 0, '0', 0, '1', 100, 100, 100, 100, 4,   0, 0, 0}));
}

// Refusal has to show in three places: in the result where there is one, in the packets, and in
// the stored values.
TEST_F(OperationsTest, RefusedValuesSendNothing) {
    for (const OpRow &row : Refusals()) {
        const bool result = row.run(engine());
        // Rows without a result return true from their wrapper, so for them only the checks after
        // the loop count.
        if (row.hasResult) {
            EXPECT_FALSE(result) << row.name;
        }
    }
    // A request sent afterwards is the first thing the phone system sees.
    ASSERT_TRUE(engine().Reclaim());
    const std::vector<Bytes> sent = Settled(1);
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0], Build(SC(53)));
    EXPECT_TRUE(engine().ForwardNumber().isEmpty()) << "a refused number is not stored";
    EXPECT_TRUE(engine().FollowMeToNumber().isEmpty());
    EXPECT_TRUE(engine().MobileTwinningNo().isEmpty());
    // Three refused MakeCall rows ran before this, so it also shows that a refused number is not
    // recorded as dialled.
    EXPECT_TRUE(engine().LastDialledNumber().isEmpty());
}

// Three calls give two requests: the repeated true matches the stored value and is dropped, while
// the change back to false is sent.
TEST_F(OperationsTest, AFlagWriterSendsOnlyChanges) {
    engine().SetDoNotDisturb(true);
    engine().SetDoNotDisturb(true);
    EXPECT_TRUE(engine().DoNotDisturb());
    engine().SetDoNotDisturb(false);
    EXPECT_FALSE(engine().DoNotDisturb());
    const std::vector<Bytes> sent = Settled(2);
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(sent[0], Build(SC(7)));
    EXPECT_EQ(sent[1], Build(SC(8)));
}

TEST_F(OperationsTest, ATextWriterSendsOnlyChanges) {
    engine().SetForwardNumber("2001");
    engine().SetForwardNumber("2001");
    EXPECT_EQ(engine().ForwardNumber(), "2001");
    const std::vector<Bytes> sent = Settled(1);
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0], Build(SC(6, "2001")));
}

// The own values act as the filter for unchanged settings. If a setting for 205 were stored as the
// own one, the last call here would look like no change and the fourth request would never come.
TEST_F(OperationsTest, SettingsForAnotherUserLeaveTheOwnOnesAlone) {
    engine().SetDoNotDisturbFor(true, k205);
    engine().SetForwardUnconditionalFor(true, k205);
    engine().SetForwardNumberFor("2001", k205);
    EXPECT_FALSE(engine().DoNotDisturb());
    EXPECT_FALSE(engine().ForwardUnconditional());
    EXPECT_TRUE(engine().ForwardNumber().isEmpty());
    // Writing the own setting afterwards still sends it.
    engine().SetDoNotDisturb(true);
    const std::vector<Bytes> sent = Settled(4);
    ASSERT_EQ(sent.size(), 4u);
    EXPECT_EQ(sent[3], Build(SC(7)));
}

// The third call passes 126 and is the held form: it is still sent, but leaves "202" in place. The
// six requests are a set-up and an information for each of the three calls.
TEST_F(OperationsTest, MakeCallRecordsTheLastDialledNumberExceptWhileHeld) {
    ASSERT_TRUE(engine().MakeCall("201"));
    EXPECT_EQ(engine().LastDialledNumber(), "201");
    ASSERT_TRUE(engine().MakeCall("202", "T"));
    EXPECT_EQ(engine().LastDialledNumber(), "202");
    ASSERT_TRUE(engine().MakeCall("203", "T", 126));
    EXPECT_EQ(engine().LastDialledNumber(), "202");
    EXPECT_EQ(Settled(6).size(), 6u);
}

TEST_F(OperationsTest, TheAbsentTextIsStoredCleanAndCutToFit) {
    // Starting values that differ from the expected 0 and empty text, so that a getter which left
    // its arguments untouched would fail.
    int number = -5;
    QString text = "x";
    engine().GetAbsentText(number, text);
    EXPECT_EQ(number, 0);
    EXPECT_TRUE(text.isEmpty());

    // Only the control characters go: carriage return, line feed, escape and tab. The printable
    // "[2J" after the escape stays, and so does the space before "meeting".
    ASSERT_TRUE(engine().SetAbsentText(2, QStringLiteral("In a\r\n meeting\x1B[2J\t")));
    engine().GetAbsentText(number, text);
    EXPECT_EQ(number, 2);
    EXPECT_EQ(text, QStringLiteral("In a meeting[2J"));

    // "12,12," leaves 121 characters for the text.
    ASSERT_TRUE(engine().SetAbsentText(12, QString(200, 'a')));
    engine().GetAbsentText(number, text);
    EXPECT_EQ(number, 12);
    // The prefix takes 6 characters and the text 121, which makes 127 in all. The stored text is
    // the cut one, so what the getter returns matches what was sent.
    EXPECT_EQ(text, QString(121, 'a'));

    const std::vector<Bytes> sent = Settled(2);
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(sent[0], Build(SC(109, "2,2,In a meeting[2J")));
    EXPECT_EQ(sent[1], Build(SC(109, "12,12," + QString(121, 'a'))));
}

TEST_F(OperationsTest, TheSecondRequestOfAPairFollowsTheAcknowledgementOfTheFirst) {
    // With acknowledgements held back, the test decides when each one arrives and can look at the
    // queue in between.
    rig.cc.SetAckMode(FakeCallControl::AckMode::HoldBack);
    ASSERT_TRUE(engine().MakeCall("201"));
    ASSERT_TRUE(rig.cc.WaitForPackets(1, 5000));
    PumpEventsFor(50);
    std::vector<Bytes> raw = rig.cc.Packets();
    ASSERT_EQ(raw.size(), 1u) << "the information waits for the set-up's acknowledgement";
    EXPECT_EQ(raw[0][4], CMSetup);
    // The set-up has gone out but still counts, because a request leaves the queue only once it is
    // acknowledged.
    EXPECT_EQ(engine().Queued(), 2);

    // Byte 1 is the packet's running number, and the acknowledgement has to name it.
    ASSERT_TRUE(rig.cc.SendAck(raw[0][1]));
    ASSERT_TRUE(rig.cc.WaitForPackets(2, 5000));
    raw = rig.cc.Packets();
    EXPECT_EQ(raw[1][4], CMInformation);
    // The cast makes the expected number wrap as the byte does, from 255 to 0; without it the sum
    // would be an int of 256.
    EXPECT_EQ(raw[1][1], static_cast<std::uint8_t>(raw[0][1] + 1));
    ASSERT_TRUE(rig.cc.SendAck(raw[1][1]));
    EXPECT_TRUE(PumpEventsUntil([&] { return engine().Queued() == 0; }));

    // Paging in the same order.
    ASSERT_TRUE(engine().Page("300"));
    // The fake's record is cumulative: two packets came from the call, so paging's first request
    // is the third.
    ASSERT_TRUE(rig.cc.WaitForPackets(3, 5000));
    PumpEventsFor(50);
    raw = rig.cc.Packets();
    // Still three after the extra wait: the page request itself is held until its set-up has been
    // acknowledged.
    ASSERT_EQ(raw.size(), 3u);
    ASSERT_TRUE(rig.cc.SendAck(raw[2][1]));
    ASSERT_TRUE(rig.cc.WaitForPackets(4, 5000));
    const std::vector<Bytes> sent = rig.Requests(4);
    EXPECT_EQ(sent[2], Build({CMSetup, 104, {}, {}}));
    EXPECT_EQ(sent[3], Build(SC(97, "300")));
}

TEST_F(OperationsTest, APairIsQueuedWholeOrNotAtAll) {
    // Without acknowledgements nothing leaves the queue, so its length stays exactly what the test
    // put in.
    rig.cc.SetAckMode(FakeCallControl::AckMode::HoldBack);
    // The queue holds 499; leave room for one.
    constexpr int kRoom = 499;
    // Fills 498 of the 499 places with single requests. A pair needs two, so it must be refused
    // although one request would still fit.
    for (int i = 0; i < kRoom - 1; ++i)
        ASSERT_TRUE(engine().SendDTMFKey("1")) << i;
    ASSERT_EQ(engine().Queued(), kRoom - 1);
    EXPECT_FALSE(engine().MakeCall("201"));
    EXPECT_FALSE(engine().MakeCall("201", "T"));
    EXPECT_FALSE(engine().MakeCall("201", "T", 126));
    EXPECT_FALSE(engine().Page("300"));
    EXPECT_EQ(engine().Queued(), kRoom - 1) << "neither request of a pair went in";
    EXPECT_TRUE(engine().SendDTMFKey("2")) << "the last slot is still free";
    // The key before this took place 499, so the queue is now full for single requests as well.
    EXPECT_FALSE(engine().SendDTMFKey("3"));
}

// Digits can be codes or private numbers, so they must not appear in the trace even with debugging
// on. Both ways of sending them are tried: as keys and as the number of a held call.
TEST_F(OperationsTest, DTMFDigitsStayOutOfTheTraceLog) {
    engine().SetDebug(true);
    ASSERT_TRUE(engine().SendDTMFKey("73914#"));
    ASSERT_TRUE(engine().MakeCall("86420", "T", 126));
    ASSERT_EQ(Settled(3).size(), 3u);
    // Waits for the acknowledgements too, so that the log is read only after the requests have run
    // their full course.
    EXPECT_TRUE(PumpEventsUntil([&] { return engine().Queued() == 0; }));
    engine().SetDebug(false);

    QFile file(TraceLogFilePath());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << TraceLogFilePath().toStdString();
    const QByteArray log = file.readAll();
    // Guards the checks below, which would also pass on a log that recorded nothing.
    EXPECT_TRUE(log.contains("Queuing")) << "the trace was on";
    // Looks for the digits as plain text, as spaced characters and as hex bytes, where "37 33 39"
    // is the ASCII for "739".
    for (const char *digits : {"73914", "7 3 9 1 4", "37 33 39", "86420"})
        EXPECT_FALSE(log.contains(digits)) << digits;
}

// ---- Without a session ----

void ExpectNothingQueued(TTelephonyEngine &engine) {
    for (const OpRow &row : Operations()) {
        const bool result = row.run(engine);
        if (row.hasResult) {
            EXPECT_FALSE(result) << row.name;
        }
    }
    EXPECT_EQ(engine.Queued(), 0);
}

TEST(OperationsWithoutSession, EveryOperationReturnsFalseWithoutTheSessionThread) {
    TTelephonyEngine engine;
    ExpectNothingQueued(engine);
    // The writers keep the value they were given (the last of each row).
    EXPECT_FALSE(engine.DoNotDisturb());
    // The table's last write to this flag was false, which is also its starting value, so only a
    // fresh true shows that writers store without a session.
    engine.SetDoNotDisturb(true);
    EXPECT_TRUE(engine.DoNotDisturb());
    // A later row sets a different twinning number for extension 205, and that one must not
    // replace the own number.
    EXPECT_EQ(engine.MobileTwinningNo(), "+447700900123");
}

TEST(OperationsWithoutSession, EveryOperationReturnsFalseAndSendsNothingBeforeTheSessionOpens) {
    EngineLoopback rig;
    // Gives the engine a port to connect to but opens nothing yet, unlike the test above, where
    // the engine has no connection details.
    rig.engine->ConnectTo(rig.phone.Port());
    ExpectNothingQueued(*rig.engine);
    // Opening afterwards sends only what the opening sends.
    ASSERT_TRUE(rig.engine->OpenAndWait());
    PumpEventsFor(50);
    const auto packets = rig.cc.Packets();
    // The table has left values such as forwarding numbers stored in the engine. Two packets show
    // that opening does not send them on.
    ASSERT_EQ(packets.size(), 2u);
    EXPECT_EQ(packets[0][0], CMVeskoPktOpenExtended);
    // Byte 7 is the code, and 99 is the one GetSystemInfo sends.
    EXPECT_EQ(packets[1][7], 99);
}

TEST(OperationsWithoutSession, NothingIsSentAfterTheSessionCloses) {
    EngineLoopback rig;
    ASSERT_TRUE(rig.Open());
    ASSERT_TRUE(rig.engine->CloseAndWait());
    // Drops the packets recorded while the session was open, so that whatever is found below was
    // sent after the close.
    rig.cc.ClearRecords();
    ExpectNothingQueued(*rig.engine);
    PumpEventsFor(50);
    EXPECT_TRUE(rig.cc.Packets().empty());
}

} // namespace
