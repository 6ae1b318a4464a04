#pragma once
// The simulated phone system of demo mode: seven users, four hunt groups and eight account codes.
// It answers the call-control session in place of the phone system (request packets in, answer
// packets out), plays the outside world for the control panel (calls towards the operator, users'
// busy-lamp states) and answers the data-file client's requests with files built from its data, in
// the phone system's layouts (engine/DataFileWriter.h).
#include "engine/CallControlPackets.h"
#include "engine/DemoCallControlHooks.h"
#include "engine/DemoEngineHooks.h"
#include "platform/Component.h"
#include "platform/Sync.h"

#include <QDateTime>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <atomic>
#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <vector>

class TEventObject;
class TFormDemoEngine;
class TKorvo;
class TqzTrayIcon;

struct TDemoUser {
    QString UserName;
    QString Number;
    QString FullName;
    bool Busy = false;
    bool DND = false;
    // Forwarding of all calls: the lamp's "Divert All".
    bool DivertAll = false;
    bool Voicemail = false;
    // The rest of the user's forwarding, as the console sets it.
    bool ForwardOnBusy = false;
    bool ForwardOnNoAnswer = false;
    bool ForwardHuntgroupCalls = false;
    bool IntFwdUnconditional = false;
    bool IntFwdBusyNoAnswer = false;
    QString ForwardNumber;
    QString ForwardBusyNumber;
    QString FollowMeToNumber;
};

struct TDemoGroup {
    QString Name;
    QString Number;
    QStringList Members;
    // Identifiers of the calls waiting for the group, oldest first.
    std::vector<QString> Queue;
};

struct TDemoConference {
    QString Name;
    // User names of the parties in it.
    QStringList Members;
};

struct TDemoData {
    QString SystemName;
    // The phone system's address in the server-address file: the fake phone system's loopback.
    QString Address;
    QString Version;
    std::uint32_t SourceAddress = 0;
    bool ConferenceSupport = false;
    bool VoicemailSupport = false;
    bool MailvexSupport = false;
    bool RecordingSupport = false;
    std::vector<TDemoUser> Users;
    std::vector<TDemoGroup> Groups;
    QStringList AccountCodes;
    std::vector<TDemoConference> Conferences;
};

// One simulated call.
struct TDEMOCALL {
    // The state numbers of ConnState, and one of the simulator's own.
    static constexpr int Idle = 0;
    static constexpr int InRinging = 2;
    static constexpr int Connected = 3;
    static constexpr int OutRinging = 5;
    static constexpr int OnHold = 7;
    static constexpr int Parked = 8;
    // Refused by the phone system: it stays with the operator until it is hung up.
    static constexpr int Disconnected = 9;
    static constexpr int Queued = 10;

    // Index into the demo groups, -1 without a group.
    int Group = -1;
    int State = Idle;
    QString CallerNumber;
    QString CallerUserName;
    QString CalledNumber;
    QString CalledName;
    QString CallId;
    // The second, internal identifier that takes the next number of the counter.
    QString InternalId;
    QString Tag;
    // The park slot the call waits in (state Parked).
    QString ParkSlot;
    QDateTime Created;
    // The console has been told of the call, so ending it must be reported.
    bool Announced = false;
    // The operator's own call (set up from the console), not one offered by the panel.
    bool FromOperator = false;
};

// What became of a call the control panel asked for.
enum class TDemoCallResult { Made, NoSession, NoSuchCaller, NoSuchGroup };

class TDemoEngine : public TComponent, public TDemoEngineHooks, public TDemoCallControlHooks {
public:
    // The longest user name a session is opened for.
    static constexpr int kMaxUserName = 63;

    explicit TDemoEngine(TComponent *owner = nullptr, const QString &name = QStringLiteral("DemoEngine"));
    ~TDemoEngine() override;
    TDemoEngine(const TDemoEngine &) = delete;
    TDemoEngine &operator=(const TDemoEngine &) = delete;

    // The process-wide demo engine (the last one constructed), or null; the first call sets up its
    // tray icon. GUI thread only.
    static TDemoEngine *GetDemoEngine(QObject *owner);

