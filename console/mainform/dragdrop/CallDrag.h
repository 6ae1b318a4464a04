#pragma once
// What another area of the main window uses of the call drag: the dragged call, the auto-scroll
// of a list while a call is dragged over it and the drag cursors. The drag-and-drop controller
// implements it; an area that takes dropped calls is handed it. GUI thread only.
class QAbstractItemView;
class TCall;

// The class library's drag states.
enum class TDragState : int { Enter = 0, Leave = 1, Move = 2 };

class TCallDrag {
public:
    virtual ~TCallDrag() = default;

    // The call being dragged: the current call or a waiting one; null when no call drag runs. The slot
    // holds one reference on its call until the drag's end puts null into it.
    virtual TCall *DraggedCall() const = 0;
    // Starts, turns or stops the list's auto-scroll for a drag at y (the list's viewport
    // coordinates, as its drag events carry them) in that state.
    virtual void DragAutoScroll(QAbstractItemView *list, int y, TDragState state) = 0;
    // crDrag: the desktop's own drag cursor; crMultiDrag: the multi-drag cursor; others nothing.
    virtual void SetDragCursor(int kind) = 0;
    // The program's own drag cursor again.
    virtual void RestoreDragCursor() = 0;
};
