/*
 * Keeps one list row per waiting call in step with the call's state and turns clicks and drags on
 * the rows into call operations. UDisplay takes a call and adds, updates or removes its row,
 * matched by identifier; conference calls are turned away there and come in through
 * AddConferenceCall. A row's reference is taken when the row is made and given back when
 * RemoveWaitCall deletes it. The constructor binds the view's signals and callbacks to the
 * handlers at the end, which reach the rest of the console through m_Host.
 */
#include "console/calls/CallWaitListFrame.h"

#include "console/Localeutil.h"
#include "console/calls/CallFrameHost.h"
#include "console/calls/CallFrameParts.h"
#include "console/calls/Calllist.h"
#include "console/widgets/Colors.h"
#include "console/widgets/Listviewutil.h"
#include "engine/Call.h"
#include "engine/CallCauses.h"
#include "platform/Component.h"

#include <QFrame>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QVBoxLayout>

namespace {

// An idle call of cause CallCauses::SilentRelease is an incoming call still alerting.
constexpr int ImageRole = Qt::UserRole + 1;

QIcon ImageOf(int image) {
    switch (image) {
    case TCallWaitList::HeldImage:
        return CallRowImage(Qt::darkYellow);
    case TCallWaitList::ConnectedImage:
        return CallRowImage(Qt::darkGreen);
    case TCallWaitList::AlertingImage:
        return CallRowImage(Qt::red);
    case TCallWaitList::OutgoingImage:
        return CallRowImage(Qt::blue);
    default:
        return QIcon();
    }
}

std::string Utf8(const QString &text) {
    return text.toStdString();
}

} // namespace

TCallWaitList::TCallWaitList(TComponent *owner, QWidget *parentPanel, TCallFrameHost &host,
                             const TCallList *callList)
    : QWidget(parentPanel), m_Host(host), m_CallList(callList) {
    auto *self = new TComponent(owner, QStringLiteral("CallWaitList"), this);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    BackgroundPanel = AddFramePanel(this, self, "BackgroundPanel");
    BorderPanel = AddFramePanel(BackgroundPanel, self, "BorderPanel");
    PaintPanelColor(BorderPanel, 0x000000);
    BorderPanel->layout()->setContentsMargins(1, 1, 1, 1);
    ListViewPanel = AddFramePanel(BorderPanel, self, "ListViewPanel");

    CallsWaitListView = new TCallListView(ListViewPanel);
    new TComponent(self, QStringLiteral("CallsWaitListView"), CallsWaitListView);
    ListViewPanel->layout()->addWidget(CallsWaitListView);
    CallsWaitListView->setColumnCount(3);
    CallsWaitListView->setHeaderLabels(
        {QStringLiteral("To"), QStringLiteral("From"), QStringLiteral("Notes")});
    for (int c = 0; c < 3; ++c)
        CallsWaitListView->setColumnWidth(c, 105);
    CallsWaitListView->header()->setMinimumSectionSize(50);
    CallsWaitListView->header()->setStretchLastSection(false);
    CallsWaitListView->header()->setSectionsClickable(true);
    // DragOnly switches dragging on and drops off in Qt; after that each press decides afresh,
    // through CallsListViewMouseDown, whether a drag may start.
    CallsWaitListView->setDragDropMode(QAbstractItemView::DragOnly);
    SetCallListDesignFont(CallsWaitListView);
    // m_Rows was built on a null view, which any count would dereference, so it has to be rebound
    // before its first use in SetTabStop.
    m_Rows = TCallRows<TWaitListEntry>(CallsWaitListView);
    m_Rows.SetTabStop();

    connect(CallsWaitListView, &QTreeWidget::itemClicked, this, [this] { CallsListViewClick(); });
    connect(CallsWaitListView, &QTreeWidget::itemDoubleClicked, this, [this] { CallsListViewDblClick(); });
    connect(CallsWaitListView, &QTreeWidget::itemSelectionChanged, this,
            [this] { CallsWaitListViewSelectItem(); });
    connect(CallsWaitListView->header(), &QHeaderView::sectionClicked, this,
            [this](int column) { CallsWaitListViewColumnClick(column); });
    CallsWaitListView->OnMouseDown = [this](Qt::MouseButton b, const QPoint &p) {
        CallsListViewMouseDown(b, p);
    };
    CallsWaitListView->OnStartDrag = [this] { return CallsWaitListViewStartDrag(); };
    CallsWaitListView->OnEndDrag = [this](QObject *) { CallsWaitListViewEndDrag(); };
    CallsWaitListView->OnCompare = [this](const QTreeWidgetItem *a, const QTreeWidgetItem *b) {
        return CallsListViewCompare(a, b);
    };
}

