// The operator's call commands: the handlers of the Actions and Tools menu items and tool buttons,
// the double clicks on the call information and the voicemail panel, and the typed-key shortcuts.
// Every command that acts while another window is active would act on a call the operator does not
// see, so most handlers return unless the main window is the active form.
#include "console/mainform/callcommands/CallCommands.h"
#include "console/Localeutil.h"
#include "console/Phonenumberutil.h"
#include "console/SharedLists.h"
#include "console/calls/CallInfo.h"
#include "console/calls/CallWaitListFrame.h"
#include "console/calls/Calllist.h"
#include "console/calls/Doorentry.h"
#include "console/calls/OnHoldFrame.h"
#include "console/calls/Parkslot.h"
#include "console/mainform/ActiveForm.h"
#include "console/mainform/PultraFormControls.h"
#include "console/mainform/callcommands/CallDialogs.h"
#include "console/mainform/callpresenter/CallPresenter.h"
#include "console/mainform/history/CallHistoryController.h"
#include "console/mainform/session/SessionController.h"
#include "console/people/BLFMgrFrame.h"
#include "console/people/Directory.h"
#include "console/people/HuntList.h"
#include "console/people/UserList.h"
#include "console/settings/Templatesettings.h"
#include "engine/CallCauses.h"
#include "engine/TelephonyEngine.h"

#include <QAction>
#include <QApplication>
#include <QEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QToolButton>
#include <QTreeWidget>

#include <cctype>
#include <exception>

namespace {

// The source module named in the commands' traces.
constexpr const char *SourceModule = "mainform";

// Passed as the third argument of MakeCall when a current call exists at the time of dialling;
// without one the argument is left out.
constexpr std::uint8_t FlagWhileHeld = 126;

// Longest note, tag or message text that the dialogs accept; 16 while no settings are loaded.
int NotesMaximumLength() {
    return gp_TemplateSettings ? gp_TemplateSettings->CallNotesMaximumLength : 16;
}

// The dialog structures carry text as UTF-8 std::string, while the engine and the calls take
// QString. This and FromText8 convert at that border.
std::string Text8(const QString &text) {
    return text.toStdString();
}

QString FromText8(const std::string &text) {
    return QString::fromStdString(text);
}

// What the commands read of the directory view's selected entry.
struct TSelectedEntry {
    // Stays 0 when nothing is selected, so the type tests in the handlers fail without a separate
    // check.
    int Type = 0; // 5 user, 9 hunt group
    QString Number;
    QString KeyName;
    bool BusyUser = false;
    QString Extension;
};

// Takes a copy of the selection, so a handler can go on using it after the search has been
// cleared. BusyUser is looked up in the user list by key name and stays false for other entry
// types, for a user not found there and while no user list exists.
TSelectedEntry SelectedEntry(const TCommandsSearchView &view) {
    TSelectedEntry entry;
    if (const TDirectoryEntry *selected = view.GetSelectedEntry()) {
        entry.Type = selected->Type();
        entry.Number = view.GetSelectedEntryNumber();
        entry.KeyName = view.GetSelectedEntryKeyName();
        entry.Extension = selected->Extension();
        if (entry.Type == UserEntryType && gp_UserList)
            if (const TUserListEntry *user = gp_UserList->FindByName(entry.KeyName))
                entry.BusyUser = user->IsBusy();
    }
    return entry;
}

// Hands typed characters to FormKeyPress and double clicks to their handlers, without taking the
// event: the key also reaches the focused control.
class TCallCommandFilter : public QObject {
public:
    // The window becomes the parent of the filter, while the commands and the presenter are held
    // by reference and must outlive it.
    TCallCommandFilter(TCallCommandsHost &host, const QObject *vmStatusPanel, TCallCommands &commands,
                       const TCallPresenter &calls)
        : QObject(host.Window()), m_Host(host), m_VMStatusPanel(vmStatusPanel), m_Commands(commands),
          m_Calls(calls) {}

    // Returns false on every path, so the watched control still gets its event. FormKeyPress
    // relies on this: it does not insert a character when the search box already has the focus.
    bool eventFilter(QObject *watched, QEvent *event) override {
        if (event->type() == QEvent::MouseButtonDblClick) {
            if (watched == m_VMStatusPanel)
                m_Commands.VMStatusPanelDblClick();
            else if (IsCallInfoList(watched))
                m_Commands.CallInfoListViewDblClick();
            return false;
        }
        // The filter also sits on the application and so sees events for objects that are not
        // widgets; the type test must come before the cast.
        if (event->type() != QEvent::KeyPress || !watched->isWidgetType())
            return false;
        auto *widget = static_cast<QWidget *>(watched);
        // Keys typed in a dialog belong to another window and must not start a search or a second
        // dialog.
        if (widget->window() != m_Host.Window())
            return false;
        // Offered once, at the key's first stop.
        if (!IsFirstKeyStop(watched))
            return false;
        // Only a single printable character counts. Enter, Escape and most control combinations
        // give a control character or no text and are left to the focused control.
        const QString text = static_cast<QKeyEvent *>(event)->text();
        if (text.size() == 1 && text[0].isPrint())
            m_Commands.FormKeyPress(text[0]);
        return false;
    }

private:
    // An item view gets its mouse events through its viewport, so the viewport is compared and not
    // the list itself. Either frame may be null.
    bool IsCallInfoList(QObject *watched) const {
        for (TCallInfoFrame *frame : {m_Calls.AsideCallInfoFrame(), m_Calls.BsideCallInfoFrame()})
            if (frame && watched == frame->CallInfoListView->viewport())
                return true;
        return false;
    }

