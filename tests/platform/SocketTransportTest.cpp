/*
 * Tests TSocketTransport, the blocking TCP and TLS client connection, over loopback. Most tests
 * talk to a FakePhoneSystem: they connect, send a WebSocket upgrade request, strip the answer, and
 * then exchange raw bytes or frames. Input goes from ReadInput into a buffer that Data and
 * Available expose and Take empties, while ReadInto delivers to the caller's memory. The tests
 * cover certificate and version checks, connect errors and time-outs, lost peers, and use from
 * several threads. Shutdown wakes a blocked reader, and Close follows once that reader has been
 * joined.
 */
#include "platform/SocketTransport.h"
#include "platform/SigPipeGuard.h"
#include "tests/support/FakePhoneSystem.h"
#include "tests/support/TestCertificates.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <openssl/pem.h>
#include <openssl/ssl.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <iterator>
#include <thread>
#include <vector>

namespace {

// The plain connection test compares this text byte for byte with what the fake received. Its
// length is taken with strlen, so that the terminating null is not sent.
const char kRequest[] =
    "GET /pultra HTTP/1.1\r\nConnection: Upgrade\r\nHost: 127.0.0.1\r\nUpgrade: websocket\r\n"
    "Sec-WebSocket-Key: q7Rw2mXa9LcN4vTb8sYd1g==\r\nSec-WebSocket-Version: 13\r\n\r\n";

// Sends an upgrade request and takes the answer off the input, leaving what follows it.
std::string Upgrade(TSocketTransport &t) {
    t.Write(reinterpret_cast<const std::uint8_t *>(kRequest), std::strlen(kRequest));
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    for (;;) {
        // The whole buffer is searched again after each read, because the blank line that ends the
        // header may arrive split over two reads. The text is copied, so it stays usable after
        // Take has removed the bytes.
        const std::string have(reinterpret_cast<const char *>(t.Data()), t.Available());
        const auto end = have.find("\r\n\r\n");
        if (end != std::string::npos) {
            // Take with a null target discards the bytes. It stops at the end of the header, so a
            // frame that came right behind stays in the buffer.
            t.Take(nullptr, end + 4);
            return have.substr(0, end + 4);
        }
        // The empty result fails the callers' check for "HTTP/1.1 101" at position 0.
        if (std::chrono::steady_clock::now() > deadline)
            return {};
        t.ReadInput(50);
    }
}

// Reads until count bytes are in the input buffer or the time is up.
bool ReadAtLeast(TSocketTransport &t, std::size_t count, int timeoutMs = 5000) {
    // The deadline covers the whole wait, while the short reads below let it be checked about
    // every 50 ms. If the connection ends meanwhile, the exception from ReadInput passes through
    // to the test.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (t.Available() < count) {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        t.ReadInput(50);
    }
    return true;
}

// Binding with port 0 lets the kernel pick a free port. The socket is closed without ever
// listening, so a connect to that port is refused. The port is not reserved afterwards, so it
// should be used at once. Returns 0 if the bind fails.
std::uint16_t UnusedPort() {
    const int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (bind(fd, reinterpret_cast<sockaddr *>(&addr), sizeof addr) != 0) {
        ::close(fd);
        return 0;
    }
    socklen_t len = sizeof addr;
    getsockname(fd, reinterpret_cast<sockaddr *>(&addr), &len);
    ::close(fd);
    return ntohs(addr.sin_port);
}

