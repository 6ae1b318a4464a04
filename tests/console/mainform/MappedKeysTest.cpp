// The profile's key mapping on the logged-in main window, with the keyboard focus in the search box
// as after a login: Return answers the ringing call, F4 holds it and End hangs up, also while the
// desktop reports no active window (no window manager gave the window the focus, yet the keys reach
// it); digits typed over a caller's script reach the search box; and every mapped menu item and its pop-up
// twins show its key.
#include "console/mainform/PultraForm.h"
#include "engine/Call.h"
#include "tests/support/CallingMainWindow.h"
#include "tests/support/EventPump.h"
#include "tests/support/TestText.h"
#include "tests/support/TypeKeys.h"

#include <QAction>
#include <QApplication>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <gtest/gtest.h>

#include <vector>

namespace {

constexpr int kWaitMs = 5000;

class MappedKeys : public ::testing::TestWithParam<bool> {
protected:
    void SetUp() override {
        ASSERT_TRUE(window.LogIn());
        form = &window.Form();
        form->show();
        form->activateWindow();
        form->SearchEditBox->setFocus();
        ASSERT_TRUE(
            PumpEventsUntil([&] { return QApplication::focusWidget() == form->SearchEditBox; }, kWaitMs));
        if (GetParam()) {
            // The desktop takes the focus from every window; the keys still arrive at the window.
            QApplication::setActiveWindow(nullptr);
            ASSERT_EQ(QApplication::activeWindow(), nullptr);
            ASSERT_EQ(QApplication::focusWidget(), nullptr);
            ASSERT_EQ(form->focusWidget(), form->SearchEditBox);
        }
    }

    // The key as the window delivers it: to the control that has the window's focus.
    void Key(Qt::Key key) { PressKey(form->focusWidget() ? form->focusWidget() : form, key); }

    CallingMainWindow window;
    TPultraForm *form = nullptr;
};

} // namespace

TEST_P(MappedKeys, ReturnAnswersF4HoldsAndEndHangsUp) {
    auto ringing = window.Call({31, 1, 1});
    ASSERT_TRUE(ringing.Ringing(Q("202")));
    Key(Qt::Key_Return);
    ASSERT_TRUE(window.WaitForRequests(CMConnect, 1));
    ASSERT_TRUE(ringing.ConnectWithInfo());
    Key(Qt::Key_F4);
    ASSERT_TRUE(window.WaitForRequests(CMLocalHold, 1));
    ASSERT_TRUE(ringing.Hold());

    auto second = window.Call({31, 2, 1});
    ASSERT_TRUE(second.Ringing(Q("203")));
    TCall *next = window.Engine().Find(second.IdText());
    ASSERT_TRUE(PumpEventsUntil([&] { return next && form->Calls().GetCurrentCall() == next; }, kWaitMs));
    Key(Qt::Key_Return);
    ASSERT_TRUE(window.WaitForRequests(CMConnect, 2));
    ASSERT_TRUE(second.ConnectWithInfo());
    Key(Qt::Key_End);
    ASSERT_TRUE(window.WaitForRequests(CCMRelease, 1));
    // Each key acted once.
    ASSERT_TRUE(window.Barrier());
    EXPECT_EQ(window.RequestCount(CMConnect), 2);
    EXPECT_EQ(window.RequestCount(CMLocalHold), 1);
    EXPECT_EQ(window.RequestCount(CCMRelease), 1);
}

// Digits typed while the caller's script stands in the directory's place go to the search box,
// which comes back, and F2 transfers the call to the number typed.
TEST_P(MappedKeys, DigitsTypedOverACallersScriptReachTheSearchBoxAndF2TransfersThere) {
    auto call = window.Call({32, 1, 1});
    ASSERT_TRUE(call.Ringing(Q("202")));
    Key(Qt::Key_Return);
    ASSERT_TRUE(window.WaitForRequests(CMConnect, 1));
    ASSERT_TRUE(call.ConnectWithInfo());
    const QString script = window.Path(Q("documents/Script202.txt"));
    {
        QFile file(script);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("Good morning, this is Hollex.\n");
    }
    form->Calls().ShowScriptFile(script, call.IdText());
    ASSERT_EQ(form->Calls().BsidePanelMode(), 1);
    ASSERT_EQ(form->focusWidget(), form->CloseScriptPanelButton);
    for (const QChar digit : Q("203")) {
        QWidget *at = form->focusWidget() ? form->focusWidget() : form;
        PressKey(at, static_cast<Qt::Key>(digit.unicode()), Qt::NoModifier, QString(digit));
    }
    EXPECT_EQ(form->SearchEditBox->text(), Q("203"));
    EXPECT_EQ(form->Calls().BsidePanelMode(), 0);
    EXPECT_TRUE(form->DirectoryViewPanel->isVisibleTo(form));
    EXPECT_EQ(form->focusWidget(), form->SearchEditBox);
    Key(Qt::Key_F2);
    ASSERT_TRUE(window.WaitForRequests(CMTransfer, 1));
    EXPECT_EQ(window.Requests(CMTransfer).front().Text, Q("203"));
}

INSTANTIATE_TEST_SUITE_P(ActiveWindow, MappedKeys, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool> &info) {
                             return info.param ? "NoActiveWindow" : "MainWindowActive";
                         });

TEST(MappedKeyMenus, EveryMappedItemShowsItsKey) {
    CallingMainWindow window;
    ASSERT_TRUE(window.LogIn());
    TPultraForm &form = window.Form();
    const struct {
        QAction *Item;
        Qt::Key Key;
    } items[] = {
        {form.AnswerCallMenuItem, Qt::Key_Return},
        {form.HoldCallMenuItem, Qt::Key_F4},
        {form.HangupMenuItem, Qt::Key_End},
        {form.MakeCallMenuItem, Qt::Key_F12},
    };
    for (const auto &item : items)
        EXPECT_EQ(item.Item->shortcut(), QKeySequence(item.Key)) << item.Item->objectName().toStdString();
}

// The pop-up menus' twins of a main-menu item show its key: the same action, the same key.
TEST(MappedKeyMenus, PopupTwinsShowTheKeyOfTheirMainMenuItem) {
    CallingMainWindow window;
    ASSERT_TRUE(window.LogIn());
    TPultraForm &form = window.Form();
    EXPECT_EQ(form.DirectoryProperties->shortcut(), QKeySequence(Q("Ctrl+P")));
    const std::vector<std::vector<QAction *>> twins = {
        {form.DirectoryProperties, form.DirectoryPropertiesMenuItem, form.GroupPropertiesMenuItem,
         form.UserPropertiesMenuItem, form.DirEntryPropertiesMenuItem},
        {form.DirectorySearchMenuItem, form.GroupNewSearchMenuItem, form.UserNewSearchMenuItem,
         form.DirEntryNewSearchMenuItem},
        {form.DirectoryCallMenuItem, form.UserCallMenuItem, form.DirEntryCallMenuItem},
        {form.DirectorySendMailMenuItem, form.DirEntrySendMailMenuItem, form.ToolsSendMail},
        {form.SendMessageMenuItem, form.DirectorySendMessageMenuItem, form.UserSendMessageMenuItem},
    };
    for (const std::vector<QAction *> &group : twins)
        for (const QAction *item : group)
            EXPECT_EQ(item->shortcut(), group.front()->shortcut()) << item->objectName().toStdString();
}
