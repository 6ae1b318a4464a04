// The options dialog's queue, park-slot and BLF-group pages: entries edited one at a time in their
// dialogs, with the pick-up shortcuts of the key mapping kept with their queues and slots.
#include "console/settings/OptionsListPages.h"

#include "console/SharedLists.h"
#include "console/calls/Parkslot.h"
#include "console/calls/Parkslotsettings.h"
#include "console/calls/Parkslotsettingslist.h"
#include "console/calls/Queuemode.h"
#include "console/calls/Queuesettings2.h"
#include "console/calls/Queuesettingslist.h"
#include "console/people/BLFGroup.h"
#include "console/people/BLFGroupForm.h"
#include "console/people/BLFGroupSettingsList.h"
#include "console/people/BLFMgrFrame.h"
#include "console/people/HuntList.h"
#include "console/settings/ColorBox.h"
#include "console/settings/Keymapping.h"
#include "console/settings/OptionsListPage.h"
#include "console/settings/OptionsListRules.h"
#include "console/settings/Templatesettings.h"
#include "console/widgets/Dialogutilunit.h"
#include "console/widgets/Listviewutil.h"
#include "platform/StringList.h"

#include <QAction>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QItemSelectionModel>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <array>
#include <functional>
#include <memory>

namespace {

// Gives null if the page's view is not a QTreeWidget. The helpers below use the result unchecked,
// so they serve pages whose view is one, as BuildListSheet makes them.
QTreeWidget *TreeOf(const TOptionsListPage *page) {
    return qobject_cast<QTreeWidget *>(page->View());
}

// Writes the texts from column 0 on; columns past the end of `texts` keep what they had. A row
// outside the tree gives a null item and changes nothing.
void SetRowTexts(QTreeWidget *view, int row, const QStringList &texts) {
    QTreeWidgetItem *item = view->topLevelItem(row);
    if (!item)
        return;
    for (int column = 0; column < texts.size(); ++column)
        item->setText(column, texts[column]);
}

// Making the first row current changes the selection, so the page's select handler runs during
// Fill. An empty tree is left without a current row.
void SelectFirstRow(QTreeWidget *view) {
    if (view->topLevelItemCount() > 0)
        view->setCurrentItem(view->topLevelItem(0));
}

// What tells one list page's sheet from another's: its columns and popup items, its controls' names
// with the page's members they go into, and the page's handlers.
template <class Page> struct TListSheetSpec {
    // Caption and width by column. A width of 0 leaves the column at the view's own width. The
    // page's row writer must supply its texts in this same order.
    std::vector<std::pair<const char *, int>> Columns;
    // The popup texts of New, Edit and Delete; the two move items read the same on all three pages
    // and are set in BuildListSheet.
    std::array<const char *, 3> Items;
    std::pair<const char *, QMenu * Page::*> Menu;
    std::pair<const char *, QTreeWidget * Page::*> View;
    TOptionsListPage *Page::*List;
    // The position in this array is used as the TOptionsListPage::Command value, so the order has
    // to be New, Edit, Delete, Move Up, Move Down.
    std::array<std::pair<const char *, void (Page::*)()>, TOptionsListPage::CommandCount> Buttons;
    void (Page::*SelectItem)();
    void (Page::*DblClick)();
};

// The report view with its buttons beside it and its popup menu, as the page's sheet; the layout
// below the list, for what else the page shows.
template <class Page>
QVBoxLayout *BuildListSheet(Page &page, TOptionsPageHost &host, QWidget *&sheet,
                            const TListSheetSpec<Page> &spec) {
    // `sheet` refers to the page's own member, so the assignment here is what gives the page its
    // sheet.
    sheet = new QWidget;
    QStringList captions;
    std::vector<int> widths;
    // The dialog is the menu's parent and so destroys it.
    QMenu *menu = new QMenu(host.Dialog());
    page.*spec.Menu.second = menu;
    host.AddControl(QString::fromLatin1(spec.Menu.first), menu);
    for (const auto &[caption, width] : spec.Columns) {
        captions << QString::fromLatin1(caption);
        widths.push_back(width);
    }
    QTreeWidget *view = ReportView(sheet, captions);
    page.*spec.View.second = view;
    // Columns given as 0, such as the queues' Number, are skipped here, yet their zeros still go
    // to SetDesignWidths so that its widths line up with the columns.
    for (std::size_t i = 0; i < widths.size(); ++i)
        if (widths[i] > 0)
            view->setColumnWidth(static_cast<int>(i), widths[i]);
    host.SetDesignWidths(view, widths);
    host.AddControl(QString::fromLatin1(spec.View.first), view);

    auto *list = new TOptionsListPage(&page, view, menu);
    page.*spec.List = list;
    // AfterTranslation and SkinnedButtons use the list without a null check, so the page has to
    // learn of it here, while it is still being constructed.
    page.SetList(list, captions);
    // Same order as the button captions below: entry i of both belongs to command i.
    const std::array<std::pair<const char *, QKeySequence>, 5> menuItems{{
        {spec.Items[0], QKeySequence(Qt::Key_Insert)},
        {spec.Items[1], QKeySequence(Qt::Key_Return)},
        {spec.Items[2], QKeySequence(Qt::Key_Delete)},
        {"Move &Up", QKeySequence(Qt::CTRL | Qt::Key_Up)},
        {"Move Do&wn", QKeySequence(Qt::CTRL | Qt::Key_Down)},
    }};
    auto *buttons = new QVBoxLayout;
    int item = 0;
    for (const char *caption : {"&New...", "&Edit...", "&Delete", "Move &Up", "Move Do&wn"}) {
        // Index 3 is Move Up, so the separator divides the entry commands from the two moves in
        // the popup menu.
        if (item == 3)
            menu->addSeparator();
        const auto index = static_cast<std::size_t>(item);
        QAction *action = menu->addAction(QString::fromUtf8(menuItems[index].first));
        action->setShortcut(menuItems[index].second);
        auto *button = new QPushButton(QString::fromUtf8(caption), sheet);
        host.AddControl(QString::fromLatin1(spec.Buttons[index].first), button);
        // Push buttons in a QDialog are auto-default unless told otherwise, and Return would then
        // press one of them instead of being left to the Edit shortcut.
        button->setAutoDefault(false);
        // Button and menu action share one command and one handler. The member pointer is captured
        // by value, the page by reference.
        list->AddCommand(static_cast<TOptionsListPage::Command>(item), button, action,
                         [&page, handler = spec.Buttons[index].second] { (page.*handler)(); });
        buttons->addWidget(button);
        ++item;
    }
    // The page is the context object, so the connection ends when the page is destroyed and the
    // captured reference is not used after that.
    QObject::connect(view, &QTreeView::doubleClicked, &page,
                     [&page, handler = spec.DblClick] { (page.*handler)(); });
    // This fires for selection changes made by code as well as by the user, so the select handler
    // can also run in the middle of a fill, a delete or a move.
    QObject::connect(view->selectionModel(), &QItemSelectionModel::selectionChanged, &page,
                     [&page, handler = spec.SelectItem] { (page.*handler)(); });
    buttons->addStretch();
    auto *row = new QHBoxLayout;
    row->addWidget(view);
    row->addLayout(buttons);
    auto *layout = new QVBoxLayout(sheet);
    layout->addLayout(row);
    return layout;
}

// Deletes the selected row of the page below the limit, after removeEntry took its entry from the
// copy; selects the row that follows the rule. The deleted position, -1 for none.
int DeleteSelectedRow(TOptionsListPage *page, int limit, const std::function<void(int)> &removeEntry) {
    // Position and count are both read before anything is removed, because the rule for the next
    // row works on the old count.
    const int position = page->Selected();
    const int count = page->RowCount();
    // Covers no selection (-1) and rows at or past the limit, which stay as they are; -1 then
    // tells the caller to leave shortcuts and names alone.
    if (position < 0 || position >= limit)
        return -1;
    const int next = RowAfterDelete(position, count);
    // Entry and row go by the same position, which keeps entry i on row i; every later lookup
    // depends on that.
    removeEntry(position);
    // takeTopLevelItem hands the item to the caller, so it has to be deleted here.
    delete TreeOf(page)->takeTopLevelItem(position);
    page->Select(next);
    page->UpdateTabStop();
    return position;
}

// Moves the selected row below the limit by one, after moveEntry(from, to) moved its entry; the
// old position, -1 when nothing moved.
int MoveSelectedRow(TOptionsListPage *page, int step, int limit,
                    const std::function<void(int, int)> &moveEntry) {
    // With step -1 on row 0 the target is -1, and with step 1 on the last row it equals the row
    // count; both are refused below. No selection with step 1 gives target 0, which is why the
    // position is tested too.
    const int position = page->Selected();
    const int target = position + step;
    if (position < 0 || position >= limit || target < 0 || target >= page->RowCount() || target >= limit)
        return -1;
    moveEntry(position, target);
    QTreeWidget *view = TreeOf(page);
    // Taking the item out first makes `target` right in both directions. From A B C, moving A down
    // leaves B C and inserts at 1: B A C. Moving C up leaves A B and inserts at 1: A C B.
    QTreeWidgetItem *item = view->takeTopLevelItem(position);
    view->insertTopLevelItem(target, item);
    // Taking the item out of the tree loses its selection, so the moved row is selected again and
    // can be moved on with repeated clicks.
    page->Select(target);
    return position;
}

// Queues and park slots keep the key mapping's shortcut of their position: a deleted entry's
// shortcut goes last as the later entries move up, a moved entry's moves with it.
int DeleteShortCutRow(TOptionsListPage *page, int limit, int category,
                      const std::function<void(int)> &removeEntry) {
    // The key mapping is touched after a real deletion only. With shortcuts a, b, c, deleting
    // position 1 moves b to the end, so the entry that slid up to position 1 still finds its c
    // there.
    const int position = DeleteSelectedRow(page, limit, removeEntry);
    if (position >= 0)
        GetKeyMapping()->MoveShortCutToEnd(category, position);
    return position;
}

// A swap is enough because the callers step by one, so the two positions are neighbours. It must
// match the entry move exactly, or FollowShortCuts would later give both entries each other's
// shortcut.
void MoveShortCutRow(TOptionsListPage *page, int step, int limit, int category,
                     const std::function<void(int, int)> &moveEntry) {
    const int position = MoveSelectedRow(page, step, limit, moveEntry);
    if (position >= 0)
        GetKeyMapping()->SwapShortCuts(category, position, position + step);
}

// The Keyboard Mapping page may have changed an entry's shortcut: the entry and its row follow.
template <class Entries>
void FollowShortCuts(Entries &entries, TShortCut (TKeyMapping::*current)(int) const,
                     const std::function<void(int)> &writeRow) {
    // The mapping is read by position, so entry i must be at the mapping's position i. The moves
    // and deletions above keep it so.
    const TKeyMapping *keys = GetKeyMapping();
    for (int i = 0; i < entries.Count(); ++i) {
        auto *entry = entries.GetItem(i);
        // Rows are rewritten just where the shortcut differs, and the entry is updated first
        // because writeRow takes its text from the entry.
        if (entry->ShortCut != (keys->*current)(i)) {
            entry->ShortCut = (keys->*current)(i);
            writeRow(i);
        }
    }
}

// After a new entry's dialog: the confirmed entry's row (position -1 for none) written and
// selected; then the tab stop and the buttons follow, the list is focused when a row is selected,
// and New stays active while it is enabled.
void ShowNewRow(TOptionsListPage *page, int position, const std::function<void(int)> &writeRow,
                const std::function<void()> &updateButtons) {
    if (position >= 0) {
        // The item is appended at the end of the tree, so `position` has to be the index of the
        // last entry for writeRow to fill this row.
        new QTreeWidgetItem(TreeOf(page));
        writeRow(position);
        page->Select(position);
    }
    page->UpdateTabStop();
    // Must come before the isEnabled test below: adding the last permitted entry disables New, and
    // the focus then stays on the list.
    updateButtons();
    // Runs after a cancelled dialog too, returning the focus to the list if it has a selected row.
    if (page->Selected() >= 0)
        page->View()->setFocus();
    // After a confirmed entry New takes the focus over from the list, so several entries can be
    // added in a row from the keyboard.
    QPushButton *newButton = page->Button(TOptionsListPage::NewCommand);
    if (position >= 0 && newButton->isEnabled())
        newButton->setFocus();
}

// The four columns are filled by WriteQueueRow in this order. Number has no width of its own here.
const TListSheetSpec<TQueueModePage> QueueSheet{
    {{"Name", 125}, {"Number", 0}, {"Alarm Thresholds", 225}, {"Short Cut", 125}},
    {"&New Queue...", "&Edit Queue Properties...", "&Delete Queue"},
    {"QueuePopupMenu", &TQueueModePage::QueuePopupMenu},
    {"QueueListView", &TQueueModePage::QueueListView},
    &TQueueModePage::QueueListPage,
    {{{"NewQueueEntryButton", &TQueueModePage::NewQueueEntryButtonClick},
      {"EditQueueEntryButton", &TQueueModePage::EditQueueEntryButtonClick},
      {"DeleteQueueEntryButton", &TQueueModePage::DeleteQueueEntryButtonClick},
      {"MoveQueueUpButton", &TQueueModePage::MoveQueueUpButtonClick},
      {"MoveQueueDownButton", &TQueueModePage::MoveQueueDownButtonClick}}},
    &TQueueModePage::QueueListViewSelectItem,
    &TQueueModePage::QueueListViewDblClick};

// ParkSlotSheet's two columns are filled by WriteParkSlotRow in this order.
const TListSheetSpec<TParkSlotsPage> ParkSlotSheet{
    {{"Park Slot ID", 125}, {"Short Cut", 125}},
    {"&New Park Slot...", "&Edit Park Slot Properties...", "&Delete Park Slot"},
    {"ParkSlotPopupMenu", &TParkSlotsPage::ParkSlotPopupMenu},
    {"ParkSlotListView", &TParkSlotsPage::ParkSlotListView},
    &TParkSlotsPage::ParkSlotListPage,
    {{{"NewParkSlotEntryButton", &TParkSlotsPage::NewParkSlotEntryButtonClick},
      {"EditParkSlotEntryButton", &TParkSlotsPage::EditParkSlotEntryButtonClick},
      {"DeleteParkSlotEntryButton", &TParkSlotsPage::DeleteParkSlotEntryButtonClick},
      {"MoveParkSlotUpButton", &TParkSlotsPage::MoveParkSlotUpButtonClick},
      {"MoveParkSlotDownButton", &TParkSlotsPage::MoveParkSlotDownButtonClick}}},
    &TParkSlotsPage::ParkSlotListViewSelectItem,
    &TParkSlotsPage::ParkSlotListViewDblClick};

// The second column is the widest of the three sheets because it holds a group's member names
// joined into one text, see WriteBLFGroupRow.
const TListSheetSpec<TBLFGroupsPage> BLFGroupSheet{
    {{"Group Name", 150}, {"Group Members", 475}},
    {"&New BLF Group...", "&Edit BLF Group Properties...", "&Delete BLF Group"},
    {"BLFGroupPopupMenu", &TBLFGroupsPage::BLFGroupPopupMenu},
    {"BLFGroupListView", &TBLFGroupsPage::BLFGroupListView},
    &TBLFGroupsPage::BLFGroupListPage,
    {{{"NewBLFGroupButton", &TBLFGroupsPage::NewBLFGroupButtonClick},
      {"EditBLFGroupButton", &TBLFGroupsPage::EditBLFGroupButtonClick},
      {"DeleteBLFGroupButton", &TBLFGroupsPage::DeleteBLFGroupButtonClick},
      {"MoveBLFGroupUpButton", &TBLFGroupsPage::MoveBLFGroupUpButtonClick},
      {"MoveBLFGroupDownButton", &TBLFGroupsPage::MoveBLFGroupDownButtonClick}}},
    &TBLFGroupsPage::BLFGroupListViewSelectItem,
    &TBLFGroupsPage::BLFGroupListViewDblClick};

} // namespace