class SocketTransportTest : public ::testing::Test {
protected:
    // The default action is put back in case the process inherited an ignored SIGPIPE; otherwise a
    // signal let through by Write would go unnoticed.
    void SetUp() override {
        ASSERT_TRUE(m_Dir.isValid());
        // A write to a closed connection must fail with an error, not end the process.
        signal(SIGPIPE, SIG_DFL);
    }
    // Both settings are static, shared by every transport in the process, so a test's change would
    // carry over into the next one.
    void TearDown() override {
        TSocketTransport::SetAllowOldTls(false);
        TSocketTransport::SetConnectTimeoutMs(10000);
    }
    // Returns the path of a file in m_Dir, valid as long as the fixture lives. A second call with
    // the same name targets the same file.
    std::string WriteCa(const std::string &pem, const char *name = "ca.crt") {
        const QString path = m_Dir.filePath(QString::fromLatin1(name));
        EXPECT_TRUE(TestCertificates::WriteFile(path, pem));
        return path.toStdString();
    }
    FakePhoneSystemOptions TlsOptions(const TestKeyPair &server) {
        FakePhoneSystemOptions o;
        o.Tls = true;
        o.CertificatePem = server.CertificatePem;
        o.KeyPem = server.KeyPem;
        return o;
    }
    QTemporaryDir m_Dir;
    TestCertificates m_Certs;
};

TEST_F(SocketTransportTest, PlainConnectionCarriesBytesBothWays) {
    FakePhoneSystem fake;
    TSocketTransport t;
    t.Connect("127.0.0.1", fake.Port());
    EXPECT_TRUE(t.IsOpen());
    EXPECT_FALSE(t.IsTls());
    EXPECT_EQ(t.TlsVersion(), 0);
    EXPECT_EQ(t.LocalAddress(), "127.0.0.1");
    // A peer that vanished without a word is noticed by the system.
    const TSocketTransport::TKeepAlive k = t.KeepAlive();
    // The system sends its first probe after 60 seconds of silence, then one every 10 seconds, and
    // gives up after 6 without an answer: a dead peer is noticed after about 60 + 6 * 10 = 120
    // seconds.
    EXPECT_EQ(k.Idle, 60);
    EXPECT_EQ(k.Interval, 10);
    EXPECT_EQ(k.Probes, 6);
    const std::string answer = Upgrade(t);
    EXPECT_EQ(answer.rfind("HTTP/1.1 101", 0), 0u) << answer;
    ASSERT_TRUE(fake.WaitForUpgradeRequests(1, 5000));
    EXPECT_EQ(fake.UpgradeRequests()[0], kRequest);

    // Three payload bytes make six on the wire: 0x81 for a final text frame, 0x04 for the length,
    // the 2 passed here, then 1, 2, 3. The length is 4 because the leading 2 counts as payload.
    ASSERT_TRUE(fake.SendFrame(2, {1, 2, 3}));
    ASSERT_TRUE(ReadAtLeast(t, 6));
    EXPECT_EQ(t.Buffered(), 6u);
    std::uint8_t bytes[6];
    // Asks for more than is there, and more than the array holds: Take must stop at the 6 bytes
    // available.
    EXPECT_EQ(t.Take(bytes, 10), 6u);
    EXPECT_EQ(std::vector<std::uint8_t>(bytes, bytes + 6),
              (std::vector<std::uint8_t>{0x81, 0x04, 2, 1, 2, 3}));
    EXPECT_EQ(t.Available(), 0u);
    EXPECT_FALSE(t.ReadInput(10)); // nothing more: a time-out, not an error
}

// One handshake: the names and addresses in the server's certificate, the host the client dials,
// the CA it trusts and the versions allowed. A MaxTls of 0 sets no upper limit, so TLS 1.3 is
// expected.
struct TlsCase {
    const char *Name;
    std::vector<std::string> Dns;
    std::vector<std::string> Ips;
    const char *Host;
    enum { OwnCa, NoCa, OtherCa } Trust;
    int MaxTls;
    bool AllowOld;
    bool Succeeds;
};

class SocketTransportTlsTest : public SocketTransportTest, public ::testing::WithParamInterface<TlsCase> {};

