#include "engine/WebSocketConnection.h"

#include "engine/TraceLog.h"
#include "engine/WindowMessages.h"
#include "platform/Messages.h"
#include "tests/support/EventPump.h"
#include "tests/support/FakePhoneSystem.h"
#include "tests/support/TestCertificates.h"
#include "tests/support/TraceLogMark.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <iterator>
#include <thread>

namespace {

using Bytes = std::vector<std::uint8_t>;

// ---- the upgrade request ----

std::string ExpectedRequest(const std::string &path, const std::string &host,
                            const std::string &authorization) {
    return "GET " + path +
           " HTTP/1.1\r\n"
           "Connection: Upgrade\r\n"
           "Host: " +
           host +
           "\r\n"
           "Upgrade: websocket\r\n"
           "Sec-WebSocket-Key: q7Rw2mXa9LcN4vTb8sYd1g==\r\n"
           "Sec-WebSocket-Protocol: pultra\r\n"
           "Sec-WebSocket-Version: 13\r\n"
           "Remote-Address:127.0.0.1\r\n"
           "User-Agent: Ovarn-Pultra\r\n" +
           authorization +
           "Sec-WebSocket-Extensions: mux\r\n"
           "\r\n";
}

// ---- the link against the fake phone system ----

// The trace log of the process stays in one folder for all tests of the process.
QTemporaryDir &SharedDocuments() {
    static QTemporaryDir *dir = new QTemporaryDir;
    return *dir;
}

class LostCounter : public TMessageReceiver {
public:
    int Lost = 0;
    void WndProc(TMessage &m) override {
        if (m.Msg == WM_ENGINE_CONNECTION_LOST && m.WParam == 0 && m.LParam == 0)
            ++Lost;
    }
};

// A worker's side of one channel.
struct Receiver {
    ChannelBufferList List;
    TEventObject Event{true};
    std::vector<std::unique_ptr<ChannelMessage>> Got;

    void Drain() {
        List.Lock.WaitFor(-1);
        while (!List.Messages.empty()) {
            Got.push_back(std::move(List.Messages.front()));
            List.Messages.pop_front();
        }
        Event.ResetEvent();
        List.Lock.Release();
    }
    bool WaitFor(std::size_t count, int timeoutMs = 5000) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
        for (;;) {
            Drain();
            if (Got.size() >= count)
                return true;
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                deadline - std::chrono::steady_clock::now());
            if (left.count() <= 0)
                return false;
            Event.WaitFor(static_cast<int>(left.count()));
        }
    }
};

class WebSocketConnectionTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(m_Program.isValid());
        ASSERT_TRUE(SharedDocuments().isValid());
        qputenv("PULTRA_PROGRAM_DIR", m_Program.path().toUtf8());
        qputenv("PULTRA_DOCUMENTS_DIR", SharedDocuments().path().toUtf8());
        // Held by the test so that what the link writes while opening is kept.
        OpenTraceLog();
        WriteTraceLine("---- test start ----");
        m_TraceStart = TTraceLogMark();
        SetApplicationMainWindow(m_Window.Handle());
    }
    // The close frames the console sent on the connection, as header and payload.
    static std::vector<Bytes> ClosesSent(const FakePhoneSystem &fake) {
        std::vector<Bytes> closes;
        for (const FakeReceivedFrame &f : fake.Frames()) {
            if (f.Opcode != 8)
                continue;
            Bytes wire = f.Header;
            wire.insert(wire.end(), f.Payload.begin(), f.Payload.end());
            closes.push_back(wire);
        }
        return closes;
    }
    void TearDown() override {
        EXPECT_EQ(WebSocketConnection::SocketCount(), 0);
        CloseTraceLog();
        WebSocketConnection::SetUpgradeAnswerTimeoutMs(6000);
        WebSocketConnection::SetWriteTimeoutMs(10000);
        WebSocketConnection::SetPongWaitMs(5000);
        qunsetenv("PULTRA_PROGRAM_DIR");
    }

    std::string Trace() const { return m_TraceStart.Text().toStdString(); }
    static int Count(const std::string &text, const std::string &needle) {
        int n = 0;
        for (std::size_t at = text.find(needle); at != std::string::npos; at = text.find(needle, at + 1))
            ++n;
        return n;
    }
    bool TraceHas(const std::string &needle, int timeoutMs = 5000) const {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
        while (Trace().find(needle) == std::string::npos) {
            if (std::chrono::steady_clock::now() > deadline)
                return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        return true;
    }

    std::unique_ptr<WebSocketConnection> Open(const FakePhoneSystem &fake, WebSocketType type = WEBSOCKET_TCP,
                                              const std::string &address = "127.0.0.1",
                                              const std::string &instance = "",
                                              const std::string &password = "secret") {
        return std::make_unique<WebSocketConnection>(address, std::to_string(fake.Port()), instance, true,
                                                     type, "operator", password);
    }
    FakePhoneSystemOptions TlsOptions(const TestKeyPair &server) const {
        FakePhoneSystemOptions o;
        o.Tls = true;
        o.CertificatePem = server.CertificatePem;
        o.KeyPem = server.KeyPem;
        return o;
    }
    QString CertFolder(const QString &address) const { return m_Program.path() + "/Certs/" + address + "/"; }
    // A fake phone system over TCP or TLS, the link's certificate folder written for it.
    std::unique_ptr<FakePhoneSystem> MakeFake(bool tls) {
        auto fake =
            std::make_unique<FakePhoneSystem>(tls ? TlsOptions(m_Certs.Server()) : FakePhoneSystemOptions{});
        EXPECT_TRUE(m_Certs.WriteLinkFolder(CertFolder("127.0.0.1"), false));
        return fake;
    }
    // The link to it, with channels 1 and 4 registered.
    std::unique_ptr<WebSocketConnection> OpenListening(const FakePhoneSystem &fake, bool tls, Receiver &r1,
                                                       Receiver &r4) {
        auto link = Open(fake, tls ? WEBSOCKET_TLS : WEBSOCKET_TCP);
        link->SetChannelBufferList(&r1.List, &r1.Event, 1);
        link->SetChannelBufferList(&r4.List, &r4.Event, 4);
        return link;
    }
    // The link over TCP, with channels 1, 2 and 4 registered.
    std::unique_ptr<WebSocketConnection> OpenListening(const FakePhoneSystem &fake, Receiver &r1,
                                                       Receiver &r2, Receiver &r4) {
        auto link = Open(fake);
        link->SetChannelBufferList(&r1.List, &r1.Event, 1);
        link->SetChannelBufferList(&r2.List, &r2.Event, 2);
        link->SetChannelBufferList(&r4.List, &r4.Event, 4);
        return link;
    }
    // Each case over TCP and over TLS, with a fake and a link of its own, the lost count at 0.
    template <class Case, std::size_t N, class Body> void ForEachLink(const Case (&cases)[N], Body body) {
        for (const bool tls : {false, true}) {
            for (const Case &c : cases) {
                SCOPED_TRACE(std::string(tls ? "TLS " : "TCP ") + c.Name);
                m_Window.Lost = 0;
                auto fake = MakeFake(tls);
                Receiver r1, r4;
                auto link = OpenListening(*fake, tls, r1, r4);
                body(c, *fake, link, r1, r4);
            }
        }
    }

    QTemporaryDir m_Program;
    TestCertificates m_Certs;
    LostCounter m_Window;
    TTraceLogMark m_TraceStart;
};

class WebSocketConnectionUpgradeRequestTest
    : public WebSocketConnectionTest,
      public ::testing::WithParamInterface<std::pair<const char *, const char *>> {};

