// The demo run as scripts/run starts it: the fake phone system program, the run script's profile
// step, the console with "-demo Demo" logged in through its dialog as Extn201, and calls made from
// the demo panel answered, held, taken back, transferred, parked, picked from the queue and released
// with the main window's buttons; the fake ended and started again on its port.
#include "console/SharedLists.h"
#include "console/calls/CallHistoryFrame.h"
#include "console/calls/CallHistoryListModel.h"
#include "console/calls/CallInfo.h"
#include "console/calls/Calllist.h"
#include "console/calls/Dialpad.h"
#include "console/calls/Makecall.h"
#include "console/calls/OnHoldFrame.h"
#include "console/calls/Parkslot.h"
#include "console/calls/QueuedCall.h"
#include "console/calls/Queuemode.h"
#include "console/mainform/PultraForm.h"
#include "console/mainform/callcommands/CallDialogs.h"
#include "console/mainform/datafiles/DataFileRouter.h"
#include "console/mainform/history/CallHistoryController.h"
#include "console/mainform/operatorpanel/OperatorPanel.h"
#include "console/mainform/profile/ProfileController.h"
#include "console/mainform/session/SessionController.h"
#include "console/people/Directory.h"
#include "console/people/PropertyListModel.h"
#include "console/people/UserList.h"
#include "console/settings/Login.h"
#include "console/settings/LoginRules.h"
#include "console/widgets/Dialogutilunit.h"
#include "engine/BusyLampStatus.h"
#include "engine/DemoEngine.h"
#include "engine/FormDemoEngine.h"
#include "engine/Korvo.h"
#include "engine/TelephonyEngine.h"
#include "tests/support/EventPump.h"
#include "tests/support/FakePhoneSystemProcess.h"
#include "tests/support/MainWindowSandbox.h"
#include "tests/support/TestText.h"
#include "tests/support/TypeKeys.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QToolButton>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <memory>

