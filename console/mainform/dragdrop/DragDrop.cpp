// Call drag and drop in the main window.
#include "console/mainform/dragdrop/DragDrop.h"

#include "console/Phonenumberutil.h"
#include "console/calls/CallFrameHost.h"
#include "console/calls/CallInfo.h"
#include "console/calls/CallListView.h"
#include "console/calls/OnHoldFrame.h"
#include "console/calls/Parkslot.h"
#include "console/mainform/PultraFormControls.h"
#include "console/mainform/callpresenter/CallPresenter.h"
#include "console/mainform/directorysources/DirectorySources.h"
#include "console/mainform/dragdrop/DragRules.h"
#include "console/mainform/parkslots/ParkSlotPanel.h"
#include "console/people/Directory.h"
#include "console/widgets/DragSource.h"
#include "engine/Call.h"
#include "platform/ScreenCursors.h"

#include <QCursor>
#include <QDropEvent>
#include <QMimeData>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QScrollBar>
#include <QTimer>
#include <QTreeView>
#include <QTreeWidget>

#include <functional>

namespace {

// The drag events of a list handed to the controller's handlers, with positions in the list's
// viewport. The list as a whole is the target, its header and scroll bars too, as a class-library
// control is. Only the program's call drags count; a drop is first offered as a leave, as the class
// library does, and taken only when accepted.
class TDropEvents : public QObject {
public:
    using TOver = std::function<bool(QObject *source, const QPoint &pos, TDragState state)>;
    using TDrop = std::function<void(QObject *source, const QPoint &pos)>;

    // takes: whether the list takes a drag from that source at all, whatever row it is over.
    TDropEvents(QAbstractItemView *list, std::function<bool(QObject *source)> takes, TOver over, TDrop drop)
        : QObject(list), m_Viewport(list->viewport()), m_Takes(std::move(takes)), m_Over(std::move(over)),
          m_Drop(std::move(drop)) {
        // One filter object watches both widgets, so the source and position remembered from a
        // move over one are still there when the leave arrives at the other.
        for (QWidget *target : {static_cast<QWidget *>(list), m_Viewport}) {
            target->setAcceptDrops(true);
            target->installEventFilter(this);
        }
    }

    bool eventFilter(QObject *watched, QEvent *event) override {
        // Events carry positions relative to the widget that received them. If the viewport starts
        // 20 pixels down the list, a list position of y 25 becomes 5, and y 8, over the header,
        // becomes -12.
        const auto inViewport = [&](const QPointF &pos) {
            const QPoint at = pos.toPoint();
            return watched == m_Viewport
                       ? at
                       : m_Viewport->mapFromGlobal(static_cast<QWidget *>(watched)->mapToGlobal(at));
        };
        switch (event->type()) {
        case QEvent::DragEnter:
        case QEvent::DragMove: {
            // An enter is a move too.
            auto *move = static_cast<QDragMoveEvent *>(event);
            // A foreign drag is refused and still reported as handled, so that the view's own drop
            // handling never sees it.
            if (!IsCallDrag(move->mimeData())) {
                move->ignore();
                return true;
            }
            m_Source = DragSource(move->mimeData());
            m_Pos = inViewport(move->position());
            const TDragState state =
                event->type() == QEvent::DragEnter ? TDragState::Enter : TDragState::Move;
            // The handler runs on each move, not just for its answer: it also moves the highlight
            // and drives the auto-scroll. A refused row on enter can still be followed by an
            // accepted one, which is why the enter is judged by m_Takes as well.
            if (m_Over(m_Source, m_Pos, state))
                move->acceptProposedAction();
            else if (state == TDragState::Enter && m_Takes(m_Source))
                move->accept(); // Qt sends the moves only to a widget that took the enter
            else
                move->ignore();
            return true;
        }
        case QEvent::DragLeave:
            // A foreign drag records no source, and the pointer goes null if the source is
            // destroyed, so the handler gets a leave only for a call drag that is still known.
            if (m_Source)
                m_Over(m_Source, m_Pos, TDragState::Leave);
            m_Source = nullptr;
            return true;
        case QEvent::Drop: {
            auto *drop = static_cast<QDropEvent *>(event);
            QObject *source = DragSource(drop->mimeData());
            const QPoint pos = inViewport(drop->position());
            m_Source = nullptr;
            // The order of the tests matters: the leave is offered only for a call drag with a
            // known source, and its answer decides whether the drop handler runs. By then the
            // handler has already ended its hover state.
            if (IsCallDrag(drop->mimeData()) && source && m_Over(source, pos, TDragState::Leave) && m_Drop) {
                m_Drop(source, pos);
                drop->acceptProposedAction();
            } else {
                drop->ignore();
            }
            return true;
        }
        default:
            return false;
        }
    }

private:
    static bool IsCallDrag(const QMimeData *data) {
        return data && data->hasFormat(TCallListView::CallMimeType);
    }

