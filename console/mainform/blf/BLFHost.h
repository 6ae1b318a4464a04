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
    bool OnCallSwitch() const override { return m_OnCall; }
    TSkinData &ChildSkinData() override { return m_ChildSkin; }

private:
    TCallPresenter &m_Calls;
    TCallDrag &m_Drag;
    TLayoutSteps &m_Layout;
    std::function<void()> m_RefreshStatus;
    bool m_OnCall;
    TSkinData &m_ChildSkin;
};

// The busy-lamp area: the lamp field in the window's lamp panel and the host it sees its neighbours
// through. The window hands the field to the areas that use it.
class TBLFArea {
public:
    TBLFArea(QWidget *panel, TCallPresenter &calls, TCallDrag &drag, TLayoutSteps &layout,
             std::function<void()> refreshStatus, bool onCall, TSkinData &childSkin);
    ~TBLFArea();
    TBLFArea(const TBLFArea &) = delete;
    TBLFArea &operator=(const TBLFArea &) = delete;

    // Null once freed.
    TBLFManager *Field() const { return m_Field.data(); }
    // The field goes while the lists its groups read are still there.
    void FreeField();

private:
    TBLFHost m_Host;
    QPointer<TBLFManager> m_Field;
};
