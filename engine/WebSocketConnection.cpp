#include "engine/WebSocketConnection.h"

#include "engine/TraceLog.h"
#include "engine/WebSocketFrame.h"
#include "engine/WindowMessages.h"
#include "platform/Folders.h"
#include "platform/GuiThread.h"
#include "platform/Messages.h"

#include <QFileInfo>
#include <QString>

#include <arpa/inet.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <charconv>
#include <chrono>
#include <climits>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <functional>

namespace {

// The current link: a weak reference, so that the workers' copies alone decide the link's life.
std::mutex g_CurrentLock;
std::weak_ptr<WebSocketConnection> g_Current;
// Held while a link is opened through OpenCurrent, so that two workers starting together share one.
std::mutex g_OpenLock;
std::atomic<int> g_SocketCount{0};
std::atomic<int> g_UpgradeAnswerTimeoutMs{6000};
std::atomic<int> g_WriteTimeoutMs{10000};
std::atomic<int> g_PongWaitMs{5000};
std::atomic<std::int32_t> g_DataFileMessageLimit{WebSocketConnection::MaxDataFileMessageLength};

constexpr std::size_t kTraceCapacity = 1024;
constexpr std::size_t kMaxAnswer = 512;
// A body of a 401 answer longer than this is not waited for.
constexpr std::size_t kMaxAnswerBody = 65536;
constexpr int kPollStepMs = 100;
// Frames up to this size are put together on the stack.
constexpr std::size_t kStackFrame = 1024;
// Control frames: a close, a ping and a pong, whatever their payload holds; none is longer than this.
// A close of our own is the last frame: it may wait this long, and is left out rather than wait more.
constexpr int kCloseWriteMs = 1000;
// The same in the GUI thread, where the last holder may let go of the link: the window must not wait
// on a peer that stopped reading.
constexpr int kGuiCloseWriteMs = 50;

using Clock = std::chrono::steady_clock;

int RemainingMs(Clock::time_point deadline) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    return left < 0 ? 0 : static_cast<int>(left);
}

std::uint16_t ParsePort(const std::string &text) {
    unsigned value = 0;
    const char *end = text.data() + text.size();
    const auto [ptr, ec] = std::from_chars(text.data(), end, value);
    if (text.empty() || ec != std::errc() || ptr != end || value > 65535)
        throw std::invalid_argument("Invalid port " + text);
    return static_cast<std::uint16_t>(value);
}

std::uint32_t ParseIPv4(const std::string &address) {
    return inet_addr(address.c_str());
}

// The send lock, taken by the deadline unless the caller gives up first; throws otherwise.
class TSendLockGuard {
public:
    TSendLockGuard(TLightweightSemaphore &lock, Clock::time_point deadline,
                   const std::function<bool()> &cancelled)
        : m_Lock(lock) {
        for (;;) {
            if (cancelled())
                throw ESocketError("Socket write cancelled", ECANCELED);
            const int left = RemainingMs(deadline);
            if (m_Lock.WaitFor(std::min(left, kPollStepMs)))
                return;
            if (left <= kPollStepMs)
                throw ESocketError("Socket write timed out waiting for the link", ETIMEDOUT);
        }
    }
    ~TSendLockGuard() { m_Lock.Release(); }
    TSendLockGuard(const TSendLockGuard &) = delete;
    TSendLockGuard &operator=(const TSendLockGuard &) = delete;

private:
    TLightweightSemaphore &m_Lock;
};

} // namespace

// ---- shared link ----

std::shared_ptr<WebSocketConnection> WebSocketConnection::Current() {
    std::lock_guard<std::mutex> lock(g_CurrentLock);
    return g_Current.lock();
}

void WebSocketConnection::SetCurrent(const std::shared_ptr<WebSocketConnection> &link) {
    std::lock_guard<std::mutex> lock(g_CurrentLock);
    g_Current = link;
}

void WebSocketConnection::ReleaseCurrent(std::shared_ptr<WebSocketConnection> &holder) {
    // Outside every lock: the last copy destroys the link here, which waits for the reader.
    holder.reset();
}

std::shared_ptr<WebSocketConnection>
WebSocketConnection::OpenCurrent(const std::string &address, const std::string &port,
                                 const std::string &instance, bool flag, WebSocketType type,
                                 const std::string &userName, std::string_view password) {
    std::lock_guard<std::mutex> open(g_OpenLock);
    // A link that was lost is not taken again: the next login opens a new one.
    if (auto link = Current(); link && link->Connected())
        return link;
    auto link =
        std::make_shared<WebSocketConnection>(address, port, instance, flag, type, userName, password);
    SetCurrent(link);
    return link;
}

