// The console against the fake phone system program in its phone-system mode, as
// "scripts/run --phone-system" starts them: the profile "FakePhoneSystem" written by the run script's
// own step, the console started with it as its last argument, no demo mode.
#include "console/mainform/PultraForm.h"
#include "console/settings/Login.h"
#include "console/settings/LoginRules.h"
#include "console/widgets/Dialogutilunit.h"
#include "platform/IniFile.h"
#include "tests/support/EventPump.h"
#include "tests/support/FakePhoneSystemProcess.h"
#include "tests/support/MainWindowSandbox.h"
#include "tests/support/PhoneSystemFixtures.h"
#include "tests/support/TestText.h"

#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTimer>
#include <gtest/gtest.h>

#include <functional>

namespace {

constexpr int kWaitMs = 15000;
// One name in three roles: the script's last argument, the console's last argument and, with
// ".pfs" added, the file name.
const QString kProfile = QStringLiteral("FakePhoneSystem");

// Joins three random 32-bit numbers in base 36. The largest, 4294967295, is "1z141z3", so the
// result has 3 to 21 characters and is never empty. Being fresh for each test, it can be searched
// for in traces, files and program output without matching some fixed text there.
QString FreshPassword() {
    QString password;
    for (int i = 0; i < 3; ++i)
        password += QString::number(QRandomGenerator::system()->generate(), 36);
    return password;
}

} // namespace

// Gives each test its own fake phone system process, password and profile. SetUp starts the
// program and writes its port into the profile; a test then opens the console with StartConsole or
// LogIn, and TearDown closes the window, stops the program and searches its output for the
// password.
class PhoneSystemLogin : public ::testing::Test {
protected:
    void SetUp() override {
        // The program comes first because the profile needs the port it took. The wrapper is
        // needed because a fatal assertion inside a helper returns only from that helper.
        ASSERT_NO_FATAL_FAILURE(StartProgram(0));
        // The run script's own profile step.
        ASSERT_EQ(QProcess::execute(Q(PULTRA_SOURCE_DIR "/scripts/demo-profile"),
                                    {sandbox.ProfilesFolder(), sandbox.Path(Q("registry")),
                                     QString::number(program.Port()), kProfile}),
                  0);
    }
    void TearDown() override {
        // Freed before the program stops, so the window does not start reconnecting. The output is
        // searched last, when the stopped program can add nothing more.
        sandbox.FreeForm();
        EXPECT_TRUE(program.Stop());
        EXPECT_FALSE(program.Output().contains(password.toUtf8())) << "the program wrote the password";
    }
    // With 0 the system picks the port; a restart passes the earlier port so that the console
    // finds the program again. The variables are added to a copy of the current environment, since
    // the one passed in replaces the inherited one entirely.
    void StartProgram(std::uint16_t port) {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(Q("FAKE_PHONE_USER"), Q(PhoneSystemFixtures::Operator));
        environment.insert(Q("FAKE_PHONE_PASSWORD"), password);
        ASSERT_TRUE(program.Start({Q("--phone-system"), Q("--port"), QString::number(port)}, environment))
            << program.Output().constData();
    }
    // The console started with the profile as its last argument; the start-up dialog goes to `dialog`.
    void StartConsole(const std::function<int(TLoginForm *dialog)> &dialog) {
        sandbox.MakeForm({kProfile}, dialog);
    }
    // Returns once the session is open, not merely when the dialog has closed, because the
    // connected status arrives later through events. It contains fatal assertions, so callers wrap
    // it in ASSERT_NO_FATAL_FAILURE.
    void LogIn() {
        StartConsole(
            [this](TLoginForm *dialog) { return MainWindowSandbox::TypePasswordAndLogIn(dialog, password); });
        ASSERT_TRUE(PumpEventsUntil([this] { return Connected(); }, kWaitMs));
    }
    bool Connected() const { return sandbox.Form().ConnectionStatusPanel->text() == Q("Connected"); }
    QString ProfileFile() const { return sandbox.ProfilesFolder() + kProfile + Q(".pfs"); }

    MainWindowSandbox sandbox;
    QString password = FreshPassword();
    FakePhoneSystemProcess program{Q(FAKE_PHONE_SYSTEM_PROGRAM)};
};

