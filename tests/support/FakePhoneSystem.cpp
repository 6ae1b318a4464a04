/*
 * Plays the phone system's end of a WebSocket link: it answers upgrade requests as scripted, then
 * takes frames apart, joins them into messages by channel and hands those to handlers. The socket
 * server calls the hooks set in the constructor: Opened resets the connection's state, Received
 * runs HandleUpgrade and then HandleFrames, and Closed reports the end. Scripts, handlers and
 * records are shared with the test's threads under Lock; where HandlerCallLock is needed too, it
 * is taken first. The Wait methods sleep on Changed, which the hooks signal as they record.
 */
#include "tests/support/FakePhoneSystem.h"
#include "platform/SigPipeGuard.h"
#include "tests/support/FakeTlsSocket.h"

#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/ssl.h>
#include <openssl/x509.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <pthread.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/uio.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <climits>
#include <condition_variable>
#include <cstring>
#include <map>
#include <mutex>
#include <stdexcept>
#include <thread>

namespace {

// Goes into the challenge, is compared with the client's answer and is hashed into the expected
// digest, so all three must use this one constant.
const char kRealm[] = "QzxNspzfb Vixrj@jqbmcb";
// Both the pause between the pieces of an answer and the longest single wait for room in a full
// socket.
constexpr int kStepMs = 10;
// Bytes an upgrade request may reach without its closing blank line before the connection is
// ended.
constexpr std::size_t kMaxRequest = 65536;
// 4 << 20 is 4,194,304 bytes; a frame that announces more ends the connection.
constexpr std::uint64_t kMaxFrame = 4u << 20;

using Clock = std::chrono::steady_clock;

// Two lower-case digits a byte, high half first: 0xAF gives "af". The case matters, as digests are
// compared as plain strings.
std::string Hex(const unsigned char *data, unsigned length) {
    static const char digits[] = "0123456789abcdef";
    std::string s;
    for (unsigned i = 0; i < length; ++i) {
        s += digits[data[i] >> 4];
        s += digits[data[i] & 15];
    }
    return s;
}

std::string Md5(const std::string &text) {
    unsigned char d[EVP_MAX_MD_SIZE];
    unsigned n = 0;
    EVP_Digest(text.data(), text.size(), d, &n, EVP_md5(), nullptr);
    return Hex(d, n);
}

std::string Base64(const unsigned char *data, std::size_t length) {
    // Four characters for every three bytes begun, and one more for the terminating zero
    // EVP_EncodeBlock writes. A 20-byte SHA-1 digest needs 4 * 7 + 1 = 29, and the resize then
    // cuts the string to 28.
    std::string out(4 * ((length + 2) / 3) + 1, '\0');
    const int n =
        EVP_EncodeBlock(reinterpret_cast<unsigned char *>(out.data()), data, static_cast<int>(length));
    out.resize(static_cast<std::size_t>(n));
    return out;
}

std::string DecodeBase64(const std::string &text) {
    // Decoding shrinks the text to three quarters at most, so its own length is room enough.
    std::string out(text.size(), '\0');
    const int n =
        EVP_DecodeBlock(reinterpret_cast<unsigned char *>(out.data()),
                        reinterpret_cast<const unsigned char *>(text.data()), static_cast<int>(text.size()));
    // Malformed text gives an empty string, which cannot match the credentials, as those contain
    // at least the colon.
    if (n < 0)
        return {};
    // "YTo=" stands for "a:". EVP_DecodeBlock reports 3 bytes for it, and the one padding
    // character brings that down to 2.
    std::size_t length = static_cast<std::size_t>(n);
    // EVP_DecodeBlock counts the padding as zero bytes.
    if (!text.empty() && text.back() == '=')
        --length;
    if (text.size() > 1 && text[text.size() - 2] == '=')
        --length;
    out.resize(length);
    return out;
}

// The key, the fixed GUID of the WebSocket standard, SHA-1 and Base64 give the value a client
// checks. A single changed character in the GUID would make clients reject the upgrade.
std::string AcceptKey(const std::string &key) {
    const std::string text = key + "258EAFA5-E914-47DA-95CA-C5AB0DC85B11";
    unsigned char d[EVP_MAX_MD_SIZE];
    unsigned n = 0;
    EVP_Digest(text.data(), text.size(), d, &n, EVP_sha1(), nullptr);
    return Base64(d, n);
}

std::string Trim(const std::string &s) {
    const auto a = s.find_first_not_of(" \t");
    if (a == std::string::npos)
        return {};
    // Also strips a carriage return at the end. For a lone "\r" nothing is found here, and b - a +
    // 1 wraps round to 0, which gives an empty string.
    const auto b = s.find_last_not_of(" \t\r");
    return s.substr(a, b - a + 1);
}

// The value of a header line, found without regard to case; empty when absent.
std::string HeaderValue(const std::string &request, const std::string &name) {
    std::size_t start = 0;
    while (start < request.size()) {
        std::size_t end = request.find("\r\n", start);
        if (end == std::string::npos)
            end = request.size();
        const std::string line = request.substr(start, end - start);
        const std::size_t colon = line.find(':');
        // The colon must stand right after a name of the same length, so a longer header with the
        // same beginning does not match. It also ensures that the line has enough characters for
        // the comparison. The first matching line wins.
        if (colon != std::string::npos && colon == name.size() &&
            std::equal(name.begin(), name.end(), line.begin(), [](char a, char b) {
                return std::tolower(static_cast<unsigned char>(a)) ==
                       std::tolower(static_cast<unsigned char>(b));
            }))
            return Trim(line.substr(colon + 1));
        start = end + 2;
    }
    return {};
}

// key="value" or key=value out of a Digest parameter list.
std::string DigestParameter(const std::string &parameters, const std::string &key) {
    std::size_t at = 0;
    while ((at = parameters.find(key + "=", at)) != std::string::npos) {
        // Skips a hit inside a longer name: in cnonce="x", nonce="y" a search for "nonce" first
        // lands within cnonce, moves past it and then finds "y".
        if (at > 0 && parameters[at - 1] != ' ' && parameters[at - 1] != ',') {
            at += key.size();
            continue;
        }
        std::size_t v = at + key.size() + 1;
        // A quoted value runs to the next quote, so it may contain commas; without a closing quote
        // the result is empty. An unquoted one ends at the next comma or at the end of the list.
        if (v < parameters.size() && parameters[v] == '"') {
            const std::size_t close = parameters.find('"', v + 1);
            return close == std::string::npos ? std::string() : parameters.substr(v + 1, close - v - 1);
        }
        const std::size_t end = parameters.find(',', v);
        return Trim(parameters.substr(v, end == std::string::npos ? std::string::npos : end - v));
    }
    return {};
}

} // namespace

