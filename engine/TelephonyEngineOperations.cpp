// The engine's operations outside a particular call: the own extension's settings, the settings of
// another user, monitoring, making and paging calls, digits and texts, voicemail, hunt groups,
// do-not-disturb exceptions and the absent text. Each queues its request on the session and returns
// at once; the answers come back as messages.
#include "engine/TelephonyEngine.h"

#include "engine/DialStringCheck.h"
#include "engine/ShortCodeTable.h"

#include <vector>

namespace {

// The filler the set-up and information requests carry where a short code would stand.
constexpr int kCodeDial = 100;
// A paging call is set up with this code; the number follows as the paging short code.
constexpr int kCodePagingSetup = 104;
constexpr int kCodeIVRMessage = 70;
constexpr int kCodePickupQueue = 0;

// The pointer reaches into the optional. In Ptr(OwnRequest(...)) that optional is a temporary
// which lives until the end of the full expression, so it is good for the SendCode call around it
// but must not be kept in a variable. An empty optional becomes null, which SendCode takes as a
// refused value.
const TCodeRequest *Ptr(const std::optional<TCodeRequest> &request) {
    return request ? &*request : nullptr;
}

// Numbers that are dialled go whole or not at all.
bool DialableNumber(const QString &number) {
    // A number longer than the first text field is refused here, since a cut number would dial
    // somebody else. The size counts UTF-16 units, as QString does.
    return IsDialString(number) && number.size() <= kMaxFirstTextUnits;
}

} // namespace

// ---- Helpers ----

bool TTelephonyEngine::SendCode(const TCodeRequest *request, const QString *text2) {
    // Null means the request table refused the value; nothing is queued and the caller gets false.
    if (request == nullptr)
        return false;
    // The first text is passed even when the row left it empty, while the second is passed only
    // when the caller supplies one.
    return SendCMMsg(request->command, request->shortCode, &request->text1, text2, 0);
}

void TTelephonyEngine::WriteSwitch(bool &stored, bool value, TCodeOp op) {
    // The comparison is with the mirror, which the user record and notifications also fill, so
    // setting the same value twice sends one request only.
    if (stored == value)
        return;
    // Kept whether or not the request goes out; the phone system's notification confirms it.
    stored = value;
    SendCode(Ptr(OwnRequest(op, value)));
}

void TTelephonyEngine::WriteNumber(QString &stored, const QString &value, TCodeOp op) {
    if (stored == value)
        return;
    // The request is built before anything is stored, the reverse of WriteSwitch, because building
    // it is what checks the number. A refused number therefore leaves both the mirror and the
    // phone system as they were.
    const std::optional<TCodeRequest> request = OwnRequest(op, true, value);
    if (!request)
        return;
    stored = value;
    // The request is a named local here and known to be filled, so its address can be taken
    // without Ptr.
    SendCode(&*request);
}

void TTelephonyEngine::WriteFor(TCodeOp op, bool on, const QString &extension, const QString &value) {
    // No mirror member is touched, so there is no equality check either and a repeated call sends
    // again. The result is dropped because the setters built on this return nothing.
    SendCode(Ptr(RequestFor(op, on, extension, value)));
}

bool TTelephonyEngine::SendSetupPair(int setupCode, std::uint8_t setupFlag, int command, int shortCode,
                                     const QString &text1, const QString *text2) {
    std::vector<std::vector<std::uint8_t>> packets(2);
    // Both packets are built before either is queued. If the second cannot be built, the set-up
    // does not go out alone and leave a call begun without its number. The flag belongs to the
    // set-up; the second request carries 0.
    if (!BuildCMRequest(CMSetup, setupCode, nullptr, nullptr, setupFlag, packets[0]) ||
        !BuildCMRequest(command, shortCode, &text1, text2, 0, packets[1]))
        return false;
    // The two packets are handed over in one call, in this order: the set-up first, then the
    // request that relies on it.
    return SendCMPackets(packets);
}

// ---- Own-extension settings ----

void TTelephonyEngine::SetForwardUnconditional(bool value) {
    // With the mirror at false, a call with true stores true and sends the "on" form of the code;
    // a second call with true stops at the comparison. The other switches below work the same way.
    WriteSwitch(m_ForwardUnconditional, value, TCodeOp::ForwardUnconditional);
}

void TTelephonyEngine::SetForwardOnBusy(bool value) {
    WriteSwitch(m_ForwardOnBusy, value, TCodeOp::ForwardOnBusy);
}

void TTelephonyEngine::SetForwardOnNoAnswer(bool value) {
    WriteSwitch(m_ForwardOnNoAnswer, value, TCodeOp::ForwardOnNoAnswer);
}

void TTelephonyEngine::SetForwardHuntgroupCalls(bool value) {
    WriteSwitch(m_ForwardHuntgroupCalls, value, TCodeOp::ForwardHuntgroupCalls);
}

