/*
 * Turns call-control requests into bytes and received messages back into fields, and gives packet
 * types, commands and short codes their trace names. Each request layout starts with the packet
 * header and command, appends blocks and text fields in a fixed order, and ends with a length
 * check that empties the output when it is too long. Decoding runs one cursor over the packet in
 * wire order; the first field that does not fit stops the cursor for good, so success is tested
 * once at the end. Nothing is kept between calls, and texts are cut on both paths to the sizes
 * their fields allow.
 */
#include "engine/CallControlPackets.h"

#include "platform/TextEncoding.h"

#include <algorithm>
#include <cstdio>

namespace {

constexpr std::uint8_t kBlockValue = 100;
constexpr std::uint8_t kBlockFurtherByte = 4;
constexpr int kMaxWideUnits = 127; // the length byte counts bytes
// Has to stay within 255, because AppendUtf8Field writes the byte count into one byte.
constexpr std::size_t kMaxUtf8Bytes = 199;
constexpr int kTransferBlockUnits = 17;

// ---- Building ----

// Keeps at most `units` UTF-16 units, never leaving half of a surrogate pair at the end.
QString CutUnits(const QString &text, int units) {
    if (text.size() <= units)
        return text;
    int n = units;
    // With 127 units allowed and a high surrogate as the 127th, 126 are kept; its low half would
    // be cut off, leaving an invalid character at the end.
    if (n > 0 && text.at(n - 1).isHighSurrogate())
        --n;
    return text.left(n);
}

// Writes a byte count followed by big-endian units. A null or empty text still costs one zero
// byte, so the fields after it keep their place.
void AppendWideBE(std::vector<std::uint8_t> &out, const QString *text) {
    if (text == nullptr || text->isEmpty()) {
        out.push_back(0);
        return;
    }
    const QString cut = CutUnits(*text, kMaxWideUnits);
    // The cut must come before this: 127 units give 254, while 128 would give 256 and wrap to 0 in
    // the byte, leaving the text without a usable length.
    out.push_back(static_cast<std::uint8_t>(cut.size() * 2));
    AppendUtf16BE(out, cut);
}

// Five fixed bytes and then a counted text, the same shape that ReadBlock takes apart. Only the
// low 8 bits of value1 are sent.
void AppendBlock(std::vector<std::uint8_t> &out, int value1, const QString *text) {
    out.insert(out.end(),
               {kBlockValue, static_cast<std::uint8_t>(value1), kBlockValue, kBlockValue, kBlockFurtherByte});
    AppendWideBE(out, text);
}

// The forward-busy-number transfer carries its number in a fixed little-endian block.
void AppendTransferBlock(std::vector<std::uint8_t> &out, int shortCode, const QString *text) {
    // The length byte is 34 whatever the text holds, so this block always takes 40 bytes: six here
    // and 34 of text.
    out.insert(out.end(), {kBlockValue, static_cast<std::uint8_t>(shortCode), kBlockValue, kBlockValue,
                           kBlockFurtherByte, static_cast<std::uint8_t>(kTransferBlockUnits * 2)});
    const QString cut = text != nullptr ? CutUnits(*text, kTransferBlockUnits) : QString();
    for (int i = 0; i < kTransferBlockUnits; ++i) {
        // Units past the end of the text go out as zeros. A text of 17 units or more fills the
        // block and leaves no zero after it.
        const char16_t u = i < cut.size() ? cut.at(i).unicode() : 0;
        out.push_back(static_cast<std::uint8_t>(u & 0xFF));
        out.push_back(static_cast<std::uint8_t>(u >> 8));
    }
}

// Both tests are needed: a transfer with another short code, or this short code under another
// command, takes the ordinary counted big-endian block.
void AppendFirstBlock(std::vector<std::uint8_t> &out, int command, int shortCode, const QString *text) {
    if (command == CMTransfer && shortCode == kShortCodeForwardBusyNumber)
        AppendTransferBlock(out, shortCode, text);
    else
        AppendBlock(out, shortCode, text);
}

// UTF-8 cut to 199 bytes without splitting a character.
std::string Utf8Cut(const QString &text) {
    std::string bytes = text.toStdString();
    if (bytes.size() <= kMaxUtf8Bytes)
        return bytes;
    std::size_t n = kMaxUtf8Bytes;
    // bytes[n] is the first byte to be dropped. If it is a continuation byte, the cut lies inside
    // a character, so n moves back to that character's lead byte, which is dropped too. For a
    // three-byte character at 198 to 200, bytes[199] is a continuation and bytes[198] a lead, so
    // 198 bytes remain.
    while (n > 0 && (static_cast<std::uint8_t>(bytes[n]) & 0xC0) == 0x80)
        --n;
    bytes.resize(n);
    return bytes;
}

// An empty text counts as absent everywhere, so that no request grows by an empty UTF-8 field.
bool Present(const QString *text) {
    return text != nullptr && !text->isEmpty();
}

// Writes a 1, the byte count and the bytes with no ending zero. BuildCMRequest with a call id
// writes 0, 0 in place of the first two when there is no text.
void AppendUtf8Field(std::vector<std::uint8_t> &out, const QString &text) {
    const std::string bytes = Utf8Cut(text);
    out.push_back(1);
    out.push_back(static_cast<std::uint8_t>(bytes.size()));
    out.insert(out.end(), bytes.begin(), bytes.end());
}

void AppendBE32(std::vector<std::uint8_t> &out, std::int32_t value) {
    // The shifts work on the unsigned value, so negative parts keep their bit pattern: -1 goes out
    // as four bytes of 0xFF.
    const auto v = static_cast<std::uint32_t>(value);
    out.insert(out.end(), {static_cast<std::uint8_t>(v >> 24), static_cast<std::uint8_t>(v >> 16),
                           static_cast<std::uint8_t>(v >> 8), static_cast<std::uint8_t>(v)});
}

// Drops whatever the caller's vector held and writes the four header bytes, with the sequence byte
// still 0, then the command at byte 4, where decoding of a message also begins. The reserve covers
// the longest request allowed, so appending one that fits does not reallocate.
void StartRequest(std::vector<std::uint8_t> &out, int command) {
    out.clear();
    out.reserve(kCMSlotSize);
    out.insert(out.end(), {CMVeskoPktSeqCM, 0, 0, 0, static_cast<std::uint8_t>(command), 0});
}

// The field cuts alone do not keep a request within the limit. In the layout with four texts, two
// blocks of 127 units take 260 bytes each, which with the 6 starting bytes makes 526, over the 507
// allowed. Clearing the vector keeps a cut-off request from being sent by mistake.
bool FinishRequest(std::vector<std::uint8_t> &out) {
    if (out.size() > kCMMaxRequestLength) {
        out.clear();
        return false;
    }
    return true;
}

// ---- Decoding ----

class Reader {
public:
    // Borrows the packet bytes without copying them, so they must outlive the reader.
    Reader(const std::uint8_t *data, std::size_t length) : m_Data(data), m_Length(length) {}

