// The window keeps running while the console connects: a phone system that takes TCP and never answers
// the upgrade, and an address that drops the connect, at the login and at the automatic re-logins after
// a lost session; the connect's pause before the session opens runs as a timer too. A silent phone
// system is said to be one, and the wait for it can be cancelled.
#include "console/mainform/PultraForm.h"
#include "console/settings/Login.h"
#include "console/settings/LoginRules.h"
#include "engine/WebSocketConnection.h"
#include "platform/SocketTransport.h"
#include "tests/support/EventPump.h"
#include "tests/support/FakeTlsSocket.h"
#include "tests/support/LoggedInMainWindow.h"
#include "tests/support/TestText.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <vector>

namespace {

constexpr int kWaitMs = 20000;
// Each attempt waits this long for the network before it fails.
constexpr int kNetworkWaitMs = 1000;
// Ticks of a 20 ms timer that an attempt must see: a window that waits on the network sees none.
constexpr int kTicks = 5;

// A timer ticking in the GUI thread that counts, per login attempt, its ticks while the login dialog
// is up and says the login is in progress.
class TAttemptTicker {
public:
    explicit TAttemptTicker(TLoginForm *dialog) {
        m_Timer.setInterval(20);
        QObject::connect(&m_Timer, &QTimer::timeout, [this, dialog] {
            const bool inProgress = dialog->isVisible() &&
                                    dialog->ErrorMessage->text() == Q("Login in progress.  Please wait...");
            if (inProgress && !m_InProgress)
                m_Ticks.push_back(0);
            else if (!inProgress && m_InProgress)
                ++m_Ended;
            m_InProgress = inProgress;
            if (inProgress)
                ++m_Ticks.back();
        });
        m_Timer.start();
    }
    // Attempts that have ended with an error shown.
    int Ended() const { return m_Ended; }
    const std::vector<int> &Ticks() const { return m_Ticks; }

private:
    QTimer m_Timer;
    bool m_InProgress = false;
    int m_Ended = 0;
    std::vector<int> m_Ticks;
};

// Sets a process-wide time-out for the test and puts the old one back.
class TTimeoutGuard {
public:
    TTimeoutGuard(int (*get)(), void (*set)(int), int ms) : m_Set(set), m_Old(get()) { set(ms); }
    ~TTimeoutGuard() { m_Set(m_Old); }
    TTimeoutGuard(const TTimeoutGuard &) = delete;
    TTimeoutGuard &operator=(const TTimeoutGuard &) = delete;

private:
    void (*m_Set)(int);
    int m_Old;
};

// What a slow peer keeps while it is slow.
struct SlowPeerState {
    std::unique_ptr<FakeTlsSocket::DroppingPort> dropping;
};

// The waits for the network shortened for the test, and put back after it.
struct TTimeouts {
    TTimeoutGuard Upgrade{&WebSocketConnection::UpgradeAnswerTimeoutMs,
                          &WebSocketConnection::SetUpgradeAnswerTimeoutMs, kNetworkWaitMs};
    TTimeoutGuard Connect{&TSocketTransport::ConnectTimeoutMs, &TSocketTransport::SetConnectTimeoutMs,
                          kNetworkWaitMs};
};

bool Connected(LoggedInMainWindow &window) {
    return window.Form().ConnectionStatusPanel->text() == Q("Connected");
}

struct SlowPeer {
    const char *name;
    // Makes the peer slow before the login.
    std::function<void(LoggedInMainWindow &window, SlowPeerState &state)> slow;
    // Makes it answer again.
    std::function<void(LoggedInMainWindow &window, SlowPeerState &state)> answer;
};

class SlowConnect : public ::testing::TestWithParam<SlowPeer> {};

} // namespace

