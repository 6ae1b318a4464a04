// Demo mode through the logged-in main window: after the login the simulated phone system answers the
// data-file client with its own lists, which reach the main window's data-file router with the demo's
// users and groups in the layouts the console's readers take, and its calls say who calls.
//
// The test asks for the lists itself, takes the bytes on their way to the router (whose handlers trace
// each reply they take) and reads them with the console's own readers.
#include "console/calls/CallInfo.h"
#include "console/mainform/PultraForm.h"
#include "console/people/HuntList.h"
#include "console/people/UserList.h"
#include "engine/CommaFieldReader.h"
#include "engine/DemoEngine.h"
#include "engine/Korvo.h"
#include "engine/TelephonyEngine.h"
#include "tests/support/EventPump.h"
#include "tests/support/LoggedInMainWindow.h"

#include <QTreeWidget>

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace {

constexpr int kWaitMs = 10000;

using Bytes = std::vector<std::uint8_t>;

int TraceCount(const QString &line) {
    return static_cast<int>(MainWindowSandbox::TraceText().count(line));
}

QString Decoded(const Bytes &bytes) {
    return TCommaFieldReader::FromUtf16BE(bytes.data(), static_cast<int>(bytes.size()));
}

} // namespace

TEST(DemoLists, AfterLoginTheDemosListsReachTheRouterAndItsCallsSayWhoCalls) {
    LoggedInMainWindow window;
    ASSERT_TRUE(window.LogInDemo());
    TPultraForm &form = window.Form();
    ASSERT_TRUE(form.DemoMode());
    TDemoEngine *demo = form.DemoEngine();
    ASSERT_NE(demo, nullptr);
    EXPECT_EQ(demo->SessionUser(), 0);
    // The engine's own record is the demo's user_info3, asked for at the session's start.
    ASSERT_TRUE(PumpEventsUntil([&] { return form.TelephonyEngine->ExtnConfigLoaded(); }, kWaitMs));
    EXPECT_EQ(form.TelephonyEngine->ExtnNumber(), QStringLiteral("201"));

    TKorvo *korvo = gp_Korvo;
    ASSERT_NE(korvo, nullptr);
    const TFTPCallback userListToRouter = korvo->OnTFTPUserList8;
    const TFTPCallback huntListToRouter = korvo->OnTFTPHuntList;
    ASSERT_TRUE(userListToRouter && huntListToRouter) << "the router is bound after the login";
    Bytes userList;
    Bytes huntList;
    korvo->OnTFTPUserList8 = [&](TKorvo *sender, const std::uint8_t *data, int len) {
        userList.assign(data, data + len);
        userListToRouter(sender, data, len);
    };
    korvo->OnTFTPHuntList = [&](TKorvo *sender, const std::uint8_t *data, int len) {
        huntList.assign(data, data + len);
        huntListToRouter(sender, data, len);
    };
    const QString userListSeam = QStringLiteral("KorvoTFTPUser8List():End");
    const QString huntListSeam = QStringLiteral("KorvoTFTPHuntList(): Process - HuntList");
    const int userListsBefore = TraceCount(userListSeam);
    const int huntListsBefore = TraceCount(huntListSeam);
    ASSERT_TRUE(korvo->TFTPUserList8());
    ASSERT_TRUE(korvo->TFTPHuntList());
    const bool arrived = PumpEventsUntil(
        [&] {
            return TraceCount(userListSeam) > userListsBefore && TraceCount(huntListSeam) > huntListsBefore;
        },
        kWaitMs);
    korvo->OnTFTPUserList8 = userListToRouter;
    korvo->OnTFTPHuntList = huntListToRouter;
    ASSERT_TRUE(arrived);
    EXPECT_EQ(TraceCount(QStringLiteral("KorvoTFTPError(): cmd=\"TFTP_USERLIST8\"")), 0);
    EXPECT_EQ(TraceCount(QStringLiteral("KorvoTFTPError(): cmd=\"TFTP_HUNTLIST\"")), 0);
    EXPECT_TRUE(window.Phone().Files().Requests().empty()) << "the demo answers every data-file request";

    TUserList users;
    ASSERT_TRUE(users.ProcessUserList(Decoded(userList)));
    ASSERT_EQ(users.Count(), 7);
    for (int i = 0; i < users.Count(); ++i) {
        EXPECT_EQ(users.GetEntry(i)->UserName(), QStringLiteral("Extn%1").arg(201 + i));
        EXPECT_EQ(users.GetEntry(i)->Extension(), QString::number(201 + i));
        EXPECT_EQ(users.GetEntry(i)->FullName(), QStringLiteral("Extension %1").arg(201 + i));
    }
    THuntList groups;
    groups.ProcessHuntList(Decoded(huntList), static_cast<int>(huntList.size()));
    ASSERT_EQ(groups.Count(), 4);
    EXPECT_EQ(groups.GetEntry(0)->Name(), QStringLiteral("Main"));
    EXPECT_EQ(groups.GetEntry(3)->Number(), QStringLiteral("130"));

    // A call from the panel: the current call shows who calls, by the full name the user list gives.
    ASSERT_TRUE(PumpEventsUntil([&] { return gp_UserList->Ready(); }, kWaitMs));
    // The console's own lists hold the demo's users and groups once the session has asked for them.
    EXPECT_EQ(gp_UserList->Count(), 7);
    ASSERT_TRUE(PumpEventsUntil([&] { return gp_HuntList && gp_HuntList->Count() == 4; }, kWaitMs));
    EXPECT_EQ(gp_HuntList->GetEntry(0)->Name(), QStringLiteral("Main"));
    demo->MakeCall(QStringLiteral("Extn202"), QString(), QString(), QString());
    ASSERT_TRUE(PumpEventsUntil(
        [&] { return FrameRow(form, QStringLiteral("Calling Number:")) == QStringLiteral("202"); }, kWaitMs));
    EXPECT_EQ(FrameRow(form, QStringLiteral("Calling Name:")), QStringLiteral("Extension 202"));
    ASSERT_NE(form.Calls().GetCurrentCall(), nullptr);
    EXPECT_EQ(form.Calls().GetCurrentCall()->CallingUser(), QStringLiteral("Extn202"));
    EXPECT_EQ(TraceCount(QStringLiteral("KorvoTFTPError(): cmd=\"TFTP_CALLINFO\"")), 0);

    ASSERT_EQ(demo->Calls().size(), 1u);
    demo->DropCall(demo->Calls()[0].CallId);
    EXPECT_TRUE(PumpEventsUntil([&] { return form.Calls().GetCurrentCall() == nullptr; }, kWaitMs));
}