// Qt's deletion of the items would not give back the references on their calls, so the rows go
// here, while the child view still exists.
TCallWaitList::~TCallWaitList() {
    Clear();
}

void TCallWaitList::SetImage(TItem *item, int image) {
    // The number is kept beside the icon because GetImageIndex could not get it back from a QIcon.
    item->setData(ToColumn, ImageRole, image);
    item->setIcon(ToColumn, ImageOf(image));
}

int TCallWaitList::GetImageIndex(int index) const {
    const TItem *item = m_Rows.Item(index);
    return item ? item->data(ToColumn, ImageRole).toInt() : -1;
}

void TCallWaitList::UDisplay(TCall *call) {
    if (!call)
        return;
    m_Host.Trace("CWList::UDisplay: CallId=%s,ConnectionState=%d,CallingNumber=%s, CalledNumber=%s,Type=%d",
                 Utf8(call->Id()).c_str(), static_cast<int>(call->ConnectionState()),
                 Utf8(call->CallingNumber()).c_str(), Utf8(call->CalledNumber()).c_str(), 0);
    if (call->ConferenceCall())
        return;
    // A connected or held call gets a new row only with cause ConnectedWaiting or HeldByNewCall.
    // Ringing, busy and parked calls leave the list as it is.
    switch (call->ConnectionState()) {
    case CSNone:
        if (call->MsgType() == MSG_CMMSG && call->Direction() == INCOMING_CALL)
            AddOrUpdateCall(call);
        break;
    case CSIncoming:
    case CSOutgoing:
    case CSOutRing:
        AddOrUpdateCall(call);
        break;
    case CSConnected: {
        if (call->Cause() == CallCauses::ConnectedWaiting)
            AddOrUpdateCall(call);
        // A call already listed turns to connected whatever its cause: a row with AlertingImage
        // (3) goes to ConnectedImage (2). For an unlisted call FindCall gives -1 and Item(-1) is
        // null, so nothing happens.
        if (TItem *item = m_Rows.Item(FindCall(call->Id()))) {
            TUpdateBracket bracket(CallsWaitListView);
            item->setText(NotesColumn, call->Tag());
            SetImage(item, ConnectedImage);
            // The engine keeps one object per identifier: the same object, no reference change.
            item->entry.call = call;
        }
        break;
    }
    case CSOnHold:
        if (call->Cause() == CallCauses::HeldByNewCall)
            AddOrUpdateCall(call);
        break;
    case CSDisconnected:
        RemoveCallById(call->Id());
        break;
    case CSInRinging:
    case CSBusy:
    case CSParked:
        break;
    }
}

void TCallWaitList::AddOrUpdateCall(TCall *call) {
    const ConnState state = call->ConnectionState();
    // Such a call changes nothing: a row it already has keeps its text and image, and the panel
    // check at the end is skipped too.
    if (call->Cause() == CallCauses::SilentRelease && state == CSNone)
        return;
    int image = ConnectedImage;
    if (state == CSIncoming)
        image = AlertingImage;
    else if (state == CSOutgoing || state == CSOutRing)
        image = OutgoingImage;
    else if (state == CSOnHold)
        image = HeldImage;

    // One of the three is enough for a row; a call with no calling number, calling user or
    // identifier gets none.
    if (!call->CallingNumber().isEmpty() || !call->CallingUser().isEmpty() || !call->Id().isEmpty()) {
        const QString from = m_Host.PartyText(call->CallingUser(), call->CallingNumber());
        const QString to = m_Host.PartyText(call->CalledUser(), call->CalledNumber());
        bool askControls = false;
        {
            TSemaphoreLock lock(m_Lock);
            TItem *item = m_Rows.Item(FindCall(call->Id()));
            TUpdateBracket bracket(CallsWaitListView);
            if (!item) {
                // The reference is taken once, when the row is made; the update branch keeps the
                // one the row already holds.
                call->AddRef();
                // Passing the view as parent also inserts the row. Sort keys count arrivals, so
                // the first row gets 0 and the next 1, and the keys of removed rows are not
                // reused.
                item = new TItem(CallsWaitListView, TWaitListEntry{call, m_NextSortKey++});
                item->setText(ToColumn, to);
                item->setText(FromColumn, from);
                item->setText(NotesColumn, call->Tag());
                SetImage(item, image);
                m_Rows.SetTabStop();
            } else {
                item->setText(ToColumn, to);
                item->setText(FromColumn, from);
                item->setText(NotesColumn, call->Tag());
                SetImage(item, image);
                item->entry.call = call;
                // An update selects its row only if nothing is selected, so it cannot take the
                // operator's choice away. The controls are refreshed after the block, once the
                // lock is given back.
                if (CallsWaitListView->selectedItems().isEmpty()) {
                    CallsWaitListView->setCurrentItem(item);
                    askControls = true;
                }
            }
        }
        if (askControls)
            m_Host.UpdateControls();
    }

    m_Host.Trace("CWList::UDisplay: CallsWaitListViewCount=%d", GetCount());
    // The conference row counts as well. One row does nothing here; a second one, while the wait
    // list is not shown, leads to ShowCallInfoPanel(false).
    if (GetCount() > 1 && !m_Host.IsWaitListShown()) {
        m_Host.Trace("ShowCallInformationPanel");
        m_Host.ShowCallInfoPanel(false);
    }
}

