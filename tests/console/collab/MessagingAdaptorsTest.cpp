// The portal and cloud messaging adaptors and the presence refresh, against the fake messaging
// server on loopback.
#include "console/Utilities.h"
#include "console/collab/IMPresenceRefreshThread.h"
#include "console/collab/OvarnKassoAdapter.h"
#include "console/collab/TirraAdaptor.h"
#include "console/people/UserList.h"
#include "engine/WindowMessages.h"
#include "tests/console/ConsoleTestEnvironment.h"
#include "tests/support/EventPump.h"
#include "tests/support/FakeMessagingServer.h"
#include "tests/support/HelperTraceRecorder.h"
#include "tests/support/MessageRecorder.h"
#include "tests/support/TestCertificates.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <mutex>
#include <thread>

namespace {

// This is an upper limit for the polling waits. A wait ends as soon as its condition holds, so a
// large value costs time only when a test fails.
constexpr int kWaitMs = 10000;

using TWindow = MessageRecorder;

// Reaches the event methods the way the wrapper's link thread does.
class TTestTirraAdaptor : public TirraAdaptor {
public:
    using TirraAdaptor::OnMessageReceived;
    using TirraAdaptor::TirraAdaptor;
};

// The last three arguments come back from the user list as TUserPresence in the same order: mode
// 1, type 0, flag true is compared with TUserPresence{1, 0, true}. The note text is the same for
// every item.
QJsonObject PresenceItem(const QString &id, int mode, int type, bool flag) {
    return QJsonObject{{QStringLiteral("id"), id},
                       {QStringLiteral("text"), QStringLiteral("note")},
                       {QStringLiteral("mode"), mode},
                       {QStringLiteral("type"), type},
                       {QStringLiteral("flag"), flag}};
}

QJsonObject MessageEvent(const QString &from, const QString &text) {
    return QJsonObject{{QStringLiteral("ev"), QStringLiteral("message")},
                       {QStringLiteral("from"), from},
                       {QStringLiteral("text"), text}};
}

// An empty item list is useful too: tests send it behind another event as a marker. Its
// WM_IM_PRESENCE_REFRESH shows that the earlier event has been handled.
QJsonObject PresenceEvent(const QJsonArray &items) {
    return QJsonObject{{QStringLiteral("ev"), QStringLiteral("presence")}, {QStringLiteral("items"), items}};
}

// Takes the adaptor's own lock, because received messages are queued on another thread. The result
// is a snapshot: the lock is released on return, so a test that expects growth has to poll.
std::size_t QueueSize(IMessagingAdapter &adaptor) {
    const std::lock_guard<TCriticalSection> lock(*adaptor.GetMessageLock());
    return adaptor.GetMessageList()->size();
}

class MessagingAdaptorsTest : public ConsoleTest {
protected:
    // Each user covers a different kind of cloud address. The fourth argument is the identity used
    // by FindByIMUserId and the sixth is the cloud address.
    MessagingAdaptorsTest() {
        m_Users.AddUser(QStringLiteral("operator"), QStringLiteral("200"), QStringLiteral("Operator"),
                        QStringLiteral("op"), QString(), QStringLiteral("op@cloud.example"), true);
        // The address "0" counts as no address: the cloud adaptor leaves it out of the list it
        // sends, just as it does with Bert's empty one.
        m_Users.AddUser(QStringLiteral("anna"), QStringLiteral("201"), QStringLiteral("Anna"),
                        QStringLiteral("anna"), QString(), QStringLiteral("0"), true);
        m_Users.AddUser(QStringLiteral("bert"), QStringLiteral("202"), QStringLiteral("Bert"),
                        QStringLiteral("bert"), QString(), QString(), true);
        // Mixed case on purpose: lookups have to match this address in other spellings, yet return
        // it and send it exactly as written here.
        m_Users.AddUser(QStringLiteral("cleo"), QStringLiteral("203"), QStringLiteral("Cleo"),
                        QStringLiteral("cleo"), QString(), QStringLiteral("Cleo@Cloud.example"), true);
    }
    ~MessagingAdaptorsTest() override {
        // The timeouts are static and so outlive a test. Several tests shorten or lengthen them,
        // and without this reset their values would carry over into the next test of the same
        // process.
        TQuibServer::SetAnswerTimeoutMs(10000);
        TQuibServer::SetLogoutTimeoutMs(5000);
    }

    std::string TraceText() const { return m_Trace.Text(); }

    static QString PortOf(const FakeMessagingServer &server) { return QString::number(server.Port()); }

