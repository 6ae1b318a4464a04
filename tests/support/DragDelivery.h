#pragma once
// A drag as Qt's window delivers it to the program's widgets: the widget under the pointer that
// takes drops (the innermost one or its nearest ancestor with drops on) gets an enter and a move,
// a leave when the pointer goes to another one, and at the release the drop when it accepted the last
// move, a leave otherwise. The data is what the drag's source made. GUI thread only.
#include <QPoint>
#include <QPointer>
#include <QWidget>

#include <memory>

class QMimeData;

class TDragDelivery {
public:
    // Takes the data over.
    explicit TDragDelivery(QMimeData *data);
    ~TDragDelivery();
    TDragDelivery(const TDragDelivery &) = delete;
    TDragDelivery &operator=(const TDragDelivery &) = delete;

    // The pointer to that point of the widget; true when the widget that takes drops there accepted.
    bool MoveTo(QWidget *widget, const QPoint &pos);
    // The button released where the pointer is: the widget that took the drop, else null (as the
    // drag reports its target).
    QWidget *Release();
    // The widget the drag is over, null for none.
    QWidget *Target() const { return m_Target.data(); }

    // The widget of that window that a drag at the window's point is delivered to.
    static QWidget *TargetAt(QWidget *window, const QPoint &pos);

private:
    void Leave();

    std::unique_ptr<QMimeData> m_Data;
    QPointer<QWidget> m_Target;
    QPoint m_Global;
    bool m_Accepted = false;
};
