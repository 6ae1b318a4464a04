/*
 * Runs the main window's directory view: the text in the search box is looked up in the shared
 * gp_Directory, and the outcome is a result list or a detail panel for a user, hunt group or
 * directory entry. Bind connects the controls first. Typing, toggles and double clicks then lead
 * through RefreshSearchView to RefreshDirectorySearch, which picks the entry for ShowEntryOf.
 * m_DirectoryPanel records what is shown (0 list, 1 user, 2 group, 3 directory entry), and menus,
 * calls and timers go by it. Status requests leave through TaggedRequestAsked, and the panel links
 * pass replies to the panels.
 */
#include "console/mainform/directoryview/DirectoryView.h"

#include "console/Browseutilunit.h"
#include "console/Localeutil.h"
#include "console/Phonenumberutil.h"
#include "console/SharedLists.h"
#include "console/calls/OnHoldFrame.h"
#include "console/mainform/ActiveForm.h"
#include "console/mainform/PultraFormControls.h"
#include "console/mainform/directoryview/SearchListModel.h"
#include "console/people/CustomCallForm.h"
#include "console/people/DirectoryProperties.h"
#include "console/people/ExternalEntryForm.h"
#include "console/people/GroupProperties.h"
#include "console/people/LocalDirectory.h"
#include "console/people/UserList.h"
#include "console/people/UserProperties.h"
#include "console/settings/ServerAddresses.h"
#include "console/widgets/Dialogutilunit.h"
#include "console/widgets/Listviewutil.h"
#include "engine/Lang.h"
#include "engine/TelephonyEngine.h"
#include "platform/StringList.h"

#include <QAbstractItemModel>
#include <QAction>
#include <QDesktopServices>
#include <QDir>
#include <QEvent>
#include <QHeaderView>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QTimer>
#include <QToolButton>
#include <QTreeView>

namespace {

// Goes to MakeCall when a selected entry is called while there is a current call; without a
// current call it is left out.
constexpr std::uint8_t FlagWhileHeld = 126;

TOpenUrlHook &OpenUrlHook() {
    static TOpenUrlHook hook;
    return hook;
}

// A hook, once set, takes the link in place of the desktop, and its result is returned as if the
// desktop had answered.
bool OpenUrl(const QUrl &url) {
    if (const TOpenUrlHook &hook = OpenUrlHook())
        return hook(url);
    return QDesktopServices::openUrl(url);
}

// A click and a double click on the search box (a line edit has no signal for either), a press on
// the directory view button.
class TDirectoryViewFilter : public QObject {
public:
    TDirectoryViewFilter(QObject *parent, TDirectoryViewController &view, QObject *searchBox,
                         QObject *viewButton)
        : QObject(parent), m_View(view), m_SearchBox(searchBox), m_ViewButton(viewButton) {}

    // Returns false throughout, so the widgets still get their events and this filter merely
    // watches. Qt sends a release after both presses of a double click, so a double click on the
    // search box also raises SearchBoxClicked twice. A resize matters for tree views and is
    // ignored for the other watched widgets.
    bool eventFilter(QObject *watched, QEvent *event) override {
        if (watched == m_SearchBox && event->type() == QEvent::MouseButtonDblClick)
            m_View.SearchEditBoxDblClick();
        else if (watched == m_SearchBox && event->type() == QEvent::MouseButtonRelease &&
                 static_cast<QMouseEvent *>(event)->button() == Qt::LeftButton)
            emit m_View.SearchBoxClicked();
        else if (watched == m_ViewButton && event->type() == QEvent::MouseButtonPress)
            m_View.DirectoryViewButtonMouseDown();
        else if (event->type() == QEvent::Resize)
            if (auto *list = qobject_cast<QTreeView *>(watched))
                TDirectoryViewController::FitListViewColumns(list);
        return false;
    }

private:
    TDirectoryViewController &m_View;
    QObject *m_SearchBox;
    QObject *m_ViewButton;
};

// `pos` must be in the coordinates of `view`. Item views report a context menu position relative
// to their viewport, hence the callers pass viewport(). A null menu shows nothing, which is how a
// detail panel still waiting for its data goes without a pop-up.
void ShowMenuAt(QMenu *menu, QWidget *view, const QPoint &pos) {
    if (menu)
        menu->popup(view->mapToGlobal(pos));
}

} // namespace

void SetOpenUrlHook(TOpenUrlHook hook) {
    OpenUrlHook() = std::move(hook);
}

TDirectoryViewController::TDirectoryViewController(TDirectoryViewHost &host, const TDirectoryViewControls &ui,
                                                   const TDirectoryViewNeighbours &areas)
    : m_Host(host), m_Ui(ui), m_Areas(areas) {}

// Copies both strings, so a caller may pass a temporary tag, as DirectoryPropertiesClick does.
void TDirectoryViewController::RequestTagged(const char *tag, const char *file, const QString &argument) {
    emit TaggedRequestAsked(QByteArray(tag), QByteArray(file), argument);
}

TDirectoryViewController::~TDirectoryViewController() {
    FreePanels();
}

// The kind comes from the panel shown and the name from the selected row, so the result is empty
// while the list or another panel is up.
QString TDirectoryViewController::SelectedSearchUserName() const {
    return SelectedSearchItemKind() == TEntryKind::User ? GetSelectedEntryKeyName() : QString();
}

// RefreshTimerTimer stops the timer at its first tick, so a start leads to one refresh. Starting
// again while it runs begins the wait anew.
void TDirectoryViewController::StartRefreshTimer() {
    m_RefreshTimer.start();
}

// Also good for one tick: UserPropertiesTimerTimer stops it and asks for the status once, however
// often it was started during the wait.
void TDirectoryViewController::StartUserPropertiesTimer() {
    m_UserPropertiesTimer.start();
}

void TDirectoryViewController::StopRefreshStatusTimer() {
    m_RefreshStatusTimer.stop();
}

// 1 is the directory view and 0 the conference view. It is asked of the sources each time and not
// kept here, so a change of the shared setting counts at once.
int TDirectoryViewController::DirectoryViewMode() const {
    return m_Areas.DirectorySources.DirectoryViewMode();
}

