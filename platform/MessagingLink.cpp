/*
 * Carries JSON lines between one owner and a messaging server. Start hands the connection to a
 * thread running Run, which connects, reports Connected and then stays in Serve; there bytes
 * become lines, lines become objects, and each object goes to the Event handler. Send works from
 * other threads beside it, so the open state, the transport and the stop flags are shared. Where
 * both locks are needed, m_SendLock is taken before m_StateLock. Stop silences the handlers and
 * joins, while Shutdown only ends the connection and lets Closed follow.
 */
#include "platform/MessagingLink.h"

#include "platform/Folders.h"

#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonParseError>
#include <QStringDecoder>

#include <openssl/evp.h>
#include <openssl/hmac.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <stdexcept>

namespace {

std::atomic<int> g_WriteTimeoutMs{10000};

long long NowNs() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// Sorts a connect error into the three reported kinds; the first matching test wins. A socket
// error with a code not listed, such as ETIMEDOUT, ends up as Other.
TMessagingConnectFailure Classify(const std::exception &error) {
    if (dynamic_cast<const ETlsError *>(&error))
        return TMessagingConnectFailure::Tls;
    if (dynamic_cast<const EHostUnreachableError *>(&error))
        return TMessagingConnectFailure::Unreachable;
    if (const auto *socket = dynamic_cast<const ESocketError *>(&error)) {
        // 0: the host name could not be resolved.
        const int err = socket->LastError();
        if (err == 0 || err == ECONNREFUSED || err == ENETUNREACH || err == EHOSTUNREACH)
            return TMessagingConnectFailure::Unreachable;
    }
    return TMessagingConnectFailure::Other;
}

} // namespace

// Keeps an unfinished line in m_Line between calls, so a line may arrive in any number of pieces.
// "ab" followed by "c\r\nd" yields "abc" and leaves "d" waiting for its line feed.
void TMessagingLineReader::Feed(const std::uint8_t *data, std::size_t length,
                                std::vector<std::string> &lines) {
    for (std::size_t i = 0; i < length; ++i) {
        const char c = static_cast<char>(data[i]);
        if (c == '\n') {
            // An over-long line is counted when its line feed arrives, not when it passes the
            // limit.
            if (m_Overlong) {
                ++m_Dropped;
            } else {
                if (!m_Line.empty() && m_Line.back() == '\r')
                    m_Line.pop_back();
                lines.push_back(std::move(m_Line));
            }
            // Also brings the string back to a known empty state after the move above.
            m_Line.clear();
            m_Overlong = false;
            continue;
        }
        if (m_Overlong)
            continue;
        // Exactly MessagingMaxLine bytes still pass, a CR among them; the next byte that is not a
        // line feed makes the line over-long. From then on nothing is stored until the line ends,
        // which bounds the memory a peer can use up.
        if (m_Line.size() >= MessagingMaxLine) {
            m_Overlong = true;
            m_Line.clear();
            m_Line.shrink_to_fit();
            continue;
        }
        m_Line += c;
    }
}

