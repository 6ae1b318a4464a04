/*
 * Shows the held calls as rows of a list, each with its call and a count of held seconds, and
 * offers commands to answer, transfer or conference them. AddHeldCall, RemoveHeldCall and Clear
 * change the rows through m_Rows and take m_Lock to do so, while UpdateHoldTimes moves the counts
 * on by one. Buttons and menu items run the same handlers, and UpdateButtons enables them in
 * pairs. A click on a column title sets m_SortColumn, which ListViewCompare reads whenever it
 * compares two rows. A call dragged here from the call info list is put on hold.
 */
#include "console/calls/OnHoldFrame.h"

#include "console/Localeutil.h"
#include "console/calls/CallFrameHost.h"
#include "console/calls/CallFrameParts.h"
#include "console/calls/CallInfo.h"
#include "console/settings/Templatesettings.h"
#include "console/widgets/Listviewutil.h"
#include "engine/CallCauses.h"
#include "engine/Lang.h"
#include "engine/TelephonyEngine.h"
#include "platform/Component.h"

#include <QAction>
#include <QEvent>
#include <QFont>
#include <QFrame>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QMenu>
#include <QToolButton>
#include <QVBoxLayout>

#include <exception>

namespace {

// "To", "From", "Held" and "Notes" as the frame is designed.
constexpr int kColumnWidths[] = {105, 105, 65, 95};

} // namespace