int WebSocketConnection::SocketCount() {
    return g_SocketCount.load();
}
int WebSocketConnection::UpgradeAnswerTimeoutMs() {
    return g_UpgradeAnswerTimeoutMs.load();
}
void WebSocketConnection::SetUpgradeAnswerTimeoutMs(int ms) {
    g_UpgradeAnswerTimeoutMs.store(ms > 0 ? ms : 1);
}
int WebSocketConnection::WriteTimeoutMs() {
    return g_WriteTimeoutMs.load();
}
void WebSocketConnection::SetWriteTimeoutMs(int ms) {
    g_WriteTimeoutMs.store(ms > 0 ? ms : 1);
}
int WebSocketConnection::PongWaitMs() {
    return g_PongWaitMs.load();
}
void WebSocketConnection::SetPongWaitMs(int ms) {
    g_PongWaitMs.store(ms > 0 ? ms : 1);
}
std::int32_t WebSocketConnection::DataFileMessageLimit() {
    return g_DataFileMessageLimit.load();
}
void WebSocketConnection::SetDataFileMessageLimit(std::int32_t bytes) {
    g_DataFileMessageLimit.store(std::clamp(bytes, std::int32_t{1}, MaxDataFileMessageLength));
}
std::int32_t WebSocketConnection::MaxMessageLengthOf(int channel) {
    return channel == 2 ? DataFileMessageLimit() : MaxMessageLength;
}

// ---- opening ----

WebSocketConnection::WebSocketConnection(const std::string &address, const std::string &port,
                                         const std::string &instance, [[maybe_unused]] bool flag,
                                         WebSocketType type, const std::string &userName,
                                         std::string_view password)
    : TTraced(&m_Debug, kTraceCapacity), m_Address(address), m_PortText(port), m_Instance(instance),
      m_Type(type), m_UserName(userName), m_Password(password) {
    // The address names the certificate folder and goes into the Host line, the user name into the
    // Digest line; neither may break out of them.
    if (address.empty() || !WebSocketFrame::IsSafeName(address))
        throw std::invalid_argument("Invalid phone system address");
    if (!WebSocketFrame::IsSafeName(userName))
        throw std::invalid_argument("Invalid user name");
    if (!WebSocketFrame::IsSafeInstance(instance))
        throw std::invalid_argument("Invalid instance");
    m_Port.store(ParsePort(port));
    m_IPAddress.store(ParseIPv4(address));
    TraceForce("********** Creating WebSocket port = %d**********", static_cast<int>(m_Port.load()));
    try {
        Connect();
    } catch (...) {
        m_Connected.store(false);
        m_Transport.Close();
        if (m_Counted) {
            --g_SocketCount;
            m_Counted = false;
        }
        throw;
    }
    OpenTraceLog();
    m_Open.store(true);
    TraceForce("********** WebSocket created total = %d **********", g_SocketCount.load());
    try {
        Start();
    } catch (...) {
        CloseLink();
        throw;
    }
}

void WebSocketConnection::CreateSocket() {
    const std::string address = Address();
    Trace("CreateSocket for %s", address.c_str());
    ++g_SocketCount;
    m_Counted = true;
    const bool secure = m_Type == WEBSOCKET_TLS;
    TTlsSettings tls;
    if (secure) {
        const QString folder = CertificateFolder(QString::fromUtf8(address));
        TraceForce("Certificate Path = %s", folder.toUtf8().constData());
        tls.ServerName = address;
        if (QFileInfo(folder + QStringLiteral("ca.crt")).isFile())
            tls.CaFile = (folder + QStringLiteral("ca.crt")).toStdString();
        const QString cert = folder + QStringLiteral("cert.crt");
        const QString key = folder + QStringLiteral("key.key");
        if (QFileInfo(cert).isFile() && QFileInfo(key).isFile()) {
            tls.CertificateFile = cert.toStdString();
            tls.PrivateKeyFile = key.toStdString();
        }
        tls.OnVerify = [this](const TPeerCertificateInfo &c) {
            Trace("Certificate SerialNumber %s", c.SerialNumber.c_str());
            Trace("Certificate Signature %s", c.Signature.c_str());
            Trace("Certificate SigTypeAsString %s", c.SignatureType.c_str());
            Trace("Certificate Time %s", c.NotBefore.c_str());
            Trace("ADepth %d", c.Depth);
            Trace("AOk %d", c.Ok ? 1 : 0);
        };
    }
    try {
        // The thread that opens the link may be told to stop: the connect gives up then.
        m_Transport.Connect(address, m_Port.load(), secure ? &tls : nullptr,
                            [] { return TThread::CurrentTerminated(); });
    } catch (const ETlsError &e) {
        TraceForce("Certificate error while CreateSocket: %s", e.what());
        throw;
    } catch (const ESocketError &e) {
        TraceForce("EIdSocketError error while CreateSocket: %s", e.what());
        throw;
    } catch (const std::exception &e) {
        TraceForce("Unknown error while CreateSocket: %s", e.what());
        throw;
    }
    Trace("Socket created successfully");
    m_Connected.store(true);
}

