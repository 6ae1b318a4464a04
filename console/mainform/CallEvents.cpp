// The engine's call events in the main window, the one current call and hold-and-answer-next.
#include "console/mainform/PultraForm.h"

#include "console/Localeutil.h"
#include "console/calls/CallInfo.h"
#include "console/calls/CallWaitListFrame.h"
#include "console/calls/Calllist.h"
#include "console/calls/OnHoldFrame.h"
#include "console/calls/Parkslot.h"
#include "console/calls/QueuedCall.h"
#include "console/calls/Queuemode.h"
#include "console/people/UserList.h"
#include "engine/CallCauses.h"
#include "engine/Korvo.h"
#include "engine/TelephonyEngine.h"

#include <QAction>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>

#include <exception>

namespace {

// Returns a temporary. Its c_str() is valid only until the end of the full expression, so use it
// directly inside the Trace call and do not store the pointer.
std::string Utf8(const QString &text) {
    return text.toStdString();
}

// Gives the trace something to print for a null call. GetCurrentCallId passes the same text on, so
// having no current call reads as "(null)", not as an empty string.
QString IdOf(const TCall *call) {
    return call ? call->Id() : QStringLiteral("(null)");
}

} // namespace

// ---- Binding and the common frame ----

void TPultraForm::BindCallEvents() {
    TTelephonyEngine *e = TelephonyEngine;
    e->OnCallSetup = [this](QObject *, TCall *c) { TelephonyEngineCallSetup(c); };
    e->OnCallSetupAck = [this](QObject *, TCall *c) { TelephonyEngineCallSetupAck(c); };
    e->OnCallAlerting = [this](QObject *, TCall *c) { TelephonyEngineCallAlerting(c); };
    e->OnCallStatus = [this](QObject *, TCall *c) { TelephonyEngineCallStatus(c); };
    e->OnPartialConnect = [this](QObject *, TCall *c) { TelephonyEnginePartialConnect(c); };
    e->OnCallInfoChanged = [this](QObject *, TCall *c) { TelephonyEngineCallInfoChanged(c); };
    e->OnCallConnected = [this](QObject *, TCall *c) { TelephonyEngineCallConnected(c); };
    e->OnCallReleaseComp = [this](QObject *, TCall *c) { TelephonyEngineCallReleaseComp(c); };
    e->OnCallHeld = [this](QObject *, TCall *c) { TelephonyEngineCallHeld(c); };
    e->OnCallInformation = [this](QObject *, TCall *c) { TelephonyEngineCallInformation(c); };
    e->OnCallRelease = [this](QObject *, TCall *c) { TelephonyEngineCallRelease(c); };
    e->OnCallRecall = [this](QObject *, TCall *c) { TelephonyEngineCallRecall(c); };
    e->OnCallParked = [this](QObject *, TCall *c) { TelephonyEngineCallParked(c); };
    e->OnExtnStatusUpdate = [this](QObject *) { TelephonyEngineExtnStatusUpdate(); };
    e->OnMonitorUserChanged = [this](QObject *, const QString &user, int reason) {
        TelephonyEngineMonitorUserChanged(user, reason);
    };
    e->OnMonitorQueueChangedEx2 = [this](QObject *, const QString &name, const QString &extn, const QString &id,
                                         bool added, bool recall) {
        TelephonyEngineMonitorQueueChangedEx2(name, extn, id, added, recall);
    };
    e->OnConferenceCallInitiated = [this](QObject *, const QString &extn, TCall *c) {
        TelephonyEngineConferenceCallInitiated(extn, c);
    };
    e->OnConferenceCallAdd = [this](QObject *, const QString &extn, TCall *c) {
        TelephonyEngineConferenceCallAdd(extn, c);
    };
    e->OnConferenceCallDrop = [this](QObject *, const QString &extn, TCall *c) {
        TelephonyEngineConferenceCallDrop(extn, c);
    };
    e->OnParkSlotParked = [this](QObject *, const QString &slot, const QString &caller, const QString &tag) {
        TelephonyEngineParkSlotParked(slot, caller, tag);
    };
    e->OnParkSlotUnParked = [this](QObject *, const QString &slot) { TelephonyEngineParkSlotUnParked(slot); };
    // Null selects the platform player.
    SetCallSoundPlayer(nullptr);
    connect(ViewHistory, &QAction::triggered, this, [this] { ViewHistoryClick(); });
    connect(AutoAnswerTimer, &QTimer::timeout, this, [this] { AutoAnswerTimerTimer(); });
    connect(Timer1Second, &QTimer::timeout, this, [this] { Timer1SecondTimer(); });
}

