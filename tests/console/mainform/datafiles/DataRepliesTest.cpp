// The phone system's data replies in the logged-in main window, against the fake phone system: the
// user list names the operator and places the profile, a changed list updates in place, a broadcast
// that comes before the user list waits for it, a broadcast that needs a user's details refreshes the
// busy lamps only after the who-is reply, the group-status reply opens its dialog, and another user's
// forwarding goes out as that user's short codes.
#include "console/Browseutilunit.h"
#include "console/calls/Groupstatus.h"
#include "console/collab/ConferenceInfoUnit.h"
#include "console/collab/ConferenceRoomFormUnit.h"
#include "console/mainform/PultraForm.h"
#include "console/mainform/conferences/ConferenceRoomWindow.h"
#include "console/people/HollexDirectory.h"
#include "console/people/UserList.h"
#include "console/widgets/Dialogutilunit.h"
#include "engine/Korvo.h"
#include "platform/IniFile.h"
#include "tests/support/EventPump.h"
#include "tests/support/FakeRecords.h"
#include "tests/support/LoggedInMainWindow.h"
#include "tests/support/PhoneSystemFixtures.h"

#include <QLineEdit>
#include <QRadioButton>
#include <gtest/gtest.h>

#include <algorithm>
#include <set>

namespace {

constexpr int kWaitMs = 10000;

// Counts matches of a piece of text in the whole trace so far, the login's included. That is why
// the tests take a count first and then wait for it to grow, rather than look for the line alone.
int TraceCount(const QString &line) {
    return static_cast<int>(MainWindowSandbox::TraceText().count(line));
}

std::vector<std::uint8_t> Utf16(const QString &text) {
    return FakeRecords::Utf16BE(text);
}

// The requests of those names among all the console made, in order.
std::vector<std::string> RequestsOf(const FakeDataFiles &files, const std::set<std::string> &names) {
    std::vector<std::string> picked;
    // Keeps repeats: a name asked for twice is picked twice, so the size of the result counts
    // requests and not distinct names.
    for (const std::string &name : files.Requests())
        if (names.count(name))
            picked.push_back(name);
    return picked;
}

// In the order of the user list, so the result can be compared byte by byte with a broadcast,
// whose byte i belongs to entry i.
std::vector<std::uint8_t> StoredStatuses() {
    std::vector<std::uint8_t> statuses;
    for (int i = 0; i < gp_UserList->Count(); ++i)
        statuses.push_back(gp_UserList->GetEntry(i)->Status());
    return statuses;
}

// Each test gets its own logged-in window and starts from the same lamps. A test can therefore say
// exactly which status bits a broadcast of its own changed.
class DataReplies : public ::testing::Test {
protected:
    void SetUp() override {
        SetUserDirectoryRunner({});
        ASSERT_TRUE(window.LogIn());
        // The login's own list and broadcast are through; the lamps as the fixtures have them, whichever
        // of the two came first.
        ASSERT_TRUE(PumpEventsUntil(
            [&] {
                // All three must hold before a test begins. A login broadcast still to come, or
                // one still cached, would be applied later and write over the statuses set below.
                return gp_UserList->Ready() && !Form().Session().FirstBLFBroadcast() &&
                       !Form().DataFiles().FirstBLFUpdateCached();
            },
            kWaitMs));
        const std::vector<std::uint8_t> lamps = PhoneSystemFixtures::BusyLamps();
        // Guards the loop below, which reads one lamp for each user by index. On a mismatch SetUp
        // stops here and the test body doesn't run.
        ASSERT_EQ(gp_UserList->Count(), static_cast<int>(lamps.size()));
        for (int i = 0; i < gp_UserList->Count(); ++i)
            gp_UserList->GetEntry(i)->SetStatus(lamps[static_cast<std::size_t>(i)]);
    }
    // The runners set by the tests capture their locals by reference, so none may stay behind for
    // the next test.
    void TearDown() override { SetUserDirectoryRunner({}); }

