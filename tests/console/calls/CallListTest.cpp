/*
 * Checks reference-counted call lists, call list items and queued-call lists through gtest cases.
 * The list tests compare a call's reference count before and after adding, finding and removing,
 * using either sessionless calls owned by the test or calls that the engine creates from set-up
 * messages. The queue tests replace the queue clock with a value held by the fixture, so waiting
 * times are exact and need no sleeping. That clock is shared by the lists in a test, and advancing
 * it moves the waits of calls already queued.
 */
#include "console/calls/Calllist.h"
#include "console/calls/QueuedCall.h"
#include "engine/CallCauses.h"

#include "engine/TelephonyEngine.h"
#include "tests/support/TestText.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// A call of no session, held by the test until Drop (or its end).
class OwnCall {
public:
    OwnCall() : m_Call(new TCall(nullptr)) {
        // The flag lives in this object, so a test can ask about destruction without touching a
        // call that may already be gone.
        m_Call->OnDestroy = [this](QObject *) { m_Destroyed = true; };
    }
    ~OwnCall() {
        // Once the call has been destroyed m_Call dangles, and even resetting its callback would
        // touch freed memory.
        if (m_Destroyed)
            return;
        // Whoever holds the call longer must not reach this object.
        m_Call->OnDestroy = nullptr;
        Drop();
    }
    // A copy would release the same reference a second time, while the callback would still report
    // to the first object.
    OwnCall(const OwnCall &) = delete;
    OwnCall &operator=(const OwnCall &) = delete;
    TCall *get() const { return m_Call; }
    // Gives up the test's single reference. The flags make a repeated call do nothing, so the
    // destructor can follow an explicit Drop.
    void Drop() {
        if (!m_Dropped && !m_Destroyed) {
            m_Dropped = true;
            m_Call->Release();
        }
    }
    bool Destroyed() const { return m_Destroyed; }

private:
    TCall *m_Call;
    bool m_Dropped = false;
    bool m_Destroyed = false;
};

TEST(CallList, SameCallAddedTwiceHoldsOneReference) {
    OwnCall a;
    OwnCall b;
    TCallList list;
    EXPECT_EQ(list.AddCallItem(a.get()), 0);
    EXPECT_EQ(list.AddCallItem(b.get()), 1);
    // Adding a listed call returns its existing index and takes no further reference: the count of
    // 2 below is the test's plus the list's.
    EXPECT_EQ(list.AddCallItem(a.get()), 0);
    EXPECT_EQ(list.Count(), 2);
    EXPECT_EQ(a.get()->RefCount(), 2);
    EXPECT_EQ(list.RemoveCallItem(a.get()), 0);
    EXPECT_EQ(a.get()->RefCount(), 1);
    EXPECT_EQ(list.RemoveCallItem(a.get()), -1);
    // With index 0 removed, b moves down from 1 to 0.
    EXPECT_EQ(list.GetItem(0)->Call(), b.get());
}

TEST(CallList, RemovalReleasesTheLastReference) {
    OwnCall a;
    TCallList list;
    ASSERT_EQ(list.AddCallItem(a.get()), 0);
    // From here the list holds the last reference. The pointer stays valid for RemoveCallItem, and
    // after that only the flag is read.
    a.Drop();
    EXPECT_FALSE(a.Destroyed());
    EXPECT_EQ(list.RemoveCallItem(a.get()), 0);
    EXPECT_TRUE(a.Destroyed());
    EXPECT_EQ(list.Count(), 0);
}

TEST(CallList, ClearItemsAndDestructorRelease) {
    OwnCall a;
    OwnCall b;
    {
        // The inner scope ends the list while both calls are still held, so their counts can be
        // read after its destructor.
        TCallList list;
        list.AddCallItem(a.get());
        list.AddCallItem(b.get());
        list.ClearItems();
        EXPECT_EQ(list.Count(), 0);
        EXPECT_EQ(a.get()->RefCount(), 1);
        // Refilling shows that a cleared list is usable again and gives the destructor references
        // to release.
        list.AddCallItem(a.get());
        list.AddCallItem(b.get());
        EXPECT_EQ(b.get()->RefCount(), 2);
    }
    EXPECT_EQ(a.get()->RefCount(), 1);
    EXPECT_EQ(b.get()->RefCount(), 1);
}

