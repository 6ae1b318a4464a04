/*
 * Passes the lamp field's requests on to the call presenter, the call drag and the layout, and
 * ties the field's lifetime to an area object. The host keeps only references to these neighbours,
 * so they must outlive it. The area builds the host first, gives it to the field, and deletes the
 * field before the host goes.
 */
#include "console/mainform/blf/BLFHost.h"

#include "console/mainform/callpresenter/CallPresenter.h"
#include "console/mainform/dragdrop/CallDrag.h"
#include "console/mainform/layout/LayoutController.h"
#include "platform/ScreenCursors.h"

#include <QAbstractItemView>
#include <QLayout>

TBLFHost::TBLFHost(TCallPresenter &calls, TCallDrag &drag, TLayoutSteps &layout,
                   std::function<void()> refreshStatus, bool onCall, TSkinData &childSkin)
    : m_Calls(calls), m_Drag(drag), m_Layout(layout), m_RefreshStatus(std::move(refreshStatus)),
      m_OnCall(onCall), m_ChildSkin(childSkin) {}

bool TBLFHost::DraggingWaitingCall() const {
    // While the wait list shows, the call dragged is a waiting one.
    return DraggedCall() && m_Calls.IsWaitListShown();
}

TCall *TBLFHost::DraggedCall() const {
    return m_Drag.DraggedCall();
}

// A widget that is not an item view is ignored, and only the vertical position is passed on.
void TBLFHost::DragAutoScroll(QWidget *view, const QPoint &position) {
    if (auto *list = qobject_cast<QAbstractItemView *>(view))
        m_Drag.DragAutoScroll(list, position.y(), TDragState::Move);
}

void TBLFHost::DragLeft(QWidget *view) {
    if (auto *list = qobject_cast<QAbstractItemView *>(view))
        m_Drag.DragAutoScroll(list, 0, TDragState::Leave);
}

void TBLFHost::SetDragCursor(bool multiple) {
    m_Drag.SetDragCursor(multiple ? crMultiDrag : crDrag);
}

void TBLFHost::RestoreDragCursor() {
    m_Drag.RestoreDragCursor();
}

TOnHold *TBLFHost::GetHeldCallsFrame() const {
    return m_Calls.GetHeldCallsFrame();
}

void TBLFHost::ArrangeHeldCallsBLFPanel() {
    m_Layout.ArrangeHeldCallsBLFPanel();
}

void TBLFHost::UpdateCallHistoryPanel() {
    m_Calls.UpdateCallHistoryPanel();
}

void TBLFHost::RefreshBLFStatus() {
    m_RefreshStatus();
}

TBLFArea::TBLFArea(QWidget *panel, TCallPresenter &calls, TCallDrag &drag, TLayoutSteps &layout,
                   std::function<void()> refreshStatus, bool onCall, TSkinData &childSkin)
    : m_Host(calls, drag, layout, std::move(refreshStatus), onCall, childSkin),
      m_Field(new TBLFManager(panel, calls, m_Host)) {
    // The panel must already have a layout. Adding the field makes it a child of the panel, which
    // would delete it too if the panel went first.
    panel->layout()->addWidget(m_Field);
}

TBLFArea::~TBLFArea() {
    FreeField();
}

// The QPointer turns null when the field is deleted, here or by its parent, so a second call
// deletes null and does nothing.
void TBLFArea::FreeField() {
    delete m_Field.data();
}