void WebSocketConnection::Connect() {
    CreateSocket();
    const bool secure = m_Type == WEBSOCKET_TLS;
    auto fail = [this](bool credentialsRefused) {
        TraceForce("Failed to connect websocket");
        if (credentialsRefused) {
            m_FailureCode = 1;
            TraceForce("Failed to connect websocket:Autentication failure.");
            throw WebSocketException(1);
        }
        TraceForce("Failed to connect websocket:Connect failure.");
        throw std::runtime_error("Socket failure");
    };
    // Nothing came in time: the phone system took the connection and never answered.
    auto failUnanswered = [this] {
        TraceForce("Failed to connect websocket:No answer.");
        throw EHostUnreachableError("The phone system did not answer", ETIMEDOUT);
    };
    auto sendRequest = [this](const std::string &authorizationLine) {
        const std::string local = m_Transport.LocalAddress();
        TraceForce("Pultra Bound IP - %s", local.c_str());
        const std::string request =
            WebSocketFrame::GenerateHTTPUpgradeRequest(m_Instance, Address(), local, authorizationLine);
        SendBuffer(reinterpret_cast<const std::uint8_t *>(request.data()),
                   static_cast<std::int32_t>(request.size()), 1, 5, true);
    };

    // Basic credentials travel only inside TLS; over plain TCP the phone system asks for Digest.
    sendRequest(secure ? WebSocketFrame::BasicAuthorizationLine(m_UserName, m_Password.View())
                       : std::string());
    bool timedOut = false;
    std::string answer = ReadBuffer(timedOut);
    if (timedOut)
        failUnanswered();
    const WebSocketFrame::UpgradeAnswer first = WebSocketFrame::ClassifyUpgradeAnswer(answer);
    if (first == WebSocketFrame::UpgradeAnswer::Switched)
        return;
    if (first != WebSocketFrame::UpgradeAnswer::Challenge)
        fail(false);
    if (secure)
        fail(true);
    const std::string nonce = WebSocketFrame::ExtractNonceValue(answer);
    if (nonce.empty() || !WebSocketFrame::IsSafeNonce(nonce) || !SkipAnswerBody(answer))
        fail(false);
    sendRequest(WebSocketFrame::DigestAuthorizationLine(
        m_UserName, nonce, WebSocketFrame::ComputeDigestResponse(m_UserName, m_Password.View(), nonce)));
    answer = ReadBuffer(timedOut);
    if (timedOut)
        failUnanswered();
    if (WebSocketFrame::ClassifyUpgradeAnswer(answer) == WebSocketFrame::UpgradeAnswer::Switched)
        return;
    fail(!answer.empty());
}

// The answer up to the blank line that ends it; what follows stays buffered for the reader. Empty
// when none came: timedOut says whether the wait ran out.
std::string WebSocketConnection::ReadBuffer(bool &timedOut) {
    timedOut = false;
    const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(UpgradeAnswerTimeoutMs());
    static const char kEnd[] = "\r\n\r\n";
    try {
        for (;;) {
            const std::uint8_t *data = m_Transport.Data();
            const std::size_t available = m_Transport.Available();
            const std::size_t scan = std::min(available, kMaxAnswer);
            const std::uint8_t *end = std::search(data, data + scan, kEnd, kEnd + 4);
            if (end != data + scan) {
                const std::size_t length = static_cast<std::size_t>(end - data) + 4;
                std::string answer(reinterpret_cast<const char *>(data), length);
                m_Transport.Take(nullptr, length);
                return answer;
            }
            if (available >= kMaxAnswer) {
                TraceForce("WebSocketConnection::ReadBuffer ->Buffer overflow.");
                return {};
            }
            const int left = RemainingMs(deadline);
            if (left == 0) {
                TraceForce("ReadBuffer:No data on socket. Returning with zero");
                timedOut = true;
                return {};
            }
            if (TThread::CurrentTerminated())
                return {};
            m_Transport.ReadInput(std::min(left, kPollStepMs));
        }
    } catch (const std::exception &e) {
        TraceForce("ReadBuffer:%s", e.what());
        return {};
    }
}

