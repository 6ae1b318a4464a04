/*
 * Checks the wait list frame by playing scripted messages to the engine and handing the resulting
 * calls to the frame. UDisplay turns a call's state and cause into a row with an image, an update
 * of that row or its removal, and each row holds one reference to its call. The host records what
 * the frame asks of the main window, such as panels, scripts and drags, while the rig records the
 * commands sent. Tests therefore clear those records after their set-up, where earlier traffic
 * would blur the result.
 */
#include "console/calls/CallWaitListFrame.h"
#include "engine/CallCauses.h"
#include "tests/console/calls/CallFramesRig.h"

#include <memory>

namespace {

QString S(const char *text) {
    return QString::fromUtf8(text);
}

class CallWaitListFrameTest : public CallFramesTest {
protected:
    // The base set-up comes first because the frame is built with the host and the call list. The
    // callback lets the host reach the frame's item states, as FindersAndItemStates uses it.
    void SetUp() override {
        CallFramesTest::SetUp();
        frame = std::make_unique<TCallWaitList>(nullptr, nullptr, host, &calls);
        host.OnClearWaitListHighlight = [this] { return frame->ClearItemStates(); };
    }
    // Destroys the frame on request, ahead of the fixture's own destruction; a second reset would
    // do nothing.
    void FreeFrames() override { frame.reset(); }

    // Brings an incoming call to connected with the given cause, which decides whether the frame
    // lists it. A failed step gives null, so tests check the pointer before using it.
    TCall *Connected(const CMCallId &id, int cause, const FakeRecords::Fields &fields = {}) {
        TCall *call = Incoming(id, fields);
        FakeCallScript script = Script(id);
        return call && script.Play(script.Own(CMConnect).Cause(cause)) ? call : nullptr;
    }
    TCall *RingingOut(const CMCallId &id) {
        TCall *call = Dialling(id, {{18, "301"}});
        FakeCallScript script = Script(id);
        return call && script.Alerting() ? call : nullptr;
    }
    // A call of the own extension that is idle but known to come in (the first set-up had no cause
    // that makes it ring).
    TCall *IdleIncoming(const CMCallId &id, int cause) {
        // The information is set up before any message is played, so it is ready when the engine
        // asks for it.
        ServeInfo(id, true, {{23, "2009"}});
        FakeCallScript script = Script(id);
        if (!script.Play(script.Own(CMSetup).Cause(cause)))
            return nullptr;
        // Waits for the call's information as well, since the frame needs more than the bare state
        // to judge an idle call.
        if (!PlayAndWaitInfo([&] { return script.Play(script.Own(CMInformation).Cause(cause)); }))
            return nullptr;
        return Find(id);
    }
    // Makes the call's row the current one. The call must be listed: otherwise the row is -1, Qt
    // finds no item for it and the current item is cleared instead.
    void Select(TCall *call) {
        frame->CallsWaitListView->setCurrentItem(
            frame->CallsWaitListView->topLevelItem(frame->FindCall(call->Id())));
    }
    QString Text(int row, int column) const {
        return frame->CallsWaitListView->topLevelItem(row)->text(column);
    }
    // Silence can only be judged after a wait, so events run for 100 ms to let a late packet show
    // up. Call it only after ClearRecords, or packets from the set-up count too.
    bool NothingSent() {
        PumpEventsFor(100);
        return rig.cc.Packets().empty();
    }

