// The telephony engine's short-code notifications: the own extension's settings, monitored users,
// queues, park slots and conferences, system information, absent text and the configuration refresh.
#include "engine/CallCauses.h"
#include "engine/EngineRecords.h"
#include "engine/Korvo.h"
#include "engine/ShortCodeTable.h"
#include "engine/TelephonyEngine.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <limits>

namespace {

enum : int {
    kForwardNumber = 6,
    kDNDExceptionAdd = 9,
    kDNDExceptionDel = 10,
    kFollowMeTo = 13,
    kSetNightService = 19,
    kClearNightService = 20,
    kCallTag = 54,
    kMonitorChange = 59,
    kOffHookStation = 60,
    kConferenceAdd = 62,
    kIVRMessage = 70,
    kRefreshConfig = 72,
    kHuntGroupEnable = 76,
    kHuntGroupDisable = 77,
    kSetOutOfService = 79,
    kClearOutOfService = 80,
    kSystemInfo = 99,
    kBusyOnHeld = 107,
    kAbsentText = 109,
    kForwardBusyNumber = 114,
};

// OnGroupServiceStatusChanged reasons.
constexpr int kBackInService = 1;
constexpr int kOutOfService = 2;
constexpr int kNightServiceSet = 3;
constexpr int kNightServiceCleared = 4;

// OnMonitorConfChangedEvent reasons.
constexpr int kConferenceStarted = 1;
constexpr int kConferenceEnded = 2;
constexpr int kPartyLeft = 6;
constexpr int kInvitationOther = 7;

const char *TrueFalse(bool value) {
    return value ? "true" : "false";
}

QByteArray Utf8(const QString &text) {
    return text.toUtf8();
}

// An 8-bit field of the message as text: up to its first zero byte.
QString AsciiText(const std::string &bytes) {
    return QString::fromUtf8(bytes.c_str(), static_cast<qsizetype>(std::strlen(bytes.c_str())));
}

// Decimal numbers, each read where the previous one ended plus one skipped character; reading stops at
// the end of the text and the numbers not reached are 0.
template <std::size_t N> std::array<int, N> ReadNumbers(const QString &text) {
    std::array<int, N> numbers{};
    const qsizetype size = text.size();
    qsizetype pos = 0;
    for (std::size_t i = 0; i < N && pos < size; ++i) {
        while (pos < size && (text.at(pos) == QLatin1Char(' ') || text.at(pos) == QLatin1Char('\t')))
            ++pos;
        long long value = 0;
        while (pos < size && text.at(pos) >= QLatin1Char('0') && text.at(pos) <= QLatin1Char('9')) {
            value = std::min<long long>(value * 10 + (text.at(pos).unicode() - u'0'),
                                        std::numeric_limits<int>::max());
            ++pos;
        }
        numbers[i] = static_cast<int>(value);
        ++pos;
    }
    return numbers;
}

} // namespace

QString TTelephonyEngine::MonitorIDToConferenceID(const QString &text) {
    const QLatin1String suffix(kConferenceMonitorSuffix);
    return text.endsWith(suffix) ? text.chopped(suffix.size()) : text;
}