// Must run once: a second call would connect the handlers again, and one click would then run them
// twice. The search list is the context of the connections, so they end when it is destroyed. The
// lambdas hold `this`, so the controller must stay alive as long as the controls can send signals.
void TDirectoryViewController::Bind() {
    m_Model = m_Ui.SearchItemsModel;
    QObject *owner = m_Ui.SearchItemsListView;
    // Asked for at the time of use, because the contacts source can get another slot at a new
    // session or go back to -1 when it is switched off.
    m_Model->SetOutlookSlot([this] { return m_Areas.DirectorySources.OutlookDirIndex(); });
    // The delegate asks for the drop row through the lambda and so sees its current value, but a
    // change of the row needs a repaint, which RepaintSearchItem gives.
    m_Ui.SearchItemsListView->setItemDelegate(
        new TSearchListDelegate([this] { return m_DropHighlightRow; }, m_Ui.SearchItemsListView));
    QObject::connect(m_Ui.SearchEditBox, &QLineEdit::textChanged, owner, [this] { SearchEditBoxChange(); });
    QObject::connect(m_Ui.SearchItemsListView, &QTreeView::doubleClicked, owner,
                     [this] { SearchItemsListViewDblClick(); });
    QObject::connect(m_Ui.SearchItemsListView->header(), &QHeaderView::sectionClicked, owner,
                     [this](int column) { SearchItemsListViewColumnClick(column); });
    // The list must have its final model by now: setting another one gives the view a new
    // selection model, and this connection would stay with the old one.
    QObject::connect(m_Ui.SearchItemsListView->selectionModel(), &QItemSelectionModel::selectionChanged,
                     owner, [this] { SearchItemsListViewSelectItem(); });
    m_Ui.SearchItemsListView->setContextMenuPolicy(Qt::CustomContextMenu);
    QObject::connect(m_Ui.SearchItemsListView, &QWidget::customContextMenuRequested, owner,
                     [this](const QPoint &pos) {
                         ShowMenuAt(m_Ui.DirectoryPopupMenu, m_Ui.SearchItemsListView->viewport(), pos);
                     });
    QObject::connect(m_Ui.SearchResultsListView, &QTreeView::doubleClicked, owner,
                     [this] { SearchResultsListViewDblClick(); });
    // The row picked in the detail list decides which group member is called, so it counts as a
    // change of selection too.
    QObject::connect(m_Ui.SearchResultsListView->selectionModel(), &QItemSelectionModel::selectionChanged,
                     owner, [this] { SearchItemsListViewSelectItem(); });
    m_Ui.SearchResultsListView->setContextMenuPolicy(Qt::CustomContextMenu);
    QObject::connect(m_Ui.SearchResultsListView, &QWidget::customContextMenuRequested, owner,
                     [this](const QPoint &pos) {
                         // m_ResultsMenu is read at the click, since ShowDetailList changes it
                         // with the panel.
                         ShowMenuAt(m_ResultsMenu, m_Ui.SearchResultsListView->viewport(), pos);
                     });

    // The lambda runs the handler on this controller while the connection itself lives as long as
    // the search list.
    const auto bind = [owner, this](QAction *item, void (TDirectoryViewController::*handler)()) {
        QObject::connect(item, &QAction::triggered, owner, [this, handler] { (this->*handler)(); });
    };
    const auto bindButton = [owner, this](QToolButton *button, void (TDirectoryViewController::*handler)()) {
        QObject::connect(button, &QToolButton::clicked, owner, [this, handler] { (this->*handler)(); });
    };
    bindButton(m_Ui.DirectoryCallButton, &TDirectoryViewController::DirectoryCallMenuItemClick);
    for (QAction *item : {m_Ui.DirectoryCallMenuItem, m_Ui.UserCallMenuItem, m_Ui.DirEntryCallMenuItem})
        bind(item, &TDirectoryViewController::DirectoryCallMenuItemClick);
    bindButton(m_Ui.PropertiesButton, &TDirectoryViewController::DirectoryPropertiesClick);
    for (QAction *item :
         {m_Ui.DirectoryProperties, m_Ui.DirectoryPropertiesMenuItem, m_Ui.UserPropertiesMenuItem,
          m_Ui.GroupPropertiesMenuItem, m_Ui.DirEntryPropertiesMenuItem})
        bind(item, &TDirectoryViewController::DirectoryPropertiesClick);
    for (QAction *item : {m_Ui.DirectorySearchMenuItem, m_Ui.UserNewSearchMenuItem,
                          m_Ui.GroupNewSearchMenuItem, m_Ui.DirEntryNewSearchMenuItem})
        bind(item, &TDirectoryViewController::DirectorySearchMenuItemClick);
    for (QAction *item : {m_Ui.ToolsSendMail, m_Ui.DirectorySendMailMenuItem, m_Ui.DirEntrySendMailMenuItem})
        bind(item, &TDirectoryViewController::ToolsSendMailClick);
    bind(m_Ui.DirectoryExport, &TDirectoryViewController::DirectoryExportClick);
    bindButton(m_Ui.ShowUsersButton, &TDirectoryViewController::ShowUsersButtonClick);
    bindButton(m_Ui.ShowGroupsButton, &TDirectoryViewController::ShowGroupsButtonClick);
    bindButton(m_Ui.ShowDirectoryEntriesButton, &TDirectoryViewController::ShowDirectoryEntriesButtonClick);
    bind(m_Ui.ShowUsersMenuItem, &TDirectoryViewController::ShowUsersMenuItemClick);
    bind(m_Ui.ShowGroupsMenuItem, &TDirectoryViewController::ShowGroupsMenuItemClick);
    bind(m_Ui.ShowDirectoryEntriesMenuItem, &TDirectoryViewController::ShowDirectoryEntriesMenuItemClick);
    bind(m_Ui.CallGroupMenuItem, &TDirectoryViewController::CallGroupMenuItemClick);
    bind(m_Ui.CallGroupMemberMenuItem, &TDirectoryViewController::CallGroupMemberMenuItemClick);
    bind(m_Ui.DirEntryCallMobileMenuItem, &TDirectoryViewController::DirEntryCallMobileMenuItemClick);
    // aboutToShow comes before the menu appears, so its items are enabled or disabled for the
    // selection of that moment.
    const auto bindPopup = [owner, this](QMenu *menu, void (TDirectoryViewController::*handler)()) {
        QObject::connect(menu, &QMenu::aboutToShow, owner, [this, handler] { (this->*handler)(); });
    };
    bindPopup(m_Ui.DirectoryPopupMenu, &TDirectoryViewController::DirectoryPopupMenuPopup);
    bindPopup(m_Ui.UserEntryPopupMenu, &TDirectoryViewController::UserEntryPopupMenuPopup);
    bindPopup(m_Ui.GroupEntryPopupMenu, &TDirectoryViewController::GroupEntryPopupMenuPopup);
    bindPopup(m_Ui.DirectoryEntryPopupMenu, &TDirectoryViewController::DirectoryEntryPopupMenuPopup);
    const auto bindTimer = [owner, this](QTimer *timer, void (TDirectoryViewController::*handler)()) {
        QObject::connect(timer, &QTimer::timeout, owner, [this, handler] { (this->*handler)(); });
    };
    bindTimer(&m_UserPropertiesTimer, &TDirectoryViewController::UserPropertiesTimerTimer);
    bindTimer(&m_RefreshStatusTimer, &TDirectoryViewController::RefreshStatusTimerTimer);
    bindTimer(&m_DirectoryViewTimer, &TDirectoryViewController::DirectoryViewTimerTimer);
    bindTimer(&m_RefreshTimer, &TDirectoryViewController::RefreshTimerTimer);
    // The filter is a child of the search list and is freed with it.
    auto *filter = new TDirectoryViewFilter(owner, *this, m_Ui.SearchEditBox, m_Ui.DirectoryViewButton);
    m_Ui.SearchEditBox->installEventFilter(filter);
    m_Ui.DirectoryViewButton->installEventFilter(filter);
    // The lists are fitted again whenever their width changes: a fit made before the window's
    // layout would otherwise keep its narrow columns.
    m_Ui.SearchItemsListView->installEventFilter(filter);
    m_Ui.SearchResultsListView->installEventFilter(filter);
}

// A serial picked in the old session must not be looked up in the new one; 0 stands for no pick.
void TDirectoryViewController::ResetSession() {
    m_PickedEntry = 0;
    ResetSearchList();
}

// After this UserDetailPanel and GroupDetailPanel return null until an entry is shown again.
void TDirectoryViewController::FreePanels() {
    m_UserProperties.reset();
    m_GroupProperties.reset();
    m_DirectoryProperties.reset();
}

