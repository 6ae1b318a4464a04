#include "platform/MessagingLink.h"
#include "tests/support/EventPump.h"
#include "tests/support/FakeMessagingServer.h"

#include <gtest/gtest.h>

#include <QFile>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

namespace {

// Generous: each wait ends as soon as its condition holds, and the machine may be loaded.
constexpr int kWaitMs = 30000;

// Loopback TCP sockets whose peer is port and whose state is state ("01" established, "02" a connect
// under way), as the system lists them.
int SocketsTo(std::uint16_t port, const char *state) {
    QFile table(QStringLiteral("/proc/net/tcp"));
    if (!table.open(QIODevice::ReadOnly))
        return -1;
    const QByteArray peer = ":" + QByteArray::number(port, 16).toUpper().rightJustified(4, '0');
    int n = 0;
    for (const QByteArray &line : table.readAll().split('\n')) {
        const QList<QByteArray> fields = line.simplified().split(' ');
        if (fields.size() > 3 && fields[2].endsWith(peer) && fields[3] == state)
            ++n;
    }
    return n;
}

// Counts what the link reports.
struct LinkEvents {
    std::atomic<int> Connected{0};
    std::atomic<int> Failed{0};
    std::atomic<int> Closed{0};
    TMessagingLink::Handlers Handlers() {
        TMessagingLink::Handlers h;
        h.Connected = [this] { ++Connected; };
        h.ConnectFailed = [this](TMessagingConnectFailure) { ++Failed; };
        h.Closed = [this] { ++Closed; };
        return h;
    }
};

std::vector<std::string> FeedAll(TMessagingLineReader &reader, const std::string &bytes, std::size_t piece) {
    std::vector<std::string> lines;
    for (std::size_t at = 0; at < bytes.size(); at += piece) {
        const std::string part = bytes.substr(at, piece);
        reader.Feed(reinterpret_cast<const std::uint8_t *>(part.data()), part.size(), lines);
    }
    return lines;
}

} // namespace

TEST(MessagingLineReader, SplitsLinesWhateverThePieces) {
    const std::string bytes = "{\"a\":1}\n{\"b\":2}\r\n\npartial";
    for (const std::size_t piece : {std::size_t{1}, std::size_t{3}, bytes.size()}) {
        TMessagingLineReader reader;
        EXPECT_EQ(FeedAll(reader, bytes, piece), (std::vector<std::string>{"{\"a\":1}", "{\"b\":2}", ""}))
            << "piece " << piece;
    }
}

TEST(MessagingLineReader, DropsOnlyTheOverlongLine) {
    TMessagingLineReader reader;
    const std::string limit(MessagingMaxLine, 'x');
    const std::string bytes = limit + "\n" + limit + "yy\n" + "next\n";
    const auto lines = FeedAll(reader, bytes, 4096);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0], limit);
    EXPECT_EQ(lines[1], "next");
    EXPECT_EQ(reader.Dropped(), 1);
}

TEST(MessagingLine, ParsesOnlyObjectsInUtf8) {
    const struct {
        std::string Line;
        bool Readable;
    } cases[] = {
        {"{\"ev\":\"message\",\"text\":\"gr\xc3\xbc\xc3\x9f\"}", true},
        {"[1,2]", false},
        {"{\"ev\":", false},
        {"{\"text\":\"\xff\xfe\"}", false},
        {"plain words", false},
    };
    for (const auto &c : cases) {
        QJsonObject object;
        EXPECT_EQ(ParseMessagingLine(c.Line, object), c.Readable) << c.Line;
    }
    QJsonObject object;
    ASSERT_TRUE(ParseMessagingLine(cases[0].Line, object));
    EXPECT_EQ(object.value(QStringLiteral("text")).toString(), QString::fromUtf8("gr\xc3\xbc\xc3\x9f"));
    const std::string encoded = EncodeMessagingLine(object);
    EXPECT_EQ(encoded.back(), '\n');
    EXPECT_EQ(encoded.find('\n'), encoded.size() - 1);
}

TEST(MessagingLine, LoginProofIsBase64OfHmacSha256) {
    // HMAC-SHA-256 test case 2 of RFC 4231.
    EXPECT_EQ(MessagingLoginProof("Jefe", "what do ya want for nothing?"),
              "W9zBRr9gdU5qBCQmCJV1x1oAPwidJzmDnexYuWTsOEM=");
}

TEST(MessagingLine, HostNamesOnly) {
    for (const char *good : {"127.0.0.1", "localhost", "im.example.com", "::1", "portal_2"})
        EXPECT_TRUE(IsMessagingHostName(good)) << good;
    for (const char *bad : {"", "..", "a/b", "a\\b", "host\nname", "x..y", "a b"})
        EXPECT_FALSE(IsMessagingHostName(bad)) << bad;
}

