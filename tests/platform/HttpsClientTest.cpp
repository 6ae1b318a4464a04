/*
 * Drives THttpsClient::Perform and THttpsClient::Download against a FakeWebService and checks both
 * ends: the reply the client returns and the requests the service recorded. The fixture writes the
 * certificate files into a temporary folder, and its helpers build service options and requests
 * that fit together, so a test changes just the setting it is about. Answers have to be registered
 * before the request goes out, and the records are read after it has returned. The switch for old
 * TLS versions is static state shared by all tests in the process, which is why the fixture resets
 * it.
 */
#include "platform/HttpsClient.h"
#include "platform/SocketTransport.h"
#include "tests/support/FakeWebService.h"
#include "tests/support/TestCertificates.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <openssl/ssl.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

// Finds a loopback port on which nothing listens, for the case that needs a refused connection.
// The port stays zero in the address, so bind lets the system pick a free one. The number is not
// reserved once the socket is closed, so it should be used soon after the return.
std::uint16_t UnusedPort() {
    const int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bind(fd, reinterpret_cast<sockaddr *>(&addr), sizeof addr);
    socklen_t len = sizeof addr;
    // bind does not write the chosen port back into addr, so it has to be asked for.
    getsockname(fd, reinterpret_cast<sockaddr *>(&addr), &len);
    ::close(fd);
    return ntohs(addr.sin_port);
}

class HttpsClientTest : public ::testing::Test {
protected:
    // A failed ASSERT here keeps gtest from running the test body, so no test starts without the
    // certificate files it names through Path().
    void SetUp() override {
        ASSERT_TRUE(m_Dir.isValid());
        ASSERT_TRUE(m_Certs.WriteLinkFolder(m_Dir.path(), true));
    }
    // Without this, the OldTlsAllowed case would leave old versions enabled for whichever test
    // runs next in the process.
    void TearDown() override { TSocketTransport::SetAllowOldTls(false); }
    // Takes the key pair as a parameter so that the TLS cases can serve a certificate made for
    // other names.
    FakeWebServiceOptions Options(const TestKeyPair &server) const {
        FakeWebServiceOptions o;
        o.CertificatePem = server.CertificatePem;
        o.KeyPem = server.KeyPem;
        return o;
    }
    FakeWebServiceOptions Options() const { return Options(m_Certs.Server()); }
    // Trust is part of the request: CaFile names the authority the service's certificate must
    // chain to. Tests of other trust settings overwrite it afterwards.
    THttpsRequest Request(const FakeWebService &web, const std::string &target) const {
        THttpsRequest r;
        r.Url = web.Url(target);
        r.CaFile = Path("ca.crt");
        return r;
    }
    // Only joins the names and does not look at the disk, so it also serves for files that are
    // meant to be absent.
    std::string Path(const char *name) const {
        return m_Dir.filePath(QString::fromLatin1(name)).toStdString();
    }
    // gtest builds a new fixture for each test, so each has its own folder, which QTemporaryDir
    // removes on destruction.
    QTemporaryDir m_Dir;
    TestCertificates m_Certs;
};

TEST_F(HttpsClientTest, GetSendsHeadersAsGivenAndReturnsBodyAndHeaders) {
    FakeWebService web(Options());
    // The answer is registered under the target with its query, the same text that the request
    // asks for.
    web.SetAnswer("/data?x=1", {200, {}, {"X-Answer: yes", "Content-Type: text/plain"}, "hello", 1, 0});
    THttpsRequest r = Request(web, "/data?x=1");
    r.Headers = {"X-User-Client: Ovarn-Rolvat", "Authorization: Basic b3A6cHc="};
    const THttpsReply reply = THttpsClient::Perform(r);
    ASSERT_TRUE(reply.Ok()) << reply.ErrorText;
    EXPECT_EQ(reply.Status, 200);
    EXPECT_EQ(reply.Body, "hello");
    // The service sent "X-Answer", so this also shows that header lookup ignores case.
    EXPECT_EQ(reply.Header("x-answer"), "yes");
    EXPECT_EQ(reply.Header("Content-Length"), "5");
    // An absent header reads as an empty string, so Header() alone cannot tell it from one sent
    // with an empty value.
    EXPECT_EQ(reply.Header("Missing"), "");
    ASSERT_EQ(web.Requests().size(), 1u);
    const FakeWebRequest got = web.Requests()[0];
    EXPECT_EQ(got.Method, "GET");
    EXPECT_EQ(got.Target, "/data?x=1");
    EXPECT_EQ(got.Header("X-User-Client"), "Ovarn-Rolvat");
    EXPECT_EQ(got.Header("Authorization"), "Basic b3A6cHc=");
    EXPECT_EQ(got.ClientCertificateSubject, ""); // none asked for
}