    TCallCommandsHost &m_Host;
    const QObject *m_VMStatusPanel;
    TCallCommands &m_Commands;
    const TCallPresenter &m_Calls;
};

} // namespace

// Wires each command to its menu item and, where there is one, its tool button, then installs the
// event filter and the engine callbacks. The presenter's call information frames should exist by
// now, since a null frame is skipped and is not looked at again here.
void TCallCommands::ConnectCallCommands() {
    const auto bind = [this](QAction *item, void (TCallCommands::*handler)()) {
        // The item is the context object, so the connection ends when the item is destroyed. The
        // lambda drops the checked argument of the signal, which the handlers do not take.
        QObject::connect(item, &QAction::triggered, item, [this, handler] { (this->*handler)(); });
    };
    const auto bindButton = [this](QToolButton *button, void (TCallCommands::*handler)()) {
        QObject::connect(button, &QToolButton::clicked, button, [this, handler] { (this->*handler)(); });
    };
    bind(m_Ui.MakeCallMenuItem, &TCallCommands::MakeCallMenuItemClick);
    bindButton(m_Ui.MakeCallButton, &TCallCommands::MakeCallMenuItemClick);
    bind(m_Ui.TransferCallMenuItem, &TCallCommands::TransferCallMenuItemClick);
    bindButton(m_Ui.TransferButton, &TCallCommands::TransferCallMenuItemClick);
    bind(m_Ui.VMTransferMenuItem, &TCallCommands::VMTransferMenuItemClick);
    bind(m_Ui.AlternateCallsMenuItem, &TCallCommands::AlternateCallsMenuItemClick);
    bind(m_Ui.AnswerCallMenuItem, &TCallCommands::AnswerCallMenuItemClick);
    bindButton(m_Ui.AnswerCallButton, &TCallCommands::AnswerCallMenuItemClick);
    bind(m_Ui.HangupMenuItem, &TCallCommands::HangupMenuItemClick);
    bindButton(m_Ui.HangupButton, &TCallCommands::HangupMenuItemClick);
    bind(m_Ui.TransferCompleteMenuItem, &TCallCommands::TransferCompleteMenuItemClick);
    bindButton(m_Ui.TransferCompleteButton, &TCallCommands::TransferCompleteMenuItemClick);
    bind(m_Ui.ReattemptTransferMenuItem, &TCallCommands::ReattemptTransferMenuItemClick);
    bindButton(m_Ui.ReattemptTransferButton, &TCallCommands::ReattemptTransferMenuItemClick);
    bind(m_Ui.HoldCallMenuItem, &TCallCommands::HoldCallMenuItemClick);
    bindButton(m_Ui.HoldCallButton, &TCallCommands::HoldCallMenuItemClick);
    bind(m_Ui.HoldAutoAnswerMenuItem, &TCallCommands::HoldAutoAnswerMenuItemClick);
    bind(m_Ui.HoldAgainstMenuItem, &TCallCommands::HoldAgainstMenuItemClick);
    bind(m_Ui.IntrudeMenuItem, &TCallCommands::IntrudeMenuItemClick);
    bind(m_Ui.PageMenuItem, &TCallCommands::PageMenuItemClick);
    bindButton(m_Ui.PageButton, &TCallCommands::PageMenuItemClick);
    bind(m_Ui.ReclaimCallMenuItem, &TCallCommands::ReclaimCallMenuItemClick);
    bind(m_Ui.SendMessageMenuItem, &TCallCommands::SendMessageMenuItemClick);
    // The main, directory and user menus share one handler; it reads the selection itself, so it
    // need not know which menu was used.
    bind(m_Ui.DirectorySendMessageMenuItem, &TCallCommands::SendMessageMenuItemClick);
    bind(m_Ui.UserSendMessageMenuItem, &TCallCommands::SendMessageMenuItemClick);
    bind(m_Ui.ConferenceCallMenuItem, &TCallCommands::ConferenceCallMenuItemClick);
    bindButton(m_Ui.ConferenceButton, &TCallCommands::ConferenceCallMenuItemClick);
    bind(m_Ui.AnnotateCallMenuItem, &TCallCommands::AnnotateCallMenuItemClick);
    bind(m_Ui.DialPadMenuItem, &TCallCommands::DialPadMenuItemClick);
    bindButton(m_Ui.DialPadButton, &TCallCommands::DialPadMenuItemClick);
    bind(m_Ui.ToolsDoorRelease1, &TCallCommands::ToolsDoorRelease1Click);
    bind(m_Ui.ToolsDoorRelease2, &TCallCommands::ToolsDoorRelease2Click);
    bind(m_Ui.RecordCallMenuItem, &TCallCommands::RecordCallMenuItemClick);
    // Recording is the one pair with separate handlers: the menu handler follows the item's check
    // mark, while the button handler flips the recording state and then sets the button to match.
    bindButton(m_Ui.RecordCallButton, &TCallCommands::RecordCallButtonClick);
    bind(m_Ui.CallVoiceMailMenuItem, &TCallCommands::CallVoiceMailMenuItemClick);
    bind(m_Ui.ItemDetailsMenuItem, &TCallCommands::ItemDetailsMenuItemClick);
    // The Park and Unpark sub-items are made per park slot by the layout.
    QMenu *park = m_Ui.ParkMenuItem;
    QMenu *unpark = m_Ui.UnparkMenuItem;
    // QMenu::triggered reports whichever action of the menu was chosen, so sub-items added or
    // replaced later need no connection of their own.
    QObject::connect(park, &QMenu::triggered, park, [this](QAction *item) { ParkMenuItemClick(item); });
    QObject::connect(unpark, &QMenu::triggered, unpark, [this](QAction *item) { UnparkMenuItemClick(item); });

    auto *filter = new TCallCommandFilter(m_Host, m_Ui.VMStatusPanel, *this, m_Calls);
    m_Filter = filter;
    m_Ui.VMStatusPanel->installEventFilter(filter);
    for (TCallInfoFrame *frame : {m_Calls.AsideCallInfoFrame(), m_Calls.BsideCallInfoFrame()})
        if (frame)
            frame->CallInfoListView->viewport()->installEventFilter(filter);
    // On the application the filter sees typed keys whichever control has the focus.
    qApp->installEventFilter(filter);

    Engine()->OnVoicemailStatus = [this](QObject *, const QString &mailbox, int count) {
        TelephonyEngineVoicemailStatus(mailbox, count);
    };
    Engine()->OnCodeRequestToMakeCall = [this](QObject *, const QString &display, const QString &callId) {
        TelephonyEngineCodeRequestToMakeCall(display, callId);
    };
}

