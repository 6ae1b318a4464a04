// The options dialog's queue, park-slot and BLF-group pages offscreen, with a hunt list, the key
// mapping and a busy-lamp manager; entry dialogs answered through the modal runner.
#include "tests/console/ConsoleTestEnvironment.h"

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
#include "console/people/BLFMonitor.h"
#include "console/people/Directory.h"
#include "console/people/HuntList.h"
#include "console/settings/Keymapping.h"
#include "console/settings/Options.h"
#include "console/settings/OptionsListPage.h"
#include "console/settings/OptionsListRules.h"
#include "console/widgets/Dialogutilunit.h"
#include "platform/StringList.h"
#include "tests/support/FakeBLFManagerHost.h"
#include "tests/support/TestText.h"

#include <QAction>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTreeWidget>

#include <functional>
#include <memory>

namespace {

// Parses through the key mapping's own text conversion, so an expected value is in the same form
// as the one the mapping returns.
TShortCut Key(const char *text) {
    return TKeyMapping::TextToShortCut(Q(text));
}

// Builds the options dialog over lists owned by the fixture and reached through the shared gp_
// pointers. A test fills the queues, slots and groups first and then calls Make(), because the
// form shows what the lists hold when it is built. Edits to rows stay in the form until
// OKButtonClick(), while queue shortcuts change in the key mapping at once. The key mapping is not
// a member and outlives the fixture, so it is reset at both ends of a test.
class OptionsListPagesTest : public ConsoleTest {
protected:
    OptionsListPagesTest() : m_Settings(Q("DejaVu Sans"), 8, QSize(1024, 768)), m_Directory(true, 0) {
        gp_TemplateSettings = &m_Settings;
        gp_QueueMode = &m_Queues;
        gp_ParkSlot = &m_Slots;
        gp_Directory = &m_Directory;
        gp_HuntList = &m_Groups;
        m_Directory.LocalDirectoryFile = Path(Q("LocalDir.csv"));
        // Leaves the park-slot list empty, which tests that never call SetSlots() rely on when
        // they expect no rows.
        m_Slots.Assign(nullptr);
        GetKeyMapping()->RestoreDefaults();
    }
    // Runs before the members are destroyed, so these shared pointers are cleared while the lists
    // they point to still exist.
    ~OptionsListPagesTest() override {
        // The runner captures this fixture and must not stay installed after it is gone.
        SetModalRunner(nullptr);
        GetKeyMapping()->RestoreDefaults();
        gp_QueueMode = nullptr;
        gp_ParkSlot = nullptr;
        gp_Directory = nullptr;
        gp_HuntList = nullptr;
    }

    // Makes one entry per name, in the order given, so an entry's position is also its index in
    // the key mapping. Call it before Make().
    void SetQueues(std::initializer_list<const char *> names) {
        TQueueSettingsList list;
        for (const char *name : names)
            list.Add(new TQueueSettingsListEntry(Q(name), 0, true, true, 3, 90, QString()));
        m_Queues.Assign(&list, -1);
    }
    // IDs count up from 700, so SetSlots(3) gives 700, 701 and 702, and a test can tell from the
    // first column which rows are left.
    void SetSlots(int count) {
        TParkSlotSettingsList list;
        for (int i = 0; i < count; ++i)
            list.Add(new TParkSlotSettingsListEntry(QString::number(700 + i), 0));
        m_Slots.Assign(&list);
    }

    // Each call builds a new form on the current shared lists. Without a manager the busy-lamp
    // page starts empty but can still open its New dialog.
    std::unique_ptr<TOptionsForm> Make(TBLFManager *manager = nullptr) {
        return std::make_unique<TOptionsForm>(nullptr, nullptr, manager, TOptionsContext{});
    }

    static QStringList Column(QTreeWidget *view, int column) {
        QStringList texts;
        for (int row = 0; row < view->topLevelItemCount(); ++row)
            texts << view->topLevelItem(row)->text(column);
        return texts;
    }
    static void Select(TOptionsListPage *page, int row) { page->Select(row); }

