/*
 * Turns the phone system's messages into calls, call states and events for the console.
 * NotifyCMMsg receives a message directly or through the copy filters below it, lets FindCall pick
 * or create the call, changes its state, raises the matching callback and often asks the data-file
 * client for the call's record. The call list and the active-call pointer each own a reference to
 * their calls, and most decisions compare the incoming call with the active one. Callbacks run in
 * the middle of these steps and may release calls or change the list, so a call is held with THold
 * while it is in use, and pointers are cleared before references are dropped.
 */
#include "engine/TelephonyEngine.h"

#include "engine/CallCauses.h"
#include "engine/DemoEngineHooks.h"
#include "engine/Korvo.h"

#include <algorithm>
#include <exception>
#include <utility>

namespace {

// Only memory reserved in advance; the list grows past ten calls like any vector.
constexpr int kInitialListRoom = 10;
constexpr int kKorvoTimeout = 2;

// Values that CMCallStatus carries in the message's cause field; HandleCallStatus maps them to
// connection states.
constexpr int kStatusOutRing = 4;
constexpr int kStatusIncoming = 6;
constexpr int kStatusParkedTakenBack = 9;
constexpr int kStatusOnHold = 90;
constexpr int kStatusIncoming91 = 91;

// Compared with info1.value1 of an incoming message, except 99, which GetSystemInfo sends. The
// paging code is tested on messages of every command that finds a call, the others only on a
// copied CMShortCode.
constexpr int kShortCodePaging = 104;
constexpr int kShortCodeDoNotDisturbOn = 7;
constexpr int kShortCodeDoNotDisturbOff = 8;
constexpr int kShortCodeHuntGroupEnable = 76;
constexpr int kShortCodeHuntGroupDisable = 77;
constexpr int kShortCodeGetSystemInfo = 99;

QString Text(const std::string &text) {
    return QString::fromStdString(text);
}

// The result is a temporary, so a c_str() taken from it is good only to the end of the full
// expression, as in the Trace calls here.
std::string Utf8(const QString &text) {
    return text.toStdString();
}

} // namespace

// ---- Construction ----

TTelephonyEngine::TTelephonyEngine(QObject *owner) : TVesko(owner) {
    // Only an engine that finds gp_Korvo empty creates the client, publishes it and later deletes
    // it. An engine built while another client exists does not adopt that one, which is why the
    // other methods test m_Korvo before using it.
    m_CallList.reserve(kInitialListRoom);
    if (gp_Korvo == nullptr) {
        Trace("Creating gp_Korvo from TelephonyEngine");
        m_Korvo = new TKorvo(this);
        gp_Korvo = m_Korvo;
        m_Korvo->SetTimeout(kKorvoTimeout);
        m_Korvo->OnTFTPUserInfo2 = [this](TKorvo *s, const std::uint8_t *d, int l) {
            TFTPUserInfo2(s, d, l);
        };
        m_Korvo->OnTFTPUserInfo3 = [this](TKorvo *s, const std::uint8_t *d, int l) {
            TFTPUserInfo3(s, d, l);
        };
        m_Korvo->OnTFTPCallInfo = [this](TKorvo *s, const std::uint8_t *d, int l) { TFTPCallInfo(s, d, l); };
        m_Korvo->OnTFTPUserDefine = [this](TKorvo *s, const std::string &c, const std::uint8_t *d, int l) {
            TFTPUserDefine(s, c, d, l);
        };
        m_Korvo->SetReceiveBLFBroadcast(true);
    }
}

TTelephonyEngine::~TTelephonyEngine() {
    // Must come before the client is deleted, because StopThreads still calls Stop() on it.
    StopThreads();
    if (m_Korvo != nullptr) {
        // The member is emptied before the delete, so anything that reaches this engine during the
        // client's destruction or the Clear() below sees no client and sends no request. gp_Korvo
        // is reset only if it still points to this client.
        TKorvo *korvo = m_Korvo;
        m_Korvo = nullptr;
        if (gp_Korvo == korvo)
            gp_Korvo = nullptr;
        delete korvo;
    }
    // Drops the references of the active call and the list while m_MadeCalls can still tell which
    // calls survive in other hands.
    Clear();
    // Calls the console still holds outlive the engine: from now on they have no session.
    for (const QPointer<TCall> &call : m_MadeCalls)
        if (call)
            call->m_Session = nullptr;
}

