/*
 * Checks what the engine does with short-code notifications: which settings it changes, which
 * events it raises and which files it then asks for. The first fixture hands messages straight to
 * NotifyShortCodeCmd and records each event as a line of text, so a test compares whole lists,
 * including their order. The second sends messages through a loopback on channel 1 and looks at
 * the file requests on channel 2. There the answers arrive later, so the tests pump events until a
 * condition holds. Engine state lasts for one test, because GoogleTest builds a new fixture for
 * each.
 */
#include "engine/CallCauses.h"
#include "engine/Korvo.h"
#include "engine/TelephonyEngine.h"
#include "tests/support/EngineLoopback.h"
#include "tests/support/EventPump.h"
#include "tests/support/FakeRecords.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Puts the code in info1.value1 and its text in info1.text. The other fields keep their defaults,
// and tests that need them fill them in afterwards.
CMMessage ShortCode(int code, const QString &info1 = QString()) {
    CMMessage m;
    m.command = CMShortCode;
    m.info1.value1 = code;
    m.info1.text = info1;
    return m;
}

CMMessage MonitorChange(const QString &item, const QString &keyword, const QString &wideText = QString()) {
    CMMessage m = ShortCode(59, item);
    m.info2.text = keyword;
    m.wideText = wideText;
    return m;
}

std::string S(const QString &text) {
    return text.toStdString();
}

// Every event of the short codes, written down as one line each.
class ShortCodes : public ::testing::Test {
protected:
    void SetUp() override {
        TTelephonyEngine &e = engine;
        // The handlers below copy this lambda through [=], so they stay valid after SetUp has
        // returned. Capturing it by reference would leave them with a dangling local.
        auto add = [this](std::string line) { events.push_back(std::move(line)); };
        e.OnStatusChanged = [=, this](QObject *s, std::int32_t bit) {
            add(Who(s) + "status " + std::to_string(bit));
        };
        e.OnDNDException = [=, this](QObject *s, const QString &extn, bool added) {
            add(Who(s) + "dndx " + S(extn) + (added ? " added" : " removed"));
        };
        e.OnGroupServiceStatusChanged = [=, this](QObject *s, const QString &g, int reason) {
            add(Who(s) + "service " + S(g) + " " + std::to_string(reason));
        };
        e.OnGroupMemberEnabled = [=, this](QObject *s, const QString &g) { add(Who(s) + "enabled " + S(g)); };
        e.OnGroupMemberDisabled = [=, this](QObject *s, const QString &g) {
            add(Who(s) + "disabled " + S(g));
        };
        e.OnMonitorUserChanged = [=, this](QObject *s, const QString &u, int reason) {
            add(Who(s) + "user " + S(u) + " " + std::to_string(reason));
        };
        e.OnMonitorQueueChanged = [=, this](QObject *s, const QString &q, int reason) {
            add(Who(s) + "queue " + S(q) + " " + std::to_string(reason));
        };
        e.OnMonitorQueueChangedEx = [=, this](QObject *s, const QString &q, const QString &x, int a, int b,
                                              int c) {
            add(Who(s) + "queueEx " + S(q) + " " + S(x) + " " + std::to_string(a) + " " + std::to_string(b) +
                " " + std::to_string(c));
        };
        e.OnMonitorQueueChangedEx2 = [=, this](QObject *s, const QString &q, const QString &x,
                                               const QString &id, bool added, bool recall) {
            add(Who(s) + "queueEx2 " + S(q) + " " + S(x) + " " + S(id) + (added ? " added" : " removed") +
                (recall ? " recall" : ""));
        };
        e.OnParkSlotUnParked = [=, this](QObject *s, const QString &slot) {
            add(Who(s) + "unparked " + S(slot));
        };
        e.OnParkSlotParked = [=, this](QObject *s, const QString &slot, const QString &cli,
                                       const QString &tag) {
            add(Who(s) + "parked " + S(slot) + " " + S(cli) + " " + S(tag));
        };
        e.OnMonitorConfChangedEvent = [=, this](QObject *s, const QString &conf, int reason,
                                                const QString &extn) {
            add(Who(s) + "conf [" + S(conf) + "] " + std::to_string(reason) + " [" + S(extn) + "]");
        };
        e.OnConferenceCallInitiated = [=, this](QObject *s, const QString &extn, TCall *call) {
            add(Who(s) + "conference " + S(extn) + " " + S(call->Id()));
        };
        // The four flags are written side by side without spaces, so "1011 2" means conf, mailvex
        // and record set, vm clear, and two accounts.
        e.OnSystemInfo = [=, this](QObject *s, const QString &ver, bool conf, bool vm, bool mailvex,
                                   bool record, int accounts) {
            add(Who(s) + "sysinfo " + S(ver) + " " + std::to_string(conf) + std::to_string(vm) +
                std::to_string(mailvex) + std::to_string(record) + " " + std::to_string(accounts));
        };
        e.OnAbsentMsgChanged = [=, this](QObject *s, bool set, int id, const QString &msg) {
            add(Who(s) + "absent " + (set ? "on " : "off ") + std::to_string(id) + " " + S(msg));
        };
        e.OnRefreshConfig = [=, this](QObject *s) { add(Who(s) + "refresh"); };
    }

