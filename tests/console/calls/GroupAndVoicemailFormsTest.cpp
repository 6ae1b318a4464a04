// The group page, group status, voicemail transfer and voicemail-box dialogs, offscreen, with the
// fixtures' users and hunt groups.
#include "console/calls/Grouppage.h"
#include "console/calls/Groupstatus.h"
#include "console/calls/Vmtransferform.h"
#include "console/calls/Voicemesgboxunit.h"
#include "tests/console/ConsoleTestEnvironment.h"
#include "tests/support/FakeCallDialogHost.h"
#include "tests/support/TestText.h"
#include "tests/support/TypeKeys.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTreeWidget>

namespace {

// Each test gets a new host filled with the fixtures' users and groups. The dialogs take it by
// reference, so a test may swap a list before it builds its form.
class GroupAndVoicemailFormsTest : public ConsoleTest {
protected:
    GroupAndVoicemailFormsTest() {
        host.UseFixtureUsers();
        host.UseFixtureGroups();
    }
    // Joins the first two columns of each top-level row as "name=number", in display order.
    static QStringList Rows(const QTreeWidget *list) {
        QStringList rows;
        for (int i = 0; i < list->topLevelItemCount(); ++i)
            rows << list->topLevelItem(i)->text(0) + QLatin1Char('=') + list->topLevelItem(i)->text(1);
        return rows;
    }

    FakeCallDialogHost host;
};

} // namespace

TEST_F(GroupAndVoicemailFormsTest, GroupPagePicksTheFirstGroupByName) {
    // Replaces the fixtures' groups before the form reads them. Support is added ahead of Main, so
    // finding Support at index 1 proves that the box sorts by name.
    host.groups = std::make_unique<THuntList>(true);
    host.groups->AddEntry(Q("Support"), Q("110"), 0, 1, 0, 0, 0, false);
    host.groups->AddEntry(Q("Main"), Q("200"), 0, 1, 0, 0, 0, true);
    GroupPageInfo_t record;
    TGroupPageForm form(nullptr, nullptr, &record, host);
    EXPECT_EQ(form.windowTitle(), Q("Group Page"));
    EXPECT_EQ(form.HelpContext(), 18);
    ASSERT_EQ(form.GroupComboBox->count(), 2);
    EXPECT_EQ(form.GroupComboBox->itemText(1), Q("Support"));
    form.OKButton->click();
    EXPECT_EQ(form.result(), 1);
    // Nothing was chosen in the box, so OK takes the preselected first entry.
    EXPECT_EQ(record.GroupName, Q("Main"));
}

TEST_F(GroupAndVoicemailFormsTest, GroupStatusTicksItsRadioFromTheFlagAndWritesItBack) {
    for (const bool inService : {true, false}) {
        // The form gets the address of this local and writes to it on OK, so the flag must outlive
        // the form. Being declared first ensures that.
        bool flag = inService;
        TGroupStatusForm form(nullptr, nullptr, &flag, "Main");
        EXPECT_EQ(form.windowTitle(), Q("Group Service Status"));
        EXPECT_EQ(form.HelpContext(), 21);
        EXPECT_EQ(form.NameEdit->text(), Q("Main"));
        EXPECT_FALSE(form.NameEdit->isEnabled());
        EXPECT_EQ(form.InServiceRadioBtn->isChecked(), inService);
        EXPECT_EQ(form.OutOfServiceRadioBtn->isChecked(), !inService);
        (inService ? form.OutOfServiceRadioBtn : form.InServiceRadioBtn)->click();
        form.OKButton->click();
        // Choosing the other radio must flip the flag in both directions, so a form that stores a
        // fixed value fails on one of the passes.
        EXPECT_EQ(flag, !inService);
    }
}

