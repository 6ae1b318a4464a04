// Calling from the directory view in the logged-in main window: the call commands on the entry
// selected in the search list, each as the fake phone system's call control recorded it.
#include "console/SharedLists.h"
#include "console/calls/CallInfo.h"
#include "console/calls/CallListView.h"
#include "console/calls/Makecall.h"
#include "console/calls/Sendmsgext.h"
#include "console/mainform/PultraForm.h"
#include "console/mainform/callcommands/CallDialogs.h"
#include "console/mainform/directoryview/SearchListModel.h"
#include "console/mainform/dragdrop/DragDrop.h"
#include "console/people/Directory.h"
#include "engine/TelephonyEngine.h"
#include "tests/support/CallingMainWindow.h"
#include "tests/support/EventPump.h"
#include "tests/support/TestText.h"
#include "tests/support/TypeKeys.h"

#include <QApplication>
#include <QLineEdit>
#include <QMouseEvent>
#include <QToolButton>
#include <QTreeView>
#include <gtest/gtest.h>

namespace {

constexpr int kWaitMs = 5000;

class DirectoryCalls : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(window.LogIn());
        // An empty search text with true gives the whole directory. Nine is the sum of the five
        // users, two groups and two directory entries that DirectorySourcesTest counts after
        // login, so the wait ends once the lists are in.
        ASSERT_TRUE(PumpEventsUntil([&] { return gp_Directory->Search(QString(), 31, true) >= 9; }, kWaitMs));
        ASSERT_TRUE(ActivateMainWindow(Form(), kWaitMs));
    }
    // CallDialogs outlives the test, and a replacement set by a test may refer to its locals, so
    // the default set comes back after each test.
    void TearDown() override { CallDialogs() = TCallDialogs(); }

    TPultraForm &Form() { return window.Form(); }
    TCall *Current() { return Form().Calls().GetCurrentCall(); }
    // The entry whose display name it is, selected in the list of every entry.
    void Select(const char *name) {
        // Typing the display name is enough to select the entry. A failed check here ends only
        // this helper and not the test that called it, so the test would go on with the wrong
        // selection.
        Form().SearchEditBox->setText(Q(name));
        ASSERT_NE(Form().DirectoryView().GetSelectedEntry(), nullptr) << name;
        ASSERT_EQ(Form().DirectoryView().GetSelectedEntry()->GetDisplayName(), Q(name));
    }
    ::testing::AssertionResult ConnectedCall(std::int8_t id) {
        auto call = window.Call({70, 1, id});
        if (!call.Ringing(Q("301")) || !call.ConnectWithInfo())
            return ::testing::AssertionFailure() << "the call did not connect";
        if (!PumpEventsUntil([&] { return Current() && Current()->ConnectionState() == CSConnected; },
                             kWaitMs))
            return ::testing::AssertionFailure() << "no connected current call";
        return ::testing::AssertionSuccess();
    }
    // Every request the phone system received once the ones sent before have arrived.
    std::vector<CMRequestSummary> Sent() {
        // Barrier waits until what was sent before has arrived; without it a request still on its
        // way would be missing. It stands in EXPECT because ASSERT cannot be used in a function
        // that returns a value.
        EXPECT_TRUE(window.Barrier());
        std::vector<CMRequestSummary> all;
        for (const auto &packet : window.Phone().CallControl().Packets())
            all.push_back(SummarizeRequest(packet));
        return all;
    }
    bool SentText(const QString &text) {
        for (const CMRequestSummary &request : Sent())
            if (request.Text.contains(text))
                return true;
        return false;
    }

    CallingMainWindow window;
};

} // namespace

TEST_F(DirectoryCalls, TheSearchBoxsDigitsAreDialled) {
    // Earlier requests are dropped, so the wait and back() below see only what this command sends.
    window.Phone().CallControl().ClearRecords();
    // No entry is selected by this text, so the command dials the box itself, keeping only the
    // digits: 0(1)2-3 4x becomes 01234.
    Form().SearchEditBox->setText(Q("0(1)2-3 4x"));
    ASSERT_EQ(Form().DirectoryView().GetSelectedEntry(), nullptr);
    Form().DirectoryView().DirectoryCallMenuItemClick();
    const std::vector<CMRequestSummary> dialled = window.Requests(CMInformation);
    ASSERT_TRUE(window.WaitForRequests(CMInformation, 1));
    EXPECT_EQ(window.Requests(CMInformation).back().Text, Q("01234"));
    EXPECT_TRUE(Form().SearchEditBox->text().isEmpty());
}

