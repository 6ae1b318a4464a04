#pragma once
// The call presenter of the main window: the engine's call events, the one current call, the call
// frames (current call, B side, held calls, wait list) and the call display with its enabling of the
// call commands. It serves the frames as their host and sees the window through its own host.
#include "console/calls/CallFrameHost.h"
#include "console/mainform/AreaControls.h"
#include "console/mainform/AreaHost.h"
#include "console/mainform/AreaTimer.h"
#include "console/mainform/callpresenter/CallControlRules.h"
#include "console/mainform/callpresenter/CallPresenterReads.h"
#include "console/mainform/directoryview/DirectoryViewNeighbours.h"
#include "console/mainform/history/CallHistoryRules.h"
#include "engine/Call.h"

#include <QObject>
#include <QString>

#include <array>
#include <functional>
#include <memory>

class QMenu;
class TCallInfoFrame;
class TCallListItem;
class TCallWaitList;
class TComponent;
class TDirectoryEntry;
class TLanguage;
class TLineControl;
class TMediaPlayer;
class TOnHold;

// What the call presenter needs of the window.
class TCallPresenterHost : public virtual TAreaHost {
public:
    // The window's component, owner of the frames' components.
    virtual TComponent *WindowComponent() const = 0;
    virtual TLanguage *FormLanguage() const = 0;
    // The window's platform player, for the per-call sound.
    virtual TMediaPlayer *FormMediaPlayer() const = 0;
    virtual bool IsMainFormActive() const = 0;
};

// The main-window controls the call presenter uses, each under its name in the widget tree.
struct TCallPresenterControls {
    PULTRA_AREA_CONTROLS(TCallPresenterControls, MainMenuBar, ViewBLF, ViewHeldCalls, ViewHistory,
                         ParkMenuItem, UnparkMenuItem, PickupQueueMenuItem, PickupLineMenuItem, AsidePanel,
                         BsidePanel, DirectoryViewPanel, ScriptFilePanel, ScriptMemo, CloseScriptPanelButton,
                         QueueButton, Splitter2, HeldCallsBLFPanel, HeldCallsPanel, HeldCallsBLFSplitter,
                         BLFPanel, ParkSlotButton, ControlTable)
    // The call controls, by the ids the decisions name them with.
    QObject *Control(TControlId id) const { return ControlTable[static_cast<std::size_t>(id)]; }
};

// It announces what happened to the calls with its signals; the window connects the areas that follow
// them, directly, so that they run within the engine event in the order the signals are raised.
class TCallPresenter : public QObject, public TCallFrameHost, public TDirectoryViewCalls {
    Q_OBJECT
public:
    // session: the login's mode and the phone system's abilities; directory: a caller's name, an
    // incoming call's script and sound, the view mode; selection: the views' selections.
    TCallPresenter(TCallPresenterHost &host, const TCallPresenterControls &ui,
                   const TCallSessionReads &session, const TCallDirectoryReads &directory,
                   TCallSelectionReads selection);
    ~TCallPresenter() override;
    TCallPresenter(const TCallPresenter &) = delete;
    TCallPresenter &operator=(const TCallPresenter &) = delete;

    // The frames on their panels; once the shared lists exist. Freed before the lists they read.
    void CreateCallFrames();
    void FreeCallFrames();
    // Binds the engine's call events and the second's tick; once, after the engine is made.
    void BindCallEvents();
    // The second's tick: the call durations, then the operator panel's share. Runs while a session does.
    QTimer &Timer1Second() { return m_Timer1Second; }