// Options, Tls and Server are declared in the order they depend on one another. Server is given
// the address of Tls, which is therefore built before it and destroyed after it.
struct FakePhoneSystem::Impl {
    explicit Impl(FakePhoneSystemOptions options)
        : Options(std::move(options)), Tls(FakeTlsSocket::TlsOf(Options)),
          Server(Options.Tls ? &Tls : nullptr, Options.BindAddress, Options.Port, "FakePhoneSystem",
                 Options.ReceiveBufferBytes) {}

    FakePhoneSystemOptions Options;
    FakeTlsSocket::ServerTls Tls;
    // The current connection; writes and TLS calls under its lock.
    FakeTlsSocket::Server Server;
    // SendFrame's buffer, under EncodeLock (taken before the connection's lock).
    std::mutex EncodeLock;
    std::vector<std::uint8_t> Encoded;
    // The connection being served.
    std::map<int, std::vector<std::uint8_t>> Assembling;
    // Says whether incoming bytes are still HTTP or already frames, and whether Closed has a link
    // to report as down.
    bool Upgraded = false;
    bool Silent = false;
    // SetSilent: the fake is silent, and the connection being served went silent.
    std::atomic<bool> Hushed{false};
    // Once set it lasts until the next connection opens, even if SetSilent(false) comes in
    // between.
    std::atomic<bool> ConnectionHushed{false};

    // Script, handlers and records.
    mutable std::mutex Lock;
    mutable std::condition_variable Changed;
    FakeUpgradeScript Script = FakeUpgradeScript::Accept;
    int AnswerPieces = 1;
    std::vector<std::uint8_t> BytesAfterAnswer;
    std::map<int, FrameHandler> Handlers;
    LinkHandler OnLink;
    // Held while a handler is looked up and runs (before Lock), so that one taken away has ended.
    std::mutex HandlerCallLock;
    int Connections = 0;
    int ClosedConnections = 0;
    int HandshakeFailures = 0;
    int Upgrades = 0;
    int Pings = 0;
    int Pongs = 0;
    int Closes = 0;
    // This side has sent a close on the current connection.
    bool CloseSent = false;
    std::vector<std::string> Requests;
    std::vector<FakeReceivedFrame> Frames;
    std::map<int, std::vector<std::vector<std::uint8_t>>> Messages;
    std::string ClientSubject;
    std::string Sni;

    // The handler is copied under Lock and called without it, so it may use methods that take
    // Lock.
    void Link(bool open) {
        LinkHandler handler;
        {
            std::lock_guard<std::mutex> lock(Lock);
            handler = OnLink;
        }
        if (handler)
            handler(open);
    }
    void Opened(const FakeTlsSocket::PeerInfo &peer);
    FakeTlsSocket::Next Received(std::vector<std::uint8_t> &in);
    void Closed();
    // A silent connection takes nothing; the write goes nowhere, as into a hung peer.
    bool Write(const std::uint8_t *data, std::size_t length) {
        return ConnectionHushed.load() || Server.Write(data, length);
    }
    // The parts one after the other; they are used up as they go out.
    bool WriteGather(std::vector<iovec> &parts);
    static bool WriteGatherTo(int fd, SSL *ssl, std::vector<iovec> &parts);
    bool Write(const std::string &text) {
        return Write(reinterpret_cast<const std::uint8_t *>(text.data()), text.size());
    }
    // Returns false when the connection is to end.
    bool HandleUpgrade(std::vector<std::uint8_t> &in, bool &upgraded, bool &silent);
    bool HandleFrames(std::vector<std::uint8_t> &in, std::map<int, std::vector<std::uint8_t>> &assembling);
    bool WriteAnswer(const std::string &answer, bool upgrade);
    std::string Challenge() const;
    bool CredentialsValid(const std::string &request, bool &present) const;
    // The predicate runs with Lock held and must read the fields directly, not through the locking
    // accessors. After a timeout its last value is returned.
    template <class Pred> bool WaitUntil(int timeoutMs, Pred pred) const {
        std::unique_lock<std::mutex> lock(Lock);
        return Changed.wait_for(lock, std::chrono::milliseconds(timeoutMs), pred);
    }
};

