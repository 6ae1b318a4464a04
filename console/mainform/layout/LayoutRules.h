#pragma once
// The main window's layout arithmetic and the operator panel's small decisions, as plain functions:
// the bands' heights, the splitters' verdicts, the panel ratios, the park-slot and operator-panel
// grids, the queue rows' texts and colours, the lamp cadences and the repaint throttle.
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

// ---- Park-slot panel ----

// 275 for "rus", 240 for "esn", else 175.
int GetParkSlotButtonWidth(const QString &languageCode);
TGrid ComputeParkSlotGrid(int count, int clientWidth, int buttonWidth);
// 0 for no rows, else rows x button height + 10.
int GetParkSlotPanelHeight(int rows, int buttonHeight);

// ---- Operator panel ----

// 0 gives no rows; 1 to 4 that many rows in one column; more four rows in two.
TGrid ComputeModeGrid(int count);
// trunc(rows x 36 x dpi scale).
int OperatorPanelHeight(int rows, double dpiScale);

// The waiting calls formatted "%.2d  ".
QString QueueCallsCaption(int calls);
// The bar's position for the waiting calls: calls x (maximum div bars); full from as many calls as
// bars on, so that a queue never shows fewer calls than wait.
int QueueBarPosition(int calls, int maximum, int bars);
// "mm:ss" below an hour, "99:99" from an hour on.
QString LongestWaitText(int seconds);
// Bar nr (from 0) in the alarm colour: the alarm on and nr + 1 at or past the threshold.
bool QueueBarAlarmed(int bar, bool callsAlarmOn, int callThreshold);
bool QueueCountAlarmed(int calls, bool callsAlarmOn, int callThreshold);
bool QueueWaitAlarmed(int longestWaitSeconds, bool waitAlarmOn, int waitThresholdSeconds);

// Advances the counters of the style and gives the phases; false for any other style.
bool AdvanceLamps(int style, TLampCounters &counters, TLampPhases &phases);

// ---- Repaint throttle ----

// True when 16 or more whole seconds lie between the last throttled repaint and now.
bool RepaintDue(std::int64_t lastMs, std::int64_t nowMs);