    // The engine's call events.
    void TelephonyEngineCallSetup(TCall *call);
    void TelephonyEngineCallSetupAck(TCall *call);
    void TelephonyEngineCallAlerting(TCall *call);
    void TelephonyEngineCallStatus(TCall *call);
    void TelephonyEnginePartialConnect(TCall *call);
    void TelephonyEngineCallInfoChanged(TCall *call);
    void TelephonyEngineCallConnected(TCall *call);
    void TelephonyEngineCallReleaseComp(TCall *call);
    void TelephonyEngineCallHeld(TCall *call);
    void TelephonyEngineCallInformation(TCall *call);
    void TelephonyEngineCallRelease(TCall *call);
    void TelephonyEngineCallRecall(TCall *call);
    void TelephonyEngineCallParked(TCall *call);
    void TelephonyEngineTransferRefused(TCall *call, const QString &number);
    void TelephonyEngineExtnStatusUpdate();
    void TelephonyEngineMonitorUserChanged(const QString &user, int reason);
    void TelephonyEngineMonitorQueueChangedEx2(const QString &queueName, const QString &queueExtn,
                                               const QString &callId, bool added, bool recall);
    void TelephonyEngineConferenceCallInitiated(const QString &extn, TCall *call);
    void TelephonyEngineConferenceCallAdd(const QString &extn, TCall *call);
    void TelephonyEngineConferenceCallDrop(const QString &extn, TCall *call);
    void TelephonyEngineParkSlotParked(const QString &slotId, const QString &caller, const QString &tag);
    void TelephonyEngineParkSlotUnParked(const QString &slotId);

    // The current call. The slot holds one reference; the new call's is taken before the old one's
    // is released.
    void SetCurrentCall(TCall *call);
    static void AssignCallRef(TCall *&slot, TCall *call);
    void ClearCurrentCall();
    // "(null)" without a current call.
    QString GetCurrentCallId() const;
    bool CurrentCallIncoming() const;
    void ResetCallDuration();
    void ArmHoldAutoAnswer();
    void DisarmHoldAutoAnswer();
    bool HoldAutoAnswerArmed() const { return m_HoldAutoAnswerArmed; }
    QTimer *AutoAnswerTimer() const { return m_AutoAnswerTimer; }
    // The state the current call's display shows.
    ConnState ShownCallState() const { return m_ShownCallState; }
    void AutoAnswerTimerTimer();
    // Every call of the session gone: frames, lists and the current call.
    void ClearCallState();

    // The call display.
    void UpdateCallDisplay();
    // The held-calls and wait-list frames in the language now in use.
    void UpdateFramesLanguage();
    void UpdateCurrentCallDisplay();
    void UpdateCallWaitListDisplay();
    void UpdateCurrentCallDuration();
    void UpdateCallControls();
    void ShowScriptFile(const QString &fileName, const QString &callId);
    void CloseScriptPanelButtonClick();
    bool ScriptPanelShown() const;
    void PlayCallMediaFile(TCallListItem *item);
    void MediaPlayerNotify();
    void SetBsidePanelMode(int mode) override;
    int BsidePanelMode() const override { return m_BsidePanelMode; }
    // The call whose script the panel shows; empty when none.
    const QString &ScriptCallId() const { return m_ScriptCallId; }
    bool CallMediaPlaying() const { return m_CallMediaPlaying; }
    bool WaitListVisible() const { return m_bCallWaitlistViewFlag; }
    void Timer1SecondTimer();
    void UpdateCallHistory(TCall *call);
    void ApplyHistoryChange(const THistoryChange &change, TCall *call);
    void UpdateCallHistoryPanel();
    void ViewHistoryClick();
    bool Recording() const { return m_Recording; }
    void SetRecording(bool on) { m_Recording = on; }

    // The enabling table's inputs as they are now, and the step that applies its decision.
    TCallControlInputs CallControlInputs() const;
    void ApplyCallControls(const TCallControlDecision &decision);

    // The frames; null before CreateCallFrames and after FreeCallFrames.
    TOnHold *GetHeldCallsFrame() const override { return m_HeldCallsFrame; }
    TCallWaitList *CallWaitList() const { return m_CallWaitList; }
    TCallInfoFrame *AsideCallInfoFrame() const { return m_AsideCallInfoFrame; }
    TCallInfoFrame *BsideCallInfoFrame() const { return m_BsideCallInfoFrame; }
    // The line keys of the operator panel; null until the panel makes them.
    std::array<TLineControl *, 8> &LineControl() { return m_LineControl; }

    // The per-call sound's player: the platform player, or what a test puts in its place.
    class TCallSoundPlayer {
    public:
        virtual ~TCallSoundPlayer() = default;
        // False when the file cannot be opened; nothing plays then.
        virtual bool Open(const QString &fileName) = 0;
        virtual void Play() = 0;
        virtual void Close() = 0;
        // Raised when playing has ended.
        std::function<void()> OnNotify;
    };
    void SetCallSoundPlayer(std::unique_ptr<TCallSoundPlayer> player);

