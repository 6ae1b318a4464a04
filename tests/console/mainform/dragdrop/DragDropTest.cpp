// Call drag and drop in the logged-in main window, calls played by the in-process phone system: park
// by a drop over a free slot's button, hold and recall by drops on the call frames, transfers by drops
// on the directory lists (entries of a test source in the directory view), the auto-scroll, the
// cursors, and a call the phone system releases while it is dragged. The drags go to the widgets as
// Qt delivers them, with the data their source makes; some cases drive the handlers in the order a
// drag runs them.
#include "console/SharedLists.h"
#include "console/calls/CallInfo.h"
#include "console/calls/CallWaitListFrame.h"
#include "console/calls/OnHoldFrame.h"
#include "console/calls/Parkslot.h"
#include "console/mainform/PultraForm.h"
#include "console/mainform/directoryview/SearchListModel.h"
#include "console/people/Directory.h"
#include "console/people/DirectoryProperties.h"
#include "console/people/PropertyListModel.h"
#include "engine/TelephonyEngine.h"
#include "platform/ScreenCursors.h"
#include "tests/support/CallingMainWindow.h"
#include "tests/support/DragDelivery.h"
#include "tests/support/EventPump.h"
#include "tests/support/FakeDirectorySource.h"
#include "tests/support/TestText.h"

#include <QApplication>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPointer>
#include <QPushButton>
#include <QScrollBar>
#include <QTimer>
#include <QTreeView>
#include <QTreeWidget>
#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

constexpr int kWaitMs = 5000;
constexpr int kPark = 48;

class DragDropTest : public ::testing::Test {
protected:
    void SetUp() override {
        window.AppendToProfile("[Park Slots]\r\nPark Slot 1 ID=701\r\nPark Slot 2 ID=702\r\n");
        ASSERT_TRUE(window.LogIn());
    }
    void TearDown() override {
        if (window.HasForm())
            Form().SearchEditBox->clear();
    }

    TPultraForm &Form() { return window.Form(); }
    static QString TraceText() { return MainWindowSandbox::TraceText(); }
    TDragDropController &Drag() { return Form().DragDrop(); }
    TCallListView *InfoList() { return Form().Calls().AsideCallInfoFrame()->CallInfoListView; }
    TCall *Current() { return Form().Calls().GetCurrentCall(); }

    // A call from that number, answered: the current call, connected.
    ::testing::AssertionResult Connected(MainWindowCallPlayer::Call &call, const char *calling) {
        if (!call.Ringing(Q(calling)) || !call.ConnectWithInfo())
            return ::testing::AssertionFailure() << "the call did not connect";
        if (!PumpEventsUntil([&] { return Current() && Current()->ConnectionState() == CSConnected; },
                             kWaitMs))
            return ::testing::AssertionFailure() << "no connected current call";
        return ::testing::AssertionSuccess();
    }

    // A press on the current call's first row, and the drag that follows.
    void StartCurrentCallDrag() {
        ASSERT_GT(InfoList()->topLevelItemCount(), 0);
        Drag().CallInfoListViewMouseDown(InfoList(), Qt::LeftButton, RowCentre(InfoList(), 0));
        ASSERT_TRUE(InfoList()->dragEnabled());
        ASSERT_EQ(Drag().CallInfoListViewStartDrag(InfoList()), Current());
    }

    static QPoint RowCentre(QTreeWidget *list, int row) {
        return list->visualItemRect(list->topLevelItem(row)).center();
    }
    static QPoint RowCentre(QTreeView *list, int row) {
        return list->visualRect(list->model()->index(row, 0)).center();
    }

    // The search list showing every entry of the test source, sorted by name, and only those.
    void ShowSearchItems(const std::vector<EntryAttributes_t> &entries) {
        if (!registered) {
            ASSERT_TRUE(registered = source.Register(gp_Directory));
        }
        source.Clear();
        for (const EntryAttributes_t &entry : entries)
            source.Add(entry);
        Form().DirectoryView().ApplyDirectorySources();
        gp_Directory->Search(QString(), Form().DirectoryView().SetDisplayFlags(), true);
        Form().DirectoryView().ResetSearchList();
        Form().DirectoryView().ResetSearchView();
        ASSERT_EQ(Form().SearchItemsModel->rowCount(), static_cast<int>(entries.size()));
    }

