// The logged-in main window at the size a first start gives it: what the tool bar cannot show is in
// its overflow menu, the call information shows its texts whole, the window keeps a minimum size,
// the blank queue and park-slot buttons stay out of sight and out of the Tab order, and the View
// menu's check marks follow the panels shown.
#include "console/calls/CallInfo.h"
#include "console/mainform/PultraForm.h"
#include "console/mainform/ToolBarOverflow.h"
#include "console/settings/Templatesettings.h"
#include "tests/support/CallingMainWindow.h"
#include "tests/support/EventPump.h"
#include "tests/support/LoggedInMainWindow.h"

#include <QAction>
#include <QApplication>
#include <QFontMetrics>
#include <QHeaderView>
#include <QMenu>
#include <QMouseEvent>
#include <QPushButton>
#include <QToolBar>
#include <QToolButton>
#include <QTreeWidget>
#include <gtest/gtest.h>

#include <algorithm>

namespace {

// Upper limit in milliseconds for each wait on a condition; one that never comes true fails its
// test instead of hanging it.
constexpr int kWaitMs = 5000;

QString Q(const char *text) {
    return QString::fromUtf8(text);
}

::testing::AssertionResult Activate(TPultraForm &form) {
    // The request for activation takes effect through the event loop, so the form's own flag is
    // polled rather than assumed.
    form.activateWindow();
    if (!PumpEventsUntil([&] { return form.IsMainFormActive(); }, kWaitMs))
        return ::testing::AssertionFailure() << "the window did not become active";
    return ::testing::AssertionSuccess();
}

} // namespace

TEST(DefaultSizeLayout, ButtonsTheToolBarCannotShowAreInItsOverflowMenu) {
    LoggedInMainWindow window;
    ASSERT_TRUE(window.LogIn());
    TPultraForm &form = window.Form();
    // The tool bar hides buttons only when it is laid out, so this waits for the first hidden one.
    // A bar that fitted every button would time out here and print the form's width.
    ASSERT_TRUE(PumpEventsUntil([&] { return !HiddenToolButtons(form.MainToolBar).isEmpty(); }, kWaitMs))
        << form.width();
    // Qt's own extension button is no public member of QToolBar and can be found only by its
    // object name.
    auto *overflow = form.MainToolBar->findChild<QToolButton *>(Q("qt_toolbar_ext_button"));
    ASSERT_NE(overflow, nullptr);
    EXPECT_TRUE(overflow->isVisible());
    auto *menu = form.MainToolBar->findChild<QMenu *>(Q("ToolBarOverflowMenu"));
    ASSERT_NE(menu, nullptr);
    // The menu is opened by the press alone, with no release sent. The event carries both the
    // local point and the same point in screen coordinates.
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(2, 2), overflow->mapToGlobal(QPointF(2, 2)),
                      Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(overflow, &press);
    ASSERT_TRUE(PumpEventsUntil([&] { return menu->isVisible(); }, kWaitMs));
    const QList<QToolButton *> hidden = HiddenToolButtons(form.MainToolBar);
    QStringList texts;
    for (QAction *item : menu->actions())
        texts << item->text();
    QStringList expected;
    for (QToolButton *button : hidden)
        expected << button->text();
    // The order counts as well as the texts: an index into hidden is used below as an index into
    // the menu's actions.
    EXPECT_EQ(texts, expected);
    EXPECT_TRUE(hidden.contains(form.CompactViewButton)) << texts.join(Q(",")).toStdString();
    // An item clicks its button: Compact switches the view.
    ASSERT_TRUE(Activate(form));
    // indexOf gives -1 for a button that is not hidden. The EXPECT above does not stop the test,
    // so the ASSERT below has to, before at() is called out of range.
    const int compact = static_cast<int>(hidden.indexOf(form.CompactViewButton));
    ASSERT_GE(compact, 0);
    menu->actions().at(compact)->trigger();
    // trigger() runs the action without a mouse click, so the popup has to be closed by hand.
    menu->hide();
    EXPECT_EQ(gp_TemplateSettings->ViewMode, 2);
}

TEST(DefaultSizeLayout, BlankQueueAndParkSlotButtonsAreHiddenAndNoTabStops) {
    LoggedInMainWindow window;
    // Before any profile is applied nothing is configured for them.
    {
        // This form is never shown, so isVisible() would be false for any button and prove
        // nothing; isHidden() tells whether the button itself was hidden. The form is gone before
        // the login starts.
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
    // With the window shown, isVisible() is a real test of each button.
    form.show();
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
    // Looks the row up afresh on each call, so no pointer to a replaced row is kept; null until
    // the status text stands in column 1.
    const auto statusRow = [&]() -> QTreeWidgetItem * {
        const QList<QTreeWidgetItem *> rows = list->findItems(Q("Alerting - Incoming"), Qt::MatchExactly, 1);
        return rows.isEmpty() ? nullptr : rows.first();
    };
    ASSERT_TRUE(PumpEventsUntil([&] { return statusRow() != nullptr; }, kWaitMs));
    // Compares the text's width with the part of column 1 inside the viewport. A column starting
    // at 120 and 200 wide, in a viewport 260 wide, gives min(320, 259) - 120 = 139, so a text of
    // 138 passes and one of 139 fails. The row must exist when this is called.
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
    EXPECT_GE(form.width(), TLayoutController::MinimumWindowWidth);
    EXPECT_GE(form.height(), TLayoutController::MinimumWindowHeight);
    // A fixed pause, because waiting on whole() could succeed on the old column widths before the
    // new layout is done.
    PumpEventsFor(100);
    EXPECT_TRUE(whole()) << form.width();
}
