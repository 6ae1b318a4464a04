// Window handles and posted window messages.
#include "platform/Messages.h"
#include "platform/GuiThread.h"
#include "platform/Thread.h"
#include "tests/support/EventPump.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <thread>
#include <vector>

namespace {

// A copy of one delivered message, with the thread check made at the moment of delivery.
struct TRecord {
    UINT Msg;
    WPARAM WParam;
    LPARAM LParam;
    bool InGui;
};

// Writes each message to a log owned by the test, so the log can be read after the receiver is
// gone. It must outlive the receiver.
class TRecorder : public TMessageReceiver {
public:
    explicit TRecorder(std::vector<TRecord> &log) : m_Log(log) {}
    void WndProc(TMessage &msg) override {
        m_Log.push_back({msg.Msg, msg.WParam, msg.LParam, IsGuiThread()});
        // Twice WParam, so a caller of SendMessage can tell that its own message was handled: 21
        // gives 42.
        msg.Result = static_cast<LRESULT>(msg.WParam) * 2;
    }

private:
    std::vector<TRecord> &m_Log;
};

// Deletes itself on WM_USER + 99, with more messages still queued for it.
class TSelfDeleting : public TMessageReceiver {
public:
    explicit TSelfDeleting(int &count) : m_Count(count) {}
    void WndProc(TMessage &msg) override {
        // Counted before the delete, because m_Count cannot be reached afterwards. The counter
        // itself belongs to the test.
        ++m_Count;
        if (msg.Msg == WM_USER + 99)
            delete this;
    }

private:
    int &m_Count;
};

} // namespace

TEST(Messages, HandlesAreUniqueAndNeverReused) {
    std::vector<TRecord> log;
    HWND first;
    {
        TRecorder a(log);
        first = a.Handle();
        EXPECT_NE(first, 0u);
        EXPECT_TRUE(IsWindowHandle(first));
    }
    EXPECT_FALSE(IsWindowHandle(first));
    // Both are created after the first receiver is gone, when an allocator that recycles handles
    // would hand out its number again.
    TRecorder b(log), c(log);
    EXPECT_NE(b.Handle(), first);
    EXPECT_NE(c.Handle(), first);
    EXPECT_NE(b.Handle(), c.Handle());
    EXPECT_FALSE(IsWindowHandle(0));
}

TEST(Messages, PostedMessagesAreDeliveredInOrderInTheGuiThread) {
    std::vector<TRecord> log;
    TRecorder r(log);
    // The negative LParam shows that the sign survives the queue.
    for (UINT i = 0; i < 20; ++i)
        ASSERT_TRUE(PostMessage(r.Handle(), WM_USER + i, i, -static_cast<LPARAM>(i)));
    EXPECT_TRUE(log.empty()); // posting never delivers at once
    // ASSERT, because the loop below indexes 20 entries.
    ASSERT_TRUE(PumpEventsUntil([&] { return log.size() == 20; }, 5000));
    for (UINT i = 0; i < 20; ++i) {
        EXPECT_EQ(log[i].Msg, WM_USER + i);
        EXPECT_EQ(log[i].WParam, i);
        EXPECT_EQ(log[i].LParam, -static_cast<LPARAM>(i));
        EXPECT_TRUE(log[i].InGui);
    }
}

TEST(Messages, PostedFromWorkersInOrderPerWorker) {
    std::vector<TRecord> log;
    TRecorder r(log);
    HWND h = r.Handle(); // workers keep the handle, never the object
    std::thread a([h] {
        for (WPARAM i = 0; i < 50; ++i)
            PostMessage(h, WM_USER + 1, i, 0);
    });
    std::thread b([h] {
        for (WPARAM i = 0; i < 50; ++i)
            PostMessage(h, WM_USER + 2, i, 0);
    });
    // The workers finish before any event is pumped, so posting must not wait for delivery. The
    // log needs no lock, since it is only written while this thread pumps.
    a.join();
    b.join();
    ASSERT_TRUE(PumpEventsUntil([&] { return log.size() == 100; }, 5000));
    // The two workers may interleave in any way. One counter for each checks only that a worker's
    // own messages keep their order.
    WPARAM nextA = 0, nextB = 0;
    for (const TRecord &rec : log) {
        EXPECT_TRUE(rec.InGui);
        if (rec.Msg == WM_USER + 1)
            EXPECT_EQ(rec.WParam, nextA++);
        else
            EXPECT_EQ(rec.WParam, nextB++);
    }
    EXPECT_EQ(nextA, 50u);
    EXPECT_EQ(nextB, 50u);
}

TEST(Messages, PostToAnUnknownHandleIsRefused) {
    std::vector<TRecord> log;
    HWND gone;
    {
        TRecorder r(log);
        gone = r.Handle();
    }
    EXPECT_FALSE(PostMessage(gone, WM_USER, 0, 0));
    EXPECT_FALSE(PostMessage(0, WM_USER, 0, 0));
    // A handled message would have returned 2, so 0 means that no receiver ran.
    EXPECT_EQ(SendMessage(gone, WM_USER, 1, 0), 0);
}

