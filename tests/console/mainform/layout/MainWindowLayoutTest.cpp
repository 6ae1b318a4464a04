// The main window's layout, park-slot panel and queue rows, logged in to the in-process phone system
// with profiles that configure queues and park slots: the splitters' limits, the compact view and
// back, the View items outside administrator mode, what the window asks the phone system to monitor,
// and the rows and buttons following the phone system's queue and park notices.
#include "console/calls/LineControlFrame.h"
#include "console/calls/Parkslot.h"
#include "console/calls/Queuemode.h"
#include "console/mainform/PultraForm.h"
#include "console/mainform/operatorpanel/OperatorPanelRules.h"
#include "console/settings/Login.h"
#include "console/settings/Templatesettings.h"
#include "platform/SegmentedProgressBar.h"
#include "tests/support/CallingMainWindow.h"
#include "tests/support/EventPump.h"
#include "tests/support/TestText.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFrame>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QPushButton>
#include <QScreen>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolButton>
#include <gtest/gtest.h>

#include <algorithm>

namespace {

// Upper bound in milliseconds for one wait; the conditions waited for are normally met much
// sooner.
constexpr int kWaitMs = 5000;

// Call this before LogIn, so that the login reads the added sections. A failed open is recorded as
// a fatal failure but returns only from this helper, so the calling test still goes on.
void AppendToProfile(const LoggedInMainWindow &window, const QByteArray &sections) {
    QFile profile(window.ProfilePath());
    ASSERT_TRUE(profile.open(QIODevice::Append));
    profile.write(sections);
}

// The profile numbers slots from 1, while the form's button array and the slot indexes used below
// start at 0: slot 701 is ParkSlotButton[0].
const QByteArray kParkSlots =
    "[Park Slots]\r\nPark Slot 1 ID=701\r\nPark Slot 2 ID=702\r\nPark Slot 3 ID=703\r\n";

// Counts whole-name matches, so a test can tell a file fetched once from one fetched repeatedly or
// not at all.
int FileRequests(const LoggedInMainWindow &window, const std::string &name) {
    const std::vector<std::string> requests = window.Phone().Files().Requests();
    return static_cast<int>(std::count(requests.begin(), requests.end(), name));
}

} // namespace

// Splitter1CanResize takes the height wanted for the call details, not a distance. It both answers
// and applies: an accepted height is stored in the settings and given to the panels before it
// returns, and a refused one changes neither.
TEST(MainWindowLayout, Splitter1BelowItsMinimumIsRefusedAndADragWithinMovesBothPanels) {
    LoggedInMainWindow window;
    ASSERT_TRUE(window.LogIn());
    TPultraForm &form = window.Form();
    TLayoutController &layout = form.Layout();
    TTemplateSettings &s = *gp_TemplateSettings;
    // The panel reaches its configured height only as events are processed, so the starting
    // heights are noted after that.
    ASSERT_TRUE(PumpEventsUntil([&] { return form.CallDetailsPanel->height() == s.CallDetailsPanelHeight; },
                                kWaitMs));
    const int cd = s.CallDetailsPanelHeight;
    const int hb = s.HeldCallsBLFPanelHeight;
    // The 10-pixel step accepted below needs this much room above the minimum.
    ASSERT_GT(cd, TLayoutController::CallDetailsMinHeight + 10);

    EXPECT_FALSE(layout.Splitter1CanResize(TLayoutController::CallDetailsMinHeight - 1));
    EXPECT_EQ(s.CallDetailsPanelHeight, cd);
    EXPECT_EQ(s.HeldCallsBLFPanelHeight, hb);
    EXPECT_EQ(form.CallDetailsPanel->height(), cd);

    // What the call details lose the lower panel gains, so the sum of both heights stays the same.
    EXPECT_TRUE(layout.Splitter1CanResize(cd - 10));
    EXPECT_EQ(s.CallDetailsPanelHeight, cd - 10);
    EXPECT_EQ(s.HeldCallsBLFPanelHeight, hb + 10);
    EXPECT_EQ(form.CallDetailsPanel->height(), cd - 10);
    EXPECT_EQ(form.HeldCallsBLFPanel->height(), hb + 10);

    // The splitter band itself as a drag handle: 20 pixels up.
    QFrame *splitter = form.Splitter1;
    // Positions are relative to the splitter, and the global position is worked out afresh for
    // each event, from where the splitter stands at that moment. sendEvent delivers synchronously,
    // so the new heights can be checked without waiting.
    const auto send = [&](QEvent::Type type, int y, Qt::MouseButtons buttons) {
        const QPointF local(5, y);
        QMouseEvent event(type, local, splitter->mapToGlobal(local), Qt::LeftButton, buttons, Qt::NoModifier);
        QApplication::sendEvent(splitter, &event);
    };
    // From y 5 to y -15 is 20 pixels up. Together with the 10 already moved, the call details end
    // 30 below their first height and the lower panel 30 above.
    send(QEvent::MouseButtonPress, 5, Qt::LeftButton);
    send(QEvent::MouseMove, -15, Qt::LeftButton);
    send(QEvent::MouseButtonRelease, -15, Qt::NoButton);
    EXPECT_EQ(s.CallDetailsPanelHeight, cd - 30);
    EXPECT_EQ(form.CallDetailsPanel->height(), cd - 30);
    EXPECT_EQ(form.HeldCallsBLFPanel->height(), hb + 30);
}

