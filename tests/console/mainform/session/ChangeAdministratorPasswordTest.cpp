// File > Change Administrator Password in the offline administrator mode: the installation's default
// password logs in without a connection, a change is written where the password lives (the site's
// settings file, or the machine-wide value where one is stored) in the marked form and only the new
// password logs in afterwards; where the operator cannot write it, they are told so before being
// asked anything, and the old password stays in force. And the administrator's Save Template: where it
// went and how it reaches every operator, without the administrator's own paths, kept at the next
// start.
#include "console/mainform/PultraForm.h"
#include "console/settings/AdminPassword.h"
#include "console/settings/ChangePassword.h"
#include "console/settings/Login.h"
#include "console/settings/LoginRules.h"
#include "console/settings/StoredPassword.h"
#include "console/settings/Templatesettings.h"
#include "console/widgets/Dialogutilunit.h"
#include "console/widgets/MessageBox.h"
#include "engine/TelephonyEngine.h"
#include "platform/Registry.h"
#include "tests/support/EventPump.h"
#include "tests/support/MainWindowSandbox.h"
#include "tests/support/TestFiles.h"
#include "tests/support/TestText.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRegularExpression>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

constexpr int kWaitMs = 15000;
constexpr int kCancel = 2;

const char *const DefaultPassword = "Install-Admin1";
const char *const NewPassword = "New-Admin-Pass2";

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
    // Into the site's settings file, which the console reads first; nothing machine-wide.
    EXPECT_FALSE(ReadAdminPassword().has_value());
    const QString stored = ReadDefaultAdminPassword();
    EXPECT_TRUE(stored.startsWith(AdminPasswordMarker)) << stored.toStdString();
    const QByteArray site = FileBytes(window.Path(Q("site/Installation.ini")));
    EXPECT_TRUE(site.contains(stored.toUtf8())) << site.toStdString();
    EXPECT_FALSE(site.contains(NewPassword));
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

TEST_F(ChangeAdministratorPasswordTest, WhereThePasswordCannotBeWrittenTheOperatorIsToldBeforeBeingAsked) {
    // The site's settings file cannot be written: a folder stands where it should be (file
    // permissions would not stop a test run as root).
    const QString siteFile = window.Path(Q("site/Installation.ini"));
    ASSERT_TRUE(QDir().mkpath(siteFile));
    ASSERT_TRUE(LogIn({DefaultPassword}));
    std::vector<MessageBoxInfo_t> boxes;
    SetMessageBoxHook([&](const MessageBoxInfo_t &box) {
        boxes.push_back(box);
        return IDOK;
    });
    // No change dialog opens.
    EXPECT_EQ(ChangePassword(DefaultPassword, NewPassword), -1);
    SetMessageBoxHook([](const MessageBoxInfo_t &) { return IDOK; });
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].Text, Q("The administrator password of this machine is kept in ") + siteFile +
                                 Q(",\r\nwhich you cannot change.\r\n\r\nTo change it, the administrator "
                                   "of this machine runs as root:\r\n    sudo pultra-admin-password"));
    EXPECT_EQ(boxes[0].Caption, Q("Change Administrator Password"));
    EXPECT_EQ(boxes[0].Flags, MB_OK | MB_ICONEXCLAMATION);
    EXPECT_EQ(boxes[0].Owner, &window.Form());
    EXPECT_TRUE(QFileInfo(siteFile).isDir());
    EXPECT_FALSE(ReadAdminPassword().has_value());

    EXPECT_TRUE(LogIn({NewPassword, DefaultPassword}));
}

TEST(AdminPasswordStore, TheRefusalNamesTheFileAndWhoChangesItWithWhichCommand) {
    const auto same = [](const QString &text) { return text; };
    const QString site = AdminPasswordStoreRefusal({false, Q("/etc/pultra/Installation.ini")}, same);
    EXPECT_TRUE(site.startsWith(Q("The administrator password of this machine is kept in "
                                  "/etc/pultra/Installation.ini,\r\nwhich you cannot change.")));
    EXPECT_TRUE(site.endsWith(Q("runs as root:\r\n    sudo pultra-admin-password")));
    const QString machine =
        AdminPasswordStoreRefusal({true, Q("/etc/xdg/Ovarn/Registry/LocalMachine.ini")}, same);
    EXPECT_TRUE(machine.contains(Q("/etc/xdg/Ovarn/Registry/LocalMachine.ini,\r\nwhich you cannot change.")));
    EXPECT_TRUE(
        machine.contains(Q("removes the value \"Admin\"\r\nfrom that file as root, then runs as root:")));
    EXPECT_TRUE(machine.endsWith(Q("    sudo pultra-admin-password")));
}

