/*
 * Turns call-control actions into requests that the session queues, and manages the call's
 * lifetime by reference count. Each request method checks that its texts fit, picks a command and
 * short code, and goes through Send, which answers false without a session; Answer calls the
 * session directly. A true result means only that the request was queued, not that the phone
 * system carried it out. Identifiers are kept as text and parsed into three numbers only where a
 * transfer must name the call.
 */
#include "engine/Call.h"

#include "engine/TraceLog.h"
#include "engine/Vesko.h"

#include <cstdarg>
#include <cstdio>
#include <limits>

namespace {

constexpr int kShortCodeTransfer = 100;
constexpr int kShortCodeTransferToVM = 102;
constexpr int kShortCodeEnhancedConference = 114;
constexpr int kShortCodeSimpleConference = 116;
constexpr int kShortCodeParkCall = 48;
constexpr int kShortCodeCallTag = 54;
constexpr int kShortCodeCallRecord = 82;
constexpr std::uint8_t kFlagFromCallWaitList = 121;
constexpr int kEnhancedBlockUnits = 34;

const QString kFromCallWaitList = QStringLiteral("TransferFromCallWaitList");

// Counts UTF-16 units, while the next check counts encoded bytes: 100 letters "ä" are 100 units
// but 200 bytes, one too many for the second text.
bool FitsFirstText(const QString &text) {
    return text.size() <= TCall::kMaxFirstTextUnits;
}

bool FitsUtf8Text(const QString &text) {
    return text.toUtf8().size() <= TCall::kMaxUtf8TextBytes;
}

// One decimal number with an optional minus sign, within [low, high].
bool ParseNumber(const QString &text, long long low, long long high, long long &value) {
    // Eleven characters hold "-2147483648", the longest value needed, and keep the sum far from
    // overflowing a long long.
    if (text.isEmpty() || text.size() > 11)
        return false;
    int i = 0;
    const bool negative = text.at(0) == QLatin1Char('-');
    if (negative)
        i = 1;
    // A lone minus sign is not a number.
    if (i == text.size())
        return false;
    long long v = 0;
    for (; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return false;
        v = v * 10 + (c.unicode() - u'0');
    }
    value = negative ? -v : v;
    return value >= low && value <= high;
}

} // namespace

TCall::TCall(TVesko *session) : QObject(nullptr), TTraced(), m_Session(session) {}

TCall::~TCall() = default;

int TCall::AddRef() {
    // The first AddRef on a new call returns 1 and leaves the count at 2.
    return m_RefCount++;
}

int TCall::Release() {
    if (--m_RefCount > 0)
        return m_RefCount;
    // The call goes even when the console's handler throws.
    struct Deleter {
        // Its destructor runs when Release leaves the scope, after OnDestroy, so the handler still
        // sees a complete call, with its count already at 0. Nothing may touch the call after
        // that.
        TCall *call;
        ~Deleter() { delete call; }
    } deleter{this};
    if (OnDestroy)
        OnDestroy(this);
    return 0;
}

bool TCall::Send(int command, int shortCode, const QString *text1, const QString *text2, std::uint8_t flag) {
    return m_Session != nullptr && m_Session->SendCMMsg(command, shortCode, text1, text2, flag);
}

bool TCall::Send(CMCommand command, int shortCode, const QString *text1, const CMCallId &callId,
                 const QString *text2, std::uint8_t flag) {
    CMCallId id = callId;
    return m_Session != nullptr && m_Session->SendCMMsg(command, shortCode, text1, id, text2, flag);
}

bool TCall::Answer() {
    if (m_Session == nullptr)
        return false;
    // The tag travels with the connect request, so a tag set earlier goes out again here.
    return m_Session->SendCMMsg(CMConnect, 0, nullptr, nullptr, nullptr, &m_Tag, 0);
}

bool TCall::Hold() {
    return Send(CMLocalHold, 0, nullptr, nullptr, 0);
}

bool TCall::HoldAgainst(const QString &number) {
    if (!FitsFirstText(number))
        return false;
    return Send(CMHold, 0, &number, nullptr, 0);
}