TEST_P(SocketTransportTlsTest, HandshakeChecksChainAddressAndVersion) {
    const TlsCase &c = GetParam();
    FakePhoneSystemOptions o = TlsOptions(m_Certs.MakeServerCertificate(c.Dns, c.Ips));
    o.MaxTlsVersion = c.MaxTls;
    FakePhoneSystem fake(o);
    TestCertificates other("Another CA");
    TTlsSettings tls;
    tls.ServerName = c.Host;
    // With NoCa the CaFile stays unset, and the connection must then fail: having no CA to check
    // against does not turn the check off.
    if (c.Trust == TlsCase::OwnCa)
        tls.CaFile = WriteCa(m_Certs.CaPem());
    else if (c.Trust == TlsCase::OtherCa)
        tls.CaFile = WriteCa(other.CaPem());
    std::vector<TPeerCertificateInfo> seen;
    tls.OnVerify = [&seen](const TPeerCertificateInfo &info) { seen.push_back(info); };
    TSocketTransport::SetAllowOldTls(c.AllowOld);

    TSocketTransport t;
    if (!c.Succeeds) {
        // A wrong chain, a wrong name and a version that is too old all have to surface as
        // ETlsError, with the transport left closed.
        EXPECT_THROW(t.Connect(c.Host, fake.Port(), &tls), ETlsError);
        EXPECT_FALSE(t.IsOpen());
        return;
    }
    ASSERT_NO_THROW(t.Connect(c.Host, fake.Port(), &tls));
    EXPECT_TRUE(t.IsTls());
    // The highest version both sides have.
    EXPECT_EQ(t.TlsVersion(), c.MaxTls != 0 ? c.MaxTls : TLS1_3_VERSION);
    EXPECT_EQ(Upgrade(t).rfind("HTTP/1.1 101", 0), 0u);
    ASSERT_FALSE(seen.empty());
    // OpenSSL reports the chain from the CA down to the server, so the last report is the server's
    // own certificate at depth 0.
    EXPECT_EQ(seen.back().Depth, 0);
    EXPECT_TRUE(seen.back().Ok);
    EXPECT_FALSE(seen.back().SerialNumber.empty());
    EXPECT_FALSE(seen.back().NotBefore.empty());
    EXPECT_EQ(seen.back().SignatureType, "ecdsa-with-SHA256");
    // Names are announced for the server's choice of certificate, addresses are not.
    EXPECT_EQ(fake.ServerNameIndication(), std::string(c.Host) == "127.0.0.1" ? "" : c.Host);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SocketTransportTlsTest,
    ::testing::Values(
        TlsCase{"TrustedAddress", {"localhost"}, {"127.0.0.1"}, "127.0.0.1", TlsCase::OwnCa, 0, false, true},
        TlsCase{"TrustedName", {"localhost"}, {"127.0.0.1"}, "localhost", TlsCase::OwnCa, 0, false, true},
        TlsCase{"NoCaFile", {"localhost"}, {"127.0.0.1"}, "127.0.0.1", TlsCase::NoCa, 0, false, false},
        TlsCase{"OtherCa", {"localhost"}, {"127.0.0.1"}, "127.0.0.1", TlsCase::OtherCa, 0, false, false},
        TlsCase{"WrongAddress", {"localhost"}, {"127.0.0.2"}, "127.0.0.1", TlsCase::OwnCa, 0, false, false},
        TlsCase{"WrongName", {"pbx.example"}, {"127.0.0.1"}, "localhost", TlsCase::OwnCa, 0, false, false},
        TlsCase{"Tls12PhoneSystem",
                {"localhost"},
                {"127.0.0.1"},
                "127.0.0.1",
                TlsCase::OwnCa,
                TLS1_2_VERSION,
                false,
                true},
        TlsCase{"OldTlsRefused",
                {"localhost"},
                {"127.0.0.1"},
                "127.0.0.1",
                TlsCase::OwnCa,
                TLS1_1_VERSION,
                false,
                false},
        TlsCase{"OldTlsAllowed",
                {"localhost"},
                {"127.0.0.1"},
                "127.0.0.1",
                TlsCase::OwnCa,
                TLS1_1_VERSION,
                true,
                true}),
    [](const ::testing::TestParamInfo<TlsCase> &info) { return std::string(info.param.Name); });

TEST_F(SocketTransportTest, RefusedConnectionIsASocketErrorButNotUnreachable) {
    TSocketTransport t;
    // The handler for an unreachable host stands first, so that an error of that kind is reported
    // as wrong even if ESocketError would match it as well.
    try {
        t.Connect("127.0.0.1", UnusedPort());
        FAIL() << "connected to a closed port";
    } catch (const EHostUnreachableError &) {
        FAIL() << "a refusal is not an unreachable host";
    } catch (const ESocketError &e) {
        EXPECT_EQ(e.LastError(), ECONNREFUSED);
    }
}