FakePhoneSystem::FakePhoneSystem(FakePhoneSystemOptions options)
    : m(std::make_unique<Impl>(std::move(options))) {
    // Copied before Start, so that the first request already meets the chosen script.
    m->Script = m->Options.Script;
    FakeTlsSocket::ConnectionHooks hooks;
    hooks.Opened = [this](const FakeTlsSocket::PeerInfo &peer) { m->Opened(peer); };
    hooks.Received = [this](std::vector<std::uint8_t> &in) { return m->Received(in); };
    hooks.Closed = [this] { m->Closed(); };
    hooks.HandshakeFailed = [this] {
        std::lock_guard<std::mutex> lock(m->Lock);
        ++m->HandshakeFailures;
        m->Changed.notify_all();
    };
    m->Server.Start(std::move(hooks));
}

FakePhoneSystem::~FakePhoneSystem() {
    // Stopped before Impl is destroyed, as the hooks work on its fields.
    m->Server.Stop();
}

std::uint16_t FakePhoneSystem::Port() const {
    return m->Server.Port();
}

void FakePhoneSystem::Impl::Opened(const FakeTlsSocket::PeerInfo &peer) {
    Assembling.clear();
    Upgraded = Silent = false;
    // A connection opened while the fake is silent is silent from its first byte.
    ConnectionHushed.store(Hushed.load());
    std::lock_guard<std::mutex> lock(Lock);
    // Belongs to one connection: left set, it would keep the next client's close from being
    // answered.
    CloseSent = false;
    if (Server.Tls()) {
        ClientSubject = peer.ClientSubject;
        Sni = peer.ServerNameIndication;
    }
    ++Connections;
    Changed.notify_all();
}

FakeTlsSocket::Next FakePhoneSystem::Impl::Received(std::vector<std::uint8_t> &in) {
    // Silence reaches the connection here at the latest, and lasts for the rest of it.
    if (Hushed.load())
        ConnectionHushed.store(true);
    if (Silent || ConnectionHushed.load()) {
        // Thrown away unrecorded, so the buffer does not grow and these bytes are not handled
        // later.
        in.clear();
        return FakeTlsSocket::Next::Read;
    }
    if (!Upgraded && !HandleUpgrade(in, Upgraded, Silent))
        return FakeTlsSocket::Next::EndInOrder;
    // Tested separately and not as an alternative: frames sent straight behind the upgrade request
    // are in the buffer already and are handled in the same call.
    if (Upgraded && !HandleFrames(in, Assembling))
        return FakeTlsSocket::Next::EndInOrder;
    return FakeTlsSocket::Next::Read;
}

void FakePhoneSystem::Impl::Closed() {
    // Before the count, so that whoever waited for the close finds the handler done.
    if (Upgraded)
        Link(false);
    std::lock_guard<std::mutex> lock(Lock);
    ++ClosedConnections;
    Changed.notify_all();
}

bool FakePhoneSystem::Impl::WriteGather(std::vector<iovec> &parts) {
    // Reports success, so to the caller a silent connection looks like one that accepted the data.
    if (ConnectionHushed.load())
        return true;
    return Server.WithConnection([&](int fd, SSL *ssl) { return WriteGatherTo(fd, ssl, parts); });
}

bool FakePhoneSystem::Impl::WriteGatherTo(int fd, SSL *ssl, std::vector<iovec> &parts) {
    if (ssl) {
        // TLS writes one buffer.
        std::vector<std::uint8_t> bytes;
        for (const iovec &part : parts) {
            const auto *p = static_cast<const std::uint8_t *>(part.iov_base);
            bytes.insert(bytes.end(), p, p + part.iov_len);
        }
        return FakeTlsSocket::WriteAll(fd, ssl, bytes.data(), bytes.size());
    }
    // Long enough for a large reply on a loaded machine; a peer that stopped reading ends it.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    // The first part that still has bytes to go.
    std::size_t next = 0;
    while (next < parts.size()) {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        msghdr message{};
        message.msg_iov = parts.data() + next;
        // sendmsg takes no more than IOV_MAX parts at a time; a longer list goes out over several
        // rounds.
        message.msg_iovlen = std::min<std::size_t>(parts.size() - next, IOV_MAX);
        // MSG_NOSIGNAL turns a vanished peer into an error instead of a SIGPIPE that would end the
        // process. MSG_DONTWAIT brings control back to the deadline check when the socket is full.
        ssize_t n = ::sendmsg(fd, &message, MSG_NOSIGNAL | MSG_DONTWAIT);
        if (n < 0) {
            if (errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR)
                return false;
            pollfd p{fd, POLLOUT, 0};
            poll(&p, 1, kStepMs);
            continue;
        }
        // A write may stop anywhere. With parts of 5 and 100 bytes and n = 30, the first is used
        // up, and the second moves on by 25 and keeps 75 for the next round.
        while (n > 0) {
            iovec &part = parts[next];
            const std::size_t used = std::min(part.iov_len, static_cast<std::size_t>(n));
            part.iov_base = static_cast<std::uint8_t *>(part.iov_base) + used;
            part.iov_len -= used;
            n -= static_cast<ssize_t>(used);
            if (part.iov_len == 0)
                ++next;
        }
    }
    return true;
}

// The body's length is stated because the connection stays open, and the client has to know where
// this answer ends before it sends its next request.
std::string FakePhoneSystem::Impl::Challenge() const {
    const std::string &body = Options.ChallengeBody;
    return "HTTP/1.1 401 Unauthorized\r\nWWW-Authenticate: Digest realm=\"" + std::string(kRealm) +
           "\", nonce=\"" + Options.Nonce +
           "\", algorithm=MD5\r\nContent-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body;
}