TEST_F(HttpsClientTest, PostCarriesItsBodyWithoutWaitingForContinue) {
    FakeWebService web(Options());
    // Echoing the body lets one comparison cover both directions, the upload and the equally long
    // reply.
    web.SetHandler(
        [](const FakeWebRequest &req) { return FakeWebAnswer{200, {}, {}, "echo:" + req.Body, 1, 0}; });
    THttpsRequest r = Request(web, "/soap");
    r.Method = "POST";
    r.Headers = {"Content-Type: text/xml; charset=utf-8", "SOAPAction: \"urn:Do\""};
    // 70000 bytes plus the 6 of the end mark; a body cut short would lose the mark.
    r.Body = std::string(70000, 'b').append("<end/>");
    const THttpsReply reply = THttpsClient::Perform(r);
    ASSERT_TRUE(reply.Ok()) << reply.ErrorText;
    EXPECT_EQ(reply.Body, "echo:" + r.Body);
    const FakeWebRequest got = web.Requests().at(0);
    EXPECT_EQ(got.Method, "POST");
    EXPECT_EQ(got.Body, r.Body);
    EXPECT_EQ(got.Header("Content-Type"), "text/xml; charset=utf-8");
    EXPECT_EQ(got.Header("SOAPAction"), "\"urn:Do\"");
    // A client that sends Expect: 100-continue holds its body back until the server gives an
    // interim answer or a wait runs out.
    EXPECT_FALSE(got.HasHeader("Expect"));
}

TEST_F(HttpsClientTest, DownloadWritesOnlyTheBodyOfA200) {
    FakeWebService web(Options());
    const std::string package(300000, 'p');
    web.SetAnswer("/pkg", {200, {}, {}, package, 4, 0});
    QFile file(m_Dir.filePath(QStringLiteral("pkg.bin")));
    // NewOnly makes open fail if the file exists, so the size checked below comes from this
    // download alone.
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::NewOnly));
    std::uint64_t lastReceived = 0, lastTotal = 0;
    THttpsRequest r = Request(web, "/pkg");
    // Returning true lets the transfer go on; ProgressCallbackAbortsASlowTransfer covers the other
    // answer.
    r.OnProgress = [&](std::uint64_t received, std::uint64_t total) {
        lastReceived = received;
        lastTotal = total;
        return true;
    };
    const THttpsReply reply = THttpsClient::Download(r, file);
    file.close();
    ASSERT_TRUE(reply.Ok()) << reply.ErrorText;
    // The body of a 200 goes to the file alone and is not kept in the reply as well.
    EXPECT_TRUE(reply.Body.empty());
    EXPECT_EQ(file.size(), static_cast<qint64>(package.size()));
    // The last progress call has to report the complete transfer, 300000 of 300000 bytes.
    EXPECT_EQ(lastReceived, package.size());
    EXPECT_EQ(lastTotal, package.size());
}

TEST_F(HttpsClientTest, AnyStatusButOkFailsWithTheStatusAndNoRedirectIsFollowed) {
    FakeWebService web(Options());
    web.SetAnswer("/moved", {302, {}, {"Location: /pkg"}, "moved", 1, 0});
    // The redirect's target exists, so a client that followed it would come back with 200 and
    // "package" and fail the checks.
    web.SetAnswer("/pkg", {200, {}, {}, "package", 1, 0});
    web.SetAnswer("/secret", {401, {}, {"WWW-Authenticate: Basic realm=\"x\""}, "denied", 1, 0});
    web.SetAnswer("/none", {404, {}, {}, "not here", 1, 0});
    web.SetAnswer("/broken", {500, {}, {}, "<fault/>", 1, 0});
    // 206 lies in the success range but still counts as a failure, since a partial body is not the
    // whole resource.
    web.SetAnswer("/partial", {206, {}, {}, "part", 1, 0});
    const struct {
        const char *Target;
        int Status;
        const char *Body;
    } cases[] = {{"/moved", 302, "moved"},
                 {"/secret", 401, "denied"},
                 {"/none", 404, "not here"},
                 {"/broken", 500, "<fault/>"},
                 {"/partial", 206, "part"}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Target);
        // Clearing per case makes the count at the end of the loop mean this case only: one
        // request from Perform and one from Download. A followed redirect would add to it.
        web.ClearRecords();
        const THttpsReply memory = THttpsClient::Perform(Request(web, c.Target));
        EXPECT_EQ(memory.Result, THttpsResult::HttpStatus);
        EXPECT_EQ(memory.Status, c.Status);
        EXPECT_EQ(memory.Body, c.Body);
        // Skips the leading slash, so "/moved" gives the file name "outmoved".
        QFile file(m_Dir.filePath(QStringLiteral("out") + QString::fromLatin1(c.Target + 1)));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::NewOnly));
        const THttpsReply download = THttpsClient::Download(Request(web, c.Target), file);
        file.close();
        EXPECT_EQ(download.Result, THttpsResult::HttpStatus);
        EXPECT_EQ(download.Status, c.Status);
        // On a failed status, Download puts the body in the reply and leaves the file empty, so an
        // error page never ends up as file content.
        EXPECT_EQ(download.Body, c.Body);
        EXPECT_EQ(file.size(), 0);
        EXPECT_EQ(web.Requests().size(), 2u);
    }
}

