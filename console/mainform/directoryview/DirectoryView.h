#pragma once
// The directory view of the main window: the search box and the search list over the directory
// manager's results, the three detail panels it creates, frees and switches (the replies they wait
// for are the data-file router's), the panel's buttons and four pop-up menus, calling from the
// directory, the Properties command, Send Email, the export and the timers that keep a shown user's
// details current. The picked entry is a serial, so nothing freed is read between a double click and
// its search.
#include "console/mainform/AreaControls.h"
#include "console/mainform/AreaHost.h"
#include "console/mainform/AreaTimer.h"
#include "console/mainform/callcommands/CallCommands.h"
#include "console/mainform/datafiles/DataFileRouter.h"
#include "console/mainform/directoryview/DirectoryViewNeighbours.h"
#include "console/mainform/directoryview/DirectoryViewRules.h"
#include "console/mainform/dragdrop/DragDrop.h"
#include "console/people/Directory.h"
#include "engine/EntryKinds.h"

#include <QColor>
#include <QModelIndex>
#include <QObject>
#include <QString>
#include <QUrl>

#include <functional>
#include <memory>

class QMenu;
class QPoint;
class QTreeView;
class TDirectoryProperties;
class TGroupProperties;
class TSearchListModel;
class TSkinData;
class TTelephonyEngine;
class TUserProperties;
struct ServerAddresses_t;

// What the directory view needs of the window.
class TDirectoryViewHost : public virtual TAreaHost {
public:
    virtual bool IsMainFormActive() const = 0;
    virtual TSkinData &ChildSkinData() = 0;
    // Messaging's part of the messaging test: its state, the operator's user name and the entry's cloud
    // address; nothing while there is no messaging.
    virtual void FillMessagingInputs(TMessagingInputs &in) const = 0;
};

// The areas made before the view that it calls, each through the interface the view declares for it
// (DirectoryViewNeighbours.h): the session's server-address record, the sources (their view mode and
// settings) and the call presenter; the data-file router follows its requests by signals.
struct TDirectoryViewNeighbours {
    TDirectoryViewSession &Session;
    TDirectoryViewSources &DirectorySources;
    TDirectoryViewCalls &Calls;
};

// What Send Email hands the desktop; tests put a hook in place. An empty hook restores the desktop.
using TOpenUrlHook = std::function<bool(const QUrl &url)>;
void SetOpenUrlHook(TOpenUrlHook hook);

// The main-window controls the directory view uses, each under its name in the widget tree.
struct TDirectoryViewControls {
    PULTRA_AREA_CONTROLS(TDirectoryViewControls, DirectoryViewMenuItem, ConferenceViewMenuItem,
                         DirectorySearchMenuItem, DirectoryCallMenuItem, DirectoryProperties,
                         DirectorySendMailMenuItem, DirectorySendMessageMenuItem, SendInstantMessage,
                         DirectoryExport, ToolsSendMail, DirectoryViewButton, ConferenceViewButton,
                         BorderPanel, DirectoryViewPanel, SearchEditBox, DirectoryCallButton,
                         PropertiesButton, ShowUsersButton, ShowGroupsButton, ShowDirectoryEntriesButton,
                         SearchItemsPanel, SearchItemsListView, SearchItemsModel, SearchResultsPanel,
                         SearchResultsListView, SearchResultsModel, ConferenceListPanel, DirectoryPopupMenu,
                         ShowUsersMenuItem, ShowGroupsMenuItem, ShowDirectoryEntriesMenuItem,
                         DirectoryPropertiesMenuItem, UserEntryPopupMenu, UserCallMenuItem,
                         UserNewSearchMenuItem, UserPropertiesMenuItem, UserSendMessageMenuItem,
                         UserSendInstantMessage, GroupEntryPopupMenu, CallGroupMenuItem,
                         CallGroupMemberMenuItem, GroupNewSearchMenuItem, GroupPropertiesMenuItem,
                         DirectoryEntryPopupMenu, DirEntryCallMenuItem, DirEntryCallMobileMenuItem,
                         DirEntryNewSearchMenuItem, DirEntryPropertiesMenuItem, DirEntrySendMailMenuItem)
};

