#include "console/mainform/layout/LayoutRules.h"

#include <algorithm>
#include <cmath>

int FixedBandHeight(const TBandInput &in) {
    int fixed = in.MenuBarHeight + in.ToolBarHeight;
    if (in.CallDetailsVisible)
        fixed += in.CallDetailsHeight;
    if (in.NormalView) {
        fixed +=
            (in.Splitter1Visible ? in.SplitterHeight : 0) + (in.Splitter2Visible ? in.SplitterHeight : 0);
        if (in.OperatorPanelVisible)
            fixed += in.OperatorPanelHeight;
        if (in.HeldCallsBLFVisible)
            fixed += in.HeldCallsBLFHeight;
        if (in.ParkSlotPanelShown)
            fixed += in.ParkSlotPanelHeight;
    }
    return fixed + in.StatusBarHeight;
}

TBandHeights DistributeSpareHeight(const TBandInput &in) {
    TBandHeights out{in.CallDetailsHeight, in.HeldCallsBLFHeight};
    if (!in.TrackResize)
        return out;
    const int spare = in.ClientHeight - FixedBandHeight(in);
    const bool heldShown = in.HeldCallsBLFVisible && in.NormalView;
    const bool both = in.CallDetailsVisible && heldShown;
    int &cd = out.CallDetailsHeight;
    int &hb = out.HeldCallsBLFHeight;
    if (spare > 0) {
        if (both) {
            cd += spare / 2;
            hb += spare - spare / 2;
        } else if (in.CallDetailsVisible) {
            cd += spare;
        } else if (heldShown) {
            hb += spare;
        }
    } else if (spare < 0) {
        if (both && cd >= 1 && hb >= 1) {
            const int half = spare / 2; // toward zero
            cd += half;
            hb += spare - half;
        } else if (in.CallDetailsVisible && cd >= 1 && !(heldShown && hb != 0)) {
            cd += spare;
        } else if ((!in.CallDetailsVisible || cd == 0) && heldShown && hb > 0) {
            hb += spare;
        }
    }
    cd = std::max(cd, 0);
    hb = std::max(hb, 0);
    return out;
}

TSplitterVerdict SplitterVerdict(int d, int callDetailsPanelHeight, int callDetailsMinHeight,
                                 int heldCallsBLFPanelHeight, int heldCallsBLFMinHeight) {
    if (d == 0)
        return TSplitterVerdict::Nothing;
    if (d < 0 && callDetailsPanelHeight + d < callDetailsMinHeight)
        return TSplitterVerdict::Refused;
    if (d > 0 && heldCallsBLFPanelHeight - d < heldCallsBLFMinHeight)
        return TSplitterVerdict::Refused;
    return TSplitterVerdict::Accepted;
}

int LeftPanelWidth(int clientWidth, int splitterWidth, float ratio) {
    return static_cast<int>(std::trunc(static_cast<double>(clientWidth - splitterWidth) * ratio + 1));
}

float PanelRatio(int left, int divisor, float oldRatio) {
    if (divisor == 0)
        return oldRatio;
    return static_cast<float>(left) / static_cast<float>(divisor);
}

int GetParkSlotButtonWidth(const QString &languageCode) {
    if (languageCode == QLatin1String("rus"))
        return 275;
    if (languageCode == QLatin1String("esn"))
        return 240;
    return 175;
}

TGrid ComputeParkSlotGrid(int count, int clientWidth, int buttonWidth) {
    if (count <= 0 || clientWidth <= 0 || buttonWidth <= 0)
        return {};
    const int columns = clientWidth / buttonWidth;
    if (columns >= count)
        return {1, count};
    if (columns == 0)
        return {count, 1};
    return {(count + columns - 1) / columns, columns};
}

int GetParkSlotPanelHeight(int rows, int buttonHeight) {
    return rows <= 0 ? 0 : rows * buttonHeight + 10;
}

TGrid ComputeModeGrid(int count) {
    if (count <= 0)
        return {};
    if (count <= 4)
        return {count, 1};
    return {4, 2};
}

int OperatorPanelHeight(int rows, double dpiScale) {
    return static_cast<int>(std::trunc(rows * 36 * dpiScale));
}

QString QueueCallsCaption(int calls) {
    return QString::asprintf("%.2d  ", calls);
}

int QueueBarPosition(int calls, int maximum, int bars) {
    if (bars <= 0)
        return 0;
    if (calls >= bars)
        return maximum;
    return std::max(calls, 0) * (maximum / bars);
}

QString LongestWaitText(int seconds) {
    const int s = std::max(seconds, 0);
    if (s / 60 >= 60)
        return QStringLiteral("99:99");
    return QString::asprintf("%02d:%02d", s / 60, s % 60);
}

bool QueueBarAlarmed(int bar, bool callsAlarmOn, int callThreshold) {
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
        phases.Phase1 = counters.D < 6;
        phases.Phase2 = counters.C < 18;
        phases.Phase3 = counters.E < 32;
        return true;
    }
    return false;
}

bool RepaintDue(std::int64_t lastMs, std::int64_t nowMs) {
    return (nowMs - lastMs) / 1000 >= 16;
}
