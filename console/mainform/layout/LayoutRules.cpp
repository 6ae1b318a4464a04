/*
 * Works out band heights, splitter limits, panel widths and repaint timing from plain values,
 * keeping nothing between calls. FixedBandHeight adds up what the shown bands take now, and
 * DistributeSpareHeight gives the difference from the client height to the two adjustable bands.
 * The other functions each stand alone.
 */
#include "console/mainform/layout/LayoutRules.h"

#include <algorithm>
#include <cmath>

int FixedBandHeight(const TBandInput &in) {
    int fixed = in.MenuBarHeight + in.ToolBarHeight;
    if (in.CallDetailsVisible)
        fixed += in.CallDetailsHeight;
    // The compact view counts none of these bands, even when their visible flags are set.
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
    // The sum already holds both adjustable heights, so the spare is a change to add to them, not
    // their new total.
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
        // The loss is shared only while both bands have height left; once one is at 0, a branch
        // below gives the other all of it. A spare of -5 takes 2 from cd and 3 from hb.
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
    // With width 1010, splitter 10 and ratio 0.5 this gives 501.
    return static_cast<int>(std::trunc(static_cast<double>(clientWidth - splitterWidth) * ratio + 1));
}

float PanelRatio(int left, int divisor, float oldRatio) {
    if (divisor == 0)
        return oldRatio;
    return static_cast<float>(left) / static_cast<float>(divisor);
}

bool RepaintDue(std::int64_t lastMs, std::int64_t nowMs) {
    // The division drops part seconds: 15999 ms counts as 15 and is not yet due.
    return (nowMs - lastMs) / 1000 >= 16;
}
