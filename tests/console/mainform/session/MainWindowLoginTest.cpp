// The main window logged in through its login dialog against the in-process small phone system: the
// login, refused credentials, the administrator mode, the lost link and its reconnect countdown, a
// closed port, a login while connected, File > Login cancelled, and the demo as the run script starts it.
#include "console/mainform/PultraForm.h"
#include "console/settings/AdminPassword.h"
#include "console/settings/Login.h"
#include "console/settings/LoginInfo.h"
#include "console/settings/LoginRules.h"
#include "console/widgets/Dialogutilunit.h"
#include "engine/TelephonyEngine.h"
#include "engine/VeskoThread.h"
#include "engine/WebSocketConnection.h"
#include "tests/support/EventPump.h"
#include "tests/support/FakePhoneSystemProcess.h"
#include "tests/support/LoggedInMainWindow.h"
#include "tests/support/TestText.h"

#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QTimer>
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <type_traits>
#include <vector>

namespace {

// Upper bound for one awaited step, 15 s. A wait returns as soon as its condition holds, so a
// passing run is not slowed by it; steps that include a pause, a countdown and a new login use 4 *
// kWaitMs, 60 s.
constexpr int kWaitMs = 15000;
constexpr int kCancel = 2;

// Looks for the whole name in a snapshot of the served requests, so a path with another user name
// at its end does not match. The console asks after the login at its own pace, which is why
// callers poll this instead of checking it once.
bool Requested(SmallPhoneSystem &phone, const std::string &name) {
    const std::vector<std::string> requests = phone.Files().Requests();
    return std::find(requests.begin(), requests.end(), name) != requests.end();
}

// Compares the whole panel text, so a longer status that merely contains `text` does not count.
// The panel follows the session's events, so most callers poll this while pumping events.
bool StatusIs(TPultraForm &form, const char *text) {
    return form.ConnectionStatusPanel->text() == Q(text);
}

// Counts a piece of text over the whole trace, not just what was added since the last call. A test
// that wants new occurrences has to take the count first and compare with it. Spacing matters: a
// traced line with two blanks is found only with both.
int TraceCount(const char *line) {
    return static_cast<int>(MainWindowSandbox::TraceText().count(Q(line)));
}

} // namespace

TEST(MainWindowLogin, DigestLoginShowsConnectedAndAsksForTheAddressesAndTheLoginHistory) {
    LoggedInMainWindow window;
    ASSERT_TRUE(window.LogIn());
    TPultraForm &form = window.Form();
    EXPECT_TRUE(form.isVisible());
    EXPECT_FALSE(form.Session().LoginForm()->isVisible());
    EXPECT_EQ(form.Session().ConnectionState(), CS_CONNECTED);
    // The record keeps the password; the closed dialog holds no text of it.
    EXPECT_TRUE(form.Session().LoginForm()->UserPasswordEdit->text().isEmpty());
    EXPECT_TRUE(form.Calls().Timer1Second().isActive());
    EXPECT_TRUE(window.MessageBoxes().empty());
    const std::vector<std::string> upgrades = window.Phone().Phone().UpgradeRequests();
    // Fatal on purpose: `back()` on an empty vector is undefined.
    ASSERT_FALSE(upgrades.empty());
    // Digest credentials answer a challenge from the server, so a first upgrade request may go
    // without them; the last request is the one that must carry the header.
    EXPECT_NE(upgrades.back().find("Authorization: Digest "), std::string::npos) << upgrades.back();
    EXPECT_TRUE(
        PumpEventsUntil([&] { return Requested(window.Phone(), "nasystemw/pultra_addresses"); }, kWaitMs));
    EXPECT_TRUE(PumpEventsUntil(
        [&] {
            return Requested(window.Phone(), "nasystemw/login_history/" + LoggedInMainWindow::UserName());
        },
        kWaitMs));
}

