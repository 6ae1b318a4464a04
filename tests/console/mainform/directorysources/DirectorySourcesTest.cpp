// The directory's sources in the logged-in main window: the phone-system source filled from the list
// replies of the fake phone system, its loads and reloads, a user the phone system removes, and the
// local file naming a caller and giving the call its script.
#include "console/calls/CallInfo.h"
#include "console/mainform/PultraForm.h"
#include "console/mainform/directorysources/DirectoryRules.h"
#include "console/mainform/directoryview/DirectoryView.h"
#include "console/mainform/directoryview/SearchListModel.h"
#include "console/people/Directory.h"
#include "console/people/HollexDirectory.h"
#include "console/people/LocalDirectory.h"
#include "console/people/OutlookDirectory.h"
#include "console/people/UserList.h"
#include "console/settings/Templatesettings.h"
#include "engine/DataFileWriter.h"
#include "engine/Korvo.h"
#include "tests/support/CallingMainWindow.h"
#include "tests/support/EventPump.h"
#include "tests/support/LoggedInMainWindow.h"
#include "tests/support/PhoneSystemFixtures.h"
#include "tests/support/TestFiles.h"
#include "tests/support/TestText.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QTextEdit>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

constexpr int kWaitMs = 10000;

int CountOfType(THollexDirectory *source, int type) {
    // GetAll goes first because the count is taken from Results, which must hold the whole source
    // and not what an earlier search found.
    source->GetAll();
    return static_cast<int>(std::count_if(source->Results().begin(), source->Results().end(),
                                          [type](const TDirectoryEntry *e) { return e->Type() == type; }));
}

// The list requests among those the phone system received.
std::vector<std::string> ListRequests(const LoggedInMainWindow &window) {
    std::vector<std::string> lists;
    // who_is is no part of a load. It is kept in the result so that a test can send it as a marker
    // behind the loads; the names keep the order of Requests.
    for (const std::string &name : window.Phone().Files().Requests())
        if (name == "nasystemw/user_list8" || name == "nasystemw/hunt_list" || name == "nasystemw/dir_list" ||
            name == "nasystemw/who_is")
            lists.push_back(name);
    return lists;
}

// Both checks are needed: a load that failed also ends IsLoading, but then a list is missing. A
// null source counts as not loaded.
bool Loaded(THollexDirectory *source) {
    return source && !source->IsLoading() && source->AllLoaded();
}

std::vector<std::uint8_t> UserListWith(const std::vector<std::pair<const char *, const char *>> &extra) {
    std::vector<DataFile::TUser> users = PhoneSystemFixtures::ListUsers();
    for (const auto &[name, extension] : extra) {
        DataFile::TUser user;
        user.UserName = Q(name);
        user.Extension = Q(extension);
        user.MessagingId = user.UserName;
        users.push_back(user);
    }
    return DataFile::UserList(users);
}

class DirectorySourcesTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(window.LogIn());
        source = Form().DirectorySources().HollexDirectory();
        ASSERT_NE(source, nullptr);
        // Login starts a load of its own. Without this wait its requests could land among those a
        // test counts, and a Load made by the test could find one already running.
        ASSERT_TRUE(PumpEventsUntil([&] { return Loaded(source); }, kWaitMs));
    }
    TPultraForm &Form() { return window.Form(); }
    // A contacts store of cards "Card 0" ... named as the contacts source's file.
    void WriteContacts(int count) {
        const QString data = window.Path(Q("documents/Ovarn/Korvo/Pultra/Data"));
        ASSERT_TRUE(QDir().mkpath(data));
        QByteArray cards;
        for (int i = 0; i < count; ++i)
            cards += "BEGIN:VCARD\nFN:Card " + QByteArray::number(i) + "\nTEL:0161555" +
                     QByteArray::number(i) + "\nEND:VCARD\n";
        QFile file(data + Q("/people.vcf"));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(cards);
        // The contacts source finds the cards through Path in this file. Both files are closed
        // when the function returns, so a test must call it before ApplyDirectorySettings.
        QFile services(data + Q("/Services.ini"));
        ASSERT_TRUE(services.open(QIODevice::WriteOnly));
        services.write(("[Contacts]\r\nPath=" + data + Q("/people.vcf") + Q("\r\n")).toUtf8());
    }

    LoggedInMainWindow window;
    THollexDirectory *source = nullptr;
};