void TDirectoryViewController::ApplyLanguage() {
    // The rows' captions are translated as the rows are built.
    if (m_UserProperties)
        m_UserProperties->UpdateListView();
    if (m_GroupProperties)
        m_GroupProperties->UpdateListView();
    if (m_DirectoryProperties)
        m_DirectoryProperties->UpdateListView();
    TranslateListViewColumn(m_Ui.SearchItemsListView, 0, QStringLiteral("Name"));
    TranslateListViewColumn(m_Ui.SearchItemsListView, 1, QStringLiteral("Number"));
    TranslateListViewColumn(m_Ui.SearchResultsListView, 0, QStringLiteral("Property"));
    TranslateListViewColumn(m_Ui.SearchResultsListView, 1, QStringLiteral("Value"));
    // The space is added after the caption has been translated, so it is not part of the text that
    // is looked up.
    if (QAbstractItemModel *model = m_Ui.SearchResultsListView->model(); model && g_Language)
        model->setHeaderData(1, Qt::Horizontal,
                             QLatin1Char(' ') + model->headerData(1, Qt::Horizontal).toString());
}

// Null while there is no user panel, and a reply that comes then has nowhere to go. The link
// passes its calls straight to the panel without a check of its own, so ask for it anew for each
// use and do not keep it.
TUserDetailPanel *TDirectoryViewController::UserDetailPanel() {
    return m_UserProperties ? &m_UserPanelLink : nullptr;
}

// The same rule as for the user panel. A group panel goes more often: an emptied search box or a
// search that ends in the list frees it.
TGroupDetailPanel *TDirectoryViewController::GroupDetailPanel() {
    return m_GroupProperties ? &m_GroupPanelLink : nullptr;
}

QString TDirectoryViewController::TUserPanelLink::UserName() const {
    return m_Panel->UserName();
}

QString TDirectoryViewController::TUserPanelLink::DisplayName() const {
    return m_Panel->DisplayName();
}

QString TDirectoryViewController::TUserPanelLink::Extension() const {
    return m_Panel->Extension();
}

void TDirectoryViewController::TUserPanelLink::ProcessUserInfoReply(const QStringList &fields) {
    m_Panel->ProcessUserInfoReply(fields);
}

void TDirectoryViewController::TUserPanelLink::ProcessMemberOfReply(const QString &text) {
    m_Panel->ProcessMemberOfReply(text);
}

void TDirectoryViewController::TUserPanelLink::UpdateListView() {
    m_Panel->UpdateListView();
}

void TDirectoryViewController::TUserPanelLink::RefreshListView() {
    m_Panel->RefreshListView();
}

void TDirectoryViewController::TUserPanelLink::RefreshGroupStatus() {
    m_Panel->RefreshGroupStatusListItems();
}

QString TDirectoryViewController::TGroupPanelLink::GroupName() const {
    return m_Panel->GroupName();
}

QString TDirectoryViewController::TGroupPanelLink::GroupNumber() const {
    return m_Panel->GroupNumber();
}

void TDirectoryViewController::TGroupPanelLink::ProcessHuntListReply(const QString &text) {
    m_Panel->ProcessHuntListReply(text);
}

void TDirectoryViewController::TGroupPanelLink::ProcessHuntInfoReply(const QString &text) {
    m_Panel->ProcessHuntInfoReply(text);
}

void TDirectoryViewController::TGroupPanelLink::UpdateListView() {
    m_Panel->UpdateListView();
}

void TDirectoryViewController::TGroupPanelLink::RefreshListView() {
    m_Panel->RefreshListView();
}

void TDirectoryViewController::ResetSearchList() {
    if (m_Model)
        m_Model->Reset();
}

// Redraws the rows as they are, for a change in what they show; ResetSearchList is for a change in
// which entries there are or in their order.
void TDirectoryViewController::RedrawSearchList() {
    if (m_Model)
        m_Model->RedrawRows();
}

// False without an engine too, so a handler that has passed this test may use Engine() without a
// null check.
bool TDirectoryViewController::Connected() const {
    return Engine() && Engine()->Connected();
}

TTelephonyEngine *TDirectoryViewController::Engine() const {
    return m_Host.Engine();
}

// ---- Panels ----

void TDirectoryViewController::FitListViewColumns(QTreeView *view) {
    QHeaderView *header = view->header();
    // From the lists' own column widths each time, so that a fit in a narrow moment is undone by
    // the next one.
    const std::vector<int> widths(static_cast<std::size_t>(header->count()), kListColumnWidth);
    // The leading `::` picks the free function that works out the widths. Inside this class the
    // plain name would mean this method.
    const std::vector<int> fitted = ::FitListViewColumns(widths, view->width());
    for (int i = 0; i < static_cast<int>(fitted.size()); ++i)
        header->resizeSection(i, fitted[static_cast<std::size_t>(i)]);
}

// The three detail panels share one results list, so the caller hands over the menu that fits its
// rows, or null for none. The search list is hidden here, and ResetSearchView brings it back.
void TDirectoryViewController::ShowDetailList(QMenu *menu) {
    m_ResultsMenu = menu;
    m_Ui.SearchResultsPanel->show();
    FitListViewColumns(m_Ui.SearchResultsListView);
    m_Ui.BorderPanel->show();
    m_Ui.SearchItemsPanel->hide();
}

// With an empty search box the call does nothing, so no user panel opens without a search text.
// `withMenu` is false while the user's data is still awaited.
void TDirectoryViewController::ShowUserPanel(bool withMenu) {
    if (m_Ui.SearchEditBox->text().isEmpty())
        return;
    ShowDetailList(withMenu ? m_Ui.UserEntryPopupMenu : nullptr);
    m_DirectoryPanel = 1;
    // One of two timers keeps the status fresh, chosen by the B-side panel's mode.
    // m_RefreshStatusTimer is not started again while it runs, as a restart would put off its next
    // tick.
    if (m_Areas.Calls.BsidePanelMode() == 0)
        m_DirectoryViewTimer.start();
    else if (m_UserProperties && !m_RefreshStatusTimer.isActive())
        m_RefreshStatusTimer.start();
}

// A group's status is not polled. m_DirectoryViewTimer may still be running from a user panel; its
// next tick finds panel 2 and RefreshShownUser stops it.
void TDirectoryViewController::ShowGroupPanel(bool withMenu) {
    m_RefreshStatusTimer.stop();
    ShowDetailList(withMenu ? m_Ui.GroupEntryPopupMenu : nullptr);
    m_DirectoryPanel = 2;
}

void TDirectoryViewController::ShowDirectoryEntryPanel() {
    m_RefreshStatusTimer.stop();
    ShowDetailList(m_Ui.DirectoryEntryPopupMenu);
    m_DirectoryPanel = 3;
}

// Goes back to the list and ends both polling timers. The user and directory entry objects are not
// freed here, which is why other methods test m_DirectoryPanel as well as the pointer.
void TDirectoryViewController::ResetSearchView() {
    m_RefreshStatusTimer.stop();
    m_DirectoryViewTimer.stop();
    m_Ui.SearchItemsPanel->show();
    FitListViewColumns(m_Ui.SearchItemsListView);
    m_Ui.BorderPanel->show();
    m_Ui.SearchResultsPanel->hide();
    m_DirectoryPanel = 0;
}

void TDirectoryViewController::SetDirectoryViewMode(int mode) {
    if (gp_Directory)
        gp_Directory->DirectoryViewMode = mode;
}

void TDirectoryViewController::HideListPanels() {
    m_Ui.SearchItemsPanel->hide();
    m_Ui.SearchResultsPanel->hide();
}

// Clearing the text runs the search again through SearchEditBoxChange. The list's selection is
// cleared on its own because an already empty box raises no change. A mode other than 0 and 1 does
// nothing.
void TDirectoryViewController::ClearSearch() {
    const int mode = DirectoryViewMode();
    if (mode == 1 && m_DirectoryPanel == 0) {
        m_Ui.SearchEditBox->clear();
        m_Ui.SearchItemsListView->selectionModel()->clear();
    } else if (mode == 1 || mode == 0) {
        m_Ui.SearchEditBox->clear();
    }
}

QString TDirectoryViewController::SearchText() const {
    return m_Ui.SearchEditBox->text();
}

