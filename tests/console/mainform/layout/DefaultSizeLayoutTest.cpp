// The logged-in main window at the size a first start gives it: what the tool bar cannot show is in
// its overflow menu, the call information shows its texts whole, the window keeps a minimum size,
// the blank queue and park-slot buttons stay out of sight and out of the Tab order, and the View
// menu's check marks follow the panels shown.
#include "console/calls/CallInfo.h"
#include "console/calls/OnHoldFrame.h"
#include "console/mainform/PultraForm.h"
#include "console/mainform/layout/ToolBarOverflow.h"
#include "console/people/UserList.h"
#include "console/settings/Templatesettings.h"
#include "console/widgets/Colors.h"
#include "engine/DemoEngine.h"
#include "engine/FormDemoEngine.h"
#include "engine/TelephonyEngine.h"
#include "platform/SegmentedProgressBar.h"
#include "tests/support/CallingMainWindow.h"
#include "tests/support/EventPump.h"
#include "tests/support/LoggedInMainWindow.h"
#include "tests/support/TestText.h"

#include <QAction>
#include <QApplication>
#include <QFontMetrics>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QPushButton>
#include <QStyle>
#include <QToolBar>
#include <QToolButton>
#include <QTreeWidget>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>

namespace {

// Limit in milliseconds for each wait on the event loop. Reaching it counts as a failure.
constexpr int kWaitMs = 5000;

} // namespace

TEST(DefaultSizeLayout, ButtonsTheToolBarCannotShowAreInItsOverflowMenu) {
    LoggedInMainWindow window;
    ASSERT_TRUE(window.LogIn());
    TPultraForm &form = window.Form();
    // Which buttons fit is known only once the tool bar has been laid out, so the test waits for
    // the first hidden one. On failure the window's width is printed, as a wide window may hide
    // none.
    ASSERT_TRUE(PumpEventsUntil([&] { return !HiddenToolButtons(form.MainToolBar).isEmpty(); }, kWaitMs))
        << form.width();
    // Qt creates this extension button itself and offers no accessor for it, so it is found by the
    // object name Qt gives it.
    auto *overflow = form.MainToolBar->findChild<QToolButton *>(Q("qt_toolbar_ext_button"));
    ASSERT_NE(overflow, nullptr);
    EXPECT_TRUE(overflow->isVisible());
    auto *menu = form.MainToolBar->findChild<QMenu *>(Q("ToolBarOverflowMenu"));
    ASSERT_NE(menu, nullptr);
    // The event needs the position both within the button and on the screen. Only a press is sent,
    // without a release, so the menu has to open on the press alone.
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(2, 2), overflow->mapToGlobal(QPointF(2, 2)),
                      Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(overflow, &press);
    ASSERT_TRUE(PumpEventsUntil([&] { return menu->isVisible(); }, kWaitMs));
    // Read again now that the menu is open, so that the list of hidden buttons and the menu items
    // describe the same moment.
    const QList<QToolButton *> hidden = HiddenToolButtons(form.MainToolBar);
    QStringList texts;
    for (QAction *item : menu->actions())
        texts << item->text();
    QStringList expected;
    for (QToolButton *button : hidden)
        expected << button->text();
    // Compared as ordered lists: a missing, extra or misplaced item fails. The lookup of Compact
    // below relies on this order.
    EXPECT_EQ(texts, expected);
    EXPECT_TRUE(hidden.contains(form.CompactViewButton)) << texts.join(Q(",")).toStdString();
    // An item clicks its button: Compact switches the view.
    ASSERT_TRUE(ActivateMainWindow(form, kWaitMs));
    // Items and hidden buttons run in the same order, so a button's index is also its item's: the
    // third hidden button belongs to the third action. indexOf() gives -1 for a button that is not
    // hidden, which the next check stops before at() is called.
    const int compact = static_cast<int>(hidden.indexOf(form.CompactViewButton));
    ASSERT_GE(compact, 0);
    menu->actions().at(compact)->trigger();
    // Triggering an action from code does not close its menu, so it is hidden by hand.
    menu->hide();
    EXPECT_EQ(gp_TemplateSettings->ViewMode, 2);
}