    // Logged in to a fake portal, as "OPERATOR" (the list has "operator").
    void LogIn(TirraAdaptor &adaptor, FakeMessagingServer &server, bool secure = false) {
        // WaitFor takes a total, not a number of new messages. Counting first lets a test log in
        // twice on one window: the second call finds 1 and waits for 2, where a plain wait would
        // be met by the old message.
        const int before = m_Window.Count(WM_IM_LOGGED_IN);
        adaptor.LoginAndLoad(QStringLiteral("OPERATOR"), QStringLiteral("secret"),
                             QStringLiteral("127.0.0.1"), PortOf(server), secure);
        ASSERT_TRUE(m_Window.WaitFor(WM_IM_LOGGED_IN, before + 1));
        ASSERT_TRUE(adaptor.LoggedIn());
    }

    // The folder is named after the host the tests connect to. TLS tests call this before the
    // adaptor connects, so that the certificate of the fake server can be checked against this CA.
    void TrustTestCa() {
        ASSERT_TRUE(m_Ca.WriteLinkFolder(ProgramDir() + QStringLiteral("/Certs/127.0.0.1"), false));
    }

    // Certificate and key belong together. A test that wants a server from another CA has to
    // replace both, or the TLS server would hold a key that does not fit its certificate.
    FakeMessagingOptions TlsOptions(FakeMessagingMode mode) const {
        FakeMessagingOptions options;
        options.Mode = mode;
        options.Tls = true;
        options.CertificatePem = m_Ca.Server().CertificatePem;
        options.KeyPem = m_Ca.Server().KeyPem;
        return options;
    }

    QString WriteServices(const QString &host, std::uint16_t port) {
        QString path = Path(QStringLiteral("Services.ini"));
        WriteBytes(path,
                   QStringLiteral("[Cloud Messaging]\nHost=%1\nPort=%2\n").arg(host).arg(port).toUtf8());
        return path;
    }

    // The adaptors write presence into this very list and the tests read it back, so it has to
    // outlive them. It does, because adaptors are locals of the test bodies and fixture members
    // are destroyed later.
    TUserList m_Users;
    // Counts in this window add up over the whole test. Tests that loop over cases create a window
    // per case instead, so that each starts from zero.
    TWindow m_Window;
    TestCertificates m_Ca;
    // Collects the trace output while a test runs, so that tests can check that passwords, proofs,
    // tokens and message content do not turn up in it.
    THelperTraceRecorder m_Trace;
};

} // namespace

TEST_F(MessagingAdaptorsTest, PortalLoginFindsOwnUserAcrossCaseWithoutSendingThePassword) {
    FakeMessagingServer server;
    TirraAdaptor adaptor(nullptr, m_Window.Handle(), m_Users);
    EXPECT_EQ(adaptor.GetAdapterType(), 1);
    LogIn(adaptor, server);

    EXPECT_EQ(server.ProofsAccepted(), 1);
    EXPECT_EQ(adaptor.OwnUserId(), QStringLiteral("op"));
    EXPECT_EQ(adaptor.OwnAddress(), QStringLiteral("op@portal.example"));
    EXPECT_EQ(adaptor.User(), QStringLiteral("OPERATOR"));
    EXPECT_EQ(adaptor.Server(), QStringLiteral("127.0.0.1"));
    for (const std::string &line : server.Lines())
        EXPECT_EQ(line.find("secret"), std::string::npos) << line;
    // Taken from the request itself, so the trace is searched for the value really used. A missing
    // proof would read as an empty string, which find() matches at position 0, so the check below
    // would fail then as well.
    const std::string proof = server.Requests(QStringLiteral("login"))
                                  .at(0)
                                  .value(QStringLiteral("proof"))
                                  .toString()
                                  .toStdString();
    EXPECT_EQ(TraceText().find(proof), std::string::npos);
    EXPECT_EQ(TraceText().find("secret"), std::string::npos);

    EXPECT_EQ(adaptor.GetJIDForUID(QStringLiteral("anna")), QStringLiteral("anna@portal.example"));
    EXPECT_EQ(adaptor.GetJIDForUID(QString()), QString());
    // The domain is compared without regard to case. An address on another domain, or a bare name
    // without a domain, gives an empty identity, as the next two checks show.
    EXPECT_EQ(adaptor.GetUIDForJID(QStringLiteral("anna@PORTAL.Example")), QStringLiteral("anna"));
    EXPECT_EQ(adaptor.GetUIDForJID(QStringLiteral("anna@elsewhere.example")), QString());
    EXPECT_EQ(adaptor.GetUIDForJID(QStringLiteral("anna")), QString());

    adaptor.SendInstantMessage(QStringLiteral("anna"), QStringLiteral("Hello"));
    adaptor.SetPresenceState(adaptor.OwnAddress(), QString(), 3, 1, 0);
    // Waiting for the presence request is enough for both: the message was sent before it over the
    // same connection, so it has been recorded by the time the presence arrives.
    ASSERT_TRUE(server.WaitForRequests(QStringLiteral("presence"), 1));
    const QJsonObject sent = server.Requests(QStringLiteral("message")).at(0);
    EXPECT_EQ(sent.value(QStringLiteral("from")).toString(), QStringLiteral("op@portal.example"));
    EXPECT_EQ(sent.value(QStringLiteral("to")).toString(), QStringLiteral("anna@portal.example"));
    EXPECT_EQ(sent.value(QStringLiteral("text")).toString(), QStringLiteral("Hello"));
    const QJsonObject presence = server.Requests(QStringLiteral("presence")).at(0);
    EXPECT_EQ(presence.value(QStringLiteral("address")).toString(), QStringLiteral("op@portal.example"));
    EXPECT_EQ(presence.value(QStringLiteral("mode")).toInt(), 3);
    EXPECT_EQ(presence.value(QStringLiteral("type")).toInt(), 1);
    EXPECT_EQ(presence.value(QStringLiteral("flag")).toInt(), 0);
}

