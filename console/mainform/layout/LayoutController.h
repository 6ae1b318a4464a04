#pragma once
// The main window's layout: the bands from the menu bar down to the status bar, laid out by the
// window itself so that the heights the operator gives the call details and the held-calls/busy-lamp
// panel survive resizing, view changes and restarts; the splitters between them, the normal and
// compact views, the View menu, skin and fonts, and the applying of a freshly loaded profile to the
// whole window.
#include "console/mainform/AreaHost.h"
#include "console/mainform/layout/LayoutRules.h"

#include <QDateTime>
#include <QStringList>

class QObject;
class TBLFManager;
class TCallPresenter;
class TOperatorPanel;
class TParkSlotPanel;
class TLoginForm;
class TSkinData;
class TSkinForm;

// What the layout needs of the window and of the other areas.
class TLayoutHost : public virtual TAreaHost {
public:
    virtual TCallPresenter &Calls() = 0;
    virtual TParkSlotPanel &ParkSlots() = 0;
    virtual TOperatorPanel &OperatorPanel() = 0;
    virtual bool AdminMode() const = 0;
    virtual bool IsMainFormActive() const = 0;
    virtual double DpiScale() const = 0;
    virtual TSkinForm &MainSkinForm() = 0;
    virtual TSkinData &MainSkinData() = 0;
    virtual TSkinData &ChildSkinData() = 0;
    virtual void RestoreApplication() = 0;
    // The login dialog once the first login made it; null before.
    virtual TLoginForm *LoginDialog() const = 0;
    // Neighbours: the busy-lamp field, the conference-room window, the directory and search view,
    // and the language.
    virtual int BLFGroupCount() const = 0;
    // Its pop-up's items take the lamp keys; null until the field exists.
    virtual TBLFManager *BLFManager() const = 0;
    virtual void RefreshBLFStatus() = 0;
    virtual void ResetConferenceRoom(int room) = 0;
    // The conference-room window in that skin; null: in its own look.
    virtual void ApplyConferenceRoomSkin(const TSkinData *skin) = 0;
    virtual void ApplyDirectorySettings() = 0;
    virtual void RefreshSearchView() = 0;
    virtual void RefreshUserPanel() = 0;
    virtual void ReapplyLanguage() = 0;
};

class TLayoutController {
public:
    explicit TLayoutController(TLayoutHost &host);
    ~TLayoutController();
    TLayoutController(const TLayoutController &) = delete;
    TLayoutController &operator=(const TLayoutController &) = delete;

    void BeginLayoutUpdate();
    void EndLayoutUpdate();
    bool InLayoutUpdate() const { return m_LayoutUpdateCount > 0; }
    void LayoutPanels(int clientHeight, int clientWidth);
    // LayoutPanels for the window's current size.
    void RelayOut();
    void GrowClientHeight(int d);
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

    void ArrangeHeldCallsBLFPanel();
    void ShowNormalView();
    void ShowCompactView();
    void ApplySkin();
    void ApplyFonts();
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
    const QStringList &MonitoredParkSlots() const { return m_MonitoredParkSlots; }
    const QStringList &MonitoredConferences() const { return m_MonitoredConferences; }
    // Without a connection nothing is monitored any more.
    void ForgetMonitoring();
    bool TrackResize() const { return m_TrackResize; }

private:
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

    TLayoutHost &m_Host;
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
