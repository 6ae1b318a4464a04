#pragma once
// The link's wire formats as pure functions over bytes and texts: the frame header with its channel
// byte, the HTTP upgrade request and the reading of its answer, Basic and Digest authorisation lines.
// No socket, thread or trace here; WebSocketConnection does the I/O around them.
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// A frame header as read from the wire.
struct WebSocketFrameHeader {
    bool Fin = false;
    bool Masked = false;
    std::uint8_t Rsv = 0; // the three reserved bits, RSV1 highest
    std::uint8_t Opcode = 0;
    std::uint64_t Length = 0;
    std::array<std::uint8_t, 4> Mask{};
    std::size_t Size = 0; // bytes of the header
};

namespace WebSocketFrame {

// The longest frame header: 2 bytes, a 64-bit length and a mask.
constexpr std::size_t MaxHeaderSize = 14;

// The header of a frame whose payload is the channel byte and `length` message bytes; returns its
// size (at most 10 bytes, as frames are never masked).
std::size_t EncodeHeader(std::uint8_t *out, std::size_t length, std::uint8_t opcode, bool fin);
// Header, channel byte and message.
std::vector<std::uint8_t> EncodeFrame(const std::uint8_t *message, std::size_t length, std::uint8_t opcode,
                                      std::uint8_t channel, bool fin);
// Bytes of the header that starts with these two bytes.
std::size_t FrameHeaderSize(std::uint8_t byte0, std::uint8_t byte1);
// bytes holds FrameHeaderSize(bytes[0], bytes[1]) bytes.
WebSocketFrameHeader DecodeFrameHeader(const std::uint8_t *bytes);

constexpr std::uint8_t OpcodeClose = 8;
constexpr std::uint8_t OpcodePing = 9;
constexpr std::uint8_t OpcodePong = 10;
constexpr std::size_t MaxControlPayload = 125;
bool IsControl(std::uint8_t opcode);
// 3 to 7 and 11 to 15: no extension that gives them a meaning is ever agreed.
bool IsReservedOpcode(std::uint8_t opcode);

// Status codes of the closes this client sends.
constexpr std::uint16_t CloseNormal = 1000;
constexpr std::uint16_t CloseProtocolError = 1002;
constexpr std::uint16_t CloseMessageTooBig = 1009;

// What makes a frame from the server one the client must fail the link for; None when it may be read.
// No extension is ever agreed, so no reserved bit or opcode may be used; a server never masks, and a
// control frame is never split.
enum class FrameFault {
    None,
    ReservedBits,
    ReservedOpcode,
    Masked,
    FragmentedControl,
    LongControl,
    ContinuationWithoutMessage,
    MessageInsideMessage,
};
FrameFault CheckServerFrame(const WebSocketFrameHeader &header);
// A data frame (opcode 0, 1 or 2) against the message begun on its channel: a continuation needs one,
// a new message must not find one. Every frame carries its channel byte and each channel assembles its
// own message, so messages of other channels may come between the frames of a long one.
FrameFault CheckFragment(std::uint8_t opcode, bool messageBegun);
const char *FrameFaultText(FrameFault fault);

// A close's payload: nothing, or a status code an endpoint may send followed by a UTF-8 reason.
bool IsValidClosePayload(const std::uint8_t *payload, std::size_t length);
bool IsValidCloseCode(unsigned code);
bool IsValidUtf8(const std::uint8_t *text, std::size_t length);
// A close frame of this client with its status code: unmasked, as all its frames.
std::array<std::uint8_t, 4> EncodeClose(std::uint16_t code);

std::string GenerateHTTPUpgradeRequest(const std::string &instance, const std::string &address,
                                       const std::string &localAddress, const std::string &authorizationLine);

// What the first line of the upgrade answer says.
enum class UpgradeAnswer { Switched, Challenge, Other };
UpgradeAnswer ClassifyUpgradeAnswer(const std::string &answer);
// The Content-Length of an answer's head (0 without one); false when it is not a number or longer than
// `limit`.
bool AnswerContentLength(const std::string &answer, std::size_t limit, std::size_t &length);

std::string ExtractNonceValue(const std::string &answer);
std::string MD5Hex(const std::string &text);
std::string ComputeDigestResponse(const std::string &userName, std::string_view password,
                                  const std::string &nonce);
std::string DigestAuthorizationLine(const std::string &userName, const std::string &nonce,
                                    const std::string &response);
std::string BasicAuthorizationLine(const std::string &userName, std::string_view password);
std::string EncodeBase64(const std::string &bytes);

// Texts that go into a header line or the certificate folder: no line break, quote, "/", "\" or
// "..". The nonce may hold "/" (Base64), as it never becomes a path.
bool IsSafeName(const std::string &text);
bool IsSafeNonce(const std::string &text);
// Instances go into the request line: no control character and no blank.
bool IsSafeInstance(const std::string &text);

} // namespace WebSocketFrame
