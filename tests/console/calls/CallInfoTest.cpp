/*
 * Checks how the call-information frame turns a call into labelled rows, a status colour and a
 * running duration. The plain tests cover the pure functions for time texts, status by state and
 * cause, and colour conversion, without a rig. The fixture tests play messages into the engine,
 * assert the state the call has reached, hand it to UpdateDisplay and read the tree widget back.
 * Saved recall information comes from the rig's call list and full names from its user list, so a
 * test fills these before it displays the call.
 */
#include "console/calls/CallInfo.h"
#include "console/calls/OnHoldFrame.h"
#include "console/widgets/Colors.h"
#include "engine/CallCauses.h"
#include "tests/console/calls/CallFramesRig.h"

#include <QTreeWidget>

#include <memory>
#include <utility>

namespace {

using Rows = std::vector<std::pair<QString, QString>>;

const QString S(const char *text) {
    return QString::fromUtf8(text);
}

// The hours part appears from 3600 seconds on and wraps after a day: 90000 seconds are 25 hours,
// 86400 of them drop out, and 01:00:00 is left. Both frames must give the same text, so a change
// to one formatter has to be made in the other.
TEST(CallInfoFrameTable, DurationsAndHoldTimes) {
    const std::pair<int, const char *> cases[] = {
        {0, "00:00"}, {59, "00:59"}, {60, "01:00"}, {3599, "59:59"}, {3600, "01:00:00"}, {90000, "01:00:00"},
    };
    for (const auto &[seconds, text] : cases) {
        EXPECT_EQ(TCallInfoFrame::FormatDuration(seconds), S(text)) << seconds;
        EXPECT_EQ(TOnHold::FormatHoldTime(seconds), S(text)) << seconds;
    }
}

// The cause can override the state, but not everywhere: Busy turns CSOutgoing into "Busy" and
// leaves CSOutRing at "Alerting - Outgoing". The text "Busy" has the outgoing colour when it comes
// from the cause and the connected colour when it comes from CSBusy. In this table
// EmptiedByRingBack is true exactly where the text is "Idle".
TEST(CallInfoFrameTable, StatusTextAndColourOfEveryStateAndCause) {
    struct Case {
        ConnState state;
        int cause;
        const char *text;
        TCallColor color;
        bool emptiedByRingBack;
    };
    const Case cases[] = {
        {CSNone, CallCauses::SilentRelease, "Alerting - Incoming", TCallColor::Incoming, false},
        {CSNone, CallCauses::Busy, "Busy", TCallColor::Outgoing, false},
        {CSNone, CallCauses::NewCall, "Idle", TCallColor::Idle, true},
        {CSIncoming, CallCauses::NewCall, "Alerting - Incoming", TCallColor::Incoming, false},
        {CSIncoming, CallCauses::RecallNoAnswerReturn, "Alerting - Incoming", TCallColor::Incoming, false},
        {CSInRinging, 0, "Idle", TCallColor::Idle, true},
        {CSOnHold, CallCauses::HeldByNewCall, "Idle", TCallColor::Idle, true},
        {CSParked, CallCauses::Parked, "Idle", TCallColor::Idle, true},
        {CSConnected, CallCauses::ConnectedWaiting, "Connected", TCallColor::Connected, false},
        {CSOutgoing, CallCauses::Busy, "Busy", TCallColor::Outgoing, false},
        {CSOutgoing, CallCauses::Refused, "Call Barred", TCallColor::Outgoing, false},
        {CSOutgoing, 0, "Dialing", TCallColor::Connected, false},
        {CSOutRing, CallCauses::Busy, "Alerting - Outgoing", TCallColor::Outgoing, false},
        {CSBusy, 0, "Busy", TCallColor::Connected, false},
        {CSDisconnected, CallCauses::NewCall, "Disconnected", TCallColor::Idle, false},
    };
    for (const Case &c : cases) {
        const TCallStatusDisplay d = CallStatusDisplay(c.state, c.cause);
        EXPECT_STREQ(d.Text, c.text) << c.state << "/" << c.cause;
        EXPECT_EQ(d.Color, c.color) << c.state << "/" << c.cause;
        EXPECT_EQ(d.EmptiedByRingBack, c.emptiedByRingBack) << c.state << "/" << c.cause;
    }
    // Without template settings, the defaults.
    EXPECT_EQ(TCallInfoFrame::ColorOf(TCallColor::Idle), 0x3C2B0D);
    // Incoming and outgoing share one default, so the panel checks in the fixture tests cannot
    // tell the two apart by colour; the status text has to.
    EXPECT_EQ(TCallInfoFrame::ColorOf(TCallColor::Incoming), 0x0000FF);
    EXPECT_EQ(TCallInfoFrame::ColorOf(TCallColor::Outgoing), 0x0000FF);
    EXPECT_EQ(TCallInfoFrame::ColorOf(TCallColor::Connected), 0x008000);
    EXPECT_EQ(TCallInfoFrame::ColorOf(TCallColor::ReturnCall), 0x00FFFF);
}

// These integers keep red in the lowest byte: 0x3C2B0D splits into blue 0x3C, green 0x2B and red
// 0x0D.
TEST(Colors, ClassLibraryValuesAndQColor) {
    EXPECT_EQ(ColorFromBGR(0x0000FF), QColor(255, 0, 0));
    EXPECT_EQ(ColorFromBGR(0x3C2B0D), QColor(0x0D, 0x2B, 0x3C));
    EXPECT_EQ(ColorFromBGR(0x7F00FF00), QColor(0, 255, 0)) << "the top byte is no colour";
    EXPECT_EQ(BGRFromColor(QColor(0x0D, 0x2B, 0x3C)), 0x3C2B0D);
    // 12632256 is 0xC0C0C0. With three equal bytes it tests the round trip but not the byte order,
    // which the checks above cover.
    EXPECT_EQ(BGRFromColor(ColorFromBGR(12632256)), 12632256);
}

// The frame gets pointers to the rig's call and user lists. They stay valid for its whole life,
// because FreeFrames drops the frame while the rig's members still exist.
class CallInfoFrameTest : public CallFramesTest {
protected:
    void SetUp() override {
        CallFramesTest::SetUp();
        frame =
            std::make_unique<TCallInfoFrame>(nullptr, nullptr, S("AsideCallInfoFrame"), host, &calls, &users);
    }
    void FreeFrames() override { frame.reset(); }

