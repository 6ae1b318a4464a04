/*
 * Drives the upgrade offer of a logged-in main window from the check through the question box to
 * the start of the updater, against a fake web service on 127.0.0.1. SetUp() logs in with the
 * directory list held back, so that no check runs until a test delivers the list or calls
 * StartUpgradeCheck(). The handler that AnswerUpgrade() installs answers and records the message
 * boxes, and a recording function takes the updater starts; the tests then look at those records,
 * the trace and the requests the server received. The last test starts the real updater instead.
 */
#include "console/mainform/PultraForm.h"
#include "console/mainform/upgrade/CheckUpdateThread.h"
#include "console/mainform/upgrade/UpgradeRules.h"
#include "console/people/HollexDirectory.h"
#include "console/widgets/MessageBox.h"
#include "engine/DataFileWriter.h"
#include "engine/WindowMessages.h"
#include "platform/Folders.h"
#include "platform/ProcessStart.h"
#include "tests/support/EnvGuard.h"
#include "tests/support/EventPump.h"
#include "tests/support/FakeWebService.h"
#include "tests/support/LoggedInMainWindow.h"
#include "tests/support/TestCertificates.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <csignal>
#include <memory>
#include <sys/wait.h>

namespace {

constexpr int kWaitMs = 60000;
const std::string ListTarget = "/ws/admin/applicationFiles";
const std::string PackageTarget = "/ws/memorycard/system/primary/applications/OvarnHollexPultra_11.2.1.0.exe";

struct StartCall {
    QString Program;
    QStringList Arguments;
    std::string Input;
};

class UpgradeCheckTest : public ::testing::Test {
protected:
    // Static, because it runs in m_Web's initializer, before the window and the rest of the
    // fixture exist; it needs only m_Certs, which is declared earlier.
    static std::unique_ptr<FakeWebService> MakeWebService(const TestCertificates &certs) {
        FakeWebServiceOptions options;
        options.CertificatePem = certs.Server().CertificatePem;
        options.KeyPem = certs.Server().KeyPem;
        options.ClientCaPem = certs.CaPem();
        return std::make_unique<FakeWebService>(options);
    }
    void SetUp() override {
        m_Web->SetAnswer(ListTarget, {200, {}, {}, "[\"OvarnHollexPultra_11.2.1.0.exe\"]", 1, 0});
        // Without the directory list the login alone does not start the check.
        m_Window.Phone().Files().RemoveFile("nasystemw/dir_list");
        ASSERT_TRUE(m_Window.LogIn());
        // Users and hunt groups must be in, so that the directory list is the last one outstanding
        // and its arrival starts the check.
        ASSERT_TRUE(PumpEventsUntil(
            [this] {
                const THollexDirectory *source = Form().DirectorySources().HollexDirectory();
                return source && source->UsersLoaded() && source->HuntGroupsLoaded();
            },
            kWaitMs));
        ASSERT_EQ(Form().Upgrade().Thread(), nullptr);
        // A reference, so the changes reach the session's own login. They must be made before a
        // check starts, which the assertion above ensures.
        LoginInfo_t &login = Form().Session().LoginInfo();
        login.UseSecureCommunication = true;
        login.SecurePort = QString::number(m_Web->Port());
        ASSERT_EQ(login.Address, QStringLiteral("127.0.0.1"));
        ASSERT_TRUE(m_Certs.WriteLinkFolder(CertificateFolder(), true));
        Form().Upgrade().SetUpdaterStart(
            [this](const QString &program, const QStringList &arguments, const std::string &input) {
                // m_StartResult is read at the time of the call, so a test can still change it
                // after SetUp().
                m_Starts.push_back({program, arguments, input});
                return m_StartResult;
            });
        // The updater's offer unless a test says the console came in a system package.
        Form().Upgrade().SetSystemPackage(false);
    }
    // m_Starts is destroyed before m_Window, so the window must not keep a function that writes to
    // it. The form may already be gone, which SetUpdaterStart() checks.
    void TearDown() override { SetUpdaterStart(nullptr); }
    void SetUpdaterStart(TUpdaterStart start) {
        if (m_Window.HasForm())
            Form().Upgrade().SetUpdaterStart(std::move(start));
    }
    TPultraForm &Form() const { return m_Window.Form(); }
    QString CertificateFolder() const { return ::CertificateFolder(QStringLiteral("127.0.0.1")); }
    // The directory list arrives: all three lists are in.
    void DeliverDirectoryList() {
        const std::vector<std::uint8_t> bytes = DataFile::DirList({{"Reception", "100"}});
        Form().DataFiles().KorvoTFTPDirList(bytes.data(), static_cast<int>(bytes.size()));
    }
    // The question the window asked, answered with `answer`; other boxes as the sandbox does.
    void AnswerUpgrade(int answer, int saveAnswer = IDNO) {
        m_Window.SetMessageBoxAnswer([this, answer, saveAnswer](const MessageBoxInfo_t &info) {
            // Each box is recorded before it is answered, whatever its kind. The caption decides
            // first; for other boxes the low four bits of the flags give the set of buttons, as in
            // the Win32 message box.
            m_Infos.push_back(info);
            if (info.Caption == QStringLiteral("Pultra Upgrade"))
                return answer;
            const uint32_t buttons = info.Flags & 0x0F;
            if (buttons == MB_YESNOCANCEL)
                return saveAnswer;
            return buttons == MB_YESNO ? IDNO : IDOK;
        });
    }
    // The first upgrade box recorded, or null before there is one. It points into m_Infos, so
    // another box recorded later may invalidate it.
    const MessageBoxInfo_t *Question() const {
        for (const MessageBoxInfo_t &info : m_Infos)
            if (info.Caption == QStringLiteral("Pultra Upgrade"))
                return &info;
        return nullptr;
    }
    // The check's request answered and its message handled.
    bool WaitForOffer() {
        // Works only after AnswerUpgrade(): without its handler nothing is recorded and the wait
        // runs out.
        return PumpEventsUntil([this] { return Question() != nullptr; }, kWaitMs);
    }
    std::string ExpectedCredentials() const {
        // Taken from the first request, the one for the list, so a check must have asked before;
        // at() throws if none has.
        return m_Web->Requests().at(0).Header("Authorization").substr(std::string("Basic ").size());
    }

