/*
 * Turns messages into the bytes of WebSocket frames and back, and handles the HTTP texts that open
 * the link. Outgoing data goes through EncodeFrame, which puts the header and one channel byte
 * before the message. Incoming bytes take the other way: FrameHeaderSize tells from two bytes how
 * many are needed, DecodeFrameHeader reads them, and CheckServerFrame and CheckFragment judge the
 * result. When the upgrade is answered with a challenge, the nonce from ExtractNonceValue goes
 * into ComputeDigestResponse and then DigestAuthorizationLine, whose text is meant for the next
 * upgrade request. No state is kept between calls, so the caller must remember whether a message
 * has begun on a channel.
 */
#include "engine/WebSocketFrame.h"

#include "platform/Secret.h"

#include <QByteArrayView>
#include <QString>
#include <QStringDecoder>

#include <openssl/evp.h>

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cstring>
#include <stdexcept>

namespace {

// Goes into both the hash and the Authorization line, which must agree on it. It is fixed here;
// the realm named in the challenge is not read.
const char kRealm[] = "QzxNspzfb Vixrj@jqbmcb";

bool StartsWith(const std::string &text, const char *prefix) {
    // A text shorter than the prefix compares as unequal, so no length test is needed first.
    return text.compare(0, std::strlen(prefix), prefix) == 0;
}

std::string Trim(const std::string &text) {
    const auto first = text.find_first_not_of(" \t\r\n");
    // A blank or empty text has no first character to keep, and substr would throw on npos.
    if (first == std::string::npos)
        return {};
    const auto last = text.find_last_not_of(" \t\r\n");
    return text.substr(first, last - first + 1);
}

// Cuts at line feeds and drops one carriage return before each, so "a\r\nb" gives "a" and "b". A
// text that ends in a line feed yields a last empty line, and an empty text yields one empty line.
std::vector<std::string> SplitLines(const std::string &text) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    while (start <= text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string::npos)
            end = text.size();
        std::string line = text.substr(start, end - start);
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        lines.push_back(line);
        start = end + 1;
    }
    return lines;
}

} // namespace

std::size_t WebSocketFrame::EncodeHeader(std::uint8_t *out, std::size_t length, std::uint8_t opcode,
                                         bool fin) {
    // The channel byte counts as payload. A message of 124 bytes still fits the short form, while
    // one of 125 makes a payload of 126 and needs the 16-bit form.
    const std::uint64_t payload = static_cast<std::uint64_t>(length) + 1;
    std::size_t n = 0;
    // The mask keeps the top bit of opcode out, so that fin alone decides it: opcode 2 with fin
    // gives 0x82.
    out[n++] = static_cast<std::uint8_t>((opcode & 0x7F) | (fin ? 0x80 : 0x00));
    if (payload <= 125) {
        out[n++] = static_cast<std::uint8_t>(payload);
    } else if (payload <= 0xFFFF) {
        out[n++] = 126;
        // Lengths go out with the high byte first: a payload of 300 is 0x012C and is written as
        // 126, 0x01, 0x2C.
        out[n++] = static_cast<std::uint8_t>(payload >> 8);
        out[n++] = static_cast<std::uint8_t>(payload);
    } else {
        out[n++] = 127;
        for (int shift = 56; shift >= 0; shift -= 8)
            out[n++] = static_cast<std::uint8_t>(payload >> shift);
    }
    return n;
}

std::vector<std::uint8_t> WebSocketFrame::EncodeFrame(const std::uint8_t *message, std::size_t length,
                                                      std::uint8_t opcode, std::uint8_t channel, bool fin) {
    std::uint8_t header[MaxHeaderSize];
    const std::size_t headerSize = EncodeHeader(header, length, opcode, fin);
    std::vector<std::uint8_t> frame;
    frame.reserve(headerSize + 1 + length);
    frame.insert(frame.end(), header, header + headerSize);
    frame.push_back(channel);
    // An empty message may come with a null pointer, as it is not touched then; the frame still
    // has its channel byte.
    if (length > 0)
        frame.insert(frame.end(), message, message + length);
    return frame;
}

// The first byte has no influence on the size. The low seven bits of the second choose the length
// field and its top bit adds four mask bytes: 0x7E gives 4, and 0xFF gives 2 + 8 + 4 = 14, which
// is MaxHeaderSize.
std::size_t WebSocketFrame::FrameHeaderSize(std::uint8_t, std::uint8_t byte1) {
    const std::uint8_t length = byte1 & 0x7F;
    return 2 + (length == 126 ? 2 : length == 127 ? 8 : 0) + ((byte1 & 0x80) ? 4 : 0);
}

