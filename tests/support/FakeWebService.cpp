/*
 * Speaks just enough HTTP/1.1 to take one request per connection and send back a scripted answer.
 * The socket server calls Opened when a connection is ready and Received as bytes arrive; Received
 * collects head and body, records the request, picks the answer through AnswerFor and sends it
 * with SendAnswer, after which the connection ends. The request in progress belongs to the
 * connection being served, while scripts, records and counters are shared with the test's threads
 * and guarded by Lock. Changed announces what a test can wait for and also cuts short the delays
 * of slow answers at shutdown.
 */
#include "tests/support/FakeWebService.h"
#include "tests/support/FakeTlsSocket.h"

#include <openssl/evp.h>
#include <openssl/sha.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <map>
#include <mutex>
#include <stdexcept>
#include <utility>

namespace {

// Checked only while the blank line is still missing: a peer that sends more than this without
// ending its head is cut off.
constexpr std::size_t kMaxHead = 65536;
// 16 MiB. A larger announced length is refused from the head alone, before its body is waited for.
constexpr std::size_t kMaxBody = 16u << 20;

std::string Lower(std::string s) {
    // The parameter is unsigned because std::tolower is undefined for negative values, which a
    // plain char above 127 may have.
    std::transform(s.begin(), s.end(), s.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return s;
}

std::string Trim(const std::string &s) {
    const auto begin = s.find_first_not_of(" \t");
    // Text of blanks only must stop here, since substr throws when it is given npos as its start.
    if (begin == std::string::npos)
        return {};
    return s.substr(begin, s.find_last_not_of(" \t") - begin + 1);
}

std::string ReasonOf(int status) {
    switch (status) {
    case 200:
        return "OK";
    case 301:
        return "Moved Permanently";
    case 302:
        return "Found";
    case 400:
        return "Bad Request";
    case 401:
        return "Unauthorized";
    case 403:
        return "Forbidden";
    case 404:
        return "Not Found";
    case 500:
        return "Internal Server Error";
    case 503:
        return "Service Unavailable";
    default:
        return "Status";
    }
}

// The head of a request (up to its blank line) into the record; false when it is malformed.
bool ParseHead(const std::string &head, FakeWebRequest &request, std::size_t &contentLength) {
    // "GET /a?b=1 HTTP/1.1" has its spaces at 3 and 10, which gives the method "GET" and the
    // target "/a?b=1". The version after the second space is not looked at.
    std::size_t pos = head.find("\r\n");
    const std::string line = head.substr(0, pos);
    const auto first = line.find(' ');
    const auto second = line.find(' ', first + 1);
    if (first == std::string::npos || second == std::string::npos)
        return false;
    request.Method = line.substr(0, first);
    request.Target = line.substr(first + 1, second - first - 1);
    contentLength = 0;
    // pos stands on the line end before the next field, so each field starts two characters
    // further on. The empty field of the blank line ends the loop.
    while (pos != std::string::npos && pos + 2 < head.size()) {
        const std::size_t start = pos + 2;
        pos = head.find("\r\n", start);
        const std::string field =
            head.substr(start, pos == std::string::npos ? std::string::npos : pos - start);
        if (field.empty())
            break;
        const auto colon = field.find(':');
        if (colon == std::string::npos)
            return false;
        request.Headers.emplace_back(field.substr(0, colon), Trim(field.substr(colon + 1)));
        if (Lower(field.substr(0, colon)) == "content-length") {
            const std::string value = Trim(field.substr(colon + 1));
            // Nine digits at most, so the largest value is 999999999 and std::stoul cannot
            // overflow even where unsigned long has 32 bits. The digit check also keeps out signs,
            // on which the conversion would not fail by itself.
            if (value.empty() || value.size() > 9 || !std::all_of(value.begin(), value.end(), ::isdigit))
                return false;
            contentLength = std::stoul(value);
        }
    }
    return contentLength <= kMaxBody;
}

// The value of one hexadecimal digit in either case, or -1 for another character: '7' gives 7 and
// 'F' gives 5 + 10 = 15.
int HexDigit(char c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return c >= 'a' && c <= 'f' ? c - 'a' + 10 : -1;
}

// application/x-www-form-urlencoded into its pairs, decoded.
std::map<std::string, std::string> ReadForm(const std::string &body) {
    // "a=1&b&a=x%41" gives a = "xA" and b = "": a repeated name keeps its last value, and a name
    // without "=" gets an empty one.
    std::map<std::string, std::string> form;
    const auto decode = [](const std::string &text) {
        std::string out;
        for (std::size_t i = 0; i < text.size(); ++i) {
            if (text[i] == '+') {
                // A "+" stands for a space in this encoding; a real plus sign arrives as "%2B".
                out += ' ';
            } else if (text[i] == '%' && i + 2 < text.size() && HexDigit(text[i + 1]) >= 0 &&
                       HexDigit(text[i + 2]) >= 0) {
                // "%2F" becomes 2 * 16 + 15 = 47, which is "/". A "%" without two hexadecimal
                // digits after it is copied as it stands.
                out += static_cast<char>(HexDigit(text[i + 1]) * 16 + HexDigit(text[i + 2]));
                i += 2;
            } else {
                out += text[i];
            }
        }
        return out;
    };
    std::size_t start = 0;
    while (start <= body.size()) {
        // Without a further "&", find returns npos and the minimum turns it into the body's end.
        // start then becomes size + 1, which ends the loop.
        const std::size_t end = std::min(body.find('&', start), body.size());
        const std::string part = body.substr(start, end - start);
        const std::size_t equals = part.find('=');
        if (!part.empty())
            form[decode(part.substr(0, equals))] =
                equals == std::string::npos ? std::string() : decode(part.substr(equals + 1));
        start = end + 1;
    }
    return form;
}

// The PKCE S256 transformation: the SHA-256 digest of the verifier in base64url without padding,
// ready to compare with the challenge as text.
std::string S256(const std::string &verifier) {
    unsigned char digest[SHA256_DIGEST_LENGTH];
    SHA256(reinterpret_cast<const unsigned char *>(verifier.data()), verifier.size(), digest);
    unsigned char base64[64];
    // The 32 digest bytes become 44 characters, the last of them "=", and EVP_EncodeBlock adds a
    // zero byte, so 45 of the 64 bytes are used. The result is 43 characters once the padding is
    // cut.
    const int length = EVP_EncodeBlock(base64, digest, SHA256_DIGEST_LENGTH);
    std::string text(reinterpret_cast<const char *>(base64), static_cast<std::size_t>(length));
    for (char &c : text)
        c = c == '+' ? '-' : c == '/' ? '_' : c;
    text.erase(text.find_last_not_of('=') + 1);
    return text;
}

// What a code was issued for; the token request must repeat the redirect and client and prove that
// it knows the verifier behind the challenge.
struct IssuedCode {
    std::string Challenge;
    std::string RedirectUri;
    std::string ClientId;
};

} // namespace

// An empty result can mean a missing header or an empty value; HasHeader tells the two apart.
std::string FakeWebRequest::Header(const std::string &name) const {
    const std::string key = Lower(name);
    for (const auto &[n, v] : Headers)
        if (Lower(n) == key)
            return v;
    return {};
}

bool FakeWebRequest::HasHeader(const std::string &name) const {
    const std::string key = Lower(name);
    return std::any_of(Headers.begin(), Headers.end(), [&](const auto &h) { return Lower(h.first) == key; });
}

// The state behind the service. Options, Tls and Server must stay declared in this order: Tls is
// made from Options, and Server takes a pointer to Tls as well as the address and port. Without a
// certificate that pointer is null and the service speaks plain HTTP.
struct FakeWebService::Impl {
    explicit Impl(FakeWebServiceOptions options)
        : Options(std::move(options)), Tls(FakeTlsSocket::TlsOf(Options)),
          Server(Options.CertificatePem.empty() ? nullptr : &Tls, Options.BindAddress, Options.Port,
                 "FakeWebService") {}

