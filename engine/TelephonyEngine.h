#pragma once
// The telephony engine: the call-control session of TVesko plus what the console sees of telephony,
// one TCall for every call the phone system reports, the call list and the active call, a mirror of
// the own extension's settings and an event for every change. Everything runs in the GUI thread:
// the callback thread hands each decoded message over by Synchronize, the data-file client its
// replies the same way, and the console's handlers run inside the engine's handling.
#include "engine/Call.h"
#include "engine/Userrighttemplate.h"
#include "engine/Vesko.h"

#include <QPointer>
#include <QString>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

class TKorvo;
struct TCodeRequest;
enum class TCodeOp;

using CCCallback = std::function<void(QObject *Sender, TCall *pCall)>;
using GroupStatusCallback = std::function<void(QObject *Sender, const QString &GroupNumber)>;
using GroupServiceStatusCallback =
    std::function<void(QObject *Sender, const QString &GroupNumber, int Reason)>;
using AbsentMsgCallback = std::function<void(QObject *Sender, bool bMsg, int MsgId, const QString &Msg)>;
using VMStatusCallback = std::function<void(QObject *Sender, const QString &Extn, int Msgs)>;
using SysInfoCallback =
    std::function<void(QObject *Sender, const QString &Ver, bool ConferenceSupport, bool VoicemailSupport,
                       bool Mailvex, bool VoicemailRecord, int NumAccountCode)>;
using StatusChangedCallback = std::function<void(QObject *Sender, std::int32_t Item)>;
using DNDXCallback = std::function<void(QObject *Sender, const QString &Extn, bool Added)>;
using ACDMonitorCallback = std::function<void(QObject *Sender, const QString &QName, const QString &QExtn,
                                              int Queued, int Ringing, int Recall)>;
using ACDMonitorCallback2 = std::function<void(QObject *Sender, const QString &QName, const QString &QExtn,
                                               const QString &CallId, bool IsAdded, bool IsRecall)>;
using ParkSlotParkedCallback = std::function<void(QObject *Sender, const QString &ParkSlot,
                                                  const QString &CallerCLI, const QString &Tag)>;
using CodeRequestToMakeCall =
    std::function<void(QObject *Sender, const QString &DisplayString, const QString &CallId)>;
using VoicemailCallback =
    std::function<void(QObject *Sender, int Type, const QString &MsgId, const QString &Time,
                       const QString &Duration, const QString &Number)>;
using ConferenceCallback = std::function<void(QObject *Sender, const QString &Extn, TCall *pCall)>;
using TransferRefusedCallback = std::function<void(QObject *Sender, TCall *pCall, const QString &Number)>;
using MonitorConferenceCallback =
    std::function<void(QObject *Sender, const QString &ConfId, int Reason, const QString &Extn)>;

class TTelephonyEngine : public TVesko {
public:
    explicit TTelephonyEngine(QObject *owner = nullptr);
    ~TTelephonyEngine() override;

    // The own extension's settings, as the last user record and the notifications gave them.
    bool ForwardUnconditional() const { return m_ForwardUnconditional; }
    bool ForwardOnBusy() const { return m_ForwardOnBusy; }
    bool ForwardOnNoAnswer() const { return m_ForwardOnNoAnswer; }
    bool ForwardHuntgroupCalls() const { return m_ForwardHuntgroupCalls; }
    bool DoNotDisturb() const { return m_DoNotDisturb; }
    bool CallWaiting() const { return m_CallWaiting; }
    bool BusyOnHeld() const { return m_BusyOnHeld; }
    bool Voicemail() const { return m_Voicemail; }
    bool VoicemailRingback() const { return m_VoicemailRingback; }
    bool OffHookStation() const { return m_OffHookStation; }
    bool CanIntrude() const { return m_CanIntrude; }
    bool ExtnConfigLoaded() const { return m_ExtnConfigLoaded; }
    QString ForwardNumber() const { return m_ForwardNumber; }
    QString ForwardBusyNumber() const { return m_ForwardBusyNumber; }
    QString FollowMeToNumber() const { return m_FollowMeToNumber; }
    bool EnbIntFwdUncond() const { return m_EnbIntFwdUncond; }
    bool EnbIntFwdBusyNoAns() const { return m_EnbIntFwdBusyNoAns; }
    bool EnbMobileTwinning() const { return m_EnbMobileTwinning; }
    QString MobileTwinningNo() const { return m_MobileTwinningNo; }
    QString ExtnNumber() const { return m_ExtnNumber; }
    QString LastDialledNumber() const { return m_LastDialledNumber; }