TCallCommands::TCallCommands(TCallCommandsHost &host, const TCallCommandControls &ui,
                             const TSessionController &session, TCallPresenter &calls,
                             TCallHistorySteps &history)
    : m_Host(host), m_Ui(ui), m_Session(session), m_Calls(calls), m_History(history) {}

TCallCommands::~TCallCommands() {
    // The filter holds a reference to this object, so it must not outlive it. Qt drops a destroyed
    // filter from the objects it was installed on.
    delete m_Filter;
}

void TCallCommands::SetBLFManager(TBLFManager *lamps) {
    m_Lamps = lamps;
}

// Asks the presenter afresh each time. A dialog runs its own event loop, during which the current
// call can change or end, so handlers ask again after a dialog instead of keeping a pointer.
TCall *TCallCommands::CurrentCall() const {
    return m_Calls.GetCurrentCall();
}

// Looks for a number in a fixed order: the selected directory entry, then the text typed in the
// search box, then the dialog. The first that yields a number wins, and each way of dialling first
// puts the current call among the held calls.
void TCallCommands::MakeCallMenuItemClick() {
    if (!m_Host.IsMainFormActive())
        return;
    // Must run before MakeCall, while the current call is still the one to be kept. Without a
    // current call or a held calls frame it does nothing.
    const auto holdCurrent = [this] {
        if (CurrentCall() && m_Calls.GetHeldCallsFrame())
            m_Calls.GetHeldCallsFrame()->AddHeldCall(CurrentCall());
    };
    QString number = SelectedEntry(*m_SearchView).Number;
    if (!number.isEmpty()) {
        holdCurrent();
        Engine()->MakeCall(number);
        m_SearchView->ClearSearch();
        return;
    }
    if (const QString typed = m_SearchView->SearchText(); !typed.isEmpty()) {
        // Typed text that has nothing left after stripping is not dialled; it stays in the box and
        // the dialog opens instead.
        number = StripDialString(typed);
        if (!number.isEmpty()) {
            holdCurrent();
            Engine()->MakeCall(number);
            m_SearchView->ClearSearchText();
            return;
        }
    }
    MakeCallInfo_t info;
    if (gp_TemplateSettings) {
        info.ShowUsers = gp_TemplateSettings->MakeCallShowUsers;
        info.ShowHuntGroups = gp_TemplateSettings->MakeCallShowHuntgroups;
        info.ShowDirectory = gp_TemplateSettings->MakeCallShowDirectory;
    }
    // The tag typed in the dialog goes out with the call, so it is held to the same limit as call
    // notes.
    info.TagMaxLength = NotesMaximumLength();
    const int result = RunMakeCall(info);
    if (result == DialogOK) {
        // Checked only now because the call may have ended, or a new one become current, while the
        // dialog was open.
        if (CurrentCall()) {
            holdCurrent();
            Engine()->MakeCall(info.Number, info.Tag, FlagWhileHeld);
        } else {
            Engine()->MakeCall(info.Number, info.Tag);
        }
    } else if (result == MakeCallVoicemail) {
        // The dialog can also end in a voicemail or ring-back request for the number. Neither
        // places a call here, so the current call is not put on hold.
        Engine()->RequestVM(info.Number);
    } else if (result == MakeCallRingBack) {
        Engine()->RingBackWhenFree(info.Number);
    }
    // The dialog's last filter choice becomes the setting.
    if (gp_TemplateSettings) {
        gp_TemplateSettings->MakeCallShowUsers = info.ShowUsers;
        gp_TemplateSettings->MakeCallShowHuntgroups = info.ShowHuntGroups;
        gp_TemplateSettings->MakeCallShowDirectory = info.ShowDirectory;
    }
}

