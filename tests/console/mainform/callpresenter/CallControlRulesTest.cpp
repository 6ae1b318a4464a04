/*
 * Checks the rules that decide which call controls are on and which history lists a call belongs
 * to, with plain values and no window. Each test fills a TCallControlInputs, usually starting from
 * Rich or WithCall, changes a few fields and passes it to DecideCallControls; Check and On then
 * read the decision back by control. A control can be on, off or unchanged, and the tests keep
 * these three apart. CallControlSituation names the broad case with a letter: A without a usable
 * session, B connected without a call, C with a call. The history test does the same for
 * CallHistoryChange, from an event and a call to the lists to remove from and add to. The tests
 * share no changing state, so their order does not matter.
 */
#include "console/mainform/callpresenter/CallControlRules.h"
#include "console/mainform/history/CallHistoryRules.h"
#include "engine/CallCauses.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

namespace {

using enum TControlId;

// Controls that situation A must switch off explicitly. Leaving one unchanged is not enough,
// because the test compares with false and an unset state differs from that. The save items and
// the conference room buttons are left out, as they follow other rules in A.
const TControlId CallCommands[] = {
    ReclaimCallMenuItem,
    AlternateCallsMenuItem,
    AnswerCallMenuItem,
    AnnotateCallMenuItem,
    MakeCallMenuItem,
    DialPadMenuItem,
    HoldAgainstMenuItem,
    HangupMenuItem,
    HoldCallMenuItem,
    HoldAutoAnswerMenuItem,
    IntrudeMenuItem,
    PageMenuItem,
    RecordCallMenuItem,
    SendMessageMenuItem,
    TransferCallMenuItem,
    TransferCompleteMenuItem,
    ReattemptTransferMenuItem,
    VMTransferMenuItem,
    AddToConfMenuItem,
    AddToConfRoom1MenuItem,
    AddToConfRoom2MenuItem,
    PickupLineMenuItem,
    PickupQueueMenuItem,
    ParkMenuItem,
    UnparkMenuItem,
    ConferenceCallMenuItem,
    CallVoiceMailMenuItem,
    ConferenceRoomsMenuItem,
    ConferenceRoom1MenuItem,
    ConferenceRoom2MenuItem,
    ToolsDoorRelease1,
    ToolsDoorRelease2,
    ToolsDoorRelease,
    AnswerCallButton,
    ConferenceButton,
    HangupButton,
    HoldCallButton,
    MakeCallButton,
    PageButton,
    RecordCallButton,
    TransferButton,
    TransferCompleteButton,
    ReattemptTransferButton,
    DialPadButton,
    DirectoryCallButton,
    DirectoryCallMenuItem,
};

// Everything there is to switch on, so that situation A has something to turn off.
TCallControlInputs Rich() {
    // There is no current call in this set; a test that wants one adds it.
    TCallControlInputs in;
    in.Connected = true;
    in.CanIntrude = true;
    in.EngineVoicemail = true;
    in.VoicemailSupport = in.MailvexSupport = in.VoicemailRecord = true;
    in.SelectedUserFound = in.SelectedUserBusy = true;
    in.SelectedUserExtension = QStringLiteral("202");
    in.EntrySelected = true;
    in.SelectedEntryNumber = QStringLiteral("202");
    in.HeldCount = 1;
    in.HeldSelected = true;
    in.SelectedHeldCause = CallCauses::NewCall;
    // The slot vectors run in parallel, one element per park slot: slot 0 is free, slot 1 is
    // parked, and the shortcuts below follow the same order.
    in.SlotFree = {true, false};
    in.SlotParked = {false, true};
    in.ParkSlotShortCuts = {0x7031, 0x7032};
    in.RoomName[0] = QStringLiteral("Room A");
    in.DoorName[0] = QStringLiteral("Front");
    // A door needs a name and an entry code before its release item can be on, so both are given.
    in.DoorEntryCode[0] = QStringLiteral("1234");
    return in;
}

TCallControlInputs WithCall(ConnState state, CallDirection direction = INCOMING_CALL) {
    // Only the connection and the call itself are set. Held calls, slots, rooms and the selected
    // user stay at their defaults, so a test adds just what its rule depends on.
    TCallControlInputs in;
    in.Connected = true;
    in.HasCurrentCall = true;
    in.State = state;
    in.Direction = direction;
    return in;
}

std::optional<bool> On(const TCallControlDecision &d, TControlId id) {
    // An empty optional means the decision leaves the control as it is. It compares equal to
    // neither true nor false, so "unchanged" cannot pass for "off".
    return d.EnabledOf(id);
}

// Expected enabled states, by control; a control mapped to nullopt is "unchanged".
using Expect = std::map<TControlId, std::optional<bool>>;

// Only the listed controls are compared, so a control missing from the map is simply not checked.
// The label and the control's name identify the failing entry, since many checks share this one
// line.
void Check(const TCallControlInputs &in, const Expect &expect, const char *label) {
    const TCallControlDecision d = DecideCallControls(in);
    for (const auto &[id, state] : expect)
        EXPECT_EQ(On(d, id), state) << label << ": " << ControlName(id);
}

} // namespace

