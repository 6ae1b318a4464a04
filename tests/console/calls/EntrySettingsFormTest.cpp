/*
 * Drives the queue and park slot dialogs through their own widgets and checks titles, enabled
 * states, warnings and what reaches the settings entry. A form is built on a pointer to an entry,
 * the test clicks, types or chooses in it, and the entry takes the values when the dialog is
 * closed with OK; Cancel and Escape leave it alone. No real event loop or file dialog runs: a
 * modal runner and an open-file hook stand in for them. Both are global, so the fixture removes
 * them after each test.
 */
#include "console/Browseutilunit.h"
#include "console/calls/Parkslotsettings.h"
#include "console/calls/Parkslotsettingslist.h"
#include "console/calls/Queuesettings2.h"
#include "console/calls/Queuesettingslist.h"
#include "console/settings/Keymapping.h"
#include "console/widgets/Dialogutilunit.h"
#include "tests/console/ConsoleTestEnvironment.h"
#include "tests/support/TestText.h"
#include "tests/support/TypeKeys.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QStatusBar>

#include <vector>

namespace {

// Selects by text, so a missing entry fails the test instead of quietly clearing the box. The
// assertion leaves just this helper; the calling test goes on.
void Choose(QComboBox *combo, const QString &text) {
    const int index = combo->findText(text, Qt::MatchExactly);
    ASSERT_GE(index, 0) << text.toStdString();
    combo->setCurrentIndex(index);
}

class EntrySettingsFormTest : public ConsoleTest {
protected:
    // The hooks hold pointers and references to objects local to a test, so they must not stay
    // installed once it has ended.
    ~EntrySettingsFormTest() override {
        SetModalRunner(nullptr);
        SetOpenFileHook(nullptr);
    }