    FakeWebServiceOptions Options;
    FakeTlsSocket::ServerTls Tls;
    FakeTlsSocket::Server Server;
    // Set once, by the destructor, and read by the waits in SendAnswer.
    std::atomic<bool> Stop{false};

    // Mutable so that the const getters and waits can lock it. It is not recursive: code that
    // holds it must not call Count or a public method that locks.
    mutable std::mutex Lock;
    mutable std::condition_variable Changed;
    FakeWebAnswer DefaultAnswer;
    std::map<std::string, FakeWebAnswer> Answers;
    FakeWebDelivery Delivery;
    Handler AnswerHandler;
    std::vector<FakeWebRequest> Requests;
    bool TokenEndpointSet = false;
    FakeTokenEndpoint TokenEndpoint;
    std::map<std::string, IssuedCode> IssuedCodes;
    int CodeCount = 0;
    int TokensIssued = 0;
    int Connections = 0;
    int HandshakeFailures = 0;
    int AnswersSent = 0;
    int AnswersAborted = 0;

    // The connection being served: its request so far.
    FakeWebRequest Request;
    // Like HeadEnd and ContentLength, reset by Opened for each connection. HeadEnd stays npos
    // until the head has been parsed, then holds the body's offset in the received bytes.
    std::chrono::steady_clock::time_point Deadline;
    std::size_t HeadEnd = std::string::npos;
    std::size_t ContentLength = 0;

