// The link's wire formats, without sockets or threads.
#include "engine/WebSocketFrame.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace {

using Bytes = std::vector<std::uint8_t>;

// One row of the encoder test. Length counts the message without the channel byte, while Header
// holds the bytes expected before that byte, whose length field is Length + 1.
struct FrameCase {
    std::size_t Length;
    Bytes Header;
};

class WebSocketFrameOutgoingTest : public ::testing::TestWithParam<FrameCase> {};

// Checks the frame in three parts: header, one channel byte, then the message unchanged. The third
// argument of EncodeFrame is the opcode, the fourth the channel and the last the FIN flag, so 1,
// 2, true must give a first byte of 0x81 and a channel byte of 2.
TEST_P(WebSocketFrameOutgoingTest, HeaderCountsTheChannelByte) {
    const FrameCase &c = GetParam();
    Bytes message(c.Length);
    // Since 7 is odd, the pattern runs through all 256 byte values before it repeats, so a dropped
    // or shifted byte shows up in the comparison below.
    for (std::size_t i = 0; i < message.size(); ++i)
        message[i] = static_cast<std::uint8_t>(i * 7);
    const Bytes frame = WebSocketFrame::EncodeFrame(message.data(), message.size(), 1, 2, true);
    // Fatal on purpose: the checks below index into the frame and build iterators from the header
    // size, which would run past the end of a shorter frame.
    ASSERT_EQ(frame.size(), c.Header.size() + 1 + c.Length);
    EXPECT_EQ(Bytes(frame.begin(), frame.begin() + static_cast<std::ptrdiff_t>(c.Header.size())), c.Header);
    EXPECT_EQ(frame[c.Header.size()], 2);
    EXPECT_EQ(Bytes(frame.begin() + static_cast<std::ptrdiff_t>(c.Header.size()) + 1, frame.end()), message);
}

// The rows sit on both sides of each change of length form, and the channel byte moves those edges
// down by one. A message of 124 counts as 125 (0x7D) and still fits the short form; 125 counts as
// 126 and needs 0x7E with 16 bits. 300 becomes 301 = 0x012D, 65534 becomes 0xFFFF, the last 16-bit
// value, and 65535 becomes 0x10000 in the 64-bit form.
INSTANTIATE_TEST_SUITE_P(Lengths, WebSocketFrameOutgoingTest,
                         ::testing::Values(FrameCase{0, {0x81, 0x01}}, FrameCase{124, {0x81, 0x7D}},
                                           FrameCase{125, {0x81, 0x7E, 0x00, 0x7E}},
                                           FrameCase{300, {0x81, 0x7E, 0x01, 0x2D}},
                                           FrameCase{65534, {0x81, 0x7E, 0xFF, 0xFF}},
                                           FrameCase{65535, {0x81, 0x7F, 0, 0, 0, 0, 0, 0x01, 0x00, 0x00}}));

// FIN is the top bit and the opcode the low four: opcode 1 without FIN gives 0x01, opcode 2 with
// FIN gives 0x82.
TEST(WebSocketFrameTest, FinAndOpcodeMakeTheFirstByte) {
    const std::uint8_t m = 9;
    EXPECT_EQ(WebSocketFrame::EncodeFrame(&m, 1, 1, 1, false)[0], 0x01);
    EXPECT_EQ(WebSocketFrame::EncodeFrame(&m, 1, 2, 1, true)[0], 0x82);
}

// One row of the decoder test. Wire holds a complete header and no payload, so Size equals its
// byte count even where Length is large.
struct HeaderCase {
    Bytes Wire;
    bool Fin;
    std::uint8_t Opcode;
    bool Masked;
    std::uint64_t Length;
    std::size_t Size;
    // Last and defaulted, so that rows with clear reserved bits can leave it out.
    std::uint8_t Rsv = 0;
};

class WebSocketFrameHeaderTest : public ::testing::TestWithParam<HeaderCase> {};

TEST_P(WebSocketFrameHeaderTest, Decodes) {
    const HeaderCase &c = GetParam();
    // The first two bytes are enough to tell the header size: 2, plus 0, 2 or 8 for the length
    // form, plus 4 if the mask bit is set. It has to be known before decoding, because
    // DecodeFrameHeader gets a bare pointer and no count of the bytes behind it.
    ASSERT_EQ(WebSocketFrame::FrameHeaderSize(c.Wire[0], c.Wire[1]), c.Size);
    const WebSocketFrameHeader h = WebSocketFrame::DecodeFrameHeader(c.Wire.data());
    EXPECT_EQ(h.Fin, c.Fin);
    EXPECT_EQ(h.Opcode, c.Opcode);
    EXPECT_EQ(h.Masked, c.Masked);
    EXPECT_EQ(h.Length, c.Length);
    EXPECT_EQ(h.Size, c.Size);
    EXPECT_EQ(h.Rsv, c.Rsv);
    // The mask key is the last four bytes of the header. For an unmasked frame the content of Mask
    // is left open here.
    if (c.Masked) {
        EXPECT_EQ(Bytes(h.Mask.begin(), h.Mask.end()), Bytes(c.Wire.end() - 4, c.Wire.end()));
    }
}

