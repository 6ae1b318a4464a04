// A user's directory details in the logged-in main window, against the small phone system: the
// user-directory dialog opened by the user's record and memberships applies what the operator
// changed as that user's short codes.
#include "console/SharedLists.h"
#include "console/mainform/PultraForm.h"
#include "console/mainform/directoryview/DirectoryView.h"
#include "console/people/Directory.h"
#include "console/people/GroupProperties.h"
#include "console/people/PropertyListModel.h"
#include "console/people/UserDirectoryForm.h"
#include "console/people/UserList.h"
#include "console/people/UserProperties.h"
#include "console/widgets/Dialogutilunit.h"
#include "engine/DataFileWriter.h"
#include "engine/Korvo.h"
#include "tests/support/EventPump.h"
#include "tests/support/LoggedInMainWindow.h"
#include "tests/support/PhoneSystemFixtures.h"
#include "tests/support/TestText.h"
#include "tests/support/TypeKeys.h"

#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QListWidget>
#include <QMouseEvent>
#include <QPushButton>
#include <QTreeView>
#include <gtest/gtest.h>

namespace {

// Upper limit in milliseconds for each wait in these tests. A wait wrapped in ASSERT_TRUE ends its
// test if the condition has not come true by then.
constexpr int kWaitMs = 10000;

// Turns the detail list into one string, so that a comparison covers captions, values, images and
// their order at once. A row with the caption Name:, the value Anna Berg and the image 3 becomes
// "Name:=Anna Berg=3"; an empty value leaves two equals signs together, as in "Group Status:==-1".
// Rows are joined by a bar.
QString Rows(const TPropertyListModel &model) {
    QStringList rows;
    for (int row = 0; row < model.Count(); ++row)
        rows << QStringLiteral("%1=%2=%3").arg(model.Caption(row), model.Value(row)).arg(model.Image(row));
    return rows.join(QLatin1Char('|'));
}

// Gives each test a logged-in window of its own whose user list has arrived. The tests act on the
// form or the engine and then pump events until the replies show up in a model, the trace or the
// recorded short codes.
class DirectoryDetails : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(window.LogIn());
        // The pointer is tested before Ready(), because the list may not exist yet while events
        // are being pumped.
        ASSERT_TRUE(PumpEventsUntil([] { return gp_UserList && gp_UserList->Ready(); }, kWaitMs));
    }
    void TearDown() override {
        // The runner set by a test captures that test's local variables by reference, and they are
        // gone once its body has returned. This one captures nothing and answers 2 to whatever
        // dialog still opens.
        SetModalRunner([](QDialog *) { return 2; });
    }

    TPultraForm &Form() { return window.Form(); }

    // Destroyed after TearDown, so the harmless modal runner is already in place while the window
    // goes down.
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
    // Runs in place of the operator when a dialog opens, so it has to be set before the request
    // that leads to the dialog. It notes the opening state, makes two changes and presses OK;
    // other dialogs just get 2.
    SetModalRunner([&](QDialog *dialog) {
        auto *form = qobject_cast<TUserDirectoryForm *>(dialog);
        if (!form)
            return 2;
        // Read before the changes further down, so the noted texts and marks are what the dialog
        // opened with.
        shown << form->UserNameEdit->text() << form->ExtensionEdit->text() << form->FullNameEdit->text();
        shown << (form->LoggedInCheckBox->isChecked() ? Q("in") : Q("out"))
              << (form->DoNotDisturb->isChecked() ? Q("dnd") : Q("-"));
        // One item for each group, with a plus for a ticked group and a minus for the others:
        // "Main+" and "Support-".
        for (int i = 0; i < form->GroupStatusCheckListBox->count(); ++i)
            shown << form->GroupStatusCheckListBox->item(i)->text() +
                         (form->GroupStatusCheckListBox->item(i)->checkState() == Qt::Checked ? Q("+")
                                                                                              : Q("-"));
        // Row 1 is Support. With Main ticked from the start, both groups are now on, which is why
        // the expected codes end with 200 and 110.
        form->GroupStatusCheckListBox->item(1)->setCheckState(Qt::Checked);
        form->DoNotDisturb->setChecked(true);
        // The click runs the form's own OK handling before it returns, so result() already holds
        // what that handling set.
        form->OKButton->click();
        return form->result();
    });
    ASSERT_TRUE(
        gp_Korvo->TFTPUserDefine("UserInfo3|DirectoryForm:GetStatus", "nasystemw/user_info3", "Extn202"));
    // Serves twice: as the filter that picks this user's short codes out of the recorded requests
    // and as the fixed part of each expected code, for example "7 @POST=202;".
    const QString post = Q("@POST=202;");
    // Do not disturb, bar, forward unconditional and its number, busy, follow me, no answer, the busy
    // number, hunt-group calls, the two internal forwards; then the groups by number.
    const QStringList expected = {
        "7 " + post,   "68 " + post,         "0 " + post,          "6 " + post + "203", "3 " + post,
        "13 " + post,  "5 " + post,          "114 " + post,        "65 " + post,        "161 " + post,
        "163 " + post, "76 " + post + "200", "76 " + post + "110",
    };
    // Waits for at least the expected number rather than exactly that number, so a surplus code
    // ends the wait and shows up in the comparison below instead of running into the time limit.
    ASSERT_TRUE(
        PumpEventsUntil([&] { return window.ShortCodeRequests(post).size() >= expected.size(); }, kWaitMs))
        << qPrintable(window.ShortCodeRequests(post).join(QLatin1Char('|')));
    EXPECT_EQ(shown.join(QLatin1Char('|')), Q("Extn202|202|Anna Berg|in|-|Main+|Support-"));
    EXPECT_EQ(window.ShortCodeRequests(post).join(QLatin1Char('|')), expected.join(QLatin1Char('|')));
}