void TCallWaitList::AddConferenceCall(TCall *call) {
    if (!call || !call->ConferenceCall())
        return;
    TSemaphoreLock lock(m_Lock);
    // With a conference listed, a further one is turned away before a reference is taken, even if
    // it is a different call.
    if (FindConferenceEntry() >= 0)
        return;
    // The conference row holds a reference too, so that its call cannot go while it is listed.
    call->AddRef();
    auto *item = new TItem(CallsWaitListView, TWaitListEntry{call, m_NextSortKey++});
    item->setText(ToColumn, TranslateMessage(QStringLiteral("Conference Call")));
    item->setText(NotesColumn, call->Tag());
    SetImage(item, ConnectedImage);
    CallsWaitListView->setCurrentItem(item);
    m_Rows.SetTabStop();
}

bool TCallWaitList::RemoveCallById(const QString &id) {
    TSemaphoreLock lock(m_Lock);
    const int index = FindCall(id);
    return index >= 0 && RemoveWaitCall(index);
}

// Takes no lock itself: RemoveCallById and Clear call it with the lock held. An exception during
// the deletion is traced and the result is still true; false means only that the index was out of
// range.
bool TCallWaitList::RemoveWaitCall(int index) {
    if (!m_Rows.Item(index))
        return false;
    try {
        // Every row holds a reference, the conference row too.
        m_Rows.Delete(index);
    } catch (...) {
        m_Host.Trace("TCallWaitList::RemoveWaitCall - Exception");
    }
    m_Rows.SetTabStop();
    return true;
}

void TCallWaitList::Clear() {
    TSemaphoreLock lock(m_Lock);
    // Goes from the last row down, since each removal shifts the rows after it: counting up over 3
    // rows, removing row 0 would move row 1 to 0 and skip it.
    for (int i = m_Rows.Count() - 1; i >= 0; --i)
        RemoveWaitCall(i);
}

int TCallWaitList::FindCall(const QString &id) const {
    return m_Rows.Find(id);
}

TCall *TCallWaitList::GetCall(int index) const {
    return m_Rows.CallAt(index);
}

TWaitListEntry *TCallWaitList::GetEntry(int index) const {
    return m_Rows.EntryAt(index);
}

int TCallWaitList::GetCount() const {
    return m_Rows.Count();
}

TCall *TCallWaitList::GetSelectedCall() const {
    return m_Rows.SelectedCall();
}

TCall *TCallWaitList::GetSingleCall() const {
    return GetCount() == 1 ? GetCall(0) : nullptr;
}

int TCallWaitList::FindConferenceEntry() const {
    for (int i = 0; i < GetCount(); ++i) {
        const TCall *call = GetCall(i);
        if (call && call->ConferenceCall())
            return i;
    }
    return -1;
}

int TCallWaitList::FindOutgoingCall() const {
    for (int i = 0; i < GetCount(); ++i) {
        const TCall *call = GetCall(i);
        if (call && (call->ConnectionState() == CSOutgoing || call->ConnectionState() == CSOutRing))
            return i;
    }
    return -1;
}

int TCallWaitList::ClearItemStates() {
    // Qt has one focus mark and no drop highlight on rows: the focus mark goes, the selection stays.
    CallsWaitListView->selectionModel()->setCurrentIndex(QModelIndex(), QItemSelectionModel::NoUpdate);
    return GetCount();
}

void TCallWaitList::UpdateLanguage() {
    TranslateListViewColumn(CallsWaitListView, ToColumn, QStringLiteral("To"));
    TranslateListViewColumn(CallsWaitListView, FromColumn, QStringLiteral("From"));
    TranslateListViewColumn(CallsWaitListView, NotesColumn, QStringLiteral("Notes"));
}

void TCallWaitList::SetListFont(const QFont &font) {
    CopyListFont(CallsWaitListView, font);
}

void TCallWaitList::FrameResize() {
    FitListViewLastColumn(CallsWaitListView);
}

void TCallWaitList::resizeEvent(QResizeEvent *event) {
    QWidget::resizeEvent(event);
    FrameResize();
}