// A 401 may carry a body; it is read away so that the next answer starts where it should.
bool WebSocketConnection::SkipAnswerBody(const std::string &answer) {
    std::size_t length = 0;
    if (!WebSocketFrame::AnswerContentLength(answer, kMaxAnswerBody, length))
        return false;
    const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(UpgradeAnswerTimeoutMs());
    try {
        while (m_Transport.Available() < length) {
            const int left = RemainingMs(deadline);
            if (left == 0 || TThread::CurrentTerminated())
                return false;
            m_Transport.ReadInput(std::min(left, kPollStepMs));
        }
    } catch (const std::exception &) {
        return false;
    }
    m_Transport.Take(nullptr, length);
    return true;
}

// ---- closing ----

WebSocketConnection::~WebSocketConnection() {
    CloseLink();
}

void WebSocketConnection::CloseLink() {
    if (m_Deleting.exchange(true))
        return;
    TraceForce("********** WebSocket closing **********");
    // Closing first, so that the answer to our close is no loss, and other writes give way to it.
    m_Closing.store(true);
    // Ended from this side: the phone system is told so, unless the link is gone already.
    if (m_Open.load() && m_Connected.load() && m_Transport.IsOpen())
        SendClose(WebSocketFrame::CloseNormal);
    Terminate();
    if (m_Counted) {
        --g_SocketCount;
        m_Counted = false;
    }
    try {
        m_Transport.Shutdown();
    } catch (const std::exception &e) {
        Trace("Socket error while destructing WebSocketConnection %s", e.what());
    }
    WaitFor();
    m_Transport.Close();
    m_Connected.store(false);
    TraceForce("********** WebSocket closed **********");
    if (m_Open.exchange(false))
        CloseTraceLog();
}

void WebSocketConnection::ConnectionLost() {
    // Once per link: only the first loss finds the flag set. Nothing is posted for a link that never
    // finished opening, nor while it closes.
    if (m_Connected.exchange(false) && m_Open.load() && !m_Closing.load())
        PostMessage(ApplicationMainWindow(), WM_ENGINE_CONNECTION_LOST, 0, 0);
}

void WebSocketConnection::FailLink(const char *why, std::uint16_t code) {
    TraceForce("The link fails: %s", why);
    m_Ended = true;
    m_Assembly = {};
    SendClose(code);
    ConnectionLost();
    m_Transport.Shutdown();
}

// ---- sending ----

void WebSocketConnection::SendClose(std::uint16_t code) {
    // Not cancelled by a closing link or a stopping thread, as other writes are: it is what ends them.
    const std::array<std::uint8_t, 4> frame = WebSocketFrame::EncodeClose(code);
    const int bound = IsGuiThread() ? kGuiCloseWriteMs : kCloseWriteMs;
    const Clock::time_point deadline =
        Clock::now() + std::chrono::milliseconds(std::min(WriteTimeoutMs(), bound));
    try {
        TSendLockGuard lock(m_SendLock, deadline, [] { return false; });
        m_Transport.Write(frame.data(), frame.size(), std::max(RemainingMs(deadline), 1));
        Trace("Sent close %d", static_cast<int>(code));
    } catch (const std::exception &e) {
        Trace("Socket error while SendClose %s", e.what());
    }
}

void WebSocketConnection::WriteLocked(const std::uint8_t *data, std::size_t length) {
    const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(WriteTimeoutMs());
    // A thread that is being stopped gives up its write, so that stopping never waits for the peer.
    const std::function<bool()> cancelled = [this] {
        return m_Closing.load() || TThread::CurrentTerminated();
    };
    TSendLockGuard lock(m_SendLock, deadline, cancelled);
    try {
        m_Transport.Write(data, length, std::max(RemainingMs(deadline), 1), cancelled);
    } catch (...) {
        // Part of the frame may be on the wire: nothing more can follow it. The peer sees the end,
        // and the reader stops.
        m_Transport.Shutdown();
        throw;
    }
}

