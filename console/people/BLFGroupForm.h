#pragma once
// The dialog that creates or edits one busy-lamp group: its name, and its members picked from the
// directory. The left list holds the directory's entries that are not members, the right list the
// members; OK writes the name and the members (in the right list's order) into the caller's entry.
#include "console/calls/CallDialogForm.h"
#include "console/widgets/DualListPicker.h"

#include <QStringList>

class QLabel;
class QLineEdit;
class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;
class TBLFGroupSettingsListEntry;

class TBLFGroupForm : public TCallDialogForm {
    Q_OBJECT
public:
    static constexpr int HelpContextNumber = 14;
    // Row data: the directory entry's serial; none for a member no entry matched.
    static constexpr int SerialRole = TDualListPicker::DataRole;

    // otherNames: the other groups' names, which this group's name must not repeat.
    TBLFGroupForm(QWidget *owner, const TSkinData *skinData, bool isNew, TBLFGroupSettingsListEntry *entry,
                  const QStringList &otherNames = {});

    QLabel *GroupNameLabel;
    QLabel *GroupNameRefusalLabel;
    QLineEdit *GroupNameEdit;
    QLabel *NonMembersLabel;
    QTreeWidget *NonMembersListView;
    QLabel *MembersLabel;
    QTreeWidget *MembersListView;
    QPushButton *AddButton;
    QPushButton *RemoveButton;
    QPushButton *OKButton;
    QPushButton *CancelButton;
    QPushButton *HelpButton;

    int SortColumn() const { return m_Picker->SortColumn(); }

    void GroupNameEditChange();
    void OKButtonClick();
    void AddButtonClick();
    void RemoveButtonClick();
    void ListViewColumnClick(QTreeWidget *listView, int column);
    void HelpButtonClick() { OpenHelp(); }
    void BLFGroupLangAfterTranslation();

private:
    void UpdateButtons();
    void UpdateTabStops();

    TDualListPicker *m_Picker = nullptr;
    TBLFGroupSettingsListEntry *m_Entry;
    QString m_BaseCaption;
    QStringList m_OtherNames;
};
