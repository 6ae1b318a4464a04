#include "console/mainform/upgrade/CheckUpdateThread.h"
#include "console/mainform/upgrade/UpgradeAddresses.h"
#include "engine/WindowMessages.h"
#include "platform/Folders.h"
#include "tests/support/EnvGuard.h"
#include "tests/support/EventPump.h"
#include "tests/support/FakeWebService.h"
#include "tests/support/HelperTraceRecorder.h"
#include "tests/support/TestCertificates.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

namespace {

const std::string ListTarget = "/ws/admin/applicationFiles";

// Counts the update messages and drops all others. The count only grows, so a test that runs
// several checks sets it back to 0 itself.
class Receiver : public TMessageReceiver {
public:
    void WndProc(TMessage &msg) override {
        if (msg.Msg == WM_UPDATE_AVAILABLE)
            ++Updates;
    }
    int Updates = 0;
};

class CheckUpdateThreadTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(m_Dir.isValid());
        m_Program.Set(QFile::encodeName(m_Dir.path()));
        ASSERT_TRUE(m_Certs.WriteLinkFolder(::CertificateFolder(QStringLiteral("127.0.0.1")), true));
    }
    // The client CA is the fixture's in every case; only the server's own key pair varies. A pair
    // from another CA gives a server that the checks must refuse.
    FakeWebServiceOptions Options(const TestKeyPair &server) const {
        FakeWebServiceOptions o;
        o.CertificatePem = server.CertificatePem;
        o.KeyPem = server.KeyPem;
        o.ClientCaPem = m_Certs.CaPem();
        return o;
    }
    static LoginInfo_t Login(const FakeWebService &web, bool secure = true) {
        LoginInfo_t login;
        login.UserName = QStringLiteral("extn201");
        login.Password = "s3cret";
        login.Address = QStringLiteral("127.0.0.1");
        login.TypedAddress = QStringLiteral("127.0.0.1");
        login.SecurePort = QString::number(web.Port());
        login.InstancePath = QStringLiteral("0");
        login.UseSecureCommunication = secure;
        return login;
    }
    // Runs one check to its end; the number of messages it posted.
    int RunCheck(const LoginInfo_t &login) {
        // Building the object starts the check. In a loop the new thread is built before the
        // assignment destroys the previous one.
        m_Thread = std::make_unique<CheckUpdateThread>(m_Window.Handle(), login, nullptr);
        EXPECT_TRUE(PumpEventsUntil([&] { return m_Thread->Finished(); }, 90000));
        m_Thread->WaitFor();
        // The message was queued before the thread ended.
        PumpEventsFor(50);
        // A running total: it equals this check's messages only if Updates was 0 before.
        return m_Window.Updates;
    }

    QTemporaryDir m_Dir;
    EnvGuard m_Program{"PULTRA_PROGRAM_DIR"};
    TestCertificates m_Certs;
    Receiver m_Window;
    // Declared last and so destroyed first, before the window whose handle it was given.
    std::unique_ptr<CheckUpdateThread> m_Thread;
};

} // namespace

TEST_F(CheckUpdateThreadTest, AsksWithBothHeadersAndTheClientCertificateAndPostsTheVersion) {
    FakeWebServiceOptions options = Options(m_Certs.Server());
    options.RequireClientCertificate = true;
    FakeWebService web(options);
    web.SetAnswer(ListTarget, {200, {}, {}, "[\"Other_2.0.exe\",\"OvarnHollexPultra_11.2.1.0.exe\"]", 1, 0});
    EXPECT_EQ(RunCheck(Login(web)), 1);
    EXPECT_EQ(m_Thread->OfferedVersion(), QStringLiteral("11.2.1.0"));
    ASSERT_EQ(web.Requests().size(), 1u);
    const FakeWebRequest request = web.Requests()[0];
    EXPECT_EQ(request.Method, "GET");
    EXPECT_EQ(request.Target, ListTarget);
    EXPECT_EQ(request.Header("X-User-Client"), "Ovarn-Rolvat");
    EXPECT_EQ(request.Header("Authorization"),
              "Basic " + UpgradeCredentials(QStringLiteral("extn201"), "s3cret"));
    EXPECT_NE(request.ClientCertificateSubject.find("Pultra test client"), std::string::npos);
}

TEST_F(CheckUpdateThreadTest, AListWithoutThePackageOrWithARefusedVersionPostsAnEmptyVersion) {
    FakeWebService web(Options(m_Certs.Server()));
    // Here 1.2/../x stands where the version belongs. The check itself succeeds, so the message
    // still comes, with no version to offer; a failed check sends none.
    web.SetAnswer(ListTarget, {200, {}, {}, "[\"OvarnHollexPultra_1.2/../x.exe\"]", 1, 0});
    EXPECT_EQ(RunCheck(Login(web)), 1);
    EXPECT_EQ(m_Thread->OfferedVersion(), QString());
}