// 0xC9 is 1100 1001 in binary: FIN set, reserved bits 100 = 4, opcode 9. 0x38 gives no FIN,
// reserved bits 3 and opcode 8. In the second byte 0x85 is the mask bit plus length 5. The longest
// header is 0x81 0xFF: 2 + 8 + 4 = 14 bytes.
INSTANTIATE_TEST_SUITE_P(
    Forms, WebSocketFrameHeaderTest,
    ::testing::Values(
        HeaderCase{{0x81, 0x05}, true, 1, false, 5, 2}, HeaderCase{{0x89, 0x01}, true, 9, false, 1, 2},
        // The opcode is four bits: the RSV bits are apart from it.
        HeaderCase{{0xC9, 0x03}, true, 9, false, 3, 2, 4}, HeaderCase{{0x38, 0x00}, false, 8, false, 0, 2, 3},
        HeaderCase{{0x71, 0x01}, false, 1, false, 1, 2, 7},
        HeaderCase{{0x00, 0x7E, 0x01, 0x2D}, false, 0, false, 301, 4},
        HeaderCase{{0x81, 0x7F, 0, 0, 0, 0, 0, 0x0F, 0x42, 0x41}, true, 1, false, 1000001, 10},
        HeaderCase{{0x82, 0x85, 1, 2, 3, 4}, true, 2, true, 5, 6},
        HeaderCase{{0x81, 0xFE, 0x01, 0x00, 9, 8, 7, 6}, true, 1, true, 256, 8},
        HeaderCase{{0x81, 0xFF, 0, 0, 0, 0, 0, 0, 0x10, 0, 5, 6, 7, 8}, true, 1, true, 4096, 14}));

// The whole request is checked byte for byte as the link sends it; here what the arguments change.
TEST(WebSocketFrameTest, UpgradeRequestPathFollowsTheInstance) {
    // An empty instance and "0" both mean the plain path; another name becomes a leading path
    // segment.
    struct {
        const char *Instance;
        const char *RequestLine;
    } cases[] = {{"", "GET /pultra HTTP/1.1\r\n"},
                 {"0", "GET /pultra HTTP/1.1\r\n"},
                 {"site1", "GET /site1/pultra HTTP/1.1\r\n"}};
    for (const auto &c : cases) {
        const std::string request =
            WebSocketFrame::GenerateHTTPUpgradeRequest(c.Instance, "pbx", "10.1.2.3", "");
        // Without a line feed, find returns npos, the sum wraps to 0 and the comparison fails on
        // an empty string.
        EXPECT_EQ(request.substr(0, request.find('\n') + 1), c.RequestLine) << c.Instance;
        EXPECT_NE(request.find("\r\nHost: pbx\r\n"), std::string::npos);
        EXPECT_NE(request.find("\r\nRemote-Address:10.1.2.3\r\n"), std::string::npos);
        EXPECT_NE(request.find("\r\nUser-Agent: Ovarn-Pultra\r\nSec-WebSocket-Extensions: mux\r\n\r\n"),
                  std::string::npos);
    }
    // The last argument is inserted as it stands between User-Agent and Sec-WebSocket-Extensions,
    // so it must bring its own CRLF. With an empty one the two headers are adjacent, as checked
    // above.
    const std::string request =
        WebSocketFrame::GenerateHTTPUpgradeRequest("", "pbx", "10.1.2.3", "Authorization: Basic eA==\r\n");
    EXPECT_NE(request.find("\r\nUser-Agent: Ovarn-Pultra\r\nAuthorization: Basic eA==\r\n"
                           "Sec-WebSocket-Extensions: mux\r\n\r\n"),
              std::string::npos);
}