// Reads the fields in wire order while `at` moves past them. Length is the number on the wire, so
// for a frame made as EncodeFrame does it includes the channel byte.
WebSocketFrameHeader WebSocketFrame::DecodeFrameHeader(const std::uint8_t *bytes) {
    WebSocketFrameHeader h;
    h.Fin = (bytes[0] & 0x80) != 0;
    h.Rsv = static_cast<std::uint8_t>((bytes[0] >> 4) & 0x07);
    h.Opcode = bytes[0] & 0x0F;
    h.Masked = (bytes[1] & 0x80) != 0;
    std::size_t at = 2;
    const std::uint8_t length = bytes[1] & 0x7F;
    // The values 126 and 127 are not lengths but say that 2 or 8 length bytes follow.
    if (length == 126) {
        h.Length = (static_cast<std::uint64_t>(bytes[2]) << 8) | bytes[3];
        at = 4;
    } else if (length == 127) {
        h.Length = 0;
        for (int i = 0; i < 8; ++i)
            h.Length = (h.Length << 8) | bytes[2 + i];
        at = 10;
    } else {
        h.Length = length;
    }
    // The mask comes after the length field, so its place depends on the form chosen above.
    // Without one, Mask stays all zero.
    if (h.Masked) {
        std::copy(bytes + at, bytes + at + 4, h.Mask.begin());
        at += 4;
    }
    // Equals FrameHeaderSize for the same bytes; the payload starts this far after bytes.
    h.Size = at;
    return h;
}

bool WebSocketFrame::IsControl(std::uint8_t opcode) {
    return opcode == OpcodeClose || opcode == OpcodePing || opcode == OpcodePong;
}

bool WebSocketFrame::IsReservedOpcode(std::uint8_t opcode) {
    // A decoded opcode has four bits, so the open upper end means 11 to 15.
    return (opcode >= 3 && opcode <= 7) || opcode >= 11;
}

// The first rule broken is the one reported: a masked ping without FIN comes back as Masked, not
// FragmentedControl.
WebSocketFrame::FrameFault WebSocketFrame::CheckServerFrame(const WebSocketFrameHeader &header) {
    if (header.Rsv != 0)
        return FrameFault::ReservedBits;
    if (IsReservedOpcode(header.Opcode))
        return FrameFault::ReservedOpcode;
    if (header.Masked)
        return FrameFault::Masked;
    if (IsControl(header.Opcode) && !header.Fin)
        return FrameFault::FragmentedControl;
    if (IsControl(header.Opcode) && header.Length > MaxControlPayload)
        return FrameFault::LongControl;
    return FrameFault::None;
}

// Call this for data frames alone. A ping that arrives in the middle of a message is allowed, but
// here its non-zero opcode would be taken for a new message.
WebSocketFrame::FrameFault WebSocketFrame::CheckFragment(std::uint8_t opcode, bool messageBegun) {
    if (opcode == 0 && !messageBegun)
        return FrameFault::ContinuationWithoutMessage;
    if (opcode != 0 && messageBegun)
        return FrameFault::MessageInsideMessage;
    return FrameFault::None;
}

const char *WebSocketFrame::FrameFaultText(FrameFault fault) {
    // There is no default case; None and any value outside the enumeration reach the return at the
    // end.
    switch (fault) {
    case FrameFault::ReservedBits:
        return "reserved bits set without an extension";
    case FrameFault::ReservedOpcode:
        return "reserved opcode";
    case FrameFault::Masked:
        return "masked frame from the server";
    case FrameFault::FragmentedControl:
        return "control frame without FIN";
    case FrameFault::LongControl:
        return "control frame longer than 125 bytes";
    case FrameFault::ContinuationWithoutMessage:
        return "continuation frame with no message begun";
    case FrameFault::MessageInsideMessage:
        return "new message inside an unfinished one on the same channel";
    case FrameFault::None:
        break;
    }
    return "none";
}

bool WebSocketFrame::IsValidCloseCode(unsigned code) {
    // 1004 to 1006 and 1015 are never sent; 1016 to 2999 are the protocol's own, not yet given out.
    return (code >= 1000 && code <= 1003) || (code >= 1007 && code <= 1014) || (code >= 3000 && code <= 4999);
}

bool WebSocketFrame::IsValidUtf8(const std::uint8_t *text, std::size_t length) {
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    // The decoder does its work when its result is converted to QString. The variable looks
    // unused, but without the conversion hasError would have nothing to report.
    const QString decoded = decoder(QByteArrayView(text, static_cast<qsizetype>(length)));
    return !decoder.hasError();
}

