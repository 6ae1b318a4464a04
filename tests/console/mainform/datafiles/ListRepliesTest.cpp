// The big lists of a logged-in main window read off the GUI thread, against the fake phone system
// serving a big phone system: the list is swapped in whole, a broadcast that comes while it is read
// is applied to the new list, and a directory list replaced while a search is shown leaves the search
// list showing live entries.
#include "console/mainform/PultraForm.h"
#include "console/mainform/callpresenter/CallPresenter.h"
#include "console/mainform/datafiles/DataFileRouter.h"
#include "console/mainform/datafiles/ReplyRules.h"
#include "console/mainform/directorysources/DirectorySources.h"
#include "console/mainform/statusbar/StatusBarController.h"
#include "console/people/BLFGroup.h"
#include "console/people/BLFMgrFrame.h"
#include "console/people/Directory.h"
#include "console/people/HollexDirectory.h"
#include "console/people/HuntList.h"
#include "console/people/UserList.h"
#include "console/settings/Templatesettings.h"
#include "engine/Korvo.h"
#include "engine/WebSocketConnection.h"
#include "tests/support/EventPump.h"
#include "tests/support/LoggedInMainWindow.h"
#include "tests/support/PhoneSystemFixtures.h"

#include <QAbstractItemModel>
#include <QLabel>
#include <QLineEdit>
#include <QTimer>
#include <QTreeView>
#include <gtest/gtest.h>

namespace {

constexpr int kWaitMs = 30000;
constexpr int kBigUsers = 20000;

int TraceCount(const QString &line) {
    return static_cast<int>(MainWindowSandbox::TraceText().count(line));
}

int EntriesOfType(THollexDirectory *source, int type) {
    source->GetAll();
    int count = 0;
    for (int i = 0; i < source->ResultCount(); ++i)
        count += source->Result(i)->Type() == type ? 1 : 0;
    return count;
}

class ListReplies : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(window.LogIn());
        ASSERT_TRUE(PumpEventsUntil(
            [&] {
                return gp_UserList->Ready() && gp_HuntList->Ready() && gp_DirectoryList->Ready() &&
                       !Form().DataFiles().FirstBLFUpdateCached() && !Form().DataFiles().ListReplies().Busy();
            },
            kWaitMs));
        // Every list reply goes to the worker, however small.
        Form().DataFiles().ListReplies().SetWorkerBytes(0);
    }
    void TearDown() override {
        if (window.HasForm())
            Form().SearchEditBox->clear();
    }
    TPultraForm &Form() { return window.Form(); }
    FakeDataFiles &Files() { return window.Phone().Files(); }
    THollexDirectory *PhoneDirectory() { return Form().DirectorySources().HollexDirectory(); }

    LoggedInMainWindow window;
};

} // namespace

TEST_F(ListReplies, ABigUserListIsSwappedInWholeWithItsDirectoryEntriesAndLamps) {
    const int fixtures = gp_UserList->Count();
    // A lamp for a user the big list brings.
    auto *group = new TBLFGroup(QStringLiteral("Big"), &Form().BLFManager()->Monitor());
    group->AddMember(QStringLiteral("Lamp"), QString::number(10000 + kBigUsers - 1));
    Form().BLFManager()->AddBLFGroup(group);

    Files().SetFile("nasystemw/user_list8", PhoneSystemFixtures::BigUserList(kBigUsers));
    const int before = TraceCount(QStringLiteral("KorvoTFTPUser8List():End"));
    ASSERT_TRUE(gp_Korvo->TFTPUserList8());
    // Whenever the window runs while the list is read, it shows the old list, still ready.
    bool partial = false;
    bool sawReading = false;
    ASSERT_TRUE(PumpEventsUntil(
        [&] {
            if (Form().DataFiles().ListReplies().Reading()) {
                sawReading = true;
                partial = partial || gp_UserList->Count() != fixtures || !gp_UserList->Ready();
            }
            return TraceCount(QStringLiteral("KorvoTFTPUser8List():End")) > before;
        },
        kWaitMs));
    EXPECT_TRUE(sawReading);
    EXPECT_FALSE(partial);
    ASSERT_EQ(gp_UserList->Count(), fixtures + kBigUsers);
    EXPECT_EQ(gp_UserList->GetEntry(fixtures + 5)->UserName(), QStringLiteral("user5"));
    EXPECT_EQ(EntriesOfType(PhoneDirectory(), UserEntryType), fixtures + kBigUsers);
    EXPECT_EQ(Form().DataFiles().OwnUserEntry(), gp_UserList->GetEntry(0));
    // The lamp index came with the list: the last user's broadcast reaches the new lamp.
    Form().BLFManager()->ApplyBLFBroadcastChangeAt(fixtures + kBigUsers - 1, 0x01);
    EXPECT_TRUE(group->GetMember(0)->Busy());
}