    // The user's rights template, as the last "user_info3" record gave it.
    const CfgUserRightTemplate &UserRightTemplate() const { return m_UserRightTemplate; }

    // The data-file client this engine created, or null when another engine did.
    TKorvo *Korvo() const { return m_Korvo; }

    // Events; the sender is the engine.
    CCCallback OnCallParked;
    CCCallback OnCallInfoChanged;
    CCCallback OnCallRecall;
    CCCallback OnCallSetup;
    CCCallback OnCallSetupAck;
    CCCallback OnCallAlerting;
    CCCallback OnCallConnected;
    CCCallback OnCallHeld;
    CCCallback OnPartialConnect;
    CCCallback OnCallStatus;
    CCCallback OnCallRelease;
    CCCallback OnCallReleaseComp;
    // The phone system refused the call's transfer to that number; the call stays as it was.
    TransferRefusedCallback OnTransferRefused;
    // Declared for binding; nothing raises it.
    CCCallback OnCallInformation;
    TNotifyEvent OnRefreshConfig;
    TNotifyEvent OnExtnStatusUpdate;
    GroupStatusCallback OnGroupMemberEnabled;
    GroupStatusCallback OnGroupMemberDisabled;
    GroupServiceStatusCallback OnGroupServiceStatusChanged;
    AbsentMsgCallback OnAbsentMsgChanged;
    VMStatusCallback OnVoicemailStatus;
    SysInfoCallback OnSystemInfo;
    StatusChangedCallback OnStatusChanged;
    DNDXCallback OnDNDException;
    GroupServiceStatusCallback OnMonitorUserChanged;
    GroupServiceStatusCallback OnMonitorQueueChanged;
    ACDMonitorCallback OnMonitorQueueChangedEx;
    ACDMonitorCallback2 OnMonitorQueueChangedEx2;
    ParkSlotParkedCallback OnParkSlotParked;
    GroupStatusCallback OnParkSlotUnParked;
    CodeRequestToMakeCall OnCodeRequestToMakeCall;
    VoicemailCallback OnGetVMMessages;
    ConferenceCallback OnConferenceCallInitiated;
    ConferenceCallback OnConferenceCallAdd;
    ConferenceCallback OnConferenceCallDrop;
    MonitorConferenceCallback OnMonitorConfChangedEvent;

    // The call list. Lookups walk it from the front and take the first match.
    TCall *Find(const QString &id) const;
    TCall *Find(const std::string &id) const;
    TCall *Find(const CMCallId &id) const;
    // The list takes over the reference the caller hands it.
    void Add(TCall *call);
    // Removes the first call with that identifier and releases the list's reference on it.
    bool Delete(const QString &id);
    // Releases the active call and every call of the list.
    void Clear();
    int CallCount() const { return static_cast<int>(m_CallList.size()); }
    // Null out of range.
    TCall *Calls(int index) const;
    TCall *ActiveCall() const { return m_ActiveCall; }

    // The call a message is about: through the active call when the identifier carries none (second
    // part -1 or 0) or when asked to, otherwise by identifier, made and listed when new.
    TCall *FindCall(const CMCallId &id, bool useActiveCall);
    void MakeActiveCall(TCall *call);
    bool IsActiveCall(TCall *call) const;
    void PutActiveCallOnHold(TCall *call, CallCause cause);
    void PutReminderCallOnHold(TCall *call, CallCause cause);
    void TerminateActiveCall(TCall *call);
    TCall *FindOutgoingCall() const;

    // Asks the data-file client for the call's information record; only "%d.%d.%d" identifiers are
    // asked for, as the identifier becomes part of the file name.
    void RequestCallInfo(const QString &id);
    void RequestCallInfo(const CMCallId &id);

    // Asks the phone system for its system information (answered by a short-code notification).
    bool GetSystemInfo();

    // Data-file replies: the own user record and the call-information record.
    void TFTPUserInfo2(TKorvo *Sender, const std::uint8_t *pData, int len);
    void TFTPUserInfo3(TKorvo *Sender, const std::uint8_t *pData, int len);
    void TFTPCallInfo(TKorvo *Sender, const std::uint8_t *pData, int len);
    void TFTPUserDefine(TKorvo *Sender, const std::string &cmd, const std::uint8_t *pData, int len);
    // Splits a voicemail-status text into mailbox and message count; false when the count is not a
    // number, and the message is then dropped.
    bool GetVMStatusDetails(const QString &text, QString &mailbox, int &count);

