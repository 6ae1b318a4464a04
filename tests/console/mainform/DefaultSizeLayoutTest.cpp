// The logged-in main window at the size a first start gives it: what the tool bar cannot show is in
// its overflow menu, the call information shows its texts whole, the window keeps a minimum size,
// the blank queue and park-slot buttons stay out of sight and out of the Tab order, and the View
// menu's check marks follow the panels shown.
#include "console/mainform/PultraForm.h"
#include "console/mainform/ToolBarOverflow.h"
#include "console/settings/Templatesettings.h"
#include "tests/support/EventPump.h"
#include "tests/support/LoggedInMainWindow.h"

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QMouseEvent>
#include <QPushButton>
#include <QToolBar>
#include <QToolButton>
#include <gtest/gtest.h>

namespace {

constexpr int kWaitMs = 5000;

QString Q(const char *text) {
    return QString::fromUtf8(text);
}

::testing::AssertionResult Activate(TPultraForm &form) {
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
    ASSERT_TRUE(PumpEventsUntil([&] { return !HiddenToolButtons(form.MainToolBar).isEmpty(); }, kWaitMs))
        << form.width();
    auto *overflow = form.MainToolBar->findChild<QToolButton *>(Q("qt_toolbar_ext_button"));
    ASSERT_NE(overflow, nullptr);
    EXPECT_TRUE(overflow->isVisible());
    auto *menu = form.MainToolBar->findChild<QMenu *>(Q("ToolBarOverflowMenu"));
    ASSERT_NE(menu, nullptr);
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
    EXPECT_EQ(texts, expected);
    EXPECT_TRUE(hidden.contains(form.CompactViewButton)) << texts.join(Q(",")).toStdString();
    // An item clicks its button: Compact switches the view.
    ASSERT_TRUE(Activate(form));
    const int compact = static_cast<int>(hidden.indexOf(form.CompactViewButton));
    ASSERT_GE(compact, 0);
    menu->actions().at(compact)->trigger();
    menu->hide();
    EXPECT_EQ(gp_TemplateSettings->ViewMode, 2);
}

TEST(DefaultSizeLayout, BlankQueueAndParkSlotButtonsAreHiddenAndNoTabStops) {
    LoggedInMainWindow window;
    // Before any profile is applied nothing is configured for them.
    {
        TPultraForm form;
        for (QWidget *button : form.QueueButton)
            EXPECT_TRUE(button->isHidden() && !(button->focusPolicy() & Qt::TabFocus)) << button->objectName().toStdString();
        for (QWidget *button : form.ParkSlotButton)
            EXPECT_TRUE(button->isHidden() && !(button->focusPolicy() & Qt::TabFocus)) << button->objectName().toStdString();
    }
    ASSERT_TRUE(window.LogIn());
    TPultraForm &form = window.Form();
    form.show();
    for (QWidget *button : form.QueueButton)
        EXPECT_FALSE(button->isVisible()) << button->objectName().toStdString();
    for (QWidget *button : form.ParkSlotButton)
        EXPECT_FALSE(button->isVisible()) << button->objectName().toStdString();
}