bool WebSocketFrame::IsValidClosePayload(const std::uint8_t *payload, std::size_t length) {
    if (length == 0)
        return true;
    // A single byte cannot hold the two-byte status code.
    if (length < 2 || length > MaxControlPayload)
        return false;
    // The code comes high byte first: 0x03, 0xE8 is 1000. With a length of 2 the reason is empty.
    return IsValidCloseCode((static_cast<unsigned>(payload[0]) << 8) | payload[1]) &&
           IsValidUtf8(payload + 2, length - 2);
}

// For code 1000 the bytes are 0x88, 0x02, 0x03, 0xE8. Unlike the frames of EncodeFrame, this one
// has no channel byte.
std::array<std::uint8_t, 4> WebSocketFrame::EncodeClose(std::uint16_t code) {
    return {static_cast<std::uint8_t>(0x80 | OpcodeClose), 2, static_cast<std::uint8_t>(code >> 8),
            static_cast<std::uint8_t>(code)};
}

std::string WebSocketFrame::GenerateHTTPUpgradeRequest(const std::string &instance,
                                                       const std::string &address,
                                                       const std::string &localAddress,
                                                       const std::string &authorizationLine) {
    std::string r;
    // An instance of "0" is treated like none. Instance "7" asks for /7/pultra, the other two
    // cases for /pultra.
    if (!instance.empty() && instance != "0")
        r += "GET /" + instance + "/pultra HTTP/1.1\r\n";
    else
        r += "GET /pultra HTTP/1.1\r\n";
    r += "Connection: Upgrade\r\n";
    r += "Host: " + address + "\r\n";
    r += "Upgrade: websocket\r\n";
    r += "Sec-WebSocket-Key: q7Rw2mXa9LcN4vTb8sYd1g==\r\n";
    r += "Sec-WebSocket-Protocol: pultra\r\n";
    r += "Sec-WebSocket-Version: 13\r\n";
    r += "Remote-Address:" + localAddress + "\r\n";
    r += "User-Agent: Ovarn-Pultra\r\n";
    // Must be empty or a complete line with its own line break, as none is added here; the two
    // authorization line builders return it in that form.
    r += authorizationLine;
    r += "Sec-WebSocket-Extensions: mux\r\n";
    // The blank line ends the request's head; without it the server would go on waiting for header
    // lines.
    r += "\r\n";
    return r;
}

// The first line that holds WWW-Authenticate decides: when it has no usable nonce the result is
// empty, and later lines are not tried.
std::string WebSocketFrame::ExtractNonceValue(const std::string &answer) {
    for (const std::string &line : SplitLines(answer)) {
        if (line.find("WWW-Authenticate") == std::string::npos)
            continue;
        const std::size_t colon = line.find(':');
        if (colon == std::string::npos)
            return {};
        std::string parameters = Trim(line.substr(colon + 1));
        // Commas become line feeds so that SplitLines can cut the parameters apart as well.
        std::replace(parameters.begin(), parameters.end(), ',', '\n');
        for (const std::string &piece : SplitLines(parameters)) {
            if (piece.find("nonce") == std::string::npos)
                continue;
            const std::string part = Trim(piece);
            const std::size_t quote = part.find('"');
            // Something must follow the opening quote, or the length computed below would wrap
            // round.
            if (quote == std::string::npos || quote + 1 >= part.size())
                return {};
            // Leaves out the opening quote and the last character, which is taken to be the
            // closing one. For nonce="abc" the size is 11 and the quote is at 6, so 11 - 6 - 2 = 3
            // characters are kept.
            return part.substr(quote + 1, part.size() - quote - 2);
        }
        return {};
    }
    return {};
}

std::string WebSocketFrame::MD5Hex(const std::string &text) {
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    // OpenSSL can refuse MD5, for example under a policy that bars it. The exception keeps an
    // empty hash from being sent as if it were an answer.
    if (EVP_Digest(text.data(), text.size(), digest, &length, EVP_md5(), nullptr) != 1)
        throw std::runtime_error("MD5 failed");
    static const char digits[] = "0123456789abcdef";
    std::string hex;
    for (unsigned int i = 0; i < length; ++i) {
        hex += digits[digest[i] >> 4];
        hex += digits[digest[i] & 0x0F];
    }
    return hex;
}

// Uses the Digest form without qop: the hash of user, realm and password, the nonce, and the hash
// of method and path are joined by colons and hashed again. The nc value in the header line is not
// part of it.
std::string WebSocketFrame::ComputeDigestResponse(const std::string &userName, std::string_view password,
                                                  const std::string &nonce) {
    std::string credentials = userName + ":" + kRealm + ":";
    credentials.append(password);
    const std::string ha1 = MD5Hex(credentials);
    // The joined text holds the password in the clear and is no longer needed once it is hashed.
    WipeSecret(credentials);
    // The path must be the same as the uri in DigestAuthorizationLine. It stays the same when the
    // request itself names an instance.
    const std::string ha2 = MD5Hex("GET:/pultra/");
    return MD5Hex(ha1 + ":" + nonce + ":" + ha2);
}