namespace {

constexpr int kWaitMs = 15000;

QString SourceRoot() {
    return Q(PULTRA_SOURCE_DIR);
}

bool FrameShows(TPultraForm &form, const QString &text) {
    QTreeWidget *list = form.Calls().AsideCallInfoFrame()->CallInfoListView;
    for (int i = 0; i < list->topLevelItemCount(); ++i)
        for (int c = 0; c < list->columnCount(); ++c)
            if (list->topLevelItem(i)->text(c) == text)
                return true;
    return false;
}

bool FrameEmpty(TPultraForm &form) {
    return form.Calls().AsideCallInfoFrame()->CallInfoListView->topLevelItemCount() == 0;
}

std::string Left(TPultraForm &form) {
    return "engine calls " + std::to_string(form.TelephonyEngine->CallCount()) + ", call list " +
           std::to_string(gp_CallList->Count()) + ", current " +
           (form.Calls().GetCurrentCall() ? "set" : "none") + ", held " +
           std::to_string(form.Calls().GetHeldCallsFrame()->GetHeldCallCount()) + ", frame rows " +
           std::to_string(form.Calls().AsideCallInfoFrame()->CallInfoListView->topLevelItemCount());
}

// The console holds no call: the call list, the current call, the held list. The engine's own list
// keeps a ringing call the panel dropped (its release comes as a copied call only), held by the
// engine alone.
bool NoCallLeft(TPultraForm &form) {
    for (int i = 0; i < form.TelephonyEngine->CallCount(); ++i)
        if (form.TelephonyEngine->Calls(i)->RefCount() != 1)
            return false;
    return gp_CallList->Count() == 0 && !form.Calls().GetCurrentCall() &&
           form.Calls().GetHeldCallsFrame()->GetHeldCallCount() == 0;
}

// The panel lists the demo's calls in a refresh it posts to the GUI thread, after the console may
// already have seen the change.
::testing::AssertionResult PanelRows(TFormDemoEngine *panel, int rows) {
    if (PumpEventsUntil([&] { return panel->ListView1->topLevelItemCount() == rows; }, kWaitMs))
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure()
           << "the panel lists " << panel->ListView1->topLevelItemCount() << " calls, not " << rows;
}

// The "Status" column of the panel's row of the call from or to that number; empty for none.
QString PanelState(TFormDemoEngine *panel, const QString &number) {
    for (int i = 0; i < panel->ListView1->topLevelItemCount(); ++i) {
        const QTreeWidgetItem *row = panel->ListView1->topLevelItem(i);
        if (row->text(1) == number || row->text(2) == number)
            return row->text(3);
    }
    return QString();
}

bool Connected(TPultraForm &form) {
    return form.ConnectionStatusPanel->text() == Q("Connected");
}

// The demo as scripts/run starts it, logged in as Extn201 with the panel up.
class DemoRunWindow {
public:
    ::testing::AssertionResult Start() {
        fake = std::make_unique<FakePhoneSystemProcess>(Q(FAKE_PHONE_SYSTEM_PROGRAM));
        if (!fake->Start({Q("--port"), Q("0")}))
            return ::testing::AssertionFailure() << fake->Output().constData();
        QProcess profile;
        profile.start(Q("bash"), {SourceRoot() + Q("/scripts/demo-profile"), sandbox.ProfilesFolder(),
                                  sandbox.Path(Q("registry")), QString::number(fake->Port())});
        if (!profile.waitForFinished(10000) || profile.exitCode() != 0)
            return ::testing::AssertionFailure() << "the profile step failed";
        sandbox.MakeForm({Q("-demo"), Q("Demo")}, [](TLoginForm *dialog) {
            return MainWindowSandbox::TypePasswordAndLogIn(dialog, Q("demo"));
        });
        if (Form().TerminateRequested() || !PumpEventsUntil([&] { return Connected(Form()); }, kWaitMs))
            return ::testing::AssertionFailure() << Form().ConnectionStatusPanel->text().toStdString();
        if (!PumpEventsUntil([&] { return Demo()->Panel() && gp_UserList->Ready(); }, kWaitMs))
            return ::testing::AssertionFailure() << "no panel, or no user list";
        return ::testing::AssertionSuccess();
    }
    // Ends the fake program (its link with it) and starts it again on the same port.
    void StopFake() { EXPECT_TRUE(fake->Stop()); }
    bool StartFakeAgain() {
        const QString port = QString::number(fake->Port());
        fake = std::make_unique<FakePhoneSystemProcess>(Q(FAKE_PHONE_SYSTEM_PROGRAM));
        return fake->Start({Q("--port"), port});
    }
    // The fake ends and comes back on its port while the login dialog that the lost link brings back
    // counts down; fails unless the console's retry logs in again.
    ::testing::AssertionResult LogInAgainAfterTheFakeComesBack() {
        SessionSeams().CountdownTickMs = 10;
        bool restarted = false;
        bool loggedIn = false;
        MainWindowSandbox::AnswerLoginDialogs([&](TLoginForm *d) {
            restarted = StartFakeAgain();
            loggedIn = PumpEventsUntil([&] { return Connected(Form()); }, 4 * kWaitMs);
            if (!loggedIn)
                d->CancelButton->click();
        });
        StopFake();
        PumpEventsUntil([&] { return loggedIn || Form().TerminateRequested(); }, 6 * kWaitMs);
        SessionSeams().CountdownTickMs = 1000;
        if (!restarted)
            return ::testing::AssertionFailure() << "the fake did not start again";
        if (!loggedIn)
            return ::testing::AssertionFailure() << Form().ConnectionStatusPanel->text().toStdString() << "\n"
                                                 << MainWindowSandbox::TraceText().right(2000).toStdString();
        return ::testing::AssertionSuccess();
    }
    TPultraForm &Form() { return sandbox.Form(); }
    TDemoEngine *Demo() { return Form().DemoEngine(); }
    TFormDemoEngine *Panel() { return Demo()->Panel(); }
    // As the operator's click on the main window would.
    bool Activate() { return static_cast<bool>(ActivateMainWindow(Form(), kWaitMs)); }
    bool Ringing(const QString &number) {
        return PumpEventsUntil(
            [&] { return FrameShows(Form(), Q("Alerting - Incoming")) && CurrentNumber() == number; },
            kWaitMs);
    }
    bool ConnectedTo(const QString &number) {
        return PumpEventsUntil(
            [&] {
                TCall *call = Form().Calls().GetCurrentCall();
                return call && call->ConnectionState() == CSConnected && call->CallingNumber() == number;
            },
            kWaitMs);
    }
    QString CurrentNumber() {
        TCall *call = Form().Calls().GetCurrentCall();
        return call ? call->CallingNumber() : QString();
    }
    bool Click(QAbstractButton *button) {
        if (!Activate() || !PumpEventsUntil([&] { return button->isEnabled(); }, kWaitMs))
            return false;
        button->click();
        return true;
    }
    std::string Left() { return ::Left(Form()); }
    // A call to the operator from the panel, from a user such as "Extn202".
    void MakeCall(const QString &caller) {
        Panel()->edtCLI->setText(caller);
        Panel()->btnMakeCall->click();
    }
    // The same, answered by the operator once it rings; fails unless it connects.
    ::testing::AssertionResult TakeCall(const QString &caller) {
        MakeCall(caller);
        return Answer(caller.mid(4));
    }
    // The call from that number rings and the operator answers it; fails unless it connects.
    ::testing::AssertionResult Answer(const QString &number) {
        if (!Ringing(number))
            return ::testing::AssertionFailure()
                   << "no ringing call from " << number.toStdString() << ": " << Left();
        if (!Click(Form().AnswerCallButton))
            return ::testing::AssertionFailure() << "the answer command stayed off";
        if (!ConnectedTo(number))
            return ::testing::AssertionFailure()
                   << "the call from " << number.toStdString() << " did not connect: " << Left();
        return ::testing::AssertionSuccess();
    }

    // Declared first: the window's link ends before the program it talks to.
    std::unique_ptr<FakePhoneSystemProcess> fake;
    MainWindowSandbox sandbox;
};

// The console's clock of the queue waits, ahead of the real one by what the test adds.
class QueueClockAhead {
public:
    QueueClockAhead() {
        SetQueueClock([this] { return QDateTime::currentDateTime().addSecs(m_Ahead); });
    }
    ~QueueClockAhead() { SetQueueClock(nullptr); }
    QueueClockAhead(const QueueClockAhead &) = delete;
    QueueClockAhead &operator=(const QueueClockAhead &) = delete;
    void Advance(int seconds) { m_Ahead += seconds; }

private:
    int m_Ahead = 0;
};

int MissedCalls(TPultraForm &form) {
    TCallHistory *history = form.History().Frame();
    return history ? history->Model(TCallHistory::MissedList)->Count() : -1;
}

bool LampHasDND(const QString &extension) {
    const TUserListEntry *user = gp_UserList ? gp_UserList->FindByExtension(extension) : nullptr;
    return user && (user->Status() & UserStatusDoNotDisturb) != 0;
}

} // namespace