TEST(MainWindowLogin, WrongCredentialsAreReportedInABoxAndEmptyThePassword) {
    LoggedInMainWindow window;
    bool boxShown = false;
    // The starting values are the failing ones: had the script never reached its reads,
    // "unchanged" would not be empty and `okEnabled` would still be false.
    QString passwordAfter = Q("unchanged");
    bool okEnabled = false;
    // MakeForm runs the start-up dialog and returns after it, so the script only records what it
    // sees and the test checks it afterwards. A fatal assertion inside the script would leave the
    // lambda, not the test.
    window.MakeForm({}, [&](TLoginForm *dialog) {
        return MainWindowSandbox::RunLoginDialog(dialog, [&](TLoginForm *d) {
            d->UserPasswordEdit->setText(Q("wrong"));
            d->OKButton->click();
            boxShown = PumpEventsUntil([&] { return !window.MessageBoxes().empty(); }, kWaitMs);
            // Read before the right password is typed, since that would overwrite the emptied
            // field.
            passwordAfter = d->UserPasswordEdit->text();
            okEnabled = d->OKButton->isEnabled();
            // The right password still opens the session.
            d->UserPasswordEdit->setText(QString::fromStdString(window.Password()));
            d->OKButton->click();
        });
    });
    ASSERT_TRUE(boxShown);
    EXPECT_EQ(window.MessageBoxes()[0], Q("Login unsuccessful. Please try again. \r\nCredentialError"));
    EXPECT_TRUE(passwordAfter.isEmpty());
    EXPECT_TRUE(okEnabled);
    EXPECT_TRUE(window.Form().Session().LoginInfo().Password.View() == window.Password());
    EXPECT_TRUE(PumpEventsUntil([&] { return StatusIs(window.Form(), "Connected"); }, kWaitMs));
}

TEST(MainWindowLogin, AdministratorLoginInAnyCaseOpensNoConnection) {
    LoggedInMainWindow window;
    // Has to be stored before MakeForm, because the login takes place inside that call.
    ASSERT_TRUE(WriteAdminPassword("admin-pw", 1000));
    window.MakeForm({}, [](TLoginForm *dialog) {
        dialog->UserNameEdit->setText(Q("SUPERVISORIAL"));
        return MainWindowSandbox::TypePasswordAndLogIn(dialog, Q("admin-pw"));
    });
    TPultraForm &form = window.Form();
    EXPECT_FALSE(form.TerminateRequested());
    EXPECT_TRUE(form.Session().AdminMode());
    EXPECT_TRUE(form.isVisible());
    EXPECT_TRUE(StatusIs(form, "Administrator Mode"));
    EXPECT_FALSE(form.Calls().Timer1Second().isActive());
    EXPECT_FALSE(form.TelephonyEngine->Connected());
    // Counted by the phone system itself, so this holds independently of what the console believes
    // about its connection.
    EXPECT_EQ(window.Phone().Phone().Connections(), 0);
}

TEST(MainWindowLogin, LostLinkBringsBackTheCountdownAndAClosedPortIsRetriedUntilCancelEndsTheProgram) {
    LoggedInMainWindow window;
    ASSERT_TRUE(window.LogIn());
    TPultraForm &form = window.Form();
    // Shortens the countdown's step to 10 ms so that the wait between the lost link and the login
    // is brief. It must be set before the link drops.
    SessionSeams().CountdownTickMs = 10;
    bool countdown = false;
    QString counted;
    bool unable = false;
    bool retried = false;
    bool controlsOff = false;
    bool cancelOn = false;
    bool scriptDone = false;
    // Installed before the link drops, because the dialog then appears from a timer with no
    // further call by the test. The script runs inside the event pumping further down, while the
    // locals it refers to are still alive.
    MainWindowSandbox::AnswerLoginDialogs([&](TLoginForm *d) {
        countdown = PumpEventsUntil(
            [&] { return d->ErrorMessage->text().startsWith(Q("Reconnecting after")); }, kWaitMs);
        // Copied while the countdown shows; the same label later carries the connection error.
        counted = d->ErrorMessage->text();
        // The retries tick slower, so that their text can be seen.
        SessionSeams().CountdownTickMs = 1000;
        // The baseline for the retries. With one refusal traced so far, the wait below needs a
        // count of 3, so two more attempts must have failed after this point.
        const int refused = TraceCount("TelephonyEngineSessionError(): Reason=3");
        unable = PumpEventsUntil([&] { return d->ErrorMessage->text() == Q("Unable to connect server."); },
                                 kWaitMs);
        controlsOff = !d->OKButton->isEnabled() && !d->UserNameEdit->isEnabled();
        cancelOn = d->CancelButton->isEnabled();
        retried = PumpEventsUntil(
            [&] { return TraceCount("TelephonyEngineSessionError(): Reason=3") >= refused + 2; }, kWaitMs);
        // Set before the click, so the outer wait learns that the script got through whatever the
        // click sets off.
        scriptDone = true;
        d->CancelButton->click();
    });
    // The link drops and the port closes.
    window.StopPhoneSystem();
    ASSERT_TRUE(PumpEventsUntil([&] { return StatusIs(form, "Session Closed"); }, kWaitMs));
    EXPECT_FALSE(form.Session().LoginForm()->isVisible());
    EXPECT_EQ(form.Session().ShowLoginFormTimer()->interval(), 3000);
    // Pumping events may already have let the timer fire and the whole script run. Either the
    // timer is still pending or the script is done; neither would mean that no reconnect was
    // started.
    EXPECT_TRUE(form.Session().ShowLoginFormTimer()->isActive() || scriptDone);
    ASSERT_TRUE(PumpEventsUntil([&] { return scriptDone; }, 4 * kWaitMs));
    EXPECT_TRUE(countdown);
    // No language file here gives the countdown's keys; its numbers show all the same.
    EXPECT_TRUE(
        QRegularExpression(Q("^Reconnecting after (\\d+ min \\d\\d|\\d+) s ")).match(counted).hasMatch())
        << counted.toStdString();
    EXPECT_TRUE(unable);
    EXPECT_TRUE(controlsOff);
    EXPECT_TRUE(cancelOn);
    EXPECT_TRUE(retried);
    // Cancel in the reconnect dialog ends the program, unlike Cancel after File > Login. The trace
    // count below ties the end to one place in the code, passed once.
    EXPECT_TRUE(PumpEventsUntil([&] { return form.TerminateRequested(); }, kWaitMs));
    EXPECT_EQ(TraceCount("m_Terminating = true, location 5"), 1);
}