namespace {

// The handler's trace on entry; true when the handler goes on (not terminating).
bool Enter(TPultraForm &form, const char *handler, const TCall *call) {
    form.Trace("%s(): CallId=%s, CurrentCallId=%s", handler, Utf8(IdOf(call)).c_str(),
               Utf8(form.GetCurrentCallId()).c_str());
    // A null call stops the handler too. The trace above is written in either case, so ignored
    // events still show up in it.
    return !form.m_Terminating && call;
}

// Runs a handler's steps; an exception is written to the engine's trace with the handler's name.
template <class Steps> void EngineGuarded(TPultraForm &form, const char *handler, Steps steps) {
    // The steps run at once, so the handlers' lambdas may capture by reference. Work done before
    // an exception is not undone; only the remaining steps are lost.
    try {
        steps();
    } catch (const std::exception &e) {
        if (TTelephonyEngine *engine = form.TelephonyEngine)
            engine->Trace("TPultraForm::%s: Exception: %s", handler, e.what());
    } catch (...) {
        if (TTelephonyEngine *engine = form.TelephonyEngine)
            engine->Trace("TPultraForm::%s: Exception", handler);
    }
}

} // namespace

// ---- The current call ----

void TPultraForm::AssignCallRef(TCall *&slot, TCall *call) {
    ReplaceHeldCall(slot, call);
}

void TPultraForm::SetCurrentCall(TCall *call) {
    // The slot is changed through AssignCallRef, never by plain assignment, so that the reference
    // to the call is replaced along with the pointer.
    AssignCallRef(m_CurrentCall, call);
    // Forgets the displayed state with the call. Otherwise a held call shown last would make the
    // next connected call look like a resumed one and keep the old duration.
    if (!m_CurrentCall)
        m_ShownCallState = CSNone;
}

QString TPultraForm::GetCurrentCallId() const {
    return IdOf(m_CurrentCall);
}

void TPultraForm::ResetCallDuration() {
    if (AsideCallInfoFrame)
        AsideCallInfoFrame->ResetDuration();
}

// Drops the current call and promotes a waiting incoming one, if the call list has any. Callers
// must therefore not assume that m_CurrentCall is null afterwards.
void TPultraForm::ClearCurrentCall() {
    try {
        if (m_CurrentCall) {
            // The work that needs the call's id comes before the slot is emptied. A script panel
            // opened for a different call stays open.
            if (gp_CallList)
                if (TCallListItem *item = gp_CallList->FindCallItemById(m_CurrentCall->Id()))
                    item->ClearRecallInfo();
            if (m_ScriptCallId == m_CurrentCall->Id())
                CloseScriptPanelButtonClick();
            SetCurrentCall(nullptr);
        }
        if (AsideCallInfoFrame)
            AsideCallInfoFrame->Clear();
        m_Recording = false;
        // Only the slot is filled here; the promoted call appears in the frame with the next
        // UpdateCallDisplay.
        SetCurrentCall(gp_CallList ? gp_CallList->FindIncomingCall() : nullptr);
    } catch (...) {
        Trace("TPultraForm::ClearCurrentCall: Exception");
    }
}

