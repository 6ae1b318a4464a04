// The cloud sign-in window: the authorisation address, the redirect listener driven over a loopback
// socket, and the code exchange at the fake web service's token endpoint over TLS with the test CA.
#include "console/collab/WebBrowser.h"
#include "console/Utilities.h"
#include "console/collab/CloudSignIn.h"
#include "engine/TraceLog.h"
#include "tests/console/ConsoleTestEnvironment.h"
#include "tests/support/DribblingClients.h"
#include "tests/support/EventPump.h"
#include "tests/support/FakeWebService.h"
#include "tests/support/TestCertificates.h"
#include "tests/support/TraceLogMark.h"

#include <QLabel>
#include <QPushButton>
#include <QTcpServer>
#include <QUrlQuery>

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <future>
#include <memory>
#include <string>
#include <vector>

namespace {

// Runs a cloud sign-in window against an in-process TLS token service, with a plain loopback
// socket in place of the browser. The fixture captures the address the window would have opened,
// reads the listener's port, state and challenge out of it, and has the fake service issue a code
// bound to them. The request to the listener goes out on a worker thread while the test thread
// pumps Qt events, because the window answers from that same event loop. The launcher, exchange
// timeout and helper tracer are set process-wide, so the fixture has to undo them after each test.
// The first group of tests needs no window and checks the parsing rules by tables of accepted and
// refused input.
constexpr int kWaitMs = 30000;

// One request on a fresh connection to 127.0.0.1:port, as a browser sends it; the whole answer, or
// empty when the connection was refused.
std::string SendRequest(quint16 port, const std::string &request) {
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    if (fd < 0)
        return {};
    // The limit applies to each receive: 2 * 30000 / 1000 = 60 seconds. It is shorter than the 90
    // seconds Answered pumps for, so a silent listener ends the worker before the test stops
    // waiting.
    timeval timeout{2 * kWaitMs / 1000, 0};
    ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    std::string answer;
    // MSG_NOSIGNAL turns a send to a closed connection into an error instead of a SIGPIPE that
    // would end the whole test run. A short send counts as failure too, and leaves the answer
    // empty.
    if (::connect(fd, reinterpret_cast<sockaddr *>(&address), sizeof address) == 0 &&
        ::send(fd, request.data(), request.size(), MSG_NOSIGNAL) == static_cast<ssize_t>(request.size())) {
        char buffer[4096];
        // Reading ends when the listener closes the connection or a receive fails, so a complete
        // answer depends on the listener closing after it has replied.
        for (ssize_t n; (n = ::recv(fd, buffer, sizeof buffer, 0)) > 0;)
            answer.append(buffer, static_cast<std::size_t>(n));
    }
    ::close(fd);
    return answer;
}

std::string Get(const std::string &target) {
    return "GET " + target + " HTTP/1.1\r\nHost: 127.0.0.1\r\nAccept: text/html\r\n\r\n";
}

std::string StatusLine(const std::string &answer) {
    // Without a line break, find gives npos and the whole text comes back; an empty answer
    // therefore yields an empty status line, which matches no expected status.
    return answer.substr(0, answer.find("\r\n"));
}

QString Param(const QUrl &url, const char *key) {
    // Percent escapes are decoded, so %2F comes back as a slash. A missing key gives an empty
    // string, and a repeated key gives its first value.
    return QUrlQuery(url).queryItemValue(QString::fromLatin1(key), QUrl::FullyDecoded);
}

bool IsBase64Url(const QString &text) {
    // isLetterOrNumber also accepts letters outside ASCII, hence the bound of 0x80. Empty text
    // passes, so callers check the length as well.
    for (const QChar c : text)
        if (!(c.unicode() < 0x80 && c.isLetterOrNumber()) && c != QLatin1Char('-') && c != QLatin1Char('_'))
            return false;
    return true;
}

class WebBrowserTest : public ConsoleTest {
protected:
    WebBrowserTest() {
        FakeWebServiceOptions options;
        options.CertificatePem = m_Certs.Server().CertificatePem;
        options.KeyPem = m_Certs.Server().KeyPem;
        m_Service = std::make_unique<FakeWebService>(options);
        m_Service->SetTokenEndpoint(FakeTokenEndpoint());
        TWebBrowserForm::SetExchangeTimeoutMs(kWaitMs);
        // The lambda records the address instead of starting a browser, and returns true as a
        // successful launch would. It holds this, so it must be removed before the fixture goes.
        TWebBrowserForm::SetBrowserLauncher([this](const QUrl &address) {
            m_Opened.push_back(address);
            return true;
        });
    }
    ~WebBrowserTest() override {
        // The window goes first, while everything it may still use exists. Left to member order,
        // m_HelperLog and m_Opened would be destroyed before it.
        m_Form.reset();
        TWebBrowserForm::SetBrowserLauncher(nullptr);
        TWebBrowserForm::SetExchangeTimeoutMs(0);
        // The tracer is a member of this fixture; the process-wide pointer must not outlive it.
        SetHelperTracer(nullptr);
        CloseTraceLog();
    }
    // This part is not in the constructor because the ASSERT macros return from the function they
    // stand in, which a constructor does not allow. The certificate folder is named after the
    // service's host without its port.
    void SetUp() override {
        ASSERT_TRUE(QDir().mkpath(ProgramDir() + QStringLiteral("/Certs/127.0.0.1")));
        ASSERT_TRUE(TestCertificates::WriteFile(ProgramDir() + QStringLiteral("/Certs/127.0.0.1/ca.crt"),
                                                m_Certs.CaPem()));
        OpenTraceLog();
        WriteTraceLine("---- cloud sign-in test ----");
        // The mark is taken after the heading line is written, so the test's own heading lies
        // before it.
        m_Trace = TTraceLogMark();
        // A tracer with no switch writes every helper line into the trace log.
        SetHelperTracer(&m_HelperLog);
        WriteServices(ServiceHost());
    }

