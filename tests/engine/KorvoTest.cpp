/*
 * Tests the data-file client against a fake phone system. Requests go into a queue, a thread of
 * the client's own sends them one at a time, and each reply comes back to the GUI thread as an
 * event chosen by the request's command name; failures share one error event. The fixture records
 * these events in lists, and the tests pump the event loop until enough have arrived.
 * SetPBXAddress starts the client, and Queued returns -1 while it is stopped. Broadcasts and
 * discovery answers use the same link but are delivered in ways of their own, and demo mode does
 * without the link.
 */
#include "engine/Korvo.h"
#include "engine/DemoEngineHooks.h"
#include "engine/TFTPThread.h"
#include "engine/TraceLog.h"
#include "engine/WebSocketConnection.h"
#include "engine/WindowMessages.h"
#include "platform/GuiThread.h"
#include "tests/support/ConnectionLostCounter.h"
#include "tests/support/EventPump.h"
#include "tests/support/FakeDataFiles.h"
#include "tests/support/FakePhoneSystem.h"

#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <functional>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<uint8_t>;

Bytes B(const std::string &s) {
    return Bytes(s.begin(), s.end());
}
// The name is followed by a NUL, the mode "octet" and another NUL, as in a TFTP read request but
// without its opcode. The count 7 is needed because the literal starts with a NUL and would
// otherwise be taken as empty.
Bytes RequestBytes(const std::string &file) {
    return B(file + std::string("\0octet\0", 7));
}

// Cmd stays empty for the named events and carries the tag for user-defined requests. Data is a
// copy, so it can be checked after the callback has returned.
struct Reply {
    std::string Event;
    std::string Cmd;
    Bytes Data;
    bool InGuiThread = false;
};

struct Error {
    std::string Cmd;
    std::string Reason;
};

// The log goes into a folder of the test's own, not into the user's documents.
void UseTemporaryDocuments() {
    // Made once and kept until the process ends, because the environment variable goes on naming
    // this folder after the first test. SetUp calls this before it creates the client, so the
    // variable is in place when logging starts.
    static QTemporaryDir *folder = nullptr;
    if (!folder) {
        folder = new QTemporaryDir;
        qputenv("PULTRA_DOCUMENTS_DIR", folder->path().toUtf8());
    }
}

// Pairs each event slot with its name, so that Record can bind them in one loop through pointers
// to members and a test can tell by name which slot fired.
const std::vector<std::pair<TFTPCallback TKorvo::*, const char *>> &NamedEvents() {
    static const std::vector<std::pair<TFTPCallback TKorvo::*, const char *>> events{
        {&TKorvo::OnTFTPWhoIs, "OnTFTPWhoIs"},
        {&TKorvo::OnTFTPUserList, "OnTFTPUserList"},
        {&TKorvo::OnTFTPUserList2, "OnTFTPUserList2"},
        {&TKorvo::OnTFTPUserList8, "OnTFTPUserList8"},
        {&TKorvo::OnTFTPHuntList, "OnTFTPHuntList"},
        {&TKorvo::OnTFTPHuntInfo, "OnTFTPHuntInfo"},
        {&TKorvo::OnTFTPHuntCallList, "OnTFTPHuntCallList"},
        {&TKorvo::OnTFTPDirList, "OnTFTPDirList"},
        {&TKorvo::OnTFTPUserInfo, "OnTFTPUserInfo"},
        {&TKorvo::OnTFTPUserInfo2, "OnTFTPUserInfo2"},
        {&TKorvo::OnTFTPUserInfo3, "OnTFTPUserInfo3"},
        {&TKorvo::OnTFTPCallInfo, "OnTFTPCallInfo"},
        {&TKorvo::OnTFTPAccountCode, "OnTFTPAccountCode"},
        {&TKorvo::OnTFTPMemberOf, "OnTFTPMemberOf"},
        {&TKorvo::OnTFTPSimpleConfList, "OnTFTPSimpleConfList"},
        {&TKorvo::OnTFTPEnhancedConfList, "OnTFTPEnhancedConfList"},
        {&TKorvo::OnTFTPConfMemberList, "OnTFTPConfMemberList"},
        {&TKorvo::OnTFTPEnhancedConfURL, "OnTFTPEnhancedConfURL"},
        {&TKorvo::OnTFTPPultraAddresses, "OnTFTPPultraAddresses"},
        {&TKorvo::OnTFTPLoginHistory, "OnTFTPLoginHistory"},
        {&TKorvo::OnHollexConfig, "OnHollexConfig"},
        {&TKorvo::OnHollexSysConfig, "OnHollexSysConfig"},
    };
    return events;
}

class KorvoTest : public ::testing::Test {
protected:
    void SetUp() override {
        UseTemporaryDocuments();
        m_Phone = std::make_unique<FakePhoneSystem>();
        m_Files = std::make_unique<FakeDataFiles>(*m_Phone);
        m_Korvo = std::make_unique<TKorvo>();
        gp_Korvo = m_Korvo.get();
        Prepare(*m_Korvo);
        Record(*m_Korvo);
    }

    void TearDown() override {
        // The client goes first, since its callbacks write into this fixture and its thread talks
        // to the phone. Clearing the main window keeps a later test from reporting to a window
        // that no longer exists.
        m_Korvo.reset();
        gp_Korvo = nullptr;
        m_Files.reset();
        m_Phone.reset();
        SetApplicationMainWindow(0);
    }

    // Has to run before the address is set, because that opens the link with these values.
    void Prepare(TKorvo &korvo) {
        korvo.PBXPort = std::to_string(m_Phone->Port());
        korvo.PBXSecurePort = std::string("1");
        korvo.SetUserName(QStringLiteral("operator"));
        korvo.SetPassword(QStringLiteral("secret"));
    }

    void Record(TKorvo &korvo) {
        for (const auto &[member, name] : NamedEvents()) {
            // The closure gets its own copy of the name; before C++20 a structured binding could
            // not be captured directly.
            korvo.*member = [this, name = std::string(name)](TKorvo *sender, const uint8_t *data, int len) {
                EXPECT_EQ(sender, m_Korvo.get());
                m_Replies.push_back({name, "", Bytes(data, data + len), IsGuiThread()});
            };
        }
        korvo.OnTFTPUserDefine = [this](TKorvo *, const std::string &cmd, const uint8_t *data, int len) {
            m_Replies.push_back({"OnTFTPUserDefine", cmd, Bytes(data, data + len), IsGuiThread()});
        };
        korvo.OnTFTPError = [this](TKorvo *, const std::string &cmd, const std::string &reason) {
            EXPECT_TRUE(IsGuiThread());
            m_Errors.push_back({cmd, reason});
        };
        korvo.OnBLFBroadcast = [this](TKorvo *, const uint8_t *buf, int len) {
            EXPECT_TRUE(IsGuiThread());
            m_Broadcasts.push_back(Bytes(buf, buf + len));
            // The queue length and the number of requests are noted at the moment of the
            // broadcast, so a test can tell what was queued or sent before it was shown.
            m_QueuedAtBroadcast.push_back(m_Korvo->Queued());
            m_RequestsAtBroadcast.push_back(m_Files->Requests().size());
        };
    }

    void Connect() {
        // This starts the thread with an empty queue, so Queued goes from -1 to 0.
        m_Korvo->SetPBXAddress(QStringLiteral("127.0.0.1"));
        ASSERT_TRUE(m_Phone->WaitForConnections(1, 5000));
        ASSERT_EQ(m_Korvo->Queued(), 0);
    }

    // Keeps the GUI thread serving deliveries while the requests come in.
    bool WaitForRequests(std::size_t count) {
        return PumpEventsUntil([&] { return m_Files->Requests().size() >= count; });
    }