// Transfers the current call or, without one, the selected held call if its cause says it is held
// for transfer. The target is the selected entry's number, else the typed text, else whatever the
// dial pad returns.
void TCallCommands::TransferCallMenuItemClick() {
    m_Host.Trace("TransferCallMenuItemClick - File: %s, Line Number=%d", SourceModule, __LINE__);
    if (!m_Host.IsMainFormActive())
        return;
    TCall *held = m_Calls.GetHeldCallsFrame() ? m_Calls.GetHeldCallsFrame()->GetSelectedHeldCall() : nullptr;
    if (!CurrentCall() && !(held && CallCauses::IsHeldForTransfer(held->Cause())))
        return;
    // The rest of the transfer works on the current call, so the held call is made current first.
    if (!CurrentCall())
        m_Calls.SetCurrentCall(held);
    // Marked transferred so that the history counts it neither missed nor unanswered; kept alive
    // through the dial pad, which may outlast the current call.
    TCall::THold call(CurrentCall());
    call.get()->SetXferedCall(true);
    try {
        const QString number = SelectedEntry(*m_SearchView).Number;
        if (!number.isEmpty()) {
            call.get()->Transfer(number, QString());
            m_SearchView->ClearSearch();
        } else if (const QString typed = m_SearchView->SearchText(); !typed.isEmpty()) {
            // As typed: the phone system may take more than digits here.
            call.get()->Transfer(typed, QString());
            m_SearchView->ClearSearchText();
        } else {
            TransferCallWithDialPad(call.get());
        }
        // The current call is read again because the transfer may have left none; only a call
        // still current is redrawn in the wait list.
        if (m_Calls.CallWaitList() && CurrentCall())
            m_Calls.CallWaitList()->UDisplay(CurrentCall());
    } catch (const std::exception &e) {
        m_Host.Trace("TPultraForm::TransferCallMenuItemClick: Exception: %s", e.what());
    } catch (...) {
        m_Host.Trace("TPultraForm::TransferCallMenuItemClick: Exception");
    }
    call.get()->SetXferedCall(true);
}

// Last resort of TransferCallMenuItemClick when there is neither a selected number nor typed text.
// Cancelling the dialog transfers nothing.
void TCallCommands::TransferCallWithDialPad(TCall *call) {
    if (!call)
        return;
    // Keeps the call object valid while the dialog is open, even if the call ends meanwhile.
    TCall::THold hold(call);
    DialPadInfo_t info;
    info.NotesMaxLength = NotesMaximumLength();
    if (RunDialPad(info, TranslateMessage(QStringLiteral("Transfer"))) == DialogOK)
        call->Transfer(FromText8(info.Number), FromText8(info.Notes));
}

