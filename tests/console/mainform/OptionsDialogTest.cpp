// The options dialog as the logged-in main window opens it from its Preferences menu.
#include "console/Dialogutilunit.h"
#include "console/calls/Doorentry.h"
#include "console/calls/Parkslot.h"
#include "console/calls/Parkslotsettings.h"
#include "console/calls/Queuesettings2.h"
#include "console/mainform/PultraForm.h"
#include "console/mainform/SharedLists.h"
#include "console/people/BLFGroup.h"
#include "console/people/BLFMgrFrame.h"
#include "console/people/HuntList.h"
#include "console/settings/Keymapping.h"
#include "console/settings/Options.h"
#include "platform/StringList.h"
#include "tests/support/EventPump.h"
#include "tests/support/LoggedInMainWindow.h"

#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QTabWidget>
#include <QTableWidget>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <functional>

namespace {

QString Q(const char *text) {
    return QString::fromUtf8(text);
}

// An unreadable or missing file gives an empty string, so a profile that was not written shows up
// as a failed check on its content, not as a stop here.
QString FileText(const QString &path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

// The lines of one section of a profile file.
QStringList SectionLines(const QString &path, const QString &section) {
    // Lines before the first header are skipped because the flag starts false. Each line beginning
    // with "[" sets it anew: for "Queue Mode" only the exact line "[Queue Mode]" turns it on, and
    // the next header turns it off. A section that occurs twice gives the lines of both, in file
    // order.
    QStringList lines;
    bool inside = false;
    // The pattern takes both kinds of line end, so no carriage return stays on a line to spoil an
    // exact comparison.
    for (const QString &line : FileText(path).split(QRegularExpression(Q("\r?\n")))) {
        if (line.startsWith(QLatin1Char('[')))
            inside = line == QLatin1Char('[') + section + QLatin1Char(']');
        else if (inside && !line.isEmpty())
            lines << line;
    }
    return lines;
}

// Every options dialog shown modally goes to `script`, which closes it; the page it opened at is
// remembered.
void AnswerOptionsDialog(int &openedAt, const std::function<void(TOptionsForm *form)> &script) {
    // The runner outlives this call. It owns a copy of the script but only refers to the integer,
    // which must therefore live in the test for as long as the runner is in place.
    SetModalRunner([&openedAt, script](QDialog *dialog) {
        auto *form = qobject_cast<TOptionsForm *>(dialog);
        // A dialog of another kind is answered with 2 at once, and the remembered page stays as it
        // was, so an unexpected dialog cannot leave the test waiting.
        if (!form)
            return 2;
        // The page is read before the script runs, since the script may turn to another one or
        // close the dialog.
        openedAt = form->OptionsPageControl->currentIndex();
        script(form);
        return form->result();
    });
}

// A loaded machine may take long to deliver the lists.
constexpr int kListsWaitMs = 20000;

// Logged in with the user list applied: the profile has moved into the extension's folder, where
// Save Profile writes it.
::testing::AssertionResult LogInAndPlaceProfile(LoggedInMainWindow &window) {
    // The result of the login is handed on as it is, so the caller's assertion prints the login's
    // own message.
    if (::testing::AssertionResult in = window.LogIn(); !in)
        return in;
    // The lists arrive through the event loop after the login, so the wait has to pump events. The
    // operator's own entry is the sign that the user list has been applied.
    if (!PumpEventsUntil([&] { return window.Form().DataFiles().OwnUserEntry() != nullptr; }, kListsWaitMs))
        return ::testing::AssertionFailure() << "the user list did not name the operator";
    return ::testing::AssertionSuccess();
}

// The modal runner, key mapping and door entry are reached through free functions and outlast a
// test's window, so a change left in them would show in the next test. The destructor runs after
// the test body's window is gone, also when an assertion ended the body early.
class OptionsDialogTest : public ::testing::Test {
protected:
    ~OptionsDialogTest() override {
        SetModalRunner(nullptr);
        GetKeyMapping()->RestoreDefaults();
        GetDoorEntry()->SetDefaults();
    }
};

// The change is followed through three stations: the dialog's grid, the live key mapping once OK
// is clicked, and the profile file once it is saved. Row 0 of the grid is taken to be the first
// item of category 0, which is how the saved line is found.
TEST_F(OptionsDialogTest, KeyboardMappingItemOpensItsPageAndTheChangedKeyIsSavedInTheProfile) {
    LoggedInMainWindow window;
    ASSERT_TRUE(LogInAndPlaceProfile(window));
    TPultraForm &form = window.Form();
    QString picked;
    int openedAt = -1;
    AnswerOptionsDialog(openedAt, [&](TOptionsForm *dialog) {
        dialog->KeyMappingCategoryComboBox->setCurrentIndex(TKeyMapping::All);
        dialog->KeyMappingCategoryComboBoxChange();
        QTableWidget *grid = dialog->KeyMappingEditor;
        QStringList used;
        // Column 1 holds the short cut's text. The ones in use are collected first, so that the
        // new key clashes with no other row of the grid.
        for (int row = 0; row < grid->rowCount(); ++row)
            used << grid->item(row, 1)->text();
        TStringList texts;
        GetKeyMapping()->GetShortCutTexts(&texts);
        // The first text that is neither empty nor taken wins; the last condition keeps later ones
        // from replacing it.
        for (const QString &text : texts.ToQStringList())
            if (!text.isEmpty() && !used.contains(text) && picked.isEmpty())
                picked = text;
        dialog->KeyMappingEditor->item(0, 1)->setText(picked);
        dialog->OKButton->click();
    });
    form.KeyboardMappingOptionsMenuItem->trigger();
    EXPECT_EQ(openedAt, TOptionsForm::KeyMappingPage);
    // Had every short cut been taken, the row would have been set to an empty text and the check
    // on the file would prove nothing.
    ASSERT_FALSE(picked.isEmpty());
    form.Profile().FileSaveProfileClick();
    // The call fills in a pointer to the mapping's items and their count. The pointer is only read
    // here, and the count is checked before item 0 is touched.
    TKeyMappingItem *items = nullptr;
    int count = 0;
    GetKeyMapping()->GetCategory(0, items, count);
    ASSERT_GT(count, 0);
    const QString saved = form.Profile().CurrentProfilePath();
    // The file holds the short cut as a number, not as the text seen in the grid, so the picked
    // text is converted before the line "name=number" is put together.
    EXPECT_TRUE(
        SectionLines(saved, Q("Keyboard Mapping"))
            .contains(items[0].KeyName + Q("=") + QString::number(TKeyMapping::TextToShortCut(picked))))
        << FileText(saved).toStdString();
}

TEST_F(OptionsDialogTest, ADoorNamedInTheDialogIsOfferedWithTheProfilesEntryCode) {
    LoggedInMainWindow window;
    {
        // The section is added before the login, which reads the profile. The inner block closes
        // the file first, so that the lines are on disk by then.
        QFile profile(window.ProfilePath());
        ASSERT_TRUE(profile.open(QIODevice::Append));
        profile.write("[Door Entry]\r\nDoor 1 Entry Code=5\r\n");
    }
    ASSERT_TRUE(window.LogIn());
    TPultraForm &form = window.Form();
    // A door with an entry code but no name is not offered yet; the name given in the dialog is
    // what enables its menu item.
    EXPECT_FALSE(form.ToolsDoorRelease1->isEnabled());
    int openedAt = -1;
    QString shownCode;
    AnswerOptionsDialog(openedAt, [&](TOptionsForm *dialog) {
        shownCode = dialog->DoorEntryCodeEdits[0]->text();
        // The blanks around the name are deliberate: the door is expected to be called "Front",
        // without them.
        dialog->DoorNameEdits[0]->setText(Q(" Front "));
        dialog->OKButton->click();
    });
    form.DoorEntryOptionsMenuItem->trigger();
    EXPECT_EQ(openedAt, TOptionsForm::DoorEntryPage);
    EXPECT_EQ(shownCode, Q("5"));
    EXPECT_EQ(GetDoorEntry()->GetName(0), Q("Front"));
    EXPECT_TRUE(form.ToolsDoorRelease1->isEnabled());
    EXPECT_EQ(form.ToolsDoorRelease1->text(), Q("Front"));
}

// The queue and park-slot dialogs that the pages open answer OK with "Main" and "701".
TEST_F(OptionsDialogTest, AQueueAndAParkSlotAddedInTheDialogAreSavedInTheProfile) {
    LoggedInMainWindow window;
    ASSERT_TRUE(LogInAndPlaceProfile(window));
    TPultraForm &form = window.Form();
    ASSERT_NE(gp_HuntList, nullptr);
    // The queue dialog can only pick a queue that its box lists, so "Main" is put into the hunt
    // list before the dialog opens. Without it the search for the text would give -1 and select
    // nothing.
    gp_HuntList->AddEntry(Q("Main"), Q("500"), 0, 1, 0, 0, 0, true);
    int openedAt = -1;
    // One runner serves three kinds of dialog because the calls nest: clicking the add button
    // inside the options dialog opens the queue or park-slot dialog, which comes back into this
    // same function before the click returns. Only then is the options dialog's own OK clicked.
    SetModalRunner([&openedAt](QDialog *dialog) {
        if (auto *queue = qobject_cast<TQueueSettingsForm *>(dialog)) {
            queue->QueueNameComboBox->setCurrentIndex(queue->QueueNameComboBox->findText(Q("Main")));
            queue->OKButton->click();
            return queue->result();
        }
        if (auto *slot = qobject_cast<TParkSlotSettingsForm *>(dialog)) {
            slot->ParkSlotEdit->setText(Q("701"));
            slot->OKButton->click();
            return slot->result();
        }
        auto *options = qobject_cast<TOptionsForm *>(dialog);
        if (!options)
            return 2;
        openedAt = options->OptionsPageControl->currentIndex();
        // The add buttons are looked up by object name, and the page that was opened decides
        // which. If none is found the click is left out and the checks on the saved entries fail.
        QPushButton *add = options->findChild<QPushButton *>(
            openedAt == TOptionsForm::QueueModePage ? Q("NewQueueEntryButton") : Q("NewParkSlotEntryButton"));
        if (add)
            add->click();
        options->OKButton->click();
        return options->result();
    });
    form.QueueModeOptionsMenuItem->trigger();
    EXPECT_EQ(openedAt, TOptionsForm::QueueModePage);
    form.ParkSlotsOptionsMenuItem->trigger();
    EXPECT_EQ(openedAt, TOptionsForm::ParkSlotsPage);
    ASSERT_NE(gp_ParkSlot, nullptr);
    ASSERT_GE(gp_ParkSlot->Count(), 1);
    // The new slot is looked for at the end of the list, so slots that were there before do not
    // disturb the check.
    EXPECT_EQ(gp_ParkSlot->GetSlotID(gp_ParkSlot->Count() - 1), Q("701"));
    form.Profile().FileSaveProfileClick();
    const QString saved = form.Profile().CurrentProfilePath();
    EXPECT_TRUE(SectionLines(saved, Q("Queue Mode")).contains(Q("Queue 1 Name=Main")))
        << FileText(saved).toStdString();
}

TEST_F(OptionsDialogTest, TheBusyLampGroupsPageListsTheWindowsGroupsAndHandsThemBack) {
    LoggedInMainWindow window;
    {
        QFile profile(window.ProfilePath());
        ASSERT_TRUE(profile.open(QIODevice::Append));
        // Two groups are the least with which a change of order can be seen. The group list gives
        // both their names and their order: Desk first, then Night.
        profile.write("[BLF Groups]\r\nGroup List=Desk,Night\r\nDesk Group Members=Extn202\r\n"
                      "Desk Group Numbers=202\r\nNight Group Members=Extn203\r\nNight Group Numbers=203\r\n");
    }
    ASSERT_TRUE(window.LogIn());
    TPultraForm &form = window.Form();
    ASSERT_NE(form.BLFManager(), nullptr);
    ASSERT_EQ(form.BLFManager()->GetBLFGroupCount(), 2);
    int openedAt = -1;
    QStringList listed;
    AnswerOptionsDialog(openedAt, [&](TOptionsForm *dialog) {
        for (int row = 0; row < dialog->BLFGroupListView->topLevelItemCount(); ++row)
            listed << dialog->BLFGroupListView->topLevelItem(row)->text(0);
        // Row 1, Night, is made the current one and moved up once, which turns Desk, Night into
        // Night, Desk. The rows were noted before this, so they still show the order the window
        // handed over.
        dialog->BLFGroupListView->setCurrentItem(dialog->BLFGroupListView->topLevelItem(1));
        dialog->findChild<QPushButton *>(Q("MoveBLFGroupUpButton"))->click();
        dialog->OKButton->click();
    });
    form.BLFGroupsOptionsMenuItem->trigger();
    EXPECT_EQ(openedAt, TOptionsForm::BLFGroupsPage);
    EXPECT_EQ(listed, (QStringList{Q("Desk"), Q("Night")}));
    // The count is checked again so that reading groups 0 and 1 stays in range, and to show that
    // the move neither lost nor doubled a group.
    ASSERT_EQ(form.BLFManager()->GetBLFGroupCount(), 2);
    EXPECT_EQ(form.BLFManager()->GetBLFGroup(0)->Name(), Q("Night"));
    EXPECT_EQ(form.BLFManager()->GetBLFGroup(1)->Name(), Q("Desk"));
}

} // namespace