    // A request ends as a reply or as an error, so the sum tells how many are done. Replies that
    // go to a callback passed with the request are not in these lists and are not counted.
    bool WaitForAnswers(std::size_t count) {
        return PumpEventsUntil([&] { return m_Replies.size() + m_Errors.size() >= count; });
    }

    std::unique_ptr<FakePhoneSystem> m_Phone;
    std::unique_ptr<FakeDataFiles> m_Files;
    std::unique_ptr<TKorvo> m_Korvo;
    std::vector<Reply> m_Replies;
    std::vector<Error> m_Errors;
    std::vector<Bytes> m_Broadcasts;
    std::vector<int> m_QueuedAtBroadcast;
    std::vector<std::size_t> m_RequestsAtBroadcast;
};

// One row ties a request method to the file name it must ask for and to the command name under
// which its answer or error must come back.
struct RequestCase {
    const char *Method;
    std::function<bool(TKorvo &)> Call;
    std::string File;
    std::string Command;
};

// The table serves two tests: one sends each row and compares the bytes, the other checks that a
// stopped client refuses them. The row with "Zoë" shows that arguments go out as UTF-8, with ë as
// 0xC3 0xAB.
const std::vector<RequestCase> &RequestCases() {
    static const std::vector<RequestCase> cases{
        {"TFTPWhoIs", [](TKorvo &k) { return k.TFTPWhoIs(); }, "nasystemw/who_is", "TFTP_WHOIS"},
        {"HollexSysConfig", [](TKorvo &k) { return k.HollexSysConfig(); }, "config/shared", "TFTP_SYSCONFIG"},
        {"TFTPUserList", [](TKorvo &k) { return k.TFTPUserList(); }, "nasystemw/user_list", "TFTP_USERLIST"},
        {"TFTPUserList2", [](TKorvo &k) { return k.TFTPUserList2(); }, "nasystemw/user_list2",
         "TFTP_USERLIST2"},
        {"TFTPUserList8", [](TKorvo &k) { return k.TFTPUserList8(); }, "nasystemw/user_list8",
         "TFTP_USERLIST8"},
        {"TFTPHuntList", [](TKorvo &k) { return k.TFTPHuntList(); }, "nasystemw/hunt_list", "TFTP_HUNTLIST"},
        {"TFTPPultraAddresses", [](TKorvo &k) { return k.TFTPPultraAddresses(); },
         "nasystemw/pultra_addresses", "TFTP_PULTRA_ADDRESSES"},
        {"TFTPLoginHistory", [](TKorvo &k) { return k.TFTPLoginHistory(QStringLiteral("anna")); },
         "nasystemw/login_history/anna", "TFTP_LOGIN_HISTORY"},
        {"TFTPDirList", [](TKorvo &k) { return k.TFTPDirList(); }, "nasystemw/dir_list", "TFTP_DIRLIST"},
        {"TFTPAccountCode", [](TKorvo &k) { return k.TFTPAccountCode(); }, "nasystemw/AccountCode",
         "TFTP_ACCOUNTCODE"},
        {"TFTPUserInfo", [](TKorvo &k) { return k.TFTPUserInfo(QStringLiteral("201")); },
         "nasystemw/user_info/201", "TFTP_USERINFO"},
        {"TFTPUserInfo2", [](TKorvo &k) { return k.TFTPUserInfo2(QStringLiteral("202")); },
         "nasystemw/user_info2/202", "TFTP_USERINFO2"},
        {"TFTPUserInfo3", [](TKorvo &k) { return k.TFTPUserInfo3(QStringLiteral("Zoë")); },
         "nasystemw/user_info3/Zo\xc3\xab", "TFTP_USERINFO3"},
        {"TFTPMemberOf", [](TKorvo &k) { return k.TFTPMemberOf(QStringLiteral("204")); },
         "nasystemw/MemberOf/204", "TFTP_MEMBEROF"},
        {"TFTPHuntInfo", [](TKorvo &k) { return k.TFTPHuntInfo(QStringLiteral("Sales")); },
         "nasystemw/hunt_info/Sales", "TFTP_HUNTINFO"},
        {"TFTPHuntCallList", [](TKorvo &k) { return k.TFTPHuntCallList(QStringLiteral("Support")); },
         "nasystemw/hunt_call_list/Support", "TFTP_HUNTCALLLIST"},
        {"TFTPCallInfo", [](TKorvo &k) { return k.TFTPCallInfo(QStringLiteral("1.2.3")); },
         "nasystemw/call_info/1.2.3", "TFTP_CALLINFO"},
        {"TFTPSimpleConfList", [](TKorvo &k) { return k.TFTPSimpleConfList(); }, "nasystemw/simple_conf_list",
         "TFTP_SIMPLECONFLIST"},
        {"TFTPEnhancedConfList", [](TKorvo &k) { return k.TFTPEnhancedConfList(); },
         "nasystemw/enh_conf_list", "TFTP_ENHCONFLIST"},
        {"TFTPConfMemberList", [](TKorvo &k) { return k.TFTPConfMemberList(QStringLiteral("7001")); },
         "nasystemw/conf_member_list/7001", "TFTP_CONFMEMBERLIST"},
        {"TFTPEnhancedConfURL", [](TKorvo &k) { return k.TFTPEnhancedConfURL(); }, "nasystemw/enh_conf_url",
         "TFTP_ENH_CONF_URL"},
        {"TFTPUserDefine(callback)",
         [](TKorvo &k) {
             // The explicit type picks the overload that takes a callback; a bare nullptr would
             // also fit the one that takes a std::string.
             return k.TFTPUserDefine("UserInfo3|UserEntry:GetStatus", "nasystemw/user_info3/205",
                                     TFTPUserDefineCallback(nullptr));
         },
         "nasystemw/user_info3/205", "UserInfo3|UserEntry:GetStatus"},
        {"TFTPUserDefine(argument)",
         [](TKorvo &k) {
             // The argument is joined to the file name with a slash: nasystemw/hunt_info and 201
             // give nasystemw/hunt_info/201.
             return k.TFTPUserDefine("HuntList|GroupEntry:GetStatus", "nasystemw/hunt_info", "201");
         },
         "nasystemw/hunt_info/201", "HuntList|GroupEntry:GetStatus"},
        {"TFTPUserDefine(empty argument)",
         [](TKorvo &k) {
             // An empty argument adds nothing to the file name, not even the slash.
             return k.TFTPUserDefine("ConfMemberList:7001", "nasystemw/conf_member_list", std::string());
         },
         "nasystemw/conf_member_list", "ConfMemberList:7001"},
    };
    return cases;
}

TEST_F(KorvoTest, EachRequestGoesOutAsItsOwnFrame) {
    Connect();
    const std::vector<RequestCase> &cases = RequestCases();
    // The rows are queued in one go, but each is sent after the answer to the one before.
    // Requests, frames and errors therefore share the order of the table and can be compared by
    // index.
    for (const RequestCase &c : cases)
        ASSERT_TRUE(c.Call(*m_Korvo)) << c.Method;
    ASSERT_TRUE(WaitForRequests(cases.size()));
    ASSERT_TRUE(WaitForAnswers(cases.size()));

    const std::vector<Bytes> payloads = m_Files->RequestPayloads();
    ASSERT_EQ(payloads.size(), cases.size());
    std::vector<FakeReceivedFrame> frames;
    // Frames of other channels may have come in as well; the channel byte 2 marks the data-file
    // requests.
    for (const FakeReceivedFrame &f : m_Phone->Frames())
        if (!f.Payload.empty() && f.Payload[0] == 2)
            frames.push_back(f);
    ASSERT_EQ(frames.size(), cases.size());
    for (std::size_t i = 0; i < cases.size(); ++i) {
        // For nasystemw/who_is the request has 16 + 7 = 23 bytes and the frame payload 24 with the
        // channel byte, so the header is 0x81 0x18. The longest row needs 40, well below 126,
        // where WebSocket changes to a longer length field.
        const Bytes expected = RequestBytes(cases[i].File);
        EXPECT_EQ(payloads[i], expected) << cases[i].Method;
        // One final text frame, unmasked, with the channel byte first.
        const Bytes header{0x81, static_cast<uint8_t>(expected.size() + 1)};
        EXPECT_EQ(frames[i].Header, header) << cases[i].Method;
        // Nothing is on file: each request is answered "NotFound" under its own command name.
        ASSERT_LT(i, m_Errors.size());
        EXPECT_EQ(m_Errors[i].Cmd, cases[i].Command) << cases[i].Method;
        EXPECT_EQ(m_Errors[i].Reason, "NotFound");
    }
    EXPECT_EQ(m_Korvo->Queued(), 0);
}