// Builds the controls from the outside in, then the menu, then the connections. The order matters:
// m_Rows needs the list, bind needs both the buttons and the menu items, and UpdateButtons at the
// end needs all of these.
TOnHold::TOnHold(TComponent *owner, QWidget *parentPanel, TCallFrameHost &host)
    : QWidget(parentPanel), m_Host(host) {
    auto *self = new TComponent(owner, QStringLiteral("OnHold"), this);
    OnHoldLang = new TLanguage(self, QStringLiteral("OnHoldLang"));

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    BackgroundPanel = AddFramePanel(this, self, "BackgroundPanel");

    auto *buttons = new QHBoxLayout;
    buttons->setContentsMargins(2, 2, 2, 2);
    // The buttons stand from left to right in the order of these calls, and the stretch added
    // after them keeps them together at the left.
    auto button = [&](const char *name, const char *caption, const char *hint) {
        auto *b = new QToolButton(BackgroundPanel);
        new TComponent(self, QString::fromLatin1(name), b);
        b->setText(QString::fromLatin1(caption));
        b->setToolTip(QString::fromLatin1(hint));
        b->setToolButtonStyle(Qt::ToolButtonTextOnly);
        buttons->addWidget(b);
        return b;
    };
    // Captions as the menu items of the same commands.
    AnswerHeldCallButton = button("AnswerHeldCallButton", "&Answer", "Answer the Selected Held Call");
    AnswerLongestHeldCallButton = button("AnswerLongestHeldCallButton", "Answer &Longest Held Call",
                                         "Answer the Call with the Longest Holding Time");
    ConferenceHeldCallsButton =
        button("ConferenceHeldCallsButton", "&Conference with Held Calls", "Conference with Held Calls");
    TransferHeldCallButton = button("TransferHeldCallButton", "&Transfer...", "Transfer Held Call");
    buttons->addStretch();
    // The cast requires that AddFramePanel gives its panel a QVBoxLayout.
    static_cast<QVBoxLayout *>(BackgroundPanel->layout())->addLayout(buttons);

    BorderPanel = AddFramePanel(BackgroundPanel, self, "BorderPanel");
    ListViewPanel = AddFramePanel(BorderPanel, self, "ListViewPanel");

    HeldCallsListView = new TCallListView(ListViewPanel);
    new TComponent(self, QStringLiteral("HeldCallsListView"), HeldCallsListView);
    ListViewPanel->layout()->addWidget(HeldCallsListView);
    HeldCallsListView->setColumnCount(4);
    HeldCallsListView->setHeaderLabels(
        {QStringLiteral("To"), QStringLiteral("From"), QStringLiteral("Held"), QStringLiteral("Notes")});
    for (int c = 0; c < 4; ++c)
        HeldCallsListView->setColumnWidth(c, kColumnWidths[c]);
    // Names cut short keep their ends, where the number stands: two held calls read apart.
    HeldCallsListView->setTextElideMode(Qt::ElideMiddle);
    // The viewport can change its width while the frame does not, for example when a vertical
    // scroll bar appears, and the columns have to follow then too.
    HeldCallsListView->viewport()->installEventFilter(this);
    HeldCallsListView->header()->setMinimumSectionSize(50);
    // FrameResize sets the width of each column itself; a stretching last section would override
    // the one for the notes.
    HeldCallsListView->header()->setStretchLastSection(false);
    // Without this the header sends no sectionClicked, and a click on a title would not sort.
    HeldCallsListView->header()->setSectionsClickable(true);
    SetCallListDesignFont(HeldCallsListView);
    HeldCallsListView->setAcceptDrops(true);
    HeldCallsListView->setDragDropMode(QAbstractItemView::DragDrop);
    m_Rows = TCallRows<THeldCallEntry>(HeldCallsListView);
    m_Rows.SetTabStop();

    OnHoldPopupMenu = new QMenu(this);
    new TComponent(self, QStringLiteral("OnHoldPopupMenu"), OnHoldPopupMenu);
    auto item = [&](const char *name, const char *caption) {
        QAction *a = OnHoldPopupMenu->addAction(QString::fromLatin1(caption));
        a->setObjectName(QString::fromLatin1(name));
        return a;
    };
    AnswerHeldCallMenuItem = item("AnswerHeldCallMenuItem", "&Answer");
    AnswerLongestMenuItem = item("AnswerLongestMenuItem", "Answer &Longest Held Call");
    ConferenceHeldCallsMenuItem = item("ConferenceHeldCallsMenuItem", "&Conference with Held Calls");
    TransferHeldCallMenuItem = item("TransferHeldCallMenuItem", "&Transfer...");
    HeldCallsListView->setContextMenuPolicy(Qt::CustomContextMenu);
    // A scroll area reports this position in viewport coordinates. Mapping it from the list itself
    // would place the menu too high by the height of the header.
    connect(HeldCallsListView, &QWidget::customContextMenuRequested, this, [this](const QPoint &pos) {
        OnHoldPopupMenu->popup(HeldCallsListView->viewport()->mapToGlobal(pos));
    });

    // A menu item shares its click handler with the button of the same command.
    auto bind = [this](QToolButton *b, QAction *a, void (TOnHold::*handler)()) {
        connect(b, &QToolButton::clicked, this, [this, handler] { (this->*handler)(); });
        connect(a, &QAction::triggered, this, [this, handler] { (this->*handler)(); });
    };
    bind(AnswerHeldCallButton, AnswerHeldCallMenuItem, &TOnHold::AnswerHeldCallMenuItemClick);
    bind(AnswerLongestHeldCallButton, AnswerLongestMenuItem, &TOnHold::AnswerLongestMenuItemClick);
    bind(ConferenceHeldCallsButton, ConferenceHeldCallsMenuItem, &TOnHold::ConferenceHeldCallsMenuItemClick);
    bind(TransferHeldCallButton, TransferHeldCallMenuItem, &TOnHold::TransferHeldCallMenuItemClick);

    connect(HeldCallsListView, &QTreeWidget::itemSelectionChanged, this,
            [this] { HeldCallsListViewSelectItem(); });
    connect(HeldCallsListView, &QTreeWidget::itemDoubleClicked, this,
            [this] { HeldCallsListViewDblClick(); });
    connect(HeldCallsListView->header(), &QHeaderView::sectionClicked, this,
            [this](int column) { ListViewColumnClick(column); });
    HeldCallsListView->OnMouseDown = [this](Qt::MouseButton b, const QPoint &p) {
        HeldCallsListViewMouseDown(b, p);
    };
    HeldCallsListView->OnStartDrag = [this] { return GetSelectedHeldCall(); };
    HeldCallsListView->OnEndDrag = [this](QObject *) { HeldCallsListViewEndDrag(); };
    HeldCallsListView->OnDragOver = [this](QObject *source) { return HeldCallsListViewDragOver(source); };
    HeldCallsListView->OnDragDrop = [this](QObject *source) { HeldCallsListViewDragDrop(source); };
    // ListViewCompare goes by m_SortColumn, so that field must be set before a sort is started.
    HeldCallsListView->OnCompare = [this](const QTreeWidgetItem *a, const QTreeWidgetItem *b) {
        return ListViewCompare(a, b);
    };

    OnHoldLang->SetLanguageFile(g_LanguageFile);
    OnHoldLang->Translate();
    // With no rows yet, this turns the commands off until a call is added.
    UpdateButtons();
}