// One row of the TLS table: what the client trusts, which names the service's certificate carries,
// which versions each side accepts, and the result that must follow.
struct TlsCase {
    const char *Name;
    enum { OwnCa, NoCa, OtherCa, MissingCaFile } Trust;
    std::vector<std::string> Dns;
    std::vector<std::string> Ips;
    // Caps the service's version, not the client's; rows that set no cap use 0.
    int MaxTls;
    bool AllowOld;
    THttpsResult Result;
};

// The second base supplies GetParam(); the first brings the certificates and the reset of the old
// TLS switch.
class HttpsClientTlsTest : public HttpsClientTest, public ::testing::WithParamInterface<TlsCase> {};

TEST_P(HttpsClientTlsTest, ChainHostAndVersionAreChecked) {
    const TlsCase &c = GetParam();
    // The certificate comes from the fixture's own authority in every row, so a row changes the
    // trust through CaFile and not through the certificate.
    FakeWebServiceOptions o = Options(m_Certs.MakeServerCertificate(c.Dns, c.Ips));
    o.MaxTlsVersion = c.MaxTls;
    FakeWebService web(o);
    web.SetDefaultAnswer({200, {}, {}, "ok", 1, 0});
    TestCertificates other("Another CA");
    ASSERT_TRUE(TestCertificates::WriteFile(m_Dir.filePath(QStringLiteral("other.crt")), other.CaPem()));
    // Has to be set before Perform, which makes the connection.
    TSocketTransport::SetAllowOldTls(c.AllowOld);
    THttpsRequest r = Request(web, "/");
    r.CaFile = c.Trust == TlsCase::OwnCa           ? Path("ca.crt")
               : c.Trust == TlsCase::OtherCa       ? Path("other.crt")
               : c.Trust == TlsCase::MissingCaFile ? Path("absent.crt")
                                                   : std::string();
    const THttpsReply reply = THttpsClient::Perform(r);
    EXPECT_EQ(reply.Result, c.Result) << reply.ErrorText;
    // A refused handshake must also mean that no request reached the service, so nothing was sent
    // to a peer that failed the check.
    if (c.Result == THttpsResult::Ok)
        EXPECT_EQ(reply.Body, "ok");
    else
        EXPECT_TRUE(web.Requests().empty());
}

// Trusted is the baseline. Each failing row departs from it in one respect: the trust, the
// certificate's names or the version. OldTlsAllowed differs from OldTlsRefused only in the switch.
// gtest builds test names from Name, so it must be unique and hold only letters, digits and
// underscores.
INSTANTIATE_TEST_SUITE_P(
    Cases, HttpsClientTlsTest,
    ::testing::Values(
        TlsCase{"Trusted", TlsCase::OwnCa, {"localhost"}, {"127.0.0.1"}, 0, false, THttpsResult::Ok},
        TlsCase{"NoCaFile", TlsCase::NoCa, {"localhost"}, {"127.0.0.1"}, 0, false, THttpsResult::TlsFailed},
        TlsCase{"OtherCa", TlsCase::OtherCa, {"localhost"}, {"127.0.0.1"}, 0, false, THttpsResult::TlsFailed},
        TlsCase{"MissingCaFile",
                TlsCase::MissingCaFile,
                {"localhost"},
                {"127.0.0.1"},
                0,
                false,
                THttpsResult::TlsFailed},
        TlsCase{
            "WrongHost", TlsCase::OwnCa, {"pbx.example"}, {"127.0.0.2"}, 0, false, THttpsResult::TlsFailed},
        TlsCase{"OldTlsRefused",
                TlsCase::OwnCa,
                {"localhost"},
                {"127.0.0.1"},
                TLS1_1_VERSION,
                false,
                THttpsResult::TlsFailed},
        TlsCase{"OldTlsAllowed",
                TlsCase::OwnCa,
                {"localhost"},
                {"127.0.0.1"},
                TLS1_1_VERSION,
                true,
                THttpsResult::Ok}),
    [](const ::testing::TestParamInfo<TlsCase> &info) { return std::string(info.param.Name); });