TEST_F(SocketTransportTest, ConnectGivesUpAfterTheTimeOut) {
    // A listener whose accept queue is full: the kernel drops further connection requests unanswered.
    const int listener = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(bind(listener, reinterpret_cast<sockaddr *>(&addr), sizeof addr), 0);
    // With a backlog of 0, Linux still queues one finished connection. Of the three fillers below
    // one gets in, and the others keep waiting for an answer.
    ASSERT_EQ(listen(listener, 0), 0);
    socklen_t len = sizeof addr;
    getsockname(listener, reinterpret_cast<sockaddr *>(&addr), &len);
    std::vector<int> fillers;
    for (int i = 0; i < 3; ++i) {
        const int fd = socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK, 0);
        // In progress, or queued: either way it holds a place.
        (void)connect(fd, reinterpret_cast<sockaddr *>(&addr), sizeof addr);
        fillers.push_back(fd);
    }
    // The queue is full once one of them is through.
    std::vector<pollfd> waiting;
    for (const int fd : fillers)
        waiting.push_back(pollfd{fd, POLLOUT, 0});
    // Returns as soon as one filler is connected, which is the moment the queue is full;
    // connecting earlier could take that place and succeed.
    ASSERT_GT(poll(waiting.data(), waiting.size(), 5000), 0);

    TSocketTransport::SetConnectTimeoutMs(300);
    TSocketTransport t;
    const auto start = std::chrono::steady_clock::now();
    try {
        t.Connect("127.0.0.1", ntohs(addr.sin_port));
        ADD_FAILURE() << "connected";
    } catch (const EHostUnreachableError &e) {
        EXPECT_EQ(e.LastError(), ETIMEDOUT);
    }
    const auto took = std::chrono::steady_clock::now() - start;
    // The lower bound sits a little under the 300 ms limit to leave room for timer rounding. The
    // upper bound is far below the usual 10 seconds, which shows that the changed limit was in
    // force.
    EXPECT_GE(took, std::chrono::milliseconds(250));
    EXPECT_LT(took, std::chrono::seconds(3));
    for (const int fd : fillers)
        ::close(fd);
    ::close(listener);
}