TEST_F(KorvoTest, ConfigRequestWaitsAndKeepsItsPasswordOutOfTheTrace) {
    m_Korvo->SetDebug(true);
    // "abc" scrambles to "ppp", since 97 + 15, 98 + 14 and 99 + 13 are all 112, so the client has
    // to ask for config/ppp.
    m_Korvo->SetPassword(QStringLiteral("abc"));
    Connect();
    m_Files->SetFile("config/ppp", "per-client");
    QElapsedTimer timer;
    timer.start();
    ASSERT_TRUE(m_Korvo->HollexConfig());
    ASSERT_TRUE(WaitForRequests(1));
    // The client holds this request back for about three seconds; the bound lies a little below
    // that.
    EXPECT_GE(timer.elapsed(), 2900);
    EXPECT_EQ(m_Files->RequestPayloads().at(0), RequestBytes("config/ppp"));
    ASSERT_TRUE(WaitForAnswers(1));
    EXPECT_EQ(m_Replies.at(0).Event, "OnHollexConfig");
    EXPECT_EQ(m_Replies.at(0).Data, B("per-client"));

    QFile log(TraceLogFilePath());
    ASSERT_TRUE(log.open(QIODevice::ReadOnly)) << TraceLogFilePath().toStdString();
    const QByteArray text = log.readAll();
    // Eight asterisks stand for a name of three characters, so the mask does not give away the
    // length either. The request still counts as queued when the line is written, hence the 1.
    EXPECT_TRUE(text.contains("<---TFTP Request: config/********(Queued:1)"));
    EXPECT_FALSE(text.contains("config/ppp"));
}

TEST_F(KorvoTest, LargeUserListIsDeliveredWhole) {
    // Some 80,000 users at about 125 bytes a line.
    Bytes list(10 * 1000 * 1000);
    // The pattern runs through the 64 characters from '0' (48) to 'o' (111), so a lost byte shifts
    // the rest and shows up in the comparison.
    for (std::size_t i = 0; i < list.size(); ++i)
        list[i] = static_cast<uint8_t>('0' + i % 64);
    m_Files->SetFile("nasystemw/user_list8", list);
    Connect();
    ASSERT_TRUE(m_Korvo->TFTPUserList8());
    ASSERT_TRUE(PumpEventsUntil([&] { return !m_Replies.empty() || !m_Errors.empty(); }, 30000));
    ASSERT_TRUE(m_Errors.empty()) << m_Errors[0].Reason;
    ASSERT_EQ(m_Replies.size(), 1u);
    EXPECT_EQ(m_Replies[0].Event, "OnTFTPUserList8");
    EXPECT_TRUE(m_Replies[0].Data == list) << m_Replies[0].Data.size() << " bytes";
}

// A request whose reply never comes in whole ends with an error, and the queue goes on.
TEST_F(KorvoTest, ReplyTooLongOrNeverSentEndsItsRequest) {
    EXPECT_EQ(m_Korvo->ReplyTimeout(), 60);
    // A smaller bound, so that the reply over it is a megabyte rather than the 64 MiB of the default.
    struct SmallLimit {
        // The limit holds for the whole process, so the destructor puts the full one back even
        // when a failed ASSERT leaves the test early.
        SmallLimit() { WebSocketConnection::SetDataFileMessageLimit(1024 * 1024); }
        ~SmallLimit() {
            WebSocketConnection::SetDataFileMessageLimit(WebSocketConnection::MaxDataFileMessageLength);
        }
    } smallLimit;
    // 1,048,577 bytes, one more than the limit allows.
    m_Files->SetFile("nasystemw/user_list8", Bytes(WebSocketConnection::DataFileMessageLimit() + 1, 'u'));
    m_Files->SetFile("nasystemw/user_list", "users");
    m_Files->SetFile("nasystemw/hunt_list", "groups");
    Connect();
    ASSERT_TRUE(m_Korvo->TFTPUserList8());
    // Waits behind the oversized reply and shows that the queue moves on after the error.
    ASSERT_TRUE(m_Korvo->TFTPHuntList());
    ASSERT_TRUE(PumpEventsUntil([&] { return m_Replies.size() + m_Errors.size() >= 2; }, 30000));
    ASSERT_EQ(m_Errors.size(), 1u);
    EXPECT_EQ(m_Errors[0].Cmd, "TFTP_USERLIST8");
    EXPECT_EQ(m_Errors[0].Reason, TTFTPThread::kReplyTooLong);
    ASSERT_EQ(m_Replies.size(), 1u);
    EXPECT_EQ(m_Replies[0].Data, B("groups"));

    // The phone system forgets to answer.
    m_Korvo->SetReplyTimeout(1);
    // The answer is held and then thrown away, so the request stays open until the one-second
    // timeout. Holding ends before the next request is made, and that one is answered normally
    // once the timeout has let it out.
    m_Files->HoldAnswers(true);
    ASSERT_TRUE(m_Korvo->TFTPUserList());
    // The count covers the whole test: user_list8 and hunt_list were sent before.
    ASSERT_TRUE(WaitForRequests(3));
    m_Files->DropHeldAnswers();
    m_Files->HoldAnswers(false);
    ASSERT_TRUE(m_Korvo->TFTPHuntList());
    ASSERT_TRUE(PumpEventsUntil([&] { return m_Errors.size() + m_Replies.size() >= 4; }, 10000));
    ASSERT_EQ(m_Errors.size(), 2u);
    EXPECT_EQ(m_Errors[1].Cmd, "TFTP_USERLIST");
    EXPECT_EQ(m_Errors[1].Reason, TTFTPThread::kNoReply);
    ASSERT_EQ(m_Replies.size(), 2u);
    EXPECT_EQ(m_Replies[1].Data, B("groups"));
    EXPECT_EQ(m_Korvo->Queued(), 0);
}

TEST_F(KorvoTest, RepliesAreMatchedInOrderWithOneOutstanding) {
    m_Files->SetFile("nasystemw/user_list", "users");
    m_Files->SetFile("nasystemw/hunt_list", "groups");
    m_Files->SetFile("nasystemw/dir_list", "directory");
    m_Files->HoldAnswers(true);
    Connect();
    ASSERT_TRUE(m_Korvo->TFTPUserList());
    ASSERT_TRUE(m_Korvo->TFTPHuntList());
    ASSERT_TRUE(m_Korvo->TFTPDirList());
    // A request that has been sent still counts until its reply is in, so Queued shows 3 with one
    // of them on the wire.
    EXPECT_EQ(m_Korvo->Queued(), 3);
    ASSERT_TRUE(WaitForRequests(1));
    // Gives a second request time to show up, should the client send one too early.
    PumpEventsFor(100);
    EXPECT_EQ(m_Files->Requests().size(), 1u);
    EXPECT_EQ(m_Korvo->Queued(), 3);

    // Holding is switched off before the release; otherwise the answers to the next requests would
    // be held again and the wait below would run out.
    m_Files->HoldAnswers(false);
    ASSERT_EQ(m_Files->ReleaseAnswers(), 1u);
    ASSERT_TRUE(WaitForAnswers(3));
    EXPECT_EQ(m_Files->Requests(),
              (std::vector<std::string>{"nasystemw/user_list", "nasystemw/hunt_list", "nasystemw/dir_list"}));
    ASSERT_EQ(m_Replies.size(), 3u);
    EXPECT_EQ(m_Replies[0].Event, "OnTFTPUserList");
    EXPECT_EQ(m_Replies[0].Data, B("users"));
    EXPECT_EQ(m_Replies[1].Event, "OnTFTPHuntList");
    EXPECT_EQ(m_Replies[1].Data, B("groups"));
    EXPECT_EQ(m_Replies[2].Event, "OnTFTPDirList");
    EXPECT_EQ(m_Replies[2].Data, B("directory"));
    for (const Reply &r : m_Replies)
        EXPECT_TRUE(r.InGuiThread);
    EXPECT_EQ(m_Korvo->Queued(), 0);
}