bool WebSocketConnection::SendBuffer(const std::uint8_t *buffer, std::int32_t length, std::uint8_t opcode,
                                     std::uint32_t channel, bool fin) {
    if (m_Closing.load())
        return false;
    if (!m_Connected.load()) {
        Trace("Unable to send buffer.Socket connection failed.");
        return false;
    }
    if (length < 0 || (length > 0 && !buffer) || channel > 5)
        return false;
    // The frame is put together once: on the stack when it is small (every call-control packet), and
    // the bytes of channel 5 go out as they are.
    std::array<std::uint8_t, kStackFrame> small;
    std::vector<std::uint8_t> large;
    const std::uint8_t *frame = buffer;
    std::size_t frameSize = static_cast<std::size_t>(length);
    if (channel != 5) {
        std::uint8_t header[WebSocketFrame::MaxHeaderSize];
        const std::size_t headerSize =
            WebSocketFrame::EncodeHeader(header, static_cast<std::size_t>(length), opcode, fin);
        frameSize = headerSize + 1 + static_cast<std::size_t>(length);
        std::uint8_t *to = small.data();
        if (frameSize > small.size()) {
            large.resize(frameSize);
            to = large.data();
        }
        std::memcpy(to, header, headerSize);
        to[headerSize] = static_cast<std::uint8_t>(channel);
        if (length > 0)
            std::memcpy(to + headerSize + 1, buffer, static_cast<std::size_t>(length));
        frame = to;
    }
    auto b = [frame, frameSize](std::size_t i) {
        return i < frameSize ? static_cast<unsigned>(frame[i]) : 0u;
    };
    if (channel == 1)
        Trace("Sending Vesko buffer %x %x %x %x %x %x", b(0), b(1), b(2), b(3), b(4), b(5));
    else if (channel == 2)
        Trace("Sending TFTP buffer %x %x %x %x %x %x", b(0), b(1), b(2), b(3), b(4), b(5));
    try {
        WriteLocked(frame, frameSize);
    } catch (const std::exception &e) {
        Trace("Exception while Send buffer : %s", e.what());
        Trace("Exception while Send buffer1");
        Trace("Failed buffer channel=%d %x %x %x %x %x %x", static_cast<int>(channel), b(0), b(1), b(2), b(3),
              b(4), b(5));
        Trace("Exception while Send buffer2");
        // Only a write that broke the link ends it; one given up before it began leaves it as it is.
        if (!m_Transport.IsOpen())
            ConnectionLost();
        throw;
    }
    Trace("Sent");
    return true;
}

void WebSocketConnection::SendControl(std::uint8_t opcode, const std::uint8_t *payload, std::size_t length,
                                      const char *name) {
    if (m_Closing.load())
        return;
    if (!m_Connected.load()) {
        Trace("Unable to send buffer.Socket connection failed.(%s)", name);
        return;
    }
    std::uint8_t frame[2 + WebSocketFrame::MaxControlPayload];
    length = std::min(length, WebSocketFrame::MaxControlPayload);
    frame[0] = static_cast<std::uint8_t>(0x80 | opcode);
    frame[1] = static_cast<std::uint8_t>(length);
    if (length > 0)
        std::memcpy(frame + 2, payload, length);
    try {
        WriteLocked(frame, 2 + length);
    } catch (const std::exception &e) {
        Trace("Socket error while %s %s", name, e.what());
        // Only a write that broke the link ends it; one given up before it began leaves it as it is.
        if (!m_Transport.IsOpen())
            ConnectionLost();
        throw;
    }
}

bool WebSocketConnection::PingUnanswered() {
    const std::uint64_t heard = m_Heard.load();
    const Clock::time_point now = Clock::now();
    std::lock_guard<std::mutex> lock(m_PingLock);
    if (m_PingOutstanding && heard == m_HeardAtPing) {
        // A ping of the other worker's, just sent, has not had its time yet.
        return now - m_PingSentAt >= std::chrono::milliseconds(PongWaitMs());
    }
    m_PingOutstanding = true;
    m_PingSentAt = now;
    m_HeardAtPing = heard;
    return false;
}

void WebSocketConnection::SendPing(int) {
    static const std::uint8_t kChannel = 0;
    if (!m_Closing.load() && m_Connected.load() && PingUnanswered()) {
        // TCP may stay up for minutes (the phone system's stack, a proxy, a TLS gateway) while nothing
        // comes.
        EndUnanswered("Nothing came from the phone system since the last ping");
        throw ESocketError("The phone system does not answer", ETIMEDOUT);
    }
    SendControl(WebSocketFrame::OpcodePing, &kChannel, 1, "SendPing");
}