    TPultraForm &Form() { return window.Form(); }
    FakeDataFiles &Files() { return window.Phone().Files(); }
    // The user list asked for again, and its handling through.
    bool ReloadUserList() {
        // Counted before the request goes out, since the login has already traced this line. The
        // result is false if the request is refused or no new line comes in time.
        const int before = TraceCount(QStringLiteral("KorvoTFTPUser8List():End"));
        return gp_Korvo->TFTPUserList8() &&
               PumpEventsUntil(
                   [&] { return TraceCount(QStringLiteral("KorvoTFTPUser8List():End")) > before; }, kWaitMs);
    }
    // Serials serve as the identity of the directory's user entries: equal lists before and after
    // a reload mean that the entries were kept and not made anew. The filter is needed because the
    // same source holds entries of other types.
    std::vector<TEntrySerial> UserEntrySerials() {
        THollexDirectory *source = Form().DirectorySources().HollexDirectory();
        std::vector<TEntrySerial> serials;
        // Fills the result list that ResultCount and Result read, so it has to run before the
        // loop.
        source->GetAll();
        for (int i = 0; i < source->ResultCount(); ++i)
            if (source->Result(i)->Type() == UserEntryType)
                serials.push_back(source->Result(i)->Serial());
        return serials;
    }

    // As a member it is built before SetUp and destroyed after TearDown, so the window is still
    // there when the runner is cleared.
    LoggedInMainWindow window;
};

} // namespace

TEST_F(DataReplies, UserListNamesTheOperatorAndPlacesTheProfile) {
    EXPECT_EQ(Form().windowTitle(), QStringLiteral("Hollex Pultra / Oper Ator"));
    ASSERT_NE(Form().DataFiles().OwnUserEntry(), nullptr);
    EXPECT_EQ(Form().DataFiles().OwnUserEntry()->Extension(), QStringLiteral("201"));
    const QString profiles = GetUserDataPath(QStringLiteral("/Profiles"));
    // The ini maps the user's name to a profile folder: key Extn201 holds 201, and the profile
    // path then lies under /Profiles/201/.
    const TMemIniFile ini(profiles + QStringLiteral("/UserProfiles.ini"));
    EXPECT_EQ(ini.ReadString(QStringLiteral("User Profiles"), QStringLiteral("Extn201"), {}),
              QStringLiteral("201"));
    // The closing slash matters for the prefix checks below: without it a folder such as /2010
    // would pass as well.
    const QString folder = profiles + QStringLiteral("/201/");
    EXPECT_TRUE(Form().Session().LoginInfo().ProfilePath.startsWith(folder))
        << qPrintable(Form().Session().LoginInfo().ProfilePath);
    EXPECT_TRUE(Form().Profile().CurrentProfilePath().startsWith(folder));
}

TEST_F(DataReplies, ChangedUserListUpdatesInPlaceAndAnIdenticalOneRebuildsNothing) {
    const std::vector<TEntrySerial> first = UserEntrySerials();
    ASSERT_EQ(first.size(), PhoneSystemFixtures::Users().size());
    ASSERT_TRUE(ReloadUserList());
    EXPECT_EQ(UserEntrySerials(), first) << "an identical list rebuilt the directory's users";

    // The operator's full name changes; a quoted first field keeps its comma; a new user is appended.
    QString list;
    for (const FixtureUser &u : PhoneSystemFixtures::Users()) {
        const QString fullName = u.UserName == PhoneSystemFixtures::Operator
                                     ? QStringLiteral("Oper Ator II")
                                     : QString::fromStdString(u.FullName);
        // The arguments are filled in by one arg call, which doesn't look for place markers inside
        // values already inserted. The operator's row becomes name, extension, "Oper Ator II", two
        // empty fields, 0, messaging id and e-mail.
        list += QStringLiteral("%1,%2,%3,,,0,%4,%5,\r\n")
                    .arg(QString::fromStdString(u.UserName), QString::fromStdString(u.Extension), fullName,
                         QString::fromStdString(u.MessagingId), QString::fromStdString(u.Email));
    }
    // Without the quotes the comma would split the name in two and move 206 out of the extension's
    // place.
    list += QStringLiteral("\"Smith, Jane\",206,Jane Smith,,,1,jsmith,,\r\n");
    Files().SetFile("nasystemw/user_list8", Utf16(list));
    ASSERT_TRUE(ReloadUserList());
    // The five users of the fixtures and the appended one. It must hold before entry 5 is read
    // below.
    ASSERT_EQ(gp_UserList->Count(), 6);
    EXPECT_EQ(gp_UserList->GetEntry(0)->FullName(), QStringLiteral("Oper Ator II"));
    EXPECT_EQ(gp_UserList->GetEntry(5)->UserName(), QStringLiteral("Smith, Jane"));
    EXPECT_NE(UserEntrySerials(), first);
    EXPECT_EQ(Form().windowTitle(), QStringLiteral("Hollex Pultra / Oper Ator II"));
}