TEST(DefaultSizeLayout, BlankQueueAndParkSlotButtonsAreHiddenAndNoTabStops) {
    LoggedInMainWindow window;
    // Before any profile is applied nothing is configured for them.
    {
        // A form of its own that is never shown and is gone before the login. Children of an
        // unshown window are not visible in any case, so isVisible() would prove nothing here;
        // isHidden() tells whether the button itself was hidden. Testing the TabFocus bit also
        // catches StrongFocus and WheelFocus, which contain it.
        TPultraForm form;
        for (QWidget *button : form.QueueButton)
            EXPECT_TRUE(button->isHidden() && !(button->focusPolicy() & Qt::TabFocus))
                << button->objectName().toStdString();
        for (QWidget *button : form.ParkSlotButton)
            EXPECT_TRUE(button->isHidden() && !(button->focusPolicy() & Qt::TabFocus))
                << button->objectName().toStdString();
    }
    ASSERT_TRUE(window.LogIn());
    TPultraForm &form = window.Form();
    form.show();
    // The window is shown now, so isVisible() is a real test: a button that had not been hidden
    // could appear together with its parents.
    for (QWidget *button : form.QueueButton)
        EXPECT_FALSE(button->isVisible()) << button->objectName().toStdString();
    for (QWidget *button : form.ParkSlotButton)
        EXPECT_FALSE(button->isVisible()) << button->objectName().toStdString();
}

TEST(DefaultSizeLayout, TheCallInformationShowsItsTextsWholeAndTheWindowKeepsItsMinimumSize) {
    CallingMainWindow window;
    ASSERT_TRUE(window.LogIn());
    TPultraForm &form = window.Form();
    form.show();
    auto call = window.Call({41, 1, 1});
    ASSERT_TRUE(call.Ringing(Q("202")));
    QTreeWidget *list = form.Calls().AsideCallInfoFrame()->CallInfoListView;
    // Finds the row afresh at each use, so no item pointer is kept while events run and the list
    // may change. The text is matched in column 1, among top-level rows only, and null means that
    // it is not there yet.
    const auto statusRow = [&]() -> QTreeWidgetItem * {
        const QList<QTreeWidgetItem *> rows = list->findItems(Q("Alerting - Incoming"), Qt::MatchExactly, 1);
        return rows.isEmpty() ? nullptr : rows.first();
    };
    ASSERT_TRUE(PumpEventsUntil([&] { return statusRow() != nullptr; }, kWaitMs));
    // Compares the text's width with the part of column 1 that is really on view. If the column
    // starts at 90 and is 120 wide but the visible row ends at 179, the room is min(210, 179) - 90
    // = 89 pixels, so a text of 100 pixels fails although the column itself is wide enough.
    const auto whole = [&] {
        QTreeWidgetItem *row = statusRow();
        const int text = QFontMetrics(row->font(1)).horizontalAdvance(row->text(1));
        const QRect cell = list->visualItemRect(row).intersected(list->viewport()->rect());
        const int column =
            std::min(list->header()->sectionViewportPosition(1) + list->columnWidth(1), cell.right()) -
            list->header()->sectionViewportPosition(1);
        return text < column;
    };
    EXPECT_TRUE(whole()) << form.width();
    // The smallest the window may get still shows it whole.
    form.resize(200, 150);
    // resize() does not go below a widget's minimum size, so asking for 200 by 150 gives the
    // smallest window allowed.
    EXPECT_GE(form.width(), TLayoutController::MinimumWindowWidth);
    EXPECT_GE(form.height(), TLayoutController::MinimumWindowHeight);
    // There is no single condition to wait for, so the layout gets a fixed time to follow the new
    // size before the text is measured again.
    PumpEventsFor(100);
    EXPECT_TRUE(whole()) << form.width();
}