void WebSocketConnection::EndUnanswered(const char *why) {
    if (m_Closing.load() || !m_Connected.load())
        return;
    TraceForce("%s: the link is lost", why);
    SendClose(WebSocketFrame::CloseNormal);
    ConnectionLost();
    m_Transport.Shutdown();
}

void WebSocketConnection::SendPong(int) {
    static const std::uint8_t kChannel = 0;
    SendControl(WebSocketFrame::OpcodePong, &kChannel, 1, "SendPong");
}

// ---- receiving ----

void WebSocketConnection::SetChannelBufferList(ChannelBufferList *list, TEventObject *event, int channel) {
    if (channel < 1 || channel > 4)
        return;
    std::lock_guard<std::mutex> lock(m_ChannelLock);
    Channel &c = m_Channels[static_cast<std::size_t>(channel - 1)];
    c.List = list;
    c.Event = list ? event : nullptr;
    c.Enabled = list != nullptr;
}

void WebSocketConnection::Execute() {
    Trace("Starting WebSocket thread");
    try {
        // Asleep until bytes come: closing shuts the socket down, which ends the wait at once.
        while (!m_Closing.load() && !m_Ended) {
            if (m_Transport.Buffered() == 0 && !m_Transport.ReadInput(-1))
                continue;
            ReadChannelBufferUpdated();
        }
    } catch (const std::exception &e) {
        if (!m_Closing.load()) {
            Trace("Exception while ReadChannelBuffer : %s", e.what());
            // Nothing more is read: the peer is told, and the senders see a link that is down.
            ConnectionLost();
            m_Transport.Shutdown();
        }
    }
}

void WebSocketConnection::ReadChannelBufferUpdated() {
    Trace("Inside ReadChannelBufferUpdated");
    Trace("Data available on socket. Length = %d", static_cast<int>(m_Transport.Available()));
    while (!m_Closing.load() && !m_Ended && m_Transport.Buffered() > 0) {
        if (!ReadFrame())
            break;
    }
    Trace("Returning ReadChannelBufferUpdated");
}

bool WebSocketConnection::Need(std::size_t count) {
    while (m_Transport.Available() < count) {
        if (m_Closing.load())
            return false;
        m_Transport.ReadInput(-1);
    }
    return true;
}

bool WebSocketConnection::ReadPayload(std::uint8_t *dest, std::uint64_t length) {
    std::uint64_t done = 0;
    while (done < length) {
        const std::size_t want = static_cast<std::size_t>(std::min<std::uint64_t>(length - done, SIZE_MAX));
        std::size_t n;
        if (dest) {
            // Straight from the socket into the message once the buffered bytes are used up.
            n = m_Transport.ReadInto(dest + done, want, -1);
        } else {
            if (!Need(1))
                return false;
            n = m_Transport.Take(nullptr, want);
        }
        if (n > 0)
            m_Heard.store(m_Heard.load(std::memory_order_relaxed) + 1, std::memory_order_relaxed);
        done += n;
        if (n == 0 && m_Closing.load())
            return false;
    }
    return true;
}

// A close, ping or pong: told by its opcode, never by the first byte of its payload, which is the
// phone system's channel byte 0 in its own pings but any byte in those of a proxy or gateway.
bool WebSocketConnection::ReadControlFrame(const WebSocketFrameHeader &h) {
    // The length is at most 125: longer ones fail the link before they are read.
    std::uint8_t payload[WebSocketFrame::MaxControlPayload];
    const std::size_t length = static_cast<std::size_t>(h.Length);
    if (!ReadPayload(payload, length))
        return false;
    if (h.Opcode == WebSocketFrame::OpcodePing) {
        // The pong carries the ping's data back, so that the phone system's own 00 gets 00.
        Trace("Sending pong response");
        SendControl(WebSocketFrame::OpcodePong, payload, length, "SendPong");
    } else if (h.Opcode == WebSocketFrame::OpcodePong) {
        Trace("Received pong response");
    } else {
        if (!WebSocketFrame::IsValidClosePayload(payload, length)) {
            FailLink("malformed close");
            return false;
        }
        // The phone system ends the link: the close is answered with its status code, nothing that
        // follows is read, and the console hears of the loss now rather than when TCP ends.
        const bool coded = length >= 2;
        Trace("Close received from the phone system, code %d", coded ? (payload[0] << 8) | payload[1] : 0);
        m_Ended = true;
        m_Assembly = {};
        try {
            SendControl(WebSocketFrame::OpcodeClose, payload, coded ? 2 : 0, "SendClose");
        } catch (const std::exception &) {
            // The link goes all the same.
        }
        ConnectionLost();
        m_Transport.Shutdown();
        return false;
    }
    Trace("<<<<<-- Reading channel frame data complete.");
    return true;
}

