/*
 * Drives the tabbed lamp window against a fake host. Settings become groups, each group gets a tab
 * with a model and a view, and each member's number is reported to the monitor. Status broadcasts
 * only mark rows; a refresh of the active tab then writes them. Menu commands open dialogs and
 * questions, which the modal runner and the message box hook answer, so these must be set before
 * the command is called. The last two tests send real mouse and drag events and therefore need the
 * window shown.
 */
#include "console/people/BLFMgrFrame.h"

#include "console/SharedLists.h"
#include "console/calls/Speeddial.h"
#include "console/people/BLF.h"
#include "console/people/BLFGroup.h"
#include "console/people/BLFGroupForm.h"
#include "console/people/BLFGroupModel.h"
#include "console/people/BLFGroupSettingsList.h"
#include "console/people/BLFMonitor.h"
#include "console/people/FourStyleView.h"
#include "console/people/UserList.h"
#include "console/widgets/Dialogutilunit.h"
#include "console/widgets/MessageBox.h"
#include "platform/StringList.h"
#include "tests/console/ConsoleTestEnvironment.h"
#include "tests/support/DragDelivery.h"
#include "tests/support/EventPump.h"
#include "tests/support/FakeBLFManagerHost.h"
#include "tests/support/TestText.h"

#include <QAction>
#include <QApplication>
#include <QLineEdit>
#include <QListView>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>
#include <QTabWidget>
#include <gtest/gtest.h>

#include <memory>

namespace {

class BLFMgrFrameTest : public ConsoleTest {
protected:
    // The user list and the monitor callback have to be in place before the group settings are
    // applied, because applying them already starts the monitoring that the first test checks.
    void SetUp() override {
        gp_UserList = &users;
        users.AddUser(Q("Extn202"), Q("202"), Q("Anna Berg"), QString(), QString(), QString(), false);
        users.AddUser(Q("Extn203"), Q("203"), Q("Carl Dahl"), QString(), QString(), QString(), false);
        manager = std::make_unique<TBLFManager>(nullptr, host, host);
        // Each request is logged in order as the number with + for on or - for off, so a test can
        // check both what was monitored and when.
        manager->Monitor().MonitorQueue = [this](const QString &number, bool on) {
            monitored.push_back(number + (on ? Q("+") : Q("-")));
            return true;
        };
        manager->resize(600, 300);
        TBLFGroupSettingsList settings;
        // Extn202 and Extn203 are in the user list, while Bob's 300 belongs to no user. Later
        // tests rely on him as the unknown party and as the only holder of his number.
        settings.AddEntry(new TBLFGroupSettingsListEntry(Q("Desk"), List({"Extn202", "Extn203", "Bob"}),
                                                         List({"202", "203", "300"})));
        // Unequal lists: as many members as the shorter one.
        settings.AddEntry(
            new TBLFGroupSettingsListEntry(Q("Night"), List({"Extn202", "Eve"}), List({"202"})));
        manager->ApplyGroupSettings(&settings);
    }

    // The hooks go first because those set by the tests refer to local variables that no longer
    // exist by now. The manager goes before the user list pointer is cleared, so it never sees a
    // null list while it is being destroyed.
    void TearDown() override {
        SetModalRunner(nullptr);
        SetMessageBoxHook(nullptr);
        manager.reset();
        gp_UserList = nullptr;
    }

    // Without an index this is the first tab's frame, which is also the active one in these tests.
    TBLFGroupFrame *Frame(int index = 0) { return manager->GetBLFGroupFrame(index); }
    // Gives null once no group is left, as the Reset check shows.
    TFourStyleView *View() { return manager->GetActiveListView(); }

