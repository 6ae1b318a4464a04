// The options dialog's queue, park-slot and BLF-group pages: entries edited one at a time in their
// dialogs, with the pick-up shortcuts of the key mapping kept with their queues and slots.
#include "console/settings/Options.h"

#include "console/Dialogutilunit.h"
#include "console/calls/Parkslotsettings.h"
#include "console/calls/Parkslotsettingslist.h"
#include "console/calls/Queuemode.h"
#include "console/calls/Queuesettings2.h"
#include "console/calls/Queuesettingslist.h"
#include "console/SharedLists.h"
#include "console/people/BLFGroupForm.h"
#include "console/people/BLFGroupSettingsList.h"
#include "console/people/HuntList.h"
#include "console/settings/Keymapping.h"
#include "console/settings/OptionsListPage.h"
#include "console/settings/OptionsListRules.h"
#include "platform/StringList.h"

#include <QPushButton>
#include <QTreeWidget>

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

} // namespace

void TOptionsForm::WriteQueueRow(int row) {
    const TQueueSettingsListEntry *entry = m_QueueList->GetItem(row);
    if (!entry)
        return;
    // The recall queue is no hunt group and so has no number.
    const THuntListEntry *group = gp_HuntList ? gp_HuntList->FindByName(entry->QueueName) : nullptr;
    SetRowTexts(QueueListView, row,
                {entry->QueueName, group ? group->Number() : QString(), QueueThresholdsText(*entry),
                 TKeyMapping::ShortCutToText(entry->ShortCut)});
}

void TOptionsForm::WriteParkSlotRow(int row) {
    if (const TParkSlotSettingsListEntry *entry = m_ParkSlotList->GetItem(row))
        SetRowTexts(ParkSlotListView, row, {entry->SlotID, TKeyMapping::ShortCutToText(entry->ShortCut)});
}

void TOptionsForm::WriteBLFGroupRow(int row) {
    if (const TBLFGroupSettingsListEntry *entry = m_BLFGroupList->GetEntry(row))
        SetRowTexts(BLFGroupListView, row, {entry->GroupName(), entry->GetMemberNamesText()});
}

void TOptionsForm::UpdateQueueButtons() {
    const int count = QueueListPage->RowCount();
    QueueListPage->SetStates(ListButtonStates(QueueListPage->Selected(), count,
                                              count < MaxQueueEntries && m_QueueNames->Count() > 0));
}

void TOptionsForm::UpdateParkSlotButtons() {
    const int count = ParkSlotListPage->RowCount();
    ParkSlotListPage->SetStates(
        ListButtonStates(ParkSlotListPage->Selected(), count, count < MaxParkSlotEntries));
}

void TOptionsForm::UpdateBLFGroupButtons() {
    BLFGroupListPage->SetStates(
        ListButtonStates(BLFGroupListPage->Selected(), BLFGroupListPage->RowCount(), true));
}