// A gateway in front of the phone system ends the link with a standard close and keeps TCP open until
// it is answered: the console answers, the session closes at once and the countdown logs in again.
TEST(MainWindowLogin, CloseFromThePhoneSystemEndsTheSessionAtOnceAndTheCountdownLogsInAgain) {
    LoggedInMainWindow window;
    ASSERT_TRUE(window.LogIn());
    TPultraForm &form = window.Form();
    FakePhoneSystem &link = window.Phone().Phone();
    SessionSeams().CountdownTickMs = 10;
    bool countdown = false;
    // The script neither types nor clicks: it only sees the countdown, and the login that follows
    // is the console's own.
    MainWindowSandbox::AnswerLoginDialogs([&](TLoginForm *d) {
        countdown = PumpEventsUntil(
            [&] { return d->ErrorMessage->text().startsWith(Q("Reconnecting after")); }, kWaitMs);
    });
    // A WebSocket close payload: the status code in two bytes, high byte first, then the reason.
    // 0x03E8 is 1000, a normal closure, and the reason is "bye".
    ASSERT_TRUE(link.SendClose({0x03, 0xE8, 'b', 'y', 'e'}));
    ASSERT_TRUE(PumpEventsUntil([&] { return StatusIs(form, "Session Closed"); }, kWaitMs));
    EXPECT_EQ(link.ClosesReceived(), 1);
    EXPECT_TRUE(link.WaitForClosedConnections(1, kWaitMs));
    // `Connections` counts links since the start, so 2 means the first login and exactly one
    // reconnect. Checking the status as well waits until that second link is logged in.
    ASSERT_TRUE(
        PumpEventsUntil([&] { return link.Connections() == 2 && StatusIs(form, "Connected"); }, 4 * kWaitMs));
    EXPECT_TRUE(countdown);
    EXPECT_FALSE(form.Session().LoginForm()->isVisible());
}