TEST_F(MessagingAdaptorsTest, PortalLoginOfAnUnlistedUserHasNoOwnAddress) {
    FakeMessagingOptions options;
    // The server accepts this name, so the login itself succeeds. Only the lookup in the user list
    // fails, and that leaves the own address empty without making the login fail.
    options.UserName = QStringLiteral("stranger");
    FakeMessagingServer server(options);
    TirraAdaptor adaptor(nullptr, m_Window.Handle(), m_Users);
    adaptor.LoginAndLoad(QStringLiteral("stranger"), QStringLiteral("secret"), QStringLiteral("127.0.0.1"),
                         PortOf(server), false);
    ASSERT_TRUE(m_Window.WaitFor(WM_IM_LOGGED_IN));
    EXPECT_EQ(adaptor.OwnAddress(), QString());
}

TEST_F(MessagingAdaptorsTest, PortalOverTlsWithTheTestCa) {
    TrustTestCa();
    FakeMessagingServer server(TlsOptions(FakeMessagingMode::Portal));
    TirraAdaptor adaptor(nullptr, m_Window.Handle(), m_Users);
    LogIn(adaptor, server, true);
    EXPECT_EQ(server.ProofsAccepted(), 1);
}

TEST_F(MessagingAdaptorsTest, PortalLoginFailuresGiveTheirCause) {
    TrustTestCa();
    const TestCertificates otherCa("Another CA");
    // The temporary server is destroyed as the lambda returns, so only its port number survives.
    // Nothing listens there any more, and the connection attempt fails with cause 5.
    const std::uint16_t stoppedPort = [] { return FakeMessagingServer().Port(); }();
    const struct {
        const char *Name;
        int Cause;
        // A factory rather than finished options, so that options are built only when the case
        // runs. An empty function means that no server is started, and the case then uses
        // stoppedPort.
        std::function<FakeMessagingOptions()> Options;
        QString Password;
        bool Secure;
    } cases[] = {
        {"wrong password", 2, [] { return FakeMessagingOptions(); }, QStringLiteral("guess"), false},
        {"refused by the server", 2,
         [] {
             FakeMessagingOptions o;
             o.RefuseCause = 2;
             return o;
         },
         QStringLiteral("secret"), false},
        {"stopped server", 5, nullptr, QStringLiteral("secret"), false},
        {"certificate of another CA", 21,
         [&] {
             FakeMessagingOptions o = TlsOptions(FakeMessagingMode::Portal);
             // The server name and address stay the same and only the issuer differs, so cause 21
             // can come only from checking the certificate against the folder written by
             // TrustTestCa.
             o.CertificatePem = otherCa.Server().CertificatePem;
             o.KeyPem = otherCa.Server().KeyPem;
             return o;
         },
         QStringLiteral("secret"), true},
        {"silent server", 8,
         [] {
             FakeMessagingOptions o;
             // The connection is accepted, but the client waits in vain for the server's first
             // line. This is the case that ends through the answer timeout, with cause 8.
             o.Greet = false;
             return o;
         },
         QStringLiteral("secret"), false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Name);
        // Short only where no answer comes: a loaded machine may take longer than that to answer.
        TQuibServer::SetAnswerTimeoutMs(c.Cause == 8 ? 300 : 10000);
        // Declared before the adaptor, so that in each round the adaptor is destroyed while its
        // server still exists.
        std::unique_ptr<FakeMessagingServer> server;
        if (c.Options)
            server = std::make_unique<FakeMessagingServer>(c.Options());
        TWindow window;
        TirraAdaptor adaptor(nullptr, window.Handle(), m_Users);
        adaptor.LoginAndLoad(QStringLiteral("operator"), c.Password, QStringLiteral("127.0.0.1"),
                             QString::number(server ? server->Port() : stoppedPort), c.Secure);
        ASSERT_TRUE(window.WaitFor(WM_IM_LOGIN_FAILED));
        EXPECT_EQ(adaptor.GetErrorCodeOnLoginFailure(), c.Cause);
        EXPECT_FALSE(adaptor.LoggedIn());
        EXPECT_EQ(window.Count(WM_IM_LOGGED_IN), 0);
    }
    TWindow window;
    TirraAdaptor adaptor(nullptr, window.Handle(), m_Users);
    // A path in place of a host name is refused with a cause of its own, 15, which differs from
    // the 5 of a host that cannot be reached.
    adaptor.LoginAndLoad(QStringLiteral("operator"), QStringLiteral("secret"), QStringLiteral("../etc"),
                         QStringLiteral("5222"), false);
    ASSERT_TRUE(window.WaitFor(WM_IM_LOGIN_FAILED));
    EXPECT_EQ(adaptor.GetErrorCodeOnLoginFailure(), 15);
}