TEST(DemoRun, PanelCallsAreAnsweredHeldTakenBackTransferredAndReleased) {
    FakePhoneSystemProcess fake{Q(FAKE_PHONE_SYSTEM_PROGRAM)};
    ASSERT_TRUE(fake.Start({Q("--port"), Q("0")})) << fake.Output().constData();
    {
        MainWindowSandbox sandbox;
        QProcess profile;
        profile.start(Q("bash"), {SourceRoot() + Q("/scripts/demo-profile"), sandbox.ProfilesFolder(),
                                  sandbox.Path(Q("registry")), QString::number(fake.Port())});
        ASSERT_TRUE(profile.waitForFinished(10000));
        ASSERT_EQ(profile.exitCode(), 0) << profile.readAllStandardError().constData();

        sandbox.MakeForm({Q("-demo"), Q("Demo")}, [](TLoginForm *dialog) {
            return MainWindowSandbox::TypePasswordAndLogIn(dialog, Q("demo"));
        });
        TPultraForm &form = sandbox.Form();
        ASSERT_FALSE(form.TerminateRequested());
        ASSERT_TRUE(
            PumpEventsUntil([&] { return form.ConnectionStatusPanel->text() == Q("Connected"); }, kWaitMs))
            << form.ConnectionStatusPanel->text().toStdString();
        ASSERT_TRUE(form.DemoMode());
        TDemoEngine *demo = form.DemoEngine();
        ASSERT_NE(demo, nullptr);
        // Offscreen there is no notification area: the panel comes up with the session.
        ASSERT_TRUE(PumpEventsUntil([&] { return demo->Panel() && demo->Panel()->isVisible(); }, kWaitMs));
        TFormDemoEngine *panel = demo->Panel();
        // As the operator's click on the main window would.
        const auto activate = [&] { return static_cast<bool>(ActivateMainWindow(form, kWaitMs)); };
        const auto ring = [&] {
            panel->edtCLI->setText(Q("Extn202"));
            panel->btnMakeCall->click();
            return PumpEventsUntil([&] { return FrameShows(form, Q("Alerting - Incoming")); }, kWaitMs);
        };
        const auto connected = [&] {
            return PumpEventsUntil(
                [&] {
                    return form.Calls().GetCurrentCall() &&
                           form.Calls().GetCurrentCall()->ConnectionState() == CSConnected;
                },
                kWaitMs);
        };

        // The names come from the user list once it is in.
        ASSERT_TRUE(PumpEventsUntil([&] { return gp_UserList->Ready(); }, kWaitMs));
        ASSERT_TRUE(ring());
        EXPECT_TRUE(form.AnswerCallButton->isEnabled());
        EXPECT_FALSE(form.HoldCallButton->isEnabled());
        // Who calls, from the demo's set-up and call information, named by the user list.
        EXPECT_TRUE(
            PumpEventsUntil([&] { return FrameRow(form, Q("Calling Number:")) == Q("202"); }, kWaitMs))
            << FrameRow(form, Q("Calling Number:")).toStdString();
        EXPECT_EQ(FrameRow(form, Q("Calling Name:")), Q("Extension 202"));
        EXPECT_EQ(FrameRow(form, Q("Called Number:")), Q("201"));
        ASSERT_TRUE(activate());
        form.AnswerCallButton->click();
        ASSERT_TRUE(connected());
        EXPECT_EQ(form.Calls().GetCurrentCall()->CallingNumber(), Q("202"));

        ASSERT_TRUE(activate());
        form.HoldCallButton->click();
        TOnHold *held = form.Calls().GetHeldCallsFrame();
        ASSERT_TRUE(
            PumpEventsUntil([&] { return held->GetHeldCallCount() == 1 && FrameEmpty(form); }, kWaitMs));
        EXPECT_EQ(held->HeldCallsListView->topLevelItem(0)->text(TOnHold::FromColumn),
                  Q("Extension 202 (202)"));
        EXPECT_EQ(held->HeldCallsListView->topLevelItem(0)->text(TOnHold::ToColumn),
                  Q("Extension 201 (201)"));
        held->HeldCallsListView->setCurrentItem(held->HeldCallsListView->topLevelItem(0));
        ASSERT_TRUE(activate());
        held->AnswerHeldCallButton->click();
        ASSERT_TRUE(connected());
        ASSERT_TRUE(PumpEventsUntil([&] { return held->GetHeldCallCount() == 0; }, kWaitMs));

        form.SearchEditBox->setText(Q("203"));
        ASSERT_TRUE(activate());
        form.TransferButton->click();
        ASSERT_TRUE(PumpEventsUntil([&] { return NoCallLeft(form) && FrameEmpty(form); }, kWaitMs))
            << Left(form);

        // A second call answered and hung up.
        ASSERT_TRUE(ring());
        ASSERT_TRUE(activate());
        form.AnswerCallButton->click();
        ASSERT_TRUE(connected());
        form.HangupButton->click();
        ASSERT_TRUE(PumpEventsUntil([&] { return NoCallLeft(form) && FrameEmpty(form); }, kWaitMs))
            << Left(form);

        // A third released by the panel while it rings.
        ASSERT_TRUE(ring());
        ASSERT_TRUE(PanelRows(panel, 1));
        panel->ListView1->setCurrentItem(panel->ListView1->topLevelItem(0));
        panel->btnDropCall->click();
        ASSERT_TRUE(PumpEventsUntil([&] { return NoCallLeft(form) && FrameEmpty(form); }, kWaitMs))
            << Left(form);
        EXPECT_TRUE(demo->Calls().empty());
        EXPECT_LE(form.TelephonyEngine->CallCount(), 1);
        EXPECT_EQ(form.ConnectionStatusPanel->text(), Q("Connected"));
        sandbox.FreeForm();
    }
    EXPECT_TRUE(fake.Stop());
}