// Four ways into A. The default inputs stand for the time before login; the other three start from
// Rich, so a control that is off there was really held back. Administrator mode wins even though
// Connected is true.
TEST(CallControlRules, SituationAIsAllOffBeforeLoginAfterALostSessionAndInAdministratorMode) {
    TCallControlInputs lost = Rich();
    lost.Connected = false;
    TCallControlInputs admin = Rich();
    admin.AdminMode = true;
    TCallControlInputs lostWithCall = lost;
    lostWithCall.HasCurrentCall = true;
    // A connected call would normally turn on Hold and others. Without a session it must count for
    // nothing.
    lostWithCall.State = CSConnected;
    for (const auto &[label, in] : {std::pair{"before login", TCallControlInputs{}}, std::pair{"lost", lost},
                                    std::pair{"admin", admin}, std::pair{"lost with call", lostWithCall}}) {
        EXPECT_EQ(CallControlSituation(in), 'A') << label;
        const TCallControlDecision d = DecideCallControls(in);
        for (TControlId id : CallCommands)
            EXPECT_EQ(On(d, id), false) << label << ": " << ControlName(id);
        // Record must also lose its check mark, not just be disabled.
        EXPECT_EQ(d.Find(RecordCallMenuItem)->Checked, false) << label;
        // The conference-room buttons keep their state in A.
        EXPECT_EQ(d.Find(ConferenceRoom1Button), nullptr) << label;
        // Covers the items and buttons made per park slot, which have no control id and so cannot
        // be in CallCommands. With Rich there are two slots, one free and one parked, and both
        // must be off.
        for (const auto &states : {d.ParkItems, d.UnparkItems, d.ParkSlotButtons})
            for (const TControlState &s : states)
                EXPECT_EQ(s.Enabled, false) << label;
        // The save items follow the save step.
        EXPECT_EQ(On(d, FileSaveProfile), true) << label;
        EXPECT_EQ(On(d, SaveProfileButton), true) << label;
    }
    // Administrator mode shows the password item.
    EXPECT_EQ(DecideCallControls(admin).Find(ChangePasswordMenuItem)->Visible, true);
    // A lost session is also situation A, yet the password item stays hidden, so its visibility
    // follows the mode and not the situation.
    EXPECT_EQ(DecideCallControls(lost).Find(ChangePasswordMenuItem)->Visible, false);
}