TEST(CallList, FindCallItemByObject) {
    OwnCall a;
    OwnCall b;
    TCallList list;
    list.AddCallItem(a.get());
    EXPECT_EQ(list.FindCallItem(b.get(), false), nullptr);
    EXPECT_EQ(list.Count(), 1);
    // The second argument decides what a miss does: false returns null and leaves the list alone,
    // true appends the call and returns its new item.
    TCallListItem *added = list.FindCallItem(b.get(), true);
    ASSERT_NE(added, nullptr);
    EXPECT_EQ(added->Call(), b.get());
    EXPECT_EQ(list.FindCallItem(b.get(), true), added);
    EXPECT_EQ(b.get()->RefCount(), 2);
    // A null call is refused even when adding is asked for, so the list still has two items and
    // index 2 below is just past the end.
    EXPECT_EQ(list.FindCallItem(nullptr, true), nullptr);
    EXPECT_EQ(list.AddCallItem(nullptr), -1);
    EXPECT_EQ(list.RemoveCallItem(nullptr), -1);
    EXPECT_EQ(list.GetItem(-1), nullptr);
    EXPECT_EQ(list.GetItem(2), nullptr);
}

TEST(CallListItem, FreshItemAndItemWithoutCall) {
    OwnCall a;
    TCallListItem item(a.get());
    EXPECT_EQ(item.RecallCause(), 0);
    EXPECT_TRUE(item.TransferTarget().isEmpty());
    EXPECT_TRUE(item.ScriptFile.isEmpty());
    EXPECT_TRUE(item.MediaFile.isEmpty());
    EXPECT_FALSE(item.MediaPlaying);

    TCallListItem empty(nullptr);
    // Without a call there is nothing to save; the cause has to stay 0.
    empty.SaveRecallInfo();
    EXPECT_EQ(empty.RecallCause(), 0);
    EXPECT_EQ(empty.Call(), nullptr);
}

// Calls with identifiers, states and causes come from the engine's own message handling.
class CallListWithEngine : public ::testing::Test {
protected:
    // Feeds a set-up message to the engine and looks the resulting call up by its text identifier,
    // so part2 = 20 gives "1.20.3". The caller gets no reference of its own.
    TCall *SetupCall(std::int32_t part2, int cause, const QString &reminder = QString()) {
        CMMessage msg;
        msg.command = CMSetup;
        msg.callid = CMCallId{1, part2, 3};
        msg.cause = cause;
        msg.info3.text = reminder;
        engine.NotifyCMMsg(msg, MSG_CMMSG);
        return engine.Find(QStringLiteral("1.%1.3").arg(part2));
    }

    // Declared before the list, so it is destroyed after it: the list releases its calls while the
    // engine still exists.
    TTelephonyEngine engine;
    TCallList list;
};

TEST_F(CallListWithEngine, FindsByIdentifierAndFirstIncomingCall) {
    // The fixture's list outlives this local and keeps the call. OwnCall therefore detaches its
    // callback before it goes.
    OwnCall idle;
    list.AddCallItem(idle.get());
    EXPECT_EQ(list.FindIncomingCall(), nullptr);

    TCall *first = SetupCall(2, CallCauses::NewCall);
    TCall *second = SetupCall(20, CallCauses::NewCall);
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    ASSERT_EQ(first->ConnectionState(), CSIncoming);
    // Added in the reverse of their creation order, so the result shows that the search follows
    // the list and not the age of the calls.
    list.AddCallItem(second);
    list.AddCallItem(first);
    EXPECT_EQ(list.FindIncomingCall(), second);
    EXPECT_EQ(list.FindCallItemById(Q("1.2.3"))->Call(), first);
    EXPECT_EQ(list.FindCallItemById(Q("1.20.3"))->Call(), second);
    // Identifiers match as whole text: a leading part does not count, and a leading space is not
    // trimmed.
    EXPECT_EQ(list.FindCallItemById(Q("1.2")), nullptr);
    EXPECT_EQ(list.FindCallItemById(Q(" 1.2.3")), nullptr);
    // The idle call has no identifier yet.
    EXPECT_EQ(list.FindCallItemById(QString())->Call(), idle.get());
    // One reference is the engine's, the other the list's.
    EXPECT_EQ(first->RefCount(), 2);
}