// The phone system goes quiet with TCP kept open: the next keep-alive notices, the session closes,
// and the countdown logs in again once the phone system answers again.
TEST(MainWindowLogin, SilentPhoneSystemIsNoticedAndTheCountdownLogsInAgainOnceItAnswers) {
    // Sets the short time limits on construction and puts longer ones back on destruction, which
    // also happens when a fatal assertion leaves the test early. The limits are static and would
    // otherwise reach later tests in the same process. Declared before the window, it is destroyed
    // after it, so the window is still taken down under the short limits.
    struct FastLink {
        FastLink() {
            TVeskoThread::SetWaitLimitMsForTesting(50);
            WebSocketConnection::SetPongWaitMs(500);
            WebSocketConnection::SetUpgradeAnswerTimeoutMs(500);
        }
        ~FastLink() {
            TVeskoThread::SetWaitLimitMsForTesting(TVeskoThread::kWaitLimitMs);
            WebSocketConnection::SetPongWaitMs(5000);
            WebSocketConnection::SetUpgradeAnswerTimeoutMs(6000);
        }
    } fast;
    LoggedInMainWindow window;
    ASSERT_TRUE(window.LogIn());
    TPultraForm &form = window.Form();
    FakePhoneSystem &link = window.Phone().Phone();
    SessionSeams().CountdownTickMs = 10;
    bool retriedWhileSilent = false;
    // The order matters: the script first waits for a second TCP link while upgrades still stand
    // at 1, the first login's, and only then lets the phone system answer. Ending the silence
    // earlier would let the retry succeed and the silent case would go unseen.
    MainWindowSandbox::AnswerLoginDialogs([&](TLoginForm *) {
        // Still silent: the countdown's login is taken by TCP and never answered.
        retriedWhileSilent =
            PumpEventsUntil([&] { return link.Connections() >= 2; }, 4 * kWaitMs) && link.Upgrades() == 1;
        link.SetSilent(false);
    });
    // Goes quiet only after the login and with the script in place, so the keep-alive and not the
    // login meets the silence.
    link.SetSilent(true);
    ASSERT_TRUE(PumpEventsUntil([&] { return StatusIs(form, "Session Closed"); }, kWaitMs));
    EXPECT_TRUE(link.WaitForClosedConnections(1, kWaitMs));
    // Waits on upgrades, not connections: how many retries hit the silent phone system depends on
    // timing, but just one more upgrade is answered, making 2.
    ASSERT_TRUE(
        PumpEventsUntil([&] { return link.Upgrades() == 2 && StatusIs(form, "Connected"); }, 4 * kWaitMs));
    EXPECT_TRUE(retriedWhileSilent);
    EXPECT_FALSE(form.Session().LoginForm()->isVisible());
    // The re-login took the password from pages a core file leaves out, not from UTF-16 text.
    static_assert(std::is_same_v<decltype(LoginInfo_t::Password), TSecret>);
    EXPECT_EQ(form.Session().LoginInfo().Password.View(), window.Password());
}

TEST(MainWindowLogin, LoginWhileConnectedReconnectsThroughTheCloseWithoutThePause) {
    LoggedInMainWindow window;
    ASSERT_TRUE(window.LogIn());
    TPultraForm &form = window.Form();
    // The baseline: the first login traced this line once. The same count is expected after the
    // second login, which shows that it took another path.
    ASSERT_EQ(TraceCount("Setting m_FirstBLFBroadcast = true before regular login"), 1);
    const QString password = QString::fromStdString(window.Password());
    MainWindowSandbox::AnswerLoginDialogs([&](TLoginForm *d) {
        // The dialog holds no password text after a login, so it has to be typed again.
        d->UserPasswordEdit->setText(password);
        d->OKButton->click();
    });
    form.FileLogin->trigger();
    EXPECT_TRUE(PumpEventsUntil(
        [&] { return window.Phone().Phone().Connections() == 2 && StatusIs(form, "Connected"); }, kWaitMs));
    // These two lines show the path of the second login: the old session is closed first, and its
    // close handler finds the reopen flag and starts the new one from there.
    EXPECT_EQ(TraceCount("TelephonyEngineSessionClosed(),  m_ReopenSession is set"), 1);
    EXPECT_EQ(TraceCount("Setting m_FirstBLFBroadcast = true from TelephonyEngineSessionClosed()"), 1);
    // The connect action with its pause ran once, for the first login.
    EXPECT_EQ(TraceCount("Setting m_FirstBLFBroadcast = true before regular login"), 1);
    EXPECT_FALSE(form.Session().LoginForm()->isVisible());
}

TEST(MainWindowLogin, CancelAfterFileLoginKeepsTheSessionAndACloseWhileTheDialogIsUpStartsNoTimer) {
    LoggedInMainWindow window;
    ASSERT_TRUE(window.LogIn());
    TPultraForm &form = window.Form();
    // Answers the dialog with cancel without running it, so the first File > Login below ends with
    // nothing typed or clicked.
    SetModalRunner([](QDialog *) { return kCancel; });
    form.FileLogin->trigger();
    EXPECT_FALSE(form.TerminateRequested());
    EXPECT_FALSE(form.Session().LoginCancelled());
    EXPECT_TRUE(StatusIs(form, "Connected"));
    EXPECT_TRUE(form.TelephonyEngine->Connected());
    // Still one link and none closed: the session was kept, not dropped and quickly reopened.
    EXPECT_EQ(window.Phone().Phone().Connections(), 1);
    EXPECT_EQ(window.Phone().Phone().ClosedConnections(), 0);

    bool closed = false;
    // Starts as true so that the check below fails if the script never ran.
    bool timerStarted = true;
    MainWindowSandbox::AnswerLoginDialogs([&](TLoginForm *d) {
        window.StopPhoneSystem();
        closed = PumpEventsUntil([&] { return StatusIs(form, "Session Closed"); }, kWaitMs);
        // Read before Cancel is clicked, while the dialog is still up: a timer started now would
        // bring up a login dialog while one is already open.
        timerStarted = form.Session().ShowLoginFormTimer()->isActive();
        d->CancelButton->click();
    });
    form.FileLogin->trigger();
    EXPECT_TRUE(closed);
    EXPECT_FALSE(timerStarted);
    // The link is gone here, yet Cancel does not end the program, because this dialog was opened
    // by the operator and not by the reconnect.
    EXPECT_FALSE(form.TerminateRequested());
}

