// The main window's messaging on the fake messaging server as the portal the addresses file names:
// the status bar's messaging part, the chat window opened by a message, the presence menu, the
// re-login countdown after a dropped link, the options dialog's messaging box and the logout as the
// program ends.
#include "console/mainform/messaging/InstantMessaging.h"
#include "console/collab/Chat.h"
#include "console/collab/TirraAdaptor.h"
#include "console/mainform/PultraForm.h"
#include "console/settings/Options.h"
#include "console/settings/OptionsPages.h"
#include "console/settings/Templatesettings.h"
#include "console/widgets/Dialogutilunit.h"
#include "tests/support/EventPump.h"
#include "tests/support/FakeMessagingServer.h"
#include "tests/support/LoggedInMainWindow.h"
#include "tests/support/PhoneSystemFixtures.h"
#include "tests/support/TestText.h"
#include "tests/support/TypeKeys.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QContextMenuEvent>
#include <QJsonObject>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTimer>
#include <gtest/gtest.h>

namespace {

constexpr int kWaitMs = 15000;

class InstantMessagingTest : public ::testing::Test {
protected:
    void SetUp() override {
        window.EnableMessaging();
        ASSERT_TRUE(window.LogIn());
        server = &window.Portal()->Server();
    }

    TPultraForm &Form() { return window.Form(); }
    TInstantMessaging &Messaging() { return window.Form().Messaging(); }
    QString Caption() { return Form().ConnectionStatusPanel->text(); }
    bool CaptionShows(const char *text) {
        return PumpEventsUntil([&] { return Caption().contains(Q(text)); }, kWaitMs);
    }
    bool Connected() { return CaptionShows("ShortIMConnected"); }

    LoggedInMainWindow window;
    FakeMessagingServer *server = nullptr;
};

// A right click on the presence panel as the mouse gives it: the press, then the context-menu event.
void RightClick(QWidget *panel) {
    const QPointF at(panel->width() / 2.0, panel->height() / 2.0);
    const QPointF global(panel->mapToGlobal(at.toPoint()));
    QMouseEvent press(QEvent::MouseButtonPress, at, global, Qt::RightButton, Qt::RightButton, Qt::NoModifier);
    QApplication::sendEvent(panel, &press);
    QContextMenuEvent menu(QContextMenuEvent::Mouse, at.toPoint(), global.toPoint());
    QApplication::sendEvent(panel, &menu);
}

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
    // Closing the window logs out and waits for the portal before anything is freed.
    window.FreeForm();
    EXPECT_EQ(server->Requests(Q("logout")).size(), 1u);
}

TEST_F(InstantMessagingTest, AMessageOpensTheChatWindow) {
    ASSERT_TRUE(Connected());
    EXPECT_EQ(Messaging().ChatForm(), nullptr);
    ASSERT_TRUE(window.Portal()->SendMessage("Extn202", "hello"));
    ASSERT_TRUE(PumpEventsUntil([&] { return Messaging().ChatForm() && Messaging().ChatForm()->isVisible(); },
                                kWaitMs));
    // From then on the chat window is the adaptor's target.
    EXPECT_EQ(Messaging().PortalAdaptor()->GetWindowHandle(), Messaging().ChatForm()->Handle());

    // Enter in the chat window answers through the portal.
    TypeKeys(Messaging().ChatForm()->reChatText, Q("hi there"));
    PressReturn(Messaging().ChatForm()->reChatText);
    ASSERT_TRUE(server->WaitForRequests(Q("message"), 1, kWaitMs));
    const QJsonObject sent = server->Requests(Q("message")).front();
    EXPECT_EQ(sent.value(Q("to")).toString(),
              QString::fromStdString(PhoneSystemFixtures::MessagingAddress("Extn202")));
    EXPECT_EQ(sent.value(Q("text")).toString(), Q("hi there"));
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
    EXPECT_EQ(request.value(Q("address")).toString(),
              QString::fromStdString(PhoneSystemFixtures::MessagingAddress(LoggedInMainWindow::UserName())));
    // The portal reports it back, and the presence panel follows.
    EXPECT_TRUE(PumpEventsUntil([&] { return Messaging().PresenceImage() == 22; }, kWaitMs));
    EXPECT_EQ(Form().IMPresenceStatusPanel->toolTip(), Q("Away"));
}

TEST_F(InstantMessagingTest, ADroppedLinkCountsDownAndTheDoubleClickLogsInAgain) {
    ASSERT_TRUE(Connected());
    // The phone system names no fallback address: the re-login is armed all the same.
    ASSERT_FALSE(Form().Session().ServerAddresses().FallbackKnown);
    server->DropConnection();
    ASSERT_TRUE(CaptionShows("IMReconnectingMinutes 2 5")) << Caption().toStdString();
    EXPECT_TRUE(Form().Messaging().IMReconnectTimer().isActive());
    EXPECT_EQ(Form().ConnectionStatusPanel->toolTip(), Q("StopReconnecting"));

    // The first double click stops the countdown, the second logs in on the primary server.
    Messaging().ConnectionStatusPanelDblClick();
    EXPECT_FALSE(Form().Messaging().IMReconnectTimer().isActive());
    EXPECT_EQ(Caption(), Q("Connected | ShortIMDisConnected "));
    Messaging().ConnectionStatusPanelDblClick();
    EXPECT_TRUE(Messaging().IMOnPrimaryServer());
    ASSERT_TRUE(Connected()) << Caption().toStdString();
    EXPECT_EQ(server->ProofsAccepted(), 2);
}