void TTelephonyEngine::NotifyShortCodeCmd(const CMMessage &msg) {
    if (msg.command != CMShortCode)
        return;
    if (ApplyOwnSetting(msg))
        return;
    const QString &text = msg.info1.text;
    const auto groupService = [&](int reason) {
        if (OnGroupServiceStatusChanged)
            OnGroupServiceStatusChanged(this, text, reason);
    };
    switch (msg.info1.value1) {
    case kDNDExceptionAdd:
    case kDNDExceptionDel: {
        const bool added = msg.info1.value1 == kDNDExceptionAdd;
        Trace(">>>OnDNDException(%s, %s)", Utf8(text).constData(), TrueFalse(added));
        if (OnDNDException)
            OnDNDException(this, text, added);
        Trace("<<<OnDNDException()");
        break;
    }
    case kSetNightService:
        groupService(kNightServiceSet);
        break;
    case kClearNightService:
        groupService(kNightServiceCleared);
        break;
    case kCallTag:
        RequestCallInfo(msg.callid);
        break;
    case kMonitorChange:
        HandleMonitorChange(msg);
        break;
    case kConferenceAdd:
        HandleConferenceBegun(msg);
        break;
    case kIVRMessage:
        HandleConferenceAnswer(msg);
        break;
    case kRefreshConfig:
        HandleRefreshConfig();
        break;
    case kHuntGroupEnable:
        if (OnGroupMemberEnabled)
            OnGroupMemberEnabled(this, text);
        break;
    case kHuntGroupDisable:
        if (OnGroupMemberDisabled)
            OnGroupMemberDisabled(this, text);
        break;
    case kSetOutOfService:
        groupService(kOutOfService);
        break;
    case kClearOutOfService:
        groupService(kBackInService);
        break;
    case kSystemInfo:
        HandleSystemInfo(msg);
        break;
    case kAbsentText:
        HandleAbsentText(msg);
        break;
    default:
        break;
    }
}

bool TTelephonyEngine::ApplyOwnSetting(const CMMessage &msg) {
    const int code = msg.info1.value1;
    const QString &text = msg.info1.text;
    const auto changed = [&](const char *name, int value, std::int32_t bit, const char *closing) {
        Trace(">>>OnStatusChanged(%s=%d)", name, value);
        if (bit != 0 && OnStatusChanged)
            OnStatusChanged(this, bit);
        Trace("<<<OnStatusChanged(%s)", closing);
    };

    // Pairs of codes that switch a setting on and off; bit 0 raises no event.
    struct TSwitch {
        int on;
        int off;
        bool TTelephonyEngine::*setting;
        const char *name;
        std::int32_t bit;
    };
    static const TSwitch switches[] = {
        {0, 1, &TTelephonyEngine::m_ForwardUnconditional, "FwdUnconditional", 1},
        {2, 3, &TTelephonyEngine::m_ForwardOnBusy, "FwdBusy", 2},
        {4, 5, &TTelephonyEngine::m_ForwardOnNoAnswer, "FwdNoAns", 4},
        {7, 8, &TTelephonyEngine::m_DoNotDisturb, "DND", 512},
        {14, 15, &TTelephonyEngine::m_CallWaiting, "CallWaiting", 4096},
        {17, 18, &TTelephonyEngine::m_Voicemail, "Voicemail", 1024},
        {63, 64, &TTelephonyEngine::m_VoicemailRingback, "VoicemailRingback", 2048},
        {65, 66, &TTelephonyEngine::m_ForwardHuntgroupCalls, "FwdHuntgroupCalls", 8},
        {162, 161, &TTelephonyEngine::m_EnbIntFwdUncond, "InternalForwardsUncond", 0},
        {164, 163, &TTelephonyEngine::m_EnbIntFwdBusyNoAns, "InternalForwards", 0},
        {166, 167, &TTelephonyEngine::m_EnbMobileTwinning, "EnableMobileTwinning", 0},
    };
    for (const TSwitch &s : switches) {
        if (code == s.on || code == s.off) {
            this->*s.setting = code == s.on;
            changed(s.name, this->*s.setting ? 1 : 0, s.bit, "");
            return true;
        }
    }

    // Settings that are on when the text begins with a capital Y.
    struct TYesSetting {
        int code;
        bool TTelephonyEngine::*setting;
        const char *name;
        std::int32_t bit;
        const char *closing;
    };
    static const TYesSetting yesSettings[] = {
        {kOffHookStation, &TTelephonyEngine::m_OffHookStation, "OffhookStation", 128, "OffHookStation"},
        {kBusyOnHeld, &TTelephonyEngine::m_BusyOnHeld, "BusyOnHeld", 256, "BusyOnHeld"},
    };
    for (const TYesSetting &s : yesSettings) {
        if (code == s.code) {
            this->*s.setting = text.startsWith(QLatin1Char('Y'));
            changed(s.name, this->*s.setting ? 1 : 0, s.bit, s.closing);
            return true;
        }
    }

    struct TTextSetting {
        int code;
        QString TTelephonyEngine::*setting;
        const char *name;
        std::int32_t bit;
    };
    static const TTextSetting textSettings[] = {
        {kForwardNumber, &TTelephonyEngine::m_ForwardNumber, "FwdNumber", 16},
        {kFollowMeTo, &TTelephonyEngine::m_FollowMeToNumber, "FollowMeToNumber", 64},
        {kForwardBusyNumber, &TTelephonyEngine::m_ForwardBusyNumber, "FwdBusyNumber", 32},
    };
    for (const TTextSetting &s : textSettings) {
        if (code == s.code) {
            this->*s.setting = text;
            Trace(">>>OnStatusChanged(%s=%s)", s.name, Utf8(text).constData());
            if (OnStatusChanged)
                OnStatusChanged(this, s.bit);
            Trace("<<<OnStatusChanged()");
            return true;
        }
    }
    return false;
}