    // Queue dialogs pick the name and press OK; park-slot dialogs take the ID; anything else is
    // cancelled. Every dialog shown is counted.
    void AnswerEntryDialogs(const QString &text, bool ok = true) {
        // The text and flag are captured by value because the runner is called long after this
        // function has returned. The counter goes up before the cancel check, so cancelled dialogs
        // count too.
        SetModalRunner([this, text, ok](QDialog *dialog) {
            ++m_DialogsShown;
            if (!ok)
                return 2;
            if (auto *queue = qobject_cast<TQueueSettingsForm *>(dialog)) {
                // Cleared for each queue dialog, so the list holds only what the latest one
                // offered.
                m_OfferedNames.clear();
                for (int i = 0; i < queue->QueueNameComboBox->count(); ++i)
                    m_OfferedNames << queue->QueueNameComboBox->itemText(i);
                // findText() gives -1 for a name that is not offered, and setting that index
                // leaves no item chosen.
                queue->QueueNameComboBox->setCurrentIndex(queue->QueueNameComboBox->findText(text));
                queue->OKButtonClick();
                // Returns what the OK handler left as the result instead of assuming success, so a
                // dialog that refuses its input is not reported as accepted.
                return queue->result();
            }
            if (auto *slot = qobject_cast<TParkSlotSettingsForm *>(dialog)) {
                slot->ParkSlotEdit->setText(text);
                slot->OKButtonClick();
                return slot->result();
            }
            // The text becomes the group's name; no members are added.
            if (auto *group = qobject_cast<TBLFGroupForm *>(dialog)) {
                group->GroupNameEdit->setText(text);
                group->OKButtonClick();
                return group->result();
            }
            return 2;
        });
    }