TEST_F(DataReplies, BroadcastBeforeTheUserListWaitsForItAndKeepsBitZero) {
    // As after a new login: the list not there yet, the first broadcast still to come.
    gp_UserList->SetReady(false);
    Form().Session().SetFirstBLFBroadcast(true);
    // Forgets the login's own request for the user list. Otherwise the wait below would find that
    // one and end before the new request had gone out.
    Files().ClearRequests();
    // Set before the list is asked for, so that its reply can't overtake the two broadcasts.
    Files().HoldAnswers(true);
    ASSERT_TRUE(gp_Korvo->TFTPUserList8());
    // Answers to what was asked before go out; the user list's is held.
    ASSERT_TRUE(PumpEventsUntil(
        [&] {
            // Releases only while the user list's request hasn't been seen. Once it shows up
            // nothing more is let go, and its answer stays held.
            if (Files().HeldAnswers() > 0 && RequestsOf(Files(), {"nasystemw/user_list8"}).empty())
                Files().ReleaseAnswers();
            return !RequestsOf(Files(), {"nasystemw/user_list8"}).empty();
        },
        kWaitMs));
    const QString cached = QStringLiteral("KorvoBLFBroadcast():Cache FirstBLFBroadcast");
    const int before = TraceCount(cached);
    // An older broadcast, then a newer one that replaces it.
    ASSERT_TRUE(Files().SendBroadcast({0x10, 0x10, 0x10, 0x10, 0x10}));
    // Waits until the older broadcast is cached before the newer one is sent, so it is certain
    // which of them replaces the other.
    ASSERT_TRUE(PumpEventsUntil([&] { return TraceCount(cached) == before + 1; }, kWaitMs));
    ASSERT_TRUE(Files().SendBroadcast({0x00, 0x02, 0x00, 0x00, 0x08}));
    ASSERT_TRUE(PumpEventsUntil([&] { return TraceCount(cached) == before + 2; }, kWaitMs));
    EXPECT_TRUE(Form().DataFiles().FirstBLFUpdateCached());
    EXPECT_EQ(StoredStatuses(), PhoneSystemFixtures::BusyLamps()) << "applied before the user list";

    // Holding is switched off first, so answers made from now on pass straight through, and then
    // the held ones are let go.
    Files().HoldAnswers(false);
    Files().ReleaseAnswers();
    ASSERT_TRUE(PumpEventsUntil([&] { return !Form().DataFiles().FirstBLFUpdateCached(); }, kWaitMs));
    // Extn202 was busy and stays so; Extn203's do-not-disturb went.
    EXPECT_EQ(StoredStatuses(), (std::vector<std::uint8_t>{0x00, 0x03, 0x00, 0x00, 0x08}));
}

