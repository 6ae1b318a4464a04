// The telephony engine's data-file records: the own user record, the call-information record, the
// park-slot record and the voicemail-status text.
#include "engine/CommaFieldReader.h"
#include "engine/EngineRecords.h"
#include "engine/Korvo.h"
#include "engine/TelephonyEngine.h"

#include <cstring>

namespace {

QString ReplyText(const std::uint8_t *pData, int len) {
    return TCommaFieldReader::FromUtf16BE(pData, len);
}

} // namespace

void TTelephonyEngine::TFTPUserInfo2(TKorvo *, const std::uint8_t *pData, int len) {
    ApplyUserRecord(pData, len, false);
}

void TTelephonyEngine::TFTPUserInfo3(TKorvo *, const std::uint8_t *pData, int len) {
    ApplyUserRecord(pData, len, true);
}

void TTelephonyEngine::ApplyUserRecord(const std::uint8_t *pData, int len, bool userInfo3) {
    const TUserRecord r = ParseUserRecord(ReplyText(pData, len), userInfo3);
    // The mirror is written directly: the record reports the phone system's state, nothing is sent back.
    m_ExtnNumber = r.ExtnNumber;
    m_ForwardOnBusy = r.ForwardOnBusy;
    m_ForwardOnNoAnswer = r.ForwardOnNoAnswer;
    m_ForwardUnconditional = r.ForwardUnconditional;
    m_ForwardNumber = r.ForwardNumber;
    m_ForwardBusyNumber = r.ForwardBusyNumber;
    m_DoNotDisturb = r.DoNotDisturb;
    m_FollowMeToNumber = r.FollowMeToNumber;
    m_CallWaiting = r.CallWaiting;
    m_Voicemail = r.Voicemail;
    m_VoicemailRingback = r.VoicemailRingback;
    m_ForwardHuntgroupCalls = r.ForwardHuntgroupCalls;
    m_OffHookStation = r.OffHookStation;
    m_CanIntrude = r.CanIntrude;
    m_AbsentMsgNumber = r.AbsentMsgNumber;
    m_AbsentText = r.AbsentText;
    m_BusyOnHeld = r.BusyOnHeld;
    if (userInfo3)
        m_UserRightTemplate = r.RightTemplate;
    if (OnExtnStatusUpdate)
        OnExtnStatusUpdate(this);
    if (userInfo3) {
        m_MobileTwinningNo = r.MobileTwinningNo;
        m_EnbMobileTwinning = r.EnbMobileTwinning;
    }
    m_ExtnConfigLoaded = true;
}

void TTelephonyEngine::TFTPCallInfo(TKorvo *, const std::uint8_t *pData, int len) {
    const TCallInfoRecord r = ParseCallInfoRecord(ReplyText(pData, len));
    CallDirection direction = OUTGOING_CALL;
    TCall *call = r.CallingCallId.isEmpty() ? nullptr : Find(r.CallingCallId);
    if (call == nullptr) {
        direction = INCOMING_CALL;
        call = r.CalledCallId.isEmpty() ? nullptr : Find(r.CalledCallId);
    }
    if (call == nullptr)
        return;
    // The console's handler may drop the call from every list it is in.
    TCall::THold hold(call);
    call->m_Direction = direction;
    call->m_CallingUser = r.CallingUser;
    call->m_CalledUser = r.CalledUser;
    call->m_DialledNumber = r.DialledNumber;
    call->m_CalledNumber = r.CalledNumber;
    call->m_CallingNumber = r.CallingNumber;
    call->m_CallingNumberWithheld = r.CallingNumberWithheld;
    call->m_ReminderNumber = r.ReminderNumber;
    if (call->m_CalledUser.isEmpty())
        call->m_CalledUser = r.UserName;
    if (r.StartTime.Complete)
        call->m_StartTime = r.StartTime.Numbers;
    if (r.RecordTime.Complete)
        call->m_RecordTime = r.RecordTime.Numbers;
    if (const std::optional<int> duration = CallDuration(r.StartTime, r.RecordTime))
        call->m_Duration = *duration;
    // Set here, not through SetTag: the tag came from the phone system.
    if (!r.Tag.isEmpty())
        call->m_Tag = r.Tag;
    call->m_IsInternal = r.IsInternal;

    if (call->m_Direction == OUTGOING_CALL && call->m_CalledNumber.isEmpty()) {
        call->m_CalledNumber = call->m_DialledNumber;
        Trace("TelephonyEngine - OUTGOING_CALL fCalledNumber = %s",
              call->m_CalledNumber.toUtf8().constData());
    }
    if (call->m_Direction == INCOMING_CALL && call->m_CallingNumber.isEmpty()) {
        call->m_CallingNumber = call->m_IsInternal ? QStringLiteral("internal") : QStringLiteral("external");
        Trace("TelephonyEngine - INCOMING_CALL pCall->fCallingNumber = %s",
              call->m_CallingNumber.toUtf8().constData());
    }
    if (!call->m_IsInternal)
        call->ExtractDisplayNumber();
    if (OnCallInfoChanged) {
        m_LastDialledNumber = call->m_CalledNumber;
        OnCallInfoChanged(this, call);
    }
}

void TTelephonyEngine::TFTPUserDefine(TKorvo *, const std::string &cmd, const std::uint8_t *pData, int len) {
    // Until the main window binds the client's OnTFTPUserDefine to itself, other tagged replies come
    // here too; only the park-slot requests are the engine's.
    const std::size_t tagLength = std::strlen(kParkSlotTag);
    if (cmd.compare(0, tagLength, kParkSlotTag) != 0)
        return;
    if (!OnParkSlotParked)
        return;
    const TParkSlotRecord r = ParseParkSlotRecord(ReplyText(pData, len));
    OnParkSlotParked(this, QString::fromStdString(cmd.substr(tagLength)), r.CallerCLI, r.Tag);
}

bool TTelephonyEngine::GetVMStatusDetails(const QString &text, QString &mailbox, int &count) {
    if (SplitVMStatus(text, mailbox, count))
        return true;
    Trace("GetVMStatusDetails: the message count of '%s' is not a number", text.toUtf8().constData());
    return false;
}
