#pragma once
// The main window as the busy-lamp field sees it: the call frames' share from FakeCallFrameHost,
// and a record of the layout steps and busy-lamp refreshes the field asks for.
#include "console/people/BLFMgrFrame.h"
#include "platform/SkinData.h"
#include "tests/support/FakeCallFrameHost.h"

#include <string>
#include <vector>

class FakeBLFManagerHost : public FakeCallFrameHost, public TBLFManagerHost {
public:
    bool DraggingWaiting = false;
    TCall *Dragged = nullptr;
    TOnHold *HeldCalls = nullptr;
    bool OnCall = false;
    TSkinData Skin;

    int ArrangeCount = 0;
    int HistoryPanelCount = 0;
    int RefreshStatusCount = 0;
    // The drag cursors asked for: "single", "multiple", "restore" in order.
    std::vector<std::string> DragCursors;
    // The views the auto-scroll was asked for, and those a drag left.
    std::vector<QWidget *> AutoScrolled;
    std::vector<QWidget *> Left;

    bool DraggingWaitingCall() const override { return DraggingWaiting; }
    TCall *DraggedCall() const override { return Dragged; }
    void DragAutoScroll(QWidget *view, const QPoint &) override { AutoScrolled.push_back(view); }
    void DragLeft(QWidget *view) override { Left.push_back(view); }
    void SetDragCursor(bool multiple) override { DragCursors.push_back(multiple ? "multiple" : "single"); }
    void RestoreDragCursor() override { DragCursors.push_back("restore"); }
    TOnHold *GetHeldCallsFrame() const override { return HeldCalls; }
    void ArrangeHeldCallsBLFPanel() override { ++ArrangeCount; }
    void UpdateCallHistoryPanel() override { ++HistoryPanelCount; }
    void RefreshBLFStatus() override { ++RefreshStatusCount; }
    bool OnCallSwitch() const override { return OnCall; }
    TSkinData &ChildSkinData() override { return Skin; }
};