TEST_F(MessagingAdaptorsTest, PortalMessagesQueueOnlyWhileLoggedIn) {
    FakeMessagingOptions options;
    // With no answer to the logout the link stays open, which lets the server send a message to an
    // adaptor that is already logged out.
    options.AnswerLogout = false;
    FakeMessagingServer server(options);
    TTestTirraAdaptor adaptor(nullptr, m_Window.Handle(), m_Users);
    ASSERT_NE(adaptor.GetMessageList(), nullptr);
    // Called directly because no connection exists yet that could deliver a message. The adaptor
    // has to drop it by its login state alone.
    adaptor.OnMessageReceived(QStringLiteral("anna@portal.example"), QStringLiteral("too early"));
    EXPECT_EQ(QueueSize(adaptor), 0u);

    LogIn(adaptor, server);
    ASSERT_TRUE(server.Send(MessageEvent(QStringLiteral("anna@portal.example"), QStringLiteral("one"))));
    ASSERT_TRUE(m_Window.WaitFor(WM_IM_MESSAGE_RECEIVED));
    {
        // The list and the message it owns may be read only under this lock. The block ends before
        // the next send, because the adaptor needs the same lock to queue "two".
        const std::lock_guard<TCriticalSection> lock(*adaptor.GetMessageLock());
        ASSERT_EQ(adaptor.GetMessageList()->size(), 1u);
        const Message &message = *adaptor.GetMessageList()->front();
        EXPECT_EQ(message.Text, QStringLiteral("one"));
        EXPECT_EQ(message.Sender, QStringLiteral("anna@portal.example"));
        EXPECT_FALSE(message.SentByOperator);
        EXPECT_TRUE(message.Received.isValid());
    }

    // With no target window a message is queued and nothing posted; the presence event behind it
    // marks that it was handled.
    adaptor.SetWindowHandle(0);
    ASSERT_TRUE(server.Send(MessageEvent(QStringLiteral("anna@portal.example"), QStringLiteral("two"))));
    // The handle may be put back only once "two" is in the queue. Restored earlier, it could still
    // be used to post for that message, and the count below would be 2.
    ASSERT_TRUE(PumpEventsUntil([&] { return QueueSize(adaptor) == 2u; }, kWaitMs));
    adaptor.SetWindowHandle(m_Window.Handle());
    ASSERT_TRUE(server.Send(PresenceEvent({})));
    ASSERT_TRUE(m_Window.WaitFor(WM_IM_PRESENCE_REFRESH));
    EXPECT_EQ(m_Window.Count(WM_IM_MESSAGE_RECEIVED), 1);

    adaptor.Logout();
    ASSERT_TRUE(server.WaitForRequests(QStringLiteral("logout"), 1));
    // Logging out takes effect at once on this side: the state changes although the server never
    // answers.
    EXPECT_FALSE(adaptor.LoggedIn());
    ASSERT_TRUE(server.Send(MessageEvent(QStringLiteral("anna@portal.example"), QStringLiteral("too late"))));
    ASSERT_TRUE(server.Send(PresenceEvent({})));
    // The 2 is the total since the window was made, and the marker before the logout was the
    // first. Presence events still reach the window after a logout, while messages are dropped,
    // which makes the marker usable here.
    ASSERT_TRUE(m_Window.WaitFor(WM_IM_PRESENCE_REFRESH, 2));
    EXPECT_EQ(QueueSize(adaptor), 2u);
    EXPECT_EQ(m_Window.Count(WM_IM_MESSAGE_RECEIVED), 1);

    // Logged out already: a second Logout sends nothing.
    adaptor.Logout();
    adaptor.LogoutBlocking();
    ASSERT_TRUE(server.Send(PresenceEvent({})));
    ASSERT_TRUE(m_Window.WaitFor(WM_IM_PRESENCE_REFRESH, 3));
    // Still the single request from the first Logout: neither the repeated call nor LogoutBlocking
    // added one.
    EXPECT_EQ(server.Requests(QStringLiteral("logout")).size(), 1u);
}

TEST_F(MessagingAdaptorsTest, LogoutWhileLoggedOutDoesNothing) {
    FakeMessagingServer server;
    TirraAdaptor adaptor(nullptr, m_Window.Handle(), m_Users);
    adaptor.Logout();
    adaptor.LogoutBlocking();
    EXPECT_EQ(server.Connections(), 0);
    EXPECT_TRUE(m_Window.Messages.empty());
}

