#pragma once
// The main window as the call frames see it: it records what the frames ask of it (controls,
// panel switches, scripts, transfers, dragged calls, traces, status messages) and names parties from
// lists the test fills; the call history finds its files in ProfileDir. Holds a reference on its
// current call, as the main window does.
#include "console/calls/CallFrameHost.h"
#include "console/calls/CallHistoryFrame.h"
#include "console/calls/DisplayName.h"

#include <functional>
#include <string>
#include <vector>

class FakeCallFrameHost : public virtual TCallFrameHost, public TCallHistoryFrameHost {
public:
    FakeCallFrameHost() = default;
    ~FakeCallFrameHost() override;
    FakeCallFrameHost(const FakeCallFrameHost &) = delete;
    FakeCallFrameHost &operator=(const FakeCallFrameHost &) = delete;

    // Adds a reference on the new call, releases the old one's.
    void SetCurrentCall(TCall *call);

    TTelephonyEngine *Engine = nullptr;
    bool MainFormActive = true;
    bool ConferenceSupport = true;
    bool WaitListShown = false;
    QTreeWidget *CallInfoListView = nullptr;
    TDisplayNameSources Names;
    // Stands in for the wait list's ClearItemStates; unset gives 0.
    std::function<int()> OnClearWaitListHighlight;

    int UpdateControlsCount = 0;
    int ClearWaitListHighlightCount = 0;
    std::vector<bool> CallInfoPanelShown;
    std::vector<TCall *> ScriptsShown;
    std::vector<TCall *> DialPadTransfers;
    // Every value the dragged-call slot took, in order.
    std::vector<TCall *> DraggedCalls;
    TCall *DraggedCall = nullptr;
    mutable std::vector<std::string> Traces;
    // What the message panel shows, and every text it was given.
    QString StatusMessage;
    std::vector<QString> StatusMessages;
    QString ProfileDir;

    bool Traced(const std::string &text) const;

    TTelephonyEngine *GetTelephonyEngine() const override { return Engine; }
    TCall *GetCurrentCall() const override { return m_CurrentCall; }
    bool IsMainFormActive() const override { return MainFormActive; }
    bool ConferenceSupported() const override { return ConferenceSupport; }
    void UpdateControls() override { ++UpdateControlsCount; }
    void ShowCallInfoPanel(bool showFrame) override;
    bool IsWaitListShown() const override { return WaitListShown; }
    QString LookupDisplayName(const QString &name, const QString &number) const override;
    void ShowIncomingCallScript(TCall *call) override { ScriptsShown.push_back(call); }
    void TransferCallWithDialPad(TCall *call) override { DialPadTransfers.push_back(call); }
    int ClearWaitListHighlight() override;
    QTreeWidget *GetCallInfoListView() const override { return CallInfoListView; }
    void SetDraggedCall(TCall *call) override;
    void WriteTrace(const std::string &text) const override { Traces.push_back(text); }
    void ShowStatusMessage(const QString &text) override;
    QString GetProfileDirPath() override { return ProfileDir; }

private:
    TCall *m_CurrentCall = nullptr;
};
