#pragma once
// The console's main window, a shell over its area controllers: it builds the widget tree
// (PultraFormControls), the engine components and the shared objects, makes one controller per area
// (session, profile, call presenter, call commands, call history, data-file router), wires the
// engine's events to them and serves each as its host, runs the start-up from Start() and dispatches
// the program's window messages. The seams to neighbours not built yet are in Neighbours.cpp.
#include "console/mainform/CallCommands.h"
#include "console/mainform/CallHistoryController.h"
#include "console/mainform/CallHistoryRules.h"
#include "console/mainform/CallPresenter.h"
#include "console/mainform/DataFileRouter.h"
#include "console/mainform/ProfileController.h"
#include "console/mainform/PultraFormControls.h"
#include "console/mainform/ServerAddresses.h"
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
class TDialPadForm;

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
                    private TSessionHost,
                    private TProfileHost,
                    private TCallPresenterHost,
                    private TCallCommandsHost,
                    private TDataFileRouterHost,
                    private TCallHistoryControllerHost {
    Q_OBJECT
public:
    // Builds the window, its areas and the shared objects; nothing is shown and no login runs.
    explicit TPultraForm(QWidget *owner = nullptr);
    ~TPultraForm() override;
    // The start-up once the event loop runs: the splash, the display checks and the first login.
    void Start();

    // The areas.
    TSessionController &Session() { return *m_Session; }
    const TSessionController &Session() const { return *m_Session; }
    TProfileController &Profile() { return *m_Profile; }
    const TProfileController &Profile() const { return *m_Profile; }
    TCallPresenter &Calls() override { return *m_Calls; }
    const TCallPresenter &Calls() const { return *m_Calls; }
    TCallCommands &Commands() { return *m_Commands; }
    const TCallCommands &Commands() const { return *m_Commands; }
    TDataFileRouter &DataFiles() { return *m_DataFiles; }
    TCallHistoryController &History() { return *m_History; }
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
    // Whether the start-up or an orderly end asked the application to end.
    bool TerminateRequested() const { return m_TerminateRequested; }
    bool Terminating() const override { return m_Terminating; }
    bool IsMainFormActive() const override;
    void InitLanguage();
    // The status bar's message panel.
    void ShowStatusMessage(const QString &text) override;

    // Help.
    void HelpContentsActionExecute();
    void HelpIndexActionExecute();
    void HelpAboutActionExecute();
    void HelpVideoTutorialsClick() {}
    void ViewPreferencesClick();

    // The shared lists, as the dialogs reach them.
    TDirectoryList *GetDirectoryList() const;
    TUserList *GetUserList() const;
    THuntList *GetHuntList() const;
    THuntList *GetTmpHuntList() const { return TmpHuntList; }

    // The command line's choices, and the demo engine that serves demo mode.
    int TraceLevel() const override { return m_TraceLevel; }
    bool DemoMode() const override { return m_DemoMode; }
    TDemoEngine *DemoEngine() const { return m_DemoEngine; }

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

    // ---- Seams to neighbours not built yet (Neighbours.cpp) ----
    void ReadUserProfiles();
    void ResetViewState();
    int DirectoryViewMode() const;
    TEntryKind SelectedSearchItemKind() const;
    QMenu *HeldCallsPopupMenu() const;
    QMenu *BLFPopupMenu() const;
    void ShowConferenceRoomHelp();
    bool ConferenceRoomActive() const;
    void DisconnectOutlook();
    void CreateCodeDialPad();
    void FreeNeighbourObjects();
    void NeighbourNotThere(const char *what) const override;
    void DeInitIMAdaptor(bool blocking) override;
    void LoadServerAddresses() override;
    void ApplyLayoutSettings();
    void StartDirectorySources();
    void FileSaveProfileAsClick() override;
    void UpdateSystemTray() override;
    void UpdateAppSize() override;
    void ThrottledRepaint() override;
    void UpdateParkSlotButton(int index) override;
    void UpdateQueueStatus(int index) override;
    void PlayQueueMediaFile(int index) override;
    void NotifyQueueAlarm() override;
    void RefreshDirectoryView() override;
    void RemoveUserFromPhoneSystemDirectory(const QString &extension) override;
    void OtherIncomingCallsFiles(QString &scriptFile, QString &mediaFile) const override;
    void ArrangeHeldCallsBLFPanel() override;
    // The directory view's selection; null and empty until the directory view exists.
    TDirectoryEntry *GetSelectedEntry() const override;
    QString GetSelectedEntryNumber() const override;
    QString GetSelectedEntryKeyName() const override;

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
    void ShowBrowseDialog();
    void FinishStartUp();
    void CreateComponents();
    void CreateTimers();
    void ConnectHandlers();
    void CreateSharedObjects();
    bool MenuTakesShortCut(QWidget *menu, QKeyEvent *key);
    void InstallShortCutFilter();

    // What every area sees of the window.
    TPultraFormControls &Controls() override { return *this; }
    const TPultraFormControls &Controls() const override { return *this; }
    QWidget *Window() override { return this; }
    TTelephonyEngine *Engine() const override { return TelephonyEngine; }
    // The session's host.
    THollexConfig *Config() const override { return HollexConfig; }
    TSkinData &MainSkinData() override { return SkinData; }
    TSkinData &ChildSkinData() override { return bsChildSkinData; }
    void RequestTerminate(const char *location) override;
    void ResetSessionAreas() override;
    void StartSessionAreas(LoginInfo_t *login, bool adminMode) override;
    void ShowMainWindow() override;
    void UpdateCallControls() override;
    void ReadSettingsValue(const QString &key, QString &value) override {
        m_Profile->ReadSettingsValue(key, value);
    }
    TLoginProfileHost &LoginProfile() override { return *m_Profile; }
    // The profile's, the call presenter's and the call commands' hosts.
    bool AdminMode() const override { return m_Session->AdminMode(); }
    bool TemplateProfile() const override { return m_Session->TemplateProfile(); }
    const TSystemInfo &SystemInfo() const override { return m_Session->SystemInfo(); }
    QString LoginUserName() const override { return m_Session->LoginInfo().UserName; }
    void SetLastProfileUsed(const QString &path) override { m_Session->SetLastProfileUsed(path); }
    TComponent *WindowComponent() const override { return FormComponent; }
    TLanguage *FormLanguage() const override { return MainFormLang; }
    TMediaPlayer *FormMediaPlayer() const override { return MediaPlayer; }
    void TransferCallWithDialPad(TCall *call) override { m_Commands->TransferCallWithDialPad(call); }
    void CloseCodePromptOf(TCall *call) override { m_Commands->CloseCodePromptOf(call); }
    void PostToWindow(unsigned message) override;
    // The history's host, and the other areas' steps into the history.
    QString GetProfileDirPath() override { return m_Session->GetProfileDirPath(); }
    TCallFrameHost &CallFrameHost() override { return *m_Calls; }
    void SaveCallHistory() override { m_History->SaveCallHistory(); }
    void AddCallToHistoryList(THistoryList list, TCall *call) override { m_History->AddCallToHistoryList(list, call); }
    void RemoveCallFromHistoryList(THistoryList list, TCall *call) override {
        m_History->RemoveCallFromHistoryList(list, call);
    }
    void ShowCallHistoryFrame(bool shown) override { m_History->ShowFrame(shown); }
    void UpdateCallTag(TCall *call) override { m_History->UpdateCallTag(call); }

    // The command line's choices.
    int m_TraceLevel = 0;
    bool m_DemoMode = false;
    bool m_OnCall = false;
    // State the areas still to come take over.
    bool m_ServerAddressesPending = true;
    bool m_AppMinimized = false;
    bool m_FormShown = false;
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
    std::array<TMediaPlayer *, 8> m_QueueMediaPlayers{};
    TDialPadForm *m_CodeDialPad = nullptr;
    QWidget *_chatForm = nullptr;
    int m_LocalDirIndex = -1;
    int m_HollexDirIndex = -1;
    int m_OutlookDirIndex = -1;

    bool m_TerminateRequested = false;
    bool m_Terminating = false;
    std::unique_ptr<TSessionController> m_Session;
    std::unique_ptr<TProfileController> m_Profile;
    std::unique_ptr<TCallPresenter> m_Calls;
    std::unique_ptr<TCallCommands> m_Commands;
    std::unique_ptr<TDataFileRouter> m_DataFiles;
    std::unique_ptr<TCallHistoryController> m_History;
    const char *m_LastDispatchedHandler = "";
    bool m_Destroyed = false;
    QObject *m_ShortCutFilter = nullptr;
};

// The one main window; null before it is made and after it is gone.
extern TPultraForm *PultraForm;
