/*
 * Decides from one set of inputs how the menu items, buttons and park, queue and line controls
 * should look, without touching a widget. DecideCallControls first reduces the inputs to situation
 * A (off), B (no current call) or C (current call), then lets each rule add its part to a single
 * decision through TBuilder. A field that a rule leaves unset means the control keeps what it has.
 * Order matters: buttons copy the state their menu items have at that moment, so items must be
 * decided before the buttons that follow them.
 */
#include "console/mainform/callpresenter/CallControlRules.h"

#include "engine/CallCauses.h"

#include <algorithm>

namespace {

using enum TControlId;

// Sets the enabled state alone; caption, visibility and shortcut stay unset and so unchanged.
TControlState On(bool enabled) {
    TControlState s;
    s.Enabled = enabled;
    return s;
}

// Has no field set, so giving it to a control names the control but changes nothing on it.
const TControlState Same;

// Collects control states into the decision, with one entry per control in the order first named.
// It holds a reference, so the decision must outlive it.
class TBuilder {
public:
    explicit TBuilder(TCallControlDecision &d) : m_D(d) {}
    // The control's state, added unchanged when not named yet.
    TControlState &At(TControlId id) {
        for (auto &[n, s] : m_D.Controls)
            if (n == id)
                return s;
        // Adding an entry may move the others, so use a reference returned by At, Set, Enable or
        // Follow before naming a further control.
        m_D.Controls.emplace_back(id, TControlState{});
        return m_D.Controls.back().second;
    }
    // Replaces the whole state, while Enable changes the enabled field alone. A Set after an
    // Enable on the same control would therefore drop the enabled value.
    TControlState &Set(TControlId id, const TControlState &state) { return At(id) = state; }
    TControlState &Enable(TControlId id, std::optional<bool> on) {
        TControlState &s = At(id);
        s.Enabled = on;
        return s;
    }
    // A tool button takes its menu item's enabled state (unchanged with it).
    TControlState &Follow(TControlId button, TControlId item) { return Enable(button, m_D.EnabledOf(item)); }

private:
    TCallControlDecision &m_D;
};

// What most of the rules test besides their own inputs.
struct TSituation {
    // Off and WithCall are never both true; both false is situation B. CallConnected looks at the
    // state alone, so the rules pair it with WithCall.
    bool Off = false;           // 'A'
    bool WithCall = false;      // 'C'
    bool CallConnected = false; // the current call's state is connected
};

// Picks the wording by profile kind. For a template the "save as" caption also depends on the
// administrator mode: "Save Template As..." with it, "Save Template As Profile..." without. The
// enabled state is left to DecideSaveCommands, which runs later.
void DecideSaveCaptions(const TCallControlInputs &in, TBuilder &b) {
    const QString saveLong = QStringLiteral("|Saves changes to the current Pultra profile");
    TControlState button, saveAs, save;
    if (in.TemplateProfile) {
        button.Hint = QStringLiteral("Save Template") + saveLong;
        saveAs.Caption = in.AdminMode ? QStringLiteral("Save Tem&plate As...")
                                      : QStringLiteral("Save Tem&plate As Profile...");
        save.Caption = QStringLiteral("&Save Template");
        save.Hint = QStringLiteral("Save Template") + saveLong;
    } else {
        button.Hint = QStringLiteral("Save Profile") + saveLong;
        saveAs.Caption = QStringLiteral("Save &Profile As...");
        save.Caption = QStringLiteral("&Save Profile");
        save.Hint = QStringLiteral("Save Profile") + saveLong;
    }
    b.Set(SaveProfileButton, button);
    b.Set(FileSaveProfileAs, saveAs);
    b.Set(FileSaveProfile, save);
}

void DecideAdministratorItems(const TCallControlInputs &in, TBuilder &b) {
    TControlState s;
    // Only the visibility is decided; the enabled state of both items is left alone.
    s.Visible = in.AdminMode;
    b.Set(ChangePasswordMenuItem, s);
    b.Set(FileMenuSeparator3, s);
}

// Situation A: every call command off.
void DecideNotConnected(TBuilder &b) {
    // Only the enabled state is set, so captions and visibility stay as they were. The tool
    // buttons paired with these items go off later, when DecideToolButtons copies the state.
    for (TControlId id : {ReclaimCallMenuItem,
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
                          ToolsDoorRelease})
        b.Enable(id, false);
    // The check mark is cleared too, because DecideToolButtons copies it to the record button's
    // pressed look.
    b.Enable(RecordCallMenuItem, false).Checked = false;
}

// Gives on, off or no decision. Without a call it is off. With one, an MSG_CMMSG message on a held
// call first gives on and then off, so the result is off; a busy cause gives on whatever came
// before.
std::optional<bool> HangupEnabled(const TCallControlInputs &in, bool withCall) {
    if (!withCall)
        return false;
    // In the order written, a later match overriding; the busy cause last.
    std::optional<bool> hangup;
    if (in.MsgType == MSG_CMMSG)
        hangup = true;
    if (in.MsgType == MSG_COPYCALL || in.State == CSNone || in.State == CSOnHold)
        hangup = false;
    if (in.Cause == CallCauses::Busy)
        hangup = true;
    // Still empty when no test matched, for example in a connected call with another message type
    // and cause; the hang-up item and its button then keep their state.
    return hangup;
}

// Situations B and C: the call commands of the Actions menu, with the dial pad.
void DecideCallItems(const TCallControlInputs &in, const TSituation &at, TBuilder &b) {
    const bool c = at.WithCall;
    const bool connected = at.CallConnected;
    // This cause makes three rules differ: without a current call it turns Page off and Transfer
    // on, and it keeps Conference off in both situations.
    const bool heldForTransfer = in.HeldSelected && CallCauses::IsHeldForTransfer(in.SelectedHeldCause);
    const bool selectedUserBusy = in.SelectedUserFound && in.SelectedUserBusy;
    // The reclaim item is the reverse of most others here: it is on only while there is no current
    // call.
    b.Enable(ReclaimCallMenuItem, !c);
    // Swapping needs a current call that is connected or on hold, and a second one that is held,
    // either selected or merely counted.
    b.Enable(AlternateCallsMenuItem,
             c && (connected || in.State == CSOnHold) && (in.HeldSelected || in.HeldCount > 0));
    // Accepts a call in the incoming state, and also one marked as incoming that has no state yet.
    b.Enable(AnswerCallMenuItem,
             c && (in.State == CSIncoming || (in.Direction == INCOMING_CALL && in.State == CSNone)));
    b.Enable(AnnotateCallMenuItem, c);
    b.Enable(MakeCallMenuItem, true);
    b.Enable(DialPadMenuItem, true);
    // Holding against a user needs a connected call and a selected user who is busy, has an
    // extension and is not on do-not-disturb.
    b.Enable(HoldAgainstMenuItem, c && selectedUserBusy && !in.SelectedUserExtension.isEmpty() &&
                                      !in.SelectedUserDoNotDisturb && connected);
    b.Enable(HangupMenuItem, HangupEnabled(in, c));
    b.Enable(HoldCallMenuItem, c && connected);
    b.Enable(HoldAutoAnswerMenuItem, c && connected);
    b.Enable(IntrudeMenuItem, !c && in.CanIntrude && selectedUserBusy);
    if (c)
        b.Set(PageMenuItem, Same);
    else
        b.Enable(PageMenuItem, !heldForTransfer);
    // Recording needs all of these at once; as soon as one fails, the item goes off and loses its
    // check mark.
    if (c && in.VoicemailRecord && in.MailvexSupport && !in.PagingCall && connected) {
        TControlState &s = b.Enable(RecordCallMenuItem, true);
        s.Checked = in.Recording;
    } else {
        b.Enable(RecordCallMenuItem, false).Checked = false;
    }
    b.Enable(SendMessageMenuItem, true);
    // A call that has ended, or that the phone system barred, has nobody to hand on.
    const bool barred = in.State == CSOutgoing && in.Cause == CallCauses::Refused;
    // Without a current call, transfer is on only when the selected held call is held for
    // transfer.
    b.Enable(TransferCallMenuItem,
             c ? !in.PagingCall && !barred && in.State != CSDisconnected : heldForTransfer);
    // A single held call is unambiguous and needs no selection; with two held, one of them must be
    // selected.
    b.Enable(TransferCompleteMenuItem, c && (in.HeldSelected || in.HeldCount == 1));
    // Needs a remembered target, a recall cause that allows another try, and a target that is not
    // busy now.
    b.Enable(ReattemptTransferMenuItem, c && !in.SavedTransferTarget.isEmpty() &&
                                            CallCauses::IsReattemptCause(in.SavedRecallCause) &&
                                            !in.TransferTargetBusy);
    b.Enable(VMTransferMenuItem, c && in.VoicemailSupport);
    // Needs directory view mode 0 and exactly one selected conference that can take another call;
    // the two room items below need just a room name besides the connected call.
    b.Enable(AddToConfMenuItem, c && !in.PagingCall && connected && in.DirectoryViewMode == 0 &&
                                    in.ConferencesSelected == 1 && in.SelectedConferenceCanAddCall);
    b.Enable(AddToConfRoom1MenuItem, c && !in.PagingCall && connected && !in.RoomName[0].isEmpty());
    b.Enable(AddToConfRoom2MenuItem, c && !in.PagingCall && connected && !in.RoomName[1].isEmpty());
    b.Enable(PickupLineMenuItem, !c && in.Mode == 1 && in.LineCount > 0);
    // One waiting call in any queue is enough, but the item is on only in mode 2 with no current
    // call.
    const bool anyQueue =
        std::any_of(in.CallsInQueue.begin(), in.CallsInQueue.end(), [](int calls) { return calls > 0; });
    b.Enable(PickupQueueMenuItem, !c && in.Mode == 2 && anyQueue);
    // Parking needs a free slot and a connected current call, while unparking needs only an
    // occupied slot and so works without a call as well.
    const auto freeSlots = std::count(in.SlotFree.begin(), in.SlotFree.end(), true);
    const auto parkedSlots = std::count(in.SlotParked.begin(), in.SlotParked.end(), true);
    b.Enable(ParkMenuItem, c && freeSlots > 0 && connected);
    b.Enable(UnparkMenuItem, parkedSlots > 0);
    // No current call is tested here; a selected held call that is not held for transfer is what
    // counts.
    b.Enable(ConferenceCallMenuItem, in.ConferenceSupport && in.HeldCount > 0 && in.HeldSelected &&
                                         !CallCauses::IsHeldForTransfer(in.SelectedHeldCause));
    b.Enable(CallVoiceMailMenuItem, in.EngineVoicemail);
}

// Situations B and C: the conference-room items and door releases of the Tools menu, then the room buttons.
void DecideRoomsAndDoors(const TCallControlInputs &in, TBuilder &b) {
    const bool rooms = !in.RoomName[0].isEmpty() || !in.RoomName[1].isEmpty();
    b.Enable(ConferenceRoomsMenuItem, rooms);
    b.Enable(ConferenceRoom1MenuItem, rooms);
    b.Enable(ConferenceRoom2MenuItem, rooms);
    bool anyDoor = false;
    for (int i = 0; i < 2; ++i) {
        // A door needs both a name and an entry code. With a name but no code it stays off and
        // shows the numbered default caption.
        const bool on = !in.DoorName[i].isEmpty() && !in.DoorEntryCode[i].isEmpty();
        anyDoor = anyDoor || on;
        TControlState &s = b.Enable(i == 0 ? ToolsDoorRelease1 : ToolsDoorRelease2, on);
        s.Caption = on ? in.DoorName[i] : (i == 0 ? QStringLiteral("Door &1") : QStringLiteral("Door &2"));
        // Set only with the configured name; the default captions carry an & that marks the
        // shortcut letter.
        s.Literal = on;
    }
    b.Enable(ToolsDoorRelease, anyDoor);
    // The room buttons are copied here, after their items were set above, because
    // DecideToolButtons does not list them.
    b.Follow(ConferenceRoom1Button, ConferenceRoom1MenuItem);
    b.Follow(ConferenceRoom2Button, ConferenceRoom2MenuItem);
}

void DecideDirectoryCall(const TCallControlInputs &in, const TSituation &at, TBuilder &b) {
    // Needs directory view mode 1 and something to call: text in the search box or a number on the
    // selected entry.
    b.Enable(DirectoryCallButton, !at.Off && in.DirectoryViewMode == 1 &&
                                      (in.SearchTextPresent || !in.SelectedEntryNumber.isEmpty()));
    // Here the menu item follows the button, the other way round from the tool buttons, so the
    // button has to be decided first.
    b.Follow(DirectoryCallMenuItem, DirectoryCallButton);
}

// The Park and Unpark sub-items and the park-slot buttons.
void DecideParkSlots(const TCallControlInputs &in, const TSituation &at, TCallControlDecision &d) {
    const bool c = at.WithCall;
    // The shorter list sets the count, so both can be indexed by i: 4 free flags and 3 parked
    // flags give 3 slots.
    const int slotCount = static_cast<int>(std::min(in.SlotFree.size(), in.SlotParked.size()));
    for (int i = 0; i < slotCount; ++i) {
        // A slot beyond the end of the shortcut list gets 0, which stands for no shortcut here.
        const unsigned short shortCut =
            i < static_cast<int>(in.ParkSlotShortCuts.size()) ? in.ParkSlotShortCuts[i] : 0;
        TControlState park, unpark, button;
        if (at.Off) {
            // Only the enabled state is set, so visibility and shortcuts stay as they were.
            park = unpark = button = On(false);
        } else {
            // In a connected call, a free slot that is not parked shows its park item and hides
            // its unpark item; an occupied, non-free slot does the reverse. The slot's button is
            // on in both cases, since it serves either action.
            const bool parkOn = c && in.SlotFree[i] && at.CallConnected;
            park.Enabled = parkOn;
            if (c) {
                park.Visible = parkOn;
                park.ShortCut = shortCut;
            } else {
                // Without a call the park item loses its shortcut, but its visibility is left
                // alone.
                park.ShortCut = 0;
            }
            const bool unparkOn = in.SlotParked[i];
            unpark.Enabled = unparkOn;
            unpark.Visible = unparkOn;
            unpark.ShortCut = unparkOn ? shortCut : 0;
            button.Enabled = parkOn || unparkOn;
        }
        // Exactly one entry per slot goes to each list, so index i means the same slot in all
        // three.
        d.ParkItems.push_back(park);
        d.UnparkItems.push_back(unpark);
        d.ParkSlotButtons.push_back(button);
    }
}

// Queue mode: a queue's pickup is on while it has waiting calls and no connected call is current.
void DecideQueues(const TCallControlInputs &in, const TSituation &at, TCallControlDecision &d) {
    for (int calls : in.CallsInQueue) {
        // Waiting calls of 0 and 3 give off and on. While a connected call is current both are
        // off, but a current call in another state, such as on hold, leaves the second on.
        const bool on = !at.Off && !(at.WithCall && at.CallConnected) && calls > 0;
        d.QueueItems.push_back(On(on));
        d.QueueButtons.push_back(On(on));
    }
}

// Key mode: the line pickups keep their state while a call is current.
void DecideLines(const TCallControlInputs &in, const TSituation &at, TCallControlDecision &d) {
    for (int l = 0; l < in.LineCount; ++l) {
        // Off in situation A, unchanged during a call and on otherwise. The menu item and the
        // control of a line get the same state.
        const TControlState s = at.Off ? On(false) : at.WithCall ? Same : On(true);
        d.LineItems.push_back(s);
        d.LineControls.push_back(s);
    }
}

void DecideSaveCommands(const TCallControlInputs &in, TBuilder &b) {
    // Off only for a template profile outside administrator mode. Enable is used because it keeps
    // the captions and hints that DecideSaveCaptions stored earlier.
    b.Enable(FileSaveProfile, !(in.TemplateProfile && !in.AdminMode));
    b.Enable(FileSaveProfileAs, true);
    b.Follow(SaveProfileButton, FileSaveProfile);
}

// The tool buttons after their menu items.
void DecideToolButtons(TBuilder &b) {
    const std::pair<TControlId, TControlId> buttons[] = {
        {AnswerCallButton, AnswerCallMenuItem},
        {ConferenceButton, ConferenceCallMenuItem},
        {HangupButton, HangupMenuItem},
        {HoldCallButton, HoldCallMenuItem},
        {MakeCallButton, MakeCallMenuItem},
        {PageButton, PageMenuItem},
        {RecordCallButton, RecordCallMenuItem},
        {TransferButton, TransferCallMenuItem},
        {TransferCompleteButton, TransferCompleteMenuItem},
        {ReattemptTransferButton, ReattemptTransferMenuItem},
        {DialPadButton, DialPadMenuItem},
    };
    // An item without an enabled value passes that on, so its button keeps its state too, as Page
    // does during a call.
    for (const auto &[button, item] : buttons)
        b.Follow(button, item);
    // Both controls are already in the list by now, so neither At adds an entry and both
    // references hold.
    b.At(RecordCallButton).Down = b.At(RecordCallMenuItem).Checked;
}

// The directory commands by the directory view mode.
void DecideDirectoryCommands(const TCallControlInputs &in, TBuilder &b) {
    // Mode 0 turns all of these off and mode 1 decides them one by one; another mode names none,
    // so they stay as they are.
    if (in.DirectoryViewMode == 0) {
        for (TControlId id :
             {DirectorySearchMenuItem, DirectoryProperties, PropertiesButton, ItemDetailsMenuItem,
              ShowDirectoryEntriesButton, ShowGroupsButton, ShowUsersButton})
            b.Enable(id, false);
    } else if (in.DirectoryViewMode == 1) {
        b.Enable(DirectorySearchMenuItem, true);
        // Properties and details need a selected entry, while the search item does not.
        b.Enable(DirectoryProperties, in.EntrySelected);
        b.Enable(ItemDetailsMenuItem, in.EntrySelected);
        b.Follow(PropertiesButton, DirectoryProperties);
        b.Enable(ShowUsersButton, in.PhoneSystemDirectoryEnabled);
        b.Enable(ShowGroupsButton, in.PhoneSystemDirectoryEnabled);
        b.Enable(ShowDirectoryEntriesButton, true);
    }
}

} // namespace

