/*
 * Switches the main window between the directory and the conference list, keeps that list fresh
 * and runs the commands on its rows. Showing the conferences starts a timer that asks for the
 * simple and enhanced lists; the replies update the shared conference list, and the rows are
 * rebuilt from it with the selection kept. Rows store a kind, an id and an index instead of a
 * pointer, and commands look the entry up again through them. Engine events and commands also
 * update the room window, which may be absent. FormDestroy must run while the engine and the
 * widgets still exist.
 */
#include "console/mainform/conferences/ConferenceView.h"
#include "console/mainform/directoryview/DirectoryView.h"

#include "console/collab/ConferenceList.h"
#include "console/collab/ConferenceRoomFormUnit.h"
#include "console/collab/Conferencing.h"
#include "console/collab/DravoInterface.h"
#include "console/mainform/PultraFormControls.h"
#include "console/mainform/callpresenter/CallPresenter.h"
#include "console/mainform/conferences/ConferenceRoomWindow.h"
#include "console/mainform/conferences/ConferenceViewRules.h"
#include "console/mainform/directorysources/DirectorySources.h"
#include "console/settings/Templatesettings.h"
#include "engine/Call.h"
#include "engine/Korvo.h"
#include "engine/TelephonyEngine.h"
#include "platform/SoapCall.h"

#include <QAction>
#include <QHeaderView>
#include <QLineEdit>
#include <QMenu>
#include <QScrollBar>
#include <QTimer>
#include <QToolButton>
#include <QTreeWidget>

#include <exception>

namespace {

// Data kept on column 0 of a row. EntryOfRow uses it to find the conference, and a row without a
// valid kind stands for no entry.
enum : int { KindRole = Qt::UserRole + 1, IdRole, IndexRole };

// A row sorts as the view's compare handler says.
class TConferenceRow : public QTreeWidgetItem {
public:
    // The row keeps a reference to the view for sorting, so the rows must not be sorted after the
    // view is gone.
    TConferenceRow(const TConferenceView &view, const QStringList &texts)
        : QTreeWidgetItem(texts), m_View(view) {}
    // QTreeWidget sorts through this operator, which replaces its own comparison with the
    // locale-aware one.
    bool operator<(const QTreeWidgetItem &other) const override {
        return m_View.ListViewCompare(this, &other) < 0;
    }

private:
    const TConferenceView &m_View;
};

// A null sender gives -1, which the callers reject. A sender without the property gives 0, the
// first room, so controls passed here must have been tagged in ConnectControls.
int RoomTag(QObject *sender) {
    return sender ? sender->property("Tag").toInt() : -1;
}

} // namespace

TConferenceView::TConferenceView(TConferenceViewHost &host, const TConferenceViewControls &ui,
                                 TDirectoryViewController &directory, const TDirectorySources &sources,
                                 TCallPresenter &calls, const TSessionController &session)
    : m_Host(host), m_Ui(ui), m_Directory(directory), m_Sources(sources), m_Calls(calls), m_Session(session) {
}

// 0 is the conference view; other values belong to the directory, whose button sets 1. The replies
// and the timer check this before they touch the list.
int TConferenceView::DirectoryViewMode() const {
    return m_Sources.DirectoryViewMode();
}

// Defined here, where the room window and the Dravo interface are complete types and can be
// deleted.
TConferenceView::~TConferenceView() = default;

QTreeWidget *TConferenceView::View() const {
    return m_Ui.ConferenceListView;
}

