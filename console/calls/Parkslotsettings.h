#pragma once
// The dialog that edits one park slot of the options dialog's park-slot list: its ID (a slot number
// of at most nine digits) and its shortcut. Modal result 1 for OK, with the entry rewritten; 2 for
// Cancel, the entry untouched.
#include "console/calls/EntrySettingsForm.h"

class QComboBox;
class QLabel;
class QLineEdit;
class TParkSlotSettingsListEntry;

class TParkSlotSettingsForm : public TEntrySettingsForm {
    Q_OBJECT
public:
    static constexpr int HelpContextNumber = 11;
    static constexpr int MaxSlotIDLength = 9;

    // The entry is the caller's and must outlive the dialog; the skin data is worn when the custom
    // skin is usable.
    TParkSlotSettingsForm(QWidget *owner, const TSkinData *skinData, bool isNew, int position,
                          TParkSlotSettingsListEntry *entry);
    ~TParkSlotSettingsForm() override;

    QLabel *ParkSlotLabel;
    QLineEdit *ParkSlotEdit;
    QLabel *ShortCutLabel;
    QComboBox *ShortCutComboBox;

    void ParkSlotEditChange();
    void ShortCutComboBoxChange();
    void OKButtonClick();

    static bool IsSlotNumber(const QString &id);

private:
    // Why OK waits, or what the chosen shortcut meets, in the status panel.
    void ShowStatus();

    // Set once the form is built: from then on changes of the ID are the operator's typing.
    bool m_Typing = false;
    int m_Position;
    TParkSlotSettingsListEntry *m_Entry;
};