    // TDemoEngineHooks (GUI thread).
    void RegisterKorvo(TKorvo *client) override;
    // The data-file client's own names ("nasystemw/..."): the user lists (user_list8, user_list,
    // user_list2), hunt_list, dir_list (the users as entries), AccountCode and who_is; with an
    // argument, hunt_info and hunt_call_list (the calls queued in the group now) of a group by name or
    // number, MemberOf, user_info, user_info2 and user_info3 of a demo user by number or user name,
    // and call_info of a call in the call list. Any other name, or an argument that names nothing, is
    // answered "NOT FOUND" with the not-found flag set.
    void HandleTFTPRequest(const std::string &fileName, std::vector<uint8_t> &reply, uint32_t &sourceAddress,
                           bool &notFound) override;

    // TDemoCallControlHooks (call-control thread).
    bool HandleCMMsg(const std::uint8_t *packet, int length) override;
    bool GetNextMessage(std::vector<std::uint8_t> &packet) override;
    void SetSessionUserName(const std::string &userName) override;
    void SetAnswerEvent(TEventObject *event) override;
    void SessionReset() override;

    // The first demo user whose number or user name equals the text exactly; -1 for none.
    int LocateUser(const QString &text) const;

    // The control panel's actions (GUI thread). They need an open session.
    TDemoCallResult MakeCall(const QString &caller, const QString &tag, const QString &calledNumber,
                             const QString &calledName);
    TDemoCallResult MakeGroupCall(const QString &caller, const QString &tag, const QString &groupName);
    void DropCall(const QString &callId);
    // Sends the users' busy-lamp states to the registered data-file clients.
    void DoBLFBroadcast();

    // The demo data as it stands (copies, taken under the lock).
    TDemoData DemoData() const;
    std::vector<TDEMOCALL> Calls() const;
    // Sets one user's four status flags (the panel's user-status menu).
    void SetUserStatus(int user, bool busy, bool dnd, bool divertAll, bool voicemail);
    // The user the demo session was opened for, -1 without a session.
    int SessionUser() const;
    // Answers waiting for the call-control thread.
    int QueuedMessages() const;
    // One busy-lamp status byte per user, in user order.
    std::vector<std::uint8_t> BLFStatus() const;

    // The tray icon's click: the control panel, made at its first use, is shown.
    void TrayIconCB(QObject *sender);
    // The tray icon is in a notification area, so a hidden panel can be opened again.
    bool TrayIconPlaced() const;
    TqzTrayIcon *TrayIcon() const { return m_TrayIcon; }
    TFormDemoEngine *Panel() const { return m_Panel; }
    // Refreshes the panel's call rows from the call list (GUI thread).
    void RefreshPanel();

protected:
    void SetupTrayIcon() override;

private:
    struct TSession {
        int User = -1;
        TDEMOCALL *Current = nullptr;
        // The call that was current when a consultation call began.
        TDEMOCALL *Second = nullptr;
    };
    struct TRequest;
    // The texts of one simulated message, by the field that carries them.
    struct TTexts {
        QString Info1;
        std::string Ascii1;
        QString Info2;
        std::string Ascii2;
        QString Info3;
        QString WideText;
        // As sent: UTF-16 little-endian text, or 8-bit text where the reader takes it so.
        std::vector<std::uint8_t> Trailer;
    };

    void LoadDemoData();
    void ShowPanel();

    // The data files (under m_Lock): false for a name the simulator does not serve.
    bool ServeDataFile(const std::string &fileName, std::vector<std::uint8_t> &file) const;
    const TDemoGroup *FindGroup(const QString &nameOrNumber) const;

    // Everything below runs under m_Lock.
    TDEMOCALL *CreateCall(int callerUser, const QString &tag, const QString &calledNumber,
                          const QString &calledName);
    void AddToCallList(std::unique_ptr<TDEMOCALL> call);
    void RemoveFromCallList(TDEMOCALL *call);
    TDEMOCALL *GetFromCallList(const QString &callId) const;
    TDEMOCALL *FindCall(const QString &callId) const;
    // The first call, in the order the callers came, that waits for the operator: queued in a group
    // (unless `queued` is false), or made from the panel while the operator was busy.
    TDEMOCALL *GetWaitingCallFromList(bool queued = true) const;
    // Queued in its group, or a panel call not offered yet.
    static bool Waits(const TDEMOCALL &call);
    // Waits, and may ring the session's user.
    bool WaitsForOperator(const TDEMOCALL &call) const;
    void UpdateDisplay();