TEST(MessagingLinkStop, EndsAConnectOrHandshakeUnderWayAtOnce) {
    const struct {
        const char *Name;
        bool Tls;
    } cases[] = {{"TLS handshake", true}, {"TCP connect", false}};
    // Far longer than the test may take: only interrupting the connect ends it in time.
    TSocketTransport::SetConnectTimeoutMs(10 * 60 * 1000);
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Name);
        FakeMessagingOptions o;
        o.Accept = false;
        FakeMessagingServer server(o);
        int queued = -1;
        if (!c.Tls) {
            // Takes the one place of the listen queue, so that the link's connect is not answered.
            queued = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
            sockaddr_in address{};
            address.sin_family = AF_INET;
            address.sin_port = htons(server.Port());
            address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
            ASSERT_EQ(connect(queued, reinterpret_cast<sockaddr *>(&address), sizeof address), 0);
        }
        LinkEvents events;
        TMessagingLink link;
        link.Start("127.0.0.1", server.Port(), c.Tls, events.Handlers(), {});
        // The handshake waits for a server that never speaks; the connect for an answer to its SYN.
        EXPECT_TRUE(
            PumpEventsUntil([&] { return SocketsTo(server.Port(), c.Tls ? "01" : "02") >= 1; }, kWaitMs));
        const auto before = std::chrono::steady_clock::now();
        link.Stop();
        const auto took = std::chrono::steady_clock::now() - before;
        // Far below the connect time-out, whatever the load.
        EXPECT_LT(took, std::chrono::seconds(60));
        EXPECT_FALSE(link.Running());
        EXPECT_EQ(events.Connected.load() + events.Failed.load() + events.Closed.load(), 0);
        if (queued >= 0)
            ::close(queued);
    }
    TSocketTransport::SetConnectTimeoutMs(10000);
}

TEST(MessagingLinkSend, PeerThatStopsReadingEndsTheLinkOnceWithinTheWriteLimit) {
    TMessagingLink::SetWriteTimeoutMs(300);
    FakeMessagingOptions o;
    o.Greet = false;
    o.ReceiveBufferBytes = 4096;
    FakeMessagingServer server(o);
    LinkEvents events;
    TMessagingLink link;
    link.Start("127.0.0.1", server.Port(), false, events.Handlers(), {});
    ASSERT_TRUE(PumpEventsUntil([&] { return events.Connected.load() == 1; }, kWaitMs));
    ASSERT_TRUE(server.WaitForConnections(1, kWaitMs));
    server.SetReading(false);
    const QJsonObject line{{QStringLiteral("op"), QStringLiteral("message")},
                           {QStringLiteral("text"), QString(60000, QLatin1Char('x'))}};
    std::atomic<bool> refused{false};
    std::thread sender([&] {
        for (int i = 0; i < 2000 && !refused.load(); ++i)
            refused.store(!link.Send(line));
    });
    EXPECT_TRUE(PumpEventsUntil([&] { return refused.load(); }, kWaitMs))
        << "a write waited on the peer unbounded";
    EXPECT_TRUE(PumpEventsUntil([&] { return events.Closed.load() == 1; }, kWaitMs));
    link.Shutdown(); // wakes a sender still stuck without a limit
    sender.join();
    EXPECT_FALSE(link.Send(QJsonObject{{QStringLiteral("op"), QStringLiteral("logout")}}));
    server.SetReading(true);
    EXPECT_TRUE(server.WaitForClosedConnections(1, kWaitMs));
    link.Stop();
    EXPECT_EQ(events.Closed.load(), 1);
    EXPECT_EQ(events.Failed.load(), 0);
    TMessagingLink::SetWriteTimeoutMs(10000);
}

TEST(MessagingLinkServe, AnIdleLinkWaitsForItsDeadlineInOneReadAndStopWakesIt) {
    FakeMessagingOptions o;
    o.Greet = false;
    FakeMessagingServer server(o);
    TMessagingLink link;
    std::atomic<int> deadlines{0};
    TMessagingLink::Handlers h;
    // As the portal client does: the answer's deadline is set in the link's own thread.
    h.Connected = [&link] { link.SetDeadline(500); };
    h.Deadline = [&deadlines] { ++deadlines; };
    link.Start("127.0.0.1", server.Port(), false, std::move(h), {});
    ASSERT_TRUE(PumpEventsUntil([&] { return deadlines.load() == 1; }, kWaitMs));
    // A poll in steps would have woken about ten times by now; a wait for the deadline once (a
    // signal may cut one short).
    EXPECT_LE(link.Waits(), 3);
    // Nothing left to wait for: the read waits without a limit, and Stop still ends it.
    link.Stop();
    EXPECT_FALSE(link.Running());
}