    QWidget *m_Viewport;
    std::function<bool(QObject *source)> m_Takes;
    TOver m_Over;
    TDrop m_Drop;
    // A leave carries neither: the last move's.
    QPointer<QObject> m_Source;
    QPoint m_Pos;
};

// The park-slot button's drag events. A free slot's button takes the call's drag over it and its
// drop, so that the drag ends there and not with a leave (which gives the slot up); the drag's end
// parks the call. A parked slot's button refuses it.
class TParkSlotDragEvents : public QObject {
public:
    TParkSlotDragEvents(QPushButton *button, TDragDropController &owner) : QObject(button), m_Owner(owner) {
        button->setAcceptDrops(true);
        button->installEventFilter(this);
    }

    bool eventFilter(QObject *watched, QEvent *event) override {
        auto *button = static_cast<QPushButton *>(watched);
        switch (event->type()) {
        case QEvent::DragEnter:
            // The enter has to record the slot first, because ParksOn below compares the button
            // with the recorded slot. Without the fall-through the enter would go unanswered and
            // Qt would send this button no moves and no drop.
            m_Owner.ParkSlotButtonMouseEnter(button);
            [[fallthrough]];
        case QEvent::DragMove:
        case QEvent::Drop: {
            // Qt derives its enter and move events from QDropEvent, so one cast serves all three
            // cases.
            auto *drag = static_cast<QDropEvent *>(event);
            if (m_Owner.ParksOn(button))
                drag->acceptProposedAction();
            else
                drag->ignore();
            return true;
        }
        case QEvent::DragLeave:
            m_Owner.ParkSlotButtonMouseExit(button);
            return true;
        default:
            return false;
        }
    }

private:
    TDragDropController &m_Owner;
};

// "DRAGCURSOR": an arrow whose tip is the hot spot (the middle), with a call card below it.
QPixmap MakeProgramDragCursor() {
    QPixmap pixmap(32, 32);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath arrow;
    arrow.moveTo(16, 16);
    arrow.lineTo(16, 28);
    arrow.lineTo(19, 25);
    arrow.lineTo(21, 30);
    arrow.lineTo(23, 29);
    arrow.lineTo(21, 24);
    arrow.lineTo(25, 24);
    arrow.closeSubpath();
    painter.setPen(QPen(Qt::black, 1));
    painter.setBrush(Qt::white);
    painter.drawPath(arrow);
    painter.setBrush(QColor(0x1E, 0x64, 0xC8));
    // The card covers x 22.5 to 31.5 and y 18.5 to 25.5. The half-pixel edges centre the one-pixel
    // pen on whole pixels, and the right edge still fits in the 32-pixel width.
    painter.drawRoundedRect(QRectF(22.5, 18.5, 9, 7), 1.5, 1.5);
    painter.end();
    return pixmap;
}

void ClearSelection(QTreeWidget *list) {
    if (!list)
        return;
    list->clearSelection();
    // Clearing the selection leaves the current item in place, so it is reset separately.
    list->setCurrentItem(nullptr);
}

// A null call gives false, so callers can pass CurrentCall() directly and treat a true answer as
// proof that there is a call.
bool Takes(const TCall *call) {
    return call && (call->ConnectionState() == CSConnected || call->ConnectionState() == CSIncoming);
}

// A number the phone system can reach the caller back on.
bool HasCallingNumber(const TCall *call) {
    // The call must not be null here. A number of "0" counts as none, just like an empty one.
    const QString number = call->CallingNumber();
    return !number.isEmpty() && number != QStringLiteral("0");
}

// One line of the list: its first visible row's height, else its font's.
int LineHeight(const QAbstractItemView *list) {
    // The probe point lies just inside the viewport's corner. An empty list has no index there,
    // and a row of zero height is not usable either; both cases fall back to the font.
    const QModelIndex first = list->indexAt(QPoint(1, 1));
    const int rows = first.isValid() ? list->visualRect(first).height() : 0;
    return rows > 0 ? rows : list->fontMetrics().height();
}

} // namespace