// Guards against the park-slot panel being counted twice. If its height were added again to bounds
// that already hold it, the window would come back taller than it was saved.
TEST(MainWindowLayout, ASavedProfileStartsAgainAtTheHeightItWasSavedWith) {
    CallingMainWindow window;
    AppendToProfile(window, kParkSlots);
    ASSERT_TRUE(window.LogIn());
    ASSERT_FALSE(window.Form().ParkSlotButtonPanel->isHidden());
    // Both heights are noted before saving, as the values the next start has to reproduce.
    const int height = window.Form().height();
    const int details = window.Form().CallDetailsPanel->height();
    window.Form().Profile().FileSaveProfileClick();

    // The next start takes the saved bounds, the park-slot panel already inside them.
    ASSERT_TRUE(window.LogIn());
    // The form is fetched again after the second login, not kept from the first.
    TPultraForm &form = window.Form();
    ASSERT_FALSE(form.ParkSlotButtonPanel->isHidden());
    EXPECT_TRUE(PumpEventsUntil([&] { return form.CallDetailsPanel->height() == details; }, kWaitMs))
        << form.CallDetailsPanel->height() << " " << details;
    EXPECT_EQ(form.height(), height);
}

// Park slots are configured so that the switch has a panel to hide and bring back, and its height
// takes part in the restored window height.
TEST(MainWindowLayout, CompactViewAndBackRestoresTheWindowAndCallDetailsHeights) {
    LoggedInMainWindow window;
    AppendToProfile(window, kParkSlots);
    ASSERT_TRUE(window.LogIn());
    TPultraForm &form = window.Form();
    ASSERT_TRUE(ActivateMainWindow(form, kWaitMs));
    ASSERT_TRUE(PumpEventsUntil(
        [&] { return form.CallDetailsPanel->height() == gp_TemplateSettings->CallDetailsPanelHeight; },
        kWaitMs));
    // Noted only once the layout has settled; heights taken earlier would not be the ones the
    // normal view returns to.
    const int height = form.height();
    const int details = form.CallDetailsPanel->height();
    // The item of the view in force is checked and disabled, so it can't be chosen a second time.
    EXPECT_TRUE(form.NormalViewMenuItem->isChecked());
    EXPECT_FALSE(form.NormalViewMenuItem->isEnabled());

    form.CompactViewMenuItem->trigger();
    // ViewMode 2 is the compact view and 1 the normal one.
    EXPECT_EQ(gp_TemplateSettings->ViewMode, 2);
    // isHidden reports the widget's own hidden state, which is set at once, whereas the window's
    // height below changes only as events are processed and has to be waited for.
    EXPECT_TRUE(form.ParkSlotButtonPanel->isHidden());
    EXPECT_TRUE(form.HeldCallsBLFPanel->isHidden());
    EXPECT_TRUE(form.CompactViewMenuItem->isChecked());
    EXPECT_TRUE(form.CompactViewButton->isChecked());
    EXPECT_FALSE(form.ViewHistory->isEnabled());
    EXPECT_TRUE(PumpEventsUntil([&] { return form.height() < height; }, kWaitMs));

    // A disabled QAction ignores trigger(), so this step also relies on the compact view having
    // enabled the item again.
    form.NormalViewMenuItem->trigger();
    EXPECT_EQ(gp_TemplateSettings->ViewMode, 1);
    EXPECT_TRUE(PumpEventsUntil([&] { return form.height() == height; }, kWaitMs)) << form.height();
    EXPECT_TRUE(PumpEventsUntil([&] { return form.CallDetailsPanel->height() == details; }, kWaitMs))
        << form.CallDetailsPanel->height() << " " << details;
    EXPECT_FALSE(form.ParkSlotButtonPanel->isHidden());
    EXPECT_FALSE(form.CompactViewButton->isChecked());
}