    void Opened(const FakeTlsSocket::PeerInfo &peer);
    FakeTlsSocket::Next Received(std::vector<std::uint8_t> &in);
    bool SendAnswer(const FakeWebAnswer &answer);
    // Sends the bytes from begin up to, but not including, end.
    bool Write(const std::string &bytes, std::size_t begin, std::size_t end) {
        return Server.Write(reinterpret_cast<const std::uint8_t *>(bytes.data()) + begin, end - begin);
    }
    FakeWebAnswer AnswerFor(const FakeWebRequest &request);
    // Under Lock.
    FakeWebAnswer TokenAnswer(const FakeWebRequest &request);
    // Takes Lock itself and wakes the waiting tests, so the caller must not hold the lock.
    void Count(int &counter) {
        std::lock_guard<std::mutex> lock(Lock);
        ++counter;
        Changed.notify_all();
    }
    // The predicate runs with Lock held and must read the fields directly. The result is the
    // predicate's last value, so a condition met just at the timeout still counts.
    template <class Pred> bool WaitUntil(int timeoutMs, Pred pred) const {
        std::unique_lock<std::mutex> lock(Lock);
        return Changed.wait_for(lock, std::chrono::milliseconds(timeoutMs), pred);
    }
};

FakeWebService::FakeWebService(FakeWebServiceOptions options)
    : m(std::make_unique<Impl>(std::move(options))) {
    // The hooks are handed over after Impl is complete, since the server may call them as soon as
    // it has started. They keep this, which stays valid because the service cannot be copied or
    // moved.
    FakeTlsSocket::ConnectionHooks hooks;
    hooks.Opened = [this](const FakeTlsSocket::PeerInfo &peer) { m->Opened(peer); };
    hooks.Received = [this](std::vector<std::uint8_t> &in) { return m->Received(in); };
    hooks.HandshakeFailed = [this] { m->Count(m->HandshakeFailures); };
    m->Server.Start(std::move(hooks));
}

FakeWebService::~FakeWebService() {
    {
        std::lock_guard<std::mutex> lock(m->Lock);
        // Stop is set under Lock so that a wait in SendAnswer cannot miss it between testing its
        // condition and going to sleep.
        m->Stop.store(true);
        m->Changed.notify_all();
    }
    // Stopped here, while all of Impl still exists: the lock and records are declared after Server
    // and would be destroyed before it.
    m->Server.Stop();
}

void FakeWebService::Impl::Opened(const FakeTlsSocket::PeerInfo &peer) {
    // Counted before a byte is read, so a client that connects and sends nothing shows up here but
    // not in Requests.
    Count(Connections);
    Request = FakeWebRequest();
    Request.ClientCertificateSubject = peer.ClientSubject;
    // The whole request has ten seconds from here, however its bytes are spread. Received checks
    // this when it is called.
    Deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    HeadEnd = std::string::npos;
    ContentLength = 0;
}

// Expects everything received on the connection so far, because HeadEnd counts from the first byte
// of in. Each call either asks for more or finishes the connection.
FakeTlsSocket::Next FakeWebService::Impl::Received(std::vector<std::uint8_t> &in) {
    using FakeTlsSocket::Next;
    if (std::chrono::steady_clock::now() > Deadline)
        return Next::EndAbruptly;
    if (HeadEnd == std::string::npos) {
        const std::string text(in.begin(), in.end());
        const auto end = text.find("\r\n\r\n");
        if (end == std::string::npos)
            return in.size() > kMaxHead ? Next::EndAbruptly : Next::Read;
        // The four characters of the blank line belong to the head: "GET / HTTP/1.1" is 14
        // characters long, so with the line ends its body starts at 18.
        HeadEnd = end + 4;
        if (!ParseHead(text.substr(0, HeadEnd), Request, ContentLength))
            return Next::EndAbruptly;
    }
    if (in.size() < HeadEnd + ContentLength)
        return Next::Read;
    // Just the announced length is taken; bytes after it are ignored.
    Request.Body.assign(in.begin() + static_cast<std::ptrdiff_t>(HeadEnd),
                        in.begin() + static_cast<std::ptrdiff_t>(HeadEnd + ContentLength));
    {
        std::lock_guard<std::mutex> lock(Lock);
        // Recorded before the answer is chosen and sent, so WaitForRequests can return while the
        // client is still waiting. A test that needs the finished answer uses WaitForAnswers.
        Requests.push_back(Request);
        Changed.notify_all();
    }
    const bool sent = SendAnswer(AnswerFor(Request));
    Count(sent ? AnswersSent : AnswersAborted);
    return sent ? Next::EndInOrder : Next::EndAbruptly;
}

FakeWebAnswer FakeWebService::Impl::AnswerFor(const FakeWebRequest &request) {
    Handler handler;
    {
        std::lock_guard<std::mutex> lock(Lock);
        // The token endpoint is matched without the query, so "/oauth2/token?x=1" reaches it too,
        // whereas the path answers below compare the whole target.
        if (TokenEndpointSet && request.Method == "POST" &&
            request.Target.substr(0, request.Target.find('?')) == TokenEndpoint.Path)
            return TokenAnswer(request);
        if (!AnswerHandler) {
            const auto found = Answers.find(request.Target);
            return found != Answers.end() ? found->second : DefaultAnswer;
        }
        // Copied so that it can run after the lock is released: a handler may then call the
        // service's setters and getters, and replacing it meanwhile does not disturb this call.
        handler = AnswerHandler;
    }
    return handler(request);
}

FakeWebAnswer FakeWebService::Impl::TokenAnswer(const FakeWebRequest &request) {
    FakeWebAnswer answer;
    answer.Headers = {"Content-Type: application/json", "Cache-Control: no-store"};
    std::map<std::string, std::string> form = ReadForm(request.Body);
    // A form without a code looks up the empty string, which IssueCode never hands out, and so
    // finds nothing.
    const auto issued = IssuedCodes.find(form["code"]);
    bool granted = Lower(request.Header("Content-Type")).find("application/x-www-form-urlencoded") == 0 &&
                   form["grant_type"] == "authorization_code" && issued != IssuedCodes.end();
    if (granted) {
        // All three comparisons read the entry before it is erased. The erase does not depend on
        // their outcome, so a wrong redirect, client or verifier uses the code up and a second try
        // with the right values is refused.
        granted = issued->second.RedirectUri == form["redirect_uri"] &&
                  issued->second.ClientId == form["client_id"] &&
                  issued->second.Challenge == S256(form["code_verifier"]);
        IssuedCodes.erase(issued);
    }
    if (!granted) {
        answer.Status = 400;
        answer.Body = R"({"error":"invalid_grant"})";
        return answer;
    }
    // Counted when the tokens are granted, before the answer is sent, so a client that hangs up
    // early is included.
    ++TokensIssued;
    answer.Body = R"({"access_token":")" + TokenEndpoint.AccessToken + R"(","token_type":"Bearer")" +
                  (TokenEndpoint.IdToken.empty() ? "" : R"(,"id_token":")" + TokenEndpoint.IdToken + "\"") +
                  R"(,"expires_in":3600})";
    if (TokenEndpoint.DelayMs > 0) {
        // Two pieces put the delay in the middle of the JSON: the client has the status and half
        // of the body while it waits.
        answer.Pieces = 2;
        answer.PieceDelayMs = TokenEndpoint.DelayMs;
    }
    return answer;
}