TEST_F(DataReplies, DetailsAskedByABroadcastRefreshTheLampsOnlyAfterTheWhoIsReply) {
    Files().SetFile("nasystemw/user_info3/Extn203",
                    Utf16(QStringLiteral("Extn203,x,203,0,0,0,,,0,,,,,2\r\n")));
    Files().SetFile("nasystemw/who_is", Utf16(QStringLiteral("who\r\n")));
    const QString refresh = QStringLiteral("TPultraForm::RefreshActiveBLFListView");
    // The baseline for both checks below: still this number after the user-info reply, and one
    // more after the who-is reply.
    const int refreshes = TraceCount(refresh);
    Files().ClearRequests();
    Files().HoldAnswers(true);
    std::vector<std::uint8_t> lamps = PhoneSystemFixtures::BusyLamps();
    // Only the third user, Extn203, differs from the stored statuses, and only in bits 4 and 5.
    // The other bytes repeat what SetUp stored.
    lamps[2] |= 0x30;
    ASSERT_TRUE(Files().SendBroadcast(lamps));
    const std::set<std::string> names = {"nasystemw/user_info3/Extn203", "nasystemw/who_is"};
    // One answer released at a time: each next request goes out only once the one before is answered.
    ASSERT_TRUE(PumpEventsUntil(
        [&] {
            // Stops releasing at the second request. The first answer has then gone out, which
            // lets who_is be asked, while the answer to who_is is still held.
            if (Files().HeldAnswers() > 0 && RequestsOf(Files(), names).size() < 2)
                Files().ReleaseAnswers();
            return RequestsOf(Files(), names).size() == 2;
        },
        kWaitMs));
    // The set iterates in sorted order, and user_info3 sorts before who_is, which is also the
    // order expected of the requests. With other names the expected order would have to be written
    // out.
    EXPECT_EQ(RequestsOf(Files(), names), (std::vector<std::string>(names.begin(), names.end())));
    // The who-is answer is held: the user-info reply alone refreshes nothing.
    ASSERT_TRUE(PumpEventsUntil(
        [&] {
            return TraceCount(
                       QStringLiteral("KorvoTFTPUserDefine(): cmd=\"UserInfo3|BLFBroadcast:GetStatus\"")) > 0;
        },
        kWaitMs));
    // Means something only after the wait above: before the user-info reply is handled, an
    // unchanged count would prove nothing.
    EXPECT_EQ(TraceCount(refresh), refreshes);
    Files().HoldAnswers(false);
    Files().ReleaseAnswers();
    ASSERT_TRUE(PumpEventsUntil([&] { return TraceCount(refresh) == refreshes + 1; }, kWaitMs));
    // The change is stored whole, bits 4 and 5 with it.
    ASSERT_NE(gp_UserList->FindByExtension(QStringLiteral("203")), nullptr);
    EXPECT_EQ(gp_UserList->FindByExtension(QStringLiteral("203"))->Status() & 0x30, 0x30);
    const std::vector<std::string> requests = Files().Requests();
    // Counted since ClearRequests: one broadcast asks for the user's details once, and the refresh
    // at the end doesn't ask again.
    EXPECT_EQ(std::count(requests.begin(), requests.end(), "nasystemw/user_info3/Extn203"), 1);
}

TEST_F(DataReplies, GroupStatusReplyOpensTheDialogAfterTheEventAndSetsTheService) {
    bool opened = false;
    // Plays the operator: checks what the form shows, switches it to out of service and presses
    // OK. Any other dialog fails the cast and is left with result 2.
    SetModalRunner([&](QDialog *dialog) {
        auto *form = qobject_cast<TGroupStatusForm *>(dialog);
        if (!form)
            return 2;
        opened = true;
        EXPECT_EQ(form->NameEdit->text(), QStringLiteral("Main"));
        EXPECT_TRUE(form->InServiceRadioBtn->isChecked());
        form->OutOfServiceRadioBtn->setChecked(true);
        form->OKButtonClick();
        return 1;
    });
    // The part of the tag after the colon names the group, and the form's name field is expected
    // to show it.
    ASSERT_TRUE(gp_Korvo->TFTPUserDefine("HuntList|GroupStatusForm:Main", "nasystemw/hunt_list",
                                         TFTPUserDefineCallback()));
    // The short code follows from the OK in the runner, so once it has arrived the dialog has been
    // through and opened can be read.
    ASSERT_TRUE(window.WaitForShortCodes(79, 1, kWaitMs));
    EXPECT_TRUE(opened);
    EXPECT_EQ(window.ShortCodeTexts(79), QStringList{QStringLiteral("200")});
    // The runner above refers to a local of this test, so one without captures takes its place at
    // the end.
    SetModalRunner([](QDialog *) { return 2; });
}

