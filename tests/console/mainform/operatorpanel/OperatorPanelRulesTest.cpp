/*
 * Checks the arithmetic behind the operator panel: the grid of mode buttons and its height, the
 * queue rows with their bars and alarm colours, and the blinking of the lamps. The functions under
 * test take plain numbers, so no window is needed. Only the lamps carry state: the counters and
 * phases go from one AdvanceLamps call to the next.
 */
#include "console/mainform/operatorpanel/OperatorPanelRules.h"

#include <gtest/gtest.h>

TEST(OperatorPanelRules, OperatorPanelGrid) {
    // TGrid holds rows first: up to four modes share one column, and the fifth opens a second.
    EXPECT_EQ(ComputeModeGrid(0), (TGrid{0, 0}));
    EXPECT_EQ(ComputeModeGrid(3), (TGrid{3, 1}));
    EXPECT_EQ(ComputeModeGrid(4), (TGrid{4, 1}));
    EXPECT_EQ(ComputeModeGrid(5), (TGrid{4, 2}));
    EXPECT_EQ(ComputeModeGrid(8), (TGrid{4, 2}));
    // A row is 36 pixels high before scaling: 4 rows give 144, 3 at 1.25 give 135, and 1 at 1.3
    // gives 46.8, cut to 46.
    EXPECT_EQ(OperatorPanelHeight(ComputeModeGrid(5).Rows, 1.0), 144);
    EXPECT_EQ(OperatorPanelHeight(3, 1.25), 135);
    EXPECT_EQ(OperatorPanelHeight(1, 1.3), 46);
}

TEST(OperatorPanelRules, QueueRowTextsAndAFullBarFromTwentyCallsOn) {
    // The position is calls times 100 over 20, so 7 calls give 35; above 20 calls it stays at 100
    // while the caption goes on counting.
    const struct {
        int calls;
        const char *caption;
        int position;
    } rows[] = {
        {0, "00  ", 0}, {7, "07  ", 35}, {19, "19  ", 95}, {20, "20  ", 100}, {123, "123  ", 100},
    };
    for (const auto &r : rows) {
        EXPECT_EQ(QueueCallsCaption(r.calls), QString::fromLatin1(r.caption));
        EXPECT_EQ(QueueBarPosition(r.calls, 100, 20), r.position) << r.calls;
    }
    EXPECT_EQ(LongestWaitText(0), QStringLiteral("00:00"));
    EXPECT_EQ(LongestWaitText(75), QStringLiteral("01:15"));
    EXPECT_EQ(LongestWaitText(3599), QStringLiteral("59:59"));
    // From an hour on the minutes no longer fit, and a fixed text stands in.
    EXPECT_EQ(LongestWaitText(3600), QStringLiteral("99:99"));
}

TEST(OperatorPanelRules, QueueColoursFromTheThresholds) {
    // Threshold 5: bars 5 to 20, counted from 1.
    for (int bar = 0; bar < 20; ++bar)
        EXPECT_EQ(QueueBarAlarmed(bar, true, 5), bar >= 4) << bar;
    EXPECT_FALSE(QueueBarAlarmed(19, false, 5));
    EXPECT_TRUE(QueueCountAlarmed(5, true, 5));
    EXPECT_FALSE(QueueCountAlarmed(4, true, 5));
    EXPECT_FALSE(QueueCountAlarmed(9, false, 5));
    EXPECT_TRUE(QueueWaitAlarmed(90, true, 90));
    EXPECT_FALSE(QueueWaitAlarmed(89, true, 90));
}

TEST(OperatorPanelRules, LampCadences) {
    TLampCounters counters;
    TLampPhases phases;
    std::vector<bool> fast, slow;
    for (int tick = 0; tick < 40; ++tick) {
        ASSERT_TRUE(AdvanceLamps(1, counters, phases));
        fast.push_back(phases.Fast);
        slow.push_back(phases.Slow);
    }
    // 50 ms ticks: the fast phase changes every tick, the slow one every ten (500 ms).
    for (int tick = 1; tick < 40; ++tick) {
        EXPECT_NE(fast[tick], fast[tick - 1]) << tick;
        EXPECT_EQ(slow[tick] != slow[tick - 1], (tick + 1) % 10 == 0) << tick;
    }
    // Fresh counters start this cadence at its beginning; 34 ticks of 50 ms are exactly one period
    // of 1700 ms.
    TLampCounters two;
    int phase3Off = 0;
    for (int tick = 0; tick < 34; ++tick) {
        ASSERT_TRUE(AdvanceLamps(2, two, phases));
        phase3Off += phases.Phase3 ? 0 : 1;
    }
    // 1600 ms on, 100 ms off.
    EXPECT_EQ(phase3Off, 2);
    // A first argument other than 1 or 2 is refused.
    EXPECT_FALSE(AdvanceLamps(3, counters, phases));
}