    // A conference's monitoring name without its ";CONF" suffix.
    static QString MonitorIDToConferenceID(const QString &text);

    // TVesko.
    void fWriteDebug(bool value) override;
    void fWriteDemoMode(bool value) override;
    void NotifySessionOpen(int reason) override;
    void NotifySessionClosed(int reason) override;
    void ResetVesko() override;
    void NotifyCMMsg(const CMMessage &msg, CMMsgType type) override;
    void NotifyCopyCallCMMsg(const CMMessage &msg) override;
    void NotifyCopyProcessCMMsg(const CMMessage &msg) override;
    void NotifyCopyConfCallCMMsg(const CMMessage &msg) override;
    void NotifyShortCodeCmd(const CMMessage &msg) override;

    // The command name of a park-slot request is this tag followed by the slot, so that no slot name
    // can be taken for one of the data-file client's own commands.
    static constexpr const char *kParkSlotTag = "ParkSlot:";

protected:
    // Stops the session's threads and the data-file client's thread. A class derived from the
    // engine calls it first in its destructor, so that no thread runs into its parts as they go.
    void StopThreads();

    // Takes the call out of the list (this very object) and releases the list's reference.
    bool Remove(TCall *call);
    void ClearActiveCall();

    // The own-extension mirror, filled by the user record and the short-code notifications.
    bool m_ForwardUnconditional = false;
    bool m_ForwardOnBusy = false;
    bool m_ForwardOnNoAnswer = false;
    bool m_ForwardHuntgroupCalls = false;
    bool m_DoNotDisturb = false;
    bool m_CallWaiting = false;
    bool m_BusyOnHeld = false;
    bool m_Voicemail = false;
    bool m_VoicemailRingback = false;
    bool m_OffHookStation = false;
    bool m_CanIntrude = false;
    bool m_ExtnConfigLoaded = false;
    QString m_ForwardNumber;
    QString m_ForwardBusyNumber;
    QString m_FollowMeToNumber;
    bool m_EnbIntFwdUncond = false;
    bool m_EnbIntFwdBusyNoAns = false;
    bool m_EnbMobileTwinning = false;
    QString m_MobileTwinningNo;
    QString m_ExtnNumber;
    QString m_LastDialledNumber;
    int m_AbsentMsgNumber = 0;
    QString m_AbsentText;

private:
    // A new call of this engine's session, with that identifier (not yet in the list).
    TCall *NewCall(const QString &id);
    void Raise(const CCCallback &event, TCall *call);
    void HandleReleaseComp(const CMMessage &msg, TCall *call, CMMsgType type);
    void HandleCallStatus(const CMMessage &msg, TCall *call);
    void HandleVoicemailStatus(const CMMessage &msg);
    void HandleVoicemailListing(const CMMessage &msg, TCall *call);
    bool SendVoicemailAnswer(const char *keyword, const QString &second);
    void ApplyUserRecord(const std::uint8_t *pData, int len, bool userInfo3);
    // Short-code notifications.
    bool ApplyOwnSetting(const CMMessage &msg);
    void HandleMonitorChange(const CMMessage &msg);
    void RequestParkSlotRecord(const CMMessage &msg);
    void HandleConferenceBegun(const CMMessage &msg);
    void HandleConferenceAnswer(const CMMessage &msg);
    void HandleRefreshConfig();
    void HandleSystemInfo(const CMMessage &msg);
    void HandleAbsentText(const CMMessage &msg);

    std::vector<TCall *> m_CallList;
    TCall *m_ActiveCall = nullptr;
    CfgUserRightTemplate m_UserRightTemplate;
    TKorvo *m_Korvo = nullptr;
    // Every call this engine made that is still alive, so that the ones the console still holds when
    // the engine goes can be cut off from it.
    std::vector<QPointer<TCall>> m_MadeCalls;

