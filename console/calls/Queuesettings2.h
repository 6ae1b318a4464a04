#pragma once
// The dialog that edits one queue of the options dialog's queue list: its name (chosen from the
// selectable names when new, fixed otherwise), its pick-up shortcut, the two alarm thresholds and
// the alarm sound. Modal result 1 for OK, with the entry rewritten; 2 for Cancel, the entry untouched.
#include "console/calls/EntrySettingsForm.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QSpinBox;
class TQueueSettingsListEntry;
class TStringList;

class TQueueSettingsForm : public TEntrySettingsForm {
    Q_OBJECT
public:
    static constexpr int HelpContextNumber = 12;
    static constexpr int MinThreshold = 1;
    static constexpr int MaxThreshold = 999;

    // The names and the entry are the caller's and must outlive the dialog; the skin data is worn
    // when the custom skin is usable.
    TQueueSettingsForm(QWidget *owner, const TSkinData *skinData, bool isNew, const TStringList *queueNames,
                       int position, TQueueSettingsListEntry *entry);
    ~TQueueSettingsForm() override;

    QLabel *QueueNameLabel;
    QComboBox *QueueNameComboBox;
    QLabel *ShortCutLabel;
    QComboBox *ShortCutComboBox;
    QCheckBox *CallsInQueueCheckBox;
    QSpinBox *CallThresholdSpinEdit;
    QLabel *CallsLabel;
    QCheckBox *WaitingTimeCheckBox;
    QSpinBox *WaitingTimeSpinEdit;
    QLabel *SecondsLabel;
    QLabel *MediaFileLabel;
    QLineEdit *MediaFileEdit;
    QPushButton *BrowseButton;

    void QueueNameComboBoxChange();
    void ShortCutComboBoxChange();
    void AlarmCheckBoxClick();
    void BrowseButtonClick();
    void OKButtonClick();

private:
    QString SelectedName() const;

    int m_Position;
    TQueueSettingsListEntry *m_Entry;
};
