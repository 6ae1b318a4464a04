// The fake phone system program in its phone-system mode, logged in to by the engine as the console
// does it without demo mode: Digest authentication over a loopback socket to the separate process, the
// session, the system information, the fixture files through the data-file client and the busy-lamp
// broadcast; a wrong login is refused, and the mode does not start without its credentials. The portal
// named in its addresses file takes the operator's login and sends the messages of its "im" lines.
#include "console/settings/ServerAddresses.h"
#include "engine/Korvo.h"
#include "engine/WebSocketConnection.h"
#include "platform/QuibServer.h"
#include "tests/support/EventPump.h"
#include "tests/support/FakePhoneSystemProcess.h"
#include "tests/support/PhoneSystemFixtures.h"
#include "tests/support/ScriptedEngine.h"

#include <QRandomGenerator>
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

namespace {

// Upper bound in milliseconds on each wait for a reply, an output line or the program's exit. The
// waits name the condition they need, so the tests hold no fixed sleeps.
constexpr int kWaitMs = 5000;
constexpr int kStartMs = 30000;
const QString kUserVariable = QStringLiteral("FAKE_PHONE_USER");
const QString kPasswordVariable = QStringLiteral("FAKE_PHONE_PASSWORD");

// Joins four random 32-bit numbers written in base 36. Each gives one to seven characters from 0-9
// and a-z without padding, so the length varies from 4 to 28. The plain character set makes the
// later toLatin1() lossless, and a value this unlikely to occur by chance makes a search for it in
// the program's output meaningful.
QString FreshPassword() {
    QString password;
    for (int i = 0; i < 4; ++i)
        password += QString::number(QRandomGenerator::system()->generate(), 36);
    return password;
}

// Builds the child's environment from the parent's. Both variables are removed first, so
// credentials already set in the shell that runs the tests cannot reach the program. A null
// argument leaves its variable unset, while a non-null one is inserted as it is; the start test
// below depends on that difference.
QProcessEnvironment Environment(const QString &user, const QString &password) {
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.remove(kUserVariable);
    environment.remove(kPasswordVariable);
    if (!user.isNull())
        environment.insert(kUserVariable, user);
    if (!password.isNull())
        environment.insert(kPasswordVariable, password);
    return environment;
}

// What the last OnSystemInfo call reported. The callback fills it with a braced list, so the order
// of the members must stay the order of that list: two neighbouring flags swapped here would still
// compile.
struct SystemInfo {
    QString Version;
    bool ConferenceSupport = false;
    bool VoicemailSupport = false;
    bool Mailvex = false;
    bool VoicemailRecord = false;
    // Starts at -1 so that a reported count of zero differs from no report at all.
    int NumAccountCode = -1;
};

// Gives each test its own program process and password, since GoogleTest builds a new fixture
// object per test. The process is up before the test body runs; the engine is not, and a test
// calls MakeEngine() before it connects. The engine's callbacks only record into the members
// below, and the test pumps events until the records satisfy it.
class PhoneSystemMode : public ::testing::Test {
protected:
    void SetUp() override {
        m_Password = FreshPassword();
        // An ASSERT inside a helper returns from that helper only. This wrapper carries the
        // failure on to SetUp, and GoogleTest then skips the test body instead of running it
        // without a program.
        ASSERT_NO_FATAL_FAILURE(StartProgram({}));
    }
    // Starts the program with the operator's login and any further arguments after the mode
    // switch. m_Password is reused, so a second start within a test accepts the same login as the
    // first. The function has to return void because it uses ASSERT.
    void StartProgram(const QStringList &more) {
        // A loaded machine starts a sanitizer build slowly.
        ASSERT_TRUE(m_Program.Start(
            QStringList{QStringLiteral("--phone-system")} + more,
            Environment(QString::fromLatin1(PhoneSystemFixtures::Operator), m_Password), kStartMs))
            << m_Program.Output().constData();
    }
    void TearDown() override {
        // The engine goes before the program and before the socket count, which must be zero once
        // nothing holds a link. Left to the destructors the order would be the reverse: m_Program
        // is declared after engine and would be destroyed first.
        engine.reset();
        EXPECT_TRUE(m_Program.Stop());
        EXPECT_FALSE(m_Program.Output().contains(m_Password.toLatin1())) << "the program wrote the password";
        EXPECT_EQ(WebSocketConnection::SocketCount(), 0);
    }