    std::unique_ptr<TCallWaitList> frame;
};

TEST_F(CallWaitListFrameTest, UDisplayByState) {
    struct Case {
        const char *name;
        std::function<TCall *()> make;
        int image; // 0: no row
    };
    // State alone does not decide: a connected call gets a row with ConnectedWaiting but not with
    // cause 0, and a held one with HeldByNewCall but not after a plain hold.
    const std::vector<Case> cases = {
        {"ringing",
         [&] {
             return Incoming({1, 10, 1});
         },
         TCallWaitList::AlertingImage},
        {"dialling",
         [&] {
             return Dialling({1, 11, 1});
         },
         TCallWaitList::OutgoingImage},
        {"ringing out",
         [&] {
             return RingingOut({1, 12, 1});
         },
         TCallWaitList::OutgoingImage},
        {"connected, waiting",
         [&] {
             return Connected({1, 13, 1}, CallCauses::ConnectedWaiting);
         },
         TCallWaitList::ConnectedImage},
        {"connected, other cause",
         [&] {
             return Connected({1, 14, 1}, 0);
         },
         0},
        {"held by a new call",
         [&] {
             TCall *call = Connected({1, 15, 1}, 0);
             FakeCallScript script = Script({1, 15, 1});
             return call && script.Play(script.Own(CMLocalHold).Cause(CallCauses::HeldByNewCall)) ? call
                                                                                                  : nullptr;
         },
         TCallWaitList::HeldImage},
        {"held",
         [&] {
             TCall *call = Connected({1, 16, 1}, 0);
             FakeCallScript script = Script({1, 16, 1});
             return call && script.Hold() ? call : nullptr;
         },
         0},
        {"idle, new on the own extension",
         [&] {
             return IdleIncoming({1, 17, 1}, 0);
         },
         TCallWaitList::ConnectedImage},
        {"idle, still alerting",
         [&] {
             return IdleIncoming({1, 18, 1}, CallCauses::SilentRelease);
         },
         0},
    };
    // With the wait list marked as shown, the second row does not ask the host to bring it up.
    host.WaitListShown = true;
    for (const Case &c : cases) {
        TCall *call = c.make();
        ASSERT_NE(call, nullptr) << c.name;
        // Taken after the call has reached its state, because the engine's own references vary
        // with it. Any difference after UDisplay is then the row's.
        const int count = call->RefCount();
        frame->UDisplay(call);
        const int row = frame->FindCall(call->Id());
        if (c.image == 0) {
            EXPECT_EQ(row, -1) << c.name;
            EXPECT_EQ(call->RefCount(), count) << c.name;
        } else {
            ASSERT_GE(row, 0) << c.name;
            EXPECT_EQ(frame->GetImageIndex(row), c.image) << c.name;
            EXPECT_EQ(call->RefCount(), count + 1) << c.name;
        }
    }
    // Six of the nine cases have an image; the connected one with another cause, the plainly held
    // one and the still alerting one leave no row.
    EXPECT_EQ(frame->GetCount(), 6);
    frame->UDisplay(nullptr);
    EXPECT_EQ(frame->GetCount(), 6);
}

TEST_F(CallWaitListFrameTest, ARowFollowsItsCallUntilItIsDisconnected) {
    const CMCallId id{2, 20, 2};
    TCall *call = Incoming(id, {{23, "2003"}});
    ASSERT_NE(call, nullptr);
    const int count = call->RefCount();
    frame->UDisplay(call);
    ASSERT_EQ(frame->GetCount(), 1);
    EXPECT_EQ(frame->GetImageIndex(0), TCallWaitList::AlertingImage);
    // The text is the name, a space and the number in brackets, so an empty name leaves the
    // leading space.
    EXPECT_EQ(Text(0, TCallWaitList::FromColumn), S(" (2003)")) << "no name for the caller";
    EXPECT_EQ(call->RefCount(), count + 1);
    EXPECT_TRUE(host.Traced("CWList::UDisplay: CallId=2.20.2,ConnectionState=1,CallingNumber=2003, "
                            "CalledNumber=,Type=0"));
    EXPECT_TRUE(host.Traced("CWList::UDisplay: CallsWaitListViewCount=1"));

    FakeCallScript script = Script(id);
    ASSERT_TRUE(script.Play(script.Own(CMConnect).Cause(CallCauses::ConnectedWaiting)));
    call->SetTag(S("VIP"));
    // The engine holds its active call too.
    const int connected = call->RefCount();
    frame->UDisplay(call);
    ASSERT_EQ(frame->GetCount(), 1);
    EXPECT_EQ(frame->GetImageIndex(0), TCallWaitList::ConnectedImage);
    EXPECT_EQ(Text(0, TCallWaitList::NotesColumn), S("VIP"));
    EXPECT_EQ(call->RefCount(), connected) << "no second reference";

    // Connected with another cause: a listed row still takes notes and image.
    ASSERT_TRUE(script.Play(script.Own(CMLocalHold).Cause(CallCauses::HeldByNewCall)));
    frame->UDisplay(call);
    EXPECT_EQ(frame->GetImageIndex(0), TCallWaitList::HeldImage);
    ASSERT_TRUE(script.Play(script.Own(CMConnectAck)));
    call->SetTag(S("back"));
    frame->UDisplay(call);
    EXPECT_EQ(frame->GetImageIndex(0), TCallWaitList::ConnectedImage);
    EXPECT_EQ(Text(0, TCallWaitList::NotesColumn), S("back"));

    ASSERT_TRUE(script.Play(script.Copied(CMReleaseComp).Cause(CallCauses::NewCall)));
    ASSERT_EQ(call->ConnectionState(), CSDisconnected);
    // Counted after the disconnect, so that references the engine gives up by itself are not
    // mistaken for the row's.
    const int listed = call->RefCount();
    frame->UDisplay(call);
    EXPECT_EQ(frame->GetCount(), 0);
    EXPECT_EQ(call->RefCount(), listed - 1) << "the row's reference released";
}

TEST_F(CallWaitListFrameTest, ACallWithoutPartiesIsNeverAdded) {
    // No engine call lacks an identifier: a call of no session stands in.
    TCall *bare = new TCall(nullptr);
    met.emplace_back(bare);
    frame->AddOrUpdateCall(bare);
    EXPECT_EQ(frame->GetCount(), 0);
    EXPECT_EQ(bare->RefCount(), 1);
    EXPECT_TRUE(host.Traced("CWList::UDisplay: CallsWaitListViewCount=0"));
    // The refused call was not retained, so this gives up the last reference, the one from its
    // creation.
    bare->Release();
}

TEST_F(CallWaitListFrameTest, TheSecondWaitingCallAsksForTheWaitList) {
    TCall *first = Incoming({3, 30, 3});
    TCall *second = Incoming({3, 31, 3});
    TCall *third = Incoming({3, 32, 3});
    ASSERT_TRUE(first && second && third);
    // WaitListShown is left unset here. One row is not enough to ask for the wait list; the second
    // row makes the single request, and the third finds it shown.
    frame->UDisplay(first);
    EXPECT_TRUE(host.CallInfoPanelShown.empty());
    frame->UDisplay(second);
    EXPECT_EQ(host.CallInfoPanelShown, std::vector<bool>{false});
    EXPECT_TRUE(host.Traced("ShowCallInformationPanel"));
    frame->UDisplay(third);
    EXPECT_EQ(host.CallInfoPanelShown.size(), 1u) << "already shown";
    // Defined only for exactly one row, so three rows give null.
    EXPECT_EQ(frame->GetSingleCall(), nullptr);
    // Rows start in arrival order; a column click sorts by that column's text.
    EXPECT_EQ(frame->GetCall(0), first);
    EXPECT_EQ(frame->GetCall(2), third);
    EXPECT_EQ(frame->SortColumn(), 1);
}

TEST_F(CallWaitListFrameTest, ColumnClickSortsByItsText) {
    // The call with the larger number is created and listed first, so arrival order and sorted
    // order differ.
    TCall *b = Incoming({3, 33, 3}, {{23, "2002"}});
    TCall *a = Incoming({3, 34, 3}, {{23, "2001"}});
    ASSERT_TRUE(a && b);
    host.WaitListShown = true;
    frame->UDisplay(b);
    frame->UDisplay(a);
    EXPECT_EQ(frame->GetCall(0), b);
    frame->CallsWaitListViewColumnClick(TCallWaitList::FromColumn);
    EXPECT_EQ(frame->GetCall(0), a);
    EXPECT_EQ(frame->GetCall(1), b);
    // The rows stand as a, b after the first click. Equal texts bring back b, a, so ties go by
    // arrival and not by the order currently shown.
    frame->CallsWaitListViewColumnClick(TCallWaitList::ToColumn);
    EXPECT_EQ(frame->GetCall(0), b) << "equal texts keep the order of arrival";
}

TEST_F(CallWaitListFrameTest, ConferenceRowIsAddedOnce) {
    const CMCallId id{4, 40, 4};
    FakeCallScript script = Script(id);
    // Both messages are conference copies. UDisplay passes over such a call, and only
    // AddConferenceCall lists it.
    ASSERT_TRUE(script.Play(FakeCallMessage::CopyConf(CMSetup, id).Info1(S("205")).Calling(S("206"))));
    ASSERT_TRUE(script.Play(FakeCallMessage::CopyConf(CMConnectAck, id)));
    TCall *call = Find(id);
    ASSERT_NE(call, nullptr);
    const int count = call->RefCount();
    frame->UDisplay(call);
    EXPECT_EQ(frame->GetCount(), 0) << "the conference row is managed apart";
    frame->AddConferenceCall(call);
    // The repeated call must add neither a row nor a reference.
    frame->AddConferenceCall(call);
    ASSERT_EQ(frame->GetCount(), 1);
    EXPECT_EQ(Text(0, TCallWaitList::ToColumn), S("Conference Call"));
    EXPECT_EQ(frame->GetImageIndex(0), TCallWaitList::ConnectedImage);
    EXPECT_EQ(frame->FindConferenceEntry(), 0);
    // Adding the conference row also selects it; the test itself selects nothing.
    EXPECT_EQ(frame->GetSelectedCall(), call);
    EXPECT_EQ(call->RefCount(), count + 1) << "the conference row holds a reference too";
    EXPECT_TRUE(frame->RemoveCallById(call->Id()));
    EXPECT_EQ(call->RefCount(), count);
    // The row is already gone, so removal by identifier and by index both report false.
    EXPECT_FALSE(frame->RemoveCallById(call->Id()));
    EXPECT_FALSE(frame->RemoveWaitCall(0));

    TCall *plain = Incoming({4, 41, 4});
    // An ordinary call is refused here just as null is, which keeps this entry point to conference
    // calls.
    frame->AddConferenceCall(plain);
    frame->AddConferenceCall(nullptr);
    EXPECT_EQ(frame->GetCount(), 0);
}

struct DoubleClickCase {
    const char *name;
    // Makes the waiting calls (the wait list shows them) and returns the one double-clicked.
    std::function<TCall *()> make;
    // The commands expected from the double-click, in the order they are sent.
    std::vector<std::uint8_t> commands;
};

TEST_F(CallWaitListFrameTest, DoubleClickSendsTheRequestOfTheCallsState) {
    host.WaitListShown = true;
    // Displays a call and passes it on, so a case can end with it. Null goes through to the check
    // in the loop.
    auto shown = [this](TCall *call) {
        if (call)
            frame->UDisplay(call);
        return call;
    };
    int part2 = 50;
    // Each call gets a new identifier, starting with 5.51.5, so nothing left from one case can be
    // taken for a call of the next.
    auto next = [&part2] { return CMCallId{5, ++part2, 5}; };
    // A ringing call is answered with CMConnect only when no other call is in the way and it rings
    // on the own extension; the other ringing cases use CMRecall. A call of the own that is still
    // ringing out is released first, so CCMRelease has to precede CMRecall.
    const std::vector<DoubleClickCase> cases = {
        {"ringing, nothing else: answered", [&] { return shown(Incoming(next())); }, {CMConnect}},
        {"ringing while the own call rings out: that one released first",
         [&] {
             shown(RingingOut(next()));
             return shown(Incoming(next()));
         },
         {CCMRelease, CMRecall}},
        {"ringing while another call rings in the call list",
         [&] {
             TCall *other = Incoming(next());
             calls.AddCallItem(other);
             return shown(Incoming(next()));
         },
         {CMRecall}},
        {"ringing, copied from another extension",
         [&] {
             const CMCallId id = next();
             FakeCallScript script = Script(id);
             script.Play(script.Copied(CMSetup));
             return shown(Find(id));
         },
         {CMRecall}},
        {"connected: held", [&] { return shown(Connected(next(), 9)); }, {CMLocalHold}},
        {"held: taken back",
         [&] {
             const CMCallId id = next();
             TCall *call = Connected(id, 0);
             FakeCallScript script = Script(id);
             script.Play(script.Own(CMLocalHold).Cause(CallCauses::HeldByNewCall));
             return shown(call);
         },
         {CMRecall}},
        {"idle on the own extension: the ringing-out call released, then taken",
         [&] {
             shown(RingingOut(next()));
             return shown(IdleIncoming(next(), 0));
         },
         {CCMRelease, CMRecall}},
    };
    for (const DoubleClickCase &c : cases) {
        TCall *call = c.make();
        ASSERT_NE(call, nullptr) << c.name;
        // Under load the call's information record may still be on its way: the row comes once it is.
        ASSERT_TRUE(PumpEventsUntil([&] {
            // Repeating this until the row appears does no harm, because a listed call is updated
            // and not added twice.
            frame->UDisplay(call);
            return frame->FindCall(call->Id()) >= 0;
        })) << c.name;
        Select(call);
        // Setting up the case sends packets as well; dropping them leaves only what the
        // double-click sends.
        rig.cc.ClearRecords();
        frame->CallsListViewDblClick();
        std::vector<std::uint8_t> sent = Commands(c.commands.size());
        EXPECT_EQ(sent, c.commands) << c.name;
        // The next case starts afresh.
        frame->Clear();
        // The rows and this list hold references of their own, so they let go before the engine
        // drops its calls.
        calls.ClearItems();
        rig.engine->Clear();
        // Gives whatever the clearing sets off time to arrive before the next case begins.
        PumpEventsFor(50);
    }
}

TEST_F(CallWaitListFrameTest, DoubleClickNeedsTheActiveMainWindowAndASelection) {
    host.WaitListShown = true;
    TCall *call = Incoming({6, 60, 6});
    ASSERT_NE(call, nullptr);
    frame->UDisplay(call);
    // Each condition is tested alone: first an active window without a selection, then a selection
    // with an inactive window.
    frame->CallsWaitListView->clearSelection();
    rig.cc.ClearRecords();
    frame->CallsListViewDblClick();
    EXPECT_FALSE(frame->DragArmed()) << "a double-click always disarms the next drag";
    EXPECT_TRUE(NothingSent());
    Select(call);
    host.MainFormActive = false;
    frame->CallsListViewDblClick();
    EXPECT_TRUE(NothingSent());
}

TEST_F(CallWaitListFrameTest, ADoubleClickThenADragOffersNoCall) {
    host.WaitListShown = true;
    TCall *current = Connected({7, 70, 7}, CallCauses::ConnectedWaiting);
    TCall *waiting = Incoming({7, 71, 7});
    ASSERT_TRUE(current && waiting);
    host.SetCurrentCall(current);
    frame->UDisplay(current);
    frame->UDisplay(waiting);
    Select(waiting);
    host.MainFormActive = false; // the double-click itself does nothing else
    frame->CallsListViewDblClick();
    // The refused start arms dragging again, so a double-click costs one drag and no more.
    EXPECT_EQ(frame->CallsWaitListViewStartDrag(), nullptr);
    EXPECT_TRUE(host.DraggedCalls.empty());
    EXPECT_TRUE(frame->DragArmed());
    EXPECT_EQ(frame->CallsWaitListViewStartDrag(), waiting) << "the following drag does";
    EXPECT_EQ(host.DraggedCall, waiting);
    frame->CallsWaitListViewEndDrag();
    EXPECT_EQ(host.DraggedCall, nullptr);

    // Only ringing and connected calls are offered.
    TCall *out = RingingOut({7, 72, 7});
    frame->UDisplay(out);
    Select(out);
    EXPECT_EQ(frame->CallsWaitListViewStartDrag(), nullptr);
    // The host's record holds the offered call and the null from the end of that drag. The refused
    // outgoing call adds no entry.
    EXPECT_EQ(host.DraggedCalls, (std::vector<TCall *>{waiting, nullptr}));
}

TEST_F(CallWaitListFrameTest, SelectingAnIncomingCallShowsItsScript) {
    host.WaitListShown = true;
    TCall *in = Incoming({8, 80, 8});
    TCall *out = Dialling({8, 81, 8});
    ASSERT_TRUE(in && out);
    frame->UDisplay(in);
    frame->UDisplay(out);
    // Displaying rows may already have shown a script, so counting starts here.
    host.ScriptsShown.clear();
    // The outgoing row is selected first, so that selecting the incoming one afterwards is a real
    // change of the current row.
    Select(out);
    frame->CallsListViewClick();
    EXPECT_TRUE(host.ScriptsShown.empty());
    Select(in);
    EXPECT_EQ(host.ScriptsShown, std::vector<TCall *>{in}) << "by the selection";
    frame->CallsListViewClick();
    EXPECT_EQ(host.ScriptsShown, (std::vector<TCall *>{in, in})) << "and by the click";
    host.MainFormActive = false;
    frame->CallsListViewClick();
    // The click on an inactive main window shows nothing, so the count stays at two.
    EXPECT_EQ(host.ScriptsShown.size(), 2u);
}

TEST_F(CallWaitListFrameTest, FindersAndItemStates) {
    host.WaitListShown = true;
    TCall *in = Incoming({9, 90, 9});
    ASSERT_NE(in, nullptr);
    frame->UDisplay(in);
    EXPECT_EQ(frame->GetSingleCall(), in);
    EXPECT_EQ(frame->FindOutgoingCall(), -1);
    TCall *out = Dialling({9, 91, 9});
    frame->UDisplay(out);
    // The outgoing call is the second row, hence index 1; index 2 below is past the end.
    EXPECT_EQ(frame->FindOutgoingCall(), 1);
    EXPECT_EQ(frame->FindConferenceEntry(), -1);
    EXPECT_EQ(frame->GetCall(2), nullptr);
    EXPECT_EQ(frame->GetEntry(-1), nullptr);
    // Part of an identifier finds nothing; the full one is 9.90.9.
    EXPECT_EQ(frame->FindCall(S("9.90")), -1);
    Select(in);
    ASSERT_TRUE(frame->CallsWaitListView->currentIndex().isValid());
    // Goes through the callback from SetUp to ClearItemStates and returns 2, one for each row.
    EXPECT_EQ(host.ClearWaitListHighlight(), 2);
    // Only the current index, which carries the highlight, is cleared. The selected call must
    // survive, since the selection decides what later actions apply to.
    EXPECT_FALSE(frame->CallsWaitListView->currentIndex().isValid());
    EXPECT_EQ(frame->GetSelectedCall(), in) << "the selection stays";
    frame->Clear();
    EXPECT_EQ(frame->GetCount(), 0);
}

} // namespace
