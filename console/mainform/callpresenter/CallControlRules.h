#pragma once
// Which call commands of the main window are enabled, checked, visible, pressed and how some are
// captioned, decided from a record of everything they depend on. Pure: the main window fills the
// record, applies the result and sends nothing to the phone system.
#include "console/mainform/ControlIds.h"
#include "engine/Call.h"

#include <QString>

#include <functional>
#include <optional>
#include <utility>
#include <vector>

struct TCallControlInputs {
    bool Connected = false;
    bool AdminMode = false;
    bool TemplateProfile = false;

    // The current call.
    bool HasCurrentCall = false;
    ConnState State = CSNone;
    CallDirection Direction = UNKNOWN;
    CMMsgType MsgType = MSG_CMMSG;
    CallCause Cause = 0;
    bool PagingCall = false;
    // Its call-list item's saved recall information, and whether a user with the saved target as
    // extension is busy.
    CallCause SavedRecallCause = 0;
    QString SavedTransferTarget;
    bool TransferTargetBusy = false;

    // The selected directory entry and, when it is a user of the user list, that user.
    bool EntrySelected = false;
    QString SelectedEntryNumber; // display number
    bool SelectedUserFound = false;
    QString SelectedUserExtension;
    bool SelectedUserBusy = false;
    bool SelectedUserDoNotDisturb = false;
    bool SearchTextPresent = false;

    // Held calls.
    int HeldCount = 0;
    bool HeldSelected = false;
    CallCause SelectedHeldCause = 0;

    // One entry per configured park slot.
    std::vector<bool> SlotFree;
    std::vector<bool> SlotParked;
    std::vector<unsigned short> ParkSlotShortCuts;

    // Template "Mode": 2 queue mode, 1 key mode; waiting calls per queue; line keys.
    int Mode = 1;
    std::vector<int> CallsInQueue;
    int LineCount = 0;

    // Directory settings.
    int DirectoryViewMode = 1;
    bool PhoneSystemDirectoryEnabled = false; // the source exists and is enabled

    bool VoicemailSupport = false;
    // The phone system joins calls into a conference.
    bool ConferenceSupport = false;
    bool MailvexSupport = false;
    bool VoicemailRecord = false;
    bool CanIntrude = false;
    bool EngineVoicemail = false;
    bool Recording = false;

    // Conference view selection, conference rooms 1 and 2.
    int ConferencesSelected = 0;
    bool SelectedConferenceCanAddCall = false;
    QString RoomName[2];

    // Doors 1 and 2.
    QString DoorName[2];
    QString DoorEntryCode[2];
};

// What a run sets on one control; an absent field keeps the state of an earlier run.
struct TControlState {
    std::optional<bool> Enabled;
    std::optional<bool> Checked;
    std::optional<bool> Down;
    std::optional<bool> Visible;
    std::optional<QString> Caption; // English, translated when applied, unless Literal
    std::optional<QString> Hint;
    std::optional<unsigned short> ShortCut; // 0: none
    bool Literal = false;

    bool Unchanged() const {
        return !Enabled && !Checked && !Down && !Visible && !Caption && !Hint && !ShortCut;
    }
};

struct TCallControlDecision {
    // Named controls, in the order they are applied: menu items before the tool buttons that follow them.
    std::vector<std::pair<TControlId, TControlState>> Controls;
    // Per configured slot, per queue (queue mode only) and per line key (key mode only).
    std::vector<TControlState> ParkItems, UnparkItems, ParkSlotButtons;
    std::vector<TControlState> QueueItems, QueueButtons;
    std::vector<TControlState> LineItems, LineControls;

    // Null when the decision does not name the control.
    const TControlState *Find(TControlId id) const;
    // Enabled of a named control; nullopt when unchanged or not named.
    std::optional<bool> EnabledOf(TControlId id) const;
};

// 'A' not connected or administrator mode, 'B' connected without a current call, 'C' with one.
char CallControlSituation(const TCallControlInputs &in);

TCallControlDecision DecideCallControls(const TCallControlInputs &in);