bool WebSocketConnection::ReadFrame() {
    if (!Need(2))
        return false;
    const std::uint8_t *d = m_Transport.Data();
    Trace("Reading first 2 bytes %x %x rcvlen = %d", static_cast<unsigned>(d[0]), static_cast<unsigned>(d[1]),
          static_cast<int>(m_Transport.Available()));
    const std::size_t headerSize = WebSocketFrame::FrameHeaderSize(d[0], d[1]);
    if (!Need(headerSize))
        return false;
    const WebSocketFrameHeader h = WebSocketFrame::DecodeFrameHeader(m_Transport.Data());
    m_Transport.Take(nullptr, headerSize);
    m_Heard.store(m_Heard.load(std::memory_order_relaxed) + 1, std::memory_order_relaxed);
    if (const WebSocketFrame::FrameFault fault = WebSocketFrame::CheckServerFrame(h);
        fault != WebSocketFrame::FrameFault::None) {
        FailLink(WebSocketFrame::FrameFaultText(fault));
        return false;
    }
    // Read away, such a frame would swallow every later message and ping as its payload.
    if (h.Length > static_cast<std::uint64_t>(MaxDataFileMessageLength) + 1) {
        TraceForce("Frame of %llu bytes is longer than any message: the link ends",
                   static_cast<unsigned long long>(h.Length));
        FailLink("frame longer than any message", WebSocketFrame::CloseMessageTooBig);
        return false;
    }
    Trace("[FRAMEHEADER]Masked = %d : FINBIT = %d : Opcode = %d : DataLength = %d", h.Masked ? 1 : 0,
          h.Fin ? 1 : 0, static_cast<int>(h.Opcode),
          static_cast<int>(std::min<std::uint64_t>(h.Length, INT_MAX)));
    if (WebSocketFrame::IsControl(h.Opcode))
        return ReadControlFrame(h);
    if (h.Length == 0) {
        // Not even a channel byte: nothing to hand on, though a continuation needs a message begun.
        const bool begun = std::find(m_Begun.begin(), m_Begun.end(), true) != m_Begun.end();
        if (h.Opcode == 0 && !begun) {
            FailLink(WebSocketFrame::FrameFaultText(WebSocketFrame::FrameFault::ContinuationWithoutMessage));
            return false;
        }
        Trace("<<<<<-- Reading channel frame data complete.");
        return true;
    }
    Trace("Reading channel frame data!");
    std::uint8_t channel = 0;
    if (!ReadPayload(&channel, 1))
        return false;
    if (const WebSocketFrame::FrameFault fault = WebSocketFrame::CheckFragment(h.Opcode, m_Begun[channel]);
        fault != WebSocketFrame::FrameFault::None) {
        FailLink(WebSocketFrame::FrameFaultText(fault));
        return false;
    }
    m_Begun[channel] = !h.Fin;
    const std::uint64_t rest = h.Length - 1;
    if (channel == 0) {
        // A data frame with channel byte 0: nothing to hand on.
        if (!ReadPayload(nullptr, rest))
            return false;
        Trace("Opcode received %x", static_cast<unsigned>(h.Opcode));
    } else if (channel <= 4) {
        const std::size_t index = channel - 1u;
        Assembly &a = m_Assembly[index];
        bool enabled;
        {
            std::lock_guard<std::mutex> lock(m_ChannelLock);
            enabled = m_Channels[index].Enabled;
        }
        if (!enabled) {
            a = Assembly{};
            if (!ReadPayload(nullptr, rest))
                return false;
        } else {
            if (!a.Message) {
                a.Message = std::make_unique<ChannelMessage>();
                a.Dropping = false;
            }
            TMessageBytes &data = a.Message->Data;
            const std::int32_t limit = MaxMessageLengthOf(channel);
            if (!a.Dropping && rest > static_cast<std::uint64_t>(limit) - data.size()) {
                TraceForce("Message on channel %d longer than %d bytes dropped", static_cast<int>(channel),
                           static_cast<int>(limit));
                a.Dropping = true;
                TMessageBytes().swap(data);
            }
            if (a.Dropping) {
                if (!ReadPayload(nullptr, rest))
                    return false;
            } else if (rest > 0) {
                // Grows geometrically, and the new bytes are not zero-filled: the read writes them. A
                // message over several frames starts with room for as much as the last such one had,
                // which spares the copies of growing when the same list comes again.
                const std::size_t old = data.size();
                if (old == 0 && !h.Fin)
                    data.reserve(std::max(static_cast<std::size_t>(rest), m_SpanHint[index]));
                data.resize(old + static_cast<std::size_t>(rest));
                if (!ReadPayload(data.data() + old, rest))
                    return false;
                Trace("[RESPONSEDATA]length = %d, frame length = %d", static_cast<int>(rest),
                      static_cast<int>(h.Length));
            }
            if (h.Fin) {
                if (!a.Dropping && a.Message->Data.size() > rest)
                    m_SpanHint[index] = a.Message->Data.size();
                std::unique_ptr<ChannelMessage> message = std::move(a.Message);
                // A dropped message still arrives, empty, so that a request waiting for it ends.
                message->Dropped = a.Dropping;
                a = Assembly{};
                Deliver(static_cast<int>(index), std::move(message));
            }
        }
    } else {
        if (!ReadPayload(nullptr, rest))
            return false;
    }
    Trace("<<<<<-- Reading channel frame data complete.");
    return true;
}

