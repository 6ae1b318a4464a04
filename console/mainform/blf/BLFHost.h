#pragma once
// The busy-lamp field's view of the main window: the call frames' share through the call presenter,
// the call drag through the drag-and-drop area, and the window's own few parts.
#include "console/people/BLFMgrFrame.h"

class TPultraForm;

class TBLFHost final : public TBLFManagerHost {
public:
    explicit TBLFHost(TPultraForm &form) : m_Form(form) {}

    TTelephonyEngine *GetTelephonyEngine() const override;
    TCall *GetCurrentCall() const override;
    bool IsMainFormActive() const override;
    void UpdateControls() override;
    void ShowCallInfoPanel(bool showFrame) override;
    bool IsWaitListShown() const override;
    QString LookupDisplayName(const QString &name, const QString &number) const override;
    void ShowIncomingCallScript(TCall *call) override;
    void TransferCallWithDialPad(TCall *call) override;
    int ClearWaitListHighlight() override;
    QTreeWidget *GetCallInfoListView() const override;
    void SetDraggedCall(TCall *call) override;
    void WriteTrace(const std::string &text) const override;
    bool DraggingWaitingCall() const override;
    TCall *DraggedCall() const override;
    void DragAutoScroll(QWidget *view, const QPoint &position) override;
    void DragLeft(QWidget *view) override;
    void SetDragCursor(bool multiple) override;
    void RestoreDragCursor() override;
    TOnHold *GetHeldCallsFrame() const override;
    void ArrangeHeldCallsBLFPanel() override;
    void UpdateCallHistoryPanel() override;
    void RefreshBLFStatus() override;
    void SortBLFGroups(int sortType) override;
    bool OnCallSwitch() const override;
    TSkinData &ChildSkinData() override;

private:
    TPultraForm &m_Form;
};
