#pragma once
// The main window's layout: the bands from the menu bar down to the status bar, laid out by the
// window itself so that the heights the operator gives the call details and the held-calls/busy-lamp
// panel survive resizing, view changes and restarts; the splitters between them, the normal and
// compact views, the View menu, skin and fonts, and the applying of a freshly loaded profile to the
// whole window.
#include "console/mainform/AreaControls.h"
#include "console/mainform/AreaHost.h"
#include "console/mainform/layout/LayoutRules.h"

#include <QDateTime>
#include <QObject>
#include <QPointer>
#include <QStringList>

class TBLFManager;
class TCallPresenter;
class TClosingController;
class TDataFileRouter;
class TSessionController;
class TOperatorPanel;
class TParkSlotPanel;
class TLoginForm;
class TSearchViewSteps;
class TSkinData;
class TSkinForm;

// What the layout needs of the window and of the other areas.
class TLayoutHost : public virtual TAreaHost {
public:
    virtual bool IsMainFormActive() const = 0;
    virtual double DpiScale() const = 0;
    virtual TSkinForm &MainSkinForm() = 0;
    virtual TSkinData &MainSkinData() = 0;
    virtual TSkinData &ChildSkinData() = 0;
};

// What the panels and the lamp field ask of the layout.
class TLayoutSteps {
public:
    virtual ~TLayoutSteps() = default;
    // A bracket of changes laid out once at its end.
    virtual void BeginLayoutUpdate() = 0;
    virtual void EndLayoutUpdate() = 0;
    // The bands for the window's current size.
    virtual void RelayOut() = 0;
    // The client height changes by d pixels.
    virtual void GrowClientHeight(int d) = 0;
    virtual void ArrangeHeldCallsBLFPanel() = 0;
};

// The main-window controls the layout uses, each under its name in the widget tree.
struct TLayoutControls {
    PULTRA_AREA_CONTROLS(
        TLayoutControls, MainMenuBar, NormalViewMenuItem, CompactViewMenuItem, ViewToolBar, ViewBLF,
        ViewHeldCalls, ViewParkSlots, ViewHistory, ViewNoviceMode, KeyModeMenuItem, QueueModeMenuItem,
        DirectoryViewMenuItem, ConferenceViewMenuItem, MakeCallMenuItem, AnswerCallMenuItem, HangupMenuItem,
        HoldCallMenuItem, HoldAutoAnswerMenuItem, HoldAgainstMenuItem, AlternateCallsMenuItem,
        TransferCallMenuItem, TransferCompleteMenuItem, ReattemptTransferMenuItem, VMTransferMenuItem,
        ConferenceCallMenuItem, AddToConfMenuItem, AddToConfRoom1MenuItem, AddToConfRoom2MenuItem,
        IntrudeMenuItem, PageMenuItem, ReclaimCallMenuItem, RecordCallMenuItem, AnnotateCallMenuItem,
        SendMessageMenuItem, CallVoiceMailMenuItem, ParkMenuItem, UnparkMenuItem, PickupQueueMenuItem,
        PickupLineMenuItem, DirectorySearchMenuItem, DirectoryCallMenuItem, DirectoryProperties,
        DirectoryPropertiesMenuItem, ItemDetailsMenuItem, DirectorySendMailMenuItem,
        DirectorySendMessageMenuItem, SendInstantMessage, DialPadMenuItem, ConferenceRoom1MenuItem,
        ConferenceRoom2MenuItem, ToolsDoorRelease1, ToolsDoorRelease2, ToolsSendMail, HelpContents,
        MainToolBar, CompactViewButton, BorderPanel, CallDetailsPanel, AsidePanel, CallDetailsSplitter,
        DirectoryViewPanel, ScriptMemo, Splitter1, SystemModePanel, LeftQueueModePanel, RightQueueModePanel,
        LeftKeyModePanel, RightKeyModePanel, QueueButton, QueueStatusBar, LongestWaitTime, Splitter2,
        HeldCallsBLFPanel, HeldCallsPanel, HeldCallsBLFSplitter, BLFPanel, ParkSlotButtonPanel,
        ParkSlotButton, StatusBar, ShowUsersMenuItem, ShowGroupsMenuItem, ShowDirectoryEntriesMenuItem,
        UserCallMenuItem, UserNewSearchMenuItem, UserPropertiesMenuItem, UserSendMessageMenuItem,
        UserSendInstantMessage, GroupNewSearchMenuItem, GroupPropertiesMenuItem, DirEntryCallMenuItem,
        DirEntryNewSearchMenuItem, DirEntryPropertiesMenuItem, DirEntrySendMailMenuItem)
};