void TTelephonyEngine::SetDoNotDisturb(bool value) {
    WriteSwitch(m_DoNotDisturb, value, TCodeOp::DoNotDisturb);
}

void TTelephonyEngine::SetCallWaiting(bool value) {
    WriteSwitch(m_CallWaiting, value, TCodeOp::CallWaiting);
}

void TTelephonyEngine::SetBusyOnHeld(bool value) {
    WriteSwitch(m_BusyOnHeld, value, TCodeOp::BusyOnHeld);
}

void TTelephonyEngine::SetVoicemail(bool value) {
    WriteSwitch(m_Voicemail, value, TCodeOp::Voicemail);
}

void TTelephonyEngine::SetVoicemailRingback(bool value) {
    WriteSwitch(m_VoicemailRingback, value, TCodeOp::VoicemailRingback);
}

void TTelephonyEngine::SetOffHookStation(bool value) {
    WriteSwitch(m_OffHookStation, value, TCodeOp::OffHookStation);
}

void TTelephonyEngine::SetEnbIntFwdUncond(bool value) {
    WriteSwitch(m_EnbIntFwdUncond, value, TCodeOp::EnbIntFwdUncond);
}

void TTelephonyEngine::SetEnbIntFwdBusyNoAns(bool value) {
    WriteSwitch(m_EnbIntFwdBusyNoAns, value, TCodeOp::EnbIntFwdBusyNoAns);
}

void TTelephonyEngine::SetEnbMobileTwinning(bool value) {
    WriteSwitch(m_EnbMobileTwinning, value, TCodeOp::EnbMobileTwinning);
}

void TTelephonyEngine::SetForwardNumber(const QString &value) {
    // For numbers the "on" argument is fixed to true inside WriteNumber, as the value itself is
    // the setting.
    WriteNumber(m_ForwardNumber, value, TCodeOp::ForwardNumber);
}

void TTelephonyEngine::SetForwardBusyNumber(const QString &value) {
    WriteNumber(m_ForwardBusyNumber, value, TCodeOp::ForwardBusyNumber);
}

void TTelephonyEngine::SetFollowMeToNumber(const QString &value) {
    WriteNumber(m_FollowMeToNumber, value, TCodeOp::FollowMeToNumber);
}

void TTelephonyEngine::SetMobileTwinningNo(const QString &value) {
    WriteNumber(m_MobileTwinningNo, value, TCodeOp::MobileTwinningNo);
}

// ---- Settings for another user ----

void TTelephonyEngine::SetForwardUnconditionalFor(bool on, const QString &extension) {
    // Goes through RequestFor, which takes the extension as well as the state. Even if the
    // extension is the engine's own, the mirror is not changed here.
    WriteFor(TCodeOp::ForwardUnconditional, on, extension);
}

void TTelephonyEngine::SetForwardOnBusyFor(bool on, const QString &extension) {
    WriteFor(TCodeOp::ForwardOnBusy, on, extension);
}

void TTelephonyEngine::SetForwardOnNoAnswerFor(bool on, const QString &extension) {
    WriteFor(TCodeOp::ForwardOnNoAnswer, on, extension);
}

void TTelephonyEngine::SetDoNotDisturbFor(bool on, const QString &extension) {
    WriteFor(TCodeOp::DoNotDisturb, on, extension);
}

void TTelephonyEngine::SetForwardHuntgroupCallsFor(bool on, const QString &extension) {
    WriteFor(TCodeOp::ForwardHuntgroupCalls, on, extension);
}

void TTelephonyEngine::BarOutgoingCallFor(bool on, const QString &extension) {
    WriteFor(TCodeOp::BarOutgoingCall, on, extension);
}

void TTelephonyEngine::SetEnbIntFwdUncondFor(bool on, const QString &extension) {
    WriteFor(TCodeOp::EnbIntFwdUncond, on, extension);
}

void TTelephonyEngine::SetEnbIntFwdBusyNoAnsFor(bool on, const QString &extension) {
    WriteFor(TCodeOp::EnbIntFwdBusyNoAns, on, extension);
}

void TTelephonyEngine::SetEnbMobileTwinningFor(bool on, const QString &extension) {
    WriteFor(TCodeOp::EnbMobileTwinning, on, extension);
}

void TTelephonyEngine::SetForwardNumberFor(const QString &number, const QString &extension) {
    // The argument order turns round: callers give the number first, WriteFor takes the extension
    // first and the number as the value.
    WriteFor(TCodeOp::ForwardNumber, true, extension, number);
}

void TTelephonyEngine::SetForwardBusyNumberFor(const QString &number, const QString &extension) {
    WriteFor(TCodeOp::ForwardBusyNumber, true, extension, number);
}

