/*
 * Builds a fixed-size window in code and keeps its two lists in step with the demo engine. The
 * call list is pushed to: AddCall, UpdateCall and RemoveCall change its rows, keyed by the call id
 * in the first column, while the buttons only send requests and show why one was refused. The user
 * list is pulled: FillUserStatusList rebuilds it from DemoData(), and a menu click writes the
 * states back and then refills it. FormCreate fills m_GroupNames, which UpdateCall needs to turn a
 * call's group number into a name.
 */
#include "engine/FormDemoEngine.h"

#include "engine/DemoEngine.h"
#include "platform/Component.h"

#include <QAction>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTabWidget>
#include <QTreeWidget>

namespace {

constexpr int ClientWidth = 553;
constexpr int ClientHeight = 307;
constexpr int CallColumnWidth = 100;
constexpr int UserNameColumnWidth = 100;
constexpr int StatusColumnWidth = 75;

// Column indexes of ListView1, in the order of its header labels; both must change together.
// CallIdColumn is also the key by which rows are found.
enum CallColumn { CallIdColumn = 0, CallingColumn, CalledColumn, StatusColumn, GroupColumn };

QString Mark(bool on) {
    return on ? QStringLiteral("X") : QString();
}

// A flat table: no tree branches, one whole row selected at a time, and columns that keep their
// order and their set widths. Both lists rely on the single selection, because their handlers work
// on the current row.
QTreeWidget *ReportListView(QWidget *parent) {
    auto *view = new QTreeWidget(parent);
    view->setRootIsDecorated(false);
    view->setItemsExpandable(false);
    view->setSelectionMode(QAbstractItemView::SingleSelection);
    view->setSelectionBehavior(QAbstractItemView::SelectRows);
    view->setAllColumnsShowFocus(true);
    view->header()->setStretchLastSection(false);
    view->header()->setSectionsMovable(false);
    return view;
}

} // namespace