TEST_F(DirectoryDetails, PanelsOnTheSearchResultsShowTheFixturesAndSurviveANewUserList) {
    TDirectory *directory = gp_Directory;
    ASSERT_NE(directory, nullptr);
    // The pointers to members let one loop set the switches. They are set before the search, so
    // the panel is built with them in force.
    for (bool TDirectory::*setting :
         {&TDirectory::DisplayPhoneNumber, &TDirectory::DisplayLoginStatus, &TDirectory::DisplayGroupStatus,
          &TDirectory::DisplayDivertStatus, &TDirectory::DisplayDivertDestination,
          &TDirectory::DisplayEmailAddress})
        directory->*setting = true;
    // The rows it does not look at stay out.
    for (bool TDirectory::*setting :
         {&TDirectory::DisplayBusyStatus, &TDirectory::DisplayDNDStatus, &TDirectory::DisplayAbsentMessage})
        directory->*setting = false;
    TPropertyListModel &model = *Form().SearchResultsModel;
    // Rows() reads this model, so the test first makes sure that it is the one the visible list
    // shows.
    ASSERT_EQ(Form().SearchResultsListView->model(), static_cast<QAbstractItemModel *>(&model));
    const TDirectoryViewController &view = Form().DirectoryView();

    // The user panel the search makes for Anna's entry, filled by the replies to its requests: her
    // record, then her memberships.
    Form().SearchEditBox->setText(Q("Anna Berg"));
    // The panel exists as soon as the text is set; only its rows wait for the replies.
    ASSERT_NE(view.UserProperties(), nullptr);
    // Kept as a serial rather than a pointer, so it can still be looked up after the entry itself
    // has been freed.
    const TEntrySerial anna = view.UserProperties()->EntrySerial();
    // The three spaces belong to the captions of the indented rows. The heading Group Status has
    // no value, and its image is -1.
    const QString head = Q("Name:=Anna Berg=3|Number:=202=9|Email:=anna.berg@hollex.test=12|"
                           "Login Status:=Logged In=8|Group Status:==-1|"
                           "   Main=In Group=8|   Support=Out of Group=7|");
    ASSERT_TRUE(PumpEventsUntil([&] { return Rows(model).startsWith(head); }, kWaitMs))
        << qPrintable(Rows(model));
    EXPECT_EQ(view.UserProperties()->MembershipLines().size(), 2);
    const QString user = Rows(model);
    EXPECT_TRUE(user.contains(Q("   Forward Unconditional:=203=14"))) << qPrintable(user);

    // A changed user list makes the directory's user entries anew, Anna's among them; her panel's
    // refresh reads her e-mail address from her user instead.
    QString list;
    for (const FixtureUser &u : PhoneSystemFixtures::Users())
        list += QStringLiteral("%1,%2,%3,,,0,%1,%4,\r\n")
                    .arg(QString::fromStdString(u.UserName), QString::fromStdString(u.Extension),
                         QString::fromStdString(u.FullName) + (u.Extension == "203" ? Q(" II") : QString()),
                         QString::fromStdString(u.Email));
    // The file is put in place before the request below, which then fetches the changed list.
    window.Phone().Files().SetFile("nasystemw/user_list8", DataFile::Utf16BE(list));
    ASSERT_TRUE(gp_Korvo->TFTPUserList8());
    // Once the old serial is no longer found, the entries have been replaced and the panel's
    // original entry is gone.
    ASSERT_TRUE(PumpEventsUntil([anna] { return !gp_Directory->FindEntry(anna); }, kWaitMs));
    // Counts the trace lines for the memberships, which follow the user's record. A higher count
    // therefore means that both halves of the refresh have come. Earlier lines stay in the trace,
    // so it is the growth that matters.
    const auto refreshes = [] {
        return MainWindowSandbox::TraceText().count(Q("cmd=\"MemberOf|UserEntry:RefreshStatus\""));
    };
    const int before = refreshes();
    ASSERT_TRUE(
        gp_Korvo->TFTPUserDefine("UserInfo3|UserEntry:RefreshStatus", "nasystemw/user_info3", "Extn202"));
    ASSERT_TRUE(PumpEventsUntil([&] { return refreshes() > before; }, kWaitMs));
    // The whole text is compared with the one saved before the new list, so a lost e-mail address
    // or a membership listed twice would show.
    EXPECT_EQ(Rows(model), user);

    // The group panel for Main: its hunt-list line, then its members.
    Form().SearchEditBox->setText(Q("Main"));
    ASSERT_NE(view.GroupProperties(), nullptr);
    ASSERT_TRUE(PumpEventsUntil([&] { return Rows(model).contains(Q("Group Members:")); }, kWaitMs))
        << qPrintable(Rows(model));
    const QString group = Rows(model);
    // The text stops before the image of the status row, which is left open here.
    EXPECT_TRUE(group.startsWith(Q("Group Name:=Main=4|Group Number:=200=9|Group Status:=In Service=")))
        << qPrintable(group);
    EXPECT_TRUE(group.contains(Q("Group Members:=3=-1|   Anna Berg=202="))) << qPrintable(group);
    EXPECT_EQ(view.GroupProperties()->GetMemberCount(), 3);
    // Members count from 0, so index 2 is the last of the three.
    EXPECT_EQ(view.GroupProperties()->GetMemberNumber(2), Q("204"));
    EXPECT_TRUE(view.GroupProperties()->IsMemberDisabled(2));
}

