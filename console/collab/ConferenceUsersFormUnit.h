#pragma once
// The "Select Conference Users" dialog: the phone system's users in two lists, those not in the room
// and those in it; OK makes the right-hand list the room's users. Rows carry the user's extension,
// looked up again at OK, so a user list renewed meanwhile leaves no row pointing at a freed entry.
#include "console/widgets/Dialogutilunit.h"
#include "console/widgets/DualListPicker.h"
#include "platform/SkinData.h"
#include "platform/SkinForm.h"

#include <QDialog>

class QLabel;
class QLineEdit;
class QPushButton;
class QTreeWidget;
class TComponent;
class TConferenceRoom;
class THHComp;
class TLanguage;

class TConferenceUsersForm : public QDialog {
    Q_OBJECT
public:
    static constexpr int HelpContextNumber = 24;

    // The room is not owned. Skin data: the caller's, worn when the custom skin is usable.
    TConferenceUsersForm(QWidget *owner, const TSkinData *skinData, TConferenceRoom *room);
    ~TConferenceUsersForm() override;

    TSkinForm SkinForm;
    TSkinData SkinData;
    TLanguage *ConfUsersLang;
    THHComp *HHComp;
    QLabel *UnselectedUsersLabel;
    QLabel *SelectedUsersLabel;
    QLabel *SearchLabel;
    QLineEdit *SearchUsersEditBox;
    QTreeWidget *UnselectedUsersListView;
    QTreeWidget *SelectedUsersListView;
    QPushButton *AddButton;
    QPushButton *RemoveButton;
    QPushButton *OKButton;
    QPushButton *CancelButton;
    QPushButton *HelpButton;

    int SortColumn() const;

    void UpdateButtons();
    void AddButtonClick();
    void RemoveButtonClick();
    void SearchUsersEditBoxChange();
    void ListViewColumnClick(QTreeWidget *view, int column);
    void OKButtonClick();
    void HelpButtonClick();
    void ConfUsersLangAfterTranslation();

private:
    TComponent *m_Component;
    TConferenceRoom *m_Room;
    TDualListPicker *m_Picker = nullptr;
};
