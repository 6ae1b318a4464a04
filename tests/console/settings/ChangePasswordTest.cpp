// The change-password dialog against the administrator-password store in a temporary registry.
#include "console/settings/ChangePassword.h"

#include "console/settings/AdminPassword.h"
#include "console/settings/StoredPassword.h"
#include "console/widgets/MessageBox.h"
#include "platform/Component.h"
#include "platform/Registry.h"
#include "tests/console/ConsoleTestEnvironment.h"
#include "tests/support/TestText.h"
#include "tests/support/TypeKeys.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace {

// Differs from the case table's "admin-pass1" in letter case alone, so an edit here must keep the
// capitals for that refusal to mean anything.
const char *const StoredPassword = "Admin-Pass1";

} // namespace

// Stands in for the dialog's caller: info is the record the dialog fills, and boxes collects the
// messages it raises. Both are members, so they outlive the form a test keeps in a local variable.
class ChangePasswordTest : public ConsoleTest {
protected:
    ChangePasswordTest() {
        // The box is copied and answered with IDOK at once, so click() returns without an operator
        // and the test can then inspect what was shown.
        SetMessageBoxHook([this](const MessageBoxInfo_t &box) {
            boxes.push_back(box);
            return IDOK;
        });
    }
    // The lambda holds this, so it must be taken out before the fixture goes; a later box would
    // otherwise be pushed into a destroyed vector.
    ~ChangePasswordTest() override { SetMessageBoxHook(nullptr); }

    // Shows the dialog before filling it, so the later visibility checks have a visible window to
    // start from. The form keeps working on info, which it receives by address.
    std::unique_ptr<TChangePasswordForm> MakeDialog(const char *oldPassword, const char *newPassword,
                                                    const char *confirm) {
        auto form = std::make_unique<TChangePasswordForm>(nullptr, &info, nullptr);
        form->show();
        form->OldPasswordEdit->setText(Q(oldPassword));
        form->NewPasswordEdit->setText(Q(newPassword));
        form->ConfirmPasswordEdit->setText(Q(confirm));
        return form;
    }

    ChangePasswordInfo_t info;
    std::vector<MessageBoxInfo_t> boxes;
};

TEST_F(ChangePasswordTest, TheControlsAsTheOperatorSeesThem) {
    TChangePasswordForm form(nullptr, &info, nullptr);
    EXPECT_EQ(form.windowTitle(), Q("Change Administrator Password"));
    // Looks the controls up by their component names, which is a separate path from the form's
    // member pointers used below.
    for (const char *name : {"PasswordLang", "OldPasswordEdit", "NewPasswordEdit", "ConfirmPasswordEdit",
                             "OKButton", "CancelButton", "HelpButton"})
        EXPECT_NE(form.m_Component->FindComponent(Q(name)), nullptr) << name;
    EXPECT_EQ(form.OldPasswordLabel->text(), Q("&Old Password:"));
    EXPECT_EQ(form.NewPasswordLabel->text(), Q("&New Password:"));
    EXPECT_EQ(form.ConfirmPasswordLabel->text(), Q("&Confirm New Password:"));
    for (const QLineEdit *edit : {form.OldPasswordEdit, form.NewPasswordEdit, form.ConfirmPasswordEdit})
        EXPECT_EQ(edit->echoMode(), QLineEdit::Password) << edit->objectName().toStdString();
    // OK is not the default at first, and typing the old password does not make it one.
    EXPECT_FALSE(form.OKButton->isDefault());
    // Setting the text from code does not run the change handler, so the test calls
    // OldPasswordEditChange() itself to see the default move to OK.
    form.OldPasswordEdit->setText(Q("typed"));
    EXPECT_FALSE(form.OKButton->isDefault());
    form.OldPasswordEditChange();
    EXPECT_TRUE(form.OKButton->isDefault());
    // The handler works in both directions: once the box is empty again, OK stops being the
    // default.
    form.OldPasswordEdit->clear();
    form.OldPasswordEditChange();
    EXPECT_FALSE(form.OKButton->isDefault());
}

