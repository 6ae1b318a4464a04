/*
 * Turns a message record into packet bytes by appending its fields one after another. The helpers
 * each append one kind of part to the same vector, and Build calls them in layout order. Since
 * nothing but length bytes marks where a part ends, moving or leaving out one call shifts
 * everything behind it.
 */
#include "tests/support/CMMessageBuilder.h"

namespace {

// High byte first: 0x01020304 goes out as 01 02 03 04. The unsigned copy keeps the shifts free of
// sign bits.
void Put32(std::vector<std::uint8_t> &out, std::int32_t value) {
    const auto v = static_cast<std::uint32_t>(value);
    out.insert(out.end(), {static_cast<std::uint8_t>(v >> 24), static_cast<std::uint8_t>(v >> 16),
                           static_cast<std::uint8_t>(v >> 8), static_cast<std::uint8_t>(v)});
}

// The length byte counts bytes, not characters: "301" gives 6, then 00 33 00 30 00 31. It holds at
// most 255, so a text must stay within 127 UTF-16 units.
void PutWideBE(std::vector<std::uint8_t> &out, const QString &text) {
    out.push_back(static_cast<std::uint8_t>(text.size() * 2));
    for (QChar c : text) {
        out.push_back(static_cast<std::uint8_t>(c.unicode() >> 8));
        out.push_back(static_cast<std::uint8_t>(c.unicode()));
    }
}

void PutAscii(std::vector<std::uint8_t> &out, const std::string &text) {
    out.push_back(static_cast<std::uint8_t>(text.size()));
    out.insert(out.end(), text.begin(), text.end());
}

void PutBlock(std::vector<std::uint8_t> &out, const CMInfoBlock &b) {
    out.insert(out.end(), {static_cast<std::uint8_t>(b.value0), static_cast<std::uint8_t>(b.value1),
                           static_cast<std::uint8_t>(b.value2), static_cast<std::uint8_t>(b.value3), 4});
    PutWideBE(out, b.text);
}

// The group carries no count, so its size is set by the sizes of values and bytes alone.
void PutGroup(std::vector<std::uint8_t> &out, const CMGroup &g) {
    out.push_back(g.first);
    for (int v : g.values)
        out.push_back(static_cast<std::uint8_t>(v));
    out.insert(out.end(), g.bytes.begin(), g.bytes.end());
}

} // namespace

// The four header bytes come first, which puts the command at offset 4 and the first block after
// the call id and flag byte. Values cast to one byte keep only their low eight bits.
std::vector<std::uint8_t> CMMessageBuilder::Build() const {
    const CMMessage &m = message;
    std::vector<std::uint8_t> out{packetType, sequence, 0, 0};
    out.push_back(static_cast<std::uint8_t>(m.command));
    out.push_back(static_cast<std::uint8_t>(m.auxByte));
    out.insert(out.end(), {0, 0, 0});
    Put32(out, m.auxLong);
    Put32(out, m.callid.part1);
    Put32(out, m.callid.part2);
    out.push_back(static_cast<std::uint8_t>(m.callid.part3));
    out.insert(out.end(), {0, 0, 0});
    out.push_back(m.flagByte);
    PutBlock(out, m.info1);
    PutAscii(out, m.ascii1);
    PutBlock(out, m.info2);
    PutAscii(out, m.ascii2);
    PutBlock(out, m.info3);
    PutGroup(out, m.group1);
    out.push_back(m.extraByte);
    out.push_back(static_cast<std::uint8_t>(m.extraValue1));
    out.push_back(static_cast<std::uint8_t>(m.extraValue2));
    PutGroup(out, m.group2);
    Put32(out, m.long1);
    Put32(out, m.long2);
    out.push_back(static_cast<std::uint8_t>(m.extraValue3));
    PutAscii(out, m.ascii3);
    PutWideBE(out, m.wideText);
    out.push_back(static_cast<std::uint8_t>(m.cause));
    for (int i = 0; i < 6; ++i)
        out.push_back(static_cast<std::uint8_t>(m.tail[i]));
    out.push_back(static_cast<std::uint8_t>(m.secondary));
    // Without the trailer the packet ends at the secondary byte, with no placeholder for the
    // missing part.
    if (withTrailer) {
        out.push_back(static_cast<std::uint8_t>(m.trailerValue));
        out.push_back(static_cast<std::uint8_t>(m.trailerText.size()));
        out.insert(out.end(), m.trailerText.begin(), m.trailerText.end());
    }
    return out;
}

// The code passes through PutBlock as one byte, so only 0 to 255 arrive unchanged.
CMMessageBuilder CMMessageBuilder::ShortCode(int shortCode, std::uint8_t sequence) {
    CMMessageBuilder b;
    b.sequence = sequence;
    b.message.command = CMShortCode;
    b.message.info1.value0 = 100;
    b.message.info1.value1 = shortCode;
    b.message.info1.value2 = 100;
    b.message.info1.value3 = 100;
    return b;
}
