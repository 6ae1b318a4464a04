// No help file is shipped: each help command of the logged-in main window, and the Help button of
// each kind of dialog, says once which file it looked for instead of doing nothing.
#include "console/Localeutil.h"
#include "console/calls/Annotation.h"
#include "console/mainform/PultraForm.h"
#include "console/mainform/session/SessionController.h"
#include "console/people/UserListForm.h"
#include "console/settings/Login.h"
#include "console/settings/Options.h"
#include "tests/support/EventPump.h"
#include "tests/support/LoggedInMainWindow.h"
#include "tests/support/TestText.h"
#include "tests/support/TypeKeys.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <gtest/gtest.h>

#include <functional>

namespace {

// Upper bound in milliseconds on waiting for the main window to become active. The help commands
// get no wait, so each message must be recorded by the time its command returns.
constexpr int kWaitMs = 5000;

} // namespace

TEST(HelpCommands, WithoutAHelpFileEachCommandNamesTheFileItLookedFor) {
    LoggedInMainWindow window;
    ASSERT_TRUE(window.LogIn());
    TPultraForm &form = window.Form();
    ASSERT_TRUE(ActivateMainWindow(form, kWaitMs));
    const QString helpFile = g_HelpFile;
    ASSERT_TRUE(helpFile.endsWith(Q("/Langs/enu/Help/Pultra_enu.chm"))) << helpFile.toStdString();
    // Precondition for every row below: the expected message is only right while this file is
    // absent.
    ASSERT_FALSE(QFileInfo::exists(helpFile));
    // The Help menu offers only items that do something.
    QStringList items;
    // Hidden items are skipped and separators become "-", so the comparison checks order and
    // grouping as well as names.
    for (const QAction *item : form.HelpMenu->actions())
        if (item->isVisible())
            items << (item->isSeparator() ? Q("-") : item->objectName());
    EXPECT_EQ(items, (QStringList{Q("HelpContents"), Q("HelpIndex"), Q("-"), Q("HelpAbout")}));

    // Declared before the form that receives its address, so it is destroyed after that form.
    AnnotationInfo_t note;
    TAnnotationForm noteForm(&form, nullptr, &note);
    TUserListForm userList(&form, nullptr, nullptr);
    TOptionsForm options(&form, nullptr, nullptr, TOptionsContext{});
    // The lambdas capture the form and dialogs by reference, so they may run only while these
    // locals live.
    const struct {
        const char *Command;
        std::function<void()> Run;
    } commands[] = {
        {"Help > Contents", [&] { form.HelpContents->trigger(); }},
        {"Help > Index", [&] { form.HelpIndex->trigger(); }},
        {"F1", [&] { PressKey(form.focusWidget() ? form.focusWidget() : &form, Qt::Key_F1); }},
        {"the login dialog's Help", [&] { form.Session().LoginForm()->HelpButtonClick(); }},
        {"a call dialog's Help", [&] { noteForm.HelpButton->click(); }},
        {"the user list's Help", [&] { userList.HelpBtn->click(); }},
        {"the options dialog's Help", [&] { options.HelpButtonClick(); }},
    };
    for (const auto &c : commands) {
        SCOPED_TRACE(c.Command);
        // Counted afresh for each row because the messages accumulate: with 2 recorded before,
        // exactly 3 must follow, so both silence and a repeated message fail.
        const std::size_t before = window.MessageBoxes().size();
        c.Run();
        // A fatal check, so back() is never reached on an empty list.
        ASSERT_EQ(window.MessageBoxes().size(), before + 1);
        EXPECT_EQ(window.MessageBoxes().back(),
                  Q("The help file was not found:\r\n") + QDir::toNativeSeparators(helpFile));
    }
}