    // The engine and its data-file client, every reply recorded by the file's name.
    void MakeEngine() {
        // One engine at a time: the first one made owns the process's data-file client.
        engine.reset();
        engine = std::make_unique<ScriptedEngine>();
        // The callbacks hold a bare pointer to the fixture. That holds because TearDown destroys
        // the engine while the fixture still exists.
        engine->OnSessionError = [this](QObject *, int) { ++sessionErrors; };
        engine->OnSystemInfo = [this](QObject *, const QString &version, bool conference, bool voicemail,
                                      bool mailvex, bool record, int accountCodes) {
            systemInfo = {version, conference, voicemail, mailvex, record, accountCodes};
        };
        TKorvo *korvo = engine->Korvo();
        // Makes a callback that stores a reply under a fixed file name. The name is captured by
        // value because the callback outlives this function, and the bytes are copied so that they
        // can be compared after the callback has returned. A second reply for the same name
        // replaces the first, so replies.size() counts distinct files, not replies.
        const auto keep = [this](const std::string &name) {
            return [this, name](TKorvo *, const std::uint8_t *data, int length) {
                replies[name].assign(data, data + length);
            };
        };
        korvo->OnTFTPUserList8 = keep("nasystemw/user_list8");
        korvo->OnTFTPUserList2 = keep("nasystemw/user_list2");
        korvo->OnTFTPHuntList = keep("nasystemw/hunt_list");
        korvo->OnTFTPDirList = keep("nasystemw/dir_list");
        korvo->OnTFTPPultraAddresses = keep("nasystemw/pultra_addresses");
        korvo->OnTFTPSimpleConfList = keep("nasystemw/simple_conf_list");
        korvo->OnTFTPConfMemberList = keep("nasystemw/conf_member_list/Sales");
        korvo->OnTFTPLoginHistory =
            keep("nasystemw/login_history/" + std::string(PhoneSystemFixtures::Operator));
        // Other users' records, memberships and group members, asked for by their file name as the tag.
        korvo->OnTFTPUserDefine = [this](TKorvo *, const std::string &cmd, const std::uint8_t *data,
                                         int length) { replies[cmd].assign(data, data + length); };
        // Kept as command and reason in one string, for example "TFTP_MEMBEROF:NotFound", so that
        // one comparison checks both.
        korvo->OnTFTPError = [this](TKorvo *, const std::string &cmd, const std::string &reason) {
            fileErrors.push_back(cmd + ":" + reason);
        };
        korvo->SetReceiveBLFBroadcast(true);
        korvo->OnBLFBroadcast = [this](TKorvo *, const std::uint8_t *data, int length) {
            broadcasts.emplace_back(data, data + length);
        };
    }

    std::string Password() const { return m_Password.toStdString(); }
    std::uint16_t Port() const { return m_Program.Port(); }
    FakePhoneSystemProcess &Program() { return m_Program; }

