#pragma once
// TCP client with optional TLS, the transport of the link to the phone system: connect with a
// time-out, input read in steps bounded by a time-out into a buffer of our own (or straight into the
// caller's), writes that never raise SIGPIPE.
// The reader thread and the senders share one TLS object, so every TLS call is made under one lock.
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <string>
#include <vector>

struct ssl_st;
struct ssl_ctx_st;
struct x509_store_ctx_st;

// Every failure of the transport derives from this.
class ETransportError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// A socket call failed; LastError is the errno value (0 when the host name could not be resolved).
class ESocketError : public ETransportError {
public:
    ESocketError(const std::string &message, int lastError)
        : ETransportError(message), m_LastError(lastError) {}
    int LastError() const { return m_LastError; }

private:
    int m_LastError;
};

// The host could not be reached, or did not answer within the connect time-out.
class EHostUnreachableError : public ESocketError {
public:
    using ESocketError::ESocketError;
};

// The peer closed the connection.
class EConnectionClosedError : public ESocketError {
public:
    using ESocketError::ESocketError;
};

// The TLS handshake failed (the peer's certificate among others), or a TLS record was bad.
class ETlsError : public ETransportError {
public:
    using ETransportError::ETransportError;
};

// One certificate of the peer's chain as the verification saw it.
struct TPeerCertificateInfo {
    int Depth = 0;
    bool Ok = false;
    std::string SerialNumber; // hexadecimal
    std::string Signature;    // hexadecimal
    std::string SignatureType;
    std::string NotBefore;
};

struct TTlsSettings {
    // The host name or IP address the operator typed: the certificate must match it.
    std::string ServerName;
    // Trusted besides the system trust store (PEM); empty for none.
    std::string CaFile;
    // The client certificate and its private key (PEM); empty for none.
    std::string CertificateFile;
    std::string PrivateKeyFile;
    // TLS 1.2 is the lowest version even where the old-TLS setting allows older ones.
    bool RequireTls12 = false;
    // Called in the connecting thread for each certificate of the peer's chain.
    std::function<void(const TPeerCertificateInfo &)> OnVerify;
};

class TSocketTransport {
public:
    // Settings shared by every transport of the process.
    static int ConnectTimeoutMs(); // 10,000 by default; covers the TLS handshake as well
    static void SetConnectTimeoutMs(int ms);
    // TLS 1.0 and 1.1 for old phone systems; off by default, when TLS 1.2 is the lowest version.
    static bool AllowOldTls();
    static void SetAllowOldTls(bool allow);

    TSocketTransport();
    ~TSocketTransport();
    TSocketTransport(const TSocketTransport &) = delete;
    TSocketTransport &operator=(const TSocketTransport &) = delete;

    // Connects to host:port and, with tls, makes the handshake. Throws the errors above. Shutdown
    // from another thread ends a connect or handshake under way at once, and so does `cancelled`
    // returning true when it is asked (before each wait): both throw ESocketError with ECANCELED.
    void Connect(const std::string &host, std::uint16_t port, const TTlsSettings *tls = nullptr,
                 const std::function<bool()> &cancelled = {});
    bool IsOpen() const { return m_Fd >= 0 && !m_ShutDown.load(); }
    bool IsTls() const { return m_Ssl != nullptr; }
    // The local IP address the connection is bound to, as text.
    std::string LocalAddress() const;
    // The TLS version agreed on (TLS1_2_VERSION and the like), 0 without TLS.
    int TlsVersion();
    // TCP keep-alive of the connection as the socket has it: idle seconds, interval, probes; all 0
    // when it is off or there is no socket.
    struct TKeepAlive {
        int Idle = 0;
        int Interval = 0;
        int Probes = 0;
    };
    TKeepAlive KeepAlive() const;
    // TCP keep-alive on every connection: a peer that vanished is noticed within about two minutes.
    static constexpr TKeepAlive kKeepAlive{60, 10, 6};

