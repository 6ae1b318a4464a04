#pragma once
// The decisions of the call drag: when a list scrolls under a dragged call, and when a drag that
// ended over a park-slot button parks the call.
#include "console/mainform/CallDrag.h"

// What the auto-scroll does at one drag event.
enum class TAutoScroll { Down, Up, Stop };

struct TAutoScrollInputs {
    // A report view whose column headers show, and whether it has no rows.
    bool ReportWithHeaders = false;
    bool Empty = false;
    bool CustomSkinUsable = false;
    // The list's font height as the class library keeps it: negative for a height in pixels.
    int FontHeight = 0;
    // The list's height, the event's y and the pointer's y, both in the list's own coordinates.
    int Height = 0;
    int Y = 0;
    int PointerY = 0;
    TDragState State = TDragState::Move;
};

// The header band the rule reserves over a report view's rows.
constexpr int AutoScrollHeaderHeight = 24;

TAutoScroll DecideAutoScroll(const TAutoScrollInputs &in);

// A drag of the current call that ended on no target over the button of slot `slot` parks it there.
bool ParkByDrop(bool droppedOnTarget, int slot, int slotCount, bool currentConnected, bool slotFree);

// The class library's font height of a Qt font at that resolution: minus the character height in pixels.
int ClassLibraryFontHeight(int pixelSize, double pointSize, double dotsPerInch);