TEST_F(KorvoTest, RepliesSplitOverFramesArriveWhole) {
    Bytes content(5000);
    // The pattern repeats every 256 bytes and a frame has 1000, so neighbouring frames differ: the
    // first starts with 0, the second with 7000 mod 256 = 88. A lost or swapped frame would change
    // the content.
    for (std::size_t i = 0; i < content.size(); ++i)
        content[i] = static_cast<uint8_t>(i * 7);
    m_Files->SetFile("nasystemw/user_list8", content);
    m_Files->SetFrameSize(1000);
    Connect();
    ASSERT_TRUE(m_Korvo->TFTPUserList8());
    ASSERT_TRUE(WaitForAnswers(1));
    EXPECT_EQ(m_Replies.at(0).Data, content);
}

// "NotFound" may arrive with or without a NUL at its end, and both forms must be taken as the
// error.
struct NotFoundCase {
    const char *Name;
    bool WithNul;
};

class KorvoNotFoundTest : public KorvoTest, public ::testing::WithParamInterface<NotFoundCase> {};

TEST_P(KorvoNotFoundTest, RaisesOnTFTPErrorAndReleasesTheNextRequest) {
    m_Files->SetNotFoundWithNul(GetParam().WithNul);
    m_Files->SetFile("nasystemw/dir_list", "directory");
    Connect();
    ASSERT_TRUE(m_Korvo->TFTPUserInfo(QStringLiteral("299")));
    // Waits behind the failing request, so its reply shows that an error releases the queue just
    // as a reply does.
    ASSERT_TRUE(m_Korvo->TFTPDirList());
    ASSERT_TRUE(WaitForAnswers(2));
    ASSERT_EQ(m_Errors.size(), 1u);
    EXPECT_EQ(m_Errors[0].Cmd, "TFTP_USERINFO");
    EXPECT_EQ(m_Errors[0].Reason, "NotFound");
    ASSERT_EQ(m_Replies.size(), 1u);
    EXPECT_EQ(m_Replies[0].Event, "OnTFTPDirList");
    EXPECT_EQ(m_Replies[0].Data, B("directory"));
}

// The last argument makes the row's name the suffix of the test name; GoogleTest wants these to be
// unique and free of spaces and punctuation.
INSTANTIATE_TEST_SUITE_P(Forms, KorvoNotFoundTest,
                         ::testing::Values(NotFoundCase{"Plain", false}, NotFoundCase{"TrailingNul", true}),
                         [](const ::testing::TestParamInfo<NotFoundCase> &info) { return info.param.Name; });

TEST_F(KorvoTest, TextThatOnlyStartsWithNotFoundIsAnOrdinaryReply) {
    // The whole text has to match, not just its beginning; with the X behind it this is ordinary
    // file content.
    m_Files->SetFile("nasystemw/user_list", "NotFoundX");
    Connect();
    ASSERT_TRUE(m_Korvo->TFTPUserList());
    ASSERT_TRUE(WaitForAnswers(1));
    EXPECT_TRUE(m_Errors.empty());
    ASSERT_EQ(m_Replies.size(), 1u);
    EXPECT_EQ(m_Replies[0].Data, B("NotFoundX"));
}

// Shows how an answer finds its receiver. A named command goes to its own event even when a
// callback was passed; another tag goes to its callback, or to OnTFTPUserDefine without one;
// "NotFound" goes to OnTFTPError and leaves the callback alone.
TEST_F(KorvoTest, TaggedRequestsWithAndWithoutTheirOwnCallback) {
    m_Files->SetFile("nasystemw/user_info3/201", "status 201");
    m_Files->SetFile("nasystemw/hunt_info/7", "group 7");
    m_Files->SetFile("nasystemw/user_list", "users");
    Connect();
    std::vector<Reply> own;
    const TFTPUserDefineCallback callback = [&](TKorvo *sender, const std::string &cmd, const uint8_t *data,
                                                int len) {
        EXPECT_EQ(sender, m_Korvo.get());
        own.push_back({"callback", cmd, Bytes(data, data + len), IsGuiThread()});
    };
    ASSERT_TRUE(
        m_Korvo->TFTPUserDefine("UserInfo3|BLFBroadcast:GetStatus", "nasystemw/user_info3/201", callback));
    ASSERT_TRUE(m_Korvo->TFTPUserDefine("HuntList|GroupEntry:GetStatus", "nasystemw/hunt_info", "7"));
    // A tag that is a named command is answered through that command's event.
    ASSERT_TRUE(m_Korvo->TFTPUserDefine("TFTP_USERLIST", "nasystemw/user_list", callback));
    ASSERT_TRUE(
        m_Korvo->TFTPUserDefine("UserInfo3|UserEntry:GetStatus", "nasystemw/user_info3/404", callback));
    // One answer lands in the callback's own list, which WaitForAnswers does not see, so the three
    // lists are added up here.
    ASSERT_TRUE(PumpEventsUntil([&] { return own.size() + m_Replies.size() + m_Errors.size() >= 4; }));

    ASSERT_EQ(own.size(), 1u);
    EXPECT_EQ(own[0].Cmd, "UserInfo3|BLFBroadcast:GetStatus");
    EXPECT_EQ(own[0].Data, B("status 201"));
    EXPECT_TRUE(own[0].InGuiThread);
    ASSERT_EQ(m_Replies.size(), 2u);
    EXPECT_EQ(m_Replies[0].Event, "OnTFTPUserDefine");
    EXPECT_EQ(m_Replies[0].Cmd, "HuntList|GroupEntry:GetStatus");
    EXPECT_EQ(m_Replies[0].Data, B("group 7"));
    EXPECT_EQ(m_Replies[1].Event, "OnTFTPUserList");
    EXPECT_EQ(m_Replies[1].Data, B("users"));
    ASSERT_EQ(m_Errors.size(), 1u);
    EXPECT_EQ(m_Errors[0].Cmd, "UserInfo3|UserEntry:GetStatus");
    EXPECT_EQ(m_Errors[0].Reason, "NotFound");
}

TEST_F(KorvoTest, UnboundEventSwallowsItsReply) {
    m_Files->SetFile("nasystemw/user_list", "users");
    m_Files->SetFile("nasystemw/dir_list", "directory");
    // With the slot empty the reply is dropped without an error, and the queue still moves on to
    // the directory.
    m_Korvo->OnTFTPUserList = nullptr;
    Connect();
    ASSERT_TRUE(m_Korvo->TFTPUserList());
    ASSERT_TRUE(m_Korvo->TFTPDirList());
    ASSERT_TRUE(WaitForAnswers(1));
    ASSERT_EQ(m_Replies.size(), 1u);
    EXPECT_EQ(m_Replies[0].Event, "OnTFTPDirList");
}

