#pragma once
// The decisions of the call drag: when a list scrolls under a dragged call, and when a drag that
// ended over a park-slot button parks the call.
#include "console/mainform/dragdrop/CallDrag.h"

// What the auto-scroll does at one drag event.
enum class TAutoScroll { Down, Up, Stop };

struct TAutoScrollInputs {
    // A report view whose column headers show, and whether it has no rows.
    bool ReportWithHeaders = false;
    bool Empty = false;
    // The height of one line of the list (its rows'), and the bottom of the rows' area (above a
    // horizontal scroll bar), both in the list's own coordinates.
    int LineHeight = 0;
    int RowsBottom = 0;
    // The event's y and the pointer's y, in the list's own coordinates.
    int Y = 0;
    int PointerY = 0;
    TDragState State = TDragState::Move;
};

// The header band the rule reserves over a report view's rows.
constexpr int AutoScrollHeaderHeight = 24;

TAutoScroll DecideAutoScroll(const TAutoScrollInputs &in);

// A drag of the current call that ended on no target over the button of slot `slot` parks it there.
bool ParkByDrop(bool droppedOnTarget, int slot, int slotCount, bool currentConnected, bool slotFree);