    // Marks an event raised by anything but the engine.
    std::string Who(QObject *sender) const { return sender == &engine ? "" : "(foreign) "; }

    // Clears the list first, so the result holds the events of this one message. It returns right
    // after the call, so what it sees are events raised synchronously; anything raised later would
    // be missed.
    std::vector<std::string> Play(const CMMessage &m) {
        events.clear();
        engine.NotifyShortCodeCmd(m);
        return events;
    }

    TTelephonyEngine engine;
    std::vector<std::string> events;
};

using Events = std::vector<std::string>;

// Plays each on code directly before its off code, so the false read after the second shows a real
// change and not a default.
TEST_F(ShortCodes, OwnSettingSwitches) {
    const struct {
        int code;
        bool (TTelephonyEngine::*setting)() const;
        bool value;
        // The number OnStatusChanged is expected to pass. Rows with 0 still change the setting,
        // just without an event.
        int bit; // 0: no event
    } cases[] = {
        {0, &TTelephonyEngine::ForwardUnconditional, true, 1},
        {1, &TTelephonyEngine::ForwardUnconditional, false, 1},
        {2, &TTelephonyEngine::ForwardOnBusy, true, 2},
        {3, &TTelephonyEngine::ForwardOnBusy, false, 2},
        {4, &TTelephonyEngine::ForwardOnNoAnswer, true, 4},
        {5, &TTelephonyEngine::ForwardOnNoAnswer, false, 4},
        {7, &TTelephonyEngine::DoNotDisturb, true, 512},
        {8, &TTelephonyEngine::DoNotDisturb, false, 512},
        {14, &TTelephonyEngine::CallWaiting, true, 4096},
        {15, &TTelephonyEngine::CallWaiting, false, 4096},
        {17, &TTelephonyEngine::Voicemail, true, 1024},
        {18, &TTelephonyEngine::Voicemail, false, 1024},
        {63, &TTelephonyEngine::VoicemailRingback, true, 2048},
        {64, &TTelephonyEngine::VoicemailRingback, false, 2048},
        {65, &TTelephonyEngine::ForwardHuntgroupCalls, true, 8},
        {66, &TTelephonyEngine::ForwardHuntgroupCalls, false, 8},
        {162, &TTelephonyEngine::EnbIntFwdUncond, true, 0},
        {161, &TTelephonyEngine::EnbIntFwdUncond, false, 0},
        {164, &TTelephonyEngine::EnbIntFwdBusyNoAns, true, 0},
        {163, &TTelephonyEngine::EnbIntFwdBusyNoAns, false, 0},
        {166, &TTelephonyEngine::EnbMobileTwinning, true, 0},
        {167, &TTelephonyEngine::EnbMobileTwinning, false, 0},
    };
    for (const auto &c : cases) {
        const Events expected = c.bit != 0 ? Events{"status " + std::to_string(c.bit)} : Events{};
        EXPECT_EQ(Play(ShortCode(c.code)), expected) << c.code;
        // Calls the getter through its member pointer, which lets one loop cover settings with
        // different getters.
        EXPECT_EQ((engine.*c.setting)(), c.value) << c.code;
    }
}

