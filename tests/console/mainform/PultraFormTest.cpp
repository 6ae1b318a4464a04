/*
 * Checks how the command line is read or refused, and how the main window is built, started, used
 * and ended without a phone system. The StartUpRules tests call free functions and make no window.
 * The PultraFormTest tests share a fixture that answers message boxes and modal dialogs and
 * supplies the start-up inputs. A test that needs other inputs sets them before it makes the
 * window, calls Start only where the start itself is tested, and frees the window to see what its
 * end leaves behind.
 */
#include "console/mainform/PultraForm.h"

#include "console/Browseutilunit.h"
#include "console/calls/CallInfo.h"
#include "console/calls/CallWaitListFrame.h"
#include "console/calls/OnHoldFrame.h"
#include "console/calls/Parkslot.h"
#include "console/calls/Queuemode.h"
#include "console/people/HuntList.h"
#include "console/people/UserList.h"
#include "console/settings/ProfileSections.h"
#include "console/settings/ShortCutText.h"
#include "console/settings/UserProfile.h"
#include "console/widgets/Dialogutilunit.h"
#include "console/widgets/MessageBox.h"
#include "engine/TelephonyEngine.h"
#include "platform/Messages.h"
#include "platform/Registry.h"
#include "platform/SocketTransport.h"
#include "tests/console/ConsoleTestEnvironment.h"
#include "tests/support/EventPump.h"
#include "tests/support/TestText.h"
#include "tests/support/TraceLogMark.h"
#include "tests/support/TypeKeys.h"

#include <QAction>
#include <QApplication>
#include <QDateTime>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QTimer>

#include <functional>
#include <vector>

namespace {

// Linux keeps one folder for each thread of the process here, the main thread included, so
// counting the folders counts the threads.
int ThreadCount() {
    return static_cast<int>(QDir(Q("/proc/self/task")).entryList(QDir::Dirs | QDir::NoDotAndDotDot).size());
}

} // namespace

TEST(StartUpRules, CommandLine) {
    // A row holds the arguments and all four values expected of them, so a switch that wrongly
    // changes a second value is noticed too. -trace alone gives level 2 and -debug level 1; -trace
    // followed by -debug gives 1.
    struct Case {
        QStringList Arguments;
        int TraceLevel;
        bool Demo;
        bool OnCall;
        QString Profile;
    } cases[] = {
        {{Q("-trace"), Q("-demo"), Q("Reception")}, 2, true, false, Q("Reception")},
        {{Q("-debug"), Q("-oncall")}, 1, false, true, QString()},
        {{Q("-trace"), Q("-debug")}, 1, false, false, QString()},
        {{Q("--trace"), Q("--oncall"), Q("--demo")}, 2, true, true, QString()},
        {{}, 0, false, false, QString()},
        // "--" ends the switches: what follows it is a profile name, and it is none itself.
        {{Q("--"), Q("-demo")}, 0, false, false, Q("-demo")},
        {{Q("--")}, 0, false, false, QString()},
        {{Q("-demo"), Q("--")}, 0, true, false, QString()},
        {{Q("-trace"), Q("--"), Q("Desk")}, 2, false, false, Q("Desk")},
        // What the check refuses asks for nothing.
        {{Q("Reception"), Q("-demo")}, 0, false, false, QString()},
        {{Q("-Demo")}, 0, false, false, QString()},
        {{Q("-demo"), Q("--"), Q("-trace"), Q("Desk")}, 0, false, false, QString()},
    };
    for (const Case &c : cases) {
        // The arguments are passed without the program's path, whereas CheckCommandLine below
        // expects the path as the first entry.
        const TCommandLine line = ParseCommandLineArguments(c.Arguments);
        EXPECT_EQ(line.TraceLevel, c.TraceLevel) << c.Arguments.join(Q(" ")).toStdString();
        EXPECT_EQ(line.DemoMode, c.Demo) << c.Arguments.join(Q(" ")).toStdString();
        EXPECT_EQ(line.OnCall, c.OnCall) << c.Arguments.join(Q(" ")).toStdString();
        EXPECT_EQ(line.ProfileName, c.Profile) << c.Arguments.join(Q(" ")).toStdString();
    }
}

// What is answered before any window: usage and version, and wrong use with the error.
TEST(StartUpRules, TheCommandLineIsCheckedBeforeAnyWindow) {
    using O = TCommandLineCheck;
    // The text is a part to be found in the answer, not the whole of it. An empty one is found in
    // anything, so for the rows that run it is the later check for emptiness that counts.
    const struct {
        QStringList Arguments;
        TCommandLineCheck::TOutcome Outcome;
        const char *Text;
    } cases[] = {
        {{}, O::Run, ""},
        {{Q("-trace"), Q("-demo"), Q("Reception")}, O::Run, ""},
        {{Q("-debug"), Q("-oncall")}, O::Run, ""},
        {{Q("--demo"), Q("--trace")}, O::Run, ""},
        // The class library's own options pass to it.
        {{Q("-platform"), Q("offscreen"), Q("-display"), Q(":16"), Q("-style"), Q("Fusion"), Q("-reverse")},
         O::Run,
         ""},
        {{Q("--help")}, O::Usage, "Usage: pultra [options] [profile]"},
        {{Q("-h")}, O::Usage, "-demo"},
        {{Q("-demo"), Q("--help")}, O::Usage, "-trace"},
        {{Q("--version")}, O::Version, "Pultra " PULTRA_VERSION_TEXT "\n"},
        {{Q("--bogus")}, O::WrongUse, "pultra: Unknown option 'bogus'.\nTry 'pultra --help'.\n"},
        {{Q("-Demo")}, O::WrongUse, "Unknown option 'Demo'"},
        {{Q("-trace=2")}, O::WrongUse, "Unexpected value after '-trace'"},
        {{Q("Reception"), Q("-demo")}, O::WrongUse, "pultra: unexpected argument: Reception\n"},
        {{Q("Desk"), Q("Reception")}, O::WrongUse, "unexpected argument: Desk"},
        {{Q("/tmp/notes.txt")}, O::WrongUse, "unexpected argument: /tmp/notes.txt"},
        {{Q("--"), Q("-demo")}, O::Run, ""},
        {{Q("--")}, O::Run, ""},
        {{Q("--"), Q("-demo"), Q("Desk")}, O::WrongUse, "unexpected argument: -demo"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Arguments.join(Q(" ")).toStdString());
        // The path put in front ends in "Pultra", while the rows expect errors beginning with
        // "pultra:", so the name in the messages does not simply repeat the path.
        const TCommandLineCheck check =
            CheckCommandLine(QStringList{Q("/usr/lib/pultra/Pultra")} + c.Arguments);
        EXPECT_EQ(check.Outcome, c.Outcome) << check.Text.toStdString();
        EXPECT_TRUE(check.Text.contains(Q(c.Text))) << check.Text.toStdString();
        // Every answer and error ends with a line break; a run prints nothing.
        EXPECT_EQ(check.Text.isEmpty(), c.Outcome == O::Run);
        EXPECT_TRUE(check.Text.isEmpty() || check.Text.endsWith(QLatin1Char('\n')));
    }
}

