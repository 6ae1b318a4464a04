/*
 * Pure calculations for the operator panel, from grid and heights to alarm thresholds and lamp
 * phases, with no state but the counters the caller passes in.
 */
#include "console/mainform/operatorpanel/OperatorPanelRules.h"

#include <algorithm>
#include <cmath>

TGrid ComputeModeGrid(int count) {
    if (count <= 0)
        return {};
    if (count <= 4)
        return {count, 1};
    return {4, 2};
}

int OperatorPanelHeight(int rows, double dpiScale) {
    // Truncates after scaling: 3 rows at 1.25 give 135.
    return static_cast<int>(std::trunc(rows * 36 * dpiScale));
}

QString QueueCallsCaption(int calls) {
    return QString::asprintf("%.2d  ", calls);
}

int QueueBarPosition(int calls, int maximum, int bars) {
    if (bars <= 0)
        return 0;
    // Returns maximum itself because the integer step drops a remainder: a maximum of 100 over 8
    // bars steps by 12, so 3 calls give 36.
    if (calls >= bars)
        return maximum;
    return std::max(calls, 0) * (maximum / bars);
}

QString LongestWaitText(int seconds) {
    const int s = std::max(seconds, 0);
    // 3599 seconds read 59:59; from 3600 on it is 99:99.
    if (s / 60 >= 60)
        return QStringLiteral("99:99");
    return QString::asprintf("%02d:%02d", s / 60, s % 60);
}

bool QueueBarAlarmed(int bar, bool callsAlarmOn, int callThreshold) {
    // Bars count from 0, so threshold 3 colours bar 2 and those after it.
    return callsAlarmOn && bar + 1 >= callThreshold;
}

bool QueueCountAlarmed(int calls, bool callsAlarmOn, int callThreshold) {
    return callsAlarmOn && calls >= callThreshold;
}

bool QueueWaitAlarmed(int longestWaitSeconds, bool waitAlarmOn, int waitThresholdSeconds) {
    return waitAlarmOn && longestWaitSeconds >= waitThresholdSeconds;
}

bool AdvanceLamps(int style, TLampCounters &counters, TLampPhases &phases) {
    if (style == 1) {
        counters.A = (counters.A + 1) % 20;
        counters.B = (counters.B + 1) % 2;
        phases.Fast = counters.B == 0;
        phases.Slow = counters.A < 10;
        return true;
    }
    if (style == 2) {
        counters.C = (counters.C + 1) % 36;
        counters.D = (counters.D + 1) % 12;
        counters.E = (counters.E + 1) % 34;
        // On for 6 of 12 ticks, 18 of 36 and 32 of 34.
        phases.Phase1 = counters.D < 6;
        phases.Phase2 = counters.C < 18;
        phases.Phase3 = counters.E < 32;
        return true;
    }
    return false;
}