// Runs while the list still exists, since Qt deletes child widgets only after this body. Removing
// rows can change the selection and so run UpdateButtons, which asks m_Host: the host must outlive
// the frame.
TOnHold::~TOnHold() {
    Clear();
}

// A call whose id is already listed gets its texts refreshed but keeps its held seconds, its icon
// and its place. The result is true for a null call and after a traced exception as well, so it
// does not tell whether a row was added.
bool TOnHold::AddHeldCall(TCall *call) {
    if (!call)
        return true;
    try {
        TItem *item = nullptr;
        bool added = false;
        {
            // Look-up and insertion share one lock, so that two callers cannot both miss the same
            // id and add it twice. The lock ends with this block, before the texts are set.
            TSemaphoreLock lock(m_Lock);
            // Relies on Item giving null for the negative index that stands for "not found".
            item = m_Rows.Item(FindHeldCall(call->Id()));
            if (!item) {
                // The row keeps the pointer beyond this call, so it takes a reference of its own.
                call->AddRef();
                item = new TItem(HeldCallsListView, THeldCallEntry{call, 0});
                added = true;
            }
        }
        const QString to = m_Host.PartyText(call->CalledUser(), call->CalledNumber());
        const QString from = m_Host.PartyText(call->CallingUser(), call->CallingNumber());
        item->setText(ToColumn, to);
        item->setText(FromColumn, from);
        item->setText(HeldColumn, FormatHoldTime(item->entry.heldSeconds));
        item->setText(NotesColumn, call->Tag());
        if (added) {
            item->setIcon(ToColumn, CallRowImage(Qt::darkYellow));
            // Sorted only after the texts are set, because ListViewCompare reads them. A new row
            // starts at 0 seconds, so under the "Held" order it belongs behind the calls that have
            // waited longer.
            HeldCallsListView->sortItems(m_SortColumn, Qt::AscendingOrder);
            HeldCallsListView->setCurrentItem(item);
            // The focus moves only in this view mode and only for a new row. The inner try keeps a
            // failure here from skipping the SetTabStop below.
            if (gp_TemplateSettings && gp_TemplateSettings->ViewMode == 1) {
                try {
                    if (HeldCallsListView->isVisible() && HeldCallsListView->isEnabled())
                        HeldCallsListView->setFocus();
                } catch (const std::exception &e) {
                    m_Host.Trace("TOnHold::AddHeldCall::SetFocus: Exception: %s", e.what());
                } catch (...) {
                    m_Host.Trace("TOnHold::::AddHeldCall::SetFocus: Exception");
                }
            }
        }
        m_Rows.SetTabStop();
    } catch (const std::exception &e) {
        m_Host.Trace("TOnHold::AddHeldCall: Exception: %s", e.what());
    } catch (...) {
        m_Host.Trace("TOnHold::::AddHeldCall: Exception");
    }
    return true;
}

bool TOnHold::RemoveHeldCall(const QString &id) {
    // Held over both steps, because the index found is good only as long as no other row is
    // removed in between.
    TSemaphoreLock lock(m_Lock);
    const int index = FindHeldCall(id);
    return index >= 0 && DeleteHeldItem(index);
}

// Takes no lock itself: RemoveHeldCall and Clear already hold m_Lock when they call it. The result
// says whether there was such a row; an exception while deleting it is traced and not passed on.
bool TOnHold::DeleteHeldItem(int index) {
    if (!m_Rows.Item(index))
        return false;
    try {
        m_Rows.Delete(index);
    } catch (...) {
        m_Host.Trace("TOnHold::RemoveHeldCall - Exception");
    }
    m_Rows.SetTabStop();
    return true;
}

void TOnHold::Clear() {
    TSemaphoreLock lock(m_Lock);
    // From the last row down, so that a removal does not shift the rows still to come: three rows
    // go as 2, 1, 0.
    for (int i = m_Rows.Count() - 1; i >= 0; --i)
        DeleteHeldItem(i);
}

int TOnHold::FindHeldCall(const QString &id) const {
    return m_Rows.Find(id);
}

TCall *TOnHold::GetHeldCall(int index) const {
    return m_Rows.CallAt(index);
}

THeldCallEntry *TOnHold::GetEntry(int index) const {
    return m_Rows.EntryAt(index);
}

TCall *TOnHold::GetSelectedHeldCall() const {
    return m_Rows.SelectedCall();
}

int TOnHold::GetHeldCallCount() const {
    return m_Rows.Count();
}