// Sets present when an Authorization header with a value was sent, so that callers can tell
// missing credentials from wrong ones; both return false.
bool FakePhoneSystem::Impl::CredentialsValid(const std::string &request, bool &present) const {
    const std::string authorization = HeaderValue(request, "Authorization");
    present = !authorization.empty();
    if (!present)
        return false;
    if (authorization.rfind("Basic ", 0) == 0)
        return DecodeBase64(Trim(authorization.substr(6))) == Options.UserName + ":" + Options.Password;
    if (authorization.rfind("Digest ", 0) == 0) {
        const std::string p = authorization.substr(7);
        if (DigestParameter(p, "username") != Options.UserName ||
            DigestParameter(p, "nonce") != Options.Nonce || DigestParameter(p, "realm") != kRealm)
            return false;
        // The digest form without qop: one hash over user, realm and password, one over method and
        // uri, and a third that joins them with the nonce. The method is fixed because a WebSocket
        // upgrade is a GET.
        const std::string ha1 = Md5(Options.UserName + ":" + kRealm + ":" + Options.Password);
        const std::string ha2 = Md5("GET:" + DigestParameter(p, "uri"));
        return DigestParameter(p, "response") == Md5(ha1 + ":" + Options.Nonce + ":" + ha2);
    }
    return false;
}

bool FakePhoneSystem::Impl::WriteAnswer(const std::string &answer, bool upgrade) {
    int pieces;
    std::vector<std::uint8_t> after;
    {
        // Copied under Lock, as the writes and pauses below would otherwise hold up every thread
        // that needs it.
        std::lock_guard<std::mutex> lock(Lock);
        pieces = std::max(1, AnswerPieces);
        if (upgrade)
            after = BytesAfterAnswer;
    }
    // 130 bytes in 4 pieces make a step of 32: three pieces of 32 and a last one of 34. With more
    // pieces than bytes the step is 1, and the pieces left over are empty.
    const std::size_t step = std::max<std::size_t>(1, answer.size() / static_cast<std::size_t>(pieces));
    std::size_t at = 0;
    for (int i = 0; i < pieces; ++i) {
        const bool last = i == pieces - 1;
        const std::size_t n = last ? answer.size() - at : std::min(step, answer.size() - at);
        std::vector<std::uint8_t> bytes(answer.begin() + static_cast<std::ptrdiff_t>(at),
                                        answer.begin() + static_cast<std::ptrdiff_t>(at + n));
        at += n;
        // Joined to the last piece in one write, so that a client can receive the end of the
        // answer and the first frame bytes together.
        if (last)
            bytes.insert(bytes.end(), after.begin(), after.end());
        if (!Write(bytes.data(), bytes.size()))
            return false;
        // Gives each piece time to go out and be read separately.
        if (!last)
            std::this_thread::sleep_for(std::chrono::milliseconds(kStepMs));
    }
    return true;
}

bool FakePhoneSystem::Impl::HandleUpgrade(std::vector<std::uint8_t> &in, bool &upgraded, bool &silent) {
    static const char kEnd[] = "\r\n\r\n";
    // Goes round again because a refused or challenged client may send another request on the same
    // connection, possibly already in the buffer.
    while (!upgraded && !silent) {
        const auto end = std::search(in.begin(), in.end(), kEnd, kEnd + 4);
        // No blank line yet: the bytes stay for the next call, unless there are more than
        // kMaxRequest of them.
        if (end == in.end())
            return in.size() <= kMaxRequest;
        const std::string request(in.begin(), end + 4);
        // Removes exactly one request; whatever follows is left for the next round or for
        // HandleFrames.
        in.erase(in.begin(), end + 4);
        FakeUpgradeScript script;
        {
            std::lock_guard<std::mutex> lock(Lock);
            Requests.push_back(request);
            // Taken once for each request, so a script changed meanwhile applies from the next
            // one.
            script = Script;
            Changed.notify_all();
        }
        const std::string accept =
            "HTTP/1.1 101 Switching Protocols\r\nUpgrade: websocket\r\nConnection: Upgrade\r\n"
            "Sec-WebSocket-Accept: " +
            AcceptKey(HeaderValue(request, "Sec-WebSocket-Key")) +
            "\r\nSec-WebSocket-Protocol: pultra\r\n\r\n";
        bool present = false;
        const bool valid = CredentialsValid(request, present);
        std::string answer;
        bool upgrade = false;
        switch (script) {
        case FakeUpgradeScript::Silence:
            // The request is on record, but from here on Received discards everything this
            // connection sends.
            silent = true;
            in.clear();
            return true;
        case FakeUpgradeScript::Refuse:
            answer = "HTTP/1.1 403 Forbidden\r\nContent-Length: 0\r\n\r\n";
            break;
        case FakeUpgradeScript::Unauthorized:
            answer = Challenge();
            break;
        case FakeUpgradeScript::OverLongAnswer:
            answer = "HTTP/1.1 101 Switching Protocols\r\nX-Padding: " + std::string(600, 'x') + "\r\n\r\n";
            break;
        case FakeUpgradeScript::DigestChallenge:
            // Upgrades on a correct Digest answer alone. Correct Basic credentials are challenged
            // again, just like none.
            upgrade = present && valid && HeaderValue(request, "Authorization").rfind("Digest ", 0) == 0;
            answer = upgrade ? accept : Challenge();
            break;
        case FakeUpgradeScript::Accept:
            // No credentials are as good as correct ones here; only wrong ones bring the
            // challenge.
            upgrade = !present || valid;
            answer = upgrade ? accept : Challenge();
            break;
        }
        if (!WriteAnswer(answer, upgrade))
            return false;
        if (upgrade) {
            upgraded = true;
            {
                std::lock_guard<std::mutex> lock(Lock);
                ++Upgrades;
                Changed.notify_all();
            }
            // Called once the answer is written, so frames the handler sends come after it. The
            // upgrade has been counted by then, so a test waiting for it may run before the
            // handler has finished.
            Link(true);
        }
    }
    return true;
}

