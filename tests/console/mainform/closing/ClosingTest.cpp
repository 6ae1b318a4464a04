// Closing the main window logged in to the small phone system: the close query's save, question and
// refusal, File > Exit and the tray's Exit, "Hide on Close" with and without a notification area,
// the tray icon's double click, and the tray icon blinking for a ringing call while minimised.
#include "console/mainform/PultraForm.h"
#include "console/people/BLFMgrFrame.h"
#include "console/settings/Login.h"
#include "console/settings/Templatesettings.h"
#include "console/widgets/Dialogutilunit.h"
#include "console/widgets/MessageBox.h"
#include "engine/CallCauses.h"
#include "platform/Registry.h"
#include "platform/TrayIcon.h"
#include "tests/support/CallingMainWindow.h"
#include "tests/support/EventPump.h"
#include "tests/support/LoggedInMainWindow.h"
#include "tests/support/TestFiles.h"
#include "tests/support/TestText.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <gtest/gtest.h>

namespace {

// Each test closes or exits a main window of its own through one path and reads the outcome from
// TerminateRequested(), the message boxes, the profile file's bytes, the registry or the trace.
// LogInSaved gives most of them a profile that was just saved, so that a later question comes from
// what the test did next. An answer to a message box has to be set before the close, because the
// question is asked while close() is still running. Effects that arrive through the event loop are
// awaited with PumpEventsUntil, for kWaitMs at the longest.
constexpr int kWaitMs = 15000;
const QString ProgramKey = QStringLiteral("Software\\Ovarn\\Korvo\\Pultra");

// Counts occurrences in the whole trace text, not whole lines, so a longer line that contains the
// text counts as well.
int TraceCount(const char *line) {
    return static_cast<int>(MainWindowSandbox::TraceText().count(Q(line)));
}

// Reads through a registry object of its own, so the test sees what was stored and not what the
// form holds in memory.
QString LastProfileInRegistry() {
    TRegistry registry(TRegistryRoot::CurrentUser);
    registry.OpenKey(ProgramKey, false);
    return registry.ReadString(QStringLiteral("Profile"));
}

// Plants a path that differs from the form's own, so that finding the form's path there later
// proves that the close wrote it.
void SetLastProfileInRegistry(const QString &path) {
    TRegistry registry(TRegistryRoot::CurrentUser);
    registry.OpenKey(ProgramKey, true);
    registry.WriteString(QStringLiteral("Profile"), path);
}

// Puts the desktop's answer back.
struct TrayAvailable {
    // The setting is static and so outlives any one window. The tests declare this guard before
    // the window: it is in force while the window is made, and is put back after the window is
    // destroyed.
    explicit TrayAvailable(bool available) { TTrayIcon::SetAvailableForTests(available); }
    ~TrayAvailable() { TTrayIcon::SetAvailableForTests(std::nullopt); }
};

// Logged in, the profile saved as it is, so that closing finds it unchanged.
::testing::AssertionResult LogInSaved(LoggedInMainWindow &window) {
    ::testing::AssertionResult in = window.LogIn();
    // Hands on the login's own result, so that its message shows up in the failing test.
    if (!in)
        return in;
    // The user list can move the profile into the extension's folder: it comes first, so that the
    // save and the test look at the file the close writes.
    if (!PumpEventsUntil([&] { return window.Form().DataFiles().OwnUserEntry() != nullptr; }, 30000))
        return ::testing::AssertionFailure() << "no user list";
    window.Form().Profile().FileSaveProfileClick();
    return ::testing::AssertionSuccess();
}

} // namespace

TEST(Closing, AnUnchangedProfileClosesWithoutAQuestion) {
    LoggedInMainWindow window;
    ASSERT_TRUE(LogInSaved(window));
    // Taken after the login, so that boxes from the login do not count; the close must not add
    // one.
    const std::size_t boxes = window.MessageBoxes().size();
    const QByteArray file = FileBytes(window.Form().Profile().CurrentProfilePath());
    EXPECT_TRUE(window.Form().close());
    EXPECT_TRUE(window.Form().TerminateRequested());
    EXPECT_EQ(window.MessageBoxes().size(), boxes);
    // The box count alone would miss a save made without asking; comparing the bytes catches one
    // that alters the file.
    EXPECT_EQ(FileBytes(window.Form().Profile().CurrentProfilePath()), file);
}