bool FakeWebService::Impl::SendAnswer(const FakeWebAnswer &answer) {
    std::string head = "HTTP/1.1 " + std::to_string(answer.Status) + " " +
                       (answer.Reason.empty() ? ReasonOf(answer.Status) : answer.Reason) + "\r\n";
    for (const std::string &h : answer.Headers)
        head += h + "\r\n";
    FakeWebDelivery delivery;
    {
        std::lock_guard<std::mutex> lock(Lock);
        // Copied once, so a SetDelivery during a slow answer applies from the next one.
        delivery = Delivery;
    }
    if (delivery.Chunked)
        head += "Transfer-Encoding: chunked\r\n";
    else
        head +=
            "Content-Length: " +
            (delivery.ContentLength.empty() ? std::to_string(answer.Body.size()) : delivery.ContentLength) +
            "\r\n";
    head += "Connection: close\r\n\r\n";
    // False when the service stops during the wait.
    const auto pause = [this](int ms) {
        // Lock is released while waiting, so tests can go on reading records. Counters also signal
        // Changed, but only Stop ends the pause early.
        std::unique_lock<std::mutex> lock(Lock);
        return !Changed.wait_for(lock, std::chrono::milliseconds(ms), [this] { return Stop.load(); });
    };
    if (delivery.HeadByteDelayMs > 0) {
        // No delay before the first byte, so a head of n bytes takes n - 1 delays.
        for (std::size_t i = 0; i < head.size(); ++i)
            if ((i > 0 && !pause(delivery.HeadByteDelayMs)) || !Write(head, i, i + 1))
                return false;
    } else if (!Write(head, 0, head.size())) {
        return false;
    }
    // Zero or negative counts are treated as one piece.
    const std::size_t pieces = static_cast<std::size_t>(std::max(answer.Pieces, 1));
    const std::size_t size = answer.Body.size();
    for (std::size_t i = 0; i < pieces; ++i) {
        if (i > 0 && answer.PieceDelayMs > 0 && !pause(answer.PieceDelayMs))
            return false;
        // Consecutive pieces share their boundary, so nothing is lost to rounding: 5 bytes in 2
        // pieces go out as 0 to 2 and 2 to 5.
        const std::size_t begin = size * i / pieces, end = size * (i + 1) / pieces;
        // With more pieces than bytes some are empty. They must be skipped, because a chunk of
        // length zero would end a chunked body early.
        if (end <= begin)
            continue;
        if (delivery.Chunked) {
            char length[32];
            // Chunk lengths are hexadecimal: 255 bytes are announced as "ff".
            std::snprintf(length, sizeof length, "%zx\r\n", end - begin);
            const std::string piece = length + answer.Body.substr(begin, end - begin) + "\r\n";
            if (!Write(piece, 0, piece.size()))
                return false;
        } else if (!Write(answer.Body, begin, end)) {
            return false;
        }
    }
    // The closing chunk, 5 bytes long, is sent for an empty body too; without it the client could
    // not tell that the answer is complete.
    if (delivery.Chunked && !Write("0\r\n\r\n", 0, 5))
        return false;
    return true;
}