    // Presses the button while the dialog is shown modally; the dialog's modal result.
    template <typename Form> int ShowAndPress(Form &form, QPushButton *button) {
        // Called in place of the dialog's own loop. The click is handled before it returns, so the
        // result is already set when it is read: 1 for OK, 2 for Cancel.
        SetModalRunner([button](QDialog *dialog) {
            button->click();
            return dialog->result();
        });
        return ShowModalNoShortCut(&form);
    }
};

TEST_F(EntrySettingsFormTest, QueueDialogNewAndEdit) {
    TStringList names;
    names.Add(Q("Sales"));
    names.Add(Q("Support"));
    TQueueSettingsListEntry entry(Q("Billing"), 0, true, true, 3, 90, QString());

    // For a new queue the names come from the list and the first one is preselected; the entry's
    // own name, Billing, is not used.
    TQueueSettingsForm created(nullptr, nullptr, true, &names, 1, &entry);
    EXPECT_TRUE(created.QueueNameComboBox->isEnabled());
    EXPECT_EQ(created.QueueNameComboBox->count(), 2);
    EXPECT_EQ(created.windowTitle(), Q("New Queue / Sales"));
    Choose(created.QueueNameComboBox, Q("Support"));
    EXPECT_EQ(created.windowTitle(), Q("New Queue / Support"));
    EXPECT_TRUE(created.OKButton->isDefault());
    EXPECT_EQ(created.QueueNameLabel->text(), Q(" &Queue Name:"));
    EXPECT_EQ(created.ShortCutLabel->text(), Q(" &Short Cut:"));
    // The widgets must be findable by these object names, not just through the form's members.
    for (const char *name : {"QueueNameComboBox", "ShortCutComboBox", "OKButton", "CancelButton",
                             "HelpButton", "MediaFileEdit", "BrowseButton"})
        EXPECT_NE(created.findChild<QWidget *>(Q(name)), nullptr) << name;

    // When editing, the list of names is ignored: the box holds the entry's name alone and is
    // locked.
    TQueueSettingsForm edited(nullptr, nullptr, false, &names, 0, &entry);
    EXPECT_FALSE(edited.QueueNameComboBox->isEnabled());
    EXPECT_EQ(edited.QueueNameComboBox->count(), 1);
    EXPECT_EQ(edited.windowTitle(), Q("Edit Queue Properties / Billing"));

    // New without a name to offer shows the base caption alone.
    TStringList none;
    TQueueSettingsForm empty(nullptr, nullptr, true, &none, 0, &entry);
    EXPECT_EQ(empty.windowTitle(), Q("New Queue"));
}

TEST_F(EntrySettingsFormTest, QueueDialogAlarmBoxesEnableTheirFields) {
    TQueueSettingsListEntry entry(Q("Sales"), 0, true, true, 3, 90, QString());
    TQueueSettingsForm form(nullptr, nullptr, false, nullptr, 0, &entry);
    EXPECT_TRUE(form.MediaFileEdit->isEnabled());
    // The box starts checked, so the click switches this alarm off. The sound file stays available
    // because the waiting-time alarm still needs it.
    form.CallsInQueueCheckBox->click();
    EXPECT_FALSE(form.CallThresholdSpinEdit->isEnabled());
    EXPECT_FALSE(form.CallsLabel->isEnabled());
    EXPECT_TRUE(form.WaitingTimeSpinEdit->isEnabled());
    EXPECT_TRUE(form.MediaFileEdit->isEnabled());
    // With both alarms off nothing would play the file, so its field and button are disabled until
    // one alarm is on again.
    form.WaitingTimeCheckBox->click();
    EXPECT_FALSE(form.WaitingTimeSpinEdit->isEnabled());
    EXPECT_FALSE(form.SecondsLabel->isEnabled());
    EXPECT_FALSE(form.MediaFileEdit->isEnabled());
    EXPECT_FALSE(form.BrowseButton->isEnabled());
    form.WaitingTimeCheckBox->click();
    EXPECT_TRUE(form.MediaFileEdit->isEnabled());
    EXPECT_TRUE(form.BrowseButton->isEnabled());

    // An entry with both alarms off opens with them disabled.
    TQueueSettingsListEntry quiet(Q("Sales"), 0, false, false, 3, 90, QString());
    // The states must be right from the start, before any box has been clicked.
    TQueueSettingsForm opened(nullptr, nullptr, false, nullptr, 0, &quiet);
    EXPECT_FALSE(opened.MediaFileEdit->isEnabled());
    EXPECT_FALSE(opened.BrowseButton->isEnabled());
}

TEST_F(EntrySettingsFormTest, QueueDialogThresholdsStayWithin1To999) {
    TQueueSettingsListEntry entry(Q("Sales"), 0, true, true, 3, 90, QString());
    TQueueSettingsForm form(nullptr, nullptr, false, nullptr, 0, &entry);
    for (QSpinBox *spin : {form.CallThresholdSpinEdit, form.WaitingTimeSpinEdit}) {
        spin->selectAll();
        // The keys arrive one by one: 1, 10 and 100 are accepted, and the last 0 would make 1000,
        // above 999, so it is dropped.
        TypeKeys(spin, Q("1000"));
        EXPECT_EQ(spin->value(), 100);
        spin->selectAll();
        TypeKeys(spin, Q("0"));
        EXPECT_NE(spin->value(), 0);
    }
    // Values from outside the range are brought into it.
    TQueueSettingsListEntry wide(Q("Sales"), 0, true, true, 5000, -4, QString());
    TQueueSettingsForm opened(nullptr, nullptr, false, nullptr, 0, &wide);
    EXPECT_EQ(opened.CallThresholdSpinEdit->value(), 999);
    EXPECT_EQ(opened.WaitingTimeSpinEdit->value(), 1);
}

TEST_F(EntrySettingsFormTest, QueueDialogWarnsOfAConflictAndStillWritesBack) {
    TKeyMapping *mapping = GetKeyMapping();
    TStringList names;
    names.Add(Q("Sales"));
    // The entry starts with the key of queue 0, the same position the form is given, so its own
    // key does not count as a conflict.
    TQueueSettingsListEntry entry(QString(), mapping->GetQueueShortCut(0), true, true, 3, 90, QString());
    TQueueSettingsForm form(nullptr, nullptr, true, &names, 0, &entry);
    EXPECT_TRUE(form.StatusBar->currentMessage().isEmpty());
    EXPECT_EQ(form.ShortCutComboBox->currentText(), mapping->GetQueueShortCutText(0));

    Choose(form.ShortCutComboBox, mapping->GetQueueShortCutText(1));
    EXPECT_EQ(form.StatusBar->currentMessage(),
              Q("Warning: This Short Cut is assigned to another function."));
    // An empty choice means no key, which cannot conflict and clears the warning.
    Choose(form.ShortCutComboBox, QString());
    EXPECT_TRUE(form.StatusBar->currentMessage().isEmpty());
    // Brings the conflict back, so that pressing OK below shows the warning does not block saving.
    Choose(form.ShortCutComboBox, mapping->GetQueueShortCutText(1));

    form.CallsInQueueCheckBox->click();
    form.WaitingTimeSpinEdit->selectAll();
    TypeKeys(form.WaitingTimeSpinEdit, Q("45"));
    // Answers for the file dialog; true means a file was picked. The blanks around the path stay
    // in the field and are trimmed when OK writes the entry.
    SetOpenFileHook([&](const TOpenFileRequest &, QString &chosen) {
        chosen = Q("  /media/alarm.wav ");
        return true;
    });
    form.BrowseButton->click();
    EXPECT_EQ(form.MediaFileEdit->text(), Q("  /media/alarm.wav "));

    EXPECT_EQ(ShowAndPress(form, form.OKButton), 1);
    EXPECT_EQ(entry.QueueName, Q("Sales"));
    EXPECT_EQ(entry.ShortCut, mapping->GetQueueShortCut(1));
    EXPECT_FALSE(entry.CallsInQueueAlarm);
    EXPECT_TRUE(entry.WaitingTimeAlarm);
    // The threshold is kept although its alarm was switched off.
    EXPECT_EQ(entry.CallThreshold, 3);
    EXPECT_EQ(entry.WaitingTimeThreshold, 45);
    EXPECT_EQ(entry.MediaFile, Q("/media/alarm.wav"));
}

TEST_F(EntrySettingsFormTest, CancelAndEscapeLeaveTheEntry) {
    TQueueSettingsListEntry queue(Q("Sales"), 0, true, true, 3, 90, Q("a.wav"));
    TQueueSettingsForm queueForm(nullptr, nullptr, false, nullptr, 0, &queue);
    queueForm.CallsInQueueCheckBox->click();
    EXPECT_EQ(ShowAndPress(queueForm, queueForm.CancelButton), 2);
    EXPECT_TRUE(queue.CallsInQueueAlarm);

    TParkSlotSettingsListEntry slot(Q("701"), 0);
    TParkSlotSettingsForm slotForm(nullptr, nullptr, false, 0, &slot);
    // Changes the field, not the entry, so there is something for Escape to discard.
    slotForm.ParkSlotEdit->setText(Q("702"));
    // Escape is a key, not a button, so this needs its own runner; it must end with the same
    // result as Cancel.
    SetModalRunner([](QDialog *dialog) {
        PressKey(dialog, Qt::Key_Escape);
        return dialog->result();
    });
    EXPECT_EQ(ShowModalNoShortCut(&slotForm), 2);
    EXPECT_EQ(slot.SlotID, Q("701"));
    // Checks just that the call returns.
    slotForm.HelpButtonClick();
}

TEST_F(EntrySettingsFormTest, QueueDialogTranslates) {
    // Must be set and written before the forms are built, since they take their texts from it.
    g_LanguageFile = Path(Q("Pultra.ini"));
    WriteBytes(g_LanguageFile, "[Translations]\nQueueSettingsForm.Caption=Warteschlange\n"
                               "QueueSettingsForm.ShortCutLabel.Caption=&Taste:\n"
                               "QueueSettingsForm.MediaFileEdit.EditLabel.Caption=&Klang:\n"
                               "[Messages]\nNew Queue=Neue Warteschlange\n");
    TQueueSettingsListEntry entry(Q("Sales"), 0, true, true, 3, 90, QString());
    TQueueSettingsForm edited(nullptr, nullptr, false, nullptr, 0, &entry);
    // The edit title starts from the translated form caption, while the new title uses the message
    // "New Queue", so the two come from different sections of the file.
    EXPECT_EQ(edited.windowTitle(), Q("Warteschlange / Sales"));
    // The leading blank is not in the language file; the form adds it to this label but not to the
    // media file label.
    EXPECT_EQ(edited.ShortCutLabel->text(), Q(" &Taste:"));
    EXPECT_EQ(edited.MediaFileLabel->text(), Q("&Klang:"));
    TQueueSettingsForm created(nullptr, nullptr, true, nullptr, 0, &entry);
    EXPECT_EQ(created.windowTitle(), Q("Neue Warteschlange"));
}

TEST_F(EntrySettingsFormTest, ParkSlotDialogRefusesBlanksAndNeedsAnID) {
    TParkSlotSettingsListEntry entry(QString(), 0);
    TParkSlotSettingsForm form(nullptr, nullptr, true, 3, &entry);
    EXPECT_EQ(form.windowTitle(), Q("New Park Slot"));
    EXPECT_FALSE(form.OKButton->isEnabled());
    // With no ID, Enter must not confirm the dialog, so Cancel is the default button until OK
    // becomes available.
    EXPECT_TRUE(form.CancelButton->isDefault());
    EXPECT_EQ(form.ParkSlotEdit->maxLength(), 9);

    TypeKeys(form.ParkSlotEdit, Q(" "));
    EXPECT_TRUE(form.ParkSlotEdit->text().isEmpty());
    EXPECT_FALSE(form.OKButton->isEnabled());
    // The blank is dropped and the digits around it stay, giving 70.
    TypeKeys(form.ParkSlotEdit, Q("7 0"));
    EXPECT_EQ(form.ParkSlotEdit->text(), Q("70"));
    EXPECT_TRUE(form.OKButton->isEnabled());
    EXPECT_TRUE(form.OKButton->isDefault());
    EXPECT_FALSE(form.CancelButton->isDefault());
    EXPECT_EQ(form.windowTitle(), Q("New Park Slot / 70"));
    // Two digits are already there and nine is the limit, so the first seven of the nine typed are
    // taken.
    TypeKeys(form.ParkSlotEdit, Q("123456789"));
    EXPECT_EQ(form.ParkSlotEdit->text(), Q("701234567"));

    EXPECT_EQ(ShowAndPress(form, form.OKButton), 1);
    EXPECT_EQ(entry.SlotID, Q("701234567"));
}

TEST_F(EntrySettingsFormTest, ParkSlotDialogTakesOnlyASlotNumber) {
    TParkSlotSettingsListEntry entry(QString(), 0);
    TParkSlotSettingsForm form(nullptr, nullptr, true, 3, &entry);
    // Typed or put in at once, what is no digit does not stay.
    TypeKeys(form.ParkSlotEdit, Q("7a!#"));
    EXPECT_EQ(form.ParkSlotEdit->text(), Q("7"));
    // Setting the text from code does not go through the line edit's input check, so the form has
    // to remove the other characters itself.
    form.ParkSlotEdit->setText(Q("7a!#"));
    EXPECT_EQ(form.ParkSlotEdit->text(), Q("7"));
    form.ParkSlotEdit->setText(Q("70a"));
    EXPECT_EQ(form.ParkSlotEdit->text(), Q("70"));
    EXPECT_TRUE(form.OKButton->isEnabled());
    EXPECT_EQ(ShowAndPress(form, form.OKButton), 1);
    EXPECT_EQ(entry.SlotID, Q("70"));

    // An ID of an older profile that is no slot number is shown as it is, and OK waits for one.
    TParkSlotSettingsListEntry old(Q("P1"), 0);
    TParkSlotSettingsForm edit(nullptr, nullptr, false, 0, &old);
    // The text the form opens with is not filtered, unlike later changes; dropping the letter
    // would silently turn P1 into another slot.
    EXPECT_EQ(edit.ParkSlotEdit->text(), Q("P1"));
    EXPECT_FALSE(edit.OKButton->isEnabled());
    EXPECT_EQ(edit.StatusBar->currentMessage(), Q("A Park Slot ID holds digits only."));
    EXPECT_EQ(ShowAndPress(edit, edit.CancelButton), 2);
    EXPECT_EQ(old.SlotID, Q("P1"));
}

TEST_F(EntrySettingsFormTest, ParkSlotDialogWarnsOfTheKeyTheDesktopTakes) {
    TKeyMapping *mapping = GetKeyMapping();
    // Position 3 has no default key, so the form opens with an empty choice and no warning.
    TParkSlotSettingsListEntry entry(QString(), mapping->GetParkSlotShortCut(3));
    TParkSlotSettingsForm form(nullptr, nullptr, true, 3, &entry);
    EXPECT_EQ(form.ShortCutComboBox->currentText(), QString()) << "the fourth slot has no default key";
    EXPECT_TRUE(form.StatusBar->currentMessage().isEmpty());
    Choose(form.ShortCutComboBox, Q("Alt+F4"));
    // The park slot warnings have two blanks after the colon where the queue dialog has one, so
    // the texts cannot be shared.
    EXPECT_EQ(form.StatusBar->currentMessage(), Q("Warning:  The desktop takes this Short Cut."));
    Choose(form.ShortCutComboBox, Q("Ctrl+F4"));
    EXPECT_TRUE(form.StatusBar->currentMessage().isEmpty());
}

TEST_F(EntrySettingsFormTest, ParkSlotDialogEditWarnsAndWritesTrimmedID) {
    TKeyMapping *mapping = GetKeyMapping();
    // An ID from a profile may carry blanks the dialog would refuse; OK writes it trimmed.
    TParkSlotSettingsListEntry entry(Q(" 701"), mapping->GetParkSlotShortCut(0));
    TParkSlotSettingsForm form(nullptr, nullptr, false, 0, &entry);
    // The title shows the ID already trimmed, although the entry still holds the blank.
    EXPECT_EQ(form.windowTitle(), Q("Edit Park Slot Properties / 701"));
    EXPECT_TRUE(form.OKButton->isEnabled());
    EXPECT_TRUE(form.StatusBar->currentMessage().isEmpty());
    // A queue's key chosen for a park slot: conflicts are found across both kinds of setting, and
    // the key is still saved.
    Choose(form.ShortCutComboBox, mapping->GetQueueShortCutText(0));
    EXPECT_EQ(form.StatusBar->currentMessage(),
              Q("Warning:  This Short Cut is assigned to another function."));
    EXPECT_EQ(ShowAndPress(form, form.OKButton), 1);
    EXPECT_EQ(entry.SlotID, Q("701"));
    EXPECT_EQ(entry.ShortCut, mapping->GetQueueShortCut(0));
}

} // namespace