// From now until the timer fires, the next call that is set up or alerting and becomes current is
// answered automatically. Arming again restarts the full interval.
void TPultraForm::ArmHoldAutoAnswer() {
    m_HoldAutoAnswerArmed = true;
    AutoAnswerTimer->start();
}

void TPultraForm::DisarmHoldAutoAnswer() {
    AutoAnswerTimer->stop();
    m_HoldAutoAnswerArmed = false;
}

// The waiting time ran out with no call to answer, so later calls ring normally.
void TPultraForm::AutoAnswerTimerTimer() {
    DisarmHoldAutoAnswer();
}

void TPultraForm::ClearCallState() {
    // Disarmed first, so that a call arriving after the reset is not answered by a request made
    // before it.
    DisarmHoldAutoAnswer();
    ClearCurrentCall();
    // Whatever ClearCurrentCall promoted goes with the list.
    SetCurrentCall(nullptr);
    if (m_CallWaitList)
        m_CallWaitList->Clear();
    if (m_HeldCallsFrame)
        m_HeldCallsFrame->Clear();
    if (gp_CallList)
        gp_CallList->ClearItems();
    UpdateCallDisplay();
}

// Goes by state, not direction: an incoming call that has been answered no longer counts.
bool TPultraForm::CurrentCallIncoming() const {
    return m_CurrentCall && m_CurrentCall->ConnectionState() == CSIncoming;
}

// ---- Call events ----

namespace {

// Compares ids, so two objects standing for the same call match. Null on either side gives false,
// even when both are null.
bool SameAsCurrent(const TCall *current, const TCall *call) {
    return current && call && current->Id() == call->Id();
}

} // namespace

void TPultraForm::TelephonyEngineCallSetup(TCall *call) {
    if (!Enter(*this, "TelephonyEngineCallSetup", call))
        return;
    EngineGuarded(*this, "TelephonyEngineCallSetup", [&] {
        // A call that arrives while another is current does not displace it; it only joins the
        // call list.
        if (!m_CurrentCall)
            SetCurrentCall(call);
        // The item has to exist before the display is updated, because ShowIncomingCallScript
        // looks it up and shows nothing without it.
        gp_CallList->AddCallItem(call);
        // Only the call that became current is answered. If A is current and B arrives, B keeps
        // ringing and the request stays armed. Disarming after the answer limits it to one call.
        if (m_HoldAutoAnswerArmed && m_CurrentCall == call) {
            call->Answer();
            DisarmHoldAutoAnswer();
        }
        UpdateCallDisplay();
    });
}

void TPultraForm::TelephonyEngineCallSetupAck(TCall *call) {
    if (!Enter(*this, "TelephonyEngineCallSetupAck", call))
        return;
    EngineGuarded(*this, "TelephonyEngineCallSetupAck", [&] {
        // Unlike in CallSetup, this call takes the current slot even when another call holds it.
        // The duration is reset only when the slot was empty.
        if (!m_CurrentCall) {
            SetCurrentCall(call);
            ResetCallDuration();
        } else if (m_CurrentCall != call) {
            SetCurrentCall(call);
        }
        gp_CallList->AddCallItem(call);
        UpdateCallDisplay();
    });
}

void TPultraForm::TelephonyEngineCallAlerting(TCall *call) {
    if (!Enter(*this, "TelephonyEngineCallAlerting", call))
        return;
    try {
        // A call that rings again is no longer on hold, so it leaves the held list whether or not
        // it becomes current.
        m_HeldCallsFrame->RemoveHeldCall(call->Id());
        if (!m_CurrentCall) {
            SetCurrentCall(call);
            ResetCallDuration();
        }
        gp_CallList->AddCallItem(call);
        // The same check as in CallSetup, for a call first seen when alerting. If setup has
        // already answered it, the request is disarmed and nothing happens here.
        if (m_HoldAutoAnswerArmed && m_CurrentCall == call) {
            call->Answer();
            DisarmHoldAutoAnswer();
        }
        UpdateCallDisplay();
    } catch (const std::exception &e) {
        Trace("TPultraForm::TelephonyEngineCallAlerting(): Exception: %s", e.what());
    }
}