// The same inputs are built up step by step, so each later check also rests on the fields set
// before it.
TEST(CallControlRules, ConnectedWithoutACall) {
    TCallControlInputs in;
    in.Connected = true;
    EXPECT_EQ(CallControlSituation(in), 'B');
    // With no call, no held call and no search text, only the commands that start something are
    // on. The commands that act on a call, and the directory call, are off.
    Check(in,
          {{ReclaimCallMenuItem, true},
           {MakeCallMenuItem, true},
           {MakeCallButton, true},
           {DialPadMenuItem, true},
           {DialPadButton, true},
           {SendMessageMenuItem, true},
           {PageMenuItem, true},
           {TransferCallMenuItem, false},
           {AnswerCallMenuItem, false},
           {HangupMenuItem, false},
           {HoldCallMenuItem, false},
           {AnnotateCallMenuItem, false},
           {IntrudeMenuItem, false},
           {ConferenceCallMenuItem, false},
           {CallVoiceMailMenuItem, false},
           {ConferenceRoomsMenuItem, false},
           {ToolsDoorRelease, false},
           {DirectoryCallButton, false},
           {DirectoryCallMenuItem, false}},
          "B");
    // A selected held call held for transfer makes Transfer on and Page off; another cause the reverse,
    // and Conference on.
    in.HeldCount = 1;
    in.HeldSelected = true;
    // The cause of the selected held call decides between Transfer and Page: they swap, and are
    // not both on.
    in.SelectedHeldCause = CallCauses::HeldForTransfer;
    Check(in,
          {{TransferCallMenuItem, true},
           {TransferButton, true},
           {PageMenuItem, false},
           {PageButton, false},
           {ConferenceCallMenuItem, false}},
          "held for transfer");
    // The cause is changed first, with conference support still missing, so Conference stays off.
    // Setting the support flag is then the only difference before it turns on.
    in.SelectedHeldCause = CallCauses::NewCall;
    Check(in, {{ConferenceCallMenuItem, false}, {ConferenceButton, false}}, "no conference support");
    in.ConferenceSupport = true;
    Check(in,
          {{TransferCallMenuItem, false},
           {PageMenuItem, true},
           {ConferenceCallMenuItem, true},
           {ConferenceButton, true}},
          "held 16");
    // Intrude on a busy selected user while the engine allows it; the search text enables the directory call.
    in.CanIntrude = true;
    // Intrude is shown here with a user who is found, is busy, and may be intruded on. The held
    // call from the steps above is still selected.
    in.SelectedUserFound = in.SelectedUserBusy = true;
    in.SearchTextPresent = true;
    in.EngineVoicemail = true;
    Check(in,
          {{IntrudeMenuItem, true},
           {DirectoryCallButton, true},
           {DirectoryCallMenuItem, true},
           {CallVoiceMailMenuItem, true}},
          "busy user");
}

// Goes through the call states in situation C, then the hang-up rules, then the paging flag.
TEST(CallControlRules, RingingConnectedMonitoredAndPagingCalls) {
    TCallControlInputs ringing = WithCall(CSIncoming);
    EXPECT_EQ(CallControlSituation(ringing), 'C');
    // Page is expected to be unchanged, not off: with a ringing call the decision leaves whatever
    // state the Page controls had.
    Check(ringing,
          {{AnswerCallMenuItem, true},
           {AnswerCallButton, true},
           {HoldCallMenuItem, false},
           {HoldCallButton, false},
           {HangupMenuItem, true},
           {ReclaimCallMenuItem, false},
           {AnnotateCallMenuItem, true},
           {TransferCallMenuItem, true},
           {PageMenuItem, std::nullopt},
           {PageButton, std::nullopt},
           {RecordCallMenuItem, false}},
          "ringing");
    // An incoming call in state none is answered too, and is not hung up.
    Check(WithCall(CSNone), {{AnswerCallMenuItem, true}, {HangupMenuItem, false}}, "none");

    TCallControlInputs connected = WithCall(CSConnected);
    // A single free slot with a connected call turns Park on. As nothing is parked, Unpark stays
    // off.
    connected.SlotFree = {true};
    connected.SlotParked = {false};
    connected.VoicemailRecord = connected.MailvexSupport = true;
    connected.Recording = true;
    Check(connected,
          {{HoldCallMenuItem, true},
           {HoldCallButton, true},
           {HoldAutoAnswerMenuItem, true},
           {ParkMenuItem, true},
           {RecordCallMenuItem, true},
           {RecordCallButton, true},
           {AnswerCallMenuItem, false},
           {AnswerCallButton, false},
           {UnparkMenuItem, false}},
          "connected");
    const TCallControlDecision d = DecideCallControls(connected);
    // An active recording appears as a check mark on the menu item and as a pressed button on the
    // toolbar, so two different fields are tested.
    EXPECT_EQ(d.Find(RecordCallMenuItem)->Checked, true);
    EXPECT_EQ(d.Find(RecordCallButton)->Down, true);
    // Recording is still true here. Without this support the item must nevertheless not be
    // checked.
    connected.MailvexSupport = false;
    EXPECT_EQ(DecideCallControls(connected).Find(RecordCallMenuItem)->Checked, false);

    // Hang Up of a monitored call: off unless cause 17, which is applied last; a copied process call
    // matches no rule and stays as it was.
    struct HangupCase {
        // The three inputs of the hang-up rule and the expected result. An empty result stands for
        // "unchanged", as in the copied process row.
        CMMsgType type;
        ConnState state;
        CallCause cause;
        std::optional<bool> hangup;
    } hangups[] = {
        {MSG_CMMSG, CSConnected, 16, true},    {MSG_COPYCALL, CSConnected, 16, false},
        {MSG_COPYCALL, CSConnected, 17, true}, {MSG_CMMSG, CSOnHold, 16, false},
        {MSG_CMMSG, CSOnHold, 17, true},       {MSG_COPYPROCESS, CSConnected, 16, std::nullopt},
        {MSG_COPYCONF, CSNone, 16, false},
    };
    for (const HangupCase &h : hangups) {
        TCallControlInputs in = WithCall(h.state);
        in.MsgType = h.type;
        in.Cause = h.cause;
        const TCallControlDecision hd = DecideCallControls(in);
        EXPECT_EQ(On(hd, HangupMenuItem), h.hangup) << h.type << "/" << h.state << "/" << h.cause;
        // The toolbar button must give the same answer as the menu item in each row, including the
        // unchanged one.
        EXPECT_EQ(On(hd, HangupButton), h.hangup) << h.type << "/" << h.state << "/" << h.cause;
    }

    // A paging call: no Transfer, Record or Add to Conference.
    TCallControlInputs paging = WithCall(CSConnected, OUTGOING_CALL);
    // The remaining inputs satisfy what Record and Add to Conference need: recording support, a
    // named room, and one selected conference that takes a call. The paging flag alone is then
    // what keeps them off.
    paging.PagingCall = true;
    paging.VoicemailRecord = paging.MailvexSupport = true;
    paging.RoomName[0] = QStringLiteral("Room A");
    paging.DirectoryViewMode = 0;
    paging.ConferencesSelected = 1;
    paging.SelectedConferenceCanAddCall = true;
    Check(paging,
          {{TransferCallMenuItem, false},
           {TransferButton, false},
           {RecordCallMenuItem, false},
           {AddToConfMenuItem, false},
           {AddToConfRoom1MenuItem, false}},
          "paging");
    paging.PagingCall = false;
    // Only the flag has changed, and the commands come on. The item for room 2 stays off because
    // just the first room has a name; these items are judged room by room.
    Check(paging,
          {{TransferCallMenuItem, true},
           {RecordCallMenuItem, true},
           {AddToConfMenuItem, true},
           {AddToConfRoom1MenuItem, true},
           {AddToConfRoom2MenuItem, false}},
          "not paging");
}

