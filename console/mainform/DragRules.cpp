/*
 * Side-effect-free rules for the call drag, computed from their arguments alone; the font height
 * computed here has the sign that the auto-scroll rule expects.
 */
#include "console/mainform/DragRules.h"

#include <cmath>

TAutoScroll DecideAutoScroll(const TAutoScrollInputs &in) {
    int header = 0;
    if (in.ReportWithHeaders) {
        if (in.Empty)
            return TAutoScroll::Stop;
        header = AutoScrollHeaderHeight;
    }
    // Negative for a pixel height, so it widens the lower band: height 200 and font -11 scroll
    // down from y 189.
    const int line = in.CustomSkinUsable ? 0 : in.FontHeight;
    // A leave carries no position of its own: the pointer tells where the drag went.
    const int y = in.State == TDragState::Leave ? in.PointerY - header : in.Y;
    if (y >= in.Height + line)
        return TAutoScroll::Down;
    if (y > header)
        return TAutoScroll::Stop;
    return TAutoScroll::Up;
}

bool ParkByDrop(bool droppedOnTarget, int slot, int slotCount, bool currentConnected, bool slotFree) {
    return !droppedOnTarget && slot >= 0 && slot < slotCount && currentConnected && slotFree;
}

int ClassLibraryFontHeight(int pixelSize, double pointSize, double dotsPerInch) {
    if (pixelSize > 0)
        return -pixelSize;
    // 9 points at 96 dots per inch give -12.
    return -static_cast<int>(std::lround(pointSize * dotsPerInch / 72.0));
}
