/*
 * Turns Qt's mouse, drag and sort events into the view's callbacks, so that the owning frame
 * decides and this code keeps only the mechanics. A drag runs from the frame's OnStartDrag through
 * a blocking exec to OnEndDrag, while the receiving view finds the source in the MIME data and
 * asks its own OnDragOver before taking it. An unset callback means Qt's own handling or a
 * refusal.
 */
#include "console/calls/CallListView.h"

#include "console/widgets/DragSource.h"
#include "engine/Call.h"
#include "platform/ScreenCursors.h"

#include <QDrag>
#include <QDropEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>

const QString TCallListView::CallMimeType = QStringLiteral("application/x-pultra-call");

TCallListView::TCallListView(QWidget *parent) : QTreeWidget(parent) {
    setRootIsDecorated(false);
    setItemsExpandable(false);
    setUniformRowHeights(true);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setDragEnabled(false);
}

// The base class goes first, so that the selection already reflects the press when the callback
// reads it.
void TCallListView::mousePressEvent(QMouseEvent *event) {
    QTreeWidget::mousePressEvent(event);
    if (OnMouseDown)
        OnMouseDown(event->button(), event->position().toPoint());
}

void TCallListView::mouseReleaseEvent(QMouseEvent *event) {
    QTreeWidget::mouseReleaseEvent(event);
    if (OnMouseUp)
        OnMouseUp(event->button(), event->position().toPoint());
}

void TCallListView::startDrag(Qt::DropActions) {
    TCall *call = OnStartDrag ? OnStartDrag() : nullptr;
    if (!call)
        return;
    // The call stays alive for the length of the drag, whatever happens to its row meanwhile.
    TCall::THold hold(call);
    auto *drag = new QDrag(this);
    drag->setMimeData(DragData(call));
    // The screen's drag cursors, and any change to them while the drag runs.
    ScreenCursors().BeginDrag(drag);
    const Qt::DropAction done = drag->exec(Qt::MoveAction);
    ScreenCursors().EndDrag();
    // A refused or cancelled drag ends in IgnoreAction and reports null, even if the pointer was
    // over a widget.
    QObject *target = done == Qt::IgnoreAction ? nullptr : drag->target();
    if (OnEndDrag)
        OnEndDrag(target);
}

QMimeData *TCallListView::DragData(const TCall *call) {
    auto *data = new QMimeData;
    data->setData(CallMimeType, call ? call->Id().toUtf8() : QByteArray());
    SetDragSource(data, this);
    return data;
}

void TCallListView::dragEnterEvent(QDragEnterEvent *event) {
    if (OnDragOver && OnDragOver(DragSource(event->mimeData())))
        event->acceptProposedAction();
    else
        event->ignore();
}

void TCallListView::dragMoveEvent(QDragMoveEvent *event) {
    if (OnDragOver && OnDragOver(DragSource(event->mimeData())))
        event->acceptProposedAction();
    else
        event->ignore();
}

void TCallListView::dropEvent(QDropEvent *event) {
    QObject *source = DragSource(event->mimeData());
    // Permission is asked again at the drop itself, and both callbacks must be set for the drop to
    // be taken.
    if (OnDragOver && OnDragOver(source) && OnDragDrop) {
        OnDragDrop(source);
        event->acceptProposedAction();
    } else {
        event->ignore();
    }
}

bool TCallListViewItem::operator<(const QTreeWidgetItem &other) const {
    // An item outside a tree has no view, so the cast gives null and Qt's own comparison is used.
    const auto *view = dynamic_cast<const TCallListView *>(treeWidget());
    if (view && view->OnCompare)
        return view->OnCompare(this, &other) < 0;
    return QTreeWidgetItem::operator<(other);
}

QIcon CallRowImage(const QColor &color) {
    QPixmap pixmap(12, 12);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setBrush(color);
    painter.setPen(Qt::NoPen);
    painter.drawEllipse(1, 1, 10, 10);
    // The painter must let go of the pixmap before the icon copies it.
    painter.end();
    return QIcon(pixmap);
}