// Counts calls of this method, not the clock, so it must run once a second for the counts to be
// seconds. The rows advance together, which leaves their order by held time unchanged, and no new
// sort is needed.
void TOnHold::UpdateHoldTimes() {
    for (int i = 0; i < m_Rows.Count(); ++i) {
        TItem *item = m_Rows.Item(i);
        ++item->entry.heldSeconds;
        item->setText(HeldColumn, FormatHoldTime(item->entry.heldSeconds));
    }
}

QString TOnHold::FormatHoldTime(int seconds) {
    return TCallInfoFrame::FormatDuration(seconds);
}

// Without a connected engine everything is off. Answer and Transfer need a selected row, while the
// longest-held and conference commands need only some row. Within the frame this runs from the
// constructor and on a change of selection; a change of connection does not bring it about by
// itself.
void TOnHold::UpdateButtons() {
    const TTelephonyEngine *engine = m_Host.GetTelephonyEngine();
    const bool connected = engine && engine->fReadConnected();
    const bool selected = connected && m_Rows.Selected() != nullptr;
    const bool rows = connected && GetHeldCallCount() > 0;
    AnswerHeldCallButton->setEnabled(selected);
    AnswerHeldCallMenuItem->setEnabled(selected);
    TransferHeldCallButton->setEnabled(selected);
    TransferHeldCallMenuItem->setEnabled(selected);
    AnswerLongestHeldCallButton->setEnabled(rows);
    AnswerLongestMenuItem->setEnabled(rows);
    // A phone system that cannot join calls would leave the command doing nothing.
    const bool conference = rows && m_Host.ConferenceSupported();
    ConferenceHeldCallsButton->setEnabled(conference);
    ConferenceHeldCallsMenuItem->setEnabled(conference);
}

void TOnHold::UpdateLanguage() {
    OnHoldLang->SetLanguageFile(g_LanguageFile);
    OnHoldLang->Translate();
    // The English titles are passed each time, not the ones on show, so a second change of
    // language starts from the same texts.
    TranslateListViewColumn(HeldCallsListView, ToColumn, QStringLiteral("To"));
    TranslateListViewColumn(HeldCallsListView, FromColumn, QStringLiteral("From"));
    TranslateListViewColumn(HeldCallsListView, HeldColumn, QStringLiteral("Held"));
    TranslateListViewColumn(HeldCallsListView, NotesColumn, QStringLiteral("Notes"));
}

void TOnHold::SetListFont(const QFont &font) {
    CopyListFont(HeldCallsListView, font);
}

// The design widths add up to 370, of which 305 are shared. At a width of 675, 610 are shared:
// "To" and "From" get 105 * 610 / 305 = 210 each, "Held" keeps 65 and "Notes" gets the remaining
// 190.
void TOnHold::FrameResize() {
    // The held time keeps its width; the names and the notes share the rest as their design widths
    // do, so that a wider frame shows more of who is held.
    QHeaderView *header = HeldCallsListView->header();
    const int width = HeldCallsListView->viewport()->width();
    int design = 0;
    for (const int w : kColumnWidths)
        design += w;
    // At 370 or less the columns keep their design widths and do not shrink with the frame.
    if (width <= design) {
        for (int c = 0; c < 4; ++c)
            header->resizeSection(c, kColumnWidths[c]);
        return;
    }
    const int shared = width - kColumnWidths[HeldColumn];
    const int sharedDesign = design - kColumnWidths[HeldColumn];
    // Multiplied before dividing: in whole numbers, shared / sharedDesign alone would be 1 for
    // widths from 371 to 674 and the names would not grow.
    const int to = kColumnWidths[ToColumn] * shared / sharedDesign;
    const int from = kColumnWidths[FromColumn] * shared / sharedDesign;
    header->resizeSection(ToColumn, to);
    header->resizeSection(FromColumn, from);
    header->resizeSection(HeldColumn, kColumnWidths[HeldColumn]);
    // The remainder, not a share of its own, so that what the divisions cut off is not lost: at a
    // width of 500 the columns get 149, 149, 65 and 137.
    header->resizeSection(NotesColumn, shared - to - from);
}

bool TOnHold::eventFilter(QObject *watched, QEvent *event) {
    if (watched == HeldCallsListView->viewport() && event->type() == QEvent::Resize)
        FrameResize();
    // The resize is only observed; passing it on lets the viewport still handle it.
    return QWidget::eventFilter(watched, event);
}

void TOnHold::resizeEvent(QResizeEvent *event) {
    QWidget::resizeEvent(event);
    FrameResize();
}