// Passes the stored source captions, not the header's present texts, with their column numbers.
// Needs SetList to have run.
void TOptionsListSheetPage::AfterTranslation() {
    for (int column = 0; column < m_Captions.size(); ++column)
        TranslateListViewColumn(m_List->View(), column, m_Captions[column]);
}

void TOptionsListSheetPage::SkinnedButtons(std::vector<QPushButton *> &buttons) const {
    SkinnedListButtons(*m_List, buttons);
}

// The captions are copied because the builder's list of them ends with BuildListSheet, while
// translation comes later. The list pointer is kept as it is and not deleted by this class.
void TOptionsListSheetPage::SetList(TOptionsListPage *list, const QStringList &captions) {
    m_List = list;
    m_Captions = captions;
}

// Queue Mode.

TQueueModePage::TQueueModePage(TOptionsPageHost &host)
    : TOptionsListSheetPage(host), m_QueueList(std::make_unique<TQueueSettingsList>()),
      m_QueueNames(std::make_unique<TStringList>()) {
    // Set before the first names go in, so that names differing just in case count as different.
    m_QueueNames->SetCaseSensitive(true);
    // The returned layout already holds the list with its buttons; the two group boxes are put
    // side by side under it at the end of the constructor.
    QVBoxLayout *below = BuildListSheet(*this, host, m_Sheet, QueueSheet);

    auto *colors = new QGroupBox(QStringLiteral("Color Preferences"), m_Sheet);
    m_Host.AddControl(QStringLiteral("ColorPreferencesGroupBox"), colors);
    NormalQueueColor = new TColorBox(colors);
    m_Host.AddControl(QStringLiteral("NormalQueueColor"), NormalQueueColor);
    AlarmQueueColor = new TColorBox(colors);
    m_Host.AddControl(QStringLiteral("AlarmQueueColor"), AlarmQueueColor);
    auto *colorGrid = new QGridLayout(colors);
    colorGrid->addWidget(BuddyLabel(QStringLiteral("N&ormal Conditions:"), NormalQueueColor, colors), 0, 0);
    colorGrid->addWidget(NormalQueueColor, 0, 1);
    colorGrid->addWidget(BuddyLabel(QStringLiteral("&Alarm Conditions:"), AlarmQueueColor, colors), 1, 0);
    colorGrid->addWidget(AlarmQueueColor, 1, 1);

    auto *alarm = new QGroupBox(QStringLiteral("Alarm Handling"), m_Sheet);
    m_Host.AddControl(QStringLiteral("AlarmHandlingGroupBox"), alarm);
    auto *text =
        new QLabel(QStringLiteral("If an alarm condition occurs while Hollex Pultra is minimized:"), alarm);
    text->setTextFormat(Qt::PlainText);
    // The three radio buttons exclude one another because they share the group box as parent; no
    // button group is needed.
    IgnoreAlarmRadioButton = new QRadioButton(QStringLiteral("&Ignore the alarm"), alarm);
    m_Host.AddControl(QStringLiteral("IgnoreAlarmRadioButton"), IgnoreAlarmRadioButton);
    RestoreRadioButton = new QRadioButton(QStringLiteral("Automatically &restore Hollex Pultra"), alarm);
    m_Host.AddControl(QStringLiteral("RestoreRadioButton"), RestoreRadioButton);
    AskRadioButton = new QRadioButton(QStringLiteral("As&k me whether to restore Hollex Pultra"), alarm);
    m_Host.AddControl(QStringLiteral("AskRadioButton"), AskRadioButton);
    auto *alarmLayout = new QVBoxLayout(alarm);
    alarmLayout->addWidget(text);
    for (QRadioButton *radio : {IgnoreAlarmRadioButton, RestoreRadioButton, AskRadioButton})
        alarmLayout->addWidget(radio);
    auto *groups = new QHBoxLayout;
    groups->addWidget(colors);
    groups->addWidget(alarm);
    below->addLayout(groups);
}