    void HandleRequest(const TRequest &request);
    void HandleShortCode(const TRequest &request);
    void Dial(const TRequest &request);
    // A number the phone system reaches: a demo user's or a group's number or name.
    bool IsKnownNumber(const QString &number) const;
    // The phone system's refusal of a transfer to a number it does not know: the call stays.
    void RefuseTransfer(TDEMOCALL *call);
    // Forwarding and do-not-disturb of the operator or, behind "@POST=" extension ";", of another user.
    void SetUserFeature(const TRequest &request);
    // The current call makes way for another: held, or ended when it was refused.
    void PutCurrentCallAside();
    void Page(const QString &target);
    void Park(const QString &slot);
    void UnPark(const QString &slot);
    // A queued call taken by the console's queue pick-up: it leaves the queue and is connected.
    void PickUp(TDEMOCALL *call);
    void ConnectCurrentCall();
    // Ends the session (close or reset): the parked calls and those that wait for the operator stay,
    // a ringing one waiting again; the others end.
    void EndSession();
    void Recall(const QString &callId);
    void HoldCurrentCall();
    void OfferCall(TDEMOCALL *call);
    void OfferWaitingCall(bool queued = true);
    // True when the call, still ringing, went back to its group's queue instead of ending.
    bool EndCall(TDEMOCALL *call);
    // The release complete of an announced call that ends, as the engine needs it to let go of it.
    void SendReleaseComplete(const TDEMOCALL &call, bool current, bool ringing, int cause);
    void JoinQueue(TDEMOCALL *call);
    // Into its group's queue (once) at the place its arrival gives it.
    void PlaceInQueue(TDEMOCALL *call);
    void LeaveQueue(TDEMOCALL *call);
    void SendQueueMsg(const TDEMOCALL &call, bool joins);
    // The park slot's monitor notice: a call parked in it, or the slot free again.
    void SendParkMsg(const QString &slot, const QString &callId);
    // The copy-call message, then the call-control message, with the call's identifier and its tag
    // as the trailing text, and the texts given.
    void Announce(CMCommand command, const TDEMOCALL &call, TTexts texts = {}, int shortCode = 0);
    void DoGetSystemInfoReply();

    void SendMsg(std::uint8_t packetType, CMCommand command, int shortCode, int value, const QString &callId,
                 const TTexts &texts = {});
    void SendReplyMsg(std::vector<std::uint8_t> packet);
    void SendAckMsg(std::uint8_t sequence);
    void SendErrorMsg(std::uint8_t sequence);
    void SendCloseMsg(std::uint8_t sequence);

    mutable TCriticalSection m_Lock;
    TDemoData m_Data;
    std::vector<QPointer<TKorvo>> m_Clients;
    std::unique_ptr<TSession> m_Session;
    std::string m_SessionUserName;
    std::uint8_t m_SendSeq = 0;
    // The session's first user list is followed by the busy lamps, as the phone system sends them.
    bool m_BroadcastPending = false;
    // The previous login of each user (by index), for the login history.
    std::vector<QDateTime> m_LastLogin;
    QDateTime m_PreviousLogin;
    std::deque<std::vector<std::uint8_t>> m_Messages;
    TEventObject *m_AnswerEvent = nullptr;
    std::vector<std::unique_ptr<TDEMOCALL>> m_CallList;

    TqzTrayIcon *m_TrayIcon = nullptr;
    TFormDemoEngine *m_Panel = nullptr;
    bool m_Destroying = false;
    // Work posted to the GUI thread checks it: the engine may be gone by then.
    std::shared_ptr<std::atomic<bool>> m_Alive;
    std::atomic<bool> m_RefreshPosted{false};
};