TEST_P(WebSocketConnectionUpgradeRequestTest, IsSentByteForByte) {
    FakePhoneSystem fake;
    auto link = Open(fake, WEBSOCKET_TCP, "127.0.0.1", GetParam().first);
    EXPECT_TRUE(link->Connected());
    ASSERT_TRUE(fake.WaitForUpgradeRequests(1, 5000));
    ASSERT_EQ(fake.UpgradeRequests().size(), 1u);
    EXPECT_EQ(fake.UpgradeRequests()[0], ExpectedRequest(GetParam().second, "127.0.0.1", ""));
    const std::string trace = Trace();
    EXPECT_NE(
        trace.find("********** Creating WebSocket port = " + std::to_string(fake.Port()) + "**********"),
        std::string::npos);
    EXPECT_NE(trace.find("Pultra Bound IP - 127.0.0.1"), std::string::npos);
    EXPECT_NE(trace.find("********** WebSocket created total = 1 **********"), std::string::npos);
    EXPECT_EQ(WebSocketConnection::SocketCount(), 1);
}

INSTANTIATE_TEST_SUITE_P(Instances, WebSocketConnectionUpgradeRequestTest,
                         ::testing::Values(std::make_pair("", "/pultra"), std::make_pair("0", "/pultra"),
                                           std::make_pair("site1", "/site1/pultra")));

TEST_F(WebSocketConnectionTest, BasicCredentialsGoOverTlsAndNeverIntoTheTrace) {
    FakePhoneSystem fake(TlsOptions(m_Certs.Server()));
    ASSERT_TRUE(m_Certs.WriteLinkFolder(CertFolder("127.0.0.1"), false));
    Receiver r;
    auto link = Open(fake, WEBSOCKET_TLS);
    ASSERT_TRUE(link->Connected());
    ASSERT_EQ(fake.UpgradeRequests().size(), 1u);
    EXPECT_EQ(fake.UpgradeRequests()[0],
              ExpectedRequest("/pultra", "127.0.0.1", "Authorization: Basic b3BlcmF0b3I6c2VjcmV0\r\n"));
    EXPECT_TRUE(fake.WaitForUpgrades(1, 5000));
    EXPECT_EQ(fake.Upgrades(), 1);
    // Traffic with the debug switch on, then the whole trace is searched for the secrets.
    link->SetDebug(true);
    link->SetChannelBufferList(&r.List, &r.Event, 2);
    EXPECT_TRUE(link->SendBuffer(Bytes{1, 2, 3}, 1, 2, true));
    ASSERT_TRUE(fake.SendFrame(2, {4, 5}));
    ASSERT_TRUE(r.WaitFor(1));
    link.reset();
    const std::string trace = Trace();
    EXPECT_NE(trace.find("Certificate Path = " + CertFolder("127.0.0.1").toStdString()), std::string::npos);
    EXPECT_NE(trace.find("<>Received TFTP responce 4 5 0 0 0 0 len=2"), std::string::npos);
    EXPECT_EQ(trace.find("secret"), std::string::npos);
    EXPECT_EQ(trace.find("b3BlcmF0b3I6c2VjcmV0"), std::string::npos);
}

TEST_F(WebSocketConnectionTest, DigestFollowsTheChallengeAndIsCheckedByThePhoneSystem) {
    FakePhoneSystemOptions o;
    o.Script = FakeUpgradeScript::DigestChallenge;
    o.Nonce = "abc";
    o.ChallengeBody = "<html>Unauthorized</html>"; // read away before the second request
    FakePhoneSystem fake(o);
    auto link = Open(fake);
    EXPECT_TRUE(link->Connected());
    const auto requests = fake.UpgradeRequests();
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(requests[0], ExpectedRequest("/pultra", "127.0.0.1", ""));
    EXPECT_EQ(requests[1], ExpectedRequest("/pultra", "127.0.0.1",
                                           WebSocketFrame::DigestAuthorizationLine(
                                               "operator", "abc", "7743dd82e8c9a12784cd70d7614890b3")));
    EXPECT_TRUE(fake.WaitForUpgrades(1, 5000));
    EXPECT_EQ(fake.Upgrades(), 1);
    link.reset();
    const std::string trace = Trace();
    EXPECT_EQ(trace.find("7743dd82e8c9a12784cd70d7614890b3"), std::string::npos);
    EXPECT_EQ(trace.find("secret"), std::string::npos);
}

TEST_F(WebSocketConnectionTest, WrongPasswordIsReportedAsRefusedCredentials) {
    for (const bool tls : {false, true}) {
        SCOPED_TRACE(tls ? "Basic over TLS" : "Digest");
        FakePhoneSystemOptions o = tls ? TlsOptions(m_Certs.Server()) : FakePhoneSystemOptions{};
        o.Script = tls ? FakeUpgradeScript::Accept : FakeUpgradeScript::DigestChallenge;
        FakePhoneSystem fake(o);
        ASSERT_TRUE(m_Certs.WriteLinkFolder(CertFolder("127.0.0.1"), false));
        try {
            Open(fake, tls ? WEBSOCKET_TLS : WEBSOCKET_TCP, "127.0.0.1", "", "wrong");
            FAIL() << "opened with a wrong password";
        } catch (const WebSocketException &e) {
            EXPECT_EQ(e.Code(), 1);
            EXPECT_STREQ(e.what(), "");
        }
        EXPECT_EQ(fake.UpgradeRequests().size(), tls ? 1u : 2u);
        EXPECT_TRUE(fake.WaitForClosedConnections(1, 5000));
        EXPECT_EQ(WebSocketConnection::SocketCount(), 0);
        EXPECT_EQ(WebSocketConnection::Current(), nullptr);
        EXPECT_EQ(Count(Trace(), "Failed to connect websocket:Autentication failure."), tls ? 2 : 1);
    }
}

struct FailedUpgradeCase {
    const char *Name;
    FakeUpgradeScript Script;
    const char *Nonce;
    const char *Trace;
    // No answer came at all: the phone system did not answer, which is no refusal.
    bool Unanswered = false;
};

class WebSocketConnectionFailedUpgradeTest : public WebSocketConnectionTest,
                                             public ::testing::WithParamInterface<FailedUpgradeCase> {};