    // Every read passes through here before it touches the data. Once one read fails all later
    // ones fail too, even if they would fit, so m_Field keeps naming the first field that was
    // short and nothing is read from a wrong position.
    bool Need(std::size_t n, const char *field) {
        if (m_Failed)
            return false;
        // m_Pos never passes m_Length, so this subtraction cannot wrap; it also avoids adding n to
        // the position, which could overflow.
        if (m_Length - m_Pos < n) {
            m_Failed = true;
            m_Field = field;
            return false;
        }
        return true;
    }
    // A failed read gives 0, which looks like a real zero; only Failed tells them apart.
    std::uint8_t Byte(const char *field) { return Need(1, field) ? m_Data[m_Pos++] : 0; }
    void Skip(std::size_t n, const char *field) {
        if (Need(n, field))
            m_Pos += n;
    }
    std::int32_t BE32(const char *field) {
        if (!Need(4, field))
            return 0;
        // Each byte is widened to 32 unsigned bits before its shift, since a plain byte would
        // become a signed int and the shift by 24 could reach its sign bit.
        const std::uint32_t v = (std::uint32_t{m_Data[m_Pos]} << 24) |
                                (std::uint32_t{m_Data[m_Pos + 1]} << 16) |
                                (std::uint32_t{m_Data[m_Pos + 2]} << 8) | std::uint32_t{m_Data[m_Pos + 3]};
        m_Pos += 4;
        return static_cast<std::int32_t>(v);
    }
    // Gives a pointer into the packet itself, not a copy, and null when the bytes do not fit. The
    // helpers below copy from it at once.
    const std::uint8_t *Bytes(std::size_t n, const char *field) {
        if (!Need(n, field))
            return nullptr;
        const std::uint8_t *p = m_Data + m_Pos;
        m_Pos += n;
        return p;
    }
    bool AtEnd() const { return m_Pos >= m_Length; }
    bool Failed() const { return m_Failed; }
    const char *FailedField() const { return m_Field; }

private:
    const std::uint8_t *m_Data;
    std::size_t m_Length;
    std::size_t m_Pos = 0;
    bool m_Failed = false;
    // Holds only the pointer; the names passed in are string literals, so it stays valid.
    const char *m_Field = "";
};

// Takes all the bytes the length announces, even those beyond the capacity, so that the next field
// starts in the right place. With capacity 63 and a length of 254, all 254 bytes are passed over
// and the first 126 become text.
QString ReadWideBE(Reader &r, int capacity, const char *field) {
    const std::uint8_t len = r.Byte(field);
    const std::uint8_t *p = r.Bytes(len, field);
    if (p == nullptr)
        return {};
    // The length counts bytes. An odd one, say 7, gives 3 units, and its last byte is consumed but
    // not used.
    const int units = std::min<int>(len / 2, capacity);
    return Utf16BEToText(p, static_cast<std::size_t>(units) * 2);
}

std::string ReadAscii(Reader &r, int capacity, const char *field) {
    const std::uint8_t len = r.Byte(field);
    const std::uint8_t *p = r.Bytes(len, field);
    if (p == nullptr)
        return {};
    // Built from pointer and count, so zero bytes inside the field are kept and do not end the
    // text.
    return std::string(reinterpret_cast<const char *>(p), std::min<std::size_t>(len, capacity));
}

void ReadBlock(Reader &r, CMInfoBlock &block, const char *field) {
    block.value0 = r.Byte(field);
    block.value1 = r.Byte(field);
    block.value2 = r.Byte(field);
    block.value3 = r.Byte(field);
    // The fifth byte of a block is passed over and not stored, but it must be consumed, as the
    // text's length byte follows it.
    r.Skip(1, field);
    block.text = ReadWideBE(r, CMMessage::kInfoTextCapacity, field);
}

// Always takes 27 bytes: one, then seven stored as ints, then nineteen copied raw. If the raw part
// does not fit, the array keeps its zeros and the reader is marked failed.
void ReadGroup(Reader &r, CMGroup &group, const char *field) {
    group.first = r.Byte(field);
    for (int &v : group.values)
        v = r.Byte(field);
    const std::uint8_t *p = r.Bytes(group.bytes.size(), field);
    if (p != nullptr)
        std::copy(p, p + group.bytes.size(), group.bytes.begin());
}

std::string Unknown(const char *prefix, int value) {
    return prefix + std::to_string(value) + ")";
}

// Indexed by packet type, so the order must follow CMVeskoPktType.
const char *const kPacketTypeNames[] = {
    "CMVeskoPktUnSeqCM",
    "CMVeskoPktOpen",
    "CMVeskoPktClose",
    "CMVeskoPktOpenExtended",
    "CMVeskoPktSeqCopyProcessCM",
    "CMVeskoPktSeqCopyCallCM",
    "CMVeskoPktSeqCopySendCallCM",
    "CMVeskoPktSeqCM",
    "CMVeskoPktAck",
    "CMVeskoPktSeqCopyConfCallCM",
    "CMVeskoPktError",
    "CMVeskoPktOpenLoginExtended",
};

// Indexed by command, so the order must follow CMCommand from 0 to 44. CMCommandCount is 47 and is
// named separately in CMCommandName.
const char *const kCommandNames[] = {
    "CMNoCommand",        "CMLineDown",
    "CMLineUp",           "CMRestart",
    "CMRestartAck",       "CMSetup",
    "CMSetupAck",         "CMProceeding",
    "CMAlerting",         "CMInformation",
    "CMConnect",          "CMConnectAck",
    "CMDisconnect",       "CCMRelease",
    "CMReleaseComp",      "CMSuspend",
    "CMSuspendAck",       "CMSuspendRej",
    "CMResume",           "CMResumeAck",
    "CMResumeRej",        "CMHold",
    "CMHoldAck",          "CMHoldRej",
    "CMRetrieve",         "CMRetrieveAck",
    "CMRetrieveRej",      "CMPhoneStatus",
    "CMCallStatus",       "CMInbandTone",
    "CMVoiceMailStatus",  "CMShortCode",
    "CMReadShortCode",    "CMTransfer",
    "CMPartialConnect",   "CMRecall",
    "CMTransferComplete", "CMLocalHold",
    "CMVoiceMailMsg",     "CMPhoneControl",
    "CMOpenLogicalChan",  "CMOpenLogicalChanAck",
    "CMUserInformation",  "CMProgress",
    "CMFacility",
};

// Indexed by short code: entry 47 is the logout, 73 the display message and 114, the last, the
// busy-number forward, matching the kShortCode constants. Each name starts with a colon because
// CMMessageName appends it directly to the command's name.
const char *const kShortCodeNames[] = {
    ":ForwardUnconditionalOn",
    ":ForwardUnconditionalOff",
    ":ForwardOnBusyOn",
    ":ForwardOnBusyOff",
    ":ForwardOnNoAnswerOn",
    ":ForwardOnNoAnswerOff",
    ":ForwardNumber",
    ":DoNotDisturbOn",
    ":DoNotDisturbOff",
    ":DoNotDisturbExceptionAdd",
    ":DoNotDisturbExceptionDel",
    ":FollowMeHere",
    ":FollowMeHereCancel",
    ":FollowMeTo",
    ":CallWaitingOn",
    ":CallWaitingOff",
    ":VoicemailCollect",
    ":VoicemailOn",
    ":VoicemailOff",
    ":SetHuntGroupNightService",
    ":ClearHuntGroupNightService",
    ":RingBackWhenFree",
    ":SuspendCall",
    ":ResumeCall",
    ":HoldCall",
    ":RetrieveCall",
    ":CW",
    ":ClearCW",
    ":HoldCW",
    ":SuspendCW",
    ":ToggleCalls",
    ":Dial",
    ":Dial64K",
    ":Dial56K",
    ":DialV110",
    ":DialV120",
    ":DialVideo",
    ":Dial3K1",
    ":CallPickupAny",
    ":CallPickupGroup",
    ":CallPickupExtn",
    ":Busy",
    ":CallQueue",
    ":HoldMusic",
    ":CancelAllForwarding",
    ":CallWaitingSuspend",
    ":ExtnLogin",
    ":ExtnLogout",
    ":ParkCall",
    ":RideCall",
    ":RelayOn",
    ":RelayOff",
    ":RelayPulse",
    ":CallSteal",
    ":CallTag",
    ":ACDListAdd",
    ":ACDListDel",
    ":MONListAdd",
    ":MONListDel",
    ":MONChange",
    ":OffHookStation",
    ":DisallowVoicemail",
    ":ConferenceAdd",
    ":VoicemailRingbackOn",
    ":VoicemailRingbackOff",
    ":ForwardHuntgroupCallsOn",
    ":ForwardHuntgroupCallsOff",
    ":OutgoingCallBarOn",
    ":OutgoingCallBarOff",
    ":DialExtn",
    ":IVRMessage",
    ":ClearCall",
    ":RefreshConfig",
    ":DisplayMsg",
    ":CallPickupMembers",
    ":DialSpeech",
    ":HuntGroupEnable",
    ":HuntGroupDisable",
    ":DialEmergency",
    ":SetHuntGroupOutOfService",
    ":ClearHuntGroupOutOfService",
    ":ChannelMonitor",
    ":CallRecord",
    ":CallIntrude",
    ":DialCW",
    ":LocalShortCodeAdd",
    ":LocalShortCodeDel",
    ":GetMyUserInfo",
    ":GetUser",
    ":GetGroup",
    ":GetDir",
    ":SetInsideCallSeq",
    ":SetOutsideCallSeq",
    ":SetRingbackSeq",
    ":SetNoAnswerTime",
    ":SetWrapUpTime",
    ":ValidateKey",
    ":DialPaging",
    ":SetKey",
    ":GetSystemInfo",
    ":CallListen",
    ":SetAccountCode",
    ":DialDirect",
    ":CancelRingBackWhenFree",
    ":ConferenceRendezvous",
    ":SetLocale",
    ":GetTextItem",
    ":BusyOnHeld",
    ":GetCallInfo",
    ":SetAbsentText",
    ":GetAbsentText",
    ":ClearQuota",
    ":VoicemailEMailMode",
    ":PriorityCall",
    ":ForwardBusyNumber",
};

// Names for codes 161 to 164, kept apart because codes 115 to 160 have no names and would
// otherwise need filler entries.
const char *const kHighShortCodeNames[] = {
    ":DisableInternalForwardsUncond",
    ":EnableInternalForwardsUncond",
    ":DisableInternalForwardsBusyNoAns",
    ":EnableInternalForwardsBusyNoAns",
};
constexpr int kFirstHighShortCode = 161;

// Takes the array by reference, so the size is known at compile time and a plain pointer is
// refused. The result is an int to compare with the signed codes without conversion.
template <std::size_t N> constexpr int Count(const char *const (&)[N]) {
    return static_cast<int>(N);
}

// These stop the build when an entry is added or lost, including when a missing comma joins two
// names into one. They do not notice two entries that swapped places.
static_assert(Count(kPacketTypeNames) == 12);
static_assert(Count(kCommandNames) == 45);
static_assert(Count(kShortCodeNames) == 115);

} // namespace