// A selected user or hunt group is itself the mailbox, so the call goes there by key name without
// a dialog. Other selections, or none, open the mailbox dialog.
void TCallCommands::VMTransferMenuItemClick() {
    m_Host.Trace("VMTransferMenuItemClick - File: %s, Line Number=%d", SourceModule, __LINE__);
    if (!m_Host.IsMainFormActive() || !CurrentCall())
        return;
    const TSelectedEntry entry = SelectedEntry(*m_SearchView);
    if ((entry.Type == 5 || entry.Type == 9) && !entry.KeyName.isEmpty()) {
        try {
            CurrentCall()->TransferToVM(entry.KeyName);
            m_SearchView->ClearSearch();
        } catch (...) {
            m_Host.Trace("VMTransferMenuItemClick() - dirEntry - Exception");
        }
        // Returns after a failed transfer too, so that an error does not bring up the dialog.
        return;
    }
    try {
        VMTransferInfo_t info;
        if (gp_TemplateSettings) {
            info.ShowHuntGroups = gp_TemplateSettings->VMShowHuntgroups;
            info.ShowUsers = gp_TemplateSettings->VMShowUsers;
        }
        // The call may have ended while the dialog was open, so OK alone is not enough.
        if (RunVMTransfer(info) == DialogOK && CurrentCall()) {
            CurrentCall()->TransferToVM(info.Mailbox);
            CurrentCall()->SetXferedCall(true);
        }
        // The filter choices are kept even when the dialog was cancelled.
        if (gp_TemplateSettings) {
            gp_TemplateSettings->VMShowHuntgroups = info.ShowHuntGroups;
            gp_TemplateSettings->VMShowUsers = info.ShowUsers;
        }
    } catch (...) {
        m_Host.Trace("VMTransferMenuItemClick - new TVMTransfer() - Exception");
    }
}

// Recalls only a held call the operator has selected; with no selection nothing happens, even if
// just one call is held.
void TCallCommands::AlternateCallsMenuItemClick() {
    if (!m_Host.IsMainFormActive() || !m_Calls.GetHeldCallsFrame())
        return;
    if (TCall *held = m_Calls.GetHeldCallsFrame()->GetSelectedHeldCall())
        held->Recall();
}

// Handles both a ringing call and one to be fetched back. An incoming call is answered or recalled
// depending on its message type and on whether an outgoing call had to be released; a call on
// hold, or an incoming one with no connection state, is recalled.
void TCallCommands::AnswerCallMenuItemClick() {
    m_Host.Trace("AnswerCallMenuItemClick - File: %s, Line Number=%d", SourceModule, __LINE__);
    if (!m_Host.IsMainFormActive() || !CurrentCall())
        return;
    // Keeps this call alive while another is released below, and keeps the later steps on the same
    // call if the current one changes.
    TCall::THold hold(CurrentCall());
    TCall *call = hold.get();
    const ConnState state = call->ConnectionState();
    if (state == CSIncoming) {
        // The operator's own call still ringing out or dialling goes first; only the first.
        bool released = false;
        // A missing call list ends the loop at once, and released stays false.
        for (int i = 0; gp_CallList && i < gp_CallList->Count() && !released; ++i) {
            TCall *other = gp_CallList->GetItem(i)->Call();
            if (other && (other->ConnectionState() == CSOutRing || other->ConnectionState() == CSOutgoing)) {
                other->ReleaseCall();
                released = true;
            }
        }
        // Example: an MSG_CMMSG call is answered when no call was going out, but recalled when one
        // in CSOutRing was released just before. The released test must therefore come ahead of
        // the Answer branch.
        const CMMsgType type = call->MsgType();
        if (type == MSG_COPYCALL || released)
            call->Recall(); // NOLINT(bugprone-branch-clone): the rules apply in this order
        else if (type == MSG_CMMSG || type == MSG_COPYPROCESS)
            call->Answer();
        else if (gp_CallList && gp_CallList->FindIncomingCall())
            call->Recall();
    } else if (state == CSOnHold || (state == CSNone && call->Direction() == INCOMING_CALL)) {
        call->Recall();
    }
}

// Maps the double click to the command that fits the call's state: ringing is answered, connected
// is put on hold. The commands make their own check for the active window. In the SilentRelease
// case the state is not CSIncoming, so the answer command can only end in a recall.
void TCallCommands::CallInfoListViewDblClick() {
    if (!CurrentCall())
        return;
    const ConnState state = CurrentCall()->ConnectionState();
    if (state == CSIncoming)
        AnswerCallMenuItemClick(); // NOLINT(bugprone-branch-clone): the rules apply in this order
    else if (state == CSConnected)
        HoldCallMenuItemClick();
    // An incoming call of cause SilentRelease is still alerting.
    else if (CurrentCall()->Direction() == INCOMING_CALL &&
             CurrentCall()->Cause() == CallCauses::SilentRelease)
        AnswerCallMenuItemClick();
}

