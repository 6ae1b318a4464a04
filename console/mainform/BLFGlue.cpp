// The main window as the busy-lamp field's host, and the steps of the data-file replies into it.
#include "console/mainform/PultraForm.h"

#include "console/calls/CallFrameHost.h"
#include "console/settings/Templatesettings.h"
#include "platform/ScreenCursors.h"

#include <QAbstractItemView>

namespace {

TCallFrameHost &Frames(TCallPresenter &calls) {
    return calls;
}

const TCallFrameHost &Frames(const TCallPresenter &calls) {
    return calls;
}

} // namespace

void TPultraForm::BLFApplyBroadcastAt(int position, int status) {
    m_BLFManager->ApplyBLFBroadcastAt(position, static_cast<std::uint8_t>(status));
}

void TPultraForm::BLFApplyBroadcastChangeAt(int position, int status) {
    m_BLFManager->ApplyBLFBroadcastChangeAt(position, static_cast<std::uint8_t>(status));
}

void TPultraForm::BLFUpdateUserInfo(const QString &number1, const QString &number2, int newMessages,
                                    const QString &forwardNumber, const QString &callDirection,
                                    const QString &otherParty, bool forwardAll) {
    Trace("TPultraForm::BLFUpdateUserInfo(%s)", number1.toUtf8().constData());
    m_BLFManager->UpdateUserInfo(number1, number2, newMessages, forwardNumber, callDirection, otherParty,
                                 forwardAll);
}

void TPultraForm::BLFProcessHuntList(const QString &text) {
    m_BLFManager->ProcessHuntList(text);
}

void TPultraForm::RefreshActiveBLFListView() {
    Trace("TPultraForm::RefreshActiveBLFListView");
    m_BLFManager->RefreshActiveBLFListView();
}

void TPultraForm::SortBLFGroups(int sortType) {
    m_BLFManager->SetSortType(sortType);
}

QMenu *TPultraForm::BLFPopupMenu() const {
    return m_BLFManager ? m_BLFManager->BLFPopupMenu : nullptr;
}

int TPultraForm::BLFGroupCount() const {
    return m_BLFManager ? m_BLFManager->GetBLFGroupCount() : 0;
}

void TPultraForm::ApplyLayoutSettings() {
    m_Layout->ApplyLayoutSettings();
    if (m_BLFManager)
        m_BLFManager->SetBLFFont(font());
}

TTelephonyEngine *TPultraForm::GetTelephonyEngine() const {
    return Frames(*m_Calls).GetTelephonyEngine();
}

TCall *TPultraForm::GetCurrentCall() const {
    return m_Calls->GetCurrentCall();
}

void TPultraForm::UpdateControls() {
    Frames(*m_Calls).UpdateControls();
}

void TPultraForm::ShowCallInfoPanel(bool showFrame) {
    Frames(*m_Calls).ShowCallInfoPanel(showFrame);
}

bool TPultraForm::IsWaitListShown() const {
    return Frames(*m_Calls).IsWaitListShown();
}

QString TPultraForm::LookupDisplayName(const QString &name, const QString &number) const {
    return Frames(*m_Calls).LookupDisplayName(name, number);
}

void TPultraForm::ShowIncomingCallScript(TCall *call) {
    Frames(*m_Calls).ShowIncomingCallScript(call);
}

int TPultraForm::ClearWaitListHighlight() {
    return Frames(*m_Calls).ClearWaitListHighlight();
}

QTreeWidget *TPultraForm::GetCallInfoListView() const {
    return Frames(*m_Calls).GetCallInfoListView();
}

void TPultraForm::Trace(const std::string &text) {
    Frames(*m_Calls).Trace(text);
}

bool TPultraForm::DraggingWaitingCall() const {
    // While the wait list shows, the call dragged is a waiting one.
    return m_DragDrop && m_DragDrop->DraggedCall() && m_Calls->IsWaitListShown();
}

TCall *TPultraForm::DraggedCall() const {
    return m_DragDrop ? m_DragDrop->DraggedCall() : nullptr;
}

void TPultraForm::DragAutoScroll(QWidget *view, const QPoint &position) {
    if (auto *list = qobject_cast<QAbstractItemView *>(view); list && m_DragDrop)
        m_DragDrop->DragAutoScroll(list, position.y(), TDragState::Move);
}

void TPultraForm::SetDragCursor(bool multiple) {
    if (m_DragDrop)
        m_DragDrop->SetDragCursor(multiple ? crMultiDrag : crDrag);
}

void TPultraForm::RestoreDragCursor() {
    if (m_DragDrop)
        m_DragDrop->RestoreDragCursor();
}

TOnHold *TPultraForm::GetHeldCallsFrame() const {
    return m_Calls->GetHeldCallsFrame();
}

void TPultraForm::UpdateCallHistoryPanel() {
    m_Calls->UpdateCallHistoryPanel();
}
