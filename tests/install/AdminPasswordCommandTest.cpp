// pultra-admin-password, run as the installation runs it: the password typed twice on its input, the
// program folder's "Data/Installation.ini" afterwards.
#include "console/settings/AdminPassword.h"
#include "platform/IniFile.h"
#include "tests/support/EnvGuard.h"
#include "tests/support/ProgramRun.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <sys/stat.h>

namespace {

const QString Command = QStringLiteral(ADMIN_PASSWORD_PROGRAM);
const QByteArray OtherLines = "; kept as it stands\n[Other]\nKey=1\n";

class AdminPasswordCommandTest : public ::testing::Test {
protected:
    AdminPasswordCommandTest() {
        QDir().mkpath(Folder());
        environment.insert(QStringLiteral("PULTRA_REGISTRY_DIR"), dir.path() + QStringLiteral("/registry"));
    }

    QString Folder() const { return dir.path() + QStringLiteral("/program"); }
    QString Settings() const { return Folder() + QStringLiteral("/Data/Installation.ini"); }
    QByteArray SettingsBytes() const {
        QFile file(Settings());
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
    QString DefaultValue() const {
        const TMemIniFile ini(Settings());
        return ini.ReadString(QStringLiteral("Administrator"), QStringLiteral("Default Password"), QString());
    }
    void WriteSettings(const QByteArray &bytes) const {
        QDir().mkpath(Folder() + QStringLiteral("/Data"));
        QFile file(Settings());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }
    ProgramResult Set(const QByteArray &input, const std::function<void()> &childSetup = {}) const {
        return RunProgram(Command, {QStringLiteral("--program-folder"), Folder()}, environment, input, 60000,
                          childSetup);
    }

    QTemporaryDir dir;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
};

} // namespace

TEST_F(AdminPasswordCommandTest, RefusesWhatTheChangeDialogRefusesAndLeavesTheFileAlone) {
    const QByteArray before = OtherLines + "[Administrator]\nDefault Password=" +
                              MakeAdminPasswordHash("Old-Admin-Pass1", 1000).toUtf8() + "\n";
    WriteSettings(before);
    const struct {
        const char *Case;
        QByteArray Input;
        const char *Message;
    } cases[] = {
        {"eight characters", "Admin-P8\nAdmin-P8\n", "Length of Password cannot be less than 9."},
        {"the user name in any case", "my-SuperVisorial-1\nmy-SuperVisorial-1\n",
         "New Password cannot contain user name string."},
        {"a different confirmation", "Install-Admin1\nInstall-Admin2\n",
         "The passwords you typed do not match. Type the new password in both text boxes."},
        {"a confirmation differing in case only", "Install-Admin1\ninstall-admin1\n",
         "The passwords you typed do not match."},
        {"typed once", "Install-Admin1\n", "the password was not typed twice; nothing was written."},
        {"nothing typed", "", "the password was not typed twice"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Case);
        const ProgramResult result = Set(c.Input);
        EXPECT_TRUE(result.Finished) << result.Describe();
        EXPECT_EQ(result.ExitCode, 1) << result.Describe();
        EXPECT_TRUE(result.Errors.contains(c.Message)) << result.Describe();
        EXPECT_EQ(SettingsBytes(), before);
    }
}

TEST_F(AdminPasswordCommandTest, WritesOnlyTheStoredFormAndKeepsTheFilesOtherLines) {
    WriteSettings(OtherLines + "[Administrator]\nDefault Password=" +
                  MakeAdminPasswordHash("Old-Admin-Pass1", 1000).toUtf8() + "\n");
    const struct {
        const char *Case;
        QByteArray Input;
        std::string Password;
    } cases[] = {
        {"exactly nine characters", "Admin-P9x\nAdmin-P9x\n", "Admin-P9x"},
        {"lines ending in CR LF", "Install-Admin1\r\nInstall-Admin1\r\n", "Install-Admin1"},
        {"UTF-8 text", "P\xc3\xa4sswort-\xc3\xbc\xc3\xb1\nP\xc3\xa4sswort-\xc3\xbc\xc3\xb1\n",
         "P\xc3\xa4sswort-\xc3\xbc\xc3\xb1"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Case);
        const ProgramResult result = Set(c.Input);
        ASSERT_TRUE(result.Finished && result.ExitCode == 0) << result.Describe();
        EXPECT_TRUE(result.Errors.contains("The default administrator password is set in"))
            << result.Describe();
        // The file is rewritten with CR LF line breaks, as the console writes its settings files.
        const QByteArray after = SettingsBytes().replace("\r\n", "\n");
        EXPECT_TRUE(after.startsWith(OtherLines)) << after.toStdString();
        EXPECT_EQ(after.count("Default Password="), 1) << after.toStdString();
        EXPECT_FALSE(after.contains(QByteArray::fromStdString(c.Password))) << after.toStdString();
        const QString value = DefaultValue();
        EXPECT_TRUE(value.startsWith(AdminPasswordMarker)) << value.toStdString();
        EXPECT_TRUE(MatchesAdminPasswordValue(c.Password, value));
        EXPECT_FALSE(result.Output.contains(QByteArray::fromStdString(c.Password)));
        EXPECT_FALSE(result.Errors.contains(QByteArray::fromStdString(c.Password)));
    }
    // A password stored on the machine outranks the default: the command says so.
    {
        const EnvGuard registry("PULTRA_REGISTRY_DIR");
        registry.Set(environment.value(QStringLiteral("PULTRA_REGISTRY_DIR")).toUtf8());
        ASSERT_TRUE(WriteAdminPassword("Machine-Admin1", 1000));
    }
    const ProgramResult result = Set("Install-Admin3\nInstall-Admin3\n");
    ASSERT_TRUE(result.Finished && result.ExitCode == 0) << result.Describe();
    EXPECT_TRUE(result.Errors.contains("An administrator password is stored on this machine"))
        << result.Describe();
}

TEST_F(AdminPasswordCommandTest, MakesTheFileReadableByEveryOperatorWhateverTheUmask) {
    const ProgramResult result = Set("Install-Admin1\nInstall-Admin1\n", [] { umask(077); });
    ASSERT_TRUE(result.Finished && result.ExitCode == 0) << result.Describe();
    const QFileInfo settings(Settings());
    ASSERT_TRUE(settings.isFile());
    EXPECT_TRUE(settings.permissions().testFlag(QFileDevice::ReadOther));
    EXPECT_FALSE(settings.permissions().testFlag(QFileDevice::WriteOther));
    EXPECT_TRUE(MatchesAdminPasswordValue("Install-Admin1", DefaultValue()));
}

TEST_F(AdminPasswordCommandTest, RefusesAFolderThatDoesNotExist) {
    const QString missing = dir.path() + QStringLiteral("/missing");
    const ProgramResult result =
        RunProgram(Command, {QStringLiteral("--program-folder"), missing}, environment,
                   "Install-Admin1\n"
                   "Install-Admin1\n");
    EXPECT_TRUE(result.Finished) << result.Describe();
    EXPECT_EQ(result.ExitCode, 2) << result.Describe();
    EXPECT_TRUE(result.Errors.contains("no such folder")) << result.Describe();
    EXPECT_FALSE(QFileInfo::exists(missing));
}

// On a terminal the password is not echoed: run under a pseudo-terminal (script) whose echo is on,
// typing each line once its prompt shows.
TEST_F(AdminPasswordCommandTest, TypedOnATerminalThePasswordIsNotEchoed) {
    QProcess terminal;
    EndWithStarter(terminal);
    terminal.setProcessEnvironment(environment);
    terminal.setProcessChannelMode(QProcess::MergedChannels);
    const QString command = QStringLiteral("'%1' --program-folder '%2'").arg(Command, Folder());
    terminal.start(QStringLiteral("script"),
                   {QStringLiteral("--quiet"), QStringLiteral("--return"), QStringLiteral("--echo"),
                    QStringLiteral("always"), QStringLiteral("--command"), command,
                    QStringLiteral("/dev/null")});
    ASSERT_TRUE(terminal.waitForStarted(10000));
    QByteArray seen;
    const auto waitFor = [&](const QByteArray &text) {
        QElapsedTimer timer;
        timer.start();
        while (!seen.contains(text) && timer.elapsed() < 60000 && terminal.state() == QProcess::Running) {
            terminal.waitForReadyRead(50);
            seen += terminal.readAll();
        }
        return seen.contains(text);
    };
    ASSERT_TRUE(waitFor("New administrator password: ")) << seen.toStdString();
    terminal.write("Typed-Admin1\n");
    ASSERT_TRUE(waitFor("Confirm new administrator password: ")) << seen.toStdString();
    terminal.write("Typed-Admin1\n");
    ASSERT_TRUE(waitFor("The default administrator password is set in")) << seen.toStdString();
    ASSERT_TRUE(terminal.waitForFinished(60000));
    seen += terminal.readAll();
    EXPECT_EQ(terminal.exitCode(), 0) << seen.toStdString();
    EXPECT_FALSE(seen.contains("Typed-Admin1")) << seen.toStdString();
    EXPECT_TRUE(MatchesAdminPasswordValue("Typed-Admin1", DefaultValue()));
}
