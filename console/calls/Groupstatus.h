#pragma once
// The group-status dialog: puts one hunt group in or out of service; OK writes the choice back.
#include "console/calls/CallDialogForm.h"

#include <QString>

#include <string>

class QLineEdit;
class QPushButton;
class QRadioButton;

// Modal results: 1 OK, 2 Cancel.
class TGroupStatusForm : public TCallDialogForm {
    Q_OBJECT
public:
    static constexpr int HelpContextNumber = 21;

    TGroupStatusForm(QWidget *owner, const TSkinData *skinData, bool *inService,
                     const std::string &groupName);

    QLineEdit *NameEdit;
    QRadioButton *InServiceRadioBtn;
    QRadioButton *OutOfServiceRadioBtn;
    QPushButton *OKButton;
    QPushButton *CancelButton;
    QPushButton *HelpButton;

    void OKButtonClick();

private:
    bool *m_InService;
    std::string m_GroupName;
};
