/*
 * Checks the arithmetic that divides the window's client height between its bands, judges splitter
 * drags, sizes the side-by-side panels and times repaints. The rules are called as plain functions
 * on numbers, so no window is created. The height cases share one helper that fills in a complete
 * set of bands and derives the client height from the spare pixels a case asks for.
 */
#include "console/mainform/layout/LayoutRules.h"

#include <gtest/gtest.h>

namespace {

// Menu 22, tool bar 32, status bar 20, both splitters, a one-row operator panel and a park panel.
TBandInput BothPanels(int cd, int hb, int spare) {
    // ClientHeight is set last because FixedBandHeight needs the other fields first; a negative
    // spare gives a window too short for its bands.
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

// An odd pixel goes to the lower panel. A panel already at 0 gives nothing, so with heights 0 and
// 175 a shortage of 50 leaves 0 and 125.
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

    // With the lower panel hidden, the call details bear the whole shortage: 100 - 150 stops at 0,
    // and the hidden panel keeps its stored 100.
    TBandInput onlyDetails = BothPanels(100, 100, 0);
    onlyDetails.HeldCallsBLFVisible = false;
    onlyDetails.ClientHeight = FixedBandHeight(onlyDetails) - 150;
    EXPECT_EQ(DistributeSpareHeight(onlyDetails), (TBandHeights{0, 100}));

    // Compact view leaves out the splitters, operator, lower and park panels even though their
    // visible flags are still set, so all 40 spare pixels go to the call details.
    TBandInput compact = BothPanels(100, 100, 0);
    compact.NormalView = false;
    compact.ClientHeight = FixedBandHeight(compact) + 40;
    EXPECT_EQ(FixedBandHeight(compact), 22 + 32 + 100 + 20);
    EXPECT_EQ(DistributeSpareHeight(compact), (TBandHeights{140, 100}));

    // With TrackResize off the 80 spare pixels are ignored and the stored heights come back
    // unchanged.
    TBandInput frozen = BothPanels(100, 100, 80);
    frozen.TrackResize = false;
    EXPECT_EQ(DistributeSpareHeight(frozen), (TBandHeights{100, 100}));
}

// A drag of -40 leaves the upper panel exactly its minimum, 100 - 40 = 60, and one of 60 leaves
// the lower 100 - 60 = 40; one pixel further either way is refused.
TEST(LayoutRules, SplitterDragsKeepBothMinimumHeights) {
    EXPECT_EQ(SplitterVerdict(0, 100, 60, 100, 40), TSplitterVerdict::Nothing);
    EXPECT_EQ(SplitterVerdict(-40, 100, 60, 100, 40), TSplitterVerdict::Accepted);
    EXPECT_EQ(SplitterVerdict(-41, 100, 60, 100, 40), TSplitterVerdict::Refused);
    EXPECT_EQ(SplitterVerdict(60, 100, 60, 100, 40), TSplitterVerdict::Accepted);
    EXPECT_EQ(SplitterVerdict(61, 100, 60, 100, 40), TSplitterVerdict::Refused);
}

// The splitter's width comes off before the ratio is applied, then one pixel is added: (810 - 10)
// * 0.5 + 1 = 401. A total width of 0 can't be divided by, so the given default ratio is returned.
TEST(LayoutRules, PanelRatios) {
    EXPECT_EQ(LeftPanelWidth(810, 10, 0.5f), 401);
    EXPECT_EQ(LeftPanelWidth(10, 10, 0.5f), 1);
    EXPECT_FLOAT_EQ(PanelRatio(200, 800, 0.5f), 0.25f);
    EXPECT_FLOAT_EQ(PanelRatio(200, 0, 0.5f), 0.5f);
}

// The limit is inclusive: 15999 ms after the last repaint is too early, 16000 is due.
TEST(LayoutRules, RepaintEverySixteenSeconds) {
    EXPECT_FALSE(RepaintDue(1000, 1000 + 15999));
    EXPECT_TRUE(RepaintDue(1000, 1000 + 16000));
    EXPECT_FALSE(RepaintDue(1000, 1000 + 15000));
}
