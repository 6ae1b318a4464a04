/*
 * Plays both host roles of a lamp field in one object, so a benchmark can pass the same instance
 * for each. Queries for a call, engine or widget answer null and the notifications do nothing, so
 * code driven through this host must cope with null answers. The skin is the only state it holds.
 */
#pragma once
// The busy-lamp field's host in the benchmarks: no window, so the field reaches nothing but its own
// groups.
#include "console/calls/CallFrameHost.h"
#include "console/people/BLFMgrFrame.h"
#include "platform/SkinData.h"

#include <QString>

class TLampFieldHost : public TCallFrameHost, public TBLFManagerHost {
public:
    TTelephonyEngine *GetTelephonyEngine() const override { return nullptr; }
    TCall *GetCurrentCall() const override { return nullptr; }
    // The one yes-or-no query answered with true; the others report a feature or state as absent.
    bool IsMainFormActive() const override { return true; }
    void UpdateControls() override {}
    void ShowCallInfoPanel(bool) override {}
    bool IsWaitListShown() const override { return false; }
    // The number comes back as its own name, so no directory is searched and no lookup cost enters
    // the timings.
    QString LookupDisplayName(const QString &, const QString &number) const override { return number; }
    void ShowIncomingCallScript(TCall *) override {}
    void TransferCallWithDialPad(TCall *) override {}
    int ClearWaitListHighlight() override { return 0; }
    QTreeWidget *GetCallInfoListView() const override { return nullptr; }
    void SetDraggedCall(TCall *) override {}
    void WriteTrace(const std::string &) const override {}
    bool DraggingWaitingCall() const override { return false; }
    TCall *DraggedCall() const override { return nullptr; }
    void DragAutoScroll(QWidget *, const QPoint &) override {}
    void DragLeft(QWidget *) override {}
    void SetDragCursor(bool) override {}
    void RestoreDragCursor() override {}
    TOnHold *GetHeldCallsFrame() const override { return nullptr; }
    void ArrangeHeldCallsBLFPanel() override {}
    void UpdateCallHistoryPanel() override {}
    void RefreshBLFStatus() override {}
    bool OnCallSwitch() const override { return false; }
    bool ConferenceSupported() const override { return false; }
    // A reference cannot be null, so this needs a real object; it stays valid as long as the host
    // does.
    TSkinData &ChildSkinData() override { return m_Skin; }

private:
    TSkinData m_Skin;
};
