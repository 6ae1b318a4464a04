#include "tests/support/FakeMessagingServer.h"

#include "platform/MessagingLink.h"
#include "platform/SigPipeGuard.h"

#include <openssl/err.h>
#include <openssl/pem.h>
#include <openssl/ssl.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <stdexcept>
#include <thread>

namespace {

constexpr int kPollMs = 10;
using Clock = std::chrono::steady_clock;

// The server's TLS context from PEM texts; null on any failure.
SSL_CTX *ServerContext(const std::string &certificatePem, const std::string &keyPem) {
    SSL_CTX *ctx = SSL_CTX_new(TLS_server_method());
    BIO *certificateBio = BIO_new_mem_buf(certificatePem.data(), static_cast<int>(certificatePem.size()));
    BIO *keyBio = BIO_new_mem_buf(keyPem.data(), static_cast<int>(keyPem.size()));
    X509 *certificate = PEM_read_bio_X509(certificateBio, nullptr, nullptr, nullptr);
    EVP_PKEY *key = PEM_read_bio_PrivateKey(keyBio, nullptr, nullptr, nullptr);
    const bool usable = ctx && certificate && key && SSL_CTX_use_certificate(ctx, certificate) == 1 &&
                        SSL_CTX_use_PrivateKey(ctx, key) == 1;
    X509_free(certificate);
    EVP_PKEY_free(key);
    BIO_free(certificateBio);
    BIO_free(keyBio);
    if (!usable && ctx) {
        SSL_CTX_free(ctx);
        ctx = nullptr;
    }
    ERR_clear_error();
    return ctx;
}

} // namespace

struct FakeMessagingServer::Impl {
    FakeMessagingOptions Options;
    int ListenFd = -1;
    std::uint16_t Port = 0;
    SSL_CTX *Ctx = nullptr;
    std::thread Thread;
    std::atomic<bool> Stop{false};
    std::atomic<bool> DropRequested{false};
    std::atomic<bool> Reading{true};

    // The current connection; every write and TLS call under ConnLock.
    mutable std::mutex ConnLock;
    int ConnFd = -1;
    SSL *ConnSsl = nullptr;

    mutable std::mutex Lock;
    mutable std::condition_variable Changed;
    QJsonArray PresenceItems;
    bool AnswerPresence = true;
    int Connections = 0;
    int Closed = 0;
    int HandshakeFailures = 0;
    int ProofsAccepted = 0;
    std::vector<std::string> Lines;
    std::vector<QJsonObject> Requests;

    void Run();
    void Serve(int fd);
    bool Accept(int fd, SSL *&ssl);
    // false once the peer has gone.
    bool Read(std::vector<std::uint8_t> &bytes);
    bool Write(const std::string &bytes);
    bool Send(const QJsonObject &event) { return Write(EncodeMessagingLine(event)); }
    // false when the connection is to end.
    bool Handle(const QJsonObject &request);
    bool HandlePortal(const QString &op, const QJsonObject &request);
    bool HandleCloud(const QString &op, const QJsonObject &request);
    void Count(int &counter) {
        std::lock_guard<std::mutex> lock(Lock);
        ++counter;
        Changed.notify_all();
    }
    template <class Pred> bool WaitUntil(int timeoutMs, Pred pred) const {
        std::unique_lock<std::mutex> lock(Lock);
        return Changed.wait_for(lock, std::chrono::milliseconds(timeoutMs), pred);
    }
};

FakeMessagingServer::FakeMessagingServer(FakeMessagingOptions options) : m(std::make_unique<Impl>()) {
    m->Options = std::move(options);
    if (m->Options.Tls) {
        m->Ctx = ServerContext(m->Options.CertificatePem, m->Options.KeyPem);
        if (!m->Ctx)
            throw std::runtime_error("FakeMessagingServer: unusable server certificate");
    }
    m->ListenFd = socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (m->ListenFd >= 0 && m->Options.ReceiveBufferBytes > 0)
        setsockopt(m->ListenFd, SOL_SOCKET, SO_RCVBUF, &m->Options.ReceiveBufferBytes,
                   sizeof m->Options.ReceiveBufferBytes);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    if (m->ListenFd < 0 || bind(m->ListenFd, reinterpret_cast<sockaddr *>(&address), sizeof address) != 0 ||
        listen(m->ListenFd, m->Options.Accept ? 4 : 0) != 0 ||
        getsockname(m->ListenFd, reinterpret_cast<sockaddr *>(&address), &length) != 0) {
        if (m->ListenFd >= 0)
            ::close(m->ListenFd);
        if (m->Ctx)
            SSL_CTX_free(m->Ctx);
        throw std::runtime_error("FakeMessagingServer: cannot listen");
    }
    m->Port = ntohs(address.sin_port);
    m->Thread = std::thread([this] { m->Run(); });
}