void TTelephonyEngine::StopThreads() {
    // The session's threads go first, so that no synchronised message reaches a half-destroyed
    // engine; then the data-file client's, whose thread delivers into the call list too.
    TVesko::StopThreads();
    if (m_Korvo != nullptr)
        m_Korvo->Stop();
}

// Creates a call and notes it in m_MadeCalls for the destructor, but does not put it in the call
// list; the caller does that with Add.
TCall *TTelephonyEngine::NewCall(const QString &id) {
    // The QPointers turn null when their calls are destroyed. Without this sweep the vector would
    // gain an entry for every call made during the engine's life.
    std::erase_if(m_MadeCalls, [](const QPointer<TCall> &call) { return call.isNull(); });
    auto *call = new TCall(this);
    call->m_Id = id;
    m_MadeCalls.emplace_back(call);
    return call;
}

// ---- Properties ----

void TTelephonyEngine::fWriteDebug(bool value) {
    if (m_Korvo != nullptr)
        m_Korvo->SetDebug(value);
    TVesko::fWriteDebug(value);
}

// The demo engine is fetched before the client and the base class switch over, so it is up by the
// time either of them works in demo mode.
void TTelephonyEngine::fWriteDemoMode(bool value) {
    if (m_Korvo != nullptr && DemoEngine() != nullptr && value) {
        // The first use of the simulated phone system brings up its tray icon.
        TDemoEngineHooks::GetDemoEngine(this);
    }
    if (m_Korvo != nullptr)
        m_Korvo->SetDemoMode(value);
    TVesko::fWriteDemoMode(value);
}

// ---- Call list ----

TCall *TTelephonyEngine::Find(const QString &id) const {
    // Linear search; the first call with this identifier wins. The other overloads convert to the
    // same text form, so identifiers are compared as text throughout.
    for (TCall *call : m_CallList)
        if (call->m_Id == id)
            return call;
    return nullptr;
}

TCall *TTelephonyEngine::Find(const std::string &id) const {
    return Find(Text(id));
}

TCall *TTelephonyEngine::Find(const CMCallId &id) const {
    return Find(id.Text());
}

// Takes over the caller's reference: there is no AddRef here, yet Remove and Clear release each
// call they take out. Null is ignored; duplicates are not checked.
void TTelephonyEngine::Add(TCall *call) {
    if (call != nullptr)
        m_CallList.push_back(call);
}

bool TTelephonyEngine::Delete(const QString &id) {
    TCall *call = Find(id);
    return call != nullptr && Remove(call);
}

// A call that is not in the list gives false and keeps its references, so removing a call twice,
// for example once in a handler and once after it, releases it only once.
bool TTelephonyEngine::Remove(TCall *call) {
    const auto it = std::find(m_CallList.begin(), m_CallList.end(), call);
    if (it == m_CallList.end())
        return false;
    m_CallList.erase(it);
    // Out of the list before the release, so that a handler of OnDestroy finds the list consistent.
    call->Release();
    return true;
}

void TTelephonyEngine::Clear() {
    // The active call has a reference of its own, separate from the list's, so both have to be
    // dropped.
    ClearActiveCall();
    std::vector<TCall *> calls;
    // The list is emptied before the first release, so a handler that runs during a release finds
    // no calls left and cannot disturb the loop, which walks the local copy.
    calls.swap(m_CallList);
    m_CallList.reserve(kInitialListRoom);
    for (TCall *call : calls)
        call->Release();
}

TCall *TTelephonyEngine::Calls(int index) const {
    if (index < 0 || index >= CallCount())
        return nullptr;
    return m_CallList[static_cast<std::size_t>(index)];
}

// ---- Active call ----

void TTelephonyEngine::ClearActiveCall() {
    TCall *old = m_ActiveCall;
    // Emptied before the release, so code run by the release already sees that there is no active
    // call.
    m_ActiveCall = nullptr;
    if (old != nullptr)
        old->Release();
}

