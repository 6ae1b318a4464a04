#pragma once
// The console's main window, a shell over its area controllers: it builds the widget tree
// (PultraFormControls), the engine components and the shared objects, makes one controller per area
// (session, profile, call presenter, call commands, call history, data-file router, directory
// sources, status bar, closing and tray, layout, park-slot panel, operator panel, upgrade check),
// gives each the neighbours it calls (LinkLaterAreas for those made after it), connects what areas
// announce to the neighbours that act on it (the receiver as context), wires the engine's events to them and
// serves each as its host, runs the start-up from Start() and dispatches the program's window messages.
#include "console/SharedLists.h"
#include "console/mainform/PultraFormControls.h"
#include "console/mainform/WindowReplyReads.h"
#include "console/mainform/blf/BLFHost.h"
#include "console/mainform/callcommands/CallCommands.h"
#include "console/mainform/callpresenter/CallPresenter.h"
#include "console/mainform/closing/ClosingController.h"
#include "console/mainform/conferences/ConferenceView.h"
#include "console/mainform/directorysources/DirectorySources.h"
#include "console/mainform/directoryview/DirectoryView.h"
#include "console/mainform/dragdrop/DragDrop.h"
#include "console/mainform/history/CallHistoryController.h"
#include "console/mainform/history/CallHistoryRules.h"
#include "console/mainform/languages/LanguageController.h"
#include "console/mainform/layout/LayoutController.h"
#include "console/mainform/messaging/InstantMessaging.h"
#include "console/mainform/operatorpanel/OperatorPanel.h"
#include "console/mainform/parkslots/ParkSlotPanel.h"
#include "console/mainform/profile/ProfileController.h"
#include "console/mainform/session/SessionController.h"
#include "console/mainform/session/StartUpRules.h"
#include "console/mainform/statusbar/StatusBarController.h"
#include "console/mainform/upgrade/UpgradeCheck.h"
#include "console/settings/LoginInfo.h"
#include "console/settings/ProfileSections.h"
#include "console/settings/ServerAddresses.h"
#include "engine/EntryKinds.h"
#include "engine/WindowMessages.h"
#include "platform/Messages.h"
#include "platform/SkinData.h"
#include "platform/SkinForm.h"

#include <QDateTime>
#include <QElapsedTimer>
#include <QMainWindow>
#include <QString>
#include <QStringList>
#include <QTimer>
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