// Takes a fresh window for each answer, since two of the three end the session. Yes closes and
// changes the file, No closes and leaves the file's bytes alone, Cancel does neither and leaves
// the window visible.
TEST(Closing, AChangedProfileAsksYesSavesNoKeepsTheFileCancelKeepsTheWindow) {
    const struct {
        int Answer;
        bool Closes;
        bool FileWritten;
    } cases[] = {{IDYES, true, true}, {IDNO, true, false}, {IDCANCEL, false, false}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Answer);
        LoggedInMainWindow window;
        ASSERT_TRUE(LogInSaved(window));
        TPultraForm &form = window.Form();
        // The new size is what makes the profile differ from the saved one.
        form.resize(form.width() + 60, form.height() + 40);
        // The resize has to reach the form before the close compares anything. With 60 added, the
        // wait succeeds for a starting width above 750: 751 becomes 811, which is over 810.
        ASSERT_TRUE(PumpEventsUntil([&] { return form.geometry().width() > 810; }, kWaitMs));
        // Read after the resize and before the close, so that a difference later is the close's
        // own write.
        const QByteArray file = FileBytes(form.Profile().CurrentProfilePath());
        SetLastProfileInRegistry(Q("elsewhere.pfs"));
        QString question;
        window.SetMessageBoxAnswer([&](const MessageBoxInfo_t &info) {
            question = info.Text;
            EXPECT_EQ(info.Caption, Q("Hollex Pultra"));
            EXPECT_EQ(info.Flags, 35u);
            return c.Answer;
        });
        EXPECT_EQ(form.close(), c.Closes);
        EXPECT_EQ(question, Q("Do you wish to save changes to profile 'Desk'?"));
        EXPECT_EQ(form.TerminateRequested(), c.Closes);
        // The file must differ exactly when the case says it was written: true for Yes, false for
        // No and Cancel.
        EXPECT_EQ(FileBytes(form.Profile().CurrentProfilePath()) != file, c.FileWritten);
        // No turns down the save of the profile, yet the path of the last profile is still
        // recorded: the planted "elsewhere.pfs" must have been replaced.
        if (c.Answer == IDNO) {
            EXPECT_EQ(LastProfileInRegistry(), form.Profile().CurrentProfilePath()) << "written back";
        }
        if (c.Answer == IDCANCEL) {
            EXPECT_TRUE(form.isVisible());
        }
    }
}

// The question has to follow from the difference to the last save, not to the state at login. The
// details view is saved first and the large icons view chosen after it; measured against the
// login, such a change could pass for none and be lost.
TEST(Closing, AChangeBackAfterASaveAsksAndYesWritesIt) {
    LoggedInMainWindow window;
    ASSERT_TRUE(LogInSaved(window));
    TPultraForm &form = window.Form();
    TBLFManager *lamps = form.BLFManager();
    ASSERT_NE(lamps, nullptr);
    const QString path = form.Profile().CurrentProfilePath();
    lamps->BLFDetailsViewMenuItem->trigger();
    form.FileSaveProfile->trigger();
    // Read between the save and the second change, so it holds the details view that the close
    // must overwrite.
    const QByteArray details = FileBytes(path);
    lamps->BLFLargeIconViewMenuItem->trigger();
    QString question;
    window.SetMessageBoxAnswer([&](const MessageBoxInfo_t &info) {
        question = info.Text;
        return IDYES;
    });
    EXPECT_TRUE(form.close());
    EXPECT_EQ(question, Q("Do you wish to save changes to profile 'Desk'?"));
    EXPECT_NE(FileBytes(path), details) << "the change back is written";
}

TEST(Closing, AFailedWriteKeepsTheWindowSoThatYesLosesNothing) {
    LoggedInMainWindow window;
    ASSERT_TRUE(LogInSaved(window));
    // The profile's place cannot take a file.
    ASSERT_TRUE(QFile::remove(window.Form().Profile().CurrentProfilePath()));
    // A directory at the profile's path makes the write fail whatever rights the test runs with,
    // which a read-only file would not ensure.
    ASSERT_TRUE(QDir().mkpath(window.Form().Profile().CurrentProfilePath()));
    // Two kinds of box appear and need different answers. The low four bits of the flags hold the
    // button set: 35 & 0x0F is 3, MB_YESNOCANCEL, and gets Yes; the failure message gets OK.
    window.SetMessageBoxAnswer(
        [](const MessageBoxInfo_t &info) { return (info.Flags & 0x0F) == MB_YESNOCANCEL ? IDYES : IDOK; });
    EXPECT_FALSE(window.Form().close());
    EXPECT_FALSE(window.Form().TerminateRequested());
    EXPECT_TRUE(window.Form().Profile().ProfileSaveFailed());
    // At least the question and the failure message; the check also makes sure that back() below
    // has an element to return.
    ASSERT_GE(window.MessageBoxes().size(), 2u);
    EXPECT_EQ(window.MessageBoxes().back(), Q("Unable to save profile."));
}

