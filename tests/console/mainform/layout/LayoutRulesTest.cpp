#include "console/mainform/layout/LayoutRules.h"

#include <gtest/gtest.h>

namespace {

// Menu 22, tool bar 32, status bar 20, both splitters, a one-row operator panel and a park panel.
TBandInput BothPanels(int cd, int hb, int spare) {
    TBandInput in;
    in.MenuBarHeight = 22;
    in.ToolBarHeight = 32;
    in.StatusBarHeight = 20;
    in.CallDetailsHeight = cd;
    in.Splitter1Visible = in.Splitter2Visible = true;
    in.OperatorPanelVisible = true;
    in.OperatorPanelHeight = 36;
    in.HeldCallsBLFVisible = true;
    in.HeldCallsBLFHeight = hb;
    in.ParkSlotPanelShown = true;
    in.ParkSlotPanelHeight = 35;
    in.ClientHeight = FixedBandHeight(in) + spare;
    return in;
}

} // namespace

TEST(LayoutRules, SpareHeightIsSplitBetweenTheCallDetailsAndTheLowerPanel) {
    const struct {
        int cd, hb, spare;
        TBandHeights wanted;
    } cases[] = {
        {175, 175, 101, {225, 226}},                          // 50 and 51
        {175, 175, -101, {125, 124}},                         // 50 and 51 taken
        {175, 175, 0, {175, 175}},    {10, 10, -100, {0, 0}}, // never below 0
        {0, 175, -50, {0, 125}},      {175, 0, -50, {125, 0}},
    };
    for (const auto &c : cases)
        EXPECT_EQ(DistributeSpareHeight(BothPanels(c.cd, c.hb, c.spare)), c.wanted)
            << c.cd << " " << c.hb << " " << c.spare;

    // Fixed: 22 + 32 + 175 + 10 + 10 + 36 + 175 + 35 + 20.
    EXPECT_EQ(FixedBandHeight(BothPanels(175, 175, 0)), 515);

    TBandInput onlyDetails = BothPanels(100, 100, 0);
    onlyDetails.HeldCallsBLFVisible = false;
    onlyDetails.ClientHeight = FixedBandHeight(onlyDetails) - 150;
    EXPECT_EQ(DistributeSpareHeight(onlyDetails), (TBandHeights{0, 100}));

    TBandInput compact = BothPanels(100, 100, 0);
    compact.NormalView = false;
    compact.ClientHeight = FixedBandHeight(compact) + 40;
    EXPECT_EQ(FixedBandHeight(compact), 22 + 32 + 100 + 20);
    EXPECT_EQ(DistributeSpareHeight(compact), (TBandHeights{140, 100}));

    TBandInput frozen = BothPanels(100, 100, 80);
    frozen.TrackResize = false;
    EXPECT_EQ(DistributeSpareHeight(frozen), (TBandHeights{100, 100}));
}

TEST(LayoutRules, SplitterDragsKeepBothMinimumHeights) {
    EXPECT_EQ(SplitterVerdict(0, 100, 60, 100, 40), TSplitterVerdict::Nothing);
    EXPECT_EQ(SplitterVerdict(-40, 100, 60, 100, 40), TSplitterVerdict::Accepted);
    EXPECT_EQ(SplitterVerdict(-41, 100, 60, 100, 40), TSplitterVerdict::Refused);
    EXPECT_EQ(SplitterVerdict(60, 100, 60, 100, 40), TSplitterVerdict::Accepted);
    EXPECT_EQ(SplitterVerdict(61, 100, 60, 100, 40), TSplitterVerdict::Refused);
}

TEST(LayoutRules, PanelRatios) {
    EXPECT_EQ(LeftPanelWidth(810, 10, 0.5f), 401);
    EXPECT_EQ(LeftPanelWidth(10, 10, 0.5f), 1);
    EXPECT_FLOAT_EQ(PanelRatio(200, 800, 0.5f), 0.25f);
    EXPECT_FLOAT_EQ(PanelRatio(200, 0, 0.5f), 0.5f);
}

TEST(LayoutRules, ParkSlotGridFollowsTheWidthAndTheLanguage) {
    EXPECT_EQ(GetParkSlotButtonWidth(QStringLiteral("rus")), 275);
    EXPECT_EQ(GetParkSlotButtonWidth(QStringLiteral("esn")), 240);
    EXPECT_EQ(GetParkSlotButtonWidth(QStringLiteral("enu")), 175);
    const struct {
        int count, width;
        const char *language;
        TGrid wanted;
    } cases[] = {
        {3, 700, "enu", {1, 3}}, {16, 700, "enu", {4, 4}}, {3, 150, "enu", {3, 1}}, {16, 150, "enu", {16, 1}},
        {0, 700, "enu", {0, 0}}, {3, 0, "enu", {0, 0}},    {3, 700, "rus", {2, 2}}, {5, 700, "esn", {3, 2}},
    };
    for (const auto &c : cases)
        EXPECT_EQ(
            ComputeParkSlotGrid(c.count, c.width, GetParkSlotButtonWidth(QString::fromLatin1(c.language))),
            c.wanted)
            << c.count << " " << c.width << " " << c.language;
    // Three columns of 233 pixels on 700.
    EXPECT_EQ(700 / ComputeParkSlotGrid(3, 700, 175).Columns, 233);
    EXPECT_EQ(GetParkSlotPanelHeight(0, 25), 0);
    EXPECT_EQ(GetParkSlotPanelHeight(4, 25), 110);
}

TEST(LayoutRules, OperatorPanelGrid) {
    EXPECT_EQ(ComputeModeGrid(0), (TGrid{0, 0}));
    EXPECT_EQ(ComputeModeGrid(3), (TGrid{3, 1}));
    EXPECT_EQ(ComputeModeGrid(4), (TGrid{4, 1}));
    EXPECT_EQ(ComputeModeGrid(5), (TGrid{4, 2}));
    EXPECT_EQ(ComputeModeGrid(8), (TGrid{4, 2}));
    EXPECT_EQ(OperatorPanelHeight(ComputeModeGrid(5).Rows, 1.0), 144);
    EXPECT_EQ(OperatorPanelHeight(3, 1.25), 135);
    EXPECT_EQ(OperatorPanelHeight(1, 1.3), 46);
}

TEST(LayoutRules, QueueRowTextsAndAFullBarFromTwentyCallsOn) {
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
    EXPECT_EQ(LongestWaitText(3600), QStringLiteral("99:99"));
}

TEST(LayoutRules, QueueColoursFromTheThresholds) {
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

TEST(LayoutRules, LampCadences) {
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
    TLampCounters two;
    int phase3Off = 0;
    for (int tick = 0; tick < 34; ++tick) {
        ASSERT_TRUE(AdvanceLamps(2, two, phases));
        phase3Off += phases.Phase3 ? 0 : 1;
    }
    // 1600 ms on, 100 ms off.
    EXPECT_EQ(phase3Off, 2);
    EXPECT_FALSE(AdvanceLamps(3, counters, phases));
}

TEST(LayoutRules, RepaintEverySixteenSeconds) {
    EXPECT_FALSE(RepaintDue(1000, 1000 + 15999));
    EXPECT_TRUE(RepaintDue(1000, 1000 + 16000));
    EXPECT_FALSE(RepaintDue(1000, 1000 + 15000));
}
