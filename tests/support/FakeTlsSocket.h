#pragma once
// The socket side the loopback fakes share: a listening socket, the server's TLS context, the handshake,
// and reads and writes on a connection in short steps, with or without TLS; and the server loop the
// fakes share, one connection at a time.
#include <atomic>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

struct ssl_st;
struct ssl_ctx_st;

namespace FakeTlsSocket {

constexpr int kStepMs = 10;

struct ServerTls {
    std::string CertificatePem;
    std::string KeyPem;
    // When set, a client certificate is asked for and checked against this CA (PEM).
    std::string ClientCaPem;
    bool RequireClientCertificate = false;
    // Highest TLS version offered; 0 for the library's range.
    int MaxTlsVersion = 0;
};

// Throws std::runtime_error (prefixed with who) when the certificate or key is bad.
ssl_ctx_st *MakeServerContext(const ServerTls &tls, const std::string &who);

// The TLS settings of a fake's options (fields of the same names).
template <class Options> ServerTls TlsOf(const Options &o) {
    ServerTls tls;
    tls.CertificatePem = o.CertificatePem;
    tls.KeyPem = o.KeyPem;
    tls.ClientCaPem = o.ClientCaPem;
    tls.RequireClientCertificate = o.RequireClientCertificate;
    tls.MaxTlsVersion = o.MaxTlsVersion;
    return tls;
}

// A fake's server side: the TLS context (null for plain TCP) and the listening socket. Throws
// std::runtime_error, leaving nothing behind, when either cannot be made.
struct Listener {
    ssl_ctx_st *Ctx = nullptr;
    int Fd = -1;
    std::uint16_t Port = 0;
};
// receiveBufferBytes > 0 sizes the window of every accepted connection.
Listener OpenListener(const ServerTls *tls, const std::string &address, std::uint16_t port,
                      const std::string &who, int receiveBufferBytes = 0, int backlog = 8);
// Closes the socket and frees the context.
void CloseListener(Listener &listener);
// A non-blocking socket listening on address:port (0 for any free port); port gets the port taken.
int Listen(const std::string &address, std::uint16_t &port, const std::string &who,
           int receiveBufferBytes = 0, int backlog = 8);
// Accepts one connection within a step; -1 when none came.
int Accept(int listenFd);

// A port on 127.0.0.1 that drops every connect, as a host behind a filter does: its listen queue of one
// is filled by a connection of its own and never accepted, so the system drops the next handshakes and
// a client's connect waits until its own time-out. Throws std::runtime_error when it cannot be made.
class DroppingPort {
public:
    // 0 for any free port.
    explicit DroppingPort(std::uint16_t port = 0);
    ~DroppingPort();
    DroppingPort(const DroppingPort &) = delete;
    DroppingPort &operator=(const DroppingPort &) = delete;
    std::uint16_t Port() const { return m_Port; }

private:
    int m_Listen = -1;
    int m_Filler = -1;
    std::uint16_t m_Port = 0;
};
std::string OpenSslErrors();

struct PeerInfo {
    std::string ClientSubject; // of the client certificate, empty when none
    std::string ServerNameIndication;
};
// Null on failure, after up to ten seconds or when stop is set.
ssl_st *Handshake(ssl_ctx_st *ctx, int fd, const std::atomic<bool> &stop, PeerInfo &peer);

// Waits a step for input and appends what came; false when the connection has ended or failed. With
// tlsLock, every TLS call is made under it (the wait is not), for a TLS object shared with senders. A plain
// connection is read as the engine reads: one blocking receive, bounded by the socket's receive time-out
// (see MakeBlockingReads).
bool ReadSome(int fd, ssl_st *ssl, std::vector<std::uint8_t> &in, std::mutex *tlsLock = nullptr);
// All bytes within twenty seconds, or false.
bool WriteAll(int fd, ssl_st *ssl, const std::uint8_t *data, std::size_t length);
// Ends the connection: in order (TLS close notification) or abruptly (a reset); frees ssl, closes fd.
void Close(int fd, ssl_st *ssl, bool abrupt);
// A plain connection's reads block for at most a step; its writes stay non-blocking.
void MakeBlockingReads(int fd);

// What a connection does next, after the bytes that came were looked at.
enum class Next { Read, EndInOrder, EndAbruptly };

// What a fake's connections do; all called in the server's thread.
struct ConnectionHooks {
    // Through the handshake (peer empty without TLS), before the first read; may write.
    std::function<void(const PeerInfo &peer)> Opened;
    // After every read step, with every byte not yet used: the hook erases what it used.
    std::function<Next(std::vector<std::uint8_t> &in)> Received;
    // Once the connection is closed.
    std::function<void()> Closed;
    std::function<void()> HandshakeFailed;
};

// A fake's server: listens at once, and in a thread of its own accepts one connection at a time, shakes
// hands (with TLS), reads until the connection ends and closes it.
class Server {
public:
    // Throws std::runtime_error (prefixed with who), leaving nothing behind, when it cannot listen.
    Server(const ServerTls *tls, const std::string &address, std::uint16_t port, const std::string &who,
           int receiveBufferBytes = 0, int backlog = 8);
    ~Server();
    Server(const Server &) = delete;
    Server &operator=(const Server &) = delete;

    void Start(ConnectionHooks hooks);
    // Ends the thread (the current connection with it) and closes the listener; once only.
    void Stop();
    const std::atomic<bool> &Stopping() const { return m_Stop; }

    std::uint16_t Port() const { return m_Listener.Port; }
    bool Tls() const { return m_Listener.Ctx != nullptr; }
    bool InServerThread() const { return std::this_thread::get_id() == m_Thread.get_id(); }

    // False: connections wait in the listen queue, never accepted.
    void SetAccepting(bool on) { m_Accepting.store(on); }
    // False: what the peer writes stays in the socket.
    void SetReading(bool on) { m_Reading.store(on); }
    // The current connection ends at the server's next step.
    void RequestEnd(bool abrupt) { m_End.store(abrupt ? 1 : 2); }
    bool HasConnection() const;

    // All bytes to the current connection; false when there is none or the write fails.
    bool Write(const std::uint8_t *data, std::size_t length);
    // f(fd, ssl) under the connection's lock (every write and TLS call is made under it); false when
    // there is no connection, else what f returns.
    template <class F> bool WithConnection(F &&f) {
        std::lock_guard<std::mutex> lock(m_ConnLock);
        return m_ConnFd >= 0 && f(m_ConnFd, m_ConnSsl);
    }

private:
    void Run();
    void Serve(int fd);

    Listener m_Listener;
    ConnectionHooks m_Hooks;
    std::thread m_Thread;
    std::atomic<bool> m_Stop{false};
    std::atomic<bool> m_Accepting{true};
    std::atomic<bool> m_Reading{true};
    std::atomic<int> m_End{0}; // 0 none, 1 abruptly, 2 in order
    mutable std::mutex m_ConnLock;
    int m_ConnFd = -1;
    ssl_st *m_ConnSsl = nullptr;
};

} // namespace FakeTlsSocket