std::uint16_t FakeWebService::Port() const {
    return m->Server.Port();
}

std::string FakeWebService::Url(const std::string &target) const {
    return std::string(m->Server.Tls() ? "https://" : "http://") + m->Options.BindAddress + ":" +
           std::to_string(m->Server.Port()) + target;
}

void FakeWebService::SetDefaultAnswer(FakeWebAnswer answer) {
    std::lock_guard<std::mutex> lock(m->Lock);
    m->DefaultAnswer = std::move(answer);
}

void FakeWebService::SetAnswer(const std::string &target, FakeWebAnswer answer) {
    std::lock_guard<std::mutex> lock(m->Lock);
    m->Answers[target] = std::move(answer);
}

void FakeWebService::SetDelivery(FakeWebDelivery delivery) {
    std::lock_guard<std::mutex> lock(m->Lock);
    m->Delivery = std::move(delivery);
}

void FakeWebService::SetHandler(Handler handler) {
    std::lock_guard<std::mutex> lock(m->Lock);
    m->AnswerHandler = std::move(handler);
}

void FakeWebService::SetTokenEndpoint(FakeTokenEndpoint endpoint) {
    std::lock_guard<std::mutex> lock(m->Lock);
    m->TokenEndpoint = std::move(endpoint);
    m->TokenEndpointSet = true;
}