void TCallWaitList::CallsListViewDblClick() {
    // Disarms the drag even when nothing else is done, so that CallsWaitListViewStartDrag turns
    // down the next attempt, which a small movement during the double click could begin.
    m_DragArmed = false;
    if (!m_Host.IsMainFormActive())
        return;
    TCall *call = GetSelectedCall();
    if (!call)
        return;
    // The operations only queue requests: their events arrive after the lock is given back.
    auto releaseOutgoing = [this] {
        // Without an outgoing row FindOutgoingCall gives -1 and GetCall(-1) null. Only the first
        // outgoing row is released, and the result tells whether there was one.
        TCall *outgoing = GetCall(FindOutgoingCall());
        if (outgoing)
            outgoing->ReleaseCall();
        return outgoing != nullptr;
    };
    switch (call->ConnectionState()) {
    case CSNone:
        if (call->MsgType() == MSG_CMMSG) {
            TSemaphoreLock lock(m_Lock);
            releaseOutgoing();
            call->Recall();
        }
        break;
    case CSIncoming: {
        TSemaphoreLock lock(m_Lock);
        // The outgoing call is released first, and if there was one the call list is not asked.
        // Either finding leads to Recall; otherwise the message type decides.
        if (releaseOutgoing() || (m_CallList && m_CallList->FindIncomingCall())) {
            call->Recall();
        } else {
            switch (call->MsgType()) {
            case MSG_CMMSG:
                call->Answer();
                break;
            case MSG_COPYCALL:
            case MSG_COPYPROCESS:
                call->Recall();
                break;
            default:
                break;
            }
        }
        break;
    }
    case CSConnected:
        call->Hold();
        break;
    case CSOnHold:
        call->Recall();
        break;
    default:
        break;
    }
}

void TCallWaitList::ShowScriptOfSelected() {
    if (!m_Host.IsMainFormActive())
        return;
    TCall *call = GetSelectedCall();
    // The direction counts too, so a call that came in still shows its script once it is connected
    // or held.
    if (call && (call->ConnectionState() == CSIncoming || call->Direction() == INCOMING_CALL))
        m_Host.ShowIncomingCallScript(call);
}

void TCallWaitList::CallsListViewClick() {
    ShowScriptOfSelected();
}

void TCallWaitList::CallsWaitListViewSelectItem() {
    ShowScriptOfSelected();
}

void TCallWaitList::CallsWaitListViewColumnClick(int column) {
    // Stored before sorting, because CallsListViewCompare reads it for each pair. A second click
    // on the same header sorts ascending again and does not reverse the order.
    m_SortColumn = column;
    CallsWaitListView->sortItems(m_SortColumn, Qt::AscendingOrder);
}

int TCallWaitList::CallsListViewCompare(const QTreeWidgetItem *item1, const QTreeWidgetItem *item2) const {
    // Equal texts fall back to arrival: two rows reading "Sales" with keys 0 and 3 give -1, so the
    // earlier one stays first. The casts below need every row of the view to be a TItem.
    const int byText = QString::localeAwareCompare(item1->text(m_SortColumn), item2->text(m_SortColumn));
    if (byText != 0)
        return byText;
    const int key1 = static_cast<const TItem *>(item1)->entry.sortKey;
    const int key2 = static_cast<const TItem *>(item2)->entry.sortKey;
    return key1 < key2 ? -1 : (key1 > key2 ? 1 : 0);
}

void TCallWaitList::CallsListViewMouseDown(Qt::MouseButton button, const QPoint &pos) {
    const TCall *current = m_Host.GetCurrentCall();
    // This looks at the host's current call, not at the pressed row; the row's own state is
    // checked when the drag starts.
    const bool currentTakes =
        current && (current->ConnectionState() == CSConnected || current->ConnectionState() == CSIncoming);
    CallsWaitListView->setDragEnabled(button == Qt::LeftButton && currentTakes &&
                                      CallsWaitListView->itemAt(pos) != nullptr);
}

TCall *TCallWaitList::CallsWaitListViewStartDrag() {
    // The first attempt after a double click only arms the drag again and yields null; the next
    // one can go through.
    if (!m_DragArmed) {
        m_DragArmed = true;
        return nullptr;
    }
    TCall *call = GetSelectedCall();
    if (!call || (call->ConnectionState() != CSIncoming && call->ConnectionState() != CSConnected))
        return nullptr;
    // Set only when a call is returned, because the view calls OnEndDrag, which clears the slot,
    // only for a drag that did start.
    m_Host.SetDraggedCall(call);
    return call;
}

void TCallWaitList::CallsWaitListViewEndDrag() {
    m_Host.SetDraggedCall(nullptr);
}
