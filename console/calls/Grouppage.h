#pragma once
// The group-page dialog and its record: the hunt group chosen, from the hunt groups sorted by name.
#include "console/calls/CallDialogForm.h"

#include <QString>

class QComboBox;
class QLabel;
class QPushButton;
class TCallDialogHost;

struct GroupPageInfo_t {
    QString GroupName;
};

// Modal results: 1 OK, 2 Cancel.
class TGroupPageForm : public TCallDialogForm {
    Q_OBJECT
public:
    static constexpr int HelpContextNumber = 18;

    TGroupPageForm(QWidget *owner, const TSkinData *skinData, GroupPageInfo_t *record, TCallDialogHost &host);

    QLabel *GroupLabel;
    QComboBox *GroupComboBox;
    QPushButton *OKButton;
    QPushButton *CancelButton;
    QPushButton *HelpButton;

    void OKButtonClick();

private:
    GroupPageInfo_t *m_Record;
};