TEST_F(DataReplies, AnotherUsersForwardingGoesOutAsThatUsersShortCodes) {
    // The highest index used is 74, hence 75 fields. Those not in the map stay empty but keep the
    // later ones in their places.
    QStringList fields(75);
    const std::map<int, const char *> values = {
        {0, "Extn203"}, {2, "203"}, {3, "0"},   {4, "1"},  {5, "1"},  {6, "300"},
        {7, "302"},     {8, "1"},   {9, "401"}, {26, "0"}, {27, "0"}, {44, "1"},
        {67, "0700"},   {68, "1"},  {69, "1"},  {70, "0"}, {74, "1"}};
    for (const auto &[index, value] : values)
        fields[index] = QString::fromLatin1(value);
    Files().SetFile("nasystemw/user_info3/Extn203",
                    Utf16(fields.join(QLatin1Char(',')) + QStringLiteral("\r\n")));
    // The last field decides the code: Main ends in 1 and gives 76 with 200, Support ends in 0 and
    // gives 77 with 110. The two-field line yields no code, though the runner still receives it.
    Files().SetFile(
        "nasystemw/MemberOf/203",
        Utf16(QStringLiteral("Main,200,a,b,c,d,e,f,1\r\nSupport,110,a,b,c,d,e,f,0\r\nShort,9\r\n")));
    EntryAttributes_t entry;
    entry.Extension = QStringLiteral("203");
    Form().DataFiles().SetForwardingEntry(entry);
    QStringList shownLines;
    // Stands for a dialog closed with OK after a change: it marks the status as changed and
    // returns 1, and the short codes follow.
    SetUserDirectoryRunner([&](QStringList &lines, UserStatus_t &status) {
        shownLines = lines;
        EXPECT_EQ(status.LoginState, 1);
        status.Changed = true;
        return 1;
    });
    // Only the user's details are asked for here. The membership lines come from MemberOf/203,
    // which the handling of the details fetches by itself.
    ASSERT_TRUE(
        gp_Korvo->TFTPUserDefine("UserInfo3|DirectoryForm:GetStatus", "nasystemw/user_info3", "Extn203"));
    const QString post = QStringLiteral("@POST=203;");
    // The numbers can be traced to the fields: 300 is field 6, 302 field 7, 401 field 9 and 0700
    // field 67. The order is part of the check, since the lists are compared whole.
    const QStringList expected = {
        "7 " + post,   "68 " + post,           "0 " + post,          "6 " + post + "300",
        "3 " + post,   "157 " + post + "0700", "166 " + post,        "13 " + post + "401",
        "4 " + post,   "114 " + post + "302",  "66 " + post,         "162 " + post,
        "163 " + post, "76 " + post + "200",   "77 " + post + "110",
    };
    // Waits for at least as many, so a surplus code ends the wait and shows up in the comparison
    // below instead of as a timeout.
    ASSERT_TRUE(
        PumpEventsUntil([&] { return window.ShortCodeRequests(post).size() >= expected.size(); }, kWaitMs))
        << qPrintable(window.ShortCodeRequests(post).join(QLatin1Char('|')));
    EXPECT_EQ(window.ShortCodeRequests(post), expected);
    EXPECT_EQ(shownLines.size(), 3);
}

TEST_F(DataReplies, SecondMembershipReplyReplacesTheWaitingOneAndAMessageWithoutOneOpensNothing) {
    int shown = 0;
    QStringList lines;
    SetUserDirectoryRunner([&](QStringList &given, UserStatus_t &) {
        ++shown;
        lines = given;
        return 2;
    });
    const std::vector<std::uint8_t> first = Utf16(QStringLiteral("Main,200,a,b,c,d,e,f,1\r\n"));
    const std::vector<std::uint8_t> second = Utf16(QStringLiteral("Support,110,a,b,c,d,e,f,0\r\n"));
    // Handed straight to the handler, not through the fake phone system, so both replies are taken
    // before the event loop runs once.
    for (const std::vector<std::uint8_t> *reply : {&first, &second})
        Form().DataFiles().KorvoTFTPUserDefine("MemberOf|DirectoryForm:GetStatus", reply->data(),
                                               static_cast<int>(reply->size()));
    EXPECT_EQ(shown, 0) << "opened inside the data-file event";
    ASSERT_TRUE(PumpEventsUntil([&] { return shown == 1; }, kWaitMs));
    EXPECT_EQ(lines, QStringList{QStringLiteral("Support,110,a,b,c,d,e,f,0")});
    // The message that opens the dialog, sent by hand once the waiting reply has been used up:
    // shown stays at 1.
    TMessage message;
    message.Msg = WM_SHOW_USER_FORWARDING;
    Form().Dispatch(message);
    EXPECT_EQ(shown, 1);
}