TEST(DemoRun, ALoopOfCallsLeavesNoCallNorRowBehindBeyondTheHistoryCapAndTheListKeepsItsColours) {
    DemoRunWindow run;
    ASSERT_TRUE(run.Start());
    TPultraForm &form = run.Form();
    TFormDemoEngine *panel = run.Panel();
    QTreeWidget *list = form.Calls().AsideCallInfoFrame()->CallInfoListView;
    const qint64 listColours = list->header()->palette().cacheKey();
    constexpr int kCalls = 105;
    for (int i = 0; i < kCalls; ++i) {
        ASSERT_TRUE(run.TakeCall(Q("Extn202"))) << "call " << i;
        ASSERT_TRUE(run.Click(form.HangupButton));
        ASSERT_TRUE(PumpEventsUntil([&] { return NoCallLeft(form) && FrameEmpty(form); }, kWaitMs))
            << "call " << i << ": " << run.Left();
    }
    EXPECT_LE(form.TelephonyEngine->CallCount(), 1);
    EXPECT_TRUE(run.Demo()->Calls().empty());
    EXPECT_TRUE(PanelRows(panel, 0));
    // Every list of the history keeps the last 100 calls at most.
    TCallHistory *history = form.History().Frame();
    ASSERT_NE(history, nullptr);
    for (int l = 0; l < TCallHistory::ListCount; ++l)
        EXPECT_LE(history->ListView(static_cast<TCallHistory::TList>(l))->model()->rowCount(), 100) << l;
    EXPECT_EQ(history->ListView(TCallHistory::InList)->model()->rowCount(), 100);
    // The status colour changed with every call on the frame's border only: the list inside never
    // took it on, so its header drew from the same palette all along.
    EXPECT_EQ(list->header()->palette().cacheKey(), listColours);
    run.sandbox.FreeForm();
}

TEST(DemoRun, ParkedToASlotAndBackPagedAndTheConferenceShown) {
    DemoRunWindow run;
    ASSERT_TRUE(run.Start());
    TPultraForm &form = run.Form();
    // The conference view's "Sales" comes from the demo's files.
    form.ConferenceViewButton->click();
    EXPECT_TRUE(PumpEventsUntil(
        [&] {
            QTreeWidget *view = form.ConferenceListView;
            return view->topLevelItemCount() == 1 && view->topLevelItem(0)->text(0) == Q("Sales");
        },
        kWaitMs));

    // A call parked on slot 702 lights it, and comes back with a click on it.
    TFormDemoEngine *panel = run.Panel();
    ASSERT_TRUE(run.TakeCall(Q("Extn202")));
    ASSERT_EQ(gp_ParkSlot->GetSlotID(1), Q("702"));
    ASSERT_TRUE(run.Click(form.ParkSlotButton[1]));
    ASSERT_TRUE(PumpEventsUntil([&] { return gp_ParkSlot->IsSlotParked(1) && FrameEmpty(form); }, kWaitMs))
        << run.Left();
    EXPECT_EQ(gp_ParkSlot->GetParkedCaller(1), Q("202"));
    EXPECT_FALSE(gp_ParkSlot->IsSlotParked(0));
    // The slot's button follows the engine's park event.
    EXPECT_TRUE(form.ParkSlotButton[1]->text().startsWith(Q("[702]: ")))
        << form.ParkSlotButton[1]->text().toStdString();
    EXPECT_EQ(run.Demo()->Calls().at(0).State, TDEMOCALL::Parked);
    ASSERT_TRUE(run.Click(form.ParkSlotButton[1]));
    ASSERT_TRUE(run.ConnectedTo(Q("202")));
    EXPECT_TRUE(PumpEventsUntil([&] { return !gp_ParkSlot->IsSlotParked(1); }, kWaitMs));
    EXPECT_FALSE(form.ParkSlotButton[1]->text().startsWith(Q("[702]: ")))
        << form.ParkSlotButton[1]->text().toStdString();
    ASSERT_TRUE(run.Click(form.HangupButton));
    ASSERT_TRUE(PumpEventsUntil([&] { return NoCallLeft(form) && FrameEmpty(form); }, kWaitMs)) << run.Left();

    // A page connects the operator to the group until the operator hangs up; the next call rings.
    ASSERT_TRUE(run.Activate());
    ASSERT_TRUE(form.TelephonyEngine->Page(Q("Main")));
    ASSERT_TRUE(PumpEventsUntil(
        [&] {
            TCall *call = form.Calls().GetCurrentCall();
            return call && call->PagingCall() && call->ConnectionState() == CSConnected;
        },
        kWaitMs))
        << run.Left();
    ASSERT_TRUE(run.Click(form.HangupButton));
    ASSERT_TRUE(PumpEventsUntil([&] { return NoCallLeft(form) && FrameEmpty(form); }, kWaitMs)) << run.Left();
    run.MakeCall(Q("Extn203"));
    EXPECT_TRUE(run.Ringing(Q("203"))) << run.Left();

    // Only the window manager's close box minimises the panel; the program's own close at its end
    // (the application's quit closes every window first) still closes it, or the program never ends.
    panel->close();
    EXPECT_FALSE(panel->isVisible());
    run.sandbox.FreeForm();
}

TEST(DemoRun, QueuedCallersReachTheOperatorAfterCompleteAndByTheQueueButton) {
    DemoRunWindow run;
    ASSERT_TRUE(run.Start());
    TPultraForm &form = run.Form();
    TFormDemoEngine *panel = run.Panel();
    panel->RadioButton1->setChecked(true);
    panel->RadioButton1Click();
    ASSERT_EQ(panel->GroupComboBox->currentText(), Q("Main"));
    for (const char *caller : {"Extn202", "Extn203", "Extn204", "Extn205"}) {
        panel->edtCLI->setText(Q(caller));
        panel->btnMakeGroupCall->click();
    }
    ASSERT_TRUE(run.Answer(Q("202")));
    ASSERT_TRUE(run.Click(form.HoldCallButton));
    ASSERT_TRUE(run.Answer(Q("203")));
    ASSERT_TRUE(run.Click(form.TransferCompleteButton));
    // The next caller in the queue rings at once.
    ASSERT_TRUE(run.Ringing(Q("204"))) << run.Left();
    ASSERT_TRUE(PumpEventsUntil([&] { return gp_QueueMode->GetCallsInQueue(0) == 1; }, kWaitMs))
        << gp_QueueMode->GetCallsInQueue(0);
    // The queue button takes the caller waiting in the queue; the ringing one waits again.
    ASSERT_TRUE(run.Click(form.QueueButton[0]));
    ASSERT_TRUE(run.ConnectedTo(Q("205"))) << run.Left();
    EXPECT_TRUE(PumpEventsUntil([&] { return gp_QueueMode->GetCallsInQueue(0) == 1; }, kWaitMs));
    run.sandbox.FreeForm();
}

