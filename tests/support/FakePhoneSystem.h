#pragma once
// A phone system of our own on the loopback interface that speaks the link as the console expects:
// it reads the HTTP upgrade and answers it as scripted (101, a Digest challenge, a refusal, silence, an
// answer too long), then reads and writes channel frames. It serves one connection at a time and
// accepts the next one when it ends. Tests and the demo program script it; the fakes of the call-control
// session and the data files attach to it through frame handlers.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

enum class FakeUpgradeScript {
    Accept,          // 101; credentials that come (Basic or Digest) must be right, else 401
    DigestChallenge, // 401 with a nonce to a request without Digest credentials; then 101 when right, else
                     // 401
    Refuse,          // 403
    Unauthorized,    // 401 with a challenge to every request
    Silence,         // reads the request and never answers
    OverLongAnswer,  // a 101 whose header runs beyond 512 bytes
};

enum class FakeLengthForm { Shortest, Bits16, Bits64 };

struct FakeFrameOptions {
    int Frames = 1; // the message split over this many frames, FIN on the last
    FakeLengthForm Length = FakeLengthForm::Shortest;
    bool Masked = false;
    std::uint8_t Opcode = 1; // of the first frame; the others are continuations (0)
};

struct FakeReceivedFrame {
    std::vector<std::uint8_t> Header; // as it came
    bool Fin = false;
    std::uint8_t Opcode = 0;
    bool Masked = false;
    std::vector<std::uint8_t> Payload; // unmasked, channel byte first
};

struct FakePhoneSystemOptions {
    bool Tls = false;
    // The server's certificate and key (PEM), for TLS.
    std::string CertificatePem;
    std::string KeyPem;
    // When set, a client certificate is asked for and checked against this CA (PEM).
    std::string ClientCaPem;
    bool RequireClientCertificate = false;
    // Highest TLS version offered (TLS1_1_VERSION for an old phone system); 0 for the library's range.
    int MaxTlsVersion = 0;
    // The credentials it accepts and the nonce of its Digest challenge.
    std::string UserName = "operator";
    std::string Password = "secret";
    std::string Nonce = "5f2c9a71e04b3d68";
    // Sent as the body of a 401 answer (with its Content-Length).
    std::string ChallengeBody;
    FakeUpgradeScript Script = FakeUpgradeScript::Accept;
    std::string BindAddress = "127.0.0.1";
    // The receive buffer of its connections (SO_RCVBUF) when above 0: a small one makes a peer that
    // stops reading block the console's writes sooner.
    int ReceiveBufferBytes = 0;
    std::uint16_t Port = 0; // 0: any free port
};

class FakePhoneSystem {
public:
    // Listens at once; throws std::runtime_error when it cannot.
    explicit FakePhoneSystem(FakePhoneSystemOptions options = {});
    ~FakePhoneSystem();
    FakePhoneSystem(const FakePhoneSystem &) = delete;
    FakePhoneSystem &operator=(const FakePhoneSystem &) = delete;

    std::uint16_t Port() const;

    // How the next upgrade requests are answered.
    void SetUpgradeScript(FakeUpgradeScript script);
    // The answer is written in this many pieces, a few milliseconds apart.
    void SetAnswerPieces(int pieces);
    // Written right behind the 101 answer, in the same piece.
    void SetBytesAfterAnswer(std::vector<std::uint8_t> bytes);

    // Called in the server's thread with each complete message of the channel (without the channel
    // byte). A handler may send; it must not wait for the server.
    using FrameHandler = std::function<void(const std::vector<std::uint8_t> &payload)>;
    void SetFrameHandler(int channel, FrameHandler handler);
    // Called in the server's thread with true once a connection is upgraded, with false when an upgraded
    // connection has ended.
    using LinkHandler = std::function<void(bool open)>;
    void SetLinkHandler(LinkHandler handler);

    // To the current connection; false when there is none or the write fails.
    bool SendFrame(int channel, const std::vector<std::uint8_t> &payload,
                   const FakeFrameOptions &options = {});
    // One unmasked frame of a payload of at most 124 bytes, built on the stack: nothing is allocated.
    bool SendShortFrame(int channel, const std::uint8_t *payload, std::size_t size);
    bool SendRaw(const std::vector<std::uint8_t> &bytes);
    bool SendPing();
    // A close frame with this payload (status code and reason, or nothing), `after` right behind it in
    // the same write. The close that answers it ends the connection in order; until then it stays open.
    bool SendClose(const std::vector<std::uint8_t> &payload, const std::vector<std::uint8_t> &after = {});
    // Stops (and starts again) reading from the current connection; what the console sends then
    // stays in the socket.
    void SetReading(bool on);
    // Goes silent with TCP open, as a phone system behind a proxy or gateway that hangs: what comes
    // on the current connection and on those accepted meanwhile is read and dropped, nothing is
    // answered and nothing sent. Speaking again serves the connections that come next; one that went
    // silent stays so until it ends.
    void SetSilent(bool on);
    bool Silent() const;
    // Sends pings on the current connection (plain TCP) until the console no longer takes them in,
    // that is its reader hangs; false when that does not happen within the time.
    bool SendPingsUntilBlocked(int timeoutMs);
    // Ends the current connection abruptly (a reset, no closing handshake) and waits until it is gone.
    void DropConnection();
    // Ends it in order (TLS close notification, then the end of the stream) and waits until it is gone.
    void CloseConnection();

    // Records, kept across connections.
    int Connections() const;       // accepted (and, with TLS, through the handshake)
    int ClosedConnections() const; // ended
    int HandshakeFailures() const; // TLS handshakes that failed
    int Upgrades() const;          // 101 answers sent
    bool HasConnection() const;
    std::vector<std::string> UpgradeRequests() const; // each up to and with its blank line
    std::vector<FakeReceivedFrame> Frames() const;
    std::vector<std::vector<std::uint8_t>> Messages(int channel) const;
    // Control frames are told by their opcode (8 close, 9 ping, 10 pong), whatever their payload: a
    // ping is answered with a pong of the same payload, a close of the console's own with a close of
    // its status code, and the connection ends after a close.
    int PingsReceived() const;
    int PongsReceived() const;
    int ClosesReceived() const;
    // Of the last TLS connection.
    std::string ClientCertificateSubject() const;
    std::string ServerNameIndication() const;
    void ClearRecords();

    bool WaitForConnections(int count, int timeoutMs) const;
    bool WaitForClosedConnections(int count, int timeoutMs) const;
    bool WaitForHandshakeFailures(int count, int timeoutMs) const;
    bool WaitForUpgradeRequests(std::size_t count, int timeoutMs) const;
    // The count follows the write of the answer, so a client may be through before it is counted.
    bool WaitForUpgrades(int count, int timeoutMs) const;
    bool WaitForFrames(std::size_t count, int timeoutMs) const;
    bool WaitForMessages(int channel, std::size_t count, int timeoutMs) const;
    bool WaitForPongs(int count, int timeoutMs) const;
    bool WaitForCloses(int count, int timeoutMs) const;

    // A frame as this phone system writes it (also for tests that send raw bytes).
    static std::vector<std::uint8_t> EncodeFrame(int channel, const std::vector<std::uint8_t> &part, bool fin,
                                                 std::uint8_t opcode, FakeLengthForm form, bool masked);

private:
    void EndConnection(int how);
    struct Impl;
    std::unique_ptr<Impl> m;
};