// Without a parent widget the panel is a window of its own. m_Component is made in the initialiser
// list because Register hands it to every widget's component from the first list on.
TFormDemoEngine::TFormDemoEngine(TDemoEngine *owner)
    : QWidget(nullptr, Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                           Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint |
                           Qt::MSWindowsFixedSizeDialogHint),
      m_Engine(owner), m_Component(new TComponent(owner, QStringLiteral("FormDemoEngine"), this)) {
    setWindowTitle(QStringLiteral("Hollex Demo"));
    setFixedSize(ClientWidth, ClientHeight);

    ListView1 = ReportListView(this);
    Register(ListView1, QStringLiteral("ListView1"));
    ListView1->setGeometry(8, 8, ClientWidth - 16, 121);
    ListView1->setHeaderLabels({QStringLiteral("Call Id"), QStringLiteral("Calling Extn"),
                                QStringLiteral("Called"), QStringLiteral("Status"),
                                QStringLiteral("Group Call")});
    // Five columns of 100 take 500 of the list's 537 pixels, which leaves room for a vertical
    // scroll bar.
    for (int column = 0; column < ListView1->columnCount(); ++column)
        ListView1->setColumnWidth(column, CallColumnWidth);

    PageControl1 = new QTabWidget(this);
    Register(PageControl1, QStringLiteral("PageControl1"));
    PageControl1->setGeometry(8, 136, ClientWidth - 16, ClientHeight - 144);
    // The pages start without a parent; addTab gives them to the tab widget, which then owns them.
    CallControlTab = new QWidget;
    UserStatusTab = new QWidget;
    PageControl1->addTab(CallControlTab, QStringLiteral("Call Control"));
    PageControl1->addTab(UserStatusTab, QStringLiteral("User Status"));
    Register(CallControlTab, QStringLiteral("CallControlTab"));
    Register(UserStatusTab, QStringLiteral("UserStatusTab"));
    PageControl1->setCurrentWidget(CallControlTab);

    GroupBox1 = new QGroupBox(QStringLiteral("Call Details"), CallControlTab);
    Register(GroupBox1, QStringLiteral("GroupBox1"));
    GroupBox1->setGeometry(8, 4, 400, 108);
    Label1 = new QLabel(QStringLiteral("Using CLI:"), GroupBox1);
    Register(Label1, QStringLiteral("Label1"));
    Label1->setGeometry(12, 24, 80, 20);
    edtCLI = new QLineEdit(QStringLiteral("Extn202"), GroupBox1);
    Register(edtCLI, QStringLiteral("edtCLI"));
    edtCLI->setGeometry(100, 22, 150, 22);
    Label2 = new QLabel(QStringLiteral("Call Tag:"), GroupBox1);
    Register(Label2, QStringLiteral("Label2"));
    Label2->setGeometry(12, 52, 80, 20);
    edtTag = new QLineEdit(GroupBox1);
    Register(edtTag, QStringLiteral("edtTag"));
    edtTag->setGeometry(100, 50, 150, 22);
    RadioButton1 = new QCheckBox(QStringLiteral("Group Call"), GroupBox1);
    Register(RadioButton1, QStringLiteral("RadioButton1"));
    RadioButton1->setGeometry(12, 84, 100, 20);
    GroupComboBox = new QComboBox(GroupBox1);
    Register(GroupComboBox, QStringLiteral("GroupComboBox"));
    GroupComboBox->setEditable(false);
    GroupComboBox->setGeometry(120, 82, 130, 22);
    // Plain text only: names come from the phone system's data.
    Label1->setTextFormat(Qt::PlainText);
    Label2->setTextFormat(Qt::PlainText);

    btnMakeCall = new QPushButton(QStringLiteral("Make Call"), CallControlTab);
    Register(btnMakeCall, QStringLiteral("btnMakeCall"));
    btnMakeCall->setGeometry(420, 12, 105, 26);
    btnMakeGroupCall = new QPushButton(QStringLiteral("Make Group Call"), CallControlTab);
    Register(btnMakeGroupCall, QStringLiteral("btnMakeGroupCall"));
    btnMakeGroupCall->setGeometry(420, 46, 105, 26);
    btnDropCall = new QPushButton(QStringLiteral("Drop Call"), CallControlTab);
    Register(btnDropCall, QStringLiteral("btnDropCall"));
    btnDropCall->setGeometry(420, 80, 105, 26);
    // No row is selected yet; ListView1Click enables the button once one is.
    btnDropCall->setEnabled(false);
    MessageLabel = new QLabel(CallControlTab);
    Register(MessageLabel, QStringLiteral("MessageLabel"));
    MessageLabel->setGeometry(10, 113, ClientWidth - 40, 18);
    // Plain text: it repeats what was typed.
    MessageLabel->setTextFormat(Qt::PlainText);

    UserStatusListView = ReportListView(UserStatusTab);
    Register(UserStatusListView, QStringLiteral("UserStatusListView"));
    UserStatusListView->setGeometry(4, 4, ClientWidth - 28, ClientHeight - 190);
    UserStatusListView->setHeaderLabels({QStringLiteral("Username"), QStringLiteral("Busy"),
                                         QStringLiteral("DND"), QStringLiteral("Divert All"),
                                         QStringLiteral("Voicemail")});
    UserStatusListView->setColumnWidth(0, UserNameColumnWidth);
    for (int column = 1; column < UserStatusListView->columnCount(); ++column) {
        UserStatusListView->setColumnWidth(column, StatusColumnWidth);
        UserStatusListView->headerItem()->setTextAlignment(column, Qt::AlignCenter);
    }
    // Without this policy the list would not emit customContextMenuRequested, and the menu below
    // would never open.
    UserStatusListView->setContextMenuPolicy(Qt::CustomContextMenu);

    UserStatusPopupMenu = new QMenu(this);
    Register(UserStatusPopupMenu, QStringLiteral("UserStatusPopupMenu"));
    // Makes one checkable menu entry. The entries share a single handler, which reads all four
    // check marks at once instead of asking which one was chosen. triggered comes from a user's
    // choice and not from setChecked, so presetting the marks before the menu opens does not write
    // anything back to the engine.
    const auto item = [this](const QString &name, const QString &caption) {
        auto *action = UserStatusPopupMenu->addAction(caption);
        action->setObjectName(name);
        action->setCheckable(true);
        connect(action, &QAction::triggered, this, [this] { PopupItemClick(); });
        return action;
    };
    BusyPopupItem = item(QStringLiteral("BusyPopupItem"), QStringLiteral("Busy"));
    DNDPopupItem = item(QStringLiteral("DNDPopupItem"), QStringLiteral("DND"));
    DivertAllPopupItem = item(QStringLiteral("DivertAllPopupItem"), QStringLiteral("DivertAll"));
    VoiceMailPopupItem = item(QStringLiteral("VoiceMailPopupItem"), QStringLiteral("VoiceMail "));

    // clicked is not emitted by setChecked, which is why FormCreate calls the handler itself after
    // resetting the box.
    connect(RadioButton1, &QCheckBox::clicked, this, [this] { RadioButton1Click(); });
    connect(btnMakeCall, &QPushButton::clicked, this, [this] { btnMakeCallClick(); });
    connect(btnMakeGroupCall, &QPushButton::clicked, this, [this] { btnMakeGroupCallClick(); });
    connect(btnDropCall, &QPushButton::clicked, this, [this] { btnDropCallClick(); });
    // The selection signal covers the keyboard as well as the mouse, and also the loss of a
    // selection.
    connect(ListView1, &QTreeWidget::itemSelectionChanged, this, [this] { ListView1Click(); });
    // The row under the pointer becomes current first, because both the preset of the check marks
    // and the later click act on the current row. A click below the last row leaves the current
    // row as it was. The marks are set before popup(), which returns at once while the menu stays
    // open. The position is in viewport coordinates, so the viewport does the mapping.
    connect(UserStatusListView, &QWidget::customContextMenuRequested, this, [this](const QPoint &pos) {
        if (QTreeWidgetItem *row = UserStatusListView->itemAt(pos))
            UserStatusListView->setCurrentItem(row);
        UserStatusPopupMenuPopup();
        UserStatusPopupMenu->popup(UserStatusListView->viewport()->mapToGlobal(pos));
    });

    // Last, since it fills widgets made above and reads the engine's data; the engine must be able
    // to answer DemoData() by the time the panel is constructed.
    FormCreate();
}

