/*
 * Asks for the old administrator password and a new one typed twice, and closes with OK only when
 * all checks pass. The dialog stores nothing itself: accepted passwords are handed over through
 * the info structure given to the constructor. A refusal shows a message, empties the fields to be
 * retyped and keeps the dialog open.
 */
#include "console/settings/ChangePassword.h"

#include "console/Localeutil.h"
#include "console/settings/AdminPassword.h"
#include "console/widgets/Dialogutilunit.h"
#include "console/widgets/MessageBox.h"
#include "engine/HHComp.h"
#include "engine/Lang.h"
#include "platform/Component.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace {

constexpr int OkResult = 1;
// Differs from QDialog::Rejected, which is 0, so callers must compare with 2 to recognise a
// cancel.
constexpr int CancelResult = 2;
const QString OldPasswordTail = QString(20, QLatin1Char(' '));

} // namespace

// The info pointer may be null, and is kept, so a structure passed in must outlive the dialog.
TChangePasswordForm::TChangePasswordForm(QWidget *owner, ChangePasswordInfo_t *info,
                                         const TSkinData *skinData)
    : QDialog(owner, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint),
      m_Component(new TComponent(TComponent::Application(), QStringLiteral("ChangePasswordForm"), this)),
      m_Info(info) {
    setWindowTitle(QStringLiteral("Change Administrator Password"));
    setFixedSize(382, 181);
    PasswordLang = new TLanguage(m_Component, QStringLiteral("PasswordLang"));
    HHComp = new THHComp(m_Component, QStringLiteral("HHComp"));

    // Builds one labelled password field. The component must be registered under its name before
    // the label is attached, because FindComponent looks it up by that name.
    const auto edit = [this](const char *name, const char *label, int top, QLabel *&labelOut) {
        auto *line = new QLineEdit(this);
        new TComponent(m_Component, QString::fromUtf8(name), line);
        line->setEchoMode(QLineEdit::Password);
        line->setGeometry(168, top, 200, 22);
        labelOut = new QLabel(QString::fromUtf8(label), this);
        labelOut->setTextFormat(Qt::PlainText);
        labelOut->setGeometry(12, top, 150, 22);
        // The buddy makes the label's ampersand shortcut move the focus to this field.
        labelOut->setBuddy(line);
        m_Component->FindComponent(QString::fromUtf8(name))->AddEditLabel(labelOut);
        return line;
    };
    OldPasswordEdit = edit("OldPasswordEdit", "&Old Password:", 16, OldPasswordLabel);
    NewPasswordEdit = edit("NewPasswordEdit", "&New Password:", 52, NewPasswordLabel);
    ConfirmPasswordEdit = edit("ConfirmPasswordEdit", "&Confirm New Password:", 88, ConfirmPasswordLabel);

    // Enter presses OK only once it is the default button, never because a button has the focus.
    AddDialogButtons(this, m_Component,
                     {{&OKButton, "OKButton", "OK"},
                      {&CancelButton, "CancelButton", "Cancel"},
                      {&HelpButton, "HelpButton", "&Help"}});
    PlaceDialogButtons({OKButton, CancelButton, HelpButton}, 131, 144, 75, 25, 81);

    connect(OKButton, &QPushButton::clicked, this, [this] { OKButtonClick(); });
    connect(CancelButton, &QPushButton::clicked, this, [this] { done(CancelResult); });
    connect(HelpButton, &QPushButton::clicked, this, [this] { HelpButtonClick(); });

    // The language file has to be set before Translate can use it.
    PasswordLang->SetLanguageFile(g_LanguageFile);
    PasswordLang->Translate();
    OKButton->setDefault(!OldPasswordEdit->text().isEmpty());
    ApplyDialogAppearance(this, &SkinForm, &SkinData, skinData);
    HHComp->SetHelpFile(g_HelpFile.toStdString());
}

TChangePasswordForm::~TChangePasswordForm() = default;

// Escape reaches QDialog through reject, so the override gives it the same result as the Cancel
// button.
void TChangePasswordForm::reject() {
    done(CancelResult);
}

void TChangePasswordForm::OldPasswordEditChange() {
    OKButton->setDefault(!OldPasswordEdit->text().isEmpty());
}

void TChangePasswordForm::HelpButtonClick() {
    HHComp->HelpContext(HelpContextNumber);
}

// Translates and shows the message, then clears the new password and its confirmation. The old
// password is cleared only when it was the wrong one; otherwise it stays and the focus goes to the
// new password.
void TChangePasswordForm::Refuse(const QString &english, bool oldPasswordToo) {
    QString text = PasswordLang->TranslateUserMessage(english);
    // The spaces are added after translating, so the lookup still sees the plain English sentence.
    if (oldPasswordToo)
        text += OldPasswordTail;
    ShowMessageBox(this, text, PasswordLang->TranslateUserMessage(QStringLiteral("Change Password")),
                   MB_OK | MB_ICONEXCLAMATION);
    if (oldPasswordToo)
        OldPasswordEdit->clear();
    NewPasswordEdit->clear();
    ConfirmPasswordEdit->clear();
    (oldPasswordToo ? OldPasswordEdit : NewPasswordEdit)->setFocus();
}

void TChangePasswordForm::OKButtonClick() {
    const QString oldPassword = OldPasswordEdit->text();
    const QString newPassword = NewPasswordEdit->text();
    // The old password is checked first, so the rules for the new one are reported only to someone
    // who knows the current one.
    if (!CheckAdminPassword(oldPassword.toStdString())) {
        Refuse(QStringLiteral("The old password is incorrect."), true);
        return;
    }
    if (const QString refusal = NewAdminPasswordRefusal(newPassword, ConfirmPasswordEdit->text());
        !refusal.isEmpty()) {
        Refuse(refusal, false);
        return;
    }
    // Filled only after both checks pass; after a cancel or a refusal the caller's structure is
    // unchanged.
    if (m_Info) {
        m_Info->OldPassword = oldPassword.toStdString();
        m_Info->NewPassword = newPassword.toStdString();
    }
    done(OkResult);
}