TDragDropController::TDragDropController(TDragDropHost &host, const TDragDropControls &ui,
                                         const TDirectorySources &sources, TCallPresenter &calls,
                                         TParkSlotPanel &parkSlots)
    : m_Host(host), m_Ui(ui), m_Sources(sources), m_Calls(calls), m_ParkSlots(parkSlots) {
    TScreenCursors &screen = ScreenCursors();
    // Both cursors are read before the program's own replaces crDrag; read afterwards, the
    // destructor would put the program's cursor back instead of the screen's.
    m_SavedNoDropCursor = screen.Cursor(crNoDrop);
    m_StandardDragCursor = screen.Cursor(crDrag);
    m_ProgramDragCursor = MakeProgramDragCursor();
    screen.SetCursor(crDrag, m_ProgramDragCursor);

    m_AutoScrollTimer.setObjectName(QStringLiteral("AutoScrollTimer"));
    // One step every 90 ms makes about 11 scroll steps a second.
    m_AutoScrollTimer.setInterval(90);
    QObject::connect(&m_AutoScrollTimer, &QTimer::timeout, &m_AutoScrollTimer,
                     [this] { AutoScrollTimerTimer(); });
    // The source test is kept apart from the row test so that an enter over an unsuitable row does
    // not end the drag's interest in the list.
    const auto takes = [this](QObject *source) { return SearchListTakes(source); };
    m_Filters.emplace_back(new TDropEvents(
        m_Ui.SearchResultsListView, takes,
        [this](QObject *source, const QPoint &pos, TDragState state) {
            return SearchResultsListViewDragOver(source, pos, state);
        },
        [this](QObject *source, const QPoint &pos) { SearchResultsListViewDragDrop(source, pos); }));
    for (QPushButton *button : m_Ui.ParkSlotButton)
        m_Filters.emplace_back(new TParkSlotDragEvents(button, *this));
}

void TDragDropController::SetSearchView(TDropSearchView &searchView) {
    // Kept as a plain pointer and not owned. The detail list's handlers read it too, although
    // their filter is installed in the constructor, so this must be called before a call drag can
    // reach either list.
    m_SearchView = &searchView;
    m_Filters.emplace_back(new TDropEvents(
        searchView.SearchItemsList(), [this](QObject *source) { return SearchListTakes(source); },
        [this](QObject *source, const QPoint &pos, TDragState state) {
            return SearchItemsListViewDragOver(source, pos, state);
        },
        [this](QObject *source, const QPoint &pos) { SearchItemsListViewDragDrop(source, pos); }));
}

TDragDropController::~TDragDropController() {
    // Each filter is a child of the widget it watches. If that widget went first, the filter went
    // with it and the pointer here is null, which delete ignores; otherwise the filter must go
    // now, since it calls back into this controller.
    for (const QPointer<QObject> &filter : m_Filters)
        delete filter.data();
    // Gives up the reference on a call still being dragged and stops the timer with it.
    SetDraggedCall(nullptr);
    ScreenCursors().SetCursor(crDrag, m_StandardDragCursor);
    ScreenCursors().SetCursor(crNoDrop, m_SavedNoDropCursor);
}

void TDragDropController::BindCallInfoViews() {
    TCallPresenter &calls = m_Calls;
    for (TCallInfoFrame *frame : {calls.AsideCallInfoFrame(), calls.BsideCallInfoFrame()})
        if (frame)
            BindCallInfoView(frame->CallInfoListView);
}

// A drag out of this list runs through these callbacks in turn. The press decides whether the list
// may start one, the start takes a reference on the call, a park-slot button may record its slot
// meanwhile, and the end parks the call if that applies and then resets everything. The last two
// callbacks serve the opposite direction, a held call dropped onto this list.
void TDragDropController::BindCallInfoView(TCallListView *list) {
    list->setAcceptDrops(true);
    list->viewport()->setAcceptDrops(true);
    list->OnMouseDown = [this, list](Qt::MouseButton button, const QPoint &pos) {
        CallInfoListViewMouseDown(list, button, pos);
    };
    list->OnMouseUp = [this, list](Qt::MouseButton, const QPoint &) { CallInfoListViewMouseUp(list); };
    list->OnStartDrag = [this, list] { return CallInfoListViewStartDrag(list); };
    list->OnEndDrag = [this, list](QObject *target) { CallInfoListViewEndDrag(list, target); };
    list->OnDragOver = [this](QObject *source) { return CallInfoListViewDragOver(source); };
    list->OnDragDrop = [this](QObject *source) { CallInfoListViewDragDrop(source); };
}