// The first character alone decides, and it must be a capital: "Yes" switches on, "y" and "N"
// switch off. The rows of a code alternate between true and false, so each one after the first has
// to change the setting.
TEST_F(ShortCodes, SettingsThatBeginWithY) {
    const struct {
        int code;
        bool (TTelephonyEngine::*setting)() const;
        const char *text;
        bool value;
        const char *event;
    } cases[] = {
        {60, &TTelephonyEngine::OffHookStation, "Y", true, "status 128"},
        {60, &TTelephonyEngine::OffHookStation, "y", false, "status 128"},
        {60, &TTelephonyEngine::OffHookStation, "Yes", true, "status 128"},
        {60, &TTelephonyEngine::OffHookStation, "", false, "status 128"},
        {107, &TTelephonyEngine::BusyOnHeld, "Y", true, "status 256"},
        {107, &TTelephonyEngine::BusyOnHeld, "N", false, "status 256"},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(Play(ShortCode(c.code, QString::fromLatin1(c.text))), Events{c.event}) << c.code << c.text;
        EXPECT_EQ((engine.*c.setting)(), c.value) << c.code << c.text;
    }
}

// Here the text is the setting itself, and the event says merely which setting changed: 16 for
// code 6, 64 for code 13, 32 for code 114.
TEST_F(ShortCodes, TextSettings) {
    EXPECT_EQ(Play(ShortCode(6, QStringLiteral("300"))), Events{"status 16"});
    EXPECT_EQ(engine.ForwardNumber(), QStringLiteral("300"));
    EXPECT_EQ(Play(ShortCode(13, QStringLiteral("302"))), Events{"status 64"});
    EXPECT_EQ(engine.FollowMeToNumber(), QStringLiteral("302"));
    EXPECT_EQ(Play(ShortCode(114, QStringLiteral("301"))), Events{"status 32"});
    EXPECT_EQ(engine.ForwardBusyNumber(), QStringLiteral("301"));
    // A message without text clears the number and raises the same event as setting one.
    EXPECT_EQ(Play(ShortCode(6)), Events{"status 16"});
    EXPECT_TRUE(engine.ForwardNumber().isEmpty());
}

TEST_F(ShortCodes, UnboundEventsAreNotRaised) {
    // The engine has to test a handler before calling it, and must store the setting whether or
    // not anyone listens.
    engine.OnStatusChanged = nullptr;
    EXPECT_EQ(Play(ShortCode(7)), Events{});
    EXPECT_TRUE(engine.DoNotDisturb());
}

