// Events, timers, thread message queues, WaitForAny and the lightweight semaphore.
#include "platform/WaitObjects.h"
#include "platform/Sync.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <thread>
#include <vector>

using namespace std::chrono_literals;

namespace {

using Clock = std::chrono::steady_clock;

// The cast drops fractions: 29.9 ms counts as 29. A check for at least 30 therefore passes only
// when 30 full milliseconds have gone by.
long long MsSince(Clock::time_point start) {
    return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count();
}

// Empties the calling thread's queue so that tests do not see each other's messages.
void DrainOwnQueue() {
    TThreadMessage m;
    // Passing true takes the message out, so each turn shortens the queue and the loop ends at the
    // first peek that finds nothing.
    while (PeekThreadMessage(m, true)) {
    }
}

} // namespace

// ---- events --------------------------------------------------------------------------------------

TEST(WaitObjectsEventObject, AutoResetIsConsumedByOneWait) {
    // The first argument chooses manual reset; false gives an event that a successful wait resets.
    TEventObject ev(false);
    EXPECT_FALSE(ev.IsSet());
    ev.SetEvent();
    // Looking with IsSet does not use up the signal: the wait on the next line still gets it. A
    // time-out of 0 makes WaitFor a mere poll.
    EXPECT_TRUE(ev.IsSet());
    EXPECT_TRUE(ev.WaitFor(0));
    EXPECT_FALSE(ev.IsSet());
    EXPECT_FALSE(ev.WaitFor(0));
}

TEST(WaitObjectsEventObject, ManualResetStaysSetUntilReset) {
    TEventObject ev(true);
    ev.SetEvent();
    EXPECT_TRUE(ev.WaitFor(0));
    EXPECT_TRUE(ev.WaitFor(0));
    // WaitForAny returns the index of the signalled object, here 0, and like WaitFor it leaves a
    // manual-reset event set.
    EXPECT_EQ(WaitForAny({&ev}, 0, false), 0);
    EXPECT_TRUE(ev.IsSet());
    ev.ResetEvent();
    EXPECT_FALSE(ev.IsSet());
    EXPECT_FALSE(ev.WaitFor(0));
}

TEST(WaitObjectsEventObject, InitialState) {
    // The second argument is the initial state. Both events begin set, but the automatic one has
    // just a single wait to give.
    TEventObject manual(true, true);
    TEventObject automatic(false, true);
    EXPECT_TRUE(manual.IsSet());
    EXPECT_TRUE(automatic.WaitFor(0));
    EXPECT_FALSE(automatic.WaitFor(0));
}

TEST(WaitObjectsEventObject, WaitTimesOut) {
    TEventObject ev(true);
    auto start = Clock::now();
    EXPECT_FALSE(ev.WaitFor(30));
    // The time is taken before the wait, so this fails if the wait gives up early.
    EXPECT_GE(MsSince(start), 30);
}

TEST(WaitObjectsEventObject, WakesWhenSetByAnotherThread) {
    TEventObject ev(false);
    auto start = Clock::now();
    std::thread setter([&] {
        // The pause makes it likely that the main thread is already waiting. The other order
        // passes too, as the event stays set until a wait takes it.
        std::this_thread::sleep_for(20ms);
        ev.SetEvent();
    });
    EXPECT_TRUE(ev.WaitFor(5000));
    // Far below the time-out of 5000, so a waiter that slept on and noticed the event only at the
    // end would fail here.
    EXPECT_LT(MsSince(start), 2000);
    setter.join();
    EXPECT_FALSE(ev.IsSet()); // consumed by the wait
}

// ---- WaitForAny ----------------------------------------------------------------------------------

TEST(WaitObjectsForAny, TimeOutWithNothingSignalled) {
    TEventObject a(true), b(false);
    TTimerObject t;
    auto start = Clock::now();
    // Unset events of both kinds and a timer that was never armed all count as not signalled.
    EXPECT_EQ(WaitForAny({&a, &b, &t}, 25, false), WAIT_TIMEOUT_RESULT);
    EXPECT_GE(MsSince(start), 25);
    EXPECT_EQ(WaitForAny({&a, &b, &t}, 0, false), WAIT_TIMEOUT_RESULT);
}

TEST(WaitObjectsForAny, ReportsTheObjectThatWokeIt) {
    TEventObject a(true), b(false), c(true);
    std::thread setter([&] {
        std::this_thread::sleep_for(15ms);
        c.SetEvent();
    });
    // The result is the position in the list, so the third object gives 2.
    EXPECT_EQ(WaitForAny({&a, &b, &c}, 5000, false), 2);
    setter.join();
}

TEST(WaitObjectsForAny, LowestIndexWinsAndOnlyItIsConsumed) {
    TEventObject a(false), b(false), c(false);
    b.SetEvent();
    c.SetEvent();
    // Objects 1 and 2 are both set and the lower index is reported. The signal of c must survive
    // this call, or the second wait would find nothing.
    EXPECT_EQ(WaitForAny({&a, &b, &c}, 0, false), 1);
    EXPECT_FALSE(b.IsSet()); // auto-reset: consumed by the wait
    EXPECT_TRUE(c.IsSet());  // not the winner: left alone
    EXPECT_EQ(WaitForAny({&a, &b, &c}, 0, false), 2);
    EXPECT_EQ(WaitForAny({&a, &b, &c}, 0, false), WAIT_TIMEOUT_RESULT);
}