// Replaces the active call without raising an event or changing the old call's state; a caller
// that wants the old one held calls PutActiveCallOnHold first. Null clears the active call.
void TTelephonyEngine::MakeActiveCall(TCall *call) {
    if (call == nullptr) {
        ClearActiveCall();
        return;
    }
    // A disconnected call is refused, so callers set the new state before they come here. The
    // active call itself is left alone, which avoids a needless AddRef and Release.
    if (IsActiveCall(call) || call->m_ConnectionState == CSDisconnected)
        return;
    TCall *old = m_ActiveCall;
    // The new reference is taken and the pointer switched before the old call is released, so the
    // release cannot expose a stale active call.
    call->AddRef();
    m_ActiveCall = call;
    Trace("Active Call = %s", Utf8(call->m_Id).c_str());
    if (old != nullptr)
        old->Release();
}

// Compares identifiers, not pointers, so two objects with the same identifier count as the same
// call. False when either side is null.
bool TTelephonyEngine::IsActiveCall(TCall *call) const {
    return m_ActiveCall != nullptr && call != nullptr && m_ActiveCall->m_Id == call->m_Id;
}

// Holds the active call if it is connected and is not the given one. Otherwise, and only for
// HeldByNewCall, it looks for a recalled call waiting in the list and holds that instead.
void TTelephonyEngine::PutActiveCallOnHold(TCall *call, CallCause cause) {
    if (m_ActiveCall != nullptr && !IsActiveCall(call) && m_ActiveCall->m_ConnectionState == CSConnected) {
        // The handler may drop the active call or make another one active. The hold keeps this
        // object alive through the event, and the pointer is cleared afterwards only if it still
        // names the same call.
        TCall::THold held(m_ActiveCall);
        held.get()->m_ConnectionState = CSOnHold;
        held.get()->m_Cause = cause;
        Raise(OnCallHeld, held.get());
        if (m_ActiveCall == held.get())
            ClearActiveCall();
        return;
    }
    if (cause == CallCauses::HeldByNewCall)
        PutReminderCallOnHold(call, CallCauses::HeldByNewCall);
}

// Holds the first incoming call, other than the given one, whose cause is RecallTimeout. It
// returns right after the event, so a handler that changes the list cannot invalidate the loop.
void TTelephonyEngine::PutReminderCallOnHold(TCall *call, CallCause cause) {
    for (TCall *other : m_CallList) {
        if (other != call && other->m_ConnectionState == CSIncoming &&
            other->m_Cause == CallCauses::RecallTimeout) {
            TCall::THold held(other);
            other->m_ConnectionState = CSOnHold;
            other->m_Cause = cause;
            Raise(OnCallHeld, other);
            return;
        }
    }
}

// Ends the active call only when it is a different call from the given one and came back on a
// recall time-out; in all other cases nothing happens.
void TTelephonyEngine::TerminateActiveCall(TCall *call) {
    if (m_ActiveCall == nullptr || IsActiveCall(call) || m_ActiveCall->m_Cause != CallCauses::RecallTimeout)
        return;
    TCall::THold ended(m_ActiveCall);
    ended.get()->m_ConnectionState = CSNone;
    Raise(OnCallReleaseComp, ended.get());
    if (m_ActiveCall == ended.get())
        ClearActiveCall();
}

TCall *TTelephonyEngine::FindOutgoingCall() const {
    for (TCall *call : m_CallList)
        if (call->m_ConnectionState == CSOutgoing)
            return call;
    return nullptr;
}

// Maps a message to a call. An identifier whose part2 is -1 or 0 names no particular call and
// means the active one, as does useActiveCall. Any other identifier that is not in the list gets a
// new entry, so null comes back only on the active-call path.
TCall *TTelephonyEngine::FindCall(const CMCallId &id, bool useActiveCall) {
    if (id.part2 == -1 || id.part2 == 0 || useActiveCall) {
        if (m_ActiveCall == nullptr)
            return nullptr;
        // The active call counts only while it is also in the list; otherwise the result is null.
        TCall *call = Find(m_ActiveCall->m_Id);
        // HandleReleaseComp reads this flag later to decide whether a released call goes at once
        // or stays as disconnected.
        if (call != nullptr)
            call->m_FoundByActiveCall = true;
        return call;
    }
    TCall *call = Find(id);
    if (call != nullptr) {
        call->m_FoundByActiveCall = false;
        return call;
    }
    call = NewCall(Text(id.Text()));
    Add(call);
    return call;
}

// ---- Requests ----

