#pragma once
// A web service of our own on the loopback interface, HTTPS with a test certificate (or plain HTTP
// without one): every request is recorded and answered as scripted, by path, by a handler, or with the
// default answer. One connection at a time, each closed after its answer.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

struct FakeWebAnswer {
    int Status = 200;
    std::string Reason;               // empty: the usual text of the status
    std::vector<std::string> Headers; // "Name: value" each; Content-Length is added
    std::string Body;
    // Slow sending: the body goes in this many pieces with the delay before each but the first.
    int Pieces = 1;
    int PieceDelayMs = 0;
};

// How the answers go out, for a peer that lies or dribbles: the length announced instead of the
// body's own (empty: the body's), the pieces as chunks without a length, the head one byte at a time
// with this delay.
struct FakeWebDelivery {
    std::string ContentLength;
    bool Chunked = false;
    int HeadByteDelayMs = 0;
};

struct FakeWebRequest {
    std::string Method;
    std::string Target; // path with the query, as it came
    std::vector<std::pair<std::string, std::string>> Headers;
    std::string Body;
    std::string ClientCertificateSubject; // empty when none was offered
    // The first header of that name (case ignored); empty when missing.
    std::string Header(const std::string &name) const;
    bool HasHeader(const std::string &name) const;
};

struct FakeWebServiceOptions {
    // The server's certificate and key (PEM); both empty for plain HTTP.
    std::string CertificatePem;
    std::string KeyPem;
    // When set, a client certificate is asked for and checked against this CA (PEM).
    std::string ClientCaPem;
    bool RequireClientCertificate = false;
    // Highest TLS version offered (TLS1_1_VERSION for an old server); 0 for the library's range.
    int MaxTlsVersion = 0;
    std::string BindAddress = "127.0.0.1";
    std::uint16_t Port = 0; // 0: any free port
};

// An OAuth token endpoint for the authorisation code with PKCE.
struct FakeTokenEndpoint {
    std::string Path = "/oauth2/token";
    std::string AccessToken = "fake-access-token";
    std::string IdToken = "fake-id-token"; // empty: left out of the answer
    // The answer's second half follows after this long (a slow exchange).
    int DelayMs = 0;
};

class FakeWebService {
public:
    // Listens at once; throws std::runtime_error when it cannot.
    explicit FakeWebService(FakeWebServiceOptions options);
    ~FakeWebService();
    FakeWebService(const FakeWebService &) = delete;
    FakeWebService &operator=(const FakeWebService &) = delete;

    std::uint16_t Port() const;
    // "https://127.0.0.1:<port>" followed by target (which starts with "/").
    std::string Url(const std::string &target) const;

    // The answer to requests no path answer or handler takes (200 with an empty body at first).
    void SetDefaultAnswer(FakeWebAnswer answer);
    // The answer to requests for this target (path and query, exactly).
    void SetAnswer(const std::string &target, FakeWebAnswer answer);
    // For every answer from now on.
    void SetDelivery(FakeWebDelivery delivery);
    // Decides every answer when set; runs in the server's thread and must not wait for the service.
    using Handler = std::function<FakeWebAnswer(const FakeWebRequest &request)>;
    void SetHandler(Handler handler);

    // POSTs to the endpoint's path are taken before path answers and the handler: a form with
    // grant_type=authorization_code, a code from IssueCode not used before, the redirect_uri and client_id
    // it was issued for and a code_verifier whose S256 is its challenge gets the tokens as JSON; anything
    // else 400 "invalid_grant" (the code is used up all the same).
    void SetTokenEndpoint(FakeTokenEndpoint endpoint);
    // A fresh code, as the authorisation server hands it to the browser's redirect.
    std::string IssueCode(const std::string &codeChallenge, const std::string &redirectUri,
                          const std::string &clientId);
    int TokensIssued() const;

    // Records, kept across connections.
    std::vector<FakeWebRequest> Requests() const;
    int Connections() const;       // accepted (and, with TLS, through the handshake)
    int HandshakeFailures() const; // TLS handshakes that failed
    int Answers() const;           // answers sent in full
    int AbortedAnswers() const;    // answers the client did not take in full
    void ClearRecords();

    bool WaitForRequests(std::size_t count, int timeoutMs) const;
    bool WaitForHandshakeFailures(int count, int timeoutMs) const;
    bool WaitForAnswers(int count, int timeoutMs) const;
    bool WaitForAbortedAnswers(int count, int timeoutMs) const;

private:
    struct Impl;
    std::unique_ptr<Impl> m;
};