// The value is what stands between the quotes, wherever the parameter comes in the list and
// whatever spaces surround it. A missing or unquoted nonce gives an empty result, so callers have
// to take empty as "no nonce".
TEST(WebSocketFrameTest, NonceIsTakenFromTheChallenge) {
    struct {
        const char *Answer;
        const char *Nonce;
    } cases[] = {
        {"HTTP/1.1 401 Unauthorized\r\nWWW-Authenticate: Digest nonce=\"abc\"\r\n\r\n", "abc"},
        {"HTTP/1.1 401 Unauthorized\r\nServer: x\r\nWWW-Authenticate: Digest realm=\"r\", nonce=\"n/0+Q==\", "
         "algorithm=MD5\r\nContent-Length: 0\r\n\r\n",
         "n/0+Q=="},
        {"HTTP/1.1 401 Unauthorized\r\nWWW-Authenticate: Digest realm=\"r\",  nonce=\"xyz\"  \r\n\r\n",
         "xyz"},
        {"HTTP/1.1 401 Unauthorized\r\nWWW-Authenticate: Digest realm=\"r\"\r\n\r\n", ""},
        {"HTTP/1.1 401 Unauthorized\r\nWWW-Authenticate: Digest nonce=abc\r\n\r\n", ""},
        {"HTTP/1.1 401 Unauthorized\r\n\r\n", ""},
    };
    for (const auto &c : cases)
        EXPECT_EQ(WebSocketFrame::ExtractNonceValue(c.Answer), c.Nonce) << c.Answer;
}

// The response hashes the same user name, realm, nonce and uri that the header line then states;
// changing one of them in only one place would make the two disagree. The realm is fixed, not an
// argument. The line ends in CRLF, the form in which the upgrade request takes its extra header.
TEST(WebSocketFrameTest, DigestResponseAndLine) {
    // Lower-case hex matters beyond looks: the outer hash takes the inner digests as text, so
    // upper case would change the response.
    EXPECT_EQ(WebSocketFrame::MD5Hex(""), "d41d8cd98f00b204e9800998ecf8427e");
    // MD5(MD5("operator:QzxNspzfb Vixrj@jqbmcb:secret") ":abc:" MD5("GET:/pultra/")), worked out by hand.
    EXPECT_EQ(WebSocketFrame::ComputeDigestResponse("operator", "secret", "abc"),
              "7743dd82e8c9a12784cd70d7614890b3");
    EXPECT_EQ(
        WebSocketFrame::DigestAuthorizationLine("operator", "abc", "7743dd82e8c9a12784cd70d7614890b3"),
        "Authorization: Digest username=\"operator\", realm=\"QzxNspzfb Vixrj@jqbmcb\", nonce=\"abc\", "
        "uri=\"/pultra/\", response=\"7743dd82e8c9a12784cd70d7614890b3\", algorithm=MD5, nc=00000002\r\n");
}

// Input lengths of 1, 2 and 3 modulo 3 give two, one and no padding characters.
TEST(WebSocketFrameTest, Base64OfRfc4648) {
    const std::pair<const char *, const char *> cases[] = {{"", ""},
                                                           {"f", "Zg=="},
                                                           {"fo", "Zm8="},
                                                           {"foo", "Zm9v"},
                                                           {"foob", "Zm9vYg=="},
                                                           {"fooba", "Zm9vYmE="},
                                                           {"foobar", "Zm9vYmFy"},
                                                           {"operator:secret", "b3FzgcZ2c1B0k4AwenC4"}};
    for (const auto &[in, out] : cases)
        EXPECT_EQ(WebSocketFrame::EncodeBase64(in), out) << in;
    // The explicit length keeps the zero byte in the string. The bits FF 00 FE split into 63, 48,
    // 3 and 62, that is "/wD+", which covers both non-alphanumeric characters and bytes that are
    // negative as signed char.
    EXPECT_EQ(WebSocketFrame::EncodeBase64(std::string("\xff\x00\xfe", 3)), "/wD+");
}

// A CR or LF would end a header line early and a quote would end a quoted value. Names also may
// not hold a slash, a backslash or two dots in a row, though single dots, spaces and colons pass.
// A nonce may hold a slash, since Base64 text can contain one.
TEST(WebSocketFrameTest, NamesThatCouldBreakOutAreRefused) {
    for (const char *good : {"127.0.0.1", "pbx.example.com", "operator", "Ann Smith", "fe80::1"})
        EXPECT_TRUE(WebSocketFrame::IsSafeName(good)) << good;
    for (const char *bad : {"a\rb", "a\nb", "a\"b", "a/b", "a\\b", "..", "x..y", "a\tb"})
        EXPECT_FALSE(WebSocketFrame::IsSafeName(bad)) << bad;
    // Built with a length, as a plain literal would stop at the zero byte and only "a" would be
    // checked.
    EXPECT_FALSE(WebSocketFrame::IsSafeName(std::string("a\0b", 3)));
    EXPECT_TRUE(WebSocketFrame::IsSafeNonce("n/0+Q=="));
    for (const char *bad : {"a\r\nX: y", "a\"b", "a\\b"})
        EXPECT_FALSE(WebSocketFrame::IsSafeNonce(bad)) << bad;
}