void TTelephonyEngine::RequestCallInfo(const QString &id) {
    if (m_Korvo == nullptr)
        return;
    CMCallId parsed;
    // Parsing alone is not enough: the parsed identifier must print back to exactly the same text,
    // so only the normal spelling of a call id is passed on to the client.
    if (!TCall::ParseId(id, parsed) || Text(parsed.Text()) != id) {
        Trace("RequestCallInfo: not a call id");
        return;
    }
    m_Korvo->TFTPCallInfo(id);
}

void TTelephonyEngine::RequestCallInfo(const CMCallId &id) {
    RequestCallInfo(Text(id.Text()));
}

bool TTelephonyEngine::GetSystemInfo() {
    Trace("Calling GetSystemInfo");
    return SendCMMsg(CMShortCode, kShortCodeGetSystemInfo, nullptr, nullptr, 0);
}

bool TTelephonyEngine::SendVoicemailAnswer(const char *keyword, const QString &second) {
    const QString first = QString::fromLatin1(keyword);
    return SendCMMsg(CMVoiceMailMsg, 0, &first, &second, 0);
}

// ---- Session ----

void TTelephonyEngine::NotifySessionOpen(int) {
    if (m_Korvo != nullptr) {
        // The address is set before the user record is requested, so that the request goes to the
        // phone system of this session.
        m_Korvo->SetPBXAddress(Text(PBXAddress()));
        // Other components bind this slot in between; the own user record must come back here.
        m_Korvo->OnTFTPUserInfo3 = [this](TKorvo *s, const std::uint8_t *d, int l) {
            TFTPUserInfo3(s, d, l);
        };
        m_Korvo->TFTPUserInfo3(Text(Username()));
    }
    GetSystemInfo();
    TVesko::NotifySessionOpen(SRNone);
}

void TTelephonyEngine::NotifySessionClosed(int reason) {
    // Calls go before the base class handles the close, so whatever it notifies finds an empty
    // list and no active call.
    Clear();
    TVesko::NotifySessionClosed(reason);
}

void TTelephonyEngine::ResetVesko() {
    TVesko::ResetVesko();
    // A session that ended without the phone system's close leaves its calls here: the next session's
    // set-up would hold the old active call and find old calls by their identifiers.
    Clear();
}

// ---- Messages ----

void TTelephonyEngine::Raise(const CCCallback &event, TCall *call) {
    if (event)
        event(this, call);
}