std::string CMCallId::Text() const {
    // Large enough for the extremes: 11 characters for each 32-bit part, 4 for the last, two dots
    // and the ending zero make 29.
    char text[40];
    std::snprintf(text, sizeof text, "%d.%d.%d", part1, part2, static_cast<int>(part3));
    return text;
}

QString CMMessage::TrailerString() const {
    return Utf16LEToText(trailerText.data(), trailerText.size());
}

// Reads into a local message and moves it to the output only when everything fitted, so the caller
// never sees a half-filled one. The statements follow the wire order and each moves the cursor;
// reordering them or leaving out a skip would shift every later field.
bool DecodeCMMessage(const std::uint8_t *data, std::size_t length, CMMessage &out, std::string *error) {
    out = CMMessage{};
    // Null data counts as length 0, so decoding fails at the first field, "command", without
    // touching the pointer.
    Reader r(data, data != nullptr ? length : 0);
    CMMessage m;
    m.command = r.Byte("command");
    m.auxByte = r.Byte("auxByte");
    r.Skip(3, "auxByte");
    m.auxLong = r.BE32("auxLong");
    m.callid.part1 = r.BE32("callid");
    m.callid.part2 = r.BE32("callid");
    // Read as a signed byte, so 0xFF becomes -1, matching the type that the request builders write
    // back.
    m.callid.part3 = static_cast<std::int8_t>(r.Byte("callid"));
    r.Skip(3, "flagByte");
    m.flagByte = r.Byte("flagByte");
    ReadBlock(r, m.info1, "info1");
    m.ascii1 = ReadAscii(r, CMMessage::kAscii1Capacity, "ascii1");
    ReadBlock(r, m.info2, "info2");
    m.ascii2 = ReadAscii(r, CMMessage::kAscii2Capacity, "ascii2");
    ReadBlock(r, m.info3, "info3");
    ReadGroup(r, m.group1, "group1");
    m.extraByte = r.Byte("extraByte");
    m.extraValue1 = r.Byte("extraValue1");
    m.extraValue2 = r.Byte("extraValue2");
    ReadGroup(r, m.group2, "group2");
    m.long1 = r.BE32("long1");
    m.long2 = r.BE32("long2");
    m.extraValue3 = r.Byte("extraValue3");
    m.ascii3 = ReadAscii(r, CMMessage::kAscii3Capacity, "ascii3");
    m.wideText = ReadWideBE(r, CMMessage::kWideTextCapacity, "wideText");
    m.cause = r.Byte("cause");
    for (int &v : m.tail)
        v = r.Byte("tail");
    m.secondary = m.tail[6];
    // The trailer is optional: a message that ends right after the tail is complete and gets the
    // value 1, not the member's default of 0. Once any byte follows, the value, the length and the
    // announced text must all be present, or the whole message is rejected.
    if (r.AtEnd() || r.Failed()) {
        m.trailerValue = 1;
    } else {
        m.trailerValue = r.Byte("trailerValue");
        const std::uint8_t len = r.Byte("trailerText");
        const std::uint8_t *p = r.Bytes(len, "trailerText");
        if (p != nullptr)
            m.trailerText.assign(p, p + std::min<std::size_t>(len, CMMessage::kTrailerCapacity));
    }
    // One test is enough for all the reads above, since a failure sticks. The error text is
    // written only here, so a successful call leaves the caller's string as it was.
    if (r.Failed()) {
        if (error != nullptr)
            *error = r.FailedField();
        return false;
    }
    out = std::move(m);
    return true;
}