    // Output; any thread. Writes all bytes or throws. With a time limit (ms, -1 for none) a write
    // that cannot finish in time throws ESocketError with ETIMEDOUT; `cancelled` is asked between
    // waits and ends the write the same way when it returns true. A write cut short leaves part of
    // the bytes on the wire: the connection is of no further use then.
    void Write(const std::uint8_t *data, std::size_t length, int timeoutMs = -1,
               const std::function<bool()> &cancelled = {});
    void Write(const std::vector<std::uint8_t> &bytes) { Write(bytes.data(), bytes.size()); }

    // Input; one thread at a time. ReadInput waits up to timeoutMs (-1: no limit) for input and
    // appends what came to the input buffer; true when bytes were added. Throws
    // EConnectionClosedError at the end of the stream and the other errors on failure.
    bool ReadInput(int timeoutMs);
    // Moves up to length bytes into dest: those in the input buffer first; when it is empty, waits
    // up to timeoutMs and reads them from the connection into dest without the buffer. The count
    // moved, 0 when nothing came in time. Throws as ReadInput.
    std::size_t ReadInto(std::uint8_t *dest, std::size_t length, int timeoutMs);
    // Bytes in the input buffer.
    std::size_t Available() const { return m_InputEnd - m_InputStart; }
    const std::uint8_t *Data() const { return m_Input.get() + m_InputStart; }
    // Bytes buffered in all: the input buffer and what TLS holds decrypted.
    std::size_t Buffered();
    // Removes up to length bytes from the input buffer into dest (dropped when dest is null).
    std::size_t Take(std::uint8_t *dest, std::size_t length);

    // Wakes every wait and ends the connection, or the connect under way; any thread. The socket
    // stays allocated until Close, so that a thread still inside a call sees an error rather than a
    // reused descriptor.
    void Shutdown();
    // Frees the TLS objects and the socket; no other thread may be inside the transport.
    void Close();

private:
    void ConnectSocket(const std::string &host, std::uint16_t port, const std::function<bool()> &cancelled);
    void StartTls(const TTlsSettings &tls, const std::function<bool()> &cancelled);
    // Makes fd the socket that Shutdown wakes while connecting (-1: none).
    void SetConnecting(int fd);
    void ThrowIfCancelled(const std::function<bool()> &cancelled) const;
    // Waits for POLLIN or POLLOUT; true when the socket is ready. Throws when the wait fails.
    bool WaitFor(short events, int timeoutMs);
    // One receive of up to length bytes into dest, waiting up to timeoutMs; 0 when nothing came.
    std::size_t ReceivePlain(std::uint8_t *dest, std::size_t length, int timeoutMs);
    bool ReadPlain(int timeoutMs);
    bool ReadTls(int timeoutMs);
    // Room for at least kReadChunk bytes behind the input, the input moved to the front first.
    void MakeRoom();
    static int VerifyCallback(int ok, x509_store_ctx_st *store);

    int m_Fd = -1;
    // While Connect runs, Shutdown touches only this socket, under m_FdLock; m_Fd is set under it.
    std::mutex m_FdLock;
    bool m_Connecting = false;
    int m_ConnectingFd = -1;
    ssl_st *m_Ssl = nullptr;
    ssl_ctx_st *m_Ctx = nullptr;
    std::mutex m_TlsLock; // every call on m_Ssl
    std::atomic<bool> m_ShutDown{false};
    std::function<void(const TPeerCertificateInfo &)> m_OnVerify;
    // The input buffer: bytes [m_InputStart, m_InputEnd) of m_Input, m_InputCapacity allocated.
    std::unique_ptr<std::uint8_t[]> m_Input;
    std::size_t m_InputCapacity = 0;
    std::size_t m_InputStart = 0;
    std::size_t m_InputEnd = 0;
    // The receive time-out the plain socket has now (SO_RCVTIMEO, ms; 0 for none).
    int m_ReceiveTimeoutMs = 0;
};