TEST_P(SlowConnect, TheWindowRunsThroughTheLoginAndThePauseAndTheErrorArrives) {
    const TTimeouts timeouts;
    LoggedInMainWindow window;
    SlowPeerState peer;
    GetParam().slow(window, peer);
    std::unique_ptr<TAttemptTicker> ticker;
    window.MakeForm({}, [&](TLoginForm *dialog) {
        return MainWindowSandbox::RunLoginDialog(dialog, [&](TLoginForm *d) {
            ticker = std::make_unique<TAttemptTicker>(d);
            const QString password = QString::fromStdString(window.Password());
            d->UserPasswordEdit->setText(password);
            d->OKButton->click();
            if (!PumpEventsUntil([&] { return ticker->Ended() >= 1; }, kWaitMs))
                return;
            // Once it answers, the next OK gets through, after the pause.
            SessionSeams().ConnectPauseMs = 500;
            GetParam().answer(window, peer);
            d->UserPasswordEdit->setText(password);
            d->OKButton->click();
        });
    });
    ASSERT_TRUE(PumpEventsUntil([&] { return Connected(window); }, kWaitMs));
    ASSERT_GE(ticker->Ticks().size(), 2u);
    EXPECT_GE(ticker->Ticks().front(), kTicks);
    EXPECT_GE(ticker->Ticks().back(), kTicks);
    // Unanswered: the connect or the upgrade ran out of time.
    EXPECT_EQ(MainWindowSandbox::TraceText().count(Q("TelephonyEngineSessionError(): Reason=7")), 1);
}

TEST_P(SlowConnect, TheWindowRunsThroughTheAutomaticReLoginsAndTheyGetThroughOnceItAnswers) {
    const TTimeouts timeouts;
    LoggedInMainWindow window;
    ASSERT_TRUE(window.LogIn());
    SessionSeams().CountdownTickMs = 10;
    SlowPeerState peer;
    std::unique_ptr<TAttemptTicker> ticker;
    MainWindowSandbox::AnswerLoginDialogs([&](TLoginForm *d) {
        if (ticker)
            return;
        ticker = std::make_unique<TAttemptTicker>(d);
        if (!PumpEventsUntil([&] { return ticker->Ended() >= 2; }, kWaitMs))
            return;
        SessionSeams().ConnectPauseMs = 500;
        GetParam().answer(window, peer);
    });
    GetParam().slow(window, peer);
    ASSERT_TRUE(PumpEventsUntil([&] { return ticker && ticker->Ended() >= 2; }, kWaitMs));
    ASSERT_TRUE(PumpEventsUntil([&] { return Connected(window); }, kWaitMs));
    // The first two re-logins, and the one that got through with its pause.
    ASSERT_GE(ticker->Ticks().size(), 3u);
    EXPECT_GE(ticker->Ticks()[0], kTicks);
    EXPECT_GE(ticker->Ticks()[1], kTicks);
    EXPECT_GE(ticker->Ticks().back(), kTicks);
    EXPECT_GE(MainWindowSandbox::TraceText().count(Q("TelephonyEngineSessionError(): Reason=7")), 2);
}

INSTANTIATE_TEST_SUITE_P(
    Peers, SlowConnect,
    ::testing::Values(SlowPeer{"TakesTcpAndNeverAnswers",
                               [](LoggedInMainWindow &w, SlowPeerState &) {
                                   FakePhoneSystem &phone = w.Phone().Phone();
                                   phone.SetUpgradeScript(FakeUpgradeScript::Silence);
                                   // A session there is lost, with TCP still taken.
                                   if (phone.HasConnection())
                                       phone.DropConnection();
                               },
                               [](LoggedInMainWindow &w, SlowPeerState &) {
                                   w.Phone().Phone().SetUpgradeScript(FakeUpgradeScript::Accept);
                               }},
                      SlowPeer{"DropsTheConnect",
                               [](LoggedInMainWindow &w, SlowPeerState &state) {
                                   const std::uint16_t port = w.Phone().Port();
                                   w.StopPhoneSystem();
                                   state.dropping = std::make_unique<FakeTlsSocket::DroppingPort>(port);
                               },
                               [](LoggedInMainWindow &w, SlowPeerState &state) {
                                   state.dropping.reset();
                                   w.StartPhoneSystem();
                               }}),
    [](const ::testing::TestParamInfo<SlowPeer> &info) { return std::string(info.param.name); });