    QString ServiceHost() const { return QStringLiteral("127.0.0.1:%1").arg(m_Service->Port()); }
    QString ServicesFile() const { return Path(QStringLiteral("Services.ini")); }
    void WriteServices(const QString &host) {
        WriteBytes(ServicesFile(), QStringLiteral("[Cloud Sign-In]\r\nHost=%1\r\n").arg(host).toUtf8());
    }

    // The window shown as the main window shows it, the browser sent to the address.
    QUrl StartSignIn() {
        // The new window is built before the assignment destroys the previous one, so for a moment
        // both exist. Any address from an earlier call belongs to a window that is gone
        // afterwards.
        m_Form = std::make_unique<TWebBrowserForm>(nullptr, ServicesFile());
        m_Form->setWindowTitle(QStringLiteral("Ovarn Kasso Login"));
        // An empty host makes the window take the one from the services file.
        const QString address = m_Form->SignInAddress(QString());
        m_Form->Navigate(address);
        // open returns at once, where exec would block here and leave the test no chance to send
        // the redirect.
        m_Form->open();
        return m_Opened.empty() ? QUrl() : m_Opened.back();
    }
    quint16 ListenerPort(const QUrl &address) const {
        return static_cast<quint16>(QUrl(Param(address, "redirect_uri")).port());
    }
    // A code the authorisation server gave for this address's challenge.
    std::string IssueCode(const QUrl &address, const QString &challenge = QString()) {
        // The code is tied to challenge, redirect address and client together. Passing a different
        // challenge yields a code that the window's own verifier cannot redeem, which is how the
        // tests provoke a refusal.
        return m_Service->IssueCode(
            (challenge.isEmpty() ? Param(address, "code_challenge") : challenge).toStdString(),
            Param(address, "redirect_uri").toStdString(), Param(address, "client_id").toStdString());
    }
    // The browser's request to the listener, sent while the window's event loop runs.
    static std::future<std::string> StartBrowsing(quint16 port, const std::string &request) {
        // The async policy forces a separate thread. A deferred call would run inside get on the
        // test thread and block the event loop that has to answer it. Port and request are
        // captured by value because the caller's copies may be gone by then.
        return std::async(std::launch::async, [port, request] { return SendRequest(port, request); });
    }
    static std::string Answered(std::future<std::string> &answer) {
        // A zero wait only polls the future, so events keep being handled between checks. If the
        // time runs out, the failure is recorded and get still blocks until the worker ends.
        EXPECT_TRUE(PumpEventsUntil(
            [&] { return answer.wait_for(std::chrono::seconds(0)) == std::future_status::ready; },
            3 * kWaitMs));
        return answer.get();
    }
    std::string Browse(quint16 port, const std::string &request) {
        auto answer = StartBrowsing(port, request);
        return Answered(answer);
    }
    std::string RedirectRequest(const QUrl &address, const std::string &code) {
        // The state goes in without escaping, which is fine for base64url text: letters, digits,
        // hyphen and underscore need none in a query.
        return Get("/?state=" + Param(address, "state").toStdString() + "&code=" + code +
                   "&scope=email+profile+kasso");
    }
    std::string Redirect(const QUrl &address, const std::string &code) {
        return Browse(ListenerPort(address), RedirectRequest(address, code));
    }
    // A redirect whose exchange the token endpoint holds up; the browser's answer is still to come.
    std::future<std::string> RedirectIntoSlowExchange() {
        FakeTokenEndpoint slow;
        // The 20 second delay stays below the 30 second exchange timeout set in the constructor,
        // so the exchange is still pending, not timed out, when the caller acts on the window.
        slow.DelayMs = 20000;
        m_Service->SetTokenEndpoint(slow);
        const QUrl address = StartSignIn();
        auto answer = StartBrowsing(ListenerPort(address), RedirectRequest(address, IssueCode(address)));
        // A recorded request shows that the exchange has reached the token endpoint. This works
        // only if no request was recorded before, so callers must come here with empty records.
        EXPECT_TRUE(PumpEventsUntil([&] { return !m_Service->Requests().empty(); }, kWaitMs));
        return answer;
    }
    QString Status() const { return m_Form->findChild<QLabel *>(QStringLiteral("StatusLabel"))->text(); }