TEST_F(PhoneSystemLogin, ProfileFillsTheDialogAndAWrongPasswordIsRefused) {
    QString user, address, port;
    bool boxShown = false;
    QString passwordAfter = Q("unchanged");
    StartConsole([&](TLoginForm *dialog) {
        return MainWindowSandbox::RunLoginDialog(dialog, [&](TLoginForm *d) {
            // The fields are read before the script types, so they show what the profile supplied.
            user = d->UserNameEdit->text();
            address = d->PBXAddressEdit->text();
            // The window is still being made: the global one.
            port = PultraForm->Session().LoginInfo().Port;
            d->UserPasswordEdit->setText(Q("not the password"));
            d->OKButton->click();
            boxShown = PumpEventsUntil([&] { return !sandbox.MessageBoxes().empty(); }, kWaitMs);
            // Taken between the refusal and the second attempt, which would fill the field again.
            passwordAfter = d->UserPasswordEdit->text();
            d->UserPasswordEdit->setText(password);
            d->OKButton->click();
        });
    });
    EXPECT_EQ(user, Q("Extn201"));
    EXPECT_EQ(address, Q("127.0.0.1"));
    EXPECT_EQ(port, QString::number(program.Port()));
    ASSERT_TRUE(boxShown);
    EXPECT_EQ(sandbox.MessageBoxes()[0], Q("Login unsuccessful. Please try again. \r\nCredentialError"));
    EXPECT_TRUE(passwordAfter.isEmpty());

    EXPECT_TRUE(PumpEventsUntil([this] { return Connected(); }, kWaitMs));
}

TEST_F(PhoneSystemLogin, RightPasswordConnectsWithTheProfileAndTracesNoPassword) {
    ASSERT_NO_FATAL_FAILURE(LogIn());
    TPultraForm &form = sandbox.Form();
    EXPECT_FALSE(form.DemoMode());
    EXPECT_TRUE(form.isVisible());
    EXPECT_EQ(form.ProfileStatusPanel->text(), Q("Profile: FakePhoneSystem "));
    // The caption names the operator once the user list is applied; until then it is the program's.
    EXPECT_TRUE(form.windowTitle().startsWith(Q("Hollex Pultra")));
    const QString trace = MainWindowSandbox::TraceText();
    // An empty trace would make the next check pass without proving anything.
    EXPECT_FALSE(trace.isEmpty());
    EXPECT_FALSE(trace.contains(password)) << "the trace holds the password";
    // After the login the console asks for the addresses file and the operator's login history.
    EXPECT_TRUE(program.WaitForLine("SERVED nasystemw/pultra_addresses", kWaitMs))
        << program.Output().constData();
    EXPECT_TRUE(program.WaitForLine("SERVED nasystemw/login_history/Extn201", kWaitMs))
        << program.Output().constData();
}

TEST_F(PhoneSystemLogin, SavedProfileKeepsThePasswordStoredAndTheNextStartFillsIt) {
    ASSERT_NO_FATAL_FAILURE(LogIn());
    sandbox.Form().FileSaveProfile->trigger();
    // A file that cannot be opened gives an empty array, which then fails the check for the key
    // below.
    const QByteArray saved = [this] {
        QFile file(ProfileFile());
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }();
    EXPECT_TRUE(saved.contains("User Password=")) << saved.constData();
    // The key is there but the typed text is not: the password is saved in another form, which the
    // next start has to turn back into the same text.
    EXPECT_FALSE(saved.contains(password.toUtf8())) << "the typed password is in the file";

    // Closing the main window ends the session; the program sees the link closed.
    const int threads = ProcessThreadCount();
    sandbox.Form().close();
    sandbox.FreeForm();
    EXPECT_TRUE(program.WaitForLine("LINK CLOSED", kWaitMs));
    EXPECT_TRUE(PumpEventsUntil([&] { return ProcessThreadCount() < threads; }, kWaitMs));

    QString filled;
    StartConsole([&](TLoginForm *dialog) {
        // Logs in with exactly what the dialog filled in, so the second session opens only if the
        // stored password was read back correctly.
        filled = dialog->UserPasswordEdit->text();
        return MainWindowSandbox::TypePasswordAndLogIn(dialog, filled);
    });
    EXPECT_EQ(filled, password);
    EXPECT_TRUE(PumpEventsUntil([this] { return Connected(); }, kWaitMs));
}