// The fake gone silent with TCP open: the login says that the phone system did not answer and keeps
// the typed password; a login again has Cancel on while it waits, and Cancel ends the wait long before
// the upgrade's time-out would.
TEST(SilentPhoneSystem, TheLoginSaysItGotNoAnswerKeepsThePasswordAndCancelEndsTheWait) {
    const TTimeouts timeouts;
    LoggedInMainWindow window;
    FakePhoneSystem &phone = window.Phone().Phone();
    phone.SetSilent(true);
    const QString password = QString::fromStdString(window.Password());
    bool cancelOn = false, boxShown = false, cancelOnAgain = false;
    int accepted = 0;
    QString passwordAfter;
    window.MakeForm({}, [&](TLoginForm *dialog) {
        return MainWindowSandbox::RunLoginDialog(dialog, [&](TLoginForm *d) {
            d->UserPasswordEdit->setText(password);
            d->OKButton->click();
            cancelOn = d->ErrorMessage->text() == Q("Login in progress.  Please wait...") &&
                       d->CancelButton->isEnabled();
            boxShown = PumpEventsUntil([&] { return !window.MessageBoxes().empty(); }, kWaitMs);
            passwordAfter = d->UserPasswordEdit->text();
            if (!boxShown)
                return;
            // The next wait would outlast the test: only Cancel ends it.
            WebSocketConnection::SetUpgradeAnswerTimeoutMs(10 * kWaitMs);
            accepted = phone.Connections();
            d->OKButton->click();
            cancelOnAgain = d->ErrorMessage->text() == Q("Login in progress.  Please wait...") &&
                            d->CancelButton->isEnabled();
            if (!PumpEventsUntil([&] { return phone.Connections() > accepted; }, kWaitMs))
                return;
            d->CancelButton->click();
        });
    });
    // The dialog's loop has ended: the wait is given up.
    const bool closedAtOnce = accepted > 0 && phone.WaitForClosedConnections(accepted + 1, kWaitMs);
    EXPECT_TRUE(cancelOn);
    ASSERT_TRUE(boxShown);
    EXPECT_EQ(window.MessageBoxes()[0], Q("Login unsuccessful. Please try again. \r\nNoAnswerError"));
    EXPECT_EQ(passwordAfter, password);
    EXPECT_TRUE(cancelOnAgain);
    EXPECT_TRUE(closedAtOnce);
    EXPECT_TRUE(window.Form().Session().LoginCancelled());
    EXPECT_FALSE(Connected(window));
}

// A login by hand while connected to a phone system gone silent: the close of the session waits no
// longer than a ping does for its answer, the new link's open then gets no answer either, and the
// login says so as a fresh one does, the password kept. Once the phone system answers, OK logs in.
TEST(SilentPhoneSystem, ALoginWhileConnectedSaysItGotNoAnswerAndGetsThroughOnceItAnswers) {
    const TTimeouts timeouts;
    const TTimeoutGuard pong{&WebSocketConnection::PongWaitMs, &WebSocketConnection::SetPongWaitMs,
                             kNetworkWaitMs};
    // Far below the wait for the close's acknowledgement and its resends (30 s).
    constexpr int kNoAnswerWithinMs = 10000;
    LoggedInMainWindow window;
    ASSERT_TRUE(window.LogIn());
    FakePhoneSystem &phone = window.Phone().Phone();
    const QString password = QString::fromStdString(window.Password());
    const QString noAnswer = Q("Login unsuccessful. Please try again. \r\nNoAnswerError");
    // The close query's box may come first.
    const auto noAnswerSaid = [&] {
        const std::vector<QString> &boxes = window.MessageBoxes();
        return std::find(boxes.begin(), boxes.end(), noAnswer) != boxes.end();
    };
    bool boxShown = false;
    QString passwordAfter;
    MainWindowSandbox::AnswerLoginDialogs([&](TLoginForm *d) {
        d->UserPasswordEdit->setText(password);
        d->OKButton->click();
        boxShown = PumpEventsUntil(noAnswerSaid, kNoAnswerWithinMs);
        passwordAfter = d->UserPasswordEdit->text();
        if (!boxShown)
            return;
        phone.SetSilent(false);
        d->OKButton->click();
    });
    phone.SetSilent(true);
    window.Form().FileLogin->trigger();
    ASSERT_TRUE(boxShown) << (window.MessageBoxes().empty() ? ""
                                                            : window.MessageBoxes().back().toStdString());
    EXPECT_EQ(passwordAfter, password);
    EXPECT_TRUE(PumpEventsUntil([&] { return Connected(window) && phone.Upgrades() >= 2; }, kWaitMs));
    EXPECT_FALSE(window.Form().Session().LoginForm()->isVisible());
}
