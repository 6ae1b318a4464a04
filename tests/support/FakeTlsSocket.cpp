/*
 * Runs small TCP or TLS servers for tests, waiting in steps of kStepMs so that a stop request is
 * noticed soon. A Server listens from its constructor on; Start launches the thread in which Run
 * accepts a connection and Serve takes it through handshake, reads, hooks and close. Serve
 * publishes the descriptor and TLS object under m_ConnLock and withdraws them under the same lock,
 * which lets other threads write to the connection meanwhile. Requests to stop, pause or end reach
 * the thread through atomics.
 */
#include "tests/support/FakeTlsSocket.h"
#include "platform/SigPipeGuard.h"

#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/ssl.h>
#include <openssl/x509.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <fcntl.h>
#include <sys/time.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <memory>
#include <stdexcept>
#include <utility>

namespace FakeTlsSocket {

namespace {

using Clock = std::chrono::steady_clock;

// Reads the first certificate in the text, or gives null when there is none. The caller frees it.
X509 *ReadCertificate(const std::string &pem) {
    BIO *bio = BIO_new_mem_buf(pem.data(), static_cast<int>(pem.size()));
    X509 *cert = PEM_read_bio_X509(bio, nullptr, nullptr, nullptr);
    BIO_free(bio);
    return cert;
}

} // namespace

// Empties this thread's OpenSSL error queue while reading it, so a second call right after returns
// an empty string.
std::string OpenSslErrors() {
    std::string text;
    unsigned long e;
    while ((e = ERR_get_error()) != 0) {
        char buf[256];
        ERR_error_string_n(e, buf, sizeof buf);
        text += buf;
        text += ' ';
    }
    return text;
}

ssl_ctx_st *MakeServerContext(const ServerTls &tls, const std::string &who) {
    SSL_CTX *ctx = SSL_CTX_new(TLS_server_method());
    if (!ctx)
        throw std::runtime_error(who + ": no TLS context");
    if (tls.MaxTlsVersion != 0) {
        SSL_CTX_set_min_proto_version(ctx, TLS1_VERSION);
        SSL_CTX_set_max_proto_version(ctx, tls.MaxTlsVersion);
        // Newer OpenSSL refuses versions below TLS 1.2 at its higher security levels, even when
        // the version range allows them.
        if (tls.MaxTlsVersion < TLS1_2_VERSION)
            SSL_CTX_set_security_level(ctx, 0);
    }
    X509 *cert = ReadCertificate(tls.CertificatePem);
    BIO *keyBio = BIO_new_mem_buf(tls.KeyPem.data(), static_cast<int>(tls.KeyPem.size()));
    EVP_PKEY *key = PEM_read_bio_PrivateKey(keyBio, nullptr, nullptr, nullptr);
    BIO_free(keyBio);
    // The certificate goes in before the key, so that a key not belonging to it is refused here
    // and not at the first handshake.
    const bool ok =
        cert && key && SSL_CTX_use_certificate(ctx, cert) == 1 && SSL_CTX_use_PrivateKey(ctx, key) == 1;
    // The context holds references of its own, so both are released whether or not the set-up
    // worked; null is accepted.
    X509_free(cert);
    EVP_PKEY_free(key);
    if (!ok) {
        SSL_CTX_free(ctx);
        throw std::runtime_error(who + ": bad server certificate " + OpenSslErrors());
    }
    if (!tls.ClientCaPem.empty()) {
        if (X509 *ca = ReadCertificate(tls.ClientCaPem)) {
            // The store is what client certificates are checked against; the client CA list is
            // just the names sent to the client with the request.
            X509_STORE_add_cert(SSL_CTX_get_cert_store(ctx), ca);
            SSL_CTX_add_client_CA(ctx, ca);
            X509_free(ca);
        }
        // SSL_VERIFY_PEER alone still lets in a client that sends no certificate; the second flag
        // turns it away.
        SSL_CTX_set_verify(
            ctx, SSL_VERIFY_PEER | (tls.RequireClientCertificate ? SSL_VERIFY_FAIL_IF_NO_PEER_CERT : 0),
            nullptr);
    }
    return ctx;
}

int Listen(const std::string &address, std::uint16_t &port, const std::string &who, int receiveBufferBytes,
           int backlog) {
    const int fd = socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    const int one = 1;
    // Lets a fixed port be bound again while connections of an earlier listener linger in
    // TIME_WAIT.
    setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    // Set before listen, so that the window of every accepted connection is sized by it.
    if (receiveBufferBytes > 0)
        setsockopt(fd, SOL_SOCKET, SO_RCVBUF, &receiveBufferBytes, sizeof receiveBufferBytes);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_port = htons(port);
    inet_pton(AF_INET, address.c_str(), &addr.sin_addr);
    if (fd < 0 || bind(fd, reinterpret_cast<sockaddr *>(&addr), sizeof addr) != 0 ||
        listen(fd, backlog) != 0) {
        // Taken before close, which may overwrite errno.
        const std::string error = std::strerror(errno);
        if (fd >= 0)
            ::close(fd);
        throw std::runtime_error(who + ": cannot listen: " + error);
    }
    // With port 0 the system chose a free one at bind; it is read back here for the caller.
    socklen_t len = sizeof addr;
    getsockname(fd, reinterpret_cast<sockaddr *>(&addr), &len);
    port = ntohs(addr.sin_port);
    return fd;
}

Listener OpenListener(const ServerTls *tls, const std::string &address, std::uint16_t port,
                      const std::string &who, int receiveBufferBytes, int backlog) {
    Listener l;
    l.Ctx = tls ? MakeServerContext(*tls, who) : nullptr;
    l.Port = port;
    try {
        l.Fd = Listen(address, l.Port, who, receiveBufferBytes, backlog);
    } catch (...) {
        // Listener has no destructor, so the context made above would leak when Listen throws.
        if (l.Ctx)
            SSL_CTX_free(l.Ctx);
        throw;
    }
    return l;
}

void CloseListener(Listener &l) {
    if (l.Fd >= 0)
        ::close(l.Fd);
    if (l.Ctx)
        SSL_CTX_free(l.Ctx);
    // Back to -1 and null, so closing again does nothing: the Server destructor calls Stop also
    // after an explicit Stop. The port reads 0 from here on.
    l = {};
}

DroppingPort::DroppingPort(std::uint16_t port) : m_Port(port) {
    m_Listen = Listen("127.0.0.1", m_Port, "DroppingPort", 0, 0);
    // A blocking socket, so connect returns once the connection is made and the queue is already
    // full when the constructor ends.
    m_Filler = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_port = htons(m_Port);
    inet_pton(AF_INET, "127.0.0.1", &addr.sin_addr);
    // With a backlog of 0 the queue holds this one connection and is full from then on.
    if (m_Filler < 0 || connect(m_Filler, reinterpret_cast<sockaddr *>(&addr), sizeof addr) != 0) {
        // The destructor does not run for a constructor that throws, so both sockets are closed
        // here.
        const std::string error = std::strerror(errno);
        if (m_Filler >= 0)
            ::close(m_Filler);
        ::close(m_Listen);
        throw std::runtime_error("DroppingPort: cannot fill the queue: " + error);
    }
}

DroppingPort::~DroppingPort() {
    ::close(m_Filler);
    ::close(m_Listen);
}

int Accept(int listenFd) {
    pollfd p{listenFd, POLLIN, 0};
    if (poll(&p, 1, kStepMs) <= 0 || !(p.revents & POLLIN))
        return -1;
    // The flags are given here because on Linux an accepted socket does not inherit O_NONBLOCK
    // from the listener.
    const int fd = accept4(listenFd, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
    if (fd < 0)
        return -1;
    const int one = 1;
    // Small writes go out at once instead of waiting for the peer to acknowledge earlier ones.
    setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    return fd;
}

// The descriptor stays the caller's, also on failure: SSL_free does not close one set with
// SSL_set_fd, so Serve does.
ssl_st *Handshake(ssl_ctx_st *ctx, int fd, const std::atomic<bool> &stop, PeerInfo &peer) {
    SSL *ssl = SSL_new(ctx);
    SSL_set_fd(ssl, fd);
    const auto deadline = Clock::now() + std::chrono::seconds(10);
    for (;;) {
        int rc, error;
        {
            // OpenSSL writes to the socket without MSG_NOSIGNAL, so a peer that has gone could
            // raise SIGPIPE. SSL_get_error follows directly, since it depends on the error queue
            // and errno the call left.
            TSigPipeGuard block;
            rc = SSL_accept(ssl);
            error = SSL_get_error(ssl, rc);
        }
        if (rc == 1)
            break;
        if ((error != SSL_ERROR_WANT_READ && error != SSL_ERROR_WANT_WRITE) || stop.load() ||
            Clock::now() > deadline) {
            // An entry left in the queue could make SSL_get_error misjudge a later call in this
            // thread.
            ERR_clear_error();
            SSL_free(ssl);
            return nullptr;
        }
        pollfd p{fd, static_cast<short>(error == SSL_ERROR_WANT_READ ? POLLIN : POLLOUT), 0};
        poll(&p, 1, kStepMs);
    }
    peer = {};
    if (X509 *cert = SSL_get1_peer_certificate(ssl)) {
        char buf[512];
        X509_NAME_oneline(X509_get_subject_name(cert), buf, sizeof buf);
        peer.ClientSubject = buf;
        X509_free(cert);
    }
    const char *sni = SSL_get_servername(ssl, TLSEXT_NAMETYPE_host_name);
    peer.ServerNameIndication = sni ? sni : "";
    return ssl;
}

bool ReadSome(int fd, ssl_st *ssl, std::vector<std::uint8_t> &in, std::mutex *tlsLock) {
    if (!ssl) {
        // Into memory that is never cleared first, then only the bytes that came are appended: a
        // receive costs what the engine's does. Plain reads share nothing with senders.
        constexpr std::size_t kChunk = 65536;
        thread_local const std::unique_ptr<std::uint8_t[]> chunk(new std::uint8_t[kChunk]);
        const ssize_t n = ::recv(fd, chunk.get(), kChunk, 0);
        if (n > 0)
            in.insert(in.end(), chunk.get(), chunk.get() + n);
        // A receive of 0 bytes is the peer's end and gives false; a time-out or an interruption is
        // a step without input and gives true.
        return n > 0 || (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR));
    }
    std::unique_lock<std::mutex> lock;
    if (tlsLock)
        lock = std::unique_lock<std::mutex>(*tlsLock);
    // The peer's close notification came behind the bytes handed on last time.
    if ((SSL_get_shutdown(ssl) & SSL_RECEIVED_SHUTDOWN) != 0)
        return false;
    // Bytes OpenSSL has already taken from the socket do not show in poll, so waiting for them
    // there could stall. Otherwise the lock is let go during the wait, so that senders get their
    // turn.
    if (SSL_has_pending(ssl) != 1) {
        if (lock)
            lock.unlock();
        pollfd p{fd, POLLIN, 0};
        const int n = poll(&p, 1, kStepMs);
        if (n <= 0)
            return n == 0 || errno == EINTR;
    }
    if (tlsLock && !lock)
        lock.lock();
    std::uint8_t chunk[16384];
    bool got = false;
    // SSL_read hands out at most one record's data, so it is repeated until nothing is left: 40000
    // bytes sent in full records come as 16384, 16384 and 7232.
    for (;;) {
        int rc, error;
        {
            TSigPipeGuard block;
            rc = SSL_read(ssl, chunk, sizeof chunk);
            error = SSL_get_error(ssl, rc);
        }
        if (rc > 0) {
            in.insert(in.end(), chunk, chunk + rc);
            got = true;
            continue;
        }
        if (error == SSL_ERROR_WANT_READ || error == SSL_ERROR_WANT_WRITE)
            return true;
        ERR_clear_error();
        // The bytes read before the end are looked at first; the next read finds the end again.
        return got;
    }
}

bool WriteAll(int fd, ssl_st *ssl, const std::uint8_t *data, std::size_t length) {
    // Long enough for a large reply on a loaded machine; a peer that stopped reading ends it.
    const auto deadline = Clock::now() + std::chrono::seconds(20);
    std::size_t done = 0;
    while (done < length) {
        if (Clock::now() > deadline)
            return false;
        if (ssl) {
            int rc, error;
            {
                TSigPipeGuard block;
                // After a WANT result OpenSSL expects the same buffer and length again; that holds
                // because done moves only when bytes were taken.
                rc = SSL_write(ssl, data + done, static_cast<int>(length - done));
                error = SSL_get_error(ssl, rc);
            }
            if (rc > 0) {
                done += static_cast<std::size_t>(rc);
                continue;
            }
            if (error != SSL_ERROR_WANT_WRITE && error != SSL_ERROR_WANT_READ) {
                ERR_clear_error();
                return false;
            }
        } else {
            // MSG_DONTWAIT is needed because MakeBlockingReads has made the plain socket blocking;
            // without it a full send buffer could hold the call past the deadline.
            const ssize_t n = ::send(fd, data + done, length - done, MSG_NOSIGNAL | MSG_DONTWAIT);
            if (n > 0) {
                done += static_cast<std::size_t>(n);
                continue;
            }
            if (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR)
                return false;
        }
        pollfd p{fd, POLLOUT, 0};
        poll(&p, 1, kStepMs);
    }
    return true;
}

void Close(int fd, ssl_st *ssl, bool abrupt) {
    if (abrupt) {
        // Lingering for zero seconds makes close drop unsent data and send a reset. The TLS close
        // notification is left out then, as it would announce an orderly end.
        const linger reset{1, 0};
        setsockopt(fd, SOL_SOCKET, SO_LINGER, &reset, sizeof reset);
    } else if (ssl) {
        TSigPipeGuard block;
        // Called once: it sends our notification and does not wait for the peer's.
        SSL_shutdown(ssl);
    }
    if (ssl)
        SSL_free(ssl);
    ERR_clear_error();
    ::close(fd);
}

void MakeBlockingReads(int fd) {
    fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    // 10 ms become 10000 microseconds. This field must stay below one second, so kStepMs has to be
    // under 1000.
    const timeval step{0, kStepMs * 1000};
    setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &step, sizeof step);
}

