#include "console/mainform/blf/BLFHost.h"

#include "console/calls/CallFrameHost.h"
#include "console/mainform/PultraForm.h"
#include "platform/ScreenCursors.h"

#include <QAbstractItemView>

namespace {

TCallFrameHost &Frames(TCallPresenter &calls) {
    return calls;
}

} // namespace

TTelephonyEngine *TBLFHost::GetTelephonyEngine() const {
    return Frames(*m_Form.m_Calls).GetTelephonyEngine();
}

TCall *TBLFHost::GetCurrentCall() const {
    return m_Form.m_Calls->GetCurrentCall();
}

bool TBLFHost::IsMainFormActive() const {
    return m_Form.IsMainFormActive();
}

void TBLFHost::UpdateControls() {
    Frames(*m_Form.m_Calls).UpdateControls();
}

void TBLFHost::ShowCallInfoPanel(bool showFrame) {
    Frames(*m_Form.m_Calls).ShowCallInfoPanel(showFrame);
}

bool TBLFHost::IsWaitListShown() const {
    return m_Form.m_Calls->IsWaitListShown();
}

QString TBLFHost::LookupDisplayName(const QString &name, const QString &number) const {
    return Frames(*m_Form.m_Calls).LookupDisplayName(name, number);
}

void TBLFHost::ShowIncomingCallScript(TCall *call) {
    Frames(*m_Form.m_Calls).ShowIncomingCallScript(call);
}

void TBLFHost::TransferCallWithDialPad(TCall *call) {
    m_Form.m_Commands->TransferCallWithDialPad(call);
}

int TBLFHost::ClearWaitListHighlight() {
    return Frames(*m_Form.m_Calls).ClearWaitListHighlight();
}

QTreeWidget *TBLFHost::GetCallInfoListView() const {
    return Frames(*m_Form.m_Calls).GetCallInfoListView();
}

void TBLFHost::SetDraggedCall(TCall *call) {
    if (m_Form.m_DragDrop)
        m_Form.m_DragDrop->SetDraggedCall(call);
}

void TBLFHost::WriteTrace(const std::string &text) const {
    Frames(*m_Form.m_Calls).Trace("%s", text.c_str());
}

bool TBLFHost::DraggingWaitingCall() const {
    // While the wait list shows, the call dragged is a waiting one.
    return DraggedCall() && m_Form.m_Calls->IsWaitListShown();
}

TCall *TBLFHost::DraggedCall() const {
    return m_Form.m_DragDrop ? m_Form.m_DragDrop->DraggedCall() : nullptr;
}

void TBLFHost::DragAutoScroll(QWidget *view, const QPoint &position) {
    if (auto *list = qobject_cast<QAbstractItemView *>(view); list && m_Form.m_DragDrop)
        m_Form.m_DragDrop->DragAutoScroll(list, position.y(), TDragState::Move);
}

void TBLFHost::DragLeft(QWidget *view) {
    if (auto *list = qobject_cast<QAbstractItemView *>(view); list && m_Form.m_DragDrop)
        m_Form.m_DragDrop->DragAutoScroll(list, 0, TDragState::Leave);
}

void TBLFHost::SetDragCursor(bool multiple) {
    if (m_Form.m_DragDrop)
        m_Form.m_DragDrop->SetDragCursor(multiple ? crMultiDrag : crDrag);
}

void TBLFHost::RestoreDragCursor() {
    if (m_Form.m_DragDrop)
        m_Form.m_DragDrop->RestoreDragCursor();
}

TOnHold *TBLFHost::GetHeldCallsFrame() const {
    return m_Form.m_Calls->GetHeldCallsFrame();
}

void TBLFHost::ArrangeHeldCallsBLFPanel() {
    m_Form.m_Layout->ArrangeHeldCallsBLFPanel();
}

void TBLFHost::UpdateCallHistoryPanel() {
    m_Form.m_Calls->UpdateCallHistoryPanel();
}

void TBLFHost::RefreshBLFStatus() {
    m_Form.m_DataFiles->RefreshBLFStatus();
}

void TBLFHost::SortBLFGroups(int sortType) {
    if (m_Form.m_BLFManager)
        m_Form.m_BLFManager->SetSortType(sortType);
}

bool TBLFHost::OnCallSwitch() const {
    return m_Form.m_OnCall;
}

TSkinData &TBLFHost::ChildSkinData() {
    return m_Form.bsChildSkinData;
}