// The login here leaves administrator mode off. The items that would change the mode or the panels
// shown must then be disabled, while the history item stays usable.
TEST(MainWindowLayout, ViewItemsStayOffOutsideAdministratorMode) {
    LoggedInMainWindow window;
    ASSERT_TRUE(window.LogIn());
    TPultraForm &form = window.Form();
    for (QAction *item :
         {form.QueueModeMenuItem, form.KeyModeMenuItem, form.ViewBLF, form.ViewHeldCalls, form.ViewParkSlots})
        EXPECT_FALSE(item->isEnabled()) << item->objectName().toStdString();
    EXPECT_TRUE(form.ViewHistory->isEnabled());
}

// Recall Queue Index counts from 0, so index 1 means Queue 2, the one named Recall. That queue
// gets neither a monitor request nor a fetch of its call list, yet it still appears in the Pickup
// Queue menu.
TEST(MainWindowLayout, QueuesButTheRecallQueueAndEveryParkSlotAreMonitored) {
    LoggedInMainWindow window;
    AppendToProfile(window,
                    "[Queue Mode]\r\nQueue 1 Name=Main\r\nQueue 2 Name=Recall\r\nRecall Queue Index=1\r\n" +
                        kParkSlots);
    ASSERT_TRUE(window.LogIn());
    TPultraForm &form = window.Form();
    constexpr int kMonitorOn = 57, kMonitorOff = 58;
    // The list is copied once 703, the last slot, has shown up, so the counts below rely on the
    // other requests having been sent before it.
    ASSERT_TRUE(
        PumpEventsUntil([&] { return window.ShortCodeTexts(kMonitorOn).contains(Q("703")); }, kWaitMs));
    const QStringList on = window.ShortCodeTexts(kMonitorOn);
    // An exact count of 1 catches a repeated request as well as an absent one.
    for (const char *item : {"Main", "701", "702", "703"})
        EXPECT_EQ(on.count(Q(item)), 1) << item;
    EXPECT_FALSE(on.contains(Q("Recall")));
    ASSERT_TRUE(
        PumpEventsUntil([&] { return FileRequests(window, "nasystemw/hunt_call_list/Main") == 1; }, kWaitMs));
    EXPECT_EQ(FileRequests(window, "nasystemw/hunt_call_list/Recall"), 0);
    // Both queues in the Pickup Queue menu, three slots on the panel and in the Park menu.
    EXPECT_EQ(form.PickupQueueMenuItem->actions().size(), 2);
    EXPECT_EQ(form.ParkMenuItem->actions().size(), 3);
    // An item's data is the zero-based slot index, so the third item carries 2.
    EXPECT_EQ(form.ParkMenuItem->actions().at(2)->data().toInt(), 2);
    EXPECT_EQ(form.ParkSlotButton[1]->text(), Q("Park Slot 702"));
    EXPECT_FALSE(form.ParkSlotButton[2]->isHidden());
    EXPECT_TRUE(form.ParkSlotButton[3]->isHidden());

    // Applying again monitors nothing twice; a queue no longer configured is switched off.
    TStringList section;
    // Recall is now the sole queue, and index 0 marks it as the recall queue. That leaves no queue
    // to monitor, so Main has to be switched off and nothing switched on.
    section.Add(Q("Queue 1 Name=Recall"));
    section.Add(Q("Recall Queue Index=0"));
    gp_QueueMode->Load(&section);
    form.Layout().ApplyLayoutSettings();
    ASSERT_TRUE(
        PumpEventsUntil([&] { return window.ShortCodeTexts(kMonitorOff).contains(Q("Main")); }, kWaitMs));
    EXPECT_EQ(window.ShortCodeTexts(kMonitorOff).count(Q("Main")), 1);
    EXPECT_FALSE(window.ShortCodeTexts(kMonitorOff).contains(Q("701")));
    // Comparing with the whole earlier list shows that no second monitor request went out for a
    // slot that was already monitored.
    EXPECT_EQ(window.ShortCodeTexts(kMonitorOn), on);
    EXPECT_TRUE(form.Layout().MonitoredQueues().isEmpty());
}