TCall *TDragDropController::CurrentCall() const {
    return m_Calls.GetCurrentCall();
}

void TDragDropController::CallInfoListViewMouseDown(TCallListView *sender, Qt::MouseButton button,
                                                    const QPoint &pos) {
    if (!sender)
        return;
    const bool onRow = sender->itemAt(pos) != nullptr;
    // Any other button, or a press beside the rows, drops the selection, so no leftover highlight
    // suggests that a call is about to move.
    if (button != Qt::LeftButton || !onRow) {
        ClearSelection(sender);
    } else {
        // The whole call is what moves.
        for (int i = 0; i < sender->topLevelItemCount(); ++i)
            sender->topLevelItem(i)->setSelected(true);
    }
    // The view starts the drag itself once the pointer has moved the system's distance.
    const bool drag = button == Qt::LeftButton && onRow && Takes(CurrentCall());
    // Set afresh on each press, because the current call may have changed state since the last
    // one; a list without a suitable call cannot start a drag at all.
    sender->setDragEnabled(drag);
    // A slot left from an earlier drag would otherwise count as the target of this one.
    if (drag)
        m_DragParkSlot = -1;
}

void TDragDropController::CallInfoListViewMouseUp(TCallListView *sender) {
    ClearSelection(sender);
}

TCall *TDragDropController::CallInfoListViewStartDrag(TCallListView *) {
    m_DragInProgress = true;
    m_Host.Trace("CallInfoListViewStartDrag - Checking Curr Call Info");
    // Checked again although the press did so: the call may have ended, or another become current,
    // while the pointer was moving.
    TCall *current = CurrentCall();
    if (!Takes(current)) {
        // No drag runs, so no end will follow.
        m_DragInProgress = false;
        return nullptr;
    }
    m_Host.Trace("CallInfoListViewStartDrag - assigning CurrCall");
    // The reference taken here keeps the call object alive if the call ends while it is still
    // being dragged.
    SetDraggedCall(current);
    return current;
}

void TDragDropController::CallInfoListViewEndDrag(TCallListView *sender, QObject *target) {
    m_DragInProgress = false;
    ClearSelection(sender);
    TCall *current = CurrentCall();
    // The state is read at the end of the drag, not taken from its start. An incoming call can be
    // dragged but does not count as connected, and the flag is also false when there is no current
    // call.
    const bool connected = current && current->ConnectionState() == CSConnected;
    const int slot = m_DragParkSlot;
    // The park-slot button that took the drop is the park target, not a drop target.
    const bool onTarget = target && !IsParkSlotButton(target);
    if (gp_ParkSlot &&
        ParkByDrop(onTarget, slot, m_ParkSlots.SlotCount(), connected, gp_ParkSlot->IsSlotFree(slot)))
        current->Park(gp_ParkSlot->GetSlotID(slot));
    // From here on the steps run whether or not the call was parked. The reference is released
    // last, so the dragged call is still held while Park runs on it.
    m_DragParkSlot = -1;
    ScreenCursors().SetCursor(crNoDrop, m_SavedNoDropCursor);
    StopAutoScroll();
    SetDraggedCall(nullptr);
}

bool TDragDropController::CallInfoListViewDragOver(QObject *source) const {
    // Recalling needs an empty current-call frame, so any current call refuses the drop, as does a
    // held list with nothing selected in it.
    const TOnHold *held = m_Calls.GetHeldCallsFrame();
    return held && source && source == held->HeldCallsListView && held->GetSelectedHeldCall() &&
           !CurrentCall();
}

void TDragDropController::CallInfoListViewDragDrop(QObject *source) {
    // The same test as during the drag, repeated because a call may have become current since the
    // last move. It also proves that the frame and the selected call, used unchecked below, both
    // exist.
    if (!CallInfoListViewDragOver(source))
        return;
    m_Calls.GetHeldCallsFrame()->GetSelectedHeldCall()->Recall();
}