TEST_F(GroupAndVoicemailFormsTest, TransferCompletesNumbersAndNamesOfUsersAndGroups) {
    // This form is built without a record and gets one for each showing through
    // updateVMTransferFrom. The record must stay alive until the form has written it.
    TVMTransfer form(nullptr, host);
    VMTransferInfo_t record;
    record.ShowHuntGroups = true;
    record.ShowUsers = true;
    form.updateVMTransferFrom(&record, nullptr);
    EXPECT_EQ(form.windowTitle(), Q("Voicemail"));
    EXPECT_EQ(form.HelpContext(), 19);
    EXPECT_TRUE(form.windowFlags() & Qt::WindowStaysOnTopHint);
    // Five users and two groups.
    EXPECT_EQ(Rows(form.NameNumLv).size(), 7);
    EXPECT_FALSE(form.VoicemailBtn->isEnabled());
    // An exact extension fills the user name; refused characters beep and go.
    TypeKeys(form.NumberEdit, Q("20x2"));
    EXPECT_EQ(form.NumberEdit->text(), Q("202"));
    EXPECT_EQ(form.NameEdit->text(), Q("Extn202"));
    EXPECT_TRUE(form.VoicemailBtn->isEnabled());
    EXPECT_TRUE(form.VoicemailBtn->isDefault());
    // A number that names no mailbox keeps Voicemail off.
    form.NumberEdit->clear();
    EXPECT_EQ(form.NameEdit->text(), QString());
    // The digits are accepted as input, but no user or group has this number, so the name stays
    // empty.
    TypeKeys(form.NumberEdit, Q("999"));
    EXPECT_EQ(form.NameEdit->text(), QString());
    EXPECT_FALSE(form.VoicemailBtn->isEnabled());
    // A group name in another case fills its number, also with the lists off.
    form.NumberEdit->clear();
    // Unticking both boxes empties the list but not the lookup, which still finds Support and its
    // number 110.
    form.HuntGrpChkBox->setChecked(false);
    form.UsersChkBox->setChecked(false);
    TypeKeys(form.NameEdit, Q("support"));
    EXPECT_EQ(form.NumberEdit->text(), Q("110"));
    // A row fills both, and Voicemail writes the record.
    form.NumberEdit->clear();
    form.UsersChkBox->setChecked(true);
    // With groups still unticked the rows are users alone: index 0 is 201, 1 is 202 and 2 is 203.
    form.NameNumLv->topLevelItem(2)->setSelected(true);
    EXPECT_EQ(form.NumberEdit->text(), Q("203"));
    EXPECT_EQ(form.NameEdit->text(), Q("Extn203"));
    form.VoicemailBtn->click();
    EXPECT_EQ(form.result(), 1);
    EXPECT_EQ(record.Number, "203");
    EXPECT_EQ(record.Mailbox, Q("Extn203"));
    // The record went in with both flags true. It comes back with the boxes as they stood at the
    // end, where groups were off.
    EXPECT_FALSE(record.ShowHuntGroups);
    EXPECT_TRUE(record.ShowUsers);
    // The next showing starts empty and keeps the last selection.
    VMTransferInfo_t next;
    // The same form is used again, so the old text must be cleared. The new record's flags are
    // left at their defaults, which gives an empty list.
    form.updateVMTransferFrom(&next, nullptr);
    EXPECT_EQ(form.NumberEdit->text(), QString());
    EXPECT_TRUE(Rows(form.NameNumLv).isEmpty());
    EXPECT_EQ(form.SelectedNumber(), Q("203"));
}

TEST_F(GroupAndVoicemailFormsTest, MailboxRowsLeaveOutLinesWithoutAName) {
    // Each line is a name, a comma and a count. The second has no comma and the third has nothing
    // before it, so two of the four become rows.
    const QStringList boxes{Q("201, 3"), Q("no comma"), Q(", 4"), Q("Main, 12")};
    TVoiceMesgBoxForm form(nullptr, &boxes, host);
    EXPECT_EQ(form.windowTitle(), Q("Messages"));
    EXPECT_TRUE(form.windowFlags() & Qt::WindowStaysOnTopHint);
    // Shown so that isVisible() at the end can tell whether the click closed the form.
    form.show();
    EXPECT_EQ(Rows(form.VoiceMesgBoxListView), (QStringList{Q("201=3"), Q("Main=12")}));
    EXPECT_EQ(form.VoiceMesgBoxListView->headerItem()->text(1), Q("Number of New Messages"));
    // Without a connection a click does nothing.
    form.VoiceMesgBoxListView->topLevelItem(0)->setSelected(true);
    // The handler is called directly with a row selected, so a missing selection cannot be the
    // reason that nothing happens.
    form.OnVoiceMesgBoxClick();
    EXPECT_TRUE(form.isVisible());
}