FakeMessagingServer::~FakeMessagingServer() {
    m->Stop.store(true);
    m->Thread.join();
    ::close(m->ListenFd);
    if (m->Ctx)
        SSL_CTX_free(m->Ctx);
}

std::uint16_t FakeMessagingServer::Port() const {
    return m->Port;
}

void FakeMessagingServer::Impl::Run() {
    while (!Stop.load()) {
        if (!Options.Accept) {
            std::this_thread::sleep_for(std::chrono::milliseconds(kPollMs));
            continue;
        }
        pollfd waiting{ListenFd, POLLIN, 0};
        if (poll(&waiting, 1, kPollMs) != 1)
            continue;
        const int fd = accept4(ListenFd, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
        if (fd >= 0)
            Serve(fd);
    }
}

bool FakeMessagingServer::Impl::Accept(int fd, SSL *&ssl) {
    ssl = SSL_new(Ctx);
    SSL_set_fd(ssl, fd);
    const auto giveUp = Clock::now() + std::chrono::seconds(10);
    while (!Stop.load() && Clock::now() < giveUp) {
        int result, error;
        {
            TSigPipeGuard guard;
            result = SSL_accept(ssl);
            error = SSL_get_error(ssl, result);
        }
        if (result == 1)
            return true;
        if (error != SSL_ERROR_WANT_READ && error != SSL_ERROR_WANT_WRITE)
            break;
        pollfd waiting{fd, static_cast<short>(error == SSL_ERROR_WANT_READ ? POLLIN : POLLOUT), 0};
        poll(&waiting, 1, kPollMs);
    }
    ERR_clear_error();
    SSL_free(ssl);
    ssl = nullptr;
    return false;
}

void FakeMessagingServer::Impl::Serve(int fd) {
    SSL *ssl = nullptr;
    if (Ctx && !Accept(fd, ssl)) {
        ::close(fd);
        Count(HandshakeFailures);
        return;
    }
    {
        std::lock_guard<std::mutex> lock(ConnLock);
        ConnFd = fd;
        ConnSsl = ssl;
    }
    DropRequested.store(false);
    Count(Connections);
    if (Options.Greet && Options.Mode == FakeMessagingMode::Portal)
        Send(QJsonObject{{QStringLiteral("ev"), QStringLiteral("hello")},
                         {QStringLiteral("nonce"), QString::fromStdString(Options.Nonce)}});
    TMessagingLineReader reader;
    std::vector<std::uint8_t> bytes;
    std::vector<std::string> lines;
    bool open = true;
    while (open && !Stop.load() && !DropRequested.load()) {
        if (!Reading.load()) {
            std::this_thread::sleep_for(std::chrono::milliseconds(kPollMs));
            continue;
        }
        bytes.clear();
        if (!Read(bytes))
            break;
        lines.clear();
        reader.Feed(bytes.data(), bytes.size(), lines);
        for (const std::string &line : lines) {
            QJsonObject request;
            const bool readable = ParseMessagingLine(line, request);
            {
                std::lock_guard<std::mutex> lock(Lock);
                Lines.push_back(line);
                if (readable)
                    Requests.push_back(request);
                Changed.notify_all();
            }
            if (readable && Options.Greet && !Handle(request)) {
                open = false;
                break;
            }
        }
    }
    {
        std::lock_guard<std::mutex> lock(ConnLock);
        if (DropRequested.load()) {
            const linger reset{1, 0};
            setsockopt(fd, SOL_SOCKET, SO_LINGER, &reset, sizeof reset);
        } else if (ssl) {
            TSigPipeGuard guard;
            SSL_shutdown(ssl);
        }
        SSL_free(ssl);
        ERR_clear_error();
        ::close(fd);
        ConnFd = -1;
        ConnSsl = nullptr;
    }
    Count(Closed);
}

bool FakeMessagingServer::Impl::Read(std::vector<std::uint8_t> &bytes) {
    std::uint8_t chunk[8192];
    std::unique_lock<std::mutex> lock(ConnLock);
    if (!(ConnSsl && SSL_has_pending(ConnSsl) == 1)) {
        lock.unlock();
        pollfd waiting{ConnFd, POLLIN, 0};
        const int ready = poll(&waiting, 1, kPollMs);
        if (ready <= 0)
            return ready == 0 || errno == EINTR;
        lock.lock();
    }
    for (;;) {
        if (ConnSsl) {
            int result, error;
            {
                TSigPipeGuard guard;
                result = SSL_read(ConnSsl, chunk, sizeof chunk);
                error = SSL_get_error(ConnSsl, result);
            }
            if (result > 0) {
                bytes.insert(bytes.end(), chunk, chunk + result);
                continue;
            }
            ERR_clear_error();
            return error == SSL_ERROR_WANT_READ || error == SSL_ERROR_WANT_WRITE;
        }
        const ssize_t got = ::recv(ConnFd, chunk, sizeof chunk, 0);
        if (got > 0) {
            bytes.insert(bytes.end(), chunk, chunk + got);
            continue;
        }
        return got < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR);
    }
}

