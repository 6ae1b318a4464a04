#pragma once
// The call-control messages the phone system sends, built the way the engine reads them: one
// constructor per kind of packet (own call, copied call, copied call processing, conference) and
// chained setters for the fields the engine looks at. Build() gives the packet bytes, the sequence
// byte left to whoever sends it.
#include "tests/support/CMMessageBuilder.h"

#include <QString>

#include <cstdint>
#include <string>
#include <vector>

class FakeCallMessage {
public:
    // Packet type 7: a message of the extension's own call.
    static FakeCallMessage Own(CMCommand command, const CMCallId &id);
    // Packet type 5: another extension's call, copied to the console.
    static FakeCallMessage CopyCall(CMCommand command, const CMCallId &id);
    // Packet type 4: the extension's own call processing.
    static FakeCallMessage CopyProcess(CMCommand command, const CMCallId &id);
    // Packet type 9: a call in a conference.
    static FakeCallMessage CopyConf(CMCommand command, const CMCallId &id);
    // A CMShortCode message (packet type 7 unless changed) with the code in the first block.
    static FakeCallMessage ShortCode(int shortCode, const QString &text = QString());
    // A monitor notice: short code 59 with the item (a park slot, a queue, a user), the keyword ("Park",
    // "Ride", "QQQ", ...) as the second text.
    static FakeCallMessage MonitorNotice(const QString &item, const char *keyword);
    // The voicemail status text ("201 Msgs=3", "MailBoxReply") of a CMVoiceMailStatus message.
    static FakeCallMessage VoicemailStatus(const CMCallId &id, const QString &text);
    // One step of a voicemail listing ("Summary", "MsgNew", ...), with the message's details.
    static FakeCallMessage VoicemailListing(const CMCallId &id, const QString &step,
                                            const QString &msgId = {}, const std::string &time = {},
                                            const std::string &duration = {}, const QString &number = {});

    FakeCallMessage &PacketType(std::uint8_t type);
    FakeCallMessage &Cause(int cause);
    // info1, info2 and info3 texts: the engine reads them as short-code text or conference party,
    // calling number, and reminder number.
    FakeCallMessage &Info1(const QString &text);
    FakeCallMessage &Calling(const QString &number);
    FakeCallMessage &Reminder(const QString &number);
    FakeCallMessage &Display(const QString &text);
    // The message's wide text and its two 8-bit texts (a notice's call id, queue extension, flags).
    FakeCallMessage &WideText(const QString &text);
    FakeCallMessage &Ascii1(const std::string &text);
    FakeCallMessage &Ascii2(const std::string &text);
    FakeCallMessage &Secondary(int value = 1);
    // Short code 104 in the first block marks a page.
    FakeCallMessage &Paging();
    // The optional trailer, stored as UTF-16 little-endian.
    FakeCallMessage &Trailer(const QString &text);

    const CMMessage &Message() const { return m_Builder.message; }
    // For a sender that numbers the packet itself.
    const CMMessageBuilder &Builder() const { return m_Builder; }
    std::vector<std::uint8_t> Build(std::uint8_t sequence = 0) const;

private:
    FakeCallMessage(std::uint8_t packetType, CMCommand command, const CMCallId &id);
    CMMessageBuilder m_Builder;
};
