#include "engine/WebSocketConnection.h"

#include "engine/TraceLog.h"
#include "engine/WindowMessages.h"
#include "platform/Folders.h"
#include "platform/Messages.h"

#include <QFileInfo>
#include <QString>

#include <openssl/evp.h>

#include <arpa/inet.h>

#include <algorithm>
#include <cctype>
#include <charconv>
#include <chrono>
#include <climits>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <functional>

namespace {

// gp_webConnection: a weak reference, so that the workers' copies alone decide the link's life.
std::mutex g_CurrentLock;
std::weak_ptr<WebSocketConnection> g_Current;
// Held while a link is opened through OpenCurrent, so that two workers starting together share one.
std::mutex g_OpenLock;
std::atomic<int> g_SocketCount{0}; // numWebskts
std::atomic<int> g_UpgradeAnswerTimeoutMs{6000};
std::atomic<int> g_WriteTimeoutMs{10000};

constexpr std::size_t kTraceCapacity = 1024;
constexpr std::size_t kMaxAnswer = 512;
// A body of a 401 answer longer than this is not waited for.
constexpr std::size_t kMaxAnswerBody = 65536;
constexpr int kPollStepMs = 100;
const char kRealm[] = "QzxNspzfb Vixrj@jqbmcb";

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

bool StartsWith(const std::string &text, const char *prefix) {
    return text.compare(0, std::strlen(prefix), prefix) == 0;
}

std::string Trim(const std::string &text) {
    const auto first = text.find_first_not_of(" \t\r\n");
    if (first == std::string::npos)
        return {};
    const auto last = text.find_last_not_of(" \t\r\n");
    return text.substr(first, last - first + 1);
}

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

// Instances go into the request line: no control character and no blank.
bool IsSafeInstance(const std::string &text) {
    return std::none_of(text.begin(), text.end(), [](char c) {
        const auto u = static_cast<unsigned char>(c);
        return u < 0x20 || u == 0x7F || c == ' ';
    });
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
                                 const std::string &userName, const std::string &password) {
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
std::int32_t WebSocketConnection::MaxMessageLengthOf(int channel) {
    return channel == 2 ? MaxDataFileMessageLength : MaxMessageLength;
}

// ---- opening ----

WebSocketConnection::WebSocketConnection(const std::string &address, const std::string &port,
                                         const std::string &instance, [[maybe_unused]] bool flag,
                                         WebSocketType type, const std::string &userName,
                                         const std::string &password)
    : m_Address(address), m_PortText(port), m_Instance(instance), m_Type(type), m_UserName(userName),
      m_Password(password) {
    // The address names the certificate folder and goes into the Host line, the user name into the
    // Digest line; neither may break out of them.
    if (address.empty() || !IsSafeName(address))
        throw std::invalid_argument("Invalid phone system address");
    if (!IsSafeName(userName))
        throw std::invalid_argument("Invalid user name");
    if (!IsSafeInstance(instance))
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
        const QString folder =
            ProgramFolder() + QStringLiteral("/Certs/") + QString::fromUtf8(address) + QLatin1Char('/');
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
        m_Transport.Connect(address, m_Port.load(), secure ? &tls : nullptr);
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
    auto sendRequest = [this](const std::string &authorizationLine) {
        const std::string local = m_Transport.LocalAddress();
        TraceForce("Pultra Bound IP - %s", local.c_str());
        const std::string request =
            GenerateHTTPUpgradeRequest(m_Instance, Address(), local, authorizationLine);
        SendBuffer(reinterpret_cast<const std::uint8_t *>(request.data()),
                   static_cast<std::int32_t>(request.size()), 1, 5, true);
    };

    // Basic credentials travel only inside TLS; over plain TCP the phone system asks for Digest.
    sendRequest(secure ? "Authorization: Basic " + EncodeBase64(m_UserName + ":" + m_Password) + "\r\n"
                       : std::string());
    std::string answer = ReadBuffer();
    if (StartsWith(answer, "HTTP/1.1 101"))
        return;
    if (!StartsWith(answer, "HTTP/1.1 401"))
        fail(false);
    if (secure)
        fail(true);
    const std::string nonce = ExtractNonceValue(answer);
    if (nonce.empty() || !IsSafeNonce(nonce) || !SkipAnswerBody(answer))
        fail(false);
    sendRequest(
        DigestAuthorizationLine(m_UserName, nonce, ComputeDigestResponse(m_UserName, m_Password, nonce)));
    answer = ReadBuffer();
    if (StartsWith(answer, "HTTP/1.1 101"))
        return;
    fail(!answer.empty());
}

// The answer up to the blank line that ends it; what follows stays buffered for the reader.
std::string WebSocketConnection::ReadBuffer() {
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
                return {};
            }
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
    for (const std::string &line : SplitLines(answer)) {
        static const char kName[] = "content-length:";
        if (line.size() < sizeof kName - 1)
            continue;
        std::string name = line.substr(0, sizeof kName - 1);
        std::transform(name.begin(), name.end(), name.begin(),
                       [](unsigned char c) { return std::tolower(c); });
        if (name != kName)
            continue;
        const std::string value = Trim(line.substr(sizeof kName - 1));
        const auto [ptr, ec] = std::from_chars(value.data(), value.data() + value.size(), length);
        if (ec != std::errc() || ptr != value.data() + value.size() || length > kMaxAnswerBody)
            return false;
    }
    const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(UpgradeAnswerTimeoutMs());
    try {
        while (m_Transport.Available() < length) {
            const int left = RemainingMs(deadline);
            if (left == 0)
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
    m_Closing.store(true);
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

// ---- sending ----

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
    const std::vector<std::uint8_t> frame =
        channel == 5 ? std::vector<std::uint8_t>(buffer, buffer + length)
                     : EncodeFrame(buffer, static_cast<std::size_t>(length), opcode,
                                   static_cast<std::uint8_t>(channel), fin);
    auto b = [&frame](std::size_t i) { return i < frame.size() ? static_cast<unsigned>(frame[i]) : 0u; };
    if (channel == 1)
        Trace("Sending Vesko buffer %x %x %x %x %x %x", b(0), b(1), b(2), b(3), b(4), b(5));
    else if (channel == 2)
        Trace("Sending TFTP buffer %x %x %x %x %x %x", b(0), b(1), b(2), b(3), b(4), b(5));
    try {
        WriteLocked(frame.data(), frame.size());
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

void WebSocketConnection::SendPing(int) {
    if (m_Closing.load())
        return;
    if (!m_Connected.load()) {
        Trace("Unable to send buffer.Socket connection failed.(SendPing)");
        return;
    }
    static const std::uint8_t kPing[] = {0x89, 0x01, 0x00};
    try {
        WriteLocked(kPing, sizeof kPing);
    } catch (const std::exception &e) {
        Trace("Socket error while SendPing %s", e.what());
        // Only a write that broke the link ends it; one given up before it began leaves it as it is.
        if (!m_Transport.IsOpen())
            ConnectionLost();
        throw;
    }
}

void WebSocketConnection::SendPong(int) {
    if (m_Closing.load())
        return;
    if (!m_Connected.load()) {
        Trace("Unable to send buffer.Socket connection failed.(SendPong)");
        return;
    }
    static const std::uint8_t kPong[] = {0x8A, 0x01, 0x00};
    try {
        WriteLocked(kPong, sizeof kPong);
    } catch (const std::exception &e) {
        Trace("Socket error while SendPong %s", e.what());
        // Only a write that broke the link ends it; one given up before it began leaves it as it is.
        if (!m_Transport.IsOpen())
            ConnectionLost();
        throw;
    }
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
        while (!m_Closing.load()) {
            if (m_Transport.Buffered() == 0 && !m_Transport.ReadInput(kPollStepMs))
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
    while (!m_Closing.load() && m_Transport.Buffered() > 0) {
        if (!ReadFrame())
            break;
    }
    Trace("Returning ReadChannelBufferUpdated");
}

bool WebSocketConnection::Need(std::size_t count) {
    while (m_Transport.Available() < count) {
        if (m_Closing.load())
            return false;
        m_Transport.ReadInput(kPollStepMs);
    }
    return true;
}

bool WebSocketConnection::ReadPayload(std::uint8_t *dest, std::uint64_t length,
                                      const WebSocketFrameHeader &header, std::uint64_t offset) {
    std::uint64_t done = 0;
    while (done < length) {
        if (!Need(1))
            return false;
        const std::size_t n =
            static_cast<std::size_t>(std::min<std::uint64_t>(m_Transport.Available(), length - done));
        if (dest) {
            std::uint8_t *to = dest + done;
            m_Transport.Take(to, n);
            if (header.Masked) {
                for (std::size_t i = 0; i < n; ++i)
                    to[i] ^= header.Mask[(offset + done + i) % 4];
            }
        } else {
            m_Transport.Take(nullptr, n);
        }
        done += n;
    }
    return true;
}

bool WebSocketConnection::ReadFrame() {
    if (!Need(2))
        return false;
    const std::uint8_t *d = m_Transport.Data();
    Trace("Reading first 2 bytes %x %x rcvlen = %d", static_cast<unsigned>(d[0]), static_cast<unsigned>(d[1]),
          static_cast<int>(m_Transport.Available()));
    const std::size_t headerSize = FrameHeaderSize(d[0], d[1]);
    if (!Need(headerSize))
        return false;
    const WebSocketFrameHeader h = DecodeFrameHeader(m_Transport.Data());
    m_Transport.Take(nullptr, headerSize);
    // Read away, such a frame would swallow every later message and ping as its payload.
    if (h.Length > static_cast<std::uint64_t>(MaxDataFileMessageLength) + 1) {
        TraceForce("Frame of %llu bytes is longer than any message: the link ends",
                   static_cast<unsigned long long>(h.Length));
        throw std::runtime_error("Frame longer than any message");
    }
    Trace("[FRAMEHEADER]Masked = %d : FINBIT = %d : Opcode = %d : DataLength = %d", h.Masked ? 1 : 0,
          h.Fin ? 1 : 0, static_cast<int>(h.Opcode),
          static_cast<int>(std::min<std::uint64_t>(h.Length, INT_MAX)));
    if (h.Length == 0) {
        // Not even a channel byte: nothing to hand on.
        Trace("<<<<<-- Reading channel frame data complete.");
        return true;
    }
    Trace("Reading channel frame data!");
    std::uint8_t channel = 0;
    if (!ReadPayload(&channel, 1, h, 0))
        return false;
    const std::uint64_t rest = h.Length - 1;
    if (channel == 0) {
        if (!ReadPayload(nullptr, rest, h, 1))
            return false;
        if (h.Opcode == 9) {
            Trace("Sending pong response");
            SendPong();
        } else if (h.Opcode == 10) {
            Trace("Received pong response");
        } else {
            Trace("Opcode received %x", static_cast<unsigned>(h.Opcode));
        }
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
            if (!ReadPayload(nullptr, rest, h, 1))
                return false;
        } else {
            if (!a.Message) {
                a.Message = std::make_unique<ChannelMessage>();
                a.Dropping = false;
            }
            std::vector<std::uint8_t> &data = a.Message->Data;
            const std::int32_t limit = MaxMessageLengthOf(channel);
            if (!a.Dropping && rest > static_cast<std::uint64_t>(limit) - data.size()) {
                TraceForce("Message on channel %d longer than %d bytes dropped", static_cast<int>(channel),
                           static_cast<int>(limit));
                a.Dropping = true;
                std::vector<std::uint8_t>().swap(data);
            }
            if (a.Dropping) {
                if (!ReadPayload(nullptr, rest, h, 1))
                    return false;
            } else if (rest > 0) {
                const std::size_t old = data.size();
                data.resize(old + static_cast<std::size_t>(rest));
                if (!ReadPayload(data.data() + old, rest, h, 1))
                    return false;
                Trace("[RESPONSEDATA]length = %d, frame length = %d", static_cast<int>(rest),
                      static_cast<int>(h.Length));
            }
            if (h.Fin) {
                std::unique_ptr<ChannelMessage> message = std::move(a.Message);
                // A dropped message still arrives, empty, so that a request waiting for it ends.
                message->Dropped = a.Dropping;
                a = Assembly{};
                Deliver(static_cast<int>(index), std::move(message));
            }
        }
    } else {
        if (!ReadPayload(nullptr, rest, h, 1))
            return false;
    }
    Trace("<<<<<-- Reading channel frame data complete.");
    return true;
}

void WebSocketConnection::Deliver(int index, std::unique_ptr<ChannelMessage> message) {
    const std::vector<std::uint8_t> &data = message->Data;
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
    c.List->Messages.push_back(std::move(message));
    c.List->Lock.Release();
    if (c.Event)
        c.Event->SetEvent();
    Trace("Set channel event %d Length=%d", index, length);
}

// ---- tracing and settings ----

void WebSocketConnection::Trace(const char *format, ...) const {
    if (!m_Debug.load())
        return;
    va_list args;
    va_start(args, format);
    WriteTraceLineV(kTraceCapacity, format, args);
    va_end(args);
}

void WebSocketConnection::TraceForce(const char *format, ...) const {
    va_list args;
    va_start(args, format);
    WriteTraceLineV(kTraceCapacity, format, args);
    va_end(args);
}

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

// ---- codecs ----

std::vector<std::uint8_t> WebSocketConnection::EncodeFrame(const std::uint8_t *message, std::size_t length,
                                                           std::uint8_t opcode, std::uint8_t channel,
                                                           bool fin) {
    const std::uint64_t payload = static_cast<std::uint64_t>(length) + 1;
    std::vector<std::uint8_t> frame;
    frame.reserve(length + 11);
    frame.push_back(static_cast<std::uint8_t>((opcode & 0x7F) | (fin ? 0x80 : 0x00)));
    if (payload <= 125) {
        frame.push_back(static_cast<std::uint8_t>(payload));
    } else if (payload <= 0xFFFF) {
        frame.push_back(126);
        frame.push_back(static_cast<std::uint8_t>(payload >> 8));
        frame.push_back(static_cast<std::uint8_t>(payload));
    } else {
        frame.push_back(127);
        for (int shift = 56; shift >= 0; shift -= 8)
            frame.push_back(static_cast<std::uint8_t>(payload >> shift));
    }
    frame.push_back(channel);
    if (length > 0)
        frame.insert(frame.end(), message, message + length);
    return frame;
}

std::size_t WebSocketConnection::FrameHeaderSize(std::uint8_t, std::uint8_t byte1) {
    const std::uint8_t length = byte1 & 0x7F;
    return 2 + (length == 126 ? 2 : length == 127 ? 8 : 0) + ((byte1 & 0x80) ? 4 : 0);
}

WebSocketFrameHeader WebSocketConnection::DecodeFrameHeader(const std::uint8_t *bytes) {
    WebSocketFrameHeader h;
    h.Fin = (bytes[0] & 0x80) != 0;
    h.Opcode = bytes[0] & 0x7F;
    h.Masked = (bytes[1] & 0x80) != 0;
    std::size_t at = 2;
    const std::uint8_t length = bytes[1] & 0x7F;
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
    if (h.Masked) {
        std::copy(bytes + at, bytes + at + 4, h.Mask.begin());
        at += 4;
    }
    h.Size = at;
    return h;
}

std::string WebSocketConnection::GenerateHTTPUpgradeRequest(const std::string &instance,
                                                            const std::string &address,
                                                            const std::string &localAddress,
                                                            const std::string &authorizationLine) {
    std::string r;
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
    r += authorizationLine;
    r += "Sec-WebSocket-Extensions: mux\r\n";
    r += "\r\n";
    return r;
}

std::string WebSocketConnection::ExtractNonceValue(const std::string &answer) {
    for (const std::string &line : SplitLines(answer)) {
        if (line.find("WWW-Authenticate") == std::string::npos)
            continue;
        const std::size_t colon = line.find(':');
        if (colon == std::string::npos)
            return {};
        std::string parameters = Trim(line.substr(colon + 1));
        std::replace(parameters.begin(), parameters.end(), ',', '\n');
        for (const std::string &piece : SplitLines(parameters)) {
            if (piece.find("nonce") == std::string::npos)
                continue;
            const std::string part = Trim(piece);
            const std::size_t quote = part.find('"');
            if (quote == std::string::npos || quote + 1 >= part.size())
                return {};
            return part.substr(quote + 1, part.size() - quote - 2);
        }
        return {};
    }
    return {};
}

std::string WebSocketConnection::MD5Hex(const std::string &text) {
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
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

std::string WebSocketConnection::ComputeDigestResponse(const std::string &userName,
                                                       const std::string &password,
                                                       const std::string &nonce) {
    const std::string ha1 = MD5Hex(userName + ":" + kRealm + ":" + password);
    const std::string ha2 = MD5Hex("GET:/pultra/");
    return MD5Hex(ha1 + ":" + nonce + ":" + ha2);
}

std::string WebSocketConnection::DigestAuthorizationLine(const std::string &userName,
                                                         const std::string &nonce,
                                                         const std::string &response) {
    return "Authorization: Digest username=\"" + userName + "\", realm=\"" + kRealm + "\", nonce=\"" + nonce +
           "\", uri=\"/pultra/\", response=\"" + response + "\", algorithm=MD5, nc=00000002\r\n";
}

std::string WebSocketConnection::EncodeBase64(const std::string &bytes) {
    static const char alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    out.reserve((bytes.size() + 2) / 3 * 4);
    std::size_t i = 0;
    for (; i + 3 <= bytes.size(); i += 3) {
        const std::uint32_t v = (static_cast<std::uint8_t>(bytes[i]) << 16) |
                                (static_cast<std::uint8_t>(bytes[i + 1]) << 8) |
                                static_cast<std::uint8_t>(bytes[i + 2]);
        out += alphabet[(v >> 18) & 63];
        out += alphabet[(v >> 12) & 63];
        out += alphabet[(v >> 6) & 63];
        out += alphabet[v & 63];
    }
    const std::size_t rest = bytes.size() - i;
    if (rest > 0) {
        std::uint32_t v = static_cast<std::uint32_t>(static_cast<std::uint8_t>(bytes[i])) << 16;
        if (rest == 2)
            v |= static_cast<std::uint32_t>(static_cast<std::uint8_t>(bytes[i + 1])) << 8;
        out += alphabet[(v >> 18) & 63];
        out += alphabet[(v >> 12) & 63];
        out += rest == 2 ? alphabet[(v >> 6) & 63] : '=';
        out += '=';
    }
    return out;
}

bool WebSocketConnection::IsSafeName(const std::string &text) {
    if (text.find("..") != std::string::npos)
        return false;
    return std::none_of(text.begin(), text.end(), [](char c) {
        const auto u = static_cast<unsigned char>(c);
        return u < 0x20 || u == 0x7F || c == '"' || c == '/' || c == '\\';
    });
}

bool WebSocketConnection::IsSafeNonce(const std::string &text) {
    return std::none_of(text.begin(), text.end(), [](char c) {
        const auto u = static_cast<unsigned char>(c);
        return u < 0x20 || u == 0x7F || c == '"' || c == '\\';
    });
}