TEST_F(ListReplies, ABroadcastThatComesWhileTheUserListIsReadIsAppliedToTheNewList) {
    const int fixtures = gp_UserList->Count();
    Files().SetFile("nasystemw/user_list8", PhoneSystemFixtures::BigUserList(kBigUsers));
    const int before = TraceCount(QStringLiteral("KorvoTFTPUser8List():End"));
    ASSERT_TRUE(gp_Korvo->TFTPUserList8());
    ASSERT_TRUE(PumpEventsUntil([&] { return Form().DataFiles().ListReplies().Reading(); }, kWaitMs));
    // Every user busy: bytes for the users the list being read brings too.
    const std::vector<std::uint8_t> busy(static_cast<std::size_t>(fixtures + kBigUsers), 0x01);
    gp_Korvo->OnBLFBroadcast(gp_Korvo, busy.data(), static_cast<int>(busy.size()));
    EXPECT_EQ(gp_UserList->Count(), fixtures);
    ASSERT_TRUE(PumpEventsUntil(
        [&] {
            return TraceCount(QStringLiteral("KorvoTFTPUser8List():End")) > before &&
                   !Form().DataFiles().ListReplies().Busy();
        },
        kWaitMs));
    ASSERT_EQ(gp_UserList->Count(), fixtures + kBigUsers);
    EXPECT_EQ(gp_UserList->GetEntry(fixtures + kBigUsers - 1)->Status(), 0x01);
    EXPECT_EQ(gp_UserList->GetEntry(0)->Status(), 0x01);
}

TEST_F(ListReplies, ADirectoryListReplacedWhileASearchIsShownLeavesLiveRows) {
    Form().SearchEditBox->setText(QStringLiteral("Taxi"));
    ASSERT_TRUE(PumpEventsUntil([&] { return gp_Directory->ResultCount() >= 1; }, kWaitMs));
    Files().SetFile("nasystemw/dir_list", PhoneSystemFixtures::BigDirectoryList(kBigUsers));
    const int before = TraceCount(QStringLiteral("KorvoTFTPDirList(): len="));
    ASSERT_TRUE(gp_Korvo->TFTPDirList());
    ASSERT_TRUE(PumpEventsUntil(
        [&] {
            return TraceCount(QStringLiteral("KorvoTFTPDirList(): len=")) > before &&
                   !Form().DataFiles().ListReplies().Busy() && gp_DirectoryList->Count() == kBigUsers;
        },
        kWaitMs));
    EXPECT_TRUE(gp_DirectoryList->Ready());
    EXPECT_EQ(EntriesOfType(PhoneDirectory(), DirectoryEntryType), kBigUsers);
    EXPECT_EQ(gp_DirectoryList->FindByName(QStringLiteral("Taxi")), nullptr);
    // The search shown again over the new list: every row reads a live entry.
    QAbstractItemModel *rows = Form().SearchItemsListView->model();
    ASSERT_NE(rows, nullptr);
    EXPECT_EQ(rows->rowCount(), gp_Directory->ResultCount());
    for (int row = 0; row < rows->rowCount(); ++row)
        EXPECT_FALSE(rows->index(row, 0).data().toString().isEmpty());
    Form().SearchEditBox->setText(QStringLiteral("100001"));
    ASSERT_TRUE(PumpEventsUntil([&] { return gp_Directory->ResultCount() == 1; }, kWaitMs));
    EXPECT_TRUE(gp_Directory->Result(0)->Name().endsWith(QStringLiteral(" 100001")));
}