    // ---- Operations and settings ----
public:
    // Own-extension settings. A writer does nothing when the value equals the stored one; otherwise
    // it stores the value and sends it. A number that is not a dial string is refused and changes
    // nothing.
    void SetForwardUnconditional(bool value);
    void SetForwardOnBusy(bool value);
    void SetForwardOnNoAnswer(bool value);
    void SetForwardHuntgroupCalls(bool value);
    void SetDoNotDisturb(bool value);
    void SetCallWaiting(bool value);
    void SetBusyOnHeld(bool value);
    void SetVoicemail(bool value);
    void SetVoicemailRingback(bool value);
    void SetOffHookStation(bool value);
    void SetEnbIntFwdUncond(bool value);
    void SetEnbIntFwdBusyNoAns(bool value);
    void SetEnbMobileTwinning(bool value);
    void SetForwardNumber(const QString &value);
    void SetForwardBusyNumber(const QString &value);
    void SetFollowMeToNumber(const QString &value);
    void SetMobileTwinningNo(const QString &value);

    // Settings of another user, named by extension; they leave the engine's own settings alone.
    void SetForwardUnconditionalFor(bool on, const QString &extension);
    void SetForwardOnBusyFor(bool on, const QString &extension);
    void SetForwardOnNoAnswerFor(bool on, const QString &extension);
    void SetDoNotDisturbFor(bool on, const QString &extension);
    void SetForwardHuntgroupCallsFor(bool on, const QString &extension);
    void BarOutgoingCallFor(bool on, const QString &extension);
    void SetEnbIntFwdUncondFor(bool on, const QString &extension);
    void SetEnbIntFwdBusyNoAnsFor(bool on, const QString &extension);
    void SetEnbMobileTwinningFor(bool on, const QString &extension);
    void SetForwardNumberFor(const QString &number, const QString &extension);
    void SetForwardBusyNumberFor(const QString &number, const QString &extension);
    void SetFollowMeToNumberFor(const QString &number, const QString &extension);
    void SetMobileTwinningNoFor(const QString &number, const QString &extension);
    bool SetHuntGroupEnableFor(int group, const QString &extension);
    bool SetHuntGroupDisableFor(int group, const QString &extension);

    // The operations below return true when their request (both of a pair) was queued.
    bool MonitorItem(const QString &item, bool on);
    bool MonitorUser(const QString &extension, bool on);
    bool MonitorQueue(const QString &queueName, bool on);
    bool MonitorParkSlot(const QString &parkSlot, bool on);
    bool MonitorConference(const QString &conferenceId, bool on);

    bool MakeCall(const QString &number);
    bool MakeCall(const QString &number, const QString &tag);
    // Made while a call is held (flag 126); the last dialled number stays.
    bool MakeCall(const QString &number, const QString &tag, std::uint8_t flag);
    // The digits (account and authorisation codes among them) are never traced.
    bool SendDTMFKey(const QString &digits);
    bool Page(const QString &number);
    bool PickupQueue(const QString &callId);
    bool UnPark(const QString &parkSlot);
    bool CallIntrude(const QString &extension);
    bool CallListen(const QString &extension);
    bool PulseRelay(const QString &relay);
    bool Reclaim();
    bool Conference();
    bool RingBackWhenFree(const QString &extension);
    bool BarOutgoingCall(const QString &extension, bool on);
    bool DisplayMessage(const QString &extension, const QString &text);
    bool InviteToConference(const QString &extension, const QString &conferenceId, const QString &text,
                            int flags);

    bool RequestVM(const QString &extension);
    // The engine's own user's mailbox.
    bool GetVMMessages();
    bool GetVMMessages(const QString &mailbox);

    bool HuntGroupEnable(int group);
    bool HuntGroupDisable(int group);
    bool HuntGroupInService(int group, bool inService);
    bool HuntGroupNightService(int group, bool nightService);

    bool GetDNDExceptionList();
    bool DNDExceptionAdd(const QString &extension);
    bool DNDExceptionRemove(const QString &extension);
    // The text is sent without control characters and cut to fit the request; that is what is stored.
    bool SetAbsentText(int number, const QString &text);
    void GetAbsentText(int &number, QString &text) const;

private:
    // Queues the request of one table row; false for a refused value (none).
    bool SendCode(const TCodeRequest *request, const QString *text2 = nullptr);
    void WriteSwitch(bool &stored, bool value, TCodeOp op);
    void WriteNumber(QString &stored, const QString &value, TCodeOp op);
    void WriteFor(TCodeOp op, bool on, const QString &extension, const QString &value = {});
    // A set-up followed by a second request, both queued or neither.
    bool SendSetupPair(int setupCode, std::uint8_t setupFlag, int command, int shortCode,
                       const QString &text1, const QString *text2);
};
