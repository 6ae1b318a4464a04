// The portal's re-login: when it is armed, what a link-down does, the servers in turn when the
// countdown runs out, and the connection panel's double click.
#include "console/mainform/messaging/IMReconnectRules.h"

#include <gtest/gtest.h>

namespace {

TIMReconnectConditions AllHold() {
    return {true, true, true};
}

// Ticks from `countdown` until the countdown runs out; the tick that does.
TIMReconnectTick RunOut(int countdown, bool onPrimary, bool primary, bool secondary, int &ticks) {
    ticks = 0;
    for (;;) {
        ++ticks;
        const TIMReconnectTick t = DecideIMReconnectTick(countdown, onPrimary, primary, secondary);
        if (t.RanOut)
            return t;
        countdown = t.Countdown;
    }
}

} // namespace

TEST(IMReconnectRules, ArmedByThePortalWithMessagingOnAndTheSessionOpen) {
    EXPECT_TRUE(IMReconnectArmable(AllHold()));
    // A console whose phone system names no fallback address reconnects all the same: the
    // conditions hold no such field.
    EXPECT_FALSE(IMReconnectArmable({false, true, true}));
    EXPECT_FALSE(IMReconnectArmable({true, false, true}));
    EXPECT_FALSE(IMReconnectArmable({true, true, false}));
}

TEST(IMReconnectRules, ALinkDownAfterAReloadOfTheServersIsIgnoredOnce) {
    TIMLinkDownDecision d = DecideIMLinkDown(true, true, AllHold());
    EXPECT_TRUE(d.Ignored);
    EXPECT_FALSE(d.Logout || d.Arm);
    // The flag is cleared by the ignored one; the next is handled.
    d = DecideIMLinkDown(false, true, AllHold());
    EXPECT_FALSE(d.Ignored);
    EXPECT_TRUE(d.Logout && d.Arm);
    d = DecideIMLinkDown(false, false, {true, true, false});
    EXPECT_FALSE(d.Logout || d.Arm);
}

TEST(IMReconnectRules, TheAttemptComesOnTheTickAfterZeroAndTheServersAlternate) {
    int ticks = 0;
    TIMReconnectTick t = RunOut(IMReconnectSeconds, true, true, true, ticks);
    EXPECT_EQ(ticks, 181);
    EXPECT_EQ(t.Server, TIMReconnectServer::Secondary);
    EXPECT_FALSE(t.OnPrimary);
    EXPECT_EQ(t.Countdown, IMReconnectSeconds);
    t = RunOut(t.Countdown, t.OnPrimary, true, true, ticks);
    EXPECT_EQ(t.Server, TIMReconnectServer::Primary);
    EXPECT_TRUE(t.OnPrimary);
    t = RunOut(t.Countdown, t.OnPrimary, true, true, ticks);
    EXPECT_EQ(t.Server, TIMReconnectServer::Secondary);
}

TEST(IMReconnectRules, WithoutASecondaryServerTheAttemptGoesToThePrimaryAgain) {
    int ticks = 0;
    TIMReconnectTick t = RunOut(0, true, true, false, ticks);
    EXPECT_EQ(t.Server, TIMReconnectServer::Primary);
    EXPECT_TRUE(t.OnPrimary);
    t = RunOut(0, false, true, false, ticks);
    EXPECT_EQ(t.Server, TIMReconnectServer::Primary);
    t = RunOut(0, false, false, true, ticks);
    EXPECT_EQ(t.Server, TIMReconnectServer::None);
}

TEST(IMReconnectRules, TheDoubleClickStopsTheCountdownThenLogsInOnThePrimary) {
    EXPECT_EQ(DecideIMDoubleClick(true, true, 5, true), TIMDoubleClick::StopCountdown);
    EXPECT_EQ(DecideIMDoubleClick(true, false, 0, false), TIMDoubleClick::StopCountdown);
    // The countdown stopped leaves the state disconnected.
    EXPECT_EQ(DecideIMDoubleClick(false, true, -1, true), TIMDoubleClick::LoginPrimary);
    EXPECT_EQ(DecideIMDoubleClick(false, true, 2, true), TIMDoubleClick::LoginPrimary);
    EXPECT_EQ(DecideIMDoubleClick(false, true, -2, true), TIMDoubleClick::Nothing);
    EXPECT_EQ(DecideIMDoubleClick(false, true, 0, true), TIMDoubleClick::Nothing);
    EXPECT_EQ(DecideIMDoubleClick(false, false, -1, true), TIMDoubleClick::Nothing);
    EXPECT_EQ(DecideIMDoubleClick(false, true, -1, false), TIMDoubleClick::Nothing);
}
