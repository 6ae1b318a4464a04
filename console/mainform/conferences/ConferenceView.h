#pragma once
// The main window's conference view: the directory and conference toggles, the conference list with
// its five-second refresh, the conferencing web-service client the phone system names, the commands
// that move the current call into a listed conference or a room, the opening of the room window and
// the engine's conference-monitor events.
#include "console/mainform/AreaControls.h"
#include "console/mainform/AreaHost.h"
#include "console/mainform/AreaTimer.h"

#include <QObject>
#include <QString>

#include <cstdint>
#include <memory>

class QAction;
class QObject;
class QTreeWidget;
class QTreeWidgetItem;
class TBLFManager;
class TCallPresenter;
class TConfListEntry;
class TConferenceRoomWindow;
class TDirectorySources;
class TDirectoryViewController;
class TDravoInterface;
class TSessionController;
class TSkinData;

class TConferenceViewHost : public virtual TAreaHost {
public:
    virtual bool IsMainFormActive() const = 0;
    virtual TSkinData &ChildSkinData() = 0;
};

// The main-window controls the conference view uses, each under its name in the widget tree.
struct TConferenceViewControls {
    PULTRA_AREA_CONTROLS(TConferenceViewControls, DirectoryViewMenuItem, ConferenceViewMenuItem,
                         AddToConfMenuItem, AddToConfRoom1MenuItem, AddToConfRoom2MenuItem,
                         ConferenceRoom1MenuItem, ConferenceRoom2MenuItem, ConferenceRoom1Button,
                         ConferenceRoom2Button, DirectoryViewButton, ConferenceViewButton,
                         ConferenceListPanel, ConferenceListView)
};

// What the call controls read of the conference list's selection.
class TConferenceSelection {
public:
    virtual ~TConferenceSelection() = default;
    virtual int ConferencesSelected() const = 0;
    virtual bool SelectedConferenceCanAddCall() const = 0;
};

class TConferenceView final : public QObject, public TConferenceSelection {
    Q_OBJECT
public:
    // The two views share the directory view's place: it switches its own panels and mode; the
    // sources hold the "Directory View Mode" (1 directory view, 0 conference view). The commands move
    // the call presenter's current call. The room window sees the calls and the session's phone
    // system through the view.
    TConferenceView(TConferenceViewHost &host, const TConferenceViewControls &ui,
                    TDirectoryViewController &directory, const TDirectorySources &sources,
                    TCallPresenter &calls, const TSessionController &session);
    ~TConferenceView() override;
    TConferenceView(const TConferenceView &) = delete;
    TConferenceView &operator=(const TConferenceView &) = delete;

    // The toggles, the list's header and selection, the commands, the timer and the engine's event.
    void ConnectControls();
    // The session's reset: the client and the conference rows go.
    void ResetSession();
    // The post-login start: the list starts empty.
    void StartSession();
    void FormDestroy();
    // The room window, made once the main window has read its start-up state (lamps: the busy lamps
    // it takes dropped members from, null without) and freed before the main window's end; null
    // before and after.
    void CreateRoomWindow(TBLFManager *lamps);
    void FreeRoomWindow();
    TConferenceRoomWindow *RoomWindow() const { return m_RoomWindow.get(); }
    // The text of a room's host box; empty without the room window.
    QString RoomHost(int room) const;

    void DirectoryViewButtonClick();
    void DirectoryViewMenuItemClick();
    void ConferenceViewButtonClick();
    void ConferenceViewMenuItemClick();
    void ShowConferenceListPanel();
    void RequestConferenceLists(bool clearUnselected);
    void RefreshConfListViewTimerTimer();
    QTimer &RefreshConfListViewTimer() { return m_RefreshTimer; }
    void KorvoSimpleConfList(const std::uint8_t *data, int len);
    void KorvoEnhancedConfList(const std::uint8_t *data, int len);
    void KorvoTFTPEnhancedConfURL(const std::uint8_t *data, int len);
    void RefreshConferenceListViewItems();
    QTreeWidgetItem *FindConferenceListItem(const QString &text) const;
    void SelectConferenceBySearchText();
    void ConferenceListViewSelectItem();
    void ListViewColumnClick(QObject *sender, int column);
    // Negative, 0 or positive as row 1 sorts before, with or after row 2.
    int ListViewCompare(const QTreeWidgetItem *row1, const QTreeWidgetItem *row2) const;
    void AddToConfMenuItemClick();
    void AddToConfRoomMenuItemClick(QObject *sender);
    void ConferenceRoomMenuItemClick(QObject *sender);
    void ConferenceRoomButtonClick(QObject *sender);
    void OpenConferenceRoom(int index);
    void TelephonyEngineMonitorConfChangedEvent(const QString &confId, int reason, const QString &extension);

    // The selection's share of the command enabling.
    int ConferencesSelected() const override;
    bool SelectedConferenceCanAddCall() const override;
    // The entry a row stands for; null for a row without one.
    TConfListEntry *EntryOfRow(const QTreeWidgetItem *row) const;

    int ConfListSortColumn() const { return m_ConfListSortColumn; }
    TDravoInterface *DravoInterface() const { return m_DravoInterface.get(); }

signals:
    // The conference list's selection, or the view shown, changed.
    void SelectionChanged();

private:
    QTreeWidget *View() const;
    void ClearRowsOfKind(int kind);
    void RequestMemberList(int room);
    int DirectoryViewMode() const;

    TConferenceViewHost &m_Host;
    const TConferenceViewControls m_Ui;
    TDirectoryViewController &m_Directory;
    const TDirectorySources &m_Sources;
    TCallPresenter &m_Calls;
    const TSessionController &m_Session;
    TAreaTimer m_RefreshTimer{"RefreshConfListViewTimer", 5000};
    int m_ConfListSortColumn = 0;
    QString m_EnhancedConfURL;
    std::unique_ptr<TDravoInterface> m_DravoInterface;
    std::unique_ptr<TConferenceRoomWindow> m_RoomWindow;
};