TEST_F(CheckUpdateThreadTest, FailuresPostNothing) {
    TestCertificates stranger("Another CA");
    struct Case {
        int status;
        bool trusted;
    } cases[] = {{401, true}, {404, true}, {200, false}};
    for (const Case &c : cases) {
        FakeWebService web(Options(c.trusted ? m_Certs.Server() : stranger.Server()));
        // The body names a package in each case, so a check that read it despite the status or the
        // certificate would have a version to find.
        web.SetAnswer(ListTarget, {c.status, {}, {}, "OvarnHollexPultra_11.2.1.0.exe", 1, 0});
        m_Window.Updates = 0;
        EXPECT_EQ(RunCheck(Login(web)), 0) << c.status;
        EXPECT_EQ(m_Thread->OfferedVersion(), QString());
        if (!c.trusted) {
            EXPECT_TRUE(web.WaitForHandshakeFailures(1, 5000));
        }
    }
}

TEST_F(CheckUpdateThreadTest, WithoutSecureCommunicationNothingIsAsked) {
    FakeWebService web(Options(m_Certs.Server()));
    EXPECT_EQ(RunCheck(Login(web, false)), 0);
    EXPECT_EQ(web.Connections(), 0);
    EXPECT_EQ(web.HandshakeFailures(), 0);
}

TEST_F(CheckUpdateThreadTest, StopAbortsARunningRequest) {
    FakeWebService web(Options(m_Certs.Server()));
    web.SetAnswer(ListTarget, {200, {}, {}, std::string(1000, 'x'), 100, 1000});
    m_Thread = std::make_unique<CheckUpdateThread>(m_Window.Handle(), Login(web), nullptr);
    // Stop() must meet a request under way, so the server has to have received it first.
    ASSERT_TRUE(web.WaitForRequests(1, 60000));
    m_Thread->Stop();
    // Checked without pumping: once Stop() returns, the thread must already be done.
    EXPECT_TRUE(m_Thread->Finished());
    EXPECT_TRUE(web.WaitForAbortedAnswers(1, 60000));
    PumpEventsFor(50);
    EXPECT_EQ(m_Window.Updates, 0);
}

// A reply over the bound, announced or sent without end, and one that dribbles its head past the
// deadline: each a failed check with a trace, no message, and no more read than the bound.
TEST_F(CheckUpdateThreadTest, ARepliesSizeAndTimeAreBoundedAndOverEitherTheCheckFailsWithATrace) {
    THelperTraceRecorder tracer;
    // The deadline is static, so it holds for each check in the process until the last line sets
    // it to 0.
    CheckUpdateThread::SetDeadlineMs(3000);
    const std::string package = "OvarnHollexPultra_11.2.1.0.exe";
    const FakeWebAnswer list{200, {}, {}, package, 1, 0};
    // The name leads the 4 MiB of filler, so a check that used the part it had read would offer
    // 11.2.1.0.
    const FakeWebAnswer endless{200, {}, {}, package + std::string(4 * 1024 * 1024, 'x'), 256, 0};
    FakeWebDelivery announced;
    // 8 GiB, or 2 to the power 33, whose low 32 bits are all zero: a length cut to 32 bits would
    // read as 0. The body itself is only 30 bytes.
    announced.ContentLength = "8589934592";
    FakeWebDelivery chunked;
    chunked.Chunked = true;
    FakeWebDelivery dribbling;
    // At 400 ms a byte, 3000 ms let through about 7 bytes, less than the eight of HTTP/1.1.
    dribbling.HeadByteDelayMs = 400;
    const struct {
        const char *name;
        FakeWebAnswer answer;
        FakeWebDelivery delivery;
    } cases[] = {
        {"announced", list, announced}, {"endless", endless, chunked}, {"dribbling", list, dribbling}};
    for (const auto &c : cases) {
        FakeWebService web(Options(m_Certs.Server()));
        web.SetAnswer(ListTarget, c.answer);
        web.SetDelivery(c.delivery);
        m_Window.Updates = 0;
        const std::size_t before = tracer.Lines().size();
        EXPECT_EQ(RunCheck(Login(web)), 0) << c.name;
        EXPECT_EQ(m_Thread->OfferedVersion(), QString()) << c.name;
        ASSERT_EQ(tracer.Lines().size(), before + 1) << c.name;
        EXPECT_NE(tracer.Lines().back().find("upgrade check failed"), std::string::npos) << tracer.Text();
        m_Thread.reset();
    }
    CheckUpdateThread::SetDeadlineMs(0);
}