bool FakeMessagingServer::Impl::Write(const std::string &bytes) {
    std::lock_guard<std::mutex> lock(ConnLock);
    if (ConnFd < 0)
        return false;
    const auto giveUp = Clock::now() + std::chrono::seconds(5);
    std::size_t done = 0;
    while (done < bytes.size() && Clock::now() < giveUp) {
        const char *rest = bytes.data() + done;
        const std::size_t left = bytes.size() - done;
        long wrote;
        bool retry;
        if (ConnSsl) {
            TSigPipeGuard guard;
            const int result = SSL_write(ConnSsl, rest, static_cast<int>(left));
            const int error = SSL_get_error(ConnSsl, result);
            wrote = result;
            retry = error == SSL_ERROR_WANT_WRITE || error == SSL_ERROR_WANT_READ;
        } else {
            wrote = ::send(ConnFd, rest, left, MSG_NOSIGNAL);
            retry = errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR;
        }
        if (wrote > 0) {
            done += static_cast<std::size_t>(wrote);
            continue;
        }
        if (!retry) {
            ERR_clear_error();
            return false;
        }
        pollfd waiting{ConnFd, POLLOUT, 0};
        poll(&waiting, 1, kPollMs);
    }
    return done == bytes.size();
}

bool FakeMessagingServer::Impl::Handle(const QJsonObject &request) {
    const QString op = request.value(QStringLiteral("op")).toString();
    return Options.Mode == FakeMessagingMode::Portal ? HandlePortal(op, request) : HandleCloud(op, request);
}

bool FakeMessagingServer::Impl::HandlePortal(const QString &op, const QJsonObject &request) {
    if (op == QLatin1String("login")) {
        const bool right =
            request.value(QStringLiteral("user")).toString().compare(Options.UserName, Qt::CaseInsensitive) ==
                0 &&
            request.value(QStringLiteral("proof")).toString().toStdString() ==
                MessagingLoginProof(Options.Password, Options.Nonce);
        if (right)
            Count(ProofsAccepted);
        if (!right || Options.RefuseCause != 0) {
            Send(QJsonObject{{QStringLiteral("ev"), QStringLiteral("loginFailed")},
                             {QStringLiteral("cause"), right ? Options.RefuseCause : 2}});
            return true;
        }
        Send(QJsonObject{{QStringLiteral("ev"), QStringLiteral("loggedIn")},
                         {QStringLiteral("domain"), Options.Domain}});
    } else if (op == QLatin1String("logout")) {
        if (!Options.AnswerLogout)
            return true;
        Send(QJsonObject{{QStringLiteral("ev"), QStringLiteral("loggedOut")}});
        return false;
    } else if (op == QLatin1String("presenceAll")) {
        QJsonArray items;
        {
            std::lock_guard<std::mutex> lock(Lock);
            if (!AnswerPresence)
                return true;
            items = PresenceItems;
        }
        Send(QJsonObject{{QStringLiteral("re"), request.value(QStringLiteral("id"))},
                         {QStringLiteral("items"), items}});
    }
    return true;
}