TEST_F(DirectorySourcesTest, AfterLoginThePhoneSystemSourceHoldsTheUsersGroupsAndEntries) {
    EXPECT_EQ(CountOfType(source, UserEntryType), 5);
    EXPECT_EQ(CountOfType(source, HuntGroupEntryType), 2);
    EXPECT_EQ(CountOfType(source, DirectoryEntryType), 2);
    ASSERT_EQ(gp_DirectoryList->Count(), 2);
    EXPECT_TRUE(gp_DirectoryList->Ready());
    EXPECT_EQ(gp_DirectoryList->GetEntry(1)->Name, Q("Taxi"));
    EXPECT_EQ(gp_DirectoryList->GetEntry(1)->Number, Q("01632960999"));
    EXPECT_TRUE(gp_UserList->Ready());
    EXPECT_TRUE(Form().GetDirectoryList() == gp_DirectoryList);
    // The local source is registered first, the phone system second; the first user list started the
    // refresh thread.
    EXPECT_EQ(Form().DirectorySources().LocalDirIndex(), 0);
    EXPECT_EQ(Form().DirectorySources().HollexDirIndex(), 1);
    EXPECT_EQ(Form().DirectorySources().OutlookDirIndex(), -1);
    EXPECT_TRUE(Form().DirectorySources().RefreshThreadRunning());
    EXPECT_TRUE(MainWindowSandbox::TraceText().contains(Q("Directory Initialized: from ")));
    EXPECT_TRUE(MainWindowSandbox::TraceText().contains(Q("Starting directory refresh thread.")));
    ASSERT_EQ(gp_Directory->Search(Q("anna berg"), 3 | 4, false), 1);
    EXPECT_EQ(gp_Directory->Result(0)->User(), gp_UserList->FindByName(Q("Extn202")));
}

TEST_F(DirectorySourcesTest, ASecondLoadWhileLoadingAsksForNothing) {
    window.Phone().Files().ClearRequests();
    // Load answers true both when it starts a load and when one is running, so its result does not
    // tell whether requests went out; the recorded names do.
    ASSERT_TRUE(source->Load());
    ASSERT_TRUE(source->IsLoading());
    EXPECT_TRUE(source->Load());
    ASSERT_TRUE(PumpEventsUntil([&] { return Loaded(source); }, kWaitMs));
    // A request of its own after the loads: once it arrived, anything the loads asked for has too.
    ASSERT_TRUE(gp_Korvo->TFTPWhoIs());
    // Four names are the three lists of one load and the marker. A second round of requests would
    // put other names among them and so break the exact comparison below.
    ASSERT_TRUE(PumpEventsUntil([&] { return ListRequests(window).size() >= 4; }, kWaitMs));
    EXPECT_EQ(ListRequests(window), (std::vector<std::string>{"nasystemw/user_list8", "nasystemw/hunt_list",
                                                              "nasystemw/dir_list", "nasystemw/who_is"}));
}

TEST_F(DirectorySourcesTest, AFailedListRequestEndsLoadingSoTheNextLoadAsksAgain) {
    window.Phone().Files().RemoveFile("nasystemw/dir_list");
    window.Phone().Files().ClearRequests();
    ASSERT_TRUE(source->Load());
    // Loaded would not come true here, as one list is missing, so the wait is for the end of
    // loading alone.
    ASSERT_TRUE(PumpEventsUntil([&] { return !source->IsLoading(); }, kWaitMs));
    EXPECT_FALSE(source->DirectoryLoaded());
    PhoneSystemFixtures::Serve(window.Phone().Files());
    ASSERT_TRUE(source->Load());
    ASSERT_TRUE(PumpEventsUntil([&] { return Loaded(source); }, kWaitMs));
    const std::vector<std::string> lists = ListRequests(window);
    // One request per load gives 2. If the failure left IsLoading set, the second Load would
    // answer true and ask for nothing, and the count would stay 1.
    EXPECT_EQ(std::count(lists.begin(), lists.end(), "nasystemw/user_list8"), 2);
}