TEST(WaitObjectsForAny, ObjectsComeBeforeAPendingMessage) {
    DrainOwnQueue();
    TEventObject ev(true);
    ev.SetEvent();
    ASSERT_TRUE(PostThreadMessage(CurrentThreadId(), WM_USER + 1, 0, 0));
    // With message input on, a waiting message is reported as the number of objects, here 1.
    // Result 0 shows that the event is looked at first although both are ready.
    EXPECT_EQ(WaitForAny({&ev}, 0, true), 0);
    ev.ResetEvent();
    EXPECT_EQ(WaitForAny({&ev}, 0, true), 1);
    DrainOwnQueue();
}

TEST(WaitObjectsForAny, ReportsAMessagePendingBeforeTheWait) {
    DrainOwnQueue();
    TEventObject ev(false);
    ASSERT_TRUE(PostThreadMessage(CurrentThreadId(), WM_USER + 3, 7, -7));
    auto start = Clock::now();
    // The message was posted before the wait began, so the wait must look at the queue before it
    // sleeps. It reports the message but leaves it in the queue for the peek further down.
    EXPECT_EQ(WaitForAny({&ev}, 1000, true), 1);
    EXPECT_LT(MsSince(start), 500);
    // Without message input the same wait only times out, and the message stays.
    EXPECT_EQ(WaitForAny({&ev}, 10, false), WAIT_TIMEOUT_RESULT);
    TThreadMessage m;
    ASSERT_TRUE(PeekThreadMessage(m, true));
    EXPECT_EQ(m.Msg, WM_USER + 3);
    EXPECT_EQ(m.WParam, 7u);
    EXPECT_EQ(m.LParam, -7);
}

TEST(WaitObjectsForAny, WakesOnAThreadMessagePostedDuringTheWait) {
    DrainOwnQueue();
    TEventObject ev(true);
    // Taken here because CurrentThreadId inside the poster's lambda would give the poster's own
    // id.
    TThreadId self = CurrentThreadId();
    std::thread poster([&] {
        std::this_thread::sleep_for(15ms);
        PostThreadMessage(self, WM_USER + 9, 1, 2);
    });
    EXPECT_EQ(WaitForAny({&ev}, 5000, true), 1);
    poster.join();
    TThreadMessage m;
    ASSERT_TRUE(PeekThreadMessage(m, true));
    EXPECT_EQ(m.Msg, WM_USER + 9);
}

TEST(WaitObjectsForAny, NoObjectsOnlyMessage) {
    DrainOwnQueue();
    // An empty list is allowed. The message result is still the number of objects, so it is 0 here
    // and cannot be told from an object's index by its value alone.
    EXPECT_EQ(WaitForAny({}, 10, true), WAIT_TIMEOUT_RESULT);
    PostThreadMessage(CurrentThreadId(), WM_USER, 0, 0);
    EXPECT_EQ(WaitForAny({}, 10, true), 0);
    DrainOwnQueue();
}

// ---- timers --------------------------------------------------------------------------------------

TEST(WaitObjectsTimerObject, FiresAfterItsDueTime) {
    TTimerObject t(false);
    EXPECT_FALSE(t.IsArmed());
    t.SetTimer(1000);
    EXPECT_TRUE(t.IsArmed());
    EXPECT_EQ(WaitForAny({&t}, 0, false), WAIT_TIMEOUT_RESULT); // not due yet
    // Taken before SetTimer, so the measured time covers the whole delay and the lower bound of 20
    // holds without slack.
    auto start = Clock::now();
    // Setting an armed timer replaces its due time: the 1000 ms from before no longer count.
    t.SetTimer(20);
    EXPECT_EQ(WaitForAny({&t}, 5000, false), 0);
    EXPECT_GE(MsSince(start), 20);
    EXPECT_LT(MsSince(start), 2000);
    // Auto-reset: the signal was consumed, the timer is spent.
    EXPECT_FALSE(t.IsArmed());
    EXPECT_EQ(WaitForAny({&t}, 0, false), WAIT_TIMEOUT_RESULT);
}

TEST(WaitObjectsTimerObject, ManualResetStaysSignalledUntilCancelled) {
    TTimerObject t(true);
    // A delay of 0 makes the timer due at once, so even a wait with no time-out finds it
    // signalled.
    t.SetTimer(0);
    EXPECT_EQ(WaitForAny({&t}, 0, false), 0);
    EXPECT_EQ(WaitForAny({&t}, 0, false), 0);
    // Cancel does more than stop a pending timer: it also clears the signal of one that has
    // already fired.
    t.Cancel();
    EXPECT_FALSE(t.IsArmed());
    EXPECT_EQ(WaitForAny({&t}, 0, false), WAIT_TIMEOUT_RESULT);
}