bool FakePhoneSystem::Impl::HandleFrames(std::vector<std::uint8_t> &in,
                                         std::map<int, std::vector<std::uint8_t>> &assembling) {
    std::size_t at = 0;
    bool keep = true;
    // Two bytes are the shortest header, and they tell how long the full one is.
    while (in.size() - at >= 2) {
        const std::uint8_t *d = in.data() + at;
        const std::uint8_t len7 = d[1] & 0x7F;
        const bool masked = (d[1] & 0x80) != 0;
        // A length field of 126 is followed by 2 more length bytes, one of 127 by 8. A masked
        // frame with 126 thus has 2 + 2 + 4 = 8 header bytes.
        const std::size_t headerSize = 2 + (len7 == 126 ? 2 : len7 == 127 ? 8 : 0) + (masked ? 4 : 0);
        if (in.size() - at < headerSize)
            break;
        std::uint64_t length = len7;
        // The high byte comes first: 0x01 and 0x2C make 300.
        if (len7 == 126)
            length = (static_cast<std::uint64_t>(d[2]) << 8) | d[3];
        else if (len7 == 127) {
            length = 0;
            for (int i = 0; i < 8; ++i)
                length = (length << 8) | d[2 + i];
        }
        // Refused on the header alone, before any of the payload is waited for. It also keeps the
        // addition below from overflowing.
        if (length > kMaxFrame) {
            keep = false;
            break;
        }
        // The frame is incomplete; it stays in the buffer and is read again from its header when
        // more bytes arrive.
        if (in.size() - at < headerSize + length)
            break;
        FakeReceivedFrame frame;
        frame.Header.assign(d, d + headerSize);
        frame.Fin = (d[0] & 0x80) != 0;
        frame.Opcode = d[0] & 0x7F;
        frame.Masked = masked;
        frame.Payload.assign(d + headerSize, d + headerSize + length);
        if (masked) {
            // The mask key is the last four bytes of the header; it repeats over the payload.
            const std::uint8_t *key = d + headerSize - 4;
            for (std::size_t i = 0; i < frame.Payload.size(); ++i)
                frame.Payload[i] ^= key[i % 4];
        }
        // Moved on before the frame is acted on, so it also counts as used up when a close leaves
        // the loop.
        at += headerSize + static_cast<std::size_t>(length);

        std::vector<std::uint8_t> message;
        bool complete = false;
        bool ping = false;
        bool close = false;
        bool answerClose = false;
        std::vector<std::uint8_t> control;
        int channel = -1;
        {
            // Only sorting and recording happen under Lock. Replies and handlers follow after the
            // block, since a write may block and a handler may call methods that lock.
            std::lock_guard<std::mutex> lock(Lock);
            if (frame.Opcode >= 8 && frame.Opcode <= 10) {
                if (frame.Opcode == 9) {
                    ++Pings;
                    ping = true;
                    control = frame.Payload;
                } else if (frame.Opcode == 10) {
                    ++Pongs;
                } else {
                    ++Closes;
                    close = true;
                    // If this side closed first, the client's close is already the answer, and no
                    // second one goes out.
                    answerClose = !CloseSent;
                    // Echoes the two bytes of the status code without the reason text; a shorter
                    // payload is answered with an empty close.
                    control.assign(frame.Payload.begin(),
                                   frame.Payload.begin() + (frame.Payload.size() >= 2 ? 2 : 0));
                }
            } else if (!frame.Payload.empty()) {
                // Each data frame begins with its channel, continuation frames too. Frames {3, A}
                // without the final bit and {3, B} with it make the message {A, B} on channel 3,
                // even with another channel's frames in between.
                channel = frame.Payload[0];
                // Channel 0 carries nothing of a data frame.
                if (channel != 0) {
                    std::vector<std::uint8_t> &buffer = assembling[channel];
                    buffer.insert(buffer.end(), frame.Payload.begin() + 1, frame.Payload.end());
                    if (frame.Fin) {
                        // The swap also leaves the channel's buffer empty for its next message.
                        message.swap(buffer);
                        Messages[channel].push_back(message);
                        complete = true;
                    }
                }
            }
            // Moves the frame away, so everything needed from it has to be copied out before this.
            Frames.push_back(std::move(frame));
            Changed.notify_all();
        }
        if (ping || answerClose) {
            // 0x8A is a final pong and 0x88 a final close. The length byte has no mask bit, as a
            // server's frames go out unmasked.
            std::vector<std::uint8_t> answer{static_cast<std::uint8_t>(ping ? 0x8A : 0x88),
                                             static_cast<std::uint8_t>(control.size())};
            answer.insert(answer.end(), control.begin(), control.end());
            Write(answer.data(), answer.size());
        }
        if (close) {
            // Nothing after a close counts; the connection ends in order.
            keep = false;
            break;
        }
        if (complete) {
            // Held through the call, so that SetFrameHandler can wait for a running handler. Lock
            // is released before the call, which leaves the handler free to send and to read
            // records.
            std::lock_guard<std::mutex> calling(HandlerCallLock);
            FrameHandler handler;
            {
                std::lock_guard<std::mutex> lock(Lock);
                auto it = Handlers.find(channel);
                if (it != Handlers.end())
                    handler = it->second;
            }
            if (handler)
                handler(message);
        }
    }
    // Drops the frames handled and keeps a partial one at the front for the next read.
    in.erase(in.begin(), in.begin() + static_cast<std::ptrdiff_t>(at));
    return keep;
}

void FakePhoneSystem::SetUpgradeScript(FakeUpgradeScript script) {
    std::lock_guard<std::mutex> lock(m->Lock);
    m->Script = script;
}

