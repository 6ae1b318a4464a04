#pragma once
// The console's main window: it performs the start-up (the first login among it) in its
// constructor, owns every shared object of the program until FormDestroy, carries the engine
// components the rest of the console reaches through the global PultraForm, and dispatches the
// program's window messages. One class over several files: this header, the widget tree
// (PultraFormControls), one .cpp per area, the seams to neighbours not built yet (Neighbours.cpp)
// and the table of settings objects (SettingsObjects.cpp).
#include "console/calls/CallFrameHost.h"
#include "console/calls/Dialpad.h"
#include "console/mainform/CallControlRules.h"
#include "console/mainform/CallHistoryRules.h"
#include "console/mainform/DataFileRouter.h"
#include "console/mainform/PultraFormControls.h"
#include "console/mainform/ServerAddresses.h"
#include "console/mainform/ProfileController.h"
#include "console/mainform/SessionController.h"
#include "console/mainform/SharedLists.h"
#include "console/mainform/StartUpRules.h"
#include "console/settings/LoginInfo.h"
#include "console/settings/ProfileSections.h"
#include "engine/EntryKinds.h"
#include "engine/WindowMessages.h"
#include "platform/Messages.h"
#include "platform/SkinData.h"
#include "platform/SkinForm.h"

#include <QDateTime>
#include <QMainWindow>
#include <QString>
#include <QStringList>
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

class QKeyEvent;
class QTimer;
class TCall;
class TCallInfoFrame;
class TCallList;
class TCallListItem;
class TDirectoryEntry;
class TLineControl;
class TComponent;
class TDemoEngine;
class THHComp;
class THollexBrowse;
class THollexConfig;
class THuntList;
class TLanguage;
class TMediaPlayer;
class TStringList;
class TTelephonyEngine;
class TTrayIcon;
class TUserList;
class TUserProfile;

// Objects of neighbours not built yet: their members stay null and every use is skipped.
class TBLFManager;
class TCallHistory;
class TCallWaitList;
class TConferenceList;
class TDialPadForm;
class TDirectory;
class TDirectoryList;
class TLoginForm;
class TOnHold;


// What tests set in place of the start-up's fixed values; defaults as the program uses them.
struct TStartUpSeams {
    int SplashTimeMs = 3000;
    // Null: the process's own arguments.
    std::unique_ptr<QStringList> Arguments;
    // Null: the primary screen's size and depth.
    std::unique_ptr<TDisplayCaps> Display;
    QString DiscoveryAddress = QStringLiteral("255.255.255.255");
    int DiscoveryPort = 69;
    int DiscoveryWaitSeconds = 5;
    // Null: the program's own engine. The window owns what it returns.
    std::function<TTelephonyEngine *(QObject *owner)> MakeTelephonyEngine;
};
TStartUpSeams &StartUpSeams();