TEST(WaitObjectsTimerObject, CancelledTimerNeverFires) {
    TTimerObject t(false);
    t.SetTimer(15);
    t.Cancel();
    // The wait lasts 40 ms, well past the cancelled due time of 15 ms, so a timer that still fired
    // would be seen.
    EXPECT_EQ(WaitForAny({&t}, 40, false), WAIT_TIMEOUT_RESULT);
}

TEST(WaitObjectsTimerObject, CancelDuringAWait) {
    TTimerObject t(false);
    // Computed before the timer is set, so it is no later than the timer's real due time and the
    // comparison in the canceller errs on the early side.
    auto due = Clock::now() + 40ms;
    t.SetTimer(40);
    std::atomic<bool> cancelledBeforeDue{false};
    std::thread canceller([&] {
        std::this_thread::sleep_for(5ms);
        t.Cancel();
        // The clock is read after Cancel has returned. True therefore means that the whole cancel
        // was over before the timer could be due.
        cancelledBeforeDue.store(Clock::now() < due);
    });
    // Runs 40 ms beyond the due time, so a cancel that did not reach the sleeping waiter would
    // show as result 0.
    int result = WaitForAny({&t}, 80, false);
    canceller.join();
    // On a badly overloaded machine the cancel may come after the due time; then either is right.
    if (cancelledBeforeDue.load()) {
        EXPECT_EQ(result, WAIT_TIMEOUT_RESULT);
    }
}

TEST(WaitObjectsTimerObject, ReArmingMovesTheDueTime) {
    // A fired manual-reset timer is no longer signalled once re-armed.
    TTimerObject t(true);
    t.SetTimer(0);
    EXPECT_EQ(WaitForAny({&t}, 0, false), 0);
    t.SetTimer(1000);
    EXPECT_EQ(WaitForAny({&t}, 0, false), WAIT_TIMEOUT_RESULT);
    auto start = Clock::now();
    t.SetTimer(30);
    EXPECT_EQ(WaitForAny({&t}, 5000, false), 0);
    EXPECT_GE(MsSince(start), 30);

    // Re-armed earlier while another thread waits: the waiter wakes at the new time.
    TTimerObject late(false);
    // Due after 5000 ms, while the wait below gives up after 3000. Result 0 is thus possible only
    // through the re-arming, which makes the timer due after about 15 ms.
    late.SetTimer(5000);
    std::thread rearm([&] {
        std::this_thread::sleep_for(10ms);
        late.SetTimer(5);
    });
    start = Clock::now();
    EXPECT_EQ(WaitForAny({&late}, 3000, false), 0);
    EXPECT_LT(MsSince(start), 1000);
    rearm.join();
}

TEST(WaitObjectsTimerObject, EarliestTimerWinsWhileEventsStayQuiet) {
    TEventObject ev(false);
    TTimerObject slow(false), fast(false);
    slow.SetTimer(400);
    fast.SetTimer(10);
    EXPECT_EQ(WaitForAny({&ev, &slow, &fast}, 2000, false), 2);
    // A timer that did not win keeps its due time: the wait consumes nothing but the object it
    // reports.
    EXPECT_TRUE(slow.IsArmed());
    slow.Cancel();
}

// ---- thread message queues -----------------------------------------------------------------------

TEST(WaitObjectsThreadMessages, PeekAndGetInOrder) {
    DrainOwnQueue();
    TThreadId self = CurrentThreadId();
    EXPECT_NE(self, 0u);
    TThreadMessage m;
    EXPECT_FALSE(PeekThreadMessage(m, false));
    // The number, WParam and LParam all depend on i (for i = 3: WM_USER + 3, 3 and -3), so a
    // swapped order or a mixed-up parameter is noticed.
    for (UINT i = 0; i < 5; ++i)
        ASSERT_TRUE(PostThreadMessage(self, WM_USER + i, i, -static_cast<LPARAM>(i)));
    ASSERT_TRUE(PeekThreadMessage(m, false));
    EXPECT_EQ(m.Msg, WM_USER);
    ASSERT_TRUE(PeekThreadMessage(m, false)); // looking does not take it
    EXPECT_EQ(m.Msg, WM_USER);
    for (UINT i = 0; i < 5; ++i) {
        ASSERT_TRUE(GetThreadMessage(m));
        EXPECT_EQ(m.Msg, WM_USER + i);
        EXPECT_EQ(m.WParam, i);
        EXPECT_EQ(m.LParam, -static_cast<LPARAM>(i));
    }
    EXPECT_FALSE(PeekThreadMessage(m, true));
}