// The console must not carry its record of monitored items over to a new session. If it did, the
// requests would be held back as already made and the counts would stay at 1.
TEST(MainWindowLayout, ANewSessionMonitorsTheQueuesAndParkSlotsAgain) {
    LoggedInMainWindow window;
    AppendToProfile(window, "[Queue Mode]\r\nQueue 1 Name=Main\r\n" + kParkSlots);
    ASSERT_TRUE(window.LogIn());
    TPultraForm &form = window.Form();
    constexpr int kMonitorOn = 57;
    // Main and 703 stand for the queues and the slots. The count must match exactly, so a request
    // sent twice in one session fails too.
    const auto monitored = [&](int times) {
        const QStringList on = window.ShortCodeTexts(kMonitorOn);
        return on.count(Q("Main")) == times && on.count(Q("703")) == times;
    };
    ASSERT_TRUE(PumpEventsUntil([&] { return monitored(1); }, kWaitMs));

    // A login while connected closes the session and opens a new one: the phone system has
    // forgotten what the old one monitored.
    const QString password = QString::fromStdString(window.Password());
    // Set up before the trigger, so that the answer is in place when the login dialog opens.
    MainWindowSandbox::AnswerLoginDialogs([&](TLoginForm *d) {
        d->UserPasswordEdit->setText(password);
        d->OKButton->click();
    });
    form.FileLogin->trigger();
    ASSERT_TRUE(PumpEventsUntil(
        [&] {
            // Both conditions are needed: the status text alone could still be that of the first
            // session, and the connection count alone doesn't show that the login finished.
            return window.Phone().Phone().Connections() == 2 &&
                   form.ConnectionStatusPanel->text() == Q("Connected");
        },
        kWaitMs));
    EXPECT_TRUE(PumpEventsUntil([&] { return monitored(2); }, kWaitMs));
}