void TDirectoryViewController::ClearSearchText() {
    m_Ui.SearchEditBox->clear();
}

void TDirectoryViewController::FocusSearchBox() {
    m_Ui.SearchEditBox->setFocus();
}

bool TDirectoryViewController::SearchBoxFocused() const {
    return KeyFocusWidget(m_Host.Window()) == m_Ui.SearchEditBox;
}

// A key pressed elsewhere starts a new search: with "old" in the box, the key "a" leaves "a" and
// not "olda". clear() and insert() both raise a text change, so the search runs for the empty text
// first and then for the letter.
void TDirectoryViewController::TypeIntoSearch(QChar key) {
    QLineEdit *search = m_Ui.SearchEditBox;
    search->setFocus();
    if (!search->text().isEmpty())
        search->clear();
    search->insert(QString(key));
}

QColor TDirectoryViewController::SearchListColor() const {
    return m_Ui.SearchItemsListView->palette().color(QPalette::Base);
}

QAbstractItemView *TDirectoryViewController::SearchItemsList() const {
    return m_Ui.SearchItemsListView;
}

void TDirectoryViewController::FreeGroupPanel() {
    m_GroupProperties.reset();
}

// ---- Search ----

void TDirectoryViewController::RefreshSearchView() {
    // In the conference view the search box serves the conference list, which is told by a signal,
    // and the directory is not searched.
    const int mode = DirectoryViewMode();
    if (mode == 0) {
        emit ConferenceSearchChanged();
    } else if (mode == 1) {
        RefreshDirectorySearch();
    }
}

void TDirectoryViewController::ApplyDirectorySources() {
    m_Areas.DirectorySources.ApplySourceSettings();
}

// Works the flags out from the toggles and stores nothing. With users on and the other two off the
// result is name, number and users; without a manager it is name and number alone.
int TDirectoryViewController::SetDisplayFlags() const {
    int flags = SearchByName | SearchByNumber;
    if (const TDirectory *directory = gp_Directory) {
        if (directory->DisplayUsers)
            flags |= SearchUsers;
        if (directory->DisplayGroups)
            flags |= SearchHuntGroups;
        if (directory->DisplayDirectoryEntries)
            flags |= SearchDirectoryEntries;
    }
    return flags;
}

int TDirectoryViewController::SearchResultCount() const {
    return gp_Directory ? gp_Directory->ResultCount() : 0;
}

void TDirectoryViewController::RefreshDirectorySearch() {
    TDirectory *directory = gp_Directory;
    if (!directory)
        return;
    // The display toggles also decide which sources are enabled, so the sources are brought up to
    // date before the search reads them.
    ApplyDirectorySources();
    const int flags = SetDisplayFlags();
    // Taken before the search, which replaces the results. 0 stands for no single result.
    const TEntrySerial previous = directory->ResultCount() == 1 ? directory->Result(0)->Serial() : 0;
    const QString text = m_Ui.SearchEditBox->text();
    // Exact matching comes first, and the wider kind is tried when it finds nothing. An exact hit
    // is thus not buried among looser ones.
    int found = directory->Search(text, flags, false);
    if (found == 0)
        found = directory->Search(text, flags, true);
    m_Host.Trace("RefreshDirectorySearch(): %d found", found);
    // If one more typed letter leaves the same single user, the panel stays and no second request
    // goes out. A picked entry skips this branch, so a double click builds the panel anew.
    if (m_PickedEntry == 0 && found == 1 && previous != 0 && directory->Result(0)->Serial() == previous) {
        // The one entry shown already: its panel again, no request.
        m_Model->Reset();
        const TDirectoryEntry *entry = directory->Result(0);
        // The model's reset drops the selected row, which the call and properties handlers rely
        // on.
        SelectSearchItem(0);
        switch (entry->Type()) {
        case DirectoryEntryType:
        case LocalEntryType:
            ShowDirectoryEntryPanel();
            break;
        case UserEntryType:
            // While the reply is still awaited, the panel goes on without its pop-up menu.
            ShowUserPanel(!(m_UserProperties && m_UserProperties->AwaitingData));
            break;
        case HuntGroupEntryType:
            ShowGroupPanel(!(m_GroupProperties && m_GroupProperties->Pending));
            break;
        default:
            break;
        }
        return;
    }
    m_Model->Reset();
    // A new list starts at its first match; the list keeps its scroll position through a reset.
    m_Ui.SearchItemsListView->scrollToTop();
    TDirectoryEntry *entry = nullptr;
    // The pick outranks the number of matches. If the picked entry has gone in the meantime,
    // FindEntry gives null and the list is shown, even when there is a single match.
    if (m_PickedEntry != 0)
        entry = directory->FindEntry(m_PickedEntry);
    else if (found == 1)
        entry = directory->Result(0);
    if (!entry) {
        FreeGroupPanel();
        ResetSearchView();
        return;
    }
    ShowEntryOf(entry, found);
}

// Builds the panel object for the entry's type and puts it on show. Users and hunt groups start
// with a loading state and a request, and the reply fills them in later. A directory entry has its
// data at hand and needs no request. `resultCount` matters for the hunt group's focus choice
// alone.
void TDirectoryViewController::ShowEntryOf(TDirectoryEntry *entry, int resultCount) {
    SelectSearchItem(m_Model->RowOf(entry->Serial()));
    switch (entry->Type()) {
    case UserEntryType:
        FreeGroupPanel();
        // The old panel goes before the new one builds its rows.
        m_UserProperties.reset();
        m_UserProperties = std::make_unique<TUserProperties>(entry->KeyName(), m_Ui.SearchResultsModel,
                                                             gp_Directory, gp_UserList, entry->Serial());
        // Set before the request goes out, so that a search refreshed in the meantime can tell
        // that the reply is outstanding.
        m_UserProperties->AwaitingData = true;
        m_UserProperties->ShowLoading();
        ShowUserPanel(false);
        RequestTagged("UserInfo3|UserEntry:GetStatus", "nasystemw/user_info3", entry->Extension());
        break;
    case HuntGroupEntryType: {
        FreeGroupPanel();
        // Worked out now from the typed text and the number of matches, as both may have changed
        // by the time the reply comes.
        const bool focusNumber = GroupFocusNumber(resultCount, m_Ui.SearchEditBox->text(),
                                                  entry->GetDisplayNumber(), entry->GetDisplayName());
        m_GroupProperties = std::make_unique<TGroupProperties>(entry->KeyName(), m_Ui.SearchResultsModel,
                                                               focusNumber, gp_UserList);
        m_GroupProperties->Pending = true;
        m_GroupProperties->ShowLoading();
        ShowGroupPanel(false);
        RequestTagged("HuntList|GroupEntry:GetStatus", "nasystemw/hunt_list", QString());
        break;
    }
    default: {
        FreeGroupPanel();
        // Freed before its successor is built, as with the user panel, because both fill the same
        // results model.
        m_DirectoryProperties.reset();
        const int outlook = m_Areas.DirectorySources.OutlookDirIndex();
        // The test for 0 and above keeps -1, no contacts source, from matching an entry's source
        // index.
        m_DirectoryProperties = std::make_unique<TDirectoryProperties>(
            m_Ui.SearchResultsModel, gp_Directory, entry, outlook >= 0 && entry->SourceIndex() == outlook);
        ShowDirectoryEntryPanel();
        break;
    }
    }
}