TEST_F(DirectorySourcesTest, ANewUserListReplacesOnlyTheUsers) {
    ASSERT_EQ(gp_Directory->Search(Q("Taxi"), 3 | 8 | 16, false), 1);
    // Serials are kept instead of entry pointers, since a new list replaces entries; FindEntry
    // answers null for a serial that is gone.
    const TEntrySerial taxi = gp_Directory->Result(0)->Serial();
    ASSERT_EQ(gp_Directory->Search(Q("Main"), 3 | 8, false), 1);
    const TEntrySerial main = gp_Directory->Result(0)->Serial();
    ASSERT_EQ(gp_Directory->Search(Q("202"), 3 | 4, false), 1);
    const TEntrySerial anna = gp_Directory->Result(0)->Serial();

    // The five users of the fixture and Extn206 make six, and reaching six is the sign that the
    // new list is in.
    window.Phone().Files().SetFile("nasystemw/user_list8", UserListWith({{"Extn206", "206"}}));
    ASSERT_TRUE(gp_Korvo->TFTPUserList8());
    ASSERT_TRUE(PumpEventsUntil([&] { return CountOfType(source, UserEntryType) == 6; }, kWaitMs));
    EXPECT_NE(gp_Directory->FindEntry(taxi), nullptr);
    EXPECT_NE(gp_Directory->FindEntry(main), nullptr);
    // Anna is in the new list too, but her entry was made anew with another serial, so whoever
    // kept the old serial must search again.
    EXPECT_EQ(gp_Directory->FindEntry(anna), nullptr);
    EXPECT_EQ(CountOfType(source, HuntGroupEntryType), 2);
    EXPECT_EQ(CountOfType(source, DirectoryEntryType), 2);
}

TEST_F(DirectorySourcesTest, ARemovedUserTakesItsEntryButNotADirectoryEntryWithItsNumber) {
    // The entry shares the number 202 with the user Extn202, so a removal that went by number
    // would take both.
    window.Phone().Files().SetFile("nasystemw/dir_list", DataFile::DirList({{Q("Anna Desk"), Q("202")}}));
    ASSERT_TRUE(gp_Korvo->TFTPDirList());
    ASSERT_TRUE(
        PumpEventsUntil([&] { return gp_Directory->Search(Q("202"), 3 | 4 | 16, false) == 2; }, kWaitMs));
    const TEntrySerial user = gp_Directory->Result(0)->Serial();
    const TEntrySerial desk = gp_Directory->Result(1)->Serial();
    ASSERT_EQ(gp_Directory->FindEntry(user)->Type(), UserEntryType);

    // No events are pumped between this call and the checks: the user's entry must be gone by the
    // time it returns.
    Form().Calls().TelephonyEngineMonitorUserChanged(Q("Extn202"), 6);
    EXPECT_EQ(gp_Directory->FindEntry(user), nullptr);
    ASSERT_NE(gp_Directory->FindEntry(desk), nullptr);
    EXPECT_EQ(gp_Directory->FindEntry(desk)->GetDisplayName(), Q("Anna Desk"));
    // What the search result holds is alive (the sanitizer would see a freed entry here); the search
    // view has searched again, so it holds the directory entry and not the removed user.
    bool deskFound = false;
    for (int i = 0; i < gp_Directory->ResultCount(); ++i) {
        EXPECT_NE(gp_Directory->Result(i)->Serial(), user);
        deskFound = deskFound || gp_Directory->Result(i)->GetDisplayName() == Q("Anna Desk");
    }
    EXPECT_TRUE(deskFound);
}

TEST_F(DirectorySourcesTest, ALeftClickOnTheSearchBoxReloadsSourcesSixMinutesOld) {
    // The clock is moved instead of waiting. It gives the time of this line plus 5 or 6 minutes,
    // and the age is counted from the load SetUp waited for.
    const QDateTime now = QDateTime::currentDateTimeUtc();
    gp_TemplateSettings->AutoDirectoryRefresh = true;
    QLineEdit *search = Form().SearchEditBox;
    const QPoint at = search->rect().center();
    // Six minutes is the first age that reloads, and only for the left button: 5 with left and 6
    // with right leave the source idle. The reloading case comes last, because a reload restarts
    // the age and the same clock would then find the source fresh.
    const struct {
        int minutes;
        Qt::MouseButton button;
        bool reloads;
    } cases[] = {{5, Qt::LeftButton, false}, {6, Qt::RightButton, false}, {6, Qt::LeftButton, true}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.minutes);
        // The clock refers to locals of this test, so SetClock(nullptr) at the end has to take it
        // away before they are gone.
        source->SetClock([&] { return now.addSecs(c.minutes * 60); });
        for (QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
            QMouseEvent click(type, at, search->mapToGlobal(at), c.button,
                              type == QEvent::MouseButtonPress ? c.button : Qt::NoButton, Qt::NoModifier);
            QApplication::sendEvent(search, &click);
        }
        EXPECT_EQ(source->IsLoading(), c.reloads);
        ASSERT_TRUE(PumpEventsUntil([&] { return Loaded(source); }, kWaitMs));
    }
    source->SetClock(nullptr);
}