// Logging in anew would give up the running session, so the changed profile is asked about first.
// Cancel must stop the action before the login dialog, with the connection still up.
TEST(Closing, ANewLoginAsksFirstAndCancelKeepsTheSession) {
    LoggedInMainWindow window;
    ASSERT_TRUE(LogInSaved(window));
    window.Form().resize(window.Form().width() + 60, window.Form().height());
    ASSERT_TRUE(PumpEventsUntil([&] { return window.Form().geometry().width() > 810; }, kWaitMs));
    window.SetMessageBoxAnswer([](const MessageBoxInfo_t &) { return IDCANCEL; });
    int dialogs = 0;
    // Stands in for running a modal dialog: it counts the dialog and returns at once, so a wrongly
    // opened one fails the check below and does not block the test.
    SetModalRunner([&](QDialog *) {
        ++dialogs;
        return 2;
    });
    window.Form().FileLogin->trigger();
    EXPECT_EQ(dialogs, 0) << "no login dialog after Cancel";
    EXPECT_EQ(window.Form().ConnectionStatusPanel->text(), Q("Connected"));
}

// Save option 1 saves a started session without asking, but an administrator login has no such
// session, so the exit must neither ask nor write.
TEST(Closing, SaveOptionOneInAdministratorModeExitsWithoutQuestionOrSave) {
    LoggedInMainWindow window;
    ASSERT_TRUE(window.LogInAsAdministrator());
    // Set after the login, when the global settings object is in place and the login can no longer
    // load another value over it.
    gp_TemplateSettings->SaveOption = 1;
    const QByteArray file = FileBytes(window.Form().Profile().CurrentProfilePath());
    const std::size_t boxes = window.MessageBoxes().size();
    window.Form().FileExit->trigger();
    EXPECT_TRUE(window.Form().TerminateRequested());
    EXPECT_EQ(window.MessageBoxes().size(), boxes);
    EXPECT_EQ(FileBytes(window.Form().Profile().CurrentProfilePath()), file);
    // Location 8 belongs to the tray's Exit, as the next test shows; File > Exit must end by
    // another way.
    EXPECT_EQ(TraceCount("m_Terminating = true, location 8"), 0);
}

// Cancel comes first because Exit ends the window. The exact count of 1 shows that the action ran,
// and ran once.
TEST(Closing, TrayExitEndsAtLocationEightAndTrayCancelOnlyTraces) {
    LoggedInMainWindow window;
    ASSERT_TRUE(LogInSaved(window));
    window.Form().TrayIconCancelMenuItem->trigger();
    EXPECT_EQ(TraceCount("User has selected Cancel menu from the system tray popup menu."), 1);
    EXPECT_FALSE(window.Form().TerminateRequested());
    window.Form().TrayIconExitMenuItem->trigger();
    EXPECT_TRUE(window.Form().TerminateRequested());
    EXPECT_EQ(TraceCount("m_Terminating = true, location 8"), 1);
}

TEST(Closing, TrayExitOverTheStartUpDialogEndsThroughTheCancelledLogin) {
    MainWindowSandbox sandbox;
    bool dialogUp = false;
    // The callback runs inside MakeForm, before that call has returned the form to the test, so
    // the form is reached through the global PultraForm.
    sandbox.MakeForm({}, [&](TLoginForm *dialog) {
        return MainWindowSandbox::RunLoginDialog(dialog, [&](TLoginForm *d) {
            dialogUp = d->isVisible();
            PultraForm->TrayIconExitMenuItem->trigger();
        });
    });
    // Starts as false, so this also proves that the callback ran at all.
    EXPECT_TRUE(dialogUp);
    EXPECT_TRUE(sandbox.Form().TerminateRequested());
    EXPECT_EQ(TraceCount("m_Terminating = true, location 2"), 1);
    // The exit is carried out by the cancelled login at location 2; a trace of location 8 as well
    // would mean that the window was ended twice.
    EXPECT_EQ(TraceCount("m_Terminating = true, location 8"), 0);
}

