/*
 * Runs a scripted messaging server that exchanges JSON objects, one to a line, with a single
 * client at a time. The socket server calls the hooks set in the constructor: Opened greets a
 * portal client, and Read splits the bytes into lines, records them and passes each readable
 * request to HandlePortal or HandleCloud, whose result says whether the connection goes on.
 * Counters, records and the presence list are shared with the test's threads under Lock. The Wait
 * methods sleep on Changed, which is signalled whenever a counter or record grows.
 */
#include "tests/support/FakeMessagingServer.h"

#include "platform/MessagingLink.h"
#include "tests/support/FakeTlsSocket.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <utility>

// The order of the members matters: Tls is built from Options, and Server from both, keeping to
// the order of declaration.
struct FakeMessagingServer::Impl {
    explicit Impl(FakeMessagingOptions options)
        : Options(std::move(options)), Tls(TlsOf(Options)),
          // Without accepting, one connect waits in the queue and the later ones get no answer.
          Server(Options.Tls ? &Tls : nullptr, "127.0.0.1", 0, "FakeMessagingServer",
                 Options.ReceiveBufferBytes, Options.Accept ? 4 : 0) {}

    static FakeTlsSocket::ServerTls TlsOf(const FakeMessagingOptions &options) {
        FakeTlsSocket::ServerTls tls;
        tls.CertificatePem = options.CertificatePem;
        tls.KeyPem = options.KeyPem;
        return tls;
    }

    FakeMessagingOptions Options;
    FakeTlsSocket::ServerTls Tls;
    FakeTlsSocket::Server Server;

    // Guards the fields from PresenceItems to Requests, which the hooks and the test's threads
    // both use. Reader and Received belong to the hooks alone and go without it.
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

    // The connection being served.
    TMessagingLineReader Reader;
    std::vector<std::string> Received;

    void Opened();
    FakeTlsSocket::Next Read(std::vector<std::uint8_t> &in);
    bool Write(const std::string &bytes) {
        return Server.Write(reinterpret_cast<const std::uint8_t *>(bytes.data()), bytes.size());
    }
    bool Send(const QJsonObject &event) { return Write(EncodeMessagingLine(event)); }
    // false when the connection is to end.
    bool Handle(const QJsonObject &request);
    bool HandlePortal(const QString &op, const QJsonObject &request);
    void EchoPresence(const QJsonObject &request);
    bool HandleCloud(const QString &op, const QJsonObject &request);
    // Takes Lock itself, so it must not be called with Lock held.
    void Count(int &counter) {
        std::lock_guard<std::mutex> lock(Lock);
        ++counter;
        Changed.notify_all();
    }
    // The predicate runs with Lock held, so it has to read the fields directly; an accessor that
    // locks again would deadlock. On a timeout the result is the predicate's last value.
    template <class Pred> bool WaitUntil(int timeoutMs, Pred pred) const {
        std::unique_lock<std::mutex> lock(Lock);
        return Changed.wait_for(lock, std::chrono::milliseconds(timeoutMs), pred);
    }
};

FakeMessagingServer::FakeMessagingServer(FakeMessagingOptions options)
    : m(std::make_unique<Impl>(std::move(options))) {
    // Set before Start, so that no client is accepted against the options.
    m->Server.SetAccepting(m->Options.Accept);
    FakeTlsSocket::ConnectionHooks hooks;
    hooks.Opened = [this](const FakeTlsSocket::PeerInfo &) { m->Opened(); };
    hooks.Received = [this](std::vector<std::uint8_t> &in) { return m->Read(in); };
    hooks.Closed = [this] { m->Count(m->Closed); };
    hooks.HandshakeFailed = [this] { m->Count(m->HandshakeFailures); };
    m->Server.Start(std::move(hooks));
}

FakeMessagingServer::~FakeMessagingServer() {
    // Stopped while Impl is still whole, because the hooks use its fields.
    m->Server.Stop();
}

std::uint16_t FakeMessagingServer::Port() const {
    return m->Server.Port();
}

void FakeMessagingServer::Impl::Opened() {
    // A fresh reader, so that half a line left by the previous connection does not run into this
    // one's first.
    Reader = TMessagingLineReader();
    Count(Connections);
    // Only the portal speaks first, giving the nonce that the login proof is computed from. In
    // cloud mode the client's "initialize" opens the exchange.
    if (Options.Greet && Options.Mode == FakeMessagingMode::Portal)
        Send(QJsonObject{{QStringLiteral("ev"), QStringLiteral("hello")},
                         {QStringLiteral("nonce"), QString::fromStdString(Options.Nonce)}});
}

FakeTlsSocket::Next FakeMessagingServer::Impl::Read(std::vector<std::uint8_t> &in) {
    Received.clear();
    Reader.Feed(in.data(), in.size(), Received);
    in.clear();
    for (const std::string &line : Received) {
        QJsonObject request;
        // A line that does not parse is still kept in Lines, but it is neither added to Requests
        // nor answered.
        const bool readable = ParseMessagingLine(line, request);
        {
            // Recorded before it is answered, so a client that has its answer finds the request on
            // record. The block ends before Handle, which takes the same lock further down.
            std::lock_guard<std::mutex> lock(Lock);
            Lines.push_back(line);
            if (readable)
                Requests.push_back(request);
            Changed.notify_all();
        }
        // Ending here drops the lines that came after this one in the same read: they are neither
        // recorded nor answered. With Greet off, requests are recorded only.
        if (readable && Options.Greet && !Handle(request))
            return FakeTlsSocket::Next::EndInOrder;
    }
    return FakeTlsSocket::Next::Read;
}