// Transfer Complete needs to know which held call is meant. With one held call that is clear
// without a selection; with two, one must be selected. Alternate is content with any held call:
// two held and none selected gives Complete off and Alternate on.
TEST(CallControlRules, HeldCallsTransferCompleteAndAlternate) {
    struct Case {
        int count;
        bool selected;
        bool complete;
        bool alternate;
    } cases[] = {
        {0, false, false, false}, {1, false, true, true}, {2, false, false, true}, {2, true, true, true}};
    for (const Case &c : cases) {
        TCallControlInputs in = WithCall(CSConnected);
        in.HeldCount = c.count;
        in.HeldSelected = c.selected;
        Check(in,
              {{TransferCompleteMenuItem, c.complete},
               {TransferCompleteButton, c.complete},
               {AlternateCallsMenuItem, c.alternate}},
              (std::to_string(c.count) + (c.selected ? " selected" : "")).c_str());
    }
    // Alternate needs a connected or held current call.
    TCallControlInputs ringing = WithCall(CSIncoming);
    // One held call is enough for Alternate when the current call is connected, so the ringing
    // state is what turns it off here.
    ringing.HeldCount = 1;
    Check(ringing, {{AlternateCallsMenuItem, false}}, "ringing");
}

// Transfer follows the current call's state: a call shown "Call Barred" or "Disconnected" is not handed on.
TEST(CallControlRules, TransferIsOffForABarredOrDisconnectedCall) {
    // The rows pair state with cause, because neither decides alone. Refused turns Transfer off
    // for an outgoing call but not for a connected one, and Busy leaves it on. A disconnected call
    // is refused even without a cause.
    struct Case {
        ConnState state;
        CallCause cause;
        bool transfer;
    } cases[] = {
        {CSConnected, CallCauses::NewCall, true},  {CSOutgoing, CallCauses::None, true},
        {CSOutRing, CallCauses::None, true},       {CSOutgoing, CallCauses::Refused, false},
        {CSDisconnected, CallCauses::None, false}, {CSOutgoing, CallCauses::Busy, true},
        {CSConnected, CallCauses::Refused, true},
    };
    for (const Case &c : cases) {
        // All rows use the outgoing direction, so only state and cause vary.
        TCallControlInputs in = WithCall(c.state, OUTGOING_CALL);
        in.Cause = c.cause;
        Check(in, {{TransferCallMenuItem, c.transfer}, {TransferButton, c.transfer}},
              (std::to_string(c.state) + "/" + std::to_string(c.cause)).c_str());
    }
}

