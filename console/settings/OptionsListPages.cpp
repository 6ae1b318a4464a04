// The options dialog's queue, park-slot and BLF-group pages: entries edited one at a time in their
// dialogs, with the pick-up shortcuts of the key mapping kept with their queues and slots.
#include "console/settings/OptionsListPages.h"

#include "console/Dialogutilunit.h"
#include "console/Listviewutil.h"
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

QTreeWidget *TreeOf(const TOptionsListPage *page) {
    return qobject_cast<QTreeWidget *>(page->View());
}

void SetRowTexts(QTreeWidget *view, int row, const QStringList &texts) {
    QTreeWidgetItem *item = view->topLevelItem(row);
    if (!item)
        return;
    for (int column = 0; column < texts.size(); ++column)
        item->setText(column, texts[column]);
}

void SelectFirstRow(QTreeWidget *view) {
    if (view->topLevelItemCount() > 0)
        view->setCurrentItem(view->topLevelItem(0));
}

void TranslateColumns(QTreeView *view, std::initializer_list<const char *> captions) {
    int column = 0;
    for (const char *caption : captions)
        TranslateListViewColumn(view, column++, QString::fromLatin1(caption));
}

// What tells one list page's sheet from another's.
struct TListSheetSpec {
    std::vector<std::pair<const char *, int>> Columns;
    std::array<const char *, 3> Items;
    const char *MenuName;
    const char *ViewName;
    std::array<const char *, 5> ButtonNames;
    std::array<std::function<void()>, 5> Handlers;
    std::function<void()> SelectItem;
    std::function<void()> DblClick;
};

struct TListSheet {
    QWidget *Sheet;
    QVBoxLayout *Layout;
    QMenu *Menu;
    QTreeWidget *View;
    TOptionsListPage *List;
};

// The report view with its buttons beside it and its popup menu.
TListSheet BuildListSheet(TOptionsPage &owner, TOptionsPageHost &host, const TListSheetSpec &spec) {
    TListSheet made{};
    made.Sheet = new QWidget;
    QStringList captions;
    std::vector<int> widths;
    made.Menu = new QMenu(host.Dialog());
    host.AddControl(QString::fromLatin1(spec.MenuName), made.Menu);
    for (const auto &[caption, width] : spec.Columns) {
        captions << QString::fromLatin1(caption);
        widths.push_back(width);
    }
    QTreeWidget *view = ReportView(made.Sheet, captions);
    made.View = view;
    for (std::size_t i = 0; i < widths.size(); ++i)
        if (widths[i] > 0)
            view->setColumnWidth(static_cast<int>(i), widths[i]);
    host.SetDesignWidths(view, widths);
    host.AddControl(QString::fromLatin1(spec.ViewName), view);

    made.List = new TOptionsListPage(&owner, view, made.Menu);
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
        if (item == 3)
            made.Menu->addSeparator();
        const auto index = static_cast<std::size_t>(item);
        QAction *action = made.Menu->addAction(QString::fromUtf8(menuItems[index].first));
        action->setShortcut(menuItems[index].second);
        auto *button = new QPushButton(QString::fromUtf8(caption), made.Sheet);
        host.AddControl(QString::fromLatin1(spec.ButtonNames[index]), button);
        button->setAutoDefault(false);
        made.List->AddCommand(static_cast<TOptionsListPage::Command>(item), button, action,
                              spec.Handlers[index]);
        buttons->addWidget(button);
        ++item;
    }
    QObject::connect(view, &QTreeView::doubleClicked, &owner, spec.DblClick);
    QObject::connect(view->selectionModel(), &QItemSelectionModel::selectionChanged, &owner, spec.SelectItem);
    buttons->addStretch();
    auto *row = new QHBoxLayout;
    row->addWidget(view);
    row->addLayout(buttons);
    made.Layout = new QVBoxLayout(made.Sheet);
    made.Layout->addLayout(row);
    return made;
}