int TOptionsForm::DeleteSelectedRow(TOptionsListPage *page, int limit,
                                    const std::function<void(int)> &removeEntry) {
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

int TOptionsForm::MoveSelectedRow(TOptionsListPage *page, int step, int limit,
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

void TOptionsForm::FocusAfterNew(TOptionsListPage *page, bool added) {
    if (page->Selected() >= 0)
        page->View()->setFocus();
    QPushButton *newButton = page->Button(TOptionsListPage::NewCommand);
    if (added && newButton->isEnabled())
        newButton->setFocus();
}

// Queue Mode.

void TOptionsForm::QueueModeTabSheetShow() {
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

void TOptionsForm::QueueListViewSelectItem() {
    UpdateQueueButtons();
}

void TOptionsForm::QueueListViewDblClick() {
    QueueListPage->Run(TOptionsListPage::EditCommand);
}

void TOptionsForm::NewQueueEntryButtonClick() {
    const int position = m_QueueList->Count();
    if (position >= MaxQueueEntries)
        return;
    TKeyMapping *keys = GetKeyMapping();
    auto entry = std::make_unique<TQueueSettingsListEntry>(QString(), keys->GetQueueShortCut(position), true,
                                                           true, 3, 90, TQueueMode::GetDefaultMediaFile());
    bool added = false;
    {
        TQueueSettingsForm form(this, m_ChildSkinData, true, m_QueueNames.get(), position, entry.get());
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

void TOptionsForm::EditQueueEntryButtonClick() {
    const int position = QueueListPage->Selected();
    TQueueSettingsListEntry *entry = m_QueueList->GetItem(position);
    if (!entry || position >= MaxQueueEntries)
        return;
    const QString oldName = entry->QueueName;
    bool changed = false;
    {
        TQueueSettingsForm form(this, m_ChildSkinData, false, m_QueueNames.get(), position, entry);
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

void TOptionsForm::DeleteQueueEntryButtonClick() {
    const int position =
        DeleteSelectedRow(QueueListPage, MaxQueueEntries, [this](int row) { m_QueueList->Delete(row); });
    if (position >= 0) {
        // The later queues' shortcuts move up with them; the deleted one's goes last.
        GetKeyMapping()->MoveShortCutToEnd(TKeyMapping::QueueMode, position);
        FillSelectableQueueNames();
    }
    UpdateQueueButtons();
}

void TOptionsForm::MoveQueueUpButtonClick() {
    const int position = MoveSelectedRow(QueueListPage, -1, MaxQueueEntries,
                                         [this](int from, int to) { m_QueueList->Move(from, to); });
    if (position >= 0)
        GetKeyMapping()->SwapShortCuts(TKeyMapping::QueueMode, position, position - 1);
    UpdateQueueButtons();
}

void TOptionsForm::MoveQueueDownButtonClick() {
    const int position = MoveSelectedRow(QueueListPage, 1, MaxQueueEntries,
                                         [this](int from, int to) { m_QueueList->Move(from, to); });
    if (position >= 0)
        GetKeyMapping()->SwapShortCuts(TKeyMapping::QueueMode, position, position + 1);
    UpdateQueueButtons();
}

// Park Slots.

void TOptionsForm::ParkSlotsTabSheetShow() {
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

void TOptionsForm::ParkSlotListViewSelectItem() {
    UpdateParkSlotButtons();
}

void TOptionsForm::ParkSlotListViewDblClick() {
    ParkSlotListPage->Run(TOptionsListPage::EditCommand);
}

void TOptionsForm::NewParkSlotEntryButtonClick() {
    const int position = m_ParkSlotList->Count();
    if (position >= MaxParkSlotEntries)
        return;
    TKeyMapping *keys = GetKeyMapping();
    auto entry = std::make_unique<TParkSlotSettingsListEntry>(QString(), keys->GetParkSlotShortCut(position));
    bool added = false;
    {
        TParkSlotSettingsForm form(this, m_ChildSkinData, true, position, entry.get());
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

void TOptionsForm::EditParkSlotEntryButtonClick() {
    const int position = ParkSlotListPage->Selected();
    TParkSlotSettingsListEntry *entry = m_ParkSlotList->GetItem(position);
    if (!entry || position >= MaxParkSlotEntries)
        return;
    bool changed = false;
    {
        TParkSlotSettingsForm form(this, m_ChildSkinData, false, position, entry);
        changed = ShowModalNoShortCut(&form) == TParkSlotSettingsForm::OkResult;
    }
    if (changed) {
        WriteParkSlotRow(position);
        GetKeyMapping()->SetParkSlotShortCut(position, entry->ShortCut);
    }
    ParkSlotListView->setFocus();
    UpdateParkSlotButtons();
}

void TOptionsForm::DeleteParkSlotEntryButtonClick() {
    const int position = DeleteSelectedRow(ParkSlotListPage, MaxParkSlotEntries,
                                           [this](int row) { m_ParkSlotList->Delete(row); });
    if (position >= 0)
        GetKeyMapping()->MoveShortCutToEnd(TKeyMapping::ParkSlot, position);
    UpdateParkSlotButtons();
}

void TOptionsForm::MoveParkSlotUpButtonClick() {
    const int position = MoveSelectedRow(ParkSlotListPage, -1, MaxParkSlotEntries,
                                         [this](int from, int to) { m_ParkSlotList->Move(from, to); });
    if (position >= 0)
        GetKeyMapping()->SwapShortCuts(TKeyMapping::ParkSlot, position, position - 1);
    UpdateParkSlotButtons();
}

void TOptionsForm::MoveParkSlotDownButtonClick() {
    const int position = MoveSelectedRow(ParkSlotListPage, 1, MaxParkSlotEntries,
                                         [this](int from, int to) { m_ParkSlotList->Move(from, to); });
    if (position >= 0)
        GetKeyMapping()->SwapShortCuts(TKeyMapping::ParkSlot, position, position + 1);
    UpdateParkSlotButtons();
}

// BLF Groups.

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

void TOptionsForm::BLFGroupsTabSheetShow() {
    BLFGroupListPage->Show();
    UpdateBLFGroupButtons();
}

void TOptionsForm::BLFGroupListViewSelectItem() {
    UpdateBLFGroupButtons();
}

void TOptionsForm::BLFGroupListViewDblClick() {
    BLFGroupListPage->Run(TOptionsListPage::EditCommand);
}

void TOptionsForm::NewBLFGroupButtonClick() {
    auto entry = std::make_unique<TBLFGroupSettingsListEntry>(QString(), nullptr, nullptr);
    bool added = false;
    {
        TBLFGroupForm form(this, m_ChildSkinData, true, entry.get(), OtherGroupNames(*m_BLFGroupList, -1));
        added = ShowModalNoShortCut(&form) == OkResult;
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

void TOptionsForm::EditBLFGroupButtonClick() {
    const int position = BLFGroupListPage->Selected();
    TBLFGroupSettingsListEntry *entry = m_BLFGroupList->GetEntry(position);
    if (!entry)
        return;
    bool changed = false;
    {
        TBLFGroupForm form(this, m_ChildSkinData, false, entry, OtherGroupNames(*m_BLFGroupList, position));
        changed = ShowModalNoShortCut(&form) == OkResult;
    }
    if (changed)
        WriteBLFGroupRow(position);
    BLFGroupListView->setFocus();
    UpdateBLFGroupButtons();
}

void TOptionsForm::DeleteBLFGroupButtonClick() {
    DeleteSelectedRow(BLFGroupListPage, m_BLFGroupList->Count(),
                      [this](int row) { m_BLFGroupList->DeleteEntry(row); });
    UpdateBLFGroupButtons();
}

void TOptionsForm::MoveBLFGroupUpButtonClick() {
    MoveSelectedRow(BLFGroupListPage, -1, m_BLFGroupList->Count(),
                    [this](int from, int to) { m_BLFGroupList->MoveEntry(from, to); });
    UpdateBLFGroupButtons();
}

void TOptionsForm::MoveBLFGroupDownButtonClick() {
    MoveSelectedRow(BLFGroupListPage, 1, m_BLFGroupList->Count(),
                    [this](int from, int to) { m_BLFGroupList->MoveEntry(from, to); });
    UpdateBLFGroupButtons();
}