TEST_P(WebSocketConnectionFailedUpgradeTest, IsASocketFailure) {
    const FailedUpgradeCase &c = GetParam();
    WebSocketConnection::SetUpgradeAnswerTimeoutMs(300);
    FakePhoneSystemOptions o;
    o.Script = c.Script;
    o.Nonce = c.Nonce;
    FakePhoneSystem fake(o);
    try {
        Open(fake);
        FAIL() << "opened";
    } catch (const WebSocketException &) {
        FAIL() << "not a refusal of the credentials";
    } catch (const EHostUnreachableError &e) {
        EXPECT_TRUE(c.Unanswered) << e.what();
        EXPECT_EQ(e.LastError(), ETIMEDOUT);
    } catch (const std::runtime_error &e) {
        EXPECT_FALSE(c.Unanswered) << e.what();
        EXPECT_STREQ(e.what(), "Socket failure");
    }
    EXPECT_TRUE(fake.WaitForClosedConnections(1, 5000));
    EXPECT_EQ(fake.Upgrades(), 0);
    const std::string trace = Trace();
    EXPECT_NE(trace.find(c.Unanswered ? "Failed to connect websocket:No answer."
                                      : "Failed to connect websocket:Connect failure."),
              std::string::npos);
    if (*c.Trace) {
        EXPECT_NE(trace.find(c.Trace), std::string::npos);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Answers, WebSocketConnectionFailedUpgradeTest,
    ::testing::Values(FailedUpgradeCase{"Refused", FakeUpgradeScript::Refuse, "n", ""},
                      FailedUpgradeCase{"Silence", FakeUpgradeScript::Silence, "n",
                                        "ReadBuffer:No data on socket. Returning with zero", true},
                      FailedUpgradeCase{"OverLong", FakeUpgradeScript::OverLongAnswer, "n",
                                        "WebSocketConnection::ReadBuffer ->Buffer overflow."},
                      FailedUpgradeCase{"NonceWithBackslash", FakeUpgradeScript::DigestChallenge, "ab\\c",
                                        ""},
                      FailedUpgradeCase{"EmptyNonce", FakeUpgradeScript::DigestChallenge, "", ""}),
    [](const ::testing::TestParamInfo<FailedUpgradeCase> &info) { return std::string(info.param.Name); });

TEST_F(WebSocketConnectionTest, AnswerInPiecesAndBytesRightBehindIt) {
    FakePhoneSystem fake;
    fake.SetAnswerPieces(3);
    fake.SetBytesAfterAnswer({0x89, 0x01, 0x00}); // a ping in the same piece as the answer's end
    auto link = Open(fake);
    ASSERT_TRUE(link->Connected());
    ASSERT_TRUE(fake.WaitForPongs(1, 5000));
    const auto frames = fake.Frames();
    ASSERT_EQ(frames.size(), 1u);
    EXPECT_EQ(frames[0].Header, (Bytes{0x8A, 0x01}));
    EXPECT_EQ(frames[0].Payload, (Bytes{0x00}));
}

TEST_F(WebSocketConnectionTest, OutgoingFramesOnTheWire) {
    FakePhoneSystem fake;
    auto link = Open(fake);
    const std::pair<std::size_t, Bytes> cases[] = {
        {124, {0x81, 0x7D}}, {125, {0x81, 0x7E, 0x00, 0x7E}}, {300, {0x81, 0x7E, 0x01, 0x2D}}};
    std::size_t sent = 0;
    for (const auto &[length, header] : cases) {
        Bytes message(length);
        for (std::size_t i = 0; i < length; ++i)
            message[i] = static_cast<std::uint8_t>(length + i);
        const Bytes copy = message;
        ASSERT_TRUE(link->SendBuffer(message.data(), static_cast<std::int32_t>(length), 1, 1, true));
        EXPECT_EQ(message, copy);
        ASSERT_TRUE(fake.WaitForFrames(++sent, 5000));
        const FakeReceivedFrame frame = fake.Frames().back();
        EXPECT_EQ(frame.Header, header) << length;
        EXPECT_FALSE(frame.Masked);
        ASSERT_EQ(frame.Payload.size(), length + 1);
        EXPECT_EQ(frame.Payload[0], 1);
        EXPECT_EQ(fake.Messages(1).back(), message);
    }
    EXPECT_FALSE(link->SendBuffer(Bytes{1}, 1, 6, true)); // no such channel
}

struct IncomingCase {
    const char *Name;
    std::size_t Length;
    FakeFrameOptions Options;
};

class WebSocketConnectionIncomingMessageTest : public WebSocketConnectionTest,
                                               public ::testing::WithParamInterface<IncomingCase> {};

TEST_P(WebSocketConnectionIncomingMessageTest, IsDeliveredWhole) {
    const IncomingCase &c = GetParam();
    FakePhoneSystem fake;
    Receiver r1, r2, r4;
    auto link = OpenListening(fake, r1, r2, r4);
    Bytes message(c.Length);
    for (std::size_t i = 0; i < message.size(); ++i)
        message[i] = static_cast<std::uint8_t>(i % 251);
    ASSERT_TRUE(fake.SendFrame(2, message, c.Options));
    ASSERT_TRUE(fake.SendFrame(4, {0x11, 0x22}));
    ASSERT_TRUE(r4.WaitFor(1));
    ASSERT_TRUE(r2.WaitFor(1));
    ASSERT_EQ(r2.Got.size(), 1u);
    const ChannelMessage &m = *r2.Got[0];
    EXPECT_EQ(m.Length, static_cast<std::int32_t>(c.Length));
    EXPECT_EQ(m.Data, message);
    EXPECT_EQ(m.Port, fake.Port());
    EXPECT_EQ(m.IPAddress, inet_addr("127.0.0.1"));
    EXPECT_EQ(r4.Got[0]->Data, (Bytes{0x11, 0x22}));
    r1.Drain();
    EXPECT_TRUE(r1.Got.empty());
    link.reset();
}

INSTANTIATE_TEST_SUITE_P(
    Forms, WebSocketConnectionIncomingMessageTest,
    ::testing::Values(IncomingCase{"Short", 10, {}}, IncomingCase{"Empty", 0, {}},
                      IncomingCase{"SplitOverThreeFrames", 90, {3, FakeLengthForm::Shortest, false, 1}},
                      IncomingCase{"Length16", 300, {}},
                      IncomingCase{"Length16ForAShortOne", 5, {1, FakeLengthForm::Bits16, false, 1}},
                      IncomingCase{"Length64", 70000, {}},
                      IncomingCase{"AtTheLimit", 1024000, {16, FakeLengthForm::Shortest, false, 1}}),
    [](const ::testing::TestParamInfo<IncomingCase> &info) { return std::string(info.param.Name); });

// Every frame carries its channel byte and each channel assembles its own message: messages of other
// channels, and pings, may come between the frames of a long one.
TEST_F(WebSocketConnectionTest, MessagesOfOtherChannelsMayComeBetweenTheFramesOfOne) {
    FakePhoneSystem fake;
    Receiver r1, r2, r4;
    auto link = OpenListening(fake, r1, r2, r4);
    ASSERT_TRUE(fake.SendRaw({
        0x01, 0x03, 0x02, 'A',  'B', // a data-file reply begun
        0x81, 0x02, 0x04, 0x11,      // a whole broadcast
        0x01, 0x02, 0x01, 0x22,      // a call-control packet begun
        0x89, 0x01, 0x00,            // a ping
        0x00, 0x02, 0x02, 'C',       // the reply goes on
        0x80, 0x02, 0x01, 0x33,      // the packet ends
        0x80, 0x02, 0x02, 'D',       // the reply ends
    }));
    ASSERT_TRUE(r2.WaitFor(1));
    ASSERT_TRUE(r1.WaitFor(1));
    ASSERT_TRUE(r4.WaitFor(1));
    EXPECT_EQ(r2.Got[0]->Data, (Bytes{'A', 'B', 'C', 'D'}));
    EXPECT_EQ(r1.Got[0]->Data, (Bytes{0x22, 0x33}));
    EXPECT_EQ(r4.Got[0]->Data, (Bytes{0x11}));
    EXPECT_EQ(r1.Got.size() + r2.Got.size() + r4.Got.size(), 3u);
    ASSERT_TRUE(fake.WaitForPongs(1, 5000));
    EXPECT_EQ(fake.ClosesReceived(), 0);
    EXPECT_TRUE(link->Connected());
    link.reset();
}

TEST_F(WebSocketConnectionTest, FramesThatCouldPutTheReaderOutOfStepAreSkipped) {
    FakePhoneSystem fake;
    Receiver r1, r2;
    auto link = Open(fake);
    link->SetDebug(true);
    link->SetChannelBufferList(&r1.List, &r1.Event, 1);
    link->SetChannelBufferList(&r2.List, &r2.Event, 2);
    ASSERT_TRUE(fake.SendRaw({0x81, 0x00})); // no payload at all
    ASSERT_TRUE(
        fake.SendFrame(1, Bytes(1024001, 0xAB), {20, FakeLengthForm::Shortest, false, 1})); // too long
    ASSERT_TRUE(fake.SendFrame(1, {1, 2, 3}));
    ASSERT_TRUE(r1.WaitFor(2));
    // The dropped message arrives empty and marked, so that whoever waits for it can end the wait.
    EXPECT_TRUE(r1.Got[0]->Dropped);
    EXPECT_EQ(r1.Got[0]->Length, 0);
    EXPECT_TRUE(r1.Got[0]->Data.empty());
    EXPECT_FALSE(r1.Got[1]->Dropped);
    EXPECT_EQ(r1.Got[1]->Data, (Bytes{1, 2, 3}));
    EXPECT_TRUE(TraceHas("Message on channel 1 longer than 1024000 bytes dropped"));
    // Data-file replies may be longer than the other channels' messages.
    const Bytes list(1024001, 0xCD);
    ASSERT_TRUE(fake.SendFrame(2, list, {20, FakeLengthForm::Shortest, false, 1}));
    ASSERT_TRUE(r2.WaitFor(1));
    EXPECT_FALSE(r2.Got[0]->Dropped);
    EXPECT_EQ(r2.Got[0]->Data, list);
    ASSERT_TRUE(fake.SendFrame(1, {4}));
    ASSERT_TRUE(r1.WaitFor(3));
    EXPECT_EQ(r1.Got.size(), 3u);
    EXPECT_EQ(r1.Got[2]->Data, (Bytes{4}));
    link.reset();
}

TEST_F(WebSocketConnectionTest, PingsBothWays) {
    FakePhoneSystem fake;
    Receiver r1, r2, r4;
    auto link = Open(fake);
    link->SetDebug(true);
    link->SetChannelBufferList(&r1.List, &r1.Event, 1);
    link->SetChannelBufferList(&r2.List, &r2.Event, 2);
    link->SetChannelBufferList(&r4.List, &r4.Event, 4);
    ASSERT_TRUE(fake.SendPing());
    ASSERT_TRUE(fake.WaitForPongs(1, 5000));
    ASSERT_EQ(fake.Frames().size(), 1u);
    EXPECT_EQ(fake.Frames()[0].Header, (Bytes{0x8A, 0x01}));
    EXPECT_EQ(fake.Frames()[0].Payload, (Bytes{0x00}));
    EXPECT_TRUE(TraceHas("Sending pong response"));

    link->SendPing();
    ASSERT_TRUE(fake.WaitForFrames(2, 5000));
    EXPECT_EQ(fake.PingsReceived(), 1);
    EXPECT_EQ(fake.Frames()[1].Header, (Bytes{0x89, 0x01}));
    EXPECT_EQ(fake.Frames()[1].Payload, (Bytes{0x00}));
    EXPECT_TRUE(TraceHas("Received pong response")); // the fake answers

    // Nothing was queued for the pings: the next message is the first.
    ASSERT_TRUE(fake.SendFrame(2, {9}));
    ASSERT_TRUE(r2.WaitFor(1));
    r1.Drain();
    r4.Drain();
    EXPECT_EQ(r1.Got.size() + r2.Got.size() + r4.Got.size(), 1u);
    link.reset();
}

// Control frames as a standard server, proxy or gateway sends them: told by their opcode, whatever
// their first payload byte, and never handed to a channel.
TEST_F(WebSocketConnectionTest, PingsOfAnyPayloadAreAnsweredWithTheirDataAndPongsDeliverNothing) {
    const struct {
        const char *Name;
        Bytes Sent;
        Bytes Answer; // header and payload of the pong, empty for none
    } cases[] = {
        {"phone system's own ping", {0x89, 0x01, 0x00}, {0x8A, 0x01, 0x00}},
        {"ping with data", {0x89, 0x03, 0x01, 0x41, 0x42}, {0x8A, 0x03, 0x01, 0x41, 0x42}},
        {"empty ping", {0x89, 0x00}, {0x8A, 0x00}},
        {"pong", {0x8A, 0x02, 0x04, 0x02}, {}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Name);
        FakePhoneSystem fake;
        Receiver r1, r2, r4;
        auto link = OpenListening(fake, r1, r2, r4);
        ASSERT_TRUE(fake.SendRaw(c.Sent));
        // The message behind the control frame is the first one any channel gets.
        ASSERT_TRUE(fake.SendFrame(2, {9}));
        ASSERT_TRUE(r2.WaitFor(1));
        if (!c.Answer.empty()) {
            ASSERT_TRUE(fake.WaitForPongs(1, 5000));
            const FakeReceivedFrame pong = fake.Frames().at(0);
            Bytes wire = pong.Header;
            wire.insert(wire.end(), pong.Payload.begin(), pong.Payload.end());
            EXPECT_EQ(wire, c.Answer);
        }
        r1.Drain();
        r4.Drain();
        EXPECT_TRUE(r1.Got.empty());
        EXPECT_TRUE(r4.Got.empty());
        ASSERT_EQ(r2.Got.size(), 1u);
        EXPECT_EQ(r2.Got[0]->Data, (Bytes{9}));
        EXPECT_TRUE(link->Connected());
        EXPECT_EQ(fake.PongsReceived(), c.Answer.empty() ? 0 : 1);
        link.reset();
    }
    EXPECT_EQ(m_Window.Lost, 0);
}

TEST_F(WebSocketConnectionTest, CloseFromThePhoneSystemIsAnsweredAndEndsTheLinkAtOnce) {
    const struct {
        const char *Name;
        Bytes Payload;
        Bytes Answer; // header and payload of the console's close
    } cases[] = {
        {"code 4002", {0x0F, 0xA2}, {0x88, 0x02, 0x0F, 0xA2}},
        {"normal with a reason", {0x03, 0xE8, 'b', 'y', 'e'}, {0x88, 0x02, 0x03, 0xE8}},
        {"no code", {}, {0x88, 0x00}},
    };
    ForEachLink(cases, [&](const auto &c, FakePhoneSystem &fake, std::unique_ptr<WebSocketConnection> &link,
                           Receiver &r1, Receiver &r4) {
        // The phone system keeps TCP open until its close is answered; what follows the close
        // in the same write is never delivered.
        Bytes after = FakePhoneSystem::EncodeFrame(4, {0x11}, true, 1, FakeLengthForm::Shortest, false);
        const Bytes call = FakePhoneSystem::EncodeFrame(1, {0x22}, true, 1, FakeLengthForm::Shortest, false);
        after.insert(after.end(), call.begin(), call.end());
        ASSERT_TRUE(fake.SendClose(c.Payload, after));
        ASSERT_TRUE(fake.WaitForCloses(1, 5000));
        const FakeReceivedFrame close = fake.Frames().back();
        Bytes wire = close.Header;
        wire.insert(wire.end(), close.Payload.begin(), close.Payload.end());
        EXPECT_EQ(wire, c.Answer);
        ASSERT_TRUE(PumpEventsUntil([&] { return m_Window.Lost == 1; }, 5000));
        EXPECT_FALSE(link->Connected());
        EXPECT_TRUE(fake.WaitForClosedConnections(1, 5000));
        EXPECT_FALSE(link->SendBuffer(Bytes{1}, 1, 1, true));
        PumpEventsFor(50);
        r1.Drain();
        r4.Drain();
        EXPECT_TRUE(r1.Got.empty());
        EXPECT_TRUE(r4.Got.empty()) << "a close is no busy-lamp broadcast";
        EXPECT_EQ(m_Window.Lost, 1);
        link.reset();
    });
}

// Frames a standard client must fail the link for: it sends a close (1002, or 1009 for a frame longer
// than any message) and the console hears of the loss at once. What follows in the same write is never
// delivered.
struct FrameFaultCase {
    const char *Name;
    Bytes Sent;
    Bytes Close = {0x88, 0x02, 0x03, 0xEA};
};

Bytes WithZeros(Bytes header, std::size_t count) {
    header.resize(header.size() + count, 0x00);
    return header;
}

const FrameFaultCase kFrameFaults[] = {
    // Read with its RSV bit as data, this ping handed "AB" to call control.
    {"PingWithRsv1", {0xC9, 0x03, 0x01, 0x41, 0x42}},
    {"CloseWithRsv1", {0xC8, 0x02, 0x03, 0xE8}},
    {"DataWithRsv2", {0xA1, 0x02, 0x01, 0x41}},
    {"DataWithRsv3", {0x91, 0x02, 0x01, 0x41}},
    {"MaskedData", FakePhoneSystem::EncodeFrame(1, {0x41}, true, 1, FakeLengthForm::Shortest, true)},
    {"MaskedPing", {0x89, 0x81, 0x10, 0x20, 0x30, 0x40, 0x10}},
    {"PingOf126Bytes", WithZeros({0x89, 0x7E, 0x00, 0x7E}, 126)},
    {"CloseOf126Bytes", WithZeros({0x88, 0x7E, 0x00, 0x7E}, 126)},
    // Taken as a whole ping, it would be answered.
    {"PingWithoutFin", {0x09, 0x01, 0x00}},
    {"CloseWithoutFin", {0x08, 0x02, 0x03, 0xE8}},
    // Read as data, it would hand "AB" to busy lamps.
    {"DataOfReservedOpcode7", {0x87, 0x03, 0x04, 0x41, 0x42}},
    {"DataOfReservedOpcode3WithoutFin", {0x03, 0x02, 0x01, 0x41}},
    {"ControlOfReservedOpcode11", {0x8B, 0x01, 0x00}},
    {"ControlOfReservedOpcode15", {0x8F, 0x00}},
    // Each would be delivered as a message of its own.
    {"ContinuationWithNoMessageBegun", {0x80, 0x02, 0x04, 0x41}},
    {"EmptyContinuationWithNoMessageBegun", {0x80, 0x00}},
    {"ContinuationOnAChannelWithNoMessageBegun", {0x01, 0x02, 0x01, 0x41, 0x80, 0x02, 0x04, 0x42}},
    // Joined to the message it falls into, it would hand "AB" to call control.
    {"NewMessageInsideAnUnfinishedOne", {0x01, 0x02, 0x01, 0x41, 0x81, 0x02, 0x01, 0x42}},
    {"OneByteClose", {0x88, 0x01, 0x03}},
    {"CloseWithCode1005", {0x88, 0x02, 0x03, 0xED}},
    {"CloseWithCode999", {0x88, 0x02, 0x03, 0xE7}},
    {"CloseWithCode5000", {0x88, 0x02, 0x13, 0x88}},
    {"CloseWithAReasonThatIsNoUtf8", {0x88, 0x04, 0x03, 0xE8, 0xC0, 0xAF}},
    // Announces 2^62 bytes: read away, it would swallow everything behind it.
    {"FrameLongerThanAnyMessage", {0x82, 0x7F, 0x40, 0, 0, 0, 0, 0, 0, 0, 0x04}, {0x88, 0x02, 0x03, 0xF1}},
};

class WebSocketConnectionFrameFaultTest : public WebSocketConnectionTest,
                                          public ::testing::WithParamInterface<FrameFaultCase> {};

TEST_P(WebSocketConnectionFrameFaultTest, FailsTheLinkWithItsClose) {
    const FrameFaultCase cases[] = {GetParam()};
    ForEachLink(cases, [&](const auto &c, FakePhoneSystem &fake, std::unique_ptr<WebSocketConnection> &link,
                           Receiver &r1, Receiver &r4) {
        Bytes wire = c.Sent;
        const Bytes after = FakePhoneSystem::EncodeFrame(4, {0x11}, true, 1, FakeLengthForm::Shortest, false);
        wire.insert(wire.end(), after.begin(), after.end());
        ASSERT_TRUE(fake.SendRaw(wire));
        ASSERT_TRUE(fake.WaitForCloses(1, 5000));
        EXPECT_EQ(ClosesSent(fake), std::vector<Bytes>{c.Close});
        ASSERT_TRUE(PumpEventsUntil([&] { return m_Window.Lost == 1; }, 5000));
        EXPECT_FALSE(link->Connected());
        EXPECT_TRUE(fake.WaitForClosedConnections(1, 5000));
        EXPECT_FALSE(link->SendBuffer(Bytes{1}, 1, 1, true));
        EXPECT_EQ(fake.PongsReceived(), 0);
        link.reset();
        r1.Drain();
        r4.Drain();
        EXPECT_TRUE(r1.Got.empty());
        EXPECT_TRUE(r4.Got.empty());
        EXPECT_EQ(m_Window.Lost, 1);
    });
}

INSTANTIATE_TEST_SUITE_P(Frames, WebSocketConnectionFrameFaultTest, ::testing::ValuesIn(kFrameFaults),
                         [](const ::testing::TestParamInfo<FrameFaultCase> &info) {
                             return std::string(info.param.Name);
                         });

// The console ends the link itself: the phone system gets a close 1000 before TCP ends, not only the end.
TEST_F(WebSocketConnectionTest, EndingTheLinkSendsAClose1000) {
    for (const bool tls : {false, true}) {
        SCOPED_TRACE(tls ? "TLS" : "TCP");
        auto made = MakeFake(tls);
        FakePhoneSystem &fake = *made;
        auto link = Open(fake, tls ? WEBSOCKET_TLS : WEBSOCKET_TCP);
        ASSERT_TRUE(link->SendBuffer(Bytes{7}, 1, 1, true));
        link.reset();
        ASSERT_TRUE(fake.WaitForClosedConnections(1, 5000));
        EXPECT_EQ(ClosesSent(fake), std::vector<Bytes>{Bytes({0x88, 0x02, 0x03, 0xE8})});
        EXPECT_EQ(fake.Frames().back().Opcode, 8) << "the close is the last frame";
    }
    EXPECT_EQ(m_Window.Lost, 0);
}

// A ping that finds the one before it unanswered, with nothing else come since, ends the link as a
// dropped TCP connection does; anything that came, a pong or any other frame, keeps it.
TEST_F(WebSocketConnectionTest, PingAfterAPingThatNothingFollowedReportsTheLinkLost) {
    constexpr int kPongWaitMs = 100;
    WebSocketConnection::SetPongWaitMs(kPongWaitMs);
    auto waitOutThePong = [] { std::this_thread::sleep_for(std::chrono::milliseconds(kPongWaitMs + 20)); };
    for (const bool tls : {false, true}) {
        SCOPED_TRACE(tls ? "TLS" : "TCP");
        m_Window.Lost = 0;
        auto made = MakeFake(tls);
        FakePhoneSystem &fake = *made;
        Receiver r1, r4;
        auto link = OpenListening(fake, tls, r1, r4);
        link->SetDebug(true);
        // Answered pings, each pong in before the next ping.
        const int pongsBefore = Count(Trace(), "Received pong response");
        for (int i = 1; i <= 3; ++i) {
            link->SendPing();
            ASSERT_TRUE(PumpEventsUntil(
                [&] { return Count(Trace(), "Received pong response") >= pongsBefore + i; }, 5000));
            waitOutThePong();
        }
        // No pong, but a broadcast: the phone system is there.
        fake.SetReading(false);
        link->SendPing();
        ASSERT_TRUE(fake.SendFrame(4, {0x11}));
        ASSERT_TRUE(r4.WaitFor(1));
        waitOutThePong();
        EXPECT_NO_THROW(link->SendPing());
        EXPECT_TRUE(link->Connected());
        // Nothing at all since that ping.
        waitOutThePong();
        EXPECT_THROW(link->SendPing(), ESocketError);
        EXPECT_FALSE(link->Connected());
        ASSERT_TRUE(PumpEventsUntil([&] { return m_Window.Lost == 1; }, 5000));
        fake.SetReading(true);
        EXPECT_TRUE(fake.WaitForClosedConnections(1, 5000));
        EXPECT_TRUE(TraceHas("Nothing came from the phone system since the last ping: the link is lost"));
        link.reset();
        PumpEventsFor(20);
        EXPECT_EQ(m_Window.Lost, 1);
    }
}

TEST_F(WebSocketConnectionTest, FramesForChannelsNobodyRegisteredAreDropped) {
    FakePhoneSystem fake;
    Receiver r1, r2;
    auto link = Open(fake);
    link->SetChannelBufferList(&r1.List, &r1.Event, 1);
    link->SetChannelBufferList(&r2.List, &r2.Event, 2);
    for (const int channel : {3, 4, 5, 200})
        ASSERT_TRUE(fake.SendFrame(channel, {static_cast<std::uint8_t>(channel), 1, 2}));
    ASSERT_TRUE(fake.SendFrame(3, Bytes(300, 3), {3, FakeLengthForm::Shortest, false, 1}));
    ASSERT_TRUE(fake.SendFrame(2, {42}));
    ASSERT_TRUE(r2.WaitFor(1));
    EXPECT_EQ(r2.Got.size(), 1u);
    EXPECT_EQ(r2.Got[0]->Data, (Bytes{42}));
    r1.Drain();
    EXPECT_TRUE(r1.Got.empty());
    // A channel registered and then given up no longer receives.
    link->SetChannelBufferList(nullptr, nullptr, 2);
    ASSERT_TRUE(fake.SendFrame(2, {43}));
    ASSERT_TRUE(fake.SendFrame(1, {44}));
    ASSERT_TRUE(r1.WaitFor(1));
    r2.Drain();
    EXPECT_EQ(r2.Got.size(), 1u);
    link.reset();
}

TEST_F(WebSocketConnectionTest, LostLinkIsPostedOnce) {
    enum How { Dropped, Closed, DroppedWhileSending };
    for (const bool tls : {false, true}) {
        for (const How how : {Dropped, Closed, DroppedWhileSending}) {
            SCOPED_TRACE(std::string(tls ? "TLS " : "TCP ") + std::to_string(how));
            m_Window.Lost = 0;
            FakePhoneSystem fake(tls ? TlsOptions(m_Certs.Server()) : FakePhoneSystemOptions{});
            ASSERT_TRUE(m_Certs.WriteLinkFolder(CertFolder("127.0.0.1"), false));
            auto link = Open(fake, tls ? WEBSOCKET_TLS : WEBSOCKET_TCP);
            link->SetDebug(true);
            if (how == Closed)
                fake.CloseConnection();
            else
                fake.DropConnection();
            if (how == DroppedWhileSending) {
                // The sender and the reader race to find the loss; one of them posts it.
                for (int i = 0; i < 1000; ++i) {
                    try {
                        if (!link->SendBuffer(Bytes(100, 1), 1, 1, true))
                            break;
                    } catch (const ETransportError &) {
                    }
                }
            }
            ASSERT_TRUE(PumpEventsUntil([&] { return m_Window.Lost == 1; }, 5000));
            EXPECT_FALSE(link->Connected());
            EXPECT_TRUE(TraceHas("Exception while ReadChannelBuffer : "));
            EXPECT_FALSE(link->SendBuffer(Bytes{1, 2}, 1, 1, true));
            EXPECT_NO_THROW(link->SendPing());
            EXPECT_NO_THROW(link->SendPong());
            const std::string trace = Trace();
            EXPECT_NE(trace.find("Unable to send buffer.Socket connection failed.\n"), std::string::npos);
            EXPECT_NE(trace.find("Unable to send buffer.Socket connection failed.(SendPing)"),
                      std::string::npos);
            EXPECT_NE(trace.find("Unable to send buffer.Socket connection failed.(SendPong)"),
                      std::string::npos);
            PumpEventsFor(50);
            EXPECT_EQ(m_Window.Lost, 1);
            link.reset();
            PumpEventsFor(10);
            EXPECT_EQ(m_Window.Lost, 1);
        }
    }
}

TEST_F(WebSocketConnectionTest, WriteThatCannotFinishEndsTheLinkOnce) {
    FakePhoneSystemOptions o;
    o.ReceiveBufferBytes = 4096;
    FakePhoneSystem fake(o);
    auto link = Open(fake);
    WebSocketConnection::SetWriteTimeoutMs(300);
    fake.SetReading(false);
    bool threw = false;
    for (int i = 0; i < 2000 && !threw; ++i) {
        try {
            ASSERT_TRUE(link->SendBuffer(Bytes(60000, 1), 1, 2, true)) << i;
        } catch (const ESocketError &e) {
            threw = true;
            EXPECT_EQ(e.LastError(), ETIMEDOUT) << e.what();
        }
    }
    ASSERT_TRUE(threw) << "the peer took everything";
    ASSERT_TRUE(PumpEventsUntil([&] { return m_Window.Lost == 1; }, 5000));
    EXPECT_FALSE(link->Connected());
    EXPECT_FALSE(link->SendBuffer(Bytes{1}, 1, 2, true));
    EXPECT_NO_THROW(link->SendPing());
    fake.SetReading(true);
    EXPECT_TRUE(fake.WaitForClosedConnections(1, 5000));
    PumpEventsFor(50);
    EXPECT_EQ(m_Window.Lost, 1);
}

TEST_F(WebSocketConnectionTest, PeerThatStopsReadingCannotHoldTheLinkOpen) {
    FakePhoneSystemOptions o;
    o.ReceiveBufferBytes = 4096;
    FakePhoneSystem fake(o);
    auto link = Open(fake);
    // Long enough that only giving up the write lets the test end in time.
    WebSocketConnection::SetWriteTimeoutMs(10 * 60 * 1000);
    fake.SetReading(false);
    // The reader now hangs in a pong; a worker's ping waits behind it for the send lock.
    ASSERT_TRUE(fake.SendPingsUntilBlocked(60000));
    class Pinger : public TThread {
    public:
        explicit Pinger(WebSocketConnection &link) : m_Link(link) {}
        ~Pinger() override { WaitFor(); }

    protected:
        void Execute() override {
            try {
                m_Link.SendPing();
            } catch (const ESocketError &) {
                // Given up: the thread is being stopped.
            }
        }

    private:
        WebSocketConnection &m_Link;
    } pinger(*link);
    pinger.Start();
    // A worker that is stopped gives up its write; the link's own reader gives up when it closes.
    pinger.Terminate();
    pinger.WaitFor();
    EXPECT_TRUE(pinger.Finished());
    link.reset();
}

// The reader's voluntary context switches so far: each wait that ends counts one.
long ReaderWakeUps(const WebSocketConnection &link) {
    QFile status(QStringLiteral("/proc/self/task/%1/status").arg(link.ThreadID()));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith("voluntary_ctxt_switches:"))
            return line.mid(static_cast<qsizetype>(std::strlen("voluntary_ctxt_switches:")))
                .trimmed()
                .toLong();
    }
    return -1;
}