bool FakeMessagingServer::Impl::Handle(const QJsonObject &request) {
    const QString op = request.value(QStringLiteral("op")).toString();
    return Options.Mode == FakeMessagingMode::Portal ? HandlePortal(op, request) : HandleCloud(op, request);
}

bool FakeMessagingServer::Impl::HandlePortal(const QString &op, const QJsonObject &request) {
    if (op == QLatin1String("login")) {
        // The user name may differ in letter case, but the proof must equal the one computed here
        // from the password and the nonce sent in the greeting.
        const bool right =
            request.value(QStringLiteral("user")).toString().compare(Options.UserName, Qt::CaseInsensitive) ==
                0 &&
            request.value(QStringLiteral("proof")).toString().toStdString() ==
                MessagingLoginProof(Options.Password, Options.Nonce);
        if (right)
            Count(ProofsAccepted);
        // A correct proof with RefuseCause 5 is counted and then refused with cause 5; a wrong one
        // gets cause 2 whatever RefuseCause is. The connection stays open either way, so the
        // client may try again.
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
        // Ends the connection, after the answer has been written.
        return false;
    } else if (op == QLatin1String("presenceAll")) {
        QJsonArray items;
        {
            // The list is copied under the lock and sent without it, so a slow write does not hold
            // up the test's threads.
            std::lock_guard<std::mutex> lock(Lock);
            if (!AnswerPresence)
                return true;
            items = PresenceItems;
        }
        // The request's id goes back as "re", which ties this answer to its request.
        Send(QJsonObject{{QStringLiteral("re"), request.value(QStringLiteral("id"))},
                         {QStringLiteral("items"), items}});
    } else if (op == QLatin1String("presence") && Options.EchoPresence) {
        EchoPresence(request);
    }
    return true;
}

void FakeMessagingServer::Impl::EchoPresence(const QJsonObject &request) {
    const QString id = request.value(QStringLiteral("address")).toString().section(QLatin1Char('@'), 0, 0);
    const QJsonObject item{{QStringLiteral("id"), id},
                           {QStringLiteral("text"), request.value(QStringLiteral("note"))},
                           {QStringLiteral("mode"), request.value(QStringLiteral("mode"))},
                           {QStringLiteral("type"), request.value(QStringLiteral("type"))},
                           {QStringLiteral("flag"), request.value(QStringLiteral("flag"))}};
    {
        std::lock_guard<std::mutex> lock(Lock);
        // Looks for the identity in any letter case. A match is replaced where it stands, so
        // repeated updates neither lengthen the list nor change its order.
        qsizetype at = 0;
        while (at < PresenceItems.size() && PresenceItems.at(at)
                                                    .toObject()
                                                    .value(QStringLiteral("id"))
                                                    .toString()
                                                    .compare(id, Qt::CaseInsensitive) != 0)
            ++at;
        if (at < PresenceItems.size())
            PresenceItems.replace(at, item);
        else
            PresenceItems.append(item);
    }
    // The event carries the changed item alone, not the whole list.
    Send(QJsonObject{{QStringLiteral("ev"), QStringLiteral("presence")},
                     {QStringLiteral("items"), QJsonArray{item}}});
}

bool FakeMessagingServer::Impl::HandleCloud(const QString &op, const QJsonObject &request) {
    if (op == QLatin1String("initialize")) {
        if (request.value(QStringLiteral("token")).toString() != Options.Token) {
            Send(QJsonObject{{QStringLiteral("ev"), QStringLiteral("disconnected")}});
            return false;
        }
        // With no list scripted, every address the client asked about is reported as known.
        const QJsonArray known = Options.Known.isEmpty()
                                     ? request.value(QStringLiteral("addresses")).toArray()
                                     : QJsonArray::fromStringList(Options.Known);
        Send(QJsonObject{{QStringLiteral("ev"), QStringLiteral("connected")},
                         {QStringLiteral("known"), known}});
    } else if (op == QLatin1String("deinitialize")) {
        Send(QJsonObject{{QStringLiteral("ev"), QStringLiteral("disconnected")}});
        return false;
    }
    // Other operations get no answer and leave the connection open; they have been recorded
    // already.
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
    // Read before the end is requested. Read afterwards, it might already include this close, and
    // the wait would then be for one more that does not come.
    const int closed = ClosedConnections();
    // Without a connection there is no close to wait for, and the wait would run to its timeout.
    if (!HasConnection())
        return;
    m->Server.RequestEnd(true);
    WaitForClosedConnections(closed + 1);
}

void FakeMessagingServer::SetReading(bool on) {
    m->Server.SetReading(on);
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
    return m->Server.HasConnection();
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

// The counters stay as they are, but WaitForRequests counts what is in Requests and so starts
// again from nothing.
void FakeMessagingServer::ClearRecords() {
    std::lock_guard<std::mutex> lock(m->Lock);
    m->Lines.clear();
    m->Requests.clear();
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
    // Counts afresh at each wake-up, over the requests kept since the last ClearRecords, including
    // those that came before the call.
    return m->WaitUntil(timeoutMs, [&] {
        std::size_t n = 0;
        for (const QJsonObject &request : m->Requests)
            if (op.isEmpty() || request.value(QStringLiteral("op")).toString() == op)
                ++n;
        return n >= count;
    });
}
