/*
 * Performs one blocking HTTP request per call through libcurl and reports the outcome as a
 * THttpsReply instead of throwing. Perform and Download both lead to Run, which checks the
 * request, sets up a fresh handle and lets libcurl call back for headers, body, progress and the
 * TLS context. The callbacks share a TTransfer on Run's stack; what they note there takes
 * precedence over libcurl's own code when the result is chosen. No connection or cookie is carried
 * over from one call to the next.
 */
#include "platform/HttpsClient.h"

#include "platform/SocketTransport.h"

#include <QIODevice>

#include <curl/curl.h>
#include <openssl/err.h>
#include <openssl/ssl.h>
#include <openssl/x509.h>

#include <algorithm>
#include <cctype>
#include <memory>
#include <mutex>

namespace {

// Bounds the text kept from an unsuccessful answer to a download, where the body is only of use as
// an error message.
constexpr std::size_t kErrorBodyLimit = std::size_t{64} * 1024;

// Only `text` is lowered, so `prefix` must be given in lower case already; an upper-case letter in
// it would never match.
bool StartsWithNoCase(const std::string &text, const std::string &prefix) {
    if (text.size() < prefix.size())
        return false;
    for (std::size_t i = 0; i < prefix.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(text[i])) != prefix[i])
            return false;
    return true;
}

std::string Trim(const std::string &s) {
    const auto begin = s.find_first_not_of(" \t\r\n");
    if (begin == std::string::npos)
        return {};
    const auto end = s.find_last_not_of(" \t\r\n");
    return s.substr(begin, end - begin + 1);
}

// Links the C callbacks to one running request. The pointers are borrowed from Run and stay valid
// because curl_easy_perform returns only after the last callback. The flags record why a callback
// stopped the transfer, which libcurl's code alone does not tell.
struct TTransfer {
    const THttpsRequest *Request = nullptr;
    CURL *Curl = nullptr;
    QIODevice *Output = nullptr;
    THttpsReply *Reply = nullptr;
    std::uint64_t Received = 0;
    bool TooLarge = false;
    bool WriteFailed = false;
    bool Aborted = false;
};

// 0 when no answer has arrived, for example after a failed connection.
long StatusOf(CURL *curl) {
    long status = 0;
    curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status);
    return status;
}

// Sends a block of the body to the output or into the reply. Returning anything but `length` makes
// libcurl end the transfer with a write error, so the flag is set first to keep the real reason.
size_t OnBody(char *data, size_t size, size_t count, void *user) {
    auto *t = static_cast<TTransfer *>(user);
    const size_t length = size * count;
    t->Received += length;
    // Counts what actually arrives, so the limit also holds when the server announces no size.
    // With a limit of 1000, a total of 1000 passes and 1001 stops; the block that crosses the
    // limit is not stored.
    if (t->Request->MaxReplyBytes != 0 && t->Received > t->Request->MaxReplyBytes) {
        t->TooLarge = true;
        return 0;
    }
    // Only status 200 may reach the output, so an error page never ends up in the downloaded file.
    const bool success = StatusOf(t->Curl) == 200;
    if (t->Output && success) {
        if (t->Output->write(data, static_cast<qint64>(length)) != static_cast<qint64>(length)) {
            t->WriteFailed = true;
            return 0;
        }
        return length;
    }
    std::string &body = t->Reply->Body;
    // Cuts the block to the room left: with 65000 bytes held and 1000 arriving, 536 are added to
    // reach 65536. The full length is still returned, so the transfer runs on and its status can
    // be reported.
    if (t->Output)
        body.append(data, std::min(length, kErrorBodyLimit - std::min(body.size(), kErrorBodyLimit)));
    else
        body.append(data, length);
    return length;
}

// Called by libcurl once per header line. The status line is stored too, as the first entry, and
// the empty line that ends the headers is left out.
size_t OnHeader(char *data, size_t size, size_t count, void *user) {
    auto *t = static_cast<TTransfer *>(user);
    const size_t length = size * count;
    std::string line(data, length);
    while (!line.empty() && (line.back() == '\n' || line.back() == '\r'))
        line.pop_back();
    if (line.rfind("HTTP/", 0) == 0)
        t->Reply->Headers.clear(); // a new answer (after an interim one)
    if (!line.empty())
        t->Reply->Headers.push_back(std::move(line));
    return length;
}