// Defaulted here and not in the header, where the list types are just declared: unique_ptr needs
// the complete types to delete them.
TQueueModePage::~TQueueModePage() = default;

// The translated recall name must be there before FillQueues, which offers it among the selectable
// names. Apply later finds the recall queue by comparing with this same text.
void TQueueModePage::Fill() {
    m_RecallQueueText = m_Host.Translate(QStringLiteral("Recall Queue"));
    FillQueues();
    FillAlarmHandling();
}

// Copies the live queues into the page's own list, so edits leave them alone until Apply. Expects
// the list and tree to be empty, as queue i must become both entry i and row i.
void TQueueModePage::FillQueues() {
    TKeyMapping *keys = GetKeyMapping();
    if (TQueueMode *queues = gp_QueueMode) {
        for (int i = 0; i < queues->Count(); ++i) {
            // The shortcut comes from the key mapping by position and the rest from the queue. The
            // list gets the bare pointer, so the entry must be heap-allocated.
            m_QueueList->Add(new TQueueSettingsListEntry(
                queues->GetQueueName(i), keys->GetQueueShortCut(i), queues->GetCallsInQueueAlarm(i),
                queues->GetWaitingTimeAlarm(i), queues->GetCallThreshold(i),
                queues->GetWaitingTimeThreshold(i), queues->GetMediaFile(i)));
            new QTreeWidgetItem(QueueListView);
            WriteQueueRow(i);
        }
        NormalQueueColor->SetValue(queues->NormalQueueColor);
        AlarmQueueColor->SetValue(queues->AlarmQueueColor);
    } else {
        // Without a queue mode object the list stays empty, but the colour boxes still need a
        // value to show.
        NormalQueueColor->SetValue(TQueueMode::DefaultNormalQueueColor);
        AlarmQueueColor->SetValue(TQueueMode::DefaultAlarmQueueColor);
    }
    // Selecting the row already runs the select handler, at a time when the selectable names are
    // not filled yet. UpdateQueueButtons is therefore called again after them, since New depends
    // on their number.
    SelectFirstRow(QueueListView);
    FillSelectableQueueNames();
    UpdateQueueButtons();
}