TEST_F(KorvoTest, AnExceptionInAHandlerStillReleasesTheNextRequest) {
    m_Files->SetFile("nasystemw/user_list", "users");
    m_Files->SetFile("nasystemw/dir_list", "directory");
    Connect();
    int thrown = 0;
    // The handler fails in the middle of a delivery. The client has to finish that delivery all
    // the same, or the directory request behind it would never go out.
    m_Korvo->OnTFTPUserList = [&](TKorvo *, const uint8_t *, int) {
        ++thrown;
        throw std::runtime_error("handler failed");
    };
    ASSERT_TRUE(m_Korvo->TFTPUserList());
    ASSERT_TRUE(m_Korvo->TFTPDirList());
    ASSERT_TRUE(WaitForAnswers(1));
    EXPECT_EQ(thrown, 1);
    EXPECT_EQ(m_Replies.at(0).Event, "OnTFTPDirList");
    EXPECT_EQ(m_Korvo->Queued(), 0);
}

TEST_F(KorvoTest, ReplyWithNothingOutstandingIsDropped) {
    m_Files->SetFile("nasystemw/user_list", "users");
    m_Korvo->SetReceiveBLFBroadcast(true);
    Connect();
    ASSERT_TRUE(m_Files->SendUnsolicited(B("stray")));
    // The thread takes channel-2 messages before channel-4 ones of the same stream.
    ASSERT_TRUE(m_Files->SendBroadcast(Bytes(3, 0)));
    // Once the broadcast is in, the stray text sent before it has been dealt with, so it cannot be
    // taken for the answer to the request made next.
    ASSERT_TRUE(PumpEventsUntil([&] { return m_Broadcasts.size() == 1; }));
    ASSERT_TRUE(m_Korvo->TFTPUserList());
    ASSERT_TRUE(WaitForAnswers(1));
    ASSERT_EQ(m_Replies.size(), 1u);
    EXPECT_EQ(m_Replies[0].Data, B("users"));
    EXPECT_TRUE(m_Errors.empty());
}

TEST_F(KorvoTest, BroadcastOfUnchangedLengthRaisesOnlyOnBLFBroadcast) {
    m_Korvo->SetReceiveBLFBroadcast(true);
    Connect();
    // Both messages have 12 bytes but different content. The first one follows a fresh connect and
    // the second repeats its length, so neither makes the client ask for the lists.
    const Bytes first{1, 0, 2, 0, 0, 8, 0, 0, 0, 0, 0, 16};
    const Bytes second{0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1};
    ASSERT_TRUE(m_Files->SendBroadcast(first));
    ASSERT_TRUE(m_Files->SendBroadcast(second));
    ASSERT_TRUE(PumpEventsUntil([&] { return m_Broadcasts.size() == 2; }));
    EXPECT_EQ(m_Broadcasts[0], first);
    EXPECT_EQ(m_Broadcasts[1], second);
    EXPECT_EQ(m_QueuedAtBroadcast, (std::vector<int>{0, 0}));
    EXPECT_TRUE(m_Files->Requests().empty());
    EXPECT_EQ(TTFTPThread::LastBroadcastLength(), 12);
    EXPECT_TRUE(m_Replies.empty());
    EXPECT_TRUE(m_Errors.empty());
}

TEST_F(KorvoTest, BroadcastOfChangedLengthRequestsTheListsFirst) {
    m_Korvo->SetReceiveBLFBroadcast(true);
    Connect();
    // Round brackets make twelve zero bytes; braces would make a message of the two bytes 12 and
    // 0.
    ASSERT_TRUE(m_Files->SendBroadcast(Bytes(12, 0)));
    ASSERT_TRUE(PumpEventsUntil([&] { return m_Broadcasts.size() == 1; }));
    EXPECT_EQ(m_QueuedAtBroadcast[0], 0);

    // 13 bytes after 12: the changed length makes the client ask for the user, hunt and directory
    // lists again.
    ASSERT_TRUE(m_Files->SendBroadcast(Bytes(13, 1)));
    ASSERT_TRUE(PumpEventsUntil([&] { return m_Broadcasts.size() == 2; }));
    EXPECT_EQ(m_Broadcasts[1], Bytes(13, 1));
    // The three lists were queued before the broadcast was shown, and go out after it.
    EXPECT_EQ(m_QueuedAtBroadcast[1], 3);
    EXPECT_EQ(m_RequestsAtBroadcast[1], 0u);
    ASSERT_TRUE(WaitForAnswers(3));
    EXPECT_EQ(m_Files->Requests(), (std::vector<std::string>{"nasystemw/user_list8", "nasystemw/hunt_list",
                                                             "nasystemw/dir_list"}));
    // None of the three files exists, so each list request ends as an error that carries its
    // command name.
    std::vector<std::string> commands;
    for (const Error &e : m_Errors)
        commands.push_back(e.Cmd);
    EXPECT_EQ(commands, (std::vector<std::string>{"TFTP_USERLIST8", "TFTP_HUNTLIST", "TFTP_DIRLIST"}));

    // An empty broadcast is not shown.
    ASSERT_TRUE(m_Files->SendBroadcast({}));
    // Sent behind the empty message, yet it arrives as the third broadcast, so the empty one was
    // passed over.
    ASSERT_TRUE(m_Files->SendBroadcast(Bytes(2, 4)));
    ASSERT_TRUE(PumpEventsUntil([&] { return m_Broadcasts.size() == 3; }));
    EXPECT_EQ(m_Broadcasts[2], Bytes(2, 4));
}

TEST_F(KorvoTest, BroadcastsAreNotRaisedWhileReceiveBLFBroadcastIsOff) {
    Connect();
    m_Files->SetFile("nasystemw/user_list", "users");
    ASSERT_TRUE(m_Files->SendBroadcast(Bytes(5, 1)));
    // The length is remembered although the event is switched off. Waiting for the 5 works because
    // connecting has set the value back to 0.
    ASSERT_TRUE(PumpEventsUntil([] { return TTFTPThread::LastBroadcastLength() == 5; }));
    // The data-file thread is handling the broadcast: it takes this request only once it is done.
    ASSERT_TRUE(m_Korvo->TFTPUserList());
    ASSERT_TRUE(PumpEventsUntil([&] { return m_Replies.size() == 1; }));
    EXPECT_TRUE(m_Broadcasts.empty());
    // The switch takes effect on a running client, without a new connect.
    m_Korvo->SetReceiveBLFBroadcast(true);
    ASSERT_TRUE(m_Files->SendBroadcast(Bytes(5, 2)));
    ASSERT_TRUE(PumpEventsUntil([&] { return m_Broadcasts.size() == 1; }));
    EXPECT_EQ(m_Broadcasts[0], Bytes(5, 2));
}

TEST_F(KorvoTest, EveryConnectStartsWithoutARememberedBroadcast) {
    m_Korvo->SetReceiveBLFBroadcast(true);
    Connect();
    ASSERT_TRUE(m_Files->SendBroadcast(Bytes(12, 0)));
    ASSERT_TRUE(PumpEventsUntil([&] { return m_Broadcasts.size() == 1; }));
    // The remembered length must not outlive the connection. If it did, the 20 bytes sent after
    // the restart would differ from the old 12 and three list requests would go out.
    m_Korvo->Stop();
    ASSERT_TRUE(m_Phone->WaitForClosedConnections(1, 5000));
    m_Korvo->SetPBXAddress(QStringLiteral("127.0.0.1"));
    ASSERT_TRUE(m_Phone->WaitForConnections(2, 5000));
    EXPECT_EQ(TTFTPThread::LastBroadcastLength(), 0);
    ASSERT_TRUE(m_Files->SendBroadcast(Bytes(20, 0)));
    ASSERT_TRUE(PumpEventsUntil([&] { return m_Broadcasts.size() == 2; }));
    EXPECT_EQ(m_QueuedAtBroadcast[1], 0);
    EXPECT_TRUE(m_Files->Requests().empty());
}