TFormDemoEngine::~TFormDemoEngine() = default;

void TFormDemoEngine::closeEvent(QCloseEvent *event) {
    // Only the close box minimises: the program's own close at its end still closes the panel.
    if (event->spontaneous() && m_Engine != nullptr && !m_Engine->TrayIconPlaced()) {
        // Ignoring the event keeps the window open, and the return keeps the base class from
        // accepting it again.
        event->ignore();
        showMinimized();
        return;
    }
    QWidget::closeEvent(event);
}

// Puts a component with the given name on the object, owned by the form's component. The pointer
// is not kept here.
void TFormDemoEngine::Register(QObject *object, const QString &name) {
    new TComponent(m_Component, name, object);
}

QString TFormDemoEngine::StateText(int state) {
    switch (state) {
    case 0:
        return QStringLiteral("Idle");
    case 1:
        return QStringLiteral("InComing");
    case 2:
        return QStringLiteral("InRinging");
    case 3:
        return QStringLiteral("Connected");
    case 4:
        return QStringLiteral("OutGoing");
    case 5:
        return QStringLiteral("OutRinging");
    case 6:
        return QStringLiteral("Busy");
    case 7:
        return QStringLiteral("OnHold");
    case 8:
        return QStringLiteral("Parked");
    case 9:
        return QStringLiteral("Disconnected");
    case 10:
        return QStringLiteral("Queued");
    default:
        return QStringLiteral("??? (%1)").arg(state);
    }
}

// Can run again: names and box are cleared first and then filled in the same loop, so that
// position n in both is group n of the demo data. The check box is reset before its handler runs,
// so Make Call starts as the enabled button.
void TFormDemoEngine::FormCreate() {
    const TDemoData data = m_Engine->DemoData();
    m_GroupNames.clear();
    GroupComboBox->clear();
    for (const TDemoGroup &group : data.Groups) {
        m_GroupNames.append(group.Name);
        GroupComboBox->addItem(group.Name);
    }
    if (GroupComboBox->count() > 0)
        GroupComboBox->setCurrentIndex(0);
    RadioButton1->setChecked(false);
    RadioButton1Click();
    FillUserStatusList();
}