    // Drags over the search list's row and drops there, from that source.
    bool DropOnSearchItem(QObject *source, int row) {
        const QPoint pos = RowCentre(Form().SearchItemsListView, row);
        const bool taken = Drag().SearchItemsListViewDragOver(source, pos, TDragState::Move);
        Drag().SearchItemsListViewDragDrop(source, pos);
        return taken;
    }

    // The transfers the phone system has received, once every request sent before has arrived.
    std::vector<CMRequestSummary> Transfers() {
        EXPECT_TRUE(window.Barrier());
        return window.Requests(CMTransfer);
    }

    CallingMainWindow window;
    FakeDirectorySource source;
    bool registered = false;
};

} // namespace

TEST_F(DragDropTest, TheConnectedCallReleasedOverAFreeSlotsButtonIsParkedThere) {
    auto call = window.Call({60, 1, 1});
    ASSERT_TRUE(Connected(call, "301"));
    StartCurrentCallDrag();
    EXPECT_TRUE(Drag().DragInProgress());
    EXPECT_EQ(Drag().DraggedCall(), Current());
    // Every row moves with the call.
    EXPECT_EQ(InfoList()->selectedItems().size(), InfoList()->topLevelItemCount());

    Drag().ParkSlotButtonMouseEnter(Form().ParkSlotButton[0]);
    EXPECT_EQ(Drag().DragParkSlot(), 0);
    // The button refuses the drop but the pointer keeps the drag's look.
    EXPECT_EQ(ScreenCursors().Cursor(crNoDrop).cacheKey(), ScreenCursors().Cursor(crDrag).cacheKey());
    Drag().CallInfoListViewEndDrag(InfoList(), nullptr);

    ASSERT_TRUE(window.WaitForShortCodes(kPark, 1));
    EXPECT_EQ(window.ShortCodeTexts(kPark), QStringList{Q("701")});
    EXPECT_FALSE(Drag().DragInProgress());
    EXPECT_EQ(Drag().DragParkSlot(), -1);
    EXPECT_EQ(Drag().DraggedCall(), nullptr);
    EXPECT_TRUE(InfoList()->selectedItems().isEmpty());
    EXPECT_EQ(ScreenCursors().Cursor(crNoDrop).cacheKey(), Drag().SavedNoDropCursor().cacheKey());
}

// The drag as the widgets get it: over the free slot's button the drag is taken and released there,
// and its end parks the call in that slot; a parked slot's button refuses it.
TEST_F(DragDropTest, TheConnectedCallDraggedOntoAFreeSlotsButtonParksThere) {
    ASSERT_TRUE(window.ParkNotice(Q("701"), Q("7.8.9")));
    ASSERT_TRUE(PumpEventsUntil([&] { return gp_ParkSlot->IsSlotParked(0); }, kWaitMs));
    auto call = window.Call({60, 1, 4});
    ASSERT_TRUE(Connected(call, "301"));
    QPushButton *parked = Form().ParkSlotButton[0];
    QPushButton *free = Form().ParkSlotButton[1];
    ASSERT_TRUE(PumpEventsUntil([&] { return free->isVisible(); }, kWaitMs));

    StartCurrentCallDrag();
    TDragDelivery drag(InfoList()->DragData(Current()));
    EXPECT_FALSE(drag.MoveTo(parked, parked->rect().center()));
    EXPECT_EQ(Drag().DragParkSlot(), -1);
    EXPECT_TRUE(drag.MoveTo(free, free->rect().center()));
    EXPECT_EQ(Drag().DragParkSlot(), 1);
    EXPECT_TRUE(drag.MoveTo(free, free->rect().center() + QPoint(1, 1)));
    QWidget *target = drag.Release();
    EXPECT_EQ(target, free);
    Drag().CallInfoListViewEndDrag(InfoList(), target);

    ASSERT_TRUE(window.WaitForShortCodes(kPark, 1));
    EXPECT_EQ(window.ShortCodeTexts(kPark), QStringList{Q("702")});
    EXPECT_EQ(Drag().DragParkSlot(), -1);
    EXPECT_EQ(ScreenCursors().Cursor(crNoDrop).cacheKey(), Drag().SavedNoDropCursor().cacheKey());
}

