// Demo mode as the console runs it: the engine opens its link to the fake phone system program, the
// simulated phone system answers the session, and a call made from the control panel rings, is
// answered, held, taken back and released.
#include "engine/CommaFieldReader.h"
#include "engine/DemoEngine.h"
#include "engine/FormDemoEngine.h"
#include "engine/Korvo.h"
#include "engine/WebSocketConnection.h"
#include "platform/GuiThread.h"
#include "tests/support/EventPump.h"
#include "tests/support/FakePhoneSystemProcess.h"
#include "tests/support/ScriptedEngine.h"

#include <QLineEdit>
#include <QPushButton>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

// Each wait ends as soon as its condition holds; the sanitizers and a loaded machine make some slow.
constexpr int kWaitMs = 20000;

// The simulated phone system, noting what the session hands over to it.
class ProbedDemoEngine : public TDemoEngine {
public:
    void SetSessionUserName(const std::string &userName) override {
        userNames.fetch_add(1);
        TDemoEngine::SetSessionUserName(userName);
    }
    void SetAnswerEvent(TEventObject *event) override {
        if (event != nullptr)
            answerEvents.fetch_add(1);
        TDemoEngine::SetAnswerEvent(event);
    }
    std::atomic<int> userNames{0};
    std::atomic<int> answerEvents{0};
};

class DemoEndToEnd : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(m_Program.Start({QStringLiteral("--host"), QStringLiteral("127.0.0.1"),
                                     QStringLiteral("--port"), QStringLiteral("0")}))
            << m_Program.Output().constData();
        m_Port = m_Program.Port();
    }
    void TearDown() override {
        engine.reset();
        EXPECT_TRUE(m_Program.Stop());
    }

    // The console's demo login: the engine knows the simulated phone system, then connects.
    void Connect(const std::string &user) {
        engine = std::make_unique<ScriptedEngine>();
        engine->SetDemoEngine(&demo);
        engine->SetDemoMode(true);
        engine->Korvo()->OnTFTPError = [this](TKorvo *, const std::string &cmd, const std::string &reason) {
            fileErrors.push_back(cmd + ":" + reason + (IsGuiThread() ? "" : " (not in the GUI thread)"));
        };
        engine->OnSessionError = [this](QObject *, int) { ++sessionErrors; };
        engine->OnSystemInfo = [this](QObject *, const QString &version, bool, bool, bool, bool,
                                      int accounts) {
            systemInfo = version + QStringLiteral("/%1").arg(accounts);
        };
        engine->OnVoicemailStatus = [this](QObject *, const QString &mailbox, int count) {
            voicemail = mailbox + QStringLiteral("/%1").arg(count);
        };
        const auto record = [this](const char *name) {
            return [this, name](QObject *, TCall *call) {
                events.emplace_back(name);
                if (std::string(name) == "Setup" && ringing == nullptr) {
                    ringing = call;
                    // As the console's call list does.
                    ringing->AddRef();
                    ringing->OnDestroy = [this](QObject *) { destroyed = true; };
                }
            };
        };
        engine->OnCallSetup = record("Setup");
        engine->OnCallRecall = record("Recall");
        engine->OnCallSetupAck = record("SetupAck");
        engine->OnCallAlerting = record("Alerting");
        engine->OnCallConnected = record("Connected");
        engine->OnCallHeld = record("Held");
        engine->OnCallStatus = record("Status");
        engine->OnCallRelease = record("Release");
        engine->OnCallReleaseComp = record("ReleaseComp");
        engine->ConnectTo(m_Port, user, "demo");
    }

    // The session of this tree hands the simulated phone system what it needs; without that the
    // simulator cannot open the session nor wake the session for the panel's calls.
    bool SessionFeedsTheSimulator() const {
        return demo.userNames.load() > 0 && demo.answerEvents.load() > 0;
    }

    ProbedDemoEngine demo;
    std::unique_ptr<ScriptedEngine> engine;
    std::vector<std::string> events;
    std::vector<std::string> fileErrors;
    QString systemInfo;
    QString voicemail;
    int sessionErrors = 0;
    TCall *ringing = nullptr;
    bool destroyed = false;

private:
    FakePhoneSystemProcess m_Program{QStringLiteral(FAKE_PHONE_SYSTEM_PROGRAM)};
    std::uint16_t m_Port = 0;
};

