#include "updater/Updater.h"

#include "platform/CodeSignature.h"
#include "tests/support/EnvGuard.h"
#include "tests/support/FakeWebService.h"
#include "tests/support/TestCertificates.h"
#include "tests/support/TestPackages.h"

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QProcess>
#include <QProgressBar>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <stdexcept>

namespace {

const QString kError = QStringLiteral("Error downloading Pultra upgrade package");
const QString kDone = QStringLiteral("Pultra upgrade package is downloaded. Click install to start upgrade");
const std::string kPackagePath = "/ws/memorycard/system/primary/applications/OvarnHollexPultra_11.2.0.1.exe";
const QString kSavedName = QStringLiteral("OvarnHollexPultra-11.2.0.1_VGFn.exe");

TEST(UpdaterCommandLine, EntriesAsTheConsoleWritesThem) {
    const QStringList six = {"10.0.0.5",
                             "MTAuMC4wLjU_",
                             "443",
                             "https://10.0.0.5:443/x/OvarnHollexPultra_1.exe",
                             "\"/opt/Pultra/Certs/my*pbx/\"",
                             "\"/opt/Pultra/Langs/de*DE/deu.ini\""};
    const TUpdaterCommandLine c = ParseCommandLine(SplitCommandLine(six));
    EXPECT_TRUE(c.Given);
    EXPECT_EQ(c.host, "10.0.0.5");
    EXPECT_EQ(c.fileTag, "MTAuMC4wLjU_");
    EXPECT_EQ(c.port, "443");
    EXPECT_EQ(c.url, six[3]);
    EXPECT_EQ(c.certDir, "/opt/Pultra/Certs/my pbx/");
    EXPECT_EQ(c.langFile, "/opt/Pultra/Langs/de DE/deu.ini");

    // Two blanks in a row give an empty entry and move the rest on.
    const TUpdaterCommandLine shifted =
        ParseCommandLine(SplitCommandLine({"10.0.0.5  TAG 443 https://u certs", "lang"}));
    EXPECT_EQ(shifted.host, "10.0.0.5");
    EXPECT_EQ(shifted.fileTag, "");
    EXPECT_EQ(shifted.port, "TAG");
    EXPECT_EQ(shifted.url, "443");
    EXPECT_EQ(shifted.langFile, "certs");

    for (const QStringList &few : {QStringList{}, QStringList{"a"}, QStringList{"a", "b"}}) {
        const TUpdaterCommandLine none = ParseCommandLine(SplitCommandLine(few));
        EXPECT_FALSE(none.Given);
        EXPECT_TRUE(none.host.isEmpty());
    }
    const struct {
        QStringList Arguments;
        const char *Message;
    } bad[] = {{{"a", "b", "c"}, "List index out of bounds (3)"},
               {{"a", "b", "c", "d"}, "List index out of bounds (4)"},
               {{"a", "b", "c", "d", "e"}, "List index out of bounds (5)"}};
    for (const auto &b : bad) {
        try {
            ParseCommandLine(SplitCommandLine(b.Arguments));
            ADD_FAILURE() << b.Message;
        } catch (const std::out_of_range &e) {
            EXPECT_STREQ(e.what(), b.Message);
        }
    }
}

TEST(UpdaterCommandLine, ABadCommandLineShowsTheErrorBoxAndNoForm) {
    QString shown;
    SetUpdaterErrorBox([&shown](const QString &text) { shown = text; });
    EXPECT_EQ(CreateUpdaterForm({"a", "b", "c", "d"}, "cred"), nullptr);
    EXPECT_EQ(shown, "List index out of bounds (4)");
    shown.clear();
    const auto empty = CreateUpdaterForm({}, "cred");
    ASSERT_NE(empty, nullptr);
    EXPECT_TRUE(empty->Host().isEmpty());
    EXPECT_TRUE(shown.isEmpty());
    SetUpdaterErrorBox({});
}

// Started by hand without the console's six arguments, the program says how it is used and ends at
// once, without a window (no display here) and without waiting for input.
TEST(UpdaterCommandLine, WithoutItsArgumentsTheProgramPrintsItsUsage) {
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    for (const char *name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
        environment.remove(QString::fromLatin1(name));
    const struct {
        QStringList Arguments;
        int ExitCode;
    } cases[] = {
        {{}, 2},
        {{QStringLiteral("10.0.0.1")}, 2},
        {{QStringLiteral("10.0.0.1"), QStringLiteral("tag"), QStringLiteral("443"), QStringLiteral("url"),
          QStringLiteral("\"certs\"")},
         2},
        {{QStringLiteral("--help")}, 0},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Arguments.join(QLatin1Char(' ')).toStdString());
        // Its input stays open: a program that waited for it would not end.
        QProcess updater;
        updater.setProcessEnvironment(environment);
        updater.start(QStringLiteral(UPDATER_PROGRAM), c.Arguments);
        ASSERT_TRUE(updater.waitForStarted(10000));
        ASSERT_TRUE(updater.waitForFinished(30000)) << "still running";
        EXPECT_EQ(updater.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(updater.exitCode(), c.ExitCode);
        const QByteArray text =
            c.ExitCode == 0 ? updater.readAllStandardOutput() : updater.readAllStandardError();
        EXPECT_TRUE(text.startsWith("Usage: PultraUpdater <host> <file tag> <port> <package URL> "
                                    "<certificate folder> <language file>\n"))
            << text.toStdString();
    }
}

TEST(UpdaterSavedName, TagGoesInAndUnsafeNamesAreRefused) {
    const QString base = QStringLiteral("https://pbx:443/ws/memorycard/system/primary/applications/");
    const struct {
        QString Url;
        QString Tag;
        QString Name;
    } cases[] = {
        {base + "OvarnHollexPultra_11.2.0.1.exe", "T", "OvarnHollexPultra-11.2.0.1_T.exe"},
        {base + "OvarnHollexPultra_11.2.0.1.exe", "", "OvarnHollexPultra-11.2.0.1_.exe"},
        {base + "OvarnHollexPultra_11_2.exe?x=1", "T", "OvarnHollexPultra-11-2_T.exe"},
        {base + "OvarnHollexPultra_..%2F.exe", "T", ""},
        {base + "OvarnHollexPultra_a\\b.exe", "T", ""},
        {base + "OvarnHollexPultra_a/b.exe", "T", ""},
        {base + "OvarnHollexPultra_c:.exe", "T", ""},
        {base + "OvarnHollexPultra_1.exe", "a/b+c==", "OvarnHollexPultra-1_a_b-c==.exe"},
        {base + "OvarnHollexPultra_1.exe", "..", ""},
        {base + "OvarnHollexPultra_1.exe", "../x", ""},
        {base + "OvarnHollexPultra_1.exe", "a\\b", ""},
        {base + "OvarnHollexPultra_1.exe", QString("a") + QChar(0) + "b", ""},
        {base + "Other_1.exe", "T", ""},
        {base + "OvarnHollexPultra_1.msi", "T", ""},
        {"https://pbx/a.exe/OvarnHollexPultra_1.exe", "T", ""},
    };
    for (const auto &c : cases)
        EXPECT_EQ(SavedFileName(c.Url, c.Tag), c.Name) << c.Url.toStdString() << " " << c.Tag.toStdString();
}

TEST(UpdaterStandardInput, OneLineFromAPipeOrFileAndNothingElse) {
    const struct {
        std::string Written;
        QString Read;
    } pipes[] = {{"b3BlcmF0b3I6c2VjcmV0\r\nmore\r\n", "b3BlcmF0b3I6c2VjcmV0"},
                 {"  b3A6cHc=  \n", "b3A6cHc="},
                 {"", ""},
                 {std::string(5000, 'A'), QString(4096, QLatin1Char('A'))}};
    for (const auto &p : pipes) {
        int fds[2];
        ASSERT_EQ(pipe(fds), 0);
        ASSERT_EQ(fcntl(fds[1], F_SETPIPE_SZ, 65536) >= 0, true);
        ASSERT_EQ(write(fds[1], p.Written.data(), p.Written.size()), ssize_t(p.Written.size()));
        close(fds[1]);
        EXPECT_EQ(ReadCredentialLine(fds[0]), p.Read);
        close(fds[0]);
    }
    QTemporaryDir dir;
    QFile file(dir.filePath("input"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("ZmlsZTpwdw==\r\n");
    file.close();
    const int fd = open(QFile::encodeName(file.fileName()).constData(), O_RDONLY);
    EXPECT_EQ(ReadCredentialLine(fd), "ZmlsZTpwdw==");
    close(fd);
    const int null = open("/dev/null", O_RDONLY);
    EXPECT_EQ(ReadCredentialLine(null), ""); // a device, not a pipe or file
    close(null);
    EXPECT_EQ(ReadCredentialLine(-1), "");
}

// A form against the fake web service, with the certificate folder and the temporary folder in a
// folder of the test's own.
class UpdaterDownloadTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(m_Dir.isValid());
        m_Tmp.Set(m_Dir.filePath("tmp").toUtf8());
        ASSERT_TRUE(QDir().mkpath(m_Dir.filePath("tmp")));
        m_ProgramDir.Set(m_Dir.filePath("Program").toUtf8());
        ASSERT_TRUE(QDir().mkpath(m_Dir.filePath("Program/Certs")));
        ASSERT_TRUE(TestCertificates::WriteFile(TCodeSignature::ExtraTrustFile(), m_Certs.CaPem()));
        ASSERT_TRUE(m_Certs.WriteLinkFolder(m_Dir.filePath("Certs/my pbx"), true));
        QString error;
        QFile plain(m_Dir.filePath("plain.exe"));
        ASSERT_TRUE(plain.open(QIODevice::WriteOnly));
        plain.write(MinimalProgramFile());
        plain.close();
        ASSERT_TRUE(SignProgramFile(plain.fileName(), m_Dir.filePath("signed.exe"),
                                    m_Certs.MakeCodeSigningCertificate("Hollex builds"), {}, "sha256", error))
            << error.toStdString();
        QFile signedFile(m_Dir.filePath("signed.exe"));
        ASSERT_TRUE(signedFile.open(QIODevice::ReadOnly));
        m_Signed = signedFile.readAll();
    }
    FakeWebServiceOptions Options() const {
        FakeWebServiceOptions o;
        o.CertificatePem = m_Certs.Server().CertificatePem;
        o.KeyPem = m_Certs.Server().KeyPem;
        return o;
    }
    // The six arguments as the console writes them.
    QStringList Arguments(const FakeWebService &web, const std::string &path = kPackagePath,
                          const QString &certFolder = "Certs/my*pbx/") const {
        const QString port = QString::number(web.Port());
        return {"127.0.0.1",
                "VGFn",
                port,
                QString::fromStdString(web.Url(path)),
                '"' + m_Dir.path().replace(' ', '*') + '/' + certFolder + '"',
                "\"/nowhere/enu.ini\""};
    }
    std::unique_ptr<TUpdaterForm> Form(const QStringList &arguments) {
        auto form = CreateUpdaterForm(arguments, "b3BlcmF0b3I6c2VjcmV0");
        if (form) {
            form->Terminate = [this] { ++m_Terminated; };
            form->StartProcess = [this](const QString &program) {
                m_Started << program;
                return m_StartSucceeds;
            };
        }
        return form;
    }
    QTemporaryDir m_Dir;
    EnvGuard m_Tmp{"TMPDIR"};
    EnvGuard m_ProgramDir{"PULTRA_PROGRAM_DIR"};
    TestCertificates m_Certs;
    QByteArray m_Signed;
    int m_Terminated = 0;
    QStringList m_Started;
    bool m_StartSucceeds = true;
};

TEST_F(UpdaterDownloadTest, PackageArrivesWithTheHeadersAndInstallStartsIt) {
    FakeWebServiceOptions o = Options();
    o.ClientCaPem = m_Certs.CaPem();
    o.RequireClientCertificate = true;
    FakeWebService web(o);
    web.SetAnswer(kPackagePath, {200, {}, {}, m_Signed.toStdString(), 4, 0});
    auto form = Form(Arguments(web));
    ASSERT_NE(form, nullptr);
    int moves = 0;
    QObject::connect(form->progressBar, &QProgressBar::valueChanged, [&moves](int) { ++moves; });
    form->DownloadPackage();

    EXPECT_EQ(form->lblStatus->text(), kDone);
    EXPECT_FALSE(form->btnInstall->isHidden());
    EXPECT_EQ(form->progressBar->maximum(), m_Signed.size());
    EXPECT_EQ(form->progressBar->value(), m_Signed.size());
    EXPECT_GE(moves, 1);
    ASSERT_EQ(web.Requests().size(), 1u);
    const FakeWebRequest request = web.Requests()[0];
    EXPECT_EQ(request.Method, "GET");
    EXPECT_EQ(request.Target, kPackagePath);
    EXPECT_EQ(request.Header("X-User-Client"), "Ovarn-Rolvat");
    EXPECT_EQ(request.Header("Authorization"), "Basic b3BlcmF0b3I6c2VjcmV0");
    EXPECT_NE(request.ClientCertificateSubject.find("Pultra test client"), std::string::npos);

    const QString folder = m_Dir.filePath("tmp/PultraUpdater-") + QString::number(getuid());
    EXPECT_EQ(form->LocalPath(), folder + '/' + kSavedName);
    EXPECT_EQ(QFileInfo(folder).permissions() & (QFile::ReadGroup | QFile::ReadOther | QFile::ExeOther), 0);
    QFile saved(form->LocalPath());
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
    EXPECT_EQ(saved.readAll(), m_Signed);

    form->btnInstall->click();
    EXPECT_EQ(m_Started, QStringList{form->LocalPath()});
    EXPECT_EQ(m_Terminated, 1);
    EXPECT_TRUE(QFileInfo(form->LocalPath()).permissions() & QFile::ExeOwner);
}

TEST_F(UpdaterDownloadTest, WithoutAClientCertificateInTheFolderTheDownloadStillRuns) {
    FakeWebServiceOptions o = Options();
    o.ClientCaPem = m_Certs.CaPem(); // asked for, not required
    FakeWebService web(o);
    web.SetAnswer(kPackagePath, {200, {}, {}, "package", 1, 0});
    ASSERT_TRUE(m_Certs.WriteLinkFolder(m_Dir.filePath("Certs/bare"), false));
    auto form = Form(Arguments(web, kPackagePath, "Certs/bare/"));
    form->DownloadPackage();
    EXPECT_EQ(form->lblStatus->text(), kDone);
    ASSERT_EQ(web.Requests().size(), 1u);
    EXPECT_EQ(web.Requests()[0].ClientCertificateSubject, "");
}

TEST_F(UpdaterDownloadTest, FailuresShowTheErrorText) {
    FakeWebService web(Options());
    web.SetAnswer("/ws/OvarnHollexPultra_401.exe", {401, {}, {}, "denied", 1, 0});
    web.SetAnswer("/ws/OvarnHollexPultra_404.exe", {404, {}, {}, "missing", 1, 0});
    FakeWebServiceOptions wrongHost = Options();
    const TestKeyPair other = m_Certs.MakeServerCertificate({"pbx.example"}, {"127.0.0.9"});
    wrongHost.CertificatePem = other.CertificatePem;
    wrongHost.KeyPem = other.KeyPem;
    FakeWebService misnamed(wrongHost);
    misnamed.SetDefaultAnswer({200, {}, {}, "package", 1, 0});
    web.SetDefaultAnswer({200, {}, {}, "package", 1, 0});

    const auto withUrl = [&](QStringList a, const QString &url) {
        a[3] = url;
        return a;
    };
    const QString port = QString::number(web.Port());
    const struct {
        const char *Name;
        QStringList Arguments;
        bool Requested; // whether the request (with the credentials) reached the service
    } cases[] = {
        {"401", Arguments(web, "/ws/OvarnHollexPultra_401.exe"), true},
        {"404", Arguments(web, "/ws/OvarnHollexPultra_404.exe"), true},
        {"untrusted CA", Arguments(web, kPackagePath, "Certs/absent/"), false},
        {"wrong host", Arguments(misnamed), false},
        {"plain http", withUrl(Arguments(web), "http://127.0.0.1:" + port + "/OvarnHollexPultra_1.exe"),
         false},
        {"other host", withUrl(Arguments(web), "https://localhost:" + port + "/OvarnHollexPultra_1.exe"),
         false},
        {"other port", withUrl(Arguments(web), "https://127.0.0.1:1/OvarnHollexPultra_1.exe"), false},
        {"bad name", Arguments(web, "/ws/OvarnHollexPultra_..x.exe"), false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Name);
        web.ClearRecords();
        misnamed.ClearRecords();
        auto form = Form(c.Arguments);
        form->DownloadPackage();
        EXPECT_EQ(form->lblStatus->text(), kError);
        EXPECT_TRUE(form->btnInstall->isHidden());
        EXPECT_EQ(web.Requests().size() + misnamed.Requests().size(), c.Requested ? 1u : 0u);
    }
    // A refused name leaves no file.
    EXPECT_TRUE(QDir(m_Dir.filePath("tmp/PultraUpdater-") + QString::number(getuid()))
                    .entryList({"*..*"}, QDir::Files)
                    .isEmpty());
}

TEST_F(UpdaterDownloadTest, CancelInASlowTransferEndsTheProgram) {
    FakeWebService web(Options());
    web.SetAnswer(kPackagePath, {200, {}, {}, std::string(2'000'000, 'p'), 400, 50});
    auto form = Form(Arguments(web));
    bool cancelled = false;
    QObject::connect(form->progressBar, &QProgressBar::valueChanged, form.get(), [&](int value) {
        if (value > 0 && !cancelled) {
            cancelled = true;
            form->btnCancel->click();
        }
    });
    form->DownloadPackage();
    EXPECT_TRUE(cancelled);
    EXPECT_EQ(m_Terminated, 1);
    EXPECT_TRUE(web.WaitForAbortedAnswers(1, 20000));
    EXPECT_EQ(web.Answers(), 0);
}

TEST_F(UpdaterDownloadTest, OnlyAVerifiedPackageThatStartsEndsTheProgram) {
    FakeWebService web(Options());
    const struct {
        const char *Name;
        QByteArray Package;
        bool StartSucceeds;
        bool Started;
    } cases[] = {
        {"unsigned", MinimalProgramFile(), true, false},
        {"changed", m_Signed.left(0x300) + 'x' + m_Signed.mid(0x301), true, false},
        {"start fails", m_Signed, false, true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Name);
        web.SetAnswer(kPackagePath, {200, {}, {}, c.Package.toStdString(), 1, 0});
        m_Started.clear();
        m_Terminated = 0;
        m_StartSucceeds = c.StartSucceeds;
        auto form = Form(Arguments(web));
        form->DownloadPackage();
        ASSERT_FALSE(form->btnInstall->isHidden());
        form->btnInstall->click();
        EXPECT_EQ(m_Started.size(), c.Started ? 1 : 0);
        EXPECT_EQ(m_Terminated, 0);
        EXPECT_EQ(form->lblStatus->text(), kError);
        EXPECT_TRUE(form->btnInstall->isHidden());
    }
}

TEST_F(UpdaterDownloadTest, FormShowsTheTextsAndWaitsForTheTimer) {
    FakeWebService web(Options());
    auto form = Form(Arguments(web));
    form->show();
    EXPECT_EQ(form->windowTitle(), "Pultra Update");
    EXPECT_EQ(form->lblStatus->text(), "Starting download");
    EXPECT_EQ(form->btnCancel->text(), "Cancel");
    EXPECT_EQ(form->btnInstall->text(), "Install");
    EXPECT_TRUE(form->btnInstall->isHidden());
    EXPECT_TRUE(form->Timer1->isActive());
    EXPECT_TRUE(form->Timer1->isSingleShot());
    EXPECT_EQ(form->Timer1->interval(), 2000);
    form->Timer1->stop();
    form->close();
}

} // namespace