TEST_F(DragDropTest, OverAParkedSlotsButtonOrOverNothingNothingIsParked) {
    ASSERT_TRUE(window.ParkNotice(Q("702"), Q("7.8.9")));
    ASSERT_TRUE(PumpEventsUntil([&] { return gp_ParkSlot->IsSlotParked(1); }, kWaitMs));
    auto call = window.Call({60, 1, 2});
    ASSERT_TRUE(Connected(call, "301"));

    StartCurrentCallDrag();
    Drag().ParkSlotButtonMouseEnter(Form().ParkSlotButton[1]);
    EXPECT_EQ(Drag().DragParkSlot(), -1);
    Drag().CallInfoListViewEndDrag(InfoList(), nullptr);

    // Over a free slot's button and off it again before the release.
    StartCurrentCallDrag();
    Drag().ParkSlotButtonMouseEnter(Form().ParkSlotButton[0]);
    Drag().ParkSlotButtonMouseExit(Form().ParkSlotButton[0]);
    EXPECT_EQ(ScreenCursors().Cursor(crNoDrop).cacheKey(), Drag().SavedNoDropCursor().cacheKey());
    Drag().CallInfoListViewEndDrag(InfoList(), nullptr);

    // Released over the slot's button but taken by a target.
    StartCurrentCallDrag();
    Drag().ParkSlotButtonMouseEnter(Form().ParkSlotButton[0]);
    Drag().CallInfoListViewEndDrag(InfoList(), Form().Calls().GetHeldCallsFrame()->HeldCallsListView);

    ASSERT_TRUE(window.Barrier());
    EXPECT_TRUE(window.ShortCodeTexts(kPark).isEmpty());
}

TEST_F(DragDropTest, APressAndMoveStartTheDragAndAReleaseOnNothingSendsNothing) {
    auto call = window.Call({60, 1, 3});
    ASSERT_TRUE(Connected(call, "301"));
    const QPointer<TCall> current = Current();
    const int references = current->RefCount();
    QWidget *viewport = InfoList()->viewport();
    const QPoint from = RowCentre(InfoList(), 0);
    const auto send = [&](QEvent::Type type, const QPoint &at, Qt::MouseButton button,
                          Qt::MouseButtons buttons) {
        QMouseEvent event(type, at, viewport->mapToGlobal(at), button, buttons, Qt::NoModifier);
        QApplication::sendEvent(viewport, &event);
    };
    send(QEvent::MouseButtonPress, from, Qt::LeftButton, Qt::LeftButton);
    EXPECT_TRUE(InfoList()->dragEnabled());
    const QPoint step(0, QApplication::startDragDistance() + 5);
    send(QEvent::MouseMove, from + step, Qt::NoButton, Qt::LeftButton);
    send(QEvent::MouseMove, from + step * 2, Qt::NoButton, Qt::LeftButton);
    // The drag has run and ended on no target.
    EXPECT_TRUE(PumpEventsUntil(
        [&] { return TraceText().contains(Q("CallInfoListViewStartDrag - assigning CurrCall")); }, kWaitMs));
    EXPECT_FALSE(Drag().DragInProgress());
    EXPECT_EQ(Drag().DraggedCall(), nullptr);
    EXPECT_EQ(current->RefCount(), references);

    // Another button clears the rows and starts nothing.
    send(QEvent::MouseButtonPress, from, Qt::RightButton, Qt::RightButton);
    EXPECT_FALSE(InfoList()->dragEnabled());
    EXPECT_TRUE(InfoList()->selectedItems().isEmpty());
    ASSERT_TRUE(window.Barrier());
    EXPECT_TRUE(window.ShortCodeTexts(kPark).isEmpty());
}