// Four queues fill the left column and the fifth opens the right one, giving 4 rows and 2 columns.
// The inner block destroys the first window before the second, in key mode, is created.
TEST(MainWindowLayout, FiveQueuesTakeTwoColumnsAndKeyModeShowsItsLineKeys) {
    {
        LoggedInMainWindow window;
        QByteArray queues = "[Queue Mode]\r\n";
        for (int i = 1; i <= 5; ++i)
            queues += "Queue " + QByteArray::number(i) + " Name=Q" + QByteArray::number(i) + "\r\n";
        AppendToProfile(window, queues);
        ASSERT_TRUE(window.LogIn());
        TPultraForm &form = window.Form();
        EXPECT_EQ(form.OperatorPanel().ModeRows(), 4);
        EXPECT_EQ(form.OperatorPanel().ModeColumns(), 2);
        // The expected height is computed for the screen the test runs on, with 96 dots per inch
        // as scale 1, so the check doesn't depend on one display setting.
        const double dpiScale = QGuiApplication::primaryScreen()->logicalDotsPerInch() / 96.0;
        EXPECT_EQ(form.OperatorPanel().PanelHeight(), OperatorPanelHeight(4, dpiScale));
        EXPECT_TRUE(PumpEventsUntil(
            [&] { return form.SystemModePanel->height() == form.OperatorPanel().PanelHeight(); }, kWaitMs));
        EXPECT_FALSE(form.RightQueueModePanel->isHidden());
        // Buttons count from 0, so index 4 is Queue 5 and index 5 is the first one without a
        // queue.
        EXPECT_FALSE(form.QueueButton[4]->isHidden());
        EXPECT_EQ(form.QueueButton[4]->text(), Q("Q5"));
        EXPECT_TRUE(form.QueueButton[5]->isHidden());
        EXPECT_TRUE(form.LeftKeyModePanel->isHidden());
        EXPECT_FALSE(form.OperatorPanel().LedTimer().isActive());
        EXPECT_EQ(form.PickupQueueMenuItem->actions().size(), 5);
    }
    LoggedInMainWindow window;
    // Mode=1 selects key mode, where the rows follow the configured lines: two lines, two rows.
    AppendToProfile(window,
                    "[Template Settings]\r\nMode=1\r\n[Key Mode]\r\nLine 1 ID=L1\r\nLine 2 ID=L2\r\n");
    ASSERT_TRUE(window.LogIn());
    TPultraForm &form = window.Form();
    EXPECT_EQ(form.OperatorPanel().ModeRows(), 2);
    EXPECT_FALSE(form.LeftKeyModePanel->isHidden());
    EXPECT_TRUE(form.LeftQueueModePanel->isHidden());
    // Asserted rather than expected, because the next lines call through this pointer. Index 1 is
    // the second line; index 2 has no line and stays hidden.
    ASSERT_NE(form.Calls().LineControl()[1], nullptr);
    EXPECT_FALSE(form.Calls().LineControl()[1]->isHidden());
    EXPECT_TRUE(form.Calls().LineControl()[2]->isHidden());
    // The line keys' lamps are steady: nothing for the lamp timer to blink while the console idles.
    EXPECT_FALSE(form.OperatorPanel().LedTimer().isActive());
    // A QMenu is itself visible only while popped up, so its entry in the parent menu is checked
    // through menuAction.
    EXPECT_FALSE(form.PickupQueueMenuItem->menuAction()->isVisible());
    EXPECT_EQ(form.PickupLineMenuItem->actions().size(), 2);
    // The item is labelled with the line's number, not with its configured ID L2.
    EXPECT_EQ(form.PickupLineMenuItem->actions().at(1)->text(), Q("Line 2"));
}

namespace {

// Counts the alarm sounds instead of playing them.
class TCountingQueueSound : public TOperatorPanel::TQueueSoundPlayer {
public:
    explicit TCountingQueueSound(int &plays) : m_Plays(plays) {}
    // Returns true so that the panel takes the sound as played.
    bool Play(int, const QString &) override {
        ++m_Plays;
        return true;
    }

private:
    int &m_Plays;
};

} // namespace