// Reattempt needs three things together: a saved recall cause of the right kind, a saved target,
// and a target that is not busy. The last three rows each break one of them.
TEST(CallControlRules, ReattemptTransferAndHoldAgainst) {
    struct Case {
        CallCause saved;
        const char *target;
        bool busy;
        bool on;
    } cases[] = {{CallCauses::RecallWhenFree, "300", false, true},
                 {CallCauses::RecallNoAnswer, "300", false, true},
                 {CallCauses::RecallTimeout, "300", false, true},
                 {CallCauses::RecallNoAnswerReturn, "300", false, false},
                 {CallCauses::RecallWhenFree, "", false, false},
                 {CallCauses::RecallWhenFree, "300", true, false}};
    for (const Case &c : cases) {
        // The cause tested is the saved one, not the current call's Cause, which keeps its
        // default.
        TCallControlInputs in = WithCall(CSIncoming);
        in.SavedRecallCause = c.saved;
        in.SavedTransferTarget = QString::fromLatin1(c.target);
        in.TransferTargetBusy = c.busy;
        Check(in, {{ReattemptTransferMenuItem, c.on}, {ReattemptTransferButton, c.on}},
              (std::to_string(c.saved) + c.target).c_str());
    }
    TCallControlInputs in = WithCall(CSConnected);
    // Hold Against is tried on a connected call with a busy selected user. Do not disturb then
    // overrules it, although the user is still found and busy.
    in.SelectedUserFound = in.SelectedUserBusy = true;
    in.SelectedUserExtension = QStringLiteral("202");
    Check(in, {{HoldAgainstMenuItem, true}}, "busy user");
    in.SelectedUserDoNotDisturb = true;
    Check(in, {{HoldAgainstMenuItem, false}}, "do not disturb");
}

TEST(CallControlRules, ParkSlotItemsAndButtons) {
    // Slot 0 free, slot 1 parked.
    const std::vector<bool> free = {true, false}, parked = {false, true};
    const std::vector<unsigned short> keys = {0x1001, 0x1002};
    // The inputs are taken by value, so adding the slots does not alter the caller's copy. All
    // three cases therefore see the same two slots.
    const auto with = [&](TCallControlInputs in) {
        in.SlotFree = free;
        in.SlotParked = parked;
        in.ParkSlotShortCuts = keys;
        return DecideCallControls(in);
    };
    TCallControlInputs b;
    b.Connected = true;
    const TCallControlDecision inB = with(b);
    // A fatal check, since the lines below index into the vectors and a shorter one would be read
    // out of bounds.
    ASSERT_EQ(inB.ParkItems.size(), 2u);
    EXPECT_EQ(inB.ParkItems[0].Enabled, false);
    // A hidden Park item must give up its key as well, so the shortcut is 0 and not 0x1001.
    EXPECT_EQ(inB.ParkItems[0].ShortCut, 0);
    EXPECT_FALSE(inB.ParkItems[0].Visible);
    EXPECT_EQ(inB.UnparkItems[0].Enabled, false);
    EXPECT_EQ(inB.UnparkItems[0].Visible, false);
    EXPECT_EQ(inB.UnparkItems[1].Enabled, true);
    EXPECT_EQ(inB.UnparkItems[1].Visible, true);
    // The shortcut goes by slot number: slot 1 gets the second key, 0x1002, on its Unpark item
    // because a call is parked there.
    EXPECT_EQ(inB.UnparkItems[1].ShortCut, 0x1002);
    // The free slot's button waits for a connected call; the parked one's is on.
    EXPECT_EQ(inB.ParkSlotButtons[0].Enabled, false);
    EXPECT_EQ(inB.ParkSlotButtons[1].Enabled, true);
    EXPECT_EQ(On(inB, ParkMenuItem), false);
    // The parent item follows its slots: one parked call is enough to turn Unpark on, while Park
    // needs a connected call as well as a free slot.
    EXPECT_EQ(On(inB, UnparkMenuItem), true);

    // With a connected call the free slot's Park item appears and takes its key 0x1001. The item
    // for the occupied slot stays hidden.
    const TCallControlDecision inC = with(WithCall(CSConnected));
    EXPECT_EQ(inC.ParkItems[0].Enabled, true);
    EXPECT_EQ(inC.ParkItems[0].Visible, true);
    EXPECT_EQ(inC.ParkItems[0].ShortCut, 0x1001);
    EXPECT_EQ(inC.ParkItems[1].Visible, false);
    EXPECT_EQ(inC.ParkSlotButtons[0].Enabled, true);
    EXPECT_EQ(On(inC, ParkMenuItem), true);

    // A ringing call cannot be parked, so the free slot behaves as it does without a call, but the
    // parked call in slot 1 can still be fetched.
    const TCallControlDecision ringing = with(WithCall(CSIncoming));
    EXPECT_EQ(ringing.ParkSlotButtons[0].Enabled, false);
    EXPECT_EQ(ringing.ParkSlotButtons[1].Enabled, true);
    EXPECT_EQ(On(ringing, ParkMenuItem), false);
}