namespace {

// The captions of the detail list once the user's record has come.
QStringList UserPanelCaptions(TPultraForm &form) {
    const TPropertyListModel &model = *form.SearchResultsModel;
    // Reads the model afresh at each call, so the wait below sees the rows as they are rebuilt.
    // Trimming takes off the indent: "   Forward Unconditional:" becomes "Forward Unconditional:".
    const auto captions = [&] {
        QStringList rows;
        for (int row = 0; row < model.Count(); ++row)
            rows << model.Caption(row).trimmed();
        return rows;
    };
    // The rows are rebuilt once the user's record and memberships have both come.
    PumpEventsUntil(
        [&] {
            // The test for an empty list is needed because a list without rows does not contain
            // Loading either and would end the wait too early.
            return form.DirectoryView().UserProperties() && !captions().isEmpty() &&
                   !captions().contains(Q("Loading"));
        },
        kWaitMs);
    // A wait that ran out is not reported here. The captions are returned as they stand, and the
    // caller's expectations print them.
    return captions();
}

// Looks only for the presence of these captions; their order and further rows do not matter.
// EXPECT lets one run report each missing caption.
void ExpectUserDetails(const QStringList &captions) {
    for (const char *caption : {"Name:", "Number:", "Email:", "Busy Status:", "Do Not Disturb Status:",
                                "Login Status:", "Forwarding Status:", "Forward Unconditional:"})
        EXPECT_TRUE(captions.contains(Q(caption))) << caption << " in " << qPrintable(captions.join(Q(", ")));
}

} // namespace

