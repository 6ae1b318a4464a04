/*
 * Fixes the byte layout of call control packets in both directions. Requests are built into a byte
 * vector and compared with bytes written by hand, then pushed past their text and size limits.
 * Received messages are decoded from a handwritten sample, cut off at every length, and then taken
 * from the test builder, whose packets carry a four-byte head that has to be skipped before
 * decoding. The last test covers the names given to packet types, commands and short codes.
 */
#include "engine/CallControlPackets.h"
#include "engine/CallCauses.h"
#include "tests/support/CMMessageBuilder.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

using Bytes = std::vector<std::uint8_t>;

// An information block as a request writes it, with an empty text.
Bytes EmptyBlock(std::uint8_t value1 = 100) {
    // The second byte carries the short code in the first block, so 47 gives {100, 47, 100, 100,
    // 4, 0}. The last byte is the length of the text in bytes, not in characters.
    return {100, value1, 100, 100, 4, 0};
}

TEST(CallControlPackets, SessionPackets) {
    struct Case {
        const char *name;
        Bytes actual;
        Bytes expected;
    };
    // The second byte of an acknowledgement is the sequence number it answers, and 255 is the
    // largest that fits.
    const Case cases[] = {
        {"open", BuildOpenSessionPacket(), {3, 0, 0, 0, 1, 1, 0, 1, 0, 1, 0, 0, 2, 0}},
        {"close", BuildCloseSessionPacket(), {2, 0, 0, 0}},
        {"ack 0", BuildAckPacket(0), {8, 0, 0, 0}},
        {"ack 17", BuildAckPacket(17), {8, 17, 0, 0}},
        {"ack 255", BuildAckPacket(255), {8, 255, 0, 0}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(c.actual, c.expected) << c.name;
}

const QString kAb = QStringLiteral("Ab");
// A pointer to this text is a different input from nullptr, but the request must come out the same
// for both.
const QString kEmpty = QStringLiteral("");
// On the wire this takes nine bytes: two big-endian 32-bit numbers and one single byte, {0, 0, 0,
// 1, 0, 0, 0, 2, 3}.
const CMCallId kId123{1, 2, 3};

// Wrapping each call in a function lets overloads with different parameters share one table.
struct RequestCase {
    const char *name;
    std::function<bool(Bytes &)> build;
    Bytes expected;
};

// A request is a six-byte head, two information blocks, a third text field, one value byte and an
// optional UTF-8 text marked by 1 and its length. Without texts that is 6 + 6 + 6 + 1 + 1 = 20
// bytes. Overload 2 appends the call identifier and writes two zero bytes where the UTF-8 text is
// absent, while the other overloads write nothing there.
TEST(CallControlPackets, RequestLayouts) {
    // 0x1F is 31, the command CMShortCode.
    const Bytes head31 = {7, 0, 0, 0, 0x1F, 0};
    const RequestCase cases[] = {
        {"overload 1, short code 47, no texts",
         [](Bytes &o) { return BuildCMRequest(CMShortCode, 47, nullptr, nullptr, 0, o); },
         {0x07, 0x00, 0x00, 0x00, 0x1F, 0x00, 0x64, 0x2F, 0x64, 0x64,
          0x04, 0x00, 0x64, 0x64, 0x64, 0x64, 0x04, 0x00, 0x00, 0x00}},
        {"overload 1, text 1 and text 2 as UTF-8",
         [](Bytes &o) { return BuildCMRequest(CMShortCode, 31, &kAb, &kAb, 5, o); },
         Cat({head31,
              {100, 31, 100, 100, 4, 4, 0, 0x41, 0, 0x62},
              EmptyBlock(),
              {0},
              {5},
              {1, 2, 0x41, 0x62}})},
        {"overload 1, empty text 2 is written as absent",
         [](Bytes &o) { return BuildCMRequest(CMShortCode, 31, &kEmpty, &kEmpty, 0, o); },
         Cat({head31, EmptyBlock(31), EmptyBlock(), {0}, {0}})},
        {"overload 2, empty text 2: two zero bytes, as when absent",
         [](Bytes &o) { return BuildCMRequest(CMHold, 0, &kEmpty, kId123, &kEmpty, 0, o); },
         Cat({{7, 0, 0, 0, CMHold, 0},
              EmptyBlock(0),
              EmptyBlock(),
              {0},
              {0},
              {0, 0},
              {0, 0, 0, 1, 0, 0, 0, 2, 3}})},
        {"overload 3, empty texts are written as absent",
         [](Bytes &o) { return BuildCMRequest(CMConnect, 0, &kEmpty, &kEmpty, &kEmpty, &kEmpty, 0, o); },
         Cat({{7, 0, 0, 0, CMConnect, 0}, EmptyBlock(0), EmptyBlock(), {0}, {0}})},
        {"overload 1, display message puts text 2 into field 3",
         [](Bytes &o) { return BuildCMRequest(CMShortCode, 73, nullptr, &kAb, 0, o); },
         Cat({head31, EmptyBlock(73), EmptyBlock(), {4, 0, 0x41, 0, 0x62}, {0}})},
        {"overload 2, no text 2: two zero bytes, then the call identifier",
         [](Bytes &o) { return BuildCMRequest(CMHold, 0, nullptr, kId123, nullptr, 0, o); },
         Cat({{7, 0, 0, 0, CMHold, 0},
              EmptyBlock(0),
              EmptyBlock(),
              {0},
              {0},
              {0, 0},
              {0, 0, 0, 1, 0, 0, 0, 2, 3}})},
        {"overload 2, text 2 and a negative identifier",
         [](Bytes &o) {
             // The second number, 0x01020304, shows the byte order: it is written as 1, 2, 3, 4.
             // Negative parts go out in two's complement, -1 as four 0xFF bytes and -56 as 256 -
             // 56 = 200, which is 0xC8.
             return BuildCMRequest(CMTransfer, 0, &kAb, CMCallId{-1, 0x01020304, -56}, &kAb, 9, o);
         },
         Cat({{7, 0, 0, 0, CMTransfer, 0},
              {100, 0, 100, 100, 4, 4, 0, 0x41, 0, 0x62},
              EmptyBlock(),
              {0},
              {9},
              {1, 2, 0x41, 0x62},
              {0xFF, 0xFF, 0xFF, 0xFF, 1, 2, 3, 4, 0xC8}})},
        {"overload 2, display message",
         [](Bytes &o) { return BuildCMRequest(CMShortCode, 73, nullptr, kId123, &kAb, 0, o); },
         Cat({head31,
              EmptyBlock(73),
              EmptyBlock(),
              {4, 0, 0x41, 0, 0x62},
              {0},
              {0, 0},
              {0, 0, 0, 1, 0, 0, 0, 2, 3}})},
        {"overload 3, four texts",
         [](Bytes &o) { return BuildCMRequest(CMSetup, 31, &kAb, &kAb, &kAb, &kAb, 1, o); },
         Cat({{7, 0, 0, 0, CMSetup, 0},
              {100, 31, 100, 100, 4, 4, 0, 0x41, 0, 0x62},
              {100, 100, 100, 100, 4, 4, 0, 0x41, 0, 0x62},
              {4, 0, 0x41, 0, 0x62},
              {1},
              {1, 2, 0x41, 0x62}})},
        {"overload 3, no texts",
         [](Bytes &o) { return BuildCMRequest(CMSetup, 0, nullptr, nullptr, nullptr, nullptr, 0, o); },
         Cat({{7, 0, 0, 0, CMSetup, 0}, EmptyBlock(0), EmptyBlock(), {0}, {0}})},
        {"forward busy number transfer: 34 bytes little-endian, zero-filled",
         [](Bytes &o) { return BuildCMRequest(CMTransfer, 114, &kAb, nullptr, 0, o); },
         Cat({{7, 0, 0, 0, CMTransfer, 0},
              {100, 114, 100, 100, 4, 34, 0x41, 0, 0x62, 0},
              Bytes(30, 0),
              EmptyBlock(),
              {0},
              {0}})},
    };
    for (const RequestCase &c : cases) {
        Bytes out;
        // A refused request leaves nothing to compare, so the first one ends the test.
        ASSERT_TRUE(c.build(out)) << c.name;
        EXPECT_EQ(out, c.expected) << c.name;
        EXPECT_LE(out.size(), kCMMaxRequestLength) << c.name;
    }
}

TEST(CallControlPackets, TextsAreCutToTheirFields) {
    Bytes out;
    // 127 UTF-16 units at most.
    const QString longText(200, QChar('x'));
    ASSERT_TRUE(BuildCMRequest(CMShortCode, 31, &longText, nullptr, 0, out));
    // Byte 11 is the text length of the first block, after the six-byte head and five block bytes.
    // 127 units take 254 bytes; 128 would need 256, which one length byte cannot hold.
    EXPECT_EQ(out[11], 254);
    EXPECT_EQ(out.size(), 20u + 254u);

    // A surrogate pair at the cut is dropped whole.
    QString pairAtEnd(126, QChar('x'));
    pairAtEnd += QString::fromUcs4(U"\U0001F600");
    // The emoji takes two units, 127 and 128. A plain cut after 127 would leave half of the pair,
    // so the text ends at 126 units, or 252 bytes.
    ASSERT_EQ(pairAtEnd.size(), 128);
    ASSERT_TRUE(BuildCMRequest(CMShortCode, 31, &pairAtEnd, nullptr, 0, out));
    EXPECT_EQ(out[11], 252);

    // 199 UTF-8 bytes at most, never half a character: 100 two-byte characters keep 99.
    const QString twoByte(100, QChar(0xE9));
    ASSERT_TRUE(BuildCMRequest(CMShortCode, 31, nullptr, &twoByte, 0, out));
    // The UTF-8 text starts after the packet head, the command, two empty blocks, the empty third
    // field and the value byte, so at offset 20.
    const std::size_t utf8 = 4 + 2 + 6 + 6 + 1 + 1;
    ASSERT_EQ(out[utf8], 1);
    // The 100 characters need 200 bytes. A cut at 199 would split the last one, so 99 of them
    // remain, which is 198 bytes.
    EXPECT_EQ(out[utf8 + 1], 198);
    EXPECT_EQ(out.size(), utf8 + 2 + 198);
    EXPECT_EQ(out[utf8 + 2], 0xC3);

    // 17 units in the forward-busy-number block.
    const QString number(20, QChar('7'));
    // CMTransfer with short code 114 uses a block of fixed size: 17 units make 34 bytes, and the
    // last three of the 20 digits are lost. Units are little-endian here, so the last digit's
    // character byte is at 12 + 32 and its zero byte follows.
    ASSERT_TRUE(BuildCMRequest(CMTransfer, 114, &number, nullptr, 0, out));
    EXPECT_EQ(out[11], 34);
    EXPECT_EQ(out[12 + 32], '7');
    EXPECT_EQ(out[12 + 34], 100); // the second block follows at once
}

TEST(CallControlPackets, RequestsOverTheSlotAreRefused) {
    const QString a(127, QChar('a'));
    const QString b(115, QChar('b'));
    const QString one = QStringLiteral("1");
    const QString two = QStringLiteral("12");
    Bytes out;
    // 22 fixed bytes + 2 * (127 + 115) + the UTF-8 text: 507 fits, 508 does not.
    ASSERT_TRUE(BuildCMRequest(CMSetup, 0, &a, &b, nullptr, &one, 0, out));
    // 22 + 2 * 242 = 506, and the single character of the UTF-8 text makes 507.
    EXPECT_EQ(out.size(), 507u);
    EXPECT_FALSE(BuildCMRequest(CMSetup, 0, &a, &b, nullptr, &two, 0, out));
    // The vector still held the 507 bytes of the request before, so a refusal has to empty it.
    EXPECT_TRUE(out.empty());
    EXPECT_FALSE(BuildCMRequest(CMSetup, 0, &a, &a, &a, &a, 0, out));
    // For short code 73 the second text goes into the third field as UTF-16. That makes 31 fixed
    // bytes and 2 * 254 of text, 539 in all.
    EXPECT_FALSE(BuildCMRequest(CMShortCode, 73, &a, kId123, &a, 0, out));
}

TEST(CallControlPackets, CallIdText) {
    struct Case {
        CMCallId id;
        const char *text;
    };
    // A default identifier has -1 in the middle, not 0. The third part is a signed byte, so 200
    // reads as -56.
    const Case cases[] = {
        {CMCallId{}, "0.-1.0"},
        {CMCallId{1, 2, 3}, "1.2.3"},
        {CMCallId{-7, 2147483647, static_cast<std::int8_t>(200)}, "-7.2147483647.-56"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(c.id.Text(), c.text);
}

// A message with every field set, written out by hand so that the decoder is checked against bytes
// and not only against the test builder.
Bytes HandWrittenMessage() {
    // Numbers and wide texts are big-endian, and each length counts bytes, so "Ab" has length 4.
    // Neighbouring fields mostly hold different values, which makes a decoder that is off by one
    // field show up. The bytes begin at the command, without the packet head, and can go to the
    // decoder as they are.
    return Cat({
        {CMSetup, 0x11, 0, 0, 0, 0x00, 0x00, 0x01, 0x02},       // command, auxByte, skip, auxLong
        {0xFF, 0xFF, 0xFF, 0xFE, 0x00, 0x00, 0x00, 0x05, 0xC8}, // callid -2.5.-56
        {0, 0, 0, 0x21},                                        // skip, flagByte
        {1, 2, 3, 4, 9, 4, 0, 'A', 0, 'b'},                     // info1 "Ab"
        {3, 'x', 0, 'z'},                                       // ascii1
        {5, 6, 7, 8, 9, 2, 0x00, 0xE9},                         // info2 "é"
        {0},                                                    // ascii2
        {9, 10, 11, 12, 9, 0},                                  // info3
        {0x30, 1, 2, 3, 4, 5, 6, 7},
        Bytes(19, 0x31), // group1
        {0x40, 41, 42},  // extraByte, extraValue1, 2
        {0x50, 11, 12, 13, 14, 15, 16, 17},
        Bytes(19, 0x51), // group2
        {0x80, 0, 0, 0},
        {0, 0, 0x01, 0x00},          // long1, long2
        {43},                        // extraValue3
        {2, 'q', 'r'},               // ascii3
        {4, 0, 'W', 0, 'T'},         // wideText
        {16},                        // cause
        {61, 62, 63, 64, 65, 66, 1}, // tail, secondary
    });
}

TEST(CallControlPackets, DecodesEveryField) {
    const Bytes bytes = HandWrittenMessage();
    CMMessage m;
    ASSERT_TRUE(DecodeCMMessage(bytes.data(), bytes.size(), m));
    EXPECT_EQ(m.command, CMSetup);
    EXPECT_EQ(m.auxByte, 0x11);
    EXPECT_EQ(m.auxLong, 0x102);
    EXPECT_EQ(m.callid, (CMCallId{-2, 5, -56}));
    EXPECT_EQ(m.callid.Text(), "-2.5.-56");
    EXPECT_EQ(m.flagByte, 0x21);
    EXPECT_EQ(m.info1.value0, 1);
    EXPECT_EQ(m.info1.value1, 2);
    EXPECT_EQ(m.info1.value2, 3);
    EXPECT_EQ(m.info1.value3, 4);
    EXPECT_EQ(m.info1.text, QStringLiteral("Ab"));
    // The length is given explicitly because the text contains a zero byte, which must not end it.
    EXPECT_EQ(m.ascii1, std::string("x\0z", 3));
    EXPECT_EQ(m.info2.value3, 8);
    EXPECT_EQ(m.info2.text, QString(QChar(0xE9)));
    EXPECT_EQ(m.ascii2, "");
    EXPECT_EQ(m.info3.value0, 9);
    EXPECT_TRUE(m.info3.text.isEmpty());
    EXPECT_EQ(m.group1.first, 0x30);
    EXPECT_EQ(m.group1.values[6], 7);
    EXPECT_EQ(m.group1.bytes[18], 0x31);
    EXPECT_EQ(m.extraByte, 0x40);
    EXPECT_EQ(m.extraValue1, 41);
    EXPECT_EQ(m.extraValue2, 42);
    EXPECT_EQ(m.group2.first, 0x50);
    EXPECT_EQ(m.group2.values[0], 11);
    EXPECT_EQ(m.group2.bytes[0], 0x51);
    // The top bit is set, so the four bytes 80 00 00 00 must come out as the lowest 32-bit value
    // and not as a positive one.
    EXPECT_EQ(m.long1, static_cast<std::int32_t>(0x80000000u));
    EXPECT_EQ(m.long2, 0x100);
    EXPECT_EQ(m.extraValue3, 43);
    EXPECT_EQ(m.ascii3, "qr");
    EXPECT_EQ(m.wideText, QStringLiteral("WT"));
    EXPECT_EQ(m.cause, CallCauses::NewCall);
    EXPECT_EQ(m.tail[0], 61);
    EXPECT_EQ(m.tail[6], 1);
    // The message has no separate byte for this after the seven tail bytes; it equals the last of
    // them.
    EXPECT_EQ(m.secondary, 1);
    // No trailer.
    EXPECT_EQ(m.trailerValue, 1);
    // An absent trailer leaves trailerValue at 1 and not 0, so that value alone does not tell
    // whether a trailer was sent.
    EXPECT_TRUE(m.trailerText.empty());
}

TEST(CallControlPackets, DecodesATrailerAsStored) {
    Bytes bytes = HandWrittenMessage();
    // The trailer is a value, a length in bytes and the text. Its units are little-endian, unlike
    // the other wide texts of the message. trailerText keeps the raw bytes, and TrailerString
    // turns them into "78".
    bytes.insert(bytes.end(), {7, 4, '7', 0, '8', 0});
    CMMessage m;
    ASSERT_TRUE(DecodeCMMessage(bytes.data(), bytes.size(), m));
    EXPECT_EQ(m.trailerValue, 7);
    EXPECT_EQ(m.trailerText, (Bytes{'7', 0, '8', 0}));
    EXPECT_EQ(m.TrailerString(), QStringLiteral("78"));
}

TEST(CallControlPackets, TruncatedMessagesAreRefused) {
    Bytes full = HandWrittenMessage();
    full.insert(full.end(), {7, 4, '7', 0, '8', 0});
    const std::size_t withoutTrailer = HandWrittenMessage().size();
    for (std::size_t n = 0; n < full.size(); ++n) {
        CMMessage m;
        // A value other than 0 is set beforehand, otherwise the check for a cleared record would
        // prove nothing.
        m.command = 99;
        std::string field;
        const bool ok = DecodeCMMessage(full.data(), n, m, &field);
        // The only shorter form that is whole ends right after the tail.
        EXPECT_EQ(ok, n == withoutTrailer) << "length " << n;
        if (!ok) {
            EXPECT_FALSE(field.empty()) << "length " << n;
            EXPECT_EQ(m.command, 0) << "the record is left cleared";
        }
    }
    CMMessage m;
    EXPECT_FALSE(DecodeCMMessage(nullptr, 10, m));
}

// A text that is too long for the record is shortened, while a message that ends too early is
// refused. The decoder must still step over the full length that was sent: info3 comes after four
// texts, three of them cut, and would be misread if only the kept part were skipped.
TEST(CallControlPackets, LongReceivedTextsAreCutToTheRecord) {
    CMMessageBuilder b;
    b.message.info1.text = QString(100, QChar('i'));
    b.message.ascii1 = std::string(40, 'a');
    b.message.ascii2 = std::string(40, 'b');
    b.message.ascii3 = std::string(200, 'c');
    b.message.wideText = QString(120, QChar('w'));
    b.message.info3.text = QStringLiteral("after");
    b.message.trailerValue = 2;
    b.message.trailerText = Bytes(255, 'T');
    b.withTrailer = true;
    const Bytes packet = b.Build();
    CMMessage m;
    // The first four bytes are the packet head, which the decoder does not expect.
    ASSERT_TRUE(DecodeCMMessage(packet.data() + 4, packet.size() - 4, m));
    EXPECT_EQ(m.info1.text.size(), CMMessage::kInfoTextCapacity);
    EXPECT_EQ(m.ascii1.size(), std::size_t(CMMessage::kAscii1Capacity));
    EXPECT_EQ(m.ascii2.size(), std::size_t(CMMessage::kAscii2Capacity));
    EXPECT_EQ(m.ascii3.size(), std::size_t(CMMessage::kAscii3Capacity));
    EXPECT_EQ(m.wideText.size(), CMMessage::kWideTextCapacity);
    EXPECT_EQ(m.trailerText.size(), std::size_t(CMMessage::kTrailerCapacity));
    EXPECT_EQ(m.info3.text, QStringLiteral("after")); // the fields after a cut text are read in place
    EXPECT_EQ(m.trailerValue, 2);
}

TEST(CallControlPackets, BuilderAndDecoderAgree) {
    // 47 arrives as value1 of the first block, and 9 is the sequence number in the second byte of
    // the packet head.
    CMMessageBuilder b = CMMessageBuilder::ShortCode(47, 9);
    b.message.callid = CMCallId{123456, -1, 5};
    b.message.info2.text = QStringLiteral("201");
    b.message.wideText = QStringLiteral("Operator");
    b.message.cause = CallCauses::RecallWhenFree;
    const Bytes packet = b.Build();
    EXPECT_EQ(packet[0], CMVeskoPktSeqCM);
    EXPECT_EQ(packet[1], 9);
    CMMessage m;
    ASSERT_TRUE(DecodeCMMessage(packet.data() + 4, packet.size() - 4, m));
    EXPECT_EQ(m.command, CMShortCode);
    EXPECT_EQ(m.info1.value1, 47);
    EXPECT_EQ(m.callid, b.message.callid);
    EXPECT_EQ(m.info2.text, QStringLiteral("201"));
    EXPECT_EQ(m.wideText, QStringLiteral("Operator"));
    EXPECT_EQ(m.cause, CallCauses::RecallWhenFree);
    EXPECT_EQ(m.trailerValue, 1);
}

// The short code is named only for commands 31 and 32, so command 5 with 47 is plain "CMSetup".
// The command counts only in packets of type 7; any other type gives the name of the type alone.
// Unknown values are shown as numbers, and 115 and 165 lie just past known codes.
TEST(CallControlPackets, Names) {
    struct Case {
        int type, command, shortCode;
        const char *name;
    };
    const Case cases[] = {
        {7, 31, 47, "CMShortCode:ExtnLogout"},
        {7, 31, 200, "CMShortCode:??? (200)"},
        {7, 32, 0, "CMReadShortCode:ForwardUnconditionalOn"},
        {7, 31, 114, "CMShortCode:ForwardBusyNumber"},
        {7, 31, 161, "CMShortCode:DisableInternalForwardsUncond"},
        {7, 31, 164, "CMShortCode:EnableInternalForwardsBusyNoAns"},
        {7, 31, 115, "CMShortCode:??? (115)"},
        {7, 31, 165, "CMShortCode:??? (165)"},
        {7, 5, 47, "CMSetup"},
        {7, 13, 0, "CCMRelease"},
        {7, 44, 0, "CMFacility"},
        {7, 45, 0,
         "??"
         "?(45)"},
        {7, 47, 0, "CMCommandCount"},
        {7, 200, 0,
         "??"
         "?(200)"},
        {8, 31, 47, "CMVeskoPktAck"},
        {0, 0, 0, "CMVeskoPktUnSeqCM"},
        {3, 0, 0, "CMVeskoPktOpenExtended"},
        {11, 0, 0, "CMVeskoPktOpenLoginExtended"},
        {12, 0, 0, "??? (12)"},
        {-1, 0, 0, "??? (-1)"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(CMMessageName(c.type, c.command, c.shortCode), c.name)
            << c.type << " " << c.command << " " << c.shortCode;
}

} // namespace