TEST(DemoRun, LogsInAgainWhenTheFakeComesBackAndTheLampsShowThePanelsStatesAfterEachLogin) {
    DemoRunWindow run;
    ASSERT_TRUE(run.Start());
    TPultraForm &form = run.Form();
    // Extn203 is set to do not disturb on the panel.
    run.Demo()->SetUserStatus(2, false, true, false, false);
    run.Demo()->DoBLFBroadcast();
    ASSERT_TRUE(PumpEventsUntil([] { return LampHasDND(Q("203")); }, kWaitMs));

    // The fake program ends and comes back on its port: the console's retry logs in again.
    ASSERT_TRUE(run.LogInAgainAfterTheFakeComesBack());
    EXPECT_EQ(run.Demo()->SessionUser(), 0);
    EXPECT_TRUE(PumpEventsUntil([] { return LampHasDND(Q("203")); }, kWaitMs)) << "after the new session";

    // File > Login again: the new session's lamps are the panel's states again.
    const int sessions =
        static_cast<int>(MainWindowSandbox::TraceText().count(Q("TelephonyEngineSessionOpen()")));
    MainWindowSandbox::AnswerLoginDialogs([&](TLoginForm *d) {
        d->UserPasswordEdit->setText(Q("demo"));
        d->OKButton->click();
    });
    form.FileLogin->trigger();
    ASSERT_TRUE(PumpEventsUntil(
        [&] {
            return MainWindowSandbox::TraceText().count(Q("TelephonyEngineSessionOpen()")) > sessions &&
                   Connected(form) && gp_UserList->Ready() && gp_UserList->Count() == 7;
        },
        kWaitMs));
    EXPECT_TRUE(PumpEventsUntil([] { return LampHasDND(Q("203")); }, kWaitMs));
    EXPECT_FALSE(LampHasDND(Q("202")));
    run.sandbox.FreeForm();
}

TEST(DemoRun, TheQueueButtonTakesWhoWaitedLongestAndACallerTurnedDownIsNoMissedCall) {
    QueueClockAhead clock;
    DemoRunWindow run;
    ASSERT_TRUE(run.Start());
    TPultraForm &form = run.Form();
    TFormDemoEngine *panel = run.Panel();
    ASSERT_EQ(MissedCalls(form), 0);
    ASSERT_TRUE(run.TakeCall(Q("Extn202")));
    panel->RadioButton1->setChecked(true);
    panel->RadioButton1Click();
    for (const char *caller : {"Extn203", "Extn204", "Extn205"}) {
        panel->edtCLI->setText(Q(caller));
        panel->btnMakeGroupCall->click();
    }
    ASSERT_TRUE(PumpEventsUntil([&] { return gp_QueueMode->GetCallsInQueue(0) == 3; }, kWaitMs));
    // The callers wait a minute.
    clock.Advance(60);
    ASSERT_TRUE(run.Click(form.HoldCallButton));
    ASSERT_TRUE(run.Answer(Q("203")));
    ASSERT_TRUE(run.Click(form.TransferCompleteButton));
    ASSERT_TRUE(run.Ringing(Q("204"))) << run.Left();

    // Hang Up on the ringing caller: it waits in the queue again, in front of 205, and was not missed.
    ASSERT_TRUE(run.Click(form.HangupButton));
    ASSERT_TRUE(
        PumpEventsUntil([&] { return gp_QueueMode->GetCallsInQueue(0) == 2 && FrameEmpty(form); }, kWaitMs))
        << run.Left() << ", queued " << gp_QueueMode->GetCallsInQueue(0);
    EXPECT_EQ(MissedCalls(form), 0);
    EXPECT_GE(gp_QueueMode->GetLongestWaitTime(0), 60);

    // "Main" connects 204, who waited longest; 205's minute stays in the longest-wait box.
    const TQueuedCallList *queued = gp_QueueMode->GetCallQueue(0)->List();
    // In the phone system's order: 204 first.
    ASSERT_EQ(queued->GetCall(0)->CallId(), run.Demo()->DemoData().Groups[0].Queue.at(0));
    ASSERT_TRUE(run.Click(form.QueueButton[0]));
    ASSERT_TRUE(run.ConnectedTo(Q("204")))
        << run.Left() << ", current " << run.CurrentNumber().toStdString() << "\n"
        << MainWindowSandbox::TraceText().right(4000).toStdString();
    ASSERT_TRUE(PumpEventsUntil([&] { return gp_QueueMode->GetCallsInQueue(0) == 1; }, kWaitMs));
    form.OperatorPanel().Timer1SecondTimer();
    EXPECT_GE(gp_QueueMode->GetLongestWaitTime(0), 60);
    EXPECT_TRUE(form.LongestWaitTime[0]->text().startsWith(Q("01:")))
        << form.LongestWaitTime[0]->text().toStdString();
    EXPECT_EQ(MissedCalls(form), 0);
    run.sandbox.FreeForm();
}

TEST(DemoRun, ACallMadeWhileTheOperatorIsBusyRingsOnceTheOperatorIsFree) {
    DemoRunWindow run;
    ASSERT_TRUE(run.Start());
    TPultraForm &form = run.Form();
    ASSERT_TRUE(run.TakeCall(Q("Extn202")));
    run.MakeCall(Q("Extn206"));
    ASSERT_TRUE(run.Click(form.HangupButton));
    EXPECT_TRUE(run.Ringing(Q("206"))) << run.Left();
    run.sandbox.FreeForm();
}