    // Declared first and so destroyed last: the constructor draws the service's certificate and
    // key from it.
    TestCertificates m_Certs;
    std::unique_ptr<FakeWebService> m_Service;
    std::unique_ptr<TWebBrowserForm> m_Form;
    std::vector<QUrl> m_Opened;
    TTraceLogMark m_Trace;
    TTraced m_HelperLog;
};

} // namespace

TEST(CloudSignInRules, AccountsHostMustBePlain) {
    struct Case {
        const char *Host;
        bool Plain;
    };
    // The table fixes the edges: a port must lie in 1 to 65535, so 0, 65536 and a bare colon fail.
    // An IPv6 address needs both brackets and no zone. Scheme, path, user, query, fragment and
    // spaces are refused, not trimmed away.
    const Case cases[] = {
        {"accounts.example.com", true},
        {"127.0.0.1", true},
        {"127.0.0.1:8443", true},
        {"[::1]:443", true},
        {"login-eu.example", true},
        {"", false},
        {"https://accounts.example.com", false},
        {"accounts.example.com/oauth2", false},
        {"user@accounts.example.com", false},
        {"accounts.example.com ", false},
        {"accounts example.com", false},
        {"accounts.example.com:0", false},
        {"accounts.example.com:65536", false},
        {"accounts.example.com:", false},
        {"accounts.example.com?x=1", false},
        {"accounts.example.com#x", false},
        {"..", false},
        {".example.com", false},
        {"::1", false},
        {"[::1", false},
        {"[fe80::1%eth0]", false},
    };
    for (const Case &c : cases)
        EXPECT_EQ(IsPlainAccountsHost(QString::fromLatin1(c.Host)), c.Plain) << c.Host;
    // The name drops the port and, for IPv6, the brackets, so [::1]:443 becomes ::1.
    EXPECT_EQ(AccountsHostName(QStringLiteral("127.0.0.1:8443")), QStringLiteral("127.0.0.1"));
    EXPECT_EQ(AccountsHostName(QStringLiteral("[::1]:443")), QStringLiteral("::1"));
}

TEST(CloudSignInRules, ChallengeIsTheS256OfTheVerifier) {
    // The worked example of the PKCE standard.
    EXPECT_EQ(PkceChallenge(QStringLiteral("dBjftJeZ4CVP-mB92K27uhbUJU1p1r_wW1gFWFOEjXk")),
              QStringLiteral("E9Melhoa2OwvFrEMTJguCHaoeK1t8URWbuGJSstw-cM"));
}

