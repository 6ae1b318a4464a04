/*
 * Shows the busy-lamp groups as tabs and turns broadcasts, menu commands and dropped calls into
 * changes of lamps and rows. TBLFManager owns the groups and keeps m_Groups, m_Frames, m_Tabs and
 * m_Marked parallel, so that one index names the same group in all four. Changing lamps and
 * painting them are separate steps: the apply methods change members, some of them marking the
 * rows concerned, and a later RefreshBLFListView brings the rows up to date. A TBLFGroupFrame
 * handles the mouse and the drags of its own tab and calls back into the manager and the two
 * hosts.
 */
#include "console/people/BLFMgrFrame.h"

#include "console/Localeutil.h"
#include "console/calls/CallFrameHost.h"
#include "console/calls/OnHoldFrame.h"
#include "console/calls/Speeddial.h"
#include "console/people/BLF.h"
#include "console/people/BLFGroup.h"
#include "console/people/BLFGroupForm.h"
#include "console/people/BLFGroupModel.h"
#include "console/people/BLFGroupSettingsList.h"
#include "console/people/BLFMonitor.h"
#include "console/people/BLFRules.h"
#include "console/people/FourStyleView.h"
#include "console/people/HuntList.h"
#include "console/people/UserList.h"
#include "console/widgets/Dialogutilunit.h"
#include "console/widgets/DragSource.h"
#include "console/widgets/Listviewutil.h"
#include "console/widgets/MessageBox.h"
#include "engine/BusyLampStatus.h"
#include "engine/Call.h"
#include "engine/Lang.h"
#include "engine/TelephonyEngine.h"
#include "platform/Component.h"
#include "platform/StringList.h"

#include <QActionGroup>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QHeaderView>
#include <QListView>
#include <QMenu>
#include <QTabWidget>
#include <QTimer>
#include <QTreeView>
#include <QVBoxLayout>

#include <algorithm>
#include <exception>
#include <stdexcept>

extern TUserList *gp_UserList;
extern THuntList *gp_HuntList;

namespace {

// Counts up and is not reset when groups are deleted, so the frames' object names stay distinct:
// BLFGroupFrame0, BLFGroupFrame1 and so on.
int g_FrameCounter = 0;

// A tab takes "&" for a mnemonic; the group's name shows as typed.
QString TabText(const QString &groupName) {
    return BLFTabCaption(groupName).replace(QLatin1Char('&'), QStringLiteral("&&"));
}

TBLF *MemberOf(const TBLFGroupModel *model, int row) {
    return model ? model->MemberAt(row) : nullptr;
}

} // namespace

// ---- TBLFGroupFrame ----

TBLFGroupFrame::TBLFGroupFrame(QWidget *parent, int viewStyle, TBLFGroup *group, TBLFManager &manager,
                               TCallFrameHost &calls, TBLFManagerHost &host)
    : QWidget(parent), BLFGroupListView(new TFourStyleView(this, {120, 75, 75, 100})), m_Group(group),
      m_Manager(manager), m_Calls(calls), m_Host(host), m_Model(new TBLFGroupModel(group, this)) {
    setObjectName(QStringLiteral("BLFGroupFrame") + QString::number(g_FrameCounter++));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(BLFGroupListView);
    BLFGroupListView->setObjectName(QStringLiteral("BLFGroupListView"));
    // The model asks the frame for tips, because a tip needs the user list and the state of both
    // hosts, which the model does not know.
    m_Model->InfoTip = [this](const TBLF &member) { return BLFGroupListViewInfoTip(member); };
    BLFGroupListView->SetModel(m_Model);
    m_Model->SetLargePictures(viewStyle == BLFLargeIcons);
    BLFGroupListView->SetViewStyle(viewStyle);
    // Drag events arrive at the viewport of the view under the pointer, not at the list around it,
    // so the viewports of both views are filtered.
    for (QAbstractItemView *view : {static_cast<QAbstractItemView *>(BLFGroupListView->IconView()),
                                    static_cast<QAbstractItemView *>(BLFGroupListView->DetailsView())})
        view->viewport()->installEventFilter(this);
    connect(BLFGroupListView->DetailsView()->header(), &QHeaderView::sectionClicked, this,
            [this](int column) { BLFGroupListViewColumnClick(column); });
    connect(BLFGroupListView, &TFourStyleView::RowPressed, this,
            [this](int row) { BLFGroupListViewMouseDown(row); });
    BLFGroupListView->OnStartDrag = [this] { return BLFGroupListViewStartDrag(); };
    BLFGroupListView->OnEndDrag = [this] { BLFGroupListViewEndDrag(); };
}

TBLFGroupFrame::~TBLFGroupFrame() = default;

TBLF *TBLFGroupFrame::MemberAt(const QPoint &point) const {
    return MemberOf(m_Model, BLFGroupListView->RowAt(point));
}

// The rows come from the view and the members from the model; a row for which the model has no
// member is left out, so the result can be shorter than the selection.
std::vector<TBLF *> TBLFGroupFrame::SelectedMembers() const {
    std::vector<TBLF *> members;
    for (int row : BLFGroupListView->SelectedRows())
        if (TBLF *member = m_Model->MemberAt(row))
            members.push_back(member);
    return members;
}

void TBLFGroupFrame::BLFGroupListViewColumnClick(int column) {
    // The sort type belongs to the manager, so a click on one tab's header changes the order that
    // all tabs compare by.
    m_Manager.SetSortType(BLFSortTypeForColumn(column));
}

void TBLFGroupFrame::BLFGroupListViewMouseDown(int row) {
    // The press after a double click drags nothing; a press that starts no drag clears the flag.
    m_RefuseDrag = row >= 0 && m_DoubleClick;
    // The flag serves one press. After a double click the first press on a row finds it set and
    // refuses the drag; the second finds it clear and may drag again.
    m_DoubleClick = false;
}

bool TBLFGroupFrame::BLFGroupListViewStartDrag() {
    if (m_RefuseDrag)
        return false;
    m_Host.SetDragCursor(BLFGroupListView->SelectedCount() >= 2);
    return true;
}

void TBLFGroupFrame::BLFGroupListViewEndDrag() {
    m_Host.RestoreDragCursor();
    BLFGroupListView->Relayout();
}

// Asked while a drag hovers and again when it is dropped, so both follow the same rule. The source
// counts as the call info list when it is that list or a direct child of it, as a viewport is.
// Another source passes this first test only while a waiting call is being dragged.
bool TBLFGroupFrame::CallMayGo(QObject *source) const {
    QObject *callInfo = m_Calls.GetCallInfoListView();
    const bool fromCallInfo = callInfo && (source == callInfo || (source && source->parent() == callInfo));
    if (!fromCallInfo && !m_Host.DraggingWaitingCall())
        return false;
    const TCall *call = m_Calls.GetCurrentCall();
    return call && (call->ConnectionState() == CSIncoming || call->ConnectionState() == CSConnected);
}