// Runs once, when the widgets exist; a second run would double the connections. The window is
// their context, although the handlers use this object.
void TConferenceView::ConnectControls() {
    QObject *window = m_Host.Window();
    // The rooms' items and buttons carry their index.
    for (QObject *object : std::initializer_list<QObject *>{
             m_Ui.ConferenceRoom1MenuItem, m_Ui.ConferenceRoom1Button, m_Ui.AddToConfRoom1MenuItem})
        object->setProperty("Tag", 0);
    for (QObject *object : std::initializer_list<QObject *>{
             m_Ui.ConferenceRoom2MenuItem, m_Ui.ConferenceRoom2Button, m_Ui.AddToConfRoom2MenuItem})
        object->setProperty("Tag", 1);
    QObject::connect(m_Ui.DirectoryViewButton, &QToolButton::clicked, window,
                     [this] { DirectoryViewButtonClick(); });
    QObject::connect(m_Ui.ConferenceViewButton, &QToolButton::clicked, window,
                     [this] { ConferenceViewButtonClick(); });
    QObject::connect(m_Ui.DirectoryViewMenuItem, &QAction::triggered, window,
                     [this] { DirectoryViewMenuItemClick(); });
    QObject::connect(m_Ui.ConferenceViewMenuItem, &QAction::triggered, window,
                     [this] { ConferenceViewMenuItemClick(); });
    QObject::connect(m_Ui.AddToConfMenuItem, &QAction::triggered, window,
                     [this] { AddToConfMenuItemClick(); });
    for (QAction *item : {m_Ui.AddToConfRoom1MenuItem, m_Ui.AddToConfRoom2MenuItem})
        QObject::connect(item, &QAction::triggered, window,
                         [this, item] { AddToConfRoomMenuItemClick(item); });
    for (QAction *item : {m_Ui.ConferenceRoom1MenuItem, m_Ui.ConferenceRoom2MenuItem})
        QObject::connect(item, &QAction::triggered, window,
                         [this, item] { ConferenceRoomMenuItemClick(item); });
    for (QToolButton *button : {m_Ui.ConferenceRoom1Button, m_Ui.ConferenceRoom2Button})
        QObject::connect(button, &QToolButton::clicked, window,
                         [this, button] { ConferenceRoomButtonClick(button); });
    QObject::connect(&m_RefreshTimer, &QTimer::timeout, window, [this] { RefreshConfListViewTimerTimer(); });
    QTreeWidget *view = View();
    view->setSelectionBehavior(QAbstractItemView::SelectRows);
    view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Automatic sorting stays off, so that rows added during a rebuild are not moved about one by
    // one; sortItems is called when the rows are in place.
    view->setSortingEnabled(false);
    view->setColumnWidth(0, 175);
    view->setColumnWidth(1, 175);
    view->header()->setSectionsClickable(true);
    QObject::connect(view->header(), &QHeaderView::sectionClicked, window,
                     [this, view](int column) { ListViewColumnClick(view, column); });
    QObject::connect(view, &QTreeWidget::itemSelectionChanged, window,
                     [this] { ConferenceListViewSelectItem(); });
    // This is a plain callback, not a Qt connection, so nothing removes it by itself. It holds
    // this object, and FormDestroy has to clear it.
    if (TTelephonyEngine *engine = m_Host.Engine())
        engine->OnMonitorConfChangedEvent = [this](QObject *, const QString &confId, int reason,
                                                   const QString &extension) {
            TelephonyEngineMonitorConfChangedEvent(confId, reason, extension);
        };
}

// The address is cleared together with the interface. If it stayed, the next session's reply with
// the same address would count as unchanged and no new interface would be made.
void TConferenceView::ResetSession() {
    m_DravoInterface.reset();
    m_EnhancedConfURL.clear();
    View()->clear();
    if (gp_ConferenceList)
        gp_ConferenceList->Clear();
}

// Empties the lists but, unlike ResetSession, keeps the Dravo interface and its address.
void TConferenceView::StartSession() {
    View()->clear();
    if (gp_ConferenceList)
        gp_ConferenceList->Clear();
}

// The timer and the engine callback are stopped first, so that neither can start new work on what
// is released after them.
void TConferenceView::FormDestroy() {
    m_RefreshTimer.stop();
    if (TTelephonyEngine *engine = m_Host.Engine())
        engine->OnMonitorConfChangedEvent = nullptr;
    m_DravoInterface.reset();
    View()->clear();
}

void TConferenceView::CreateRoomWindow(TBLFManager *lamps) {
    // Frees the old window before the new one is built. The assignment alone would construct the
    // new one first, and two room windows would exist for a moment.
    FreeRoomWindow();
    m_RoomWindow = std::make_unique<TConferenceRoomWindow>(m_Host, m_Calls, m_Session, lamps);
}

void TConferenceView::FreeRoomWindow() {
    m_RoomWindow.reset();
}

QString TConferenceView::RoomHost(int room) const {
    return m_RoomWindow ? m_RoomWindow->RoomHost(room) : QString();
}

// ---- The two views ----