TEST(CloudSignInRules, RedirectListenerTakesOnlyItsOwnRedirect) {
    const QString state = QStringLiteral("s7aT3");
    struct Case {
        const char *Head;
        const char *Code;
    };
    // Parameter order does not matter and the code is returned decoded, abc%2Fd as abc/d. A
    // repeated state or code is refused even when the first one is right, and so are another path,
    // another method, an absolute address and a request line without a version.
    const Case cases[] = {
        {"GET /?state=s7aT3&code=abc%2Fd HTTP/1.1\r\nHost: 127.0.0.1", "abc/d"},
        {"GET /?code=abc&state=s7aT3 HTTP/1.0", "abc"},
        {"GET /?state=s7aT4&code=abc HTTP/1.1", ""},
        {"GET /?code=abc HTTP/1.1", ""},
        {"GET /?state=s7aT3 HTTP/1.1", ""},
        {"GET /?state=s7aT3&code= HTTP/1.1", ""},
        {"GET /?state=s7aT3&state=x&code=abc HTTP/1.1", ""},
        {"GET /?state=s7aT3&code=abc&code=def HTTP/1.1", ""},
        {"GET /favicon.ico?state=s7aT3&code=abc HTTP/1.1", ""},
        {"POST /?state=s7aT3&code=abc HTTP/1.1", ""},
        {"GET http://127.0.0.1/?state=s7aT3&code=abc HTTP/1.1", ""},
        {"GET /?state=s7aT3&code=abc", ""},
        {"", ""},
    };
    for (const Case &c : cases)
        EXPECT_EQ(RedirectCode(QByteArray(c.Head), QStringLiteral("/"), state), QString::fromLatin1(c.Code))
            << c.Head;
    // An empty expected state must not match an empty received one; otherwise a listener with no
    // sign-in under way would accept any code.
    EXPECT_EQ(RedirectCode("GET /?state=&code=abc HTTP/1.1", QStringLiteral("/"), QString()), QString());
}

TEST(CloudSignInRules, RedirectSettingMustBeLoopbackHttp) {
    struct Case {
        const char *Setting;
        bool Valid;
        const char *Path;
    };
    // Only the plain http scheme with a loopback host passes, and a setting without a path reads
    // as the path "/". The port is not part of these settings; RedirectUri adds it once the
    // listener has one.
    const Case cases[] = {
        {"http://127.0.0.1", true, "/"},      {"http://localhost/signed-in", true, "/signed-in"},
        {"http://[::1]", true, "/"},          {"https://127.0.0.1", false, ""},
        {"http://example.com", false, ""},    {"http://10.0.0.1", false, ""},
        {"http://u@127.0.0.1", false, ""},    {"http://127.0.0.1/?x=1", false, ""},
        {"http://127.0.0.1/#top", false, ""}, {"127.0.0.1", false, ""},
    };
    for (const Case &c : cases) {
        const TRedirectTarget target = ReadRedirectTarget(QString::fromLatin1(c.Setting));
        EXPECT_EQ(target.Valid, c.Valid) << c.Setting;
        if (c.Valid) {
            EXPECT_EQ(target.Path, QString::fromLatin1(c.Path)) << c.Setting;
        }
    }
    EXPECT_EQ(RedirectUri(QStringLiteral("http://127.0.0.1"), 45123),
              QStringLiteral("http://127.0.0.1:45123"));
}

TEST(CloudSignInRules, TokenReplyNeedsBothTokens) {
    EXPECT_TRUE(ReadTokenReply(R"({"access_token":"a","id_token":"i","token_type":"Bearer"})").Ok());
    for (const char *body :
         {R"({"access_token":"a"})", R"({"id_token":"i"})", R"({"access_token":"","id_token":"i"})",
          R"({"access_token":1,"id_token":"i"})", "[]", "access_token=a&id_token=i", ""}) {
        // A reply is all or nothing: with only an access token present, that token is dropped too,
        // so no caller can pick up half a sign-in.
        const TTokenReply reply = ReadTokenReply(body);
        EXPECT_TRUE(reply.AccessToken.isEmpty() && reply.IdToken.isEmpty()) << body;
    }
}