void TTelephonyEngine::HandleMonitorChange(const CMMessage &msg) {
    const QString &keyword = msg.info2.text;
    const QString &item = msg.info1.text;
    const auto userChanged = [&](int reason) {
        if (OnMonitorUserChanged)
            OnMonitorUserChanged(this, item, reason);
    };
    const auto conference = [&](int reason, const QString &extn) {
        if (OnMonitorConfChangedEvent)
            OnMonitorConfChangedEvent(this, MonitorIDToConferenceID(item), reason, extn);
    };
    if (keyword == QLatin1String("user-changename") || keyword == QLatin1String("user-changeextension") ||
        keyword == QLatin1String("userupdated")) {
        userChanged(5);
    } else if (keyword == QLatin1String("user-delete")) {
        userChanged(6);
    } else if (keyword == QLatin1String("stateidle")) {
        userChanged(1);
    } else if (keyword == QLatin1String("statenonidle")) {
        userChanged(2);
    } else if (keyword == QLatin1String("dndon")) {
        userChanged(3);
    } else if (keyword == QLatin1String("dndoff")) {
        userChanged(4);
    } else if (keyword == QLatin1String("Park")) {
        RequestParkSlotRecord(msg);
    } else if (keyword == QLatin1String("Ride")) {
        if (OnParkSlotUnParked)
            OnParkSlotUnParked(this, item);
    } else if (keyword == QLatin1String("ACD")) {
        const std::array<int, 3> counts = ReadNumbers<3>(msg.wideText);
        if (OnMonitorQueueChanged)
            OnMonitorQueueChanged(this, item, counts[0]);
        if (OnMonitorQueueChangedEx)
            OnMonitorQueueChangedEx(this, item, AsciiText(msg.ascii1), counts[0], counts[1], counts[2]);
    } else if (keyword == QLatin1String("QQQ")) {
        if (OnMonitorQueueChangedEx2)
            OnMonitorQueueChangedEx2(this, item, AsciiText(msg.ascii1), msg.wideText,
                                     AsciiText(msg.ascii2).startsWith(QLatin1Char('1')),
                                     msg.info3.text.startsWith(QLatin1Char('1')));
    } else if (keyword == QLatin1String("conf start")) {
        conference(kConferenceStarted, QString());
    } else if (keyword == QLatin1String("conf end")) {
        conference(kConferenceEnded, QString());
    } else if (keyword == QLatin1String("conf leave")) {
        conference(kPartyLeft, msg.wideText);
    }
}

void TTelephonyEngine::RequestParkSlotRecord(const CMMessage &msg) {
    if (m_Korvo == nullptr)
        return;
    // The parked call's identifier becomes part of the file name.
    const std::string callId = msg.wideText.toStdString();
    const bool idChars = !callId.empty() && std::all_of(callId.begin(), callId.end(), [](char c) {
        return (c >= '0' && c <= '9') || c == '.' || c == '-';
    });
    if (!idChars || !TFTP::IsSafeArgument(callId)) {
        Trace("Park: not a call id");
        return;
    }
    m_Korvo->TFTPUserDefine(kParkSlotTag + msg.info1.text.toStdString(), "nasystemw/call_info/" + callId,
                            [this](TKorvo *sender, const std::string &cmd, const std::uint8_t *pData,
                                   int len) { TFTPUserDefine(sender, cmd, pData, len); });
}