// 2 selects Ask and 3 Ignore; 1, any other value and missing settings select Restore. Apply writes
// the same codes back.
void TQueueModePage::FillAlarmHandling() {
    const int alarmHandling = gp_TemplateSettings ? gp_TemplateSettings->AlarmHandling : 1;
    (alarmHandling == 2   ? AskRadioButton
     : alarmHandling == 3 ? IgnoreAlarmRadioButton
                          : RestoreRadioButton)
        ->setChecked(true);
}

// Collects the hunt groups flagged as queues and the names already in the list, and lets
// SelectableQueueNames decide what is left to offer. Must be called again whenever a name enters
// or leaves the list, or the New button and the dialogs work from an outdated choice.
void TQueueModePage::FillSelectableQueueNames() {
    QStringList flagged;
    if (const THuntList *groups = gp_HuntList)
        for (int i = 0; i < groups->Count(); ++i)
            if (groups->GetEntry(i)->QueueFlag())
                flagged << groups->GetEntry(i)->Name();
    QStringList used;
    for (int i = 0; i < m_QueueList->Count(); ++i)
        used << m_QueueList->GetItem(i)->QueueName;
    // Refilled in place, because the queue dialogs are given a pointer to this one object.
    m_QueueNames->Clear();
    for (const QString &name : SelectableQueueNames(flagged, m_RecallQueueText, used))
        m_QueueNames->Add(name);
}

