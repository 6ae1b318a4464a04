// The main window's data-file router: the start-up binds the data-file client's list replies to it,
// and freeing the window unbinds them, on a client that outlives the window; built alone, it
// announces what it hands on in the order of its steps.
#include "console/mainform/datafiles/DataFileRouter.h"
#include "console/SharedLists.h"
#include "console/mainform/PultraForm.h"
#include "console/people/UserList.h"
#include "engine/Korvo.h"
#include "engine/TFTPThread.h"
#include "tests/support/AloneRouterHost.h"
#include "tests/support/EventPump.h"
#include "tests/support/LoggedInMainWindow.h"
#include "tests/support/PhoneSystemFixtures.h"

#include <QSignalSpy>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

// Tests the router in two ways. The three "Alone" tests build it on a bare host, call its handlers
// directly and record which signals come, and in what order. The last test logs in a window on a
// TKorvo that it owns, fires the client's callbacks and follows them to the router by their trace
// lines, then frees the window and checks that the callbacks are empty.
constexpr int kWaitMs = 5000;

int TraceCount(const QString &line) {
    return static_cast<int>(MainWindowSandbox::TraceText().count(line));
}

} // namespace

// Listeners must see the refreshed configuration before they are asked to reload, so the order of
// the two signals counts as much as their number.
TEST(DataFileRouter, AloneAnnouncesTheConfigurationRefreshBeforeTheDirectoryReload) {
    AloneRouterHost host;
    TDataFileRouter router(host, host);
    std::vector<std::string> order;
    QObject::connect(&router, &TDataFileRouter::ConfigurationRefreshed, &router,
                     [&] { order.push_back("refreshed"); });
    QObject::connect(&router, &TDataFileRouter::ReloadIfStaleWanted, &router,
                     [&](int) { order.push_back("reload"); });
    QSignalSpy reload(&router, &TDataFileRouter::ReloadIfStaleWanted);
    // Both signals are delivered while the handler runs, so the order can be checked right after
    // it without pumping events.
    router.TelephonyEngineRefreshConfig();
    ASSERT_EQ(reload.count(), 1);
    EXPECT_EQ(reload.at(0).at(0).toInt(), 30);
    EXPECT_EQ(order, (std::vector<std::string>{"refreshed", "reload"}));
}

// A reply over the limit gives two signals: a text that names the list for the user, then the
// failed command. "TFTP_USERLIST8" becomes a text containing "user list", while the second signal
// carries the command unchanged.
TEST(DataFileRouter, AloneAnnouncesAReplyOverTheLimitBeforeTheFailedRequest) {
    AloneRouterHost host;
    TDataFileRouter router(host, host);
    std::vector<std::string> order;
    QObject::connect(&router, &TDataFileRouter::ReplyTooLong, &router,
                     [&](const QString &) { order.push_back("too long"); });
    QObject::connect(&router, &TDataFileRouter::ListRequestFailed, &router,
                     [&](const std::string &cmd) { order.push_back(cmd); });
    QSignalSpy tooLong(&router, &TDataFileRouter::ReplyTooLong);
    router.KorvoTFTPError("TFTP_USERLIST8", TTFTPThread::kReplyTooLong);
    ASSERT_EQ(tooLong.count(), 1);
    EXPECT_TRUE(tooLong.at(0).at(0).toString().contains(QStringLiteral("user list")));
    EXPECT_EQ(order, (std::vector<std::string>{"too long", "TFTP_USERLIST8"}));
    // Any other failure reaches the sources only.
    router.KorvoTFTPError("TFTP_HUNTLIST", "timed out");
    // The count stays at 1 from the first error, so the timeout added no message about length.
    EXPECT_EQ(tooLong.count(), 1);
    EXPECT_EQ(order.back(), "TFTP_HUNTLIST");
}