    TestCertificates m_Certs;
    // Before the window, whose sandbox counts the threads that came after it.
    std::unique_ptr<FakeWebService> m_Web = MakeWebService(m_Certs);
    LoggedInMainWindow m_Window;
    std::vector<MessageBoxInfo_t> m_Infos;
    std::vector<StartCall> m_Starts;
    bool m_StartResult = true;
};

int TraceCount(const QString &line) {
    return static_cast<int>(MainWindowSandbox::TraceText().count(line));
}

} // namespace

TEST_F(UpgradeCheckTest, TheListsStartOneCheckAndLaterLeavesEverythingAsItWas) {
    AnswerUpgrade(IDNO);
    DeliverDirectoryList();
    // The second delivery and the explicit call below meet a check already started and must not
    // add another: one trace line, one request.
    DeliverDirectoryList();
    ASSERT_NE(Form().Upgrade().Thread(), nullptr);
    EXPECT_FALSE(Form().Upgrade().StartUpgradeCheck());
    EXPECT_EQ(TraceCount(QStringLiteral("Starting checkUpdateThread: from DirList")), 1);
    ASSERT_TRUE(WaitForOffer());
    ASSERT_EQ(m_Web->Requests().size(), 1u);
    EXPECT_EQ(m_Web->Requests()[0].Header("X-User-Client"), "Ovarn-Rolvat");
    EXPECT_FALSE(m_Web->Requests()[0].ClientCertificateSubject.empty());

    const MessageBoxInfo_t *question = Question();
    EXPECT_TRUE(question->Text.contains(QStringLiteral("Installed Pultra version11.0.1000 Build 1")));
    EXPECT_TRUE(question->Text.contains(QStringLiteral("Latest Pultra version11.2.1 Build 0")));
    EXPECT_EQ(question->Flags, 36u);
    EXPECT_TRUE(question->UpgradeButtons);
    PumpEventsFor(50);
    EXPECT_TRUE(m_Starts.empty());
    EXPECT_FALSE(Form().Terminating());
    EXPECT_EQ(m_Infos.size(), 1u);
}