bool TCall::Recall() {
    Trace("TCall::Recall() for HeldCall = %s", m_Id.toUtf8().constData());
    // A true result implies a session, so the pointer can be used below. A recall that was not
    // queued starts no pause.
    const bool queued = Send(CMRecall, 0, &m_Id, nullptr, 0);
    // The phone system takes the call back before the next request reaches it; the window runs on.
    if (queued)
        m_Session->PauseRequests(kRecallWaitMs);
    return queued;
}

bool TCall::Transfer(const QString &number, const QString &option) {
    if (m_Session == nullptr || !FitsFirstText(number))
        return false;
    const bool fromWaitList = option == kFromCallWaitList;
    bool queued = false;
    // A held call, or an incoming one taken from the wait list, is named by its identifier; in
    // other states the request goes without one. An identifier that does not parse stops the
    // transfer before anything is sent.
    if (m_ConnectionState == CSOnHold || (m_ConnectionState == CSIncoming && fromWaitList)) {
        CMCallId id;
        if (!ParseId(m_Id, id))
            return false;
        // The wait list is marked by the flag byte alone, and the option text is not sent.
        if (fromWaitList)
            queued = Send(CMTransfer, kShortCodeTransfer, &number, id, nullptr, kFlagFromCallWaitList);
        else if (FitsUtf8Text(option))
            queued = Send(CMTransfer, kShortCodeTransfer, &number, id, &option, 0);
    } else if (FitsUtf8Text(option)) {
        queued = Send(CMTransfer, kShortCodeTransfer, &number, &option, 0);
    }
    // A refusal that follows names this number.
    if (queued)
        m_TransferNumber = number;
    return queued;
}

bool TCall::TransferComplete(const QString &heldCallId) {
    Trace("TCall::TransferComplete(). CurrentCall = %s, HeldCall = %s", m_Id.toUtf8().constData(),
          heldCallId.toUtf8().constData());
    if (!FitsFirstText(heldCallId))
        return false;
    return Send(CMTransferComplete, kShortCodeTransfer, &heldCallId, nullptr, 0);
}

bool TCall::TransferToVM(const QString &mailbox) {
    // The sign counts toward the limit, so a mailbox may have 126 units: "12" is sent as "#12".
    const QString text = QLatin1Char('#') + mailbox;
    if (!FitsFirstText(text))
        return false;
    return Send(CMTransfer, kShortCodeTransferToVM, &text, nullptr, 0);
}

bool TCall::TransferToEnhancedConference(const QString &conferenceId, const QString &channelId) {
    // Longer identifiers would run over the separating zero or past the end of the block.
    if (conferenceId.size() > kMaxConferenceIdUnits || channelId.size() > kMaxConferenceIdUnits)
        return false;
    // Conference in units 0 to 15 and channel in 17 to 32, each followed by a zero unit.
    QString block(kEnhancedBlockUnits, QChar(0));
    for (int i = 0; i < conferenceId.size(); ++i)
        block[i] = conferenceId.at(i);
    // Conference "12" with channel "7" fills units 0, 1 and 17; the other units stay zero.
    for (int i = 0; i < channelId.size(); ++i)
        block[kMaxConferenceIdUnits + 1 + i] = channelId.at(i);
    return Send(CMTransfer, kShortCodeEnhancedConference, &block, nullptr, 0);
}

bool TCall::TransferToSimpleConference(const QString &conferenceId) {
    if (!FitsFirstText(conferenceId))
        return false;
    return Send(CMTransfer, kShortCodeSimpleConference, &conferenceId, nullptr, 0);
}

bool TCall::Park(const QString &parkSlot) {
    if (!FitsFirstText(parkSlot))
        return false;
    return Send(CMShortCode, kShortCodeParkCall, &parkSlot, nullptr, 0);
}

bool TCall::ReleaseCall() {
    // A call that is already disconnected only needs its release completed; in any other state the
    // release itself is requested.
    return Send(m_ConnectionState == CSDisconnected ? CMReleaseComp : CCMRelease, 0, nullptr, nullptr, 0);
}

bool TCall::ReleaseComp() {
    return Send(CMReleaseComp, 0, nullptr, nullptr, 0);
}

