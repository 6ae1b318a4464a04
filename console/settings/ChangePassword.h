#pragma once
// The dialog that replaces the administrator password: the old password, the new one twice. OK
// checks them against the administrator-password store and the password rules, and only then fills
// the caller's record; writing the new password is the caller's. No password is traced or shown.
#include "console/settings/AdminPassword.h"
#include "platform/SkinData.h"
#include "platform/SkinForm.h"

#include <QDialog>

#include <string>

class QLabel;
class QLineEdit;
class QPushButton;
class TComponent;
class THHComp;
class TLanguage;

// The caller's record, filled only when the dialog ends with OK.
struct ChangePasswordInfo_t {
    std::string OldPassword;
    std::string NewPassword;
};

class TChangePasswordForm : public QDialog {
    Q_OBJECT
public:
    static constexpr int HelpContextNumber = 20;
    // A new password must be longer than this.
    static constexpr int MinimumLengthExclusive = AdminPasswordMinimumLengthExclusive;

    // The record must outlive the dialog. Skin data: the caller's, worn when the custom skin is usable.
    TChangePasswordForm(QWidget *owner, ChangePasswordInfo_t *info, const TSkinData *skinData);
    ~TChangePasswordForm() override;

    // Handlers, public for tests. OldPasswordEditChange is bound to no control.
    void OKButtonClick();
    void OldPasswordEditChange();
    void HelpButtonClick();

    TComponent *m_Component;
    TLanguage *PasswordLang;
    THHComp *HHComp;
    TSkinForm SkinForm;
    TSkinData SkinData; // the form's own look
    QLabel *OldPasswordLabel;
    QLineEdit *OldPasswordEdit;
    QLabel *NewPasswordLabel;
    QLineEdit *NewPasswordEdit;
    QLabel *ConfirmPasswordLabel;
    QLineEdit *ConfirmPasswordEdit;
    QPushButton *OKButton;
    QPushButton *CancelButton;
    QPushButton *HelpButton;

protected:
    // Escape is the Cancel button.
    void reject() override;

private:
    // Shows the refusal; empties the new boxes (all three with the old one) and focuses the first emptied.
    void Refuse(const QString &english, bool oldPasswordToo);

    ChangePasswordInfo_t *m_Info;
};