// Deletes the selected row of the page below the limit, after removeEntry took its entry from the
// copy; selects the row that follows the rule. The deleted position, -1 for none.
int DeleteSelectedRow(TOptionsListPage *page, int limit, const std::function<void(int)> &removeEntry) {
    const int position = page->Selected();
    const int count = page->RowCount();
    if (position < 0 || position >= limit)
        return -1;
    const int next = RowAfterDelete(position, count);
    removeEntry(position);
    delete TreeOf(page)->takeTopLevelItem(position);
    page->Select(next);
    page->UpdateTabStop();
    return position;
}

// Moves the selected row below the limit by one, after moveEntry(from, to) moved its entry; the
// old position, -1 when nothing moved.
int MoveSelectedRow(TOptionsListPage *page, int step, int limit,
                    const std::function<void(int, int)> &moveEntry) {
    const int position = page->Selected();
    const int target = position + step;
    if (position < 0 || position >= limit || target < 0 || target >= page->RowCount() || target >= limit)
        return -1;
    moveEntry(position, target);
    QTreeWidget *view = TreeOf(page);
    QTreeWidgetItem *item = view->takeTopLevelItem(position);
    view->insertTopLevelItem(target, item);
    page->Select(target);
    return position;
}

// The list focused when a row is selected, then New active while it is enabled.
void FocusAfterNew(TOptionsListPage *page, bool added) {
    if (page->Selected() >= 0)
        page->View()->setFocus();
    QPushButton *newButton = page->Button(TOptionsListPage::NewCommand);
    if (added && newButton->isEnabled())
        newButton->setFocus();
}

} // namespace

// Queue Mode.

TQueueModePage::TQueueModePage(TOptionsPageHost &host)
    : TOptionsPage(host), m_QueueList(std::make_unique<TQueueSettingsList>()),
      m_QueueNames(std::make_unique<TStringList>()) {
    m_QueueNames->SetCaseSensitive(true);
    const TListSheet sheet =
        BuildListSheet(*this, host,
                       {{{"Name", 125}, {"Number", 0}, {"Alarm Thresholds", 225}, {"Short Cut", 125}},
                        {"&New Queue...", "&Edit Queue Properties...", "&Delete Queue"},
                        "QueuePopupMenu",
                        "QueueListView",
                        {"NewQueueEntryButton", "EditQueueEntryButton", "DeleteQueueEntryButton",
                         "MoveQueueUpButton", "MoveQueueDownButton"},
                        {[this] { NewQueueEntryButtonClick(); }, [this] { EditQueueEntryButtonClick(); },
                         [this] { DeleteQueueEntryButtonClick(); }, [this] { MoveQueueUpButtonClick(); },
                         [this] { MoveQueueDownButtonClick(); }},
                        [this] { QueueListViewSelectItem(); },
                        [this] { QueueListViewDblClick(); }});
    m_Sheet = sheet.Sheet;
    QueuePopupMenu = sheet.Menu;
    QueueListView = sheet.View;
    QueueListPage = sheet.List;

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
    sheet.Layout->addLayout(groups);
}

TQueueModePage::~TQueueModePage() = default;

void TQueueModePage::Fill() {
    m_RecallQueueText = m_Host.Translate(QStringLiteral("Recall Queue"));
    FillQueues();
    FillAlarmHandling();
}