TEST_F(WebBrowserTest, AddressCarriesTheListenerAndAFreshStateAndChallenge) {
    const QUrl address = StartSignIn();
    ASSERT_EQ(m_Opened.size(), 1u);
    EXPECT_EQ(m_Form->size(), QSize(888, 458));
    EXPECT_EQ(m_Form->windowTitle(), QStringLiteral("Ovarn Kasso Login"));
    const quint16 port = ListenerPort(address);
    ASSERT_NE(port, 0);
    // The encoded text is compared, not the parsed query, so the order of the parameters and the
    // unescaped redirect address are fixed as well.
    const QString text = QString::fromUtf8(address.toEncoded());
    const QString expectedStart = QStringLiteral("https://%1/oauth2/authorize?client_id=3c0e7d19b2f6a08e4d51"
                                                 "&redirect_uri=http://127.0.0.1:%2&response_type=code"
                                                 "&access_type=online&scope=email+profile+kasso&state=")
                                      .arg(ServiceHost())
                                      .arg(port);
    EXPECT_TRUE(text.startsWith(expectedStart)) << text.toStdString();
    EXPECT_TRUE(text.endsWith(QStringLiteral("&code_challenge_method=S256"))) << text.toStdString();
    const QString state = Param(address, "state");
    const QString challenge = Param(address, "code_challenge");
    // 43 base64url characters are the fewest that can carry 256 bits, at 6 bits each.
    EXPECT_GE(state.size(), 43);
    EXPECT_TRUE(IsBase64Url(state));
    // A SHA-256 digest has 32 bytes, and 256 bits at 6 per character need 43 characters without
    // padding.
    EXPECT_EQ(challenge.size(), 43);
    EXPECT_TRUE(IsBase64Url(challenge));

    // Another sign-in draws anew; the host given wins over the setting.
    TWebBrowserForm other(nullptr, ServicesFile());
    const QUrl second(other.SignInAddress(QStringLiteral("accounts.example.com")));
    EXPECT_EQ(second.host(), QStringLiteral("accounts.example.com"));
    EXPECT_NE(Param(second, "state"), state);
    EXPECT_NE(Param(second, "code_challenge"), challenge);
    // The first window is still listening, so the second listener cannot have been given the same
    // port.
    EXPECT_NE(ListenerPort(second), port);

    // The window shows the address and opens it again.
    m_Form->findChild<QPushButton *>(QStringLiteral("OpenAgainButton"))->click();
    // The count goes from one to two through the click alone: building the second window's address
    // opened no browser.
    ASSERT_EQ(m_Opened.size(), 2u);
    EXPECT_EQ(m_Opened[1], address);
}

TEST_F(WebBrowserTest, NoUsableHostGivesNoAddress) {
    for (const char *host : {"", "https://accounts.example.com", "a.example.com/x", "u@a.example.com"}) {
        WriteServices(QString::fromLatin1(host));
        TWebBrowserForm form(nullptr, ServicesFile());
        EXPECT_TRUE(form.SignInAddress(QString()).isEmpty()) << host;
        // The listener is a child of the form. A refused host must leave it closed, since there is
        // no sign-in whose redirect it could take.
        EXPECT_TRUE(form.findChild<QTcpServer *>()->serverPort() == 0 &&
                    !form.findChild<QTcpServer *>()->isListening())
            << host;
    }
}

TEST_F(WebBrowserTest, RedirectWithTheRightStateSignsInOnce) {
    const QUrl address = StartSignIn();
    const std::string code = IssueCode(address);
    const std::string answer = Redirect(address, code);
    EXPECT_EQ(StatusLine(answer), "HTTP/1.1 200 OK");
    EXPECT_NE(answer.find("You can close this window."), std::string::npos);
    // 1 is QDialog's accepted result; the window closes itself once both tokens are in.
    EXPECT_EQ(m_Form->result(), 1);
    EXPECT_FALSE(m_Form->isVisible());
    EXPECT_EQ(m_Form->AccessToken(), QStringLiteral("fake-access-token"));
    EXPECT_EQ(m_Form->IdToken(), QStringLiteral("fake-id-token"));
    ASSERT_EQ(m_Service->TokensIssued(), 1);

    // A second redirect is refused and changes nothing.
    EXPECT_EQ(StatusLine(Redirect(address, IssueCode(address))), "HTTP/1.1 400 Bad Request");
    // The second redirect carried the right state and a newly issued code, so its refusal comes
    // from the sign-in being finished. The count of one shows that this code never reached the
    // token endpoint.
    EXPECT_EQ(m_Service->Requests().size(), 1u);
    EXPECT_EQ(m_Form->result(), 1);
    EXPECT_EQ(m_Form->AccessToken(), QStringLiteral("fake-access-token"));

    // Neither the tokens nor the code nor the verifier reach the trace.
    const std::string body = m_Service->Requests().at(0).Body;
    // The window does not hand out its verifier, so it is taken from the form-encoded body posted
    // to the token endpoint.
    const std::string verifier = QUrlQuery(QString::fromStdString(body))
                                     .queryItemValue(QStringLiteral("code_verifier"), QUrl::FullyDecoded)
                                     .toStdString();
    // An empty verifier would be found at position 0 of any text and make the search of the trace
    // below meaningless.
    ASSERT_EQ(verifier.size(), 43u);
    // The two expected lines are looked for first: they prove that the trace was captured, without
    // which the absence of the secrets would say nothing.
    const std::string trace = m_Trace.Text().toStdString();
    EXPECT_NE(trace.find("cloud sign-in started"), std::string::npos) << trace;
    EXPECT_NE(trace.find("cloud sign-in succeeded"), std::string::npos) << trace;
    for (const std::string &secret :
         {std::string("fake-access-token"), std::string("fake-id-token"), code, verifier})
        EXPECT_EQ(trace.find(secret), std::string::npos) << secret;
}