// Central handler for direct messages and for the copies passed on by the two filters below. The
// type matters: MSG_COPYPROCESS is applied to the active call whatever its identifier, and several
// commands change state for one type only.
void TTelephonyEngine::NotifyCMMsg(const CMMessage &msg, CMMsgType type) {
    // Messages marked secondary 1 are dropped, except a completed release, which is applied to the
    // active call.
    if (msg.secondary == 1 && msg.command != CMReleaseComp)
        return;

    TCall *call = FindCall(msg.callid, type == MSG_COPYPROCESS);
    if (msg.secondary == 1)
        call = m_ActiveCall;
    if (call == nullptr) {
        Trace("No active call; try Outgoing call...");
        // Reached when the message points to the active call and there is none, as while a dialled
        // call has not yet connected.
        call = FindOutgoingCall();
    }
    if (call != nullptr)
        Trace("pCall->Id = %s", Utf8(call->m_Id).c_str());
    else
        Trace("pCall = (Null)");

    // Still no call: only a set-up, which creates one, and a voicemail status, which needs none,
    // have any effect.
    if (call == nullptr) {
        if (msg.command == CMSetup) {
            // A call coming back to the extension without a usable identifier.
            TCall *returning = NewCall(Text(msg.callid.Text()));
            returning->m_Secondary = msg.secondary != 0;
            returning->m_MsgType = type;
            returning->m_Cause = msg.cause;
            returning->m_CallingNumber = msg.info2.text;
            returning->m_CalledNumber = m_ExtnNumber;
            returning->m_ConnectionState = CSIncoming;
            returning->m_Direction = INCOMING_CALL;
            returning->m_Display = msg.wideText;
            Add(returning);
            // The OnCallRecall handler may remove the call from the list; the hold keeps it valid
            // for MakeActiveCall.
            TCall::THold hold(returning);
            Raise(OnCallRecall, returning);
            RequestCallInfo(msg.callid);
            MakeActiveCall(returning);
        } else if (msg.command == CMVoiceMailStatus) {
            HandleVoicemailStatus(msg);
        }
        return;
    }

    // Keeps the call alive to the end of the method, across handlers and across Remove in
    // HandleReleaseComp.
    TCall::THold hold(call);
    call->m_PagingCall = msg.info1.value1 == kShortCodePaging;
    call->m_Secondary = msg.secondary != 0;
    call->m_MsgType = type;
    // A plain alerting message carries no cause of its own. When the call already has a reattempt
    // cause, that cause and its reminder number are kept instead of being overwritten with
    // nothing.
    const bool keepRecallCause = msg.command == CMAlerting && msg.cause == CallCauses::None &&
                                 CallCauses::IsReattemptCause(call->m_Cause);
    if (!keepRecallCause) {
        call->m_Cause = msg.cause;
        call->m_ReminderNumber = msg.info3.text;
    }

    switch (msg.command) {
    case CMSetup:
        // The state test makes a repeated copy of the same set-up raise OnCallSetup only once.
        if (type == MSG_COPYCALL && call->m_ConnectionState != CSIncoming) {
            call->m_ConnectionState = CSIncoming;
            call->m_Direction = INCOMING_CALL;
            call->m_Display = msg.wideText;
            Raise(OnCallSetup, call);
            RequestCallInfo(msg.callid);
        }
        if (type == MSG_CMMSG) {
            // A direct set-up is either a recall, reported by OnCallRecall with direction and
            // display left as they were, or a new call. The state test on the new call keeps a
            // late set-up from turning a connected call back into an incoming one.
            if (CallCauses::IsRecall(call->m_Cause)) {
                call->m_ConnectionState = CSIncoming;
                Raise(OnCallRecall, call);
                RequestCallInfo(msg.callid);
            } else if (call->m_Cause == CallCauses::NewCall && call->m_ConnectionState != CSConnected) {
                call->m_ConnectionState = CSIncoming;
                call->m_Direction = INCOMING_CALL;
                call->m_Display = msg.wideText;
                Raise(OnCallSetup, call);
                RequestCallInfo(msg.callid);
            }
        }
        break;
    case CMSetupAck: {
        // Read before anything below can change the active call. While its display contains
        // "RingBack", a direct acknowledgement does not make this call outgoing; only the
        // MSG_COPYCALL branch does.
        const bool ringBack =
            m_ActiveCall != nullptr && m_ActiveCall->m_Display.contains(QStringLiteral("RingBack"));
        if (type == MSG_CMMSG) {
            if (ringBack) {
                TerminateActiveCall(call);
                break;
            }
            // Must precede the outgoing event, so the console hears that the old call is held
            // before it hears of the new one.
            PutActiveCallOnHold(call, CallCauses::HeldByNewCall);
            if (call->m_ConnectionState != CSOutgoing) {
                call->m_ConnectionState = CSOutgoing;
                call->m_Direction = OUTGOING_CALL;
                Raise(OnCallSetupAck, call);
                RequestCallInfo(msg.callid);
            }
        } else if (type == MSG_COPYCALL && ringBack && call->m_ConnectionState != CSOutgoing) {
            call->m_ConnectionState = CSOutgoing;
            call->m_Direction = OUTGOING_CALL;
            call->m_Display = msg.wideText;
            Raise(OnCallSetupAck, call);
            RequestCallInfo(msg.callid);
        }
        break;
    }
    case CMAlerting:
        if (type == MSG_CMMSG) {
            call->m_ConnectionState = CSOutRing;
            Raise(OnCallAlerting, call);
            RequestCallInfo(call->m_Id);
        }
        break;
    case CMInformation:
    case CMFacility:
        RequestCallInfo(call->m_Id);
        break;
    case CMConnect:
        // The previous call is held first, because MakeActiveCall would replace it without an
        // event. The state is set next, since MakeActiveCall refuses a disconnected call.
        PutActiveCallOnHold(call, CallCauses::NewCall);
        call->m_ConnectionState = CSConnected;
        MakeActiveCall(call);
        Raise(OnCallConnected, call);
        break;
    case CMConnectAck:
        if (call->m_Cause == CallCauses::TakenBack)
            PutActiveCallOnHold(call, CallCauses::TakenBack);
        call->m_ConnectionState = CSConnected;
        // Unlike CMConnect, the event comes before the switch, so its handler still sees the
        // previous active call.
        Raise(OnCallConnected, call);
        MakeActiveCall(call);
        break;
    case CMDisconnect:
        // A busy destination is shown as a call from the own extension to the last dialled number;
        // the call keeps its state and stays in the list.
        if (msg.cause == CallCauses::Busy) {
            call->m_CallingNumber = m_ExtnNumber;
            call->m_CalledNumber = m_LastDialledNumber;
            Raise(OnCallStatus, call);
        }
        break;
    case CCMRelease:
        Raise(OnCallRelease, call);
        break;
    case CMReleaseComp:
        HandleReleaseComp(msg, call, type);
        break;
    case CMCallStatus:
        HandleCallStatus(msg, call);
        break;
    case CMVoiceMailStatus:
        HandleVoicemailStatus(msg);
        break;
    case CMPartialConnect:
        call->m_ConnectionState = CSOnHold;
        Raise(OnPartialConnect, call);
        break;
    case CMLocalHold:
        call->m_ConnectionState = CSOnHold;
        Raise(OnCallHeld, call);
        break;
    case CMVoiceMailMsg:
        HandleVoicemailListing(msg, call);
        break;
    default:
        break;
    }
}

