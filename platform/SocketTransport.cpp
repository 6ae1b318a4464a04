/*
 * Carries a byte stream over one TCP connection, plain or under TLS, with time-outs, cancelling
 * and a buffer for input. Connect resolves the host, tries its addresses and, when asked, runs the
 * TLS handshake; after that Write sends, while ReadInput and ReadInto receive and Take consumes
 * what is buffered. Plain sockets are switched back to blocking mode, while TLS sockets stay
 * non-blocking and wait in poll. m_TlsLock guards calls on the TLS connection between reader and
 * writer, and m_FdLock keeps the descriptor from being closed while Shutdown uses it. Shutdown
 * wakes waiting threads but frees nothing; Close calls it first and then releases everything.
 */
#include "platform/SocketTransport.h"
#include "platform/SigPipeGuard.h"

#include <openssl/bn.h>
#include <openssl/err.h>
#include <openssl/ssl.h>
#include <openssl/x509v3.h>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <pthread.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>

namespace {

// Both settings are shared by all transports in the process, and atomic because they may be
// changed while another thread connects.
std::atomic<int> g_ConnectTimeoutMs{10000};
std::atomic<bool> g_AllowOldTls{false};

// The longest single wait where a cancel callback is polled, so a cancel is noticed after about
// 100 ms at most during such a wait. Shutdown does not depend on it, since it wakes the socket
// itself.
constexpr int kWaitStepMs = 100;
// The least room a read into the input buffer has, and the buffer's first size.
constexpr std::size_t kReadChunk = 16384;
constexpr std::size_t kInitialInput = 65536;
// One TLS ReadInput call takes at most this much, so that a fast sender cannot keep the reader in it.
constexpr std::size_t kMaxReadPerCall = 1 << 20;

using Clock = std::chrono::steady_clock;

// Rounds down to whole milliseconds: with 0.6 ms left the result is 0, which the callers take as
// out of time. Never negative, because poll would read a negative time-out as no limit.
int RemainingMs(Clock::time_point deadline) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    return left < 0 ? 0 : static_cast<int>(left);
}

// Nothing failed: the socket was not ready yet, or a signal came; the call is made again.
bool IsTransient(int err) {
    return err == EAGAIN || err == EWOULDBLOCK || err == EINTR;
}

// One poll of fd; an interrupted wait counts as nothing ready. Below 0 on failure, with errno set.
int PollOnce(int fd, short events, int timeoutMs) {
    pollfd p{fd, events, 0};
    const int n = poll(&p, 1, timeoutMs);
    return n < 0 && errno == EINTR ? 0 : n;
}

std::string ErrnoText(int err) {
    return std::strerror(err);
}

bool IsUnreachable(int err) {
    return err == ETIMEDOUT || err == EHOSTUNREACH || err == ENETUNREACH || err == EHOSTDOWN ||
           err == ENETDOWN;
}

// Picks the exception type by errno, so that callers can tell an unreachable host and a lost
// connection from other failures. ETIMEDOUT counts as unreachable, ECONNRESET and EPIPE as closed.
[[noreturn]] void ThrowSocketError(const std::string &what, int err) {
    const std::string text = what + ": " + ErrnoText(err);
    if (IsUnreachable(err))
        throw EHostUnreachableError(text, err);
    if (err == ECONNRESET || err == EPIPE)
        throw EConnectionClosedError(text, err);
    throw ESocketError(text, err);
}

// Empties the thread's OpenSSL error queue while joining its entries with "; ". A second call
// straight after gives an empty string, so keep the result if it is needed twice.
std::string OpenSslErrors() {
    std::string text;
    unsigned long e;
    while ((e = ERR_get_error()) != 0) {
        char buf[256];
        ERR_error_string_n(e, buf, sizeof buf);
        if (!text.empty())
            text += "; ";
        text += buf;
    }
    return text;
}

// Two digits per byte, high half first: the byte 0x3F becomes "3F" and 0x05 becomes "05".
std::string HexOf(const unsigned char *data, int length) {
    static const char digits[] = "0123456789ABCDEF";
    std::string text;
    for (int i = 0; i < length; ++i) {
        text += digits[data[i] >> 4];
        text += digits[data[i] & 0x0F];
    }
    return text;
}