// A local program that holds every slot with requests it never finishes, and connects again when it
// is cut, does not keep the browser's redirect out; its requests are cut.
TEST_F(WebBrowserTest, DribblingLocalConnectionsDoNotStarveTheRedirect) {
    const QUrl address = StartSignIn();
    const quint16 port = ListenerPort(address);
    TDribblingClients dribblers(port, 16);
    // The redirect waits until all 16 connections are open, so that it really has to compete for a
    // place.
    ASSERT_TRUE(dribblers.WaitForAllOpen(kWaitMs));
    EXPECT_EQ(StatusLine(Redirect(address, IssueCode(address))), "HTTP/1.1 200 OK");
    EXPECT_EQ(m_Form->result(), 1);
    EXPECT_EQ(m_Form->AccessToken(), QStringLiteral("fake-access-token"));
    // Cut clients connect again and can be cut again, so the count may pass 16.
    EXPECT_TRUE(PumpEventsUntil([&] { return dribblers.Cuts() >= 16; }, kWaitMs)) << dribblers.Cuts();
}

TEST_F(WebBrowserTest, OtherRequestsGetBadRequestAndChangeNothing) {
    const QUrl address = StartSignIn();
    const std::string code = IssueCode(address);
    const std::string state = Param(address, "state").toStdString();
    // Apart from the first two, each request carries the right state and code and differs in one
    // respect: path, method or length. The 9000 characters of padding make the last one too long,
    // so its refusal cannot come from its parameters.
    const std::string requests[] = {
        Get("/?state=wrong" + state + "&code=" + code),
        Get("/?code=" + code),
        Get("/favicon.ico?state=" + state + "&code=" + code),
        "POST /?state=" + state + "&code=" + code + " HTTP/1.1\r\nContent-Length: 0\r\n\r\n",
        Get("/?state=" + state + "&code=" + code + "&pad=" + std::string(9000, 'x')),
    };
    for (const std::string &request : requests) {
        EXPECT_EQ(StatusLine(Browse(ListenerPort(address), request)), "HTTP/1.1 400 Bad Request")
            << request.substr(0, 80);
        EXPECT_TRUE(m_Form->isVisible());
    }
    // No exchange was started, so the code is still unspent and the same one can be used in the
    // redirect below.
    EXPECT_TRUE(m_Service->Requests().empty());
    EXPECT_TRUE(m_Form->AccessToken().isEmpty());

    // The redirect itself still works afterwards.
    EXPECT_EQ(StatusLine(Redirect(address, code)), "HTTP/1.1 200 OK");
    EXPECT_EQ(m_Form->result(), 1);
}