// Decides what a completed release means for the call. CSNone at the end takes it off the list,
// while a parked or disconnected call stays there. The caller must hold the call, since Remove
// drops the list's reference.
void TTelephonyEngine::HandleReleaseComp(const CMMessage &msg, TCall *call, CMMsgType type) {
    if (msg.cause == CallCauses::Refused && !call->m_TransferNumber.isEmpty()) {
        // The transfer is refused, not the call: it keeps its parties and its state.
        const QString number = std::exchange(call->m_TransferNumber, QString());
        Raise(OnCallStatus, call);
        if (OnTransferRefused)
            OnTransferRefused(this, call, number);
        return;
    }
    if (msg.cause == CallCauses::Busy || msg.cause == CallCauses::Refused) {
        call->m_CallingNumber = m_ExtnNumber;
        call->m_CalledNumber = m_LastDialledNumber;
        Raise(OnCallStatus, call);
        return;
    }
    const ConnState state = call->m_ConnectionState;
    // A direct release does not end a held or parked call. For a held one, the copied release does
    // so in the branch below.
    if (type == MSG_CMMSG && (state == CSOnHold || state == CSParked))
        return;

    if (type == MSG_CMMSG || (type == MSG_COPYCALL && (state == CSOnHold || state == CSOutgoing))) {
        if (IsActiveCall(call))
            ClearActiveCall();
        call->m_ConnectionState = CSNone;
    } else if (type == MSG_COPYCALL && call->m_Cause == CallCauses::Parked) {
        call->m_ConnectionState = CSParked;
        Raise(OnCallParked, call);
        ClearActiveCall();
        return;
    } else if (type == MSG_COPYCALL &&
               (call->m_Cause == CallCauses::Busy || call->m_Cause == CallCauses::Conference)) {
        call->m_ConnectionState = CSNone;
        ClearActiveCall();
    } else if (type == MSG_COPYCALL) {
        // A call reached through the active call is finished and removed. One found by its own
        // identifier is only marked CSDisconnected and stays listed until HandleCallStatus sweeps
        // it out when another call connects.
        if (call->m_FoundByActiveCall) {
            call->m_ConnectionState = CSNone;
            ClearActiveCall();
        } else {
            call->m_ConnectionState = CSDisconnected;
        }
    }

    // A silent release skips the event, but the call is still removed below if its state is
    // CSNone.
    if (msg.cause != CallCauses::SilentRelease && msg.cause != CallCauses::Busy)
        Raise(OnCallReleaseComp, call);
    if (call->m_ConnectionState == CSNone)
        Remove(call);
}