TEST(DataFileRouter, AloneAnnouncesTheUserListOnceItIsStored) {
    AloneRouterHost host;
    // Clears the global however the test ends, so that a later test in the same process does not
    // find a pointer to the freed list.
    struct ListGone {
        ~ListGone() { gp_UserList = nullptr; }
    } gone;
    auto users = std::make_unique<TUserList>();
    gp_UserList = users.get();
    TDataFileRouter router(host, host);
    // Tells three outcomes apart: -1 means that the signal never came, 0 that it came before the
    // list was ready, and otherwise the value is the number of users at that moment.
    int readyWhenAnnounced = -1;
    QObject::connect(&router, &TDataFileRouter::UserListApplied, &router,
                     [&] { readyWhenAnnounced = gp_UserList->Ready() ? gp_UserList->Count() : 0; });
    QSignalSpy applied(&router, &TDataFileRouter::UserListApplied);
    const std::vector<std::uint8_t> reply = PhoneSystemFixtures::BigUserList(3);
    router.KorvoTFTPUser8List(reply.data(), static_cast<int>(reply.size()));
    // The list is applied through the event loop, so the signal need not have come when the
    // handler returns.
    EXPECT_TRUE(PumpEventsUntil([&] { return applied.count() > 0; }, kWaitMs));
    EXPECT_EQ(applied.count(), 1);
    // The fixture's own users and the three added by BigUserList(3).
    EXPECT_EQ(readyWhenAnnounced, static_cast<int>(PhoneSystemFixtures::Users().size()) + 3);
}

TEST(DataFileRouter, RepliesReachTheRouterUntilTheWindowIsFreed) {
    LoggedInMainWindow window;
    // Made before the window, so that its engine makes none of its own and the client outlives it.
    auto korvo = std::make_unique<TKorvo>();
    gp_Korvo = korvo.get();
    ASSERT_TRUE(window.LogInAsAdministrator());
    const struct {
        // Naming the callback by a pointer to member lets one table serve twice: to fire the
        // callbacks on the live window and to check them again once it is freed.
        TFTPCallback TKorvo::*Event;
        const char *Trace;
    } lists[] = {
        {&TKorvo::OnTFTPUserList8, "KorvoTFTPUser8List(): len=3"},
        {&TKorvo::OnTFTPHuntList, "KorvoTFTPHuntList(): len=3"},
        {&TKorvo::OnTFTPDirList, "KorvoTFTPDirList(): len=3"},
        {&TKorvo::OnBLFBroadcast, "KorvoBLFBroadcast(): len=3"},
        {&TKorvo::OnTFTPSimpleConfList, "KorvoSimpleConfList(): len=3"},
        {&TKorvo::OnTFTPEnhancedConfList, "KorvoEnhancedConfList(): len=3"},
        {&TKorvo::OnTFTPEnhancedConfURL, "KorvoTFTPEnhancedConfURL(): len=3"},
    };
    // Three bytes, which is the len=3 in the trace lines above.
    const std::uint8_t reply[] = {'1', ',', '2'};
    for (const auto &row : lists) {
        const TFTPCallback &event = gp_Korvo->*row.Event;
        ASSERT_TRUE(event) << row.Trace;
        const QString line = QString::fromLatin1(row.Trace);
        // The login may have traced the same line already, so the check is for a growth in the
        // count and not for a fixed number.
        const int before = TraceCount(line);
        event(gp_Korvo, reply, static_cast<int>(sizeof reply));
        EXPECT_TRUE(PumpEventsUntil([&] { return TraceCount(line) > before; }, kWaitMs)) << row.Trace;
    }
    // These two callbacks take a command name as well, so they do not fit the table and are fired
    // by hand.
    ASSERT_TRUE(gp_Korvo->OnTFTPError && gp_Korvo->OnTFTPUserDefine);
    const QString error = QStringLiteral("KorvoTFTPError(): cmd=\"huntlist\", reason=\"timed out\"");
    const QString named = QStringLiteral("KorvoTFTPUserDefine(): cmd=\"userfile\", len=3");
    const int errorsBefore = TraceCount(error);
    const int namedBefore = TraceCount(named);
    gp_Korvo->OnTFTPError(gp_Korvo, "huntlist", "timed out");
    gp_Korvo->OnTFTPUserDefine(gp_Korvo, "userfile", reply, static_cast<int>(sizeof reply));
    EXPECT_TRUE(PumpEventsUntil([&] { return TraceCount(error) > errorsBefore; }, kWaitMs));
    EXPECT_TRUE(PumpEventsUntil([&] { return TraceCount(named) > namedBefore; }, kWaitMs));

    window.FreeForm();
    // Freeing the window must leave a client that it did not make in place.
    ASSERT_EQ(gp_Korvo, korvo.get());
    // A callback left bound would lead a late reply into the freed window.
    for (const auto &row : lists)
        EXPECT_FALSE(korvo.get()->*row.Event) << row.Trace;
    // These two were not fired above, but they have to be unbound like the others.
    EXPECT_FALSE(korvo->OnTFTPPultraAddresses);
    EXPECT_FALSE(korvo->OnTFTPLoginHistory);
    EXPECT_FALSE(korvo->OnTFTPError);
    EXPECT_FALSE(korvo->OnTFTPUserDefine);
}