// --help and pultra(1) say the same of what the log holds without -debug.
TEST(StartUpRules, TheUsageAndTheManualPageSayWhatTheLogHoldsWithoutDebug) {
    // Collapsing line breaks and runs of blanks into single blanks makes the comparison
    // independent of where either text wraps its lines.
    const QString usage = CheckCommandLine({Q("pultra"), Q("--help")}).Text.simplified();
    const qsizetype from = usage.indexOf(Q("Without it"));
    ASSERT_GE(from, 0) << usage.toStdString();
    // The sentence runs up to and including the first full stop followed by a blank; the dot in
    // "PultraConfig.xml" has none after it and does not end it. With a start at 100 and the stop
    // at 180 the length is 180 + 1 - 100 = 81, which just takes in the stop.
    const QString sentence = usage.mid(from, usage.indexOf(Q(". "), from) + 1 - from);
    EXPECT_TRUE(sentence.contains(Q("PultraConfig.xml"))) << sentence.toStdString();
    QFile page(Q(PULTRA_SOURCE_DIR "/resources/man/pultra.1"));
    ASSERT_TRUE(page.open(QIODevice::ReadOnly));
    QStringList words;
    // A manual page line that begins with a dot starts with a formatting request. Its first word
    // is dropped and the rest kept, so ".B word" gives "word", while a request standing alone
    // gives an empty text that the later collapsing removes.
    for (const QString &line : QString::fromUtf8(page.readAll()).split(QLatin1Char('\n')))
        words << (line.startsWith(QLatin1Char('.')) ? line.section(QLatin1Char(' '), 1) : line);
    EXPECT_TRUE(words.join(QLatin1Char(' ')).simplified().contains(sentence)) << sentence.toStdString();
}

TEST(StartUpRules, CommandLineProfileFileStaysInTheProfilesFolder) {
    // An extension given by the user is replaced, not added to: "Desk.ini" becomes "Desk.pfs".
    EXPECT_EQ(CommandLineProfileFile(Q("/p"), Q("Desk.ini")), Q("/p/Desk.pfs"));
    EXPECT_EQ(CommandLineProfileFile(Q("/p"), Q("Reception")), Q("/p/Reception.pfs"));
    // Refusal is an empty path. The names cover a parent folder, separators of both kinds, an
    // empty name, a line break and a leading colon, with which Qt marks its built-in resources.
    for (const char *bad : {"../Desk", "a/b", "a\\b", "", "x\ny", ":Desk", ":/x"})
        EXPECT_TRUE(CommandLineProfileFile(Q("/p"), Q(bad)).isEmpty()) << bad;
    // The zero character is put in by hand because a C string in the list above would end at it,
    // leaving just the acceptable name "a".
    EXPECT_TRUE(CommandLineProfileFile(Q("/p"), Q("a") + QChar(0) + Q("b")).isEmpty());
}

TEST(StartUpRules, DisplayChecks) {
    // Each side is tested by itself: here the width is ample and the height too small, next the
    // height is enough and the width one pixel short. Exactly 800 by 600 is accepted.
    EXPECT_FALSE(IsDisplaySizeSufficient(1024, 576));
    EXPECT_FALSE(IsDisplaySizeSufficient(799, 600));
    EXPECT_TRUE(IsDisplaySizeSufficient(800, 600));
    // The limit is 16 bits: 15 is the last depth refused, and 16 the first accepted.
    for (int depth : {1, 4, 8, 15})
        EXPECT_FALSE(IsColourDepthSufficient(depth)) << depth;
    for (int depth : {16, 24, 32, 30})
        EXPECT_TRUE(IsColourDepthSufficient(depth)) << depth;
}

// The seams, the message box hook and the modal runner are process-wide, so the constructor sets
// them and the destructor puts them back. The window is left for the test to make, because it
// takes its arguments and display from the seams.
class PultraFormTest : public ConsoleTest {
protected:
    PultraFormTest() {
        // No splash time, so that a start does not wait.
        StartUpSeams().SplashTimeMs = 0;
        // The trace switch is on by default because many tests read the trace; one that passes
        // other arguments replaces this list before making its window.
        StartUpSeams().Arguments = std::make_unique<QStringList>(QStringList{Q("-trace")});
        // Each box is noted in the order shown and answered with OK, so none waits for a user. The
        // hook refers to this fixture and must be taken out before the fixture goes.
        SetMessageBoxHook([this](const MessageBoxInfo_t &info) {
            boxes.push_back(info.Text);
            return IDOK;
        });
        // The start-up login dialog is cancelled.
        SetModalRunner([](QDialog *) { return 2; });
        // Not a first run: the program's registry key exists.
        TRegistry registry(TRegistryRoot::CurrentUser);
        registry.OpenKey(Q("Software\\Ovarn\\Korvo\\Pultra"), true);
        registry.WriteString(Q("Language"), Q("enu"));
    }
    // The window goes first, while the hook and the runner can still answer whatever its end may
    // show. Only then are they removed and the seams set back to their defaults.
    ~PultraFormTest() override {
        form.reset();
        SetMessageBoxHook(nullptr);
        SetModalRunner(nullptr);
        StartUpSeams() = TStartUpSeams();
    }