void TConferenceView::DirectoryViewButtonClick() {
    // The click has already toggled the button, so this tests its new state. The setChecked calls
    // below do not emit clicked, so the other button's handler does not run.
    if (m_Ui.DirectoryViewButton->isChecked()) {
        m_Ui.ConferenceViewButton->setChecked(false);
        m_Directory.SetDirectoryViewMode(1);
        m_Directory.ClearSearchText();
        m_Ui.DirectoryViewMenuItem->setChecked(true);
        m_Ui.ConferenceViewMenuItem->setChecked(false);
        m_Ui.ConferenceListPanel->hide();
        m_RefreshTimer.stop();
        // The search box has just been emptied: the search list, not a detail panel.
        m_Directory.ResetSearchView();
    } else if (m_Ui.ConferenceViewButton->isChecked() == false) {
        // One of the two stays down.
        m_Ui.DirectoryViewButton->setChecked(DirectoryViewMode() != 0);
    }
    m_Directory.RefreshSearchView();
    emit SelectionChanged();
}

void TConferenceView::DirectoryViewMenuItemClick() {
    if (!m_Host.IsMainFormActive())
        return;
    // Setting the button does not emit clicked, so the handler is called directly.
    m_Ui.DirectoryViewButton->setChecked(true);
    DirectoryViewButtonClick();
}

void TConferenceView::ConferenceViewButtonClick() {
    if (m_Ui.ConferenceViewButton->isChecked()) {
        m_Ui.DirectoryViewButton->setChecked(false);
        // The mode must be 0 before the lists are requested, because replies are discarded in
        // another mode.
        m_Directory.SetDirectoryViewMode(0);
        m_Directory.ClearSearchText();
        m_Ui.ConferenceViewMenuItem->setChecked(true);
        m_Ui.DirectoryViewMenuItem->setChecked(false);
        ShowConferenceListPanel();
        RequestConferenceLists(true);
    } else if (m_Ui.DirectoryViewButton->isChecked() == false) {
        // The mirror case: in mode 0, a click on the lowered conference button lowers it again.
        m_Ui.ConferenceViewButton->setChecked(DirectoryViewMode() == 0);
    }
    emit SelectionChanged();
}

void TConferenceView::ConferenceViewMenuItemClick() {
    if (!m_Host.IsMainFormActive())
        return;
    m_Ui.ConferenceViewButton->setChecked(true);
    ConferenceViewButtonClick();
}

// The directory's panels are hidden first, so the two views do not show together. Starting a timer
// that already runs begins its interval anew.
void TConferenceView::ShowConferenceListPanel() {
    m_Directory.HideListPanels();
    m_Ui.ConferenceListPanel->show();
    m_RefreshTimer.start();
}

// Old rows are cleared on request when no row is selected. A selected row stays, so that the
// refresh can find its text and select it again. The lists arrive later, through the Korvo
// replies.
void TConferenceView::RequestConferenceLists(bool clearUnselected) {
    if (clearUnselected && View()->selectedItems().isEmpty())
        View()->clear();
    if (TKorvo *korvo = gp_Korvo) {
        korvo->TFTPSimpleConfList();
        korvo->TFTPEnhancedConfList();
    }
}

// The mode can change without the buttons here, so the timer checks it and stops itself outside
// the conference view. A periodic request passes false, so the rows stay in place until the reply.
void TConferenceView::RefreshConfListViewTimerTimer() {
    if (DirectoryViewMode() != 0) {
        m_RefreshTimer.stop();
        return;
    }
    RequestConferenceLists(false);
}

// ---- The replies ----

void TConferenceView::ClearRowsOfKind(int kind) {
    // Takes the stored data from the rows but leaves their text on screen. It runs before the
    // entries of that kind are removed, so that a row still showing finds no entry until the
    // rebuild.
    QTreeWidget *view = View();
    for (int i = 0; i < view->topLevelItemCount(); ++i) {
        QTreeWidgetItem *row = view->topLevelItem(i);
        const QVariant rowKind = row->data(0, KindRole);
        if (rowKind.isValid() && rowKind.toInt() == kind)
            for (int role : {KindRole, IdRole, IndexRole})
                row->setData(0, role, QVariant());
    }
}

// Replies can arrive after the operator has changed views or while the program ends; they are then
// dropped. Simple conferences are replaced as a whole, and the power conferences keep their
// entries.
void TConferenceView::KorvoSimpleConfList(const std::uint8_t *data, int len) {
    m_Host.Trace("KorvoSimpleConfList(): len=%d", len);
    if (m_Host.Terminating() || DirectoryViewMode() != 0 || !gp_ConferenceList)
        return;
    ClearRowsOfKind(TConfListEntry::SimpleKind);
    gp_ConferenceList->ClearSimpleConferences();
    gp_ConferenceList->AddSimpleConferences(data, len);
    RefreshConferenceListViewItems();
}