// The three lists fetched again (a busy-lamp broadcast of a new length asks for them) come one behind
// the other: the search list is searched once, after the last of them, and shows every entry.
TEST_F(ListReplies, TheListsFetchedTogetherRefreshTheSearchListOnce) {
    const std::vector<std::uint8_t> users = PhoneSystemFixtures::BigUserList(kBigUsers);
    const std::vector<std::uint8_t> groups = PhoneSystemFixtures::Files().at("nasystemw/hunt_list");
    const std::vector<std::uint8_t> entries = PhoneSystemFixtures::BigDirectoryList(kBigUsers);
    const int before = TraceCount(QStringLiteral("RefreshDirectorySearch(): "));
    gp_Korvo->OnTFTPUserList8(gp_Korvo, users.data(), static_cast<int>(users.size()));
    gp_Korvo->OnTFTPHuntList(gp_Korvo, groups.data(), static_cast<int>(groups.size()));
    gp_Korvo->OnTFTPDirList(gp_Korvo, entries.data(), static_cast<int>(entries.size()));
    ASSERT_TRUE(PumpEventsUntil(
        [&] { return !Form().DataFiles().ListReplies().Busy() && gp_DirectoryList->Count() == kBigUsers; },
        kWaitMs));
    EXPECT_EQ(TraceCount(QStringLiteral("RefreshDirectorySearch(): ")) - before, 1);
    const int all = gp_UserList->Count() + gp_HuntList->Count() + kBigUsers;
    EXPECT_EQ(Form().SearchItemsListView->model()->rowCount(), all);
    // In order: the sources' results are merged, never sorted whole.
    for (int i = 1; i < gp_Directory->ResultCount(); ++i)
        ASSERT_LE(TDirectoryEntry::CompareByName(gp_Directory->Result(i - 1), gp_Directory->Result(i)), 0)
            << i;
}

TEST_F(ListReplies, TwoHundredThousandUsersFitTheLimit) {
    // Loading them is bench/biglists' part (--users 200000); here the bound is held against their bytes.
    const std::size_t bytes = PhoneSystemFixtures::BigUserList(200000).size();
    EXPECT_GT(bytes, std::size_t{16} * 1024 * 1024);
    EXPECT_LT(bytes, static_cast<std::size_t>(WebSocketConnection::MaxDataFileMessageLength));
    EXPECT_EQ(WebSocketConnection::DataFileMessageLimit(), WebSocketConnection::MaxDataFileMessageLength);
    EXPECT_EQ(ReplyTooLongText("TFTP_USERLIST8", WebSocketConnection::MaxDataFileMessageLength),
              QStringLiteral("The phone system's user list is over 64 MB and was not loaded."));
}

