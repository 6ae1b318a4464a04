#pragma once
// One user's forwarding settings and the dialog that edits them. A right-button press in one of the
// three destination edits opens the destination picker; its number goes into that edit.
#include "console/calls/CallDialogForm.h"

#include <QString>

class QCheckBox;
class QGroupBox;
class QLineEdit;
class QPushButton;
class TCallDialogHost;

struct ForwardingStatus_t {
    bool FollowMe = false;
    bool ForwardUnconditional = false;
    bool ForwardOnBusy = false;
    bool ForwardOnNoAnswer = false;
    bool ForwardHuntGroupCalls = false;
    QString FollowMeNumber;
    QString ForwardNumber;
    QString ForwardBusyNumber;
    bool Changed = false; // set by the dialog's OK
    bool FwdIntCallsUncond = false;
    bool FwdIntCallsBusyNoAns = false;
    bool MobileTwinningAvailable = false; // read only
    bool MobileTwinning = false;
    QString MobileTwinningNumber;
    // As the phone system reports it; the dialog leaves it alone.
    bool ForwardAll = false;
};

// Modal results: 1 OK, 2 Cancel.
class TForwardingForm : public TCallDialogForm {
    Q_OBJECT
public:
    static constexpr int HelpContextNumber = 6;

    TForwardingForm(QWidget *owner, const TSkinData *skinData, bool readOnly, ForwardingStatus_t *status,
                    TCallDialogHost &host);

    QGroupBox *FollowMeGroup;
    QGroupBox *UnconditionalGroup;
    QGroupBox *ConditionalGroup;
    QGroupBox *MobileTwinGroup;
    QCheckBox *FollowMeCheckBox;
    QLineEdit *FollowMeEdit;
    QCheckBox *UnconditionalCheckBox;
    QLineEdit *UnconditionalEdit;
    QCheckBox *ForwardHuntGroupCallsCheckBox;
    QCheckBox *FwdIntCallsUncondChkBox;
    QCheckBox *OnBusyCheckBox;
    QCheckBox *OnNoAnswerCheckBox;
    QLineEdit *ConditionalEdit;
    QCheckBox *FwdIntCallsBusyChkBox;
    QCheckBox *MobileTwinChkBox;
    QLineEdit *MobileTwinEdit;
    QPushButton *OKButton;
    QPushButton *CancelButton;
    QPushButton *HelpButton;

    void OKButtonClick();
    void FollowMeCheckBoxChange();
    void UnconditionalCheckBoxChange();
    void OnConditionalCheckBoxChange();
    void DestinationEditChange();
    void UpdateButtons();
    void ForwardingLangAfterTranslation();
    void FollowMeEditExit() {}

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void UpdateEnabledStates();
    void PickDestination(QLineEdit *edit);
    // The number edits take dial characters only.
    void NumberEditChange(QLineEdit *edit);

    TCallDialogHost &m_Host;
    ForwardingStatus_t *status;
    bool readOnly;
};
