// The demo run as scripts/run starts it: the fake phone system program, the run script's profile
// step, the console with "-demo Demo" logged in through its dialog as Extn201, and calls made from
// the demo panel answered, held, taken back, transferred and released with the main window's buttons.
#include "console/calls/CallInfo.h"
#include "console/calls/Calllist.h"
#include "console/calls/OnHoldFrame.h"
#include "console/mainform/PultraForm.h"
#include "console/people/UserList.h"
#include "engine/DemoEngine.h"
#include "engine/FormDemoEngine.h"
#include "engine/TelephonyEngine.h"
#include "tests/support/EventPump.h"
#include "tests/support/FakePhoneSystemProcess.h"
#include "tests/support/MainWindowSandbox.h"

#include <QAction>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QToolButton>
#include <QTreeWidget>

#include <gtest/gtest.h>

namespace {

constexpr int kWaitMs = 15000;

QString Q(const char *text) {
    return QString::fromUtf8(text);
}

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

// The value of the current-call frame's row with that caption; empty when there is none.
QString FrameRow(TPultraForm &form, const QString &caption) {
    QTreeWidget *list = form.Calls().AsideCallInfoFrame()->CallInfoListView;
    for (int i = 0; i < list->topLevelItemCount(); ++i)
        if (list->topLevelItem(i)->text(0) == caption)
            return list->topLevelItem(i)->text(1);
    return QString();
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
        const auto activate = [&] {
            form.activateWindow();
            return PumpEventsUntil([&] { return form.IsMainFormActive(); }, kWaitMs);
        };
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
        ASSERT_EQ(panel->ListView1->topLevelItemCount(), 1);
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