std::string WebSocketFrame::DigestAuthorizationLine(const std::string &userName, const std::string &nonce,
                                                    const std::string &response) {
    // The values are put between quotes without escaping, so a quote or line break in one would
    // end its field early. IsSafeName and IsSafeNonce are the tests for that and belong before
    // this call.
    return "Authorization: Digest username=\"" + userName + "\", realm=\"" + kRealm + "\", nonce=\"" + nonce +
           "\", uri=\"/pultra/\", response=\"" + response + "\", algorithm=MD5, nc=00000002\r\n";
}

std::string WebSocketFrame::EncodeBase64(const std::string &bytes) {
    // Every three bytes, or a part of three, become four characters, and EVP_EncodeBlock also
    // writes a closing NUL. Four input bytes need 4 * 2 + 1 = 9.
    std::string out(4 * ((bytes.size() + 2) / 3) + 1, '\0');
    const int n = EVP_EncodeBlock(reinterpret_cast<unsigned char *>(out.data()),
                                  reinterpret_cast<const unsigned char *>(bytes.data()),
                                  static_cast<int>(bytes.size()));
    // Cuts the NUL off again; a negative count becomes an empty text.
    out.resize(static_cast<std::size_t>(std::max(n, 0)));
    return out;
}

bool WebSocketFrame::IsSafeName(const std::string &text) {
    if (text.find("..") != std::string::npos)
        return false;
    return std::none_of(text.begin(), text.end(), [](char c) {
        // As unsigned values the bytes of UTF-8 letters are 0x80 and above; as signed ones they
        // could be negative and be refused as control characters.
        const auto u = static_cast<unsigned char>(c);
        return u < 0x20 || u == 0x7F || c == '"' || c == '/' || c == '\\';
    });
}

// Differs from IsSafeName in letting "/" and ".." through.
bool WebSocketFrame::IsSafeNonce(const std::string &text) {
    return std::none_of(text.begin(), text.end(), [](char c) {
        const auto u = static_cast<unsigned char>(c);
        return u < 0x20 || u == 0x7F || c == '"' || c == '\\';
    });
}

bool WebSocketFrame::IsSafeInstance(const std::string &text) {
    return std::none_of(text.begin(), text.end(), [](char c) {
        const auto u = static_cast<unsigned char>(c);
        // A blank would end the path early, as blanks separate the parts of the request line.
        return u < 0x20 || u == 0x7F || c == ' ';
    });
}

WebSocketFrame::UpgradeAnswer WebSocketFrame::ClassifyUpgradeAnswer(const std::string &answer) {
    if (StartsWith(answer, "HTTP/1.1 101"))
        return UpgradeAnswer::Switched;
    if (StartsWith(answer, "HTTP/1.1 401"))
        return UpgradeAnswer::Challenge;
    return UpgradeAnswer::Other;
}

// Goes through all lines, so with several Content-Length lines each must be valid and the last one
// counts. After a false result, length is not to be used.
bool WebSocketFrame::AnswerContentLength(const std::string &answer, std::size_t limit, std::size_t &length) {
    length = 0;
    for (const std::string &line : SplitLines(answer)) {
        static const char kName[] = "content-length:";
        if (line.size() < sizeof kName - 1)
            continue;
        std::string name = line.substr(0, sizeof kName - 1);
        // Header names may come in any case. The lambda takes an unsigned char because tolower is
        // undefined for negative values other than EOF.
        std::transform(name.begin(), name.end(), name.begin(),
                       [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
        if (name != kName)
            continue;
        const std::string value = Trim(line.substr(sizeof kName - 1));
        const auto [ptr, ec] = std::from_chars(value.data(), value.data() + value.size(), length);
        // The whole value must be digits: "12a" stops before the "a" and fails, as do an empty
        // value, a sign and a number too large for the type.
        if (ec != std::errc() || ptr != value.data() + value.size() || length > limit)
            return false;
    }
    return true;
}

std::string WebSocketFrame::BasicAuthorizationLine(const std::string &userName, std::string_view password) {
    std::string credentials = userName + ":";
    credentials.append(password);
    std::string line = "Authorization: Basic " + EncodeBase64(credentials) + "\r\n";
    // Base64 hides nothing, so the returned line still gives the password away and needs the same
    // care as the text wiped here.
    WipeSecret(credentials);
    return line;
}
