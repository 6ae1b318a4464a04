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

// A page whose sheet is one list: the list's buttons wear the skin and its columns' captions are
// translated.
class TOptionsListSheetPage : public TOptionsPage {
public:
    using TOptionsPage::TOptionsPage;

    void AfterTranslation() override;
    void SkinnedButtons(std::vector<QPushButton *> &buttons) const override;
    // Told by the builder of the sheet.
    void SetList(TOptionsListPage *list, const QStringList &captions);

private:
    TOptionsListPage *m_List = nullptr;
    QStringList m_Captions;
};

class TQueueModePage : public TOptionsListSheetPage {
public:
    explicit TQueueModePage(TOptionsPageHost &host);
    ~TQueueModePage() override;

    void Fill() override;
    void Apply() override;
    void Shown() override;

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
    void FillQueues();
    void FillAlarmHandling();
    void FillSelectableQueueNames();
    void UpdateQueueButtons();
    // Moves the selected queue and its shortcut by the step.
    void MoveQueue(int step);
    // The row, written from its entry.
    void WriteQueueRow(int row);

    std::unique_ptr<TQueueSettingsList> m_QueueList;
    std::unique_ptr<TStringList> m_QueueNames;
    QString m_RecallQueueText;
};

class TParkSlotsPage : public TOptionsListSheetPage {
public:
    explicit TParkSlotsPage(TOptionsPageHost &host);
    ~TParkSlotsPage() override;

    void Fill() override;
    void Apply() override;
    void Shown() override;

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
    void MoveParkSlot(int step);
    void WriteParkSlotRow(int row);

    std::unique_ptr<TParkSlotSettingsList> m_ParkSlotList;
};

// The BLF manager may be null: the page then lists nothing and OK leaves the groups alone.
class TBLFGroupsPage : public TOptionsListSheetPage {
public:
    TBLFGroupsPage(TOptionsPageHost &host, TBLFManager *blfManager);
    ~TBLFGroupsPage() override;

    void Fill() override;
    void Apply() override;
    void Shown() override;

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
    void MoveBLFGroup(int step);
    void WriteBLFGroupRow(int row);

    TBLFManager *m_BLFManager;
    std::unique_ptr<TBLFGroupSettingsList> m_BLFGroupList;
};