void TTelephonyEngine::HandleConferenceBegun(const CMMessage &msg) {
    const QString &id = msg.info1.text;
    if (id.isEmpty())
        return;
    TCall *call = Find(id);
    if (call == nullptr)
        return;
    TCall::THold hold(call);
    call->m_ConnectionState = CSConnected;
    call->m_Cause = CallCauses::Conference;
    call->m_ConferenceCall = true;
    if (OnConferenceCallInitiated)
        OnConferenceCallInitiated(this, m_ExtnNumber, call);
    RequestCallInfo(id);
}

void TTelephonyEngine::HandleConferenceAnswer(const CMMessage &msg) {
    Trace(">>>IVRMessage('%s')", Utf8(msg.info1.text).constData());
    if (msg.info1.text == QLatin1String("CONF NOTIFY R")) {
        // A byte value, not a digit; a field too short to hold it counts as any other value.
        int reason = kInvitationOther;
        if (msg.ascii1.size() >= 2) {
            switch (static_cast<std::uint8_t>(msg.ascii1[1])) {
            case 0:
                reason = 3;
                break;
            case 1:
                reason = 4;
                break;
            case 2:
                reason = 5;
                break;
            default:
                break;
            }
        }
        if (OnMonitorConfChangedEvent)
            OnMonitorConfChangedEvent(this, msg.info2.text, reason, msg.info3.text);
    }
    Trace("<<<IVRMessage()");
}

void TTelephonyEngine::HandleRefreshConfig() {
    Trace(">>>OnRefreshConfig()");
    if (m_Korvo != nullptr) {
        const QString user = QString::fromStdString(Username());
        m_Korvo->TFTPUserInfo2(user);
        // Other components bind this slot in between; the own user record must come back here.
        m_Korvo->OnTFTPUserInfo3 = [this](TKorvo *s, const std::uint8_t *d, int l) {
            TFTPUserInfo3(s, d, l);
        };
        m_Korvo->TFTPUserInfo3(user);
    }
    if (OnRefreshConfig)
        OnRefreshConfig(this);
    Trace("<<<OnRefreshConfig()");
}

void TTelephonyEngine::HandleSystemInfo(const CMMessage &msg) {
    const QString &version = msg.info1.text;
    if (version.isEmpty())
        return;
    // The trailer's bytes as 8-bit text, up to its first zero byte and never past its end.
    const auto end = std::find(msg.trailerText.begin(), msg.trailerText.end(), std::uint8_t{0});
    const QString trailer = QString::fromLatin1(reinterpret_cast<const char *>(msg.trailerText.data()),
                                                static_cast<qsizetype>(end - msg.trailerText.begin()));
    const std::array<int, 5> n = ReadNumbers<5>(trailer);
    Trace(">>>OnGetSystemInfo(%s, CONF=%d, VM=%d, MAILVEX=%d, RECORD=%d, Acct=%d)", Utf8(version).constData(),
          n[0], n[1], n[2], n[3], n[4]);
    if (OnSystemInfo)
        OnSystemInfo(this, version, n[0] != 0, n[1] != 0, n[2] != 0, n[3] != 0, n[4]);
    Trace("<<<OnGetSystemInfo()");
}

void TTelephonyEngine::HandleAbsentText(const CMMessage &msg) {
    Trace(">>>SetAbsentText('%s')", Utf8(msg.info1.text).constData());
    const TAbsentTextRecord a = ParseAbsentText(msg.info1.text);
    if (OnAbsentMsgChanged)
        OnAbsentMsgChanged(this, a.Set, a.MsgId == 0 ? -1 : a.MsgId, a.Msg);
    Trace("<<<SetAbsentText()");
}