Server::Server(const ServerTls *tls, const std::string &address, std::uint16_t port, const std::string &who,
               int receiveBufferBytes, int backlog)
    : m_Listener(OpenListener(tls, address, port, who, receiveBufferBytes, backlog)) {}

Server::~Server() {
    Stop();
}

void Server::Start(ConnectionHooks hooks) {
    // Stored before the thread starts, which then reads the hooks without a lock.
    m_Hooks = std::move(hooks);
    m_Thread = std::thread([this] { Run(); });
}

// The order matters: the flag lets the thread leave its loops, and the listener is closed after
// the join because Run may still be polling it. Not to be called from a hook, as a thread cannot
// join itself.
void Server::Stop() {
    m_Stop.store(true);
    if (m_Thread.joinable())
        m_Thread.join();
    CloseListener(m_Listener);
}

bool Server::HasConnection() const {
    std::lock_guard<std::mutex> lock(m_ConnLock);
    return m_ConnFd >= 0;
}

// The lock is held for the whole message, so writes of two threads do not mix. Hooks may call
// this, since Serve holds no lock around them; a function running inside WithConnection may not,
// as the mutex is not recursive.
bool Server::Write(const std::uint8_t *data, std::size_t length) {
    return WithConnection([&](int fd, ssl_st *ssl) { return WriteAll(fd, ssl, data, length); });
}