TEST_F(DirectorySourcesTest, StaleSourcesReloadOnlyWithAutomaticRefreshOn) {
    const QDateTime now = QDateTime::currentDateTimeUtc();
    source->SetClock([&] { return now.addSecs(29 * 60); });
    EXPECT_FALSE(Form().DirectorySources().ReloadIfStale(ThreadReloadMinutes));
    source->SetClock([&] { return now.addSecs(31 * 60); });
    gp_TemplateSettings->AutoDirectoryRefresh = false;
    EXPECT_FALSE(Form().DirectorySources().ReloadIfStale(ThreadReloadMinutes));
    gp_TemplateSettings->AutoDirectoryRefresh = true;
    window.Phone().Files().ClearRequests();
    EXPECT_TRUE(Form().DirectorySources().ReloadIfStale(ThreadReloadMinutes));
    EXPECT_TRUE(source->IsLoading());
    // The age restarts when a reload begins and not when its lists are in, so a further check
    // during the load does not find the source stale.
    EXPECT_EQ(source->GetMinutesSinceRefresh(), 0);
    ASSERT_TRUE(PumpEventsUntil([&] { return Loaded(source); }, kWaitMs));
    EXPECT_EQ(ListRequests(window).size(), 3u);
    source->SetClock(nullptr);

    const struct {
        bool autoRefresh;
        bool exists;
        int minutes;
        int minimum;
        bool due;
    } cases[] = {{true, true, 30, 30, true},   {true, true, 29, 30, false}, {false, true, 60, 30, false},
                 {true, false, 60, 30, false}, {true, true, 6, 6, true},    {true, true, 5, 6, false}};
    // The minimum counts as reached when equal: 30 of 30 and 6 of 6 are due, 29 of 30 is not. At
    // 60 minutes a source is still not due when it does not exist or when automatic refresh is
    // off.
    for (const auto &c : cases)
        EXPECT_EQ(DirectoryReloadDue(c.autoRefresh, c.exists, c.minutes, c.minimum), c.due) << c.minutes;
}

// The contacts store switched on in the running window: it is read off the GUI thread, and the
// directory finds its contacts once they are in.
TEST_F(DirectorySourcesTest, TheContactsStoreIsReadWithoutHoldingTheWindow) {
    WriteContacts(500);
    gp_Directory->OutlookContactsFolder = true;
    // OutlookContactsFolder must be set before this call, which makes the contacts source and gets
    // its reading going.
    Form().DirectorySources().ApplyDirectorySettings();
    TOutlookDirectory *contacts = Form().DirectorySources().OutlookDirectory();
    ASSERT_NE(contacts, nullptr);
    // No events were pumped since the source was made, so a count other than 0 means that the
    // reading held up the GUI thread.
    EXPECT_EQ(contacts->GetCount(), 0) << "read in the GUI thread";
    ASSERT_TRUE(PumpEventsUntil([&] { return contacts->GetCount() == 500; }, kWaitMs));
    // WriteContacts gives Card 7 the number 0161555 followed by 7. The numbers of Cards 70 to 79
    // start with the same digits, 016155570 for instance, so the single result shows that longer
    // numbers are not taken.
    EXPECT_EQ(gp_Directory->Search(Q("01615557"), SearchByNumber | SearchDirectoryEntries, false), 1);
}