TEST_F(KorvoTest, QueueHolds299AndResetEmptiesIt) {
    m_Files->HoldAnswers(true);
    m_Files->SetFile("nasystemw/user_list", "users");
    Connect();
    // The held answer keeps the first request in the queue, so all 299 places stay taken. One more
    // request is refused, and the count does not change.
    for (int i = 0; i < 299; ++i)
        ASSERT_TRUE(m_Korvo->TFTPUserDefine("Fill", "nasystemw/fill", std::to_string(i))) << i;
    EXPECT_EQ(m_Korvo->Queued(), 299);
    EXPECT_FALSE(m_Korvo->TFTPUserList());
    EXPECT_EQ(m_Korvo->Queued(), 299);
    // Makes sure that one request is on the wire, so that the reset has to forget an outstanding
    // request and not just waiting ones.
    ASSERT_TRUE(WaitForRequests(1));

    m_Korvo->ResetTFTP();
    EXPECT_EQ(m_Korvo->Queued(), 0);
    // The answer to the forgotten request never comes.
    m_Files->DropHeldAnswers();
    m_Files->HoldAnswers(false);
    // Goes out although the first request was never answered; the 299 forgotten ones raise neither
    // a reply nor an error.
    ASSERT_TRUE(m_Korvo->TFTPUserList());
    ASSERT_TRUE(WaitForRequests(2));
    EXPECT_EQ(m_Files->Requests()[1], "nasystemw/user_list");
    ASSERT_TRUE(WaitForAnswers(1));
    EXPECT_EQ(m_Replies.at(0).Event, "OnTFTPUserList");
    EXPECT_TRUE(m_Errors.empty());
    EXPECT_EQ(m_Korvo->Queued(), 0);
}

TEST_F(KorvoTest, RequestsAreRefusedBeforeStartAndAfterStop) {
    // Returns how many requests were accepted. HollexConfig and HollexBrowse are not in the table
    // and are added by hand.
    const auto callAll = [&] {
        int accepted = 0;
        for (const RequestCase &c : RequestCases())
            accepted += c.Call(*m_Korvo) ? 1 : 0;
        accepted += m_Korvo->HollexConfig() ? 1 : 0;
        accepted += m_Korvo->HollexBrowse() ? 1 : 0;
        return accepted;
    };
    // -1 stands for a stopped client, 0 for a running one with an empty queue.
    EXPECT_EQ(m_Korvo->Queued(), -1);
    EXPECT_EQ(callAll(), 0);
    // A reset is also allowed on a client that has not been started.
    m_Korvo->ResetTFTP();
    Connect();
    m_Korvo->Stop();
    EXPECT_EQ(m_Korvo->Queued(), -1);
    EXPECT_EQ(callAll(), 0);
    EXPECT_TRUE(m_Files->Requests().empty());
}

TEST_F(KorvoTest, ArgumentsThatWouldReachAnotherFileAreRefused) {
    Connect();
    // The argument becomes the last part of a file name, so separators, "..", line ends and NULs
    // are refused. The text with the NUL is split into two literals because \01 would be read as
    // one octal escape, and its length is given because it would otherwise stop at the NUL.
    const QString bad[] = {QStringLiteral("../config/shared"),
                           QStringLiteral("201/x"),
                           QStringLiteral("a\\b"),
                           QStringLiteral("201\r\n"),
                           QString::fromUtf8("20\0"
                                             "1",
                                             4),
                           QStringLiteral("..")};
    for (const QString &arg : bad) {
        EXPECT_FALSE(m_Korvo->TFTPUserInfo(arg)) << arg.toStdString();
        EXPECT_FALSE(m_Korvo->TFTPLoginHistory(arg)) << arg.toStdString();
        EXPECT_FALSE(m_Korvo->TFTPHuntCallList(arg)) << arg.toStdString();
        EXPECT_FALSE(m_Korvo->TFTPUserDefine("Tag", "nasystemw/user_info", arg.toStdString()))
            << arg.toStdString();
    }
    // Names beyond the frame buffer.
    EXPECT_FALSE(m_Korvo->TFTPUserDefine("Tag", std::string(501, 'f'), TFTPUserDefineCallback(nullptr)));
    // The tag has a limit of its own: 512 characters are refused, while 511 are taken below.
    EXPECT_FALSE(m_Korvo->TFTPUserDefine(std::string(512, 't'), "nasystemw/user_list", std::string()));
    EXPECT_EQ(m_Korvo->Queued(), 0);

    // Both values are at their limit here, 511 for the tag and 500 for the file name, and both
    // come through uncut.
    ASSERT_TRUE(m_Korvo->TFTPUserDefine(std::string(511, 't'), std::string(500, 'f'), std::string()));
    ASSERT_TRUE(WaitForAnswers(1));
    EXPECT_EQ(m_Files->Requests(), std::vector<std::string>{std::string(500, 'f')});
    EXPECT_EQ(m_Errors.at(0).Cmd, std::string(511, 't'));
}

TEST_F(KorvoTest, StopWhileARequestIsOutstanding) {
    m_Files->HoldAnswers(true);
    m_Files->SetFile("nasystemw/user_list", "users");
    Connect();
    // When the client is stopped, this request is on the wire and the next one waits behind it.
    // Stop has to return without an answer to either, and no reply is raised.
    ASSERT_TRUE(m_Korvo->TFTPUserList());
    ASSERT_TRUE(m_Korvo->TFTPDirList());
    ASSERT_TRUE(WaitForRequests(1));
    m_Korvo->Stop();
    EXPECT_EQ(m_Korvo->Queued(), -1);
    EXPECT_TRUE(m_Replies.empty());
}

TEST_F(KorvoTest, StopWhileAReplyWaitsForTheGuiThread) {
    m_Files->HoldAnswers(true);
    m_Files->SetFile("nasystemw/user_list", "users");
    Connect();
    ASSERT_TRUE(m_Korvo->TFTPUserList());
    ASSERT_TRUE(WaitForRequests(1));
    // No events are pumped between the release and Stop, so the reply can be on its way while the
    // GUI thread is blocked. If the two threads waited for each other, the test would hang here.
    m_Files->ReleaseAnswers();
    // The thread hands the reply over while the GUI thread is already waiting for it to end.
    m_Korvo->Stop();
    // Timing decides whether the reply is still raised or is dropped, so both 0 and 1 are right.
    EXPECT_LE(m_Replies.size(), 1u);
    ASSERT_TRUE(m_Phone->WaitForClosedConnections(1, 5000));
}

TEST_F(KorvoTest, DestroyedWhileARequestIsOutstanding) {
    m_Files->HoldAnswers(true);
    Connect();
    ASSERT_TRUE(m_Korvo->TFTPUserList());
    ASSERT_TRUE(WaitForRequests(1));
    m_Files->ReleaseAnswers();
    // No Stop is called before this: the destructor has to end the thread, close the link and
    // clear the current connection by itself.
    m_Korvo.reset();
    gp_Korvo = nullptr;
    ASSERT_TRUE(m_Phone->WaitForClosedConnections(1, 5000));
    EXPECT_EQ(WebSocketConnection::Current(), nullptr);
}

TEST_F(KorvoTest, LostLinkEndsTheThreadAndRefusesRequests) {
    ConnectionLostCounter mainWindow;
    // Makes the counter the main window, which is told when the link is lost.
    SetApplicationMainWindow(mainWindow.Handle());
    Connect();
    m_Phone->DropConnection();
    ASSERT_TRUE(PumpEventsUntil([&] { return mainWindow.Count >= 1; }));
    // Accepted while the thread still runs; the send finds the link down and ends the thread.
    EXPECT_TRUE(m_Korvo->TFTPUserList());
    ASSERT_TRUE(PumpEventsUntil([&] { return m_Korvo->Queued() == -1; }));
    EXPECT_FALSE(m_Korvo->TFTPUserList());
    EXPECT_FALSE(m_Korvo->TFTPDirList());
    // A second notice would come through the event loop, so it gets time to arrive before the
    // count is checked.
    PumpEventsFor(50);
    // The link told the console once; the thread adds no second notice.
    EXPECT_EQ(mainWindow.Count, 1);
    // Stopping has to work as well when the thread has already ended by itself.
    m_Korvo->Stop();
}

