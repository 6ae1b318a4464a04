#pragma once
// The bytes of channel 1: session packets, the three request layouts, the decoded call-control
// message, the call identifier and the names the traces use. Pure functions over bytes.
#include <QString>

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

enum CMVeskoPktType : std::uint8_t {
    CMVeskoPktUnSeqCM = 0,
    CMVeskoPktOpen = 1,
    CMVeskoPktClose = 2,
    CMVeskoPktOpenExtended = 3,
    CMVeskoPktSeqCopyProcessCM = 4,
    CMVeskoPktSeqCopyCallCM = 5,
    CMVeskoPktSeqCopySendCallCM = 6,
    CMVeskoPktSeqCM = 7,
    CMVeskoPktAck = 8,
    CMVeskoPktSeqCopyConfCallCM = 9,
    CMVeskoPktError = 10,
    CMVeskoPktOpenLoginExtended = 11,
};

enum CMCommand : std::uint8_t {
    CMNoCommand = 0,
    CMLineDown = 1,
    CMLineUp = 2,
    CMRestart = 3,
    CMRestartAck = 4,
    CMSetup = 5,
    CMSetupAck = 6,
    CMProceeding = 7,
    CMAlerting = 8,
    CMInformation = 9,
    CMConnect = 10,
    CMConnectAck = 11,
    CMDisconnect = 12,
    CCMRelease = 13,
    CMReleaseComp = 14,
    CMSuspend = 15,
    CMSuspendAck = 16,
    CMSuspendRej = 17,
    CMResume = 18,
    CMResumeAck = 19,
    CMResumeRej = 20,
    CMHold = 21,
    CMHoldAck = 22,
    CMHoldRej = 23,
    CMRetrieve = 24,
    CMRetrieveAck = 25,
    CMRetrieveRej = 26,
    CMPhoneStatus = 27,
    CMCallStatus = 28,
    CMInbandTone = 29,
    CMVoiceMailStatus = 30,
    CMShortCode = 31,
    CMReadShortCode = 32,
    CMTransfer = 33,
    CMPartialConnect = 34,
    CMRecall = 35,
    CMTransferComplete = 36,
    CMLocalHold = 37,
    CMVoiceMailMsg = 38,
    CMPhoneControl = 39,
    CMOpenLogicalChan = 40,
    CMOpenLogicalChanAck = 41,
    CMUserInformation = 42,
    CMProgress = 43,
    CMFacility = 44,
    CMCommandCount = 47,
};

enum CMMsgType { MSG_CMMSG = 0, MSG_COPYCALL = 1, MSG_COPYPROCESS = 2, MSG_COPYCONF = 3 };

// Short codes the session itself looks at.
constexpr int kShortCodeExtnLogout = 47;
constexpr int kShortCodeDisplayMsg = 73;
constexpr int kShortCodeForwardBusyNumber = 114;

// Sizes of the send queue's slots: a request must leave room for the link's frame header.
constexpr std::size_t kCMSlotSize = 512;
constexpr std::size_t kCMMaxRequestLength = 507;
constexpr std::size_t kCMPacketHeaderLength = 4;

struct CMCallId {
    std::int32_t part1 = 0;
    std::int32_t part2 = -1;
    std::int8_t part3 = 0;

    std::string Text() const;
    bool operator==(const CMCallId &) const = default;
};

struct CMInfoBlock {
    int value0 = 0;
    int value1 = 0;
    int value2 = 0;
    int value3 = 0;
    QString text;
};

struct CMGroup {
    std::uint8_t first = 0;
    std::array<int, 7> values{};
    std::array<std::uint8_t, 19> bytes{};
};

// One decoded received message. Texts are cut to the capacities below.
struct CMMessage {
    static constexpr int kInfoTextCapacity = 63; // characters
    static constexpr int kAscii1Capacity = 21;   // bytes, before the record's ending zero
    static constexpr int kAscii2Capacity = 18;
    static constexpr int kAscii3Capacity = 101;
    static constexpr int kWideTextCapacity = 33; // characters
    static constexpr int kTrailerCapacity = 254; // bytes: 127 UTF-16 units

    int command = 0;
    int auxByte = 0;
    std::int32_t auxLong = 0;
    CMCallId callid{0, 0, 0};
    std::uint8_t flagByte = 0;
    CMInfoBlock info1;
    std::string ascii1;
    CMInfoBlock info2;
    std::string ascii2;
    CMInfoBlock info3;
    CMGroup group1;
    std::uint8_t extraByte = 0;
    int extraValue1 = 0;
    int extraValue2 = 0;
    CMGroup group2;
    std::int32_t long1 = 0;
    std::int32_t long2 = 0;
    int extraValue3 = 0;
    std::string ascii3;
    QString wideText;
    int cause = 0;
    std::array<int, 7> tail{};
    int secondary = 0; // the seventh value of tail
    int trailerValue = 0;
    // Kept as received (UTF-16 little-endian): some readers take the bytes as 8-bit text.
    std::vector<std::uint8_t> trailerText;

    QString TrailerString() const;
};

// Decodes the message that starts at packet byte 4. On a short message returns false, leaves `out`
// cleared and names the field that did not fit in `error`.
bool DecodeCMMessage(const std::uint8_t *data, std::size_t length, CMMessage &out,
                     std::string *error = nullptr);

// Session packets, sequence byte 0 (written when the packet leaves the queue).
std::vector<std::uint8_t> BuildOpenSessionPacket();
std::vector<std::uint8_t> BuildCloseSessionPacket();
std::vector<std::uint8_t> BuildAckPacket(std::uint8_t sequence);

// The three request layouts. An absent text is nullptr; an empty text is written as absent. Texts are cut to
// their fields; a request longer than kCMMaxRequestLength is refused with false and `out` is left empty.
bool BuildCMRequest(int command, int shortCode, const QString *text1, const QString *text2, std::uint8_t flag,
                    std::vector<std::uint8_t> &out);
bool BuildCMRequest(CMCommand command, int shortCode, const QString *text1, const CMCallId &callId,
                    const QString *text2, std::uint8_t flag, std::vector<std::uint8_t> &out);
bool BuildCMRequest(CMCommand command, int shortCode, const QString *text1, const QString *text2,
                    const QString *text3, const QString *text4, std::uint8_t flag,
                    std::vector<std::uint8_t> &out);

std::string CMPacketTypeName(int packetType);
std::string CMCommandName(int command);
std::string CMShortCodeName(int shortCode);
// The name text of the traces: for packet type 7 the command's name (with the short code's name
// for commands 31 and 32), otherwise the packet type's name.
std::string CMMessageName(int packetType, int command, int shortCode);