// Serve returns when its connection is over, so further clients wait in the listen queue. Turning
// accepting off leaves the current connection alone.
void Server::Run() {
    while (!m_Stop.load()) {
        if (!m_Accepting.load()) {
            std::this_thread::sleep_for(std::chrono::milliseconds(kStepMs));
            continue;
        }
        const int fd = Accept(m_Listener.Fd);
        if (fd >= 0)
            Serve(fd);
    }
}

void Server::Serve(int fd) {
    ssl_st *ssl = nullptr;
    PeerInfo peer;
    if (m_Listener.Ctx) {
        ssl = Handshake(m_Listener.Ctx, fd, m_Stop, peer);
        if (!ssl) {
            ::close(fd);
            if (m_Hooks.HandshakeFailed)
                m_Hooks.HandshakeFailed();
            return;
        }
    } else {
        // Plain connections only: a TLS socket stays non-blocking, so that SSL_read does not sleep
        // while holding m_ConnLock.
        MakeBlockingReads(fd);
    }
    // Drops a request meant for an earlier connection. Done before the new one is published, so
    // that a request made once HasConnection is true is kept.
    m_End.store(0);
    {
        // Published before Opened runs, so that this hook can already use Write.
        std::lock_guard<std::mutex> lock(m_ConnLock);
        m_ConnFd = fd;
        m_ConnSsl = ssl;
    }
    if (m_Hooks.Opened)
        m_Hooks.Opened(peer);
    std::vector<std::uint8_t> in;
    bool abrupt = false;
    while (!m_Stop.load()) {
        // The exchange takes the request and clears it in one step. It stands before the reading
        // check, so a connection can be ended while reading is paused.
        if (const int end = m_End.exchange(0)) {
            abrupt = end == 1;
            break;
        }
        // While paused, the peer's closing goes unnoticed too.
        if (!m_Reading.load()) {
            std::this_thread::sleep_for(std::chrono::milliseconds(kStepMs));
            continue;
        }
        if (!ReadSome(fd, ssl, in, &m_ConnLock))
            break;
        // Also reached when a step brought nothing, so the hook may get an empty buffer or the
        // same unused bytes again.
        const Next next = m_Hooks.Received ? m_Hooks.Received(in) : Next::Read;
        if (next != Next::Read) {
            abrupt = next == Next::EndAbruptly;
            break;
        }
    }
    {
        // Closing and clearing belong under one lock: in between, WithConnection could hand out a
        // freed TLS object or a descriptor number already in use elsewhere.
        std::lock_guard<std::mutex> lock(m_ConnLock);
        Close(fd, ssl, abrupt);
        m_ConnFd = -1;
        m_ConnSsl = nullptr;
    }
    if (m_Hooks.Closed)
        m_Hooks.Closed();
}

} // namespace FakeTlsSocket