    // The trace written since the test began.
    QString TraceText() const { return traceMark.Text(); }

    // As a member it is made before the constructor's body and before any window, so the trace of
    // a window's making lies after the mark.
    TTraceLogMark traceMark;
    std::unique_ptr<TPultraForm> form;
    std::vector<QString> boxes;
};

// A start whose login dialog is cancelled has to ask for the program's end, show no window and no
// message box, and leave a complete but idle window. Freeing it must then clear the global pointer
// and end the threads it began.
TEST_F(PultraFormTest, CancelledStartUpLoginEndsAtLocationTwo) {
    // Taken before the window is made, as the number to come back to.
    const int threads = ThreadCount();
    form = std::make_unique<TPultraForm>();
    form->Start();
    EXPECT_TRUE(form->TerminateRequested());
    EXPECT_TRUE(form->Terminating());
    EXPECT_TRUE(form->Session().LoginCancelled());
    EXPECT_FALSE(form->isVisible());
    EXPECT_EQ(PultraForm, form.get());
    // The location number tells at which point of the start the end was decided. Number 2 stands
    // for the cancelled login here, number 1 for a display that is not good enough.
    EXPECT_TRUE(TraceText().contains(Q("m_Terminating = true, location 2")));
    EXPECT_TRUE(boxes.empty());
    // Components with their design values, the timers all off.
    EXPECT_EQ(form->TelephonyEngine->Timeout(), 10);
    EXPECT_EQ(form->TelephonyEngine->KeepAlive(), 1);
    EXPECT_EQ(form->TelephonyEngine->Retry(), 2);
    EXPECT_EQ(form->Session().ConnectionState(), CS_DISCONNECTED);
    EXPECT_EQ(form->Session().SystemInfo().Version, Q("?"));
    for (const QTimer *timer : std::initializer_list<const QTimer *>{
             &form->Calls().Timer1Second(), &form->OperatorPanel().LedTimer(),
             form->Session().ShowLoginFormTimer(), form->StatusBarArea().LoginHistoryTimer()})
        EXPECT_FALSE(timer->isActive()) << timer->objectName().toStdString();
    EXPECT_EQ(form->Session().ShowLoginFormTimer()->interval(), 3000);
    EXPECT_EQ(form->StatusBarArea().LoginHistoryTimer()->interval(), 120000);
    form.reset();
    EXPECT_EQ(PultraForm, nullptr);
    // Threads may need a moment to finish after the window is freed, so the count is polled for up
    // to five seconds.
    EXPECT_TRUE(PumpEventsUntil([&] { return ThreadCount() <= threads; }, 5000))
        << "a thread was left running";
}

// Each area makes its own timers, under the names and with the intervals they always had, all off
// until the area starts them.
TEST_F(PultraFormTest, EachAreaOwnsItsTimers) {
    form = std::make_unique<TPultraForm>();
    // The accessors return the timers themselves, so name, interval and state are read from the
    // very objects the areas use. The window is made but not started, which is why all of them
    // must be off.
    const struct {
        const QTimer *Timer;
        const char *Name;
        int Interval;
    } timers[] = {
        {&form->Calls().Timer1Second(), "Timer1Second", 1000},
        {&form->DirectoryView().UserPropertiesTimer(), "UserPropertiesTimer", 250},
        {&form->DirectoryView().RefreshStatusTimer(), "RefreshStatusTimer", 1000},
        {&form->DirectoryView().DirectoryViewTimer(), "DirectoryViewTimer", 2000},
        {&form->DirectoryView().RefreshTimer(), "RefreshTimer", 1000},
        {&form->Conferences()->RefreshConfListViewTimer(), "RefreshConfListViewTimer", 5000},
        {&form->Messaging().IMReconnectTimer(), "IMReconnectTimer", 1000},
        {&form->Messaging().KassoInitTimer(), "KassoInitTimer", 1000},
        {&form->OperatorPanel().LedTimer(), "LedTimer", 50},
    };
    for (const auto &t : timers) {
        EXPECT_EQ(t.Timer->objectName(), QString::fromLatin1(t.Name));
        EXPECT_EQ(t.Timer->interval(), t.Interval) << t.Name;
        EXPECT_FALSE(t.Timer->isActive()) << t.Name;
    }
}

// Making the window and starting it are separate steps. This runner counts dialogs, so a login
// begun by the constructor alone would be seen.
TEST_F(PultraFormTest, AWindowMadeWithoutItsStartRunsNoLoginAndShowsNothing) {
    int dialogs = 0;
    SetModalRunner([&](QDialog *) {
        ++dialogs;
        return 2;
    });
    form = std::make_unique<TPultraForm>();
    // Handles whatever the constructor may have posted, so that a login put off to the event loop
    // would be caught too.
    QApplication::processEvents();
    EXPECT_EQ(dialogs, 0);
    EXPECT_FALSE(form->TerminateRequested());
    EXPECT_FALSE(form->isVisible());
    EXPECT_EQ(form->Session().LoginForm(), nullptr);
    EXPECT_EQ(form->Session().ConnectionState(), CS_DISCONNECTED);
    EXPECT_FALSE(TraceText().contains(Q("m_Terminating = true")));
    // The runner above refers to a local counter, and the fixture frees the window after this body
    // has ended. The plain answer is put back before the counter goes out of scope.
    SetModalRunner([](QDialog *) { return 2; });
}