TEST(Closing, HideOnCloseGoesToTheTrayAndTheDoubleClickBringsTheWindowBack) {
    TrayAvailable tray(true);
    LoggedInMainWindow window;
    ASSERT_TRUE(LogInSaved(window));
    TPultraForm &form = window.Form();
    gp_TemplateSettings->HideOnClose = true;
    // With Hide on Close the close is refused: close() returns false and no termination is
    // requested.
    EXPECT_FALSE(form.close());
    EXPECT_FALSE(form.TerminateRequested());
    EXPECT_TRUE(form.bsTrayIcon->MinimizeToTray());
    // The icon has taken the window over already, but the hiding follows through the event loop
    // and has to be awaited.
    ASSERT_TRUE(PumpEventsUntil([&] { return !form.isVisible(); }, kWaitMs));
    EXPECT_TRUE(form.Closing().AppMinimized());
    form.bsTrayIcon->Activate(TTrayActivation::DoubleClick);
    ASSERT_TRUE(PumpEventsUntil([&] { return form.isVisible() && !form.isMinimized(); }, kWaitMs));
    EXPECT_FALSE(form.bsTrayIcon->MinimizeToTray());
    EXPECT_FALSE(form.Closing().AppMinimized());
}

TEST(Closing, HideOnCloseWithoutANotificationAreaOnlyMinimises) {
    TrayAvailable tray(false);
    LoggedInMainWindow window;
    ASSERT_TRUE(LogInSaved(window));
    TPultraForm &form = window.Form();
    gp_TemplateSettings->HideOnClose = true;
    EXPECT_FALSE(form.close());
    ASSERT_TRUE(PumpEventsUntil([&] { return form.Closing().AppMinimized(); }, kWaitMs));
    // Past the point where the tray would have taken it.
    PumpEventsUntil([&] { return !form.isVisible(); }, 300);
    // Qt counts a minimised window as visible, so visible and minimised together tell this state
    // from a window hidden in the tray.
    EXPECT_TRUE(form.isVisible());
    EXPECT_TRUE(form.isMinimized());
    EXPECT_FALSE(form.bsTrayIcon->MinimizeToTray());
    EXPECT_FALSE(form.TerminateRequested());
}

TEST(Closing, TheDoubleClickDoesNothingBeforeTheWindowWasFirstShown) {
    TrayAvailable tray(true);
    LoggedInMainWindow window;
    // Starts as true, so the test also fails when the dialog callback never runs.
    bool shownByClick = true;
    const QString password = QString::fromStdString(window.Password());
    window.MakeForm({}, [&](TLoginForm *dialog) {
        // The login dialog is up and the main window has not been shown yet. The login then goes
        // on as usual, and reaching "Connected" shows that the click did not disturb it.
        PultraForm->bsTrayIcon->Activate(TTrayActivation::DoubleClick);
        shownByClick = PultraForm->isVisible();
        return MainWindowSandbox::TypePasswordAndLogIn(dialog, password);
    });
    EXPECT_FALSE(shownByClick);
    ASSERT_TRUE(PumpEventsUntil([&] { return window.Form().ConnectionStatusPanel->text() == Q("Connected"); },
                                kWaitMs));
}

TEST(Closing, WhileMinimisedARingingCurrentCallBlinksTheTrayUntilAnswered) {
    CallingMainWindow window;
    ASSERT_TRUE(window.LogIn());
    TPultraForm &form = window.Form();
    TTrayIcon *tray = form.bsTrayIcon;
    // The counter-check: the same kind of call, with the window not minimised, must leave the icon
    // alone. It is released completely so that the second call can become the current one.
    auto early = window.Call({71, 1, 1});
    ASSERT_TRUE(early.Ringing(Q("301")));
    EXPECT_FALSE(tray->Alerting()) << "not minimised, no Hide on Close: the icon stays";
    ASSERT_TRUE(early.Release(CallCauses::NewCall));
    ASSERT_TRUE(early.ReleaseComplete(CallCauses::NewCall));

    form.showMinimized();
    // Whether the icon blinks depends on the minimised state, so that state has to be reached
    // before the call rings.
    ASSERT_TRUE(PumpEventsUntil([&] { return form.Closing().AppMinimized(); }, kWaitMs));
    auto call = window.Call({71, 1, 2});
    ASSERT_TRUE(call.Ringing(Q("302")));
    ASSERT_TRUE(tray->Alerting());
    // No particular image is expected, just a change away from the one shown first.
    const int first = tray->ImageIndex();
    EXPECT_TRUE(PumpEventsUntil([&] { return tray->ImageIndex() != first; }, kWaitMs)) << "the images cycle";
    ASSERT_TRUE(call.ConnectWithInfo());
    EXPECT_FALSE(tray->Alerting());
    // Answering must also drop the last blinking image, not just stop the cycle on it.
    EXPECT_EQ(tray->ImageIndex(), -1);
}