TEST(WaitObjectsThreadMessages, QuitEndsGetThreadMessage) {
    std::atomic<TThreadId> id{0};
    std::atomic<int> received{0};
    std::atomic<UINT> last{0};
    std::thread worker([&] {
        TThreadMessage dummy;
        PeekThreadMessage(dummy, false); // make the queue
        // Published after the peek, so whoever sees an id other than 0 can post to a queue that
        // already exists.
        id.store(CurrentThreadId());
        TThreadMessage m;
        while (GetThreadMessage(m))
            received.fetch_add(1);
        // GetThreadMessage returns false for the quit message but still fills m, which is why the
        // last number can be read after the loop.
        last.store(m.Msg);
        DropThreadMessageQueue();
    });
    // 0 stands for an id not yet published.
    while (id.load() == 0)
        std::this_thread::yield();
    ASSERT_TRUE(PostThreadMessage(id.load(), WM_USER + 1, 0, 0));
    ASSERT_TRUE(PostThreadMessage(id.load(), WM_USER + 2, 0, 0));
    ASSERT_TRUE(PostThreadMessage(id.load(), WM_QUIT, 0, 0));
    worker.join();
    EXPECT_EQ(received.load(), 2);
    EXPECT_EQ(last.load(), WM_QUIT);
}

TEST(WaitObjectsThreadMessages, PostsToNoThreadAreRefused) {
    EXPECT_FALSE(PostThreadMessage(0, WM_USER, 0, 0));
    std::atomic<TThreadId> id{0};
    std::thread t([&] { id.store(CurrentThreadId()); });
    t.join();
    // The thread has ended (the system may show its id for a moment after the join, and does not
    // reuse it so soon).
    bool refused = false;
    // Tries for about half a second at a millisecond a time and stops at the first refusal.
    for (int i = 0; i < 500 && !refused; ++i) {
        refused = !PostThreadMessage(id.load(), WM_USER, 0, 0);
        if (!refused)
            std::this_thread::sleep_for(1ms);
    }
    EXPECT_TRUE(refused);
}

TEST(WaitObjectsThreadMessages, EachThreadHasItsOwnQueue) {
    DrainOwnQueue();
    // Starts as true, so the check below passes only if the other thread has really run and found
    // its queue empty.
    std::atomic<bool> sawMessage{true};
    std::thread other([&] {
        TThreadMessage m;
        sawMessage.store(PeekThreadMessage(m, false));
    });
    PostThreadMessage(CurrentThreadId(), WM_USER, 0, 0);
    other.join();
    EXPECT_FALSE(sawMessage.load());
    DrainOwnQueue();
}

// ---- who is woken --------------------------------------------------------------------------------

namespace {

// One minute, far longer than these tests should need. A wait that ends by this time-out therefore
// points to a wake-up that did not arrive.
constexpr int LongMs = 60000;

// Polls a condition another thread brings about, for at most a generous time.
template <class Condition> bool Eventually(Condition condition) {
    // Half of LongMs, so a condition that does not come true is reported before the long waits of
    // the other threads run out.
    const auto end = Clock::now() + 30s;
    while (!condition()) {
        if (Clock::now() > end)
            return false;
        std::this_thread::yield();
    }
    return true;
}

// A thread that runs one wait and keeps its result and the wake-ups it took.
class TWaitingThread {
public:
    // The callable is copied into the thread, but what it captures by reference is not. Events and
    // timers must therefore be declared before the TWaitingThread that uses them, so that they
    // outlive it.
    template <class Wait>
    explicit TWaitingThread(Wait wait)
        : m_Thread([this, wait] {
              m_Id.store(CurrentThreadId());
              // The counter belongs to the thread and may already have moved, so only the
              // difference around the wait is kept.
              const std::uint64_t before = WakeUpsOfThisThread();
              m_Result.store(wait());
              m_WakeUps.store(WakeUpsOfThisThread() - before);
              // Stored last: whoever sees Done() return true can also read the final result and
              // the wake-up count.
              m_Done.store(true);
          }) {}
    // A getter that never got its message (a failed test) is ended with a quit message.
    ~TWaitingThread() {
        // Without an id there is nothing to post to. A wait that takes no messages is not ended by
        // this; the join then lasts until its object is signalled or it times out.
        if (!m_Done.load() && m_Id.load() != 0)
            PostThreadMessage(m_Id.load(), WM_QUIT, 0, 0);
        if (m_Thread.joinable())
            m_Thread.join();
    }
    // The id is stored by the new thread, which may not have run yet, so this polls for it. It
    // returns 0 if none appears within Eventually's limit.
    TThreadId Id() {
        Eventually([this] { return m_Id.load() != 0; });
        return m_Id.load();
    }
    // The result once the wait has returned.
    int Result() {
        // Joining makes the stored values final. A second call finds nothing left to join and
        // returns the same result.
        if (m_Thread.joinable())
            m_Thread.join();
        return m_Result.load();
    }
    bool Done() const { return m_Done.load(); }
    // Final only once the wait is over, so the tests call Result first; before that it reads 0.
    std::uint64_t WakeUps() const { return m_WakeUps.load(); }

private:
    std::atomic<TThreadId> m_Id{0};
    // A start value that is no index, so a result read too early is not taken for an object.
    std::atomic<int> m_Result{-2};
    std::atomic<std::uint64_t> m_WakeUps{0};
    std::atomic<bool> m_Done{false};
    // Must stay the last member. Members are initialised in the order of their declaration, and
    // the thread starts at once and writes to the ones above.
    std::thread m_Thread;
};

} // namespace