// Queues and template settings are separate objects, either of which may be null; the one that
// exists is still written.
void TQueueModePage::Apply() {
    if (TQueueMode *queues = gp_QueueMode) {
        // Stays -1 without a recall queue; otherwise it is the first entry with the recall name.
        // For Sales, Recall Queue, Support it becomes 1, and the loop condition ends the search
        // there.
        int recallIndex = -1;
        for (int i = 0; i < m_QueueList->Count() && recallIndex < 0; ++i)
            if (m_QueueList->GetItem(i)->QueueName == m_RecallQueueText)
                recallIndex = i;
        queues->Assign(m_QueueList.get(), recallIndex);
        queues->NormalQueueColor = NormalQueueColor->Value();
        queues->AlarmQueueColor = AlarmQueueColor->Value();
    }
    // Restore is the fallback, matching FillAlarmHandling. A stored value of 7, say, was shown as
    // Restore and is written back as 1.
    if (TTemplateSettings *settings = gp_TemplateSettings)
        settings->AlarmHandling = AskRadioButton->isChecked()           ? 2
                                  : IgnoreAlarmRadioButton->isChecked() ? 3
                                                                        : 1;
}

void TQueueModePage::Shown() {
    QueueModeTabSheetShow();
}

// Rebuilds the whole row from the entry, so it serves new, edited and shortcut-only changes alike.
// Without a hunt list, or a group of that name, the number stays blank.
void TQueueModePage::WriteQueueRow(int row) {
    const TQueueSettingsListEntry *entry = m_QueueList->GetItem(row);
    if (!entry)
        return;
    // The recall queue is no hunt group and so has no number.
    const THuntListEntry *group = gp_HuntList ? gp_HuntList->FindByName(entry->QueueName) : nullptr;
    SetRowTexts(QueueListView, row,
                {entry->QueueName, group ? group->Number() : QString(), QueueThresholdsText(*entry),
                 TKeyMapping::ShortCutToText(entry->ShortCut)});
}

// New needs two things: fewer than MaxQueueEntries rows and at least one name left to choose. Call
// it after the rows, the selection or the selectable names have changed.
void TQueueModePage::UpdateQueueButtons() {
    const int count = QueueListPage->RowCount();
    QueueListPage->SetStates(ListButtonStates(QueueListPage->Selected(), count,
                                              count < MaxQueueEntries && m_QueueNames->Count() > 0));
}

// Runs each time the page is shown, since the shortcuts may have been changed on another page in
// between.
void TQueueModePage::QueueModeTabSheetShow() {
    QueueListPage->Show();
    UpdateQueueButtons();
    FollowShortCuts(*m_QueueList, &TKeyMapping::GetQueueShortCut, [this](int row) { WriteQueueRow(row); });
}

void TQueueModePage::QueueListViewSelectItem() {
    UpdateQueueButtons();
}

// Goes through the list's Edit command, the same one that the button and the menu item are
// attached to.
void TQueueModePage::QueueListViewDblClick() {
    QueueListPage->Run(TOptionsListPage::EditCommand);
}

