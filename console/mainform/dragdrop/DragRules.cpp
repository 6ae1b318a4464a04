#include "console/mainform/dragdrop/DragRules.h"

TAutoScroll DecideAutoScroll(const TAutoScrollInputs &in) {
    int header = 0;
    if (in.ReportWithHeaders) {
        if (in.Empty)
            return TAutoScroll::Stop;
        header = AutoScrollHeaderHeight;
    }
    // A leave carries no position of its own: the pointer tells where the drag went.
    const int y = in.State == TDragState::Leave ? in.PointerY - header : in.Y;
    // Over the last visible line or below it.
    if (y >= in.RowsBottom - in.LineHeight)
        return TAutoScroll::Down;
    if (y > header)
        return TAutoScroll::Stop;
    return TAutoScroll::Up;
}

bool ParkByDrop(bool droppedOnTarget, int slot, int slotCount, bool currentConnected, bool slotFree) {
    return !droppedOnTarget && slot >= 0 && slot < slotCount && currentConnected && slotFree;
}