std::string FakeWebService::IssueCode(const std::string &codeChallenge, const std::string &redirectUri,
                                      const std::string &clientId) {
    std::lock_guard<std::mutex> lock(m->Lock);
    // The counter makes each code of this service different, and the port sets it apart from a
    // service running beside it. The first code on port 5000 is "fake-code-1-5000". Port does not
    // lock, so it can be called here.
    const std::string code = "fake-code-" + std::to_string(++m->CodeCount) + "-" + std::to_string(Port());
    m->IssuedCodes[code] = IssuedCode{codeChallenge, redirectUri, clientId};
    return code;
}

int FakeWebService::TokensIssued() const {
    std::lock_guard<std::mutex> lock(m->Lock);
    return m->TokensIssued;
}

std::vector<FakeWebRequest> FakeWebService::Requests() const {
    std::lock_guard<std::mutex> lock(m->Lock);
    return m->Requests;
}

int FakeWebService::Connections() const {
    std::lock_guard<std::mutex> lock(m->Lock);
    return m->Connections;
}

int FakeWebService::HandshakeFailures() const {
    std::lock_guard<std::mutex> lock(m->Lock);
    return m->HandshakeFailures;
}

int FakeWebService::Answers() const {
    std::lock_guard<std::mutex> lock(m->Lock);
    return m->AnswersSent;
}

int FakeWebService::AbortedAnswers() const {
    std::lock_guard<std::mutex> lock(m->Lock);
    return m->AnswersAborted;
}

void FakeWebService::ClearRecords() {
    std::lock_guard<std::mutex> lock(m->Lock);
    // Only the records go: scripted answers, issued codes and the count of tokens stay. Later
    // waits count from this point.
    m->Requests.clear();
    m->Connections = m->HandshakeFailures = m->AnswersSent = m->AnswersAborted = 0;
}

bool FakeWebService::WaitForRequests(std::size_t count, int timeoutMs) const {
    // Like the waits below, this is met by the given count or more, and at once if that was
    // reached before the call.
    return m->WaitUntil(timeoutMs, [&] { return m->Requests.size() >= count; });
}

bool FakeWebService::WaitForHandshakeFailures(int count, int timeoutMs) const {
    return m->WaitUntil(timeoutMs, [&] { return m->HandshakeFailures >= count; });
}

bool FakeWebService::WaitForAnswers(int count, int timeoutMs) const {
    return m->WaitUntil(timeoutMs, [&] { return m->AnswersSent >= count; });
}

bool FakeWebService::WaitForAbortedAnswers(int count, int timeoutMs) const {
    return m->WaitUntil(timeoutMs, [&] { return m->AnswersAborted >= count; });
}