    std::unique_ptr<ScriptedEngine> engine;
    SystemInfo systemInfo;
    // Reading with [] adds an empty entry for a name not yet there and so changes size(). The
    // tests therefore wait for the replies first and index afterwards.
    std::map<std::string, std::vector<std::uint8_t>> replies;
    std::vector<std::string> fileErrors;
    std::vector<std::vector<std::uint8_t>> broadcasts;
    int sessionErrors = 0;

private:
    QString m_Password;
    FakePhoneSystemProcess m_Program{QStringLiteral(FAKE_PHONE_SYSTEM_PROGRAM)};
};

// Walks one whole connection: login, session, every fixture file, one file that does not exist,
// the broadcast and the close. What the engine received is checked against the fixtures, and the
// program's output against the same list of names.
TEST_F(PhoneSystemMode, OperatorLogsInAndIsServedTheSmallPhoneSystem) {
    MakeEngine();
    ASSERT_NO_THROW(engine->ConnectTo(Port(), PhoneSystemFixtures::Operator, Password()));
    ASSERT_TRUE(engine->OpenAndWait(kWaitMs));

    // The session opening asks for the system information and the operator's own record.
    ASSERT_TRUE(PumpEventsUntil([&] { return !systemInfo.Version.isEmpty(); }, kWaitMs));
    const FixtureSystemInfo expected = PhoneSystemFixtures::SystemInfo();
    EXPECT_EQ(systemInfo.Version, QStringLiteral("10.0"));
    EXPECT_EQ(systemInfo.ConferenceSupport, expected.ConferenceSupport);
    EXPECT_EQ(systemInfo.VoicemailSupport, expected.VoicemailSupport);
    EXPECT_EQ(systemInfo.Mailvex, expected.Mailvex);
    EXPECT_EQ(systemInfo.VoicemailRecord, expected.VoicemailRecord);
    EXPECT_EQ(systemInfo.NumAccountCode, expected.NumAccountCode);
    ASSERT_TRUE(PumpEventsUntil([&] { return engine->ExtnNumber() == QStringLiteral("201"); }, kWaitMs))
        << "the operator's own record was not applied";

    TKorvo *korvo = engine->Korvo();
    // The calls only make the requests; the replies are awaited together further down. The
    // operator's MemberOf request is the one that is meant to fail.
    ASSERT_TRUE(korvo->TFTPUserList8());
    ASSERT_TRUE(korvo->TFTPUserList2());
    ASSERT_TRUE(korvo->TFTPHuntList());
    ASSERT_TRUE(korvo->TFTPDirList());
    ASSERT_TRUE(korvo->TFTPPultraAddresses());
    ASSERT_TRUE(korvo->TFTPLoginHistory(QString::fromLatin1(PhoneSystemFixtures::Operator)));
    ASSERT_TRUE(korvo->TFTPMemberOf(QString::fromLatin1(PhoneSystemFixtures::Operator)));
    ASSERT_TRUE(korvo->TFTPSimpleConfList());
    ASSERT_TRUE(korvo->TFTPConfMemberList(QStringLiteral("Sales")));
    const std::map<std::string, std::vector<std::uint8_t>> files = PhoneSystemFixtures::Files();
    const std::string own = "nasystemw/user_info3/" + std::string(PhoneSystemFixtures::Operator);
    for (const auto &entry : files) {
        const std::string &name = entry.first;
        // Splits at the last slash: "nasystemw/hunt_info/X" gives the kind "nasystemw/hunt_info"
        // and the rest "X". A name with one slash, such as "nasystemw/user_list8", gives the kind
        // "nasystemw" and is passed over, as its own call has requested it already.
        const std::size_t slash = name.rfind('/');
        const std::string kind = name.substr(0, slash);
        if (name != own && (kind == "nasystemw/user_info3" || kind == "nasystemw/MemberOf" ||
                            kind == "nasystemw/hunt_info")) {
            // The full name goes in as the command and comes back as cmd in OnTFTPUserDefine,
            // which makes it the key in replies.
            ASSERT_TRUE(korvo->TFTPUserDefine(name, kind, name.substr(slash + 1))) << name;
        }
    }
    // One less than the number of files, because the engine consumes the operator's own record and
    // no callback here records it. The error and the broadcast arrive separately from the replies,
    // so the wait names them as well.
    ASSERT_TRUE(PumpEventsUntil(
        [&] { return replies.size() == files.size() - 1 && !fileErrors.empty() && !broadcasts.empty(); },
        kWaitMs));
    const std::string addresses = "nasystemw/pultra_addresses";
    for (const auto &[name, content] : files) {
        // The engine takes the own record itself; the addresses name the program's portal (see below).
        if (name == own || name == addresses)
            continue;
        EXPECT_EQ(replies[name], content) << name;
    }
    // The phone system's own address first.
    const std::vector<std::uint8_t> &served = replies[addresses];
    const std::vector<std::uint8_t> &own8 = files.at(addresses);
    // The reply must begin with the fixture's bytes and go on after them. The size test has to
    // stand first: std::equal with three iterators reads as many bytes from served as own8 has.
    EXPECT_TRUE(served.size() > own8.size() && std::equal(own8.begin(), own8.end(), served.begin()));
    EXPECT_EQ(fileErrors, std::vector<std::string>{"TFTP_MEMBEROF:NotFound"});
    // The program's own account of it.
    EXPECT_TRUE(Program().WaitForLine("LINK OPEN"));
    // This loop includes the operator's own record, which was served to the engine's request at
    // the session opening.
    for (const auto &file : files)
        EXPECT_TRUE(Program().WaitForLine("SERVED " + QByteArray::fromStdString(file.first))) << file.first;
    EXPECT_TRUE(
        Program().WaitForLine("NOT FOUND nasystemw/MemberOf/" + QByteArray(PhoneSystemFixtures::Operator)));
    EXPECT_EQ(broadcasts, std::vector<std::vector<std::uint8_t>>{PhoneSystemFixtures::BusyLamps()});

    // Once a connection: the user list asked for again brings no second broadcast.
    replies.clear();
    // The replies were emptied so that the size of 2 below counts only these two requests. The
    // wait needs both replies, so it runs past the user list's own before the broadcasts are
    // counted again.
    ASSERT_TRUE(korvo->TFTPUserList8());
    ASSERT_TRUE(korvo->TFTPDirList());
    ASSERT_TRUE(PumpEventsUntil([&] { return replies.size() == 2; }, kWaitMs));
    EXPECT_EQ(broadcasts.size(), 1u);

    // The phone system answers the close; the link ends with the engine.
    ASSERT_TRUE(engine->CloseAndWait(kWaitMs));
    EXPECT_EQ(sessionErrors, 0);
    engine.reset();
    EXPECT_TRUE(Program().WaitForLine("LINK CLOSED"));
}

TEST_F(PhoneSystemMode, BroadcastLinesOfTheStandardInputGoOutOnChannelFour) {
    MakeEngine();
    ASSERT_NO_THROW(engine->ConnectTo(Port(), PhoneSystemFixtures::Operator, Password()));
    ASSERT_TRUE(engine->OpenAndWait(kWaitMs));
    ASSERT_TRUE(engine->Korvo()->TFTPUserList8());
    // The first broadcast follows the user list. Waiting for it here fixes it at index 0, so the
    // lines written below land at 1 and 2.
    ASSERT_TRUE(PumpEventsUntil([&] { return broadcasts.size() == 1; }, kWaitMs));
    // Ignored: not a command, and an odd number of hex digits.
    ASSERT_TRUE(Program().WriteLine("hello"));
    ASSERT_TRUE(Program().WriteLine("broadcast 0"));
    // Hex pairs may stand apart or together: "30 01 0a" gives three bytes and "ff00" two.
    ASSERT_TRUE(Program().WriteLine("broadcast 30 01 0a"));
    ASSERT_TRUE(Program().WriteLine("broadcast ff00"));
    // Exactly three, so neither of the two ignored lines has produced a broadcast of its own.
    ASSERT_TRUE(PumpEventsUntil([&] { return broadcasts.size() == 3; }, kWaitMs));
    EXPECT_EQ(broadcasts[1], (std::vector<std::uint8_t>{0x30, 0x01, 0x0a}));
    EXPECT_EQ(broadcasts[2], (std::vector<std::uint8_t>{0xff, 0x00}));
    EXPECT_TRUE(Program().WaitForLine("BROADCAST 3"));
    ASSERT_TRUE(engine->CloseAndWait(kWaitMs));
}

// "silent" leaves the connections that come unanswered with TCP open; "answer" serves them again.
TEST_F(PhoneSystemMode, SilentAndAnswerLinesOfTheStandardInput) {
    // Shortened so that the unanswered connection gives up after 300 ms. The setter is static and
    // the value applies beyond this test, hence the call at the end that sets 6000.
    WebSocketConnection::SetUpgradeAnswerTimeoutMs(300);
    // The constructor itself connects and throws when it fails. The callers drop the returned
    // pointer, so a connection that opens is closed again at the end of the same statement; the
    // "LINK CLOSED" line below comes from that.
    auto open = [&] {
        return std::make_unique<WebSocketConnection>("127.0.0.1", std::to_string(Port()), "", true,
                                                     WEBSOCKET_TCP, PhoneSystemFixtures::Operator,
                                                     Password());
    };
    ASSERT_TRUE(Program().WriteLine("silent"));
    // The program confirms the switch before a connection is tried. Without this wait the
    // connection could overtake the line on the standard input and be answered.
    ASSERT_TRUE(Program().WaitForLine("SILENT"));
    EXPECT_THROW(open(), std::runtime_error);
    ASSERT_TRUE(Program().WriteLine("answer"));
    ASSERT_TRUE(Program().WaitForLine("ANSWERING"));
    EXPECT_NO_THROW(open());
    EXPECT_TRUE(Program().WaitForLine("LINK CLOSED"));
    WebSocketConnection::SetUpgradeAnswerTimeoutMs(6000);
}

// Each case has one half of the login right: the operator with a wrong password, then the right
// password under another user's name.
TEST_F(PhoneSystemMode, WrongLoginIsRefusedAndTheRightOneStillOpens) {
    const struct {
        const char *Name;
        std::string User;
        std::string Password;
    } cases[] = {
        {"wrong password", PhoneSystemFixtures::Operator, Password() + "x"},
        {"another user", "Extn202", Password()},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Name);
        MakeEngine();
        try {
            engine->ConnectTo(Port(), c.User, c.Password);
            ADD_FAILURE() << "the link opened";
        } catch (const WebSocketException &e) {
            // An exception alone would not be enough, since a link can fail for other reasons; the
            // code tells a refused login from those.
            EXPECT_EQ(e.Code(), 1) << "not a refusal of the credentials";
        }
        EXPECT_EQ(WebSocketConnection::Current(), nullptr);
        engine.reset();
    }
    // Has to come before the correct login below, which opens a link.
    EXPECT_FALSE(Program().Output().contains("LINK OPEN"));
    MakeEngine();
    ASSERT_NO_THROW(engine->ConnectTo(Port(), PhoneSystemFixtures::Operator, Password()));
    EXPECT_TRUE(engine->OpenAndWait(kWaitMs));
}