TEST(Messages, AReceiverDestroyedWithMessagesQueuedGetsNone) {
    // The log outlives the receiver; were a message delivered to the freed receiver, the sanitizer
    // would report it, and the log would grow.
    std::vector<TRecord> log;
    std::vector<TRecord> otherLog;
    auto doomed = std::make_unique<TRecorder>(log);
    // Its message is queued between the two for the doomed receiver. Once it arrives, the first of
    // those has had its turn, and the short pump afterwards gives the second one time as well.
    TRecorder other(otherLog);
    HWND h = doomed->Handle();
    ASSERT_TRUE(PostMessage(h, WM_USER + 1, 1, 0));
    ASSERT_TRUE(PostMessage(other.Handle(), WM_USER + 1, 2, 0));
    ASSERT_TRUE(PostMessage(h, WM_USER + 2, 3, 0));
    doomed.reset();
    ASSERT_TRUE(PumpEventsUntil([&] { return otherLog.size() == 1; }, 5000));
    PumpEventsFor(10);
    EXPECT_TRUE(log.empty());
    EXPECT_EQ(otherLog[0].WParam, 2u);
}

TEST(Messages, AReceiverThatDeletesItselfGetsNothingAfterwards) {
    int count = 0;
    // Held by a plain pointer because the receiver deletes itself; an owner here would free it
    // twice.
    auto *r = new TSelfDeleting(count);
    HWND h = r->Handle();
    PostMessage(h, WM_USER + 1, 0, 0);
    PostMessage(h, WM_USER + 99, 0, 0);
    PostMessage(h, WM_USER + 2, 0, 0);
    PostMessage(h, WM_USER + 3, 0, 0);
    // Waits for the handle to vanish, which happens when the object is destroyed.
    ASSERT_TRUE(PumpEventsUntil([&] { return !IsWindowHandle(h); }, 5000));
    PumpEventsFor(10);
    // The first message and the one that triggers the delete; the two queued behind them are
    // dropped.
    EXPECT_EQ(count, 2);
}

TEST(Messages, SendMessageRunsInTheGuiThreadAndReturnsTheResult) {
    std::vector<TRecord> log;
    TRecorder r(log);
    EXPECT_EQ(SendMessage(r.Handle(), WM_USER + 5, 21, 0), 42); // at once in the GUI thread
    ASSERT_EQ(log.size(), 1u);

    std::atomic<LRESULT> fromWorker{0};
    HWND h = r.Handle();
    // The call blocks the worker until this thread handles the message, so joining before pumping
    // would never return.
    std::thread worker([&] { fromWorker.store(SendMessage(h, WM_USER + 6, 8, 0)); });
    // Zero stands for "no answer yet", which works because the expected result is 8 * 2 = 16.
    ASSERT_TRUE(PumpEventsUntil([&] { return fromWorker.load() != 0; }, 5000));
    worker.join();
    EXPECT_EQ(fromWorker.load(), 16);
    ASSERT_EQ(log.size(), 2u);
    EXPECT_TRUE(log[1].InGui);
}

TEST(Messages, ApplicationMainWindow) {
    // The main window is a setting of the whole process, so it is put back at the end for the
    // tests that follow.
    HWND before = ApplicationMainWindow();
    std::vector<TRecord> log;
    {
        TRecorder mainWindow(log);
        SetApplicationMainWindow(mainWindow.Handle());
        EXPECT_EQ(ApplicationMainWindow(), mainWindow.Handle());
        // The worker asks for the handle itself, so this also covers reading the setting from
        // another thread.
        std::thread worker([] { PostMessage(ApplicationMainWindow(), WM_USER + 15, 3, 4); });
        worker.join();
        ASSERT_TRUE(PumpEventsUntil([&] { return log.size() == 1; }, 5000));
        EXPECT_EQ(log[0].Msg, WM_USER + 15);
    }
    // The handle of a destroyed main window is not kept.
    EXPECT_EQ(ApplicationMainWindow(), 0u);
    SetApplicationMainWindow(before);
}

TEST(Messages, PostedMessagesAndPostedFunctionsShareOneOrder) {
    std::vector<TRecord> log;
    TRecorder r(log);
    std::vector<int> order;
    PostMessage(r.Handle(), WM_USER, 0, 0);
    // Records how many messages had arrived when the function ran. 1 means that it ran after the
    // first message and before the second.
    PostToGuiThread([&] { order.push_back(static_cast<int>(log.size())); });
    PostMessage(r.Handle(), WM_USER, 1, 0);
    ASSERT_TRUE(PumpEventsUntil([&] { return log.size() == 2; }, 5000));
    ASSERT_EQ(order.size(), 1u);
    EXPECT_EQ(order[0], 1);
}
