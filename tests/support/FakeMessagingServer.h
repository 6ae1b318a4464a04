#pragma once
// A messaging server of our own on the loopback interface that speaks the messaging link
// (docs/messaging-link.md) as the portal or the cloud service, plain or with TLS. It serves one
// connection at a time, answers the login (checking the proof), logout, presence and cloud
// requests as scripted, records every request line, and sends the events a test asks for.
#include <QJsonArray>
#include <QJsonObject>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

enum class FakeMessagingMode { Portal, Cloud };

struct FakeMessagingOptions {
    FakeMessagingMode Mode = FakeMessagingMode::Portal;
    bool Tls = false;
    // The server's certificate and key (PEM), for TLS.
    std::string CertificatePem;
    std::string KeyPem;
    // Portal: the credentials it accepts (user name ignoring case), its nonce and domain.
    QString UserName = QStringLiteral("operator");
    std::string Password = "secret";
    std::string Nonce = "9c41d2e07b35f8a6";
    QString Domain = QStringLiteral("portal.example");
    // Not 0: a login with the right proof is refused with this cause. A wrong proof or user is
    // always refused with cause 2.
    int RefuseCause = 0;
    // False: accepts connections and never says anything.
    bool Greet = true;
    // False: connections are never accepted. One waits in the listen queue (a TLS handshake with it
    // never ends); the connects after it are not answered at all.
    bool Accept = true;
    // The receive buffer of its connections (SO_RCVBUF) when above 0: with a small one a client's
    // writes block soon once the server stops reading.
    int ReceiveBufferBytes = 0;
    // False: a logout request gets no answer.
    bool AnswerLogout = true;
    // Portal: a presence request is reported back, as the portal does, by a presence event for the
    // identity of its address (the part before "@"), and kept for the answers to "presenceAll".
    bool EchoPresence = false;
    // Cloud: the access token it accepts, and the "known" of its answer (the addresses sent when
    // empty).
    QString Token = QStringLiteral("cloud-access-token");
    QStringList Known;
};

class FakeMessagingServer {
public:
    // Listens at once on 127.0.0.1; throws std::runtime_error when it cannot.
    explicit FakeMessagingServer(FakeMessagingOptions options = {});
    ~FakeMessagingServer();
    FakeMessagingServer(const FakeMessagingServer &) = delete;
    FakeMessagingServer &operator=(const FakeMessagingServer &) = delete;

    std::uint16_t Port() const;

    // The items of the answer to "presenceAll"; with answer false the request gets none.
    void SetPresenceAnswer(const QJsonArray &items, bool answer = true);
    // One event line (or raw bytes) to the current connection; false when there is none.
    bool Send(const QJsonObject &event);
    bool SendRaw(const std::string &bytes);
    // Ends the current connection abruptly and waits until it is gone.
    void DropConnection();
    // Stops (and starts again) reading from the current connection; what the client writes then
    // stays in the socket.
    void SetReading(bool on);

    // Records, kept across connections.
    int Connections() const;       // accepted (with TLS: through the handshake)
    int ClosedConnections() const; // ended
    int HandshakeFailures() const;
    bool HasConnection() const;
    // Every request line as it came, and the requests of one "op" (all when op is empty).
    std::vector<std::string> Lines() const;
    std::vector<QJsonObject> Requests(const QString &op = QString()) const;
    // Logins whose proof (and user) were right.
    int ProofsAccepted() const;
    // Lets go of the request lines kept, so that a long run does not grow.
    void ClearRecords();

    bool WaitForConnections(int count, int timeoutMs = 5000) const;
    bool WaitForClosedConnections(int count, int timeoutMs = 5000) const;
    bool WaitForHandshakeFailures(int count, int timeoutMs = 5000) const;
    bool WaitForRequests(const QString &op, std::size_t count, int timeoutMs = 5000) const;

private:
    struct Impl;
    std::unique_ptr<Impl> m;
};
