#pragma once
// One call as the console sees it: identifier, direction, state, cause, parties, display text, tag
// and flags, and the call-control requests that act on it. The engine creates every call and changes
// its fields; the console reads them and holds references on the calls it shows. A call has no Qt
// parent: it lives until its last reference is released, and then deletes itself.
#include "engine/CallControlPackets.h"
#include "engine/TraceLog.h"

#include <QObject>
#include <QString>

#include <array>
#include <cstdint>
#include <functional>
#include <string>

class TVesko;
class TTelephonyEngine;

enum ConnState {
    CSNone = 0,
    CSIncoming = 1,
    CSInRinging = 2,
    CSConnected = 3,
    CSOutgoing = 4,
    CSOutRing = 5,
    CSBusy = 6,
    CSOnHold = 7,
    CSParked = 8,
    CSDisconnected = 9,
};

enum CallDirection { UNKNOWN = 0, INCOMING_CALL = 1, OUTGOING_CALL = 2 };

// The phone system's call cause, 0 to 133.
using CallCause = int;

using TNotifyEvent = std::function<void(QObject *Sender)>;

class TCall : public QObject, public TTraced {
public:
    // The reference count starts at 1, held by whoever constructs the call.
    explicit TCall(TVesko *session);
    TCall(const TCall &) = delete;
    TCall &operator=(const TCall &) = delete;

    // Returns the count before the addition.
    int AddRef();
    // Returns the count after the subtraction; at 0 raises OnDestroy and deletes the call.
    int Release();

    // Holds one reference for as long as it lives, so that every path gives it back.
    class THold {
    public:
        explicit THold(TCall *call) : m_Call(call) {
            if (m_Call != nullptr)
                m_Call->AddRef();
        }
        ~THold() {
            if (m_Call != nullptr)
                m_Call->Release();
        }
        THold(const THold &) = delete;
        THold &operator=(const THold &) = delete;
        TCall *get() const { return m_Call; }

    private:
        TCall *m_Call;
    };

    // Raised when the last reference is released, just before the call deletes itself.
    TNotifyEvent OnDestroy;

    int Duration() const { return m_Duration; }
    bool Secondary() const { return m_Secondary; }
    bool VoicemailCall() const { return m_VoicemailCall; }
    bool PagingCall() const { return m_PagingCall; }
    bool ConferenceCall() const { return m_ConferenceCall; }
    bool CallingNumberWithheld() const { return m_CallingNumberWithheld; }
    CallDirection Direction() const { return m_Direction; }
    CMMsgType MsgType() const { return m_MsgType; }
    CallCause Cause() const { return m_Cause; }
    ConnState ConnectionState() const { return m_ConnectionState; }
    QString Id() const { return m_Id; }
    QString CallingUser() const { return m_CallingUser; }
    QString CallingNumber() const { return m_CallingNumber; }
    void SetCallingNumber(const QString &value) { m_CallingNumber = value; }
    QString CalledUser() const { return m_CalledUser; }
    QString CalledNumber() const { return m_CalledNumber; }
    QString DialledNumber() const { return m_DialledNumber; }
    QString Tag() const { return m_Tag; }
    // Only with a session: stores the tag and sends it to the phone system.
    void SetTag(const QString &value);
    QString Display() const { return m_Display; }
    QString ReminderNumber() const { return m_ReminderNumber; }
    QString HandsetDisplayNumber() const { return m_HandsetDisplayNumber; }
    bool IsInternal() const { return m_IsInternal; }
    bool WasConnected() const { return m_WasConnected; }
    void SetWasConnected(bool value) { m_WasConnected = value; }
    bool XferedCall() const { return m_XferedCall; }
    void SetXferedCall(bool value) { m_XferedCall = value; }

    TVesko *Session() const { return m_Session; }
    int RefCount() const { return m_RefCount; }

    // Requests: true when queued; false without a session, without an open session or with a full
    // queue. Numbers and identifiers that do not fit their request field are refused, never cut.
    bool Answer();
    bool Hold();
    bool HoldAgainst(const QString &number);
    // Returns at once; the session's requests that follow wait 350 ms (kRecallWaitMs) for the phone
    // system to take the call back.
    bool Recall();
    bool Transfer(const QString &number, const QString &option);
    bool TransferComplete(const QString &heldCallId);
    bool TransferToVM(const QString &mailbox);
    bool TransferToEnhancedConference(const QString &conferenceId, const QString &channelId);
    bool TransferToSimpleConference(const QString &conferenceId);
    bool Park(const QString &parkSlot);
    bool ReleaseCall();
    bool ReleaseComp();
    bool Record();

    // Voicemail-message controls; only on a voicemail call.
    bool PlayVoicemailMsg(const QString &msgId);
    bool DeleteVoicemailMsg(const QString &msgId);
    bool SaveVoicemailMsg(const QString &msgId);
    bool NextVoicemailMsg();
    bool PreviousVoicemailMsg();
    bool ForwardCurrentMsg();
    bool RewindCurrentMsg();

    // Sets HandsetDisplayNumber from Display and returns it.
    std::string ExtractDisplayNumber();
    // The number a display text carries after its last '>' (up to a '('), empty when none.
    static QString DisplayNumberOf(const QString &display);

    // Always written, whatever the session's Debug switch says.

    // Reads "%d.%d.%d" (the second part may also be written unsigned); false for anything else.
    static bool ParseId(const QString &text, CMCallId &id);

    // The longest first text and UTF-8 text a request carries whole.
    static constexpr int kMaxFirstTextUnits = 127;
    static constexpr int kMaxUtf8TextBytes = 199;
    static constexpr int kMaxConferenceIdUnits = 16;
    static constexpr int kRecallWaitMs = 350;

private:
    friend class TTelephonyEngine;
    ~TCall() override;

    bool Send(int command, int shortCode, const QString *text1, const QString *text2, std::uint8_t flag);
    bool Send(CMCommand command, int shortCode, const QString *text1, const CMCallId &callId,
              const QString *text2, std::uint8_t flag);
    bool SendVoicemailControl(const char *keyword, const QString &msgId);

    TVesko *m_Session;
    int m_RefCount = 1;

    int m_Duration = 0;
    bool m_Secondary = false;
    bool m_VoicemailCall = false;
    bool m_PagingCall = false;
    bool m_ConferenceCall = false;
    bool m_CallingNumberWithheld = false;
    CallDirection m_Direction = UNKNOWN;
    CMMsgType m_MsgType = MSG_CMMSG;
    CallCause m_Cause = 0;
    ConnState m_ConnectionState = CSNone;
    QString m_Id;
    QString m_CallingUser;
    QString m_CallingNumber;
    QString m_CalledUser;
    QString m_CalledNumber;
    QString m_DialledNumber;
    QString m_Tag;
    QString m_Display;
    QString m_ReminderNumber;
    QString m_HandsetDisplayNumber;
    bool m_IsInternal = true;
    bool m_WasConnected = false;
    bool m_XferedCall = false;
    // The number of the transfer last asked for, until the phone system refuses it or the call goes.
    QString m_TransferNumber;

    // The engine found the call through its active call (read by the release handling only).
    bool m_FoundByActiveCall = false;
    // Year, month, day, hours, minutes, seconds of the call's start and of its last record.
    std::array<std::uint16_t, 6> m_StartTime{};
    std::array<std::uint16_t, 6> m_RecordTime{};
};