// A lone surrogate in one membership line leaves the reply's other lines apart.
TEST_F(DataReplies, AMembershipReplyWithALoneSurrogateKeepsItsLines) {
    QStringList lines;
    SetUserDirectoryRunner([&](QStringList &given, UserStatus_t &) {
        lines = given;
        return 2;
    });
    // A high surrogate without the low one that should follow it, so the text isn't valid UTF-16.
    const QString lone(QChar(0xD83D));
    // The empty line between the two memberships is dropped: three line ends come in, two lines
    // are expected.
    const std::vector<std::uint8_t> reply =
        Utf16(QStringLiteral("Main") + lone +
              QStringLiteral(",200,a,b,c,d,e,f,1\r\n\r\nSupport,110,a,b,c,d,e,f,0\r\n"));
    Form().DataFiles().KorvoTFTPUserDefine("MemberOf|DirectoryForm:GetStatus", reply.data(),
                                           static_cast<int>(reply.size()));
    ASSERT_TRUE(PumpEventsUntil([&] { return !lines.isEmpty(); }, kWaitMs));
    EXPECT_EQ(lines, (QStringList{QStringLiteral("Main") + lone + QStringLiteral(",200,a,b,c,d,e,f,1"),
                                  QStringLiteral("Support,110,a,b,c,d,e,f,0")}));
}

TEST_F(DataReplies, TaggedRepliesGoByTheirRouteAndUnknownOnesDoNothing) {
    const QString lamps = QStringLiteral("TPultraForm::BLFUpdateUserInfo(");
    const QString refresh = QStringLiteral("TPultraForm::RefreshActiveBLFListView");
    const QString failed = QStringLiteral("TPultraForm::KorvoTFTPUserDefine: Exception");
    // Indexes 0 to 20. Field 5 is the only one set to 1, and the forward-all flag checked after
    // the loop comes from it.
    QStringList fields(21);
    fields[0] = QStringLiteral("Extn203");
    fields[2] = QStringLiteral("203");
    fields[5] = QStringLiteral("1");
    const QString info21 = fields.join(QLatin1Char(','));
    // The same row without its last field. One field too few, and the reply must leave the lamps
    // alone.
    const QString info20 = QStringList(fields.mid(0, 20)).join(QLatin1Char(','));
    const struct {
        const char *Tag;
        QString Text;
        QString Trace;
        int Added;
    } cases[] = {
        {"WhoIs|BLFBroadcast:RefreshDisplay", {}, refresh, 1},
        {"HuntCallList:Nowhere", {}, refresh, 0},
        {"UserInfo3|BLFBroadcast", {}, refresh, 0},
        {"Unknown:tag", {}, refresh, 0},
        {"UserInfo2|BLFBroadcast:GetStatus", info20, lamps, 0},
        {"UserInfo2|BLFBroadcast:GetStatus", info21, lamps, 1},
    };
    TUserListEntry *user = gp_UserList->FindByExtension(QStringLiteral("203"));
    ASSERT_NE(user, nullptr);
    // Cleared first, so that finding it set after the loop can only be the work of a reply sent
    // here.
    user->SetForwardAll(false);
    for (const auto &c : cases) {
        // Taken anew for each case, because several share one trace text and earlier cases have
        // already added to it. The handler is called directly, so the count can be compared
        // without a wait.
        const int before = TraceCount(c.Trace);
        const std::vector<std::uint8_t> reply = Utf16(c.Text + QStringLiteral("\r\n"));
        Form().DataFiles().KorvoTFTPUserDefine(c.Tag, reply.data(), static_cast<int>(reply.size()));
        EXPECT_EQ(TraceCount(c.Trace), before + c.Added) << c.Tag;
    }
    EXPECT_TRUE(user->ForwardAll()) << "the 21-field reply sets the user's forward-all flag";
    EXPECT_EQ(TraceCount(failed), 0);

    // Member lists reach the room of their index; another index reaches no room.
    ASSERT_NE(Form().Conferences()->RoomWindow(), nullptr);
    TConferenceRoomForm *rooms = &Form().Conferences()->RoomWindow()->Form();
    // Room 0 must stay empty after each tag. Room 1 is read after all three and holds a single
    // member, the one sent with index 1.
    for (const char *tag : {"ConfMemberList:x", "ConfMemberList:2", "ConfMemberList:1"}) {
        const std::vector<std::uint8_t> reply = Utf16(QStringLiteral("777,Guest,1\r\n"));
        Form().DataFiles().KorvoTFTPUserDefine(tag, reply.data(), static_cast<int>(reply.size()));
        EXPECT_EQ(rooms->Room(0)->GetMemberCount(), 0) << tag;
    }
    ASSERT_EQ(rooms->Room(1)->GetMemberCount(), 1);
    EXPECT_EQ(rooms->Room(1)->GetMember(0)->Number(), QStringLiteral("777"));
}