void TPultraForm::TelephonyEngineCallStatus(TCall *call) {
    if (!Enter(*this, "TelephonyEngineCallStatus", call))
        return;
    try {
        const ConnState state = call->ConnectionState();
        // A held call moves from the wait list to the held calls. If it was current,
        // ClearCurrentCall may promote a waiting incoming call in its place.
        if (state == CSOnHold) {
            m_HeldCallsFrame->AddHeldCall(call);
            m_CallWaitList->RemoveCallById(call->Id());
            if (SameAsCurrent(m_CurrentCall, call))
                ClearCurrentCall();
        } else {
            // Any state other than on hold may fill an empty slot.
            if (!m_CurrentCall) {
                SetCurrentCall(call);
                ResetCallDuration();
            }
            if (state == CSConnected)
                m_HeldCallsFrame->RemoveHeldCall(call->Id());
        }
        // A connected call always takes the slot, even from another call. A held one never gets
        // here, so the slot cleared above is not given back to it.
        if (state == CSConnected && m_CurrentCall != call)
            SetCurrentCall(call);
        // Held calls stay in the call list as well; only the wait list gives them up.
        gp_CallList->AddCallItem(call);
        UpdateCallDisplay();
    } catch (const std::exception &e) {
        Trace("TPultraForm::TelephonyEngineCallStatus: Exception: %s", e.what());
    } catch (...) {
        Trace("TPultraForm::TelephonyEngineCallStatus: Exception");
    }
}

void TPultraForm::TelephonyEnginePartialConnect(TCall *call) {
    if (!Enter(*this, "TelephonyEnginePartialConnect", call))
        return;
    EngineGuarded(*this, "TelephonyEnginePartialConnect", [&] {
        // A partly connected call is treated like a held one: it goes to the held calls, and if it
        // was current the slot passes to the next incoming call.
        m_HeldCallsFrame->AddHeldCall(call);
        if (SameAsCurrent(m_CurrentCall, call)) {
            ClearCurrentCall();
            m_CallWaitList->RemoveCallById(call->Id());
        }
    });
}

void TPultraForm::TelephonyEngineCallInfoChanged(TCall *call) {
    if (!Enter(*this, "TelephonyEngineCallInfoChanged", call))
        return;
    EngineGuarded(*this, "TelephonyEngineCallInfoChanged", [&] {
        const QString unknown = QStringLiteral("(Unknown)");
        // Only the exact placeholder of an incoming call is translated; a real number is left
        // alone.
        if (call->Direction() == INCOMING_CALL && call->CallingNumber() == unknown)
            call->SetCallingNumber(TranslateMessage(unknown));
        const ConnState state = call->ConnectionState();
        if (state == CSOnHold) {
            m_HeldCallsFrame->AddHeldCall(call);
            if (SameAsCurrent(m_CurrentCall, call)) {
                ClearCurrentCall();
                m_CallWaitList->RemoveCallById(call->Id());
            }
            gp_CallList->AddCallItem(call);
        } else if (state == CSConnected && call->Cause() == CallCauses::Conference) {
            m_HeldCallsFrame->RemoveHeldCall(call->Id());
        } else if ((!m_CurrentCall || state == CSConnected) && state != CSParked) {
            // No duration reset here.
            SetCurrentCall(call);
            if (state == CSConnected)
                m_HeldCallsFrame->RemoveHeldCall(call->Id());
            gp_CallList->AddCallItem(call);
            ApplyHistoryChange(CallHistoryChange(THistoryEvent::InfoChanged, THistoryCall::Of(*call)), call);
        }
        // Lets a call displace the current one when direction and state both differ but the
        // message type is the same, for example an incoming ringing call against an outgoing
        // connected one. If the branch above has just made this call current, the directions are
        // equal and nothing happens.
        if (m_CurrentCall && m_CurrentCall->Direction() != call->Direction() &&
            m_CurrentCall->ConnectionState() != call->ConnectionState() &&
            m_CurrentCall->MsgType() == call->MsgType() && call->ConnectionState() != CSParked)
            SetCurrentCall(call);
        UpdateCallDisplay();
        // UpdateCallDisplay refreshes only the current call's entry in the wait list, and the
        // changed call may be a different one.
        m_CallWaitList->UDisplay(call);
    });
}