TEST(CallControlRules, QueueAndLinePickups) {
    TCallControlInputs queues;
    queues.Connected = true;
    // Mode selects what the pickup controls stand for: 2 gives queue controls and 1, further down,
    // gives line controls.
    queues.Mode = 2;
    // One element per queue, holding its number of waiting calls. Here the first queue is empty
    // and the second has 3, so only the second can be picked from.
    queues.CallsInQueue = {0, 3};
    TCallControlDecision d = DecideCallControls(queues);
    ASSERT_EQ(d.QueueItems.size(), 2u);
    EXPECT_EQ(d.QueueItems[0].Enabled, false);
    EXPECT_EQ(d.QueueItems[1].Enabled, true);
    EXPECT_EQ(d.QueueButtons[1].Enabled, true);
    // One queue with calls is enough for the parent item. Once both counts are 0, it goes off too.
    EXPECT_EQ(On(d, PickupQueueMenuItem), true);
    EXPECT_TRUE(d.LineItems.empty());
    queues.CallsInQueue = {0, 0};
    EXPECT_EQ(On(DecideCallControls(queues), PickupQueueMenuItem), false);

    // A connected call turns the queue pickups off; a ringing one leaves them by the queue.
    TCallControlInputs connected = WithCall(CSConnected);
    connected.Mode = 2;
    // Calls are waiting in this queue, so it is the connected call that turns the pickup off.
    connected.CallsInQueue = {3};
    d = DecideCallControls(connected);
    EXPECT_EQ(d.QueueItems[0].Enabled, false);
    EXPECT_EQ(On(d, PickupQueueMenuItem), false);
    TCallControlInputs ringing = WithCall(CSIncoming);
    ringing.Mode = 2;
    ringing.CallsInQueue = {3};
    EXPECT_EQ(DecideCallControls(ringing).QueueButtons[0].Enabled, true);

    TCallControlInputs lines;
    lines.Connected = true;
    lines.Mode = 1;
    // Lines have no counts of waiting calls. The number of lines fixes the number of items, and
    // without a current call they are all on.
    lines.LineCount = 2;
    d = DecideCallControls(lines);
    ASSERT_EQ(d.LineItems.size(), 2u);
    EXPECT_EQ(d.LineItems[1].Enabled, true);
    EXPECT_EQ(d.LineControls[1].Enabled, true);
    EXPECT_EQ(On(d, PickupLineMenuItem), true);
    lines.HasCurrentCall = true;
    lines.State = CSConnected;
    d = DecideCallControls(lines);
    // A connected call turns off the parent item but leaves the separate line items unchanged,
    // unlike the queue items, which are switched off one by one.
    EXPECT_TRUE(d.LineItems[0].Unchanged());
    EXPECT_EQ(On(d, PickupLineMenuItem), false);
    lines.Connected = false;
    // Once the session is lost, situation A applies and the line controls are switched off
    // explicitly, even with a current call still set.
    EXPECT_EQ(DecideCallControls(lines).LineControls[0].Enabled, false);
}

