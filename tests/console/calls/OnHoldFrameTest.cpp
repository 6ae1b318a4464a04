/*
 * Drives the list of held calls, a TOnHold frame, with calls that a scripted phone system has put
 * on hold. The fixture brings a call in, connects it and plays the hold event; a test then adds it
 * as a row, selects rows and fires the menu, double click and drag handlers. Results show up in
 * two places: the texts, selection and buttons of the frame, and the request packets that reach
 * the fake phone system. That system records packets from the set-up as well, so tests that count
 * requests clear the records before the step they check.
 */
#include "console/calls/OnHoldFrame.h"
#include "engine/CallCauses.h"
#include "engine/Lang.h"
#include "tests/console/calls/CallFramesRig.h"

#include <QAction>
#include <QToolButton>

#include <memory>

namespace {

QString S(const char *text) {
    return QString::fromUtf8(text);
}

class OnHoldFrameTest : public CallFramesTest {
protected:
    // The base set-up runs before the frame is built, because the frame is handed the host of the
    // base fixture.
    void SetUp() override {
        CallFramesTest::SetUp();
        frame = std::make_unique<TOnHold>(nullptr, nullptr, host);
    }
    // Destroys the frame when the base fixture asks for it, and with it the references that
    // remaining rows still hold on their calls.
    void FreeFrames() override { frame.reset(); }

    // A call of the own extension, answered and then held with that cause.
    TCall *Held(const CMCallId &id, int cause = 0, const FakeRecords::Fields &fields = {}) {
        TCall *call = Incoming(id, fields);
        FakeCallScript script = Script(id);
        // The order matters, as the call is connected before the hold is played. A failing step
        // ends the chain and gives null, so tests assert the result before they use it.
        if (!call || !script.Connect() || !script.Play(script.Own(CMLocalHold).Cause(cause)))
            return nullptr;
        // The state is checked as well: a hold event that was played but did not bring the call to
        // CSOnHold also counts as a failure.
        return call->ConnectionState() == CSOnHold ? call : nullptr;
    }
    // The row must exist, because the item is used directly. Callers pass 0 after adding a call,
    // or a position from FindHeldCall.
    QString Text(int row, int column) const {
        return frame->HeldCallsListView->topLevelItem(row)->text(column);
    }
    void Select(int row) {
        frame->HeldCallsListView->setCurrentItem(frame->HeldCallsListView->topLevelItem(row));
    }
    // Clears the selection but leaves Qt's current item where it was, so the tests see whether the
    // frame goes by the selection.
    void SelectNone() { frame->HeldCallsListView->clearSelection(); }
    // The order is button then menu item, for Answer, Answer Longest, Conference and Transfer.
    // Indexes 0 and 1 are therefore Answer and 6 and 7 Transfer, and the expected vectors must
    // keep to this order.
    std::vector<bool> Enabled() const {
        return {
            frame->AnswerHeldCallButton->isEnabled(),        frame->AnswerHeldCallMenuItem->isEnabled(),
            frame->AnswerLongestHeldCallButton->isEnabled(), frame->AnswerLongestMenuItem->isEnabled(),
            frame->ConferenceHeldCallsButton->isEnabled(),   frame->ConferenceHeldCallsMenuItem->isEnabled(),
            frame->TransferHeldCallButton->isEnabled(),      frame->TransferHeldCallMenuItem->isEnabled()};
    }
    // Nothing reaches the phone system for a while.
    bool NothingSent() {
        // Events have to run for a while so that a request already on its way can arrive. The
        // check covers every recorded packet, so the records must be cleared before the action.
        PumpEventsFor(100);
        return rig.cc.Packets().empty();
    }

