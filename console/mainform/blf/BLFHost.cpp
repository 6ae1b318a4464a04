#include "console/mainform/blf/BLFHost.h"

#include "console/mainform/callpresenter/CallPresenter.h"
#include "console/mainform/dragdrop/CallDrag.h"
#include "console/mainform/layout/LayoutController.h"
#include "platform/ScreenCursors.h"

#include <QAbstractItemView>

TBLFHost::TBLFHost(TCallPresenter &calls, TCallDrag &drag, TLayoutSteps &layout,
                   std::function<void()> refreshStatus, bool onCall, TSkinData &childSkin)
    : m_Calls(calls), m_Drag(drag), m_Layout(layout), m_RefreshStatus(std::move(refreshStatus)),
      m_OnCall(onCall), m_ChildSkin(childSkin) {}

void TBLFHost::SetManager(TBLFManager *manager) {
    m_Manager = manager;
}

// The presenter as every call frame sees it.
TCallFrameHost &TBLFHost::Frames() const {
    return m_Calls;
}

TTelephonyEngine *TBLFHost::GetTelephonyEngine() const {
    return Frames().GetTelephonyEngine();
}

TCall *TBLFHost::GetCurrentCall() const {
    return m_Calls.GetCurrentCall();
}

bool TBLFHost::IsMainFormActive() const {
    return Frames().IsMainFormActive();
}

void TBLFHost::UpdateControls() {
    Frames().UpdateControls();
}

void TBLFHost::ShowCallInfoPanel(bool showFrame) {
    Frames().ShowCallInfoPanel(showFrame);
}

bool TBLFHost::IsWaitListShown() const {
    return m_Calls.IsWaitListShown();
}

QString TBLFHost::LookupDisplayName(const QString &name, const QString &number) const {
    return Frames().LookupDisplayName(name, number);
}

void TBLFHost::ShowIncomingCallScript(TCall *call) {
    Frames().ShowIncomingCallScript(call);
}

void TBLFHost::TransferCallWithDialPad(TCall *call) {
    Frames().TransferCallWithDialPad(call);
}

int TBLFHost::ClearWaitListHighlight() {
    return Frames().ClearWaitListHighlight();
}

QTreeWidget *TBLFHost::GetCallInfoListView() const {
    return Frames().GetCallInfoListView();
}

void TBLFHost::SetDraggedCall(TCall *call) {
    m_Drag.SetDraggedCall(call);
}

void TBLFHost::WriteTrace(const std::string &text) const {
    Frames().Trace("%s", text.c_str());
}

bool TBLFHost::DraggingWaitingCall() const {
    // While the wait list shows, the call dragged is a waiting one.
    return DraggedCall() && m_Calls.IsWaitListShown();
}

TCall *TBLFHost::DraggedCall() const {
    return m_Drag.DraggedCall();
}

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

void TBLFHost::SortBLFGroups(int sortType) {
    if (m_Manager)
        m_Manager->SetSortType(sortType);
}