void WebSocketConnection::Deliver(int index, std::unique_ptr<ChannelMessage> message) {
    const TMessageBytes &data = message->Data;
    message->Length = static_cast<std::int32_t>(data.size());
    message->Port = m_Port.load();
    message->IPAddress = m_IPAddress.load();
    const int length = message->Length;
    if (Debug()) {
        auto b = [&data](std::size_t i) { return i < data.size() ? static_cast<unsigned>(data[i]) : 0u; };
        switch (index) {
        case 0:
            Trace("<>Received Vesko responce %x %x %x %x %x %x len=%d", b(0), b(1), b(2), b(3), b(4), b(5),
                  length);
            break;
        case 1:
            Trace("<>Received TFTP responce %x %x %x %x %x %x len=%d", b(0), b(1), b(2), b(3), b(4), b(5),
                  length);
            break;
        case 3:
            Trace("<>Received BCAST responce %x %x %x %x %x %x len=%d", b(0), b(1), b(2), b(3), b(4), b(5),
                  length);
            break;
        default:
            Trace("<>Received Other responce %x %x %x %x %x %x len=%d", b(0), b(1), b(2), b(3), b(4), b(5),
                  length);
            break;
        }
    }
    // The channel lock is held until the event is set, so that a list or event replaced meanwhile is
    // no longer touched once SetChannelBufferList has returned.
    std::lock_guard<std::mutex> lock(m_ChannelLock);
    Channel &c = m_Channels[static_cast<std::size_t>(index)];
    if (!c.Enabled || !c.List)
        return;
    c.List->Lock.WaitFor(-1);
    // Only the reader appends, so a list found empty holds nothing older than this message.
    const bool inReader = c.List->Messages.empty() && c.List->HandleInReader && !message->Dropped;
    c.List->Lock.Release();
    if (inReader && c.List->HandleInReader(message)) {
        Trace("Handled on channel %d in the reader Length=%d", index, length);
        return;
    }
    c.List->Lock.WaitFor(-1);
    c.List->Messages.push_back(std::move(message));
    c.List->Lock.Release();
    if (c.Event)
        c.Event->SetEvent();
    Trace("Set channel event %d Length=%d", index, length);
}

// ---- tracing and settings ----

std::string WebSocketConnection::Address() const {
    std::lock_guard<std::mutex> lock(m_InfoLock);
    return m_Address;
}

void WebSocketConnection::fWritePBXAddress(const std::string &address) {
    std::lock_guard<std::mutex> lock(m_InfoLock);
    m_Address = address;
    m_IPAddress.store(ParseIPv4(address));
}

void WebSocketConnection::fWritePBXPort(const std::string &port) {
    const std::uint16_t value = ParsePort(port);
    std::lock_guard<std::mutex> lock(m_InfoLock);
    m_PortText = port;
    m_Port.store(value);
}
