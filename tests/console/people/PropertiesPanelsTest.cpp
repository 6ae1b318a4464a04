// The detail panels behind the search-results view: a user's, a hunt group's and a directory entry's
// rows, built, rebuilt and refreshed over the property model.
#include "console/people/DirectoryProperties.h"
#include "console/people/GroupProperties.h"
#include "console/people/HollexDirectory.h"
#include "console/people/PropertyListModel.h"
#include "console/people/UserList.h"
#include "console/people/UserProperties.h"
#include "engine/BusyLampStatus.h"
#include "tests/support/TestText.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>

namespace {

// Flattens each row to "caption|value|image", so one comparison covers texts, images, order and
// extra rows. Texts must not hold a marker such as %1, which the second arg call would fill.
QStringList Rows(const TPropertyListModel &model) {
    QStringList rows;
    for (int row = 0; row < model.Count(); ++row)
        rows << QStringLiteral("%1|%2|%3").arg(model.Caption(row), model.Value(row)).arg(model.Image(row));
    return rows;
}

// A user-information reply of `count` fields, empty but for those given.
QStringList Reply(const std::map<int, QString> &fields, int count = 69) {
    // An index at or past count is dropped without notice: count 44 ends the reply at field 43,
    // which is how a test leaves out field 44.
    QStringList reply;
    for (int field = 0; field < count; ++field)
        reply << (fields.count(field) ? fields.at(field) : QString());
    return reply;
}

// A display flag added to TDirectory has to join this list, or its default may add rows where
// tests compare the whole model.
void AllOff(TDirectory &directory) {
    for (bool TDirectory::*setting :
         {&TDirectory::DisplayUserName, &TDirectory::DisplayExtension, &TDirectory::DisplayPhoneNumber,
          &TDirectory::DisplayMobileNumber, &TDirectory::DisplayFaxNumber, &TDirectory::DisplayEmailAddress,
          &TDirectory::DisplayBusyStatus, &TDirectory::DisplayDNDStatus, &TDirectory::DisplayDivertStatus,
          &TDirectory::DisplayDivertDestination, &TDirectory::DisplayDivertDestinationStatus,
          &TDirectory::DisplayLoginStatus, &TDirectory::DisplayGroupStatus, &TDirectory::DisplayAbsentMessage,
          &TDirectory::DisplayNewMessageCount})
        directory.*setting = false;
}

class PropertiesPanelsTest : public ::testing::Test {
protected:
    // The users come first because the source is handed a pointer to Anna's entry, and the source
    // is attached before GetAll. The results are then Anna at 0 and Taxi at 1, positions the tests
    // rely on.
    void SetUp() override {
        AllOff(directory);
        users.AddUser(Q("anna"), Q("202"), Q("Anna Berg"), Q("anna"), Q("anna@pultra.test"), QString(),
                      false);
        users.AddUser(Q("carl"), Q("203"), Q("Carl Dahl"), Q("carl"), QString(), QString(), false);
        users.AddUser(Q("dora"), Q("204"), Q("Dora Ek"), Q("dora"), QString(), QString(), false);
        phone.AddUser(Q("Anna Berg"), Q("202"), Q("anna"), users.GetEntry(0));
        phone.AddDirectoryEntry(Q("Taxi"), Q("442079460000"));
        ASSERT_EQ(directory.AddSource(&phone), 0);
        ASSERT_EQ(directory.GetAll(), 2);
        // Given a serial instead of an address, the panel can find out that its entry is gone
        // without touching freed memory.
        annaSerial = directory.Results().at(0)->Serial();
        panel = std::make_unique<TUserProperties>(Q("anna"), &model, &directory, &users, annaSerial);
    }
    TUserListEntry *User(const char *name) { return users.FindByName(Q(name)); }