// A search typed before the contacts store's cards are in lists them once they come in, with no
// further key.
TEST_F(DirectorySourcesTest, TheSearchListShowsContactsThatCameInAfterItsText) {
    WriteContacts(500);
    gp_Directory->DisplayDirectoryEntries = true;
    Form().SearchEditBox->setText(Q("Card 42"));
    ASSERT_EQ(Form().SearchItemsModel->rowCount(), 0);
    gp_Directory->OutlookContactsFolder = true;
    Form().DirectorySources().ApplyDirectorySettings();
    ASSERT_TRUE(PumpEventsUntil([&] { return Form().SearchItemsModel->rowCount() > 0; }, kWaitMs));
    const TDirectoryEntry *first = Form().DirectoryView().SearchItemEntry(0);
    ASSERT_NE(first, nullptr);
    // Cards 420 to 429 fit the text as well, so only the start of the name is checked.
    EXPECT_TRUE(first->GetDisplayName().startsWith(Q("Card 42"))) << first->GetDisplayName().toStdString();
    Form().SearchEditBox->clear();
}

TEST(DirectorySourcesOffline, ALoadThatCannotAskStaysIdle) {
    TKorvo korvo;
    THollexDirectory source(&korvo, true, 0);
    // This TKorvo was never logged in, so no request can go out. IsLoading must stay false, or
    // later calls of Load would answer true without asking, as they do during a running load.
    EXPECT_FALSE(source.Load());
    EXPECT_FALSE(source.IsLoading());
    THollexDirectory none(nullptr, true, 0);
    EXPECT_FALSE(none.Load());
    EXPECT_FALSE(none.IsLoading());
}

TEST(DirectorySourcesAdministrator, TheAdministratorHasNoPhoneSystemSource) {
    LoggedInMainWindow window;
    ASSERT_TRUE(window.LogInAsAdministrator());
    EXPECT_EQ(window.Form().DirectorySources().HollexDirectory(), nullptr);
    EXPECT_NE(window.Form().DirectorySources().LocalDirectory(), nullptr);
    EXPECT_EQ(window.Form().DirectorySources().LocalDirIndex(), 0);
}

TEST(DirectorySourcesCalls, ALocalEntryNamesTheCallerAndGivesItsScript) {
    CallingMainWindow window;
    const QString data = window.Path(Q("documents/Ovarn/Korvo/Pultra"));
    const QString script = data + Q("/Scripts/Lena.txt");
    const QString other = data + Q("/Scripts/Other.txt");
    WriteFileBytes(script, "Greet Lena by name.");
    WriteFileBytes(other, "Ask who is calling.");
    // The file is UTF-16 with the low byte first, as its opening bytes FF FE say; the loop writes
    // L (0x4C) as 4C 00.
    QByteArray csv("\xFF\xFE", 2);
    for (const QChar c : Q("\"Lena Local\",01632960123,,\"") + script + Q("\"\r\n")) {
        csv.append(static_cast<char>(c.unicode() & 0xFF));
        csv.append(static_cast<char>(c.unicode() >> 8));
    }
    WriteFileBytes(data + Q("/Data/LocalDir.csv"), csv);
    // The CSV and both scripts are written before login, as nothing later in this test tells the
    // local source to read its file.
    ASSERT_TRUE(window.LogIn());
    TPultraForm &form = window.Form();
    // The file is read off the GUI thread.
    ASSERT_TRUE(
        PumpEventsUntil([&] { return form.DirectorySources().LocalDirectory()->GetCount() == 1; }, kWaitMs));
    // This script is for callers the directory does not know, such as the second call.
    gp_Directory->OtherIncomingCallsScriptFile = other;

    auto known = window.Call({70, 1, 1});
    ASSERT_TRUE(known.Ringing(Q("01632960123")));
    EXPECT_EQ(FrameRow(form, Q("Calling Name:")), Q("Lena Local"));
    EXPECT_EQ(form.ScriptMemo->toPlainText(), Q("Greet Lena by name."));
    ASSERT_TRUE(known.ReleaseComplete(CallCauses::NewCall));
    // The first call must be gone before the next one rings, or the script shown could still be
    // Lena's.
    ASSERT_TRUE(PumpEventsUntil([&] { return form.Calls().GetCurrentCall() == nullptr; }, kWaitMs));

    auto stranger = window.Call({71, 1, 1});
    ASSERT_TRUE(stranger.Ringing(Q("01632960777")));
    EXPECT_EQ(FrameRow(form, Q("Calling Number:")), Q("01632960777"));
    EXPECT_EQ(form.ScriptMemo->toPlainText(), Q("Ask who is calling."));
    ASSERT_TRUE(stranger.ReleaseComplete(CallCauses::NewCall));
}

} // namespace