TEST_F(WebBrowserTest, FailedExchangeLeavesTheWindowOpenWithoutTokens) {
    struct Case {
        const char *Name;
        bool WrongVerifier;
        bool NoIdToken;
        bool Unreachable;
    };
    const Case cases[] = {
        {"wrong verifier", true, false, false},
        {"no id token", false, true, false},
        {"unreachable", false, false, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        FakeTokenEndpoint endpoint;
        if (c.NoIdToken)
            endpoint.IdToken.clear();
        m_Service->SetTokenEndpoint(endpoint);
        // Clearing the records lets each case count its own requests from zero.
        m_Service->ClearRecords();
        if (c.Unreachable) {
            // Listening on port 0 lets the system pick a free port; once closed, that port refuses
            // connections. The fake service itself keeps running, so a code can still be issued in
            // this case.
            QTcpServer closed;
            ASSERT_TRUE(closed.listen(QHostAddress::LocalHost, 0));
            const quint16 port = closed.serverPort();
            closed.close();
            WriteServices(QStringLiteral("127.0.0.1:%1").arg(port));
        }
        // A mark for each case keeps the failure line of an earlier case from satisfying this
        // one's check.
        const TTraceLogMark mark;
        const QUrl address = StartSignIn();
        const QString otherChallenge =
            PkceChallenge(QStringLiteral("another-verifier-another-verifier-another"));
        const std::string code = IssueCode(address, c.WrongVerifier ? otherChallenge : QString());
        // The redirect itself was valid, so the browser is told 502 for the failed exchange, not
        // the 400 that a wrong request gets.
        EXPECT_EQ(StatusLine(Redirect(address, code)), "HTTP/1.1 502 Bad Gateway");
        EXPECT_TRUE(m_Form->isVisible());
        EXPECT_NE(m_Form->result(), 1);
        EXPECT_TRUE(m_Form->AccessToken().isEmpty());
        EXPECT_TRUE(m_Form->IdToken().isEmpty());
        EXPECT_FALSE(Status().isEmpty());
        EXPECT_NE(mark.Text().indexOf(QStringLiteral("cloud sign-in failed")), -1);
        // The wrong verifier and the missing token are found only after the endpoint has been
        // asked, which leaves one request; the unreachable case never gets to the fake service.
        EXPECT_EQ(m_Service->Requests().size(), c.Unreachable ? 0u : 1u);
        // The sign-in after the loop reads the same file and needs the working host back.
        if (c.Unreachable)
            WriteServices(ServiceHost());
    }

    // After a refusal the operator can go through the sign-in again in the same window.
    m_Service->SetTokenEndpoint(FakeTokenEndpoint());
    const QUrl address = StartSignIn();
    EXPECT_EQ(StatusLine(Redirect(address, IssueCode(address, PkceChallenge(QStringLiteral("x"))))),
              "HTTP/1.1 502 Bad Gateway");
    // The same address is used again, so state, verifier and listener must survive a failed
    // exchange. Only the code is new, this time issued for the window's real challenge.
    EXPECT_EQ(StatusLine(Redirect(address, IssueCode(address))), "HTTP/1.1 200 OK");
    EXPECT_EQ(m_Form->result(), 1);
    EXPECT_EQ(m_Form->IdToken(), QStringLiteral("fake-id-token"));
}

TEST_F(WebBrowserTest, ClosedWindowTakesNoTokens) {
    const QUrl address = StartSignIn();
    m_Form->reject();
    // Either outcome is accepted here: a closed listener gives an empty answer, an open one may
    // send an error page. Only the success page is ruled out.
    EXPECT_EQ(Redirect(address, IssueCode(address)).find("200 OK"), std::string::npos);
    // This also provides the empty records that RedirectIntoSlowExchange relies on to notice its
    // own request.
    EXPECT_TRUE(m_Service->Requests().empty());

    // Closed while the exchange runs: the browser hears so and the tokens stay out.
    auto answer = RedirectIntoSlowExchange();
    m_Form->reject();
    // The form object still exists after reject, and its answer needs the event loop, so the wait
    // has to go through Answered.
    EXPECT_EQ(StatusLine(Answered(answer)), "HTTP/1.1 400 Bad Request");
    EXPECT_EQ(m_Form->result(), 0);
    EXPECT_TRUE(m_Form->AccessToken().isEmpty());
    EXPECT_TRUE(m_Form->IdToken().isEmpty());
}

TEST_F(WebBrowserTest, WindowGoesWhileTheExchangeRuns) {
    auto answer = RedirectIntoSlowExchange();
    // Destroying the window has to end the connection by itself: the get that follows blocks
    // without pumping events, so nothing left for a later event would be carried out.
    m_Form.reset();
    // The browser's connection ends with the window, without the success page.
    EXPECT_EQ(answer.get().find("200 OK"), std::string::npos);
}