// A list over the link's limit is dropped: the lists stay as they were, and the operator is told until
// the list comes, whatever the one-second timer writes in the message panel meanwhile.
TEST_F(ListReplies, AListOverTheLimitIsSaidOnScreenUntilTheListComes) {
    struct SmallLimit {
        SmallLimit() { WebSocketConnection::SetDataFileMessageLimit(1024 * 1024); }
        ~SmallLimit() {
            WebSocketConnection::SetDataFileMessageLimit(WebSocketConnection::MaxDataFileMessageLength);
        }
    } smallLimit;
    const int fixtures = gp_UserList->Count();
    const std::vector<std::uint8_t> users = PhoneSystemFixtures::Files().at("nasystemw/user_list8");
    Files().SetFile("nasystemw/user_list8",
                    std::vector<std::uint8_t>(WebSocketConnection::DataFileMessageLimit() + 2, 'u'));
    const int before = TraceCount(QStringLiteral("reason=\"Reply too long\""));
    ASSERT_TRUE(gp_Korvo->TFTPUserList8());
    QLabel *notice = Form().NoticePanel;
    ASSERT_TRUE(PumpEventsUntil([&] { return notice->isVisible(); }, 4 * kWaitMs));
    const QString said = notice->text();
    EXPECT_EQ(said, QStringLiteral("The phone system's user list is over 1 MB and was not loaded."));
    EXPECT_GT(TraceCount(QStringLiteral("reason=\"Reply too long\"")), before);
    EXPECT_GT(TraceCount(said), 0);
    EXPECT_EQ(gp_UserList->Count(), fixtures);
    EXPECT_TRUE(gp_UserList->Ready());

    // The one-second timer's next tick, in queue mode and in key mode: the notice stays in sight.
    QTimer &timer = Form().Calls().Timer1Second();
    ASSERT_TRUE(timer.isActive());
    ASSERT_NE(gp_TemplateSettings, nullptr);
    const int mode = gp_TemplateSettings->Mode;
    for (const int tickMode : {2, 1}) {
        SCOPED_TRACE(tickMode);
        gp_TemplateSettings->Mode = tickMode;
        Form().MessagePanel->clear();
        int ticks = 0;
        // Connected after the window's own handlers: it counts a tick they have handled.
        const QMetaObject::Connection counting = QObject::connect(&timer, &QTimer::timeout, [&] { ++ticks; });
        const bool ticked = PumpEventsUntil([&] { return ticks > 0; }, kWaitMs);
        QObject::disconnect(counting);
        ASSERT_TRUE(ticked);
        if (tickMode == 2) {
            EXPECT_EQ(Form().MessagePanel->text(), QStringLiteral("Missed Calls(0)")) << "the timer wrote";
        }
        EXPECT_TRUE(notice->isVisible());
        EXPECT_EQ(notice->text(), said);
    }
    gp_TemplateSettings->Mode = mode;

    // The list comes: the notice goes.
    WebSocketConnection::SetDataFileMessageLimit(WebSocketConnection::MaxDataFileMessageLength);
    Files().SetFile("nasystemw/user_list8", users);
    ASSERT_TRUE(gp_Korvo->TFTPUserList8());
    ASSERT_TRUE(PumpEventsUntil([&] { return !notice->isVisible(); }, 4 * kWaitMs));
    EXPECT_TRUE(notice->text().isEmpty());
}

// The session ends: the notice of its refused list goes with it.
TEST_F(ListReplies, AListOverTheLimitIsSaidUntilTheSessionEnds) {
    Form().StatusBarArea().ShowNotice(
        QStringLiteral("The phone system's user list is over 64 MB and was not loaded."));
    ASSERT_TRUE(Form().NoticePanel->isVisible());
    window.StopPhoneSystem();
    ASSERT_TRUE(PumpEventsUntil(
        [&] { return Form().ConnectionStatusPanel->text() == QStringLiteral("Session Closed"); }, kWaitMs));
    EXPECT_FALSE(Form().NoticePanel->isVisible());
}

TEST_F(ListReplies, TheWindowEndsWhileAListIsRead) {
    Files().SetFile("nasystemw/user_list8", PhoneSystemFixtures::BigUserList(kBigUsers));
    ASSERT_TRUE(gp_Korvo->TFTPUserList8());
    ASSERT_TRUE(PumpEventsUntil([&] { return Form().DataFiles().ListReplies().Reading(); }, kWaitMs));
    // The window's end stops and joins the reading before the lists go.
    window.FreeForm();
    EXPECT_FALSE(window.HasForm());
}