TEST(CallControlRules, DoorsAndConferenceItems) {
    TCallControlInputs in;
    in.Connected = true;
    // The name holds an ampersand on purpose for the check on Literal: it must be shown as a
    // character and not become a shortcut mark.
    in.DoorName[0] = QStringLiteral("Front & Back");
    in.DoorEntryCode[0] = QStringLiteral("1234");
    in.DoorName[1] = QStringLiteral("Yard");
    TCallControlDecision d = DecideCallControls(in);
    const TControlState *door1 = d.Find(ToolsDoorRelease1);
    const TControlState *door2 = d.Find(ToolsDoorRelease2);
    EXPECT_EQ(door1->Enabled, true);
    EXPECT_EQ(door1->Caption, QStringLiteral("Front & Back"));
    EXPECT_TRUE(door1->Literal);
    // The second door has a name but no entry code. It is therefore disabled and shows the default
    // caption instead of "Yard".
    EXPECT_EQ(door2->Enabled, false);
    EXPECT_EQ(door2->Caption, QStringLiteral("Door &2"));
    // In the default caption the ampersand does mark the shortcut key, so it must not be treated
    // as literal text.
    EXPECT_FALSE(door2->Literal);
    // The parent item is on as soon as one of the two doors can be released.
    EXPECT_EQ(On(d, ToolsDoorRelease), true);

    // Rooms: one named room enables all three items and both buttons follow.
    EXPECT_EQ(On(d, ConferenceRoomsMenuItem), false);
    // Naming only the second room also turns on the first room's item and button, so this rule is
    // about having a room at all and not about each room.
    in.RoomName[1] = QStringLiteral("Board");
    d = DecideCallControls(in);
    for (TControlId id : {ConferenceRoomsMenuItem, ConferenceRoom1MenuItem, ConferenceRoom2MenuItem,
                          ConferenceRoom1Button, ConferenceRoom2Button})
        EXPECT_EQ(On(d, id), true) << ControlName(id);

    // Add to Conference needs the conference view with exactly one conference that takes a call.
    TCallControlInputs call = WithCall(CSConnected);
    call.DirectoryViewMode = 0;
    // The only obstacle is the number selected: the view is right and the conference can take a
    // call. Lowering it to 1 turns the command on.
    call.ConferencesSelected = 2;
    call.SelectedConferenceCanAddCall = true;
    Check(call, {{AddToConfMenuItem, false}}, "two selected");
    call.ConferencesSelected = 1;
    // View mode 0 is the conference view, in which the directory search and the button for showing
    // users are off as well.
    Check(call, {{AddToConfMenuItem, true}, {DirectorySearchMenuItem, false}, {ShowUsersButton, false}},
          "one selected");
    // The one suitable conference is still selected, but in view mode 1 it no longer counts, and
    // the directory controls come back on.
    call.DirectoryViewMode = 1;
    Check(call,
          {{AddToConfMenuItem, false}, {DirectorySearchMenuItem, true}, {ShowDirectoryEntriesButton, true}},
          "directory view");
}

// Connected stays false throughout, so these results also show that the save commands do not wait
// for a session.
TEST(CallControlRules, SaveCommandsFollowTheProfileKind) {
    TCallControlInputs in;
    in.TemplateProfile = true;
    TCallControlDecision d = DecideCallControls(in);
    // Outside administrator mode a template cannot be saved over, only saved as a profile, and the
    // caption of Save As says so.
    EXPECT_EQ(On(d, FileSaveProfile), false);
    EXPECT_EQ(On(d, SaveProfileButton), false);
    EXPECT_EQ(On(d, FileSaveProfileAs), true);
    EXPECT_EQ(d.Find(FileSaveProfile)->Caption, QStringLiteral("&Save Template"));
    EXPECT_EQ(d.Find(FileSaveProfileAs)->Caption, QStringLiteral("Save Tem&plate As Profile..."));
    EXPECT_EQ(d.Find(SaveProfileButton)->Hint,
              QStringLiteral("Save Template|Saves changes to the current Pultra profile"));
    // An administrator may save the template itself, and Save As now offers a template instead of
    // a profile.
    in.AdminMode = true;
    d = DecideCallControls(in);
    EXPECT_EQ(On(d, FileSaveProfile), true);
    EXPECT_EQ(d.Find(FileSaveProfileAs)->Caption, QStringLiteral("Save Tem&plate As..."));
    // For an ordinary profile both captions change their wording, including the letter that
    // carries the shortcut.
    in.TemplateProfile = false;
    d = DecideCallControls(in);
    EXPECT_EQ(d.Find(FileSaveProfile)->Caption, QStringLiteral("&Save Profile"));
    EXPECT_EQ(d.Find(FileSaveProfileAs)->Caption, QStringLiteral("Save &Profile As..."));
}