// Fields that cannot be read keep their defaults, and a null certificate gives an untouched
// record. Pointers from the get0 calls belong to the certificate and are not freed here; the big
// number, its hex text and the BIO are.
TPeerCertificateInfo DescribeCertificate(X509 *cert) {
    TPeerCertificateInfo info;
    if (!cert)
        return info;
    if (BIGNUM *bn = ASN1_INTEGER_to_BN(X509_get0_serialNumber(cert), nullptr)) {
        if (char *hex = BN_bn2hex(bn)) {
            info.SerialNumber = hex;
            OPENSSL_free(hex);
        }
        BN_free(bn);
    }
    const ASN1_BIT_STRING *signature = nullptr;
    const X509_ALGOR *algorithm = nullptr;
    X509_get0_signature(&signature, &algorithm, cert);
    if (signature)
        info.Signature = HexOf(ASN1_STRING_get0_data(signature), ASN1_STRING_length(signature));
    if (const char *name = OBJ_nid2ln(X509_get_signature_nid(cert)))
        info.SignatureType = name;
    if (BIO *bio = BIO_new(BIO_s_mem())) {
        if (ASN1_TIME_print(bio, X509_get0_notBefore(cert)) == 1) {
            char *data = nullptr;
            const long n = BIO_get_mem_data(bio, &data);
            info.NotBefore.assign(data, static_cast<std::size_t>(n));
        }
        BIO_free(bio);
    }
    return info;
}

// StartTls uses this to choose between matching the certificate's IP entries and matching its host
// names.
bool IsIpAddress(const std::string &host) {
    in_addr v4;
    in6_addr v6;
    return inet_pton(AF_INET, host.c_str(), &v4) == 1 || inet_pton(AF_INET6, host.c_str(), &v6) == 1;
}

} // namespace

int TSocketTransport::ConnectTimeoutMs() {
    return g_ConnectTimeoutMs.load();
}
void TSocketTransport::SetConnectTimeoutMs(int ms) {
    // Zero and negative values become 1 ms, so a connect always has a limit. Each connect phase
    // reads the value when it starts, so a change does not affect a phase that is already running.
    g_ConnectTimeoutMs.store(ms > 0 ? ms : 1);
}
bool TSocketTransport::AllowOldTls() {
    return g_AllowOldTls.load();
}
void TSocketTransport::SetAllowOldTls(bool allow) {
    g_AllowOldTls.store(allow);
}

TSocketTransport::TSocketTransport() = default;

TSocketTransport::~TSocketTransport() {
    Close();
}

// Drops any earlier connection first. On failure everything is released again before the exception
// goes on, so the object can be used for another Connect. With TLS the handshake gets a fresh
// time-out of its own: with 10000 ms set, connecting and handshake may take about 20 s together,
// besides the name lookup.
void TSocketTransport::Connect(const std::string &host, std::uint16_t port, const TTlsSettings *tls,
                               const std::function<bool()> &cancelled) {
    Close();
    {
        // The flags change together under the lock, so a Shutdown from another thread sees either
        // the closed transport or a connect in progress. Clearing m_ShutDown must come after
        // Close, which sets it when a connection was open.
        std::lock_guard<std::mutex> lock(m_FdLock);
        m_ShutDown.store(false);
        m_Connecting = true;
        m_ConnectingFd = -1;
    }
    // Close leaves unread bytes in place; without this reset they would be taken for input from
    // the new peer.
    m_InputStart = 0;
    m_InputEnd = 0;
    try {
        ThrowIfCancelled(cancelled);
        ConnectSocket(host, port, cancelled);
        if (tls) {
            StartTls(*tls, cancelled);
        } else {
            // Plain reads block in recv, bounded by the receive time-out; writes say MSG_DONTWAIT.
            const int flags = fcntl(m_Fd, F_GETFL);
            if (flags < 0 || fcntl(m_Fd, F_SETFL, flags & ~O_NONBLOCK) != 0)
                ThrowSocketError("Could not set up the socket", errno);
            // A new socket has no receive time-out, so the remembered value must say 0. A value
            // left from the previous socket could make ReceivePlain skip setsockopt and block
            // without limit.
            m_ReceiveTimeoutMs = 0;
        }
    } catch (...) {
        {
            // Cleared before Close, so that its Shutdown treats the descriptor as an established
            // connection, and no stale number stays behind for a later Shutdown to hit.
            std::lock_guard<std::mutex> lock(m_FdLock);
            m_Connecting = false;
            m_ConnectingFd = -1;
        }
        Close();
        throw;
    }
    // A Shutdown from here on finds the connection; one that came during the connect has ended it.
    std::lock_guard<std::mutex> lock(m_FdLock);
    m_Connecting = false;
    m_ConnectingFd = -1;
}

