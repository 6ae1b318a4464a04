#pragma once
// The "User List" dialog: picks a user from a user list by incremental search on number and name.
// Modal result 1 for OK, 2 for Cancel; on OK the caller reads NameEdit (and may read NumberEdit).
#include "platform/SkinData.h"
#include "platform/SkinForm.h"

#include <QDialog>
#include <QString>

#include <functional>

class QLabel;
class QLineEdit;
class QPushButton;
class QTreeView;
class TComponent;
class THHComp;
class TLanguage;
class TUserList;
class TUserListModel;

// The main window's global user list, which the dialog asks when its own list has no match. Set by
// the main window; unset (or giving null), the lookups give empty text.
using TUserListProvider = std::function<TUserList *()>;
void SetMainUserListProvider(TUserListProvider provider);

class TUserListForm : public QDialog {
    Q_OBJECT
public:
    static constexpr int HelpContextNumber = 10;

    // The user list is not owned and must outlive the dialog. Skin data: the caller's, worn when the
    // custom skin is usable.
    TUserListForm(QWidget *owner, TUserList *userList, const TSkinData *skinData);
    ~TUserListForm() override;

    TSkinForm SkinForm;
    TSkinData SkinData; // the form's own look
    TLanguage *UserListFormLang;
    THHComp *HHComp;
    QLabel *NumLbl;
    QLineEdit *NumberEdit;
    QLabel *NameLbl;
    QLineEdit *NameEdit;
    QTreeView *NameNumLv;
    QPushButton *OKBtn;
    QPushButton *CancelBtn;
    QPushButton *HelpBtn;

    // The caption and number of the row selected last.
    QString SelectedName() const { return m_SelectedName; }
    QString SelectedNumber() const { return m_SelectedNumber; }
    TUserListModel *Model() const { return m_Model; }

    void NumberEditChange();
    void NameEditChange();
    void NameNumLvSelectItem(int row);
    void HelpBtnClick();

    void reject() override;

private:
    void UpdateButtons();
    void FillList();
    QString LookupNameByNumber(const QString &number) const;
    QString LookupNumberByName(const QString &name) const;

    TComponent *m_Component;
    TUserList *m_UserList;
    TUserListModel *m_Model;
    QString m_SelectedName;
    QString m_SelectedNumber;
    // Set while one edit's handler fills the other: that edit's handler then only refreshes the
    // list, so an empty lookup result never wipes what the operator typed.
    bool m_Filling = false;
};
