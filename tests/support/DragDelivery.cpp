/*
 * Sends enter, move, leave and drop events straight to widgets with QApplication::sendEvent.
 * MoveTo picks the target and stores its latest answer, and Release uses both to choose between a
 * drop and a leave. The target sits in a QPointer because a handler may delete its own widget
 * while it deals with an event.
 */
#include "tests/support/DragDelivery.h"

#include <QApplication>
#include <QDropEvent>
#include <QMimeData>

TDragDelivery::TDragDelivery(QMimeData *data) : m_Data(data) {}

TDragDelivery::~TDragDelivery() {
    Leave();
}

QWidget *TDragDelivery::TargetAt(QWidget *window, const QPoint &pos) {
    QWidget *widget = window->childAt(pos);
    if (!widget)
        widget = window;
    // The climb stops at the widget's own window, so a dialog without drops does not pass the drag
    // on to its parent window.
    while (widget && !widget->isWindow() && !widget->acceptDrops())
        widget = widget->parentWidget();
    return widget && widget->acceptDrops() ? widget : nullptr;
}

void TDragDelivery::Leave() {
    if (QWidget *target = m_Target.data()) {
        QDragLeaveEvent leave;
        QApplication::sendEvent(target, &leave);
    }
    m_Target = nullptr;
    m_Accepted = false;
}

bool TDragDelivery::MoveTo(QWidget *widget, const QPoint &pos) {
    m_Global = widget->mapToGlobal(pos);
    QWidget *window = widget->window();
    QWidget *target = TargetAt(window, window->mapFromGlobal(m_Global));
    const Qt::DropActions actions = Qt::MoveAction;
    if (target != m_Target.data()) {
        Leave();
        if (!target)
            return false;
        // Stored before the enter is sent: if the handler deletes the widget, the QPointer turns
        // null and the check below ends the move.
        m_Target = target;
        QDragEnterEvent enter(target->mapFromGlobal(m_Global), actions, m_Data.get(), Qt::LeftButton,
                              Qt::NoModifier);
        QApplication::sendEvent(target, &enter);
        m_Accepted = enter.isAccepted();
        if (!m_Target)
            return false;
    }
    if (!m_Target)
        return false;
    // A move starts with the answer the target gave before, as Qt's window hands it.
    QDragMoveEvent move(m_Target->mapFromGlobal(m_Global), actions, m_Data.get(), Qt::LeftButton,
                        Qt::NoModifier);
    move.setAccepted(m_Accepted);
    QApplication::sendEvent(m_Target.data(), &move);
    m_Accepted = move.isAccepted();
    return m_Accepted;
}

QWidget *TDragDelivery::Release() {
    QWidget *target = m_Target.data();
    if (!target || !m_Accepted) {
        Leave();
        return nullptr;
    }
    // Forgotten before the drop, so that the destructor's Leave does not send a leave after it.
    m_Target = nullptr;
    QDropEvent drop(target->mapFromGlobal(m_Global), Qt::MoveAction, m_Data.get(), Qt::LeftButton,
                    Qt::NoModifier);
    QApplication::sendEvent(target, &drop);
    m_Accepted = false;
    return drop.isAccepted() ? target : nullptr;
}