// Only 101 and 401 have results of their own here; another status or an empty answer is Other. The
// body length is then read with a limit, 64 in these rows: no header counts as success with 0, the
// header name ignores case, spaces around the number are dropped, and "12a" or 100 fails.
TEST(WebSocketFrameTest, UpgradeAnswerAndItsBody) {
    using WebSocketFrame::UpgradeAnswer;
    EXPECT_EQ(WebSocketFrame::ClassifyUpgradeAnswer("HTTP/1.1 101 Switching Protocols\r\n\r\n"),
              UpgradeAnswer::Switched);
    EXPECT_EQ(WebSocketFrame::ClassifyUpgradeAnswer("HTTP/1.1 401 Unauthorized\r\n\r\n"),
              UpgradeAnswer::Challenge);
    EXPECT_EQ(WebSocketFrame::ClassifyUpgradeAnswer("HTTP/1.1 403 Forbidden\r\n\r\n"), UpgradeAnswer::Other);
    EXPECT_EQ(WebSocketFrame::ClassifyUpgradeAnswer(""), UpgradeAnswer::Other);
    struct {
        const char *Answer;
        bool Ok;
        std::size_t Length;
    } cases[] = {{"HTTP/1.1 401 x\r\n\r\n", true, 0},
                 {"HTTP/1.1 401 x\r\ncontent-LENGTH:  12 \r\n\r\n", true, 12},
                 {"HTTP/1.1 401 x\r\nContent-Length: 12a\r\n\r\n", false, 0},
                 {"HTTP/1.1 401 x\r\nContent-Length: 100\r\n\r\n", false, 0}};
    for (const auto &c : cases) {
        // A start value that no row expects, so the row without the header proves that 0 is
        // written and not just left there.
        std::size_t length = 99;
        EXPECT_EQ(WebSocketFrame::AnswerContentLength(c.Answer, 64, length), c.Ok) << c.Answer;
        // After a failure the length is not checked, so callers should not rely on it.
        if (c.Ok) {
            EXPECT_EQ(length, c.Length) << c.Answer;
        }
    }
}

} // namespace