void TQueueModePage::FillQueues() {
    TKeyMapping *keys = GetKeyMapping();
    if (TQueueMode *queues = gp_QueueMode) {
        for (int i = 0; i < queues->Count(); ++i) {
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
        NormalQueueColor->SetValue(TQueueMode::DefaultNormalQueueColor);
        AlarmQueueColor->SetValue(TQueueMode::DefaultAlarmQueueColor);
    }
    SelectFirstRow(QueueListView);
    FillSelectableQueueNames();
    UpdateQueueButtons();
}

void TQueueModePage::FillAlarmHandling() {
    const int alarmHandling = gp_TemplateSettings ? gp_TemplateSettings->AlarmHandling : 1;
    (alarmHandling == 2   ? AskRadioButton
     : alarmHandling == 3 ? IgnoreAlarmRadioButton
                          : RestoreRadioButton)
        ->setChecked(true);
}

void TQueueModePage::FillSelectableQueueNames() {
    QStringList flagged;
    if (const THuntList *groups = gp_HuntList)
        for (int i = 0; i < groups->Count(); ++i)
            if (groups->GetEntry(i)->QueueFlag())
                flagged << groups->GetEntry(i)->Name();
    QStringList used;
    for (int i = 0; i < m_QueueList->Count(); ++i)
        used << m_QueueList->GetItem(i)->QueueName;
    m_QueueNames->Clear();
    for (const QString &name : SelectableQueueNames(flagged, m_RecallQueueText, used))
        m_QueueNames->Add(name);
}

void TQueueModePage::Apply() {
    if (TQueueMode *queues = gp_QueueMode) {
        int recallIndex = -1;
        for (int i = 0; i < m_QueueList->Count() && recallIndex < 0; ++i)
            if (m_QueueList->GetItem(i)->QueueName == m_RecallQueueText)
                recallIndex = i;
        queues->Assign(m_QueueList.get(), recallIndex);
        queues->NormalQueueColor = NormalQueueColor->Value();
        queues->AlarmQueueColor = AlarmQueueColor->Value();
    }
    if (TTemplateSettings *settings = gp_TemplateSettings)
        settings->AlarmHandling = AskRadioButton->isChecked()           ? 2
                                  : IgnoreAlarmRadioButton->isChecked() ? 3
                                                                        : 1;
}

void TQueueModePage::Shown() {
    QueueModeTabSheetShow();
}

void TQueueModePage::AfterTranslation() {
    TranslateColumns(QueueListView, {"Name", "Number", "Alarm Thresholds", "Short Cut"});
}

void TQueueModePage::SkinnedButtons(std::vector<QPushButton *> &buttons) const {
    SkinnedListButtons(*QueueListPage, buttons);
}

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

void TQueueModePage::UpdateQueueButtons() {
    const int count = QueueListPage->RowCount();
    QueueListPage->SetStates(ListButtonStates(QueueListPage->Selected(), count,
                                              count < MaxQueueEntries && m_QueueNames->Count() > 0));
}

void TQueueModePage::QueueModeTabSheetShow() {
    QueueListPage->Show();
    UpdateQueueButtons();
    // The Keyboard Mapping page may have changed a queue's shortcut.
    const TKeyMapping *keys = GetKeyMapping();
    for (int i = 0; i < m_QueueList->Count(); ++i) {
        TQueueSettingsListEntry *entry = m_QueueList->GetItem(i);
        if (entry->ShortCut != keys->GetQueueShortCut(i)) {
            entry->ShortCut = keys->GetQueueShortCut(i);
            WriteQueueRow(i);
        }
    }
}

void TQueueModePage::QueueListViewSelectItem() {
    UpdateQueueButtons();
}

void TQueueModePage::QueueListViewDblClick() {
    QueueListPage->Run(TOptionsListPage::EditCommand);
}

void TQueueModePage::NewQueueEntryButtonClick() {
    const int position = m_QueueList->Count();
    if (position >= MaxQueueEntries)
        return;
    TKeyMapping *keys = GetKeyMapping();
    auto entry = std::make_unique<TQueueSettingsListEntry>(QString(), keys->GetQueueShortCut(position), true,
                                                           true, 3, 90, TQueueMode::GetDefaultMediaFile());
    bool added = false;
    {
        TQueueSettingsForm form(m_Host.Dialog(), m_Host.ChildSkinData(), true, m_QueueNames.get(), position,
                                entry.get());
        added = ShowModalNoShortCut(&form) == TQueueSettingsForm::OkResult;
    }
    if (added) {
        const TShortCut shortCut = entry->ShortCut;
        m_QueueList->Add(entry.release());
        new QTreeWidgetItem(QueueListView);
        WriteQueueRow(position);
        QueueListPage->Select(position);
        keys->SetQueueShortCut(position, shortCut);
        FillSelectableQueueNames();
    }
    QueueListPage->UpdateTabStop();
    UpdateQueueButtons();
    FocusAfterNew(QueueListPage, added);
}

void TQueueModePage::EditQueueEntryButtonClick() {
    const int position = QueueListPage->Selected();
    TQueueSettingsListEntry *entry = m_QueueList->GetItem(position);
    if (!entry || position >= MaxQueueEntries)
        return;
    const QString oldName = entry->QueueName;
    bool changed = false;
    {
        TQueueSettingsForm form(m_Host.Dialog(), m_Host.ChildSkinData(), false, m_QueueNames.get(), position,
                                entry);
        changed = ShowModalNoShortCut(&form) == TQueueSettingsForm::OkResult;
    }
    if (changed) {
        WriteQueueRow(position);
        GetKeyMapping()->SetQueueShortCut(position, entry->ShortCut);
        if (entry->QueueName != oldName)
            FillSelectableQueueNames();
    }
    QueueListView->setFocus();
    UpdateQueueButtons();
}

void TQueueModePage::DeleteQueueEntryButtonClick() {
    const int position =
        DeleteSelectedRow(QueueListPage, MaxQueueEntries, [this](int row) { m_QueueList->Delete(row); });
    if (position >= 0) {
        // The later queues' shortcuts move up with them; the deleted one's goes last.
        GetKeyMapping()->MoveShortCutToEnd(TKeyMapping::QueueMode, position);
        FillSelectableQueueNames();
    }
    UpdateQueueButtons();
}

void TQueueModePage::MoveQueueUpButtonClick() {
    const int position = MoveSelectedRow(QueueListPage, -1, MaxQueueEntries,
                                         [this](int from, int to) { m_QueueList->Move(from, to); });
    if (position >= 0)
        GetKeyMapping()->SwapShortCuts(TKeyMapping::QueueMode, position, position - 1);
    UpdateQueueButtons();
}

void TQueueModePage::MoveQueueDownButtonClick() {
    const int position = MoveSelectedRow(QueueListPage, 1, MaxQueueEntries,
                                         [this](int from, int to) { m_QueueList->Move(from, to); });
    if (position >= 0)
        GetKeyMapping()->SwapShortCuts(TKeyMapping::QueueMode, position, position + 1);
    UpdateQueueButtons();
}

// Park Slots.

TParkSlotsPage::TParkSlotsPage(TOptionsPageHost &host)
    : TOptionsPage(host), m_ParkSlotList(std::make_unique<TParkSlotSettingsList>()) {
    const TListSheet sheet = BuildListSheet(
        *this, host,
        {{{"Park Slot ID", 125}, {"Short Cut", 125}},
         {"&New Park Slot...", "&Edit Park Slot Properties...", "&Delete Park Slot"},
         "ParkSlotPopupMenu",
         "ParkSlotListView",
         {"NewParkSlotEntryButton", "EditParkSlotEntryButton", "DeleteParkSlotEntryButton",
          "MoveParkSlotUpButton", "MoveParkSlotDownButton"},
         {[this] { NewParkSlotEntryButtonClick(); }, [this] { EditParkSlotEntryButtonClick(); },
          [this] { DeleteParkSlotEntryButtonClick(); }, [this] { MoveParkSlotUpButtonClick(); },
          [this] { MoveParkSlotDownButtonClick(); }},
         [this] { ParkSlotListViewSelectItem(); },
         [this] { ParkSlotListViewDblClick(); }});
    m_Sheet = sheet.Sheet;
    ParkSlotPopupMenu = sheet.Menu;
    ParkSlotListView = sheet.View;
    ParkSlotListPage = sheet.List;
}

TParkSlotsPage::~TParkSlotsPage() = default;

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

void TParkSlotsPage::Apply() {
    if (TParkSlot *parkSlots = gp_ParkSlot)
        parkSlots->Assign(m_ParkSlotList.get());
}

void TParkSlotsPage::Shown() {
    ParkSlotsTabSheetShow();
}

void TParkSlotsPage::AfterTranslation() {
    TranslateColumns(ParkSlotListView, {"Park Slot ID", "Short Cut"});
}

void TParkSlotsPage::SkinnedButtons(std::vector<QPushButton *> &buttons) const {
    SkinnedListButtons(*ParkSlotListPage, buttons);
}

void TParkSlotsPage::WriteParkSlotRow(int row) {
    if (const TParkSlotSettingsListEntry *entry = m_ParkSlotList->GetItem(row))
        SetRowTexts(ParkSlotListView, row, {entry->SlotID, TKeyMapping::ShortCutToText(entry->ShortCut)});
}

void TParkSlotsPage::UpdateParkSlotButtons() {
    const int count = ParkSlotListPage->RowCount();
    ParkSlotListPage->SetStates(
        ListButtonStates(ParkSlotListPage->Selected(), count, count < MaxParkSlotEntries));
}

void TParkSlotsPage::ParkSlotsTabSheetShow() {
    ParkSlotListPage->Show();
    UpdateParkSlotButtons();
    const TKeyMapping *keys = GetKeyMapping();
    for (int i = 0; i < m_ParkSlotList->Count(); ++i) {
        TParkSlotSettingsListEntry *entry = m_ParkSlotList->GetItem(i);
        if (entry->ShortCut != keys->GetParkSlotShortCut(i)) {
            entry->ShortCut = keys->GetParkSlotShortCut(i);
            WriteParkSlotRow(i);
        }
    }
}

void TParkSlotsPage::ParkSlotListViewSelectItem() {
    UpdateParkSlotButtons();
}

void TParkSlotsPage::ParkSlotListViewDblClick() {
    ParkSlotListPage->Run(TOptionsListPage::EditCommand);
}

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
        const TShortCut shortCut = entry->ShortCut;
        m_ParkSlotList->Add(entry.release());
        new QTreeWidgetItem(ParkSlotListView);
        WriteParkSlotRow(position);
        ParkSlotListPage->Select(position);
        keys->SetParkSlotShortCut(position, shortCut);
    }
    ParkSlotListPage->UpdateTabStop();
    UpdateParkSlotButtons();
    FocusAfterNew(ParkSlotListPage, added);
}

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

