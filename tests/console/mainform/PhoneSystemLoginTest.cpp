// The console against the fake phone system program in its phone-system mode, as
// "scripts/run --phone-system" starts them: the profile "FakePhoneSystem" written by the run script's
// own step, the console started with it as its last argument, no demo mode.
#include "console/Dialogutilunit.h"
#include "console/mainform/PultraForm.h"
#include "console/mainform/SessionRules.h"
#include "console/settings/Login.h"
#include "tests/support/EventPump.h"
#include "tests/support/FakePhoneSystemProcess.h"
#include "tests/support/MainWindowSandbox.h"
#include "tests/support/PhoneSystemFixtures.h"

#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QRandomGenerator>
#include <QTimer>
#include <gtest/gtest.h>

#include <functional>

namespace {

constexpr int kWaitMs = 15000;
// The same name serves as the console's command-line argument and, with ".pfs" added, as the
// profile's file name.
const QString kProfile = QStringLiteral("FakePhoneSystem");

QString Q(const char *text) {
    return QString::fromUtf8(text);
}

// Three random 32-bit numbers in base 36 give at most 21 characters, all of them digits and small
// letters. Such a text needs no escaping, so a plain search of the trace, the profile or the
// program's output would find it.
QString FreshPassword() {
    QString password;
    for (int i = 0; i < 3; ++i)
        password += QString::number(QRandomGenerator::system()->generate(), 36);
    return password;
}

} // namespace

// Each test gets its own program, profile folder and password. The order matters: the program must
// run before the profile is written, since the profile names its port, and the profile must exist
// before a test starts the console.
class PhoneSystemLogin : public ::testing::Test {
protected:
    // Port 0 is asked for and the real one read back from the program. The start asserts inside a
    // helper, which ends only the helper, so the failure is checked here to keep the profile step
    // from running without a program.
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(StartProgram(0));
        // The run script's own profile step.
        ASSERT_EQ(QProcess::execute(Q(PULTRA_SOURCE_DIR "/scripts/demo-profile"),
                                    {sandbox.ProfilesFolder(), sandbox.Path(Q("registry")),
                                     QString::number(program.Port()), kProfile}),
                  0);
    }
    // The console goes before the program, so that stopping the program is not a lost link to a
    // window still alive. The output is searched last, when the program has written all it will.
    void TearDown() override {
        sandbox.FreeForm();
        EXPECT_TRUE(program.Stop());
        EXPECT_FALSE(program.Output().contains(password.toUtf8())) << "the program wrote the password";
    }
    void StartProgram(std::uint16_t port) {
        // The program gets the whole environment of the test with two entries added; the user name
        // and password go this way and not as arguments.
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
    // Making the form returns once the start-up dialog is answered, but the connected state is
    // reported through events, so it is waited for. The assertion ends only this helper; callers
    // wrap it to stop as well.
    void LogIn() {
        StartConsole(
            [this](TLoginForm *dialog) { return MainWindowSandbox::TypePasswordAndLogIn(dialog, password); });
        ASSERT_TRUE(PumpEventsUntil([this] { return Connected(); }, kWaitMs));
    }
    // The state is read from the status panel's text, which is what the operator sees, and not
    // from the session.
    bool Connected() const { return sandbox.Form().ConnectionStatusPanel->text() == Q("Connected"); }
    QString ProfileFile() const { return sandbox.ProfilesFolder() + kProfile + Q(".pfs"); }

    MainWindowSandbox sandbox;
    QString password = FreshPassword();
    FakePhoneSystemProcess program{Q(FAKE_PHONE_SYSTEM_PROGRAM)};
};