// The new queue goes to the end of the list. It is edited as a separate entry that joins the list
// on OK; on Cancel the unique_ptr deletes it and neither the list nor the key mapping has changed.
void TQueueModePage::NewQueueEntryButtonClick() {
    const int position = m_QueueList->Count();
    if (position >= MaxQueueEntries)
        return;
    TKeyMapping *keys = GetKeyMapping();
    // Starts with the shortcut the mapping already holds for this position, both alarms on, a call
    // threshold of 3, a waiting-time threshold of 90 and the default media file.
    auto entry = std::make_unique<TQueueSettingsListEntry>(QString(), keys->GetQueueShortCut(position), true,
                                                           true, 3, 90, TQueueMode::GetDefaultMediaFile());
    bool added = false;
    {
        // The form works on the entry through a bare pointer. The block destroys the form before
        // the entry is handed on.
        TQueueSettingsForm form(m_Host.Dialog(), m_Host.ChildSkinData(), true, m_QueueNames.get(), position,
                                entry.get());
        added = ShowModalNoShortCut(&form) == TQueueSettingsForm::OkResult;
    }
    if (added) {
        // The shortcut is read before release(), which leaves `entry` null.
        keys->SetQueueShortCut(position, entry->ShortCut);
        m_QueueList->Add(entry.release());
        // The chosen name is now used up. This has to precede ShowNewRow, whose button update
        // looks at how many names are left.
        FillSelectableQueueNames();
    }
    ShowNewRow(
        QueueListPage, added ? position : -1, [this](int row) { WriteQueueRow(row); },
        [this] { UpdateQueueButtons(); });
}

// Edits the page's entry in place. With no row selected the position is -1, and it is the null
// entry that ends the call, as the other test bounds the position from above only.
void TQueueModePage::EditQueueEntryButtonClick() {
    const int position = QueueListPage->Selected();
    TQueueSettingsListEntry *entry = m_QueueList->GetItem(position);
    if (!entry || position >= MaxQueueEntries)
        return;
    // Copied before the dialog opens, because the form changes the entry itself and the old name
    // could not be compared afterwards.
    const QString oldName = entry->QueueName;
    bool changed = false;
    {
        TQueueSettingsForm form(m_Host.Dialog(), m_Host.ChildSkinData(), false, m_QueueNames.get(), position,
                                entry);
        changed = ShowModalNoShortCut(&form) == TQueueSettingsForm::OkResult;
    }
    if (changed) {
        WriteQueueRow(position);
        // The mapping must follow at once; otherwise the next FollowShortCuts would put the old
        // shortcut back into the entry.
        GetKeyMapping()->SetQueueShortCut(position, entry->ShortCut);
        // Other changes do not affect which names are free, so the list of names is rebuilt for a
        // new name alone.
        if (entry->QueueName != oldName)
            FillSelectableQueueNames();
    }
    QueueListView->setFocus();
    UpdateQueueButtons();
}

// A result of -1 means that nothing was deleted. After a real deletion the queue's name may be
// offered again, and it has to be back in the list before the buttons are updated, since it can
// re-enable New.
void TQueueModePage::DeleteQueueEntryButtonClick() {
    if (DeleteShortCutRow(QueueListPage, MaxQueueEntries, TKeyMapping::QueueMode,
                          [this](int row) { m_QueueList->Delete(row); }) >= 0)
        FillSelectableQueueNames();
    UpdateQueueButtons();
}

void TQueueModePage::MoveQueueUpButtonClick() {
    MoveQueue(-1);
}

void TQueueModePage::MoveQueueDownButtonClick() {
    MoveQueue(1);
}

// The set of names stays the same, so the selectable names need no refill. The buttons do need an
// update, as the first and last rows have different moves open to them.
void TQueueModePage::MoveQueue(int step) {
    MoveShortCutRow(QueueListPage, step, MaxQueueEntries, TKeyMapping::QueueMode,
                    [this](int from, int to) { m_QueueList->Move(from, to); });
    UpdateQueueButtons();
}

// Park Slots.

TParkSlotsPage::TParkSlotsPage(TOptionsPageHost &host)
    : TOptionsListSheetPage(host), m_ParkSlotList(std::make_unique<TParkSlotSettingsList>()) {
    // The returned layout is not needed, as this page shows nothing below its list.
    BuildListSheet(*this, host, m_Sheet, ParkSlotSheet);
}

TParkSlotsPage::~TParkSlotsPage() = default;

// Slot i becomes entry i and row i, with the mapping's shortcut of position i. Without a park slot
// object the page stays empty, and the buttons are still set.
void TParkSlotsPage::Fill() {
    TKeyMapping *keys = GetKeyMapping();
    if (const TParkSlot *parkSlots = gp_ParkSlot)
        for (int i = 0; i < parkSlots->Count(); ++i) {
            m_ParkSlotList->Add(
                new TParkSlotSettingsListEntry(parkSlots->GetSlotID(i), keys->GetParkSlotShortCut(i)));
            new QTreeWidgetItem(ParkSlotListView);
            WriteParkSlotRow(i);
        }
    SelectFirstRow(ParkSlotListView);
    UpdateParkSlotButtons();
}

// The page keeps ownership of its list and merely lends it to Assign.
void TParkSlotsPage::Apply() {
    if (TParkSlot *parkSlots = gp_ParkSlot)
        parkSlots->Assign(m_ParkSlotList.get());
}

