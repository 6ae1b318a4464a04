// The main window's messaging on the fake messaging server as the portal the addresses file names:
// the status bar's messaging part, the chat window opened by a message, the presence menu and the
// re-login countdown after a dropped link.
#include "console/mainform/InstantMessaging.h"
#include "console/collab/Chat.h"
#include "console/collab/TirraAdaptor.h"
#include "console/mainform/PultraForm.h"
#include "tests/support/EventPump.h"
#include "tests/support/FakeMessagingServer.h"
#include "tests/support/LoggedInMainWindow.h"

#include <QAction>
#include <QJsonObject>
#include <QLabel>
#include <QTimer>
#include <gtest/gtest.h>

#include <memory>

namespace {

constexpr int kWaitMs = 15000;

QString Q(const char *text) {
    return QString::fromUtf8(text);
}

class InstantMessagingTest : public ::testing::Test {
protected:
    void SetUp() override {
        FakeMessagingOptions options;
        options.UserName = QString::fromStdString(LoggedInMainWindow::UserName());
        options.Password = window.Password();
        server = std::make_unique<FakeMessagingServer>(options);
        const std::string port = std::to_string(server->Port());
        window.Phone().Files().SetFile(
            "nasystemw/pultra_addresses",
            "<hollex><ipaddr>127.0.0.1</ipaddr></hollex><tirra><dn>127.0.0.1</dn><port>" + port +
                "</port><secure_port>" + port +
                "</secure_port><xmpp_port>0</xmpp_port><xmpp_secure_port>0</"
                "xmpp_secure_port></tirra>");
        window.AppendToProfile("[Template Settings]\r\nEnabled Instant Messaging=1\r\n");
        ASSERT_TRUE(window.LogIn());
    }
    // The window logs out as it goes, then the server's threads end before the window's check.
    void TearDown() override {
        window.FreeForm();
        server.reset();
    }

    TPultraForm &Form() { return window.Form(); }
    TInstantMessaging &Messaging() { return window.Form().Messaging(); }
    QString Caption() { return Form().ConnectionStatusPanel->text(); }
    bool CaptionShows(const char *text) {
        return PumpEventsUntil([&] { return Caption().contains(Q(text)); }, kWaitMs);
    }
    bool Connected() { return CaptionShows("ShortIMConnected"); }

    LoggedInMainWindow window;
    std::unique_ptr<FakeMessagingServer> server;
};

} // namespace

TEST_F(InstantMessagingTest, ThePortalLogsInAndTheStatusBarSaysSo) {
    ASSERT_TRUE(Connected()) << Caption().toStdString();
    EXPECT_EQ(Caption(), Q("Connected | ShortIMConnected "));
    EXPECT_EQ(Form().ConnectionStatusPanel->toolTip(), Q("IMConnected"));
    EXPECT_EQ(Messaging().IMAdaptorType(), 1);
    EXPECT_TRUE(Messaging().IMOnPrimaryServer());
    EXPECT_EQ(server->ProofsAccepted(), 1);
    // The presence refresh runs once per login and its answer redraws the operator's own icon.
    EXPECT_TRUE(server->WaitForRequests(Q("presenceAll"), 1, kWaitMs));
    EXPECT_TRUE(PumpEventsUntil([&] { return Messaging().PresenceImage() == 21; }, kWaitMs));
}

TEST_F(InstantMessagingTest, AMessageOpensTheChatWindow) {
    ASSERT_TRUE(Connected());
    EXPECT_EQ(Messaging().ChatForm(), nullptr);
    ASSERT_TRUE(server->Send(QJsonObject{
        {Q("ev"), Q("message")}, {Q("from"), Q("Extn202@portal.example")}, {Q("text"), Q("hello")}}));
    ASSERT_TRUE(PumpEventsUntil([&] { return Messaging().ChatForm() && Messaging().ChatForm()->isVisible(); },
                                kWaitMs));
    // From then on the chat window is the adaptor's target.
    EXPECT_EQ(Messaging().PortalAdaptor()->GetWindowHandle(), Messaging().ChatForm()->Handle());
}

TEST_F(InstantMessagingTest, AwaySetsTheOperatorsPresenceToModeOne) {
    ASSERT_TRUE(Connected());
    ASSERT_TRUE(PumpEventsUntil([&] { return !Form().Profile().OwnUserName().isEmpty(); }, kWaitMs));
    Messaging().IMPresenceStatusPanelMouseDown();
    EXPECT_TRUE(Messaging().PresenceMenuAttached());
    Form().AwayMenuItem->trigger();
    ASSERT_TRUE(server->WaitForRequests(Q("presence"), 1, kWaitMs));
    const QJsonObject request = server->Requests(Q("presence")).front();
    EXPECT_EQ(request.value(Q("mode")).toInt(), 1);
    EXPECT_EQ(request.value(Q("address")).toString(), Q("Extn201@portal.example"));
}

TEST_F(InstantMessagingTest, ADroppedLinkCountsDownAndTheDoubleClickLogsInAgain) {
    ASSERT_TRUE(Connected());
    // The phone system names no fallback address: the re-login is armed all the same.
    ASSERT_FALSE(Form().Session().ServerAddresses().FallbackKnown);
    server->DropConnection();
    ASSERT_TRUE(CaptionShows("IMReconnectingMinutes 2 5")) << Caption().toStdString();
    EXPECT_TRUE(Form().IMReconnectTimer->isActive());
    EXPECT_EQ(Form().ConnectionStatusPanel->toolTip(), Q("StopReconnecting"));

    // The first double click stops the countdown, the second logs in on the primary server.
    Messaging().ConnectionStatusPanelDblClick();
    EXPECT_FALSE(Form().IMReconnectTimer->isActive());
    EXPECT_EQ(Caption(), Q("Connected | ShortIMDisConnected "));
    Messaging().ConnectionStatusPanelDblClick();
    EXPECT_TRUE(Messaging().IMOnPrimaryServer());
    ASSERT_TRUE(Connected()) << Caption().toStdString();
    EXPECT_EQ(server->ProofsAccepted(), 2);
}