TEST_F(UpgradeCheckTest, UpgradeNowClosesTheWindowAndStartsTheUpdaterWithTheCredentialsOnItsInput) {
    AnswerUpgrade(IDYES);
    ASSERT_TRUE(Form().Upgrade().StartUpgradeCheck());
    ASSERT_TRUE(WaitForOffer());
    EXPECT_TRUE(Form().Terminating());
    ASSERT_EQ(m_Starts.size(), 1u);
    const StartCall &start = m_Starts[0];
    EXPECT_EQ(start.Program, m_Window.Path(QStringLiteral("program")) + QStringLiteral("/PultraUpdater"));
    ASSERT_EQ(start.Arguments.size(), 6);
    EXPECT_EQ(start.Arguments[0], QStringLiteral("127.0.0.1"));
    EXPECT_EQ(start.Arguments[1], UpgradeFileTag(QStringLiteral("127.0.0.1")));
    EXPECT_EQ(start.Arguments[2], QString::number(m_Web->Port()));
    EXPECT_EQ(start.Arguments[3].toStdString(), m_Web->Url(PackageTarget));
    EXPECT_EQ(start.Arguments[4], QLatin1Char('"') + CertificateFolder() + QLatin1Char('"'));
    // The credentials are one line ended by CR LF, without the word Basic.
    EXPECT_EQ(start.Input, ExpectedCredentials() + "\r\n");
    // ExpectedCredentials() comes from what the console sent, so its content is checked here on
    // its own: Base64 of name, colon, password.
    EXPECT_EQ(QByteArray::fromBase64(QByteArray::fromStdString(ExpectedCredentials())).toStdString(),
              LoggedInMainWindow::UserName() + ":" + m_Window.Password());
    // The password is nowhere but on the updater's input.
    EXPECT_FALSE(
        start.Arguments.join(QLatin1Char(' ')).contains(QString::fromStdString(m_Window.Password())));
    EXPECT_FALSE(MainWindowSandbox::TraceText().contains(QString::fromStdString(m_Window.Password())));
    EXPECT_FALSE(MainWindowSandbox::TraceText().contains(QString::fromStdString(ExpectedCredentials())));
}

// The package manager owns the files of a system package: the operator learns of the newer version
// and how it comes, and the console neither closes nor starts the updater.
TEST_F(UpgradeCheckTest, InASystemPackageTheOfferPointsToThePackageManagerAndStartsNoUpdater) {
    Form().Upgrade().SetSystemPackage(true);
    // The handler returns IDYES even for a box with only an OK button, so the test also shows that
    // such an answer starts nothing.
    AnswerUpgrade(IDYES);
    ASSERT_TRUE(Form().Upgrade().StartUpgradeCheck());
    ASSERT_TRUE(WaitForOffer());
    const MessageBoxInfo_t *notice = Question();
    EXPECT_EQ(notice->Text,
              QStringLiteral("Newer version of Pultra is available.\r\n\r\n"
                             "Installed Pultra version11.0.1000 Build 1\r\n"
                             "Latest Pultra version11.2.1 Build 0\r\n\r\n"
                             "Pultra is installed through the system's package manager: the "
                             "administrator of this machine installs the newer version with it."));
    EXPECT_EQ(notice->Flags, MB_OK | MB_ICONINFORMATION);
    EXPECT_FALSE(notice->UpgradeButtons);
    PumpEventsFor(50);
    EXPECT_TRUE(m_Starts.empty());
    EXPECT_FALSE(Form().Terminating());
    EXPECT_EQ(m_Infos.size(), 1u);
}

TEST_F(UpgradeCheckTest, CancelAtTheSaveQuestionKeepsTheConsoleAndStartsNoUpdater) {
    // A changed profile, so that closing asks.
    Form().resize(Form().width() + 60, Form().height());
    ASSERT_TRUE(PumpEventsUntil([this] { return Form().geometry().width() > 810; }, kWaitMs));
    AnswerUpgrade(IDYES, IDCANCEL);
    ASSERT_TRUE(Form().Upgrade().StartUpgradeCheck());
    ASSERT_TRUE(WaitForOffer());
    // WaitForOffer() is content with the first box; the save question is the second.
    ASSERT_TRUE(PumpEventsUntil([this] { return m_Infos.size() >= 2; }, kWaitMs));
    EXPECT_EQ(m_Infos.back().Flags & 0x0F, MB_YESNOCANCEL);
    EXPECT_FALSE(Form().Terminating());
    EXPECT_TRUE(m_Starts.empty());
}

TEST_F(UpgradeCheckTest, AFailedStartSaysSo) {
    m_StartResult = false;
    AnswerUpgrade(IDYES);
    ASSERT_TRUE(Form().Upgrade().StartUpgradeCheck());
    ASSERT_TRUE(WaitForOffer());
    ASSERT_EQ(m_Starts.size(), 1u);
    ASSERT_FALSE(m_Infos.empty());
    const MessageBoxInfo_t &error = m_Infos.back();
    EXPECT_EQ(error.Text, QStringLiteral("Error downloading Pultra upgrade package"));
    EXPECT_EQ(error.Caption, QStringLiteral("Pultra"));
    EXPECT_EQ(error.Flags, 0u);
    EXPECT_FALSE(error.UpgradeButtons);
}