bool TBLFGroupFrame::BLFGroupListViewDragOver(QObject *source, const QPoint &point) {
    if (!CallMayGo(source))
        return false;
    QAbstractItemView *view = BLFGroupListView->ActiveView();
    // The scroll comes before the test of the member, so that the list also scrolls while the
    // pointer is over an empty spot or a member without a number. The point is in list coordinates
    // and has to be mapped to the viewport.
    m_Host.DragAutoScroll(view, view->viewport()->mapFrom(BLFGroupListView, point));
    const TBLF *member = MemberAt(point);
    return member && !member->Number().isEmpty();
}

void TBLFGroupFrame::BLFGroupListViewDragDrop(QObject *source, const QPoint &point) {
    const TBLF *member = CallMayGo(source) ? MemberAt(point) : nullptr;
    if (member && !member->Number().isEmpty()) {
        const QString number = member->Number();
        const auto transfer = [this](TCall *call, const QString &to, const QString &text) {
            m_Calls.Trace("%s", call->Transfer(to, text) ? "Call tranferred after DnD"
                                                         : "Call transfer after DnD failed");
        };
        // A dragged waiting call, once found, is the only candidate: if its calling number is
        // empty or "0", nothing is transferred, and the current call is not taken in its place.
        // Its tag goes along as the text of the transfer, while a current call passes an empty
        // text.
        TCall *waiting = m_Host.DraggingWaitingCall() ? m_Host.DraggedCall() : nullptr;
        if (waiting) {
            const QString calling = waiting->CallingNumber();
            if (calling != QLatin1String("0") && !calling.isEmpty()) {
                m_Calls.Trace("Call from WaitList %s - tranferring to Extn - %s", qUtf8Printable(calling),
                              qUtf8Printable(number));
                transfer(waiting, number, waiting->Tag());
            }
        } else if (TCall *call = m_Calls.GetCurrentCall()) {
            const QString calling = call->CallingNumber();
            m_Calls.Trace("Call from CallInfo %s - tranferring to Extn - %s", qUtf8Printable(calling),
                          qUtf8Printable(number));
            if (calling != QLatin1String("0") && !calling.isEmpty())
                transfer(call, number, QString());
        }
    }
    m_Calls.Trace("Exit: BLFGroupListViewDragDrop");
}

QString TBLFGroupFrame::BLFGroupListViewInfoTip(const TBLF &member) const {
    TBLFTipContext context;
    // The member's number is tried as an extension first and then as a name. Without a user list
    // the member counts as unknown.
    context.KnownUser = gp_UserList && (gp_UserList->FindByExtension(member.Number()) ||
                                        gp_UserList->FindByName(member.Number()));
    context.OnCall = m_Host.OnCallSwitch();
    context.DisplayName = [this](const QString &number) {
        return m_Calls.LookupDisplayName(QString(), number);
    };
    return BLFInfoTip(member, context);
}

bool TBLFGroupFrame::eventFilter(QObject *watched, QEvent *event) {
    auto *viewport = qobject_cast<QWidget *>(watched);
    if (!viewport)
        return QWidget::eventFilter(watched, event);
    // The viewport is a child of the list: its points map up to the list, never down from it.
    const auto inList = [&](const QPointF &pos) { return viewport->mapTo(BLFGroupListView, pos.toPoint()); };
    switch (event->type()) {
    case QEvent::DragEnter:
    case QEvent::DragMove: {
        // QDragEnterEvent derives from QDragMoveEvent, so one cast serves both events.
        auto *drag = static_cast<QDragMoveEvent *>(event);
        QObject *source = DragSource(drag->mimeData());
        // Qt sends no moves to a widget that refused the enter event. An enter over a spot without
        // a usable member is therefore accepted as long as the call may go, whereas a move over
        // the same spot is ignored.
        if (BLFGroupListViewDragOver(source, inList(drag->position())))
            drag->acceptProposedAction();
        else if (event->type() == QEvent::DragEnter && CallMayGo(source))
            drag->accept(); // further moves decide per row
        else
            drag->ignore();
        // True keeps the event from the view's own drag and drop handling.
        return true;
    }
    case QEvent::DragLeave:
        m_Host.DragLeft(BLFGroupListView->ActiveView());
        return true;
    case QEvent::Drop: {
        auto *drop = static_cast<QDropEvent *>(event);
        QObject *source = DragSource(drop->mimeData());
        const QPoint point = inList(drop->position());
        // Looked up before the drop is carried out, because the transfer can change the call state
        // that CallMayGo tests.
        const TBLF *member = CallMayGo(source) ? MemberAt(point) : nullptr;
        BLFGroupListViewDragDrop(source, point);
        if (member && !member->Number().isEmpty())
            drop->acceptProposedAction();
        else
            drop->ignore();
        return true;
    }
    default:
        return QWidget::eventFilter(watched, event);
    }
}

// ---- TBLFManager ----