bool ParseMessagingLine(const std::string &line, QJsonObject &object) {
    // Borrows the bytes of line without copying them, so they must outlive the parsing below. The
    // decoder works lazily: only turning its result into a QString makes it run and sets hasError.
    const QByteArray bytes = QByteArray::fromRawData(line.data(), static_cast<qsizetype>(line.size()));
    QStringDecoder decoder(QStringDecoder::Utf8);
    (void)QString(decoder(bytes));
    if (decoder.hasError())
        return false;
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(bytes, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return false;
    object = document.object();
    return true;
}

std::string EncodeMessagingLine(const QJsonObject &object) {
    std::string line = QJsonDocument(object).toJson(QJsonDocument::Compact).toStdString();
    line += '\n';
    return line;
}

std::string MessagingLoginProof(std::string_view password, const std::string &nonce) {
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    if (!HMAC(EVP_sha256(), password.data(), static_cast<int>(password.size()),
              reinterpret_cast<const unsigned char *>(nonce.data()), nonce.size(), digest, &length))
        return {};
    // Base64 turns every 3 bytes into 4 characters, and EVP_EncodeBlock adds a NUL. For the 32
    // bytes of SHA-256 that is 4 * 11 + 1 = 45; the call returns 44, and the resize drops the NUL.
    std::string text(4 * ((length + 2) / 3) + 1, '\0');
    const int n =
        EVP_EncodeBlock(reinterpret_cast<unsigned char *>(text.data()), digest, static_cast<int>(length));
    text.resize(static_cast<std::size_t>(n));
    return text;
}

bool IsMessagingHostName(const std::string &host) {
    // Without ".." and, by the loop below, without a slash, the name cannot lead out of the
    // certificate folder when Run builds a path from it.
    if (host.empty() || host.size() > 253 || host.find("..") != std::string::npos)
        return false;
    for (const char c : host) {
        const bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                        c == '.' || c == '-' || c == '_' || c == ':';
        if (!ok)
            return false;
    }
    return true;
}

// Stop throws only for the link's own thread, which the check ends first.
TMessagingLink::~TMessagingLink() { // NOLINT(bugprone-exception-escape)
    if (m_Thread.joinable() && InLinkThread())
        std::terminate(); // a handler must not free its own link
    // Joins the thread before the members it works with are destroyed.
    Stop();
}

// The link's thread and any sender come through here, so the sink must cope with calls from
// several threads at once.
void TMessagingLink::Trace(const std::string &text) const {
    if (m_Trace)
        m_Trace(text);
}

void TMessagingLink::Start(const std::string &host, std::uint16_t port, bool tls, Handlers handlers,
                           TraceSink trace) {
    // The old thread has to be gone before the handlers and flags it reads are replaced. For the
    // same reason Start cannot be called from a handler: Stop throws there.
    Stop();
    m_Handlers = std::move(handlers);
    m_Trace = std::move(trace);
    m_Stopping.store(false);
    m_ShutdownRequested.store(false);
    m_DeadlineNs.store(-1);
    m_Running.store(true);
    m_Thread = std::thread(&TMessagingLink::Run, this, host, port, tls);
}

void TMessagingLink::Run(const std::string &host, std::uint16_t port, bool tls) {
    TTlsSettings settings;
    try {
        // Has to come before the name is used in the certificate path below.
        if (!IsMessagingHostName(host))
            throw std::invalid_argument("Messaging link: the server name is not a host name");
        if (tls) {
            settings.ServerName = host;
            settings.RequireTls12 = true;
            const QString ca = CertificateFolder(QString::fromStdString(host)) + QStringLiteral("ca.crt");
            if (QFileInfo(ca).isFile())
                settings.CaFile = ca.toStdString();
        }
        std::lock_guard<std::mutex> state(m_StateLock);
        // A Shutdown this early is reported as ConnectFailed with Other; a Stop is not reported at
        // all.
        if (m_ShutdownRequested.load() || Stopping())
            throw std::runtime_error("Messaging link: stopped before it connected");
    } catch (const std::exception &e) {
        Trace(std::string("Messaging link: cannot connect: ") + e.what());
        if (!Stopping() && m_Handlers.ConnectFailed)
            m_Handlers.ConnectFailed(TMessagingConnectFailure::Other);
        m_Running.store(false);
        return;
    }
    try {
        // Stop and Shutdown end the connect at once, not only after it.
        m_Transport.Connect(host, port, tls ? &settings : nullptr,
                            [this] { return Stopping() || m_ShutdownRequested.load(); });
    } catch (const std::exception &e) {
        Trace(std::string("Messaging link: cannot connect to ") + host + ": " + e.what());
        if (!Stopping() && m_Handlers.ConnectFailed)
            m_Handlers.ConnectFailed(Classify(e));
        m_Running.store(false);
        return;
    }
    {
        // The connect ran without this lock, so that Shutdown could reach the transport meanwhile.
        // m_Open is set before Connected is called, which lets that handler send at once.
        std::lock_guard<std::mutex> state(m_StateLock);
        m_Open.store(true);
        // A Shutdown that came while connecting had nothing to shut yet.
        if (m_ShutdownRequested.load() || Stopping())
            m_Transport.Shutdown();
    }
    Trace("Messaging link: connected to " + host + (tls ? " (TLS)" : ""));
    if (!Stopping() && m_Handlers.Connected)
        m_Handlers.Connected();
    Serve();
    {
        // Wakes a writer stuck on a full socket before its lock is taken.
        std::lock_guard<std::mutex> state(m_StateLock);
        m_Transport.Shutdown();
    }
    {
        // A writer holds m_SendLock for its whole write, so the transport is never closed under
        // one. Once m_Open is false, later senders give up.
        std::lock_guard<std::timed_mutex> send(m_SendLock);
        std::lock_guard<std::mutex> state(m_StateLock);
        m_Open.store(false);
        m_Transport.Close();
    }
    Trace("Messaging link: closed");
    if (!Stopping() && m_Handlers.Closed)
        m_Handlers.Closed();
    m_Running.store(false);
}

void TMessagingLink::Serve() {
    TMessagingLineReader reader;
    std::vector<std::string> lines;
    while (!Stopping() && !m_ShutdownRequested.load()) {
        long long deadline = m_DeadlineNs.load();
        // The exchange clears the deadline before its handler runs, so the handler can set a new
        // one. If another thread changed it meanwhile, the exchange fails and loads the new value
        // into deadline, which the wait below then uses.
        if (deadline >= 0 && NowNs() >= deadline && m_DeadlineNs.compare_exchange_strong(deadline, -1)) {
            if (m_Handlers.Deadline)
                m_Handlers.Deadline();
            continue;
        }
        // No polling: the read wakes for input, for the deadline, or for Shutdown and Stop, which end
        // the connection under it.
        int waitMs = -1;
        // Rounds up to whole milliseconds so that the read does not wake just before the deadline:
        // 1,200,000 ns left gives 2 ms. A deadline that has just passed gives 1.
        if (deadline >= 0)
            waitMs =
                static_cast<int>(std::clamp<long long>((deadline - NowNs() + 999999) / 1000000, 1, INT_MAX));
        m_Waits.fetch_add(1, std::memory_order_relaxed);
        try {
            if (!m_Transport.ReadInput(waitMs))
                continue;
        } catch (const EConnectionClosedError &) {
            return;
        } catch (const std::exception &e) {
            Trace(std::string("Messaging link: read failed: ") + e.what());
            return;
        }
        const int droppedBefore = reader.Dropped();
        lines.clear();
        reader.Feed(m_Transport.Data(), m_Transport.Available(), lines);
        m_Transport.Take(nullptr, m_Transport.Available());
        if (reader.Dropped() != droppedBefore)
            Trace("Messaging link: dropped a line longer than 64 KiB");
        for (const std::string &line : lines) {
            // A handler may have ended the link; the remaining lines of this read are then
            // dropped.
            if (Stopping() || m_ShutdownRequested.load())
                return;
            if (line.empty())
                continue;
            QJsonObject object;
            if (!ParseMessagingLine(line, object)) {
                Trace("Messaging link: dropped an unreadable line of " + std::to_string(line.size()) +
                      " bytes");
                continue;
            }
            if (m_Handlers.Event)
                m_Handlers.Event(object);
        }
    }
}

int TMessagingLink::WriteTimeoutMs() {
    return g_WriteTimeoutMs.load();
}

void TMessagingLink::SetWriteTimeoutMs(int ms) {
    g_WriteTimeoutMs.store(ms > 0 ? ms : 1);
}

bool TMessagingLink::Send(const QJsonObject &object) {
    const std::string line = EncodeMessagingLine(object);
    // One deadline covers both the wait for the lock and the write: after 4,000 of 10,000 ms spent
    // waiting, 6,000 are left for writing.
    const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(WriteTimeoutMs());
    // The sender before may be stuck on a peer that stopped reading: no longer than it may be.
    std::unique_lock<std::timed_mutex> send(m_SendLock, deadline);
    if (!send.owns_lock()) {
        Trace("Messaging link: gave up waiting to write");
        return false;
    }
    // Tested under m_SendLock, which Run needs before it clears m_Open, so the connection stays
    // unclosed during the write.
    if (!m_Open.load())
        return false;
    try {
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
        m_Transport.Write(reinterpret_cast<const std::uint8_t *>(line.data()), line.size(),
                          static_cast<int>(std::max<long long>(left, 1)),
                          [this] { return Stopping() || m_ShutdownRequested.load(); });
        return true;
    } catch (const std::exception &e) {
        Trace(std::string("Messaging link: write failed: ") + e.what());
        // Part of the line may be on the wire: nothing can follow it. The link's thread then sees the
        // end and reports it once.
        std::lock_guard<std::mutex> state(m_StateLock);
        m_Transport.Shutdown();
        return false;
    }
}

void TMessagingLink::SetDeadline(int ms) {
    // Zero makes the deadline due at once. The product needs 64 bits: 3,000 ms are already
    // 3,000,000,000 ns.
    m_DeadlineNs.store(ms < 0 ? -1 : NowNs() + static_cast<long long>(ms) * 1000000LL);
}

void TMessagingLink::Shutdown() {
    // Set before the lock is taken: Run either sees the flag once it is connected, or has already
    // opened the transport that is shut below.
    m_ShutdownRequested.store(true);
    // While connecting too: the transport then ends the connect under way.
    std::lock_guard<std::mutex> state(m_StateLock);
    m_Transport.Shutdown();
}

void TMessagingLink::Stop() {
    if (!m_Thread.joinable())
        return;
    if (InLinkThread())
        throw std::logic_error("TMessagingLink::Stop called by the link's own thread");
    // Must precede Shutdown, or the woken thread could still call Closed.
    m_Stopping.store(true);
    Shutdown();
    // Waits for a handler that is still running, so the caller must not hold a lock that a handler
    // takes.
    m_Thread.join();
    m_Running.store(false);
}