// Both attempts are made in one and the same dialog, which shows that a refusal leaves it open and
// usable. What the dialog shows is copied out while it is up and checked after it has closed.
TEST_F(PhoneSystemLogin, ProfileFillsTheDialogAndAWrongPasswordIsRefused) {
    QString user, address, port;
    bool boxShown = false;
    QString passwordAfter = Q("unchanged");
    StartConsole([&](TLoginForm *dialog) {
        return MainWindowSandbox::RunLoginDialog(dialog, [&](TLoginForm *d) {
            user = d->UserNameEdit->text();
            address = d->PBXAddressEdit->text();
            // The window is still being made: the global one.
            port = PultraForm->Session().LoginInfo().Port;
            d->UserPasswordEdit->setText(Q("not the password"));
            d->OKButton->click();
            // The refusal arrives from the program through the event loop, so the click alone
            // shows nothing yet. The recorded message box marks the moment when the password field
            // can be read.
            boxShown = PumpEventsUntil([&] { return !sandbox.MessageBoxes().empty(); }, kWaitMs);
            passwordAfter = d->UserPasswordEdit->text();
            d->UserPasswordEdit->setText(password);
            d->OKButton->click();
        });
    });
    EXPECT_EQ(user, Q("Extn201"));
    EXPECT_EQ(address, Q("127.0.0.1"));
    EXPECT_EQ(port, QString::number(program.Port()));
    // This stops the test before the first box is read from what may be an empty list.
    ASSERT_TRUE(boxShown);
    EXPECT_EQ(sandbox.MessageBoxes()[0], Q("Login unsuccessful.  Please try again. \r\nCredentialError"));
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
    // An empty trace would let the next check pass without having looked at anything.
    EXPECT_FALSE(trace.isEmpty());
    EXPECT_FALSE(trace.contains(password)) << "the trace holds the password";
    // After the login the console asks for the addresses file and the operator's login history.
    EXPECT_TRUE(program.WaitForLine("SERVED nasystemw/pultra_addresses", kWaitMs))
        << program.Output().constData();
    EXPECT_TRUE(program.WaitForLine("SERVED nasystemw/login_history/Extn201", kWaitMs))
        << program.Output().constData();
}

// The password makes a round trip: typed at the first login, stored in the profile in another
// form, and filled in by the second start, where it must equal what was typed and be good for a
// login.
TEST_F(PhoneSystemLogin, SavedProfileKeepsThePasswordStoredAndTheNextStartFillsIt) {
    ASSERT_NO_FATAL_FAILURE(LogIn());
    sandbox.Form().FileSaveProfile->trigger();
    // Reading inside a lambda closes the file at once. A file that cannot be opened gives no
    // bytes, which the first check below then reports.
    const QByteArray saved = [this] {
        QFile file(ProfileFile());
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }();
    EXPECT_TRUE(saved.contains("User Password=")) << saved.constData();
    EXPECT_FALSE(saved.contains(password.toUtf8())) << "the typed password is in the file";

    // Closing the main window ends the session; the program sees the link closed.
    const int threads = ProcessThreadCount();
    sandbox.Form().close();
    sandbox.FreeForm();
    EXPECT_TRUE(program.WaitForLine("LINK CLOSED", kWaitMs));
    EXPECT_TRUE(PumpEventsUntil([&] { return ProcessThreadCount() < threads; }, kWaitMs));

    QString filled;
    // The filled-in text is used for the login as it stands, so the program itself confirms that
    // it is right.
    StartConsole([&](TLoginForm *dialog) {
        filled = dialog->UserPasswordEdit->text();
        return MainWindowSandbox::TypePasswordAndLogIn(dialog, filled);
    });
    EXPECT_EQ(filled, password);
    EXPECT_TRUE(PumpEventsUntil([this] { return Connected(); }, kWaitMs));
}

TEST_F(PhoneSystemLogin, ProgramStoppedClosesTheSessionAndTheCountdownLogsInAgainOnceItIsBack) {
    ASSERT_NO_FATAL_FAILURE(LogIn());
    TPultraForm &form = sandbox.Form();
    // The port is noted before the program stops because the profile still names it; a restart on
    // another port would not be found by the console.
    const std::uint16_t port = program.Port();
    SessionSeams().CountdownTickMs = 10;
    bool countdown = false;
    bool restarted = false;
    // The answer is put in place before the program is stopped, since the lost link is what brings
    // the login dialog up. It types nothing: it waits for the countdown's text and then brings the
    // program back, leaving the login to the countdown.
    MainWindowSandbox::AnswerLoginDialogs([&](TLoginForm *d) {
        countdown = PumpEventsUntil(
            [&] { return d->ErrorMessage->text().startsWith(Q("Reconnecting after")); }, kWaitMs);
        StartProgram(port);
        // A failed assertion in the start only leaves that helper, so whether the program really
        // runs is asked separately.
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