// Exactly one of the two call buttons is enabled. A checked box alone is not enough: with no group
// to choose, Make Call stays available.
void TFormDemoEngine::RadioButton1Click() {
    const bool group = RadioButton1->isChecked() && !GroupComboBox->currentText().isEmpty();
    btnMakeCall->setEnabled(!group);
    btnMakeGroupCall->setEnabled(group);
}

// An empty caller is refused here without asking the engine. Text of blanks only does go to the
// engine, and its answer is shown like any other.
void TFormDemoEngine::btnMakeCallClick() {
    if (edtCLI->text().isEmpty()) {
        ShowCallResult(TDemoCallResult::NoSuchCaller);
        return;
    }
    ShowCallResult(m_Engine->MakeCall(edtCLI->text(), edtTag->text(), QString(), QString()));
}

// The caller is checked before the group, so with both missing the message is about the caller.
void TFormDemoEngine::btnMakeGroupCallClick() {
    if (edtCLI->text().isEmpty()) {
        ShowCallResult(TDemoCallResult::NoSuchCaller);
        return;
    }
    if (GroupComboBox->currentText().isEmpty()) {
        ShowCallResult(TDemoCallResult::NoSuchGroup);
        return;
    }
    ShowCallResult(m_Engine->MakeGroupCall(edtCLI->text(), edtTag->text(), GroupComboBox->currentText()));
}

// Made clears the label, so that the reason for an earlier refusal does not stay beside a call
// that worked.
void TFormDemoEngine::ShowCallResult(TDemoCallResult result) {
    switch (result) {
    case TDemoCallResult::Made:
        MessageLabel->clear();
        return;
    case TDemoCallResult::NoSession:
        MessageLabel->setText(QStringLiteral("No call: no operator is logged in to the demo."));
        return;
    // The hint gives the first and last user in list order, as in " (201 to 208, Ann to Zoe)". It
    // is left out when there are no users, because front() and back() need at least one. The
    // four-argument arg() replaces all places in one pass, so a "%1" inside a name is not replaced
    // again.
    case TDemoCallResult::NoSuchCaller: {
        const TDemoData data = m_Engine->DemoData();
        QString callers;
        if (!data.Users.empty())
            callers = QStringLiteral(" (%1 to %2, %3 to %4)")
                          .arg(data.Users.front().Number, data.Users.back().Number,
                               data.Users.front().UserName, data.Users.back().UserName);
        // Trimmed for the message only: a caller of three blanks reads as "type a caller" and not
        // as an empty pair of quotes.
        const QString caller = edtCLI->text().trimmed();
        MessageLabel->setText((caller.isEmpty()
                                   ? QStringLiteral("No call: type a caller")
                                   : QStringLiteral("No call: \"%1\" is no demo user").arg(caller)) +
                              callers + QLatin1Char('.'));
        return;
    }
    case TDemoCallResult::NoSuchGroup:
        MessageLabel->setText(QStringLiteral("No call: choose a group."));
        return;
    }
}

// A row can be current without being selected, so both are tested. It runs on selection changes
// and also from UpdateCall and RemoveCall.
void TFormDemoEngine::ListView1Click() {
    btnDropCall->setEnabled(ListView1->currentItem() != nullptr && ListView1->currentItem()->isSelected());
}

// Only asks the engine to drop the call. The row is not touched here; it goes when RemoveCall is
// called with its id.
void TFormDemoEngine::btnDropCallClick() {
    QTreeWidgetItem *row = ListView1->currentItem();
    if (row == nullptr || !row->isSelected())
        return;
    m_Engine->DropCall(row->text(CallIdColumn));
}

// clear() deletes the rows, so the current one is remembered by position and not by pointer.
// Position -1 means there was none. The selection returns to the same position if the new list is
// long enough: row 4 of a list that now has 3 rows is not restored.
void TFormDemoEngine::FillUserStatusList() {
    const int selected = UserStatusListView->indexOfTopLevelItem(UserStatusListView->currentItem());
    UserStatusListView->clear();
    const TDemoData data = m_Engine->DemoData();
    for (const TDemoUser &user : data.Users) {
        auto *row = new QTreeWidgetItem(UserStatusListView);
        row->setText(0, user.UserName);
        row->setText(1, Mark(user.Busy));
        row->setText(2, Mark(user.DND));
        row->setText(3, Mark(user.DivertAll));
        row->setText(4, Mark(user.Voicemail));
        for (int column = 1; column < UserStatusListView->columnCount(); ++column)
            row->setTextAlignment(column, Qt::AlignCenter);
    }
    if (selected >= 0 && selected < UserStatusListView->topLevelItemCount())
        UserStatusListView->setCurrentItem(UserStatusListView->topLevelItem(selected));
}