TEST_F(PhoneSystemMode, RestartedOnTheSamePortTakesTheLoginAgain) {
    MakeEngine();
    ASSERT_NO_THROW(engine->ConnectTo(Port(), PhoneSystemFixtures::Operator, Password()));
    ASSERT_TRUE(engine->OpenAndWait(kWaitMs));
    // Read before the stop, so that the second start can be given the same number.
    const std::uint16_t port = Port();
    // The engine still holds its link here on purpose: the program must be able to end without
    // waiting for its client to close.
    ASSERT_TRUE(Program().Stop()) << "ended while the link was open";
    engine.reset();

    ASSERT_NO_FATAL_FAILURE(StartProgram({QStringLiteral("--port"), QString::number(port)}));
    EXPECT_EQ(Port(), port);
    MakeEngine();
    ASSERT_NO_THROW(engine->ConnectTo(Port(), PhoneSystemFixtures::Operator, Password()));
    EXPECT_TRUE(engine->OpenAndWait(kWaitMs));
    EXPECT_TRUE(PumpEventsUntil([&] { return systemInfo.Version == QStringLiteral("10.0"); }, kWaitMs));
}

// The portal's side as the console's adaptor sees it, from the link's thread.
class PortalClient : public IQuibServerEvents {
public:
    PortalClient() { Server.AddListener(this); }
    // The link must be stopped before the members go. m_Lock and m_Messages are declared after
    // Server and destroyed before it, so a callback arriving in between would use a destroyed
    // mutex.
    ~PortalClient() override { Server.Stop(); }
    bool LoggedIn() const {
        std::lock_guard<std::mutex> lock(m_Lock);
        return m_LoggedIn;
    }
    std::vector<std::pair<QString, QString>> Messages() const {
        std::lock_guard<std::mutex> lock(m_Lock);
        return m_Messages;
    }