// Replaces the earlier selection with the whole row and scrolls to it. The change reaches
// SearchItemsListViewSelectItem through the selection model. A negative row, meaning not in the
// list, leaves the selection as it is.
void TDirectoryViewController::SelectSearchItem(int row) {
    QTreeView *list = m_Ui.SearchItemsListView;
    if (row < 0 || !m_Model)
        return;
    const QModelIndex index = m_Model->index(row, 0);
    list->selectionModel()->setCurrentIndex(index,
                                            QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    list->scrollTo(index);
}

// ---- Selection ----

TDirectoryEntry *TDirectoryViewController::GetSelectedEntry() const {
    const QTreeView *list = m_Ui.SearchItemsListView;
    if (!m_Model || !list->selectionModel())
        return nullptr;
    const QModelIndexList rows = list->selectionModel()->selectedRows();
    // The entry belongs to its directory source, and a reload can free it. Keep its serial, not
    // the pointer, across anything that runs an event loop, as EditLocalEntry does.
    return rows.isEmpty() ? nullptr : m_Model->Entry(rows.first().row());
}

// The number has been through TranslateDialString, so callers hand it to MakeCall as it is. It is
// empty when nothing is selected.
QString TDirectoryViewController::GetSelectedEntryNumber() const {
    const TDirectoryEntry *entry = GetSelectedEntry();
    return entry ? TranslateDialString(entry->GetDisplayNumber()) : QString();
}

QString TDirectoryViewController::GetSelectedEntryKeyName() const {
    const TDirectoryEntry *entry = GetSelectedEntry();
    return entry ? entry->KeyName() : QString();
}

TEntryKind TDirectoryViewController::SelectedSearchItemKind() const {
    // The panel shown tells which pop-up menu the short-cuts act through.
    switch (m_DirectoryPanel) {
    case 1:
        return TEntryKind::User;
    case 2:
        return TEntryKind::Group;
    case 3:
        return TEntryKind::Directory;
    default:
        return TEntryKind::None;
    }
}

TDirectoryEntry *TDirectoryViewController::SearchItemEntry(int row) const {
    return m_Model ? m_Model->Entry(row) : nullptr;
}

// visualRect covers one column, so the rectangle is widened to the whole row. A row outside the
// list, such as -1 for none, is ignored.
void TDirectoryViewController::RepaintSearchItem(int row) {
    QTreeView *list = m_Ui.SearchItemsListView;
    if (!m_Model || row < 0 || row >= m_Model->rowCount())
        return;
    QRect rect = list->visualRect(m_Model->index(row, 0));
    rect.setLeft(0);
    rect.setRight(list->viewport()->width());
    list->viewport()->update(rect);
}

// Gives -1 without a group panel or a selected row. Otherwise GetMemberIndex decides, and the call
// handlers take a negative result as no member.
int TDirectoryViewController::SelectedMemberIndex() const {
    if (!m_GroupProperties)
        return -1;
    const QModelIndexList rows = m_Ui.SearchResultsListView->selectionModel()->selectedRows();
    return rows.isEmpty() ? -1 : m_GroupProperties->GetMemberIndex(rows.first());
}

int TDirectoryViewController::GroupMemberIndex(const QModelIndex &row) const {
    return m_GroupProperties ? m_GroupProperties->GetMemberIndex(row) : -1;
}

QString TDirectoryViewController::GroupMemberNumber(int index) const {
    return m_GroupProperties ? m_GroupProperties->GetMemberNumber(index) : QString();
}

bool TDirectoryViewController::IsMobileNumberItem(const QModelIndex &row) const {
    return m_DirectoryProperties && m_DirectoryProperties->IsMobileNumberItem(row);
}

// Read from the entry the panel was made for and not from the selected row. An empty number covers
// both a missing panel and a panel without an entry.
QString TDirectoryViewController::EntryPanelMobileNumber() const {
    if (!m_DirectoryProperties)
        return {};
    const TDirectoryEntry *entry = m_DirectoryProperties->Entry();
    return entry ? entry->MobileNumber() : QString();
}

// ---- Handlers ----

void TDirectoryViewController::SearchEditBoxChange() {
    // The typed-key shortcuts' mark holds for one change.
    if (m_ClearSearchOnChange) {
        // Taken down before clear(), because clear() raises a text change and enters this method
        // again. With the mark still up, that inner run would return here as well and the search
        // would not be refreshed. The inner run does the refresh, so the outer one ends.
        m_ClearSearchOnChange = false;
        m_Ui.SearchEditBox->clear();
        return;
    }
    if (m_Ui.SearchEditBox->text().isEmpty())
        FreeGroupPanel();
    // The search runs before the signal, so receivers that ask for the selection find the new
    // state.
    RefreshSearchView();
    emit SelectionChanged();
}

void TDirectoryViewController::SearchEditBoxDblClick() {
    ClearSearch();
}

// The press comes before the button changes its state, so isChecked still tells which view was
// open. Pressing the button of the view already shown clears the search.
void TDirectoryViewController::DirectoryViewButtonMouseDown() {
    if (m_Ui.DirectoryViewButton->isChecked())
        ClearSearch();
}

// Column 1, the number, sorts by mode 1 and any other column by mode 0. The list is reset because
// the order of the results behind its rows has changed.
void TDirectoryViewController::SearchItemsListViewColumnClick(int column) {
    if (TDirectory *directory = gp_Directory)
        directory->SetSortMode(column == 1 ? 1 : 0);
    ResetSearchList();
}

// Puts the entry's name in the search box and holds its serial in m_PickedEntry for the search
// this sets off. If two entries are both called "Reception", the one double-clicked is opened and
// not the list of two. setText runs the search before it returns, so the pick can be taken back
// right after.
void TDirectoryViewController::SearchItemsListViewDblClick() {
    const TDirectoryEntry *entry = GetSelectedEntry();
    if (!entry)
        return;
    m_PickedEntry = entry->Serial();
    const QString name = entry->GetDisplayName();
    QLineEdit *search = m_Ui.SearchEditBox;
    if (search->text() == name)
        RefreshSearchView(); // the same text raises no change
    else
        search->setText(name);
    m_PickedEntry = 0;
}

void TDirectoryViewController::SearchItemsListViewSelectItem() {
    emit SelectionChanged();
    const TDirectoryEntry *entry = GetSelectedEntry();
    // The mail item goes by the search list's selection, even when the change came from the detail
    // list.
    m_Ui.ToolsSendMail->setEnabled(DirectoryViewMode() == 1 && entry && !entry->GetEmailAddress().isEmpty());
}

void TDirectoryViewController::SearchResultsListViewDblClick() {
    DirectoryPropertiesClick();
}

// The panel, the selected entry and the panel object must all agree. Callers that get true may use
// m_GroupProperties without a check of their own.
bool TDirectoryViewController::GroupPanelShown() const {
    const TDirectoryEntry *entry = GetSelectedEntry();
    return m_DirectoryPanel == 2 && entry && entry->Type() == HuntGroupEntryType && m_GroupProperties;
}

// Puts the current call among the held calls before dialling, if there is one and the frame
// exists. The engine is not checked here, so the caller must have done that.
void TDirectoryViewController::MakeCall(const QString &number, bool holdCurrent) {
    TDirectoryViewCalls &calls = m_Areas.Calls;
    if (holdCurrent && calls.GetCurrentCall() && calls.GetHeldCallsFrame())
        calls.GetHeldCallsFrame()->AddHeldCall(calls.GetCurrentCall());
    Engine()->MakeCall(number);
}

// Tries three numbers in turn: the member selected in an open group panel, the selected entry's
// number, and the typed text. The first one that is not empty is dialled and ends the method.
void TDirectoryViewController::DirectoryCallMenuItemClick() {
    if (!m_Host.IsMainFormActive() || DirectoryViewMode() != 1 || !Engine())
        return;
    if (GroupPanelShown()) {
        const int member = SelectedMemberIndex();
        if (member >= 0) {
            // A member without a number to dial falls through to the selected entry, which is then
            // the group itself, so the group's number is called.
            const QString number = StripDialString(m_GroupProperties->GetMemberNumber(member));
            if (!number.isEmpty()) {
                Engine()->MakeCall(number);
                return;
            }
        }
    }
    TDirectoryViewCalls &calls = m_Areas.Calls;
    const QString number = GetSelectedEntryNumber();
    if (!number.isEmpty()) {
        // The current call is put among the held calls before the new one is made, and the new
        // call then carries FlagWhileHeld.
        if (TCall *current = calls.GetCurrentCall()) {
            if (calls.GetHeldCallsFrame())
                calls.GetHeldCallsFrame()->AddHeldCall(current);
            Engine()->MakeCall(number, QString(), FlagWhileHeld);
        } else {
            Engine()->MakeCall(number);
        }
        ClearSearch();
        return;
    }
    QLineEdit *search = m_Ui.SearchEditBox;
    if (search->text().isEmpty())
        return;
    // Typed text that leaves nothing to dial makes no call and stays in the box.
    const QString typed = StripDialString(search->text());
    if (typed.isEmpty())
        return;
    MakeCall(typed, true);
    search->clear();
}

// Calls the group's own number, whichever member row is selected. The group panel must be open,
// and Connected covers a missing engine.
void TDirectoryViewController::CallGroupMenuItemClick() {
    if (!m_Host.IsMainFormActive() || !Connected() || DirectoryViewMode() != 1 || m_DirectoryPanel != 2 ||
        !m_GroupProperties)
        return;
    const QString number = StripDialString(m_GroupProperties->GroupNumber());
    if (!number.isEmpty())
        Engine()->MakeCall(number);
}

void TDirectoryViewController::CallGroupMemberMenuItemClick() {
    if (!m_Host.IsMainFormActive() || !Connected() || DirectoryViewMode() != 1 || m_DirectoryPanel != 2 ||
        !m_GroupProperties)
        return;
    // Unlike DirectoryCallMenuItemClick, this does not fall back on the group's number: without a
    // member row no call is made.
    const int member = SelectedMemberIndex();
    if (member < 0)
        return;
    const QString number = StripDialString(m_GroupProperties->GetMemberNumber(member));
    if (!number.isEmpty())
        Engine()->MakeCall(number);
}

// Works from the selected row, so the entry's panel need not be open. An entry without a mobile
// number leaves the search as it was; after a call it is cleared.
void TDirectoryViewController::DirEntryCallMobileMenuItemClick() {
    if (!m_Host.IsMainFormActive() || !Engine())
        return;
    const TDirectoryEntry *entry = GetSelectedEntry();
    if (!entry)
        return;
    const QString number = TranslateDialString(entry->MobileNumber());
    if (number.isEmpty())
        return;
    Engine()->MakeCall(number);
    ClearSearch();
}

void TDirectoryViewController::DirectorySearchMenuItemClick() {
    if (!m_Host.IsMainFormActive())
        return;
    FreeGroupPanel();
    // The B-side panel's mode is set even when the box is already empty and no new search follows.
    m_Areas.Calls.SetBsidePanelMode(0);
    QLineEdit *search = m_Ui.SearchEditBox;
    if (!search->text().isEmpty())
        search->clear();
}

// ---- Properties ----

void TDirectoryViewController::DirectoryPropertiesClick() {
    m_Host.Trace("DirectoryPropertiesClick");
    if (!m_Host.IsMainFormActive() || DirectoryViewMode() != 1)
        return;
    TDirectory *directory = gp_Directory;
    // The entry comes from what is on show. A user panel holds a serial, which is looked up anew
    // because the directory may have been reloaded; a directory entry panel names its entry
    // itself; the list and the group panel go by the selected row.
    TDirectoryEntry *entry = nullptr;
    if (m_DirectoryPanel == 1 && m_UserProperties)
        entry = directory ? directory->FindEntry(m_UserProperties->EntrySerial()) : nullptr;
    else if (m_DirectoryPanel == 3 && m_DirectoryProperties)
        entry = m_DirectoryProperties->Entry();
    else
        entry = GetSelectedEntry();
    if (!entry)
        return;
    if (entry->Type() == HuntGroupEntryType) {
        // The tag carries the group's key name after the colon. The string built for it lives
        // until the call returns, by which time RequestTagged has made its copy.
        RequestTagged(("HuntList|GroupStatusForm:" + entry->KeyName().toStdString()).c_str(),
                      "nasystemw/hunt_list", QString());
        return;
    }
    // The entry's data is copied and announced first, so that receivers have it before the reply
    // to the user request or any dialog below.
    EntryAttributes_t forwarding = entry->Attributes();
    forwarding.EmailAddress = entry->GetEmailAddress();
    emit ForwardingEntryChosen(forwarding);
    if (entry->Type() == UserEntryType) {
        RequestTagged("UserInfo3|DirectoryForm:GetStatus", "nasystemw/user_info3", entry->KeyName());
        return;
    }
    // Entries of the local file can be edited; what is neither user, hunt group nor local opens in
    // the external entry form.
    if (IsLocalFileEntry(entry)) {
        EditLocalEntry(entry->Serial(), forwarding);
        return;
    }
    TExternalEntryForm form(m_Host.Window(), &forwarding, &m_Host.ChildSkinData());
    ShowModalNoShortCut(&form);
}

// Takes a serial and a copy of the attributes, because the entry itself may not last as long as
// the dialog. The dialog edits four fields through `record`, and the other attributes pass through
// unchanged. Any result but 1 leaves the entry and the file as they were.
void TDirectoryViewController::EditLocalEntry(TEntrySerial serial, EntryAttributes_t attributes) {
    CustomCallEntry_t record;
    record.Name = attributes.Name;
    record.Number = attributes.PhoneNumber;
    record.ScriptFile = attributes.ScriptFile;
    record.MediaFile = attributes.MediaFile;
    TCustomCallForm form(m_Host.Window(), &record, false, &m_Host.ChildSkinData());
    if (ShowModalNoShortCut(&form) != 1)
        return;
    attributes.Name = record.Name;
    attributes.PhoneNumber = record.Number;
    attributes.ScriptFile = record.ScriptFile;
    attributes.MediaFile = record.MediaFile;
    emit ForwardingEntryChosen(attributes);
    // Found again: the dialog's loop may have let a reload free it, and a reload still running
    // would free it after the edit.
    TLocalDirectory *local = m_Areas.DirectorySources.LocalDirectory();
    if (local)
        local->FinishLoading();
    TDirectoryEntry *entry = gp_Directory ? gp_Directory->FindEntry(serial) : nullptr;
    // The file is written after Update has accepted the change; a refused update or a vanished
    // entry ends here with nothing saved.
    if (!entry || !local || !entry->Update(attributes))
        return;
    local->SaveToFile();
    if (m_DirectoryPanel == 3 && m_DirectoryProperties) {
        m_DirectoryProperties->RefreshListView();
        // A new name goes into the search box, which searches again and so keeps the panel on the
        // renamed entry. With the name unchanged there is nothing to search for.
        if (m_Ui.SearchEditBox->text() != entry->GetDisplayName())
            m_Ui.SearchEditBox->setText(entry->GetDisplayName());
    } else if (m_DirectoryPanel == 0) {
        m_Model->RedrawRows();
    }
}

// ---- Send Email and the export ----

void TDirectoryViewController::ToolsSendMailClick() {
    // The desktop's mail program takes the link: no contacts store is needed for it.
    if (!m_Host.IsMainFormActive())
        return;
    const TDirectoryEntry *entry = GetSelectedEntry();
    const QString address = entry ? entry->GetEmailAddress() : QString();
    QUrl url;
    // With no entry selected the address is empty and takes the same test.
    if (!MailtoUrl(address, url)) {
        m_Host.Trace("ToolsSendMailClick: the address is refused");
        return;
    }
    OpenUrl(url);
}

// Writes the directory as comma-separated lines to a file the user picks. It borrows the manager's
// one result list for this, so the view's own search has to be run again at the end, whether or
// not the file could be written.
void TDirectoryViewController::DirectoryExportClick() {
    TDirectory *directory = gp_Directory;
    const QString folder = GetUserDataPath(QStringLiteral("\\Data"));
    QDir().mkpath(folder);
    TOpenFileRequest request;
    request.Owner = m_Host.Window();
    request.Title = TranslateMessage(QStringLiteral("Export Directory"));
    request.DefaultExtension = QStringLiteral("csv");
    request.Filter =
        OpenFileFilter(QStringLiteral("Comma-separated value files (*.csv)|*.csv|All files (*.*)|*.*"));
    // Checked because mkpath may have failed; the dialog then gets no starting folder.
    if (QDir(folder).exists())
        request.Folder = folder;
    QString chosen;
    if (!BrowseForSaveFile(request, chosen) || !directory)
        return;
    // The empty text keeps what is typed in the box from narrowing the export, but the display
    // toggles still count: with users switched off the file has no users.
    directory->Search(QString(), SetDisplayFlags(), true);
    // The search has replaced the results that the list's rows stood for, so the rows are reset at
    // once.
    ResetSearchList();
    TStringList lines;
    for (int i = 0; i < directory->ResultCount(); ++i) {
        const TDirectoryEntry *entry = directory->Result(i);
        TStringList fields;
        fields.Add(entry->GetDisplayName());
        fields.Add(entry->GetDisplayNumber());
        fields.Add(entry->MobileNumber());
        fields.Add(entry->FaxNumber());
        fields.Add(entry->GetEmailAddress());
        lines.Add(fields.CommaText());
    }
    // Sorted as finished lines, which begin with the display name.
    lines.Sort();
    if (!lines.SaveToFile(chosen, TTextEncoding::UTF16LE))
        m_Host.Trace("DirectoryExportClick: the file was not written");
    // The export used the list's results: the list follows the search box again.
    RefreshSearchView();
}

// ---- Toggles ----

void TDirectoryViewController::ShowUsersButtonClick() {
    // Button and menu item stand for the same toggle, so the new state is stored and copied to the
    // other one. setChecked raises neither clicked nor triggered, the signals Bind uses, so the
    // two handlers do not call each other.
    if (gp_Directory)
        gp_Directory->DisplayUsers = m_Ui.ShowUsersButton->isChecked();
    m_Ui.ShowUsersMenuItem->setChecked(m_Ui.ShowUsersButton->isChecked());
    SearchEditBoxChange();
}

// Stores the setting before the search is refreshed, because SetDisplayFlags reads it from the
// manager.
void TDirectoryViewController::ShowGroupsButtonClick() {
    if (gp_Directory)
        gp_Directory->DisplayGroups = m_Ui.ShowGroupsButton->isChecked();
    m_Ui.ShowGroupsMenuItem->setChecked(m_Ui.ShowGroupsButton->isChecked());
    RefreshSearchView();
}

// This toggle reaches further than the flags: ApplySourceSettings also enables or disables the
// local file and the contacts by it during the refresh.
void TDirectoryViewController::ShowDirectoryEntriesButtonClick() {
    if (gp_Directory)
        gp_Directory->DisplayDirectoryEntries = m_Ui.ShowDirectoryEntriesButton->isChecked();
    m_Ui.ShowDirectoryEntriesMenuItem->setChecked(m_Ui.ShowDirectoryEntriesButton->isChecked());
    RefreshSearchView();
}

// The way from the menu: the item has changed its check mark before triggered is raised, so its
// state is the one to store and to copy to the button.
void TDirectoryViewController::ShowUsersMenuItemClick() {
    if (!m_Host.IsMainFormActive())
        return;
    if (gp_Directory)
        gp_Directory->DisplayUsers = m_Ui.ShowUsersMenuItem->isChecked();
    m_Ui.ShowUsersButton->setChecked(m_Ui.ShowUsersMenuItem->isChecked());
    RefreshSearchView();
}

void TDirectoryViewController::ShowGroupsMenuItemClick() {
    if (!m_Host.IsMainFormActive())
        return;
    if (gp_Directory)
        gp_Directory->DisplayGroups = m_Ui.ShowGroupsMenuItem->isChecked();
    m_Ui.ShowGroupsButton->setChecked(m_Ui.ShowGroupsMenuItem->isChecked());
    RefreshSearchView();
}

void TDirectoryViewController::ShowDirectoryEntriesMenuItemClick() {
    if (!m_Host.IsMainFormActive())
        return;
    if (gp_Directory)
        gp_Directory->DisplayDirectoryEntries = m_Ui.ShowDirectoryEntriesMenuItem->isChecked();
    m_Ui.ShowDirectoryEntriesButton->setChecked(m_Ui.ShowDirectoryEntriesMenuItem->isChecked());
    RefreshSearchView();
}

// Brings the buttons and panels in line with the settings, then the sources. ApplyViewToggles puts
// up the panel of the directory view alone, so in mode 0 the signal lets the conference side
// follow.
void TDirectoryViewController::ApplyDirectorySettings() {
    ApplyViewToggles();
    if (m_Areas.DirectorySources.DirectoryViewMode() == 0)
        emit ConferenceViewApplied();
    m_Areas.DirectorySources.ApplyDirectorySettings();
}

void TDirectoryViewController::ApplyViewToggles() {
    const TDirectory *directory = gp_Directory;
    if (!directory)
        return;
    // This table and `on` run in parallel and must keep the same order: users, groups, directory
    // entries.
    const std::pair<QToolButton *, QAction *> toggles[] = {
        {m_Ui.ShowUsersButton, m_Ui.ShowUsersMenuItem},
        {m_Ui.ShowGroupsButton, m_Ui.ShowGroupsMenuItem},
        {m_Ui.ShowDirectoryEntriesButton, m_Ui.ShowDirectoryEntriesMenuItem}};
    const bool on[] = {directory->DisplayUsers, directory->DisplayGroups, directory->DisplayDirectoryEntries};
    for (int i = 0; i < 3; ++i) {
        // Setting a check mark from here runs no click handler, so nothing is written back to the
        // settings and no search starts.
        toggles[i].first->setChecked(on[i]);
        toggles[i].second->setChecked(on[i]);
    }
    // Any mode other than 1 marks the conference view's button and menu item.
    const bool directoryView = directory->DirectoryViewMode == 1;
    m_Ui.DirectoryViewButton->setChecked(directoryView);
    m_Ui.DirectoryViewMenuItem->setChecked(directoryView);
    m_Ui.ConferenceViewButton->setChecked(!directoryView);
    m_Ui.ConferenceViewMenuItem->setChecked(!directoryView);
    if (directoryView) {
        m_Ui.ConferenceListPanel->hide();
        m_Ui.DirectoryViewPanel->show();
    }
}

// Builds the rows again from what the panel already holds; no request goes out.
void TDirectoryViewController::RefreshUserPanel() {
    if (m_UserProperties)
        m_UserProperties->UpdateListView();
}

// Needs a live local source as well as a matching slot, because the slot is -1 when no such source
// is registered.
bool TDirectoryViewController::IsLocalFileEntry(const TDirectoryEntry *entry) const {
    const TDirectoryViewSources &sources = m_Areas.DirectorySources;
    return entry && sources.LocalDirectory() && entry->SourceIndex() == sources.LocalDirIndex();
}

// Gives back the caption instead of the entry, so that SelectLocalFileItem can find the row again
// after a reload has replaced the entries. The selection is cleared, and an empty result means
// that no local entry was selected.
QString TDirectoryViewController::TakeLocalFileSelection() {
    const TDirectoryEntry *entry = GetSelectedEntry();
    if (!IsLocalFileEntry(entry))
        return {};
    const QString caption = entry->GetDisplayName();
    m_Ui.SearchItemsListView->selectionModel()->clear();
    return caption;
}

// The source is compared as well as the caption, so a user or contact of the same name is passed
// over. Of two local entries with one caption the first row is taken. When none fits, the
// selection is left alone.
void TDirectoryViewController::SelectLocalFileItem(const QString &caption) {
    if (!m_Model || caption.isEmpty())
        return;
    for (int row = 0; row < m_Model->rowCount(); ++row) {
        const TDirectoryEntry *entry = m_Model->Entry(row);
        if (IsLocalFileEntry(entry) && entry->GetDisplayName() == caption) {
            SelectSearchItem(row);
            return;
        }
    }
}

// ---- Pop-up menus ----

TDirectoryPopupInputs TDirectoryViewController::PopupInputs() const {
    // Gathers the state the menus depend on into plain values, so that DecideDirectoryPopups can
    // decide without the widgets.
    TDirectoryPopupInputs in;
    in.Connected = Connected();
    in.ViewMode = DirectoryViewMode();
    in.SearchTextPresent = !m_Ui.SearchEditBox->text().isEmpty();
    in.ShowUsersEnabled = m_Ui.ShowUsersButton->isEnabled();
    in.ShowGroupsEnabled = m_Ui.ShowGroupsButton->isEnabled();
    in.ShowEntriesEnabled = m_Ui.ShowDirectoryEntriesButton->isEnabled();
    const ServerAddresses_t &addresses = m_Areas.Session.ServerAddresses();
    // One portal address or the cloud account is enough.
    in.InstantMessagingConfigured = addresses.PortalPrimaryConfigured ||
                                    addresses.PortalSecondaryConfigured || addresses.CloudAccountEnabled;
    in.DirectoryPanel = m_DirectoryPanel;
    in.GroupPanelExists = m_GroupProperties != nullptr;
    in.MemberRowSelected = SelectedMemberIndex() != -1;
    // Without a selected entry the fields filled here keep their defaults.
    if (const TDirectoryEntry *entry = GetSelectedEntry()) {
        in.EntrySelected = true;
        in.EntryType = entry->Type();
        in.DisplayNumber = entry->GetDisplayNumber();
        in.MobileNumber = entry->MobileNumber();
        in.EmailAddress = entry->GetEmailAddress();
        in.Extension = entry->Extension();
        if (entry->Type() == UserEntryType) {
            TMessagingInputs messaging;
            // The entry may have no match in the user list. MessagingFlag is then false, and
            // UserFound tells that case from a user with messaging off.
            const TUserListEntry *user = gp_UserList ? gp_UserList->FindByName(entry->KeyName()) : nullptr;
            messaging.UserFound = user != nullptr;
            messaging.EntryUserName = entry->KeyName();
            messaging.MessagingFlag = user && user->MessagingEnabled();
            m_Host.FillMessagingInputs(messaging);
            in.Messaging = MessagingAllowed(messaging);
        }
    }
    return in;
}

// The four pop-up handlers take the same decision and apply the part that belongs to their menu.
// It is worked out when the menu opens, so the items need no update when the selection changes.
void TDirectoryViewController::DirectoryPopupMenuPopup() {
    const TDirectoryPopupDecision d = DecideDirectoryPopups(PopupInputs());
    m_Ui.DirectoryCallMenuItem->setEnabled(d.DirectoryCall);
    m_Ui.DirectorySendMailMenuItem->setEnabled(d.DirectorySendMail);
    m_Ui.DirectorySendMessageMenuItem->setEnabled(d.DirectorySendMessage);
    m_Ui.DirectoryPropertiesMenuItem->setEnabled(d.DirectoryProperties);
    m_Ui.ShowUsersMenuItem->setEnabled(d.ShowUsers);
    m_Ui.ShowGroupsMenuItem->setEnabled(d.ShowGroups);
    m_Ui.ShowDirectoryEntriesMenuItem->setEnabled(d.ShowEntries);
    m_Ui.SendInstantMessage->setVisible(d.InstantMessageVisible);
    m_Ui.SendInstantMessage->setEnabled(d.InstantMessage);
}

void TDirectoryViewController::UserEntryPopupMenuPopup() {
    const TDirectoryPopupDecision d = DecideDirectoryPopups(PopupInputs());
    m_Ui.UserCallMenuItem->setEnabled(d.UserCall);
    m_Ui.UserSendMessageMenuItem->setEnabled(d.UserSendMessage);
    m_Ui.UserPropertiesMenuItem->setEnabled(d.UserProperties);
    m_Ui.UserSendInstantMessage->setEnabled(d.UserInstantMessage);
}

// The member item depends on the row selected in the detail list, which PopupInputs reads through
// SelectedMemberIndex.
void TDirectoryViewController::GroupEntryPopupMenuPopup() {
    const TDirectoryPopupDecision d = DecideDirectoryPopups(PopupInputs());
    m_Ui.CallGroupMenuItem->setEnabled(d.CallGroup);
    m_Ui.GroupPropertiesMenuItem->setEnabled(d.GroupProperties);
    m_Ui.CallGroupMemberMenuItem->setEnabled(d.CallGroupMember);
}

void TDirectoryViewController::DirectoryEntryPopupMenuPopup() {
    const TDirectoryPopupDecision d = DecideDirectoryPopups(PopupInputs());
    m_Ui.DirEntryCallMenuItem->setEnabled(d.DirEntryCall);
    m_Ui.DirEntryCallMobileMenuItem->setEnabled(d.DirEntryCallMobile);
    m_Ui.DirEntrySendMailMenuItem->setEnabled(d.DirEntrySendMail);
    m_Ui.DirEntryPropertiesMenuItem->setEnabled(d.DirEntryProperties);
}

// ---- Timers ----

void TDirectoryViewController::UserPropertiesTimerTimer() {
    // Stopped first, so that one start gives one request. The view may have changed during the
    // wait, and then nothing is asked.
    m_UserPropertiesTimer.stop();
    if (m_DirectoryPanel == 1 && m_UserProperties && DirectoryViewMode() == 1)
        RequestTagged("UserInfo3|UserEntry:RefreshStatus", "nasystemw/user_info3",
                      m_UserProperties->UserName());
}

// The tick shared by the two polling timers; `timer` must be the one that fired. While the user
// panel is open in the directory view, the status is asked for again. The first tick that finds it
// closed stops the timer, so it does not run on when a panel is left without stopping it.
void TDirectoryViewController::RefreshShownUser(QTimer &timer) {
    if (DirectoryViewMode() == 1 && m_DirectoryPanel == 1 && m_UserProperties)
        RequestTagged("UserInfo3|UserEntry:RefreshStatus", "nasystemw/user_info3",
                      m_UserProperties->UserName());
    else
        timer.stop();
}

void TDirectoryViewController::RefreshStatusTimerTimer() {
    RefreshShownUser(m_RefreshStatusTimer);
}

void TDirectoryViewController::DirectoryViewTimerTimer() {
    RefreshShownUser(m_DirectoryViewTimer);
}

void TDirectoryViewController::RefreshTimerTimer() {
    // Stopped before the signal, so a receiver that starts the timer again is not undone.
    m_RefreshTimer.stop();
    emit RefreshUserAsked();
}