TEST_F(UpgradeCheckTest, AnOfferNoNewerThanTheConsoleIsOnlyTraced) {
    // Replaces the answer from SetUp(). The offer equals the installed 11.0.1000.1, and equal is
    // not newer.
    m_Web->SetAnswer(ListTarget, {200, {}, {}, "[\"OvarnHollexPultra_11.0.1000.1.exe\"]", 1, 0});
    ASSERT_TRUE(Form().Upgrade().StartUpgradeCheck());
    ASSERT_TRUE(PumpEventsUntil(
        [] {
            return TraceCount(
                       QStringLiteral("Update version is same as installed version. Installed version - "
                                      "11.0.1000.1, Update version - 11.0.1000.1")) == 1;
        },
        kWaitMs));
    EXPECT_EQ(Question(), nullptr);
}

TEST_F(UpgradeCheckTest, TheWindowDestroyedMidRequestLeavesNoThread) {
    m_Web->SetAnswer(ListTarget, {200, {}, {}, std::string(1000, 'x'), 100, 1000});
    ASSERT_TRUE(Form().Upgrade().StartUpgradeCheck());
    // The request must be in flight when the form goes; otherwise there would be no answer to
    // abort.
    ASSERT_TRUE(m_Web->WaitForRequests(1, kWaitMs));
    m_Window.FreeForm();
    EXPECT_TRUE(m_Web->WaitForAbortedAnswers(1, kWaitMs));
    // The sandbox's destructor fails the test when a thread is left.
}

TEST_F(UpgradeCheckTest, TheRealUpdaterFetchesThePackageWithTheCredentialsFromItsInput) {
    const QString updater = QFileInfo(QStringLiteral(FAKE_PHONE_SYSTEM_PROGRAM)).absolutePath() +
                            QStringLiteral("/PultraUpdater");
    ASSERT_TRUE(QFileInfo(updater).isExecutable()) << updater.toStdString();
    // Linked where the console looks for its updater, so the path it passes to the start function
    // leads to the real program.
    ASSERT_TRUE(QFile::link(updater, m_Window.Path(QStringLiteral("program/PultraUpdater"))));
    // Set before the start, because a child process inherits the environment of that moment; files
    // that follow TMPDIR then stay in the sandbox.
    EnvGuard temp("TMPDIR");
    temp.Set(QFile::encodeName(m_Window.Path(QStringLiteral("tmp"))));
    ASSERT_TRUE(QDir().mkpath(m_Window.Path(QStringLiteral("tmp"))));
    m_Web->SetAnswer(PackageTarget, {200, {}, {}, "MZ not really a package", 1, 0});
    pid_t pid = 0;
    SetUpdaterStart([&pid](const QString &program, const QStringList &arguments, const std::string &input) {
        return StartDetachedWithInput(program, arguments, input, &pid);
    });
    AnswerUpgrade(IDYES);
    ASSERT_TRUE(Form().Upgrade().StartUpgradeCheck());
    ASSERT_TRUE(WaitForOffer());
    // Also guards the kill below: with 0 it would signal the test's own process group.
    ASSERT_GT(pid, 0);
    // Kept and asserted only after the kill, so that a timeout does not leave the updater running.
    const bool fetched = m_Web->WaitForRequests(2, 60000);
    // Read while the process lives: once it has been killed, /proc shows an empty command line.
    // The check for a non-empty text further down keeps the two searches from passing on nothing.
    QFile cmdline(QStringLiteral("/proc/%1/cmdline").arg(pid));
    QByteArray arguments;
    if (cmdline.open(QIODevice::ReadOnly))
        arguments = cmdline.readAll();
    ::kill(pid, SIGKILL);
    int status = 0;
    ::waitpid(pid, &status, 0);
    ASSERT_TRUE(fetched);
    const std::vector<FakeWebRequest> requests = m_Web->Requests();
    // Request 0 is the check's list, request 1 the updater's package. ExpectedCredentials() reads
    // request 0, so equal headers mean that the credentials came through the updater's input
    // unchanged.
    EXPECT_EQ(requests[1].Target, PackageTarget);
    EXPECT_EQ(requests[1].Header("Authorization"), "Basic " + ExpectedCredentials());
    EXPECT_EQ(requests[1].Header("X-User-Client"), "Ovarn-Rolvat");
    EXPECT_FALSE(arguments.isEmpty());
    EXPECT_FALSE(arguments.contains(QByteArray::fromStdString(m_Window.Password())));
    EXPECT_FALSE(arguments.contains(QByteArray::fromStdString(ExpectedCredentials())));
}
