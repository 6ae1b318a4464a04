// The link opened off the GUI thread: its outcome reaches the GUI thread as a posted call, with the
// link current while it runs; a cancelled or destroyed opener gives up at once and runs nothing.
#include "engine/LinkOpener.h"
#include "engine/TraceLog.h"
#include "platform/GuiThread.h"
#include "platform/SocketTransport.h"
#include "tests/support/EventPump.h"
#include "tests/support/FakePhoneSystem.h"
#include "tests/support/FakeTlsSocket.h"
#include "tests/support/TraceLogMark.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <memory>
#include <optional>
#include <string>

namespace {

TLinkRequest RequestFor(std::uint16_t port) {
    TLinkRequest request;
    request.Address = "127.0.0.1";
    request.Port = std::to_string(port);
    request.UserName = "operator";
    request.Password = "secret";
    return request;
}

// The events posted to the GUI thread before it have all run once this returns true.
bool EarlierPostsRun() {
    bool ran = false;
    PostToGuiThread([&] { ran = true; });
    return PumpEventsUntil([&] { return ran; }, 5000);
}

TEST(LinkOpener, TheOpenedLinkIsCurrentWhileTheOutcomeRunsInTheGuiThreadAndGoesWithoutATaker) {
    FakePhoneSystem fake;
    TLinkOpener opener;
    std::optional<bool> failed;
    bool current = false;
    bool inGui = false;
    opener.Open(RequestFor(fake.Port()), [&](std::exception_ptr failure) {
        failed = failure != nullptr;
        inGui = IsGuiThread();
        const auto link = WebSocketConnection::Current();
        current = link && link->Connected();
    });
    EXPECT_TRUE(opener.Pending());
    ASSERT_TRUE(PumpEventsUntil([&] { return failed.has_value(); }, 10000));
    EXPECT_FALSE(*failed);
    EXPECT_TRUE(inGui);
    EXPECT_TRUE(current);
    EXPECT_FALSE(opener.Pending());
    EXPECT_FALSE(WebSocketConnection::Current());
    EXPECT_EQ(WebSocketConnection::SocketCount(), 0);
    EXPECT_TRUE(fake.WaitForClosedConnections(1, 5000));
}

TEST(LinkOpener, AClosedPortArrivesAsTheFailure) {
    std::uint16_t port = 0;
    {
        FakePhoneSystem gone;
        port = gone.Port();
    }
    TLinkOpener opener;
    std::exception_ptr failure;
    bool done = false;
    opener.Open(RequestFor(port), [&](std::exception_ptr f) {
        failure = f;
        done = true;
    });
    ASSERT_TRUE(PumpEventsUntil([&] { return done; }, 15000));
    ASSERT_TRUE(failure);
    try {
        std::rethrow_exception(failure);
    } catch (const ESocketError &e) {
        EXPECT_EQ(e.LastError(), ECONNREFUSED);
    } catch (...) {
        ADD_FAILURE() << "not a socket error";
    }
}

// Cancelled, or destroyed, while the peer takes TCP and says nothing, or while the connect is dropped.
struct PendingCase {
    const char *name;
    bool dropping;
    bool destroy;
};

class LinkOpenerPending : public ::testing::TestWithParam<PendingCase> {
protected:
    // Held by the test so that what the link writes while opening is kept.
    void SetUp() override { OpenTraceLog(); }
    void TearDown() override { CloseTraceLog(); }
};

TEST_P(LinkOpenerPending, GivesUpJoinedAndRunsNothing) {
    const PendingCase &c = GetParam();
    const TTraceLogMark mark;
    FakePhoneSystemOptions options;
    options.Script = FakeUpgradeScript::Silence;
    FakePhoneSystem silent(options);
    std::unique_ptr<FakeTlsSocket::DroppingPort> dropping;
    if (c.dropping)
        dropping = std::make_unique<FakeTlsSocket::DroppingPort>();
    auto opener = std::make_unique<TLinkOpener>();
    bool ran = false;
    opener->Open(RequestFor(c.dropping ? dropping->Port() : silent.Port()),
                 [&](std::exception_ptr) { ran = true; });
    if (c.dropping)
        ASSERT_TRUE(PumpEventsUntil([&] { return mark.Text().contains("Creating WebSocket port"); }, 10000));
    else
        ASSERT_TRUE(PumpEventsUntil([&] { return silent.UpgradeRequests().size() == 1; }, 10000));
    if (c.destroy)
        opener.reset();
    else
        opener->Cancel();
    EXPECT_TRUE(!opener || !opener->Pending());
    ASSERT_TRUE(EarlierPostsRun());
    EXPECT_FALSE(ran);
    EXPECT_EQ(WebSocketConnection::SocketCount(), 0);
    // It gave up when told to, not at the end of its wait.
    const QString trace = mark.Text();
    if (c.dropping) {
        EXPECT_TRUE(trace.contains("Connect cancelled")) << trace.toStdString();
    } else {
        EXPECT_FALSE(trace.contains("ReadBuffer:No data on socket")) << trace.toStdString();
        EXPECT_TRUE(silent.WaitForClosedConnections(1, 5000));
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, LinkOpenerPending,
                         ::testing::Values(PendingCase{"SilentPeerCancelled", false, false},
                                           PendingCase{"SilentPeerDestroyed", false, true},
                                           PendingCase{"DroppedConnectCancelled", true, false},
                                           PendingCase{"DroppedConnectDestroyed", true, true}),
                         [](const ::testing::TestParamInfo<PendingCase> &info) {
                             return std::string(info.param.name);
                         });

} // namespace