void TParkSlotsPage::DeleteParkSlotEntryButtonClick() {
    const int position = DeleteSelectedRow(ParkSlotListPage, MaxParkSlotEntries,
                                           [this](int row) { m_ParkSlotList->Delete(row); });
    if (position >= 0)
        GetKeyMapping()->MoveShortCutToEnd(TKeyMapping::ParkSlot, position);
    UpdateParkSlotButtons();
}

void TParkSlotsPage::MoveParkSlotUpButtonClick() {
    const int position = MoveSelectedRow(ParkSlotListPage, -1, MaxParkSlotEntries,
                                         [this](int from, int to) { m_ParkSlotList->Move(from, to); });
    if (position >= 0)
        GetKeyMapping()->SwapShortCuts(TKeyMapping::ParkSlot, position, position - 1);
    UpdateParkSlotButtons();
}

void TParkSlotsPage::MoveParkSlotDownButtonClick() {
    const int position = MoveSelectedRow(ParkSlotListPage, 1, MaxParkSlotEntries,
                                         [this](int from, int to) { m_ParkSlotList->Move(from, to); });
    if (position >= 0)
        GetKeyMapping()->SwapShortCuts(TKeyMapping::ParkSlot, position, position + 1);
    UpdateParkSlotButtons();
}

// BLF Groups.