    TUserList users;
    FakeBLFManagerHost host;
    std::unique_ptr<TBLFManager> manager;
    std::vector<QString> monitored;
};

TEST_F(BLFMgrFrameTest, GroupSettingsMakeOneTabPerGroupAndMonitorEveryMember) {
    ASSERT_EQ(manager->GetBLFGroupCount(), 2);
    EXPECT_EQ(manager->BLFPageControl->count(), 2);
    EXPECT_EQ(manager->BLFPageControl->tabText(1), Q("   Night   "));
    EXPECT_EQ(manager->GetBLFGroup(1)->GetMemberCount(), 1);
    // 202 is requested once for each group that holds it; repeated numbers are not filtered out
    // before this callback.
    EXPECT_EQ(monitored, (std::vector<QString>{Q("202+"), Q("203+"), Q("300+"), Q("202+")}));
    EXPECT_TRUE(Frame(0)->objectName().startsWith(Q("BLFGroupFrame")));
    EXPECT_NE(Frame(0)->objectName(), Frame(1)->objectName());
    EXPECT_EQ(Frame(0)->Model()->rowCount(), 3);
}

// Texts and enabling are worked out when the menu pops up, so each change of selection or style
// needs another popup call before the items are checked.
TEST_F(BLFMgrFrameTest, PopupEnablingFollowsSelectionAndViewStyle) {
    manager->BLFPopupMenuPopup();
    EXPECT_EQ(manager->DeleteMenuItem->text(), Q("&Delete BLF Group"));
    EXPECT_TRUE(manager->BLFPropertiesMenuItem->isEnabled());
    EXPECT_TRUE(manager->BLFHorizontalIconsMenuItem->isEnabled());
    EXPECT_TRUE(manager->BLFLargeIconViewMenuItem->isChecked());
    View()->SelectRow(0);
    manager->BLFPopupMenuPopup();
    EXPECT_EQ(manager->DeleteMenuItem->text(), Q("&Delete BLF Group Member"));
    // No engine: not connected, no call.
    EXPECT_FALSE(manager->BLFCallMenuItem->isEnabled());
    // With true the row joins the selection; without it the new row replaces what was selected.
    View()->SelectRow(1, true);
    manager->BLFPopupMenuPopup();
    EXPECT_EQ(manager->DeleteMenuItem->text(), Q("&Delete BLF Group Members"));
    EXPECT_FALSE(manager->BLFPropertiesMenuItem->isEnabled());
    // Arranging icons has no meaning in styles 2 and 3. The loop leaves style 3 active, which the
    // details check after it relies on.
    for (int style : {2, 3}) {
        manager->SetViewStyle(style);
        manager->BLFPopupMenuPopup();
        EXPECT_FALSE(manager->BLFHorizontalIconsMenuItem->isEnabled()) << style;
        EXPECT_FALSE(manager->BLFVerticalIconsMenuItem->isEnabled()) << style;
    }
    EXPECT_TRUE(manager->BLFDetailsViewMenuItem->isChecked());
    EXPECT_EQ(View()->ViewStyle(), 3);
}

// Row -1 stands for a double click that hit no lamp, so the command applies to the group and not
// to a member.
TEST_F(BLFMgrFrameTest, ADoubleClickOnEmptySpaceOpensTheGroupDialog) {
    std::vector<QString> opened;
    // The runner plays the user: it types a new name, presses OK and returns 1 for accepted.
    // Another dialog would be recorded by name and answered with 2, so a wrong one shows in the
    // list of opened dialogs.
    SetModalRunner([&](QDialog *dialog) {
        opened.push_back(dialog->objectName());
        if (auto *form = dynamic_cast<TBLFGroupForm *>(dialog)) {
            form->GroupNameEdit->setText(Q("Front"));
            form->OKButtonClick();
            return 1;
        }
        return 2;
    });
    manager->BLFGroupListViewDblClick(-1);
    EXPECT_EQ(opened, (std::vector<QString>{Q("BLFGroupForm")}));
    // The new name has to reach the group and its tab caption, and the host is told to refresh
    // exactly once.
    EXPECT_EQ(manager->GetBLFGroup(0)->Name(), Q("Front"));
    EXPECT_EQ(manager->BLFPageControl->tabText(0), Q("   Front   "));
    EXPECT_EQ(host.RefreshStatusCount, 1);
    EXPECT_TRUE(Frame(0)->DoubleClickFlag());
}

TEST_F(BLFMgrFrameTest, DeleteWithoutSelectionAsksAndRemovesTheTab) {
    std::vector<QString> asked;
    // The hook captures this variable by reference, so changing it later changes the reply to the
    // next question.
    int answer = IDNO;
    SetMessageBoxHook([&](const MessageBoxInfo_t &info) {
        asked.push_back(info.Text);
        return answer;
    });
    manager->DeleteMenuItemClick();
    // After No the question has been asked but both groups are still there; only Yes removes the
    // group together with its tab.
    EXPECT_EQ(asked, (std::vector<QString>{Q("Are you sure you want to delete the BLF Group 'Desk'?")}));
    EXPECT_EQ(manager->GetBLFGroupCount(), 2);
    answer = IDYES;
    manager->DeleteMenuItemClick();
    EXPECT_EQ(manager->GetBLFGroupCount(), 1);
    EXPECT_EQ(manager->BLFPageControl->count(), 1);
    EXPECT_EQ(manager->GetBLFGroup(0)->Name(), Q("Night"));
    EXPECT_EQ(host.ArrangeCount, 2);
}

TEST_F(BLFMgrFrameTest, DeleteWithRowsRemovesExactlyThoseMembersUnasked) {
    // A question at this point is itself the failure, so the hook reports it and answers No.
    SetMessageBoxHook([](const MessageBoxInfo_t &) -> int {
        ADD_FAILURE() << "asked";
        return IDNO;
    });
    TBLFGroup *desk = manager->GetBLFGroup(0);
    // Rows may be sorted differently from the group's members, so the row is looked up from the
    // member and not assumed to have the same index.
    View()->SelectRow(Frame()->Model()->RowOf(desk->GetMember(0)));
    View()->SelectRow(Frame()->Model()->RowOf(desk->GetMember(2)), true);
    manager->DeleteMenuItemClick();
    // Both selected members must go even though removing the first one shifts the positions of
    // those behind it. Carl, who stood between them, moves to index 0.
    ASSERT_EQ(desk->GetMemberCount(), 1);
    EXPECT_EQ(desk->GetMember(0)->Name(), Q("Extn203"));
    EXPECT_EQ(Frame()->Model()->rowCount(), 1);
    // 300 is nobody's any more; 202 is still Night's.
    EXPECT_EQ(monitored.back(), Q("300-"));
}

// The lamp's state is the same in the first two checks; only the host's switch changes. Without it
// the tip stops at the status and the calling number stays hidden.
TEST_F(BLFMgrFrameTest, TheTipNamesThePartyOnlyWithTheOnCallSwitch) {
    TBLF *anna = manager->GetBLFGroup(0)->GetMember(0);
    anna->SetBusy(true);
    anna->SetInboundParty(Q("0123"));
    EXPECT_TRUE(Frame()->BLFGroupListViewInfoTip(*anna).endsWith(Q("Status: Busy")));
    host.OnCall = true;
    EXPECT_TRUE(Frame()->BLFGroupListViewInfoTip(*anna).endsWith(Q("Calling Number: 0123")));
    // Bob's 300 is no user: the base text only.
    EXPECT_TRUE(Frame()
                    ->BLFGroupListViewInfoTip(*manager->GetBLFGroup(0)->GetMember(2))
                    .endsWith(Q("New Messages: 0")));
}

// Qt reads a tooltip that looks like markup as rich text. The tip therefore escapes the name and
// joins its lines with br tags, while the row itself shows the plain name unescaped.
TEST_F(BLFMgrFrameTest, NamesShowAsTypedEvenInTheTip) {
    TBLFGroup *desk = manager->GetBLFGroup(0);
    desk->SetMemberNameNumber(desk->GetMember(2), Q("<b>Bob</b>"), Q("300"));
    // The edit goes to the group; the refresh brings it into the model that the roles are read
    // from.
    manager->RefreshActiveBLFListView();
    const QModelIndex bob = Frame()->Model()->index(2, 0);
    EXPECT_EQ(bob.data(Qt::DisplayRole).toString(), Q("<b>Bob</b>"));
    const QString tip = bob.data(Qt::ToolTipRole).toString();
    EXPECT_TRUE(tip.contains(Q("Name: &lt;b&gt;Bob&lt;/b&gt;<br>Number: 300"))) << tip.toStdString();
    EXPECT_FALSE(tip.contains(Q("<b>")));
}

TEST_F(BLFMgrFrameTest, APositionBroadcastMarksOnlyChangedLampsAndTheRefreshWritesThem) {
    // Position 0 is the first entry of the user list. A zero state equals what a fresh lamp
    // already shows, so no row is marked.
    manager->ApplyBLFBroadcastAt(0, 0x00);
    EXPECT_EQ(manager->MarkedRowCount(), 0) << "nothing changed";
    // The new state makes the lamp busy with one new message: picture 1 for busy plus 8 for
    // messages gives 9, and the caption gains (1).
    manager->ApplyBLFBroadcastAt(0, 0x11);
    // Anna in both groups.
    EXPECT_EQ(manager->MarkedRowCount(), 2);
    // A refresh writes and unmarks the rows of the active tab only, so Anna's row in Night keeps
    // its mark.
    manager->RefreshActiveBLFListView();
    EXPECT_EQ(manager->MarkedRowCount(), 1) << "the other tab's mark waits for its refresh";
    const TBLFGroupModel *model = Frame()->Model();
    const int row = model->RowOf(manager->GetBLFGroup(0)->GetMember(0));
    EXPECT_EQ(model->Texts(row).Picture, 9);
    EXPECT_EQ(model->Texts(row).Caption, Q("Extn202 (1)"));
    // The change form keeps forward all; the full form takes the user's flag.
    users.GetEntry(1)->SetForwardAll(true);
    manager->ApplyBLFBroadcastChangeAt(1, 0x00);
    EXPECT_FALSE(manager->GetBLFGroup(0)->GetMember(1)->ForwardAll());
    manager->ApplyBLFBroadcastAt(1, 0x00);
    EXPECT_TRUE(manager->GetBLFGroup(0)->GetMember(1)->ForwardAll());
}

TEST_F(BLFMgrFrameTest, AHeaderClickSortsAndTheSectionReadsBack) {
    TBLFGroup *desk = manager->GetBLFGroup(0);
    // The counts 9 and 10 tell the two possible orders apart: as text, 10 comes before 9. Bob at 0
    // comes first, then Carl, then Anna, so the model rows are shown as 2, 1, 0.
    desk->GetMember(0)->SetNewMessages(9);
    desk->GetMember(1)->SetNewMessages(10);
    manager->RefreshActiveBLFListView();
    Frame()->BLFGroupListViewColumnClick(3);
    EXPECT_EQ(manager->SortType(), 3);
    // "0", "10", "9".
    EXPECT_EQ(View()->ShownRows(), (std::vector<int>{2, 1, 0}));
    TStringList lines;
    manager->SaveSettings(&lines);
    // Loading into the same manager replaces its groups, so there are still two and not four.
    // Member 2 is again 300, which shows that members are saved in the group's order and not in
    // the sorted order on screen.
    manager->LoadSettings(&lines);
    EXPECT_EQ(manager->SortType(), 3);
    ASSERT_EQ(manager->GetBLFGroupCount(), 2);
    EXPECT_EQ(manager->GetBLFGroup(0)->GetMember(2)->Number(), Q("300"));
    // Reset also returns the sorting to 0, and with no tab left there is no active view; callers
    // have to expect null.
    manager->Reset();
    EXPECT_EQ(manager->GetBLFGroupCount(), 0);
    EXPECT_EQ(manager->SortType(), 0);
    EXPECT_EQ(manager->GetActiveListView(), nullptr);
}

TEST_F(BLFMgrFrameTest, EditingAMemberMonitorsItsNewNumber) {
    View()->SelectRow(2);
    // The name check guards the static_cast below it. The runner returns the result that the OK
    // handler left in the dialog, so a refused input would not be reported as accepted.
    SetModalRunner([](QDialog *dialog) {
        EXPECT_EQ(dialog->objectName(), Q("SpeedDialForm"));
        auto *form = static_cast<TSpeedDialForm *>(dialog);
        form->NumberEdit->setText(Q("301"));
        form->OKButtonClick();
        return dialog->result();
    });
    manager->BLFPropertiesMenuItemClick();
    EXPECT_EQ(manager->GetBLFGroup(0)->GetMember(2)->Number(), Q("301"));
    EXPECT_EQ(Frame()->Model()->Texts(2).Number, Q("301"));
    // The new number is taken on before the old one is dropped: 301+ is in the log, and 300- is
    // its last entry. Nobody else holds 300, so it can go.
    EXPECT_NE(std::find(monitored.begin(), monitored.end(), Q("301+")), monitored.end());
    EXPECT_EQ(monitored.back(), Q("300-"));
}

} // namespace