// With a threshold of 2, the first call is silent, the second sounds the alarm, and the third,
// already past the threshold, adds no sound.
TEST(MainWindowQueueRows, QueueNoticesFillTheRowAndACrossedThresholdSoundsOnce) {
    QTemporaryDir folder;
    const QString sound = folder.filePath(Q("alarm.wav"));
    QFile file(sound);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // Four bytes are enough content, because the counting player never opens the file.
    file.write("RIFF");
    file.close();

    CallingMainWindow window;
    AppendToProfile(window,
                    "[Queue Mode]\r\nQueue 1 Name=Main\r\nQueue 1 Call Threshold=2\r\nQueue 1 Media File=" +
                        sound.toUtf8() + "\r\n");
    ASSERT_TRUE(window.LogIn());
    TPultraForm &form = window.Form();
    int plays = 0;
    // Replaced before the first notice, so that no alarm reaches the real player and each one is
    // counted.
    form.OperatorPanel().SetQueueSoundPlayer(std::make_unique<TCountingQueueSound>(plays));
    TSegmentedProgressBar *bar = form.QueueStatusBar[0];
    EXPECT_EQ(form.QueueButton[0]->text(), Q("Main"));
    EXPECT_FALSE(form.QueueButton[0]->isHidden());
    EXPECT_TRUE(form.QueueButton[1]->isHidden());
    // The caption is the number of calls with at least two digits, followed by two spaces.
    EXPECT_EQ(bar->Caption(), Q("00  "));

    // The notices carry different call ids, so they count as separate calls in the queue.
    ASSERT_TRUE(window.QueueNotice(Q("Main"), Q("1.2.3"), true));
    EXPECT_EQ(bar->Caption(), Q("01  "));
    EXPECT_EQ(bar->LitBars(), 1);
    EXPECT_EQ(plays, 0);

    ASSERT_TRUE(window.QueueNotice(Q("Main"), Q("1.2.4"), true));
    EXPECT_EQ(bar->Caption(), Q("02  "));
    EXPECT_EQ(plays, 1);
    ASSERT_TRUE(window.QueueNotice(Q("Main"), Q("1.2.5"), true));
    EXPECT_EQ(bar->LitBars(), 3);
    EXPECT_TRUE(bar->toolTip().contains(Q(" Calls in Queue: 3")));

    // The one-second tick names the alarmed queue; it stays one sound.
    ASSERT_TRUE(PumpEventsUntil(
        [&] { return form.MessagePanel->text() == Q("The following queues are alarmed:  Main"); }, kWaitMs))
        << form.MessagePanel->text().toStdString();
    EXPECT_EQ(plays, 1);
}

// Drawing a row rewrites its tooltip, so a marker text put there shows whether a tick drew it: the
// marker survives an idle tick and is replaced once a call waits.
TEST(MainWindowQueueRows, TheOneSecondTickRedrawsOnlyARowWhoseCallsWait) {
    CallingMainWindow window;
    AppendToProfile(window, "[Queue Mode]\r\nQueue 1 Name=Main\r\n");
    ASSERT_TRUE(window.LogIn());
    TPultraForm &form = window.Form();
    TSegmentedProgressBar *bar = form.QueueStatusBar[0];
    // One tick before the marker is set lets the row settle, so that the next tick has nothing new
    // to show.
    form.OperatorPanel().Timer1SecondTimer();
    // Nothing waits: the row shows what it showed, and the idle tick leaves it be.
    bar->setToolTip(Q("drawn before"));
    form.OperatorPanel().Timer1SecondTimer();
    EXPECT_EQ(bar->toolTip(), Q("drawn before"));
    // A call waits: its wait grows, and each tick draws the row.
    ASSERT_TRUE(window.QueueNotice(Q("Main"), Q("1.2.3"), true));
    EXPECT_TRUE(bar->toolTip().contains(Q(" Calls in Queue: 1")));
    // The notice has already drawn the row, so the marker is set again; only the tick can then
    // replace it.
    bar->setToolTip(Q("drawn before"));
    form.OperatorPanel().Timer1SecondTimer();
    EXPECT_TRUE(bar->toolTip().contains(Q(" Calls in Queue: 1"))) << bar->toolTip().toStdString();
}