bool FakeMessagingServer::Impl::HandleCloud(const QString &op, const QJsonObject &request) {
    if (op == QLatin1String("initialize")) {
        if (request.value(QStringLiteral("token")).toString() != Options.Token) {
            Send(QJsonObject{{QStringLiteral("ev"), QStringLiteral("disconnected")}});
            return false;
        }
        const QJsonArray known = Options.Known.isEmpty()
                                     ? request.value(QStringLiteral("addresses")).toArray()
                                     : QJsonArray::fromStringList(Options.Known);
        Send(QJsonObject{{QStringLiteral("ev"), QStringLiteral("connected")},
                         {QStringLiteral("known"), known}});
    } else if (op == QLatin1String("deinitialize")) {
        Send(QJsonObject{{QStringLiteral("ev"), QStringLiteral("disconnected")}});
        return false;
    }
    return true;
}

void FakeMessagingServer::SetPresenceAnswer(const QJsonArray &items, bool answer) {
    std::lock_guard<std::mutex> lock(m->Lock);
    m->PresenceItems = items;
    m->AnswerPresence = answer;
}

bool FakeMessagingServer::Send(const QJsonObject &event) {
    return m->Send(event);
}

bool FakeMessagingServer::SendRaw(const std::string &bytes) {
    return m->Write(bytes);
}

void FakeMessagingServer::DropConnection() {
    const int closed = ClosedConnections();
    if (!HasConnection())
        return;
    m->DropRequested.store(true);
    WaitForClosedConnections(closed + 1);
}

void FakeMessagingServer::SetReading(bool on) {
    m->Reading.store(on);
}

int FakeMessagingServer::Connections() const {
    std::lock_guard<std::mutex> lock(m->Lock);
    return m->Connections;
}

int FakeMessagingServer::ClosedConnections() const {
    std::lock_guard<std::mutex> lock(m->Lock);
    return m->Closed;
}

int FakeMessagingServer::HandshakeFailures() const {
    std::lock_guard<std::mutex> lock(m->Lock);
    return m->HandshakeFailures;
}

bool FakeMessagingServer::HasConnection() const {
    std::lock_guard<std::mutex> lock(m->ConnLock);
    return m->ConnFd >= 0;
}

std::vector<std::string> FakeMessagingServer::Lines() const {
    std::lock_guard<std::mutex> lock(m->Lock);
    return m->Lines;
}

std::vector<QJsonObject> FakeMessagingServer::Requests(const QString &op) const {
    std::lock_guard<std::mutex> lock(m->Lock);
    std::vector<QJsonObject> found;
    for (const QJsonObject &request : m->Requests)
        if (op.isEmpty() || request.value(QStringLiteral("op")).toString() == op)
            found.push_back(request);
    return found;
}

int FakeMessagingServer::ProofsAccepted() const {
    std::lock_guard<std::mutex> lock(m->Lock);
    return m->ProofsAccepted;
}

bool FakeMessagingServer::WaitForConnections(int count, int timeoutMs) const {
    return m->WaitUntil(timeoutMs, [&] { return m->Connections >= count; });
}

bool FakeMessagingServer::WaitForClosedConnections(int count, int timeoutMs) const {
    return m->WaitUntil(timeoutMs, [&] { return m->Closed >= count; });
}

bool FakeMessagingServer::WaitForHandshakeFailures(int count, int timeoutMs) const {
    return m->WaitUntil(timeoutMs, [&] { return m->HandshakeFailures >= count; });
}

bool FakeMessagingServer::WaitForRequests(const QString &op, std::size_t count, int timeoutMs) const {
    return m->WaitUntil(timeoutMs, [&] {
        std::size_t n = 0;
        for (const QJsonObject &request : m->Requests)
            if (op.isEmpty() || request.value(QStringLiteral("op")).toString() == op)
                ++n;
        return n >= count;
    });
}