    std::unique_ptr<TOnHold> frame;
};

TEST_F(OnHoldFrameTest, TheSameCallTwiceGivesOneRowAndKeepsItsSeconds) {
    users.AddUser(S("anna"), S("205"), S("Anna Berg"), {}, {}, {}, false);
    // Field 23 carries the caller 205, which the user added above turns into "Anna Berg (205)".
    // Fields 7 and 18 together give the To text "op (201)".
    TCall *call = Held({1, 10, 1}, 0, {{23, "205"}, {18, "201"}, {7, "op"}});
    ASSERT_NE(call, nullptr);
    // Taken before the row exists, so the reference held by the row shows as count + 1 and its
    // release as count again.
    const int count = call->RefCount();
    EXPECT_TRUE(frame->AddHeldCall(call));
    EXPECT_EQ(call->RefCount(), count + 1);
    ASSERT_EQ(frame->GetHeldCallCount(), 1);
    EXPECT_EQ(Text(0, TOnHold::ToColumn), S("op (201)"));
    EXPECT_EQ(Text(0, TOnHold::FromColumn), S("Anna Berg (205)"));
    EXPECT_EQ(Text(0, TOnHold::HeldColumn), S("00:00"));
    EXPECT_EQ(frame->GetSelectedHeldCall(), call) << "a new row is selected";
    // Each update adds one second to the row, so two of them make the 2 that must survive the
    // second AddHeldCall.
    frame->UpdateHoldTimes();
    frame->UpdateHoldTimes();
    call->SetTag(S("later"));
    // Adding a known call still returns true. It takes no second reference and keeps the seconds,
    // but it refreshes the texts, so the new tag appears under Notes.
    EXPECT_TRUE(frame->AddHeldCall(call));
    EXPECT_EQ(frame->GetHeldCallCount(), 1);
    EXPECT_EQ(call->RefCount(), count + 1);
    EXPECT_EQ(frame->GetEntry(0)->heldSeconds, 2);
    EXPECT_EQ(Text(0, TOnHold::HeldColumn), S("00:02"));
    EXPECT_EQ(Text(0, TOnHold::NotesColumn), S("later"));

    EXPECT_EQ(frame->FindHeldCall(call->Id()), 0);
    EXPECT_EQ(frame->GetHeldCall(0), call);
    // Positions outside the list, here 1 and -1, give null, and removing an unknown ID or row
    // returns false without touching the row that is there.
    EXPECT_EQ(frame->GetHeldCall(1), nullptr);
    EXPECT_EQ(frame->GetEntry(-1), nullptr);
    EXPECT_FALSE(frame->RemoveHeldCall(S("9.9.9")));
    EXPECT_FALSE(frame->DeleteHeldItem(1));
    EXPECT_TRUE(frame->RemoveHeldCall(call->Id()));
    EXPECT_EQ(call->RefCount(), count);
    EXPECT_EQ(frame->GetHeldCallCount(), 0);
}

TEST_F(OnHoldFrameTest, HoldTimeCrossesTheHour) {
    TCall *call = Held({1, 11, 1});
    ASSERT_NE(call, nullptr);
    frame->AddHeldCall(call);
    // 3598 plus one second is 3599, which is 59 minutes and 59 seconds. One more makes 3600, where
    // the text gains an hours part.
    frame->GetEntry(0)->heldSeconds = 3598;
    frame->UpdateHoldTimes();
    EXPECT_EQ(Text(0, TOnHold::HeldColumn), S("59:59"));
    frame->UpdateHoldTimes();
    EXPECT_EQ(Text(0, TOnHold::HeldColumn), S("01:00:00"));
}

TEST_F(OnHoldFrameTest, SortingByHeldTimeAcrossTheHour) {
    // The caller numbers rise in the order the calls are added, so a sort by From puts 2001 first,
    // the opposite of the order by held time.
    TCall *shorter = Held({1, 12, 1}, 0, {{23, "2001"}});
    TCall *longer = Held({1, 13, 1}, 0, {{23, "2002"}});
    ASSERT_NE(shorter, nullptr);
    ASSERT_NE(longer, nullptr);
    frame->AddHeldCall(shorter);
    frame->AddHeldCall(longer);
    ASSERT_EQ(frame->SortColumn(), TOnHold::HeldColumn);
    // Rows are looked up by ID because the list is sorted, and a position need not match the order
    // of adding.
    frame->GetEntry(frame->FindHeldCall(shorter->Id()))->heldSeconds = 3598;
    frame->GetEntry(frame->FindHeldCall(longer->Id()))->heldSeconds = 3599;
    frame->UpdateHoldTimes();
    ASSERT_EQ(Text(frame->FindHeldCall(shorter->Id()), TOnHold::HeldColumn), S("59:59"));
    ASSERT_EQ(Text(frame->FindHeldCall(longer->Id()), TOnHold::HeldColumn), S("01:00:00"));
    // In descending text order 59:59 would come before 01:00:00, since 5 sorts after 0. Longest
    // first must therefore compare the seconds, 3600 against 3599.
    frame->ListViewColumnClick(TOnHold::HeldColumn);
    EXPECT_EQ(frame->GetHeldCall(0), longer) << "longest first, also across the hour";
    EXPECT_EQ(frame->GetHeldCall(1), shorter);
    frame->ListViewColumnClick(TOnHold::FromColumn);
    EXPECT_EQ(frame->GetHeldCall(0), shorter) << "by the From text";
    EXPECT_EQ(frame->SortColumn(), TOnHold::FromColumn);
}

TEST_F(OnHoldFrameTest, AnswerLongestTakesTheFirstOfATie) {
    const std::vector<CMCallId> ids = {{2, 20, 2}, {2, 21, 2}, {2, 22, 2}};
    // The second and third calls tie at 9 seconds. The second one must win, although it is also
    // the one held for transfer.
    const int seconds[] = {5, 9, 9};
    for (std::size_t i = 0; i < ids.size(); ++i) {
        // The middle one the phone system will not hand back by Answer; Answer Longest takes it.
        TCall *call = Held(ids[i], i == 1 ? CallCauses::HeldForTransfer : CallCauses::None);
        ASSERT_NE(call, nullptr);
        frame->AddHeldCall(call);
    }
    // The seconds are set once all rows are in, and by ID, so they land on the right calls
    // whatever the sort order.
    for (std::size_t i = 0; i < ids.size(); ++i)
        frame->GetEntry(frame->FindHeldCall(IdText(ids[i])))->heldSeconds = seconds[i];
    // Setting up the calls may leave packets behind; without this the count of one below would not
    // speak for the click alone.
    rig.cc.ClearRecords();
    frame->AnswerLongestMenuItemClick();
    const auto packets = Requests(1);
    ASSERT_EQ(packets.size(), 1u);
    EXPECT_EQ(Command(packets[0]), CMRecall);
    EXPECT_TRUE(Names(packets[0], IdText(ids[1])));
}

TEST_F(OnHoldFrameTest, AnswerRecallsTheSelectedCallUnlessHeldForTransfer) {
    TCall *plain = Held({3, 30, 3});
    TCall *refused = Held({3, 31, 3}, CallCauses::HeldForTransfer);
    ASSERT_NE(plain, nullptr);
    ASSERT_NE(refused, nullptr);
    frame->AddHeldCall(plain);
    frame->AddHeldCall(refused);
    rig.cc.ClearRecords();
    // The row is selected but its hold cause is HeldForTransfer, so Answer ends without a request.
    Select(frame->FindHeldCall(refused->Id()));
    frame->AnswerHeldCallMenuItemClick();
    EXPECT_TRUE(NothingSent());

    Select(frame->FindHeldCall(plain->Id()));
    host.MainFormActive = false;
    // A double click answers the selected row like the menu item does, but it also asks the host
    // whether the main window is active.
    frame->HeldCallsListViewDblClick();
    EXPECT_TRUE(NothingSent()) << "only while the main window is active";
    host.MainFormActive = true;
    frame->HeldCallsListViewDblClick();
    const auto packets = Requests(1);
    ASSERT_EQ(packets.size(), 1u);
    EXPECT_EQ(Command(packets[0]), CMRecall);
    EXPECT_TRUE(Names(packets[0], plain->Id()));
    // The flag outlasts the double click itself and is reset by the end of a drag.
    EXPECT_TRUE(frame->DoubleClicked());
    frame->HeldCallsListViewEndDrag();
    EXPECT_FALSE(frame->DoubleClicked());
}

TEST_F(OnHoldFrameTest, ButtonsFollowConnectionRowsAndSelection) {
    const std::vector<bool> none(8, false);
    // Having rows is enough for Answer Longest and Conference, while Answer and Transfer also need
    // a selected row.
    const std::vector<bool> rowsOnly = {false, false, true, true, true, true, false, false};
    const std::vector<bool> all(8, true);
    frame->UpdateButtons();
    EXPECT_EQ(Enabled(), none) << "no rows";
    TCall *call = Held({4, 40, 4});
    ASSERT_NE(call, nullptr);
    frame->AddHeldCall(call);
    // No UpdateButtons call comes between, so adding a row has to refresh the buttons itself; the
    // same goes for the selection changes below.
    EXPECT_EQ(Enabled(), all) << "the new row is selected";
    SelectNone();
    EXPECT_EQ(Enabled(), rowsOnly);
    Select(0);
    EXPECT_EQ(Enabled(), all);
    // A phone system that joins no calls: Conference is off.
    host.ConferenceSupport = false;
    frame->UpdateButtons();
    EXPECT_EQ(Enabled(), (std::vector<bool>{true, true, true, true, false, false, true, true}));
    // Conference support is switched back on first, so the closed connection is the reason that
    // everything goes off.
    host.ConferenceSupport = true;
    ASSERT_TRUE(rig.engine->CloseAndWait());
    frame->UpdateButtons();
    EXPECT_EQ(Enabled(), none) << "not connected";
}

TEST_F(OnHoldFrameTest, ConferenceAndTransferCommands) {
    TCall *call = Held({5, 50, 5});
    ASSERT_NE(call, nullptr);
    frame->AddHeldCall(call);
    frame->TransferHeldCallMenuItemClick();
    // Transfer sends the selected call to the host's dial pad rather than a request of its own.
    EXPECT_EQ(host.DialPadTransfers, std::vector<TCall *>{call});
    rig.cc.ClearRecords();
    // The engine is asked directly first, and its packets serve as the pattern. The menu item must
    // then produce the same packets, content included.
    ASSERT_TRUE(rig.engine->Conference());
    const auto expected = Requests(1);
    rig.cc.ClearRecords();
    frame->ConferenceHeldCallsMenuItemClick();
    const auto packets = Requests(1);
    ASSERT_EQ(packets.size(), 1u);
    EXPECT_EQ(packets, expected) << "the engine's conference request";
    SelectNone();
    frame->TransferHeldCallMenuItemClick();
    EXPECT_EQ(host.DialPadTransfers.size(), 1u) << "nothing selected, nothing transferred";
}

TEST_F(OnHoldFrameTest, DropOfTheCurrentCallFromTheCallInformationList) {
    QTreeWidget callInfoList;
    QTreeWidget otherList;
    // The frame accepts a drag from the list the host names here; another list or a null source is
    // refused.
    host.CallInfoListView = &callInfoList;
    const CMCallId id{6, 60, 6};
    TCall *call = Incoming(id);
    ASSERT_NE(call, nullptr);
    host.SetCurrentCall(call);
    EXPECT_FALSE(frame->HeldCallsListViewDragOver(&callInfoList)) << "still ringing";
    rig.cc.ClearRecords();
    // The drop checks the call again and does not rely on DragOver having refused it, so a ringing
    // call sends nothing.
    frame->HeldCallsListViewDragDrop(&callInfoList);
    EXPECT_TRUE(NothingSent());

    FakeCallScript script = Script(id);
    ASSERT_TRUE(script.Connect());
    EXPECT_FALSE(frame->HeldCallsListViewDragOver(&otherList));
    EXPECT_FALSE(frame->HeldCallsListViewDragOver(nullptr));
    ASSERT_TRUE(frame->HeldCallsListViewDragOver(&callInfoList));
    // Now that the call is connected, dropping it asks the phone system to hold the host's current
    // call.
    frame->HeldCallsListViewDragDrop(&callInfoList);
    const auto packets = Requests(1);
    ASSERT_EQ(packets.size(), 1u);
    EXPECT_EQ(Command(packets[0]), CMLocalHold);
}

TEST_F(OnHoldFrameTest, ClearReleasesEveryRow) {
    TCall *a = Held({7, 70, 7});
    TCall *b = Held({7, 71, 7});
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    const int countA = a->RefCount();
    frame->AddHeldCall(a);
    frame->AddHeldCall(b);
    frame->Clear();
    EXPECT_EQ(frame->GetHeldCallCount(), 0);
    EXPECT_EQ(a->RefCount(), countA);
    // The destructor clears too: the last row's reference goes with the frame (checked at the end).
    frame->AddHeldCall(b);
}

TEST_F(OnHoldFrameTest, LanguageSetsTheColumnCaptions) {
    const QString file = Path(S("deu.ini"));
    // From is left out of the file on purpose, so its caption falls back to the English text while
    // the other two are translated.
    WriteBytes(file, QByteArray("[Messages]\nHeld=Gehalten\nTo=An\n"));
    TLanguage language(nullptr);
    language.SetLanguageFile(file);
    g_Language = &language;
    frame->UpdateLanguage();
    EXPECT_EQ(frame->HeldCallsListView->headerItem()->text(TOnHold::HeldColumn), S("Gehalten"));
    EXPECT_EQ(frame->HeldCallsListView->headerItem()->text(TOnHold::ToColumn), S("An"));
    EXPECT_EQ(frame->HeldCallsListView->headerItem()->text(TOnHold::FromColumn), S("From"));
    // The language object is local to this test, so the global pointer must be reset before the
    // object goes out of scope.
    g_Language = nullptr;
}

} // namespace