TEST_F(InstantMessagingTest, ARightClickOnThePresencePanelOffersThePresenceMenu) {
    ASSERT_TRUE(Connected());
    RightClick(Form().IMPresenceStatusPanel);
    EXPECT_TRUE(Form().IMStatusChangePopupMenu->isVisible());
    Form().IMStatusChangePopupMenu->close();
}

// The options dialog's messaging box as OK leaves it: off logs out of the portal, on again logs in.
TEST_F(InstantMessagingTest, TheOptionsDialogSwitchesMessagingOffAndOnAgain) {
    ASSERT_TRUE(Connected()) << Caption().toStdString();
    for (const bool on : {false, true}) {
        SetModalRunner([on](QDialog *dialog) {
            auto *form = qobject_cast<TOptionsForm *>(dialog);
            if (!form)
                return 2;
            form->Messaging().IMEnabledCheckBox->setChecked(on);
            form->OKButton->click();
            return form->result();
        });
        Form().InstantMessagingMenuItem->trigger();
        SetModalRunner(nullptr);
        EXPECT_EQ(gp_TemplateSettings->EnabledInstantMessaging, on);
        if (!on) {
            EXPECT_TRUE(server->WaitForRequests(Q("logout"), 1, kWaitMs));
            EXPECT_TRUE(PumpEventsUntil([&] { return !Messaging().PortalAdaptorLoggedIn(); }, kWaitMs));
        }
    }
    EXPECT_TRUE(PumpEventsUntil([&] { return server->ProofsAccepted() == 2; }, kWaitMs));
    EXPECT_TRUE(Connected()) << Caption().toStdString();
}

// File > Exit logs out of the portal, waiting for it, before the program ends.
TEST_F(InstantMessagingTest, FileExitLogsOutOfThePortalFirst) {
    ASSERT_TRUE(Connected()) << Caption().toStdString();
    Form().FileExit->trigger();
    ASSERT_TRUE(Form().TerminateRequested());
    // The server records the request on its own thread.
    EXPECT_TRUE(server->WaitForRequests(Q("logout"), 1, kWaitMs));
    EXPECT_EQ(server->Requests(Q("logout")).size(), 1u);
}

// The window's close frees the chat window and logs out of the portal, waiting for it.
TEST_F(InstantMessagingTest, ClosingTheWindowFreesTheChatWindowAndLogsOut) {
    ASSERT_TRUE(Connected()) << Caption().toStdString();
    ASSERT_TRUE(window.Portal()->SendMessage("Extn202", "hello"));
    ASSERT_TRUE(PumpEventsUntil([&] { return Messaging().ChatForm() != nullptr; }, kWaitMs));
    EXPECT_TRUE(Form().close());
    EXPECT_EQ(Messaging().ChatForm(), nullptr);
    EXPECT_TRUE(server->WaitForRequests(Q("logout"), 1, kWaitMs));
    EXPECT_EQ(server->Requests(Q("logout")).size(), 1u);
}

// Without messaging (the demo) a presence choice would change nothing: nothing offers one.
TEST(InstantMessagingOff, NoRouteOffersTheOperatorAPresence) {
    LoggedInMainWindow window;
    ASSERT_TRUE(window.LogIn());
    TPultraForm &form = window.Form();
    RightClick(form.IMPresenceStatusPanel);
    EXPECT_FALSE(form.IMStatusChangePopupMenu->isVisible());
    EXPECT_FALSE(form.Messaging().PresenceMenuAttached());
    // The four choices live in that menu alone (no menu bar, tool bar or tray menu), without keys.
    for (QAction *item :
         {form.AvailableMenuItem, form.AwayMenuItem, form.BusyMenuItem, form.OfflineMenuItem}) {
        EXPECT_EQ(item->associatedObjects(), QList<QObject *>{form.IMStatusChangePopupMenu})
            << item->text().toStdString();
        EXPECT_TRUE(item->shortcut().isEmpty());
    }
}

TEST(InstantMessagingCloud, WithoutAUsableAccountsHostNoSignInWindowShowsAndTheStateStaysConnecting) {
    LoggedInMainWindow window;
    window.Phone().Files().SetFile(
        "nasystemw/pultra_addresses",
        "<hollex><ipaddr>127.0.0.1</ipaddr></hollex><ovarn_kasso><enable_ovarn_cloud_"
        "account>true</enable_ovarn_cloud_account><accounts_url>not a host!</"
        "accounts_url></ovarn_kasso>");
    window.AppendToProfile("[Template Settings]\r\nEnabled Instant Messaging=1\r\n");
    ASSERT_TRUE(window.LogIn());
    TInstantMessaging &messaging = window.Form().Messaging();
    ASSERT_TRUE(PumpEventsUntil([&] { return messaging.IMAdaptorType() == 2; }, kWaitMs));
    EXPECT_EQ(messaging.IMState(), -2);
    EXPECT_EQ(window.Form().ConnectionStatusPanel->text(), Q("Connected | ShortIMConnecting "));
    EXPECT_TRUE(MainWindowSandbox::TraceText().contains(Q("InitIMAdaptor: no usable cloud sign-in address")));
    EXPECT_FALSE(window.Form().Messaging().KassoInitTimer().isActive());
    EXPECT_EQ(messaging.CloudAdaptor(), nullptr);
}