TEST(DemoRun, TwoHeldCallsCannotBeConferencedInTheDemoSoTheCommandIsOff) {
    DemoRunWindow run;
    ASSERT_TRUE(run.Start());
    TPultraForm &form = run.Form();
    TOnHold *held = form.Calls().GetHeldCallsFrame();
    for (const char *caller : {"Extn202", "Extn203"}) {
        ASSERT_TRUE(run.TakeCall(Q(caller)));
        ASSERT_TRUE(run.Click(form.HoldCallButton));
        ASSERT_TRUE(PumpEventsUntil([&] { return FrameEmpty(form); }, kWaitMs)) << run.Left();
    }
    ASSERT_TRUE(PumpEventsUntil([&] { return held->GetHeldCallCount() == 2; }, kWaitMs));
    held->HeldCallsListView->setCurrentItem(held->HeldCallsListView->topLevelItem(0));
    // The demo phone system says it joins no calls: no command offers it.
    ASSERT_TRUE(PumpEventsUntil([&] { return held->AnswerHeldCallButton->isEnabled(); }, kWaitMs));
    EXPECT_FALSE(form.ConferenceCallMenuItem->isEnabled());
    EXPECT_FALSE(form.ConferenceButton->isEnabled());
    EXPECT_FALSE(held->ConferenceHeldCallsButton->isEnabled());
    EXPECT_FALSE(held->ConferenceHeldCallsMenuItem->isEnabled());
    run.sandbox.FreeForm();
}

TEST(DemoRun, NoCallIsLeftOnThePanelAfterTheFakeComesBack) {
    DemoRunWindow run;
    ASSERT_TRUE(run.Start());
    TPultraForm &form = run.Form();
    TFormDemoEngine *panel = run.Panel();
    ASSERT_TRUE(run.TakeCall(Q("Extn203")));
    ASSERT_TRUE(PanelRows(panel, 1));

    ASSERT_TRUE(run.LogInAgainAfterTheFakeComesBack());
    // The console shows no call after the new login, and neither does the panel.
    EXPECT_TRUE(PumpEventsUntil([&] { return panel->ListView1->topLevelItemCount() == 0; }, kWaitMs))
        << panel->ListView1->topLevelItem(0)->text(3).toStdString();
    EXPECT_TRUE(run.Demo()->Calls().empty());
    EXPECT_TRUE(gp_CallList->Count() == 0 && !form.Calls().GetCurrentCall() && FrameEmpty(form) &&
                form.Calls().GetHeldCallsFrame()->GetHeldCallCount() == 0)
        << run.Left();
    run.sandbox.FreeForm();
}

// A call parked in 703, one held and one connected when the link goes: after the automatic login the
// console holds only calls of the new session, through a new call, a dial-pad call and the unpark.
TEST(DemoRun, AfterTheAutomaticLoginTheConsoleShowsOnlyTheNewSessionsCalls) {
    DemoRunWindow run;
    ASSERT_TRUE(run.Start());
    TPultraForm &form = run.Form();
    TOnHold *held = form.Calls().GetHeldCallsFrame();
    ASSERT_EQ(gp_ParkSlot->GetSlotID(2), Q("703"));
    ASSERT_TRUE(run.TakeCall(Q("Extn202")));
    ASSERT_TRUE(run.Click(form.ParkSlotButton[2]));
    ASSERT_TRUE(PumpEventsUntil([&] { return gp_ParkSlot->IsSlotParked(2) && FrameEmpty(form); }, kWaitMs))
        << run.Left();
    ASSERT_TRUE(run.TakeCall(Q("Extn203")));
    ASSERT_TRUE(run.Click(form.HoldCallButton));
    ASSERT_TRUE(PumpEventsUntil([&] { return held->GetHeldCallCount() == 1 && FrameEmpty(form); }, kWaitMs))
        << run.Left();
    ASSERT_TRUE(run.TakeCall(Q("Extn204")));

    ASSERT_TRUE(run.LogInAgainAfterTheFakeComesBack());
    ASSERT_TRUE(PumpEventsUntil([&] { return gp_ParkSlot->IsSlotParked(2); }, kWaitMs));

    // The calls the console shows (current, held, listed) that the phone system does not have.
    const auto gone = [&] {
        QStringList demo;
        for (const TDEMOCALL &call : run.Demo()->Calls())
            demo << call.CallId;
        QStringList shown;
        const auto check = [&](const char *where, const TCall *call) {
            if (call && !demo.contains(call->Id()))
                shown << Q(where) + call->Id() + Q(" ") + call->CallingNumber() + Q("/") +
                             call->CalledNumber();
        };
        check("current ", form.Calls().GetCurrentCall());
        for (int i = 0; i < held->GetHeldCallCount(); ++i)
            check("held ", held->GetHeldCall(i));
        for (int i = 0; i < gp_CallList->Count(); ++i)
            check("listed ", gp_CallList->GetItem(i)->Call());
        return shown.join(Q(", ")).toStdString();
    };
    const auto connectedTo = [&](const QString &number) {
        return PumpEventsUntil(
            [&] {
                const TCall *call = form.Calls().GetCurrentCall();
                return call && call->ConnectionState() == CSConnected &&
                       (call->CalledNumber() == number || call->CallingNumber() == number);
            },
            kWaitMs);
    };
    const auto heldRows = [&] {
        QStringList rows;
        for (int i = 0; i < held->GetHeldCallCount(); ++i)
            rows << held->HeldCallsListView->topLevelItem(i)->text(1);
        return rows.join(Q(", ")).toStdString();
    };
    EXPECT_EQ(form.TelephonyEngine->CallCount(), 0);
    EXPECT_EQ(gone(), "");

    // F12, 205, Return: 205 connects, and nothing is held.
    SetModalRunner([](QDialog *dialog) {
        auto *makeCall = qobject_cast<TMakeCallForm *>(dialog);
        if (!makeCall)
            return 2;
        return MainWindowSandbox::RunDialog(dialog, [makeCall] {
            TypeKeys(makeCall->NumberEdit, Q("205"));
            PressReturn(makeCall->NumberEdit);
        });
    });
    ASSERT_TRUE(run.Activate());
    PressKey(form.focusWidget() ? form.focusWidget() : &form, Qt::Key_F12);
    ASSERT_TRUE(connectedTo(Q("205"))) << run.Left();
    EXPECT_EQ(held->GetHeldCallCount(), 0) << heldRows();
    EXPECT_TRUE(PumpEventsUntil([&] { return gone().empty(); }, kWaitMs)) << gone();

    // The dial pad holds 205 for 206.
    SetModalRunner([](QDialog *dialog) {
        auto *pad = qobject_cast<TDialPadForm *>(dialog);
        if (!pad)
            return 2;
        return MainWindowSandbox::RunDialog(dialog, [pad] {
            TypeKeys(pad->NumberEdit, Q("206"));
            pad->DialButton->click();
        });
    });
    ASSERT_TRUE(run.Click(form.DialPadButton));
    ASSERT_TRUE(connectedTo(Q("206"))) << run.Left();
    EXPECT_TRUE(PumpEventsUntil([&] { return gone().empty(); }, kWaitMs)) << gone();
    SetModalRunner([](QDialog *) { return 2; });

    // The slot gives 202 back; Hang Up ends it on console and panel alike.
    ASSERT_TRUE(run.Click(form.ParkSlotButton[2]));
    ASSERT_TRUE(connectedTo(Q("202"))) << run.Left();
    EXPECT_TRUE(PumpEventsUntil([&] { return gone().empty(); }, kWaitMs)) << gone();
    ASSERT_TRUE(run.Click(form.HangupButton));
    EXPECT_TRUE(PumpEventsUntil(
        [&] {
            const TCall *call = form.Calls().GetCurrentCall();
            return gone().empty() && !(call && call->CallingNumber() == Q("202"));
        },
        kWaitMs))
        << gone() << "; " << run.Left();
    run.sandbox.FreeForm();
}