// The window reads the line as the check does: after "--" a switch's name is a profile's, and "--"
// names none.
TEST_F(PultraFormTest, TheWindowReadsTheCommandLineAsTheCheckDoes) {
    // Both files exist so that a wrong reading cannot hide: were "--" taken for a profile's name,
    // "--.pfs" would be there to be found and the path would not be empty.
    const QString profiles = GetUserDataPath(Q("/Profiles/"));
    ASSERT_TRUE(QDir().mkpath(profiles));
    for (const char *name : {"-demo.pfs", "--.pfs"}) {
        QFile file(profiles + Q(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    const struct {
        QStringList Arguments;
        bool Demo;
        const char *Profile;
    } cases[] = {
        {{Q("--"), Q("-demo")}, false, "-demo.pfs"},
        {{Q("--")}, false, ""},
        {{Q("-demo"), Q("--")}, true, ""},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Arguments.join(Q(" ")).toStdString());
        // Set anew for every row and before the window is made, since the window is to be judged
        // by these arguments and not by the fixture's.
        StartUpSeams().Arguments = std::make_unique<QStringList>(c.Arguments);
        form = std::make_unique<TPultraForm>();
        EXPECT_EQ(form->DemoMode(), c.Demo);
        // An empty name in the row means that no path at all is expected, not the bare folder.
        EXPECT_EQ(form->Session().LoginInfo().ProfilePath, *c.Profile ? profiles + Q(c.Profile) : QString());
        // Freed within the loop so that two windows do not exist at once; the next assignment
        // would otherwise build the new one before dropping the old.
        form.reset();
    }
}

TEST_F(PultraFormTest, TheTraceSwitchGatesTheWindowsTraceAndALongLineIsCutAt511) {
    const struct {
        QStringList Arguments;
        bool Written;
    } cases[] = {{{Q("-trace")}, true}, {{Q("-debug")}, true}, {{}, false}};
    const std::string long600(600, 'x');
    int n = 0;
    for (const auto &c : cases) {
        // The trace is read from the start of the test, so it still holds the earlier rows' lines.
        // The number in the marker tells this row's lines from those.
        const QString marker = QStringLiteral("switch case %1: ").arg(++n);
        StartUpSeams().Arguments = std::make_unique<QStringList>(c.Arguments);
        form = std::make_unique<TPultraForm>();
        form->Trace("%s%s", qUtf8Printable(marker), long600.c_str());
        // A text with "%" in it goes in as an argument and stays as it is.
        form->Trace("%s%s", qUtf8Printable(marker), "100% %s %n");
        form.reset();
        const QString trace = TraceText();
        // The limit counts the marker as well. "switch case 1: " has 15 characters, so 496 of the
        // 600 letters fit: 15 + 496 = 511.
        const QString cut = marker + QString(511 - marker.size(), QLatin1Char('x'));
        // The line break right after the 511 characters shows that the line ends there, and the
        // next check that no further letter was written. Without a switch neither line may be in
        // the trace.
        EXPECT_EQ(trace.contains(cut + QLatin1Char('\n')), c.Written) << n;
        EXPECT_FALSE(trace.contains(cut + QLatin1Char('x'))) << n;
        EXPECT_EQ(trace.contains(marker + Q("100% %s %n\n")), c.Written) << n;
    }
}

TEST_F(PultraFormTest, AFreedWindowLeavesNoProcessWideStateBehind) {
    form = std::make_unique<TPultraForm>();
    // The first half makes sure the handle was set while the window lived, so that finding it zero
    // afterwards means something.
    EXPECT_EQ(ApplicationMainWindow(), form->Handle());
    // As a login with the old-TLS setting leaves it.
    TSocketTransport::SetAllowOldTls(true);
    form.reset();
    EXPECT_EQ(PultraForm, nullptr);
    EXPECT_EQ(ApplicationMainWindow(), HWND{0});
    // This setting belongs to the transport class, not to a window, so unless it is put back it
    // would apply to whatever connects next in the process.
    EXPECT_FALSE(TSocketTransport::AllowOldTls());
    EXPECT_EQ(gp_UserList, nullptr);
    EXPECT_EQ(gp_CallList, nullptr);
}

// The areas end one by one with their announcements still connected: what one announces once a
// neighbour it reaches is gone goes nowhere, since every connection has its receiver as context.
TEST_F(PultraFormTest, WhatTheAreasAnnounceWhileTheWindowEndsReachesNoAreaThatIsGone) {
    form = std::make_unique<TPultraForm>();
    // Plain pointers are taken while the window is whole. Resetting a unique_ptr empties it before
    // it deletes the object, so the functions below, which run during that deletion, could no
    // longer go through the form.
    TSessionController *session = &form->Session();
    TProfileController *profile = &form->Profile();
    TCallPresenter *calls = &form->Calls();
    TClosingController *closing = &form->Closing();
    TDirectorySources *sources = &form->DirectorySources();
    std::vector<QString> reached;
    // Each announcement is made once the areas it reaches are freed (the messaging before the
    // conferences, the views and the switch before the upgrade check, and so on down the order).
    const auto after = [&](QObject *area, const char *name, std::function<void()> announce) {
        // QObject sends destroyed from its own destructor, which makes it a hook into the middle
        // of the window's end. The area given is the one whose end triggers the announcement; the
        // name is of the neighbour that must be gone already. The list of names has to outlive the
        // window, as it is filled by reference.
        QObject::connect(area, &QObject::destroyed, [&reached, name, announce] {
            announce();
            reached.push_back(QString::fromLatin1(name));
        });
    };
    after(form->Conferences(), "messaging", [=] {
        // The senders must still be alive here although the receivers are not, so what is emitted
        // at each step depends on the order in which the window ends its areas.
        emit session->LoggingIn();
        emit closing->WindowClosing();
        emit closing->ProgramEnding();
    });
    after(&form->Upgrade(), "views", [=] {
        emit profile->OptionsClosed(QString());
        emit sources->SourceLoaded();
    });
    after(&form->OperatorPanel(), "layout", [=] {
        emit calls->CallPanelsChanged();
        emit calls->HeldCallsPanelsChanged();
        emit calls->CallPanelsSizeChanged();
    });
    after(sources, "panels", [=] {
        emit calls->HistoryShown(true);
        emit calls->SystemTrayChanged();
        emit calls->ParkSlotChanged(0);
        emit calls->QueueChanged(0);
        emit profile->ProfileSavedByOperator();
        emit profile->SettingsApplied();
    });
    form.reset();
    // The names show that all four steps ran, and in which order. A change in the order of ending
    // fails here even if no announcement does harm.
    EXPECT_EQ(reached, (std::vector<QString>{Q("messaging"), Q("views"), Q("layout"), Q("panels")}));
}

// The call controls read the views' selections through the window's slots, which the window's end
// empties before the presenter goes: a read then answers no selection.
TEST_F(PultraFormTest, TheCallControlsReadNoSelectionOfAViewThatIsGone) {
    form = std::make_unique<TPultraForm>();
    {
        // The text is set with the box's signals held back, so nothing that listens for typing
        // starts a search. The blocker ends with the inner block.
        const QSignalBlocker quiet(form->SearchEditBox);
        form->SearchEditBox->setText(Q("Sales"));
    }
    // A plain pointer again, since the form's own pointer is already empty when the reads take
    // place.
    TCallPresenter *calls = &form->Calls();
    // The search text is seen while everything lives, so its absence later is a change and not
    // just how it always was.
    ASSERT_TRUE(calls->CallControlInputs().SearchTextPresent);
    std::vector<QString> reads;
    const auto readAfter = [&](QObject *view, const char *name) {
        QObject::connect(view, &QObject::destroyed, [&reads, calls, name] {
            // The read happens while the window is being taken apart, after the named view is gone
            // and with the presenter still there. All of the selection's values must then be
            // empty, false or zero.
            const TCallControlInputs in = calls->CallControlInputs();
            EXPECT_FALSE(in.EntrySelected) << name;
            EXPECT_TRUE(in.SelectedEntryNumber.isEmpty()) << name;
            EXPECT_EQ(in.ConferencesSelected, 0) << name;
            EXPECT_FALSE(in.SelectedConferenceCanAddCall) << name;
            reads.push_back(QString::fromLatin1(name) +
                            (in.SearchTextPresent ? Q(", search text") : QString()));
        });
    };
    readAfter(form->Conferences(), "conferences");
    readAfter(&form->DirectoryView(), "directory view");
    form.reset();
    // The search box is read while the directory view lives.
    EXPECT_EQ(reads, (std::vector<QString>{Q("conferences, search text"), Q("directory view")}));
}

TEST_F(PultraFormTest, QueueModeAndParkSlotsLoadAndSaveThroughTheSettingsTable) {
    form = std::make_unique<TPultraForm>();
    ASSERT_NE(gp_QueueMode, nullptr);
    ASSERT_NE(gp_ParkSlot, nullptr);
    // Searches the window's settings table by section number. A section that is missing comes back
    // with -1 and no functions, which the checks below turn into a clean stop instead of a call
    // through nothing.
    const auto find = [this](int section) {
        for (const TSettingsObject &object : form->Profile().SettingsObjects())
            if (object.Section == section)
                return object;
        return TSettingsObject{-1, nullptr, nullptr};
    };
    const TSettingsObject queues = find(TProfileSections::QueueMode);
    const TSettingsObject parkSlots = find(TProfileSections::ParkSlots);
    ASSERT_TRUE(queues.Load && queues.Save);
    ASSERT_TRUE(parkSlots.Load && parkSlots.Save);
    TStringList queueSection;
    queueSection.Add(Q("Queue 1 Name=Sales"));
    // The function gets the lines of the section alone, without its header.
    queues.Load(&queueSection);
    EXPECT_EQ(gp_QueueMode->Count(), 1);
    TStringList slotSection;
    slotSection.Add(Q("Park Slot 1 ID=701"));
    parkSlots.Load(&slotSection);
    // The keys in the file count from one and the slots in memory from zero, so "Park Slot 1 ID"
    // is slot 0.
    EXPECT_EQ(gp_ParkSlot->GetSlotID(0), Q("701"));
    TStringList saved;
    parkSlots.Save(&saved);
    EXPECT_EQ(saved.ToQStringList(), QStringList{Q("Park Slot 1 ID=701")});
    queues.Save(&saved);
    // Looked up by key because the same list was used for the park slots just before, and because
    // a queue may save more than its name.
    EXPECT_EQ(saved.Values(Q("Queue 1 Name")), Q("Sales"));
    form.reset();
    // Both objects live as long as the window. Their global pointers are null afterwards, so code
    // that runs later can tell that they are gone.
    EXPECT_EQ(gp_QueueMode, nullptr);
    EXPECT_EQ(gp_ParkSlot, nullptr);
}

TEST_F(PultraFormTest, CallFramesSitOnTheirPanels) {
    form = std::make_unique<TPultraForm>();
    ASSERT_NE(form->Calls().GetHeldCallsFrame(), nullptr);
    ASSERT_NE(form->Calls().AsideCallInfoFrame(), nullptr);
    ASSERT_NE(form->Calls().CallWaitList(), nullptr);
    EXPECT_EQ(form->Calls().GetHeldCallsFrame()->parentWidget(), form->HeldCallsPanel);
    EXPECT_EQ(form->Calls().AsideCallInfoFrame()->parentWidget(), form->AsidePanel);
    EXPECT_EQ(form->Calls().CallWaitList()->parentWidget(), form->AsidePanel);
    EXPECT_EQ(form->Calls().BsideCallInfoFrame()->parentWidget(), form->BsidePanel);
    // Hidden is asked for, not visible: the window itself is not shown in this test, and a child
    // of an unshown window counts as not visible even when nobody has hidden it.
    EXPECT_TRUE(form->Calls().CallWaitList()->isHidden()) << "the wait list is hidden at first";
    EXPECT_FALSE(form->Calls().IsWaitListShown());
    EXPECT_EQ(form->Calls().GetCallInfoListView(), form->Calls().AsideCallInfoFrame()->CallInfoListView);

    // The call information and the wait list share one panel and take turns: showing one hides the
    // other, and the flag follows the wait list.
    form->Calls().ShowCallInfoPanel(false);
    EXPECT_TRUE(form->Calls().IsWaitListShown());
    EXPECT_FALSE(form->Calls().CallWaitList()->isHidden());
    EXPECT_TRUE(form->Calls().AsideCallInfoFrame()->isHidden());
    form->Calls().ShowCallInfoPanel(true);
    EXPECT_FALSE(form->Calls().IsWaitListShown());
    EXPECT_TRUE(form->Calls().CallWaitList()->isHidden());
    EXPECT_FALSE(form->Calls().AsideCallInfoFrame()->isHidden());
    EXPECT_EQ(form->Calls().GetCurrentCall(), nullptr) << "no waiting call to take";
    EXPECT_EQ(form->Calls().ClearWaitListHighlight(), 0);

    gp_UserList->AddUser(Q("anna"), Q("205"), Q("Anna Berg"), {}, {}, {}, false);
    gp_HuntList->AddEntry(Q("Sales"), Q("400"), 0, 1, 0, 0, 0, true);
    // A number that is known wins over the user's name: "anna" with 400 gives the hunt group. In
    // "205@pbx" the part from the @ on is ignored, and with no number at all the user's name
    // decides.
    EXPECT_EQ(form->Calls().LookupDisplayName(Q("anna"), Q("400")), Q("Sales"));
    EXPECT_EQ(form->Calls().LookupDisplayName(QString(), Q("205@pbx")), Q("Anna Berg"));
    EXPECT_EQ(form->Calls().LookupDisplayName(Q("anna"), QString()), Q("Anna Berg"));
    form.reset();
}

TEST_F(PultraFormTest, SmallScreenShowsTheResolutionMessageAndEndsAtLocationOne) {
    // The width, 1024, and the depth of 32 bits are enough, so it is the height of 576 alone that
    // leads to the message.
    StartUpSeams().Display = std::make_unique<TDisplayCaps>(TDisplayCaps{1024, 576, 32, 1});
    form = std::make_unique<TPultraForm>();
    form->Start();
    // The box is counted before it is read, and one is all there may be: after the refusal the
    // start goes no further.
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_TRUE(boxes[0].startsWith(Q("This application requires the display adapter for your computer to be "
                                      "configured with a resolution of at least 800 by 600 pixels.")));
    EXPECT_TRUE(form->TerminateRequested());
    EXPECT_TRUE(TraceText().contains(Q("m_Terminating = true, location 1")));
    EXPECT_FALSE(TraceText().contains(Q("location 2")));
    EXPECT_EQ(form->Session().LoginForm(), nullptr) << "no login ran";
}

TEST_F(PultraFormTest, LowColourDepthShowsTheColourMessage) {
    // Here the size passes and only the 8 bits are too few, so the box can come from the colour
    // check alone.
    StartUpSeams().Display = std::make_unique<TDisplayCaps>(TDisplayCaps{1280, 1024, 8, 1});
    form = std::make_unique<TPultraForm>();
    form->Start();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0],
              Q("This application requires the display adapter for your computer to be configured for "
                "High Color (16 bit)."));
    EXPECT_TRUE(TraceText().contains(Q("m_Terminating = true, location 1")));
}