TEST_F(DragDropTest, TheCurrentCallDroppedOnTheHeldCallsIsHeldAndAHeldCallOnTheEmptyFrameIsRecalled) {
    auto call = window.Call({60, 2, 1});
    ASSERT_TRUE(Connected(call, "301"));
    TOnHold *held = Form().Calls().GetHeldCallsFrame();
    StartCurrentCallDrag();
    ASSERT_TRUE(held->HeldCallsListViewDragOver(InfoList()));
    held->HeldCallsListViewDragDrop(InfoList());
    Drag().CallInfoListViewEndDrag(InfoList(), held->HeldCallsListView);
    ASSERT_TRUE(window.WaitForRequests(CMLocalHold, 1));

    // The phone system holds it: the frame is empty, the held list shows it.
    ASSERT_TRUE(call.Hold());
    ASSERT_TRUE(PumpEventsUntil(
        [&] { return !Current() && held->HeldCallsListView->topLevelItemCount() == 1; }, kWaitMs));
    held->HeldCallsListView->topLevelItem(0)->setSelected(true);
    // Only the held list is a source.
    EXPECT_FALSE(Drag().CallInfoListViewDragOver(Form().SearchItemsListView));
    ASSERT_TRUE(Drag().CallInfoListViewDragOver(held->HeldCallsListView));
    Drag().CallInfoListViewDragDrop(held->HeldCallsListView);
    ASSERT_TRUE(window.WaitForRequests(CMRecall, 1));

    // With a call current the frame takes nothing.
    auto other = window.Call({60, 2, 2});
    ASSERT_TRUE(other.Ringing(Q("302")));
    ASSERT_TRUE(PumpEventsUntil([&] { return Current() != nullptr; }, kWaitMs));
    EXPECT_FALSE(Drag().CallInfoListViewDragOver(held->HeldCallsListView));
    Drag().CallInfoListViewDragDrop(held->HeldCallsListView);
    ASSERT_TRUE(window.Barrier());
    EXPECT_EQ(window.RequestCount(CMRecall), 1);
}

TEST_F(DragDropTest, ADropOnASearchItemTransfersToItsNumberAnEntryWithoutOneTakesNothing) {
    // Sorted by name: the entry without a number first.
    ShowSearchItems(
        {FakeEntry(UserEntryType, "Extn202", "202", ""), FakeEntry(DirectoryEntryType, "Anybody", "", "")});
    auto call = window.Call({61, 1, 1});
    ASSERT_TRUE(Connected(call, "301"));
    StartCurrentCallDrag();

    EXPECT_FALSE(DropOnSearchItem(InfoList(), 0));
    EXPECT_TRUE(Transfers().empty());
    EXPECT_EQ(Drag().DropHighlightRow(), -1);

    // Another source than the current call's list is not taken while the wait list is hidden.
    EXPECT_FALSE(DropOnSearchItem(Form().SearchResultsListView, 1));
    EXPECT_TRUE(Transfers().empty());

    const int traced = TraceText().count(Q("SearchItemsListViewDragDrop CAll transferred!"));
    EXPECT_TRUE(DropOnSearchItem(InfoList(), 1));
    const std::vector<CMRequestSummary> sent = Transfers();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].Text, Q("202"));
    EXPECT_EQ(sent[0].Utf8Text, QString());
    EXPECT_EQ(TraceText().count(Q("SearchItemsListViewDragDrop CAll transferred!")), traced + 1);
    EXPECT_TRUE(TraceText().contains(
        Q("SearchItemsListViewDragDrop - CurrentCall : CallingNumber: 301 , CalledNumber: 202")));
    EXPECT_EQ(Drag().DropHighlightRow(), 1);
    EXPECT_FALSE(Drag().DragOverSearchList());
    // The list draws no drop target once the call went.
    EXPECT_EQ(Form().DirectoryView().DropHighlightRow(), -1);
    EXPECT_EQ(Form().SearchItemsListView->currentIndex().row(), 1);
    // The row is focused, not selected: the next call command does not take it.
    EXPECT_EQ(Form().DirectoryView().GetSelectedEntry(), nullptr);
    Drag().CallInfoListViewEndDrag(InfoList(), Form().SearchItemsListView);
}

TEST_F(DragDropTest, ACallingNumberZeroIsNotTransferred) {
    ShowSearchItems({FakeEntry(UserEntryType, "Extn202", "202", "")});
    auto call = window.Call({61, 2, 1});
    ASSERT_TRUE(Connected(call, "0"));
    StartCurrentCallDrag();
    EXPECT_TRUE(DropOnSearchItem(InfoList(), 0));
    EXPECT_TRUE(Transfers().empty());
    EXPECT_TRUE(TraceText().contains(Q("SearchItemsListViewDragDrop : To transfer current connected call")));
    Drag().CallInfoListViewEndDrag(InfoList(), nullptr);
}