TEST_F(ChangeAdministratorPasswordTest, ASavedTemplateTellsWhereItWentHoldsNothingPersonalAndIsKept) {
    const QString source = window.Path(Q("program/Profiles/AdminTemplate1.pfs"));
    QDir().mkpath(window.Path(Q("program/Profiles")));
    ASSERT_TRUE(QFile::copy(Q(PULTRA_SOURCE_DIR "/resources/Profiles/AdminTemplate1.pfs"), source));
    {
        QFile file(source);
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        ASSERT_TRUE(
            file.setFileTime(QDateTime::currentDateTime().addSecs(-3600), QFileDevice::FileModificationTime));
    }
    ASSERT_TRUE(LogIn({DefaultPassword}));
    TPultraForm &form = window.Form();
    const QString copy = window.ProfilesFolder() + Q("AdminTemplate1.pfs");
    ASSERT_TRUE(form.Session().TemplateProfile());
    ASSERT_EQ(form.Profile().CurrentProfilePath(), copy);
    ASSERT_NE(gp_TemplateSettings, nullptr);
    gp_TemplateSettings->CallNotesMaximumLength = 42;

    std::vector<MessageBoxInfo_t> boxes;
    SetMessageBoxHook([&](const MessageBoxInfo_t &box) {
        boxes.push_back(box);
        return IDOK;
    });
    form.FileSaveProfile->trigger();
    SetMessageBoxHook([](const MessageBoxInfo_t &) { return IDOK; });
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].Text,
              Q("The template was saved in ") + copy +
                  Q(".\r\n\r\nThat copy is yours. To give it to every operator of this machine,\r\nthe "
                    "administrator of the machine copies it as root into ") +
                  window.Path(Q("site/Profiles")) + Q(":\r\n    sudo cp \"") + copy + Q("\" ") +
                  window.Path(Q("site/Profiles")) +
                  Q("/\r\nEach operator's Pultra takes it at its next start."));
    EXPECT_EQ(boxes[0].Flags, MB_OK | MB_ICONINFORMATION);

    const QByteArray saved = FileBytes(copy);
    EXPECT_TRUE(saved.contains("Call Notes Maximum Length=42")) << saved.toStdString();
    EXPECT_TRUE(saved.contains("Main Form Width=")) << saved.toStdString();
    for (const char *personal : {"Main Form Left=", "Main Form Top=", "Language File="})
        EXPECT_FALSE(saved.contains(personal)) << personal << "\n" << saved.toStdString();
    EXPECT_FALSE(saved.contains(window.Path(Q("documents")).toUtf8())) << saved.toStdString();
    EXPECT_FALSE(saved.contains(QDir::homePath().toUtf8() + "/")) << saved.toStdString();

    // The next start keeps the saved copy: it is newer than the shipped one.
    ASSERT_TRUE(LogIn({DefaultPassword}));
    EXPECT_TRUE(FileBytes(copy).contains("Call Notes Maximum Length=42"));
    EXPECT_EQ(gp_TemplateSettings->CallNotesMaximumLength, 42);
}

TEST_F(ChangeAdministratorPasswordTest, ASavedTemplateKeepsItsOwnAddressNotTheOneTypedToGetIn) {
    const QByteArray shipped = FileBytes(Q(PULTRA_SOURCE_DIR "/resources/Profiles/AdminTemplate1.pfs"));
    ASSERT_TRUE(shipped.contains("PBX Address=\n") || shipped.contains("PBX Address=\r\n"));
    const QRegularExpression addressLine(Q("^PBX Address=(.*)$"), QRegularExpression::MultilineOption);
    // The shipped template carries none; a site's template carries the site's.
    for (const char *address : {"", "192.0.2.10"}) {
        SCOPED_TRACE(address);
        QByteArray source = shipped;
        source.replace("PBX Address=", "PBX Address=" + QByteArray(address));
        WriteFileBytes(window.Path(Q("program/Profiles/AdminTemplate1.pfs")), source);
        const QString copy = window.ProfilesFolder() + Q("AdminTemplate1.pfs");
        QFile::remove(copy);
        // The login types 127.0.0.1: the offline mode asks for an address.
        ASSERT_TRUE(LogIn({DefaultPassword}));
        ASSERT_TRUE(window.Form().Session().TemplateProfile());
        ASSERT_EQ(window.Form().Profile().CurrentProfilePath(), copy);
        window.Form().FileSaveProfile->trigger();
        const QString saved = QString::fromUtf8(FileBytes(copy));
        const QRegularExpressionMatch line = addressLine.match(saved);
        ASSERT_TRUE(line.hasMatch()) << saved.toStdString();
        EXPECT_EQ(line.captured(1).trimmed(), Q(address)) << saved.toStdString();
        EXPECT_FALSE(saved.contains(Q("127.0.0.1"))) << saved.toStdString();
    }
}