// A new profile's settings: a user found by the search shows what the operator needs of them.
TEST_F(DirectoryDetails, WithTheDefaultSettingsTheUserPanelShowsMoreThanTheName) {
    Form().SearchEditBox->setText(Q("Anna Berg"));
    ExpectUserDetails(UserPanelCaptions(Form()));
}

// In the demo the user picked from the search list gets the demo's record.
TEST(DemoDirectoryDetails, TheUserPanelLeavesLoading) {
    LoggedInMainWindow window;
    ASSERT_TRUE(window.LogInDemo());
    TPultraForm &form = window.Form();
    ASSERT_TRUE(PumpEventsUntil([] { return gp_UserList && gp_UserList->Ready(); }, kWaitMs));
    form.SearchEditBox->setFocus();
    TypeKeys(form.SearchEditBox, Q("202"));
    QTreeView *list = form.SearchItemsListView;
    // Stays -1 if the typed number brings up the panel by itself; the row is then not used.
    int row = -1;
    // With the user's panel already up there is no list row to double-click, so the whole step is
    // skipped.
    if (form.DirectoryView().DirectoryPanel() != 1) {
        ASSERT_TRUE(PumpEventsUntil(
            [&] {
                // The loop does not stop at a match, so with several user rows the last one is
                // taken.
                for (int i = 0; i < list->model()->rowCount(); ++i)
                    if (form.DirectoryView().SearchItemEntry(i) &&
                        form.DirectoryView().SearchItemEntry(i)->Type() == UserEntryType)
                        row = i;
                return row >= 0;
            },
            kWaitMs));
        // The operator double-clicks the user's row.
        list->scrollTo(list->model()->index(row, 0));
        const QPoint at = list->visualRect(list->model()->index(row, 0)).center();
        QWidget *viewport = list->viewport();
        // The order Qt delivers for a real double click: the second press comes as the
        // double-click event, followed by its own release.
        for (QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease,
                                  QEvent::MouseButtonDblClick, QEvent::MouseButtonRelease}) {
            // The left button causes each event, but the set of buttons held is empty on a
            // release, since Qt reports the state after the event. The events go to the viewport,
            // where an item view takes its mouse input.
            QMouseEvent click(type, at, viewport->mapToGlobal(at), Qt::LeftButton,
                              type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton,
                              Qt::NoModifier);
            QApplication::sendEvent(viewport, &click);
        }
    }
    // Both ways, straight from the typing or through the double click, have to end at the user's
    // panel.
    ASSERT_EQ(form.DirectoryView().DirectoryPanel(), 1);
    ASSERT_NE(form.DirectoryView().UserProperties(), nullptr);
    const QStringList captions = UserPanelCaptions(form);
    EXPECT_FALSE(captions.contains(Q("Loading"))) << qPrintable(captions.join(Q(", ")));
    ExpectUserDetails(captions);
}
