#pragma once
// HTTPS requests on libcurl, one at a time per call, in the calling thread: GET or POST, the headers as
// given, the reply into memory or into an open file. The peer's chain is checked against the system
// trust store plus an optional CA file, the certificate must match the host, TLS 1.2 is the lowest
// version unless TSocketTransport::AllowOldTls is on. No redirects are followed; any status but 200
// fails with the status kept.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

class QIODevice;

enum class THttpsResult {
    Ok,
    BadRequest,    // not an https address (or http without AllowPlainHttp), or a bad setting
    ConnectFailed, // name not resolved, host unreachable, connection refused or lost
    TlsFailed,     // handshake, peer certificate, host name, or the client certificate files
    TimedOut,
    Aborted,     // the progress callback said stop
    HttpStatus,  // an answer with a status other than 200; see THttpsReply::Status
    TooLarge,    // beyond MaxReplyBytes
    WriteFailed, // the output file could not be written
    Failed,      // any other failure of the transfer
};

struct THttpsRequest {
    std::string Url;
    std::string Method = "GET"; // "GET" or "POST"
    // Sent as they are, "Name: value" each.
    std::vector<std::string> Headers;
    std::string Body; // for POST
    // Trusted besides the system trust store (PEM, e.g. "ca.crt"); empty for none.
    std::string CaFile;
    // The client certificate and its private key (PEM); empty for none.
    std::string CertificateFile;
    std::string PrivateKeyFile;
    int ConnectTimeoutMs = 10000;
    int TimeoutMs = 0;               // for the whole request; 0 for none
    std::uint64_t MaxReplyBytes = 0; // 0 for no limit
    bool AllowPlainHttp = false;
    // Called in the calling thread at least about once a second while the request runs, with the reply
    // bytes received and the total announced (0 while unknown); false aborts the request.
    std::function<bool(std::uint64_t received, std::uint64_t total)> OnProgress;
};

struct THttpsReply {
    THttpsResult Result = THttpsResult::Failed;
    int Status = 0;        // of the answer; 0 when none came
    std::string ErrorText; // for the trace; never holds the request's headers
    // Of the final answer: the status line first, then each header line without its line break.
    std::vector<std::string> Headers;
    // The reply body with Perform; with Download, the body of an answer other than 200 (up to 64 KiB).
    std::string Body;
    bool Ok() const { return Result == THttpsResult::Ok; }
    // The value of the first header of that name (case ignored), trimmed; empty when missing.
    std::string Header(const std::string &name) const;
};

class THttpsClient {
public:
    // The reply body into memory.
    static THttpsReply Perform(const THttpsRequest &request);
    // The body of a 200 answer into an open, writable device; nothing is written for other answers.
    static THttpsReply Download(const THttpsRequest &request, QIODevice &output);

    // Sets up libcurl for the process; called by the first request, may be called early from main.
    static void GlobalInit();

private:
    static THttpsReply Run(const THttpsRequest &request, QIODevice *output);
};
