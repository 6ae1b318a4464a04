#pragma once
// The operator panel's small decisions, as plain functions: its grid and height, the queue rows'
// texts and colours and the lamp cadences.
#include "console/mainform/PanelTypes.h"

#include <QString>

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