void TTelephonyEngine::SetFollowMeToNumberFor(const QString &number, const QString &extension) {
    WriteFor(TCodeOp::FollowMeToNumber, true, extension, number);
}

void TTelephonyEngine::SetMobileTwinningNoFor(const QString &number, const QString &extension) {
    WriteFor(TCodeOp::MobileTwinningNo, true, extension, number);
}

bool TTelephonyEngine::SetHuntGroupEnableFor(int group, const QString &extension) {
    // Calls SendCode directly instead of WriteFor because this setter reports whether the request
    // was queued. The group travels as decimal text, so 7 becomes "7".
    return SendCode(Ptr(RequestFor(TCodeOp::HuntGroupEnable, true, extension, QString::number(group))));
}

bool TTelephonyEngine::SetHuntGroupDisableFor(int group, const QString &extension) {
    return SendCode(Ptr(RequestFor(TCodeOp::HuntGroupDisable, true, extension, QString::number(group))));
}

// ---- Monitoring ----

bool TTelephonyEngine::MonitorItem(const QString &item, bool on) {
    return SendCode(Ptr(OwnRequest(TCodeOp::MonitorItem, on, item)));
}

bool TTelephonyEngine::MonitorUser(const QString &extension, bool on) {
    // The extension is checked first, and the && keeps a refused one from reaching MonitorItem.
    return IsExtension(extension) && MonitorItem(extension, on);
}

bool TTelephonyEngine::MonitorQueue(const QString &queueName, bool on) {
    return MonitorItem(queueName, on);
}

bool TTelephonyEngine::MonitorParkSlot(const QString &parkSlot, bool on) {
    return MonitorItem(parkSlot, on);
}

bool TTelephonyEngine::MonitorConference(const QString &conferenceId, bool on) {
    // The suffix marks the item as a conference; MonitorIDToConferenceID takes it off again when a
    // monitoring name has to be turned back into an identifier.
    return MonitorItem(conferenceId + QLatin1String(kConferenceMonitorSuffix), on);
}

// ---- Calls, dialling and texts ----

bool TTelephonyEngine::MakeCall(const QString &number) {
    Trace("Making call...");
    // Checked before the last dialled number is stored, so a refused number does not replace the
    // previous one.
    if (!DialableNumber(number))
        return false;
    m_LastDialledNumber = number;
    // The set-up carries no text; the number follows in the information request, and both are
    // queued or neither.
    return SendSetupPair(kCodeDial, 0, CMInformation, kCodeDial, number, nullptr);
}

bool TTelephonyEngine::MakeCall(const QString &number, const QString &tag) {
    if (!DialableNumber(number))
        return false;
    m_LastDialledNumber = number;
    // The tag travels as the second text of the information request. Its address is passed even
    // when it is empty, unlike the call without a tag, which passes null.
    return SendSetupPair(kCodeDial, 0, CMInformation, kCodeDial, number, &tag);
}

bool TTelephonyEngine::MakeCall(const QString &number, const QString &tag, std::uint8_t flag) {
    if (!DialableNumber(number))
        return false;
    // The flag goes out on the set-up request only. The last dialled number is deliberately not
    // written in this overload.
    return SendSetupPair(kCodeDial, flag, CMInformation, kCodeDial, number, &tag);
}

bool TTelephonyEngine::SendDTMFKey(const QString &digits) {
    // The same information request that carries the number in MakeCall, but without a set-up
    // before it. The digits are passed on unchecked.
    return SendCMMsg(CMInformation, kCodeDial, &digits, nullptr, 0);
}

bool TTelephonyEngine::Page(const QString &number) {
    const std::optional<TCodeRequest> paging = OwnRequest(TCodeOp::DialPaging, true, number);
    if (!paging)
        return false;
    // The table row supplies the command, code and text of the second request; only the set-up
    // code is chosen here. The last dialled number is left alone.
    return SendSetupPair(kCodePagingSetup, 0, paging->command, paging->shortCode, paging->text1, nullptr);
}

bool TTelephonyEngine::PickupQueue(const QString &callId) {
    return SendCMMsg(CMConnect, kCodePickupQueue, &callId, nullptr, 0);
}

bool TTelephonyEngine::UnPark(const QString &parkSlot) {
    return SendCode(Ptr(OwnRequest(TCodeOp::UnPark, true, parkSlot)));
}

bool TTelephonyEngine::CallIntrude(const QString &extension) {
    return SendCode(Ptr(OwnRequest(TCodeOp::CallIntrude, true, extension)));
}

bool TTelephonyEngine::CallListen(const QString &extension) {
    return SendCode(Ptr(OwnRequest(TCodeOp::CallListen, true, extension)));
}

bool TTelephonyEngine::PulseRelay(const QString &relay) {
    return SendCode(Ptr(OwnRequest(TCodeOp::PulseRelay, true, relay)));
}