TEST_F(DragDropTest, WithTheWaitListShownAWaitingCallGoesWithItsNoteAndOutlivesItsRelease) {
    ShowSearchItems({FakeEntry(UserEntryType, "Extn202", "202", "")});
    auto first = window.Call({62, 1, 1});
    auto second = window.Call({62, 1, 2});
    auto third = window.Call({62, 1, 3});
    ASSERT_TRUE(first.Ringing(Q("301")));
    ASSERT_TRUE(second.Ringing(Q("302")));
    ASSERT_TRUE(third.Ringing(Q("303")));
    ASSERT_TRUE(PumpEventsUntil([&] { return Form().Calls().IsWaitListShown(); }, kWaitMs));
    ASSERT_NE(Current(), nullptr);
    TCallWaitList *waiting = Form().Calls().CallWaitList();

    // Each waiting call dragged out of the wait list and dropped on the entry.
    const auto dragOut = [&](const QString &id) -> TCall * {
        const int row = waiting->FindCall(id);
        EXPECT_GE(row, 0);
        waiting->CallsWaitListView->clearSelection();
        waiting->CallsWaitListView->topLevelItem(row)->setSelected(true);
        return waiting->CallsWaitListViewStartDrag();
    };
    TCall *call = dragOut(second.IdText());
    ASSERT_NE(call, nullptr);
    ASSERT_NE(call, Current());
    call->SetTag(Q("Urgent"));
    EXPECT_EQ(Drag().DraggedCall(), call);
    EXPECT_TRUE(DropOnSearchItem(waiting->CallsWaitListView, 0));
    waiting->CallsWaitListViewEndDrag();
    EXPECT_EQ(Drag().DraggedCall(), nullptr);
    std::vector<CMRequestSummary> sent = Transfers();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].Text, Q("202"));
    EXPECT_EQ(sent[0].Utf8Text, Q("Urgent"));
    EXPECT_TRUE(TraceText().contains(
        Q("SearchItemsListViewDragDrop - m_bCallWaitlistViewFlag : CallingNumber: 302 , CalledNumber: 202")));

    // The phone system ends the dragged call before the drop: the drag's reference keeps it readable.
    const QPointer<TCall> gone = dragOut(third.IdText());
    ASSERT_FALSE(gone.isNull());
    gone->SetTag(Q("Late"));
    ASSERT_TRUE(third.Release());
    ASSERT_TRUE(third.ReleaseComplete());
    ASSERT_TRUE(PumpEventsUntil([&] { return waiting->FindCall(third.IdText()) < 0; }, kWaitMs));
    ASSERT_TRUE(Form().Calls().IsWaitListShown());
    ASSERT_FALSE(gone.isNull());
    EXPECT_TRUE(DropOnSearchItem(waiting->CallsWaitListView, 0));
    waiting->CallsWaitListViewEndDrag();
    EXPECT_TRUE(gone.isNull());
    sent = Transfers();
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(sent[1].Utf8Text, Q("Late"));
}

TEST_F(DragDropTest, ADropOnADetailRowTransfersToAMemberTheMobileNumberOrTheEntrysNumber) {
    ShowSearchItems({FakeEntry(HuntGroupEntryType, "Sales", "120", ""),
                     FakeEntry(DirectoryEntryType, "Ada", "", "01632 960 100", "07700-900-123")});
    const int replies = TraceText().count(Q("cmd=\"HuntList|GroupEntry:GetStatus\""));
    Form().SearchEditBox->setText(Q("Sales"));
    ASSERT_EQ(Form().DirectoryView().DirectoryPanel(), 2);
    TGroupDetailPanel *group = Form().DirectoryView().GroupDetailPanel();
    ASSERT_NE(group, nullptr);
    // The phone system knows no such group: once its answer is in, the test gives the panel its members.
    ASSERT_TRUE(PumpEventsUntil(
        [&] { return TraceText().count(Q("cmd=\"HuntList|GroupEntry:GetStatus\"")) > replies; }, kWaitMs));
    group->ProcessHuntListReply(Q("1,Sales,120,0,0,1,0,0\r\n"));
    group->ProcessHuntInfoReply(Q("203\r\n*204\r\n"));
    group->UpdateListView();
    QTreeView *details = Form().SearchResultsListView;
    TPropertyListModel *rows = Form().SearchResultsModel;
    int firstMember = -1;
    for (int row = 0; row < rows->Count() && firstMember < 0; ++row)
        if (Form().DirectoryView().GroupMemberIndex(rows->index(row, 0)) == 0)
            firstMember = row;
    ASSERT_GE(firstMember, 0);

    auto call = window.Call({63, 1, 1});
    ASSERT_TRUE(Connected(call, "301"));
    StartCurrentCallDrag();
    const auto dropOn = [&](int row) {
        const QPoint pos = details->visualRect(rows->index(row, 0)).center();
        EXPECT_TRUE(Drag().SearchResultsListViewDragOver(InfoList(), pos, TDragState::Move));
        Drag().SearchResultsListViewDragDrop(InfoList(), pos);
    };
    dropOn(firstMember);
    dropOn(0);
    gp_Directory->DisplayMobileNumber = true;
    Form().SearchEditBox->setText(Q("Ada"));
    ASSERT_EQ(Form().DirectoryView().DirectoryPanel(), 3);
    int mobile = -1;
    for (int row = 0; row < rows->Count() && mobile < 0; ++row)
        if (Form().DirectoryView().IsMobileNumberItem(rows->index(row, 0)))
            mobile = row;
    ASSERT_GE(mobile, 0);
    dropOn(mobile);
    dropOn(0);
    Drag().CallInfoListViewEndDrag(InfoList(), details);

    const std::vector<CMRequestSummary> sent = Transfers();
    ASSERT_EQ(sent.size(), 4u);
    EXPECT_EQ(sent[0].Text, Q("203"));
    EXPECT_EQ(sent[1].Text, Q("120"));
    EXPECT_EQ(sent[2].Text, Q("07700900123"));
    EXPECT_EQ(sent[3].Text, Q("01632960100"));
}