std::vector<std::uint8_t> BuildOpenSessionPacket() {
    return {CMVeskoPktOpenExtended, 0, 0, 0, 0x01, 0x01, 0x00, 0x01, 0x00, 0x01, 0x00, 0x00, 0x02, 0x00};
}

std::vector<std::uint8_t> BuildCloseSessionPacket() {
    return {CMVeskoPktClose, 0, 0, 0};
}

std::vector<std::uint8_t> BuildAckPacket(std::uint8_t sequence) {
    // The acknowledged number goes in the second byte, which the other builders leave at 0.
    return {CMVeskoPktAck, sequence, 0, 0};
}

// text2 travels in one of two places: for the display-message short code in the wide field,
// otherwise in a UTF-8 field after the flag. With no texts the request is 20 bytes: 6 to start,
// two empty blocks of 6, an empty wide field and the flag.
bool BuildCMRequest(int command, int shortCode, const QString *text1, const QString *text2, std::uint8_t flag,
                    std::vector<std::uint8_t> &out) {
    StartRequest(out, command);
    AppendFirstBlock(out, command, shortCode, text1);
    AppendBlock(out, kBlockValue, nullptr);
    const bool display = shortCode == kShortCodeDisplayMsg;
    AppendWideBE(out, display ? text2 : nullptr);
    out.push_back(flag);
    if (Present(text2) && !display)
        AppendUtf8Field(out, *text2);
    return FinishRequest(out);
}