void TDragDropController::ParkSlotButtonMouseEnter(QPushButton *sender) {
    // The flag is set only by a drag from the information list, so a call dragged out of another
    // list never picks a park slot here.
    if (!m_DragInProgress || !sender || !gp_ParkSlot)
        return;
    const TCall *current = CurrentCall();
    // Stricter than the drag itself: an incoming call may be dragged onto a directory entry, but
    // it finds no target among the park slots.
    if (!current || current->ConnectionState() != CSConnected)
        return;
    // The button's "tag" property is its slot index. A button without one would read as slot 0.
    const int slot = sender->property("tag").toInt();
    if (!gp_ParkSlot->IsSlotFree(slot))
        return;
    // Recorded only once all the tests have passed, so a value of 0 or more means a slot that was
    // free when the pointer entered. ParksOn and the drag's end both go by it.
    m_DragParkSlot = slot;
    // The button refuses the drop, yet the pointer keeps the drag's look over it.
    ScreenCursors().SetCursor(crNoDrop, ScreenCursors().Cursor(crDrag));
}

bool TDragDropController::ParksOn(const QPushButton *button) const {
    // With slot 3 recorded, the button tagged 3 takes the drop and the one tagged 4 refuses it.
    // The test for -1 keeps a button from matching when nothing is recorded.
    return m_DragInProgress && button && m_DragParkSlot >= 0 &&
           button->property("tag").toInt() == m_DragParkSlot;
}

bool TDragDropController::IsParkSlotButton(const QObject *target) const {
    // A null target matches nothing unless the controls hold a null button; the caller tests for
    // null before asking.
    for (const QPushButton *button : m_Ui.ParkSlotButton)
        if (button == target)
            return true;
    return false;
}

void TDragDropController::ParkSlotButtonMouseExit(QPushButton *) {
    // With no slot recorded the enter did not touch the cursor, so there is nothing to undo.
    if (m_DragParkSlot < 0)
        return;
    m_DragParkSlot = -1;
    ScreenCursors().SetCursor(crNoDrop, m_SavedNoDropCursor);
}

// While the wait list shows, the source is not looked at; otherwise it must be the current call's
// information list. In both cases the current call must be connected or incoming, so a true answer
// also means CurrentCall() is not null, which the drop handlers depend on.
bool TDragDropController::SearchListTakes(QObject *source) const {
    const TCallPresenter &calls = m_Calls;
    const bool fromFrame = source && source == calls.GetCallInfoListView();
    if (!fromFrame && !calls.IsWaitListShown())
        return false;
    return Takes(CurrentCall());
}

bool TDragDropController::TransfersDraggedCall() const {
    // If the wait list shows but no call is recorded as dragged, the drop falls back to the
    // current call.
    return m_Calls.IsWaitListShown() && m_DraggedCall;
}

void TDragDropController::ShowDropHighlight() {
    // m_DropHighlightRow keeps its row after the drag has left, so that the row can still be
    // repainted; the view is told -1 meanwhile.
    m_SearchView->SetDropHighlightRow(m_DragOverSearchList ? m_DropHighlightRow : -1);
}

bool TDragDropController::SearchItemsListViewDragOver(QObject *source, const QPoint &pos, TDragState state) {
    // Updated before anything can refuse the drag, so a leave takes the highlight away even if the
    // call has ended in the meantime.
    m_DragOverSearchList = state != TDragState::Leave;
    ShowDropHighlight();
    if (!SearchListTakes(source)) {
        if (m_DropHighlightRow >= 0)
            m_SearchView->RepaintSearchItem(m_DropHighlightRow);
        return false;
    }
    QAbstractItemView *list = m_SearchView->SearchItemsList();
    bool accept = false;
    const QModelIndex item = list->indexAt(pos);
    const int row = item.isValid() ? item.row() : -1;
    const TDirectoryEntry *entry = row >= 0 ? m_SearchView->SearchItemEntry(row) : nullptr;
    // A row is a target only if something dialable is left of its number after stripping; an entry
    // without a number is passed over.
    if (entry && !StripDialString(entry->GetDisplayNumber()).isEmpty()) {
        accept = true;
        // Going from row 2 to row 5 repaints 2, stores 5, tells the view and then repaints 5, so
        // both the old and the new row are redrawn.
        if (m_DropHighlightRow >= 0)
            m_SearchView->RepaintSearchItem(m_DropHighlightRow);
        m_DropHighlightRow = row;
        ShowDropHighlight();
        m_SearchView->RepaintSearchItem(row);
    }
    // Done for refused rows too, or a stretch of entries without numbers at the edge would stop
    // the list from scrolling on. A leave also passes through here with its state.
    DragAutoScroll(list, pos.y(), state);
    return accept;
}

