#include "console/mainform/dragdrop/DragRules.h"

#include <gtest/gtest.h>

namespace {

// A report view with headers whose rows, 11 pixels a line, end at 200, at a move to y.
TAutoScrollInputs Report(int y) {
    TAutoScrollInputs in;
    in.ReportWithHeaders = true;
    in.LineHeight = 11;
    in.RowsBottom = 200;
    in.Y = y;
    return in;
}

} // namespace

TEST(DragRules, AutoScrollGoesDownAtTheBottomLineStopsBelowTheHeaderAndGoesUpAtTheTop) {
    const struct {
        int y;
        TAutoScroll wanted;
    } cases[] = {
        {189, TAutoScroll::Down}, {250, TAutoScroll::Down}, // over the last line (189 to 199) or below
        {188, TAutoScroll::Stop}, {25, TAutoScroll::Stop},  // past the header
        {24, TAutoScroll::Up},    {0, TAutoScroll::Up},
    };
    for (const auto &c : cases)
        EXPECT_EQ(DecideAutoScroll(Report(c.y)), c.wanted) << c.y;
}

TEST(DragRules, AnEmptyReportViewStopsAndAListWithoutHeadersHasNoHeaderBand) {
    TAutoScrollInputs empty = Report(0);
    empty.Empty = true;
    EXPECT_EQ(DecideAutoScroll(empty), TAutoScroll::Stop);

    TAutoScrollInputs plain = Report(10);
    plain.ReportWithHeaders = false;
    EXPECT_EQ(DecideAutoScroll(plain), TAutoScroll::Stop);
    plain.Y = 0;
    EXPECT_EQ(DecideAutoScroll(plain), TAutoScroll::Up);
    // Without headers an empty list scrolls like any other.
    plain.Empty = true;
    EXPECT_EQ(DecideAutoScroll(plain), TAutoScroll::Up);
}

TEST(DragRules, TheBottomBandIsOneLineOfTheListHoweverTallItsLinesAre) {
    // Icons 74 pixels high over rows ending at 300: anywhere on the last row of icons.
    TAutoScrollInputs in = Report(226);
    in.ReportWithHeaders = false;
    in.LineHeight = 74;
    in.RowsBottom = 300;
    EXPECT_EQ(DecideAutoScroll(in), TAutoScroll::Down);
    in.Y = 225;
    EXPECT_EQ(DecideAutoScroll(in), TAutoScroll::Stop);
}

TEST(DragRules, ALeaveTakesThePointersPositionLessTheHeader) {
    const struct {
        int pointerY;
        TAutoScroll wanted;
    } cases[] = {
        {300, TAutoScroll::Down}, // 276: below the list
        {100, TAutoScroll::Stop}, // 76
        {48, TAutoScroll::Up},    // 24: within the header band
        {-5, TAutoScroll::Up},
    };
    for (const auto &c : cases) {
        // The event's own y says nothing on a leave.
        TAutoScrollInputs in = Report(100);
        in.State = TDragState::Leave;
        in.PointerY = c.pointerY;
        EXPECT_EQ(DecideAutoScroll(in), c.wanted) << c.pointerY;
    }
}

TEST(DragRules, AParkByDropNeedsNoTargetAConfiguredFreeSlotAndAConnectedCall) {
    const struct {
        bool onTarget;
        int slot, count;
        bool connected, free, wanted;
    } cases[] = {
        {false, 0, 3, true, true, true},   {false, 2, 3, true, true, true},
        {true, 0, 3, true, true, false},   {false, -1, 3, true, true, false},
        {false, 3, 3, true, true, false},  {false, 0, 3, false, true, false},
        {false, 0, 3, true, false, false},
    };
    for (const auto &c : cases)
        EXPECT_EQ(ParkByDrop(c.onTarget, c.slot, c.count, c.connected, c.free), c.wanted)
            << c.onTarget << " " << c.slot << " " << c.connected << " " << c.free;
}