// Takes effect with the next answer written; WriteAnswer treats values below 1 as 1.
void FakePhoneSystem::SetAnswerPieces(int pieces) {
    std::lock_guard<std::mutex> lock(m->Lock);
    m->AnswerPieces = pieces;
}

void FakePhoneSystem::SetBytesAfterAnswer(std::vector<std::uint8_t> bytes) {
    std::lock_guard<std::mutex> lock(m->Lock);
    m->BytesAfterAnswer = std::move(bytes);
}

void FakePhoneSystem::SetFrameHandler(int channel, FrameHandler handler) {
    // Waits for a running handler, so that its owner may go once this returns; a handler that
    // replaces one runs in the server thread and must not wait for itself.
    std::unique_lock<std::mutex> calling(m->HandlerCallLock, std::defer_lock);
    if (!m->Server.InServerThread())
        calling.lock();
    // Taken after HandlerCallLock, as HandleFrames does; the opposite order could deadlock the two
    // threads.
    std::lock_guard<std::mutex> lock(m->Lock);
    if (handler)
        m->Handlers[channel] = std::move(handler);
    else
        m->Handlers.erase(channel);
}

// Does not wait for a call in progress: Link works on a copy, so the former handler may still be
// running when this returns.
void FakePhoneSystem::SetLinkHandler(LinkHandler handler) {
    std::lock_guard<std::mutex> lock(m->Lock);
    m->OnLink = std::move(handler);
}

namespace {

// A fixed key, so the same frame is encoded to the same bytes each time.
const std::uint8_t kMaskKey[4] = {0x37, 0xFA, 0x21, 0x3D};
// The longest frame header with the channel byte.
constexpr std::size_t kMaxHeader = 15;

// Appends the header of a frame whose payload (channel byte included) is length bytes, and the channel.
void AppendHeader(std::vector<std::uint8_t> &out, int channel, std::uint64_t length, bool fin,
                  std::uint8_t opcode, FakeLengthForm form, bool masked) {
    out.push_back(static_cast<std::uint8_t>((fin ? 0x80 : 0) | (opcode & 0x0F)));
    const std::uint8_t maskBit = masked ? 0x80 : 0;
    // The shortest form puts up to 125 in the 7-bit field, 126 to 65535 in two bytes and 65536
    // upwards in eight. In the 7-bit field 126 and 127 announce the longer forms, so they cannot
    // be lengths themselves. Tests may ask for a longer form than a frame needs.
    if (form == FakeLengthForm::Bits64 || (form == FakeLengthForm::Shortest && length > 0xFFFF)) {
        out.push_back(maskBit | 127);
        for (int shift = 56; shift >= 0; shift -= 8)
            out.push_back(static_cast<std::uint8_t>(length >> shift));
    } else if (form == FakeLengthForm::Bits16 || length > 125) {
        out.push_back(maskBit | 126);
        out.push_back(static_cast<std::uint8_t>(length >> 8));
        out.push_back(static_cast<std::uint8_t>(length));
    } else {
        out.push_back(static_cast<std::uint8_t>(maskBit | length));
    }
    if (masked)
        out.insert(out.end(), kMaskKey, kMaskKey + 4);
    // The channel is the first byte of the payload, so it takes the first byte of the mask key.
    out.push_back(static_cast<std::uint8_t>(masked ? channel ^ kMaskKey[0] : channel));
}

// Appends one frame to out: the header, then the channel byte and part, masked when asked.
void AppendFrame(std::vector<std::uint8_t> &out, int channel, const std::uint8_t *part, std::size_t size,
                 bool fin, std::uint8_t opcode, FakeLengthForm form, bool masked) {
    // One more than the part, for the channel byte.
    AppendHeader(out, channel, size + 1, fin, opcode, form, masked);
    const std::size_t at = out.size();
    out.insert(out.end(), part, part + size);
    if (masked) {
        // Shifted by one, because the channel byte has used key byte 0: part[0] is masked with key
        // byte 1, part[3] with key byte 0 again.
        for (std::size_t i = 0; i < size; ++i)
            out[at + i] ^= kMaskKey[(i + 1) % 4];
    }
}

} // namespace

std::vector<std::uint8_t> FakePhoneSystem::EncodeFrame(int channel, const std::vector<std::uint8_t> &part,
                                                       bool fin, std::uint8_t opcode, FakeLengthForm form,
                                                       bool masked) {
    std::vector<std::uint8_t> frame;
    // kMaxHeader is 2 fixed bytes, 8 of length, 4 of mask key and the channel: 15.
    frame.reserve(part.size() + kMaxHeader);
    AppendFrame(frame, channel, part.data(), part.size(), fin, opcode, form, masked);
    return frame;
}