TEST_F(WebSocketConnectionTest, IdleReaderSleepsUntilBytesComeAndClosingWakesIt) {
    for (const bool tls : {false, true}) {
        SCOPED_TRACE(tls ? "TLS" : "TCP");
        FakePhoneSystem fake(tls ? TlsOptions(m_Certs.Server()) : FakePhoneSystemOptions{});
        ASSERT_TRUE(m_Certs.WriteLinkFolder(CertFolder("127.0.0.1"), false));
        Receiver r2;
        auto link = Open(fake, tls ? WEBSOCKET_TLS : WEBSOCKET_TCP);
        link->SetChannelBufferList(&r2.List, &r2.Event, 2);
        ASSERT_TRUE(fake.SendFrame(2, {1}));
        ASSERT_TRUE(r2.WaitFor(1));
        // An idle second: a reader that woke on a time-out would have woken about ten times.
        const long before = ReaderWakeUps(*link);
        ASSERT_GE(before, 0);
        std::this_thread::sleep_for(std::chrono::seconds(1));
        EXPECT_LE(ReaderWakeUps(*link) - before, 2);
        ASSERT_TRUE(fake.SendFrame(2, {2}));
        ASSERT_TRUE(r2.WaitFor(2));
        EXPECT_EQ(r2.Got[1]->Data, (Bytes{2}));
        // Closing ends the blocked read: the destructor returns and the phone system sees the end.
        link.reset();
        EXPECT_TRUE(fake.WaitForClosedConnections(1, 5000));
    }
    EXPECT_EQ(m_Window.Lost, 0);
}