    TDirectory directory{true, 0};
    TUserList users;
    THollexDirectory phone{nullptr, true, 0};
    TPropertyListModel model;
    TEntrySerial annaSerial = 0;
    // Declared last, so it is destroyed before the model, directory and users it was given.
    std::unique_ptr<TUserProperties> panel;
};

// The replies are processed once, while the settings are off. The panel keeps their data, and the
// settings decide only what a rebuild shows.
TEST_F(PropertiesPanelsTest, EverySettingOffGivesNoRowAndEachAloneGivesItsRowsInOrder) {
    panel->ProcessUserInfoReply(Reply({{0, Q("anna")},
                                       {1, Q("Anna Berg")},
                                       {2, Q("202")},
                                       {13, Q("2")},
                                       {37, Q("0")},
                                       {38, Q("Back at 3")},
                                       {39, Q("1")},
                                       {44, Q("1")}}));
    // The first field is the group name, the ninth the membership flag. "Old" has no ninth field
    // and still gets a row, with no state and image -1.
    panel->ProcessMemberOfReply(Q("Sales,300,a,b,c,d,e,f,1\r\nOld\r\n"));
    panel->UpdateListView();
    EXPECT_TRUE(Rows(model).isEmpty());

    struct Case {
        bool TDirectory::*Setting;
        QStringList Rows;
    };
    const std::vector<Case> cases = {
        {&TDirectory::DisplayUserName, {Q("Name:|Anna Berg|3")}},
        {&TDirectory::DisplayPhoneNumber, {Q("Number:|202|9")}},
        {&TDirectory::DisplayEmailAddress, {Q("Email:|anna@pultra.test|12")}},
        {&TDirectory::DisplayBusyStatus, {Q("Busy Status:|Idle|8")}},
        {&TDirectory::DisplayDNDStatus, {Q("Do Not Disturb Status:|Off|8"), Q("Bar Outgoing Call:|Off|8")}},
        {&TDirectory::DisplayLoginStatus, {Q("Login Status:|Logged In|8")}},
        {&TDirectory::DisplayGroupStatus,
         {Q("Group Status:||-1"), Q("   Sales|In Group|8"), Q("   Old||-1")}},
        {&TDirectory::DisplayAbsentMessage, {Q("Absent Message:|Back at 3|-1")}},
        {&TDirectory::DisplayNewMessageCount, {Q("New Voice Mail Messages:|2|12")}},
        {&TDirectory::DisplayDivertStatus,
         {Q("Forwarding Status:||-1"), Q("   Forward Unconditional:|Off|-1"),
          Q("   Forward On No Answer:|Off|-1"), Q("   Forward On Busy:|Off|-1"), Q("   Follow Me:|Off|-1"),
          Q("   Forward Hunt Group Calls:|Off|-1"), Q("   Mobile Twinning:|Off|-1")}},
    };
    for (const Case &c : cases) {
        AllOff(directory);
        directory.*c.Setting = true;
        panel->UpdateListView();
        EXPECT_EQ(Rows(model), c.Rows) << c.Rows.first().toStdString();
    }
}

TEST_F(PropertiesPanelsTest, ForwardingTextShowsOnTheDestinationAndTheDestinationUsersState) {
    directory.DisplayDivertStatus = true;
    User("carl")->SetStatus(UserStatusBusy);
    struct Case {
        bool On, Destination, DestinationStatus;
        QString Number, Expected;
    };
    // Off wins over the destination settings. When on, the number needs the destination setting
    // and a non-empty field, else "On" is shown. The state in brackets also needs a user with that
    // extension: Carl's 203 gives "203 (Busy)", while 0779 is nobody's and stays bare.
    const std::vector<Case> cases = {
        {false, true, true, Q("203"), Q("Off")},       {true, false, true, Q("203"), Q("On")},
        {true, true, false, Q("203"), Q("203")},       {true, true, true, Q("203"), Q("203 (Busy)")},
        {true, true, true, Q("204"), Q("204 (Idle)")}, {true, true, true, Q("0779"), Q("0779")},
        {true, true, true, QString(), Q("On")},
    };
    for (const Case &c : cases) {
        directory.DisplayDivertDestination = c.Destination;
        directory.DisplayDivertDestinationStatus = c.DestinationStatus;
        panel->ProcessUserInfoReply(Reply({{0, Q("anna")},
                                           {2, Q("202")},
                                           {3, Q(c.On ? "1" : "0")},
                                           {4, Q(c.On ? "1" : "0")},
                                           {7, c.Number}}));
        // Row 0 is the heading and row 1 the unconditional forward, so the two rows checked are
        // no-answer and busy.
        panel->UpdateListView();
        // No answer and busy share field 7.
        EXPECT_EQ(model.Value(2), c.Expected) << c.Expected.toStdString();
        EXPECT_EQ(model.Value(3), c.Expected) << c.Expected.toStdString();
    }
}

TEST_F(PropertiesPanelsTest, LoginStatusByCodeLoggedOutBitAndFieldCount) {
    directory.DisplayLoginStatus = true;
    struct Case {
        const char *Code;
        bool LoggedOutBit;
        int Fields;
        QString Expected;
    };
    // Code 1 is logged in whatever the status bit says, while code 2 leaves it to the bit. Code
    // "x", which is no number, reads as logged out like 0.
    const std::vector<Case> cases = {
        {"0", false, 69, Q("Login Status:|Logged Out|7")},  {"1", true, 69, Q("Login Status:|Logged In|8")},
        {"2", false, 69, Q("Login Status:|Logged In|8")},   {"2", true, 69, Q("Login Status:|Logged Out|7")},
        {"7", false, 69, Q("Login Status:|Remote User|7")}, {"x", false, 69, Q("Login Status:|Logged Out|7")},
    };
    for (const Case &c : cases) {
        User("anna")->SetStatus(c.LoggedOutBit ? UserStatusLoggedOut : 0);
        panel->ProcessUserInfoReply(Reply({{0, Q("anna")}, {2, Q("202")}, {44, Q(c.Code)}}, c.Fields));
        panel->UpdateListView();
        EXPECT_EQ(Rows(model), QStringList{c.Expected}) << c.Code;
    }
    // The first panel already holds a login code. This one has none, so a reply that ends before
    // field 44 leaves it logged out, its starting state.
    TUserProperties fresh(Q("anna"), &model, &directory, &users, annaSerial);
    fresh.ProcessUserInfoReply(Reply({{0, Q("anna")}, {2, Q("202")}}, 44));
    fresh.UpdateListView();
    EXPECT_EQ(Rows(model), QStringList{Q("Login Status:|Logged Out|7")});
    // Once code 1 has arrived, the same short reply keeps it: a missing field does not reset the
    // value.
    fresh.ProcessUserInfoReply(Reply({{0, Q("anna")}, {2, Q("202")}, {44, Q("1")}}));
    fresh.ProcessUserInfoReply(Reply({{0, Q("anna")}, {2, Q("202")}}, 44));
    fresh.UpdateListView();
    EXPECT_EQ(Rows(model), QStringList{Q("Login Status:|Logged In|8")});
    // A user gone from the list: code 2 reads as logged in, the name image 3.
    directory.DisplayUserName = true;
    // As a user-list reply does: the source's entries go before the users they point at.
    phone.Clear();
    users.Clear();
    fresh.ProcessUserInfoReply(Reply({{0, Q("anna")}, {2, Q("202")}, {44, Q("2")}}));
    fresh.UpdateListView();
    EXPECT_EQ(Rows(model), (QStringList{Q("Name:|anna|3"), Q("Login Status:|Logged In|8")}));
}

TEST_F(PropertiesPanelsTest, AShortReplyStopsAtTheFirstMissingField) {
    directory.DisplayNewMessageCount = true;
    directory.DisplayAbsentMessage = true;
    // This full reply gives the shorter one values to replace or to leave. The image follows the
    // count: 13 for 0, 12 for 4.
    panel->ProcessUserInfoReply(
        Reply({{0, Q("anna")}, {2, Q("202")}, {13, Q("0")}, {39, Q("1")}, {38, Q("Out")}, {37, Q("0")}}));
    panel->UpdateListView();
    EXPECT_EQ(Rows(model), (QStringList{Q("Absent Message:|Out|-1"), Q("New Voice Mail Messages:|0|13")}));
    // Field 13 there, 37 missing: the count changes, the absence stays.
    panel->ProcessUserInfoReply(Reply({{0, Q("anna")}, {2, Q("202")}, {13, Q("4")}}, 20));
    panel->UpdateListView();
    EXPECT_EQ(Rows(model), (QStringList{Q("Absent Message:|Out|-1"), Q("New Voice Mail Messages:|4|12")}));
}

TEST_F(PropertiesPanelsTest, MembershipRowsUpdateInPlaceOrAreReinsertedOrRemoved) {
    directory.DisplayGroupStatus = true;
    directory.DisplayNewMessageCount = true;
    panel->ProcessUserInfoReply(Reply({{0, Q("anna")}, {2, Q("202")}, {13, Q("0")}}));
    panel->ProcessMemberOfReply(Q("Sales,300,,,,,,,1\r\nSupport,301,,,,,,,0"));
    panel->UpdateListView();
    // A persistent index stays valid while its row only changes and turns invalid when the row is
    // removed, so it tells an in-place update from a reinsertion with the same texts.
    const QPersistentModelIndex sales(model.index(1, 0));
    panel->ProcessMemberOfReply(Q("Sales,300,,,,,,,0\nSupport,301,,,,,,,1\n"));
    panel->RefreshListView();
    EXPECT_EQ(sales.row(), 1);
    EXPECT_EQ(Rows(model), (QStringList{Q("Group Status:||-1"), Q("   Sales|Out of Group|7"),
                                        Q("   Support|In Group|8"), Q("New Voice Mail Messages:|0|13")}));
    // A different list: both old rows go and the new one is put between the heading and the
    // voicemail row. The quotes stay in the name.
    panel->ProcessMemberOfReply(Q("\"Night Desk\",302,,,,,,,1"));
    panel->RefreshListView();
    EXPECT_FALSE(sales.isValid());
    EXPECT_EQ(Rows(model), (QStringList{Q("Group Status:||-1"), Q("   \"Night Desk\"|In Group|8"),
                                        Q("New Voice Mail Messages:|0|13")}));
    panel->ProcessMemberOfReply(Q("\r\n"));
    panel->RefreshListView();
    EXPECT_EQ(Rows(model), (QStringList{Q("Group Status:||-1"), Q("New Voice Mail Messages:|0|13")}));
    EXPECT_EQ(panel->MembershipRowCount(), 0);
}

TEST_F(PropertiesPanelsTest, TwinningShowsOnAfterARebuildAndItsNumberAfterARefresh) {
    directory.DisplayDivertStatus = true;
    // Field 67 is the twinning number, 68 its switch. With the destination setting off a rebuild
    // writes "On", while a refresh writes the number. Twinning is the last divert row, hence
    // Count() - 1.
    panel->ProcessUserInfoReply(Reply({{0, Q("anna")}, {2, Q("202")}, {67, Q("07700")}, {68, Q("1")}}));
    panel->UpdateListView();
    EXPECT_EQ(model.Value(model.Count() - 1), Q("On"));
    panel->RefreshListView();
    EXPECT_EQ(model.Value(model.Count() - 1), Q("07700"));
    // Without the divert rows a refresh finds no row to write.
    directory.DisplayDivertStatus = false;
    directory.DisplayUserName = true;
    panel->UpdateListView();
    panel->RefreshListView();
    EXPECT_EQ(Rows(model), QStringList{Q("Name:|anna|3")});
}

TEST_F(PropertiesPanelsTest, ImagesOfTheVoicemailCountAndThePresenceFunction) {
    directory.DisplayUserName = true;
    directory.DisplayNewMessageCount = true;
    SetPresenceImageFunction(
        [](const TUserListEntry *user) { return user->Extension() == Q("202") ? 5 : 6; });
    panel->ProcessUserInfoReply(Reply({{0, Q("anna")}, {2, Q("202")}, {13, Q("many")}}));
    panel->UpdateListView();
    // Taken out before the check so that later tests get the usual images. The rows already hold
    // theirs: 5 from the function, and 13 for "many", which is no number but is shown as it came.
    SetPresenceImageFunction(nullptr);
    EXPECT_EQ(Rows(model), (QStringList{Q("Name:|anna|5"), Q("New Voice Mail Messages:|many|13")}));
}

TEST_F(PropertiesPanelsTest, APanelReadsNothingFreedWhenItsEntryAndUserAreGone) {
    directory.DisplayEmailAddress = true;
    directory.DisplayBusyStatus = true;
    panel->ProcessUserInfoReply(Reply({{0, Q("anna")}, {2, Q("202")}}));
    panel->UpdateListView();
    // Changed after the rows were built, so the refresh has to read the user again, although the
    // directory entry is gone by then.
    User("anna")->SetStatus(UserStatusBusy);
    phone.Clear();
    panel->RefreshListView();
    EXPECT_EQ(Rows(model), (QStringList{Q("Email:|anna@pultra.test|12"), Q("Busy Status:|Busy|7")}));
    // Without the user the address turns empty, but the busy text keeps its last known value.
    users.Clear();
    panel->RefreshListView();
    EXPECT_EQ(Rows(model), (QStringList{Q("Email:||12"), Q("Busy Status:|Busy|7")}));
}

// A lone surrogate in one line of a reply stays in that line: the others are still lines of their own.
TEST_F(PropertiesPanelsTest, ALoneSurrogateLeavesTheRepliesLinesApart) {
    // U+D800 is half of a surrogate pair and no valid character alone, so a text conversion may
    // damage it and what follows.
    const QString lone(QChar(0xD800));
    directory.DisplayGroupStatus = true;
    panel->ProcessUserInfoReply(Reply({{0, Q("anna")}, {2, Q("202")}, {13, Q("0")}}));
    panel->ProcessMemberOfReply(Q("Sales") + lone + Q(",300,,,,,,,1\r\nSupport,301,,,,,,,0\r\n"));
    panel->UpdateListView();
    EXPECT_EQ(panel->MembershipRowCount(), 2);
    TGroupProperties group(Q("Sales"), &model, false, &users);
    // The damaged line comes before the wanted one. Were they joined, Sales would start no line
    // and its count of 4 would not be found.
    group.ProcessHuntListReply(Q("Other") + lone + Q(",1,,,1,,,5\r\nSales,300,,,1,,,4\r\n"));
    group.ProcessHuntInfoReply(Q("204") + lone + Q("\r\n203\r\n"));
    group.UpdateListView();
    EXPECT_EQ(group.GetMemberCount(), 2);
    EXPECT_EQ(group.GetMemberNumber(0), Q("204") + lone);
    EXPECT_EQ(group.GetMemberNumber(1), Q("203"));
    EXPECT_EQ(Rows(model).first(), Q("Group Name:|Sales|4"));
    EXPECT_EQ(Rows(model).last(), Q("New Voice Mail Messages:|4|12"));
}

TEST_F(PropertiesPanelsTest, GroupPanelRowsFromTheHuntReplies) {
    // All four members first get image 7, each for its own reason: Dora by the asterisk, Carl by
    // do-not-disturb, Anna by forwarding, and 555 because no user has it.
    User("carl")->SetStatus(UserStatusDoNotDisturb);
    User("anna")->SetForwardAll(true);
    TGroupProperties group(Q("Sales"), &model, false, &users);
    group.ShowLoading();
    EXPECT_EQ(Rows(model), QStringList{Q("Loading||-1")});
    // Three lines are passed over: "sales" differs in case, "Sales,30" stops too early, and 301
    // comes after the first full match. The fifth field is the service state, the eighth the
    // voicemail count.
    group.ProcessHuntListReply(Q("sales,999,,,1,,,5\r\nSales,30\r\nSales,300,,,1,,,0\r\nSales,301,,,2,,,9"));
    group.ProcessHuntInfoReply(Q("*204\r\n203\r\n202\r\n555\r\n"));
    group.UpdateListView();
    EXPECT_EQ(
        Rows(model),
        (QStringList{Q("Group Name:|Sales|4"), Q("Group Number:|300|9"), Q("Group Status:|In Service|8"),
                     Q("Group Members:|4|-1"), Q("   Dora Ek|204|7"), Q("   Carl Dahl|203|7"),
                     Q("   Anna Berg|202|7"), Q("   555|555|7"), Q("New Voice Mail Messages:|0|13")}));
    // Four rows come before the members, so row 7 is member 7 - 4 = 3, and the heading in row 3 is
    // none.
    EXPECT_EQ(group.GetMemberIndex(model.index(3, 0)), -1);
    EXPECT_EQ(group.GetMemberIndex(model.index(7, 0)), 3);
    EXPECT_EQ(group.GetMemberNumber(0), Q("204"));
    EXPECT_TRUE(group.IsMemberDisabled(0));

    // Without the asterisk Dora's row turns to image 8. The count is shown as sent, "03", but
    // judged as a number for its image.
    group.ProcessHuntListReply(Q("Sales,300,,,0,,,03"));
    group.ProcessHuntInfoReply(Q("204\r\n203\r\n202\r\n555\r\n"));
    group.RefreshListView();
    EXPECT_EQ(model.Value(2), Q("Out of Service"));
    EXPECT_EQ(model.Image(4), 8);
    EXPECT_EQ(Rows(model).last(), Q("New Voice Mail Messages:|03|12"));

    // One more number makes the refresh add a row. Anna is listed twice and gets two rows. The
    // total is 4 rows before the members, 5 members and the voicemail row: 10.
    group.ProcessHuntInfoReply(Q("204\r\n203\r\n202\r\n555\r\n*202"));
    group.RefreshListView();
    EXPECT_EQ(model.Value(3), Q("5"));
    EXPECT_EQ(model.Caption(8), Q("   Anna Berg"));
    EXPECT_EQ(group.GetMemberIndex(model.index(8, 0)), 4);
    EXPECT_EQ(model.Count(), 10);
}

TEST_F(PropertiesPanelsTest, DirectoryEntryRowsBySettingAndFieldMask) {
    directory.DisplayUserName = true;
    directory.DisplayPhoneNumber = true;
    directory.DisplayEmailAddress = true;
    EntryAttributes_t contact;
    contact.Type = 2;
    contact.FieldMask = 15;
    contact.Name = Q("Eva");
    contact.PhoneNumber = Q("0201");
    contact.MobileNumber = Q("0779");
    contact.EmailAddress = Q("eva@pultra.test");
    TDirectoryEntry entry(contact);
    // The constructor fills the model itself. The mobile number is set but its setting is still
    // off, so its row comes only with the rebuild below, ahead of the e-mail.
    TDirectoryProperties outlook(&model, &directory, &entry, true);
    EXPECT_EQ(Rows(model), (QStringList{Q("Name:|Eva|11"), Q("Phone Number:|0201|9"),
                                        Q("Email Address:|eva@pultra.test|-1")}));
    directory.DisplayMobileNumber = true;
    outlook.UpdateListView();
    EXPECT_EQ(model.Caption(2), Q("Mobile Number:"));
    EXPECT_TRUE(outlook.IsMobileNumberItem(model.index(2, 0)));
    EXPECT_FALSE(outlook.IsMobileNumberItem(model.index(1, 0)));

    // This mask keeps the mobile and e-mail rows away although their settings are on: a row needs
    // both the setting and the mask.
    contact.FieldMask = 96;
    TDirectoryEntry local(contact);
    TDirectoryProperties localPanel(&model, &directory, &local, false);
    EXPECT_EQ(Rows(model), (QStringList{Q("Name:|Eva|10"), Q("Phone Number:|0201|9")}));

    // The phone system's entry, then gone: the copies stay.
    TDirectoryEntry *taxi = directory.Results().at(1);
    TDirectoryProperties taxiPanel(&model, &directory, taxi, false);
    phone.Clear();
    taxiPanel.RefreshListView();
    EXPECT_EQ(taxiPanel.Entry(), nullptr);
    EXPECT_EQ(Rows(model), (QStringList{Q("Name:|Taxi|10"), Q("Phone Number:|442079460000|9")}));
}

} // namespace