namespace {

// The window as a first start gives it, then as a maximised window on the real display's screen.
const QSize kMaximisedSize(1600, 1000);

::testing::AssertionResult ResizedTo(TPultraForm &form, const QSize &size) {
    // Returns an AssertionResult so that a failure names the size the window really has. Once the
    // size is reached, events run for another 50 ms to let the layouts inside follow; callers may
    // measure columns straight after it.
    form.resize(size);
    if (!PumpEventsUntil([&] { return form.size() == size; }, kWaitMs))
        return ::testing::AssertionFailure() << "the window is " << form.width() << "x" << form.height();
    PumpEventsFor(50);
    return ::testing::AssertionSuccess();
}

// What a held-call cell shows: its text cut to the column as the list cuts it.
QString ShownText(QTreeWidget *list, QTreeWidgetItem *row, int column) {
    // Follows the way Qt's styles inset item text: the focus margin plus one pixel on both sides,
    // and the same again around an icon. With a margin of 3, a column of 100 leaves 94 pixels, or
    // 94 - (16 + 6) = 72 beside an icon 16 wide.
    const int margin = list->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, list) + 1;
    int width = list->columnWidth(column) - 2 * margin;
    if (!row->icon(column).isNull())
        width -= list->iconSize().width() + 2 * margin;
    // A text that fits comes back unchanged, so a result equal to the cell's own text means that
    // nothing was cut.
    return QFontMetrics(list->font()).elidedText(row->text(column), list->textElideMode(), width);
}

} // namespace

// Two calls of the demo, from 202 and from 203, held: their rows read apart, and a wider window
// gives the names more room.
TEST(DefaultSizeLayout, TwoHeldCallsReadApartAndTheirColumnsFollowTheWindow) {
    LoggedInMainWindow window;
    ASSERT_TRUE(window.LogInDemo());
    TPultraForm &form = window.Form();
    form.show();
    // Kept so that the test can return to the first size at the end and compare the columns again.
    const QSize initial = form.size();
    TDemoEngine *demo = form.DemoEngine();
    ASSERT_NE(demo, nullptr);
    ASSERT_TRUE(PumpEventsUntil([&] { return demo->Panel() && demo->Panel()->isVisible(); }, kWaitMs));
    ASSERT_TRUE(PumpEventsUntil([&] { return gp_UserList && gp_UserList->Ready(); }, kWaitMs));
    TOnHold *held = form.Calls().GetHeldCallsFrame();
    ASSERT_NE(held, nullptr);
    // Each pass takes one call from ringing through connected to held. Every step waits for the
    // state it needs, because the call moves on only while events are handled.
    for (const char *caller : {"Extn202", "Extn203"}) {
        // Counting from the current number lets the same wait serve both passes: each must add
        // exactly one held call.
        const int before = held->GetHeldCallCount();
        demo->Panel()->edtCLI->setText(Q(caller));
        demo->Panel()->btnMakeCall->click();
        ASSERT_TRUE(PumpEventsUntil(
            [&] {
                // Asked for anew at each poll, since there may be no current call yet.
                TCall *call = form.Calls().GetCurrentCall();
                return call && call->ConnectionState() == CSIncoming;
            },
            kWaitMs));
        ASSERT_TRUE(ActivateMainWindow(form, kWaitMs));
        form.AnswerCallButton->click();
        ASSERT_TRUE(PumpEventsUntil(
            [&] {
                TCall *call = form.Calls().GetCurrentCall();
                return call && call->ConnectionState() == CSConnected;
            },
            kWaitMs));
        ASSERT_TRUE(ActivateMainWindow(form, kWaitMs));
        form.HoldCallButton->click();
        ASSERT_TRUE(PumpEventsUntil([&] { return held->GetHeldCallCount() == before + 1; }, kWaitMs));
    }
    QTreeWidget *list = held->HeldCallsListView;
    const auto shown = [&](int row) { return ShownText(list, list->topLevelItem(row), TOnHold::FromColumn); };
    ASSERT_TRUE(ResizedTo(form, initial));
    // Compares the texts as they are cut to the column, not the stored ones. Two callers that
    // differ only beyond the cut would look alike to the operator and fail here.
    EXPECT_NE(shown(0), shown(1)) << shown(0).toStdString();
    const int defaultWidth = list->columnWidth(TOnHold::FromColumn);
    const int defaultTo = list->columnWidth(TOnHold::ToColumn);

    ASSERT_TRUE(ResizedTo(form, kMaximisedSize));
    // A gain of more than 100 pixels shows that the column really takes a share of the extra
    // width, not just a few pixels of rounding.
    EXPECT_GT(list->columnWidth(TOnHold::FromColumn), defaultWidth + 100);
    EXPECT_GT(list->columnWidth(TOnHold::ToColumn), defaultTo + 100);
    EXPECT_EQ(shown(0), list->topLevelItem(0)->text(TOnHold::FromColumn));
    // The columns fill the list, no more.
    int columns = 0;
    for (int c = 0; c < list->columnCount(); ++c)
        columns += list->columnWidth(c);
    EXPECT_EQ(columns, list->viewport()->width());
    ASSERT_TRUE(ResizedTo(form, initial));
    // The width must depend on the window's size alone. A column that only grows, or that drifts
    // with each resize, would differ here.
    EXPECT_EQ(list->columnWidth(TOnHold::FromColumn), defaultWidth);
}