namespace {

// The defaults describe a call that was never connected or transferred and has a called number.
// Rows that need something else name it through the trailing arguments.
THistoryCall HistoryCall(CallDirection direction, ConnState state, CallCause cause, bool wasConnected = false,
                         bool xfered = false, bool calledNumber = true) {
    THistoryCall c;
    c.Direction = direction;
    c.State = state;
    c.Cause = cause;
    c.WasConnected = wasConnected;
    c.XferedCall = xfered;
    c.HasCalledNumber = calledNumber;
    return c;
}

using L = THistoryList;

} // namespace

// Covers three kinds of event. Releases file calls that were never connected, a connection files
// the call as in or out, and changed call details replace an entry already made.
TEST(CallHistoryRules, WhichListsACallEntersAndLeaves) {
    // Each row names the event, the call and both expected results. An empty list means that
    // nothing may be removed or added, which is a check in its own right.
    struct Case {
        const char *label;
        THistoryEvent event;
        THistoryCall call;
        std::vector<L> remove;
        std::vector<L> add;
    } cases[] = {
        {"missed",
         THistoryEvent::ReleaseComplete,
         HistoryCall(INCOMING_CALL, CSIncoming, CallCauses::NewCall),
         {},
         {L::Missed, L::All}},
        {"missed in state none",
         THistoryEvent::Release,
         HistoryCall(INCOMING_CALL, CSNone, CallCauses::NewCall),
         {},
         {L::Missed}},
        {"NotMissed not missed",
         THistoryEvent::ReleaseComplete,
         HistoryCall(INCOMING_CALL, CSIncoming, CallCauses::NotMissed),
         {},
         {}},
        {"unanswered outgoing",
         THistoryEvent::ReleaseComplete,
         HistoryCall(OUTGOING_CALL, CSOutRing, CallCauses::NewCall),
         {},
         {L::Out, L::All}},
        {"outgoing without number",
         THistoryEvent::Release,
         HistoryCall(OUTGOING_CALL, CSOutRing, CallCauses::NewCall, false, false, false),
         {},
         {}},
        {"reminder call",
         THistoryEvent::ReleaseComplete,
         HistoryCall(INCOMING_CALL, CSIncoming, CallCauses::RecallTimeout),
         {},
         {}},
        {"reminder call outgoing",
         THistoryEvent::Release,
         HistoryCall(OUTGOING_CALL, CSOutRing, CallCauses::RecallTimeout),
         {},
         {}},
        {"was connected",
         THistoryEvent::ReleaseComplete,
         HistoryCall(INCOMING_CALL, CSNone, CallCauses::NewCall, true),
         {},
         {}},
        {"transferred",
         THistoryEvent::ReleaseComplete,
         HistoryCall(INCOMING_CALL, CSIncoming, CallCauses::NewCall, false, true),
         {},
         {}},
        {"connected in",
         THistoryEvent::Connected,
         HistoryCall(INCOMING_CALL, CSConnected, 0, true),
         {},
         {L::In, L::All}},
        {"connected out",
         THistoryEvent::Connected,
         HistoryCall(OUTGOING_CALL, CSConnected, 0, true),
         {},
         {L::Out, L::All}},
        {"info, connected out",
         THistoryEvent::InfoChanged,
         HistoryCall(OUTGOING_CALL, CSConnected, 0, true),
         {L::Out, L::All},
         {L::Out, L::All}},
        {"info, ringing out", THistoryEvent::InfoChanged, HistoryCall(OUTGOING_CALL, CSOutRing, 0), {}, {}},
        {"info, ringing in",
         THistoryEvent::InfoChanged,
         HistoryCall(INCOMING_CALL, CSIncoming, CallCauses::NewCall),
         {L::In, L::All},
         {}},
        {"info, connected in",
         THistoryEvent::InfoChanged,
         HistoryCall(INCOMING_CALL, CSConnected, CallCauses::NewCall, true),
         {L::In, L::All},
         {L::In, L::All}},
    };
    // For changed details of a connected call the same lists appear in both results: the old entry
    // is taken out and a new one put in. An incoming call that is still ringing is only removed,
    // and an outgoing one is left alone.
    for (const Case &c : cases) {
        const THistoryChange change = CallHistoryChange(c.event, c.call);
        // Vectors are compared element by element, so the order of the lists counts as well: Out
        // then All matches, All then Out does not.
        EXPECT_EQ(change.Remove, c.remove) << c.label;
        EXPECT_EQ(change.Add, c.add) << c.label;
    }
}
