#pragma once
// The busy-lamp field's neighbours: the call frames' share through the call presenter, the call drag,
// the layout, the lamp states' refresh, and the window's "-oncall" switch and dialog skin.
#include "console/people/BLFMgrFrame.h"

#include <QPointer>

#include <functional>

class TCallDrag;
class TCallPresenter;
class TLayoutSteps;

class TBLFHost final : public TBLFManagerHost {
public:
    // refreshStatus: every user's stored state into the lamps again.
    TBLFHost(TCallPresenter &calls, TCallDrag &drag, TLayoutSteps &layout,
             std::function<void()> refreshStatus, bool onCall, TSkinData &childSkin);

    // The field this host serves; its header clicks sort it.
    void SetManager(TBLFManager *manager);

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
    bool OnCallSwitch() const override { return m_OnCall; }
    TSkinData &ChildSkinData() override { return m_ChildSkin; }

private:
    TCallFrameHost &Frames() const;

    TCallPresenter &m_Calls;
    TCallDrag &m_Drag;
    TLayoutSteps &m_Layout;
    std::function<void()> m_RefreshStatus;
    bool m_OnCall;
    TSkinData &m_ChildSkin;
    QPointer<TBLFManager> m_Manager;
};