// Returns null for a control no rule has named. The pointer leads into Controls, so it must not be
// kept across a change to that list.
const TControlState *TCallControlDecision::Find(TControlId id) const {
    for (const auto &[n, s] : Controls)
        if (n == id)
            return &s;
    return nullptr;
}

std::optional<bool> TCallControlDecision::EnabledOf(TControlId id) const {
    const TControlState *s = Find(id);
    // Empty both for a control that was not named and for one named without an enabled value; a
    // caller cannot tell the two apart.
    return s ? s->Enabled : std::nullopt;
}

char CallControlSituation(const TCallControlInputs &in) {
    // Administrator mode counts as not connected even when a connection exists, and a current call
    // is then ignored.
    if (!in.Connected || in.AdminMode)
        return 'A';
    return in.HasCurrentCall ? 'C' : 'B';
}

TCallControlDecision DecideCallControls(const TCallControlInputs &in) {
    TCallControlDecision d;
    TBuilder b(d);
    const char situation = CallControlSituation(in);
    const TSituation at{situation == 'A', situation == 'C', in.State == CSConnected};

    // Runs before DecideSaveCommands, because Set would wipe an enabled state put there earlier.
    DecideSaveCaptions(in, b);
    DecideAdministratorItems(in, b);
    if (at.Off) {
        DecideNotConnected(b);
    } else {
        DecideCallItems(in, at, b);
        DecideRoomsAndDoors(in, b);
    }
    DecideDirectoryCall(in, at, b);
    DecideParkSlots(in, at, d);
    // In any other mode the queue and line lists stay empty.
    if (in.Mode == 2)
        DecideQueues(in, at, d);
    else if (in.Mode == 1)
        DecideLines(in, at, d);
    DecideSaveCommands(in, b);
    // Has to come after the call items or the off list above, since it copies what they decided.
    DecideToolButtons(b);
    DecideDirectoryCommands(in, b);
    return d;
}