TEST_F(HttpsClientTest, ClientCertificateIsOfferedWhenGivenAndRequiredByTheServer) {
    FakeWebServiceOptions o = Options();
    o.ClientCaPem = m_Certs.CaPem();
    o.RequireClientCertificate = true;
    FakeWebService web(o);
    THttpsRequest r = Request(web, "/");
    // With TLS 1.3 the refusal may come after the client's side of the handshake has ended.
    const THttpsResult without = THttpsClient::Perform(r).Result;
    // Either result is right, depending on whether the refusal reaches the client during its
    // handshake or after it.
    EXPECT_TRUE(without == THttpsResult::TlsFailed || without == THttpsResult::ConnectFailed);
    // The service may count the failure later than the client returns, so wait for it before
    // looking at the records.
    ASSERT_TRUE(web.WaitForHandshakeFailures(1, 5000));
    EXPECT_TRUE(web.Requests().empty());

    r.CertificateFile = Path("cert.crt");
    r.PrivateKeyFile = Path("key.key");
    const THttpsReply reply = THttpsClient::Perform(r);
    ASSERT_TRUE(reply.Ok()) << reply.ErrorText;
    // Index 0 is this request, because the refused attempt left no record.
    EXPECT_NE(web.Requests().at(0).ClientCertificateSubject.find("Pultra test client"), std::string::npos);

    // The certificate is still set, so this is a pair with its key missing.
    r.PrivateKeyFile = Path("absent.key");
    EXPECT_EQ(THttpsClient::Perform(r).Result, THttpsResult::TlsFailed);
}

TEST_F(HttpsClientTest, RefusedAddressesAndSettings) {
    // Default options carry no certificate, so this service speaks plain HTTP.
    FakeWebService plain({});
    plain.SetDefaultAnswer({200, {}, {}, "plain", 1, 0});
    const struct {
        std::string Url;
        std::string Method;
        bool AllowPlain;
        THttpsResult Result;
    } cases[] = {
        {plain.Url("/"), "GET", false, THttpsResult::BadRequest},
        {"ftp://127.0.0.1/x", "GET", true, THttpsResult::BadRequest},
        {"file:///etc/passwd", "GET", true, THttpsResult::BadRequest},
        {"https://127.0.0.1:" + std::to_string(UnusedPort()) + "/", "GET", false,
         THttpsResult::ConnectFailed},
        {plain.Url("/"), "PUT", true, THttpsResult::BadRequest},
        {plain.Url("/"), "GET", true, THttpsResult::Ok},
    };
    // These requests are built without Request(), so they carry no CaFile. The https case does not
    // need one, as it fails at the connection, before any certificate is seen. The ftp and file
    // cases set AllowPlain, which shows that the flag admits plain http and no other scheme.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Url + " " + c.Method);
        THttpsRequest r;
        r.Url = c.Url;
        r.Method = c.Method;
        r.AllowPlainHttp = c.AllowPlain;
        const THttpsReply reply = THttpsClient::Perform(r);
        EXPECT_EQ(reply.Result, c.Result) << reply.ErrorText;
    }
    // Only the last case may reach the service; the refused ones are turned down before anything
    // is sent.
    EXPECT_EQ(plain.Requests().size(), 1u);
}

TEST_F(HttpsClientTest, ProgressCallbackAbortsASlowTransfer) {
    FakeWebService web(Options());
    web.SetDefaultAnswer({200, {}, {}, std::string(200000, 's'), 200, 50});
    THttpsRequest r = Request(web, "/");
    // Goes on while nothing has arrived and stops at the first bytes of the body.
    r.OnProgress = [](std::uint64_t received, std::uint64_t) { return received == 0; };
    const THttpsReply reply = THttpsClient::Perform(r);
    EXPECT_EQ(reply.Result, THttpsResult::Aborted);
    // The status line had arrived before the abort, so the reply still carries it.
    EXPECT_EQ(reply.Status, 200);
    EXPECT_TRUE(web.WaitForAbortedAnswers(1, 20000));
}

TEST_F(HttpsClientTest, LimitsOnTimeAndSize) {
    FakeWebService web(Options());
    web.SetAnswer("/slow", {200, {}, {}, std::string(100000, 's'), 100, 100});
    web.SetAnswer("/big", {200, {}, {}, std::string(5000, 'b'), 1, 0});
    THttpsRequest slow = Request(web, "/slow");
    slow.TimeoutMs = 300;
    EXPECT_EQ(THttpsClient::Perform(slow).Result, THttpsResult::TimedOut);
    THttpsRequest big = Request(web, "/big");
    // One byte below the body's 5000; the limit itself is still allowed, as the next request
    // shows.
    big.MaxReplyBytes = 4999;
    EXPECT_EQ(THttpsClient::Perform(big).Result, THttpsResult::TooLarge);
    big.MaxReplyBytes = 5000;
    EXPECT_EQ(THttpsClient::Perform(big).Result, THttpsResult::Ok);
}

} // namespace