bool BuildCMRequest(CMCommand command, int shortCode, const QString *text1, const CMCallId &callId,
                    const QString *text2, std::uint8_t flag, std::vector<std::uint8_t> &out) {
    // The first layout, its text field written empty where it has none, then the call id.
    if (!BuildCMRequest(static_cast<int>(command), shortCode, text1, text2, flag, out))
        return false;
    // Exactly the opposite of the test that wrote the UTF-8 field in the first layout, so
    // precisely one of the two is present. If one condition changes the other must too, or the
    // call id would move by two bytes or more.
    if (!Present(text2) || shortCode == kShortCodeDisplayMsg)
        out.insert(out.end(), {0, 0});
    AppendBE32(out, callId.part1);
    AppendBE32(out, callId.part2);
    out.push_back(static_cast<std::uint8_t>(callId.part3));
    // Checked again because the call id added 9 bytes after the first check.
    return FinishRequest(out);
}

// Here each text has its own place: text2 in the second block, text3 in the wide field and text4
// in the UTF-8 field. The display-message short code gets no special handling in this layout.
bool BuildCMRequest(CMCommand command, int shortCode, const QString *text1, const QString *text2,
                    const QString *text3, const QString *text4, std::uint8_t flag,
                    std::vector<std::uint8_t> &out) {
    StartRequest(out, command);
    AppendFirstBlock(out, command, shortCode, text1);
    AppendBlock(out, kBlockValue, text2);
    AppendWideBE(out, text3);
    out.push_back(flag);
    if (Present(text4))
        AppendUtf8Field(out, *text4);
    return FinishRequest(out);
}