TEST_F(DirectoryCalls, WithAConnectedCallTheSelectedUserIsDialledWhileItIsHeldAndTakesTheTransfers) {
    ASSERT_TRUE(ConnectedCall(1));
    Select("Carl Dahl");
    window.Phone().CallControl().ClearRecords();
    Form().DirectoryView().DirectoryCallMenuItemClick();
    ASSERT_TRUE(window.WaitForRequests(CMSetup, 1));
    // The number travels in a CMInformation request and not in the CMSetup checked further down,
    // so both are waited for.
    ASSERT_TRUE(window.WaitForRequests(CMInformation, 1));
    EXPECT_EQ(window.Requests(CMInformation).back().Text, Q("203"));
    EXPECT_EQ(window.Requests(CMSetup).back().Flag, 126);
    EXPECT_TRUE(Form().SearchEditBox->text().isEmpty());
}

TEST_F(DirectoryCalls, TransferAndVoicemailTransferGoToTheSelectedUser) {
    ASSERT_TRUE(ConnectedCall(2));
    Select("Carl Dahl");
    window.Phone().CallControl().ClearRecords();
    Form().Commands().VMTransferMenuItemClick();
    ASSERT_TRUE(window.WaitForRequests(CMTransfer, 1));
    // A voicemail transfer names the user, Extn203, while the plain transfer below carries the
    // extension 203.
    EXPECT_TRUE(window.Requests(CMTransfer).back().Text.contains(Q("Extn203")));
    // Carl Dahl is selected again so that this command does not depend on what the first one left
    // selected. The records are not cleared, so the next wait is for two transfers in total.
    Select("Carl Dahl");
    Form().Commands().TransferCallMenuItemClick();
    ASSERT_TRUE(window.WaitForRequests(CMTransfer, 2));
    EXPECT_EQ(window.Requests(CMTransfer).back().Text, Q("203"));
}

TEST_F(DirectoryCalls, IntrudeAndHoldAgainstTakeTheBusySelectedUser) {
    ASSERT_TRUE(ConnectedCall(3));
    Select("Anna Berg");
    window.Phone().CallControl().ClearRecords();
    Form().Commands().IntrudeMenuItemClick();
    EXPECT_TRUE(SentText(Q("202")));
    window.Phone().CallControl().ClearRecords();
    Form().Commands().HoldAgainstMenuItemClick();
    ASSERT_TRUE(window.WaitForRequests(CMHold, 1));
    EXPECT_TRUE(window.Requests(CMHold).back().Text.contains(Q("202")));
}

TEST_F(DirectoryCalls, PageAndSendMessageTakeTheSelectedGroupAndUser) {
    Select("Main");
    window.Phone().CallControl().ClearRecords();
    Form().Commands().PageMenuItemClick();
    EXPECT_TRUE(SentText(Q("Main")));
    SendMessageInfo_t seen;
    // The replacement keeps the record the command filled in and answers at once, so no real
    // dialog waits for input.
    CallDialogs().SendMessage = [&](SendMessageInfo_t &record) {
        seen = record;
        return 2;
    };
    Select("Eva Frost");
    Form().Commands().SendMessageMenuItemClick();
    // The message is addressed by user name and not by display name: Eva Frost becomes Extn204.
    EXPECT_EQ(seen.User, "Extn204");
}

namespace {

// How the call reaches the clicked row: the Transfer button, or a drop of the current call on it.
enum class TUse { TransferButton, DropOnRow };

class UsedDirectoryRow : public DirectoryCalls, public ::testing::WithParamInterface<TUse> {};

} // namespace