void TPultraForm::TelephonyEngineCallConnected(TCall *call) {
    if (!Enter(*this, "TelephonyEngineCallConnected", call))
        return;
    EngineGuarded(*this, "TelephonyEngineCallConnected", [&] {
        call->SetWasConnected(true);
        m_HeldCallsFrame->RemoveHeldCall(call->Id());
        m_CallWaitList->UDisplay(call);
        // Has to be worked out before SetCurrentCall fills the slot and UpdateCallDisplay
        // overwrites the shown state. If the display last showed a call on hold, the duration runs
        // on; if it showed CSIncoming, it is reset.
        const bool keep = m_CurrentCall && m_ShownCallState == CSOnHold;
        SetCurrentCall(call);
        if (!keep)
            ResetCallDuration();
        gp_CallList->AddCallItem(call);
        // The focus follows the panel on view: the search box in mode 0, the script's close button
        // in mode 1. In mode 2 it stays where it is.
        if (m_BsidePanelMode == 0)
            SearchEditBox->setFocus();
        else if (m_BsidePanelMode == 1)
            CloseScriptPanelButton->setFocus();
        UpdateCallDisplay();
        ApplyHistoryChange(CallHistoryChange(THistoryEvent::Connected, THistoryCall::Of(*call)), call);
    });
}

void TPultraForm::TelephonyEngineCallReleaseComp(TCall *call) {
    if (!Enter(*this, "TelephonyEngineCallReleaseComp", call))
        return;
    EngineGuarded(*this, "TelephonyEngineCallReleaseComp", [&] {
        CloseCodePromptOf(call);
        // The current call leaves both lists whatever its state or cause, and the slot goes to a
        // waiting incoming call if there is one.
        if (SameAsCurrent(m_CurrentCall, call)) {
            ClearCurrentCall();
            m_CallWaitList->RemoveCallById(call->Id());
            gp_CallList->RemoveCallItem(call);
        }
        m_HeldCallsFrame->RemoveHeldCall(call->Id());
        // Decides for calls that are not current: they go only when disconnected or when a cause
        // is given. One with cause None in another state stays listed.
        if (call->ConnectionState() == CSDisconnected || call->Cause() != CallCauses::None) {
            m_CallWaitList->RemoveCallById(call->Id());
            gp_CallList->RemoveCallItem(call);
        }
        if (m_BsidePanelMode == 0)
            SearchEditBox->setFocus();
        else if (m_BsidePanelMode == 1)
            CloseScriptPanelButton->setFocus();
        UpdateCallDisplay();
        ApplyHistoryChange(CallHistoryChange(THistoryEvent::ReleaseComplete, THistoryCall::Of(*call)), call);
    });
}

// Moves the call from the wait list to the held calls. If it was current, ClearCurrentCall also
// empties the information frame and looks for a waiting incoming call.
void TPultraForm::TelephonyEngineCallHeld(TCall *call) {
    if (!Enter(*this, "TelephonyEngineCallHeld", call))
        return;
    EngineGuarded(*this, "TelephonyEngineCallHeld", [&] {
        m_HeldCallsFrame->AddHeldCall(call);
        m_CallWaitList->RemoveCallById(call->Id());
        if (SameAsCurrent(m_CurrentCall, call))
            ClearCurrentCall();
    });
}