TEST(WaitObjectsWakeUps, OnlyTheWaitersOfTheObjectThatChangedWake) {
    TEventObject mine(false), other(false);
    TTimerObject myTimer(false), otherTimer(false);
    myTimer.SetTimer(LongMs);
    otherTimer.SetTimer(LongMs);
    TWaitingThread waiter([&] { return WaitForAny({&mine, &myTimer}, 2 * LongMs, true); });
    TWaitingThread bystander([&] { return WaitForAny({&other, &otherTimer}, 2 * LongMs, false); });
    // The changes below prove something only if both threads are already registered on their
    // objects, hence the wait for one waiter on each.
    ASSERT_TRUE(Eventually([&] { return WaitingThreads(mine) == 1 && WaitingThreads(other) == 1; }));
    ASSERT_TRUE(WaitsForMessages(waiter.Id()));

    // Nothing the waiter waits on becomes signalled: it sleeps on.
    for (int i = 0; i < 100; ++i) {
        other.ResetEvent();
        otherTimer.SetTimer(LongMs + i); // later than the bystander's wake-up time
        myTimer.SetTimer(LongMs + 1000 + i);
        // Moving or cancelling the waiter's own timer makes nothing signalled. The waiter may
        // sleep on, at worst until the wake-up time it has already chosen.
        myTimer.Cancel();
        mine.ResetEvent();
        // Goes to the queue of the test's own thread. The waiter also takes messages, but this one
        // is not for it.
        ASSERT_TRUE(PostThreadMessage(CurrentThreadId(), WM_USER, 0, 0));
    }
    DrainOwnQueue();
    other.SetEvent();
    EXPECT_EQ(bystander.Result(), 0);
    // Exactly one: the 600 calls of the loop (100 rounds of six) have cost no wake-up, and
    // SetEvent has cost one.
    EXPECT_EQ(bystander.WakeUps(), 1u);
    // The event that ended the bystander's wait must leave the waiter asleep.
    EXPECT_FALSE(waiter.Done());

    mine.SetEvent();
    mine.SetEvent(); // already set: nobody to wake again
    EXPECT_EQ(waiter.Result(), 0);
    EXPECT_EQ(waiter.WakeUps(), 1u);
    // Nothing of either wait is left on the objects.
    EXPECT_EQ(WaitingThreads(mine), 0u);
    // A finished wait has to take its entry off all its objects, not just off the one that was
    // signalled.
    EXPECT_EQ(WaitingThreads(other), 0u);
    EXPECT_EQ(WaitingThreads(myTimer), 0u);
    EXPECT_FALSE(WaitsForMessages(waiter.Id()));
}

