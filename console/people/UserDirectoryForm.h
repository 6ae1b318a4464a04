#pragma once
// "Directory Entry Properties" of a phone-system user: the user's names, login, do not disturb,
// outgoing-call bar and hunt-group memberships, and through Forwarding the user's forwarding. The
// caller owns the record, the status and the membership lines and reads them back after OK.
#include "console/calls/CallDialogForm.h"

#include <QStringList>

class QCheckBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class TCallDialogHost;
struct EntryAttributes_t;
struct UserStatus_t;

// Modal results: 1 OK, 2 Cancel.
class TUserDirectoryForm : public TCallDialogForm {
    Q_OBJECT
public:
    static constexpr int HelpContextNumber = 16;
    // A membership line gives a group item from this many comma-separated fields on.
    static constexpr int MembershipFields = 9;

    // lines: the user's "MemberOf" reply lines, shared with the caller. forwardingSkin: the skin the
    // forwarding dialog opens with (the main window's).
    TUserDirectoryForm(QWidget *owner, EntryAttributes_t *attributes, UserStatus_t *status,
                       QStringList *lines, const TSkinData *skinData, TCallDialogHost &host,
                       const TSkinData *forwardingSkin = nullptr);

    QLabel *UserNameLabel;
    QLineEdit *UserNameEdit;
    QLabel *ExtensionLabel;
    QLineEdit *ExtensionEdit;
    QLabel *FullNameLabel;
    QLineEdit *FullNameEdit;
    QCheckBox *LoggedInCheckBox;
    QCheckBox *DoNotDisturb;
    QCheckBox *BarOutgoingCalls;
    QLabel *GroupStatusLabel;
    QListWidget *GroupStatusCheckListBox;
    QPushButton *ForwardingButton;
    QPushButton *OKButton;
    QPushButton *CancelButton;
    QPushButton *HelpButton;

    // The membership line an item stands for.
    int LineOfItem(int item) const;

    void OKButtonClick();
    void ForwardingButtonClick();
    void HelpButtonClick() { OpenHelp(); }
    void UserDirectoryLangAfterTranslation();

private:
    EntryAttributes_t *m_Attributes;
    UserStatus_t *m_Status;
    QStringList *m_Lines;
    TCallDialogHost &m_Host;
    const TSkinData *m_ForwardingSkin;
    bool m_ReadOnly;
};
