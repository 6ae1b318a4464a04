#pragma once
// The main window's layout arithmetic, as plain functions: the bands' heights, the splitters'
// verdicts, the panel ratios and the repaint throttle.
#include "console/mainform/PanelTypes.h"

#include <QString>

#include <cstdint>

// ---- Bands ----

// What the band layout reads: visible heights (0 when hidden) and the two adjustable heights.
struct TBandInput {
    int ClientHeight = 0;
    bool NormalView = true;
    bool TrackResize = true;
    int MenuBarHeight = 0;
    int ToolBarHeight = 0;
    int StatusBarHeight = 0;
    bool CallDetailsVisible = true;
    int CallDetailsHeight = 0; // CD
    bool Splitter1Visible = false;
    bool Splitter2Visible = false;
    int SplitterHeight = 10;
    bool OperatorPanelVisible = false;
    int OperatorPanelHeight = 0;
    bool HeldCallsBLFVisible = false;
    int HeldCallsBLFHeight = 0; // HB
    // The park-slot panel counts only when it is visible and a slot is configured.
    bool ParkSlotPanelShown = false;
    int ParkSlotPanelHeight = 0;
};

// The heights that do not follow the client height.
int FixedBandHeight(const TBandInput &in);

struct TBandHeights {
    int CallDetailsHeight = 0;
    int HeldCallsBLFHeight = 0;
    bool operator==(const TBandHeights &) const = default;
};

// The spare height (client height minus the fixed heights) split between CD and HB; neither goes
// below 0. Without TrackResize both stay as they are.
TBandHeights DistributeSpareHeight(const TBandInput &in);

// ---- Splitters ----

enum class TSplitterVerdict { Nothing, Refused, Accepted };

// A drag that changes a band by d (new height minus current): refused when the panel above would
// fall below its minimum (d < 0) or the held-calls/busy-lamp panel below its own (d > 0).
TSplitterVerdict SplitterVerdict(int d, int callDetailsPanelHeight, int callDetailsMinHeight,
                                 int heldCallsBLFPanelHeight, int heldCallsBLFMinHeight);

// The left panel's width of a two-panel band for a ratio: trunc((width - splitter) x ratio + 1).
int LeftPanelWidth(int clientWidth, int splitterWidth, float ratio);
// left / divisor; the old ratio when the divisor is 0.
float PanelRatio(int left, int divisor, float oldRatio);

// ---- Repaint throttle ----

// True when 16 or more whole seconds lie between the last throttled repaint and now.
bool RepaintDue(std::int64_t lastMs, std::int64_t nowMs);