TEST_F(DragDropTest, AnEmptySearchListAndNoSelectedEntryTakeNoDrop) {
    auto call = window.Call({63, 2, 1});
    ASSERT_TRUE(Connected(call, "301"));
    ShowSearchItems({});
    StartCurrentCallDrag();
    const QPoint pos(10, 10);
    EXPECT_FALSE(Drag().SearchItemsListViewDragOver(InfoList(), pos, TDragState::Move));
    Drag().SearchItemsListViewDragDrop(InfoList(), pos);
    EXPECT_FALSE(Drag().SearchResultsListViewDragOver(InfoList(), pos, TDragState::Move));
    Drag().SearchResultsListViewDragDrop(InfoList(), pos);
    Drag().CallInfoListViewEndDrag(InfoList(), nullptr);
    EXPECT_TRUE(Transfers().empty());
}

TEST_F(DragDropTest, ThePointerOverTheLastLineScrollsOneLineEachStepUntilItMovesUp) {
    std::vector<EntryAttributes_t> entries;
    for (int i = 0; i < 60; ++i)
        entries.push_back(FakeEntry(UserEntryType, "Extn", qPrintable(QString::number(300 + i)), ""));
    ShowSearchItems(entries);
    auto call = window.Call({64, 1, 1});
    ASSERT_TRUE(Connected(call, "301"));
    QTreeView *list = Form().SearchItemsListView;
    ASSERT_TRUE(PumpEventsUntil([&] { return list->isVisible() && list->verticalScrollBar()->maximum() > 3; },
                                kWaitMs));
    StartCurrentCallDrag();

    // Two pixels above the list's bottom edge: over the last line, or over the scroll bar below it.
    const int bottom = list->height() - 2 - list->viewport()->y();
    Drag().SearchItemsListViewDragOver(InfoList(), QPoint(5, bottom), TDragState::Move);
    EXPECT_TRUE(Form().DragDrop().AutoScrollTimer().isActive());
    EXPECT_EQ(Drag().AutoScrollList(), list);
    EXPECT_TRUE(Drag().AutoScrollDown());
    QScrollBar *bar = list->verticalScrollBar();
    const int start = bar->value();
    for (int step = 1; step <= 3; ++step) {
        Drag().AutoScrollTimerTimer();
        EXPECT_EQ(bar->value(), start + step * bar->singleStep());
    }
    // Up to the middle: the scroll stops.
    Drag().SearchItemsListViewDragOver(InfoList(), QPoint(5, list->viewport()->height() / 2),
                                       TDragState::Move);
    EXPECT_FALSE(Form().DragDrop().AutoScrollTimer().isActive());
    EXPECT_EQ(Drag().AutoScrollList(), nullptr);
    const int stopped = bar->value();
    Drag().AutoScrollTimerTimer();
    EXPECT_EQ(bar->value(), stopped);
    Drag().CallInfoListViewEndDrag(InfoList(), list);
}