class TPultraForm : public QMainWindow,
                    public TMessageReceiver,
                    public TPultraFormControls,
                    public TCallFrameHost,
                    private TSessionHost,
                    private TProfileHost,
                    private TDataFileRouterHost {
    Q_OBJECT
public:
    // Builds the window, its areas and the shared objects; nothing is shown and no login runs.
    explicit TPultraForm(QWidget *owner = nullptr);
    ~TPultraForm() override;
    // The start-up once the event loop runs: the splash, the display checks and the first login.
    void Start();

    TSessionController &Session() { return *m_Session; }
    const TSessionController &Session() const { return *m_Session; }
    TProfileController &Profile() { return *m_Profile; }
    const TProfileController &Profile() const { return *m_Profile; }
    TDataFileRouter &DataFiles() { return *m_DataFiles; }
    using TAreaHost::Trace;

    // Components.
    TComponent *FormComponent = nullptr;
    TTelephonyEngine *TelephonyEngine = nullptr;
    THollexBrowse *HollexBrowse = nullptr;
    THollexConfig *HollexConfig = nullptr;
    TLanguage *MainFormLang = nullptr;
    THHComp *HHComp = nullptr;
    TTrayIcon *bsTrayIcon = nullptr;
    TMediaPlayer *MediaPlayer = nullptr;
    TSkinForm SkinForm;
    TSkinData SkinData;
    TSkinData bsChildSkinData;

    // Timers, all off until their handlers' areas start them.
    QTimer *Timer1Second = nullptr;
    QTimer *LedTimer = nullptr;
    QTimer *AutoScrollTimer = nullptr;
    QTimer *AutoAnswerTimer = nullptr;
    QTimer *UserPropertiesTimer = nullptr;
    QTimer *RefreshStatusTimer = nullptr;
    QTimer *RefreshConfListViewTimer = nullptr;
    QTimer *DirectoryViewTimer = nullptr;
    QTimer *IMReconnectTimer = nullptr;
    QTimer *RefreshTimer = nullptr;
    QTimer *KassoInitTimer = nullptr;

    // Start-up and life.
    void ParseCommandLine();
    bool CheckDisplaySize();
    bool CheckColourDepth();
    void FormShow();
    void FormDestroy();
    void FormShortCut(QKeyEvent *key, bool &handled);
    void Dispatch(TMessage &msg);
    void WndProc(TMessage &msg) override { Dispatch(msg); }
    // Whether the start-up or an orderly end asked the application to end; a quit before the event
    // loop runs would be lost, so the main routine asks this.
    bool TerminateRequested() const { return m_TerminateRequested; }
    bool IsMainFormActive() const override;
    void InitLanguage();

    // Help.
    void HelpContentsActionExecute();
    void HelpIndexActionExecute();
    void HelpAboutActionExecute();
    void HelpVideoTutorialsClick() {}
    void ViewPreferencesClick();

    // Accessors.
    TOnHold *GetHeldCallsFrame() const { return m_HeldCallsFrame; }

    // What the call frames use of the main window (CallFrames.cpp; UpdateControls,
    // ShowIncomingCallScript and TransferCallWithDialPad in Neighbours.cpp).
    TTelephonyEngine *GetTelephonyEngine() const override { return TelephonyEngine; }
    TCall *GetCurrentCall() const override { return m_CurrentCall; }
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
    void Trace(const std::string &text) override;
    // Replaces the current call, holding one reference on it.
    void SetCurrentCall(TCall *call);
    TDirectoryList *GetDirectoryList() const;
    TUserList *GetUserList() const;
    THuntList *GetHuntList() const;
    THuntList *GetTmpHuntList() const { return TmpHuntList; }
    // The next field of a comma-separated UTF-16 text; see the definition.
    static unsigned NextCsvField(const char16_t *&cursor, char16_t *buffer, int capacity);


    // Members other areas read or write.
    int m_TraceLevel = 0;
    bool m_DemoMode = false;
    bool m_OnCall = false;
    int m_NewMessages = 0;
    bool m_ServerAddressesPending = true;
    bool m_AppMinimized = false;
    bool m_FormShown = false;
    bool m_Terminating = false;
    double m_DpiScale = 1.0;
    QDateTime m_LastUserListTime;
    QDateTime m_LastPresenceRefresh;

    // Shared objects; null while their area is not built.
    TDemoEngine *m_DemoEngine = nullptr;
    THuntList *TmpHuntList = nullptr;
    std::array<std::unique_ptr<TStringList>, 4> m_SessionLists;
    std::array<std::unique_ptr<TStringList>, 2> m_ViewLists;
    std::unique_ptr<TStringList> m_ConfigLists;
    std::unique_ptr<TStringList> m_LastStringList;
    TBLFManager *m_BLFManager = nullptr;
    TOnHold *m_HeldCallsFrame = nullptr;
    TCallWaitList *m_CallWaitList = nullptr;
    TCallInfoFrame *AsideCallInfoFrame = nullptr;
    TCallInfoFrame *BsideCallInfoFrame = nullptr;
    // The dragged-call slot: set while a waiting call is dragged out of the wait list.
    bool m_DraggingWaitingCall = false;
    TCall *m_DraggedCall = nullptr;
    std::array<TMediaPlayer *, 8> m_QueueMediaPlayers{};
    TDialPadForm *m_CodeDialPad = nullptr;
    TCallHistory *m_CallHistory = nullptr;
    QWidget *_chatForm = nullptr;
    int m_LocalDirIndex = -1;
    int m_HollexDirIndex = -1;
    int m_OutlookDirIndex = -1;
    TCall *m_CurrentCall = nullptr;
    bool m_bCallWaitlistViewFlag = false;


    // Message handlers.
    void OnIMMessageReceived(TMessage &msg);
    void OnIMLinkDown(TMessage &msg);
    void OnLoggedInSuccess(TMessage &msg);
    void OnLoggedOutSuccess(TMessage &msg);
    void OnIMLoginFailed(TMessage &msg);
    void OnEngineConnectionLost(TMessage &msg);
    void OnShowUserForwarding(TMessage &msg);
    void OnIMReloadServers(TMessage &msg);
    void OnIMPresenceRefresh(TMessage &msg);
    void OnEnterAuthCode(TMessage &msg);
    void OnEnterAccountCode(TMessage &msg);
    void OnCloseCodePrompt(TMessage &msg);
    void OnUpdateAvailable(TMessage &msg);
    void OnTrayNotify(TMessage &msg);
    // The message handler table, each handler with its name.
    using TMessageHandler = void (TPultraForm::*)(TMessage &msg);
    struct TMessageMapEntry {
        UINT Number;
        TMessageHandler Handler;
        const char *Name;
    };
    static const std::vector<TMessageMapEntry> &MessageMap();
    // The name of the handler Dispatch called last; empty before the first (for tests).
    const char *LastDispatchedHandler() const { return m_LastDispatchedHandler; }

    // ---- Call commands, typed keys, voicemail and code prompts (CallCommands.cpp, Voicemail.cpp,
    // CodePrompts.cpp); the dialogs they open go through CallDialogs ----
    void ConnectCallCommands();
    void MakeCallMenuItemClick();
    void TransferCallMenuItemClick();
    void VMTransferMenuItemClick();
    void AlternateCallsMenuItemClick();
    void AnswerCallMenuItemClick();
    void CallInfoListViewDblClick();
    void HangupMenuItemClick();
    void TransferCompleteMenuItemClick();
    void ReattemptTransferMenuItemClick();
    void HoldCallMenuItemClick();
    void HoldAutoAnswerMenuItemClick();
    void HoldAgainstMenuItemClick();
    void IntrudeMenuItemClick();
    void PageMenuItemClick();
    void ReclaimCallMenuItemClick();
    // The sender is the Park (Unpark) sub-item; its data is the park slot's index.
    void ParkMenuItemClick(QObject *sender);
    void UnparkMenuItemClick(QObject *sender);
    void SendMessageMenuItemClick();
    void ConferenceCallMenuItemClick();
    void AnnotateCallMenuItemClick();
    void DialPadMenuItemClick();
    void ToolsDoorRelease1Click();
    void ToolsDoorRelease2Click();
    void RecordCallMenuItemClick();
    void RecordCallButtonClick();
    void CallVoiceMailMenuItemClick();
    void VMStatusPanelDblClick();
    void ItemDetailsMenuItemClick();
    // A typed character the main window previews; it also reaches the focused control.
    void FormKeyPress(QChar key);
    // Voicemail.
    void TelephonyEngineVoicemailStatus(const QString &mailbox, int count);
    void UpdateVoicemailStatus();
    bool ShowVoicemailBoxes();
    // left: the text before the first ","; right: the text after the comma and the blank behind it.
    static void SplitCommaPair(const QString &text, QString &left, QString &right);
    // Code prompts.
    void TelephonyEngineCodeRequestToMakeCall(const QString &displayText, const QString &callId);
    // A key of the code dial pad: sent at once as DTMF on the current call, never traced.
    void CodeDialPadKey(const QString &digit);
    bool CodeDialPadVisible() const { return m_CodeDialPadShown; }
    // Ends a showing code dial pad; its number and notes are emptied.
    void CloseCodeDialPadPrompt();

    bool m_ClearSearchOnChange = false;
    // One line per mailbox: "name, count".
    QStringList m_VoicemailBoxes;
    bool m_OtherMailboxHasMessages = false;
    // The mailbox list has been shown once (it is kept, modeless).
    bool m_VoicemailBoxShown = false;
    DialPadInfo_t m_CodeDialPadData;
    // The call whose set-up asked for a code.
    QString m_CodeDialPadCallId;
    bool m_CodeDialPadShown = false;

    // ---- Seams to neighbours not built yet (Neighbours.cpp) ----
    void ReadUserProfiles();
    void UpdateCallHistoryPanel();
    void ResetViewState();
    void ShowBrowseDialog();
    void CloseScriptPanel();
    bool ScriptPanelShown() const;
    bool CurrentCallIncoming() const;
    int DirectoryViewMode() const;
    TEntryKind SelectedSearchItemKind() const;
    QMenu *HeldCallsPopupMenu() const;
    QMenu *BLFPopupMenu() const;
    void ShowConferenceRoomHelp();
    bool ConferenceRoomActive() const;
    void DisconnectOutlook();
    void CreateCodeDialPad();
    void FreeNeighbourObjects();
    void NeighbourNotThere(const char *what) const;
    void DeInitIMAdaptor(bool blocking) override;
    void LoadServerAddresses() override;
    void ApplyLayoutSettings();
    void UpdateCallControls() override;
    void StartDirectorySources();
    void ClearCallState();

    // ---- Engine call events, the current call and the call display (CallEvents.cpp,
    // CallDisplay.cpp, CallControls.cpp) ----
    void BindCallEvents();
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
    void TelephonyEngineExtnStatusUpdate();
    void TelephonyEngineMonitorUserChanged(const QString &user, int reason);
    void TelephonyEngineMonitorQueueChangedEx2(const QString &queueName, const QString &queueExtn,
                                               const QString &callId, bool added, bool recall);
    void TelephonyEngineConferenceCallInitiated(const QString &extn, TCall *call);
    void TelephonyEngineConferenceCallAdd(const QString &extn, TCall *call);
    void TelephonyEngineConferenceCallDrop(const QString &extn, TCall *call);
    void TelephonyEngineParkSlotParked(const QString &slotId, const QString &caller, const QString &tag);
    void TelephonyEngineParkSlotUnParked(const QString &slotId);

    // The slot holds one reference; the new call's is taken before the old one's is released.
    static void AssignCallRef(TCall *&slot, TCall *call);
    void ClearCurrentCall();
    // "(null)" without a current call.
    QString GetCurrentCallId() const;
    void ResetCallDuration();
    void ArmHoldAutoAnswer();
    void DisarmHoldAutoAnswer();
    void AutoAnswerTimerTimer();

    void UpdateCallDisplay();
    void UpdateCurrentCallDisplay();
    void UpdateCallWaitListDisplay();
    void UpdateCurrentCallDuration();
    void ShowScriptFile(const QString &fileName, const QString &callId);
    void CloseScriptPanelButtonClick();
    void PlayCallMediaFile(TCallListItem *item);
    void MediaPlayerNotify();
    void SetBsidePanelMode(int mode);
    void Timer1SecondTimer();

    void UpdateCallHistory(TCall *call);
    void ApplyHistoryChange(const THistoryChange &change, TCall *call);
    void ViewHistoryClick();

    // The directory view's selection; null and empty until the directory view exists.
    TDirectoryEntry *GetSelectedEntry() const;
    QString GetSelectedEntryNumber() const;
    QString GetSelectedEntryKeyName() const;

    // The enabling table's inputs as they are now, and the step that applies its decision.
    TCallControlInputs CallControlInputs() const;
    void ApplyCallControls(const TCallControlDecision &decision);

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
    TCallSoundPlayer *CallSoundPlayer() const { return m_CallSound.get(); }

    ConnState m_ShownCallState = CSNone;
    bool m_HoldAutoAnswerArmed = false;
    bool m_Recording = false;
    bool m_CallMediaPlaying = false;
    QString m_ScriptCallId;
    // Set together with m_bCallWaitlistViewFlag.
    bool m_WaitListVisible = false;
    bool m_ShowCallHistory = false;
    int m_BsidePanelMode = 0;
    // The line keys of the operator panel; null until the panel makes them.
    std::array<TLineControl *, 8> LineControl{};
    std::unique_ptr<TCallSoundPlayer> m_CallSound;

    // Seams of this area to neighbours not built yet (Neighbours.cpp).
    void UpdateSystemTray();
    void UpdateAppSize();
    void ThrottledRepaint();
    void UpdateParkSlotButton(int index);
    void UpdateQueueStatus(int index);
    void PlayQueueMediaFile(int index);
    void NotifyQueueAlarm();
    void RefreshDirectoryView();
    void RemoveUserFromPhoneSystemDirectory(const QString &extension);
    void CloseCodePromptOf(TCall *call);
    void OtherIncomingCallsFiles(QString &scriptFile, QString &mediaFile) const;
    void AddCallToHistoryList(THistoryList list, TCall *call);
    void RemoveCallFromHistoryList(THistoryList list, TCall *call);
    void ArrangeHeldCallsBLFPanel();

    // The session's host.
    TPultraFormControls &Controls() override { return *this; }
    const TPultraFormControls &Controls() const override { return *this; }
    QWidget *Window() override { return this; }
    TTelephonyEngine *Engine() const override { return TelephonyEngine; }
    bool Terminating() const override { return m_Terminating; }
    int TraceLevel() const override { return m_TraceLevel; }
    bool DemoMode() const override { return m_DemoMode; }
    THollexConfig *Config() const override { return HollexConfig; }
    TSkinData &MainSkinData() override { return SkinData; }
    TSkinData &ChildSkinData() override { return bsChildSkinData; }
    void RequestTerminate(const char *location) override;
    void ReadSettingsValue(const QString &key, QString &value) override { m_Profile->ReadSettingsValue(key, value); }
    TLoginProfileHost &LoginProfile() override { return *m_Profile; }
    // The profile's host.
    bool AdminMode() const override { return m_Session->AdminMode(); }
    bool TemplateProfile() const override { return m_Session->TemplateProfile(); }
    QString LoginUserName() const override { return m_Session->LoginInfo().UserName; }
    void SetLastProfileUsed(const QString &path) override { m_Session->SetLastProfileUsed(path); }
    void FileSaveProfileAsClick() override;
    void SaveCallHistory() override;
    void ResetSessionAreas() override;
    void StartSessionAreas(LoginInfo_t *login, bool adminMode) override;
    void ShowMainWindow() override;

protected:
    void WriteTrace(const std::string &text) const override;
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    // The constructor's and Start's steps.
    void BuildForm();
    void CreateQueuePlayers();
    void LoadLanguage();
    void CreateDemoEngine();
    void InstallShortCuts();
    void ShowSplash();
    void RunFirstLogin();
    void FinishStartUp();
    void CreateComponents();
    void CreateTimers();
    void ConnectHandlers();
    void CreateSharedObjects();
    void CreateCallFrames();
    void FreeCallFrames();
    bool MenuTakesShortCut(QWidget *menu, QKeyEvent *key);
    void InstallShortCutFilter();

    bool m_TerminateRequested = false;
    std::unique_ptr<TSessionController> m_Session;
    std::unique_ptr<TProfileController> m_Profile;
    std::unique_ptr<TDataFileRouter> m_DataFiles;
    const char *m_LastDispatchedHandler = "";
    bool m_Destroyed = false;
    QObject *m_ShortCutFilter = nullptr;
};

// The one main window; null before it is made and after it is gone.
extern TPultraForm *PultraForm;
