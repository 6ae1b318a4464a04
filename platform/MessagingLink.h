#pragma once
// The link to the outside messaging server (docs/messaging-link.md): one JSON object a line, UTF-8,
// over the TCP/TLS transport. A thread of the link's own connects, reads the lines and hands each
// object to its owner's handler; any thread may send.
#include "platform/SocketTransport.h"

#include <QJsonObject>

#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

constexpr std::size_t MessagingMaxLine = std::size_t{64} * 1024;

// Splits the byte stream into lines (without the line feed; a CR before it is dropped too). A line
// longer than MessagingMaxLine is dropped whole, however long it grows.
class TMessagingLineReader {
public:
    void Feed(const std::uint8_t *data, std::size_t length, std::vector<std::string> &lines);
    // Over-long lines dropped so far.
    int Dropped() const { return m_Dropped; }

private:
    std::string m_Line;
    bool m_Overlong = false;
    int m_Dropped = 0;
};

// The object of one line; false for a line that is not UTF-8 or not one JSON object.
bool ParseMessagingLine(const std::string &line, QJsonObject &object);
// The object in compact form with its line feed.
std::string EncodeMessagingLine(const QJsonObject &object);
// Base64 of HMAC-SHA-256 with the password as key over the nonce: the portal login's proof.
std::string MessagingLoginProof(std::string_view password, const std::string &nonce);
// Host names and addresses only (letters, digits, ".", "-", "_", ":"), so that the name can also
// name its certificate folder.
bool IsMessagingHostName(const std::string &host);

enum class TMessagingConnectFailure {
    Unreachable, // refused, host unknown or unreachable
    Tls,         // handshake or certificate
    Other,
};

class TMessagingLink {
public:
    struct Handlers {
        // Each runs in the link's thread; none runs once Stop has been called.
        std::function<void()> Connected;
        std::function<void(const QJsonObject &)> Event;
        std::function<void(TMessagingConnectFailure)> ConnectFailed;
        // The deadline set with SetDeadline passed (once per setting).
        std::function<void()> Deadline;
        // A connected link ended: the peer closed it, it failed, or Shutdown was called.
        std::function<void()> Closed;
    };
    using TraceSink = std::function<void(const std::string &)>;

    TMessagingLink() = default;
    ~TMessagingLink(); // NOLINT(bugprone-exception-escape): see the definition
    TMessagingLink(const TMessagingLink &) = delete;
    TMessagingLink &operator=(const TMessagingLink &) = delete;

    // Stops a running link, then connects to host:port in a new thread. With tls the certificate
    // is checked against the trust store plus "ca.crt" in the host's certificate folder, the host
    // name must match, and TLS 1.2 is the lowest version whatever the old-TLS setting says.
    void Start(const std::string &host, std::uint16_t port, bool tls, Handlers handlers, TraceSink trace);
    // Any thread; false when the link is not connected or the write failed. A write that cannot
    // finish within WriteTimeoutMs (the peer stopped reading) ends the link, as a failure does; a
    // sender never waits longer than that, for the line or for another sender.
    bool Send(const QJsonObject &object);
    // 10,000 by default; shared by every link of the process.
    static int WriteTimeoutMs();
    static void SetWriteTimeoutMs(int ms);
    // Calls Deadline when ms pass before the next setting; a negative value clears it. From the link's
    // handlers: the link waits for input without polling, so a deadline set by another thread is
    // seen only once something arrives (clearing it is safe from anywhere).
    void SetDeadline(int ms);
    // Ends the connection; Closed follows in the link's thread. Any thread, the link's own too.
    void Shutdown();
    // Ends the connection, or the connect or TLS handshake under way, without any further handler
    // call and joins the thread. Not from the link's own thread (it throws std::logic_error there).
    void Stop();
    bool Running() const { return m_Running.load(); }
    // How often the link's thread has waited for input so far; for tests.
    int Waits() const { return m_Waits.load(); }
    bool InLinkThread() const { return m_Thread.get_id() == std::this_thread::get_id(); }

private:
    using Clock = std::chrono::steady_clock;
    void Run(const std::string &host, std::uint16_t port, bool tls);
    void Serve();
    void Trace(const std::string &text) const;
    bool Stopping() const { return m_Stopping.load(); }

    Handlers m_Handlers;
    TraceSink m_Trace;
    std::thread m_Thread;
    std::atomic<bool> m_Running{false};
    std::atomic<bool> m_Stopping{false};
    std::atomic<bool> m_ShutdownRequested{false};
    std::atomic<long long> m_DeadlineNs{-1};
    std::atomic<int> m_Waits{0};
    // Writers hold m_SendLock; opening and Close hold m_StateLock (Close both).
    std::timed_mutex m_SendLock;
    std::mutex m_StateLock;
    std::atomic<bool> m_Open{false};
    TSocketTransport m_Transport;
};