TEST_F(CallListWithEngine, SaveAndClearRecallInfo) {
    TCall *returned = SetupCall(5, CallCauses::RecallWhenFree, Q("205"));
    ASSERT_NE(returned, nullptr);
    TCallListItem *item = list.GetItem(list.AddCallItem(returned));
    ASSERT_NE(item, nullptr);
    // The call already carries the cause, but the item takes it over only when SaveRecallInfo is
    // called.
    EXPECT_EQ(item->RecallCause(), 0);
    item->SaveRecallInfo();
    EXPECT_EQ(item->RecallCause(), CallCauses::RecallWhenFree);
    EXPECT_EQ(item->TransferTarget(), Q("205"));
    item->ClearRecallInfo();
    EXPECT_EQ(item->RecallCause(), 0);
    EXPECT_TRUE(item->TransferTarget().isEmpty());
}

// A clock the test moves by hand.
class QueueTest : public ::testing::Test {
protected:
    QueueTest() : now(QDateTime(QDate(2024, 3, 1), QTime(9, 0, 0))) {
        // The callback reads now at each call, so Advance affects lists that already exist. It
        // captures this, which is why the destructor has to replace it.
        SetQueueClock([this] { return now; });
    }
    ~QueueTest() override { SetQueueClock(nullptr); }
    void Advance(int ms) { now = now.addMSecs(ms); }

    QDateTime now;
};

TEST_F(QueueTest, KindsDecideWhatIsAddedAndRemoved) {
    struct Case {
        int kind;
        bool recall;
        bool accepted;
    };
    const std::vector<Case> cases = {
        {QueueAllCalls, false, true},  {QueueAllCalls, true, true},    {QueueNoRecalls, false, true},
        {QueueNoRecalls, true, false}, {QueueRecallsOnly, true, true}, {QueueRecallsOnly, false, false},
    };
    for (const Case &c : cases) {
        TQueuedCallList list(c.kind);
        EXPECT_EQ(list.AddCall(Q("1.2.3"), c.recall), c.accepted ? 0 : -1) << c.kind << c.recall;
        EXPECT_EQ(list.Count(), c.accepted ? 1 : 0) << c.kind << c.recall;
        // A removal the kind refuses is -1 even for a listed call.
        TQueuedCallList listed(c.kind);
        // The seed uses the recall flag that the kind accepts, so there is an entry to refuse. For
        // QueueNoRecalls with recall true, 9.9.9 is added as false, its removal as true gives -1,
        // and the count stays 1.
        ASSERT_EQ(listed.AddCall(Q("9.9.9"), c.kind == QueueRecallsOnly), 0);
        EXPECT_EQ(listed.RemoveCall(Q("9.9.9"), c.recall), c.accepted ? 0 : -1) << c.kind << c.recall;
        EXPECT_EQ(listed.Count(), c.accepted ? 0 : 1) << c.kind << c.recall;
    }
}

TEST_F(QueueTest, RemoveReportsTheIndexOrMinusOne) {
    TQueuedCallList list(QueueAllCalls);
    list.AddCall(Q("a"), false);
    list.AddCall(Q("b"), true);
    EXPECT_EQ(list.RemoveCall(Q("c"), false), -1);
    // The reported index is the one before removal. Only index 0 remains afterwards, so Delete(1)
    // fails.
    EXPECT_EQ(list.RemoveCall(Q("b"), true), 1);
    EXPECT_EQ(list.Delete(1), -1);
    EXPECT_EQ(list.Delete(0), 0);
    EXPECT_EQ(list.Count(), 0);
}

TEST_F(QueueTest, AddingAListedCallKeepsItsArrival) {
    TQueuedCallList list(QueueAllCalls);
    ASSERT_EQ(list.AddCall(Q("1.2.3"), false), 0);
    Advance(5500);
    // Adding again updates the recall flag but neither the place nor the arrival; 5500 ms then
    // count as 5 whole seconds.
    EXPECT_EQ(list.AddCall(Q("1.2.3"), true), 0);
    EXPECT_EQ(list.Count(), 1);
    EXPECT_TRUE(list.GetCall(0)->Recall());
    EXPECT_EQ(list.GetCall(0)->GetWaitTime(), 5);
    EXPECT_EQ(list.GetRecallCount(), 1);
}