TEST_F(MessagingAdaptorsTest, PresenceEventUpdatesListedIdentitiesAndPostsInOrder) {
    FakeMessagingServer server;
    TirraAdaptor adaptor(nullptr, m_Window.Handle(), m_Users);
    LogIn(adaptor, server);
    // Removes the login message, because the whole sequence is compared below and not just a
    // count.
    m_Window.Messages.clear();
    // Three items lead to one WM_IM_PRESENCE_CHANGED, followed by the refresh message. "ANNA"
    // finds "anna" across case, and the item with an empty identity changes nobody, so Bert and
    // the operator keep their default presence.
    ASSERT_TRUE(server.Send(
        PresenceEvent({PresenceItem(QStringLiteral("ANNA"), 1, 0, true), PresenceItem(QString(), 2, 0, true),
                       PresenceItem(QStringLiteral("cleo"), 3, 1, false)})));
    ASSERT_TRUE(m_Window.WaitFor(WM_IM_PRESENCE_REFRESH));
    EXPECT_EQ(m_Window.Messages, (std::vector<UINT>{WM_IM_PRESENCE_CHANGED, WM_IM_PRESENCE_REFRESH}));
    EXPECT_EQ(m_Users.FindByIMUserId(QStringLiteral("anna"))->Presence(), (TUserPresence{1, 0, true}));
    EXPECT_EQ(m_Users.FindByIMUserId(QStringLiteral("cleo"))->Presence(), (TUserPresence{3, 1, false}));
    EXPECT_EQ(m_Users.FindByIMUserId(QStringLiteral("bert"))->Presence(), TUserPresence{});
    EXPECT_EQ(m_Users.FindByIMUserId(QStringLiteral("op"))->Presence(), TUserPresence{});

    // A window that is gone: the adaptor stops posting to it.
    HWND gone;
    {
        // The window is destroyed at the end of the block, and the handle left in "gone" no longer
        // names a window.
        TWindow closed;
        gone = closed.Handle();
    }
    adaptor.SetWindowHandle(gone);
    ASSERT_TRUE(server.Send(PresenceEvent({PresenceItem(QStringLiteral("bert"), 2, 0, false)})));
    // The adaptor notices the dead window when it posts, and then sets its own handle to 0.
    ASSERT_TRUE(PumpEventsUntil([&] { return adaptor.GetWindowHandle() == 0; }, kWaitMs));
    // Read without another wait, so the list has to be updated before the post that clears the
    // handle. Losing the window does not cost the presence data.
    EXPECT_EQ(m_Users.FindByIMUserId(QStringLiteral("bert"))->PresenceMode(), 2);
}

TEST_F(MessagingAdaptorsTest, PortalServerEventsReachTheWindow) {
    FakeMessagingServer server;
    TirraAdaptor adaptor(nullptr, m_Window.Handle(), m_Users);
    LogIn(adaptor, server);
    ASSERT_TRUE(server.Send(QJsonObject{{QStringLiteral("ev"), QStringLiteral("reloadServers")}}));
    ASSERT_TRUE(m_Window.WaitFor(WM_IM_RELOAD_SERVERS));
    // An event name the adaptor does not know is skipped and the link stays up, as the message
    // "after" proves further down.
    ASSERT_TRUE(server.Send(QJsonObject{{QStringLiteral("ev"), QStringLiteral("somethingNew")}}));
    // Dropped without a trace of its content: an over-long line and an unreadable one.
    ASSERT_TRUE(server.SendRaw(std::string(MessagingMaxLine + 10, 'Q').append("\n")));
    // The closing quote and brace are missing, so the line is not valid JSON although it looks
    // like a message. It must not be queued either: the queue holds only "after".
    ASSERT_TRUE(server.SendRaw("{\"ev\":\"message\",\"text\":\"hidden-words\n"));
    ASSERT_TRUE(server.Send(MessageEvent(QStringLiteral("anna@portal.example"), QStringLiteral("after"))));
    ASSERT_TRUE(m_Window.WaitFor(WM_IM_MESSAGE_RECEIVED));
    EXPECT_EQ(QueueSize(adaptor), 1u);
    EXPECT_EQ(TraceText().find("QQQQ"), std::string::npos);
    EXPECT_EQ(TraceText().find("hidden-words"), std::string::npos);

    server.DropConnection();
    ASSERT_TRUE(m_Window.WaitFor(WM_IM_LINK_DOWN));
    // A lost connection and a logout are reported differently: a drop gives WM_IM_LINK_DOWN alone.
    EXPECT_EQ(m_Window.Count(WM_IM_LOGGED_OUT), 0);

    // A server that logs the operator out itself.
    LogIn(adaptor, server);
    ASSERT_TRUE(server.Send(QJsonObject{{QStringLiteral("ev"), QStringLiteral("loggedOut")}}));
    ASSERT_TRUE(m_Window.WaitFor(WM_IM_LOGGED_OUT));
    EXPECT_FALSE(adaptor.LoggedIn());
    // The total is 2 because the connection dropped above is counted as well. The adaptor opened a
    // second one for the new login and closes it after the server's logout.
    ASSERT_TRUE(server.WaitForClosedConnections(2));
    // Still the one from the drop: a connection closed because of a logout is not reported as a
    // lost link.
    EXPECT_EQ(m_Window.Count(WM_IM_LINK_DOWN), 1);
}