// What the call presenter and the layout ask of the search view: its selection, its refresh and
// the directory settings.
class TSearchViewSteps {
public:
    virtual ~TSearchViewSteps() = default;
    // The selection; null and empty without one.
    virtual TDirectoryEntry *GetSelectedEntry() const = 0;
    virtual QString GetSelectedEntryNumber() const = 0;
    virtual void RefreshSearchView() = 0;
    virtual void RefreshUserPanel() = 0;
    // The view's toggles and panel, then the sources, which the next search reads.
    virtual void ApplyDirectorySettings() = 0;
    // The search box emptied, and given the focus.
    virtual void ClearSearchText() = 0;
    virtual void FocusSearchBox() = 0;
    // The search list's background, which a custom skin's queue panels take.
    virtual QColor SearchListColor() const = 0;
};

class TDirectoryViewController final : public QObject,
                                       public TSearchViewSteps,
                                       public TCommandsSearchView,
                                       public TDropSearchView,
                                       public TReplySearchView {
    Q_OBJECT
public:
    TDirectoryViewController(TDirectoryViewHost &host, const TDirectoryViewControls &ui,
                             const TDirectoryViewNeighbours &areas);
    // Messaging, made after the view, tells its part of the test of a user entry; the window links
    // it once both exist.
    // Frees the panels it made.
    ~TDirectoryViewController() override;
    TDirectoryViewController(const TDirectoryViewController &) = delete;
    TDirectoryViewController &operator=(const TDirectoryViewController &) = delete;

    // Binds the controls, menus and timers; once the widget tree exists.
    void Bind();
    // The session's reset: no picked entry, the list emptied.
    void ResetSession();
    // The detail panel objects freed (the window's end, before the lists they read).
    void FreePanels();
    // The panels' rows and the lists' column captions in the language now applied.
    void ApplyLanguage();
    // The detail panel of each kind; null while there is none.
    const TUserProperties *UserProperties() const { return m_UserProperties.get(); }
    const TGroupProperties *GroupProperties() const { return m_GroupProperties.get(); }
    const TDirectoryProperties *DirectoryProperties() const { return m_DirectoryProperties.get(); }
    // The panels as the data-file replies feed them.
    TUserDetailPanel *UserDetailPanel() override;
    TGroupDetailPanel *GroupDetailPanel() override;
    // The directory manager's results changed or entries went: the list follows it again.
    void ResetSearchList();
    // Presence or entries changed: the rows drawn again.
    void RedrawSearchList();
    // The directory settings onto the toggles, the view buttons and the panel shown.
    void ApplyDirectorySettings() override;
    // The user panel's rows built again for the display settings, when there is a user panel.
    void RefreshUserPanel() override;
    // Around the options dialog, whose settings may read the local file again: the caption of the
    // selected local-file entry (empty for any other), with the selection cleared; afterwards the
    // local-file entry of exactly that caption selected again, when there still is one.
    QString TakeLocalFileSelection();
    void SelectLocalFileItem(const QString &caption);

    // Operations of the window.
    void RefreshSearchView() override;
    void RefreshDirectorySearch();
    void ApplyDirectorySources();
    int SetDisplayFlags() const;
    void ShowUserPanel(bool withMenu) override;
    void ShowGroupPanel(bool withMenu) override;
    void ShowDirectoryEntryPanel();
    void ResetSearchView();
    // The conference view's switch: the directory's view mode, and both lists out of its way.
    void SetDirectoryViewMode(int mode);
    void HideListPanels();
    void ClearSearch() override;
    // The search box: its text, emptied, focused, and typed into by the typed-key shortcuts.
    QString SearchText() const override;
    void ClearSearchText() override;
    void FocusSearchBox() override;
    bool SearchBoxFocused() const override;
    void TypeIntoSearch(QChar key) override;
    bool ClearSearchOnChange() const override { return m_ClearSearchOnChange; }
    void SetClearSearchOnChange(bool on) override { m_ClearSearchOnChange = on; }
    QColor SearchListColor() const override;
    // Both lists' columns are this wide until the list is too narrow for them.
    static constexpr int kListColumnWidth = 175;
    static void FitListViewColumns(QTreeView *view);
    TDirectoryEntry *GetSelectedEntry() const override;
    QString GetSelectedEntryNumber() const override;
    QString GetSelectedEntryKeyName() const override;
    TEntryKind SelectedSearchItemKind() const;
    int DirectoryPanel() const override { return m_DirectoryPanel; }
    TEntrySerial PickedEntry() const { return m_PickedEntry; }
    int SearchResultCount() const override;
    // The selected item's user name when it is a user; empty otherwise.
    QString SelectedSearchUserName() const override;
    // The replies' share of the timers: the selected user's refresh, the user panel's, the status.
    void StartRefreshTimer() override;
    void StartUserPropertiesTimer() override;
    void StopRefreshStatusTimer() override;
    QTimer &UserPropertiesTimer() { return m_UserPropertiesTimer; }
    QTimer &RefreshStatusTimer() { return m_RefreshStatusTimer; }
    QTimer &DirectoryViewTimer() { return m_DirectoryViewTimer; }
    QTimer &RefreshTimer() { return m_RefreshTimer; }

    // The call drops' parts.
    TDirectoryEntry *SearchItemEntry(int row) const override;
    void RepaintSearchItem(int row) override;
    void SetDropHighlightRow(int row) override { m_DropHighlightRow = row; }
    int DropHighlightRow() const { return m_DropHighlightRow; }
    int GroupMemberIndex(const QModelIndex &row) const override;
    QString GroupMemberNumber(int index) const override;
    bool IsMobileNumberItem(const QModelIndex &row) const override;
    QString EntryPanelMobileNumber() const override;
    void SelectSearchItem(int row);
    QAbstractItemView *SearchItemsList() const override;

    // Handlers.
    void SearchEditBoxChange();
    void SearchEditBoxDblClick();
    void SearchItemsListViewColumnClick(int column);
    void SearchItemsListViewDblClick() override;
    void SearchItemsListViewSelectItem();
    void SearchResultsListViewDblClick();
    void DirectoryCallMenuItemClick();
    void DirectoryPropertiesClick();
    void DirectorySearchMenuItemClick();
    void ToolsSendMailClick();
    void DirectoryExportClick();
    void ShowUsersButtonClick();
    void ShowGroupsButtonClick();
    void ShowDirectoryEntriesButtonClick();
    void ShowUsersMenuItemClick();
    void ShowGroupsMenuItemClick();
    void ShowDirectoryEntriesMenuItemClick();
    void DirectoryPopupMenuPopup();
    void UserEntryPopupMenuPopup();
    void GroupEntryPopupMenuPopup();
    void DirectoryEntryPopupMenuPopup();
    void CallGroupMenuItemClick();
    void CallGroupMemberMenuItemClick();
    void DirEntryCallMobileMenuItemClick();
    void DirectoryViewButtonMouseDown();
    void UserPropertiesTimerTimer();
    void RefreshStatusTimerTimer();
    void DirectoryViewTimerTimer();
    void RefreshTimerTimer();

signals:
    // The selected entry, or the search that decides it, changed.
    void SelectionChanged();
    // In the conference view (mode 0) the search box's text picks the conference.
    void ConferenceSearchChanged();
    // The directory settings chose the conference view: its list panel shown and its lists asked for.
    void ConferenceViewApplied();
    // A left click released on the search box.
    void SearchBoxClicked();
    // A tagged data-file request, whose reply fills the panel shown.
    void TaggedRequestAsked(const QByteArray &tag, const QByteArray &file, const QString &argument);
    // The directory entry whose forwarding the user-directory dialog edits.
    void ForwardingEntryChosen(const EntryAttributes_t &entry);
    // The user the replies last told of, asked about again.
    void RefreshUserAsked();

private:
    // The panel objects behind the replies' interfaces; each reads the panel the view has at the call.
    class TUserPanelLink final : public TUserDetailPanel {
    public:
        explicit TUserPanelLink(const std::unique_ptr<TUserProperties> &panel) : m_Panel(panel) {}
        QString UserName() const override;
        QString DisplayName() const override;
        QString Extension() const override;
        void ProcessUserInfoReply(const QStringList &fields) override;
        void ProcessMemberOfReply(const QString &text) override;
        void UpdateListView() override;
        void RefreshListView() override;
        void RefreshGroupStatus() override;

    private:
        const std::unique_ptr<TUserProperties> &m_Panel;
    };
    class TGroupPanelLink final : public TGroupDetailPanel {
    public:
        explicit TGroupPanelLink(const std::unique_ptr<TGroupProperties> &panel) : m_Panel(panel) {}
        QString GroupName() const override;
        QString GroupNumber() const override;
        void ProcessHuntListReply(const QString &text) override;
        void ProcessHuntInfoReply(const QString &text) override;
        void UpdateListView() override;
        void RefreshListView() override;

    private:
        const std::unique_ptr<TGroupProperties> &m_Panel;
    };

    void RequestTagged(const char *tag, const char *file, const QString &argument);
    // The toggles, the view buttons and the panel shown for the directory settings.
    void ApplyViewToggles();
    void FreeGroupPanel();
    bool IsLocalFileEntry(const TDirectoryEntry *entry) const;
    void ShowDetailList(QMenu *menu);
    void ShowEntryOf(TDirectoryEntry *entry, int resultCount);
    // The group panel's selected member row; -1 for none.
    int SelectedMemberIndex() const;
    bool GroupPanelShown() const;
    void MakeCall(const QString &number, bool holdCurrent);
    void RefreshShownUser(QTimer &timer);
    TDirectoryPopupInputs PopupInputs() const;
    void EditLocalEntry(TEntrySerial serial, EntryAttributes_t attributes);
    bool Connected() const;
    TTelephonyEngine *Engine() const;
    int DirectoryViewMode() const;

    TDirectoryViewHost &m_Host;
    const TDirectoryViewControls m_Ui;
    TDirectoryViewNeighbours m_Areas;
    TSearchListModel *m_Model = nullptr;
    // The detail list's pop-up menu of the panel shown; null for none.
    QMenu *m_ResultsMenu = nullptr;
    TAreaTimer m_UserPropertiesTimer{"UserPropertiesTimer", 250};
    TAreaTimer m_RefreshStatusTimer{"RefreshStatusTimer", 1000};
    TAreaTimer m_DirectoryViewTimer{"DirectoryViewTimer", 2000};
    TAreaTimer m_RefreshTimer{"RefreshTimer", 1000};
    int m_DirectoryPanel = 0;
    TEntrySerial m_PickedEntry = 0;
    // The row a call dragged over the list would drop on, as the drag last said; -1 for none.
    int m_DropHighlightRow = -1;
    // Each made when a search settles on one entry of its kind and kept until the next of that kind
    // (the group's until the search leaves it); DirectoryPanel() says whose rows the detail list shows.
    std::unique_ptr<TUserProperties> m_UserProperties;
    std::unique_ptr<TGroupProperties> m_GroupProperties;
    std::unique_ptr<TDirectoryProperties> m_DirectoryProperties;
    TUserPanelLink m_UserPanelLink{m_UserProperties};
    TGroupPanelLink m_GroupPanelLink{m_GroupProperties};
    // The typed-key shortcuts' mark: the search box's next change empties it.
    bool m_ClearSearchOnChange = false;
};