// A non-zero return makes libcurl abort. The request's own callback therefore returns true to go
// on and false to stop; totals are 0 while the size is unknown.
int OnProgress(void *user, curl_off_t downloadTotal, curl_off_t downloadNow, curl_off_t, curl_off_t) {
    auto *t = static_cast<TTransfer *>(user);
    if (!t->Request->OnProgress)
        return 0;
    if (!t->Request->OnProgress(static_cast<std::uint64_t>(std::max<curl_off_t>(downloadNow, 0)),
                                static_cast<std::uint64_t>(std::max<curl_off_t>(downloadTotal, 0)))) {
        t->Aborted = true;
        return 1;
    }
    return 0;
}

// Runs once the library has set up its TLS context, with its trust store (the system's) loaded.
CURLcode OnSslContext(CURL *, void *sslContext, void *user) {
    auto *t = static_cast<TTransfer *>(user);
    auto *ctx = static_cast<SSL_CTX *>(sslContext);
    if (TSocketTransport::AllowOldTls()) {
        // Security level 0 is needed besides the lower version, since OpenSSL's higher levels can
        // refuse the algorithms that old TLS versions rely on.
        SSL_CTX_set_min_proto_version(ctx, TLS1_VERSION);
        SSL_CTX_set_security_level(ctx, 0);
    } else {
        SSL_CTX_set_min_proto_version(ctx, TLS1_2_VERSION);
    }
    const std::string &caFile = t->Request->CaFile;
    if (!caFile.empty()) {
        // The file's certificates are added to those already in the store, so a server may be
        // verified by either.
        X509_STORE *store = SSL_CTX_get_cert_store(ctx);
        if (!store || X509_STORE_load_file(store, caFile.c_str()) != 1) {
            // Clears OpenSSL's error queue of this thread, so that a later TLS call does not
            // report this failure as its own. The text set next survives because Run fills
            // ErrorText only when it is empty.
            ERR_clear_error();
            t->Reply->ErrorText = "the CA file could not be read";
            return CURLE_SSL_CACERT_BADFILE;
        }
    }
    return CURLE_OK;
}

// Groups libcurl's codes by what a caller can act on: address, network, TLS, time or size. Codes
// not listed, among them the write error a callback provokes, become Failed, which is why Run
// looks at the transfer's flags first.
THttpsResult ResultOf(CURLcode code) {
    switch (code) {
    case CURLE_OK:
        return THttpsResult::Ok;
    case CURLE_UNSUPPORTED_PROTOCOL:
    case CURLE_URL_MALFORMAT:
        return THttpsResult::BadRequest;
    case CURLE_COULDNT_RESOLVE_HOST:
    case CURLE_COULDNT_RESOLVE_PROXY:
    case CURLE_COULDNT_CONNECT:
    case CURLE_SEND_ERROR:
    case CURLE_RECV_ERROR:
    case CURLE_GOT_NOTHING:
    case CURLE_PARTIAL_FILE:
        return THttpsResult::ConnectFailed;
    case CURLE_SSL_CONNECT_ERROR:
    case CURLE_PEER_FAILED_VERIFICATION:
    case CURLE_SSL_CERTPROBLEM:
    case CURLE_SSL_CACERT_BADFILE:
    case CURLE_SSL_CIPHER:
    case CURLE_SSL_ISSUER_ERROR:
    case CURLE_SSL_CRL_BADFILE:
    case CURLE_SSL_INVALIDCERTSTATUS:
    case CURLE_SSL_PINNEDPUBKEYNOTMATCH:
    case CURLE_USE_SSL_FAILED:
        return THttpsResult::TlsFailed;
    case CURLE_OPERATION_TIMEDOUT:
        return THttpsResult::TimedOut;
    case CURLE_ABORTED_BY_CALLBACK:
        return THttpsResult::Aborted;
    case CURLE_FILESIZE_EXCEEDED:
        return THttpsResult::TooLarge;
    default:
        return THttpsResult::Failed;
    }
}

struct CurlFree {
    void operator()(CURL *c) const { curl_easy_cleanup(c); }
};
struct SlistFree {
    void operator()(curl_slist *l) const { curl_slist_free_all(l); }
};

} // namespace