TEST_F(SocketTransportTest, TlsCloseNotifyBehindTheLastBytesEndsTheInput) {
    // The listener and the certificate are set up before the thread starts, because a failed
    // ASSERT returns from the test, and leaving with a joinable std::thread ends the process. From
    // the thread's start to its join the test body uses no ASSERT.
    const int listener = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(bind(listener, reinterpret_cast<sockaddr *>(&addr), sizeof addr), 0);
    ASSERT_EQ(listen(listener, 1), 0);
    socklen_t len = sizeof addr;
    getsockname(listener, reinterpret_cast<sockaddr *>(&addr), &len);

    const TestKeyPair &pair = m_Certs.Server();
    SSL_CTX *ctx = SSL_CTX_new(TLS_server_method());
    BIO *certBio = BIO_new_mem_buf(pair.CertificatePem.data(), static_cast<int>(pair.CertificatePem.size()));
    BIO *keyBio = BIO_new_mem_buf(pair.KeyPem.data(), static_cast<int>(pair.KeyPem.size()));
    X509 *cert = PEM_read_bio_X509(certBio, nullptr, nullptr, nullptr);
    EVP_PKEY *key = PEM_read_bio_PrivateKey(keyBio, nullptr, nullptr, nullptr);
    ASSERT_EQ(SSL_CTX_use_certificate(ctx, cert), 1);
    ASSERT_EQ(SSL_CTX_use_PrivateKey(ctx, key), 1);

    // The peer says goodbye right behind its last bytes and leaves the socket open.
    std::atomic<bool> done{false};
    // Set when the peer has finished writing. Its counterpart, done, keeps the peer's socket open
    // until the client has finished reading, so the end of input can come from the TLS
    // close_notify alone and not from a closed TCP connection.
    std::atomic<bool> sent{false};
    std::thread peer([&] {
        const int fd = accept(listener, nullptr, nullptr);
        SSL *ssl = SSL_new(ctx);
        SSL_set_fd(ssl, fd);
        {
            // A client that gave up (a loaded machine) must not end the test with SIGPIPE.
            TSigPipeGuard guard;
            if (SSL_accept(ssl) == 1) {
                SSL_write(ssl, "bye", 3);
                // Sends close_notify without waiting for the client's own, so the thread goes on
                // at once.
                SSL_shutdown(ssl);
            }
        }
        // Set even if the handshake failed, so the test does not wait for its full time limit.
        sent.store(true);
        while (!done.load())
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        SSL_free(ssl);
        ::close(fd);
    });

    TTlsSettings tls;
    tls.ServerName = "127.0.0.1";
    tls.CaFile = WriteCa(m_Certs.CaPem());
    TSocketTransport t;
    bool closed = false;
    try {
        t.Connect("127.0.0.1", ntohs(addr.sin_port), &tls);
        // Both records are in the socket once the peer has written them (loopback).
        const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while (!sent.load() && std::chrono::steady_clock::now() < giveUp)
            std::this_thread::yield();
        EXPECT_TRUE(sent.load());
        // At most 20 reads of 50 ms, about one second. The close may be reported by the read that
        // brings the bytes or by a later one; both are accepted.
        for (int i = 0; i < 20 && !closed; ++i) {
            try {
                t.ReadInput(50);
            } catch (const EConnectionClosedError &) {
                closed = true;
            }
        }
    } catch (const ETransportError &e) {
        ADD_FAILURE() << e.what();
    }
    // The data must survive the exception: bytes decoded before the close was seen stay in the
    // input buffer.
    EXPECT_EQ(std::string(reinterpret_cast<const char *>(t.Data()), t.Available()), "bye");
    EXPECT_TRUE(closed);
    t.Close();
    // Releases the peer thread, which still uses ctx and its socket; the OpenSSL objects may be
    // freed only after the join.
    done.store(true);
    peer.join();
    X509_free(cert);
    EVP_PKEY_free(key);
    BIO_free(certBio);
    BIO_free(keyBio);
    SSL_CTX_free(ctx);
    ::close(listener);
}

// Runs each of its tests twice: the parameter is false for plain TCP and true for TLS.
class SocketTransportBothTest : public SocketTransportTest, public ::testing::WithParamInterface<bool> {
protected:
    std::unique_ptr<FakePhoneSystem> MakeFake() {
        return std::make_unique<FakePhoneSystem>(GetParam() ? TlsOptions(m_Certs.Server())
                                                            : FakePhoneSystemOptions{});
    }
    // Connects and completes the upgrade, so a test starts with the header already taken off the
    // input. The settings object ends with this call, so it serves the connect alone.
    void Open(TSocketTransport &t, FakePhoneSystem &fake) {
        TTlsSettings tls;
        tls.ServerName = "127.0.0.1";
        if (GetParam())
            tls.CaFile = WriteCa(m_Certs.CaPem());
        t.Connect("127.0.0.1", fake.Port(), GetParam() ? &tls : nullptr);
        ASSERT_EQ(Upgrade(t).rfind("HTTP/1.1 101", 0), 0u);
    }
};

TEST_P(SocketTransportBothTest, WritesToADroppedPeerFailWithoutSigpipe) {
    auto fake = MakeFake();
    TSocketTransport t;
    Open(t, *fake);
    fake->DropConnection();
    const std::vector<std::uint8_t> block(4096, 0x55);
    bool failed = false;
    // The first writes after the drop can still succeed, since the kernel accepts bytes until it
    // learns that the peer is gone. Up to 500 * 4096 = 2,048,000 bytes are offered before the test
    // gives up.
    for (int i = 0; i < 500 && !failed; ++i) {
        try {
            t.Write(block);
        } catch (const ETransportError &) {
            failed = true;
        }
    }
    EXPECT_TRUE(failed);
}

