/*
 * Stores a pixmap for each cursor kind and hands cursors to the drag that is running. SetCursor
 * and BeginDrag both end in Apply, so cursors may be set before or during a drag.
 */
#include "platform/ScreenCursors.h"

#include <QDrag>

const QPixmap &TScreenCursors::Cursor(TCursorKind kind) const {
    switch (kind) {
    case crNoDrop:
        return m_NoDrop;
    case crMultiDrag:
        return m_MultiDrag;
    case crDrag:
        break;
    }
    return m_Drag;
}

void TScreenCursors::SetCursor(TCursorKind kind, const QPixmap &cursor) {
    switch (kind) {
    case crNoDrop:
        m_NoDrop = cursor;
        break;
    case crMultiDrag:
        m_MultiDrag = cursor;
        break;
    case crDrag:
        m_Drag = cursor;
        break;
    }
    Apply();
}

void TScreenCursors::BeginDrag(QDrag *drag) {
    m_Running = drag;
    Apply();
}

void TScreenCursors::EndDrag() {
    m_Running = nullptr;
}

void TScreenCursors::Apply() const {
    // The guarded pointer turns null when Qt deletes the drag, even without EndDrag.
    QDrag *drag = m_Running.data();
    if (!drag)
        return;
    // A null pixmap removes the drag's own cursor for that action: the desktop's shows.
    drag->setDragCursor(m_Drag, Qt::MoveAction);
    drag->setDragCursor(m_NoDrop, Qt::IgnoreAction);
}

TScreenCursors &ScreenCursors() {
    // Built at the first call, which must come after the application object because it holds
    // pixmaps.
    static TScreenCursors cursors;
    return cursors;
}