TEST_F(DemoEndToEnd, PanelCallRingsIsAnsweredHeldTakenBackAndReleased) {
    ASSERT_NO_FATAL_FAILURE(Connect("Extn201"));
    ASSERT_TRUE(WebSocketConnection::Current() != nullptr) << "demo mode opens the link too";
    ASSERT_TRUE(engine->OpenSession());
    ASSERT_TRUE(PumpEventsUntil([&] { return engine->SessionOpens() > 0 || sessionErrors > 0; }, kWaitMs));
    ASSERT_TRUE(SessionFeedsTheSimulator())
        << "the session does not hand its user name and channel-1 event to the simulated phone system";
    ASSERT_EQ(engine->SessionOpens(), 1);
    EXPECT_EQ(demo.SessionUser(), 0);
    ASSERT_TRUE(
        PumpEventsUntil([&] { return !systemInfo.isEmpty() && engine->ExtnConfigLoaded(); }, kWaitMs));
    EXPECT_EQ(systemInfo, QStringLiteral("2.0/8"));
    EXPECT_EQ(voicemail, QStringLiteral("Extn201/0"));
    // The own record came from the simulated phone system's user_info3.
    EXPECT_EQ(engine->ExtnNumber(), QStringLiteral("201"));
    EXPECT_NE(demo.TrayIcon(), nullptr) << "demo mode asked for the engine";

    // No notification area offscreen: the panel comes up with the session.
    ASSERT_TRUE(
        PumpEventsUntil([&] { return demo.Panel() != nullptr && demo.Panel()->isVisible(); }, kWaitMs));
    TFormDemoEngine *panel = demo.Panel();
    panel->edtCLI->setText(QStringLiteral("Extn202"));
    panel->btnMakeCall->click();
    ASSERT_TRUE(PumpEventsUntil([&] { return ringing != nullptr; }, kWaitMs));
    ASSERT_EQ(demo.Calls().size(), 1u);
    EXPECT_EQ(ringing->Id(), demo.Calls()[0].CallId);
    EXPECT_EQ(ringing->ConnectionState(), CSIncoming);
    // Who calls: the set-up's display and the call information that the engine asked for.
    EXPECT_EQ(ringing->Display(), QStringLiteral("Extn202"));
    EXPECT_EQ(ringing->Direction(), INCOMING_CALL);
    EXPECT_EQ(ringing->CallingNumber(), QStringLiteral("202"));
    EXPECT_EQ(ringing->CallingUser(), QStringLiteral("Extn202"));
    EXPECT_EQ(ringing->CalledNumber(), QStringLiteral("201"));
    EXPECT_EQ(ringing->CalledUser(), QStringLiteral("Extn201"));

    ASSERT_TRUE(ringing->Answer());
    ASSERT_TRUE(PumpEventsUntil([&] { return ringing->ConnectionState() == CSConnected; }, kWaitMs));
    EXPECT_EQ(engine->ActiveCall(), ringing);

    ASSERT_TRUE(ringing->Hold());
    ASSERT_TRUE(PumpEventsUntil([&] { return ringing->ConnectionState() == CSOnHold; }, kWaitMs));
    // The release complete that follows the hold leaves the held call in place.
    ASSERT_TRUE(PumpEventsUntil([&] { return demo.QueuedMessages() == 0; }, kWaitMs));
    PumpEventsFor(50);
    EXPECT_EQ(ringing->ConnectionState(), CSOnHold);
    EXPECT_EQ(engine->CallCount(), 1);

    ASSERT_TRUE(ringing->Recall());
    ASSERT_TRUE(PumpEventsUntil([&] { return ringing->ConnectionState() == CSConnected; }, kWaitMs));

    ASSERT_TRUE(ringing->ReleaseCall());
    ASSERT_TRUE(PumpEventsUntil([&] { return engine->CallCount() == 0; }, kWaitMs));
    EXPECT_EQ(engine->ActiveCall(), nullptr);
    EXPECT_TRUE(demo.Calls().empty());
    EXPECT_EQ(events, (std::vector<std::string>{"Setup", "Status", "Connected", "Held", "Status",
                                                "ReleaseComp", "ReleaseComp"}));
    EXPECT_EQ(ringing->RefCount(), 1) << "only the console's reference is left";
    ringing->Release();
    EXPECT_TRUE(destroyed);

    // Closing hands the close to the simulated phone system, so that the next login is accepted.
    engine->CloseSession();
    ASSERT_TRUE(PumpEventsUntil([&] { return engine->SessionCloses() == 1; }, kWaitMs));
    EXPECT_EQ(demo.SessionUser(), -1);
    engine->SetUsername("203");
    engine->ResetVesko();
    engine->ResetConnection();
    ASSERT_TRUE(engine->OpenAndWait(kWaitMs));
    EXPECT_EQ(demo.SessionUser(), 2);
    EXPECT_EQ(sessionErrors, 0);
    EXPECT_TRUE(fileErrors.empty()) << "every file the engine asked for is served: " << fileErrors.front();
}

