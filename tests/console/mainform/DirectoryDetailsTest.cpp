// A user's directory details in the logged-in main window, against the small phone system: the
// user-directory dialog opened by the user's record and memberships applies what the operator
// changed as that user's short codes.
#include "console/Dialogutilunit.h"
#include "console/mainform/PultraForm.h"
#include "console/people/UserDirectoryForm.h"
#include "console/people/UserList.h"
#include "engine/Korvo.h"
#include "tests/support/EventPump.h"
#include "tests/support/LoggedInMainWindow.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <gtest/gtest.h>

namespace {

constexpr int kWaitMs = 10000;

QString Q(const char *text) {
    return QString::fromUtf8(text);
}

class DirectoryDetails : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(window.LogIn());
        ASSERT_TRUE(PumpEventsUntil([] { return gp_UserList && gp_UserList->Ready(); }, kWaitMs));
    }
    void TearDown() override {
        SetModalRunner([](QDialog *) { return 2; });
    }

    TPultraForm &Form() { return window.Form(); }

    LoggedInMainWindow window;
};

} // namespace

TEST_F(DirectoryDetails, UserDirectoryDialogAppliesTheUsersCodesThenTheGroups) {
    EntryAttributes_t entry;
    entry.KeyName = Q("Extn202");
    entry.Extension = Q("202");
    entry.Name = Q("Anna Berg");
    Form().DataFiles().SetForwardingEntry(entry);
    QStringList shown;
    SetModalRunner([&](QDialog *dialog) {
        auto *form = qobject_cast<TUserDirectoryForm *>(dialog);
        if (!form)
            return 2;
        shown << form->UserNameEdit->text() << form->ExtensionEdit->text() << form->FullNameEdit->text();
        shown << (form->LoggedInCheckBox->isChecked() ? Q("in") : Q("out"))
              << (form->DoNotDisturb->isChecked() ? Q("dnd") : Q("-"));
        for (int i = 0; i < form->GroupStatusCheckListBox->count(); ++i)
            shown << form->GroupStatusCheckListBox->item(i)->text() +
                         (form->GroupStatusCheckListBox->item(i)->checkState() == Qt::Checked ? Q("+")
                                                                                              : Q("-"));
        form->GroupStatusCheckListBox->item(1)->setCheckState(Qt::Checked);
        form->DoNotDisturb->setChecked(true);
        form->OKButton->click();
        return form->result();
    });
    ASSERT_TRUE(
        gp_Korvo->TFTPUserDefine("UserInfo3|DirectoryForm:GetStatus", "nasystemw/user_info3", "Extn202"));
    const QString post = Q("@POST=202;");
    // Do not disturb, bar, forward unconditional and its number, busy, follow me, no answer, the busy
    // number, hunt-group calls, the two internal forwards; then the groups by number.
    const QStringList expected = {
        "7 " + post,   "68 " + post,         "0 " + post,          "6 " + post + "203", "3 " + post,
        "13 " + post,  "5 " + post,          "114 " + post,        "65 " + post,        "161 " + post,
        "163 " + post, "76 " + post + "200", "76 " + post + "110",
    };
    ASSERT_TRUE(
        PumpEventsUntil([&] { return window.ShortCodeRequests(post).size() >= expected.size(); }, kWaitMs))
        << qPrintable(window.ShortCodeRequests(post).join(QLatin1Char('|')));
    EXPECT_EQ(shown.join(QLatin1Char('|')), Q("Extn202|202|Anna Berg|in|-|Main+|Support-"));
    EXPECT_EQ(window.ShortCodeRequests(post).join(QLatin1Char('|')), expected.join(QLatin1Char('|')));
}
