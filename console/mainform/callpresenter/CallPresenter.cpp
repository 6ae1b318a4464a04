// The engine's call events, the one current call and hold-and-answer-next.
#include "console/mainform/callpresenter/CallPresenter.h"

#include "console/SharedLists.h"
#include "console/mainform/PultraFormControls.h"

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
#include <utility>

namespace {

// The result is a temporary: its c_str() lasts only to the end of the full expression, which is
// enough for an argument to a trace call but not for a stored pointer.
std::string Utf8(const QString &text) {
    return text.toStdString();
}

// Lets traces name a missing call. GetCurrentCallId returns the same text, so its result is not
// empty when there is no current call.
QString IdOf(const TCall *call) {
    return call ? call->Id() : QStringLiteral("(null)");
}

} // namespace

// ---- Binding and the common frame ----

TCallPresenter::TCallPresenter(TCallPresenterHost &host, const TCallPresenterControls &ui,
                               const TCallSessionReads &session, const TCallDirectoryReads &directory,
                               TCallSelectionReads selection)
    : m_Host(host), m_Ui(ui), m_Session(session), m_Sources(directory), m_Selection(std::move(selection)) {
    // The timer has no parent, so the destructor deletes it. It is also the context of its own
    // connection, which therefore ends with it. It repeats every 1000 ms while running, but
    // AutoAnswerTimerTimer stops it on the first tick, so each arming lasts about one second.
    m_AutoAnswerTimer = new QTimer();
    m_AutoAnswerTimer->setObjectName(QStringLiteral("AutoAnswerTimer"));
    m_AutoAnswerTimer->setInterval(1000);
    QObject::connect(m_AutoAnswerTimer, &QTimer::timeout, m_AutoAnswerTimer,
                     [this] { AutoAnswerTimerTimer(); });
}

// The window's end has freed the frames through FreeCallFrames; the host is not called from here.
TCallPresenter::~TCallPresenter() {
    // These pointers are null once FreeCallFrames has run, and deleting null does nothing.
    delete m_CallWaitList;
    delete m_HeldCallsFrame;
    delete m_AsideCallInfoFrame;
    delete m_BsideCallInfoFrame;
    SetCurrentCall(nullptr);
    m_CallSound.reset();
    delete m_AutoAnswerTimer;
}