// The row the operator used is not what the next Make New Call dials: F12 opens the dialog.
TEST_P(UsedDirectoryRow, F12AfterwardsOpensTheMakeCallDialog) {
    ASSERT_TRUE(ConnectedCall(static_cast<std::int8_t>(10 + static_cast<int>(GetParam()))));
    QTreeView *list = Form().SearchItemsListView;
    // With an empty search box the row is reached by the click or the drop alone, not through a
    // search that selects it.
    ASSERT_TRUE(Form().SearchEditBox->text().isEmpty());
    int row = -1;
    for (int i = 0; i < list->model()->rowCount(); ++i)
        if (list->model()->index(i, 0).data().toString() == Q("Eva Frost"))
            row = i;
    ASSERT_GE(row, 0);
    Form().show();
    ASSERT_TRUE(PumpEventsUntil([&] { return list->isVisible(); }, kWaitMs));
    // The row must be laid out and in view before its position is taken: visualRect gives
    // coordinates inside the viewport, and indexAt confirms that the point hits the row.
    list->scrollTo(list->model()->index(row, 0));
    const QPoint at = list->visualRect(list->model()->index(row, 0)).center();
    ASSERT_EQ(list->indexAt(at).row(), row);
    window.Phone().CallControl().ClearRecords();
    if (GetParam() == TUse::TransferButton) {
        // An item view gets its mouse input through its viewport, so the events go there and not
        // to the list.
        QWidget *viewport = list->viewport();
        for (QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
            QMouseEvent click(type, at, viewport->mapToGlobal(at), Qt::LeftButton,
                              type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton,
                              Qt::NoModifier);
            QApplication::sendEvent(viewport, &click);
        }
        ASSERT_NE(Form().DirectoryView().GetSelectedEntry(), nullptr);
        ASSERT_EQ(Form().DirectoryView().GetSelectedEntry()->GetDisplayName(), Q("Eva Frost"));
        ASSERT_TRUE(Form().TransferButton->isEnabled());
        Form().TransferButton->click();
    } else {
        TCallListView *info = Form().Calls().AsideCallInfoFrame()->CallInfoListView;
        TDragDropController &drag = Form().DragDrop();
        // The calls follow the order of a real drag: mouse down on the call, StartDrag returning
        // it, DragOver accepting the row, then the drop and the end. The drop uses the same point
        // that DragOver accepted.
        drag.CallInfoListViewMouseDown(info, Qt::LeftButton,
                                       info->visualItemRect(info->topLevelItem(0)).center());
        ASSERT_EQ(drag.CallInfoListViewStartDrag(info), Current());
        ASSERT_TRUE(drag.SearchItemsListViewDragOver(info, at, TDragState::Move));
        drag.SearchItemsListViewDragDrop(info, at);
        drag.CallInfoListViewEndDrag(info, list);
    }
    ASSERT_TRUE(window.WaitForRequests(CMTransfer, 1));
    EXPECT_EQ(window.Requests(CMTransfer).back().Text, Q("204"));
    // The used row must no longer be selected here, since F12 could dial a selection left over
    // instead of opening the dialog.
    EXPECT_EQ(Form().DirectoryView().GetSelectedEntry(), nullptr);

    int dialogs = 0;
    CallDialogs().MakeCall = [&](MakeCallInfo_t &) {
        ++dialogs;
        return 2;
    };
    Form().SearchEditBox->setFocus();
    PressKey(Form().focusWidget() ? Form().focusWidget() : &Form(), Qt::Key_F12);
    EXPECT_EQ(dialogs, 1);
    // A setup sent by mistake may still be on its way, so the count of 0 means something only
    // after Barrier.
    ASSERT_TRUE(window.Barrier());
    EXPECT_EQ(window.RequestCount(CMSetup), 0) << "F12 dialled the used row";
}

INSTANTIATE_TEST_SUITE_P(AfterATransfer, UsedDirectoryRow,
                         ::testing::Values(TUse::TransferButton, TUse::DropOnRow),
                         [](const ::testing::TestParamInfo<TUse> &info) {
                             // These names replace the default index suffixes, so a failing run
                             // shows which way of using the row it took.
                             return info.param == TUse::TransferButton ? "TransferButton" : "DropOnRow";
                         });