TEST_P(SocketTransportBothTest, ReadsEndWhenThePeerGoes) {
    auto fake = MakeFake();
    TSocketTransport t;
    Open(t, *fake);
    fake->DropConnection();
    // A single read would not do: a read that merely times out returns normally, so the close may
    // take several to show.
    EXPECT_THROW(
        {
            for (int i = 0; i < 100; ++i)
                t.ReadInput(50);
        },
        EConnectionClosedError);
}

TEST_P(SocketTransportBothTest, ShutdownWakesAReaderInAnotherThread) {
    auto fake = MakeFake();
    TSocketTransport t;
    Open(t, *fake);
    std::atomic<bool> ended{false};
    std::thread reader([&] {
        try {
            while (true)
                t.ReadInput(100);
        } catch (const ETransportError &) {
        }
        ended.store(true);
    });
    // The reader may not have entered its first read yet, so Shutdown has to work in either order:
    // by waking a read under way or by ending the next one.
    t.Shutdown();
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(2);
    while (!ended.load() && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    EXPECT_TRUE(ended.load());
    reader.join();
    // After Shutdown the transport counts as closed and refuses writes, although Close has not run
    // yet.
    EXPECT_FALSE(t.IsOpen());
    EXPECT_THROW(t.Write(std::vector<std::uint8_t>{1}), ESocketError);
    // Close comes after the join, so the socket is not released while the reader could still be
    // using it.
    t.Close();
}

// A reader waiting without any time limit, in ReadInput or ReadInto, is woken by Shutdown.
TEST_P(SocketTransportBothTest, ShutdownWakesAReaderWaitingWithoutATimeLimit) {
    for (const bool into : {false, true}) {
        SCOPED_TRACE(into ? "ReadInto" : "ReadInput");
        auto fake = MakeFake();
        TSocketTransport t;
        Open(t, *fake);
        std::atomic<bool> ended{false};
        std::atomic<bool> endOfStream{false};
        std::thread reader([&] {
            std::uint8_t byte;
            try {
                for (;;) {
                    if (into)
                        t.ReadInto(&byte, 1, -1);
                    else
                        t.ReadInput(-1);
                }
            } catch (const EConnectionClosedError &) {
                // The wake-up must look like an ordinary end of the connection; another transport
                // error ends the reader too but leaves endOfStream false.
                endOfStream.store(true);
            } catch (const ETransportError &) {
            }
            ended.store(true);
        });
        t.Shutdown();
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (!ended.load() && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        EXPECT_TRUE(ended.load());
        if (!ended.load())
            fake->DropConnection(); // lets the reader go, so that the test ends
        reader.join();
        EXPECT_TRUE(endOfStream.load());
        t.Close();
    }
}

// Bytes written in pieces of every size come out of ReadInto byte for byte, the buffered ones first.
TEST_P(SocketTransportBothTest, ReadIntoDeliversEveryByteInOrder) {
    auto fake = MakeFake();
    TSocketTransport t;
    Open(t, *fake);
    std::vector<std::uint8_t> sent(300000);
    // i * 7 alone would repeat every 256 bytes and hide a lost or swapped block of that size. The
    // added i / 251 shifts the pattern: byte 0 is 0, while byte 256 is (1792 + 1) mod 256 = 1.
    for (std::size_t i = 0; i < sent.size(); ++i)
        sent[i] = static_cast<std::uint8_t>(i * 7 + i / 251);
    std::thread writer([&] {
        const std::size_t pieces[] = {1, 2, 13, 4093, 65537, 100};
        std::size_t at = 0;
        for (std::size_t i = 0; at < sent.size(); ++i) {
            // One round of the six sizes is 69,746 bytes, so the data takes four full rounds and
            // part of a fifth; min cuts the last piece to what is left.
            const std::size_t n = std::min(pieces[i % std::size(pieces)], sent.size() - at);
            if (!fake->SendRaw(std::vector<std::uint8_t>(sent.begin() + static_cast<std::ptrdiff_t>(at),
                                                         sent.begin() + static_cast<std::ptrdiff_t>(at + n))))
                return;
            at += n;
        }
    });
    // Some bytes land in the input buffer first; ReadInto hands those out before it reads more.
    ASSERT_TRUE(ReadAtLeast(t, 1));
    std::vector<std::uint8_t> got(sent.size());
    std::size_t done = 0;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    // ReadInto may deliver less than asked, and 0 on a time-out, so the loop advances by what
    // really came.
    while (done < got.size() && std::chrono::steady_clock::now() < deadline)
        done += t.ReadInto(got.data() + done, std::min<std::size_t>(got.size() - done, 70000), 100);
    writer.join();
    ASSERT_EQ(done, got.size());
    EXPECT_TRUE(got == sent);
    EXPECT_EQ(t.ReadInto(got.data(), 1, 0), 0u); // nothing more: no error
}

// Three threads write while a fourth reads and the fake sends, all on one connection. Frames may
// mix in any order between writers, but the bytes of one frame must stay together.
TEST_P(SocketTransportBothTest, ConcurrentWritersAndAReaderKeepEveryFrameWhole) {
    auto fake = MakeFake();
    TSocketTransport t;
    Open(t, *fake);
    constexpr int kWriters = 3;
    constexpr int kFramesEach = 150;
    constexpr int kIncoming = 150;
    std::atomic<std::size_t> received{0};
    std::atomic<bool> stop{false};
    std::thread reader([&] {
        while (!stop.load()) {
            t.ReadInput(20);
            // Drops whatever is buffered and adds up its size; the incoming direction is checked
            // by byte count alone.
            received += t.Take(nullptr, t.Available());
        }
    });
    std::vector<std::thread> writers;
    writers.reserve(kWriters);
    for (int w = 0; w < kWriters; ++w) {
        writers.emplace_back([&t, w] {
            for (int i = 0; i < kFramesEach; ++i) {
                // Length and fill identify a message: writer 2 at i = 120 sends 320 bytes of value
                // 2 * 50 + 20 = 120. The writers' values do not overlap (0 to 49, 50 to 99, 100 to
                // 149), so bytes from another writer's frame would show.
                const std::vector<std::uint8_t> message(200 + i, static_cast<std::uint8_t>(w * 50 + i % 50));
                t.Write(
                    FakePhoneSystem::EncodeFrame(w + 1, message, true, 1, FakeLengthForm::Shortest, false));
            }
        });
    }
    std::size_t expected = 0;
    for (int i = 0; i < kIncoming; ++i) {
        const std::vector<std::uint8_t> message(100 + i, 7);
        ASSERT_TRUE(fake->SendFrame(2, message));
        // The size is taken from the encoder because the header grows: from i = 25 the payload
        // reaches 126 bytes with its leading byte, and the length then needs two more bytes.
        expected += FakePhoneSystem::EncodeFrame(2, message, true, 1, FakeLengthForm::Shortest, false).size();
    }
    for (auto &w : writers)
        w.join();
    for (int w = 0; w < kWriters; ++w) {
        // Each writer has a number of its own, w + 1, under which the fake collects its messages;
        // within one writer they must arrive in the order sent.
        ASSERT_TRUE(fake->WaitForMessages(w + 1, kFramesEach, 5000));
        const auto messages = fake->Messages(w + 1);
        for (int i = 0; i < kFramesEach; ++i)
            ASSERT_EQ(messages[i],
                      std::vector<std::uint8_t>(200 + i, static_cast<std::uint8_t>(w * 50 + i % 50)));
    }
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (received.load() < expected && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    // Stopping before the expected count is reached would leave frames unread; the reader sees the
    // flag after its current read of at most 20 ms.
    stop.store(true);
    reader.join();
    EXPECT_EQ(received.load(), expected);
}

INSTANTIATE_TEST_SUITE_P(Transport, SocketTransportBothTest, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool> &info) {
                             // Gives the two runs readable names in the test report instead of an
                             // index.
                             return info.param ? "Tls" : "Plain";
                         });

} // namespace