TEST(DemoRun, TheUserPanelShowsADemoUserLoggedInAsTheLampsDo) {
    DemoRunWindow run;
    ASSERT_TRUE(run.Start());
    TPultraForm &form = run.Form();
    // The user and the directory's entry of the same name: without the entries the user's panel shows.
    form.SearchEditBox->setText(Q("Extension 203"));
    ASSERT_TRUE(run.Click(form.ShowDirectoryEntriesButton));
    const TPropertyListModel &model = *form.SearchResultsModel;
    const auto loginStatus = [&] {
        for (int row = 0; row < model.Count(); ++row)
            if (model.Caption(row) == Q("Login Status:"))
                return model.Value(row);
        return QString();
    };
    const auto rows = [&] {
        QStringList all;
        for (int row = 0; row < model.Count(); ++row)
            all << model.Caption(row) + Q("=") + model.Value(row);
        return all.join(Q("|")).toStdString();
    };
    EXPECT_TRUE(PumpEventsUntil([&] { return loginStatus() == Q("Logged In"); }, kWaitMs)) << rows();
    run.sandbox.FreeForm();
}

TEST(DemoRun, TheFirstExitAfterANewLoginAsksNothingForAnUnchangedProfile) {
    DemoRunWindow run;
    ASSERT_TRUE(run.Start());
    TPultraForm &form = run.Form();
    ASSERT_TRUE(PumpEventsUntil(
        [&] { return form.DataFiles().OwnUserEntry() != nullptr && form.Profile().SavedFormRemembered(); },
        kWaitMs));
    const std::size_t boxes = run.sandbox.MessageBoxes().size();
    form.FileExit->trigger();
    EXPECT_TRUE(form.TerminateRequested());
    EXPECT_EQ(run.sandbox.MessageBoxes().size(), boxes) << run.sandbox.MessageBoxes().back().toStdString();
    run.sandbox.FreeForm();
}

TEST(DemoRun, ATransferToANumberNobodyHasIsRefusedAndTheCallerStays) {
    DemoRunWindow run;
    ASSERT_TRUE(run.Start());
    TPultraForm &form = run.Form();
    TOnHold *held = form.Calls().GetHeldCallsFrame();
    ASSERT_TRUE(run.TakeCall(Q("Extn202")));

    // Transferred to a number nobody has: the phone system refuses, the status bar is told, and the
    // caller stays on the line, to be held and taken back. (The queue mode's second tick writes the
    // status bar too: the text handed to it is read.)
    QStringList said;
    QObject::connect(&form.Calls(), &TCallPresenter::TransferRefused, &form.Calls(),
                     [&said](const QString &text) { said << text; });
    form.SearchEditBox->setText(Q("999"));
    ASSERT_TRUE(run.Click(form.TransferButton));
    ASSERT_TRUE(PumpEventsUntil([&] { return !said.isEmpty(); }, kWaitMs)) << run.Left();
    EXPECT_EQ(said, QStringList{Q("The transfer to 999 was refused. The caller is still connected.")});
    EXPECT_TRUE(run.ConnectedTo(Q("202"))) << run.Left();
    ASSERT_TRUE(run.Click(form.HoldCallButton));
    ASSERT_TRUE(PumpEventsUntil([&] { return held->GetHeldCallCount() == 1 && FrameEmpty(form); }, kWaitMs))
        << run.Left();
    EXPECT_EQ(held->HeldCallsListView->topLevelItem(0)->text(TOnHold::FromColumn), Q("Extension 202 (202)"));
    EXPECT_TRUE(PumpEventsUntil([&] { return PanelState(run.Panel(), Q("202")) == Q("OnHold"); }, kWaitMs));
    held->HeldCallsListView->setCurrentItem(held->HeldCallsListView->topLevelItem(0));
    ASSERT_TRUE(run.Click(held->AnswerHeldCallButton));
    ASSERT_TRUE(run.ConnectedTo(Q("202"))) << run.Left();
    EXPECT_TRUE(PumpEventsUntil([&] { return FrameRow(form, Q("Calling Number:")) == Q("202"); }, kWaitMs))
        << FrameRow(form, Q("Calling Number:")).toStdString();
    ASSERT_TRUE(run.Click(form.HangupButton));
    ASSERT_TRUE(PumpEventsUntil([&] { return NoCallLeft(form) && FrameEmpty(form); }, kWaitMs)) << run.Left();
    run.sandbox.FreeForm();
}