TEST_F(KorvoTest, KeepAlivePingsWhileARequestIsUnanswered) {
    m_Files->HoldAnswers(true);
    Connect();
    // With a timeout of one second a ping is due well within the three seconds allowed below;
    // waiting for a reply must not hold it back.
    m_Korvo->SetTimeout(1);
    ASSERT_TRUE(m_Korvo->TFTPUserList());
    ASSERT_TRUE(WaitForRequests(1));
    ASSERT_TRUE(PumpEventsUntil([&] { return m_Phone->PingsReceived() >= 1; }, 3000));
}

TEST_F(KorvoTest, DiscoveryAnswersGoToTheBrowseSlotUntilReset) {
    Connect();
    // Unlike the other events, the browse callback does not run on the GUI thread, so the list is
    // guarded by a mutex and the flag is atomic.
    std::mutex lock;
    std::vector<std::pair<uint32_t, Bytes>> answers;
    std::atomic<bool> inGuiThread{false};
    m_Korvo->OnHollexBrowse = [&](TKorvo *, uint32_t source, const uint8_t *data, int len) {
        std::lock_guard<std::mutex> guard(lock);
        // The flag stays set once a single call has come in on the GUI thread.
        inGuiThread = inGuiThread || IsGuiThread();
        answers.emplace_back(source, Bytes(data, data + len));
    };
    const auto count = [&] {
        std::lock_guard<std::mutex> guard(lock);
        return answers.size();
    };
    m_Files->SetFile("nasystemw/who_is", "<unit class=\"CPU\" name=\"A\"/>");
    ASSERT_TRUE(m_Korvo->HollexBrowse());
    ASSERT_TRUE(WaitForRequests(1));
    // Discovery takes more than one answer to its single request, so this message is delivered
    // instead of being dropped as a stray.
    ASSERT_TRUE(m_Files->SendUnsolicited(B("second")));
    ASSERT_TRUE(PumpEventsUntil([&] { return count() == 2; }));
    // The discovery request stays in the queue after its answers have come; the reset further down
    // ends it.
    EXPECT_EQ(m_Korvo->Queued(), 1);
    // Nothing else goes out while discovery collects.
    ASSERT_TRUE(m_Korvo->TFTPUserList());
    PumpEventsFor(100);
    EXPECT_EQ(m_Files->Requests().size(), 1u);

    // Drops the discovery request and the user list waiting behind it, which is why the list is
    // asked for again.
    m_Korvo->ResetTFTP();
    ASSERT_TRUE(m_Korvo->TFTPUserList());
    ASSERT_TRUE(WaitForAnswers(1));
    EXPECT_EQ(m_Errors.at(0).Cmd, "TFTP_USERLIST");
    std::lock_guard<std::mutex> guard(lock);
    ASSERT_EQ(answers.size(), 2u);
    // The fake's reply and the unsolicited answer race on the wire: either may come first.
    const Bytes whoIs = B("<unit class=\"CPU\" name=\"A\"/>");
    const auto reply =
        std::find_if(answers.begin(), answers.end(), [&](const auto &a) { return a.second == whoIs; });
    ASSERT_NE(reply, answers.end());
    EXPECT_EQ(reply->first, 0x7F000001u);
    EXPECT_TRUE(
        std::any_of(answers.begin(), answers.end(), [](const auto &a) { return a.second == B("second"); }));
    EXPECT_FALSE(inGuiThread);
}

TEST_F(KorvoTest, ASecondClientCannotTakeTheChannels) {
    m_Files->SetFile("nasystemw/user_list", "users");
    Connect();
    TKorvo other;
    Prepare(other);
    // The call does not throw. The second client just stays stopped, because the first one holds
    // the channels of the link.
    other.SetPBXAddress(QStringLiteral("127.0.0.1"));
    EXPECT_EQ(other.Queued(), -1);
    EXPECT_FALSE(other.TFTPUserList());
    ASSERT_TRUE(m_Korvo->TFTPUserList());
    ASSERT_TRUE(WaitForAnswers(1));
    EXPECT_EQ(m_Replies.at(0).Data, B("users"));
    EXPECT_EQ(m_Phone->Connections(), 1);
    // Stopping a client that never got the channels must not close the link for the one that has
    // them.
    other.Stop();
    // Still served after the other client has gone.
    ASSERT_TRUE(m_Korvo->TFTPUserList());
    ASSERT_TRUE(WaitForAnswers(2));
}

TEST_F(KorvoTest, MegabyteReplyPassesThrough) {
    Bytes content(1000000);
    // i * 31 alone would repeat every 256 bytes. The second term grows by 1 every 512 bytes, so
    // byte 0 is 0 while byte 512 is 1, and swapped blocks show up.
    for (std::size_t i = 0; i < content.size(); ++i)
        content[i] = static_cast<uint8_t>(i * 31 + (i >> 9));
    m_Files->SetFile("nasystemw/dir_list", content);
    Connect();
    QElapsedTimer timer;
    timer.start();
    ASSERT_TRUE(m_Korvo->TFTPDirList());
    ASSERT_TRUE(WaitForAnswers(1));
    const qint64 ms = timer.elapsed();
    ASSERT_EQ(m_Replies.at(0).Data.size(), content.size());
    EXPECT_EQ(m_Replies[0].Data, content);
    // The time is recorded and printed but not checked, so a slow machine does not fail the test
    // by it.
    RecordProperty("MegabyteReplyMs", static_cast<int>(ms));
    std::printf("1,000,000-byte reply in 17 frames: %lld ms from request to event\n",
                static_cast<long long>(ms));
}

// The GUI thread stays busy: it looks, but runs no events.
bool WaitWithoutEvents(const std::function<bool()> &done, int timeoutMs = 5000) {
    QElapsedTimer timer;
    timer.start();
    // The condition is checked before the first sleep, so one that already holds costs no time.
    // Deliveries posted meanwhile pile up, which lets a test act between the arrival of a reply
    // and its event.
    while (!done()) {
        if (timer.elapsed() >= timeoutMs)
            return false;
        QThread::msleep(1);
    }
    return true;
}