TEST_F(PultraFormTest, EveryMessageOfTheMapReachesItsHandler) {
    form = std::make_unique<TPultraForm>();
    const struct {
        UINT Number;
        const char *Handler;
    } table[] = {
        {1025, "OnIMMessageReceived"},  {1026, "OnIMLinkDown"},       {1028, "OnLoggedInSuccess"},
        {1029, "OnLoggedOutSuccess"},   {1030, "OnIMLoginFailed"},    {1031, "OnEngineConnectionLost"},
        {1032, "OnShowUserForwarding"}, {1033, "OnIMReloadServers"},  {1035, "OnIMPresenceRefresh"},
        {1036, "OnEnterAuthCode"},      {1037, "OnEnterAccountCode"}, {1038, "OnCloseCodePrompt"},
        {1039, "OnUpdateAvailable"},    {33269, "OnTrayNotify"},
    };
    // Gives the handler's name from the window's map, or an empty text for a number that is not in
    // it. The second case is used for the two numbers at the end.
    const auto mapped = [](UINT number) -> std::string {
        for (const auto &entry : TPultraForm::MessageMap())
            if (entry.Number == number)
                return entry.Name;
        return {};
    };
    // Equal sizes, together with a match for each row below, mean that the map holds nothing
    // beyond this table. A new message has to be added here as well.
    ASSERT_EQ(TPultraForm::MessageMap().size(), std::size(table));
    EXPECT_STREQ(form->LastDispatchedHandler(), "");
    const QString sessionClosed = Q("TelephonyEngineSessionClosed(): Reason=3");
    for (const auto &row : table) {
        EXPECT_EQ(mapped(row.Number), row.Handler) << row.Number;
        // The code prompts have tests of their own.
        if (row.Number >= 1036 && row.Number <= 1038)
            continue;
        // The trace only grows, so a session close from an earlier row could be taken for this
        // one's. The count from before the message makes the later wait ask for a new line.
        const int closedBefore = static_cast<int>(TraceText().count(sessionClosed));
        // Posting only puts the message in a queue, so the handler runs while events are pumped,
        // not in this call.
        ASSERT_TRUE(PostMessage(form->Handle(), row.Number, 0, 0));
        // The rows' handlers differ, so the record changes with every row.
        EXPECT_TRUE(
            PumpEventsUntil([&] { return std::string(form->LastDispatchedHandler()) == row.Handler; }, 5000))
            << row.Handler << " reached " << form->LastDispatchedHandler();
        // A lost link is a session close with reason 3.
        if (row.Number == 1031) {
            EXPECT_TRUE(
                PumpEventsUntil([&] { return TraceText().count(sessionClosed) > closedBefore; }, 5000));
        }
    }
    // These two numbers lie inside the table's range but have no handler. They are dispatched
    // directly, with no queue between, and must come back with result 0.
    for (UINT chat : {1027u, 1034u}) {
        EXPECT_EQ(mapped(chat), "") << chat;
        TMessage msg;
        msg.Msg = chat;
        form->Dispatch(msg);
        EXPECT_EQ(msg.Result, 0);
    }
}