// The reply's bytes are not read: a length other than 0 makes the Dravo interface fetch the active
// conferences, and a length of 0 leaves no power conferences.
void TConferenceView::KorvoEnhancedConfList(const std::uint8_t *, int len) {
    m_Host.Trace("KorvoEnhancedConfList(): len=%d", len);
    if (m_Host.Terminating() || DirectoryViewMode() != 0 || !gp_ConferenceList)
        return;
    ClearRowsOfKind(TConfListEntry::PowerKind);
    gp_ConferenceList->ClearPowerConferences();
    if (len != 0 && m_DravoInterface) {
        // A failed fetch is traced and goes no further, so the rows are still rebuilt below and
        // agree with the list.
        try {
            m_DravoInterface->GetActiveConferences();
        } catch (const std::exception &error) {
            m_Host.Trace("TPultraForm::KorvoEnhancedConfList(): Exception: %s", error.what());
        }
    }
    RefreshConferenceListViewItems();
}

void TConferenceView::KorvoTFTPEnhancedConfURL(const std::uint8_t *data, int len) {
    m_Host.Trace("KorvoTFTPEnhancedConfURL(): len=%d", len);
    const QString url = EnhancedConferenceUrl(data, len);
    // Without a usable address the old interface goes too, and enhanced conferences are no longer
    // fetched.
    if (url.isEmpty()) {
        m_EnhancedConfURL.clear();
        m_DravoInterface.reset();
        return;
    }
    // The same address keeps the existing interface, so a repeated reply does not rebuild it.
    if (url == m_EnhancedConfURL)
        return;
    m_EnhancedConfURL = url;
    m_DravoInterface.reset();
    m_DravoInterface = std::make_unique<TDravoInterface>(url.toStdString());
}

void TConferenceView::RefreshConferenceListViewItems() {
    m_Host.Trace("RefreshConferenceListViewItems()");
    if (m_Host.Terminating() || DirectoryViewMode() != 0)
        return;
    QTreeWidget *view = View();
    // The texts are copied before the rows are deleted. A selected row takes precedence; the
    // focused one is noted when nothing is selected.
    QString selected;
    QString focused;
    if (!view->selectedItems().isEmpty())
        selected = view->selectedItems().first()->text(0);
    else if (view->currentItem())
        focused = view->currentItem()->text(0);
    const int before = view->topLevelItemCount();
    const TConferenceList *list = gp_ConferenceList;
    // Clearing and selecting would otherwise signal several intermediate selections. The listeners
    // hear one SelectionChanged at the end, when the rows are complete.
    const bool blocked = view->blockSignals(true);
    view->setUpdatesEnabled(false);
    // With no rows before and no entries now there is nothing to rebuild.
    if (before > 0 || (list && list->Count() > 0)) {
        view->clear();
        for (int i = 0; list && i < list->Count(); ++i) {
            const TConfListEntry *entry = list->GetEntry(i);
            if (!entry)
                continue;
            auto *row = new TConferenceRow(*this, {entry->Id(), entry->Host()});
            row->setData(0, KindRole, entry->Kind());
            row->setData(0, IdRole, entry->Id());
            // This is the position in the list, not the row number: null entries are skipped and
            // sorting moves the rows afterwards.
            row->setData(0, IndexRole, i);
            view->addTopLevelItem(row);
        }
        view->sortItems(m_ConfListSortColumn, Qt::AscendingOrder);
    }
    if (view->topLevelItemCount() > 0) {
        if (!selected.isEmpty()) {
            // If the selected conference has ended, the first row takes its place, so a selection
            // remains as long as there are rows.
            QTreeWidgetItem *row = FindConferenceListItem(selected);
            if (!row)
                row = view->topLevelItem(0);
            view->setCurrentItem(row);
            row->setSelected(true);
        } else if (!focused.isEmpty()) {
            QTreeWidgetItem *row = FindConferenceListItem(focused);
            if (!row)
                row = view->topLevelItem(0);
            // NoUpdate moves the focus without selecting, so a list that had no selection does not
            // gain one by the refresh.
            view->setCurrentItem(row, 0, QItemSelectionModel::NoUpdate);
            view->clearSelection();
        } else if (before == 0) {
            view->setCurrentItem(view->topLevelItem(0));
            view->topLevelItem(0)->setSelected(true);
        }
    }
    view->setUpdatesEnabled(true);
    // Restores the earlier blocking state instead of simply unblocking, in case a caller had
    // blocked the signals too.
    view->blockSignals(blocked);
    emit SelectionChanged();
}