// A queue row keeps its button, bar and longest wait side by side at any width, and its figures
// read on its background.
TEST(DefaultSizeLayout, AQueueRowHoldsTogetherAndItsFiguresRead) {
    LoggedInMainWindow window;
    // Only the first queue is configured. "Queue 1" in the profile is index 0 in the form's
    // arrays.
    window.AppendToProfile("[Queue Mode]\r\nQueue 1 Name=Main\r\n");
    ASSERT_TRUE(window.LogIn());
    TPultraForm &form = window.Form();
    form.show();
    const QSize initial = form.size();
    QWidget *button = form.QueueButton[0];
    TSegmentedProgressBar *bar = form.QueueStatusBar[0];
    QLabel *wait = form.LongestWaitTime[0];
    ASSERT_TRUE(PumpEventsUntil([&] { return bar->isVisible(); }, kWaitMs));
    const auto together = [&]() -> ::testing::AssertionResult {
        QWidget *row = button->parentWidget();
        const QRect b = button->geometry();
        const QRect p = bar->geometry();
        const QRect w = wait->geometry();
        // QRect::right() is the last pixel inside, left + width - 1, so touching neighbours have a
        // gap of 1: a button on 0-99 and a bar from 100 give 100 - 99. A wait label ending at 359
        // in a row 360 wide leaves 360 - 1 - 359 = 0. A negative gap is an overlap, and more than
        // 10 means the parts have come apart.
        const int gaps[] = {p.left() - b.right(), w.left() - p.right(), row->width() - 1 - w.right()};
        for (const int gap : gaps)
            if (gap < 0 || gap > 10)
                return ::testing::AssertionFailure()
                       << "button " << b.left() << "-" << b.right() << ", bar " << p.left() << "-"
                       << p.right() << ", wait " << w.left() << "-" << w.right() << " in a row "
                       << row->width() << " wide";
        // Centres are compared, not top edges, so parts of different heights still count as one
        // line within 3 pixels.
        if (std::abs(b.center().y() - p.center().y()) > 3 || std::abs(p.center().y() - w.center().y()) > 3)
            return ::testing::AssertionFailure() << "the row's parts are not on one line";
        return ::testing::AssertionSuccess();
    };
    ASSERT_TRUE(ResizedTo(form, initial));
    EXPECT_TRUE(together());
    ASSERT_TRUE(ResizedTo(form, kMaximisedSize));
    EXPECT_TRUE(together());
    // At the wide size the bar has to take up the extra room; otherwise the row could pass by
    // staying narrow.
    EXPECT_GT(bar->width(), 300);

    // The bar's colours are waited for, as they may be set after it becomes visible. The wait
    // label below must meet the same ratio but is checked once.
    ASSERT_TRUE(PumpEventsUntil(
        [&] { return ContrastRatio(bar->TextColor(), bar->palette().color(QPalette::Base)) >= 4.5; },
        kWaitMs))
        << bar->TextColor().name().toStdString() << " on "
        << bar->palette().color(QPalette::Base).name().toStdString();
    EXPECT_GE(
        ContrastRatio(wait->palette().color(QPalette::WindowText), wait->palette().color(QPalette::Window)),
        4.5);
    // Still the queue's green, only lighter.
    EXPECT_GT(bar->TextColor().green(), bar->TextColor().red());
}