TBLFGroupsPage::TBLFGroupsPage(TOptionsPageHost &host, TBLFManager *blfManager)
    : TOptionsPage(host), m_BLFManager(blfManager),
      m_BLFGroupList(std::make_unique<TBLFGroupSettingsList>()) {
    const TListSheet sheet =
        BuildListSheet(*this, host,
                       {{{"Group Name", 150}, {"Group Members", 475}},
                        {"&New BLF Group...", "&Edit BLF Group Properties...", "&Delete BLF Group"},
                        "BLFGroupPopupMenu",
                        "BLFGroupListView",
                        {"NewBLFGroupButton", "EditBLFGroupButton", "DeleteBLFGroupButton",
                         "MoveBLFGroupUpButton", "MoveBLFGroupDownButton"},
                        {[this] { NewBLFGroupButtonClick(); }, [this] { EditBLFGroupButtonClick(); },
                         [this] { DeleteBLFGroupButtonClick(); }, [this] { MoveBLFGroupUpButtonClick(); },
                         [this] { MoveBLFGroupDownButtonClick(); }},
                        [this] { BLFGroupListViewSelectItem(); },
                        [this] { BLFGroupListViewDblClick(); }});
    m_Sheet = sheet.Sheet;
    BLFGroupPopupMenu = sheet.Menu;
    BLFGroupListView = sheet.View;
    BLFGroupListPage = sheet.List;
}