void TCallCommands::HangupMenuItemClick() {
    if (!m_Host.IsMainFormActive() || !CurrentCall())
        return;
    // Releasing may take the call away from the presenter, so the hold keeps the object valid for
    // the catch blocks, which use it again.
    TCall::THold call(CurrentCall());
    // A failure while recording the history still hangs up.
    try {
        // Only outgoing calls are entered in the history here, in both the outgoing and the
        // complete list, and before the release.
        if (call.get()->Direction() == OUTGOING_CALL) {
            m_History.AddCallToHistoryList(THistoryList::Out, call.get());
            m_History.AddCallToHistoryList(THistoryList::All, call.get());
        }
        call.get()->ReleaseCall();
    } catch (const std::exception &e) {
        Engine()->Trace("TPultraForm::HangupMenuItemClick: Exception: %s", e.what());
        call.get()->ReleaseCall();
    } catch (...) {
        Engine()->Trace("TPultraForm::HangupMenuItemClick: Exception");
        call.get()->ReleaseCall();
    }
}

// Joins the current call with a held one. A selected held call wins; without a selection the held
// call is taken only if it is the only one. With two held and none selected nothing happens,
// because the choice would be a guess.
void TCallCommands::TransferCompleteMenuItemClick() {
    if (!m_Host.IsMainFormActive() || !CurrentCall() || !m_Calls.GetHeldCallsFrame())
        return;
    TCall *held = m_Calls.GetHeldCallsFrame()->GetSelectedHeldCall();
    if (!held && m_Calls.GetHeldCallsFrame()->GetHeldCallCount() == 1)
        held = m_Calls.GetHeldCallsFrame()->GetHeldCall(0);
    if (held)
        CurrentCall()->TransferComplete(held->Id());
}

// Sends a call that came back to the same target once more, without asking. The target and the
// recall cause come from the call list's record, not from the call, so a call without a record or
// a stored target is left alone.
void TCallCommands::ReattemptTransferMenuItemClick() {
    if (!m_Host.IsMainFormActive() || !CurrentCall() || !gp_CallList)
        return;
    const TCallListItem *item = gp_CallList->FindCallItemById(CurrentCall()->Id());
    if (!item || item->TransferTarget().isEmpty())
        return;
    const CallCause cause = item->RecallCause();
    if (CallCauses::IsReattemptCause(cause))
        CurrentCall()->Transfer(item->TransferTarget(), QString());
}

void TCallCommands::HoldCallMenuItemClick() {
    if (!m_Host.IsMainFormActive() || !CurrentCall())
        return;
    CurrentCall()->Hold();
}

// Holds the current call and arms the automatic answer for the next one. The arming comes before
// the look for a waiting call, so it remains set when none is found and is taken back when one is.
void TCallCommands::HoldAutoAnswerMenuItemClick() {
    if (!m_Host.IsMainFormActive() || !CurrentCall())
        return;
    CurrentCall()->Hold();
    m_Calls.ArmHoldAutoAnswer();
    // A call already waiting is taken at once.
    if (TCall *incoming = gp_CallList ? gp_CallList->FindIncomingCall() : nullptr) {
        if (incoming->MsgType() == MSG_CMMSG || incoming->MsgType() == MSG_COPYCALL)
            incoming->Recall();
        m_Calls.DisarmHoldAutoAnswer();
    }
}

// Holds the call against a user who is busy, so it needs a selected user entry whose BusyUser is
// set. For a free user, a hunt group or no selection nothing happens.
void TCallCommands::HoldAgainstMenuItemClick() {
    if (!m_Host.IsMainFormActive() || !CurrentCall())
        return;
    const TSelectedEntry entry = SelectedEntry(*m_SearchView);
    if (entry.Type != 5 || !entry.BusyUser)
        return;
    CurrentCall()->HoldAgainst(entry.Extension);
    // The current call is read again, since it may be gone after the request; the wait list entry
    // is redrawn only if it is still there.
    if (m_Calls.CallWaitList() && CurrentCall())
        m_Calls.CallWaitList()->UDisplay(CurrentCall());
}

// Needs no current call, only a selected user who is busy; the engine is given the extension and
// not the key name.
void TCallCommands::IntrudeMenuItemClick() {
    if (!m_Host.IsMainFormActive())
        return;
    const TSelectedEntry entry = SelectedEntry(*m_SearchView);
    if (entry.Type == 5 && entry.BusyUser)
        Engine()->CallIntrude(entry.Extension);
}

// A selected hunt group is paged at once. Otherwise the group dialog opens, but only if there is
// at least one group to choose from.
void TCallCommands::PageMenuItemClick() {
    if (!m_Host.IsMainFormActive())
        return;
    const TSelectedEntry entry = SelectedEntry(*m_SearchView);
    if (entry.Type == 9) {
        Engine()->Page(entry.KeyName);
        return;
    }
    if (!gp_HuntList || gp_HuntList->Count() == 0)
        return;
    GroupPageInfo_t info;
    if (RunGroupPage(info) == DialogOK)
        Engine()->Page(info.GroupName);
}