// Matches the start of the first column without regard to case and takes the first hit in the
// shown order: "sal" finds "Sales" before "Salon" if that row stands higher. An empty text matches
// the first row.
QTreeWidgetItem *TConferenceView::FindConferenceListItem(const QString &text) const {
    QTreeWidget *view = View();
    for (int i = 0; i < view->topLevelItemCount(); ++i)
        if (view->topLevelItem(i)->text(0).startsWith(text, Qt::CaseInsensitive))
            return view->topLevelItem(i);
    return nullptr;
}

void TConferenceView::SelectConferenceBySearchText() {
    QTreeWidget *view = View();
    QTreeWidgetItem *row = FindConferenceListItem(m_Directory.SearchText());
    view->clearSelection();
    // When nothing matches, the first row is taken, so a search leaves the list without a
    // selection just when it has no rows.
    if (!row && view->topLevelItemCount() > 0)
        row = view->topLevelItem(0);
    if (!row)
        return;
    view->setCurrentItem(row);
    row->setSelected(true);
    view->scrollToItem(row, QAbstractItemView::PositionAtTop);
    emit SelectionChanged();
}

void TConferenceView::ConferenceListViewSelectItem() {
    emit SelectionChanged();
}

void TConferenceView::ListViewColumnClick(QObject *sender, int column) {
    auto *view = qobject_cast<QTreeWidget *>(sender);
    if (!view)
        return;
    // Stored before sorting because the rows' comparison reads it. The refresh uses it as well, so
    // the chosen column lasts over a rebuild; a repeated click does not reverse the order.
    m_ConfListSortColumn = column;
    view->sortItems(column, Qt::AscendingOrder);
}

int TConferenceView::ListViewCompare(const QTreeWidgetItem *row1, const QTreeWidgetItem *row2) const {
    return QString::localeAwareCompare(row1->text(m_ConfListSortColumn), row2->text(m_ConfListSortColumn));
}

// Finds the live entry behind a row, or null when the row's data was cleared or the conference is
// gone. Callers must expect null even for a selected row.
TConfListEntry *TConferenceView::EntryOfRow(const QTreeWidgetItem *row) const {
    const TConferenceList *list = gp_ConferenceList;
    if (!row || !list || !row->data(0, KindRole).isValid())
        return nullptr;
    const int kind = row->data(0, KindRole).toInt();
    const QString id = row->data(0, IdRole).toString();
    const auto matches = [&](const TConfListEntry *entry) {
        return entry && entry->Kind() == kind && entry->Id() == id;
    };
    // The stored index is tried first but is trusted only if kind and id agree. A row with index 2
    // whose entry has moved to 1 fails here, and the search below finds it at 1.
    if (TConfListEntry *entry = list->GetEntry(row->data(0, IndexRole).toInt()); matches(entry))
        return entry;
    for (int i = 0; i < list->Count(); ++i)
        if (matches(list->GetEntry(i)))
            return list->GetEntry(i);
    return nullptr;
}

int TConferenceView::ConferencesSelected() const {
    return static_cast<int>(View()->selectedItems().size());
}

bool TConferenceView::SelectedConferenceCanAddCall() const {
    const QList<QTreeWidgetItem *> rows = View()->selectedItems();
    // Needs exactly one selected row; none, several, or a row without an entry gives false.
    const TConfListEntry *entry = rows.size() == 1 ? EntryOfRow(rows.first()) : nullptr;
    return entry && entry->CanAddCall();
}

// ---- The commands ----

void TConferenceView::RequestMemberList(int room) {
    // Uses the name from the conferencing settings, so it works without a room window.
    RequestConferenceMemberList(room, ConferencingSettings()->GetRoomName(room));
}