TEST_F(MessagingAdaptorsTest, LogoutBlockingReturnsOnTheAnswerOrAfterItsTimeOut) {
    for (const bool answer : {true, false}) {
        SCOPED_TRACE(answer ? "answered" : "unanswered");
        // The values make the cause of the return clear. With 60 seconds a prompt return can only
        // come from the answer; with 200 ms and a silent server it can only come from the timeout.
        TQuibServer::SetLogoutTimeoutMs(answer ? 60000 : 200);
        FakeMessagingOptions options;
        options.AnswerLogout = answer;
        FakeMessagingServer server(options);
        TWindow window;
        TirraAdaptor adaptor(nullptr, window.Handle(), m_Users);
        adaptor.LoginAndLoad(QStringLiteral("operator"), QStringLiteral("secret"),
                             QStringLiteral("127.0.0.1"), PortOf(server), false);
        ASSERT_TRUE(window.WaitFor(WM_IM_LOGGED_IN));
        adaptor.LogoutBlocking();
        EXPECT_FALSE(adaptor.LoggedIn());
        EXPECT_EQ(server.Requests(QStringLiteral("logout")).size(), 1u);
        // The connection is closed in both cases, so an unanswered logout does not leave the link
        // open, and no WM_IM_LINK_DOWN is posted for it.
        ASSERT_TRUE(server.WaitForClosedConnections(1));
        EXPECT_EQ(window.Count(WM_IM_LINK_DOWN), 0);
    }
}

TEST_F(MessagingAdaptorsTest, PresenceRefreshWritesWhatTheServerAnswers) {
    const struct {
        const char *Name;
        QJsonArray Items;
        TUserPresence Anna;
    } cases[] = {
        {"none", {}, {}},
        {"two",
         {PresenceItem(QStringLiteral("anna"), 2, 0, true),
          PresenceItem(QStringLiteral("nobody"), 1, 1, true)},
         {2, 0, true}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Name);
        // The user list is shared by the cases while server, window and adaptor are new in each,
        // so her presence has to be reset by hand.
        m_Users.SetPresenceByIMUserId(QStringLiteral("anna"), 0, 0, false);
        FakeMessagingServer server;
        server.SetPresenceAnswer(c.Items);
        TWindow window;
        TirraAdaptor adaptor(nullptr, window.Handle(), m_Users);
        adaptor.LoginAndLoad(QStringLiteral("operator"), QStringLiteral("secret"),
                             QStringLiteral("127.0.0.1"), PortOf(server), false);
        ASSERT_TRUE(window.WaitFor(WM_IM_LOGGED_IN));
        // Constructing the object starts the refresh; there is no separate start call. It works
        // through a pointer to the adaptor, which is declared earlier and therefore destroyed
        // later.
        IMPresenceRefreshThread refresh(window.Handle(), &adaptor);
        ASSERT_TRUE(window.WaitFor(WM_IM_PRESENCE_REFRESH));
        // The thread posts before it ends, so the message alone does not mean that it has
        // finished.
        EXPECT_TRUE(PumpEventsUntil([&] { return refresh.IsFinished(); }, kWaitMs));
        EXPECT_EQ(m_Users.FindByIMUserId(QStringLiteral("anna"))->Presence(), c.Anna);
        EXPECT_EQ(server.Requests(QStringLiteral("presenceAll")).size(), 1u);
    }
}

TEST_F(MessagingAdaptorsTest, PresenceRefreshWithoutAnAnswerStillPosts) {
    TQuibServer::SetAnswerTimeoutMs(200);
    FakeMessagingServer server;
    // The second argument makes the server keep silent, which is different from answering with an
    // empty list. The refresh then has to give up after the short answer timeout and post all the
    // same, so that a waiting window is not left hanging.
    server.SetPresenceAnswer({}, false);
    TirraAdaptor adaptor(nullptr, m_Window.Handle(), m_Users);
    LogIn(adaptor, server);
    IMPresenceRefreshThread refresh(m_Window.Handle(), &adaptor);
    ASSERT_TRUE(m_Window.WaitFor(WM_IM_PRESENCE_REFRESH));
    EXPECT_TRUE(PumpEventsUntil([&] { return refresh.IsFinished(); }, kWaitMs));
}