void TTelephonyEngine::HandleCallStatus(const CMMessage &msg, TCall *call) {
    // For this command the cause field holds a status: 4 gives CSOutRing, 6 and 91 give
    // CSIncoming, 90 gives CSOnHold, and any other value, 9 included, gives CSConnected.
    const int value = msg.cause;
    // Without a usable identifier the status is trusted only for hold. For example, 90 on a
    // connected call holds it and raises OnCallHeld, while 6 is merely traced.
    if (msg.callid.part2 == -1) {
        Trace("CMCallStatus:pMsg->cause = %d", value);
        if (value == kStatusOnHold && call->m_ConnectionState != CSOnHold) {
            call->m_ConnectionState = CSOnHold;
            Raise(OnCallHeld, call);
        } else {
            Trace("Call is not established.");
        }
        return;
    }

    try {
        switch (value) {
        case kStatusOutRing:
            call->m_ConnectionState = CSOutRing;
            break;
        case kStatusIncoming:
        case kStatusIncoming91:
            call->m_ConnectionState = CSIncoming;
            break;
        case kStatusOnHold:
            call->m_ConnectionState = CSOnHold;
            ClearActiveCall();
            break;
        case kStatusParkedTakenBack:
            // Taking back a parked call while another one is connected holds that other call
            // first; the fall-through then makes this one connected and active.
            if (call->m_ConnectionState == CSParked)
                PutActiveCallOnHold(call, CallCauses::TakenBack);
            [[fallthrough]];
        default:
            call->m_ConnectionState = CSConnected;
            call->m_WasConnected = true;
            MakeActiveCall(call);
            break;
        }
    } catch (const std::exception &e) {
        Trace("TTelephonyEngine::NotifyCMMsg2: EAccessViolation Exception: %s", e.what());
    } catch (...) {
        Trace("TTelephonyEngine::NotifyCMMsg2: Exception");
    }

    // Once a call is connected, the calls left as CSDisconnected by HandleReleaseComp are reported
    // as released and taken off the list.
    if (call->m_ConnectionState == CSConnected) {
        try {
            // A handler may change the list under the walk: walk a held copy and skip what left it.
            std::vector<TCall *> snapshot = m_CallList;
            for (TCall *c : snapshot)
                c->AddRef();
            // Releases the snapshot's references on every way out of the block, including an
            // exception thrown by a handler.
            struct Releaser {
                std::vector<TCall *> &calls;
                ~Releaser() {
                    for (TCall *c : calls)
                        c->Release();
                }
            } releaser{snapshot};
            for (TCall *other : snapshot) {
                if (other->m_Id == call->m_Id || other->m_ConnectionState != CSDisconnected)
                    continue;
                // An earlier handler in this loop may already have removed this call; it is then
                // not reported again.
                if (std::find(m_CallList.begin(), m_CallList.end(), other) == m_CallList.end())
                    continue;
                other->m_ConnectionState = CSNone;
                other->m_Cause = CallCauses::NewCall;
                other->m_WasConnected = true;
                Raise(OnCallReleaseComp, other);
                Remove(other);
            }
        } catch (...) {
            Trace("TTelephonyEngine::NotifyCMMsg3: Exception");
        }
    }

    RequestCallInfo(msg.callid);
    Raise(OnCallStatus, call);
}

void TTelephonyEngine::HandleVoicemailStatus(const CMMessage &msg) {
    QString mailbox;
    int count = 0;
    // "MailBoxReply" passes with an empty mailbox and no messages.
    if (!GetVMStatusDetails(msg.wideText, mailbox, count))
        return;
    if (OnVoicemailStatus)
        OnVoicemailStatus(this, mailbox, count);
}

// Answers each listing step with the request for the next one, so the phone system's replies drive
// the loop. With one new and one saved message: Summary sends ListFirst, MsgNew sends ListNext and
// reports kind 1, MsgNone sends ListFirstSaved, MsgSaved sends ListNextSaved and reports kind 3,
// and MsgSavedNone reports kind 4 and sends nothing, which ends the listing.
void TTelephonyEngine::HandleVoicemailListing(const CMMessage &msg, TCall *call) {
    call->m_VoicemailCall = true;
    const QString step = msg.info1.text;
    const QString msgId = msg.TrailerString();
    const QString none;
    // Kinds 1 to 3 carry the message's details; 4 to 6 pass only the message id and empty texts.
    auto report = [&](int kind, bool details) {
        if (!OnGetVMMessages)
            return;
        if (details)
            OnGetVMMessages(this, kind, msgId, QString::fromStdString(msg.ascii1),
                            QString::fromStdString(msg.ascii2), msg.info2.text);
        else
            OnGetVMMessages(this, kind, msgId, none, none, none);
    };
    // The answer goes out whether or not anybody listens.
    if (step == QLatin1String("Summary")) {
        SendVoicemailAnswer("ListFirst", none);
    } else if (step == QLatin1String("MsgNew")) {
        SendVoicemailAnswer("ListNext", msgId);
        report(1, true);
    } else if (step == QLatin1String("MsgOld")) {
        SendVoicemailAnswer("ListNext", msgId);
        report(2, true);
    } else if (step == QLatin1String("MsgNone")) {
        SendVoicemailAnswer("ListFirstSaved", none);
    } else if (step == QLatin1String("MsgSaved")) {
        SendVoicemailAnswer("ListNextSaved", msgId);
        report(3, true);
    } else if (step == QLatin1String("MsgSavedNone")) {
        report(4, false);
    } else if (step == QLatin1String("Delete")) {
        report(5, false);
    } else if (step == QLatin1String("MsgPlaying")) {
        report(6, false);
    }
}