// Handling 1 restores the window without asking, 2 asks one question and stays minimised on No,
// and 3 does neither. The message panel names the alarmed queue in all three cases.
TEST(MainWindowQueueRows, AnAlarmRestoresTheWindowUnlessItsHandlingSaysOtherwise) {
    // Handling 2 asks first while minimised; the sandbox answers No.
    const struct {
        const char *handling;
        bool restored;
        std::size_t questions;
    } cases[] = {{"1", true, 0}, {"2", false, 1}, {"3", false, 0}};
    // A new window for each case keeps the message boxes and the alarm state of one from counting
    // in the next.
    for (const auto &c : cases) {
        CallingMainWindow window;
        // A threshold of 1 lets a single call raise the alarm.
        AppendToProfile(window, QByteArray("[Template Settings]\r\nAlarm Handling=") + c.handling +
                                    "\r\n[Queue Mode]\r\nQueue 1 Name=Main\r\nQueue 1 Call Threshold=1\r\n");
        ASSERT_TRUE(window.LogIn());
        window.Form().showMinimized();
        // Without this check, a window that never minimised would pass as restored.
        ASSERT_TRUE(window.Form().isMinimized());
        ASSERT_TRUE(window.QueueNotice(Q("Main"), Q("1.2.3"), true));
        // The second's tick that shows the alarm also handles it.
        ASSERT_TRUE(PumpEventsUntil(
            [&] {
                return window.Form().MessagePanel->text() == Q("The following queues are alarmed:  Main");
            },
            kWaitMs))
            << c.handling;
        EXPECT_EQ(!window.Form().isMinimized(), c.restored) << c.handling;
        EXPECT_EQ(window.MessageBoxes().size(), c.questions) << c.handling;
    }
}

// One button does both jobs, and the slot's state decides which: a click on an occupied slot
// unparks its call, a click on a free one parks the current call. The test takes slot 701 through
// both states in turn.
TEST(MainWindowParkSlots, ParkAndRideNoticesChangeTheButtonAndClicksParkOrUnpark) {
    CallingMainWindow window;
    AppendToProfile(window, kParkSlots);
    ASSERT_TRUE(window.LogIn());
    TPultraForm &form = window.Form();
    QPushButton *button = form.ParkSlotButton[0];
    ASSERT_EQ(button->text(), Q("Park Slot 701"));

    ASSERT_TRUE(window.ParkNotice(Q("701"), Q("7.8.9")));
    // The button's text, font and tooltip are read only once the slot counts as parked, since they
    // follow from that state.
    ASSERT_TRUE(PumpEventsUntil([&] { return gp_ParkSlot->IsSlotParked(0); }, kWaitMs));
    EXPECT_TRUE(button->text().startsWith(Q("[701]: "))) << button->text().toStdString();
    EXPECT_TRUE(button->text().endsWith(Q(" VIP")));
    EXPECT_TRUE(button->font().bold());
    EXPECT_TRUE(button->toolTip().contains(Q("\nNotes: VIP")));

    constexpr int kPark = 48, kUnpark = 49;
    button->click();
    ASSERT_TRUE(window.WaitForShortCodes(kUnpark, 1));
    // Comparing the whole list also shows that the click sent the code once and for this slot
    // alone.
    EXPECT_EQ(window.ShortCodeTexts(kUnpark), QStringList{Q("701")});

    // The click only sends the request; it is this notice that frees the slot and puts the plain
    // caption back.
    ASSERT_TRUE(window.RideNotice(Q("701")));
    EXPECT_EQ(button->text(), Q("Park Slot 701"));
    EXPECT_FALSE(button->font().bold());

    // A free slot takes the current call.
    auto call = window.Call({31, 4, 1});
    // The call has to be connected before the click, as parking needs a current call to act on.
    ASSERT_TRUE(call.Ringing(Q("301")));
    ASSERT_TRUE(call.ConnectWithInfo());
    button->click();
    ASSERT_TRUE(window.WaitForShortCodes(kPark, 1));
    EXPECT_EQ(window.ShortCodeTexts(kPark), QStringList{Q("701")});
}
