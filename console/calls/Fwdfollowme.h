#pragma once
// The destination picker of the forwarding dialog: a number or a user name, helped by a list of the
// users that narrows while typing. Only Show Users can change; the caller reads NumberEdit1.
#include "console/calls/NumberPickerForm.h"

#include <string>

// The picker's list filters, from the template settings "Forward Show ...".
struct FwdFollowMeFlags_t {
    bool ShowUsers = false;
    bool ShowHuntGroups = false;
    bool ShowDirectory = false;
};

// Modal results: 1 Add, 2 Cancel.
class TFwdFollowMeForm : public TNumberPickerForm {
    Q_OBJECT
public:
    static constexpr int HelpContextNumber = 6;

    TFwdFollowMeForm(QWidget *owner, const TSkinData *skinData, FwdFollowMeFlags_t *flags,
                     TCallDialogHost &host);

    QLineEdit *NumberEdit1;
    QLineEdit *NameEdit1;
    QPushButton *FwdFollowMeBtn;
    QPushButton *CancelBtn;
    QPushButton *HelpBtn;
    QPushButton *VoicemailBtn;
    QPushButton *RingbackBtn;

    void NumberEdit1Change();
    void NameEdit1Change();
    void UsersChkBoxClick();
    void NameNumLvSelectItem();
    // Add, Cancel, Escape and the close box store the result first.
    void done(int result) override;

private:
    void FillList();
    void UpdateButtons();
    QString FindUserNameByNumber(const QString &number) const;
    QString FindNumberByUserName(const QString &name) const;
    void StoreResult();

    std::string selectedName;
    std::string selectedNumber;
    FwdFollowMeFlags_t *m_Flags;
};