bool FakePhoneSystem::SendFrame(int channel, const std::vector<std::uint8_t> &payload,
                                const FakeFrameOptions &options) {
    const int count = std::max(1, options.Frames);
    // 10 bytes in 3 frames make a step of 3, sent as 3, 3 and 4. With fewer bytes than frames the
    // step is 0: all but the last carry just the channel byte, and the last carries the payload.
    const std::size_t step = payload.size() / static_cast<std::size_t>(count);
    // Held until the write is over, because the parts point into the shared buffer that the next
    // send clears.
    std::lock_guard<std::mutex> lock(m->EncodeLock);
    if (!options.Masked) {
        // The headers, and the payload's slices as they are: on a plain connection nothing is copied.
        std::vector<std::uint8_t> &headers = m->Encoded;
        headers.clear();
        headers.reserve(static_cast<std::size_t>(count) * kMaxHeader);
        // Offsets and not pointers, so they hold wherever the buffer ends up; the pointers are
        // taken once all headers are in.
        std::vector<std::pair<std::size_t, std::size_t>> headerSpans;
        std::size_t at = 0;
        for (int i = 0; i < count; ++i) {
            const bool last = i == count - 1;
            const std::size_t n = last ? payload.size() - at : step;
            const std::size_t from = headers.size();
            // The first frame alone names the opcode; the others have 0, which marks a
            // continuation, and the last has the final bit.
            AppendHeader(headers, channel, n + 1, last, i == 0 ? options.Opcode : 0, options.Length, false);
            headerSpans.emplace_back(from, headers.size() - from);
            at += n;
        }
        std::vector<iovec> parts;
        parts.reserve(static_cast<std::size_t>(count) * 2);
        at = 0;
        for (int i = 0; i < count; ++i) {
            const std::size_t n = i == count - 1 ? payload.size() - at : step;
            // Two spans a frame, header and slice, in the order they must have on the wire.
            parts.push_back({headers.data() + headerSpans[static_cast<std::size_t>(i)].first,
                             headerSpans[static_cast<std::size_t>(i)].second});
            // An empty slice gets no part. At the end of the list WriteGatherTo would not get past
            // it, since it moves on only while there are sent bytes to account for.
            if (n > 0)
                parts.push_back({const_cast<std::uint8_t *>(payload.data() + at), n});
            at += n;
        }
        return m->WriteGather(parts);
    }
    // Encoded into one buffer kept across sends: fresh memory is not touched for each one.
    std::vector<std::uint8_t> &bytes = m->Encoded;
    bytes.clear();
    bytes.reserve(payload.size() + static_cast<std::size_t>(count) * kMaxHeader);
    std::size_t at = 0;
    for (int i = 0; i < count; ++i) {
        const bool last = i == count - 1;
        const std::size_t n = last ? payload.size() - at : step;
        AppendFrame(bytes, channel, payload.data() + at, n, last, i == 0 ? options.Opcode : 0, options.Length,
                    true);
        at += n;
    }
    return m->Write(bytes.data(), bytes.size());
}

bool FakePhoneSystem::SendShortFrame(int channel, const std::uint8_t *payload, std::size_t size) {
    constexpr std::size_t kMaxShort = 124; // with the channel byte, a length of 7 bits
    // 124 bytes and the channel make 125, the most a 7-bit length can say. Anything longer is
    // refused and nothing is sent.
    if (size > kMaxShort)
        return false;
    // 0x81 is a final text frame. For 5 bytes the length field says 6, and 8 bytes go out. The
    // frame is built on the stack, so EncodeLock is not needed.
    std::uint8_t frame[2 + 1 + kMaxShort] = {0x81, static_cast<std::uint8_t>(size + 1),
                                             static_cast<std::uint8_t>(channel)};
    std::copy(payload, payload + size, frame + 3);
    return m->Write(frame, size + 3);
}

bool FakePhoneSystem::SendRaw(const std::vector<std::uint8_t> &bytes) {
    return m->Write(bytes.data(), bytes.size());
}

bool FakePhoneSystem::SendClose(const std::vector<std::uint8_t> &payload,
                                const std::vector<std::uint8_t> &after) {
    // The length is cut to 7 bits, which keeps the mask bit clear.
    std::vector<std::uint8_t> bytes{0x88, static_cast<std::uint8_t>(payload.size() & 0x7F)};
    bytes.insert(bytes.end(), payload.begin(), payload.end());
    bytes.insert(bytes.end(), after.begin(), after.end());
    {
        // Noted before the write: the client's answering close could otherwise be handled first
        // and be given a second close.
        std::lock_guard<std::mutex> lock(m->Lock);
        m->CloseSent = true;
    }
    return m->Write(bytes.data(), bytes.size());
}

bool FakePhoneSystem::SendPing() {
    // A final ping with one payload byte, 0; a client's pong repeats that byte.
    static const std::uint8_t kPing[] = {0x89, 0x01, 0x00};
    return m->Write(kPing, sizeof kPing);
}

void FakePhoneSystem::SetReading(bool on) {
    m->Server.SetReading(on);
}

void FakePhoneSystem::SetSilent(bool on) {
    m->Hushed.store(on);
    // Silences the current connection at once, without waiting for its next bytes. Turning silence
    // off does not bring it back; only connections opened afterwards speak again.
    if (on && m->Server.HasConnection())
        m->ConnectionHushed.store(true);
}

bool FakePhoneSystem::Silent() const {
    return m->Hushed.load();
}

bool FakePhoneSystem::SendPingsUntilBlocked(int timeoutMs) {
    // Many pings per write; the console answers each with a pong it cannot send.
    std::vector<std::uint8_t> batch;
    // 4096 pings of 3 bytes make 12288 bytes a batch.
    for (int i = 0; i < 4096; ++i)
        batch.insert(batch.end(), {0x89, 0x01, 0x00});
    const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
    std::size_t pending = 0; // bytes of the current batch still to go
    bool blocked = false;
    while (!blocked && Clock::now() < deadline) {
        const bool going = m->Server.WithConnection([&](int fd, SSL *ssl) {
            if (ssl)
                return false;
            // A new batch begins only when the last one is out completely. After a partial send
            // the next round goes on at the byte where it stopped, as starting over could cut a
            // ping in two.
            if (pending == 0)
                pending = batch.size();
            const ssize_t n =
                ::send(fd, batch.data() + (batch.size() - pending), pending, MSG_NOSIGNAL | MSG_DONTWAIT);
            if (n > 0) {
                pending -= static_cast<std::size_t>(n);
                return true;
            }
            if (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR)
                return false;
            // Full: the console has stopped reading when it stays full for a while.
            pollfd p{fd, POLLOUT, 0};
            // A full second without room counts as blocked, so the call can outlast timeoutMs by
            // about that much.
            blocked = poll(&p, 1, 1000) == 0;
            return true;
        });
        if (!going)
            return false;
    }
    return blocked;
}

