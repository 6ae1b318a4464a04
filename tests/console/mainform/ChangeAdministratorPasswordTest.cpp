// File > Change Administrator Password in the offline administrator mode: the installation's default
// password logs in without a connection, a change is written machine-wide in the marked form and
// only the new password logs in afterwards; a write the local machine refuses is reported and leaves
// the old password in force.
#include "console/Dialogutilunit.h"
#include "console/MessageBox.h"
#include "console/mainform/PultraForm.h"
#include "console/settings/AdminPassword.h"
#include "console/settings/ChangePassword.h"
#include "console/settings/Login.h"
#include "console/settings/LoginRules.h"
#include "console/settings/StoredPassword.h"
#include "engine/TelephonyEngine.h"
#include "platform/Registry.h"
#include "tests/support/EventPump.h"
#include "tests/support/MainWindowSandbox.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

constexpr int kWaitMs = 15000;
constexpr int kCancel = 2;

const char *const DefaultPassword = "Install-Admin1";
const char *const NewPassword = "New-Admin-Pass2";

QString Q(const char *text) {
    return QString::fromUtf8(text);
}

QByteArray ReadFile(const QString &path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

class ChangeAdministratorPasswordTest : public ::testing::Test {
protected:
    ChangeAdministratorPasswordTest() {
        QDir().mkpath(window.Path(Q("program/Data")));
        QFile ini(window.Path(Q("program/Data/Installation.ini")));
        EXPECT_TRUE(ini.open(QIODevice::WriteOnly));
        ini.write(
            (Q("[Administrator]\nDefault Password=") + MakeAdminPasswordHash(DefaultPassword, 1000) + Q("\n"))
                .toUtf8());
    }

    // A new window logged in as the administrator through the start-up dialog: each password in turn,
    // the next one after the dialog has shown the refusal; false unless administrator mode began.
    ::testing::AssertionResult LogIn(const std::vector<const char *> &passwords) {
        bool refusalsShown = true;
        window.MakeForm({}, [&](TLoginForm *dialog) {
            return MainWindowSandbox::RunLoginDialog(dialog, [&](TLoginForm *d) {
                for (std::size_t i = 0; i < passwords.size(); ++i) {
                    d->UserNameEdit->setText(AdminUserName);
                    // The dialog asks for an address even where no connection follows.
                    d->PBXAddressEdit->setText(Q("127.0.0.1"));
                    d->UserPasswordEdit->setText(Q(passwords[i]));
                    d->OKButton->click();
                    if (i + 1 == passwords.size())
                        break;
                    refusalsShown = refusalsShown && PumpEventsUntil(
                                                         [d] {
                                                             return d->ErrorMessage->text().startsWith(
                                                                        Q("Login unsuccessful")) &&
                                                                    d->OKButton->isEnabled();
                                                         },
                                                         kWaitMs);
                }
                // A refused last password leaves the dialog up: end it.
                if (d->isVisible() && !PumpEventsUntil([d] { return !d->isVisible(); }, 2000))
                    d->done(kCancel);
            });
        });
        if (!refusalsShown)
            return ::testing::AssertionFailure() << "a refused password showed no refusal";
        if (!window.Form().Session().AdminMode())
            return ::testing::AssertionFailure() << "not in administrator mode";
        if (window.Form().TelephonyEngine->Connected())
            return ::testing::AssertionFailure() << "the administrator mode opened a connection";
        return ::testing::AssertionSuccess();
    }

    // Answers the next change dialog with these passwords and OK; the dialog's result.
    int ChangePassword(const char *oldPassword, const char *newPassword) {
        int result = -1;
        SetModalRunner([&](QDialog *dialog) {
            auto *form = qobject_cast<TChangePasswordForm *>(dialog);
            if (!form)
                return kCancel;
            result = MainWindowSandbox::RunDialog(form, [form, oldPassword, newPassword] {
                form->OldPasswordEdit->setText(Q(oldPassword));
                form->NewPasswordEdit->setText(Q(newPassword));
                form->ConfirmPasswordEdit->setText(Q(newPassword));
                form->OKButton->click();
            });
            return result;
        });
        window.Form().ChangePasswordMenuItem->trigger();
        SetModalRunner([](QDialog *) { return kCancel; });
        return result;
    }

    QString LocalMachineHive() const { return TRegistry::HiveFile(TRegistryRoot::LocalMachine); }

    MainWindowSandbox window;
};

TEST_F(ChangeAdministratorPasswordTest, AChangeIsStoredMarkedAndOnlyTheNewPasswordLogsInAfterwards) {
    ASSERT_TRUE(LogIn({DefaultPassword}));
    TPultraForm &form = window.Form();
    EXPECT_EQ(form.ChangePasswordMenuItem->text(), Q("Change Administrator Pass&word..."));
    EXPECT_TRUE(form.FileMenu->actions().contains(form.ChangePasswordMenuItem));
    EXPECT_TRUE(form.ChangePasswordMenuItem->isVisible());
    EXPECT_FALSE(ReadAdminPassword().has_value());

    ASSERT_EQ(ChangePassword(DefaultPassword, NewPassword), 1);
    const QString stored = ReadAdminPassword().value_or(QString());
    EXPECT_TRUE(stored.startsWith(AdminPasswordMarker)) << stored.toStdString();
    const QByteArray hive = ReadFile(LocalMachineHive());
    EXPECT_FALSE(hive.contains(NewPassword));
    EXPECT_TRUE(window.MessageBoxes().empty());
    const QString trace = MainWindowSandbox::TraceText();
    EXPECT_FALSE(trace.contains(Q(NewPassword)));
    EXPECT_FALSE(trace.contains(Q(DefaultPassword)));

    // The next window: the installation's default is refused, the new password logs in.
    EXPECT_TRUE(LogIn({DefaultPassword, NewPassword}));
}

TEST_F(ChangeAdministratorPasswordTest, AnOlderStoredFormBecomesTheMarkedForm) {
    std::string scrambled = "Legacy-Admin1";
    ASSERT_TRUE(ScramblePassword(scrambled));
    TRegistry registry(TRegistryRoot::LocalMachine);
    ASSERT_TRUE(registry.OpenKey(Q("Software\\Ovarn\\Korvo\\Pultra"), true));
    ASSERT_TRUE(registry.WriteString(Q("Admin"), QString::fromStdString(scrambled)));
    ASSERT_TRUE(LogIn({"Legacy-Admin1"}));
    ASSERT_EQ(ChangePassword("Legacy-Admin1", NewPassword), 1);
    EXPECT_TRUE(ReadAdminPassword().value_or(QString()).startsWith(AdminPasswordMarker));
    EXPECT_TRUE(CheckAdminPassword(NewPassword));
    EXPECT_FALSE(CheckAdminPassword("Legacy-Admin1"));
}

TEST_F(ChangeAdministratorPasswordTest, ARefusedWriteIsReportedAndTheOldPasswordStillHolds) {
    // The local machine's hive cannot be written: a folder stands where its file should be (file
    // permissions would not stop a test run as root).
    ASSERT_TRUE(QDir().mkpath(LocalMachineHive()));
    ASSERT_TRUE(LogIn({DefaultPassword}));
    std::vector<MessageBoxInfo_t> boxes;
    SetMessageBoxHook([&](const MessageBoxInfo_t &box) {
        boxes.push_back(box);
        return IDOK;
    });
    EXPECT_EQ(ChangePassword(DefaultPassword, NewPassword), 1);
    SetMessageBoxHook([](const MessageBoxInfo_t &) { return IDOK; });
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].Text, Q("The administrator password could not be saved."));
    EXPECT_EQ(boxes[0].Caption, Q("Change Administrator Password"));
    EXPECT_EQ(boxes[0].Flags, MB_OK | MB_ICONEXCLAMATION);
    EXPECT_EQ(boxes[0].Owner, &window.Form());
    EXPECT_TRUE(QFileInfo(LocalMachineHive()).isDir());

    EXPECT_TRUE(LogIn({NewPassword, DefaultPassword}));
}