TBLFManager::TBLFManager(QWidget *parent, TCallFrameHost &calls, TBLFManagerHost &host)
    : QWidget(parent), BLFPageControl(new QTabWidget(this)), BLFPopupMenu(new QMenu(this)),
      ResizeTimer(new QTimer(this)), m_Calls(calls), m_Host(host),
      m_Monitor(std::make_unique<TBLFMonitor>()) {
    setObjectName(QStringLiteral("BLFManager"));
    auto *component = new TComponent(TComponent::Application(), QStringLiteral("BLFManager"), this);
    BLFMgrLang = new TLanguage(component, QStringLiteral("BLFMgrLang"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(BLFPageControl);
    BLFPageControl->setObjectName(QStringLiteral("BLFPageControl"));
    QFont tabs(QStringLiteral("Arial"));
    tabs.setPixelSize(14);
    BLFPageControl->setFont(tabs);
    connect(BLFPageControl, &QTabWidget::currentChanged, this,
            [this](int index) { BLFPageControlChange(index); });

    // Registers a menu or action under the component that BLFMgrLang was created with, by the same
    // name as its Qt object.
    const auto named = [component](QObject *object, const char *name) {
        object->setObjectName(QString::fromLatin1(name));
        new TComponent(component, QString::fromLatin1(name), object);
    };
    named(BLFPopupMenu, "BLFPopupMenu");
    const auto item = [&](QMenu *menu, const char *name, const char *text, auto handler) {
        QAction *action = menu->addAction(QString::fromLatin1(text));
        named(action, name);
        connect(action, &QAction::triggered, this, handler);
        return action;
    };
    // Wraps the view and sorting commands so that they do nothing unless the main form is active.
    // The other items are connected without it, because their handlers make that test themselves.
    const auto checked = [this](auto handler) {
        return [this, handler] {
            if (m_Calls.IsMainFormActive())
                handler();
        };
    };
    BLFCallMenuItem = item(BLFPopupMenu, "BLFCallMenuItem", "&Call", [this] { BLFCallMenuItemClick(); });
    BLFPopupMenu->addSeparator();
    BLFViewStyleMenuItem = BLFPopupMenu->addMenu(QStringLiteral("&View"));
    named(BLFViewStyleMenuItem, "BLFViewStyleMenuItem");
    BLFLargeIconViewMenuItem = item(BLFViewStyleMenuItem, "BLFLargeIconViewMenuItem", "Lar&ge Icons",
                                    checked([this] { SetViewStyle(0); }));
    BLFSmallIconViewMenuItem = item(BLFViewStyleMenuItem, "BLFSmallIconViewMenuItem", "S&mall Icons",
                                    checked([this] { SetViewStyle(1); }));
    BLFListViewMenuItem =
        item(BLFViewStyleMenuItem, "BLFListViewMenuItem", "&List", checked([this] { SetViewStyle(2); }));
    BLFDetailsViewMenuItem = item(BLFViewStyleMenuItem, "BLFDetailsViewMenuItem", "&Details",
                                  checked([this] { SetViewStyle(3); }));
    BLFPopupMenu->addSeparator();
    BLFArrangeIconsMenuItem = BLFPopupMenu->addMenu(QStringLiteral("Arrange &Icons"));
    named(BLFArrangeIconsMenuItem, "BLFArrangeIconsMenuItem");
    ByNameMenuItem =
        item(BLFArrangeIconsMenuItem, "ByNameMenuItem", "by &Name", checked([this] { SetSortType(0); }));
    ByNumberMenuItem =
        item(BLFArrangeIconsMenuItem, "ByNumberMenuItem", "by Nu&mber", checked([this] { SetSortType(1); }));
    ByStatusMenuItem =
        item(BLFArrangeIconsMenuItem, "ByStatusMenuItem", "by &Status", checked([this] { SetSortType(2); }));
    ByNewMessagesMenuItem = item(BLFArrangeIconsMenuItem, "ByNewMessagesMenuItem", "by Ne&w Messages",
                                 checked([this] { SetSortType(3); }));
    BLFArrangeIconsMenuItem->addSeparator();
    BLFHorizontalIconsMenuItem = item(BLFArrangeIconsMenuItem, "BLFHorizontalIconsMenuItem", "&Horizontally",
                                      checked([this] { BLFHorizontalIconsMenuItemClick(); }));
    BLFVerticalIconsMenuItem = item(BLFArrangeIconsMenuItem, "BLFVerticalIconsMenuItem", "&Vertically",
                                    checked([this] { BLFVerticalIconsMenuItemClick(); }));
    BLFPopupMenu->addSeparator();
    NewMenuItem = BLFPopupMenu->addMenu(QStringLiteral("&New"));
    named(NewMenuItem, "NewMenuItem");
    NewBLFGroupMenuItem =
        item(NewMenuItem, "NewBLFGroupMenuItem", "BLF &Group...", [this] { NewBLFGroupMenuItemClick(); });
    NewSpeedDialMenuItem = item(NewMenuItem, "NewSpeedDialMenuItem", "BLF Group &Member...",
                                [this] { NewSpeedDialMenuItemClick(); });
    BLFPopupMenu->addSeparator();
    BLFPropertiesMenuItem = item(BLFPopupMenu, "BLFPropertiesMenuItem", "&Properties...",
                                 [this] { BLFPropertiesMenuItemClick(); });
    DeleteMenuItem = item(BLFPopupMenu, "DeleteMenuItem", "&Delete", [this] { DeleteMenuItemClick(); });
    // Three sets of radio items. A QActionGroup is exclusive by default, so BLFPopupMenuPopup
    // needs to check one item of a set and the others lose their mark.
    for (const std::vector<QAction *> &radios :
         {std::vector<QAction *>{BLFLargeIconViewMenuItem, BLFSmallIconViewMenuItem, BLFListViewMenuItem,
                                 BLFDetailsViewMenuItem},
          std::vector<QAction *>{ByNameMenuItem, ByNumberMenuItem, ByStatusMenuItem, ByNewMessagesMenuItem},
          std::vector<QAction *>{BLFHorizontalIconsMenuItem, BLFVerticalIconsMenuItem}}) {
        auto *group = new QActionGroup(this);
        for (QAction *radio : radios) {
            radio->setCheckable(true);
            group->addAction(radio);
        }
    }
    connect(BLFPopupMenu, &QMenu::aboutToShow, this, [this] { BLFPopupMenuPopup(); });
    ResizeTimer->setInterval(100);
    ResizeTimer->setSingleShot(false);
    connect(ResizeTimer, &QTimer::timeout, this, [this] { ResizeTimerTimer(); });
    // The engine is fetched anew for each request instead of being kept, so the monitor works with
    // the one there is at that moment. With none the request returns false.
    m_Monitor->MonitorQueue = [this](const QString &number, bool on) {
        TTelephonyEngine *engine = m_Calls.GetTelephonyEngine();
        return engine && engine->MonitorQueue(number, on);
    };
    BLFMgrLang->SetLanguageFile(g_LanguageFile);
    // Runs after the menus have been given their English texts, which would otherwise overwrite
    // the translated ones.
    BLFMgrLang->Translate();
}

TBLFManager::~TBLFManager() {
    // The groups hold a plain pointer to the monitor, given to them in MakeGroup. They have to be
    // deleted here, while m_Monitor still exists: members are destroyed only after this body.
    Reset();
}

TBLFGroup *TBLFManager::GetBLFGroup(int index) const {
    return index >= 0 && index < GetBLFGroupCount() ? m_Groups[static_cast<size_t>(index)] : nullptr;
}

TBLFGroupFrame *TBLFManager::GetBLFGroupFrame(int index) const {
    return index >= 0 && index < GetBLFGroupCount() ? m_Frames[static_cast<size_t>(index)] : nullptr;
}

// Takes over the group; DeleteBLFGroup deletes it later. m_Groups and m_Marked grow before the tab
// is made, because AddGroupTab ends by filling the last group's rows and clearing its marks, which
// needs both entries. A null group is ignored.
void TBLFManager::AddBLFGroup(TBLFGroup *group) {
    if (!group)
        return;
    m_Groups.push_back(group);
    m_Marked.emplace_back();
    AddGroupTab(group);
    GroupsChanged();
}

void TBLFManager::AddGroupTab(TBLFGroup *group) {
    auto *tab = new QWidget;
    auto *layout = new QVBoxLayout(tab);
    layout->setContentsMargins(0, 0, 0, 0);
    auto *frame = new TBLFGroupFrame(tab, m_ViewStyle, group, *this, m_Calls, m_Host);
    layout->addWidget(frame);
    TFourStyleView *view = frame->BLFGroupListView;
    for (QAbstractItemView *v : {static_cast<QAbstractItemView *>(view->IconView()),
                                 static_cast<QAbstractItemView *>(view->DetailsView())}) {
        // Either view can be the one that was clicked, so the handler keeps v. A scroll area
        // reports the position in viewport coordinates, hence the mapping through the viewport.
        v->setContextMenuPolicy(Qt::CustomContextMenu);
        connect(v, &QWidget::customContextMenuRequested, this,
                [this, v](const QPoint &at) { BLFPopupMenu->popup(v->viewport()->mapToGlobal(at)); });
    }
    // m_SortType is read at each comparison, so a new sort type needs another Sort() but no new
    // comparer. The texts compared are the model's cached ones: a row has to be refreshed before a
    // sort can place it by its new values.
    view->SetLessThan([frame, this](int a, int b) {
        return BLFCompare(m_SortType, frame->Model()->Texts(a), frame->Model()->Texts(b)) < 0;
    });
    view->SetVerticalArrangement(m_VerticalSort);
    connect(view, &TFourStyleView::RowDoubleClicked, this,
            [this](int row) { BLFGroupListViewDblClick(row); });
    m_Tabs.push_back(tab);
    m_Frames.push_back(frame);
    // The first tab added becomes the current one and would emit currentChanged. That is held back
    // here, because the tab's rows are filled only after the add.
    const QSignalBlocker quiet(BLFPageControl);
    BLFPageControl->addTab(tab, TabText(group->Name()));
    FillGroupListView(GetBLFGroupCount() - 1);
}

void TBLFManager::FillGroupListView(int index) {
    TBLFGroupFrame *frame = GetBLFGroupFrame(index);
    if (!frame)
        return;
    frame->Model()->Fill();
    // Fill has just read every member afresh, so marks still waiting for this group have nothing
    // left to tell.
    ClearMarks(index);
}

void TBLFManager::DeleteBLFGroup(int index) {
    if (index < 0 || index >= GetBLFGroupCount())
        return;
    const size_t at = static_cast<size_t>(index);
    // The tab and the group are picked out first, since the erases below remove the entries that
    // lead to them. All four vectors lose the same index, which keeps them parallel.
    QWidget *tab = m_Tabs[at];
    TBLFGroup *group = m_Groups[at];
    m_Tabs.erase(m_Tabs.begin() + index);
    m_Frames.erase(m_Frames.begin() + index);
    m_Groups.erase(m_Groups.begin() + index);
    m_Marked.erase(m_Marked.begin() + index);
    {
        // Removing a tab can make another one current. The signal is blocked, so that no refresh
        // runs in the middle of the deletion.
        const QSignalBlocker quiet(BLFPageControl);
        BLFPageControl->removeTab(index);
    }
    // The tab goes before the group: it holds the frame and the model, whose rows point at the
    // group's members.
    delete tab;
    delete group;
    GroupsChanged();
}

void TBLFManager::DeleteAllBLFGroups() {
    // From last to first, so that a deletion does not shift the indices still to come.
    for (int i = GetBLFGroupCount() - 1; i >= 0; --i)
        DeleteBLFGroup(i);
}

void TBLFManager::Reset() {
    DeleteAllBLFGroups();
    m_ViewStyle = 0;
    m_VerticalSort = false;
    m_SortType = 0;
}

int TBLFManager::ActiveIndex() const {
    return BLFPageControl->currentIndex();
}

// More than a getter: with tabs but none of them current it selects the first, and the change
// signal then refreshes that tab through BLFPageControlChange. Null when there are no tabs.
TBLFGroupFrame *TBLFManager::ActiveFrame() {
    if (m_Tabs.empty())
        return nullptr;
    if (BLFPageControl->currentIndex() < 0)
        BLFPageControl->setCurrentIndex(0);
    return GetBLFGroupFrame(BLFPageControl->currentIndex());
}

TFourStyleView *TBLFManager::GetActiveListView() {
    TBLFGroupFrame *frame = ActiveFrame();
    return frame ? frame->BLFGroupListView : nullptr;
}

// Works on the active tab alone. Marks of the other tabs stay in their lists until those tabs
// become current.
void TBLFManager::RefreshActiveBLFListView() {
    if (BLFPageControl->currentIndex() >= 0)
        RefreshBLFListView(BLFPageControl->currentIndex(), false);
}

// An empty mark list means that it is not known which rows changed, not that none did, so every
// row is compared. With marks only the marked rows are: for 2 marked lamps in a group of 300, two
// rows are looked at.
void TBLFManager::RefreshBLFListView(int index, bool rearrange) {
    try {
        TBLFGroupFrame *frame = GetBLFGroupFrame(index);
        if (!frame || !frame->BLFGroupListView)
            return;
        TFourStyleView *view = frame->BLFGroupListView;
        // The view style is one value for all tabs but is applied tab by tab. SetViewStyle changes
        // the active tab, and the others catch up here at their next refresh.
        if (view->ViewStyle() != m_ViewStyle)
            ApplyViewStyle(frame);
        std::vector<TBLF *> &marked = m_Marked[static_cast<size_t>(index)];
        bool changed = false;
        view->BeginRowWrites();
        if (!marked.empty()) {
            // The position forms' marks: only those rows can have changed. A lamp without a row
            // has been removed since it was marked and is not touched.
            for (TBLF *member : marked) {
                // RowOf uses the pointer as a key and does not follow it, so it can be asked about
                // a member that no longer exists. The member itself may be touched only once a row
                // has been found.
                const int row = frame->Model()->RowOf(member);
                if (row < 0)
                    continue;
                // Mark skips a member whose flag is set, so the flag has to go together with the
                // list entry. If it stayed, later changes of this lamp would not be listed again.
                member->SetRowMarked(false);
                // The call stands to the left of ||, so that it still runs for the remaining rows
                // once changed is true. The loop over all rows relies on the same order.
                changed = RefreshBLFListItem(frame, row) || changed;
            }
            marked.clear();
        } else {
            for (int row = 0; row < frame->Model()->rowCount(); ++row)
                changed = RefreshBLFListItem(frame, row) || changed;
        }
        view->EndRowWrites(changed);
        if (rearrange)
            ArrangeIcons(view);
    } catch (const std::exception &e) {
        m_Calls.Trace("TBLFManager::RefreshBLFListView: Exception: %s", e.what());
    } catch (...) {
        m_Calls.Trace("TBLFManager::RefreshBLFListView: Exception");
    }
}

// Catches exceptions for itself, so that a row that fails counts as unchanged and the caller goes
// on with the next one and still reaches EndRowWrites.
bool TBLFManager::RefreshBLFListItem(TBLFGroupFrame *frame, int row) {
    try {
        return frame && frame->Model()->RefreshRow(row);
    } catch (const std::exception &e) {
        m_Calls.Trace("TBLFManager::RefreshBLFListItem: Exception: %s", e.what());
    } catch (...) {
        m_Calls.Trace("TBLFManager::RefreshBLFListItem: Exception");
    }
    return false;
}

// Does nothing outside the icon styles. The sort comes before the layout, so that the icons are
// placed in their new order.
void TBLFManager::ArrangeIcons(TFourStyleView *view) {
    if (!view->IconStyle())
        return;
    view->SetVerticalArrangement(m_VerticalSort);
    view->Sort();
    view->Relayout();
}

void TBLFManager::ApplyBLFBroadcast(const QString &number, const QString &name, bool busy, bool doNotDisturb,
                                    bool forwardAll, bool loggedIn, bool messageWaiting) {
    for (TBLFGroup *group : m_Groups)
        group->ApplyBLFBroadcast(number, name, busy, doNotDisturb, forwardAll, loggedIn, messageWaiting);
}

void TBLFManager::ApplyBLFBroadcastChange(const QString &number, const QString &name, bool busy,
                                          bool doNotDisturb, bool loggedIn, bool messageWaiting) {
    for (TBLFGroup *group : m_Groups)
        group->ApplyBLFBroadcastChange(number, name, busy, doNotDisturb, loggedIn, messageWaiting);
}

// A user list set on the manager comes before the global one. The result is null when neither is
// there, which AdoptLampPlan tests for.
const TUserList *TBLFManager::Users() const {
    return m_Users ? m_Users : gp_UserList;
}

void TBLFManager::AdoptLampPlan(const TBLFPositionIndex::TPlan &plan, std::uint64_t groupsVersion) {
    const TUserList *users = Users();
    // A plan made for an earlier state of the groups or for another number of users is dropped,
    // and the index stays as it was. Start has one entry more than there are users: 3 users need 4
    // entries.
    if (groupsVersion != m_GroupsVersion || !users ||
        plan.Start.size() != static_cast<std::size_t>(users->Count()) + 1)
        return;
    m_Index.Adopt(plan, users, m_Groups);
}

void TBLFManager::ApplyBLFBroadcastAt(int position, std::uint8_t status) {
    ApplyAt(position, status, true);
}

void TBLFManager::ApplyBLFBroadcastChangeAt(int position, std::uint8_t status) {
    ApplyAt(position, status, false);
}

namespace {

// Counted in user positions, not in lamps.
constexpr int LampsAhead = 8;

} // namespace

// Turns one user's status byte into a state byte and compares it with the state kept for each lamp
// of that user. states[i] belongs to lamps[i]. A lamp whose state is the same is neither written
// nor marked, so a repeated broadcast leaves no rows to refresh.
void TBLFManager::ApplyAt(int position, std::uint8_t status, bool full) {
    const TUserList *users = Users();
    const std::span<const TBLFPositionIndex::TLamp> lamps = m_Index.LampsAt(position, users, m_Groups);
    if (lamps.empty())
        return;
    const std::span<std::uint8_t> states = m_Index.StatesAt(position);
    // A broadcast walks the users in order and each lamp is an object of its own: the lamps a few
    // users on are asked for now, so that they are at hand when their turn comes.
    for (const TBLFPositionIndex::TLamp &ahead : m_Index.LampsAt(position + LampsAhead, users, m_Groups)) {
        const char *lamp = reinterpret_cast<const char *>(ahead.Member);
        // The 1 announces a write. The first and the last byte are asked for, since a lamp can lie
        // across cache lines. A prefetch changes no value, so the results do not depend on this
        // loop.
        __builtin_prefetch(lamp, 1);
        __builtin_prefetch(lamp + sizeof(TBLF) - 1, 1);
    }
    // Forward all does not come from the status byte: a full apply reads it from the user's entry.
    // A change apply leaves it false here and relies on `kept` to preserve the lamp's bit.
    const bool forwardAll = full && users->GetEntry(position)->ForwardAll();
    const bool busy = (status & UserStatusBusy) != 0;
    const bool doNotDisturb = (status & UserStatusDoNotDisturb) != 0;
    // This bit is the one with the opposite sense: it says logged out. A status of 0 therefore
    // gives a state with just StateLoggedIn set.
    const bool loggedIn = (status & UserStatusLoggedOut) == 0;
    const bool messageWaiting = (status & UserStatusMessageWaiting) != 0;
    using TIndex = TBLFPositionIndex;
    const std::uint8_t set = static_cast<std::uint8_t>(
        (busy ? TIndex::StateBusy : 0) | (doNotDisturb ? TIndex::StateDoNotDisturb : 0) |
        (loggedIn ? TIndex::StateLoggedIn : 0) | (messageWaiting ? TIndex::StateMessages : 0) |
        (forwardAll ? TIndex::StateForwardAll : 0));
    // The change apply keeps each lamp's forward all.
    const std::uint8_t kept = full ? 0 : TIndex::StateForwardAll;
    for (std::size_t i = 0; i < lamps.size(); ++i) {
        // For example, a change apply with just the busy bit meets a lamp stored as logged in and
        // forward all. `set` is busy and logged in, `kept` adds forward all, and the difference to
        // the stored state is busy alone, so SetBusy is the only setter called.
        const std::uint8_t after = static_cast<std::uint8_t>(set | (states[i] & kept));
        if (after == states[i])
            continue;
        // TBLFGroup::ApplyBroadcast, one field at a time and only where it changes: a lamp that
        // stays idle has no parties to clear, and a known message count stays.
        const std::uint8_t changed = static_cast<std::uint8_t>(after ^ states[i]);
        states[i] = after;
        TBLF *member = lamps[i].Member;
        if (changed & TIndex::StateBusy)
            member->SetBusy(busy);
        if (changed & TIndex::StateDoNotDisturb)
            member->SetDoNotDisturb(doNotDisturb);
        if (changed & TIndex::StateLoggedIn)
            member->SetLoggedIn(loggedIn);
        // The status byte tells only whether messages wait, not how many, so a lamp that turns on
        // gets a count of 1.
        if (changed & TIndex::StateMessages)
            member->SetNewMessages(messageWaiting ? 1 : 0);
        if (changed & TIndex::StateForwardAll)
            member->SetForwardAll(forwardAll);
        Mark(lamps[i].Group, member);
    }
    m_Index.StatesWritten();
}

// The flag on the member keeps the list free of duplicates: a lamp that changes three times before
// the next refresh is listed once.
void TBLFManager::Mark(int group, TBLF *member) {
    if (member->RowMarked())
        return;
    member->SetRowMarked(true);
    m_Marked[static_cast<size_t>(group)].push_back(member);
}

// Goes through the group's present members and not through the list, whose pointers may belong to
// members removed since they were marked. Those are dropped with the list without being followed.
void TBLFManager::ClearMarks(int group) {
    const TBLFGroup *lamps = m_Groups[static_cast<size_t>(group)];
    for (int m = 0; m < lamps->GetMemberCount(); ++m)
        lamps->GetMember(m)->SetRowMarked(false);
    m_Marked[static_cast<size_t>(group)].clear();
}

int TBLFManager::MarkedRowCount() const {
    int count = 0;
    for (const std::vector<TBLF *> &marked : m_Marked)
        count += static_cast<int>(marked.size());
    return count;
}

void TBLFManager::UpdateUserInfo(const QString &number1, const QString &number2, int newMessages,
                                 const QString &forwardNumber, const QString &callDirection,
                                 const QString &otherParty, bool forwardAll) {
    for (TBLFGroup *group : m_Groups)
        group->UpdateUserInfo(number1, number2, newMessages, forwardNumber, callDirection, otherParty,
                              forwardAll);
    // Not marked: the next refresh writes every row of the tab.
    for (int group = 0; group < GetBLFGroupCount(); ++group)
        ClearMarks(group);
}

void TBLFManager::UpdateVoicemailStatus(const QString &number1, const QString &number2, int newMessages,
                                        const QString &forwardNumber, const QString &callDirection,
                                        const QString &otherParty) {
    for (TBLFGroup *group : m_Groups)
        group->UpdateVoicemailStatus(number1, number2, newMessages, forwardNumber, callDirection, otherParty);
    // With the marks gone, the next refresh compares every row and so finds the ones changed here,
    // as after UpdateUserInfo.
    for (int group = 0; group < GetBLFGroupCount(); ++group)
        ClearMarks(group);
}

void TBLFManager::ProcessHuntList(const QString &text) {
    if (text.isEmpty())
        return;
    THuntList parsed;
    THuntList::ParseHuntList(text, parsed);
    ProcessParsedHuntList(parsed);
}

void TBLFManager::ProcessParsedHuntList(const THuntList &parsed) {
    for (int i = 0; i < parsed.Count(); ++i) {
        const THuntListEntry *group = parsed.GetEntry(i);
        // The hunt group's name goes in as the second number. The three empty texts stand for the
        // forward number, the call direction and the other party, which a hunt list entry does not
        // supply here.
        UpdateVoicemailStatus(group->Number(), group->Name(), group->NewMessages(), QString(), QString(),
                              QString());
    }
    // One refresh after all entries, not one for each.
    RefreshActiveBLFListView();
}

// Pairs names and numbers by index and drops what the longer list has left over: 3 names with 2
// numbers make 2 members. The caller owns the new group until AddBLFGroup takes it.
TBLFGroup *TBLFManager::MakeGroup(const QString &name, const QStringList &names, const QStringList &numbers) {
    auto *group = new TBLFGroup(name, m_Monitor.get());
    const qsizetype count = std::min(names.size(), numbers.size());
    for (qsizetype i = 0; i < count; ++i)
        group->AddMember(names[i], numbers[i]);
    return group;
}

namespace {

// A null list gives an empty one, because the loop condition tests the pointer before it counts.
QStringList ToList(const TStringList *list) {
    QStringList out;
    for (int i = 0; list && i < list->Count(); ++i)
        out.append(list->Strings(i));
    return out;
}

} // namespace

// Replaces all groups but keeps the view style, the sort type and the arrangement, unlike
// LoadSettings. The entries are copied from and stay with the caller; null settings leave no
// groups at all.
void TBLFManager::ApplyGroupSettings(const TBLFGroupSettingsList *settings) {
    DeleteAllBLFGroups();
    for (int i = 0; settings && i < settings->Count(); ++i) {
        const TBLFGroupSettingsListEntry *entry = settings->GetEntry(i);
        AddBLFGroup(
            MakeGroup(entry->GroupName(), ToList(entry->MemberNames()), ToList(entry->MemberNumbers())));
    }
}

void TBLFManager::LoadSettings(const TStringList *lines) {
    Reset();
    const TBLFSection section = ReadBLFSection(lines);
    // The view settings are set before the groups are added, because AddGroupTab builds a tab with
    // the style and arrangement in force at that moment.
    m_VerticalSort = section.VerticalSort;
    // A style outside 0 to 3 falls back to 0, so a stored 7 gives large icons. Code further down
    // counts on the range, such as the array of style items in BLFPopupMenuPopup.
    m_ViewStyle =
        static_cast<std::uint8_t>(section.ViewStyle >= 0 && section.ViewStyle <= 3 ? section.ViewStyle : 0);
    m_SortType = section.SortType;
    for (const TBLFGroupDefinition &group : section.Groups)
        AddBLFGroup(MakeGroup(group.Name, group.MemberNames, group.MemberNumbers));
}

void TBLFManager::SaveSettings(TStringList *lines) const {
    TBLFSection section;
    section.VerticalSort = m_VerticalSort;
    section.ViewStyle = m_ViewStyle;
    section.SortType = m_SortType;
    for (const TBLFGroup *group : m_Groups) {
        TBLFGroupDefinition definition;
        definition.Name = group->Name();
        // Names and numbers are appended in pairs and in the group's own member order, so that
        // MakeGroup can match them by index when they are loaded again.
        for (int i = 0; i < group->GetMemberCount(); ++i) {
            definition.MemberNames.append(group->GetMember(i)->Name());
            definition.MemberNumbers.append(group->GetMember(i)->Number());
        }
        section.Groups.push_back(std::move(definition));
    }
    WriteBLFSection(lines, section);
}

void TBLFManager::SetSortType(int sortType) {
    m_SortType = sortType;
    // Only the active view is sorted at once. The comparers of the other tabs read the new value
    // the next time they sort.
    if (TFourStyleView *view = GetActiveListView())
        view->Sort();
}

void TBLFManager::SetBLFFont(const QFont &font) {
    setFont(font);
    BLFPageControl->setFont(font);
    for (TBLFGroupFrame *frame : m_Frames) {
        for (QWidget *view : {static_cast<QWidget *>(frame->BLFGroupListView->IconView()),
                              static_cast<QWidget *>(frame->BLFGroupListView->DetailsView())}) {
            // Only the family is taken over; the view keeps the size and the other properties of
            // its own font. The tab control above takes the whole font.
            QFont own = view->font();
            own.setFamily(font.family());
            view->setFont(own);
        }
    }
}

void TBLFManager::ApplyLanguage() {
    BLFMgrLang->SetLanguageFile(g_LanguageFile);
    BLFMgrLang->Translate();
    for (TBLFGroupFrame *frame : m_Frames) {
        // The column numbers and the English texts are those the model was constructed with, so a
        // column changed there has to be changed here too.
        QTreeView *details = frame->BLFGroupListView->DetailsView();
        TranslateListViewColumn(details, 0, QStringLiteral("Name"));
        TranslateListViewColumn(details, 1, QStringLiteral("Number"));
        TranslateListViewColumn(details, 2, QStringLiteral("Status"));
        TranslateListViewColumn(details, 3, QStringLiteral("New Messages"));
    }
    RefreshActiveBLFListView();
}

// ---- Commands ----

void TBLFManager::BLFPopupMenuPopup() {
    TFourStyleView *view = GetActiveListView();
    const int selected = view ? view->SelectedCount() : 0;
    TTelephonyEngine *engine = m_Calls.GetTelephonyEngine();
    BLFCallMenuItem->setEnabled(engine && engine->Connected() && selected == 1);
    // The text tells what DeleteMenuItemClick is going to do: without a selection it deletes the
    // whole group, otherwise the selected members.
    DeleteMenuItem->setText(TranslateMessage(selected == 0   ? QStringLiteral("&Delete BLF Group")
                                             : selected == 1 ? QStringLiteral("&Delete BLF Group Member")
                                                             : QStringLiteral("&Delete BLF Group Members")));
    // Properties belong to one member or, with nothing selected, to the group. Two or more rows
    // have no dialog of their own.
    BLFPropertiesMenuItem->setEnabled(selected < 2);
    const bool icons = m_ViewStyle == BLFLargeIcons || m_ViewStyle == BLFSmallIcons;
    BLFHorizontalIconsMenuItem->setEnabled(icons);
    BLFVerticalIconsMenuItem->setEnabled(icons);
    QAction *styles[] = {BLFLargeIconViewMenuItem, BLFSmallIconViewMenuItem, BLFListViewMenuItem,
                         BLFDetailsViewMenuItem};
    // The array is in the order of the style numbers 0 to 3. setChecked emits toggled but not
    // triggered, so setting the mark does not run the item's command.
    styles[std::min<int>(m_ViewStyle, 3)]->setChecked(true);
    QAction *sorts[] = {ByNameMenuItem, ByNumberMenuItem, ByStatusMenuItem, ByNewMessagesMenuItem};
    // Tested because LoadSettings takes the sort type as it was read. Outside 0 to 3 the mark
    // stays where it was.
    if (m_SortType >= 0 && m_SortType <= 3)
        sorts[m_SortType]->setChecked(true);
    (m_VerticalSort ? BLFVerticalIconsMenuItem : BLFHorizontalIconsMenuItem)->setChecked(true);
}

void TBLFManager::SetViewStyle(int style) {
    if (style < 0 || style > 3)
        return;
    m_ViewStyle = static_cast<std::uint8_t>(style);
    if (TBLFGroupFrame *frame = ActiveFrame())
        ApplyViewStyle(frame);
}

void TBLFManager::ApplyViewStyle(TBLFGroupFrame *frame) {
    // The pictures first: the icon list measures its items with the pictures it has, and keeps
    // that size until it lays them out again.
    frame->Model()->SetLargePictures(m_ViewStyle == BLFLargeIcons);
    frame->BLFGroupListView->SetViewStyle(m_ViewStyle);
    frame->BLFGroupListView->Relayout();
}

void TBLFManager::BLFHorizontalIconsMenuItemClick() {
    m_VerticalSort = false;
    // True leads on to ArrangeIcons, which hands the new arrangement to the view. The other tabs
    // get it when they become current. Without any tab the index is -1 and nothing happens.
    RefreshBLFListView(BLFPageControl->currentIndex(), true);
}

void TBLFManager::BLFVerticalIconsMenuItemClick() {
    m_VerticalSort = true;
    RefreshBLFListView(BLFPageControl->currentIndex(), true);
}

void TBLFManager::BLFCallMenuItemClick() {
    if (!m_Calls.IsMainFormActive())
        return;
    TBLFGroupFrame *frame = ActiveFrame();
    // Tested here as well as in the popup menu, because a double click reaches this method without
    // the menu.
    if (!frame || frame->BLFGroupListView->SelectedCount() != 1)
        return;
    const std::vector<TBLF *> members = frame->SelectedMembers();
    TTelephonyEngine *engine = m_Calls.GetTelephonyEngine();
    if (members.empty() || !engine)
        return;
    const QString number = members.front()->Number();
    if (TCall *call = m_Calls.GetCurrentCall()) {
        // The current call is added to the held calls and flagged before the new call is made.
        // Without a held calls frame only the flag is set.
        if (TOnHold *held = m_Host.GetHeldCallsFrame())
            held->AddHeldCall(call);
        call->SetXferedCall(true);
        engine->MakeCall(number, QString(), 126);
    } else {
        engine->MakeCall(number);
    }
}

// The edited group's own name is left out of the names that must not be repeated, so that a group
// can keep its name. For a new group editedIndex is -1, which matches no group, and all names
// count.
bool TBLFManager::RunGroupDialog(bool isNew, TBLFGroupSettingsListEntry *entry, int editedIndex) {
    QStringList others;
    for (int i = 0; i < GetBLFGroupCount(); ++i)
        if (i != editedIndex)
            others.append(m_Groups[static_cast<size_t>(i)]->Name());
    TBLFGroupForm form(window(), &m_Host.ChildSkinData(), isNew, entry, others);
    return ShowModalNoShortCut(&form) == 1;
}

bool TBLFManager::RunSpeedDialDialog(bool isNew, SpeedDialInfo_t *info) {
    TSpeedDialForm form(window(), &m_Host.ChildSkinData(), isNew, info);
    return ShowModalNoShortCut(&form) == 1;
}

void TBLFManager::NewBLFGroupMenuItemClick() {
    if (!m_Calls.IsMainFormActive())
        return;
    // The null lists become empty ones owned by the entry, for the dialog to fill. They are freed
    // with the entry at the end of this method, so MakeGroup is given copies of their texts.
    TBLFGroupSettingsListEntry entry(QString(), nullptr, nullptr);
    if (!RunGroupDialog(true, &entry, -1))
        return;
    AddBLFGroup(MakeGroup(entry.GroupName(), ToList(entry.MemberNames()), ToList(entry.MemberNumbers())));
    // The first group's tab is already current after the add, so this emits nothing for it. For a
    // later group the change signal refreshes and arranges the new tab.
    BLFPageControl->setCurrentIndex(GetBLFGroupCount() - 1);
    m_Host.ArrangeHeldCallsBLFPanel();
    m_Host.UpdateCallHistoryPanel();
}

void TBLFManager::NewSpeedDialMenuItemClick() {
    if (!m_Calls.IsMainFormActive() || GetBLFGroupCount() == 0)
        return;
    SpeedDialInfo_t info;
    if (!RunSpeedDialDialog(true, &info))
        return;
    // Looked up after the dialog has closed, so the member goes to the tab that is active then.
    TBLFGroupFrame *frame = ActiveFrame();
    if (!frame)
        return;
    // The group appends the member and the model appends its row, which keeps the rows in member
    // order without a refill. AddMemberRow ignores a null member.
    frame->Model()->AddMemberRow(frame->Group()->AddMember(info.Name, info.Number));
    GroupsChanged();
    RefreshActiveBLFListView();
    m_Host.RefreshBLFStatus();
}

void TBLFManager::BLFPropertiesMenuItemClick() {
    if (!m_Calls.IsMainFormActive())
        return;
    TBLFGroupFrame *frame = ActiveFrame();
    if (!frame)
        return;
    const std::vector<TBLF *> members = frame->SelectedMembers();
    if (members.size() == 1)
        EditMember(frame, members.front());
    else
        EditGroup();
}

void TBLFManager::EditMember(TBLFGroupFrame *frame, TBLF *member) {
    SpeedDialInfo_t info{member->Name(), member->Number()};
    if (!RunSpeedDialDialog(false, &info))
        return;
    // The group changes both, so that the new number is monitored and the old one released.
    frame->Group()->SetMemberNameNumber(member, info.Name, info.Number);
    GroupsChanged();
    // The member stays the same object, so its row is rewritten in place. RowOf gives -1 for a
    // member without a row, and RefreshRow ignores that.
    frame->Model()->RefreshRow(frame->Model()->RowOf(member));
    RefreshActiveBLFListView();
}

void TBLFManager::EditGroup() {
    TBLFGroupFrame *frame = ActiveFrame();
    if (!frame)
        return;
    TBLFGroup *group = frame->Group();
    // The entry below takes over both lists, so they need no delete here. The dialog works on
    // these copies, and a cancelled dialog leaves the group as it was.
    auto *names = new TStringList;
    auto *numbers = new TStringList;
    group->GetMembers(names, numbers);
    TBLFGroupSettingsListEntry entry(group->Name(), names, numbers);
    const int index = ActiveIndex();
    if (!RunGroupDialog(false, &entry, index))
        return;
    group->SetName(entry.GroupName());
    BLFPageControl->setTabText(index, TabText(group->Name()));
    // The new members first, so that numbers kept stay monitored throughout.
    const int old = group->GetMemberCount();
    const int count = std::min(entry.MemberNames()->Count(), entry.MemberNumbers()->Count());
    for (int i = 0; i < count; ++i)
        group->AddMember(entry.MemberNames()->Strings(i), entry.MemberNumbers()->Strings(i));
    // Taking the first member moves the next old one to the front, so member 0 is taken as often
    // as there were old members. From A, B with B, C chosen, the group goes through A, B, B, C and
    // ends as B, C, in the dialog's order.
    for (int i = 0; i < old; ++i)
        group->TakeMember(group->GetMember(0));
    GroupsChanged();
    // The members are new objects, even those with the same name and number. Their rows therefore
    // have to be rebuilt; refreshing would go through the pointers to the old ones.
    FillGroupListView(index);
    m_Host.RefreshBLFStatus();
}

void TBLFManager::BLFGroupListViewDblClick(int row) {
    TBLFGroupFrame *frame = ActiveFrame();
    if (!frame)
        return;
    // The command is meant for the row that was hit. A selection of several rows, or of a
    // different one, is first narrowed to that row, since BLFCallMenuItemClick calls whichever
    // member is selected.
    if (row >= 0 && !frame->BLFGroupListView->SelectedRows().empty() &&
        frame->BLFGroupListView->SelectedRows() != std::vector<int>{row})
        frame->BLFGroupListView->SelectRow(row);
    if (row >= 0 && frame->BLFGroupListView->SelectedRows().empty())
        frame->BLFGroupListView->SelectRow(row);
    // A double click beside the rows comes with row -1 and opens the group's dialog instead of
    // making a call.
    if (frame->BLFGroupListView->SelectedCount() == 1 && row >= 0)
        BLFCallMenuItemClick();
    else
        EditGroup();
    // Set after the command is done, so that it holds for the next press, where
    // BLFGroupListViewMouseDown turns it into a refused drag.
    frame->SetDoubleClickFlag(true);
}

void TBLFManager::DeleteMenuItemClick() {
    if (!m_Calls.IsMainFormActive())
        return;
    TBLFGroupFrame *frame = ActiveFrame();
    if (!frame)
        return;
    const std::vector<TBLF *> members = frame->SelectedMembers();
    if (!members.empty()) {
        // The rows go before the members are taken from the group, so that no view can ask the
        // model about a member that has already left.
        frame->Model()->RemoveMemberRows(members);
        for (TBLF *member : members)
            frame->Group()->TakeMember(member);
        GroupsChanged();
        // Besides rebuilding the rows this empties the group's mark list, which can still name the
        // members just removed.
        FillGroupListView(ActiveIndex());
        return;
    }
    DeleteActiveGroup();
    m_Host.ArrangeHeldCallsBLFPanel();
    m_Host.UpdateCallHistoryPanel();
}

void TBLFManager::DeleteActiveGroup() {
    const int index = ActiveIndex();
    TBLFGroup *group = GetBLFGroup(index);
    if (!group)
        return;
    // The name is put in after the translation, because the lookup needs the fixed English text. A
    // translation has to keep the %s, or the question shows no name.
    const QString text =
        TranslateMessage(QStringLiteral("Are you sure you want to delete the BLF Group '%s'?"))
            .replace(QStringLiteral("%s"), group->Name());
    if (ShowMessageBox(window(), text, TranslateMessage(QStringLiteral("Confirm BLF Group Deletion")),
                       MB_YESNO | MB_ICONQUESTION) == IDYES)
        DeleteBLFGroup(index);
}

void TBLFManager::BLFPageControlChange(int index) {
    // The index is -1 once no tab is left. Otherwise this is where a tab that was in the
    // background catches up with the waiting changes, the view style and the arrangement.
    if (index >= 0)
        RefreshBLFListView(index, true);
}

void TBLFManager::resizeEvent(QResizeEvent *event) {
    QWidget::resizeEvent(event);
    if (m_ViewStyle == BLFLargeIcons || m_ViewStyle == BLFSmallIcons) {
        // Each resize starts the 100 ms wait again, so dragging a window edge leads to a single
        // layout after the size has settled and not to one per event.
        ResizeTimer->stop();
        ResizeTimer->start();
    }
}

void TBLFManager::ResizeTimerTimer() {
    // The timer is not a single-shot one and would fire again every 100 ms if it were not stopped
    // here. The style is tested once more below, since it can have changed during the wait.
    ResizeTimer->stop();
    if (m_ViewStyle != BLFLargeIcons && m_ViewStyle != BLFSmallIcons)
        return;
    if (TFourStyleView *view = GetActiveListView())
        view->Relayout();
}