void TPultraForm::TelephonyEngineCallInformation(TCall *call) {
    if (!Enter(*this, "TelephonyEngineCallInformation", call))
        return;
    // New information does not change which call is current; the item is added or brought up to
    // date and the display redrawn.
    gp_CallList->AddCallItem(call);
    UpdateCallDisplay();
}

void TPultraForm::TelephonyEngineCallRelease(TCall *call) {
    if (!Enter(*this, "TelephonyEngineCallRelease", call))
        return;
    // The call-list item may hold the last reference but the engine's.
    TCall::THold hold(call);
    // The current slot is not touched here; TelephonyEngineCallReleaseComp empties it. The lines
    // below still read the call, so the hold must last to the end of the method.
    gp_CallList->RemoveCallItem(call);
    m_HeldCallsFrame->RemoveHeldCall(call->Id());
    m_CallWaitList->RemoveCallById(call->Id());
    UpdateCallDisplay();
    ApplyHistoryChange(CallHistoryChange(THistoryEvent::Release, THistoryCall::Of(*call)), call);
}

void TPultraForm::TelephonyEngineCallRecall(TCall *call) {
    if (!Enter(*this, "TelephonyEngineCallRecall", call))
        return;
    m_HeldCallsFrame->RemoveHeldCall(call->Id());
    // A recalled call does not displace a current one; the duration starts again only when it
    // fills an empty slot.
    if (!m_CurrentCall) {
        SetCurrentCall(call);
        ResetCallDuration();
    }
    const int index = gp_CallList->AddCallItem(call);
    const CallCause cause = call->Cause();
    // Recall details are saved only for a reattempt cause, and only if the list returned a valid
    // index. ClearCurrentCall clears them when the call leaves the current slot.
    if (CallCauses::IsReattemptCause(cause) && index != -1)
        if (TCallListItem *item = gp_CallList->GetItem(index))
            item->SaveRecallInfo();
    UpdateCallDisplay();
}

void TPultraForm::TelephonyEngineCallParked(TCall *call) {
    if (!Enter(*this, "TelephonyEngineCallParked", call))
        return;
    // Only a parked call that is current is taken off the slot and the wait list; for others just
    // the display is refreshed.
    if (SameAsCurrent(m_CurrentCall, call)) {
        ClearCurrentCall();
        m_CallWaitList->RemoveCallById(call->Id());
    }
    UpdateCallDisplay();
}

void TPultraForm::TelephonyEngineConferenceCallInitiated(const QString &extn, TCall *call) {
    Trace("TelephonyEngineConferenceCallInitiated(): Extn=%s, CallId=%s", Utf8(extn).c_str(),
          Utf8(IdOf(call)).c_str());
    if (m_Terminating || !call)
        return;
    // The conference call becomes current without a duration reset. Its ordinary entries are
    // removed before the conference entry is added, so it is not listed twice.
    SetCurrentCall(call);
    m_HeldCallsFrame->RemoveHeldCall(call->Id());
    m_CallWaitList->RemoveCallById(call->Id());
    m_CallWaitList->AddConferenceCall(call);
    UpdateCallDisplay();
}

void TPultraForm::TelephonyEngineConferenceCallAdd(const QString &extn, TCall *call) {
    Trace("TelephonyEngineConferenceCallAdd(): Extn=%s, CallId=%s", Utf8(extn).c_str(), Utf8(IdOf(call)).c_str());
}

void TPultraForm::TelephonyEngineConferenceCallDrop(const QString &extn, TCall *call) {
    Trace("TelephonyEngineConferenceCallDrop(): Extn=%s, CallId=%s", Utf8(extn).c_str(), Utf8(IdOf(call)).c_str());
}

void TPultraForm::TelephonyEngineExtnStatusUpdate() {
    Trace("TelephonyEngineExtnStatusUpdate()");
}