// Passes on only the commands listed, so a copied connect does not touch the call's state.
// CMProgress goes straight to its callback and leaves the call list alone.
void TTelephonyEngine::NotifyCopyCallCMMsg(const CMMessage &msg) {
    switch (msg.command) {
    case CMSetup:
    case CMSetupAck:
    case CMAlerting:
    case CMDisconnect:
    case CCMRelease:
    case CMReleaseComp:
        NotifyCMMsg(msg, MSG_COPYCALL);
        break;
    case CMProgress:
        if (OnCodeRequestToMakeCall)
            OnCodeRequestToMakeCall(this, msg.wideText, Text(msg.callid.Text()));
        break;
    default:
        break;
    }
}

// Short codes are told apart by info1.value1 and need no call. The other three commands are
// applied to the active call, because MSG_COPYPROCESS makes FindCall ignore the identifier.
void TTelephonyEngine::NotifyCopyProcessCMMsg(const CMMessage &msg) {
    switch (msg.command) {
    case CMShortCode:
        switch (msg.info1.value1) {
        case kShortCodeDoNotDisturbOn:
        case kShortCodeDoNotDisturbOff:
            NotifyShortCodeCmd(msg);
            break;
        case kShortCodeHuntGroupEnable:
            if (OnGroupMemberEnabled)
                OnGroupMemberEnabled(this, QString());
            break;
        case kShortCodeHuntGroupDisable:
            if (OnGroupMemberDisabled)
                OnGroupMemberDisabled(this, QString());
            break;
        default:
            break;
        }
        break;
    case CMAlerting:
    case CMInformation:
    case CMLocalHold:
        NotifyCMMsg(msg, MSG_COPYPROCESS);
        break;
    default:
        break;
    }
}

void TTelephonyEngine::NotifyCopyConfCallCMMsg(const CMMessage &msg) {
    // An unknown identifier creates a list entry here too, so a conference member can appear
    // without an earlier set-up.
    TCall *call = FindCall(msg.callid, false);
    if (call == nullptr)
        return;
    TCall::THold hold(call);
    call->m_ConferenceCall = true;
    switch (msg.command) {
    case CMSetup:
        // Keeps the own extension on the called side, whichever field it arrives in. With own
        // extension 201, the pairs 305/201 and 201/305 both give calling 305 and called 201.
        if (msg.info1.text != m_ExtnNumber) {
            call->m_CallingNumber = msg.info1.text;
            call->m_CalledNumber = msg.info2.text;
        } else {
            call->m_CallingNumber = msg.info2.text;
            call->m_CalledNumber = msg.info1.text;
        }
        break;
    case CMConnectAck:
        call->m_ConnectionState = CSConnected;
        call->m_Cause = CallCauses::Conference;
        if (OnConferenceCallAdd)
            OnConferenceCallAdd(this, call->m_CallingNumber, call);
        RequestCallInfo(msg.callid);
        break;
    case CMReleaseComp: {
        call->m_Cause = msg.cause;
        call->m_ConnectionState = CSNone;
        // Falls back to the own extension when no set-up has filled in the called number.
        const QString extn = call->m_CalledNumber.isEmpty() ? m_ExtnNumber : call->m_CalledNumber;
        if (OnConferenceCallDrop)
            OnConferenceCallDrop(this, extn, call);
        // A call taken off the list must not stay the active one.
        if (IsActiveCall(call))
            ClearActiveCall();
        Remove(call);
        break;
    }
    default:
        break;
    }
}

// The data-file records are in TelephonyEngineRecords.cpp, the short codes in
// TelephonyEngineShortCodes.cpp.