// The reason is not in the order of the codes: 80 gives 1, 79 gives 2, 19 gives 3 and 20 gives 4.
// A change to the mapping has to keep these numbers.
TEST_F(ShortCodes, GroupsAndExceptions) {
    const struct {
        int code;
        const char *event;
    } cases[] = {
        {9, "dndx 203 added"}, {10, "dndx 203 removed"}, {19, "service 203 3"}, {20, "service 203 4"},
        {76, "enabled 203"},   {77, "disabled 203"},     {79, "service 203 2"}, {80, "service 203 1"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(Play(ShortCode(c.code, QStringLiteral("203"))), Events{c.event}) << c.code;
}

TEST_F(ShortCodes, UnlistedCodesAndOtherCommandsRaiseNothing) {
    // Some of these codes can be sent as requests, such as 73 for DisplayMessage and 100 for
    // CallListen, yet raise nothing when received. The text "Y" is there so that a handler reading
    // it would have something to act on.
    for (int code : {11, 16, 21, 31, 47, 55, 61, 71, 73, 100, 108, 110, 113, 115, 160, 165, 168, 255})
        EXPECT_EQ(Play(ShortCode(code, QStringLiteral("Y"))), Events{}) << code;
    // Code 0 would switch on unconditional forwarding, so an unchanged setting shows that the
    // command is checked before the code.
    CMMessage notShortCode = ShortCode(0);
    notShortCode.command = CMSetup;
    EXPECT_EQ(Play(notShortCode), Events{});
    EXPECT_FALSE(engine.ForwardUnconditional());
}

// Keywords match exactly: "StateIdle" and "stateidle " with a trailing space raise nothing. Three
// different keywords lead to reason 5. Conference items lose their ";CONF" ending before they are
// reported, and "conf leave" takes the extension from the wide text.
TEST_F(ShortCodes, MonitorChanges) {
    const struct {
        const char *item;
        const char *keyword;
        const char *wideText;
        Events events;
    } cases[] = {
        {"anna", "user-changename", "", {"user anna 5"}},
        {"anna", "user-changeextension", "", {"user anna 5"}},
        {"anna", "userupdated", "", {"user anna 5"}},
        {"anna", "user-delete", "", {"user anna 6"}},
        {"anna", "stateidle", "", {"user anna 1"}},
        {"anna", "statenonidle", "", {"user anna 2"}},
        {"anna", "dndon", "", {"user anna 3"}},
        {"anna", "dndoff", "", {"user anna 4"}},
        {"anna", "StateIdle", "", {}},
        {"anna", "stateidle ", "", {}},
        {"Park1", "Ride", "", {"unparked Park1"}},
        {"12;CONF", "conf start", "", {"conf [12] 1 []"}},
        {";CONF", "conf start", "", {"conf [] 1 []"}},
        {"12", "conf start", "", {"conf [12] 1 []"}},
        {"12;CONF", "conf end", "", {"conf [12] 2 []"}},
        {"12;CONF", "conf leave", "204", {"conf [12] 6 [204]"}},
        {"12;CONF", "Conf start", "", {}},
        {"x", "", "", {}},
    };
    for (const auto &c : cases)
        EXPECT_EQ(Play(MonitorChange(c.item, c.keyword, c.wideText)), c.events) << c.keyword;
}

// The wide text holds up to three counts, split at commas or semicolons. A missing or empty one
// counts as 0 and keeps its place, so "5,,2" gives 5, 0 and 2. Both events are raised for each
// message, the shorter one first.
TEST_F(ShortCodes, QueueCounts) {
    const struct {
        const char *wideText;
        const char *queueEvent;
        const char *queueExEvent;
    } cases[] = {
        {"3,1,0", "queue Sales 3", "queueEx Sales 7001 3 1 0"},
        {"3", "queue Sales 3", "queueEx Sales 7001 3 0 0"},
        {"12;4;7", "queue Sales 12", "queueEx Sales 7001 12 4 7"},
        {"", "queue Sales 0", "queueEx Sales 7001 0 0 0"},
        {"5,,2", "queue Sales 5", "queueEx Sales 7001 5 0 2"},
    };
    for (const auto &c : cases) {
        CMMessage m =
            MonitorChange(QStringLiteral("Sales"), QStringLiteral("ACD"), QString::fromLatin1(c.wideText));
        // The explicit length of 9 keeps the zero byte and the four characters after it. The event
        // must show "7001", so the field is read up to its first zero byte.
        m.ascii1 = std::string("7001\0junk", 9);
        EXPECT_EQ(Play(m), (Events{c.queueEvent, c.queueExEvent})) << c.wideText;
    }
}

// Three fields decide the event: the wide text names the call, ascii2 "1" means added, and
// info3.text "1" means recall.
TEST_F(ShortCodes, QueuedCalls) {
    CMMessage m = MonitorChange(QStringLiteral("Sales"), QStringLiteral("QQQ"), QStringLiteral("12.34.5"));
    m.ascii1 = "7001";
    m.ascii2 = "1";
    m.info3.text = QStringLiteral("1");
    EXPECT_EQ(Play(m), Events{"queueEx2 Sales 7001 12.34.5 added recall"});
    m.ascii2 = "0";
    // "01" does not count as recall, so the field is not read as a number.
    m.info3.text = QStringLiteral("01");
    EXPECT_EQ(Play(m), Events{"queueEx2 Sales 7001 12.34.5 removed"});
}

// Removes one ";CONF" from the end, with the case as written: "a;CONF;CONF" becomes "a;CONF",
// while "12;conf" and a bare "CONF" stay as they are.
TEST_F(ShortCodes, MonitorIDToConferenceID) {
    const struct {
        const char *text;
        const char *id;
    } cases[] = {{"12;CONF", "12"}, {";CONF", ""},          {"12", "12"},
                 {"CONF", "CONF"},  {"12;conf", "12;conf"}, {"a;CONF;CONF", "a;CONF"},
                 {"", ""}};
    for (const auto &c : cases)
        EXPECT_EQ(TTelephonyEngine::MonitorIDToConferenceID(QString::fromLatin1(c.text)),
                  QString::fromLatin1(c.id))
            << c.text;
}

TEST_F(ShortCodes, ConferenceBegun) {
    // Makes the call known to the engine. The conference message acts on known calls; the unknown
    // 9.9.9 below raises no event.
    TCall *call = engine.FindCall({12, 34, 5}, false);
    // The two spaces are intended: the extension between them is empty.
    EXPECT_EQ(Play(ShortCode(62, QStringLiteral("12.34.5"))), Events{"conference  12.34.5"});
    EXPECT_EQ(call->ConnectionState(), CSConnected);
    EXPECT_EQ(call->Cause(), CallCauses::Conference);
    EXPECT_TRUE(call->ConferenceCall());
    EXPECT_EQ(Play(ShortCode(62, QStringLiteral("9.9.9"))), Events{});
    EXPECT_EQ(Play(ShortCode(62)), Events{});
}

// The answer is the second byte of ascii1, taken as a raw value: 0, 1 and 2 give reasons 3, 4 and
// 5. Other values give 7, and so does a text too short to hold that byte.
TEST_F(ShortCodes, ConferenceInvitationAnswers) {
    const struct {
        // A std::string with an explicit length is needed for the first row, since the literal
        // "x\0" alone would be cut to "x" and test the short case instead.
        std::string ascii1;
        const char *event;
    } cases[] = {
        {std::string("x\0", 2), "conf [room5] 3 [204]"},
        {"x\x01", "conf [room5] 4 [204]"},
        {"x\x02", "conf [room5] 5 [204]"},
        {"x\x09", "conf [room5] 7 [204]"},
        {"x1", "conf [room5] 7 [204]"}, // a digit is not the byte value 1
        {"x", "conf [room5] 7 [204]"},  // too short to hold the value
        {"", "conf [room5] 7 [204]"},
    };
    for (const auto &c : cases) {
        CMMessage m = ShortCode(70, QStringLiteral("CONF NOTIFY R"));
        m.ascii1 = c.ascii1;
        m.info2.text = QStringLiteral("room5");
        m.info3.text = QStringLiteral("204");
        // Prints the size because the bytes themselves may be unprintable.
        EXPECT_EQ(Play(m), Events{c.event}) << c.ascii1.size();
    }
    CMMessage other = ShortCode(70, QStringLiteral("CONF NOTIFY"));
    // Carries a valid answer byte, so the missing " R" in the text is what keeps the event from
    // being raised.
    other.ascii1 = std::string("x\0", 2);
    EXPECT_EQ(Play(other), Events{});
}

TEST_F(ShortCodes, SystemInformation) {
    const auto message = [](const QString &version, const std::string &trailer) {
        CMMessage m = ShortCode(99, version);
        // Copies by iterators so that zero bytes inside the trailer survive.
        m.trailerText.assign(trailer.begin(), trailer.end());
        return m;
    };
    // The trailer holds four flags and then the number of accounts, separated by commas. Missing
    // fields count as 0, so "0,1" gives 0100 and 0, and fields after the fifth are ignored.
    // Without a version no event is raised, however complete the trailer is.
    const struct {
        const char *version;
        std::string trailer;
        Events events;
    } cases[] = {
        {"11.0", "1,0,1,1,2", {"sysinfo 11.0 1011 2"}},
        {"11.0", "0,1", {"sysinfo 11.0 0100 0"}},
        {"11.0", "", {"sysinfo 11.0 0000 0"}},
        {"11.0", std::string("1,1\0,1,1,9", 10), {"sysinfo 11.0 1100 0"}}, // ends at the first zero byte
        {"11.0", std::string("1\0,\0", 4), {"sysinfo 11.0 1000 0"}},       // UTF-16 read as 8-bit text
        {"11.0", "1,1,1,1,12,99", {"sysinfo 11.0 1111 12"}},
        {"", "1,0,1,1,2", {}},
    };
    for (const auto &c : cases)
        EXPECT_EQ(Play(message(QString::fromLatin1(c.version), c.trailer)), c.events) << c.trailer;
}

// The fields are the on flag, the number and the text. A number of 0 is reported as -1, as is a
// missing one, while 3 stays 3. Quotes around the text are removed and protect the comma inside
// it.
TEST_F(ShortCodes, AbsentText) {
    EXPECT_EQ(Play(ShortCode(109, QStringLiteral("1,0,Lunch"))), Events{"absent on -1 Lunch"});
    EXPECT_EQ(Play(ShortCode(109, QStringLiteral("0,3,\"Back at 2, sorry\""))),
              Events{"absent off 3 Back at 2, sorry"});
    EXPECT_EQ(Play(ShortCode(109)), Events{"absent off -1 "});
}

TEST_F(ShortCodes, RefreshWithoutALinkStillReports) {
    // No link has been opened in this fixture, so the event must not depend on being able to fetch
    // the user records.
    EXPECT_EQ(Play(ShortCode(72)), Events{"refresh"});
}

// ---- From channel 1 to channel 2 ----

class ShortCodesLoopback : public ::testing::Test {
protected:
    // Members are destroyed in reverse order, records before rig. Ending the engine here makes it
    // go before either of them.
    void TearDown() override { rig.DestroyEngine(); }

    // Sends the message on channel 1 and waits until the engine has handled it.
    bool Send(const CMMessage &m) {
        CMMessageBuilder b;
        b.message = m;
        // Read before sending, since the count to beat must not already include this message.
        const int handled = rig.engine->Handled();
        return rig.cc.SendMessage(b) && PumpEventsUntil([&] { return rig.engine->Handled() > handled; });
    }

    EngineLoopback rig;
    // Uses rig.files, so it has to be declared after rig.
    FakeRecords records{rig.files};
};

TEST_F(ShortCodesLoopback, RefreshConfigAsksForBothUserRecords) {
    records.ServeUserInfo2("operator", FakeRecords::OperatorUserInfo2());
    records.ServeUserInfo3("operator", FakeRecords::OperatorUserInfo3());
    ASSERT_TRUE(rig.Open());
    // Lets the first load finish, so that its answers are not counted among the updates of the
    // refresh.
    ASSERT_TRUE(PumpEventsUntil([&] { return rig.engine->ExtnConfigLoaded(); }));
    int refreshed = 0;
    int updates = 0;
    rig.engine->OnRefreshConfig = [&](QObject *) { ++refreshed; };
    rig.engine->OnExtnStatusUpdate = [&](QObject *) { ++updates; };
    // Someone else took the slot in between; the refresh takes it back.
    bool stolen = false;
    // If the refresh left this handler in place, the user_info3 answer would end up here and set
    // the flag.
    rig.engine->Korvo()->OnTFTPUserInfo3 = [&](TKorvo *, const std::uint8_t *, int) { stolen = true; };

    ASSERT_TRUE(Send(ShortCode(72)));
    EXPECT_EQ(refreshed, 1);
    EXPECT_EQ(rig.FileRequests(2),
              (std::vector<std::string>{"nasystemw/user_info2/operator", "nasystemw/user_info3/operator"}));
    // The answers come after Send has returned. Waiting for both updates also gives the check of
    // stolen its meaning, as a misrouted answer would have arrived by then.
    ASSERT_TRUE(PumpEventsUntil([&] { return updates == 2; }));
    EXPECT_FALSE(stolen);
    EXPECT_EQ(rig.engine->ExtnNumber(), QStringLiteral("201"));
}

TEST_F(ShortCodesLoopback, AParkedCallIsReportedUnderItsSlotWhateverItsName) {
    records.ServeCallInfo("7.8.9", FakeRecords::ParkedCall());
    ASSERT_TRUE(rig.Open());
    std::vector<std::string> parked;
    rig.engine->OnParkSlotParked = [&](QObject *, const QString &slot, const QString &cli,
                                       const QString &tag) {
        parked.push_back(S(slot) + " " + S(cli) + " " + S(tag));
    };
    bool misdelivered = false;
    // Together with the next handler this catches a call record delivered to a general slot
    // instead of to the request that asked for it.
    rig.engine->Korvo()->OnHollexConfig = [&](TKorvo *, const std::uint8_t *, int) { misdelivered = true; };
    rig.engine->Korvo()->OnTFTPCallInfo = [&](TKorvo *, const std::uint8_t *, int) { misdelivered = true; };

    // The slot name comes from the message and may be any text. TFTP_CONFIG looks like a kind of
    // file, so an answer routed by that name would go astray.
    ASSERT_TRUE(
        Send(MonitorChange(QStringLiteral("TFTP_CONFIG"), QStringLiteral("Park"), QStringLiteral("7.8.9"))));
    ASSERT_TRUE(
        Send(MonitorChange(QStringLiteral("Park2"), QStringLiteral("Park"), QStringLiteral("7.8.9"))));
    // Both slots name the same call, yet each sends its own request; merging them would lose one
    // of the two parked events.
    EXPECT_EQ(rig.FileRequests(2),
              (std::vector<std::string>{"nasystemw/call_info/7.8.9", "nasystemw/call_info/7.8.9"}));
    ASSERT_TRUE(PumpEventsUntil([&] { return parked.size() == 2; }));
    EXPECT_EQ(parked, (std::vector<std::string>{"TFTP_CONFIG 01632960123 VIP", "Park2 01632960123 VIP"}));
    EXPECT_FALSE(misdelivered);
}

TEST_F(ShortCodesLoopback, ACallIdentifierThatIsNoFileNameIsNotAskedFor) {
    ASSERT_TRUE(rig.Open());
    // Covers a parent directory, an added path part, an empty identifier and an empty part between
    // dots. The identifier becomes the end of a file path, so it is checked before a request is
    // made.
    for (const char *id : {"../config/shared", "7.8.9/x", "", "7..8"})
        ASSERT_TRUE(
            Send(MonitorChange(QStringLiteral("Park1"), QStringLiteral("Park"), QString::fromLatin1(id))));
    ASSERT_TRUE(Send(ShortCode(54))); // a marker: its request follows the ones refused
    // The marker leaves callid at its default, which becomes 0.0.0. Had one of the four
    // identifiers been let through, its request would have come first.
    EXPECT_EQ(rig.FileRequests(1), std::vector<std::string>{"nasystemw/call_info/0.0.0"});
}

// The two codes name their call differently: 54 by the message's callid field, 62 by the text.
TEST_F(ShortCodesLoopback, CallTagAndConferenceAskForTheCallInformation) {
    ASSERT_TRUE(rig.Open());
    CMMessage tag = ShortCode(54);
    tag.callid = {12, 34, 5};
    ASSERT_TRUE(Send(tag));
    // The conference message needs a call the engine already knows; the call tag above gets its
    // request without this step.
    rig.engine->FindCall({12, 35, 6}, false);
    ASSERT_TRUE(Send(ShortCode(62, QStringLiteral("12.35.6"))));
    EXPECT_EQ(rig.FileRequests(2),
              (std::vector<std::string>{"nasystemw/call_info/12.34.5", "nasystemw/call_info/12.35.6"}));
    EXPECT_TRUE(rig.cc.Packets().empty()) << "a notification sends nothing back on channel 1";
}

} // namespace