    TTemplateSettings m_Settings;
    TQueueMode m_Queues;
    TParkSlot m_Slots;
    TDirectory m_Directory;
    THuntList m_Groups;
    int m_DialogsShown = 0;
    QStringList m_OfferedNames;
};

// The first flag repeats CanNew, the next two need a selected row, the fourth needs a row above it
// and the fifth a row below. Row 0 of 3 can therefore move down but not up, and row 2 of 3 up but
// not down. With no selection, only the first flag can be true.
TEST(OptionsListRules, ButtonStatesFollowSelectionAndCount) {
    const struct {
        int Selected, Count;
        bool CanNew;
        TListButtonStates Expected;
    } cases[] = {
        {-1, 0, true, {true, false, false, false, false}},
        {-1, 3, false, {false, false, false, false, false}},
        {0, 1, true, {true, true, true, false, false}},
        {0, 3, true, {true, true, true, false, true}},
        {1, 3, true, {true, true, true, true, true}},
        {2, 3, false, {false, true, true, true, false}},
    };
    for (const auto &c : cases)
        EXPECT_EQ(ListButtonStates(c.Selected, c.Count, c.CanNew), c.Expected)
            << c.Selected << "/" << c.Count;
}

// Count is the number of rows before the delete. The selection stays at the same index, where the
// following row has moved up, unless that is past the new end: deleting 1 of 3 gives 1, 2 of 3
// gives 1, and the only row gives -1.
TEST(OptionsListRules, RowAfterDelete) {
    const struct {
        int Deleted, Count, Expected;
    } cases[] = {{1, 3, 1}, {2, 3, 1}, {0, 1, -1}, {0, 2, 0}, {1, 2, 0}};
    for (const auto &c : cases)
        EXPECT_EQ(RowAfterDelete(c.Deleted, c.Count), c.Expected) << c.Deleted << "/" << c.Count;
}

// Used names are matched with case: "Main" is taken out, but "desk" does not remove "Desk". The
// recall queue stays last instead of being sorted in, and it is dropped as well once it is used,
// which can leave nothing to offer.
TEST(OptionsListRules, SelectableNamesAreSortedGroupsThenTheRecallQueueLessTheUsedOnes) {
    EXPECT_EQ(
        SelectableQueueNames({Q("Sales"), Q("Main"), Q("Desk")}, Q("Recall Queue"), {Q("Main"), Q("desk")}),
        (QStringList{Q("Desk"), Q("Sales"), Q("Recall Queue")}));
    EXPECT_EQ(SelectableQueueNames({}, Q("Recall Queue"), {Q("Recall Queue")}), QStringList{});
}

TEST_F(OptionsListPagesTest, NewQueueNeedsAFreeNameAndDeletingTheRecallQueueFreesOne) {
    // Added with false as the last argument, so this group is not offered as a queue name. That
    // leaves the recall queue as the only possible name, and it is already in the list.
    m_Groups.AddEntry(Q("Sales"), Q("600"), 0, 1, 0, 0, 0, false);
    SetQueues({"Recall Queue"});
    auto form = Make();
    form->SetPage(TOptionsForm::QueueModePage);
    TOptionsListPage *page = form->Queues().QueueListPage;
    EXPECT_FALSE(page->Button(TOptionsListPage::NewCommand)->isEnabled());
    EXPECT_FALSE(page->Item(TOptionsListPage::NewCommand)->isEnabled());
    EXPECT_TRUE(page->Button(TOptionsListPage::DeleteCommand)->isEnabled());
    EXPECT_FALSE(page->Item(TOptionsListPage::MoveUpCommand)->isEnabled());
    // Deleting the recall queue makes its name free again, so New must become enabled without the
    // page being reopened.
    page->Item(TOptionsListPage::DeleteCommand)->trigger();
    EXPECT_EQ(form->Queues().QueueListView->topLevelItemCount(), 0);
    EXPECT_TRUE(page->Button(TOptionsListPage::NewCommand)->isEnabled());
    EXPECT_TRUE(page->Item(TOptionsListPage::NewCommand)->isEnabled());
    EXPECT_FALSE(page->Item(TOptionsListPage::EditCommand)->isEnabled());
    // The empty list is out of the tab order.
    EXPECT_EQ(form->Queues().QueueListView->focusPolicy(), Qt::NoFocus);
}

// The mapping stores shortcuts by queue position, not by name, so moving a row has to swap the two
// positions' shortcuts as well. Moving C from 2 to 1 puts Shift+F3 at 1 and Shift+F2 at 2, and
// position 0 is untouched.
TEST_F(OptionsListPagesTest, AMovedQueueKeepsItsShortCut) {
    SetQueues({"A", "B", "C"});
    TKeyMapping *keys = GetKeyMapping();
    keys->SetQueueShortCut(0, Key("Shift+F1"));
    keys->SetQueueShortCut(1, Key("Shift+F2"));
    keys->SetQueueShortCut(2, Key("Shift+F3"));
    auto form = Make();
    Select(form->Queues().QueueListPage, 2);
    form->Queues().QueueListPage->Button(TOptionsListPage::MoveUpCommand)->click();
    EXPECT_EQ(Column(form->Queues().QueueListView, 0), (QStringList{Q("A"), Q("C"), Q("B")}));
    EXPECT_EQ(Column(form->Queues().QueueListView, 3),
              (QStringList{Q("Shift+F1"), Q("Shift+F3"), Q("Shift+F2")}));
    // The selection follows the moved row, which is why the Move Down click below acts on C again
    // and restores the first order.
    EXPECT_EQ(form->Queues().QueueListPage->Selected(), 1);
    // The mapping has already changed here, before OK is pressed.
    EXPECT_EQ(keys->GetQueueShortCut(0), Key("Shift+F1"));
    EXPECT_EQ(keys->GetQueueShortCut(1), Key("Shift+F3"));
    EXPECT_EQ(keys->GetQueueShortCut(2), Key("Shift+F2"));
    form->Queues().QueueListPage->Button(TOptionsListPage::MoveDownCommand)->click();
    EXPECT_EQ(Column(form->Queues().QueueListView, 0), (QStringList{Q("A"), Q("B"), Q("C")}));
    EXPECT_EQ(keys->GetQueueShortCut(2), Key("Shift+F3"));
    // Only now does the row order reach m_Queues. B is back at index 1 after the two opposite
    // moves.
    form->OKButtonClick();
    EXPECT_EQ(m_Queues.GetQueueName(1), Q("B"));
}

TEST_F(OptionsListPagesTest, DeletingAQueueMovesTheLaterShortCutsUpAndItsOwnToTheEnd) {
    SetQueues({"A", "B", "C"});
    TKeyMapping *keys = GetKeyMapping();
    const char *shortCuts[] = {"Ctrl+F1", "Ctrl+F2", "Ctrl+F3", "Ctrl+F4",
                               "Ctrl+F5", "Ctrl+F6", "Ctrl+F7", "Ctrl+F8"};
    // All eight positions get a shortcut although only three queues exist, so the test sees that a
    // delete rotates the whole range and not just the listed rows.
    for (int i = 0; i < 8; ++i)
        keys->SetQueueShortCut(i, Key(shortCuts[i]));
    auto form = Make();
    Select(form->Queues().QueueListPage, 0);
    form->Queues().DeleteQueueEntryButtonClick();
    EXPECT_EQ(Column(form->Queues().QueueListView, 0), (QStringList{Q("B"), Q("C")}));
    EXPECT_EQ(form->Queues().QueueListPage->Selected(), 0);
    // Position 0 takes Ctrl+F2 and so on up to position 6, which takes Ctrl+F8. The deleted
    // queue's Ctrl+F1 goes to position 7, so no shortcut is lost or held twice.
    for (int i = 0; i < 7; ++i)
        EXPECT_EQ(keys->GetQueueShortCut(i), Key(shortCuts[i + 1])) << i;
    EXPECT_EQ(keys->GetQueueShortCut(7), Key("Ctrl+F1"));
}

// Starts with 700, 701 and 702. Deleting row 2 moves the selection to 1, deleting row 0 keeps it
// at 0 on what was the next row, and deleting the only one left gives -1.
TEST_F(OptionsListPagesTest, DeletingTheLastRowSelectsTheNewLastRow) {
    SetSlots(3);
    auto form = Make();
    TOptionsListPage *page = form->ParkSlots().ParkSlotListPage;
    Select(page, 2);
    form->ParkSlots().DeleteParkSlotEntryButtonClick();
    EXPECT_EQ(page->Selected(), 1);
    Select(page, 0);
    form->ParkSlots().DeleteParkSlotEntryButtonClick();
    EXPECT_EQ(page->Selected(), 0);
    EXPECT_EQ(Column(form->ParkSlots().ParkSlotListView, 0), QStringList{Q("701")});
    // The list keeps taking the focus while it has one row, and gives it up only when the last row
    // goes.
    EXPECT_EQ(form->ParkSlots().ParkSlotListView->focusPolicy(), Qt::StrongFocus);
    form->ParkSlots().DeleteParkSlotEntryButtonClick();
    EXPECT_EQ(page->Selected(), -1);
    EXPECT_EQ(form->ParkSlots().ParkSlotListView->focusPolicy(), Qt::NoFocus);
    EXPECT_FALSE(page->Button(TOptionsListPage::EditCommand)->isEnabled());
    EXPECT_FALSE(page->Button(TOptionsListPage::DeleteCommand)->isEnabled());
}

TEST_F(OptionsListPagesTest, ASixteenthParkSlotButNoSeventeenthAndNoNinthQueue) {
    // One below the limit of 16, so the first New succeeds and the second must be refused.
    SetSlots(15);
    auto form = Make();
    AnswerEntryDialogs(Q("799"));
    form->ParkSlots().ParkSlotListPage->Button(TOptionsListPage::NewCommand)->click();
    EXPECT_EQ(form->ParkSlots().ParkSlotListView->topLevelItemCount(), 16);
    EXPECT_EQ(form->ParkSlots().ParkSlotListView->topLevelItem(15)->text(0), Q("799"));
    EXPECT_EQ(form->ParkSlots().ParkSlotListPage->Selected(), 15);
    EXPECT_FALSE(form->ParkSlots().ParkSlotListPage->Button(TOptionsListPage::NewCommand)->isEnabled());
    // Calls the handler directly, past the disabled button, so the handler has to check the limit
    // itself. The dialog count staying at 1 shows that it stops before opening anything.
    form->ParkSlots().NewParkSlotEntryButtonClick();
    EXPECT_EQ(form->ParkSlots().ParkSlotListView->topLevelItemCount(), 16);
    EXPECT_EQ(m_DialogsShown, 1);

    // Gives the queue page a free name to offer, so a disabled New can only come from the limit of
    // eight queues and not from a lack of names.
    m_Groups.AddEntry(Q("Spare"), Q("699"), 0, 1, 0, 0, 0, true);
    SetQueues({"Q1", "Q2", "Q3", "Q4", "Q5", "Q6", "Q7", "Q8"});
    auto queues = Make();
    EXPECT_FALSE(queues->Queues().QueueListPage->Button(TOptionsListPage::NewCommand)->isEnabled());
    queues->Queues().NewQueueEntryButtonClick();
    EXPECT_EQ(queues->Queues().QueueListView->topLevelItemCount(), 8);
    EXPECT_EQ(m_DialogsShown, 1);
}

// Sales is already listed and Night was added with false, so the first dialog offers just Main and
// the recall queue.
TEST_F(OptionsListPagesTest, ANewQueueHasTheDefaultsAndItsShortCutGoesToTheMapping) {
    m_Groups.AddEntry(Q("Sales"), Q("600"), 0, 1, 0, 0, 0, true);
    m_Groups.AddEntry(Q("Main"), Q("500"), 0, 1, 0, 0, 0, true);
    m_Groups.AddEntry(Q("Night"), Q("550"), 0, 1, 0, 0, 0, false);
    SetQueues({"Sales"});
    auto form = Make();
    AnswerEntryDialogs(Q("Main"));
    form->Queues().QueueListPage->Run(TOptionsListPage::NewCommand);
    EXPECT_EQ(m_OfferedNames, (QStringList{Q("Main"), Q("Recall Queue")}));
    ASSERT_EQ(form->Queues().QueueListView->topLevelItemCount(), 2);
    QTreeWidgetItem *row = form->Queues().QueueListView->topLevelItem(1);
    EXPECT_EQ(row->text(0), Q("Main"));
    EXPECT_EQ(row->text(1), Q("500"));
    EXPECT_EQ(row->text(2), Q("Calls In Queue: 3; Longest Waiting Time: 90 seconds"));
    // The new row is at index 1, so its shortcut column must show whatever the mapping holds for
    // position 1.
    EXPECT_EQ(row->text(3), TKeyMapping::ShortCutToText(GetKeyMapping()->GetQueueShortCut(1)));
    EXPECT_EQ(form->Queues().QueueListPage->Selected(), 1);
    // The next New offers what is left.
    form->Queues().QueueListPage->Run(TOptionsListPage::NewCommand);
    EXPECT_EQ(m_OfferedNames, QStringList{Q("Recall Queue")});
    EXPECT_EQ(form->Queues().QueueListView->topLevelItem(2)->text(1), QString());
    // The new queue's name and default media file can be read from m_Queues only after OK has
    // written the list back.
    form->OKButtonClick();
    EXPECT_EQ(m_Queues.GetQueueName(1), Q("Main"));
    EXPECT_EQ(m_Queues.GetMediaFile(1), TQueueMode::GetDefaultMediaFile());
}

TEST_F(OptionsListPagesTest, ACancelledNewChangesNeitherListNorMapping) {
    // A free name is needed here; without it the queue page would have nothing to offer and its
    // dialog would not open.
    m_Groups.AddEntry(Q("Sales"), Q("600"), 0, 1, 0, 0, 0, true);
    SetQueues({"Recall Queue"});
    TStringList before;
    // Saving the whole mapping as text lets one comparison cover every shortcut, not just those of
    // the listed queues.
    GetKeyMapping()->Save(&before);
    auto form = Make();
    AnswerEntryDialogs(Q("Sales"), false);
    form->Queues().NewQueueEntryButtonClick();
    form->ParkSlots().NewParkSlotEntryButtonClick();
    form->BLFGroups().NewBLFGroupButtonClick();
    // Proves that all three New handlers got as far as their dialog, so the unchanged lists come
    // from the cancel and not from an early return.
    EXPECT_EQ(m_DialogsShown, 3);
    EXPECT_EQ(form->Queues().QueueListView->topLevelItemCount(), 1);
    EXPECT_EQ(form->ParkSlots().ParkSlotListView->topLevelItemCount(), 0);
    EXPECT_EQ(form->BLFGroups().BLFGroupListView->topLevelItemCount(), 0);
    TStringList after;
    GetKeyMapping()->Save(&after);
    EXPECT_EQ(after.Text(), before.Text());
}

TEST_F(OptionsListPagesTest, AShortCutChangedOnTheMappingPageShowsOnTheQueuePage) {
    SetQueues({"A", "B"});
    auto form = Make();
    form->SetPage(TOptionsForm::KeyMappingPage);
    form->KeyMapping().KeyMappingCategoryComboBox->setCurrentIndex(TKeyMapping::QueueMode);
    form->KeyMapping().KeyMappingCategoryComboBoxChange();
    // Editor rows count from 0 and the labels from 1, so row 1 is "Queue 2" and belongs to queue
    // B.
    ASSERT_TRUE(form->KeyMapping().KeyMappingEditor->item(1, 0)->text().contains(Q("Queue 2")));
    form->KeyMapping().KeyMappingEditor->item(1, 1)->setText(Q("Ctrl+F9"));
    // Returning to the queue page must bring in the edited shortcut. OK is not pressed in between,
    // so the pages share the change while the dialog is open.
    form->SetPage(TOptionsForm::QueueModePage);
    EXPECT_EQ(form->Queues().QueueListView->topLevelItem(1)->text(3), Q("Ctrl+F9"));
}

// "sales" finds the group "Sales" and shows 600, although names are matched with case when used
// ones are filtered out. The recall queue has no group here, so its number stays empty.
TEST_F(OptionsListPagesTest, TheNumberOfAQueueComesFromTheGroupOfThatNameInAnyCase) {
    m_Groups.AddEntry(Q("Sales"), Q("600"), 0, 1, 0, 0, 0, true);
    SetQueues({"sales", "Recall Queue"});
    auto form = Make();
    EXPECT_EQ(Column(form->Queues().QueueListView, 1), (QStringList{Q("600"), QString()}));
}

TEST_F(OptionsListPagesTest, BusyLampGroupsAreListedMovedAndHandedBackInTheirNewOrder) {
    FakeBLFManagerHost host;
    TBLFManager manager(nullptr, host, host);
    // Accepts every monitoring request, so groups can be applied without a real queue monitor.
    manager.Monitor().MonitorQueue = [](const QString &, bool) { return true; };
    TBLFGroupSettingsList groups;
    groups.AddEntry(new TBLFGroupSettingsListEntry(Q("Desk"), List({"Anna", "Carl"}), List({"202", "203"})));
    groups.AddEntry(new TBLFGroupSettingsListEntry(Q("Night"), List({"Eve"}), List({"300"})));
    // The form reads its groups from the manager, so they have to be applied before Make(). The
    // host and manager are declared earlier than the form and so outlive it.
    manager.ApplyGroupSettings(&groups);

    auto form = Make(&manager);
    EXPECT_EQ(Column(form->BLFGroups().BLFGroupListView, 0), (QStringList{Q("Desk"), Q("Night")}));
    EXPECT_EQ(Column(form->BLFGroups().BLFGroupListView, 1), (QStringList{Q("Anna, Carl"), Q("Eve")}));
    Select(form->BLFGroups().BLFGroupListPage, 1);
    form->BLFGroups().BLFGroupListPage->Item(TOptionsListPage::MoveUpCommand)->trigger();
    EXPECT_EQ(Column(form->BLFGroups().BLFGroupListView, 0), (QStringList{Q("Night"), Q("Desk")}));
    AnswerEntryDialogs(Q("Porch"));
    form->BLFGroups().NewBLFGroupButtonClick();
    // A new group is added at the end and selected, here at row 2 after the two existing ones.
    EXPECT_EQ(form->BLFGroups().BLFGroupListPage->Selected(), 2);
    form->OKButtonClick();
    ASSERT_EQ(manager.GetBLFGroupCount(), 3);
    EXPECT_EQ(manager.GetBLFGroup(0)->Name(), Q("Night"));
    EXPECT_EQ(manager.GetBLFGroup(1)->Name(), Q("Desk"));
    // The member count shows that a moved group takes its members along and not only its name.
    EXPECT_EQ(manager.GetBLFGroup(1)->GetMemberCount(), 2);
    EXPECT_EQ(manager.GetBLFGroup(2)->Name(), Q("Porch"));
}

// Moving 0 to 2 turns A, B, C into B, C, A. The second move has a target past the end and must
// change nothing; clamping it to the last row would give B, A, C.
TEST(BLFGroupSettingsList, MoveEntryShiftsTheOthers) {
    TBLFGroupSettingsList list;
    for (const char *name : {"A", "B", "C"})
        list.AddEntry(new TBLFGroupSettingsListEntry(Q(name), nullptr, nullptr));
    list.MoveEntry(0, 2);
    list.MoveEntry(1, 5);
    QStringList names;
    for (int i = 0; i < list.Count(); ++i)
        names << list.GetEntry(i)->GroupName();
    EXPECT_EQ(names, (QStringList{Q("B"), Q("C"), Q("A")}));
}

} // namespace