TEST_F(PultraFormTest, MenuShortCutsFireOnceThroughTheRoutingAndNotUnderAModalDialog) {
    form = std::make_unique<TPultraForm>();
    int fired = 0;
    // Counting, and not just noting a trigger, shows if one key press is handled twice, once by
    // the action's own short cut and once by the window's routing.
    QObject::connect(form->DialPadMenuItem, &QAction::triggered, [&] { ++fired; });
    SetMenuShortCut(form->DialPadMenuItem, ShortCut(vk::F(7)));
    EXPECT_EQ(form->DialPadMenuItem->shortcut(), QKeySequence(Qt::Key_F7));
    form->show();
    form->SearchEditBox->setFocus();
    // The focus changes through events once the window is up. Pressing the key earlier would not
    // test a key typed into the search box.
    ASSERT_TRUE(PumpEventsUntil([&] { return QApplication::focusWidget() == form->SearchEditBox; }, 5000));
    PressKey(form->SearchEditBox, Qt::Key_F7);
    EXPECT_EQ(fired, 1);
    // A disabled item takes no key.
    form->DialPadMenuItem->setEnabled(false);
    PressKey(form->SearchEditBox, Qt::Key_F7);
    EXPECT_EQ(fired, 1);
    form->DialPadMenuItem->setEnabled(true);
    // While a dialog is up without short cuts, the key reaches the dialog only.
    QDialog dialog;
    // The runner stands in for the open dialog: it presses the key in the main window's search box
    // while the modal call is still under way, then closes with 1.
    SetModalRunner([&](QDialog *) {
        PressKey(form->SearchEditBox, Qt::Key_F7);
        return 1;
    });
    ShowModalNoShortCut(&dialog);
    SetModalRunner([](QDialog *) { return 2; });
    // Still 1: neither the disabled item nor the modal dialog let the key through.
    EXPECT_EQ(fired, 1);
}