bool TCall::Record() {
    if (m_Session == nullptr || !m_Session->Connected())
        return false;
    return Send(CMShortCode, kShortCodeCallRecord, nullptr, nullptr, 0);
}

void TCall::SetTag(const QString &value) {
    if (m_Session == nullptr)
        return;
    // The tag stays stored even when the request is not queued.
    m_Tag = value;
    Send(CMShortCode, kShortCodeCallTag, &m_Tag, nullptr, 0);
}

bool TCall::SendVoicemailControl(const char *keyword, const QString &msgId) {
    // Refused unless the engine has marked this as a voicemail call. Controls without a message of
    // their own pass an empty identifier.
    if (m_Session == nullptr || !m_VoicemailCall || !FitsUtf8Text(msgId))
        return false;
    const QString first = QString::fromLatin1(keyword);
    return Send(CMVoiceMailMsg, 0, &first, &msgId, 0);
}

bool TCall::PlayVoicemailMsg(const QString &msgId) {
    return SendVoicemailControl("Play", msgId);
}
bool TCall::DeleteVoicemailMsg(const QString &msgId) {
    return SendVoicemailControl("Delete", msgId);
}
bool TCall::SaveVoicemailMsg(const QString &msgId) {
    return SendVoicemailControl("Save", msgId);
}
bool TCall::NextVoicemailMsg() {
    return SendVoicemailControl("Forward", QString());
}
bool TCall::PreviousVoicemailMsg() {
    return SendVoicemailControl("Backward", QString());
}
bool TCall::ForwardCurrentMsg() {
    return SendVoicemailControl("SkipForward", QString());
}
bool TCall::RewindCurrentMsg() {
    return SendVoicemailControl("SkipBackward", QString());
}

std::string TCall::ExtractDisplayNumber() {
    // An internal call keeps the number it has. For others the old number is cleared first, so a
    // display without one gives an empty result.
    if (!m_IsInternal) {
        m_HandsetDisplayNumber.clear();
        const QString number = DisplayNumberOf(m_Display);
        if (!number.isEmpty())
            m_HandsetDisplayNumber = number;
    }
    return m_HandsetDisplayNumber.toStdString();
}

QString TCall::DisplayNumberOf(const QString &display) {
    // Three places: the name before '>', the number after it, and what follows a '('.
    QString places[3];
    // Text goes to the current place until a sign switches it: "Anna>201(Sales" gives "201". A
    // later '>' starts the number afresh, so "Anna>201(Sales>305" gives "305", and a text without
    // '>' gives an empty string.
    int current = 0;
    for (const QChar c : display) {
        if (c == QLatin1Char('(')) {
            current = 2;
            places[2].append(c);
        } else if (c == QLatin1Char('>')) {
            current = 1;
            places[1].clear();
        } else {
            places[current].append(c);
        }
    }
    return places[1];
}

bool TCall::ParseId(const QString &text, CMCallId &id) {
    // Empty parts are kept by the split, so "1..2" has three parts and fails at the empty one.
    const QStringList parts = text.split(QLatin1Char('.'));
    if (parts.size() != 3)
        return false;
    long long p1 = 0, p2 = 0, p3 = 0;
    if (!ParseNumber(parts[0], std::numeric_limits<std::int32_t>::min(),
                     std::numeric_limits<std::int32_t>::max(), p1) ||
        !ParseNumber(parts[1], std::numeric_limits<std::int32_t>::min(),
                     std::numeric_limits<std::uint32_t>::max(), p2) ||
        !ParseNumber(parts[2], std::numeric_limits<std::int8_t>::min(),
                     std::numeric_limits<std::int8_t>::max(), p3))
        return false;
    // Written only after all three parts have passed, so a failed parse leaves the caller's value
    // unchanged.
    id.part1 = static_cast<std::int32_t>(p1);
    // Both spellings of the second part give the same 32 bits: "4294967295" and "-1" are both
    // stored as -1.
    id.part2 = static_cast<std::int32_t>(static_cast<std::uint32_t>(p2));
    id.part3 = static_cast<std::int8_t>(p3);
    return true;
}
