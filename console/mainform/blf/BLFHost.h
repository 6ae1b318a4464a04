#pragma once
// The busy-lamp field's neighbours besides the call presenter, which it has as its frame host: the
// call drag, the held calls and history panel, the layout, the lamp states' refresh, and the window's
// "-oncall" switch and dialog skin.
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
    TCallPresenter &m_Calls;
    TCallDrag &m_Drag;
    TLayoutSteps &m_Layout;
    std::function<void()> m_RefreshStatus;
    bool m_OnCall;
    TSkinData &m_ChildSkin;
    QPointer<TBLFManager> m_Manager;
};