std::string CMPacketTypeName(int packetType) {
    if (packetType >= 0 && packetType < Count(kPacketTypeNames))
        return kPacketTypeNames[packetType];
    return Unknown("??? (", packetType);
}

std::string CMCommandName(int command) {
    if (command >= 0 && command < Count(kCommandNames))
        return kCommandNames[command];
    if (command == CMCommandCount)
        return "CMCommandCount";
    // Written in one piece, the characters before the number would contain a trigraph, which a
    // compiler that honours trigraphs turns into a square bracket. Adjacent literals are joined
    // only after that step, so 45 gives three question marks and (45).
    return Unknown("??"
                   "?(",
                   command);
}

std::string CMShortCodeName(int shortCode) {
    if (shortCode >= 0 && shortCode < Count(kShortCodeNames))
        return kShortCodeNames[shortCode];
    // Code 161 maps to entry 0 and 164 to entry 3; 160 and 165 fall through to the unknown text.
    if (shortCode >= kFirstHighShortCode && shortCode < kFirstHighShortCode + Count(kHighShortCodeNames))
        return kHighShortCodeNames[shortCode - kFirstHighShortCode];
    return Unknown(":??? (", shortCode);
}

std::string CMMessageName(int packetType, int command, int shortCode) {
    if (packetType != CMVeskoPktSeqCM)
        return CMPacketTypeName(packetType);
    std::string name = CMCommandName(command);
    // Only these two commands make use of shortCode. Packet type 7, command 31 and short code 47
    // give "CMShortCode:ExtnLogout".
    if (command == CMShortCode || command == CMReadShortCode)
        name += CMShortCodeName(shortCode);
    return name;
}