void TParkSlotsPage::Shown() {
    ParkSlotsTabSheetShow();
}

void TParkSlotsPage::WriteParkSlotRow(int row) {
    if (const TParkSlotSettingsListEntry *entry = m_ParkSlotList->GetItem(row))
        SetRowTexts(ParkSlotListView, row, {entry->SlotID, TKeyMapping::ShortCutToText(entry->ShortCut)});
}

// Slot IDs are not picked from a limited set as queue names are, so the entry limit alone decides
// about New.
void TParkSlotsPage::UpdateParkSlotButtons() {
    const int count = ParkSlotListPage->RowCount();
    ParkSlotListPage->SetStates(
        ListButtonStates(ParkSlotListPage->Selected(), count, count < MaxParkSlotEntries));
}

// Takes over shortcuts changed elsewhere since the page was last shown, as the queue page does.
void TParkSlotsPage::ParkSlotsTabSheetShow() {
    ParkSlotListPage->Show();
    UpdateParkSlotButtons();
    FollowShortCuts(*m_ParkSlotList, &TKeyMapping::GetParkSlotShortCut,
                    [this](int row) { WriteParkSlotRow(row); });
}

void TParkSlotsPage::ParkSlotListViewSelectItem() {
    UpdateParkSlotButtons();
}

void TParkSlotsPage::ParkSlotListViewDblClick() {
    ParkSlotListPage->Run(TOptionsListPage::EditCommand);
}

// Works like the queue page's New: a separate entry at the end, starting with an empty ID and the
// mapping's shortcut of that position, which joins the list on OK alone.
void TParkSlotsPage::NewParkSlotEntryButtonClick() {
    const int position = m_ParkSlotList->Count();
    if (position >= MaxParkSlotEntries)
        return;
    TKeyMapping *keys = GetKeyMapping();
    auto entry = std::make_unique<TParkSlotSettingsListEntry>(QString(), keys->GetParkSlotShortCut(position));
    bool added = false;
    {
        TParkSlotSettingsForm form(m_Host.Dialog(), m_Host.ChildSkinData(), true, position, entry.get());
        added = ShowModalNoShortCut(&form) == TParkSlotSettingsForm::OkResult;
    }
    if (added) {
        // Reads the entry, so it has to stay ahead of the release() in the next line.
        keys->SetParkSlotShortCut(position, entry->ShortCut);
        m_ParkSlotList->Add(entry.release());
    }
    ShowNewRow(
        ParkSlotListPage, added ? position : -1, [this](int row) { WriteParkSlotRow(row); },
        [this] { UpdateParkSlotButtons(); });
}

// The form changes the entry in place; on OK the row and the mapping's shortcut of this position
// are brought into line with it.
void TParkSlotsPage::EditParkSlotEntryButtonClick() {
    const int position = ParkSlotListPage->Selected();
    TParkSlotSettingsListEntry *entry = m_ParkSlotList->GetItem(position);
    if (!entry || position >= MaxParkSlotEntries)
        return;
    bool changed = false;
    {
        TParkSlotSettingsForm form(m_Host.Dialog(), m_Host.ChildSkinData(), false, position, entry);
        changed = ShowModalNoShortCut(&form) == TParkSlotSettingsForm::OkResult;
    }
    if (changed) {
        WriteParkSlotRow(position);
        GetKeyMapping()->SetParkSlotShortCut(position, entry->ShortCut);
    }
    ParkSlotListView->setFocus();
    UpdateParkSlotButtons();
}

// No list of free names hangs on the slots, so the returned position is not needed here.
void TParkSlotsPage::DeleteParkSlotEntryButtonClick() {
    DeleteShortCutRow(ParkSlotListPage, MaxParkSlotEntries, TKeyMapping::ParkSlot,
                      [this](int row) { m_ParkSlotList->Delete(row); });
    UpdateParkSlotButtons();
}

void TParkSlotsPage::MoveParkSlotUpButtonClick() {
    MoveParkSlot(-1);
}

void TParkSlotsPage::MoveParkSlotDownButtonClick() {
    MoveParkSlot(1);
}

// The entry, its row and its shortcut move together; at either end of the list nothing moves and
// just the buttons are refreshed.
void TParkSlotsPage::MoveParkSlot(int step) {
    MoveShortCutRow(ParkSlotListPage, step, MaxParkSlotEntries, TKeyMapping::ParkSlot,
                    [this](int from, int to) { m_ParkSlotList->Move(from, to); });
    UpdateParkSlotButtons();
}

// BLF Groups.

TBLFGroupsPage::TBLFGroupsPage(TOptionsPageHost &host, TBLFManager *blfManager)
    : TOptionsListSheetPage(host), m_BLFManager(blfManager),
      m_BLFGroupList(std::make_unique<TBLFGroupSettingsList>()) {
    BuildListSheet(*this, host, m_Sheet, BLFGroupSheet);
}

TBLFGroupsPage::~TBLFGroupsPage() = default;