TEST(WaitObjectsWakeUps, ATimerReArmedLaterOrCancelledWakesItsWaiterOnceWhenDueEarlier) {
    // Each row is one quiet phase, run 200 times over before the timer is finally made due. The
    // first row has no changes and serves as the plain case.
    struct Case {
        const char *Name;
        std::vector<int> Quiet; // due times set over and over while the waiter sleeps; -1 cancels
    };
    const Case cases[] = {
        {"nothing before", {}},
        {"later, cancelled, later again", {LongMs + 5000, -1, LongMs + 9000}},
        {"the same time-out again", {LongMs}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        TTimerObject timer(false);
        timer.SetTimer(LongMs);
        // The time-out is three times the timer's first delay, so the timer decides when the
        // waiter means to wake.
        TWaitingThread waiter([&] { return WaitForAny({&timer}, 3 * LongMs, false); });
        ASSERT_TRUE(Eventually([&] { return WaitingThreads(timer) == 1; }));
        for (int i = 0; i < 200; ++i) {
            for (int due : c.Quiet) {
                if (due < 0)
                    timer.Cancel();
                else
                    timer.SetTimer(due);
            }
        }
        timer.SetTimer(0); // earlier than the waiter's wake-up time
        EXPECT_EQ(waiter.Result(), 0);
        // One in each row. In the second row that is after 600 quiet changes, 200 rounds of three,
        // which must not have woken the thread to recalculate.
        EXPECT_EQ(waiter.WakeUps(), 1u);
        EXPECT_FALSE(timer.IsArmed()); // consumed
    }
}

TEST(WaitObjectsWakeUps, APostWakesOnlyTheThreadItGoesTo) {
    TEventObject first(false), second(false);
    // Gives the message number, or -3 when a quit message ends it, so the destructor's rescue
    // cannot pass for a real message.
    TWaitingThread getter([] {
        TThreadMessage m;
        return GetThreadMessage(m) ? static_cast<int>(m.Msg) : -3;
    });
    TWaitingThread waiter([&] { return WaitForAny({&first, &second}, 2 * LongMs, true); });
    // Both threads must be asleep and open to messages before the first post; otherwise their
    // wake-up counts would prove nothing.
    ASSERT_TRUE(Eventually([&] { return WaitsForMessages(getter.Id()) && WaitsForMessages(waiter.Id()); }));

    for (int i = 0; i < 50; ++i)
        ASSERT_TRUE(PostThreadMessage(CurrentThreadId(), WM_USER, 0, 0));
    DrainOwnQueue();
    ASSERT_TRUE(PostThreadMessage(getter.Id(), WM_USER + 5, 0, 0));
    EXPECT_EQ(getter.Result(), static_cast<int>(WM_USER + 5));
    EXPECT_EQ(getter.WakeUps(), 1u);
    // The waiter would have returned 2 for a message of its own. It is still asleep after 51 posts
    // to other threads.
    EXPECT_FALSE(waiter.Done());

    second.SetEvent();
    EXPECT_EQ(waiter.Result(), 1);
    EXPECT_EQ(waiter.WakeUps(), 1u);
}

TEST(WaitObjectsWakeUps, AManualEventWakesEveryThreadWaitingOnIt) {
    TEventObject gate(true);
    std::vector<std::unique_ptr<TWaitingThread>> waiters;
    for (int i = 0; i < 6; ++i)
        waiters.push_back(
            std::make_unique<TWaitingThread>([&] { return WaitForAny({&gate}, 2 * LongMs, false); }));
    // Waits for all six threads, since one that came late would find the gate already open and
    // would not count a wake-up.
    ASSERT_TRUE(Eventually([&] { return WaitingThreads(gate) == waiters.size(); }));
    gate.SetEvent();
    for (auto &w : waiters) {
        // Each waiter gets index 0 from the same SetEvent, as a manual-reset event is not used up
        // by the first of them.
        EXPECT_EQ(w->Result(), 0);
        EXPECT_EQ(w->WakeUps(), 1u);
    }
    EXPECT_EQ(WaitingThreads(gate), 0u);
}

// ---- lost wake-ups under load --------------------------------------------------------------------
// Every wait below ends on its condition; a lost wake-up shows as a time-out.

TEST(WaitObjectsStress, PingPongAmongOtherWaitsNeverLosesAWakeUp) {
    constexpr int Pairs = 4;
    constexpr int Rounds = 1500;
    std::atomic<int> timeouts{0};
    std::atomic<bool> stop{false};
    // One server and one client share a pair. Ping, or a thread message in its place, starts a
    // round and Pong answers it, so no more than one signal is under way in either direction.
    struct Pair {
        TEventObject Ping{false}, Pong{false};
        TTimerObject Idle{false}; // re-armed by the noise thread, never due
        std::atomic<TThreadId> ServerId{0};
    };
    // Held by pointer because a Pair contains an atomic and cannot be moved, and because the
    // threads keep references to it.
    std::vector<std::unique_ptr<Pair>> pairs;
    for (int i = 0; i < Pairs; ++i)
        pairs.push_back(std::make_unique<Pair>());
    std::vector<std::thread> threads;
    for (int i = 0; i < Pairs; ++i) {
        Pair &p = *pairs[i];
        const bool byMessage = i % 2 == 1; // half the pairs ping with a thread message
        // byMessage is captured by value as it ends with the loop body. p refers to the Pair on
        // the heap, which lives until all threads are joined.
        threads.emplace_back([&p, &timeouts, byMessage] {
            p.ServerId.store(CurrentThreadId());
            for (int r = 0; r < Rounds; ++r) {
                // The message comes after the two objects.
                if (WaitForAny({&p.Idle, &p.Ping}, LongMs, byMessage) != (byMessage ? 2 : 1)) {
                    // A server that gives up sends no more Pong, so its client runs into its own
                    // time-out and the test still comes to an end.
                    timeouts.fetch_add(1);
                    return;
                }
                if (byMessage) {
                    TThreadMessage m;
                    ASSERT_TRUE(PeekThreadMessage(m, true));
                    // The client posts its round number. With one message at a time, a lost or
                    // doubled one shows at once as a wrong number.
                    ASSERT_EQ(m.WParam, static_cast<WPARAM>(r));
                }
                p.Pong.SetEvent();
            }
        });
        threads.emplace_back([&p, &timeouts, byMessage] {
            // Posting to id 0 is refused, so the client waits until the server has published its
            // id.
            ASSERT_TRUE(Eventually([&] { return p.ServerId.load() != 0; }));
            for (int r = 0; r < Rounds; ++r) {
                if (byMessage)
                    ASSERT_TRUE(PostThreadMessage(p.ServerId.load(), WM_USER, r, 0));
                else
                    p.Ping.SetEvent();
                // Index 1 is Pong. Index 0 would mean that the idle timer had fired, which counts
                // as a failure just like a time-out.
                if (WaitForAny({&p.Idle, &p.Pong}, LongMs, false) != 1) {
                    timeouts.fetch_add(1);
                    return;
                }
            }
        });
    }
    std::thread noise([&] {
        TEventObject unrelated(false);
        for (int n = 0; !stop.load(); ++n) {
            for (auto &p : pairs) {
                // Switches between 61000 and 59000 ms. Both are far from due, but each call
                // changes an object on which the server and the client are waiting.
                p->Idle.SetTimer(LongMs + (n % 2 == 0 ? 1000 : -1000)); // later and earlier
                if (n % 7 == 0)
                    p->Idle.Cancel();
            }
            unrelated.SetEvent();
            unrelated.ResetEvent();
            std::this_thread::yield();
        }
    });
    for (auto &t : threads)
        t.join();
    // Set after the pairs have finished, so the noise goes on through all their rounds.
    stop.store(true);
    noise.join();
    EXPECT_EQ(timeouts.load(), 0);
}

TEST(WaitObjectsStress, TimersReArmedEarlierAndLaterAlwaysFire) {
    constexpr int Waiters = 4;
    constexpr int Rounds = 200;
    std::atomic<int> timeouts{0};
    // Pointers give each timer a fixed address, which the threads hold on to while the vectors are
    // being filled.
    std::vector<std::unique_ptr<TTimerObject>> timers;
    std::vector<std::unique_ptr<TEventObject>> fired;
    for (int i = 0; i < Waiters; ++i) {
        timers.push_back(std::make_unique<TTimerObject>(false));
        fired.push_back(std::make_unique<TEventObject>(false));
    }
    std::vector<std::thread> threads;
    for (int i = 0; i < Waiters; ++i) {
        TTimerObject &timer = *timers[i];
        TEventObject &done = *fired[i];
        threads.emplace_back([&timer, &done, &timeouts] {
            for (int r = 0; r < Rounds; ++r) {
                if (WaitForAny({&timer}, 2 * LongMs, false) != 0) {
                    timeouts.fetch_add(1);
                    return;
                }
                // Tells the controller that this firing has been consumed. Without the answer it
                // could re-arm the timer over a signal that nobody had seen.
                done.SetEvent();
            }
        });
        // The controller re-arms while the waiter is anywhere between two waits.
        threads.emplace_back([&timer, &done, &timeouts, i] {
            for (int r = 0; r < Rounds; ++r) {
                // With r = 0 and i = 0 the delays are 60000, 61000, 30000, a cancel, 120000 and
                // then 0. All but the last are too far off to fire within the round.
                timer.SetTimer(LongMs);
                timer.SetTimer(LongMs + 1000);
                timer.SetTimer(LongMs / 2);
                if (r % 3 == 0)
                    timer.Cancel();
                timer.SetTimer(LongMs * 2);
                // Adding i shifts the pattern for each waiter: waiter 2 begins with 2 ms, then 0,
                // then 1.
                timer.SetTimer((r + i) % 3); // due now or within two milliseconds
                if (!done.WaitFor(2 * LongMs)) {
                    timeouts.fetch_add(1);
                    return;
                }
            }
        });
    }
    for (auto &t : threads)
        t.join();
    EXPECT_EQ(timeouts.load(), 0);
}

TEST(WaitObjectsStress, ManyPostersOneReaderGetEveryMessage) {
    constexpr int Posters = 4;
    constexpr int PerPoster = 2000;
    TEventObject kick(false);
    std::atomic<TThreadId> readerId{0};
    std::atomic<int> timeouts{0};
    std::atomic<int> received{0};
    std::thread reader([&] {
        readerId.store(CurrentThreadId());
        // Holds for each poster the WParam expected next, so that order is checked per poster; the
        // order between posters is left open.
        std::vector<int> next(Posters, 0);
        while (received.load() < Posters * PerPoster) {
            TThreadMessage m;
            // Alternate the two ways of waiting for messages; the event is set now and then meanwhile.
            if (received.load() % 2 == 0) {
                // Index 0 is the kick and 1 a message, one past the single object.
                int woken = WaitForAny({&kick}, LongMs, true);
                if (woken == WAIT_TIMEOUT_RESULT) {
                    timeouts.fetch_add(1);
                    return;
                }
                // A kick brings no message. The count stays the same, so the next turn uses this
                // same way of waiting again.
                if (woken == 0)
                    continue;
                ASSERT_TRUE(PeekThreadMessage(m, true));
            } else {
                ASSERT_TRUE(GetThreadMessage(m));
            }
            ASSERT_TRUE(m.LParam >= 0 && m.LParam < Posters);
            // A lost, doubled or overtaken message breaks the sequence here. The number is
            // advanced as part of the comparison.
            ASSERT_EQ(m.WParam, static_cast<WPARAM>(next[m.LParam]++)); // each poster's order holds
            received.fetch_add(1);
        }
        DropThreadMessageQueue();
    });
    ASSERT_TRUE(Eventually([&] { return readerId.load() != 0; }));
    std::vector<std::thread> posters;
    for (int p = 0; p < Posters; ++p) {
        posters.emplace_back([&, p] {
            for (int i = 0; i < PerPoster; ++i) {
                // WParam carries the running number and LParam the poster, which is how the reader
                // finds the matching entry in next.
                ASSERT_TRUE(PostThreadMessage(readerId.load(), WM_USER, i, p));
                // Comes at i = 0, 64 and so on up to 1984, 32 times for each poster. Kicks may
                // merge, as the event holds one signal at most, so the reader does not count them.
                if (i % 64 == 0)
                    kick.SetEvent();
            }
        });
    }
    for (auto &t : posters)
        t.join();
    reader.join();
    EXPECT_EQ(timeouts.load(), 0);
    EXPECT_EQ(received.load(), Posters * PerPoster);
}

// ---- lightweight semaphore and critical section --------------------------------------------------

TEST(WaitObjectsLightweightSemaphore, CountsDown) {
    // The first argument is the initial count, the second the maximum.
    TLightweightSemaphore sem(2, 5);
    EXPECT_TRUE(sem.WaitFor(0));
    EXPECT_TRUE(sem.WaitFor(0));
    EXPECT_FALSE(sem.WaitFor(0));
    // Release returns the count from before the call: 0 here, then 1. The second call adds 2,
    // which makes 3 and allows exactly the three waits that follow.
    EXPECT_EQ(sem.Release(), 0);
    EXPECT_EQ(sem.Release(2), 1);
    EXPECT_TRUE(sem.WaitFor(0));
    EXPECT_TRUE(sem.WaitFor(0));
    EXPECT_TRUE(sem.WaitFor(0));
    EXPECT_FALSE(sem.WaitFor(0));
}

TEST(WaitObjectsLightweightSemaphore, NeverAboveItsMaximum) {
    TLightweightSemaphore sem(1, 1);
    // The semaphore is already full: the call returns the old count of 1 and adds nothing.
    EXPECT_EQ(sem.Release(), 1);
    EXPECT_EQ(sem.Release(3), 1);
    EXPECT_TRUE(sem.WaitFor(0));
    EXPECT_FALSE(sem.WaitFor(0));

    TLightweightSemaphore three(0, 3);
    // A release that is too large is cut, not refused: 0 + 10 becomes 3, as the next call's return
    // value shows.
    EXPECT_EQ(three.Release(10), 0);
    EXPECT_EQ(three.Release(), 3);
    TLightweightSemaphore clamped(9, 2); // an initial count above the maximum is cut to it
    EXPECT_TRUE(clamped.WaitFor(0));
    EXPECT_TRUE(clamped.WaitFor(0));
    EXPECT_FALSE(clamped.WaitFor(0));
}

TEST(WaitObjectsLightweightSemaphore, WaitTimesOut) {
    TLightweightSemaphore sem(0, 1);
    auto start = Clock::now();
    EXPECT_FALSE(sem.WaitFor(25));
    EXPECT_GE(MsSince(start), 25);
}

TEST(WaitObjectsLightweightSemaphore, ReleaseFromAnotherThreadWakesAWaiter) {
    TLightweightSemaphore sem(0, 1);
    std::thread releaser([&] {
        std::this_thread::sleep_for(15ms);
        sem.Release();
    });
    auto start = Clock::now();
    EXPECT_TRUE(sem.WaitFor(5000));
    EXPECT_LT(MsSince(start), 2000);
    releaser.join();
    // The wait took the single count that was released, so nothing is left for a second one.
    EXPECT_FALSE(sem.WaitFor(0));
}

TEST(WaitObjectsLightweightSemaphore, GuardsAListAsTheLinkDoes) {
    // Initial count 1, maximum 1: a lock that any thread may release.
    TLightweightSemaphore guard(1, 1);
    // A plain int on purpose: the total is right only if the semaphore lets one thread at a time
    // into the increment.
    int shared = 0;
    auto work = [&] {
        for (int i = 0; i < 1000; ++i) {
            ASSERT_TRUE(guard.WaitFor());
            ++shared;
            guard.Release();
        }
    };
    std::thread a(work), b(work);
    a.join();
    b.join();
    // Two threads of 1000 increments each; overlapping increments would lose some and leave the
    // total lower.
    EXPECT_EQ(shared, 2000);
}

TEST(WaitObjectsCriticalSection, IsRecursiveAndExcludesOthers) {
    TCriticalSection cs;
    cs.Enter();
    // Acquire takes the same lock as Enter. The section is now held twice and has to be given back
    // twice.
    cs.Acquire(); // the same thread again
    std::atomic<bool> entered{false};
    std::thread other([&] {
        // The guard blocks until the owner has left completely, and gives the section back when
        // the thread's function ends.
        std::lock_guard<TCriticalSection> lk(cs);
        entered.store(true);
    });
    // Gives the other thread time to reach the lock. If it is slower than that, the check still
    // holds, as it has not entered either.
    std::this_thread::sleep_for(10ms);
    EXPECT_FALSE(entered.load());
    cs.Release();
    std::this_thread::sleep_for(5ms);
    // One of the two levels is still held, so a single Release must not let the other thread in.
    EXPECT_FALSE(entered.load());
    // Gives back the last level. Only after this can the join return, because the other thread is
    // blocked until then.
    cs.Leave();
    other.join();
    EXPECT_TRUE(entered.load());
}