TEST_F(PultraFormTest, SettingsFileFirstLineOnly) {
    form = std::make_unique<TPultraForm>();
    const QString file = DocumentsDir() + Q("/Ovarn/Korvo/Pultra/Profiles/Settings.txt");
    // Without the file the first read has to create it. It writes the default line with 5, yet the
    // value handed back by that same read stays empty.
    QFile::remove(file);
    QString value;
    form->Profile().ReadSettingsValue(Q("TFTPConfigTimeout"), value);
    EXPECT_TRUE(value.isEmpty());
    EXPECT_EQ(ReadBytes(file).trimmed(), QByteArray("TFTPConfigTimeout=5"));
    WriteBytes(file, "TFTPConfigTimeout=12\r\n");
    form->Profile().ReadSettingsValue(Q("TFTPConfigTimeout"), value);
    EXPECT_EQ(value, Q("12"));
    // Emptied by hand so that the 12 from the read before cannot pass for an answer of the next
    // one.
    value.clear();
    // The key is there, but on the second line. Only the first line is looked at, so it is not
    // found.
    WriteBytes(file, "Other=1\r\nTFTPConfigTimeout=12\r\n");
    form->Profile().ReadSettingsValue(Q("TFTPConfigTimeout"), value);
    EXPECT_TRUE(value.isEmpty());
}

// Every start copies the site's templates and the shipped ones the site does not replace, each over a
// copy older than its source; a copy saved since (newer than its source) stays.
TEST_F(PultraFormTest, TemplatesComeFromTheSiteFirstAndACopyNewerThanItsSourceStays) {
    const QByteArray shipped = "[Profile Header]\r\nType=Template\r\n";
    const QByteArray site = "[Profile Header]\r\nType=Template\r\n; the site's\r\n";
    // The source is dated back so that a copy written during the test is clearly newer, however
    // coarse the file system's times are.
    const QDateTime hourAgo = QDateTime::currentDateTime().addSecs(-3600);
    // Qt sets a file's time only while the file is open. Opening for reading and writing keeps the
    // content, where writing alone would empty it.
    const auto setTime = [](const QString &path, const QDateTime &when) {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        ASSERT_TRUE(file.setFileTime(when, QFileDevice::FileModificationTime));
    };
    const QString source = ProgramDir() + Q("/Profiles/AdminTemplate1.pfs");
    WriteBytes(source, shipped);
    setTime(source, hourAgo);
    WriteBytes(ProgramDir() + Q("/Profiles/AdminTemplate3.pfs"), shipped);
    WriteBytes(SiteDir() + Q("/Profiles/AdminTemplate3.pfs"), site);
    WriteBytes(SiteDir() + Q("/Profiles/Reception.pfs"), site);
    // This one is marked as a profile and not as a template, which is what keeps it from being
    // copied.
    WriteBytes(SiteDir() + Q("/Profiles/Personal.pfs"), "[Profile Header]\r\nType=Profile\r\n");
    form = std::make_unique<TPultraForm>();
    const QString profiles = DocumentsDir() + Q("/Ovarn/Korvo/Pultra/Profiles/");
    const QString copy = profiles + Q("AdminTemplate1.pfs");
    EXPECT_EQ(ReadBytes(copy), shipped);
    // The copy takes over its source's time. That makes the rule work later: an untouched copy is
    // no newer than its source, while one saved by the user is.
    EXPECT_EQ(QFileInfo(copy).lastModified(), QFileInfo(source).lastModified());
    EXPECT_EQ(ReadBytes(profiles + Q("AdminTemplate3.pfs")), site);
    EXPECT_EQ(ReadBytes(profiles + Q("Reception.pfs")), site);
    EXPECT_FALSE(QFile::exists(profiles + Q("Personal.pfs"))) << "only templates come from the site";
    EXPECT_FALSE(QFile::exists(profiles + Q("AdminTemplate2.pfs")));

    // Saved here since: kept at the next start.
    WriteBytes(copy, "changed");
    // The old window is freed first; assigning straight away would build the second while the
    // first still exists.
    form.reset();
    form = std::make_unique<TPultraForm>();
    EXPECT_EQ(ReadBytes(copy), QByteArray("changed"));
    // A newer source (an upgrade's) replaces it.
    WriteBytes(source, shipped + "; newer\r\n");
    // A minute ahead of now puts the source after the copy written a moment ago.
    setTime(source, QDateTime::currentDateTime().addSecs(60));
    form.reset();
    form = std::make_unique<TPultraForm>();
    EXPECT_EQ(ReadBytes(copy), shipped + "; newer\r\n");
    // A sub-folder that is not a plain name is refused.
    form->Profile().PrepareProfileFolder(Q("../escape"));
    // The name climbs out of the profiles folder with "..", so the place where it would have
    // landed is checked.
    EXPECT_FALSE(QFile::exists(DocumentsDir() + Q("/Ovarn/Korvo/Pultra/escape")));
    // The flag is cleared first, so that finding it set afterwards can only come from preparing
    // the folder "201".
    form->Profile().SetNewProfileFolder(false);
    form->Profile().PrepareProfileFolder(Q("201"));
    EXPECT_TRUE(form->Profile().NewProfileFolder());
    EXPECT_TRUE(QFile::exists(DocumentsDir() + Q("/Ovarn/Korvo/Pultra/Profiles/201/AdminTemplate3.pfs")));
}