void TBLFGroupsPage::Fill() {
    // Without a busy-lamp manager the page lists nothing.
    for (int i = 0; m_BLFManager && i < m_BLFManager->GetBLFGroupCount(); ++i) {
        // A null group is skipped, so rows may fall behind the manager's numbering: with group 1
        // of 0, 1, 2 missing, group 2 lands on row 1. That is why the index from AddEntry is used
        // and not i.
        const TBLFGroup *group = m_BLFManager->GetBLFGroup(i);
        if (!group)
            continue;
        // GetMembers fills both lists in one call. release() then passes them to the new entry,
        // which needs them beyond this loop step.
        auto names = std::make_unique<TStringList>();
        auto numbers = std::make_unique<TStringList>();
        group->GetMembers(names.get(), numbers.get());
        const int row = m_BLFGroupList->AddEntry(
            new TBLFGroupSettingsListEntry(group->Name(), names.release(), numbers.release()));
        new QTreeWidgetItem(BLFGroupListView);
        WriteBLFGroupRow(row);
    }
    SelectFirstRow(BLFGroupListView);
    UpdateBLFGroupButtons();
}

// Without a manager there is nothing to write to, and the page's list is dropped with the page.
void TBLFGroupsPage::Apply() {
    if (m_BLFManager)
        m_BLFManager->ApplyGroupSettings(m_BLFGroupList.get());
}

void TBLFGroupsPage::Shown() {
    BLFGroupsTabSheetShow();
}

void TBLFGroupsPage::WriteBLFGroupRow(int row) {
    if (const TBLFGroupSettingsListEntry *entry = m_BLFGroupList->GetEntry(row))
        SetRowTexts(BLFGroupListView, row, {entry->GroupName(), entry->GetMemberNamesText()});
}

// The constant true means that there is no upper limit on groups, unlike queues and park slots.
void TBLFGroupsPage::UpdateBLFGroupButtons() {
    BLFGroupListPage->SetStates(
        ListButtonStates(BLFGroupListPage->Selected(), BLFGroupListPage->RowCount(), true));
}

namespace {

// The names of the groups other than `except`, which a group's own name must not repeat.
QStringList OtherGroupNames(const TBLFGroupSettingsList &groups, int except) {
    QStringList names;
    // Passing -1 matches no index and so returns all names, as a new group needs.
    for (int i = 0; i < groups.Count(); ++i)
        if (i != except)
            names << groups.GetEntry(i)->GroupName();
    return names;
}

} // namespace

// BLF groups have no shortcuts, so there is nothing to take over from the key mapping here.
void TBLFGroupsPage::BLFGroupsTabSheetShow() {
    BLFGroupListPage->Show();
    UpdateBLFGroupButtons();
}

void TBLFGroupsPage::BLFGroupListViewSelectItem() {
    UpdateBLFGroupButtons();
}

void TBLFGroupsPage::BLFGroupListViewDblClick() {
    BLFGroupListPage->Run(TOptionsListPage::EditCommand);
}

// The entry starts with an empty name and no member lists. It is compared with all existing names,
// since it is not in the list yet.
void TBLFGroupsPage::NewBLFGroupButtonClick() {
    auto entry = std::make_unique<TBLFGroupSettingsListEntry>(QString(), nullptr, nullptr);
    bool added = false;
    {
        TBLFGroupForm form(m_Host.Dialog(), m_Host.ChildSkinData(), true, entry.get(),
                           OtherGroupNames(*m_BLFGroupList, -1));
        added = ShowModalNoShortCut(&form) == OptionsEntryOk;
    }
    // AddEntry runs while the arguments are evaluated, so the entry is in the list before
    // ShowNewRow writes its row. On Cancel it is not called, -1 is passed and the unique_ptr
    // deletes the entry.
    ShowNewRow(
        BLFGroupListPage, added ? m_BLFGroupList->AddEntry(entry.release()) : -1,
        [this](int row) { WriteBLFGroupRow(row); }, [this] { UpdateBLFGroupButtons(); });
}

// The group's own position is left out of the names to avoid, so it can be confirmed with its name
// unchanged.
void TBLFGroupsPage::EditBLFGroupButtonClick() {
    const int position = BLFGroupListPage->Selected();
    TBLFGroupSettingsListEntry *entry = m_BLFGroupList->GetEntry(position);
    if (!entry)
        return;
    bool changed = false;
    {
        TBLFGroupForm form(m_Host.Dialog(), m_Host.ChildSkinData(), false, entry,
                           OtherGroupNames(*m_BLFGroupList, position));
        changed = ShowModalNoShortCut(&form) == OptionsEntryOk;
    }
    if (changed)
        WriteBLFGroupRow(position);
    BLFGroupListView->setFocus();
    UpdateBLFGroupButtons();
}

// The limit is the list's own count, so every row that has an entry can be deleted. The plain
// DeleteSelectedRow is used because there is no shortcut to move.
void TBLFGroupsPage::DeleteBLFGroupButtonClick() {
    DeleteSelectedRow(BLFGroupListPage, m_BLFGroupList->Count(),
                      [this](int row) { m_BLFGroupList->DeleteEntry(row); });
    UpdateBLFGroupButtons();
}

void TBLFGroupsPage::MoveBLFGroupUpButtonClick() {
    MoveBLFGroup(-1);
}

void TBLFGroupsPage::MoveBLFGroupDownButtonClick() {
    MoveBLFGroup(1);
}

// As with deletion, the count serves as limit and the key mapping is not involved; the order
// reaches the manager in Apply.
void TBLFGroupsPage::MoveBLFGroup(int step) {
    MoveSelectedRow(BLFGroupListPage, step, m_BLFGroupList->Count(),
                    [this](int from, int to) { m_BLFGroupList->MoveEntry(from, to); });
    UpdateBLFGroupButtons();
}