TEST_F(QueueTest, ACallThatRangAndComesBackKeepsItsFirstArrivalAndItsPlace) {
    TQueuedCallList list(QueueAllCalls);
    list.AddCall(Q("204"), false);
    Advance(20000);
    list.AddCall(Q("205"), false);
    Advance(40000);
    // 204 rings the operator, who turns it down: it leaves the queue and joins it again.
    ASSERT_EQ(list.RemoveCall(Q("204"), false), 0);
    Advance(1000);
    EXPECT_EQ(list.AddCall(Q("204"), false), 0) << "in front of the one who came after it";
    ASSERT_EQ(list.Count(), 2);
    EXPECT_EQ(list.GetCall(0)->CallId(), Q("204"));
    // 204 first came 20 + 40 + 1 = 61 seconds ago; 205 has waited only 41.
    EXPECT_EQ(list.GetLongestWaitTime(), 61);
    EXPECT_EQ(list.FindLongestWaiting()->CallId(), Q("204"));
    // Two that came at the same moment keep their order too.
    TQueuedCallList same(QueueAllCalls);
    same.AddCall(Q("a"), false);
    same.AddCall(Q("b"), false);
    same.RemoveCall(Q("a"), false);
    // The arrival times are equal here, so time alone could not put a back in front of b.
    EXPECT_EQ(same.AddCall(Q("a"), false), 0);
    // A call never seen before is new; after a clear every call is.
    EXPECT_EQ(list.AddCall(Q("206"), false), 2);
    EXPECT_EQ(list.GetCall(2)->GetWaitTime(), 0);
    list.RemoveCall(Q("205"), false);
    // Clearing also forgets the arrivals of calls removed earlier. Otherwise 205 would come back
    // with a wait of 41 seconds instead of 0.
    list.ClearAll();
    list.AddCall(Q("205"), false);
    EXPECT_EQ(list.GetLongestWaitTime(), 0);
}

TEST_F(QueueTest, LongestWaitAndRecallCount) {
    TQueuedCallList empty(QueueAllCalls);
    EXPECT_EQ(empty.FindLongestWaiting(), nullptr);
    EXPECT_EQ(empty.GetLongestWaitTime(), 0);

    TQueuedCallList list(QueueAllCalls);
    list.AddCall(Q("a"), false);
    list.AddCall(Q("b"), true);
    // Less than a whole second counts as 0, and with no wait above 0 there is no longest waiting
    // call. One more millisecond changes that.
    Advance(999);
    EXPECT_EQ(list.FindLongestWaiting(), nullptr);
    EXPECT_EQ(list.GetLongestWaitTime(), 0);
    Advance(1);
    list.AddCall(Q("c"), false);
    // a and b wait equally: the first of them.
    EXPECT_EQ(list.FindLongestWaiting(), list.GetCall(0));
    Advance(2000);
    EXPECT_EQ(list.GetLongestWaitTime(), 3);
    EXPECT_EQ(list.GetRecallCount(), 1);

    TQueuedCallList recalls(QueueRecallsOnly);
    recalls.AddCall(Q("r"), true);
    // The kind outweighs the flag in the recall count: a recalls-only list still counts 1 here,
    // and a no-recalls list still counts 0 below.
    recalls.SetRecall(0, false);
    EXPECT_EQ(recalls.GetRecallCount(), 1);
    TQueuedCallList noRecalls(QueueNoRecalls);
    noRecalls.AddCall(Q("n"), false);
    noRecalls.SetRecall(0, true);
    EXPECT_EQ(noRecalls.GetRecallCount(), 0);
}

// One reply text and the identifiers with recall flags expected from it, in list order.
struct QueueReplyCase {
    const char *name;
    int kind;
    QString reply;
    std::vector<std::pair<QString, bool>> calls;
};