void TPultraForm::TelephonyEngineMonitorUserChanged(const QString &user, int reason) {
    // Other reasons are ignored. The user's entry is needed because the directory is searched by
    // extension, while the event brings only the name.
    if (reason != 6 || !gp_UserList)
        return;
    const TUserListEntry *entry = gp_UserList->FindByName(user);
    if (!entry)
        return;
    // The user stays in the list: the busy-lamp broadcast addresses users by their position in it,
    // and the next user list settles it.
    RemoveUserFromPhoneSystemDirectory(entry->Extension());
    RefreshDirectoryView();
}

void TPultraForm::TelephonyEngineMonitorQueueChangedEx2(const QString &queueName, const QString &queueExtn,
                                                        const QString &callId, bool added, bool recall) {
    Trace("TelephonyEngineMonitorQueueChangedEx2(): QName=%s, QExtn=%s, CallId=%s, IsAdded=%s, IsRecall=%s",
          Utf8(queueName).c_str(), Utf8(queueExtn).c_str(), Utf8(callId).c_str(), added ? "true" : "false",
          recall ? "true" : "false");
    if (m_Terminating || !gp_QueueMode)
        return;
    TQueueMode *queues = gp_QueueMode;
    // A recall goes to the recall queue when there is one, whatever name the event carries: with
    // RecallQueueIndex 3, q is 3. With -1, or for an ordinary call, the queue is found by name.
    const int q = recall && queues->RecallQueueIndex() != -1 ? queues->RecallQueueIndex()
                                                             : queues->FindQueue(queueName);
    // An unknown queue gives a negative index and the event is dropped after its trace.
    if (q < 0 || q >= queues->Count())
        return;
    TCallQueue *queue = queues->GetCallQueue(q);
    if (!queue || !queue->List())
        return;
    if (added) {
        queue->List()->AddCall(callId, recall);
    } else if (queue->List()->RemoveCall(callId, recall) == -1) {
        // The list did not know the call: ask for the queue's whole list again.
        if (TKorvo *korvo = gp_Korvo)
            korvo->TFTPUserDefine("HuntCallList:" + Utf8(queueName), "nasystemw/hunt_call_list", Utf8(queueName));
    }
    // Checked after the list has changed, so this call counts. The result is kept until the status
    // and controls are redrawn, and only then do the sound and the notification follow.
    const bool alarm = queues->CheckAlarm(q);
    UpdateQueueStatus(q);
    UpdateCallControls();
    if (alarm) {
        PlayQueueMediaFile(q);
        NotifyQueueAlarm();
    }
}

void TPultraForm::TelephonyEngineParkSlotParked(const QString &slotId, const QString &caller, const QString &tag) {
    Trace("TelephonyEngineParkSlotParked(): ParkSlot=%s, CLI=\"%s\", Tag=\"%s\"", Utf8(slotId).c_str(),
          Utf8(caller).c_str(), Utf8(tag).c_str());
    if (m_Terminating || !gp_ParkSlot)
        return;
    const int index = gp_ParkSlot->FindSlot(slotId);
    if (index < 0)
        return;
    // The slot's data is stored first, because UpdateParkSlotButton receives only the index and
    // not the caller or tag.
    gp_ParkSlot->SetParked(index, tag, caller);
    UpdateParkSlotButton(index);
    UpdateCallControls();
}

void TPultraForm::TelephonyEngineParkSlotUnParked(const QString &slotId) {
    Trace("TelephonyEngineParkSlotUnParked(): ParkSlot=%s", Utf8(slotId).c_str());
    if (m_Terminating || !gp_ParkSlot)
        return;
    const int index = gp_ParkSlot->FindSlot(slotId);
    if (index < 0)
        return;
    // Unparking goes by the slot's id; the index found above serves to reject unknown slots and to
    // pick the button.
    gp_ParkSlot->SetUnParked(slotId);
    UpdateParkSlotButton(index);
    UpdateCallControls();
}