TEST_F(MessagingAdaptorsTest, CloudFindsNobodyForAnEmptyIdentity) {
    // Dora has a cloud address but an empty identity. A plain comparison would let an empty search
    // text match her, so both directions must return an empty string.
    m_Users.AddUser(QStringLiteral("dora"), QStringLiteral("204"), QStringLiteral("Dora"), QString(),
                    QString(), QStringLiteral("dora@cloud.example"), true);
    // Initialize is never called here: the lookups work from the user list alone and need no
    // connection.
    OvarnKassoAdapter adaptor(nullptr, m_Window.Handle(), QStringLiteral("cloud-access-token"),
                              QStringLiteral("id"), QStringLiteral("op@cloud.example"), m_Users,
                              WriteServices(QStringLiteral("127.0.0.1"), 1));
    EXPECT_EQ(adaptor.GetJIDForUID(QString()), QString());
    EXPECT_EQ(adaptor.GetUIDForJID(QStringLiteral("dora@cloud.example")), QString());
}

TEST_F(MessagingAdaptorsTest, CloudSendsOnlyRealAddressesAndMarksOwnMessages) {
    TrustTestCa();
    FakeMessagingServer server(TlsOptions(FakeMessagingMode::Cloud));
    OvarnKassoAdapter adaptor(nullptr, m_Window.Handle(), QStringLiteral("cloud-access-token"),
                              QStringLiteral("id"), QStringLiteral("op@cloud.example"), m_Users,
                              WriteServices(QStringLiteral("127.0.0.1"), server.Port()));
    EXPECT_EQ(adaptor.GetAdapterType(), 2);
    adaptor.Initialize();
    ASSERT_TRUE(m_Window.WaitFor(WM_IM_LOGGED_IN));
    EXPECT_TRUE(adaptor.LoggedIn());
    const QJsonObject hello = server.Requests(QStringLiteral("initialize")).at(0);
    EXPECT_EQ(hello.value(QStringLiteral("own")).toString(), QStringLiteral("op@cloud.example"));
    // Only the operator and Cleo are sent, with the spelling kept. Anna's "0" and Bert's empty
    // address are left out.
    EXPECT_EQ(hello.value(QStringLiteral("addresses")).toArray(),
              (QJsonArray{QStringLiteral("op@cloud.example"), QStringLiteral("Cleo@Cloud.example")}));
    EXPECT_EQ(TraceText().find("cloud-access-token"), std::string::npos);

    EXPECT_TRUE(adaptor.IsEmailAddressValid(QStringLiteral("cleo@cloud.EXAMPLE")));
    // The check asks whether a listed user has the address, not whether it is well formed. Anna's
    // entry holds "0", so this one fails.
    EXPECT_FALSE(adaptor.IsEmailAddressValid(QStringLiteral("anna@cloud.example")));
    EXPECT_EQ(adaptor.GetJIDForUID(QStringLiteral("CLEO")), QStringLiteral("Cleo@Cloud.example"));
    EXPECT_EQ(adaptor.GetUIDForJID(QStringLiteral("cleo@cloud.example")), QStringLiteral("cleo"));
    EXPECT_EQ(adaptor.GetUIDForJID(QStringLiteral("nobody@cloud.example")), QString());
    EXPECT_EQ(adaptor.GetJIDForUID(QStringLiteral("nobody")), QString());

    // An identity without an address is not held back: the request goes out with an empty "to" and
    // its text unchanged, and it is the first of the two recorded.
    adaptor.SendInstantMessage(QStringLiteral("nobody"), QStringLiteral("to no one"));
    adaptor.SendInstantMessage(QStringLiteral("cleo"), QStringLiteral("hi"));
    ASSERT_TRUE(server.WaitForRequests(QStringLiteral("send"), 2));
    const auto sent = server.Requests(QStringLiteral("send"));
    EXPECT_EQ(sent[0].value(QStringLiteral("to")).toString(), QString());
    EXPECT_EQ(sent[0].value(QStringLiteral("text")).toString(), QStringLiteral("to no one"));
    EXPECT_EQ(sent[1].value(QStringLiteral("to")).toString(), QStringLiteral("Cleo@Cloud.example"));

    QJsonObject own = MessageEvent(QStringLiteral("op@cloud.example"), QStringLiteral("mine"));
    // An additional field in an event must not keep the message from being read.
    own.insert(QStringLiteral("extra"), QStringLiteral("x"));
    ASSERT_TRUE(server.Send(own));
    // Own messages are recognised by an exact comparison with the own address. "Op@" differs only
    // in case and still counts as someone else's, unlike in the lookups above, which ignore case.
    ASSERT_TRUE(server.Send(MessageEvent(QStringLiteral("Op@cloud.example"), QStringLiteral("not mine"))));
    ASSERT_TRUE(m_Window.WaitFor(WM_IM_MESSAGE_RECEIVED, 2));
    {
        const std::lock_guard<TCriticalSection> lock(*adaptor.GetMessageLock());
        const TMessageList &queue = *adaptor.GetMessageList();
        ASSERT_EQ(queue.size(), 2u);
        EXPECT_TRUE(queue[0]->SentByOperator);
        EXPECT_FALSE(queue[1]->SentByOperator);
    }

    adaptor.Logout();
    ASSERT_TRUE(m_Window.WaitFor(WM_IM_LOGGED_OUT));
    EXPECT_FALSE(adaptor.LoggedIn());
    // The cloud service ends a session with "deinitialize", where the portal uses "logout".
    // Exactly one is sent.
    EXPECT_EQ(server.Requests(QStringLiteral("deinitialize")).size(), 1u);
}