    void OnLoginSuccess() override {
        std::lock_guard<std::mutex> lock(m_Lock);
        m_LoggedIn = true;
    }
    void OnLoginFailure() override {}
    void OnReloadServers() override {}
    void OnLoggedOut() override {}
    void OnServerLinkDown() override {}
    void OnMessageReceived(const QString &sender, const QString &text) override {
        std::lock_guard<std::mutex> lock(m_Lock);
        m_Messages.emplace_back(sender, text);
    }
    void OnPresenceChanged(const QStringList &, const QStringList &, const std::vector<int> &,
                           const std::vector<int> &, const std::vector<bool> &) override {}

    TQuibServer Server;

private:
    mutable std::mutex m_Lock;
    bool m_LoggedIn = false;
    std::vector<std::pair<QString, QString>> m_Messages;
};

// Follows the path from the phone system to the portal: the addresses file is fetched and parsed,
// and the portal it names takes the login. Lines on the program's standard input then arrive as
// messages.
TEST_F(PhoneSystemMode, PortalOfTheAddressesFileTakesTheOperatorAndSendsTheImLines) {
    MakeEngine();
    ASSERT_NO_THROW(engine->ConnectTo(Port(), PhoneSystemFixtures::Operator, Password()));
    ASSERT_TRUE(engine->OpenAndWait(kWaitMs));
    ASSERT_TRUE(engine->Korvo()->TFTPPultraAddresses());
    const std::string name = "nasystemw/pultra_addresses";
    ASSERT_TRUE(PumpEventsUntil([&] { return replies.count(name) != 0; }, kWaitMs));
    ServerAddresses_t servers;
    ParseServersConfig(WrapServerAddresses(replies[name].data(), static_cast<int>(replies[name].size())),
                       servers);
    ASSERT_TRUE(servers.PortalPrimaryConfigured);
    EXPECT_FALSE(servers.PortalSecondaryConfigured);

    // Before any client: nothing to send to.
    ASSERT_TRUE(Program().WriteLine("im Extn202 too early"));
    // Waiting for this answer before the client is made ensures that the line was handled while
    // nobody was connected.
    EXPECT_TRUE(Program().WaitForLine("im: no messaging client is connected"));

    PortalClient client;
    // The portal takes the same user and password as the phone system, at the address and port
    // just parsed.
    client.Server.LoginAndLoad(QString::fromLatin1(PhoneSystemFixtures::Operator),
                               QString::fromStdString(Password()), servers.PortalPrimaryResolved,
                               servers.PortalPrimaryPort, 0);
    ASSERT_TRUE(PumpEventsUntil([&] { return client.LoggedIn(); }, kWaitMs));
    const QString anna = QString::fromStdString(PhoneSystemFixtures::MessagingAddress("Extn202"));
    // The user id "anna.berg" and the extension user "Extn202" lead to the same messaging address,
    // which is therefore the sender expected below.
    EXPECT_EQ(client.Server.GetJIDForUID(QStringLiteral("anna.berg")), anna);

    // The first two lines are refused, for an unknown sender and for a missing text. In the third,
    // the extra space before the text is dropped but the double space inside it is kept, giving
    // "hello  there". The fourth names its sender by full messaging address.
    ASSERT_TRUE(Program().WriteLine("im nobody hello"));
    ASSERT_TRUE(Program().WriteLine("im Extn202"));
    ASSERT_TRUE(Program().WriteLine("im Extn202  hello  there"));
    ASSERT_TRUE(Program().WriteLine("im carl.dahl@portal.hollex.test hi"));
    EXPECT_TRUE(Program().WaitForLine("IM " + anna.toUtf8()));
    EXPECT_TRUE(Program().WaitForLine("IM carl.dahl@portal.hollex.test"));
    ASSERT_TRUE(PumpEventsUntil([&] { return client.Messages().size() >= 2; }, kWaitMs));
    EXPECT_EQ(client.Messages(),
              (std::vector<std::pair<QString, QString>>{
                  {anna, QStringLiteral("hello  there")},
                  {QStringLiteral("carl.dahl@portal.hollex.test"), QStringLiteral("hi")}}));
    // No wait is needed: the refused lines were written before the accepted ones, whose messages
    // have already arrived.
    EXPECT_TRUE(Program().Output().contains("im: unknown sender: nobody"));
    // The line end is part of the match, so only the line without a text fits, not the later one
    // that starts the same way.
    EXPECT_TRUE(Program().Output().contains("unknown command: im Extn202\n"));
    client.Server.LogoutBlocking();
}