// Works only while there is no current call, the reverse of most commands here.
void TCallCommands::ReclaimCallMenuItemClick() {
    if (!m_Host.IsMainFormActive() || CurrentCall())
        return;
    Engine()->Reclaim();
}

// Each sub-item must carry its slot index as its data, which GetSlotID turns into the slot's
// identifier. Data that is not a number reads as index 0.
void TCallCommands::ParkMenuItemClick(QObject *sender) {
    auto *item = qobject_cast<QAction *>(sender);
    if (!m_Host.IsMainFormActive() || !CurrentCall() || !item || !gp_ParkSlot)
        return;
    CurrentCall()->Park(gp_ParkSlot->GetSlotID(item->data().toInt()));
}

// Takes the slot from the sub-item as parking does, but needs no current call, since the call
// comes from the slot.
void TCallCommands::UnparkMenuItemClick(QObject *sender) {
    auto *item = qobject_cast<QAction *>(sender);
    if (!m_Host.IsMainFormActive() || !item || !gp_ParkSlot)
        return;
    Engine()->UnPark(gp_ParkSlot->GetSlotID(item->data().toInt()));
}

void TCallCommands::SendMessageMenuItemClick() {
    if (!m_Host.IsMainFormActive())
        return;
    const TSelectedEntry entry = SelectedEntry(*m_SearchView);
    SendMessageInfo_t info;
    // Only a user entry fills in the recipient; for a hunt group or no selection the dialog opens
    // with the field empty.
    if (entry.Type == 5)
        info.User = Text8(entry.KeyName);
    info.MaxLength = NotesMaximumLength();
    if (RunSendMessage(info) == DialogOK)
        Engine()->DisplayMessage(FromText8(info.User), FromText8(info.Message));
}

// Needs at least one held call; the engine is not told which calls to join.
void TCallCommands::ConferenceCallMenuItemClick() {
    if (!m_Host.IsMainFormActive() || !m_Calls.GetHeldCallsFrame() ||
        m_Calls.GetHeldCallsFrame()->GetHeldCallCount() == 0)
        return;
    Engine()->Conference();
}

void TCallCommands::AnnotateCallMenuItemClick() {
    if (!m_Host.IsMainFormActive() || !CurrentCall())
        return;
    AnnotationInfo_t info;
    info.Notes = Text8(CurrentCall()->Tag());
    info.MaxLength = NotesMaximumLength();
    info.CaretAtEnd = false;
    // The call may have ended while the dialog was open. The new tag goes to the call first,
    // because the history is then updated from the call itself.
    if (RunAnnotation(info) == DialogOK && CurrentCall()) {
        CurrentCall()->SetTag(FromText8(info.Notes));
        m_History.UpdateCallTag(CurrentCall());
    }
}

// Dials from the pad whatever is selected or typed in the search box, unlike
// MakeCallMenuItemClick. A current call is put among the held calls before the new one is made.
void TCallCommands::DialPadMenuItemClick() {
    m_Host.Trace("DialPadMenuItemClick - File: %s, Line Number=%d", SourceModule, __LINE__);
    if (!m_Host.IsMainFormActive())
        return;
    DialPadInfo_t info;
    info.NotesMaxLength = NotesMaximumLength();
    if (RunDialPad(info, TranslateMessage(QStringLiteral("Dial Pad"))) != DialogOK)
        return;
    const QString number = FromText8(info.Number);
    const QString notes = FromText8(info.Notes);
    if (CurrentCall()) {
        if (m_Calls.GetHeldCallsFrame())
            m_Calls.GetHeldCallsFrame()->AddHeldCall(CurrentCall());
        CurrentCall()->SetXferedCall(true);
        Engine()->MakeCall(number, notes, FlagWhileHeld);
    } else {
        Engine()->MakeCall(number, notes);
    }
}

void TCallCommands::ToolsDoorRelease1Click() {
    // Door indexes start at 0, so menu item 1 is door 0 and item 2 is door 1.
    ReleaseDoor(0);
}

void TCallCommands::ToolsDoorRelease2Click() {
    ReleaseDoor(1);
}

void TCallCommands::ReleaseDoor(int door) {
    // The item is off for an unusable door; a short cut must not pulse an empty code either.
    const TDoorEntry *doors = GetDoorEntry();
    if (!m_Host.IsMainFormActive() || !doors->IsUsable(door))
        return;
    Engine()->PulseRelay(doors->GetEntryCode(door));
}

// True only when the system offers voicemail recording and the current call is connected and not a
// page. A true result also means that there is a current call, which lets both record handlers use
// CurrentCall() without a null check.
bool TCallCommands::RecordingPossible() const {
    const TCall *call = CurrentCall();
    return m_Session.SystemInfo().VoicemailRecord && m_Session.SystemInfo().MailvexSupport && call &&
           !call->PagingCall() && call->ConnectionState() == CSConnected;
}

