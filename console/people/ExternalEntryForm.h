#pragma once
// "Directory Entry Properties" of a phone-system directory entry or a contact: six edits over the
// caller's record, read-only (no OK, "Close") when the record is.
#include "console/calls/CallDialogForm.h"

class QLabel;
class QLineEdit;
class QPushButton;
struct EntryAttributes_t;

// Modal results: 1 OK, 2 Cancel or Close.
class TExternalEntryForm : public TCallDialogForm {
    Q_OBJECT
public:
    static constexpr int HelpContextNumber = 16;

    TExternalEntryForm(QWidget *owner, EntryAttributes_t *attributes, const TSkinData *skinData);

    QLabel *NameLabel;
    QLineEdit *NameEdit;
    QLabel *ExtensionLabel;
    QLineEdit *ExtensionEdit;
    QLabel *PhoneNumberLabel;
    QLineEdit *PhoneNumberEdit;
    QLabel *MobileNumberLabel;
    QLineEdit *MobileNumberEdit;
    QLabel *FaxNumberLabel;
    QLineEdit *FaxNumberEdit;
    QLabel *EmailAddressLabel;
    QLineEdit *EmailAddressEdit;
    QPushButton *OKButton;
    QPushButton *CancelButton;
    QPushButton *HelpButton;

    void OKButtonClick();
    void HelpButtonClick() { OpenHelp(); }

private:
    EntryAttributes_t *m_Attributes;
    bool m_ReadOnly;
};