// A drag held still over the search list's last line: the list goes on scrolling down with no
// further event, until a move up to the middle stops it.
TEST_F(DragDropTest, ADragHeldStillOverTheLastLineKeepsScrolling) {
    std::vector<EntryAttributes_t> entries;
    for (int i = 0; i < 200; ++i)
        entries.push_back(FakeEntry(UserEntryType, "Extn", qPrintable(QString::number(300 + i)), ""));
    ShowSearchItems(entries);
    auto call = window.Call({64, 1, 2});
    ASSERT_TRUE(Connected(call, "301"));
    QTreeView *list = Form().SearchItemsListView;
    ASSERT_TRUE(PumpEventsUntil([&] { return list->isVisible() && list->verticalScrollBar()->maximum() > 3; },
                                kWaitMs));
    StartCurrentCallDrag();
    QWidget *viewport = list->viewport();
    const int line = list->visualRect(list->model()->index(0, 0)).height();
    ASSERT_GT(line, 0);
    // The top of the last line.
    const QPoint last(5, viewport->height() - line + 1);
    TDragDelivery drag(InfoList()->DragData(Current()));
    EXPECT_TRUE(drag.MoveTo(viewport, last));
    QScrollBar *bar = list->verticalScrollBar();
    const int start = bar->value();
    EXPECT_TRUE(PumpEventsUntil([&] { return bar->value() >= start + 3 * bar->singleStep(); }, kWaitMs));
    drag.MoveTo(viewport, QPoint(5, viewport->height() / 2));
    EXPECT_FALSE(Form().DragDrop().AutoScrollTimer().isActive());
    drag.Release();
    Drag().CallInfoListViewEndDrag(InfoList(), nullptr);
}

// The call dropped through the search list's events: taken on an entry with a number, which is
// highlighted while the drag is over it and receives the call.
TEST_F(DragDropTest, TheCurrentCallDraggedOntoASearchRowIsTransferredThere) {
    ShowSearchItems(
        {FakeEntry(UserEntryType, "Extn202", "202", ""), FakeEntry(DirectoryEntryType, "Anybody", "", "")});
    auto call = window.Call({61, 3, 1});
    ASSERT_TRUE(Connected(call, "301"));
    QTreeView *list = Form().SearchItemsListView;
    ASSERT_TRUE(PumpEventsUntil([&] { return list->isVisible(); }, kWaitMs));
    StartCurrentCallDrag();
    TDragDelivery drag(InfoList()->DragData(Current()));
    EXPECT_FALSE(drag.MoveTo(list->viewport(), RowCentre(list, 0)));
    EXPECT_TRUE(drag.MoveTo(list->viewport(), RowCentre(list, 1)));
    EXPECT_TRUE(Drag().DragOverSearchList());
    EXPECT_EQ(Drag().DropHighlightRow(), 1);
    EXPECT_EQ(Form().DirectoryView().DropHighlightRow(), 1);
    QWidget *target = drag.Release();
    EXPECT_EQ(target, list->viewport());
    Drag().CallInfoListViewEndDrag(InfoList(), target);
    const std::vector<CMRequestSummary> sent = Transfers();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].Text, Q("202"));
}

TEST_F(DragDropTest, TheProgramsDragCursorReplacesTheScreensAndTheOtherKindsSwitchIt) {
    TScreenCursors &screen = ScreenCursors();
    ASSERT_FALSE(Drag().ProgramDragCursor().isNull());
    EXPECT_EQ(screen.Cursor(crDrag).cacheKey(), Drag().ProgramDragCursor().cacheKey());
    Drag().SetDragCursor(crDrag);
    EXPECT_EQ(screen.Cursor(crDrag).cacheKey(), Drag().StandardDragCursor().cacheKey());
    Drag().RestoreDragCursor();
    Drag().SetDragCursor(crNoDrop);
    EXPECT_EQ(screen.Cursor(crDrag).cacheKey(), Drag().ProgramDragCursor().cacheKey());
    Drag().SetDragCursor(crMultiDrag);
    EXPECT_EQ(screen.Cursor(crDrag).cacheKey(), screen.Cursor(crMultiDrag).cacheKey());
    Drag().RestoreDragCursor();
    EXPECT_EQ(screen.Cursor(crDrag).cacheKey(), Drag().ProgramDragCursor().cacheKey());
    // The window gives the screen its own cursor back.
    const qint64 standard = Drag().StandardDragCursor().cacheKey();
    window.FreeForm();
    EXPECT_EQ(screen.Cursor(crDrag).cacheKey(), standard);
}