void TDragDropController::SearchItemsListViewDragDrop(QObject *source, const QPoint &pos) {
    // The drop checks everything again rather than trusting the last move, since the call or the
    // results may have changed in between.
    if (!SearchListTakes(source))
        return;
    QAbstractItemView *list = m_SearchView->SearchItemsList();
    const QModelIndex item = list->indexAt(pos);
    const int row = item.isValid() ? item.row() : -1;
    const TDirectoryEntry *entry = row >= 0 ? m_SearchView->SearchItemEntry(row) : nullptr;
    const QString number = entry ? StripDialString(entry->GetDisplayNumber()) : QString();
    if (number.isEmpty())
        return;
    m_Host.Trace("SearchItemsListViewDragDrop Allow Drag and Drop from CallWaitList Panel");
    bool transferred = false;
    if (TransfersDraggedCall()) {
        m_Host.Trace("SearchItemsListViewDragDrop : To transfer wait listed call");
        // A call whose caller number is missing or "0" is not transferred; the handler then
        // returns without touching the list's selection or highlight.
        if (HasCallingNumber(m_DraggedCall)) {
            m_Host.Trace("SearchItemsListViewDragDrop - m_bCallWaitlistViewFlag : CallingNumber: %s , "
                         "CalledNumber: %s",
                         qUtf8Printable(m_DraggedCall->CallingNumber()), qUtf8Printable(number));
            // A waiting call hands its own tag on with the transfer, whereas the current call
            // below passes an empty string.
            m_DraggedCall->Transfer(number, m_DraggedCall->Tag());
            transferred = true;
        }
    } else {
        m_Host.Trace("SearchItemsListViewDragDrop : To transfer current connected call");
        TCall *current = CurrentCall();
        // Not null: SearchListTakes at the top has already required a current call.
        if (HasCallingNumber(current)) {
            m_Host.Trace("SearchItemsListViewDragDrop - CurrentCall : CallingNumber: %s , CalledNumber: %s",
                         qUtf8Printable(current->CallingNumber()), qUtf8Printable(number));
            current->Transfer(number, QString());
            transferred = true;
        }
    }
    if (!transferred)
        return;
    m_DragOverSearchList = false;
    // Focused, not selected: a selection left behind would be what the next call command takes.
    list->selectionModel()->clearSelection();
    list->selectionModel()->setCurrentIndex(item, QItemSelectionModel::NoUpdate);
    // The row is remembered but not shown as a target: with the flag cleared above,
    // ShowDropHighlight passes -1, and the repaint draws the row plain.
    m_DropHighlightRow = row;
    ShowDropHighlight();
    m_SearchView->RepaintSearchItem(row);
    m_Host.Trace("SearchItemsListViewDragDrop CAll transferred!");
}

bool TDragDropController::SearchResultsListViewDragOver(QObject *source, const QPoint &pos,
                                                        TDragState state) {
    if (!SearchListTakes(source))
        return false;
    // The answer depends on the selected entry and not on the row under the pointer, so the whole
    // detail list accepts or refuses alike; the position serves only the auto-scroll.
    const TDirectoryEntry *entry = m_SearchView->GetSelectedEntry();
    const bool accept = entry && !StripDialString(entry->GetDisplayNumber()).isEmpty();
    DragAutoScroll(m_Ui.SearchResultsListView, pos.y(), state);
    return accept;
}

void TDragDropController::SearchResultsListViewDragDrop(QObject *source, const QPoint &pos) {
    if (m_Sources.DirectoryViewMode() != 1 || !SearchListTakes(source))
        return;
    const TDirectoryEntry *entry = m_SearchView->GetSelectedEntry();
    if (!entry)
        return;
    const QModelIndex row = m_Ui.SearchResultsListView->indexAt(pos);
    const int panel = m_SearchView->DirectoryPanel();
    // Only panel 2 has member rows. In any other panel, or below the last row, the index stays -1
    // and the entry's own numbers are used.
    const int member = panel == 2 && row.isValid() ? m_SearchView->GroupMemberIndex(row) : -1;
    QString number;
    if (member != -1) {
        number = m_SearchView->GroupMemberNumber(member);
    } else {
        QString mobile;
        if (panel == 3 && (entry->FieldMask() & FieldMobileNumber) && row.isValid() &&
            m_SearchView->IsMobileNumberItem(row))
            mobile = StripDialString(m_SearchView->EntryPanelMobileNumber());
        // A drop on the mobile row takes the mobile number, but if stripping leaves nothing of it,
        // the entry's display number is used, as for a drop on any other row.
        number = !mobile.isEmpty() ? mobile : StripDialString(entry->GetDisplayNumber());
    }
    if (number.isEmpty())
        return;
    // Either call is known to exist here: the first branch tests the dragged one, and
    // SearchListTakes above required the current one.
    if (TransfersDraggedCall())
        m_DraggedCall->Transfer(number, m_DraggedCall->Tag());
    else
        CurrentCall()->Transfer(number, QString());
}