    // The frames' host.
    TTelephonyEngine *GetTelephonyEngine() const override { return m_Host.Engine(); }
    TCall *GetCurrentCall() const override { return m_CurrentCall; }
    bool IsMainFormActive() const override { return m_Host.IsMainFormActive(); }
    bool ConferenceSupported() const override;
    void UpdateControls() override;
    void ShowCallInfoPanel(bool showFrame) override;
    bool IsWaitListShown() const override { return m_bCallWaitlistViewFlag; }
    QString LookupDisplayName(const QString &name, const QString &number) const override;
    void ShowIncomingCallScript(TCall *call) override;
    void TransferCallWithDialPad(TCall *call) override;
    int ClearWaitListHighlight() override;
    QTreeWidget *GetCallInfoListView() const override;
    void SetDraggedCall(TCall *call) override;
    // The call frames' trace: the engine's, written while its Debug is on.
    void WriteTrace(const std::string &text) const override;

signals:
    // The call has gone (its release completed); a code prompt for it ends.
    void CallEnded(TCall *call);
    // The phone system refused a transfer; the text says so for the status bar.
    void TransferRefused(const QString &text);
    // A frame asks for the call's transfer with the dial pad.
    void DialPadTransferAsked(TCall *call);
    // The call a frame drags; null when the frames go.
    void DraggedCallChanged(TCall *call);
    // The call leaves, or enters, a history list.
    void HistoryCallRemoved(THistoryList list, TCall *call);
    void HistoryCallAdded(THistoryList list, TCall *call);
    // The History item shows or hides the history frame.
    void HistoryShown(bool shown);
    // The held-calls and lamp panels are to be arranged again (the history hidden).
    void HeldCallsPanelsChanged();
    // A park slot was parked or unparked.
    void ParkSlotChanged(int index);
    // A queue's waiting calls changed; its alarm went off.
    void QueueChanged(int index);
    void QueueAlarmRaised(int index);
    // The phone system removed a user.
    void UserRemoved(const QString &extension);
    // The search box is to take the focus: the directory shows in the B side again, or a call
    // connected or ended while it shows.
    void SearchFocusAsked();
    // The call display changed: the tray icon, the window's size and its repaint follow, in this order.
    void SystemTrayChanged();
    void CallPanelsSizeChanged();
    void CallPanelsChanged();

private:
    void StopCallSound();
    // The handler's trace on entry; true when the handler goes on (not terminating).
    bool Enter(const char *handler, const TCall *call);
    // Runs a handler's steps; an exception is written to the engine's trace with the handler's name.
    void EngineGuarded(const char *handler, const std::function<void()> &steps);
    TTelephonyEngine *Engine() const { return m_Host.Engine(); }

    TCallPresenterHost &m_Host;
    const TCallPresenterControls m_Ui;
    const TCallSessionReads &m_Session;
    const TCallDirectoryReads &m_Sources;
    const TCallSelectionReads m_Selection;
    TCall *m_CurrentCall = nullptr;
    ConnState m_ShownCallState = CSNone;
    bool m_HoldAutoAnswerArmed = false;
    bool m_Recording = false;
    bool m_CallMediaPlaying = false;
    QString m_ScriptCallId;
    // The A-side panel shows the wait list.
    bool m_bCallWaitlistViewFlag = false;
    bool m_ShowCallHistory = false;
    int m_BsidePanelMode = 0;
    TOnHold *m_HeldCallsFrame = nullptr;
    TCallWaitList *m_CallWaitList = nullptr;
    TCallInfoFrame *m_AsideCallInfoFrame = nullptr;
    TCallInfoFrame *m_BsideCallInfoFrame = nullptr;
    std::array<TLineControl *, 8> m_LineControl{};
    std::unique_ptr<TCallSoundPlayer> m_CallSound;
    QTimer *m_AutoAnswerTimer = nullptr;
    TAreaTimer m_Timer1Second{"Timer1Second", 1000};
};