TEST_F(ChangePasswordTest, OKChecksInOrderAndFillsTheRecordOnlyWhenAllPass) {
    // An assertion, because each case below is judged against this stored password.
    ASSERT_TRUE(WriteAdminPassword(StoredPassword, 1000));
    const std::optional<QString> storedBefore = ReadAdminPassword();
    struct Case {
        const char *What;
        const char *Old;
        const char *New;
        const char *Confirm;
        const char *Message; // null: accepted
        // True when the old password box is emptied too and takes the focus; false when it keeps
        // its text and the focus goes to the new password.
        bool AllEmptied;
    };
    // The message ends in 20 spaces, and the comparison is exact, so they count.
    const QString oldRefused = Q("The old password is incorrect.") + QString(20, QLatin1Char(' '));
    // Each refused case breaks one rule and meets the others. The user name case has 17 characters
    // and a matching confirmation, so neither length nor mismatch can explain its refusal. The
    // confirmation differs in the case of one letter, and 8 against 9 characters marks the length
    // limit.
    for (const Case &c : {
             // The message "old" is a short mark that the text check below replaces with
             // oldRefused.
             Case{"wrong old password", "Wrong-Pass1", "Another-Pass2", "Another-Pass2", "old", true},
             Case{"old password in another case", "admin-pass1", "Another-Pass2", "Another-Pass2", "old",
                  true},
             Case{"8 characters", StoredPassword, "abcdefgh", "abcdefgh",
                  "Length of Password cannot be less than 9.", false},
             Case{"user name in any case", StoredPassword, "xxsuperVISORIALxx", "xxsuperVISORIALxx",
                  "New Password cannot contain user name string.", false},
             Case{"different confirmation", StoredPassword, "Another-Pass2", "another-Pass2",
                  "The passwords you typed do not match. Type the new password in both text boxes.", false},
             Case{"9 characters", StoredPassword, "abcdefghi", "abcdefghi", nullptr, false},
         }) {
        // The boxes and the record are shared by all cases, so both start empty each time.
        boxes.clear();
        info = ChangePasswordInfo_t();
        auto form = MakeDialog(c.Old, c.New, c.Confirm);
        form->OKButton->click();
        // An accepted case ends here: no box, result 1 and a filled record. The checks after it
        // are for refusals.
        if (!c.Message) {
            EXPECT_TRUE(boxes.empty()) << c.What;
            EXPECT_EQ(form->result(), 1) << c.What;
            EXPECT_EQ(info.OldPassword, c.Old) << c.What;
            EXPECT_EQ(info.NewPassword, c.New) << c.What;
            continue;
        }
        // Stops the test before boxes[0] is read from an empty vector.
        ASSERT_EQ(boxes.size(), 1u) << c.What;
        EXPECT_EQ(boxes[0].Text, std::string(c.Message) == "old" ? oldRefused : Q(c.Message)) << c.What;
        EXPECT_EQ(boxes[0].Caption, Q("Change Password")) << c.What;
        EXPECT_EQ(boxes[0].Flags, 48u) << c.What;
        EXPECT_EQ(boxes[0].Owner, form.get()) << c.What;
        EXPECT_TRUE(form->isVisible()) << c.What << ": the dialog stays open";
        EXPECT_TRUE(info.OldPassword.empty() && info.NewPassword.empty()) << c.What;
        EXPECT_EQ(form->OldPasswordEdit->text().isEmpty(), c.AllEmptied) << c.What;
        EXPECT_TRUE(form->NewPasswordEdit->text().isEmpty()) << c.What;
        EXPECT_TRUE(form->ConfirmPasswordEdit->text().isEmpty()) << c.What;
        // focusWidget() gives the dialog's own focus child, so the check does not depend on the
        // window being the active one.
        EXPECT_EQ(form->focusWidget(), c.AllEmptied ? form->OldPasswordEdit : form->NewPasswordEdit)
            << c.What;
    }
    // The dialog only checks: writing is its caller's.
    EXPECT_EQ(ReadAdminPassword(), storedBefore);
}

TEST_F(ChangePasswordTest, AnOlderStoredFormIsAcceptedAsTheOldPassword) {
    // ScramblePassword() changes its argument in place, so the plain text has to be repeated as a
    // literal for the dialog below.
    std::string scrambled = "Legacy-Pass1";
    ASSERT_TRUE(ScramblePassword(scrambled));
    TRegistry registry(TRegistryRoot::LocalMachine);
    ASSERT_TRUE(registry.OpenKey(Q("Software\\Ovarn\\Korvo\\Pultra"), true));
    // Written straight to the registry instead of through WriteAdminPassword(), which puts the
    // scrambled text itself in the store.
    ASSERT_TRUE(registry.WriteString(Q("Admin"), QString::fromStdString(scrambled)));
    auto form = MakeDialog("Legacy-Pass1", "Another-Pass2", "Another-Pass2");
    form->OKButton->click();
    EXPECT_TRUE(boxes.empty());
    EXPECT_EQ(form->result(), 1);
    EXPECT_EQ(info.NewPassword, "Another-Pass2");
}

TEST_F(ChangePasswordTest, CancelAndEscapeLeaveTheRecordEmpty) {
    ASSERT_TRUE(WriteAdminPassword(StoredPassword, 1000));
    // The first pass uses the button, the second the Escape key. All three boxes hold values that
    // OK would accept, so the empty record comes from cancelling and not from a failed check.
    for (bool escape : {false, true}) {
        auto form = MakeDialog(StoredPassword, "Another-Pass2", "Another-Pass2");
        if (escape) {
            PressKey(form.get(), Qt::Key_Escape);
        } else {
            form->CancelButton->click();
        }
        // Cancelling ends with 2, where an accepted OK ends with 1.
        EXPECT_EQ(form->result(), 2) << escape;
        EXPECT_FALSE(form->isVisible()) << escape;
        EXPECT_TRUE(info.OldPassword.empty() && info.NewPassword.empty()) << escape;
        EXPECT_TRUE(boxes.empty()) << escape;
    }
    EXPECT_TRUE(CheckAdminPassword(StoredPassword));
}