// The engine must exist, since it is used without a null test. Assigning a handler replaces the
// one before, but the two connections at the end would add up: a second call would make each
// history click and each second's tick run twice. The handlers capture this, so the presenter must
// outlive the engine's events.
void TCallPresenter::BindCallEvents() {
    TTelephonyEngine *e = Engine();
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
    e->OnTransferRefused = [this](QObject *, TCall *c, const QString &number) {
        TelephonyEngineTransferRefused(c, number);
    };
    e->OnExtnStatusUpdate = [this](QObject *) { TelephonyEngineExtnStatusUpdate(); };
    e->OnMonitorUserChanged = [this](QObject *, const QString &user, int reason) {
        TelephonyEngineMonitorUserChanged(user, reason);
    };
    e->OnMonitorQueueChangedEx2 = [this](QObject *, const QString &name, const QString &extn,
                                         const QString &id, bool added, bool recall) {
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
    SetCallSoundPlayer(nullptr);
    QAction *viewHistory = m_Ui.ViewHistory;
    QObject::connect(viewHistory, &QAction::triggered, viewHistory, [this] { ViewHistoryClick(); });
    QObject::connect(&m_Timer1Second, &QTimer::timeout, &m_Timer1Second, [this] { Timer1SecondTimer(); });
}

// The trace is written before the test, so events that are turned away still show in it. Returns
// false for a null call or while the window is terminating, and the handlers then return without
// touching frames or lists.
bool TCallPresenter::Enter(const char *handler, const TCall *call) {
    m_Host.Trace("%s(): CallId=%s, CurrentCallId=%s", handler, Utf8(IdOf(call)).c_str(),
                 Utf8(GetCurrentCallId()).c_str());
    return !m_Host.Terminating() && call;
}

// Keeps an exception from going back into the engine code that raised the event. The steps done
// before the throw stay done and the rest are skipped, so the order of steps inside a handler
// decides what state is left.
void TCallPresenter::EngineGuarded(const char *handler, const std::function<void()> &steps) {
    try {
        steps();
    } catch (const std::exception &e) {
        if (TTelephonyEngine *engine = Engine())
            engine->Trace("TPultraForm::%s: Exception: %s", handler, e.what());
    } catch (...) {
        if (TTelephonyEngine *engine = Engine())
            engine->Trace("TPultraForm::%s: Exception", handler);
    }
}

// ---- The current call ----

void TCallPresenter::AssignCallRef(TCall *&slot, TCall *call) {
    ReplaceHeldCall(slot, call);
}

// The shown state is reset only when the slot becomes empty. When one call replaces another it
// stays until the display changes it, and TelephonyEngineCallConnected relies on that to see that
// the earlier display was on hold.
void TCallPresenter::SetCurrentCall(TCall *call) {
    AssignCallRef(m_CurrentCall, call);
    if (!m_CurrentCall)
        m_ShownCallState = CSNone;
}

QString TCallPresenter::GetCurrentCallId() const {
    return IdOf(m_CurrentCall);
}

void TCallPresenter::ResetCallDuration() {
    if (m_AsideCallInfoFrame)
        m_AsideCallInfoFrame->ResetDuration();
}

// Ends the current call's display and then promotes an incoming call from the list, so
// m_CurrentCall may be set again on return. A caller that needs no current call at all must follow
// with SetCurrentCall(nullptr), as ClearCallState does.
void TCallPresenter::ClearCurrentCall() {
    try {
        if (m_CurrentCall) {
            // The recall data and the script panel are found by the call's id, so both are dealt
            // with before the slot lets go of the call.
            if (gp_CallList)
                if (TCallListItem *item = gp_CallList->FindCallItemById(m_CurrentCall->Id()))
                    item->ClearRecallInfo();
            if (m_ScriptCallId == m_CurrentCall->Id())
                CloseScriptPanelButtonClick();
            SetCurrentCall(nullptr);
        }
        if (m_AsideCallInfoFrame)
            m_AsideCallInfoFrame->Clear();
        m_Recording = false;
        // Comes after the frame is cleared and recording is off, so the promoted call starts with
        // neither the old rows nor the old recording flag.
        SetCurrentCall(gp_CallList ? gp_CallList->FindIncomingCall() : nullptr);
    } catch (...) {
        m_Host.Trace("TPultraForm::ClearCurrentCall: Exception");
    }
}

// Opens a window of about one second in which a call that is current at its setup or alerting
// event is answered at once. Arming again restarts the timer, so the second counts from the last
// request.
void TCallPresenter::ArmHoldAutoAnswer() {
    m_HoldAutoAnswerArmed = true;
    m_AutoAnswerTimer->start();
}

void TCallPresenter::DisarmHoldAutoAnswer() {
    m_AutoAnswerTimer->stop();
    m_HoldAutoAnswerArmed = false;
}

// No call came in time: the arming lapses and later calls ring as usual.
void TCallPresenter::AutoAnswerTimerTimer() {
    DisarmHoldAutoAnswer();
}

void TCallPresenter::ClearCallState() {
    // Disarmed first, so that no call arriving after the session's calls are cleared is answered
    // by an old request.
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

bool TCallPresenter::CurrentCallIncoming() const {
    return m_CurrentCall && m_CurrentCall->ConnectionState() == CSIncoming;
}

// ---- Call events ----

namespace {

// Compares ids, so two objects for the same call match. The tests written as m_CurrentCall == call
// compare the objects themselves. False when either is null.
bool SameAsCurrent(const TCall *current, const TCall *call) {
    return current && call && current->Id() == call->Id();
}

} // namespace

// The call becomes current only if there is none; otherwise it just joins the call list and the
// current call is left alone.
void TCallPresenter::TelephonyEngineCallSetup(TCall *call) {
    if (!Enter("TelephonyEngineCallSetup", call))
        return;
    EngineGuarded("TelephonyEngineCallSetup", [&] {
        if (!m_CurrentCall)
            SetCurrentCall(call);
        gp_CallList->AddCallItem(call);
        // Example: armed with no current call, the new call has just become current, so it is
        // answered and the arming ends. If another call is current, this one is not answered and
        // the arming stays until the timer ticks.
        if (m_HoldAutoAnswerArmed && m_CurrentCall == call) {
            call->Answer();
            DisarmHoldAutoAnswer();
        }
        UpdateCallDisplay();
    });
}

// Unlike the setup event, this one makes its call current even when another call holds the place.
// The duration is reset only when the place was empty.
void TCallPresenter::TelephonyEngineCallSetupAck(TCall *call) {
    if (!Enter("TelephonyEngineCallSetupAck", call))
        return;
    EngineGuarded("TelephonyEngineCallSetupAck", [&] {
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

void TCallPresenter::TelephonyEngineCallAlerting(TCall *call) {
    if (!Enter("TelephonyEngineCallAlerting", call))
        return;
    try {
        // An alerting call is no longer on hold, so its held row goes before it can become current
        // or be answered.
        m_HeldCallsFrame->RemoveHeldCall(call->Id());
        if (!m_CurrentCall) {
            SetCurrentCall(call);
            ResetCallDuration();
        }
        gp_CallList->AddCallItem(call);
        if (m_HoldAutoAnswerArmed && m_CurrentCall == call) {
            call->Answer();
            DisarmHoldAutoAnswer();
        }
        UpdateCallDisplay();
    } catch (const std::exception &e) {
        m_Host.Trace("TPultraForm::TelephonyEngineCallAlerting(): Exception: %s", e.what());
    }
}

// Sorts the call by its state: on hold it moves to the held frame and gives up the current place;
// in other states it fills an empty current place, and once connected it leaves the held frame.
void TCallPresenter::TelephonyEngineCallStatus(TCall *call) {
    if (!Enter("TelephonyEngineCallStatus", call))
        return;
    try {
        const ConnState state = call->ConnectionState();
        if (state == CSOnHold) {
            // Added to the held frame before ClearCurrentCall, so the call has its held row before
            // the current slot releases its reference.
            m_HeldCallsFrame->AddHeldCall(call);
            m_CallWaitList->RemoveCallById(call->Id());
            if (SameAsCurrent(m_CurrentCall, call))
                ClearCurrentCall();
        } else {
            if (!m_CurrentCall) {
                SetCurrentCall(call);
                ResetCallDuration();
            }
            if (state == CSConnected)
                m_HeldCallsFrame->RemoveHeldCall(call->Id());
        }
        // An empty place may have been filled above, so this matters when another call was
        // current: the connected call takes over, without a duration reset.
        if (state == CSConnected && m_CurrentCall != call)
            SetCurrentCall(call);
        gp_CallList->AddCallItem(call);
        UpdateCallDisplay();
    } catch (const std::exception &e) {
        m_Host.Trace("TPultraForm::TelephonyEngineCallStatus: Exception: %s", e.what());
    } catch (...) {
        m_Host.Trace("TPultraForm::TelephonyEngineCallStatus: Exception");
    }
}

// The call goes to the held frame whether or not it was current; only a current one also gives up
// its place and its wait-list row.
void TCallPresenter::TelephonyEnginePartialConnect(TCall *call) {
    if (!Enter("TelephonyEnginePartialConnect", call))
        return;
    EngineGuarded("TelephonyEnginePartialConnect", [&] {
        m_HeldCallsFrame->AddHeldCall(call);
        if (SameAsCurrent(m_CurrentCall, call)) {
            ClearCurrentCall();
            m_CallWaitList->RemoveCallById(call->Id());
        }
    });
}

// Brings lists and frames in line with the changed call. The first chain acts on its state, the
// later test may still make it current, and the display is refreshed last in either case.
void TCallPresenter::TelephonyEngineCallInfoChanged(TCall *call) {
    if (!Enter("TelephonyEngineCallInfoChanged", call))
        return;
    EngineGuarded("TelephonyEngineCallInfoChanged", [&] {
        const QString unknown = QStringLiteral("(Unknown)");
        // The engine's placeholder is matched in its untranslated form and replaced on the call
        // itself, so whatever reads the number afterwards gets the translated text.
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
            // A connected call with the Conference cause only leaves the held frame here; this
            // branch neither makes it current nor writes history.
            m_HeldCallsFrame->RemoveHeldCall(call->Id());
        } else if ((!m_CurrentCall || state == CSConnected) && state != CSParked) {
            // No duration reset here.
            SetCurrentCall(call);
            if (state == CSConnected)
                m_HeldCallsFrame->RemoveHeldCall(call->Id());
            gp_CallList->AddCallItem(call);
            ApplyHistoryChange(CallHistoryChange(THistoryEvent::InfoChanged, THistoryCall::Of(*call)), call);
        }
        // All four conditions must hold: a different direction, a different state, the same
        // message type, and a call that is not parked. An event for the current call itself fails
        // the first one, so nothing changes then.
        if (m_CurrentCall && m_CurrentCall->Direction() != call->Direction() &&
            m_CurrentCall->ConnectionState() != call->ConnectionState() &&
            m_CurrentCall->MsgType() == call->MsgType() && call->ConnectionState() != CSParked)
            SetCurrentCall(call);
        UpdateCallDisplay();
        m_CallWaitList->UDisplay(call);
    });
}

void TCallPresenter::TelephonyEngineCallConnected(TCall *call) {
    if (!Enter("TelephonyEngineCallConnected", call))
        return;
    EngineGuarded("TelephonyEngineCallConnected", [&] {
        // Set before the call is displayed or its history snapshot is taken further down.
        call->SetWasConnected(true);
        m_HeldCallsFrame->RemoveHeldCall(call->Id());
        m_CallWaitList->UDisplay(call);
        // Read before the display is updated. If a current call was shown on hold, the duration is
        // not reset, so a call taken back from hold goes on counting; in other cases the connected
        // call starts afresh.
        const bool keep = m_CurrentCall && m_ShownCallState == CSOnHold;
        SetCurrentCall(call);
        if (!keep)
            ResetCallDuration();
        gp_CallList->AddCallItem(call);
        // Focus follows what the B side shows: mode 0 asks for the search box, mode 1 goes to the
        // script panel's close button, and other modes leave the focus where it is.
        if (m_BsidePanelMode == 0)
            emit SearchFocusAsked();
        else if (m_BsidePanelMode == 1)
            m_Ui.CloseScriptPanelButton->setFocus();
        UpdateCallDisplay();
        ApplyHistoryChange(CallHistoryChange(THistoryEvent::Connected, THistoryCall::Of(*call)), call);
    });
}

// Takes an ended call out of the frames and the list. A current call is removed in any case;
// another call leaves the wait list and call list only if it is disconnected or has a cause.
// Example: a call that is not current, not disconnected and has cause None loses only its held
// row.
void TCallPresenter::TelephonyEngineCallReleaseComp(TCall *call) {
    if (!Enter("TelephonyEngineCallReleaseComp", call))
        return;
    EngineGuarded("TelephonyEngineCallReleaseComp", [&] {
        // Raised first, so receivers are told while the call is still in the lists.
        emit CallEnded(call);
        if (SameAsCurrent(m_CurrentCall, call)) {
            // Goes before RemoveCallItem, because ClearCurrentCall looks up the call's list item
            // to clear its recall data.
            ClearCurrentCall();
            m_CallWaitList->RemoveCallById(call->Id());
            gp_CallList->RemoveCallItem(call);
        }
        m_HeldCallsFrame->RemoveHeldCall(call->Id());
        // Also reached for a call just removed above, so the removals may be asked for twice.
        if (call->ConnectionState() == CSDisconnected || call->Cause() != CallCauses::None) {
            m_CallWaitList->RemoveCallById(call->Id());
            gp_CallList->RemoveCallItem(call);
        }
        if (m_BsidePanelMode == 0)
            emit SearchFocusAsked();
        else if (m_BsidePanelMode == 1)
            m_Ui.CloseScriptPanelButton->setFocus();
        UpdateCallDisplay();
        // Written last, from the call as it stands after the lists and the display have been
        // updated.
        ApplyHistoryChange(CallHistoryChange(THistoryEvent::ReleaseComplete, THistoryCall::Of(*call)), call);
    });
}

void TCallPresenter::TelephonyEngineCallHeld(TCall *call) {
    if (!Enter("TelephonyEngineCallHeld", call))
        return;
    EngineGuarded("TelephonyEngineCallHeld", [&] {
        // The held frame gets the call first; only then does the wait list drop it and the current
        // slot release it. ClearCurrentCall may promote an incoming call in its place.
        m_HeldCallsFrame->AddHeldCall(call);
        m_CallWaitList->RemoveCallById(call->Id());
        if (SameAsCurrent(m_CurrentCall, call))
            ClearCurrentCall();
    });
}

// Refreshes the call's list entry and the display without choosing a new current call.
void TCallPresenter::TelephonyEngineCallInformation(TCall *call) {
    if (!Enter("TelephonyEngineCallInformation", call))
        return;
    gp_CallList->AddCallItem(call);
    UpdateCallDisplay();
}

// Takes the call out of the list and both frames but leaves the current slot alone; clearing that
// is the work of TelephonyEngineCallReleaseComp.
void TCallPresenter::TelephonyEngineCallRelease(TCall *call) {
    if (!Enter("TelephonyEngineCallRelease", call))
        return;
    // The call-list item may hold the last reference but the engine's.
    TCall::THold hold(call);
    gp_CallList->RemoveCallItem(call);
    m_HeldCallsFrame->RemoveHeldCall(call->Id());
    m_CallWaitList->RemoveCallById(call->Id());
    UpdateCallDisplay();
    ApplyHistoryChange(CallHistoryChange(THistoryEvent::Release, THistoryCall::Of(*call)), call);
}

// A returning call leaves the held frame and becomes current only if no other call is; otherwise
// it waits in the list.
void TCallPresenter::TelephonyEngineCallRecall(TCall *call) {
    if (!Enter("TelephonyEngineCallRecall", call))
        return;
    m_HeldCallsFrame->RemoveHeldCall(call->Id());
    if (!m_CurrentCall) {
        SetCurrentCall(call);
        ResetCallDuration();
    }
    const int index = gp_CallList->AddCallItem(call);
    const CallCause cause = call->Cause();
    // Recall data is saved only for the reattempt causes, and only if the list gave an index; -1
    // means there is no item to save it on. ClearCurrentCall removes the data again once the call
    // gives up the current place.
    if (CallCauses::IsReattemptCause(cause) && index != -1)
        if (TCallListItem *item = gp_CallList->GetItem(index))
            item->SaveRecallInfo();
    UpdateCallDisplay();
}

void TCallPresenter::TelephonyEngineCallParked(TCall *call) {
    if (!Enter("TelephonyEngineCallParked", call))
        return;
    // A parked call that was not current leaves the wait list and the current place untouched;
    // only the display is refreshed.
    if (SameAsCurrent(m_CurrentCall, call)) {
        ClearCurrentCall();
        m_CallWaitList->RemoveCallById(call->Id());
    }
    UpdateCallDisplay();
}

void TCallPresenter::TelephonyEngineTransferRefused(TCall *call, const QString &number) {
    if (!Enter("TelephonyEngineTransferRefused", call))
        return;
    // The call itself went on as it was; only the operator is to know.
    emit TransferRefused(
        TranslateMessage(QStringLiteral("The transfer to %1 was refused. The caller is still connected."))
            .arg(number));
}

// Traces by itself instead of through Enter, so that the extension is written too, and then makes
// the same two tests.
void TCallPresenter::TelephonyEngineConferenceCallInitiated(const QString &extn, TCall *call) {
    m_Host.Trace("TelephonyEngineConferenceCallInitiated(): Extn=%s, CallId=%s", Utf8(extn).c_str(),
                 Utf8(IdOf(call)).c_str());
    if (m_Host.Terminating() || !call)
        return;
    // Made current first, so the presenter holds a reference while the rows in the frames are
    // removed. The old wait-list row goes before the conference row is added, so the call is not
    // listed twice.
    SetCurrentCall(call);
    m_HeldCallsFrame->RemoveHeldCall(call->Id());
    m_CallWaitList->RemoveCallById(call->Id());
    m_CallWaitList->AddConferenceCall(call);
    UpdateCallDisplay();
}

void TCallPresenter::TelephonyEngineConferenceCallAdd(const QString &extn, TCall *call) {
    m_Host.Trace("TelephonyEngineConferenceCallAdd(): Extn=%s, CallId=%s", Utf8(extn).c_str(),
                 Utf8(IdOf(call)).c_str());
}

void TCallPresenter::TelephonyEngineConferenceCallDrop(const QString &extn, TCall *call) {
    m_Host.Trace("TelephonyEngineConferenceCallDrop(): Extn=%s, CallId=%s", Utf8(extn).c_str(),
                 Utf8(IdOf(call)).c_str());
}

void TCallPresenter::TelephonyEngineExtnStatusUpdate() {
    m_Host.Trace("TelephonyEngineExtnStatusUpdate()");
}

// Only reason 6 is acted on. The event gives a name while the signal carries an extension, so a
// user missing from the list is ignored.
void TCallPresenter::TelephonyEngineMonitorUserChanged(const QString &user, int reason) {
    if (reason != 6 || !gp_UserList)
        return;
    const TUserListEntry *entry = gp_UserList->FindByName(user);
    if (!entry)
        return;
    // The user stays in the list: the busy-lamp broadcast addresses users by their position in it,
    // and the next user list settles it.
    emit UserRemoved(entry->Extension());
}

void TCallPresenter::TelephonyEngineMonitorQueueChangedEx2(const QString &queueName, const QString &queueExtn,
                                                           const QString &callId, bool added, bool recall) {
    m_Host.Trace(
        "TelephonyEngineMonitorQueueChangedEx2(): QName=%s, QExtn=%s, CallId=%s, IsAdded=%s, IsRecall=%s",
        Utf8(queueName).c_str(), Utf8(queueExtn).c_str(), Utf8(callId).c_str(), added ? "true" : "false",
        recall ? "true" : "false");
    if (m_Host.Terminating() || !gp_QueueMode)
        return;
    TQueueMode *queues = gp_QueueMode;
    // A recall goes to the recall queue if there is one, whatever name was sent. Example: with
    // recall true and RecallQueueIndex() 3, q is 3; with -1, or with recall false, the queue is
    // found by name. An index outside 0 to Count() - 1 ends the handler.
    const int q = recall && queues->RecallQueueIndex() != -1 ? queues->RecallQueueIndex()
                                                             : queues->FindQueue(queueName);
    if (q < 0 || q >= queues->Count())
        return;
    TCallQueue *queue = queues->GetCallQueue(q);
    if (!queue || !queue->List())
        return;
    // A failed removal does not end the handler: the whole list is asked for, and the alarm test
    // and the signals below still run.
    if (added) {
        queue->List()->AddCall(callId, recall);
    } else if (queue->List()->RemoveCall(callId, recall) == -1) {
        // The list did not know the call: ask for the queue's whole list again.
        if (TKorvo *korvo = gp_Korvo)
            korvo->TFTPUserDefine("HuntCallList:" + Utf8(queueName), "nasystemw/hunt_call_list",
                                  Utf8(queueName));
    }
    // The alarm is tested right after the list changes but announced last, when the receivers of
    // QueueChanged and the call controls already have the new state.
    const bool alarm = queues->CheckAlarm(q);
    emit QueueChanged(q);
    UpdateCallControls();
    if (alarm)
        emit QueueAlarmRaised(q);
}

void TCallPresenter::TelephonyEngineParkSlotParked(const QString &slotId, const QString &caller,
                                                   const QString &tag) {
    m_Host.Trace("TelephonyEngineParkSlotParked(): ParkSlot=%s, CLI=\"%s\", Tag=\"%s\"", Utf8(slotId).c_str(),
                 Utf8(caller).c_str(), Utf8(tag).c_str());
    if (m_Host.Terminating() || !gp_ParkSlot)
        return;
    const int index = gp_ParkSlot->FindSlot(slotId);
    if (index < 0)
        return;
    // SetParked takes the tag before the caller, the reverse of this handler's parameters; both
    // are strings, so the compiler would not notice a swap. The slot is updated before the signal,
    // so receivers read its new state.
    gp_ParkSlot->SetParked(index, tag, caller);
    emit ParkSlotChanged(index);
    UpdateCallControls();
}

void TCallPresenter::TelephonyEngineParkSlotUnParked(const QString &slotId) {
    m_Host.Trace("TelephonyEngineParkSlotUnParked(): ParkSlot=%s", Utf8(slotId).c_str());
    if (m_Host.Terminating() || !gp_ParkSlot)
        return;
    // The index is needed for the signal and to turn away unknown slots; the slot itself is
    // cleared by its id.
    const int index = gp_ParkSlot->FindSlot(slotId);
    if (index < 0)
        return;
    gp_ParkSlot->SetUnParked(slotId);
    emit ParkSlotChanged(index);
    UpdateCallControls();
}
