#pragma once
// The voicemail-transfer dialog and its record: the two list filters handed in; the dialog writes
// all four. One dialog serves the whole run: each showing is prepared by updateVMTransferFrom, and
// the last selection stays.
#include "console/calls/NumberPickerForm.h"

#include <string>

struct VMTransferInfo_t {
    bool ShowHuntGroups = false;
    bool ShowUsers = false;
    std::string Number; // UTF-8
    QString Mailbox;
};

// Modal results: 1 Voicemail, 2 Cancel.
class TVMTransfer : public TNumberPickerForm {
    Q_OBJECT
public:
    static constexpr int HelpContextNumber = 19;

    TVMTransfer(QWidget *owner, TCallDialogHost &host);

    QLineEdit *NumberEdit;
    QLineEdit *NameEdit;
    QPushButton *VoicemailBtn;
    QPushButton *CancelBtn;
    QPushButton *HelpBtn;

    void updateVMTransferFrom(VMTransferInfo_t *record, const TSkinData *skinData);
    void NumberEditChange();
    void NameEditChange();
    void HuntGrpChkBoxClick() { FillListView(); }
    void UsersChkBoxClick() { FillListView(); }
    void NameNumLvSelectItem();
    void VoicemailBtnClick();

    QString SelectedName() const { return QString::fromStdString(selectedName); }
    QString SelectedNumber() const { return QString::fromStdString(selectedNumber); }

private:
    void FillListView();
    void UpdateButtons();
    QString FindNameByNumber(const QString &number) const;
    QString FindNumberByName(const QString &name) const;
    void Trace(const char *text) const;

    std::string selectedName;
    std::string selectedNumber;
    VMTransferInfo_t *m_Record = nullptr;
};