    // Takes the rows in display order, so comparing the whole result also catches rows that are
    // left over or out of place.
    Rows Shown() const {
        Rows rows;
        for (int i = 0; i < frame->CallInfoListView->topLevelItemCount(); ++i) {
            const QTreeWidgetItem *item = frame->CallInfoListView->topLevelItem(i);
            rows.emplace_back(item->text(0), item->text(1));
        }
        return rows;
    }
    QString Value(const char *label) const {
        for (const auto &[l, v] : Shown())
            if (l == S(label))
                return v;
        return S("<none>");
    }
    bool HasRow(const char *label) const { return Value(label) != S("<none>"); }
    int StatusColor() const { return PanelColor(frame->CallStatusPanel); }

    std::unique_ptr<TCallInfoFrame> frame;
};

// Withholding hides the caller's name as well as the number. A number is cut at the "@", so
// "201@host" shows 201 and "@host" shows an empty value; "internal" appears for the call that
// brought no number at all. A known user's full name replaces the delivered one, while bob, who is
// not in the user list, stays as delivered.
TEST_F(CallInfoFrameTest, PartiesOfRealCalls) {
    users.AddUser(S("anna"), S("205"), S("Anna Berg"), {}, {}, {}, false);
    struct Case {
        const char *name;
        FakeRecords::Fields fields;
        Rows expected;
    };
    const Case cases[] = {
        {"withheld, whatever the number",
         {{0, "anna"}, {23, "2003"}, {26, "1"}, {18, "201"}},
         {{"Calling Number:", "(Withheld)"}, {"Called Number:", "201"}}},
        {"a number with a host", {{23, "201@host"}}, {{"Calling Number:", "201"}}},
        {"a number beginning with @", {{23, "@host"}}, {{"Calling Number:", ""}}},
        {"a known user by name, called party too",
         {{0, "anna"}, {23, "205"}, {7, "bob"}, {18, "206"}},
         {{"Calling Name:", "Anna Berg"},
          {"Calling Number:", "205"},
          {"Called Name:", "bob"},
          {"Called Number:", "206"}}},
        {"an internal call without a number", {{42, "1"}}, {{"Calling Number:", "internal"}}},
    };
    int part2 = 10;
    for (const Case &c : cases) {
        // Each case is a new call shown in the same frame, so the rows of the call before it must
        // be gone.
        TCall *call = Incoming({1, ++part2, 1}, c.fields);
        ASSERT_NE(call, nullptr) << c.name;
        frame->UpdateDisplay(call);
        Rows expected;
        for (const auto &[l, v] : c.expected)
            expected.emplace_back(l, v);
        // A ringing incoming call has a duration row before it is answered, so all cases end in
        // the same two rows.
        expected.emplace_back(S("Call Status:"), S("Alerting - Incoming"));
        expected.emplace_back(S("Duration:"), S("00:00"));
        EXPECT_EQ(Shown(), expected) << c.name;
        EXPECT_EQ(StatusColor(), 0x0000FF) << c.name;
    }
    EXPECT_EQ(frame->CallInfoListView->headerItem()->text(0), S("Call Information"));
}

// The messages bring in 205 and 206, yet neither may appear: a conference shows a title row with
// an empty value where the party rows would be.
TEST_F(CallInfoFrameTest, ConferenceCallShowsStatusDurationAndNotes) {
    const CMCallId id{3, 30, 3};
    FakeCallScript script = Script(id);
    ASSERT_TRUE(script.Play(FakeCallMessage::CopyConf(CMSetup, id).Info1(S("205")).Calling(S("206"))));
    ASSERT_TRUE(script.Play(FakeCallMessage::CopyConf(CMConnectAck, id)));
    TCall *call = Find(id);
    ASSERT_NE(call, nullptr);
    ASSERT_TRUE(call->ConferenceCall());
    call->SetTag(S("board"));
    frame->UpdateDisplay(call);
    EXPECT_EQ(Shown(), (Rows{{S("Conference Call"), {}},
                             {S("Call Status:"), S("Connected")},
                             {S("Duration:"), S("00:00")},
                             {S("Notes:"), S("board")}}));
    EXPECT_EQ(StatusColor(), 0x008000);
}

TEST_F(CallInfoFrameTest, DurationRowOnlyOnceTheCallRingsOut) {
    const CMCallId id{4, 40, 4};
    TCall *call = Dialling(id, {{18, "301"}});
    ASSERT_NE(call, nullptr);
    ASSERT_EQ(call->ConnectionState(), CSOutgoing);
    frame->UpdateDisplay(call);
    EXPECT_EQ(Value("Call Status:"), S("Dialing"));
    EXPECT_FALSE(HasRow("Duration:"));
    EXPECT_EQ(frame->DurationRow(), -1);
    // Without a duration row an update neither adds one nor counts in the background, which is why
    // the row starts at 00:00 once the call is alerting.
    frame->UpdateDuration();
    EXPECT_FALSE(HasRow("Duration:"));
    EXPECT_EQ(StatusColor(), 0x008000);

    FakeCallScript script = Script(id);
    ASSERT_TRUE(script.Alerting());
    ASSERT_EQ(call->ConnectionState(), CSOutRing);
    frame->UpdateDisplay(call);
    EXPECT_EQ(Value("Call Status:"), S("Alerting - Outgoing"));
    EXPECT_EQ(Value("Duration:"), S("00:00"));
    // Each update adds one second whatever the clock says, so two calls in a row give 00:02.
    frame->UpdateDuration();
    frame->UpdateDuration();
    EXPECT_EQ(Value("Duration:"), S("00:02"));
    // The duration counts on across displays of the same call, until it is reset.
    frame->UpdateDisplay(call);
    EXPECT_EQ(Value("Duration:"), S("00:02"));
    // The reset keeps the call on display and only restarts the count, so the next update shows
    // 00:01 and not 00:03.
    frame->ResetDuration();
    frame->UpdateDuration();
    EXPECT_EQ(Value("Duration:"), S("00:01"));
}

TEST_F(CallInfoFrameTest, ConnectedOutgoingCallClearsTheWaitListHighlight) {
    const CMCallId id{4, 41, 4};
    ASSERT_NE(Dialling(id, {{18, "301"}}), nullptr);
    FakeCallScript script = Script(id);
    ASSERT_TRUE(script.Connect());
    TCall *call = Find(id);
    ASSERT_EQ(call->Direction(), OUTGOING_CALL);
    // The call was not displayed while dialling, so the single clearing counted below comes from
    // this display.
    frame->UpdateDisplay(call);
    EXPECT_EQ(host.ClearWaitListHighlightCount, 1);
    EXPECT_EQ(Value("Call Status:"), S("Connected"));
}

// The reason and target rows need recall information saved in the call list, except for
// RecallNoAnswerReturn, which shows its reason without it. A target that is a known user's number
// gets the name added, as in "205 (Bob Smith)", while 777 stays bare. For a timeout, a display
// text with "RingBack" takes the place of "Timeout"; the two spaces in the expected text are
// intended to match exactly.
TEST_F(CallInfoFrameTest, ReturnedCalls) {
    users.AddUser(S("bob"), S("205"), S("Bob Smith"), {}, {}, {}, false);
    struct Case {
        const char *name;
        int cause;
        QString display;
        QString reminder;
        bool listed; // the call list saved its recall information
        Rows expected;
    };
    const QString ringBack = S("RingBack to 201");
    const Case cases[] = {
        {"saved RecallWhenFree",
         CallCauses::RecallWhenFree,
         {},
         S("205"),
         true,
         {{"Returned Call:", ""}, {"   Reason:", "Free"}, {"   Transfer Target:", "205 (Bob Smith)"}}},
        {"saved RecallNoAnswer",
         CallCauses::RecallNoAnswer,
         {},
         S("777"),
         true,
         {{"Returned Call:", ""}, {"   Reason:", "No Answer"}, {"   Transfer Target:", "777"}}},
        {"saved RecallTimeout without RingBack",
         CallCauses::RecallTimeout,
         {},
         {},
         true,
         {{"Returned Call:", ""}, {"   Reason:", "Timeout"}}},
        {"saved RecallTimeout with RingBack",
         CallCauses::RecallTimeout,
         ringBack,
         {},
         true,
         {{"Returned Call:", ""}, {"   Reason:", "Ringback to  201"}}},
        {"RecallNoAnswerReturn",
         CallCauses::RecallNoAnswerReturn,
         {},
         {},
         false,
         {{"Returned Call:", ""}, {"   Reason:", "No Answer"}}},
        {"recall without saved information", CallCauses::RecallWhenFree, {}, S("205"), false, {}},
    };
    int part2 = 50;
    for (const Case &c : cases) {
        const CMCallId id{5, ++part2, 5};
        FakeCallScript script = Script(id);
        // A copied set-up brings the display text in; its cause is the recall cause.
        ASSERT_TRUE(
            script.Play(script.Copied(CMSetup).Cause(c.cause).Display(c.display).Reminder(c.reminder)))
            << c.name;
        TCall *call = Find(id);
        ASSERT_NE(call, nullptr) << c.name;
        ASSERT_EQ(call->ConnectionState(), CSIncoming) << c.name;
        // AddCallItem returns the index that GetItem needs. Leaving this step out is what makes
        // the last case an ordinary incoming call with no returned rows.
        if (c.listed)
            calls.GetItem(calls.AddCallItem(call))->SaveRecallInfo();
        frame->UpdateDisplay(call);
        Rows shown = Shown();
        // Skips the first three rows and compares the rest. The minimum keeps the start iterator
        // within the vector should fewer than three be shown.
        Rows returned(shown.begin() + std::min<std::ptrdiff_t>(std::ssize(shown), 3), shown.end());
        Rows expected;
        for (const auto &[l, v] : c.expected)
            expected.emplace_back(l, v);
        EXPECT_EQ(returned, expected) << c.name;
        // The return colour goes with the returned rows: a recall cause alone, without saved
        // information, leaves the incoming colour.
        const bool returnColour = c.listed || c.cause == CallCauses::RecallNoAnswerReturn;
        EXPECT_EQ(StatusColor(), returnColour ? 0x00FFFF : 0x0000FF) << c.name;
        // Lets go of this round's call, so the list never holds more than one.
        calls.ClearItems();
    }
}

// The same display text on a ringing call leaves its rows in place, as the returned calls show.
// Here the call is on hold, one of the states marked EmptiedByRingBack, so rows, duration row and
// status colour all go back to the empty frame.
TEST_F(CallInfoFrameTest, HeldRingBackCallEmptiesTheFrame) {
    const CMCallId id{6, 60, 6};
    FakeCallScript script = Script(id);
    ASSERT_TRUE(script.Play(script.Copied(CMSetup).Display(S("RingBack to 201"))));
    ASSERT_TRUE(script.Hold());
    TCall *call = Find(id);
    ASSERT_EQ(call->ConnectionState(), CSOnHold);
    frame->UpdateDisplay(call);
    EXPECT_TRUE(Shown().empty());
    EXPECT_EQ(frame->DurationRow(), -1);
    EXPECT_EQ(StatusColor(), 0x3C2B0D);
}

TEST_F(CallInfoFrameTest, OneReferenceOnTheShownCall) {
    TCall *a = Incoming({7, 70, 7}, {{23, "2003"}});
    TCall *b = Incoming({7, 71, 7}, {{23, "2004"}});
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    // Other holders, such as the engine, have references too, so the test compares with these
    // starting counts rather than with fixed numbers.
    const int countA = a->RefCount();
    const int countB = b->RefCount();
    frame->UpdateDisplay(a);
    EXPECT_EQ(a->RefCount(), countA + 1);
    frame->SetCall(a);
    frame->UpdateDisplay(a);
    EXPECT_EQ(a->RefCount(), countA + 1) << "the same call changes no count";
    // Showing another call must release the first as well as take the second; a reference kept on
    // a would also fail the check in TearDown.
    frame->UpdateDisplay(b);
    EXPECT_EQ(a->RefCount(), countA);
    EXPECT_EQ(b->RefCount(), countB + 1);
    // Null is not a way to empty the frame: b stays shown and referenced until Clear releases it.
    frame->UpdateDisplay(nullptr);
    EXPECT_EQ(frame->Call(), b) << "a null call changes nothing";
    frame->Clear();
    EXPECT_EQ(b->RefCount(), countB);
    EXPECT_EQ(frame->Call(), nullptr);
    EXPECT_TRUE(Shown().empty());
    EXPECT_EQ(StatusColor(), 0x3C2B0D);
}

TEST_F(CallInfoFrameTest, DisconnectedCallAndTemplateColours) {
    TTemplateSettings settings(S("Arial"), 8, QSize(1920, 1080));
    // Differs from the default 0x3C2B0D, so the panel colour below can only come from the
    // settings. A disconnected call uses the idle colour.
    settings.IdleCallColor = 0x010203;
    gp_TemplateSettings = &settings;
    const CMCallId id{8, 80, 8};
    FakeCallScript script = Script(id);
    ASSERT_TRUE(script.Play(script.Copied(CMSetup)));
    // The call is looked up after its release, so the test relies on the engine still finding it
    // by id.
    ASSERT_TRUE(script.Play(script.Copied(CMReleaseComp).Cause(CallCauses::NewCall)));
    TCall *call = Find(id);
    ASSERT_EQ(call->ConnectionState(), CSDisconnected);
    frame->UpdateDisplay(call);
    EXPECT_EQ(Value("Call Status:"), S("Disconnected"));
    EXPECT_EQ(Value("Duration:"), S("00:00"));
    EXPECT_EQ(StatusColor(), 0x010203);
    // Unlike the dialling call, this one has a duration row, but the update must leave it at
    // 00:00.
    frame->UpdateDuration();
    EXPECT_EQ(Value("Duration:"), S("00:00")) << "a disconnected call's duration stands";
}

} // namespace
