// The main window's data-file router: the start-up binds the data-file client's list replies to it,
// and freeing the window unbinds them, on a client that outlives the window.
#include "console/mainform/PultraForm.h"
#include "engine/Korvo.h"
#include "tests/support/EventPump.h"
#include "tests/support/LoggedInMainWindow.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

constexpr int kWaitMs = 5000;

int TraceCount(const QString &line) {
    return static_cast<int>(MainWindowSandbox::TraceText().count(line));
}

} // namespace

TEST(DataFileRouter, RepliesReachTheRouterUntilTheWindowIsFreed) {
    LoggedInMainWindow window;
    // Made before the window, so that its engine makes none of its own and the client outlives it.
    auto korvo = std::make_unique<TKorvo>();
    gp_Korvo = korvo.get();
    ASSERT_TRUE(window.LogInAsAdministrator());
    const struct {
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
    const std::uint8_t reply[] = {'1', ',', '2'};
    for (const auto &row : lists) {
        const TFTPCallback &event = gp_Korvo->*row.Event;
        ASSERT_TRUE(event) << row.Trace;
        const QString line = QString::fromLatin1(row.Trace);
        const int before = TraceCount(line);
        event(gp_Korvo, reply, static_cast<int>(sizeof reply));
        EXPECT_TRUE(PumpEventsUntil([&] { return TraceCount(line) > before; }, kWaitMs)) << row.Trace;
    }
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
    ASSERT_EQ(gp_Korvo, korvo.get());
    for (const auto &row : lists)
        EXPECT_FALSE(korvo.get()->*row.Event) << row.Trace;
    EXPECT_FALSE(korvo->OnTFTPPultraAddresses);
    EXPECT_FALSE(korvo->OnTFTPLoginHistory);
    EXPECT_FALSE(korvo->OnTFTPError);
    EXPECT_FALSE(korvo->OnTFTPUserDefine);
}