void TOnHold::AnswerHeldCallMenuItemClick() {
    if (!m_Host.IsMainFormActive())
        return;
    try {
        TCall *call = GetSelectedHeldCall();
        // A call held for transfer is not handed back by Answer.
        if (call && !CallCauses::IsHeldForTransfer(call->Cause()))
            call->Recall();
    } catch (const std::exception &e) {
        m_Host.Trace("TOnHold::AnswerHeldCallMenuItemClick: Exception: %s ", e.what());
    } catch (...) {
        m_Host.Trace("TOnHold::AnswerHeldCallMenuItemClick: Exception");
    }
}

// Goes by the counted seconds, not by the order on show, so the sort column does not matter. Only
// a greater count replaces the candidate: with 40, 75 and 75 seconds the second row is recalled.
// With no rows the candidate is null and nothing happens.
void TOnHold::AnswerLongestMenuItemClick() {
    if (!m_Host.IsMainFormActive())
        return;
    const TItem *candidate = m_Rows.Item(0);
    for (int i = 1; i < m_Rows.Count(); ++i)
        if (m_Rows.Item(i)->entry.heldSeconds > candidate->entry.heldSeconds)
            candidate = m_Rows.Item(i);
    if (candidate && candidate->entry.call)
        candidate->entry.call->Recall();
}

void TOnHold::ConferenceHeldCallsMenuItemClick() {
    if (!m_Host.IsMainFormActive())
        return;
    // No call is passed, so the selection plays no part here.
    if (TTelephonyEngine *engine = m_Host.GetTelephonyEngine())
        engine->Conference();
}

void TOnHold::TransferHeldCallMenuItemClick() {
    if (!m_Host.IsMainFormActive())
        return;
    if (TCall *call = GetSelectedHeldCall())
        m_Host.TransferCallWithDialPad(call);
}

void TOnHold::HeldCallsListViewSelectItem() {
    UpdateButtons();
}

void TOnHold::HeldCallsListViewDblClick() {
    AnswerHeldCallMenuItemClick();
    // Kept until the next end of a drag, where HeldCallsListViewEndDrag repaints the list and
    // clears it.
    m_DoubleClicked = true;
}

void TOnHold::HeldCallsListViewMouseDown(Qt::MouseButton button, const QPoint &pos) {
    // Decided anew at each press: one with another button, or on the empty space below the rows,
    // leaves dragging off.
    HeldCallsListView->setDragEnabled(button == Qt::LeftButton && HeldCallsListView->itemAt(pos) != nullptr);
}

void TOnHold::HeldCallsListViewEndDrag() {
    if (!m_DoubleClicked)
        return;
    HeldCallsListView->viewport()->update();
    m_DoubleClicked = false;
}

bool TOnHold::HeldCallsListViewDragOver(QObject *source) const {
    const QObject *callInfoList = m_Host.GetCallInfoListView();
    const TCall *current = m_Host.GetCurrentCall();
    // The test of source itself matters when there is no call info list: two null pointers would
    // otherwise count as a match.
    return source && source == callInfoList && current && current->ConnectionState() == CSConnected;
}

void TOnHold::HeldCallsListViewDragDrop(QObject *source) {
    // Asked again at the drop, because the current call may have ended or changed its state since
    // the last move. The check also makes sure that the current call is not null.
    if (HeldCallsListViewDragOver(source))
        m_Host.GetCurrentCall()->Hold();
}

void TOnHold::ListViewColumnClick(int column) {
    // Set before sorting, since the comparison reads this field. A second click on the same title
    // does not reverse the order.
    m_SortColumn = column;
    HeldCallsListView->sortItems(m_SortColumn, Qt::AscendingOrder);
}

// Negative puts item1 first. With 3600 against 3599 seconds the result is -1, so the longer-held
// call leads although the sort is called ascending. The casts require that the rows are TItem
// objects, as AddHeldCall makes them.
int TOnHold::ListViewCompare(const QTreeWidgetItem *item1, const QTreeWidgetItem *item2) const {
    if (m_SortColumn == HeldColumn) {
        // By the seconds, longest first: as text, 59:59 would sort before 01:00:00.
        const int s1 = static_cast<const TItem *>(item1)->entry.heldSeconds;
        const int s2 = static_cast<const TItem *>(item2)->entry.heldSeconds;
        return s2 < s1 ? -1 : (s2 > s1 ? 1 : 0);
    }
    return QString::localeAwareCompare(item1->text(m_SortColumn), item2->text(m_SortColumn));
}