// Returns the trimmed value of the first header of that name, ignoring case, or an empty string
// when there is none. An empty value therefore looks the same as a missing header.
std::string THttpsReply::Header(const std::string &name) const {
    std::string prefix = name + ":";
    std::transform(prefix.begin(), prefix.end(), prefix.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    // Starts at 1 because entry 0 is the status line; with no headers at all the loop does not
    // run.
    for (std::size_t i = 1; i < Headers.size(); ++i)
        if (StartsWithNoCase(Headers[i], prefix))
            return Trim(Headers[i].substr(prefix.size()));
    return {};
}

// libcurl's global setup must be done once before handles are used; call_once also makes threads
// that arrive meanwhile wait for it to finish.
void THttpsClient::GlobalInit() {
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

THttpsReply THttpsClient::Perform(const THttpsRequest &request) {
    return Run(request, nullptr);
}

THttpsReply THttpsClient::Download(const THttpsRequest &request, QIODevice &output) {
    return Run(request, &output);
}

THttpsReply THttpsClient::Run(const THttpsRequest &request, QIODevice *output) {
    THttpsReply reply;
    const bool https = StartsWithNoCase(request.Url, "https://");
    const bool http = StartsWithNoCase(request.Url, "http://");
    if (!https && !(http && request.AllowPlainHttp)) {
        reply.Result = THttpsResult::BadRequest;
        reply.ErrorText = "only https addresses are allowed";
        return reply;
    }
    if (request.Method != "GET" && request.Method != "POST") {
        reply.Result = THttpsResult::BadRequest;
        reply.ErrorText = "unsupported method";
        return reply;
    }
    // Tested before connecting, so that a request with effects on the server is not sent when its
    // answer could not be stored.
    if (output && !output->isWritable()) {
        reply.Result = THttpsResult::WriteFailed;
        reply.ErrorText = "the output is not writable";
        return reply;
    }
    GlobalInit();
    std::unique_ptr<CURL, CurlFree> curl(curl_easy_init());
    if (!curl) {
        reply.ErrorText = "libcurl could not be set up";
        return reply;
    }
    CURL *c = curl.get();
    TTransfer transfer;
    transfer.Request = &request;
    transfer.Curl = c;
    transfer.Output = output;
    transfer.Reply = &reply;

    std::unique_ptr<curl_slist, SlistFree> headers;
    bool hasExpect = false;
    for (const std::string &h : request.Headers) {
        hasExpect = hasExpect || StartsWithNoCase(h, "expect:");
        // Appending returns the head of the list, which may be new, so ownership is released for
        // the call and taken back from its result.
        headers.reset(curl_slist_append(headers.release(), h.c_str()));
    }
    if (request.Method == "POST" && !hasExpect)
        headers.reset(curl_slist_append(headers.release(), "Expect:")); // no 100-continue round

    char errorBuffer[CURL_ERROR_SIZE] = {};
    const char *protocols = request.AllowPlainHttp ? "http,https" : "https";
    curl_easy_setopt(c, CURLOPT_ERRORBUFFER, errorBuffer);
    curl_easy_setopt(c, CURLOPT_URL, request.Url.c_str());
    // Repeats the scheme rule inside libcurl, as a second barrier behind the prefix test.
    curl_easy_setopt(c, CURLOPT_PROTOCOLS_STR, protocols);
    curl_easy_setopt(c, CURLOPT_REDIR_PROTOCOLS_STR, protocols);
    // Redirects are not followed: a 302 comes back as HttpStatus with its headers, and the caller
    // decides about the new address.
    curl_easy_setopt(c, CURLOPT_FOLLOWLOCATION, 0L);
    // Keeps libcurl from using signals for timeouts, which would not work in a program with
    // several threads.
    curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(c, CURLOPT_HTTP_VERSION, static_cast<long>(CURL_HTTP_VERSION_1_1));
    if (request.Method == "POST") {
        curl_easy_setopt(c, CURLOPT_POST, 1L);
        // The explicit size lets the body contain zero bytes. libcurl does not copy the data, so
        // request.Body must stay unchanged until the transfer ends.
        curl_easy_setopt(c, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(request.Body.size()));
        curl_easy_setopt(c, CURLOPT_POSTFIELDS, request.Body.data());
    } else {
        curl_easy_setopt(c, CURLOPT_HTTPGET, 1L);
    }
    if (headers)
        curl_easy_setopt(c, CURLOPT_HTTPHEADER, headers.get());
    // At least 1 ms, because 0 would select libcurl's own long default. The overall limit below is
    // different: 0 or less sets none.
    curl_easy_setopt(c, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(std::max(request.ConnectTimeoutMs, 1)));
    if (request.TimeoutMs > 0)
        curl_easy_setopt(c, CURLOPT_TIMEOUT_MS, static_cast<long>(request.TimeoutMs));
    // Lets libcurl refuse an announced size above the limit early; OnBody counts the bytes for
    // answers that announce none.
    if (request.MaxReplyBytes != 0)
        curl_easy_setopt(c, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(request.MaxReplyBytes));
    curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, &OnBody);
    curl_easy_setopt(c, CURLOPT_WRITEDATA, &transfer);
    curl_easy_setopt(c, CURLOPT_HEADERFUNCTION, &OnHeader);
    curl_easy_setopt(c, CURLOPT_HEADERDATA, &transfer);
    // Progress reports are off by default, and without this line OnProgress would not be called
    // and a request could not be aborted.
    curl_easy_setopt(c, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(c, CURLOPT_XFERINFOFUNCTION, &OnProgress);
    curl_easy_setopt(c, CURLOPT_XFERINFODATA, &transfer);

    // Both checks are needed: the first verifies the certificate chain, the second that the
    // certificate belongs to the host in the address.
    curl_easy_setopt(c, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(c, CURLOPT_SSL_VERIFYHOST, 2L);
    curl_easy_setopt(c, CURLOPT_SSLVERSION,
                     TSocketTransport::AllowOldTls() ? CURL_SSLVERSION_TLSv1_0 : CURL_SSLVERSION_TLSv1_2);
    // This option works only with suitable TLS backends. Going on without it would drop the
    // request's CA file and the version floor set in OnSslContext, so the request ends here.
    if (curl_easy_setopt(c, CURLOPT_SSL_CTX_FUNCTION, &OnSslContext) != CURLE_OK) {
        reply.Result = THttpsResult::TlsFailed;
        reply.ErrorText = "libcurl is not built with OpenSSL";
        return reply;
    }
    curl_easy_setopt(c, CURLOPT_SSL_CTX_DATA, &transfer);
    if (!request.CertificateFile.empty()) {
        curl_easy_setopt(c, CURLOPT_SSLCERT, request.CertificateFile.c_str());
        curl_easy_setopt(c, CURLOPT_SSLCERTTYPE, "PEM");
        // Without a separate key file, the key is expected in the same PEM file as the
        // certificate.
        curl_easy_setopt(c, CURLOPT_SSLKEY,
                         request.PrivateKeyFile.empty() ? request.CertificateFile.c_str()
                                                        : request.PrivateKeyFile.c_str());
        curl_easy_setopt(c, CURLOPT_SSLKEYTYPE, "PEM");
    }

    const CURLcode code = curl_easy_perform(c);
    // Read even after a failure, so a transfer that broke off during the body still reports the
    // status it had received.
    reply.Status = static_cast<int>(StatusOf(c));
    // The flags come before `code` because a callback's stop shows up there only as a general
    // write error. The status is judged last, once the transfer itself is known to be complete.
    if (transfer.TooLarge) {
        reply.Result = THttpsResult::TooLarge;
        reply.ErrorText = "the reply is larger than allowed";
    } else if (transfer.WriteFailed) {
        reply.Result = THttpsResult::WriteFailed;
        reply.ErrorText = "the reply could not be written";
    } else if (transfer.Aborted) {
        reply.Result = THttpsResult::Aborted;
        reply.ErrorText = "aborted";
    } else if (code != CURLE_OK) {
        reply.Result = ResultOf(code);
        // Prefers a text set by OnSslContext, then libcurl's detailed message, then the general
        // description of the code.
        if (reply.ErrorText.empty())
            reply.ErrorText = errorBuffer[0] ? errorBuffer : curl_easy_strerror(code);
    } else if (reply.Status != 200) {
        reply.Result = THttpsResult::HttpStatus;
        reply.ErrorText = "HTTP status " + std::to_string(reply.Status);
    } else {
        reply.Result = THttpsResult::Ok;
    }
    // In a download the body holds only the text of an error answer, so it is dropped when the
    // transfer itself failed. Perform keeps whatever part had arrived.
    if (output && reply.Result != THttpsResult::HttpStatus && reply.Result != THttpsResult::Ok)
        reply.Body.clear();
    return reply;
}