TEST_F(QueueTest, ParseQueueListLines) {
    // The second field is the identifier and the fourth the recall flag. A line needs a fourth
    // field with content, while an empty third one still holds its place. The flag must be exactly
    // "1": neither " 1" nor "11" marks a recall.
    const std::vector<QueueReplyCase> cases = {
        {"recall", QueueAllCalls, Q("q,1.2.3,x,1"), {{Q("1.2.3"), true}}},
        {"three fields skipped", QueueAllCalls, Q("q,1.2.3,x"), {}},
        {"three fields and a comma skipped", QueueAllCalls, Q("q,1.2.3,x,"), {}},
        {"extra fields, not a recall", QueueAllCalls, Q("q,1.2.3,x,0,extra"), {{Q("1.2.3"), false}}},
        {"empty field counts", QueueAllCalls, Q("q,1.2.3,,1"), {{Q("1.2.3"), true}}},
        {"only 1 marks a recall", QueueAllCalls, Q("q,a,x, 1\nq,b,x,11"), {{Q("a"), false}, {Q("b"), false}}},
        {"line breaks",
         QueueAllCalls,
         Q("q,a,x,0\r\nq,b,x,1\rq,c,x,0\n\n"),
         {{Q("a"), false}, {Q("b"), true}, {Q("c"), false}}},
        {"kind 1 skips recalls", QueueNoRecalls, Q("q,a,x,1\nq,b,x,0"), {{Q("b"), false}}},
        {"kind 2 skips others", QueueRecallsOnly, Q("q,a,x,1\nq,b,x,0"), {{Q("a"), true}}},
        {"nothing usable", QueueAllCalls, Q(""), {}},
    };
    for (const QueueReplyCase &c : cases) {
        TQueuedCallList list(c.kind);
        list.ParseQueueList(c.reply);
        ASSERT_EQ(list.Count(), static_cast<int>(c.calls.size())) << c.name;
        for (std::size_t i = 0; i < c.calls.size(); ++i) {
            EXPECT_EQ(list.GetCall(static_cast<int>(i))->CallId(), c.calls[i].first) << c.name;
            EXPECT_EQ(list.GetCall(static_cast<int>(i))->Recall(), c.calls[i].second) << c.name;
            EXPECT_FALSE(list.GetCall(static_cast<int>(i))->Stale()) << c.name;
        }
    }
}

TEST_F(QueueTest, SecondReplyKeepsArrivalTimesAndDropsCallsNoLongerNamed) {
    TQueuedCallList list(QueueAllCalls);
    list.ParseQueueList(Q("q,A,x,0\nq,B,x,0\n"));
    const QDateTime arrival = list.GetCall(1)->ArrivalTime();
    Advance(7000);
    // The second reply is merged, not appended: A is dropped, B keeps its arrival but takes the
    // new recall flag and moves to index 0, and C starts with a wait of 0.
    list.ParseQueueList(Q("q,B,x,1\nq,C,x,0\n"));
    ASSERT_EQ(list.Count(), 2);
    EXPECT_EQ(list.GetCall(0)->CallId(), Q("B"));
    EXPECT_EQ(list.GetCall(0)->ArrivalTime(), arrival);
    EXPECT_TRUE(list.GetCall(0)->Recall());
    EXPECT_EQ(list.GetCall(0)->GetWaitTime(), 7);
    EXPECT_EQ(list.GetCall(1)->CallId(), Q("C"));
    EXPECT_EQ(list.GetCall(1)->GetWaitTime(), 0);
    EXPECT_EQ(list.GetLongestWaitTime(), 7);

    // A reply without a usable line empties the list.
    list.ParseQueueList(Q("garbage"));
    EXPECT_EQ(list.Count(), 0);
}

TEST_F(QueueTest, StaleMarksAndClear) {
    TQueuedCallList list(QueueAllCalls);
    list.AddCall(Q("a"), false);
    list.AddCall(Q("b"), false);
    list.MarkAllStale();
    // Setting the flag also lifts the stale mark, so b survives DeleteStale and a does not. Index
    // 7 is out of range and is ignored.
    list.SetRecall(1, true);
    list.SetRecall(7, true);
    list.DeleteStale();
    ASSERT_EQ(list.Count(), 1);
    EXPECT_EQ(list.GetCall(0)->CallId(), Q("b"));
    list.ClearAll();
    EXPECT_EQ(list.Count(), 0);
    EXPECT_EQ(list.GetCall(0), nullptr);
}

TEST_F(QueueTest, CallQueueBindsANameToAListOfItsKind) {
    // The queue creates its own list and hands its kind on to it.
    TCallQueue queue(Q("Sales"), QueueRecallsOnly);
    EXPECT_EQ(queue.Name(), Q("Sales"));
    EXPECT_EQ(queue.Kind(), QueueRecallsOnly);
    ASSERT_NE(queue.List(), nullptr);
    EXPECT_EQ(queue.List()->Kind(), QueueRecallsOnly);
}

} // namespace
