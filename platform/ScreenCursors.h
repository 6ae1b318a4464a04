#pragma once
// The screen's drag cursors: what every drag of the program shows over a target that takes it
// (crDrag), over one that refuses it (crNoDrop) and for several items (crMultiDrag). A null pixmap is
// the desktop's own cursor. A drag the program runs is handed in while it runs, so that a change shows
// at once. GUI thread only.
#include <QDrag>
#include <QPixmap>
#include <QPointer>

// The cursor kinds, with the class library's values.
enum TCursorKind : int { crDrag = -12, crNoDrop = -13, crMultiDrag = -16 };

class TScreenCursors {
public:
    const QPixmap &Cursor(TCursorKind kind) const;
    void SetCursor(TCursorKind kind, const QPixmap &cursor);

    // The drag takes the cursors now and every change until EndDrag; a drag freed meanwhile is let go.
    void BeginDrag(QDrag *drag);
    void EndDrag();
    QDrag *RunningDrag() const { return m_Running.data(); }

private:
    void Apply() const;

    QPixmap m_Drag;
    QPixmap m_NoDrop;
    QPixmap m_MultiDrag;
    QPointer<QDrag> m_Running;
};

// The one set of the process.
TScreenCursors &ScreenCursors();