// Replies are taken where they arrive and reach the GUI thread in the order of their requests, each
// owning its bytes; the next request goes out only once the GUI thread has run the reply before it.
TEST_F(KorvoTest, ABurstOfRepliesKeepsItsOrderWhileTheGuiThreadIsBusy) {
    constexpr int kRequests = 60;
    std::vector<std::string> expected;
    for (int i = 0; i < kRequests; ++i) {
        // A user on file gets 10 characters of text plus i * 997 dots, so each reply has a length
        // of its own: user 203 gets 2991 + 10 = 3001 bytes.
        const std::string user = std::to_string(200 + i);
        // Every fifth is missing, and answered "NotFound".
        if (i % 5 != 4)
            m_Files->SetFile("nasystemw/user_info3/" + user, "status " + user + std::string(i * 997, '.'));
        expected.push_back(i % 5 != 4 ? "status " + user : "NotFound " + user);
    }
    Connect();
    std::vector<std::string> seen;
    std::size_t own = 0;
    m_Korvo->OnTFTPError = [&](TKorvo *, const std::string &cmd, const std::string &reason) {
        EXPECT_TRUE(IsGuiThread());
        // The part of the tag behind the colon is the user, so a missing file becomes "NotFound
        // 204", the form used in the expected list.
        seen.push_back(reason + " " + cmd.substr(cmd.find(':') + 1));
    };
    const TFTPUserDefineCallback callback = [&](TKorvo *, const std::string &cmd, const uint8_t *data,
                                                int len) {
        EXPECT_TRUE(IsGuiThread());
        const std::string text(reinterpret_cast<const char *>(data), static_cast<std::size_t>(len));
        // Works out the length from the tag: 203 gives 3 * 997 + 10. A reply delivered under the
        // wrong tag would fail here.
        EXPECT_EQ(text.size(), (std::stoul(cmd.substr(cmd.find(':') + 1)) - 200) * 997 + 10) << cmd;
        // The text of user 200 has no dots; find then returns npos and substr keeps the whole
        // text.
        seen.push_back(text.substr(0, text.find('.')));
        // The GUI thread queues while replies come in: the data-file thread takes some of them.
        if (++own % 6 == 0) {
            // This goes to the end of the queue, behind the 60 requests made up front. Its file
            // does not exist, so it ends in OnTFTPError.
            EXPECT_TRUE(m_Korvo->TFTPUserDefine("Late:" + std::to_string(own), "nasystemw/late",
                                                TFTPUserDefineCallback(nullptr)));
        }
    };
    for (int i = 0; i < kRequests; ++i) {
        const std::string user = std::to_string(200 + i);
        ASSERT_TRUE(
            m_Korvo->TFTPUserDefine("UserInfo3|Burst:" + user, "nasystemw/user_info3/" + user, callback));
    }
    // The first reply has come and waits for the GUI thread; the second request waits for it.
    ASSERT_TRUE(WaitWithoutEvents([&] { return m_Korvo->Queued() == kRequests - 1; }));
    EXPECT_EQ(m_Files->Requests().size(), 1u);
    EXPECT_TRUE(seen.empty());

    // 48 found, every sixth of them adds one.
    const std::size_t late = 8;
    ASSERT_TRUE(PumpEventsUntil([&] { return seen.size() >= kRequests + late; }, 30000));
    ASSERT_EQ(seen.size(), kRequests + late);
    // The late requests were queued after the 60, so their errors come behind the part that is
    // compared here.
    const std::vector<std::string> first(seen.begin(), seen.begin() + kRequests);
    EXPECT_EQ(first, expected);
    EXPECT_EQ(m_Files->Requests().size(), kRequests + late);
    EXPECT_EQ(m_Korvo->Queued(), 0);
}

// A reply already taken but not yet raised is dropped with the client, and touches nothing of it.
TEST_F(KorvoTest, AReplyOnItsWayToTheGuiThreadIsDroppedWithTheClient) {
    m_Files->SetFile("nasystemw/user_list", "users");
    // The second round starts the client that the first one stopped, and then destroys it with a
    // reply on its way.
    for (const bool destroy : {false, true}) {
        SCOPED_TRACE(destroy ? "destroyed" : "stopped");
        if (!m_Korvo) {
            m_Korvo = std::make_unique<TKorvo>();
            gp_Korvo = m_Korvo.get();
            Prepare(*m_Korvo);
            Record(*m_Korvo);
        }
        m_Korvo->SetPBXAddress(QStringLiteral("127.0.0.1"));
        ASSERT_TRUE(PumpEventsUntil([&] { return m_Korvo->Queued() == 0; }));
        ASSERT_TRUE(m_Korvo->TFTPUserList());
        // Queued falls to 0 as soon as the reply has been taken. No events have run since, so the
        // reply is still waiting to be raised.
        ASSERT_TRUE(WaitWithoutEvents([&] { return m_Korvo->Queued() == 0; }));
        if (destroy) {
            m_Korvo.reset();
            gp_Korvo = nullptr;
        } else {
            m_Korvo->Stop();
        }
        // Whatever was posted before this has run once it runs.
        bool after = false;
        PostToGuiThread([&] { after = true; });
        ASSERT_TRUE(PumpEventsUntil([&] { return after; }));
        EXPECT_TRUE(m_Replies.empty());
    }
}

// Plays the engine that answers in demo mode: it has one file, reports other names as not found in
// its own wording, and notes what it was asked for.
class FakeDemoEngine : public TDemoEngineHooks {
public:
    void RegisterKorvo(TKorvo *client) override { Registered.push_back(client); }
    void HandleTFTPRequest(const std::string &fileName, std::vector<uint8_t> &reply, uint32_t &sourceAddress,
                           bool &notFound) override {
        Files.push_back(fileName);
        sourceAddress = 0;
        notFound = fileName != "nasystemw/user_list";
        reply = notFound ? B("NOT FOUND") : B("demo users");
    }
    std::vector<TKorvo *> Registered;
    std::vector<std::string> Files;
};

TEST_F(KorvoTest, DemoModeAnswersAtOnceWithoutTheLink) {
    FakeDemoEngine demo;
    m_Korvo->SetDemoEngine(&demo);
    m_Korvo->SetDemoMode(true);
    // After both calls the engine has been given the client exactly once.
    EXPECT_EQ(demo.Registered, std::vector<TKorvo *>{m_Korvo.get()});
    Connect();
    ASSERT_TRUE(m_Korvo->TFTPUserList());
    // No events are pumped before this check, because in demo mode the event is raised inside the
    // request call.
    ASSERT_EQ(m_Replies.size(), 1u);
    EXPECT_EQ(m_Replies[0].Event, "OnTFTPUserList");
    EXPECT_EQ(m_Replies[0].Data, B("demo users"));
    ASSERT_TRUE(m_Korvo->TFTPUserInfo(QStringLiteral("201")));
    ASSERT_EQ(m_Errors.size(), 1u);
    EXPECT_EQ(m_Errors[0].Cmd, "TFTP_USERINFO");
    // The reason is the engine's own reply text, passed on as it stands; the phone system's form
    // has no space.
    EXPECT_EQ(m_Errors[0].Reason, "NOT FOUND");
    EXPECT_EQ(demo.Files, (std::vector<std::string>{"nasystemw/user_list", "nasystemw/user_info/201"}));
    EXPECT_EQ(m_Korvo->Queued(), 0);
    // Gives a request time to reach the phone, should one have gone out over the open link as
    // well.
    PumpEventsFor(50);
    EXPECT_TRUE(m_Files->Requests().empty());
}

TEST_F(KorvoTest, PropertiesAndDefaults) {
    EXPECT_EQ(m_Korvo->Version(), QStringLiteral("9.1.0.6"));
    // Setting the version has no effect, as the next check shows.
    m_Korvo->SetVersion(QStringLiteral("1.0"));
    EXPECT_EQ(m_Korvo->Version(), QStringLiteral("9.1.0.6"));
    EXPECT_EQ(m_Korvo->Timeout(), 2);
    EXPECT_FALSE(m_Korvo->DemoMode());
    EXPECT_FALSE(m_Korvo->Debug());
    EXPECT_FALSE(m_Korvo->ReceiveBLFBroadcast());
    EXPECT_FALSE(m_Korvo->UseSecureCommunication());
    EXPECT_EQ(m_Korvo->DemoEngine(), nullptr);
    EXPECT_EQ(m_Korvo->Queued(), -1);
}

TEST_F(KorvoTest, ALinkThatCannotOpenLeavesTheClientStopped) {
    // The test counts on nothing listening on port 1, so opening the link fails and the exception
    // reaches the caller of the setter.
    m_Korvo->PBXPort = "1";
    EXPECT_ANY_THROW(m_Korvo->SetPBXAddress(QStringLiteral("127.0.0.1")));
    EXPECT_EQ(m_Korvo->Queued(), -1);
    EXPECT_FALSE(m_Korvo->TFTPUserList());
    m_Korvo->PBXPort = std::to_string(m_Phone->Port());
    // The address is kept from the failed attempt, so Start can use it with the new port.
    m_Korvo->Start();
    ASSERT_TRUE(m_Phone->WaitForConnections(1, 5000));
    EXPECT_EQ(m_Korvo->Queued(), 0);
}

} // namespace