// A press on a lamp and a move drag the selected lamps out in every style, after each style change,
// with the single or the several-lamp cursor and the program's cursor back after the drag.
TEST_F(BLFMgrFrameTest, LampsAreDraggedOutInEveryStyle) {
    // Row points and hit tests need a laid-out window, so the test waits until the view is really
    // visible.
    manager->show();
    ASSERT_TRUE(PumpEventsUntil([&] { return View()->isVisible(); }, 5000));
    // Style 0 comes again at the end, so the change back from style 3 is covered too.
    for (const int style : {0, 1, 2, 3, 0}) {
        SCOPED_TRACE(style);
        manager->SetViewStyle(style);
        ASSERT_EQ(View()->ViewStyle(), style);
        for (const bool several : {false, true}) {
            View()->SelectRow(0);
            if (several)
                View()->SelectRow(1, true);
            // The host only adds to this record, so without clearing it the cursors of the
            // previous drag would be compared as well.
            host.DragCursors.clear();
            // The active view can be another widget after a style change, so it is fetched again
            // and must be visible before points are mapped into it.
            QAbstractItemView *list = View()->ActiveView();
            ASSERT_TRUE(PumpEventsUntil([&] { return list->isVisible(); }, 5000));
            QWidget *viewport = list->viewport();
            // RowPoint is given in the coordinates of the outer view, but mouse events sent to a
            // viewport carry the viewport's own.
            const QPoint from = viewport->mapFrom(View(), View()->RowPoint(0));
            // The left button is reported as held in each event. In a move the changed button is
            // none, and without the held one the view would see plain hovering and start no drag.
            const auto send = [&](QEvent::Type type, const QPoint &at, Qt::MouseButton button) {
                QMouseEvent event(type, at, viewport->mapToGlobal(at), button, Qt::LeftButton,
                                  Qt::NoModifier);
                QApplication::sendEvent(viewport, &event);
            };
            send(QEvent::MouseButtonPress, from, Qt::LeftButton);
            // Each step is longer than the distance Qt asks for before a drag. Two moves are
            // needed: an item view enters its dragging state on the first and starts the drag on a
            // later one.
            const QPoint step(QApplication::startDragDistance() + 3, 0);
            send(QEvent::MouseMove, from + step, Qt::NoButton);
            send(QEvent::MouseMove, from + step * 2, Qt::NoButton);
            EXPECT_EQ(host.DragCursors,
                      (std::vector<std::string>{several ? "multiple" : "single", "restore"}));
        }
    }
}