TEST_F(PultraFormTest, OwnUserInfoNeedsSeventyOneFields) {
    form = std::make_unique<TPultraForm>();
    // Builds a comma-separated reply with the given number of fields, counted from 0: number 67 is
    // the twinning number, 68 to 70 are flags that are on, and the rest is filler.
    const auto reply = [](int fields) {
        std::string text;
        for (int i = 0; i < fields; ++i) {
            // The comma goes before each field but the first, so 71 fields have 70 commas and no
            // empty field follows.
            if (i)
                text += ',';
            text += i == 67 ? "0711555" : (i >= 68 && i <= 70 ? "1" : "x");
        }
        return text;
    };
    // A reply of 48 fields ends before the ones of interest and changes nothing. With 71 the last
    // index is 70, the last flag needed.
    form->Profile().ProcessOwnUserInfo(reply(48));
    EXPECT_TRUE(form->Profile().UserForwarding().MobileTwinningNumber.isEmpty());
    EXPECT_FALSE(form->Profile().UserForwarding().MobileTwinning);
    form->Profile().ProcessOwnUserInfo(reply(71));
    EXPECT_EQ(form->Profile().UserForwarding().MobileTwinningNumber, Q("0711555"));
    EXPECT_TRUE(form->Profile().UserForwarding().MobileTwinning);
    EXPECT_TRUE(form->Profile().UserForwarding().IntFwdUnconditional);
    EXPECT_TRUE(form->Profile().UserForwarding().IntFwdBusyNoAnswer);
}

TEST_F(PultraFormTest, CaptionWithoutUserList) {
    form = std::make_unique<TPultraForm>();
    // A user name alone does not reach the caption: with no user list to give the operator's
    // entry, the program's name stands by itself.
    form->Session().LoginInfo().UserName = Q("201");
    form->Profile().UpdateCaption();
    EXPECT_EQ(form->windowTitle(), Q("Hollex Pultra"));
}

TEST_F(PultraFormTest, FailedSaveIsReportedAndTheRegistryIsWrittenAllTheSame) {
    form = std::make_unique<TPultraForm>();
    const QString profile = Path(Q("profile.pfs"));
    WriteBytes(profile,
               "[Profile Header]\r\nType=Profile\r\n[Voicemail Transfer]\r\nMailbox=100\r\nOdd Line=1\r\n");
    // The window takes over the profile object. The path to save to is kept apart from it and has
    // to be set as well, which the second half uses to send the save elsewhere.
    form->Profile().SetUserProfile(
        std::make_unique<TUserProfile>(form->Profile().ProfileSections(), profile));
    form->Profile().SetCurrentProfilePath(profile);
    // Kept as exact bytes, "Odd Line" included: a section that no settings object handles must
    // come through a save unchanged, while the program's own sections are added around it.
    const QByteArray unownedSection = QByteArray("[Voicemail Transfer]\r\nMailbox=100\r\nOdd Line=1\r\n");
    form->Profile().SaveProfile();
    EXPECT_TRUE(boxes.empty());
    const QByteArray saved = ReadBytes(profile);
    EXPECT_TRUE(saved.contains(unownedSection)) << saved.toStdString();
    EXPECT_TRUE(saved.contains("[Template Settings]"));
    EXPECT_TRUE(saved.contains("[Keyboard Mapping]"));

    // Unwritable: a folder stands where the file should be.
    const QString blocked = Path(Q("blocked.pfs"));
    // A folder cannot be opened for writing as a file by any user, so the save fails even where
    // file permissions would not stop it.
    QDir().mkpath(blocked);
    form->Profile().SetCurrentProfilePath(blocked);
    TRegistry registry(TRegistryRoot::CurrentUser);
    ASSERT_TRUE(registry.OpenKey(Q("Software\\Ovarn\\Korvo\\Pultra"), true));
    // The value is deleted so that its presence afterwards proves that the failed save still wrote
    // the registry.
    registry.DeleteValue(Q("Language"));
    form->Profile().SaveProfile();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0], Q("Unable to save profile."));
    TRegistry reread(TRegistryRoot::CurrentUser);
    ASSERT_TRUE(reread.OpenKeyReadOnly(Q("Software\\Ovarn\\Korvo\\Pultra")));
    EXPECT_TRUE(reread.ValueExists(Q("Language")));
    EXPECT_TRUE(reread.ValueExists(Q("Skin")));
}