// Goes by the name in column 0 and not by the row number. A result of 0 or more is used as an
// index into DemoData().Users.
int TFormDemoEngine::SelectedUser() const {
    QTreeWidgetItem *row = UserStatusListView->currentItem();
    if (row == nullptr)
        return -1;
    return m_Engine->LocateUser(row->text(0));
}

// Must run before the menu is shown: PopupItemClick writes back all four marks, so the three that
// were not clicked have to hold the user's present states.
void TFormDemoEngine::UserStatusPopupMenuPopup() {
    const int user = SelectedUser();
    if (user < 0)
        return;
    // Held as a copy, so it stays valid even if DemoData() returns a temporary.
    const TDemoUser status = m_Engine->DemoData().Users[static_cast<std::size_t>(user)];
    BusyPopupItem->setChecked(status.Busy);
    DNDPopupItem->setChecked(status.DND);
    DivertAllPopupItem->setChecked(status.DivertAll);
    VoiceMailPopupItem->setChecked(status.Voicemail);
}

// By now Qt has already toggled the chosen entry, so the marks are the wanted states. The engine
// is updated first, because the refill reads from it, and the broadcast goes out after that.
void TFormDemoEngine::PopupItemClick() {
    const int user = SelectedUser();
    if (user < 0)
        return;
    m_Engine->SetUserStatus(user, BusyPopupItem->isChecked(), DNDPopupItem->isChecked(),
                            DivertAllPopupItem->isChecked(), VoiceMailPopupItem->isChecked());
    FillUserStatusList();
    m_Engine->DoBLFBroadcast();
}

// Gives the topmost row with that id, or null when there is none.
QTreeWidgetItem *TFormDemoEngine::FindCallRow(const QString &callId) const {
    for (int i = 0; i < ListView1->topLevelItemCount(); ++i)
        if (ListView1->topLevelItem(i)->text(CallIdColumn) == callId)
            return ListView1->topLevelItem(i);
    return nullptr;
}

QStringList TFormDemoEngine::CallIds() const {
    QStringList ids;
    for (int i = 0; i < ListView1->topLevelItemCount(); ++i)
        ids.append(ListView1->topLevelItem(i)->text(CallIdColumn));
    return ids;
}

// Status and group stay empty until UpdateCall is called for the same id. The row joins the list
// through its constructor, at the bottom.
void TFormDemoEngine::AddCall(const TDEMOCALL &call) {
    auto *row = new QTreeWidgetItem(ListView1);
    row->setText(CallIdColumn, call.CallId);
    row->setText(CallingColumn, call.CallerNumber);
    row->setText(CalledColumn, call.CalledNumber);
}

// An unknown id adds no row; only the Drop Call button is brought up to date.
void TFormDemoEngine::UpdateCall(const TDEMOCALL &call) {
    QTreeWidgetItem *row = FindCallRow(call.CallId);
    if (row == nullptr) {
        ListView1Click();
        return;
    }
    row->setText(CallIdColumn, call.CallId);
    row->setText(CallingColumn, call.CallerNumber);
    row->setText(CalledColumn, call.CalledNumber);
    row->setText(StatusColumn, StateText(call.State));
    // The group number is an index into m_GroupNames. With three groups, 0 to 2 show a name, while
    // -1 and 3 leave the column empty.
    row->setText(GroupColumn,
                 call.Group >= 0 && call.Group < m_GroupNames.size() ? m_GroupNames[call.Group] : QString());
}

// Deleting an item also takes it out of its list, and deleting null for an unknown id does
// nothing. The button is refreshed afterwards, since the removed row may have been the selected
// one.
void TFormDemoEngine::RemoveCall(const QString &callId) {
    delete FindCallRow(callId);
    ListView1Click();
}