TEST_F(DemoEndToEnd, RingingCallsThePanelDropsWhileTheOperatorCallsOutLeaveTheEngine) {
    ASSERT_NO_FATAL_FAILURE(Connect("Extn201"));
    ASSERT_TRUE(engine->OpenAndWait(kWaitMs));
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE(round);
        demo.MakeCall(QStringLiteral("Extn202"), QString(), QString(), QString());
        ASSERT_TRUE(PumpEventsUntil([&] { return engine->CallCount() == 1; }, kWaitMs));
        const QString rings = demo.Calls().at(0).CallId;
        // The operator calls out while it rings: the ringing call is no longer the simulator's current one.
        ASSERT_TRUE(engine->MakeCall(QStringLiteral("203")));
        ASSERT_TRUE(
            PumpEventsUntil([&] { return engine->CallCount() == 2 && demo.Calls().size() == 2; }, kWaitMs));
        demo.DropCall(rings);
        ASSERT_TRUE(
            PumpEventsUntil([&] { return demo.QueuedMessages() == 0 && demo.Calls().size() == 1; }, kWaitMs));
        EXPECT_TRUE(PumpEventsUntil([&] { return engine->CallCount() == 1; }, kWaitMs))
            << "the dropped call stays in the engine's list";
        // The operator's own call ends as usual.
        TCall *own = engine->ActiveCall();
        ASSERT_NE(own, nullptr);
        ASSERT_TRUE(own->ReleaseCall());
        ASSERT_TRUE(
            PumpEventsUntil([&] { return engine->CallCount() == 0 && demo.Calls().empty(); }, kWaitMs));
    }
    // The first ringing call, which the fixture holds as the console's call list does, is let go of.
    ASSERT_NE(ringing, nullptr);
    EXPECT_EQ(ringing->RefCount(), 1);
    ringing->Release();
    EXPECT_TRUE(destroyed);
}

TEST_F(DemoEndToEnd, DataFileClientGetsTheListsAndNotFoundForTheRest) {
    ASSERT_NO_FATAL_FAILURE(Connect("Extn201"));
    ASSERT_TRUE(engine->OpenAndWait(kWaitMs));
    TKorvo *korvo = engine->Korvo();
    std::vector<std::string> replies;
    korvo->OnTFTPUserList8 = [&](TKorvo *, const std::uint8_t *data, int len) {
        const QString text = TCommaFieldReader::FromUtf16BE(data, len);
        replies.push_back("user_list8:" + std::to_string(text.count(QStringLiteral("\r\n"))) +
                          (IsGuiThread() ? "" : " (not in the GUI thread)"));
    };
    korvo->OnTFTPHuntList = [&](TKorvo *, const std::uint8_t *data, int len) {
        const QString text = TCommaFieldReader::FromUtf16BE(data, len);
        replies.push_back("hunt_list:" + std::to_string(text.count(QStringLiteral("\r\n"))));
    };
    fileErrors.clear();
    ASSERT_TRUE(korvo->TFTPUserList8());
    ASSERT_TRUE(korvo->TFTPHuntList());
    ASSERT_TRUE(korvo->TFTPEnhancedConfList());
    ASSERT_TRUE(korvo->TFTPUserInfo3(QStringLiteral("nobody")));
    ASSERT_TRUE(PumpEventsUntil([&] { return replies.size() == 2 && fileErrors.size() == 2; }, kWaitMs));
    EXPECT_EQ(replies, (std::vector<std::string>{"user_list8:7", "hunt_list:4"}));
    EXPECT_EQ(fileErrors,
              (std::vector<std::string>{"TFTP_ENHCONFLIST:NOT FOUND", "TFTP_USERINFO3:NOT FOUND"}));
}

TEST_F(DemoEndToEnd, LoginOfAnotherUserIsRefused) {
    ASSERT_NO_FATAL_FAILURE(Connect("operator"));
    ASSERT_TRUE(engine->OpenSession());
    ASSERT_TRUE(PumpEventsUntil([&] { return engine->SessionOpens() > 0 || sessionErrors > 0; }, kWaitMs));
    EXPECT_EQ(engine->SessionOpens(), 0);
    EXPECT_EQ(sessionErrors, 1);
    EXPECT_EQ(demo.SessionUser(), -1);
}

} // namespace