TEST(MainWindowLogin, DemoStartedAsTheRunScriptStartsItLogsInAsExtn201) {
    MainWindowSandbox sandbox;
    FakePhoneSystemProcess fake(Q(FAKE_PHONE_SYSTEM_PROGRAM));
    // Port 0 lets the system pick a free port, so parallel runs do not collide; the port actually
    // taken is read from the program afterwards.
    ASSERT_TRUE(fake.Start({Q("--port"), Q("0")})) << fake.Output().constData();
    // The run script's own profile step.
    ASSERT_EQ(QProcess::execute(
                  Q(PULTRA_SOURCE_DIR "/scripts/demo-profile"),
                  {sandbox.ProfilesFolder(), sandbox.Path(Q("registry")), QString::number(fake.Port())}),
              0);
    QString userName;
    sandbox.MakeForm({Q("-demo"), Q("Demo")}, [&](TLoginForm *dialog) {
        // Read before anything is typed, so the name can only come from what the console filled
        // in.
        userName = dialog->UserNameEdit->text();
        return MainWindowSandbox::TypePasswordAndLogIn(dialog, Q("any password"));
    });
    TPultraForm &form = sandbox.Form();
    EXPECT_EQ(userName, Q("Extn201"));
    EXPECT_TRUE(form.DemoMode());
    EXPECT_TRUE(PumpEventsUntil([&] { return StatusIs(form, "Connected"); }, kWaitMs));
    EXPECT_EQ(form.Session().LoginInfo().UserName, Q("Extn201"));
    EXPECT_EQ(form.ProfileStatusPanel->text(), Q("Profile: Demo "));
    // The demo profile's queue and park slots.
    EXPECT_EQ(form.QueueButton[0]->text(), Q("Main"));
    EXPECT_FALSE(form.QueueButton[0]->isHidden());
    // Index 2 is the third slot, which agrees with the three entries expected in the park menu.
    EXPECT_EQ(form.ParkSlotButton[2]->text(), Q("Park Slot 703"));
    EXPECT_FALSE(form.ParkSlotButton[2]->isHidden());
    EXPECT_EQ(form.ParkMenuItem->actions().size(), 3);
    // The window goes first, so stopping the program does not reach it as a lost link.
    sandbox.FreeForm();
    EXPECT_TRUE(fake.Stop());

    // Run again on another port, the profile keeps what was saved in it.
    QFile profile(sandbox.ProfilesFolder() + Q("Demo.pfs"));
    ASSERT_TRUE(profile.open(QIODevice::Append));
    profile.write("[Conferencing]\r\nConference Room 1 Name=Kept\r\n");
    profile.close();
    // Only the file matters in this run, so nothing has to listen on 4711.
    ASSERT_EQ(QProcess::execute(Q(PULTRA_SOURCE_DIR "/scripts/demo-profile"),
                                {sandbox.ProfilesFolder(), sandbox.Path(Q("registry")), Q("4711")}),
              0);
    ASSERT_TRUE(profile.open(QIODevice::ReadOnly));
    const QByteArray text = profile.readAll();
    // Both port keys must carry the new number, on neighbouring lines with Windows line ends.
    EXPECT_TRUE(text.contains("PBX Port=4711\r\nPBX Port Secured=4711\r\n")) << text.constData();
    EXPECT_TRUE(text.contains("Conference Room 1 Name=Kept")) << text.constData();
    // A second copy of the section would mean that the script had appended its defaults to a
    // profile that already had them.
    EXPECT_EQ(text.count("[Queue Mode]"), 1);
}