void TDragDropController::SetDraggedCall(TCall *call) {
    // Every change of the dragged call goes through this line, which keeps the references in
    // balance from a drag's start to its end.
    ReplaceHeldCall(m_DraggedCall, call);
    // Whatever list the drag scrolled stops with it.
    if (!call)
        StopAutoScroll();
}

void TDragDropController::DragAutoScroll(QAbstractItemView *list, int y, TDragState state) {
    if (!list)
        return;
    TAutoScrollInputs in;
    const auto *tree = qobject_cast<const QTreeView *>(list);
    in.ReportWithHeaders = tree && !tree->isHeaderHidden();
    // A list without a model counts as empty. Rows are counted under the list's root index, so a
    // view rooted deeper in its model counts only what it shows.
    in.Empty = !list->model() || list->model()->rowCount(list->rootIndex()) == 0;
    in.LineHeight = LineHeight(list);
    // QRect::bottom() is the last row of pixels inside, not the edge. A viewport starting at 20
    // and 100 high gives 119, so 1 is added to reach 120.
    in.RowsBottom = list->viewport()->geometry().bottom() + 1;
    // Brought into the list's own coordinates, like the bottom edge and the pointer. With the
    // viewport 20 pixels down, y 5 becomes 25.
    in.Y = list->viewport()->mapTo(list, QPoint(0, y)).y();
    // The pointer's place at this moment, which may differ from Y, since a leave repeats the last
    // move's position.
    in.PointerY = list->mapFromGlobal(QCursor::pos()).y();
    in.State = state;
    switch (DecideAutoScroll(in)) {
    case TAutoScroll::Down:
        StartAutoScroll(list, true);
        break;
    case TAutoScroll::Up:
        StartAutoScroll(list, false);
        break;
    case TAutoScroll::Stop:
        StopAutoScroll();
        break;
    }
}

void TDragDropController::StartAutoScroll(QAbstractItemView *list, bool down) {
    // List and direction are replaced even while the timer runs, so a drag that crosses to the
    // other edge turns the scrolling at the next tick.
    m_AutoScrollList = list;
    m_AutoScrollDown = down;
    // Every drag move asks again: a running timer keeps its beat.
    if (!m_AutoScrollTimer.isActive())
        m_AutoScrollTimer.start();
}

void TDragDropController::StopAutoScroll() {
    m_AutoScrollTimer.stop();
    m_AutoScrollList = nullptr;
}

void TDragDropController::AutoScrollTimerTimer() {
    QAbstractItemView *list = m_AutoScrollList.data();
    // The list may be destroyed between two ticks; the guarded pointer is then null and the timer
    // ends itself.
    if (!list) {
        m_AutoScrollTimer.stop();
        return;
    }
    // The scroll bar keeps its value within its range, so ticks at the first or last position move
    // nothing.
    list->verticalScrollBar()->triggerAction(m_AutoScrollDown ? QAbstractSlider::SliderSingleStepAdd
                                                              : QAbstractSlider::SliderSingleStepSub);
}

void TDragDropController::SetDragCursor(int kind) {
    switch (kind) {
    case crDrag:
        ScreenCursors().SetCursor(crDrag, m_StandardDragCursor);
        break;
    case crMultiDrag:
        // The multi-drag picture is copied into the crDrag entry, the one in use during a drag;
        // crMultiDrag itself stays unchanged. It remains there until RestoreDragCursor or another
        // kind replaces it.
        ScreenCursors().SetCursor(crDrag, ScreenCursors().Cursor(crMultiDrag));
        break;
    default:
        break;
    }
}

void TDragDropController::RestoreDragCursor() {
    ScreenCursors().SetCursor(crDrag, m_ProgramDragCursor);
}