class TLayoutController : public QObject, public TLayoutSteps {
    Q_OBJECT
public:
    // session: the login's mode and dialog; dataFiles: the busy-lamp states' refresh.
    TLayoutController(TLayoutHost &host, const TLayoutControls &ui, const TSessionController &session,
                      TClosingController &closing, TDataFileRouter &dataFiles, TCallPresenter &calls,
                      TParkSlotPanel &parkSlots, TOperatorPanel &operatorPanel);
    ~TLayoutController() override;
    // The busy-lamp field, made after the layout: its pop-up's items take the lamp keys.
    void SetBLFManager(TBLFManager *lamps);
    // The search view, made after the layout: a profile's settings reach it.
    void LinkLaterAreas(TSearchViewSteps &searchView) { m_SearchView = &searchView; }
    TLayoutController(const TLayoutController &) = delete;
    TLayoutController &operator=(const TLayoutController &) = delete;

    void BeginLayoutUpdate() override;
    void EndLayoutUpdate() override;
    void LayoutPanels(int clientHeight, int clientWidth);
    void RelayOut() override;
    void GrowClientHeight(int d) override;
    void FormCanResize(int newWidth, int newHeight);

    // Splitters: the drags' verdicts (true when the drag is taken).
    bool Splitter1CanResize(int newHeight);
    bool Splitter2CanResize(int newHeight);
    void CallDetailsPanelResize();
    void CallDetailsSplitterMoved();
    void HeldCallsBLFPanelResize();
    void HeldCallsBLFSplitterMoved();
    // The vertical splitters moved by dx pixels.
    void DragCallDetailsSplitter(int dx);
    void DragHeldCallsBLFSplitter(int dx);

    void ArrangeHeldCallsBLFPanel() override;
    void ShowNormalView();
    void ShowCompactView();
    void ApplySkin();
    void ApplyFonts();
    // A profile's settings onto the whole window, the lamps' font with it.
    void ApplyLayoutSettings();

    // The View menu.
    void ViewToolBarClick();
    void ViewBLFClick();
    void ViewHeldCallsClick();
    void ViewParkSlotsClick();
    void ViewNoviceModeClick();
    void NormalViewMenuItemClick();
    void CompactViewMenuItemClick();
    void CompactViewButtonClick();
    void ApplicationHotKeyKeyDown();

    // The call display's throttled repaint and the incoming call's pop to the front.
    void ThrottledRepaint();
    void UpdateAppSize();

    // The lower limits the splitters keep.
    static constexpr int CallDetailsMinHeight = 60;
    static constexpr int HeldCallsBLFMinHeight = 40;
    // The window's smallest size.
    static constexpr int MinimumWindowWidth = 640;
    static constexpr int MinimumWindowHeight = 480;

    const QStringList &MonitoredQueues() const { return m_MonitoredQueues; }
    // Without a connection nothing is monitored any more.
    void ForgetMonitoring();
    bool TrackResize() const { return m_TrackResize; }

signals:
    // The skin was applied: the custom dialog skin, or null for the default look.
    void SkinApplied(const TSkinData *customChildSkin);
    // A conference room's monitoring started, or the room has no name: its members start over.
    void ConferenceRoomReset(int room);
    // A profile's settings are on the window: its texts follow in the language now chosen.
    void LanguageDue();

private:
    void ApplyWindowSettings();
    bool NormalView() const;
    TBandInput BandInput(int clientHeight) const;
    void SetBandGeometry(QWidget *band, int top, int width, int height, int offset);
    void SetViewMenus(bool compact);
    void ApplyColours();
    void RebuildPickupQueueMenu();
    void MonitorQueues(bool monitor);
    void RebuildPickupLineMenu();
    void MonitorConferences(bool monitor);
    void RebuildParkMenus(bool monitor);
    void ApplyShortCuts();
    void BindHandlers();

    // The lamp groups there are; none without the field.
    int BLFGroupCount() const;

    TLayoutHost &m_Host;
    const TLayoutControls m_Ui;
    const TSessionController &m_Session;
    TClosingController &m_Closing;
    TDataFileRouter &m_DataFiles;
    TCallPresenter &m_Calls;
    TParkSlotPanel &m_ParkSlots;
    TOperatorPanel &m_OperatorPanel;
    QPointer<TBLFManager> m_Lamps;
    TSearchViewSteps *m_SearchView = nullptr;
    int m_LayoutUpdateCount = 0;
    bool m_LayoutPending = false;
    bool m_InLayout = false;
    bool m_TrackResize = true;
    bool m_ApplyingSettings = false;
    QStringList m_MonitoredQueues;
    QStringList m_MonitoredParkSlots;
    QStringList m_MonitoredConferences;
    QDateTime m_LastRepaint;
    QObject *m_HotKey = nullptr;
};