void FakePhoneSystem::DropConnection() {
    EndConnection(1);
}

void FakePhoneSystem::CloseConnection() {
    EndConnection(2);
}

void FakePhoneSystem::EndConnection(int how) {
    if (!HasConnection())
        return;
    // Read before the end is requested, so that this close is the one waited for; read later, it
    // might already be included.
    const int closed = ClosedConnections();
    // 1 ends the connection abruptly, 2 in order.
    m->Server.RequestEnd(how == 1);
    if (m->Server.InServerThread())
        return; // a handler: the server ends it when the handler returns
    WaitForClosedConnections(closed + 1, 5000);
}

int FakePhoneSystem::Connections() const {
    std::lock_guard<std::mutex> lock(m->Lock);
    return m->Connections;
}

int FakePhoneSystem::ClosedConnections() const {
    std::lock_guard<std::mutex> lock(m->Lock);
    return m->ClosedConnections;
}

int FakePhoneSystem::HandshakeFailures() const {
    std::lock_guard<std::mutex> lock(m->Lock);
    return m->HandshakeFailures;
}

int FakePhoneSystem::Upgrades() const {
    std::lock_guard<std::mutex> lock(m->Lock);
    return m->Upgrades;
}

bool FakePhoneSystem::HasConnection() const {
    return m->Server.HasConnection();
}

std::vector<std::string> FakePhoneSystem::UpgradeRequests() const {
    std::lock_guard<std::mutex> lock(m->Lock);
    return m->Requests;
}

std::vector<FakeReceivedFrame> FakePhoneSystem::Frames() const {
    std::lock_guard<std::mutex> lock(m->Lock);
    return m->Frames;
}

std::vector<std::vector<std::uint8_t>> FakePhoneSystem::Messages(int channel) const {
    std::lock_guard<std::mutex> lock(m->Lock);
    // Looks the channel up without adding it; one that has had no message gives an empty list.
    auto it = m->Messages.find(channel);
    return it == m->Messages.end() ? std::vector<std::vector<std::uint8_t>>() : it->second;
}

int FakePhoneSystem::PingsReceived() const {
    std::lock_guard<std::mutex> lock(m->Lock);
    return m->Pings;
}

int FakePhoneSystem::PongsReceived() const {
    std::lock_guard<std::mutex> lock(m->Lock);
    return m->Pongs;
}

int FakePhoneSystem::ClosesReceived() const {
    std::lock_guard<std::mutex> lock(m->Lock);
    return m->Closes;
}

std::string FakePhoneSystem::ClientCertificateSubject() const {
    std::lock_guard<std::mutex> lock(m->Lock);
    return m->ClientSubject;
}

std::string FakePhoneSystem::ServerNameIndication() const {
    std::lock_guard<std::mutex> lock(m->Lock);
    return m->Sni;
}

// Counts of connections, closes, failed handshakes and upgrades stay. Waits for requests, frames,
// messages, pongs and close frames start again from nothing.
void FakePhoneSystem::ClearRecords() {
    std::lock_guard<std::mutex> lock(m->Lock);
    m->Requests.clear();
    m->Frames.clear();
    m->Messages.clear();
    m->Pings = 0;
    m->Pongs = 0;
    m->Closes = 0;
}

bool FakePhoneSystem::WaitForConnections(int count, int timeoutMs) const {
    return m->WaitUntil(timeoutMs, [&] { return m->Connections >= count; });
}

bool FakePhoneSystem::WaitForClosedConnections(int count, int timeoutMs) const {
    // Counts ended connections, whereas WaitForCloses counts close frames received. A dropped
    // connection raises only the first.
    return m->WaitUntil(timeoutMs, [&] { return m->ClosedConnections >= count; });
}

bool FakePhoneSystem::WaitForHandshakeFailures(int count, int timeoutMs) const {
    return m->WaitUntil(timeoutMs, [&] { return m->HandshakeFailures >= count; });
}

bool FakePhoneSystem::WaitForUpgradeRequests(std::size_t count, int timeoutMs) const {
    return m->WaitUntil(timeoutMs, [&] { return m->Requests.size() >= count; });
}

bool FakePhoneSystem::WaitForUpgrades(int count, int timeoutMs) const {
    return m->WaitUntil(timeoutMs, [&] { return m->Upgrades >= count; });
}

bool FakePhoneSystem::WaitForFrames(std::size_t count, int timeoutMs) const {
    // Frames of every kind count here, control frames and the single pieces of a message included.
    return m->WaitUntil(timeoutMs, [&] { return m->Frames.size() >= count; });
}

bool FakePhoneSystem::WaitForMessages(int channel, std::size_t count, int timeoutMs) const {
    // Only complete messages are counted; pieces still waiting for their final frame are not.
    return m->WaitUntil(timeoutMs, [&] {
        auto it = m->Messages.find(channel);
        return it != m->Messages.end() && it->second.size() >= count;
    });
}

bool FakePhoneSystem::WaitForPongs(int count, int timeoutMs) const {
    return m->WaitUntil(timeoutMs, [&] { return m->Pongs >= count; });
}

bool FakePhoneSystem::WaitForCloses(int count, int timeoutMs) const {
    return m->WaitUntil(timeoutMs, [&] { return m->Closes >= count; });
}
