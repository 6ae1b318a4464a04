#pragma once
// The main window as the busy-lamp field sees it: the call frames' share from FakeCallFrameHost,
// and a record of the layout steps, busy-lamp refreshes and sort requests the field asks for.
#include "console/people/BLFMgrFrame.h"
#include "platform/SkinData.h"
#include "tests/support/FakeCallFrameHost.h"

#include <vector>

class FakeBLFManagerHost : public FakeCallFrameHost, public TBLFManagerHost {
public:
    bool DraggingWaiting = false;
    TCall *Dragged = nullptr;
    TOnHold *HeldCalls = nullptr;
    bool OnCall = false;
    TSkinData Skin;
    // Set by the test to reach the manager from SortBLFGroups, as the main window does.
    TBLFManager *Manager = nullptr;

    int ArrangeCount = 0;
    int HistoryPanelCount = 0;
    int RefreshStatusCount = 0;
    std::vector<int> SortTypes;

    bool DraggingWaitingCall() const override { return DraggingWaiting; }
    TCall *DraggedCall() const override { return Dragged; }
    void DragAutoScroll(QWidget *, const QPoint &) override {}
    void SetDragCursor(bool) override {}
    void RestoreDragCursor() override {}
    TOnHold *GetHeldCallsFrame() const override { return HeldCalls; }
    void ArrangeHeldCallsBLFPanel() override { ++ArrangeCount; }
    void UpdateCallHistoryPanel() override { ++HistoryPanelCount; }
    void RefreshBLFStatus() override { ++RefreshStatusCount; }
    void SortBLFGroups(int sortType) override {
        SortTypes.push_back(sortType);
        if (Manager)
            Manager->SetSortType(sortType);
    }
    bool OnCallSwitch() const override { return OnCall; }
    TSkinData &ChildSkinData() override { return Skin; }
};