namespace {

// Name becomes the suffix of the test name, so it must be unique in the suite and hold only
// characters GoogleTest accepts there.
struct FaultCase {
    const char *Name;
    Bytes Wire;
    WebSocketFrame::FrameFault Fault;
};

class WebSocketFrameServerTest : public ::testing::TestWithParam<FaultCase> {};

TEST_P(WebSocketFrameServerTest, FaultIsFound) {
    const FaultCase &c = GetParam();
    // Makes sure the row is a whole header before the decoder reads from it through a bare
    // pointer.
    ASSERT_EQ(WebSocketFrame::FrameHeaderSize(c.Wire[0], c.Wire[1]), c.Wire.size());
    EXPECT_EQ(WebSocketFrame::CheckServerFrame(WebSocketFrame::DecodeFrameHeader(c.Wire.data())), c.Fault);
}

using WebSocketFrame::FrameFault;
// Each faulty row breaks a single rule, so the order of the checks is not fixed by these tests.
// The control limit of 125 applies to the decoded length, not to its form: a close of 125 in 16
// bits passes, a ping of 126 does not, and data of 126 is fine. A continuation passes because a
// header alone cannot tell whether a message is open.
INSTANTIATE_TEST_SUITE_P(
    Frames, WebSocketFrameServerTest,
    ::testing::Values(
        FaultCase{"Data", {0x81, 0x05}, FrameFault::None},
        FaultCase{"Continuation", {0x00, 0x7E, 0xFF, 0xFF}, FrameFault::None},
        FaultCase{"Ping", {0x89, 0x7D}, FrameFault::None},
        FaultCase{"CloseOf125In16Bits", {0x88, 0x7E, 0x00, 0x7D}, FrameFault::None},
        FaultCase{"Rsv1Ping", {0xC9, 0x03}, FrameFault::ReservedBits},
        FaultCase{"Rsv2Data", {0xA1, 0x01}, FrameFault::ReservedBits},
        FaultCase{"Rsv3Close", {0x98, 0x02}, FrameFault::ReservedBits},
        FaultCase{"MaskedData", {0x81, 0x81, 1, 2, 3, 4}, FrameFault::Masked},
        FaultCase{"MaskedPong", {0x8A, 0x80, 1, 2, 3, 4}, FrameFault::Masked},
        FaultCase{"PingOf126", {0x89, 0x7E, 0x00, 0x7E}, FrameFault::LongControl},
        FaultCase{"CloseOf64BitLength", {0x88, 0x7F, 0, 0, 0, 0, 0, 1, 0, 0}, FrameFault::LongControl},
        FaultCase{"DataOf126", {0x82, 0x7E, 0x00, 0x7E}, FrameFault::None},
        FaultCase{"PingWithoutFin", {0x09, 0x01}, FrameFault::FragmentedControl},
        FaultCase{"ReservedDataOpcode", {0x87, 0x03}, FrameFault::ReservedOpcode},
        FaultCase{"ReservedControlOpcode", {0x8B, 0x01}, FrameFault::ReservedOpcode}),
    [](const ::testing::TestParamInfo<FaultCase> &info) { return std::string(info.param.Name); });

// Payload is the body of a close frame: a two-byte code, high byte first, then an optional reason
// in UTF-8.
struct CloseCase {
    const char *Name;
    Bytes Payload;
    bool Valid;
};

class WebSocketFrameClosePayloadTest : public ::testing::TestWithParam<CloseCase> {};

TEST_P(WebSocketFrameClosePayloadTest, IsCheckedAsTheStandardSays) {
    const CloseCase &c = GetParam();
    // For the empty row data() may be null and must not be read, so the size has to be looked at
    // first.
    EXPECT_EQ(WebSocketFrame::IsValidClosePayload(c.Payload.data(), c.Payload.size()), c.Valid);
}

// 0x03 0xE8 is 1000. The code rows test the edges: 999, 2999 and 5000 fail, 3000 and 4999 pass,
// and 1004, 1005, 1006 and 1015 fail inside the 1000s. The bad reasons are a byte that UTF-8 never
// uses, a three-byte sequence cut after two, a slash spelled in two bytes (C0 AF), the surrogate
// U+D800 and U+110000, one past the last code point.
INSTANTIATE_TEST_SUITE_P(
    Payloads, WebSocketFrameClosePayloadTest,
    ::testing::Values(CloseCase{"Empty", {}, true}, CloseCase{"OneByte", {0x03}, false},
                      CloseCase{"Normal", {0x03, 0xE8}, true},
                      CloseCase{"NormalWithReason", {0x03, 0xE8, 'b', 'y', 'e'}, true},
                      CloseCase{"ReasonInUtf8", {0x03, 0xE9, 0xE2, 0x82, 0xAC, 0xF0, 0x9F, 0x98, 0x80}, true},
                      CloseCase{"Code1011", {0x03, 0xF3}, true}, CloseCase{"Code1014", {0x03, 0xF6}, true},
                      CloseCase{"Code3000", {0x0B, 0xB8}, true}, CloseCase{"Code4999", {0x13, 0x87}, true},
                      CloseCase{"Code0", {0x00, 0x00}, false}, CloseCase{"Code999", {0x03, 0xE7}, false},
                      CloseCase{"Code1004", {0x03, 0xEC}, false}, CloseCase{"Code1005", {0x03, 0xED}, false},
                      CloseCase{"Code1006", {0x03, 0xEE}, false}, CloseCase{"Code1015", {0x03, 0xF7}, false},
                      CloseCase{"Code2999", {0x0B, 0xB7}, false}, CloseCase{"Code5000", {0x13, 0x88}, false},
                      CloseCase{"InvalidByte", {0x03, 0xE8, 0xFF}, false},
                      CloseCase{"CutSequence", {0x03, 0xE8, 0xE2, 0x82}, false},
                      CloseCase{"Overlong", {0x03, 0xE8, 0xC0, 0xAF}, false},
                      CloseCase{"Surrogate", {0x03, 0xE8, 0xED, 0xA0, 0x80}, false},
                      CloseCase{"BeyondUnicode", {0x03, 0xE8, 0xF4, 0x90, 0x80, 0x80}, false}),
    [](const ::testing::TestParamInfo<CloseCase> &info) { return std::string(info.param.Name); });

// 0x88 is FIN plus opcode 8 and 0x02 the payload length with the mask bit clear. The code follows
// with its high byte first, so 1002 is 0x03 0xEA. Unlike EncodeFrame, no channel byte is added.
TEST(WebSocketFrameTest, ClosesOfThisClientAreUnmaskedWithTheirCode) {
    EXPECT_EQ(WebSocketFrame::EncodeClose(1000), (std::array<std::uint8_t, 4>{0x88, 0x02, 0x03, 0xE8}));
    EXPECT_EQ(WebSocketFrame::EncodeClose(1002), (std::array<std::uint8_t, 4>{0x88, 0x02, 0x03, 0xEA}));
}

} // namespace