TEST_F(WebSocketConnectionTest, ClosingTheLinkPostsNothing) {
    FakePhoneSystem fake;
    auto link = Open(fake);
    link.reset();
    EXPECT_TRUE(fake.WaitForClosedConnections(1, 5000));
    PumpEventsFor(50);
    EXPECT_EQ(m_Window.Lost, 0);
    const std::string trace = Trace();
    EXPECT_EQ(Count(trace, "********** WebSocket closing **********"), 1);
    EXPECT_EQ(Count(trace, "********** WebSocket closed **********"), 1);
}

struct CertificateCase {
    const char *Name;
    std::vector<std::string> Dns;
    std::vector<std::string> Ips;
    const char *Address;
    enum { OwnCa, NoCa, OtherCa } Trust;
};

class WebSocketConnectionCertificateRefusedTest : public WebSocketConnectionTest,
                                                  public ::testing::WithParamInterface<CertificateCase> {};

TEST_P(WebSocketConnectionCertificateRefusedTest, OpeningFailsWithATlsError) {
    const CertificateCase &c = GetParam();
    FakePhoneSystem fake(TlsOptions(m_Certs.MakeServerCertificate(c.Dns, c.Ips)));
    TestCertificates other("Another CA");
    if (c.Trust == CertificateCase::OwnCa) {
        ASSERT_TRUE(m_Certs.WriteLinkFolder(CertFolder(c.Address), false));
    } else if (c.Trust == CertificateCase::OtherCa) {
        ASSERT_TRUE(other.WriteLinkFolder(CertFolder(c.Address), false));
    }
    EXPECT_THROW(Open(fake, WEBSOCKET_TLS, c.Address), ETlsError);
    EXPECT_TRUE(fake.WaitForHandshakeFailures(1, 5000));
    EXPECT_TRUE(fake.UpgradeRequests().empty());
    EXPECT_NE(Trace().find("Certificate error while CreateSocket: "), std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, WebSocketConnectionCertificateRefusedTest,
    ::testing::Values(
        CertificateCase{"WrongAddress", {"localhost"}, {"127.0.0.2"}, "127.0.0.1", CertificateCase::OwnCa},
        CertificateCase{"WrongName", {"pbx.example"}, {"127.0.0.1"}, "localhost", CertificateCase::OwnCa},
        CertificateCase{"UntrustedCa", {"localhost"}, {"127.0.0.1"}, "127.0.0.1", CertificateCase::NoCa},
        CertificateCase{"OtherCa", {"localhost"}, {"127.0.0.1"}, "127.0.0.1", CertificateCase::OtherCa}),
    [](const ::testing::TestParamInfo<CertificateCase> &info) { return std::string(info.param.Name); });

TEST_F(WebSocketConnectionTest, TlsToAHostNameChecksTheNameAndAnnouncesIt) {
    FakePhoneSystem fake(TlsOptions(m_Certs.Server()));
    ASSERT_TRUE(m_Certs.WriteLinkFolder(CertFolder("localhost"), false));
    auto link = Open(fake, WEBSOCKET_TLS, "localhost");
    EXPECT_TRUE(link->Connected());
    EXPECT_EQ(fake.ServerNameIndication(), "localhost");
    EXPECT_EQ(link->IPAddress(), 0xFFFFFFFFu);
    ASSERT_EQ(fake.UpgradeRequests().size(), 1u);
    EXPECT_NE(fake.UpgradeRequests()[0].find("\r\nHost: localhost\r\n"), std::string::npos);
}

TEST_F(WebSocketConnectionTest, ClientCertificateIsUsedWhenTheFolderHasIt) {
    for (const bool withClient : {true, false}) {
        SCOPED_TRACE(withClient ? "with cert.crt and key.key" : "without");
        FakePhoneSystemOptions o = TlsOptions(m_Certs.Server());
        o.ClientCaPem = m_Certs.CaPem();
        o.RequireClientCertificate = true;
        FakePhoneSystem fake(o);
        QDir(CertFolder("127.0.0.1")).removeRecursively();
        ASSERT_TRUE(m_Certs.WriteLinkFolder(CertFolder("127.0.0.1"), withClient));
        if (withClient) {
            auto link = Open(fake, WEBSOCKET_TLS);
            EXPECT_TRUE(link->Connected());
            EXPECT_NE(fake.ClientCertificateSubject().find("CN=Pultra test client"), std::string::npos);
        } else {
            // With TLS 1.3 the refusal comes after the client's side of the handshake, so the link
            // fails on its first write or read rather than in the handshake itself.
            EXPECT_ANY_THROW(Open(fake, WEBSOCKET_TLS));
            EXPECT_TRUE(fake.WaitForHandshakeFailures(1, 5000));
        }
    }
}

TEST_F(WebSocketConnectionTest, UnusableArgumentsAreRefusedBeforeConnecting) {
    FakePhoneSystem fake;
    const std::string port = std::to_string(fake.Port());
    struct {
        std::string Address, Port, Instance, User;
    } cases[] = {
        {"127.0.0.1\r\nX-Evil: 1", port, "", "operator"},
        {"..", port, "", "operator"},
        {"a/b", port, "", "operator"},
        {"", port, "", "operator"},
        {"127.0.0.1", port, "", "op\"erator"},
        {"127.0.0.1", port, "", "op\r\nerator"},
        {"127.0.0.1", port, "site 1", "operator"},
        {"127.0.0.1", port, "site\n1", "operator"},
        {"127.0.0.1", "http", "", "operator"},
        {"127.0.0.1", "70000", "", "operator"},
    };
    for (const auto &c : cases) {
        EXPECT_THROW(
            WebSocketConnection(c.Address, c.Port, c.Instance, true, WEBSOCKET_TCP, c.User, "secret"),
            std::invalid_argument)
            << c.Address << " " << c.Port << " " << c.Instance << " " << c.User;
    }
    PumpEventsFor(20);
    EXPECT_EQ(fake.Connections(), 0);
}

TEST_F(WebSocketConnectionTest, RefusedConnectionPassesTheSocketErrorOn) {
    const int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(bind(fd, reinterpret_cast<sockaddr *>(&addr), sizeof addr), 0);
    socklen_t len = sizeof addr;
    getsockname(fd, reinterpret_cast<sockaddr *>(&addr), &len);
    ::close(fd);
    EXPECT_THROW(WebSocketConnection("127.0.0.1", std::to_string(ntohs(addr.sin_port)), "", true,
                                     WEBSOCKET_TCP, "operator", "secret"),
                 ESocketError);
    EXPECT_NE(Trace().find("EIdSocketError error while CreateSocket: "), std::string::npos);
}

TEST_F(WebSocketConnectionTest, LastHolderDestroysTheSharedLinkOnce) {
    FakePhoneSystem fake;
    const std::string port = std::to_string(fake.Port());
    std::shared_ptr<WebSocketConnection> a, b;
    std::thread ta([&] {
        a = WebSocketConnection::OpenCurrent("127.0.0.1", port, "", true, WEBSOCKET_TCP, "operator",
                                             "secret");
    });
    std::thread tb([&] {
        b = WebSocketConnection::OpenCurrent("127.0.0.1", port, "", true, WEBSOCKET_TCP, "operator",
                                             "secret");
    });
    ta.join();
    tb.join();
    ASSERT_TRUE(a);
    EXPECT_EQ(a, b);
    EXPECT_EQ(WebSocketConnection::Current(), a);
    EXPECT_EQ(fake.Connections(), 1);
    EXPECT_EQ(WebSocketConnection::SocketCount(), 1);

    // Both workers let go at the same moment.
    std::atomic<int> ready{0};
    auto release = [&ready](std::shared_ptr<WebSocketConnection> &holder) {
        ++ready;
        while (ready.load() < 2)
            std::this_thread::yield();
        WebSocketConnection::ReleaseCurrent(holder);
    };
    std::thread ra(release, std::ref(a));
    std::thread rb(release, std::ref(b));
    ra.join();
    rb.join();
    EXPECT_FALSE(a);
    EXPECT_FALSE(b);
    EXPECT_EQ(WebSocketConnection::Current(), nullptr);
    EXPECT_EQ(WebSocketConnection::SocketCount(), 0);
    EXPECT_TRUE(fake.WaitForClosedConnections(1, 5000));
    EXPECT_EQ(Count(Trace(), "********** WebSocket closing **********"), 1);

    // The next worker to start opens a new link.
    auto c =
        WebSocketConnection::OpenCurrent("127.0.0.1", port, "", true, WEBSOCKET_TCP, "operator", "secret");
    EXPECT_TRUE(fake.WaitForConnections(2, 5000));
    EXPECT_EQ(WebSocketConnection::Current(), c);
    WebSocketConnection::ReleaseCurrent(c);
    EXPECT_EQ(WebSocketConnection::Current(), nullptr);
}

TEST_F(WebSocketConnectionTest, ListsReplacedWhileMessagesArriveLoseNothing) {
    FakePhoneSystem fake;
    Receiver first, second, marker;
    auto link = Open(fake);
    link->SetChannelBufferList(&first.List, &first.Event, 2);
    constexpr int kMessages = 300;
    std::atomic<bool> done{false};
    std::thread swapper([&] {
        bool toSecond = true;
        while (!done.load()) {
            Receiver &r = toSecond ? second : first;
            link->SetChannelBufferList(&r.List, &r.Event, 2);
            toSecond = !toSecond;
            std::this_thread::yield();
        }
        link->SetChannelBufferList(&first.List, &first.Event, 2);
    });
    for (int i = 0; i < kMessages; ++i)
        ASSERT_TRUE(fake.SendFrame(2, {static_cast<std::uint8_t>(i >> 8), static_cast<std::uint8_t>(i)}));
    // The reader handles frames in order: once the marker on another channel is seen, all are in.
    link->SetChannelBufferList(&marker.List, &marker.Event, 1);
    ASSERT_TRUE(fake.SendFrame(1, {0xEE}));
    ASSERT_TRUE(marker.WaitFor(1));
    done.store(true);
    swapper.join();
    first.Drain();
    second.Drain();
    std::vector<int> seen;
    for (auto *r : {&first, &second})
        for (const auto &m : r->Got)
            seen.push_back((m->Data[0] << 8) | m->Data[1]);
    std::sort(seen.begin(), seen.end());
    ASSERT_EQ(seen.size(), static_cast<std::size_t>(kMessages));
    for (int i = 0; i < kMessages; ++i)
        EXPECT_EQ(seen[static_cast<std::size_t>(i)], i);
    link.reset();
}

TEST_F(WebSocketConnectionTest, SendersOfSeveralThreadsNeverInterleave) {
    FakePhoneSystem fake;
    auto link = Open(fake);
    constexpr int kEach = 100;
    std::vector<std::thread> senders;
    for (int channel = 1; channel <= 2; ++channel) {
        senders.emplace_back([&link, channel] {
            for (int i = 0; i < kEach; ++i) {
                const Bytes message(50 + i * 3, static_cast<std::uint8_t>(channel * 100 + i % 100));
                link->SendBuffer(message, 1, static_cast<std::uint32_t>(channel), true);
                if (i % 10 == 0)
                    link->SendPing();
            }
        });
    }
    for (auto &t : senders)
        t.join();
    for (int channel = 1; channel <= 2; ++channel) {
        ASSERT_TRUE(fake.WaitForMessages(channel, kEach, 5000));
        const auto messages = fake.Messages(channel);
        for (int i = 0; i < kEach; ++i)
            EXPECT_EQ(messages[static_cast<std::size_t>(i)],
                      Bytes(50 + i * 3, static_cast<std::uint8_t>(channel * 100 + i % 100)));
    }
    EXPECT_EQ(fake.PingsReceived(), 20);
}

// A reply over many frames, some masked, written in pieces that split headers and payloads anywhere:
// it arrives byte for byte, and the message behind it too.
TEST_F(WebSocketConnectionTest, ReplyInManyFramesAndPiecesIsAssembledByteExact) {
    FakePhoneSystem fake;
    Receiver r2;
    auto link = Open(fake);
    link->SetChannelBufferList(&r2.List, &r2.Event, 2);
    Bytes reply(700001);
    for (std::size_t i = 0; i < reply.size(); ++i)
        reply[i] = static_cast<std::uint8_t>(i * 13 + i / 509);
    Bytes wire;
    const std::size_t frameSizes[] = {1, 125, 126, 65535, 70000, 3};
    std::size_t at = 0;
    for (int i = 0; at < reply.size(); ++i) {
        const std::size_t n = std::min(frameSizes[i % std::size(frameSizes)], reply.size() - at);
        const Bytes part(reply.begin() + static_cast<std::ptrdiff_t>(at),
                         reply.begin() + static_cast<std::ptrdiff_t>(at + n));
        at += n;
        const Bytes frame = FakePhoneSystem::EncodeFrame(2, part, at == reply.size(), i == 0 ? 1 : 0,
                                                         FakeLengthForm::Shortest, false);
        wire.insert(wire.end(), frame.begin(), frame.end());
    }
    const Bytes after = FakePhoneSystem::EncodeFrame(2, {7, 8, 9}, true, 1, FakeLengthForm::Shortest, false);
    wire.insert(wire.end(), after.begin(), after.end());
    const std::size_t pieces[] = {1, 2, 3, 5, 4093, 65537, 11};
    at = 0;
    for (int i = 0; at < wire.size(); ++i) {
        const std::size_t n = std::min(pieces[i % std::size(pieces)], wire.size() - at);
        ASSERT_TRUE(fake.SendRaw(Bytes(wire.begin() + static_cast<std::ptrdiff_t>(at),
                                       wire.begin() + static_cast<std::ptrdiff_t>(at + n))));
        at += n;
    }
    ASSERT_TRUE(r2.WaitFor(2, 20000));
    EXPECT_EQ(r2.Got[0]->Length, static_cast<std::int32_t>(reply.size()));
    EXPECT_TRUE(r2.Got[0]->Data == reply);
    EXPECT_EQ(r2.Got[1]->Data, (Bytes{7, 8, 9}));
    link.reset();
}

} // namespace