TEST_F(MessagingAdaptorsTest, CloudWithoutUsableServerDisconnects) {
    TrustTestCa();
    const TestCertificates otherCa("Another CA");
    FakeMessagingOptions other = TlsOptions(FakeMessagingMode::Cloud);
    other.CertificatePem = otherCa.Server().CertificatePem;
    other.KeyPem = otherCa.Server().KeyPem;
    FakeMessagingServer untrusted(other);
    FakeMessagingServer wrongToken(TlsOptions(FakeMessagingMode::Cloud));
    const struct {
        const char *Name;
        QString Services;
    } cases[] = {
        {"no host", WriteServices(QString(), 5222)},
        {"no services file", Path(QStringLiteral("missing.ini"))},
        {"another CA", WriteServices(QStringLiteral("127.0.0.1"), untrusted.Port())},
        {"token refused", WriteServices(QStringLiteral("127.0.0.1"), wrongToken.Port())},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Name);
        TWindow window;
        // This token differs from the one used for the successful cloud login above.
        OvarnKassoAdapter adaptor(nullptr, window.Handle(), QStringLiteral("stale-token"), QString(),
                                  QStringLiteral("op@cloud.example"), m_Users, c.Services);
        adaptor.Initialize();
        // A cloud start that fails is reported as WM_IM_LOGGED_OUT, whereas a failed portal login
        // posts WM_IM_LOGIN_FAILED. WM_IM_LOGGED_IN must not appear in between.
        ASSERT_TRUE(window.WaitFor(WM_IM_LOGGED_OUT));
        EXPECT_FALSE(adaptor.LoggedIn());
        EXPECT_EQ(window.Count(WM_IM_LOGGED_IN), 0);
    }
    EXPECT_EQ(untrusted.ProofsAccepted() + untrusted.Connections(), 0);
}

TEST_F(MessagingAdaptorsTest, FloodWhileTheGuiDrainsLogsOutAndDestroys) {
    FakeMessagingServer server;
    // Held by pointer so that the test can destroy it at a chosen moment, while the server may
    // still be sending.
    auto adaptor = std::make_unique<TirraAdaptor>(nullptr, m_Window.Handle(), m_Users);
    LogIn(*adaptor, server);
    std::atomic<bool> stop{false};
    std::thread flood([&] {
        // Even numbers send messages and odd ones presence events: 0 sends the text "0", 1 sends
        // mode 1 with the flag off, 3 sends mode 3 with the flag on. A failed send ends the loop,
        // as happens once the connection is gone.
        for (int i = 0; !stop.load(); ++i) {
            const bool sent =
                i % 2 == 0
                    ? server.Send(MessageEvent(QStringLiteral("anna@portal.example"), QString::number(i)))
                    : server.Send(
                          PresenceEvent({PresenceItem(QStringLiteral("anna"), i % 4, 0, i % 3 == 0)}));
            if (!sent)
                break;
        }
    });
    std::size_t drained = 0;
    ASSERT_TRUE(PumpEventsUntil(
        [&] {
            // Taken anew on each poll and released in between, so that the adaptor can go on
            // queueing while events are pumped.
            const std::lock_guard<TCriticalSection> lock(*adaptor->GetMessageLock());
            TMessageList &queue = *adaptor->GetMessageList();
            while (!queue.empty()) {
                // The message is moved out before its slot is removed, so the queue entry is
                // already empty when popped and the message is freed at the end of the round.
                std::unique_ptr<Message> taken = std::move(queue.front());
                queue.pop_front();
                ++drained;
            }
            return drained >= 200;
        },
        kWaitMs));
    adaptor->Logout();
    PumpEventsFor(20);
    // The adaptor goes first and the flood is stopped afterwards, so destruction is tried while
    // events may still be coming in. Stopping the thread first would take that overlap away.
    adaptor.reset();
    stop.store(true);
    // The thread uses the server and the stop flag by reference, so it has to end before these
    // locals go out of scope.
    flood.join();
    // Gives messages that were posted before the adaptor was destroyed a chance to be handled now
    // that it is gone.
    PumpEventsFor(20);
    EXPECT_GE(drained, 200u);
}
