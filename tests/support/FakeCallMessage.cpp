/*
 * Builds phone-system messages by filling in one CMMessageBuilder, the object's only state. The
 * named constructors go through the private constructor, which sets packet type, command, call id
 * and default block values; some then fill in the texts of their kind of message. The setters
 * overwrite single fields and return the same object, so they chain, and the last write to a field
 * wins. Build() turns the result into bytes without changing it.
 */
#include "tests/support/FakeCallMessage.h"

namespace {
constexpr int kBlockValue = 100;
constexpr int kShortCodePaging = 104;
} // namespace

FakeCallMessage::FakeCallMessage(std::uint8_t packetType, CMCommand command, const CMCallId &id) {
    m_Builder.packetType = packetType;
    CMMessage &m = m_Builder.message;
    m.command = command;
    m.callid = id;
    for (CMInfoBlock *b : {&m.info1, &m.info2, &m.info3}) {
        b->value0 = kBlockValue;
        b->value1 = kBlockValue;
        b->value2 = kBlockValue;
        b->value3 = kBlockValue;
    }
    // Reset after the loop, because this slot carries the short code: a message made without
    // ShortCode() or Paging() must have 0 here, not the 100 of the other values.
    m.info1.value1 = 0;
}

FakeCallMessage FakeCallMessage::Own(CMCommand command, const CMCallId &id) {
    return FakeCallMessage(CMVeskoPktSeqCM, command, id);
}

FakeCallMessage FakeCallMessage::CopyCall(CMCommand command, const CMCallId &id) {
    return FakeCallMessage(CMVeskoPktSeqCopyCallCM, command, id);
}

FakeCallMessage FakeCallMessage::CopyProcess(CMCommand command, const CMCallId &id) {
    return FakeCallMessage(CMVeskoPktSeqCopyProcessCM, command, id);
}

FakeCallMessage FakeCallMessage::CopyConf(CMCommand command, const CMCallId &id) {
    return FakeCallMessage(CMVeskoPktSeqCopyConfCallCM, command, id);
}

FakeCallMessage FakeCallMessage::ShortCode(int shortCode, const QString &text) {
    FakeCallMessage m(CMVeskoPktSeqCM, CMShortCode, CMCallId{0, 0, 0});
    m.m_Builder.message.info1.value1 = shortCode;
    m.m_Builder.message.info1.text = text;
    return m;
}

FakeCallMessage FakeCallMessage::MonitorNotice(const QString &item, const char *keyword) {
    // Calling() returns a reference to the temporary from ShortCode(); returning by value copies
    // it before the temporary is destroyed.
    return ShortCode(59, item).Calling(QString::fromLatin1(keyword));
}

FakeCallMessage FakeCallMessage::VoicemailStatus(const CMCallId &id, const QString &text) {
    FakeCallMessage m(CMVeskoPktSeqCM, CMVoiceMailStatus, id);
    m.m_Builder.message.wideText = text;
    return m;
}

FakeCallMessage FakeCallMessage::VoicemailListing(const CMCallId &id, const QString &step,
                                                  const QString &msgId, const std::string &time,
                                                  const std::string &duration, const QString &number) {
    FakeCallMessage m(CMVeskoPktSeqCM, CMVoiceMailMsg, id);
    m.m_Builder.message.info1.text = step;
    m.m_Builder.message.ascii1 = time;
    m.m_Builder.message.ascii2 = duration;
    m.m_Builder.message.info2.text = number;
    // With an empty id Trailer() is not called, since even an empty text would switch the trailer
    // on.
    if (!msgId.isEmpty())
        m.Trailer(msgId);
    return m;
}

FakeCallMessage &FakeCallMessage::PacketType(std::uint8_t type) {
    m_Builder.packetType = type;
    return *this;
}

FakeCallMessage &FakeCallMessage::Cause(int cause) {
    m_Builder.message.cause = cause;
    return *this;
}

FakeCallMessage &FakeCallMessage::Info1(const QString &text) {
    m_Builder.message.info1.text = text;
    return *this;
}

FakeCallMessage &FakeCallMessage::Calling(const QString &number) {
    m_Builder.message.info2.text = number;
    return *this;
}

FakeCallMessage &FakeCallMessage::WideText(const QString &text) {
    m_Builder.message.wideText = text;
    return *this;
}

FakeCallMessage &FakeCallMessage::Ascii1(const std::string &text) {
    m_Builder.message.ascii1 = text;
    return *this;
}

FakeCallMessage &FakeCallMessage::Ascii2(const std::string &text) {
    m_Builder.message.ascii2 = text;
    return *this;
}

FakeCallMessage &FakeCallMessage::Reminder(const QString &number) {
    m_Builder.message.info3.text = number;
    return *this;
}

FakeCallMessage &FakeCallMessage::Display(const QString &text) {
    // The same field as WideText() and VoicemailStatus() use, so only the last of them takes
    // effect.
    m_Builder.message.wideText = text;
    return *this;
}

FakeCallMessage &FakeCallMessage::Secondary(int value) {
    m_Builder.message.secondary = value;
    return *this;
}

FakeCallMessage &FakeCallMessage::Paging() {
    // Overwrites the code that ShortCode() put in the same slot.
    m_Builder.message.info1.value1 = kShortCodePaging;
    return *this;
}

FakeCallMessage &FakeCallMessage::Trailer(const QString &text) {
    CMMessage &m = m_Builder.message;
    m.trailerValue = 1;
    // Cleared first, so that a second call replaces the text and does not append to it.
    m.trailerText.clear();
    for (QChar c : text) {
        // Low byte first: U+20AC becomes AC 20. A character outside the 16-bit range is two QChars
        // and so takes four bytes.
        m.trailerText.push_back(static_cast<std::uint8_t>(c.unicode() & 0xFF));
        m.trailerText.push_back(static_cast<std::uint8_t>(c.unicode() >> 8));
    }
    m_Builder.withTrailer = true;
    return *this;
}

std::vector<std::uint8_t> FakeCallMessage::Build(std::uint8_t sequence) const {
    // Works on a copy, so one message can be built repeatedly under different sequence numbers.
    CMMessageBuilder b = m_Builder;
    b.sequence = sequence;
    return b.Build();
}