TBLFGroupsPage::~TBLFGroupsPage() = default;

void TBLFGroupsPage::Fill() {
    // Without a busy-lamp manager the page lists nothing.
    for (int i = 0; m_BLFManager && i < m_BLFManager->GetBLFGroupCount(); ++i) {
        const TBLFGroup *group = m_BLFManager->GetBLFGroup(i);
        if (!group)
            continue;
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

void TBLFGroupsPage::Apply() {
    if (m_BLFManager)
        m_BLFManager->ApplyGroupSettings(m_BLFGroupList.get());
}

void TBLFGroupsPage::Shown() {
    BLFGroupsTabSheetShow();
}

void TBLFGroupsPage::AfterTranslation() {
    TranslateColumns(BLFGroupListView, {"Group Name", "Group Members"});
}

void TBLFGroupsPage::SkinnedButtons(std::vector<QPushButton *> &buttons) const {
    SkinnedListButtons(*BLFGroupListPage, buttons);
}

void TBLFGroupsPage::WriteBLFGroupRow(int row) {
    if (const TBLFGroupSettingsListEntry *entry = m_BLFGroupList->GetEntry(row))
        SetRowTexts(BLFGroupListView, row, {entry->GroupName(), entry->GetMemberNamesText()});
}

void TBLFGroupsPage::UpdateBLFGroupButtons() {
    BLFGroupListPage->SetStates(
        ListButtonStates(BLFGroupListPage->Selected(), BLFGroupListPage->RowCount(), true));
}

namespace {

// The names of the groups other than `except`, which a group's own name must not repeat.
QStringList OtherGroupNames(const TBLFGroupSettingsList &groups, int except) {
    QStringList names;
    for (int i = 0; i < groups.Count(); ++i)
        if (i != except)
            names << groups.GetEntry(i)->GroupName();
    return names;
}

} // namespace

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

void TBLFGroupsPage::NewBLFGroupButtonClick() {
    auto entry = std::make_unique<TBLFGroupSettingsListEntry>(QString(), nullptr, nullptr);
    bool added = false;
    {
        TBLFGroupForm form(m_Host.Dialog(), m_Host.ChildSkinData(), true, entry.get(),
                           OtherGroupNames(*m_BLFGroupList, -1));
        added = ShowModalNoShortCut(&form) == OptionsEntryOk;
    }
    if (added) {
        const int position = m_BLFGroupList->AddEntry(entry.release());
        new QTreeWidgetItem(BLFGroupListView);
        WriteBLFGroupRow(position);
        BLFGroupListPage->Select(position);
    }
    BLFGroupListPage->UpdateTabStop();
    UpdateBLFGroupButtons();
    FocusAfterNew(BLFGroupListPage, added);
}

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

void TBLFGroupsPage::DeleteBLFGroupButtonClick() {
    DeleteSelectedRow(BLFGroupListPage, m_BLFGroupList->Count(),
                      [this](int row) { m_BLFGroupList->DeleteEntry(row); });
    UpdateBLFGroupButtons();
}

void TBLFGroupsPage::MoveBLFGroupUpButtonClick() {
    MoveSelectedRow(BLFGroupListPage, -1, m_BLFGroupList->Count(),
                    [this](int from, int to) { m_BLFGroupList->MoveEntry(from, to); });
    UpdateBLFGroupButtons();
}

void TBLFGroupsPage::MoveBLFGroupDownButtonClick() {
    MoveSelectedRow(BLFGroupListPage, 1, m_BLFGroupList->Count(),
                    [this](int from, int to) { m_BLFGroupList->MoveEntry(from, to); });
    UpdateBLFGroupButtons();
}