void TSocketTransport::ThrowIfCancelled(const std::function<bool()> &cancelled) const {
    if (m_ShutDown.load() || (cancelled && cancelled()))
        throw ESocketError("Connect cancelled", ECANCELED);
}

// Publishes the descriptor under the lock, so that Shutdown can wake a connect that is still
// waiting; -1 withdraws it.
void TSocketTransport::SetConnecting(int fd) {
    std::lock_guard<std::mutex> lock(m_FdLock);
    m_ConnectingFd = fd;
}

// Tries the resolved addresses in order until one connects. They share one deadline, which starts
// after the name lookup, so a slow first address leaves less time for the rest. On success m_Fd is
// set and the socket is still non-blocking.
void TSocketTransport::ConnectSocket(const std::string &host, std::uint16_t port,
                                     const std::function<bool()> &cancelled) {
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    hints.ai_protocol = IPPROTO_TCP;
    addrinfo *found = nullptr;
    const std::string service = std::to_string(port);
    const int rc = getaddrinfo(host.c_str(), service.c_str(), &hints, &found);
    if (rc != 0 || !found) {
        // errno means something only for EAI_SYSTEM. Other lookup failures carry the code 0 and
        // are described by gai_strerror alone.
        const int err = rc == EAI_SYSTEM ? errno : 0;
        throw ESocketError("Host not found: " + host + ": " + gai_strerror(rc), err);
    }
    const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(ConnectTimeoutMs());
    int lastError = ETIMEDOUT;
    for (addrinfo *a = found; a; a = a->ai_next) {
        const int fd = socket(a->ai_family, a->ai_socktype | SOCK_NONBLOCK | SOCK_CLOEXEC, a->ai_protocol);
        if (fd < 0) {
            lastError = errno;
            continue;
        }
        SetConnecting(fd);
        // Asked once the socket is known: a Shutdown before found no socket to wake.
        int err = 0;
        if (m_ShutDown.load() || (cancelled && cancelled())) {
            err = ECANCELED;
        } else if (connect(fd, a->ai_addr, a->ai_addrlen) != 0) {
            err = errno;
            if (err == EINPROGRESS) {
                // A Shutdown meanwhile wakes the wait (the connect is abandoned): asked after it.
                int n;
                do {
                    // Waits in slices of at most 100 ms: with 250 ms left these are about 100, 100
                    // and 50 ms. An interrupted poll also gives 0 and simply leads to the next
                    // slice.
                    n = PollOnce(fd, POLLOUT, std::min(RemainingMs(deadline), kWaitStepMs));
                } while (n == 0 && RemainingMs(deadline) > 0 && !m_ShutDown.load() &&
                         !(cancelled && cancelled()));
                // Also reached after a cancel or a Shutdown; the stopped test below then takes
                // precedence over the time-out.
                if (n == 0) {
                    err = ETIMEDOUT;
                } else if (n < 0) {
                    err = errno;
                } else {
                    // Writable only means that the connect has finished, not that it worked.
                    // SO_ERROR holds the outcome, 0 for success.
                    socklen_t len = sizeof err;
                    if (getsockopt(fd, SOL_SOCKET, SO_ERROR, &err, &len) != 0)
                        err = errno;
                }
            }
        }
        // Asked again even after a successful connect, because a stop may have come between the
        // last wait and here; the new socket is then closed instead of being kept.
        const bool stopped = m_ShutDown.load() || (cancelled && cancelled());
        if (err == 0 && !stopped) {
            // m_ConnectingFd keeps the same number until Connect is done, so a Shutdown during the
            // TLS handshake still finds a socket to wake.
            std::lock_guard<std::mutex> lock(m_FdLock);
            m_Fd = fd;
            break;
        }
        // Withdrawn before the close: the system may hand the same number to another file at once,
        // and a Shutdown must not hit that one.
        SetConnecting(-1);
        ::close(fd);
        if (stopped) {
            freeaddrinfo(found);
            throw ESocketError("Connect cancelled", ECANCELED);
        }
        // If all addresses fail, only the last error is reported. A refused address does not stop
        // the loop; an expired deadline does.
        lastError = err;
        if (RemainingMs(deadline) == 0)
            break;
    }
    freeaddrinfo(found);
    if (m_Fd < 0)
        ThrowSocketError("Could not connect to " + host + ":" + service, lastError);
    // Call-control packets are small and wait for an answer; they must not sit in Nagle's buffer.
    const int one = 1;
    setsockopt(m_Fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    // Nothing waits for an answer to the idle ping: the system notices a peer that lost power.
    setsockopt(m_Fd, SOL_SOCKET, SO_KEEPALIVE, &one, sizeof one);
    setsockopt(m_Fd, IPPROTO_TCP, TCP_KEEPIDLE, &kKeepAlive.Idle, sizeof kKeepAlive.Idle);
    setsockopt(m_Fd, IPPROTO_TCP, TCP_KEEPINTVL, &kKeepAlive.Interval, sizeof kKeepAlive.Interval);
    setsockopt(m_Fd, IPPROTO_TCP, TCP_KEEPCNT, &kKeepAlive.Probes, sizeof kKeepAlive.Probes);
}

// Reads the values back from the socket rather than from the constants. Without a connection, or
// with keep-alive off, a default-constructed record is returned.
TSocketTransport::TKeepAlive TSocketTransport::KeepAlive() const {
    TKeepAlive k;
    int on = 0;
    socklen_t len = sizeof on;
    if (m_Fd < 0 || getsockopt(m_Fd, SOL_SOCKET, SO_KEEPALIVE, &on, &len) != 0 || !on)
        return k;
    len = sizeof k.Idle;
    getsockopt(m_Fd, IPPROTO_TCP, TCP_KEEPIDLE, &k.Idle, &len);
    len = sizeof k.Interval;
    getsockopt(m_Fd, IPPROTO_TCP, TCP_KEEPINTVL, &k.Interval, &len);
    len = sizeof k.Probes;
    getsockopt(m_Fd, IPPROTO_TCP, TCP_KEEPCNT, &k.Probes, &len);
    return k;
}

// Gives OpenSSL's protocol number, such as 0x0303 for TLS 1.2, and 0 for a plain or closed
// connection. The lock keeps Close from freeing the object during the call.
int TSocketTransport::TlsVersion() {
    std::lock_guard<std::mutex> lock(m_TlsLock);
    return m_Ssl ? SSL_version(m_Ssl) : 0;
}

// Runs the handshake on the connected, still non-blocking socket. When it throws, m_Ctx and m_Ssl
// may be left set; Connect's handler frees them through Close.
void TSocketTransport::StartTls(const TTlsSettings &tls, const std::function<bool()> &cancelled) {
    const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(ConnectTimeoutMs());
    ERR_clear_error();
    m_Ctx = SSL_CTX_new(TLS_client_method());
    if (!m_Ctx)
        throw ETlsError("Could not create the TLS context: " + OpenSslErrors());
    if (AllowOldTls() && !tls.RequireTls12) {
        SSL_CTX_set_min_proto_version(m_Ctx, TLS1_VERSION);
        // OpenSSL refuses TLS 1.0 and 1.1 above security level 0.
        SSL_CTX_set_security_level(m_Ctx, 0);
    } else {
        SSL_CTX_set_min_proto_version(m_Ctx, TLS1_2_VERSION);
    }
    // The highest version both sides have (0: the library's highest).
    SSL_CTX_set_max_proto_version(m_Ctx, 0);
    SSL_CTX_set_verify(m_Ctx, SSL_VERIFY_PEER, &TSocketTransport::VerifyCallback);
    if (SSL_CTX_set_default_verify_paths(m_Ctx) != 1)
        ERR_clear_error(); // no system store: only the CA file can vouch for the peer
    // These certificates add to the system store and do not replace it. A named file that cannot
    // be loaded ends the connect, unlike an absent system store.
    if (!tls.CaFile.empty() && SSL_CTX_load_verify_locations(m_Ctx, tls.CaFile.c_str(), nullptr) != 1)
        throw ETlsError("Could not load the CA file " + tls.CaFile + ": " + OpenSslErrors());
    if (!tls.CertificateFile.empty()) {
        // The key is checked against the certificate here, so a mismatched pair fails with a clear
        // message instead of in the handshake.
        if (SSL_CTX_use_certificate_chain_file(m_Ctx, tls.CertificateFile.c_str()) != 1 ||
            SSL_CTX_use_PrivateKey_file(m_Ctx, tls.PrivateKeyFile.c_str(), SSL_FILETYPE_PEM) != 1 ||
            SSL_CTX_check_private_key(m_Ctx) != 1)
            throw ETlsError("Could not load the client certificate " + tls.CertificateFile + ": " +
                            OpenSslErrors());
    }
    m_Ssl = SSL_new(m_Ctx);
    if (!m_Ssl)
        throw ETlsError("Could not create the TLS connection: " + OpenSslErrors());
    // VerifyCallback is a static function and finds its transport through this pointer, so it must
    // be set before SSL_connect.
    SSL_set_app_data(m_Ssl, this);
    m_OnVerify = tls.OnVerify;
    X509_VERIFY_PARAM *param = SSL_get0_param(m_Ssl);
    // An address is matched against the certificate's IP entries and no server name is sent, since
    // SNI carries host names only. For a name, both the check and the SNI entry are set.
    if (IsIpAddress(tls.ServerName)) {
        if (X509_VERIFY_PARAM_set1_ip_asc(param, tls.ServerName.c_str()) != 1)
            throw ETlsError("Bad server address " + tls.ServerName);
    } else {
        X509_VERIFY_PARAM_set_hostflags(param, X509_CHECK_FLAG_NO_PARTIAL_WILDCARDS);
        if (SSL_set1_host(m_Ssl, tls.ServerName.c_str()) != 1 ||
            SSL_set_tlsext_host_name(m_Ssl, tls.ServerName.c_str()) != 1)
            throw ETlsError("Bad server name " + tls.ServerName);
    }
    SSL_set_fd(m_Ssl, m_Fd);
    for (;;) {
        int rc, error;
        {
            TSigPipeGuard guard;
            rc = SSL_connect(m_Ssl);
            error = SSL_get_error(m_Ssl, rc);
        }
        if (rc == 1)
            break;
        short events;
        if (error == SSL_ERROR_WANT_READ)
            events = POLLIN;
        else if (error == SSL_ERROR_WANT_WRITE)
            events = POLLOUT;
        else {
            // Asked before the failure is described: a Shutdown cuts the socket and makes the
            // handshake fail, and that should be reported as a cancel and not as a TLS error.
            ThrowIfCancelled(cancelled);
            std::string text = "TLS handshake failed";
            // A refused certificate leaves its reason here, which is more telling than the general
            // entries in the error queue.
            const long verify = SSL_get_verify_result(m_Ssl);
            if (verify != X509_V_OK)
                text += std::string(": ") + X509_verify_cert_error_string(verify);
            const std::string errors = OpenSslErrors();
            if (!errors.empty())
                text += ": " + errors;
            else if (error == SSL_ERROR_SYSCALL && errno != 0)
                text += ": " + ErrnoText(errno);
            throw ETlsError(text);
        }
        ThrowIfCancelled(cancelled);
        // One empty slice is no time-out; the handshake gives up only when nothing came and the
        // deadline has passed too.
        if (!WaitFor(events, std::min(RemainingMs(deadline), kWaitStepMs)) && RemainingMs(deadline) == 0)
            throw ETlsError("TLS handshake timed out");
        ThrowIfCancelled(cancelled);
    }
    // The observer is needed for the handshake only. Dropping it releases whatever it captured.
    m_OnVerify = nullptr;
}

// Called by OpenSSL during SSL_connect while it checks the chain; depth 0 is the peer's own
// certificate. It only reports: the verdict is returned as it came in. Exceptions are caught here
// because they must not pass through OpenSSL's C code.
int TSocketTransport::VerifyCallback(int ok, x509_store_ctx_st *store) {
    try {
        SSL *ssl =
            static_cast<SSL *>(X509_STORE_CTX_get_ex_data(store, SSL_get_ex_data_X509_STORE_CTX_idx()));
        auto *self = ssl ? static_cast<TSocketTransport *>(SSL_get_app_data(ssl)) : nullptr;
        if (self && self->m_OnVerify) {
            TPeerCertificateInfo info = DescribeCertificate(X509_STORE_CTX_get_current_cert(store));
            info.Depth = X509_STORE_CTX_get_error_depth(store);
            info.Ok = ok == 1;
            self->m_OnVerify(info);
        }
    } catch (...) {
        // A failing observer must not change the verdict.
    }
    return ok;
}

// Empty without a connection, on failure and for address families other than IPv4 and IPv6.
std::string TSocketTransport::LocalAddress() const {
    if (m_Fd < 0)
        return {};
    sockaddr_storage addr{};
    socklen_t len = sizeof addr;
    if (getsockname(m_Fd, reinterpret_cast<sockaddr *>(&addr), &len) != 0)
        return {};
    char text[INET6_ADDRSTRLEN] = {};
    if (addr.ss_family == AF_INET)
        inet_ntop(AF_INET, &reinterpret_cast<sockaddr_in *>(&addr)->sin_addr, text, sizeof text);
    else if (addr.ss_family == AF_INET6)
        inet_ntop(AF_INET6, &reinterpret_cast<sockaddr_in6 *>(&addr)->sin6_addr, text, sizeof text);
    return text;
}

// An error or hang-up on the socket also counts as ready; the read or write that follows then
// reports what happened.
bool TSocketTransport::WaitFor(short events, int timeoutMs) {
    const int n = PollOnce(m_Fd, events, timeoutMs);
    if (n < 0)
        ThrowSocketError("Socket wait failed", errno);
    // An interrupted wait reports nothing ready; the callers wait again.
    return n > 0;
}

// Returns when all bytes have been handed to the socket. A negative time-out means no limit. Time
// and cancel are looked at only when the socket is not ready, so with 0 a write that never has to
// wait still succeeds. After an exception part of the data may already be sent, so the same data
// cannot simply be written again on this connection.
void TSocketTransport::Write(const std::uint8_t *data, std::size_t length, int timeoutMs,
                             const std::function<bool()> &cancelled) {
    if (m_Fd < 0 || m_ShutDown.load())
        throw ESocketError("Not connected", ENOTCONN);
    const bool limited = timeoutMs >= 0;
    const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(limited ? timeoutMs : 0);
    // Before each wait: the write ends when it is out of time or its caller gives up.
    const auto nextWait = [&]() -> int {
        if (m_ShutDown.load())
            throw ESocketError("Not connected", ENOTCONN);
        if (cancelled && cancelled())
            throw ESocketError("Socket write cancelled", ECANCELED);
        if (!limited)
            return kWaitStepMs;
        const int left = RemainingMs(deadline);
        if (left == 0)
            throw ESocketError("Socket write timed out", ETIMEDOUT);
        return std::min(left, kWaitStepMs);
    };
    std::size_t done = 0;
    if (m_Ssl) {
        while (done < length) {
            int rc, error;
            {
                // Not held while waiting, so that the reader goes on reading meanwhile.
                std::lock_guard<std::mutex> lock(m_TlsLock);
                // Asked again under the lock, since a Shutdown may have come while this thread was
                // waiting.
                if (m_ShutDown.load())
                    throw ESocketError("Not connected", ENOTCONN);
                TSigPipeGuard guard;
                ERR_clear_error();
                // After a WANT result OpenSSL expects the same data again. As done has not moved,
                // the next round passes the same pointer and length.
                rc = SSL_write(m_Ssl, data + done, static_cast<int>(length - done));
                error = SSL_get_error(m_Ssl, rc);
            }
            if (rc > 0) {
                done += static_cast<std::size_t>(rc);
                continue;
            }
            if (error == SSL_ERROR_WANT_WRITE) {
                WaitFor(POLLOUT, nextWait());
            } else if (error == SSL_ERROR_WANT_READ) {
                // TLS may have to read before it can go on writing, for instance during a key
                // change, so the wait follows the direction OpenSSL asks for.
                WaitFor(POLLIN, nextWait());
            } else if (error == SSL_ERROR_SYSCALL) {
                // An errno of 0 means the stream ended without a system error; EPIPE turns it into
                // EConnectionClosedError.
                ThrowSocketError("Socket write failed", errno != 0 ? errno : EPIPE);
            } else {
                throw ETlsError("TLS write failed: " + OpenSslErrors());
            }
        }
        return;
    }
    while (done < length) {
        if (m_ShutDown.load())
            throw ESocketError("Not connected", ENOTCONN);
        const ssize_t n = ::send(m_Fd, data + done, length - done, MSG_NOSIGNAL | MSG_DONTWAIT);
        if (n > 0) {
            done += static_cast<std::size_t>(n);
        } else if (n < 0 && IsTransient(errno)) {
            WaitFor(POLLOUT, nextWait());
        } else {
            ThrowSocketError("Socket write failed", n < 0 ? errno : EPIPE);
        }
    }
}

// Ensures at least kReadChunk free bytes behind the unread input. With 65536 bytes filled to the
// end, 10000 unread ones are moved to the front, while 40000 are more than half and go to a new
// buffer of 131072. Unread bytes keep their order, but pointers into the buffer taken before the
// call are no longer valid.
void TSocketTransport::MakeRoom() {
    const std::size_t have = Available();
    if (have == 0) {
        m_InputStart = 0;
        m_InputEnd = 0;
    }
    if (m_InputCapacity - m_InputEnd >= kReadChunk)
        return;
    // Moving at most half the buffer frees at least as much, so that each byte moves about once.
    if (have <= m_InputCapacity / 2 && m_InputCapacity - have >= kReadChunk) {
        std::memmove(m_Input.get(), Data(), have);
    } else {
        std::size_t capacity = std::max(kInitialInput, m_InputCapacity * 2);
        while (capacity - have < kReadChunk)
            capacity *= 2;
        // Not zero-filled: every byte is written by a read before it is used.
        std::unique_ptr<std::uint8_t[]> bigger(new std::uint8_t[capacity]);
        if (have > 0)
            std::memcpy(bigger.get(), Data(), have);
        m_Input = std::move(bigger);
        m_InputCapacity = capacity;
    }
    m_InputStart = 0;
    m_InputEnd = have;
}

bool TSocketTransport::ReadInput(int timeoutMs) {
    if (m_Fd < 0)
        throw ESocketError("Not connected", ENOTCONN);
    return m_Ssl ? ReadTls(timeoutMs) : ReadPlain(timeoutMs);
}

// Returns 0 when nothing came in time; the end of the stream is an exception, so the two cannot be
// confused. A time-out of 0 does not wait at all.
std::size_t TSocketTransport::ReceivePlain(std::uint8_t *dest, std::size_t length, int timeoutMs) {
    int flags = 0;
    if (timeoutMs == 0) {
        flags = MSG_DONTWAIT;
    } else {
        // 0 is no limit for SO_RCVTIMEO as for us -1; set only when it changes.
        const int wanted = timeoutMs < 0 ? 0 : timeoutMs;
        if (wanted != m_ReceiveTimeoutMs) {
            timeval tv{};
            // 1500 ms becomes 1 s and 500000 µs.
            tv.tv_sec = wanted / 1000;
            tv.tv_usec = static_cast<suseconds_t>(wanted % 1000) * 1000;
            if (setsockopt(m_Fd, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv) != 0)
                ThrowSocketError("Socket wait failed", errno);
            m_ReceiveTimeoutMs = wanted;
        }
    }
    // A shutdown ends a blocked recv at once, as the end of the stream.
    const ssize_t got = ::recv(m_Fd, dest, length, flags);
    if (got > 0)
        return static_cast<std::size_t>(got);
    if (got == 0)
        throw EConnectionClosedError("Connection closed by the peer", 0);
    // Out of time, or interrupted: nothing came; the callers wait again.
    if (IsTransient(errno))
        return 0;
    ThrowSocketError("Socket read failed", errno);
}

bool TSocketTransport::ReadPlain(int timeoutMs) {
    MakeRoom();
    const std::size_t got = ReceivePlain(m_Input.get() + m_InputEnd, m_InputCapacity - m_InputEnd, timeoutMs);
    m_InputEnd += got;
    return got > 0;
}

// Buffered bytes go first, to keep the stream in order, and then nothing is read from the socket
// even if dest has room left. With an empty buffer, plain data is received straight into dest
// without a copy, while TLS data passes through the input buffer. 0 means that nothing came in
// time.
std::size_t TSocketTransport::ReadInto(std::uint8_t *dest, std::size_t length, int timeoutMs) {
    if (m_Fd < 0)
        throw ESocketError("Not connected", ENOTCONN);
    if (length == 0 || Available() > 0)
        return Take(dest, length);
    if (m_Ssl) {
        ReadTls(timeoutMs);
        return Take(dest, length);
    }
    return ReceivePlain(dest, length, timeoutMs);
}

// First asks whether OpenSSL already holds data: poll sees only the socket and would wait for
// bytes that have been read from it. The lock is released during the wait, so a writer can go on,
// and taken again for the reads.
bool TSocketTransport::ReadTls(int timeoutMs) {
    bool pending;
    {
        std::lock_guard<std::mutex> lock(m_TlsLock);
        // A close_notify read behind the last bytes is reported now: the peer may keep the socket open.
        pending = SSL_has_pending(m_Ssl) == 1 || (SSL_get_shutdown(m_Ssl) & SSL_RECEIVED_SHUTDOWN) != 0;
    }
    if (!pending && !WaitFor(POLLIN, timeoutMs))
        return false;
    std::size_t total = 0;
    std::lock_guard<std::mutex> lock(m_TlsLock);
    while (total < kMaxReadPerCall) {
        if (m_ShutDown.load())
            throw EConnectionClosedError("Connection closed", 0);
        MakeRoom();
        const std::size_t room = std::min<std::size_t>(m_InputCapacity - m_InputEnd, kReadChunk);
        int rc, error;
        {
            TSigPipeGuard guard;
            ERR_clear_error();
            rc = SSL_read(m_Ssl, m_Input.get() + m_InputEnd, static_cast<int>(room));
            error = SSL_get_error(m_Ssl, rc);
        }
        if (rc > 0) {
            m_InputEnd += static_cast<std::size_t>(rc);
            total += static_cast<std::size_t>(rc);
            continue;
        }
        // WANT_READ: nothing more for now, or only part of a record so far.
        if (error == SSL_ERROR_WANT_READ || error == SSL_ERROR_WANT_WRITE)
            break;
        // Bytes read before an error or the end of the stream are handed over first.
        if (total > 0)
            break;
        if (error == SSL_ERROR_ZERO_RETURN)
            throw EConnectionClosedError("Connection closed by the peer", 0);
        if (error == SSL_ERROR_SYSCALL) {
            if (errno == 0)
                throw EConnectionClosedError("Connection closed by the peer", 0);
            ThrowSocketError("Socket read failed", errno);
        }
        throw ETlsError("TLS read failed: " + OpenSslErrors());
    }
    return total > 0;
}

// Adds the decrypted bytes OpenSSL still holds to those in the input buffer; encrypted bytes that
// are not yet processed are not counted.
std::size_t TSocketTransport::Buffered() {
    std::size_t n = Available();
    if (m_Ssl) {
        std::lock_guard<std::mutex> lock(m_TlsLock);
        n += static_cast<std::size_t>(SSL_pending(m_Ssl));
    }
    return n;
}

// Hands out up to length bytes and returns how many. A null dest discards them: with 10 buffered
// and length 4, 4 are dropped and 6 stay.
std::size_t TSocketTransport::Take(std::uint8_t *dest, std::size_t length) {
    const std::size_t n = std::min(length, Available());
    if (dest && n > 0)
        std::memcpy(dest, Data(), n);
    m_InputStart += n;
    if (m_InputStart == m_InputEnd) {
        m_InputStart = 0;
        m_InputEnd = 0;
    }
    return n;
}

// May be called from another thread to end a blocked connect, read or write. The descriptor stays
// open, and m_FdLock is held throughout so that Close cannot release it meanwhile. m_ShutDown
// stays set until the next Connect, so repeated calls do nothing.
void TSocketTransport::Shutdown() {
    std::lock_guard<std::mutex> fdLock(m_FdLock);
    if (m_Connecting) {
        // Wakes the connect's wait; the connecting thread alone touches the TLS objects then.
        if (!m_ShutDown.exchange(true) && m_ConnectingFd >= 0)
            ::shutdown(m_ConnectingFd, SHUT_RDWR);
        return;
    }
    if (m_Fd < 0 || m_ShutDown.exchange(true))
        return;
    if (m_Ssl) {
        // Say goodbye when no other thread is inside; a writer stuck on a full socket is woken below.
        std::unique_lock<std::mutex> lock(m_TlsLock, std::try_to_lock);
        if (lock.owns_lock() && SSL_is_init_finished(m_Ssl)) {
            TSigPipeGuard guard;
            SSL_shutdown(m_Ssl);
            ERR_clear_error();
        }
    }
    ::shutdown(m_Fd, SHUT_RDWR);
}

// The order matters: Shutdown wakes threads that wait on the socket, then m_TlsLock waits for one
// that is inside a TLS call before the objects are freed, and the descriptor goes last. SSL_set_fd
// leaves the descriptor with the transport, so SSL_free does not close it. A second call finds
// nothing to release.
void TSocketTransport::Close() {
    Shutdown();
    {
        std::lock_guard<std::mutex> lock(m_TlsLock);
        if (m_Ssl) {
            SSL_free(m_Ssl);
            m_Ssl = nullptr;
        }
        if (m_Ctx) {
            SSL_CTX_free(m_Ctx);
            m_Ctx = nullptr;
        }
    }
    {
        std::lock_guard<std::mutex> fdLock(m_FdLock);
        if (m_Fd >= 0) {
            ::close(m_Fd);
            m_Fd = -1;
        }
    }
    m_OnVerify = nullptr;
    ERR_clear_error();
}