// Does not use the fixture, whose SetUp would start a program with valid credentials. Each case
// lacks a usable user, password or both, and must end in exit code 2 without a port being
// announced.
TEST(PhoneSystemModeStart, RefusesWithoutBothCredentials) {
    const QString secret = FreshPassword();
    const struct {
        const char *Name;
        QString User;
        QString Password;
    } cases[] = {
        {"neither", QString(), QString()},
        {"user only", QStringLiteral("Extn201"), QString()},
        {"password only", QString(), secret},
        {"empty password", QStringLiteral("Extn201"), QStringLiteral("")},
        {"empty user", QStringLiteral(""), secret},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Name);
        FakePhoneSystemProcess program(QStringLiteral(FAKE_PHONE_SYSTEM_PROGRAM));
        EXPECT_FALSE(program.Start({QStringLiteral("--phone-system")}, Environment(c.User, c.Password)));
        ASSERT_TRUE(program.WaitForExit(kWaitMs));
        EXPECT_EQ(program.ExitCode(), 2);
        const QByteArray output = program.Output();
        EXPECT_FALSE(output.contains("PORT=")) << output.constData();
        // The message names both variables whichever of them is at fault, so one check serves all
        // the cases.
        EXPECT_TRUE(output.contains("FAKE_PHONE_USER and FAKE_PHONE_PASSWORD")) << output.constData();
        EXPECT_FALSE(output.contains(secret.toLatin1())) << "the program wrote the password";
    }
}

} // namespace