TEST_F(PhoneSystemLogin, ProgramStoppedClosesTheSessionAndTheCountdownLogsInAgainOnceItIsBack) {
    ASSERT_NO_FATAL_FAILURE(LogIn());
    TPultraForm &form = sandbox.Form();
    // Kept before the stop: the console retries this port, so the restarted program must listen on
    // it again.
    const std::uint16_t port = program.Port();
    SessionSeams().CountdownTickMs = 10;
    bool countdown = false;
    bool restarted = false;
    // In place before the program stops, since the dialog comes up on its own. The program is
    // started only after the countdown has been seen. A fatal assertion in StartProgram would not
    // end the test from here, so `restarted` carries the outcome out.
    MainWindowSandbox::AnswerLoginDialogs([&](TLoginForm *d) {
        countdown = PumpEventsUntil(
            [&] { return d->ErrorMessage->text().startsWith(Q("Reconnecting after")); }, kWaitMs);
        StartProgram(port);
        restarted = program.Running();
    });
    ASSERT_TRUE(program.Stop());
    EXPECT_TRUE(
        PumpEventsUntil([&] { return form.ConnectionStatusPanel->text() == Q("Session Closed"); }, kWaitMs));
    // The countdown's login opens the session again without the operator.
    ASSERT_TRUE(PumpEventsUntil([&] { return restarted && Connected(); }, 4 * kWaitMs));
    EXPECT_TRUE(countdown);
    EXPECT_FALSE(form.Session().LoginInfo().LoginTrigger);
    EXPECT_FALSE(form.Session().LoginForm()->isVisible());
    EXPECT_TRUE(program.WaitForLine("LINK OPEN", kWaitMs));
}

// The run script's profile step turns messaging on for the fake phone system, whose program runs a
// portal, and leaves the rest of a profile that exists as it is.
TEST(PhoneSystemProfile, MessagingIsOnInTheFakePhoneSystemProfileOnly) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString profiles = dir.filePath(Q("profiles"));
    // Runs the script as a user would, with a port on which nothing needs to listen. The test does
    // not create the "profiles" folder, so the first run has to.
    const auto run = [&](const QString &name) {
        return QProcess::execute(Q(PULTRA_SOURCE_DIR "/scripts/demo-profile"),
                                 {profiles, dir.filePath(Q("registry")), Q("4711"), name});
    };
    const auto messaging = [&](const QString &name) {
        // The default "absent" tells a missing key from one that is empty or "0".
        return TMemIniFile(profiles + Q("/") + name + Q(".pfs"))
            .ReadString(Q("Template Settings"), Q("Enabled Instant Messaging"), Q("absent"));
    };
    ASSERT_EQ(run(kProfile), 0);
    ASSERT_EQ(run(Q("Demo")), 0);
    EXPECT_EQ(messaging(kProfile), Q("1"));
    EXPECT_EQ(messaging(Q("Demo")), Q("absent"));

    // Saved with messaging off, and without the key and the last line break.
    const char *const cases[] = {
        "[Profile Header]\r\nPBX Port=1\r\n[Template Settings]\r\nEnabled Instant Messaging=0\r\nMode=1\r\n",
        "[Profile Header]\r\nPBX Port=1\r\n[Template Settings]\r\nMode=1",
    };
    // In the first case the 0 must become 1 in place. In the second the key must be added although
    // the text ends in "Mode=1" without a line break; joined to that line, it would spoil the
    // value of Mode, which is therefore read back.
    for (const char *saved : cases) {
        QFile file(profiles + Q("/") + kProfile + Q(".pfs"));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(saved);
        // Closed before the script runs, so that the buffered text is on disk for the other
        // process.
        file.close();
        ASSERT_EQ(run(kProfile), 0);
        EXPECT_EQ(messaging(kProfile), Q("1")) << saved;
        EXPECT_EQ(TMemIniFile(file.fileName()).ReadString(Q("Template Settings"), Q("Mode"), Q("")), Q("1"));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        const QByteArray text = file.readAll();
        // One occurrence means that an existing key was replaced, not followed by a second one.
        EXPECT_EQ(text.count("Enabled Instant Messaging"), 1) << text.constData();
        EXPECT_TRUE(text.contains("PBX Port=4711\r\n")) << text.constData();
        // An existing profile that lacks this section does not gain it; only the port and the
        // messaging key are brought up to date.
        EXPECT_FALSE(text.contains("[Queue Mode]")) << text.constData();
    }
}
