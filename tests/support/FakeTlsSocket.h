#pragma once
// The socket side the loopback fakes share: a listening socket, the server's TLS context, the handshake,
// and reads and writes on a non-blocking connection in short steps, with or without TLS.
#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

struct ssl_st;
struct ssl_ctx_st;

namespace FakeTlsSocket {

constexpr int kStepMs = 10;

struct ServerTls {
    std::string CertificatePem;
    std::string KeyPem;
    // When set, a client certificate is asked for and checked against this CA (PEM).
    std::string ClientCaPem;
    bool RequireClientCertificate = false;
    // Highest TLS version offered; 0 for the library's range.
    int MaxTlsVersion = 0;
};

// Throws std::runtime_error (prefixed with who) when the certificate or key is bad.
ssl_ctx_st *MakeServerContext(const ServerTls &tls, const std::string &who);

// The TLS settings of a fake's options (fields of the same names).
template <class Options> ServerTls TlsOf(const Options &o) {
    ServerTls tls;
    tls.CertificatePem = o.CertificatePem;
    tls.KeyPem = o.KeyPem;
    tls.ClientCaPem = o.ClientCaPem;
    tls.RequireClientCertificate = o.RequireClientCertificate;
    tls.MaxTlsVersion = o.MaxTlsVersion;
    return tls;
}

// A fake's server side: the TLS context (null for plain TCP) and the listening socket. Throws
// std::runtime_error, leaving nothing behind, when either cannot be made.
struct Listener {
    ssl_ctx_st *Ctx = nullptr;
    int Fd = -1;
    std::uint16_t Port = 0;
};
// receiveBufferBytes > 0 sizes the window of every accepted connection.
Listener OpenListener(const ServerTls *tls, const std::string &address, std::uint16_t port,
                      const std::string &who, int receiveBufferBytes = 0);
// Closes the socket and frees the context.
void CloseListener(Listener &listener);
// A non-blocking socket listening on address:port (0 for any free port); port gets the port taken.
int Listen(const std::string &address, std::uint16_t &port, const std::string &who);
// Accepts one connection within a step; -1 when none came.
int Accept(int listenFd);
std::string OpenSslErrors();

struct PeerInfo {
    std::string ClientSubject; // of the client certificate, empty when none
    std::string ServerNameIndication;
};
// Null on failure, after up to ten seconds or when stop is set.
ssl_st *Handshake(ssl_ctx_st *ctx, int fd, const std::atomic<bool> &stop, PeerInfo &peer);

// Waits a step for input and appends what came; false when the connection has ended or failed. With
// tlsLock, every TLS call is made under it (the wait is not), for a TLS object shared with senders.
bool ReadSome(int fd, ssl_st *ssl, std::vector<std::uint8_t> &in, std::mutex *tlsLock = nullptr);
// All bytes within five seconds, or false.
bool WriteAll(int fd, ssl_st *ssl, const std::uint8_t *data, std::size_t length);
// Ends the connection: in order (TLS close notification) or abruptly (a reset); frees ssl, closes fd.
void Close(int fd, ssl_st *ssl, bool abrupt);

} // namespace FakeTlsSocket