// Needs an active main form, a current call and one selected row with a live entry; otherwise the
// command does nothing.
void TConferenceView::AddToConfMenuItemClick() {
    TCall *call = m_Calls.GetCurrentCall();
    if (!m_Host.IsMainFormActive() || !call)
        return;
    const QList<QTreeWidgetItem *> rows = View()->selectedItems();
    const TConfListEntry *entry = rows.size() == 1 ? EntryOfRow(rows.first()) : nullptr;
    if (!entry)
        return;
    if (entry->Kind() == TConfListEntry::PowerKind) {
        // The kind decides which class the entry has, so the cast is valid only inside this
        // branch.
        const auto *power = static_cast<const TPowerConfListEntry *>(entry);
        int64_t channel = 0;
        try {
            // The call is added on the channel this lookup fills in. Without an interface or a
            // free channel the call stays where it is.
            if (m_DravoInterface && m_DravoInterface->GetFreeAudioGuidForConf(power->ConferenceId(), channel))
                power->AddCall(call, channel);
        } catch (const std::exception &error) {
            m_Host.Trace("TPultraForm::AddToConfMenuItemClick(): Exception: %s", error.what());
        }
    } else if (entry->Kind() == TConfListEntry::SimpleKind) {
        // The id is copied before the call is added, so the steps after it do not need the entry
        // any more.
        const QString id = entry->Id();
        static_cast<const TSimpleConfListEntry *>(entry)->AddCall(call);
        // The conference may not be one of the configured rooms; then the result is negative and
        // there is no member list to ask for.
        const int room = id.isEmpty() ? -1 : ConferencingSettings()->FindRoom(id);
        if (room >= 0)
            RequestMemberList(room);
    }
}

void TConferenceView::AddToConfRoomMenuItemClick(QObject *sender) {
    TCall *call = m_Calls.GetCurrentCall();
    if (!m_Host.IsMainFormActive() || !qobject_cast<QAction *>(sender) || !call)
        return;
    // The menu items carry 0 and 1; another value would not name a room in the settings.
    const int index = RoomTag(sender);
    if (index != 0 && index != 1)
        return;
    const QString name = ConferencingSettings()->GetRoomName(index);
    if (name.isEmpty())
        return;
    call->TransferToSimpleConference(name);
    // Requested after the transfer has been started, not before, so that the answer can include
    // the new member.
    RequestMemberList(index);
}

void TConferenceView::ConferenceRoomMenuItemClick(QObject *sender) {
    // The menu item needs an active main form, a condition the room button does not have.
    if (!m_Host.IsMainFormActive() || !qobject_cast<QAction *>(sender))
        return;
    OpenConferenceRoom(RoomTag(sender));
}

void TConferenceView::ConferenceRoomButtonClick(QObject *sender) {
    if (!qobject_cast<QToolButton *>(sender))
        return;
    OpenConferenceRoom(RoomTag(sender));
}

void TConferenceView::OpenConferenceRoom(int index) {
    TConferenceRoomForm *form = m_RoomWindow ? &m_RoomWindow->Form() : nullptr;
    if ((index != 0 && index != 1) || !form)
        return;
    // The room is chosen before the window is shown, so the other room does not appear first.
    form->SelectRoom(index);
    // The appearance is renewed while the window is hidden; one already open is just brought to
    // the front with its present look.
    if (!form->isVisible()) {
        if (gp_TemplateSettings && gp_TemplateSettings->IsCustomSkinUsable())
            form->SetSkinData(&m_Host.ChildSkinData());
        else
            form->UpdateAppearance();
    }
    form->show();
    form->raise();
    // A room without a name has no conference to ask about, but its window still opens.
    if (!ConferencingSettings()->GetRoomName(index).isEmpty())
        RequestMemberList(index);
}

void TConferenceView::TelephonyEngineMonitorConfChangedEvent(const QString &confId, int reason,
                                                             const QString &extension) {
    m_Host.Trace("TelephonyEngineMonitorConfChangedEvent(): ConfId=\"%s\", Reason=%d, Extn=%s",
                 qUtf8Printable(confId), reason, qUtf8Printable(extension));
    if (m_Host.Terminating() || confId.isEmpty())
        return;
    // Events for conferences outside the configured rooms give a negative index and are ignored.
    const int room = ConferencingSettings()->FindRoom(confId);
    if (room < 0)
        return;
    TConferenceRoomForm *form = m_RoomWindow ? &m_RoomWindow->Form() : nullptr;
    // The reason is translated into an action by a separate rule. Resetting a room and setting a
    // member's status need the room window and are skipped without it, while a member-list request
    // is sent either way.
    const TConferenceMonitorEffect effect = ConferenceMonitorEffect(reason);
    switch (effect.Action) {
    case TConferenceMonitorAction::ResetRoom:
        if (form)
            form->ResetRoom(room);
        break;
    case TConferenceMonitorAction::SetMemberStatus:
        if (form)
            form->SetMemberStatus(room, extension, effect.Status);
        break;
    case TConferenceMonitorAction::RequestMemberList:
        RequestMemberList(room);
        break;
    case TConferenceMonitorAction::None:
        break;
    }
}