bool TTelephonyEngine::Reclaim() {
    return SendCode(Ptr(OwnRequest(TCodeOp::Reclaim, true)));
}

bool TTelephonyEngine::Conference() {
    return SendCode(Ptr(OwnRequest(TCodeOp::Conference, true)));
}

bool TTelephonyEngine::RingBackWhenFree(const QString &extension) {
    return SendCode(Ptr(OwnRequest(TCodeOp::RingBackWhenFree, true, extension)));
}

bool TTelephonyEngine::BarOutgoingCall(const QString &extension, bool on) {
    // The extension is the value of an own request here, whereas BarOutgoingCallFor sends the same
    // operation through RequestFor and reports no result.
    return SendCode(Ptr(OwnRequest(TCodeOp::BarOutgoingCall, on, extension)));
}

bool TTelephonyEngine::DisplayMessage(const QString &extension, const QString &text) {
    // The display-message code sends its second text in the UTF-16 field.
    return SendCode(Ptr(OwnRequest(TCodeOp::DisplayMessage, true, extension)), &text);
}

bool TTelephonyEngine::InviteToConference(const QString &extension, const QString &conferenceId,
                                          const QString &text, int flags) {
    if (!IsExtension(extension))
        return false;
    const QString notify = QStringLiteral("CONF NOTIFY");
    // Only the low byte of the flags is sent: 300 goes out as 44, and -1 as 255.
    return SendCMMsg(CMShortCode, kCodeIVRMessage, &notify, &conferenceId, &extension, &text,
                     static_cast<std::uint8_t>(flags & 0xFF));
}

// ---- Voicemail ----

bool TTelephonyEngine::RequestVM(const QString &extension) {
    // The bare extension has to be checked before the '#' is put in front of it, as the prefixed
    // text is no longer a plain extension.
    if (!IsExtension(extension))
        return false;
    return SendCode(Ptr(OwnRequest(TCodeOp::DialDirect, true, QLatin1Char('#') + extension)));
}

bool TTelephonyEngine::GetVMMessages() {
    return GetVMMessages(QString::fromStdString(Username()));
}

bool TTelephonyEngine::GetVMMessages(const QString &mailbox) {
    // The prefix tells the two voicemail requests apart, both being direct dials: '?' here, '#' in
    // RequestVM.
    return SendCode(Ptr(OwnRequest(TCodeOp::DialDirect, true, QLatin1Char('?') + mailbox)));
}

// ---- Hunt groups ----

bool TTelephonyEngine::HuntGroupEnable(int group) {
    return SendCode(Ptr(OwnRequest(TCodeOp::HuntGroupEnable, true, QString::number(group))));
}

bool TTelephonyEngine::HuntGroupDisable(int group) {
    return SendCode(Ptr(OwnRequest(TCodeOp::HuntGroupDisable, true, QString::number(group))));
}

bool TTelephonyEngine::HuntGroupInService(int group, bool inService) {
    // One operation serves both directions, with the state choosing the form, while enabling and
    // disabling a group are two separate operations.
    return SendCode(Ptr(OwnRequest(TCodeOp::HuntGroupInService, inService, QString::number(group))));
}

bool TTelephonyEngine::HuntGroupNightService(int group, bool nightService) {
    return SendCode(Ptr(OwnRequest(TCodeOp::HuntGroupNightService, nightService, QString::number(group))));
}

// ---- Do-not-disturb exceptions and the absent text ----

bool TTelephonyEngine::GetDNDExceptionList() {
    return SendCode(Ptr(OwnRequest(TCodeOp::GetDNDExceptionList, true)));
}

bool TTelephonyEngine::DNDExceptionAdd(const QString &extension) {
    return SendCode(Ptr(OwnRequest(TCodeOp::DNDExceptionAdd, true, extension)));
}

bool TTelephonyEngine::DNDExceptionRemove(const QString &extension) {
    return SendCode(Ptr(OwnRequest(TCodeOp::DNDExceptionRemove, true, extension)));
}

bool TTelephonyEngine::SetAbsentText(int number, const QString &text) {
    // The operator types this text freely: it must not break the request's fields nor be cut by them.
    const QString numbers = QStringLiteral("%1,%1,").arg(number);
    m_AbsentMsgNumber = number;
    // The text gets what the prefix leaves of the field. Number 3 gives "3,3,", so 4 units are
    // taken off the limit; number 12 gives "12,12," and takes 6. The cleaned text is stored, so
    // GetAbsentText returns what is sent and not what was typed.
    m_AbsentText = CleanFreeText(text, kMaxFirstTextUnits - static_cast<int>(numbers.size()));
    return SendCode(Ptr(OwnRequest(TCodeOp::SetAbsentText, true, numbers + m_AbsentText)));
}

void TTelephonyEngine::GetAbsentText(int &number, QString &text) const {
    number = m_AbsentMsgNumber;
    text = m_AbsentText;
}