void TCallCommands::RecordCallMenuItemClick() {
    if (!m_Host.IsMainFormActive() || !RecordingPossible())
        return;
    // The item has checked itself already.
    const bool checked = m_Ui.RecordCallMenuItem->isChecked();
    // Record() takes no on or off argument, so it is sent only when the check mark and the stored
    // state differ. With the item checked and recording off, the state becomes on and one request
    // goes out; if they already agree, only the signal is sent.
    if (checked != m_Calls.Recording()) {
        m_Calls.SetRecording(checked);
        CurrentCall()->Record();
    }
    emit RecordingChanged();
}

void TCallCommands::RecordCallButtonClick() {
    if (!RecordingPossible())
        return;
    m_Calls.SetRecording(!m_Calls.Recording());
    CurrentCall()->Record();
    // setChecked does not emit clicked, so this does not run the handler again.
    m_Ui.RecordCallButton->setChecked(m_Calls.Recording());
    emit RecordingChanged();
}

void TCallCommands::CallVoiceMailMenuItemClick() {
    if (!m_Host.IsMainFormActive())
        return;
    ShowVoicemailBoxes();
}

void TCallCommands::VMStatusPanelDblClick() {
    ShowVoicemailBoxes();
}

// Leaves the work to the directory view's own double click handling, so both ways show the same
// thing.
void TCallCommands::ItemDetailsMenuItemClick() {
    m_SearchView->SearchItemsListViewDblClick();
}

// Reached through the event filter for each printable key typed in the main window. An action
// setting of 1 opens a dialog that starts with the key, 2 types it into the search box, and other
// values do nothing here. Without settings both actions are 2. Letters and the space follow the
// alphabetic setting, digits, * and # the numeric one; other characters are ignored.
void TCallCommands::FormKeyPress(QChar key) {
    TSearchTyping &search = *m_SearchView;
    search.SetClearSearchOnChange(false);
    const int actionAlpha = gp_TemplateSettings ? gp_TemplateSettings->AlphabeticKeyAction : 2;
    const int actionNumeric = gp_TemplateSettings ? gp_TemplateSettings->NumericKeyAction : 2;
    // Read once, before a dialog or the typing below can move the focus.
    const bool searchFocused = search.SearchBoxFocused();
    // Into the search box: it takes the focus, drops what it held, and gets the character. A script
    // or call information in the box's place gives way to the directory, as a new search does, so
    // that what the operator types is seen and reaches the commands that read the box.
    const auto typeIntoSearch = [&] {
        // With the focus already in the box, the key event itself brings the character there;
        // typing it here as well would enter it twice.
        if (searchFocused)
            return;
        if (m_Calls.BsidePanelMode() != 0)
            m_Calls.SetBsidePanelMode(0);
        search.TypeIntoSearch(key);
    };
    // Clearing was switched off at the start. If the focus is back in the search box after a
    // dialog, it is switched on again, so that the next change replaces the old text.
    const auto afterDialog = [&] {
        if (search.SearchBoxFocused())
            search.SetClearSearchOnChange(true);
    };
    const unsigned char low = static_cast<unsigned char>(key.unicode() & 0xFF);
    if (std::isalpha(low) || key == QLatin1Char(' ')) {
        // Notes need a call to belong to, so without a current call action 1 falls through to the
        // search box like action 2.
        if (actionAlpha == 1 && CurrentCall()) {
            AnnotationInfo_t info;
            // The typed key is added to the existing tag: tag "ab" and key c open the dialog with
            // "abc", the caret behind it so that typing goes on.
            info.Notes = Text8(CurrentCall()->Tag() + key);
            info.MaxLength = NotesMaximumLength();
            info.CaretAtEnd = true;
            if (RunAnnotation(info) == DialogOK && CurrentCall())
                CurrentCall()->SetTag(FromText8(info.Notes));
            afterDialog();
        } else if (actionAlpha == 1 || actionAlpha == 2) {
            typeIntoSearch();
        }
    } else if ((key >= QLatin1Char('0') && key <= QLatin1Char('9')) || key == QLatin1Char('*') ||
               key == QLatin1Char('#')) {
        if (actionNumeric == 1) {
            DialPadInfo_t info;
            // The key that opened the pad is its first digit, so typing 5 opens it with "5" and
            // the caret after it.
            info.Number = Text8(QString(key));
            info.NotesMaxLength = NotesMaximumLength();
            info.CaretAtEnd = true;
            if (RunDialPad(info, TranslateMessage(QStringLiteral("Dial Pad"))) == DialogOK)
                Engine()->MakeCall(FromText8(info.Number), FromText8(info.Notes));
            afterDialog();
        } else if (actionNumeric == 2) {
            typeIntoSearch();
        }
    }
}