// The lamps take a call's drag in every style and only over a member; the point a view's viewport
// gets is the lamp's, in the Details style too, where mapping it once crashed the console.
TEST_F(BLFMgrFrameTest, EveryStyleOffersTheDragOverALampToTheLamps) {
    manager->show();
    // Details comes both first and last, so it is tried as the first style and again after the
    // icon styles.
    for (const int style : {3, 0, 1, 2, 3}) {
        SCOPED_TRACE(style);
        manager->SetViewStyle(style);
        QAbstractItemView *list = View()->ActiveView();
        ASSERT_TRUE(PumpEventsUntil([&] { return list->isVisible(); }, 5000));
        // The drop target must be the viewport itself and not a widget around it, because the view
        // expects drag positions in viewport coordinates.
        EXPECT_EQ(TDragDelivery::TargetAt(manager.get(), View()->mapTo(manager.get(), View()->RowPoint(1))),
                  list->viewport());
        // No call: the enter is refused, and the drag runs no auto-scroll.
        TDragDelivery drag(View()->DragData(list));
        // The refused move leaves no accepting widget, so the release has no target either.
        EXPECT_FALSE(drag.MoveTo(View(), View()->RowPoint(1)));
        EXPECT_EQ(drag.Release(), nullptr);
    }
    EXPECT_TRUE(host.AutoScrolled.empty());
}