class QKeyEvent;
class TCall;
class TCallInfoFrame;
class TCallList;
class TCallListItem;
class TDirectoryEntry;
class TLineControl;
class TSplashScreen;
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
                    private TCallHistoryControllerHost,
                    private TDirectorySourcesHost,
                    private TStatusBarHost,
                    private TClosingHost,
                    private TLayoutHost,
                    private TParkSlotPanelHost,
                    private TOperatorPanelHost,
                    private TLanguageHost,
                    private TDragDropHost,
                    private TUpgradeHost,
                    private TDirectoryViewHost,
                    private TConferenceViewHost,
                    private TInstantMessagingHost {
    Q_OBJECT

public:
    // Builds the window, its areas and the shared objects; nothing is shown and no login runs.
    // `arguments`: the command line after the program's name as the program was given it; null
    // takes what the class library left of it.
    explicit TPultraForm(QWidget *owner = nullptr, std::optional<QStringList> arguments = std::nullopt);
    ~TPultraForm() override;
    // The start-up once the event loop runs: the splash, the display checks and the first login.
    void Start();
    // The splash that the program showed before it built the window, and the clock started with the
    // program: Start keeps it up until its time has passed on that clock. Without one, Start shows its
    // own for the whole time.
    void TakeStartUpSplash(std::unique_ptr<TSplashScreen> splash, const QElapsedTimer &started);

    // The areas.
    TSessionController &Session() { return *m_Session; }
    const TSessionController &Session() const { return *m_Session; }
    TProfileController &Profile() { return *m_Profile; }
    const TProfileController &Profile() const { return *m_Profile; }
    TCallPresenter &Calls() { return *m_Calls; }
    const TCallPresenter &Calls() const { return *m_Calls; }
    TCallCommands &Commands() { return *m_Commands; }
    const TCallCommands &Commands() const { return *m_Commands; }
    TDataFileRouter &DataFiles() { return *m_DataFiles; }
    TCallHistoryController &History() { return *m_History; }
    TDirectorySources &DirectorySources() { return *m_DirectorySources; }
    TStatusBarController &StatusBarArea() { return *m_StatusBar; }
    TClosingController &Closing() { return *m_Closing; }
    TLayoutController &Layout() { return *m_Layout; }
    TParkSlotPanel &ParkSlots() { return *m_ParkSlots; }
    TOperatorPanel &OperatorPanel() { return *m_OperatorPanel; }
    TLanguageController &Languages() { return *m_Language; }
    TDragDropController &DragDrop() { return *m_DragDrop; }
    TUpgradeController &Upgrade() { return *m_Upgrade; }
    TDirectoryViewController &DirectoryView() { return *m_DirectoryView; }
    TConferenceView *Conferences() { return m_Conferences.get(); }
    TInstantMessaging &Messaging() { return *m_Messaging; }
    // The busy-lamp field, for the profile and the tests.
    TBLFManager *BLFManager() const override { return m_BLFArea ? m_BLFArea->Field() : nullptr; }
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

    // Start-up and life.
    void ParseCommandLine(const std::optional<QStringList> &given);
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

    // Help.
    void HelpContentsActionExecute();
    void HelpIndexActionExecute();
    void HelpAboutActionExecute();

    // The shared lists, as the dialogs reach them.
    TDirectoryList *GetDirectoryList() const;
    THuntList *GetTmpHuntList() const override { return TmpHuntList; }

    // The command line's choices, and the demo engine that serves demo mode.
    int TraceLevel() const override { return m_TraceLevel; }
    bool DemoMode() const override { return m_DemoMode; }
    TDemoEngine *DemoEngine() const { return m_DemoEngine; }

    // The message handler table: each message's handler in the area that owns it, with its name.
    using TMessageHandler = void (*)(TPultraForm &form, TMessage &msg);
    struct TMessageMapEntry {
        UINT Number;
        TMessageHandler Handler;
        const char *Name;
    };
    static const std::vector<TMessageMapEntry> &MessageMap();
    // The name of the handler Dispatch called last; empty before the first (for tests).
    const char *LastDispatchedHandler() const { return m_LastDispatchedHandler; }

protected:
    bool TraceOn() const override;
    void WriteTrace(const std::string &text) const override;
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void changeEvent(QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    // The areas freed one by one in an order where none is called once it is gone.
    void EndAreas();
    void LinkLaterAreas();
    // What each area announces, connected to the areas that follow it once all of them exist: one
    // function per announcing area, a signal's followers connected in the order Qt is to call them.
    void ConnectSession();
    void ConnectProfile();
    void ConnectParkSlots();
    void ConnectOperatorPanel();
    void ConnectLayout();
    void ConnectLanguage();
    void ConnectDirectorySources();
    void ConnectDirectoryView();
    void ConnectMessaging();
    void ConnectClosing();
    // The call presenter's announcements, and what the call controls read (the views' selections
    // among them).
    void ConnectCallPresenter();
    void ConnectDataFileRouter();
    // The constructor's and Start's steps.
    void BuildForm();
    void CreateDemoEngine();
    void InstallShortCuts();
    void ShowSplash();
    void RunFirstLogin();
    void ShowBrowseDialog();
    void FinishStartUp();
    void CreateComponents();
    void ConnectHandlers();
    void CreateSharedObjects();
    // Runs the enabled item that has the key; refresh sets the items' states first.
    bool MenuTakesShortCut(QWidget *menu, QKeyEvent *key, const std::function<void()> &refresh = {});
    void InstallShortCutFilter();

    // What every area sees of the window.
    QWidget *Window() override { return this; }
    TTelephonyEngine *Engine() const override { return TelephonyEngine; }
    // The session's host.
    THollexConfig *Config() const override { return HollexConfig; }
    TSkinData &MainSkinData() override { return SkinData; }
    TSkinData &ChildSkinData() override { return bsChildSkinData; }
    void FillMessagingInputs(TMessagingInputs &in) const override;
    // The profile's host: the search view and the directory sources around the options dialog.
    QString TakeLocalFileSelection() override { return m_DirectoryView->TakeLocalFileSelection(); }
    bool ConnectOutlook() override { return m_DirectorySources->ConnectOutlook(); }
    void RequestTerminate(const char *location) override;
    void ResetSessionAreas() override;
    void StartSessionAreas(LoginInfo_t *login, bool adminMode) override;
    void ShowMainWindow() override;
    // The profile's, the call presenter's and the call commands' hosts.
    TComponent *WindowComponent() const override { return FormComponent; }
    TLanguage *FormLanguage() const override { return MainFormLang; }
    TMediaPlayer *FormMediaPlayer() const override { return MediaPlayer; }
    void PostToWindow(unsigned message) override;
    // The data-file router's host.
    bool OnCallOption() const override { return m_OnCall; }
    // Closing's and the layout's hosts.
    TTrayIcon *TrayIcon() const override { return bsTrayIcon; }
    HWND WindowHandle() const override { return Handle(); }
    bool FormShown() const override { return m_FormShown; }
    // The layout's, the park-slot panel's and the operator panel's hosts.
    double DpiScale() const override { return m_DpiScale; }
    TSkinForm &MainSkinForm() override { return SkinForm; }
    // The language switch's host.
    THHComp *FormHelp() const override { return HHComp; }
    // The command line's choices.
    int m_TraceLevel = 0;
    bool m_DemoMode = false;
    bool m_OnCall = false;
    // The window's own state: shown once, its screen's scale, the splash it took over from main and
    // the time since it was made.
    bool m_FormShown = false;
    double m_DpiScale = 1.0;
    std::unique_ptr<TSplashScreen> m_StartUpSplash;
    QElapsedTimer m_Started;

    // Shared objects: the demo phone system, the dialogs' second hunt-group list and the lamp field's
    // area; null before the window makes them and after it frees them.
    TDemoEngine *m_DemoEngine = nullptr;
    THuntList *TmpHuntList = nullptr;
    std::unique_ptr<TBLFArea> m_BLFArea;

    bool m_TerminateRequested = false;
    bool m_Terminating = false;
    std::unique_ptr<TSessionController> m_Session;
    std::unique_ptr<TProfileController> m_Profile;
    std::unique_ptr<TCallPresenter> m_Calls;
    std::unique_ptr<TCallCommands> m_Commands;
    std::unique_ptr<TDataFileRouter> m_DataFiles;
    std::unique_ptr<TCallHistoryController> m_History;
    std::unique_ptr<TDirectorySources> m_DirectorySources;
    std::unique_ptr<TStatusBarController> m_StatusBar;
    std::unique_ptr<TClosingController> m_Closing;
    std::unique_ptr<TParkSlotPanel> m_ParkSlots;
    std::unique_ptr<TOperatorPanel> m_OperatorPanel;
    std::unique_ptr<TLayoutController> m_Layout;
    std::unique_ptr<TLanguageController> m_Language;
    std::unique_ptr<TDragDropController> m_DragDrop;
    std::unique_ptr<TUpgradeController> m_Upgrade;
    std::unique_ptr<TDirectoryViewController> m_DirectoryView;
    std::unique_ptr<TConferenceView> m_Conferences;
    std::unique_ptr<TInstantMessaging> m_Messaging;
    TWindowReplyReads m_ReplyReads{{m_Session, m_Profile, m_Calls, m_Commands, m_DirectorySources, m_Upgrade,
                                    m_DirectoryView, m_BLFArea}};
    const char *m_LastDispatchedHandler = "";
    bool m_Destroyed = false;
    QObject *m_ShortCutFilter = nullptr;
};

// The one main window; null before it is made and after it is gone.
extern TPultraForm *PultraForm;