TEST(DemoRun, ADialPadCallHoldsTheConnectedCallOnThePanelTooAndANumberNobodyHasIsBarred) {
    DemoRunWindow run;
    ASSERT_TRUE(run.Start());
    TPultraForm &form = run.Form();
    TOnHold *held = form.Calls().GetHeldCallsFrame();
    ASSERT_TRUE(run.TakeCall(Q("Extn202")));
    // A dial pad call while 202 is connected: the console holds 202, and the panel shows it held.
    CallDialogs().DialPad = [](DialPadInfo_t &record, const QString &) {
        record.Number = "999";
        return DialogOK;
    };
    ASSERT_TRUE(run.Click(form.DialPadButton));
    ASSERT_TRUE(PumpEventsUntil([&] { return held->GetHeldCallCount() == 1; }, kWaitMs)) << run.Left();
    EXPECT_TRUE(PumpEventsUntil([&] { return PanelState(run.Panel(), Q("202")) == Q("OnHold"); }, kWaitMs))
        << PanelState(run.Panel(), Q("202")).toStdString();
    // The number nobody has is refused, and the call stays, shown so, until the operator hangs up;
    // there is nobody to transfer it to.
    ASSERT_TRUE(PumpEventsUntil([&] { return FrameShows(form, Q("Call Barred")); }, kWaitMs)) << run.Left();
    EXPECT_FALSE(form.TransferButton->isEnabled());
    EXPECT_FALSE(form.TransferCallMenuItem->isEnabled());
    // The panel redraws in a refresh the demo's thread posts.
    EXPECT_TRUE(
        PumpEventsUntil([&] { return PanelState(run.Panel(), Q("999")) == Q("Disconnected"); }, kWaitMs))
        << PanelState(run.Panel(), Q("999")).toStdString();
    ASSERT_TRUE(run.Click(form.HangupButton));
    ASSERT_TRUE(PumpEventsUntil(
        [&] { return FrameEmpty(form) && run.Panel()->ListView1->topLevelItemCount() == 1; }, kWaitMs))
        << run.Left();
    ASSERT_EQ(held->GetHeldCallCount(), 1);
    held->HeldCallsListView->setCurrentItem(held->HeldCallsListView->topLevelItem(0));
    ASSERT_TRUE(run.Click(held->AnswerHeldCallButton));
    ASSERT_TRUE(run.ConnectedTo(Q("202"))) << run.Left();
    EXPECT_TRUE(
        PumpEventsUntil([&] { return PanelState(run.Panel(), Q("202")) == Q("Connected"); }, kWaitMs));
    ASSERT_TRUE(run.Click(form.HangupButton));
    ASSERT_TRUE(PumpEventsUntil([&] { return NoCallLeft(form) && FrameEmpty(form); }, kWaitMs)) << run.Left();
    run.sandbox.FreeForm();
}

TEST(DemoRun, TheOperatorsForwardingIsKeptAndShownAgain) {
    DemoRunWindow run;
    ASSERT_TRUE(run.Start());
    TPultraForm &form = run.Form();
    EntryAttributes_t own;
    own.Extension = Q("201");
    form.DataFiles().SetForwardingEntry(own);
    struct RunnerReset {
        ~RunnerReset() { SetUserDirectoryRunner({}); }
    } reset;
    int shown = 0;
    ForwardingStatus_t seen;
    // The user-directory dialog: Follow Me to 123 and OK the first time, Cancel the second.
    SetUserDirectoryRunner([&](QStringList &, UserStatus_t &status) {
        seen = status.Forwarding;
        if (++shown > 1)
            return 2;
        status.Forwarding.FollowMe = true;
        status.Forwarding.FollowMeNumber = Q("123");
        status.Forwarding.Changed = true;
        return 1;
    });
    const auto properties = [&] {
        return gp_Korvo->TFTPUserDefine("UserInfo3|DirectoryForm:GetStatus", "nasystemw/user_info3",
                                        "Extn201");
    };
    ASSERT_TRUE(properties());
    ASSERT_TRUE(PumpEventsUntil([&] { return shown == 1; }, kWaitMs));
    EXPECT_FALSE(seen.FollowMe);
    // The operator's own setting, as the phone system reports it back.
    EXPECT_TRUE(
        PumpEventsUntil([&] { return form.TelephonyEngine->FollowMeToNumber() == Q("123"); }, kWaitMs));
    ASSERT_TRUE(properties());
    ASSERT_TRUE(PumpEventsUntil([&] { return shown == 2; }, kWaitMs));
    EXPECT_TRUE(seen.FollowMe);
    EXPECT_EQ(seen.FollowMeNumber, Q("123"));

    // The user's details show it too.
    form.SearchEditBox->setText(Q("Extension 201"));
    ASSERT_TRUE(run.Click(form.ShowDirectoryEntriesButton));
    const TPropertyListModel &model = *form.SearchResultsModel;
    const auto followMe = [&] {
        for (int row = 0; row < model.Count(); ++row)
            if (model.Caption(row).trimmed() == Q("Follow Me:"))
                return model.Value(row);
        return QString();
    };
    EXPECT_TRUE(PumpEventsUntil([&] { return !followMe().isEmpty() && followMe() != Q("Off"); }, kWaitMs))
        << followMe().toStdString();
    run.sandbox.FreeForm();
}
