#pragma once
// The options dialog's queue, park-slot and BLF-group pages: entries edited one at a time in their
// dialogs, on copies written back at OK, with the pick-up shortcuts of the key mapping kept with
// their queues and slots.
#include "console/settings/OptionsPage.h"

#include <memory>

class QMenu;
class QRadioButton;
class QTreeWidget;
class TBLFGroupSettingsList;
class TBLFManager;
class TColorBox;
class TOptionsListPage;
class TParkSlotSettingsList;
class TQueueSettingsList;
class TStringList;

class TQueueModePage : public TOptionsPage {
public:
    explicit TQueueModePage(TOptionsPageHost &host);
    ~TQueueModePage() override;

    void Fill() override;
    void Apply() override;
    void Shown() override;
    void AfterTranslation() override;
    void SkinnedButtons(std::vector<QPushButton *> &buttons) const override;

    void QueueModeTabSheetShow();
    void QueueListViewSelectItem();
    void QueueListViewDblClick();
    void NewQueueEntryButtonClick();
    void EditQueueEntryButtonClick();
    void DeleteQueueEntryButtonClick();
    void MoveQueueUpButtonClick();
    void MoveQueueDownButtonClick();

    QMenu *QueuePopupMenu;
    QTreeWidget *QueueListView;
    TOptionsListPage *QueueListPage;
    TColorBox *NormalQueueColor;
    TColorBox *AlarmQueueColor;
    QRadioButton *IgnoreAlarmRadioButton;
    QRadioButton *RestoreRadioButton;
    QRadioButton *AskRadioButton;

private:
    void BuildColorAndAlarmGroups();
    void FillQueues();
    void FillAlarmHandling();
    void FillSelectableQueueNames();
    void UpdateQueueButtons();
    // The row, written from its entry.
    void WriteQueueRow(int row);

    std::unique_ptr<TQueueSettingsList> m_QueueList;
    std::unique_ptr<TStringList> m_QueueNames;
    QString m_RecallQueueText;
};

class TParkSlotsPage : public TOptionsPage {
public:
    explicit TParkSlotsPage(TOptionsPageHost &host);
    ~TParkSlotsPage() override;

    void Fill() override;
    void Apply() override;
    void Shown() override;
    void AfterTranslation() override;
    void SkinnedButtons(std::vector<QPushButton *> &buttons) const override;

    void ParkSlotsTabSheetShow();
    void ParkSlotListViewSelectItem();
    void ParkSlotListViewDblClick();
    void NewParkSlotEntryButtonClick();
    void EditParkSlotEntryButtonClick();
    void DeleteParkSlotEntryButtonClick();
    void MoveParkSlotUpButtonClick();
    void MoveParkSlotDownButtonClick();

    QMenu *ParkSlotPopupMenu;
    QTreeWidget *ParkSlotListView;
    TOptionsListPage *ParkSlotListPage;

private:
    void UpdateParkSlotButtons();
    void WriteParkSlotRow(int row);

    std::unique_ptr<TParkSlotSettingsList> m_ParkSlotList;
};

// The BLF manager may be null: the page then lists nothing and OK leaves the groups alone.
class TBLFGroupsPage : public TOptionsPage {
public:
    TBLFGroupsPage(TOptionsPageHost &host, TBLFManager *blfManager);
    ~TBLFGroupsPage() override;

    void Fill() override;
    void Apply() override;
    void Shown() override;
    void AfterTranslation() override;
    void SkinnedButtons(std::vector<QPushButton *> &buttons) const override;

    void BLFGroupsTabSheetShow();
    void BLFGroupListViewSelectItem();
    void BLFGroupListViewDblClick();
    void NewBLFGroupButtonClick();
    void EditBLFGroupButtonClick();
    void DeleteBLFGroupButtonClick();
    void MoveBLFGroupUpButtonClick();
    void MoveBLFGroupDownButtonClick();

    QMenu *BLFGroupPopupMenu;
    QTreeWidget *BLFGroupListView;
    TOptionsListPage *BLFGroupListPage;

private:
    void UpdateBLFGroupButtons();
    void WriteBLFGroupRow(int row);

    TBLFManager *m_BLFManager;
    std::unique_ptr<TBLFGroupSettingsList> m_BLFGroupList;
};
