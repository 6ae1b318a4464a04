// TThread and the hand-over of work into the GUI thread.
#include "platform/Thread.h"
#include "platform/GuiThread.h"
#include "tests/support/EventPump.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

using namespace std::chrono_literals;

namespace {

// A thread whose body is a function; it stops itself in its own destructor, as derived classes must.
class TLambdaThread : public TThread {
public:
    explicit TLambdaThread(std::function<void(TLambdaThread &)> body) : m_Body(std::move(body)) {}
    ~TLambdaThread() override {
        Terminate();
        WaitFor();
    }

protected:
    void Execute() override { m_Body(*this); }

private:
    std::function<void(TLambdaThread &)> m_Body;
};

// Waits on an event that Terminate sets, the way the engine's threads wake from their waits.
class TWakeOnTerminateThread : public TThread {
public:
    ~TWakeOnTerminateThread() override {
        Terminate();
        WaitFor();
    }
    std::atomic<int> Wakes{0};
    TEventObject Wake{false};

protected:
    void Execute() override {
        while (!Terminated()) {
            Wake.WaitFor(WAIT_INFINITE);
            Wakes.fetch_add(1);
        }
    }
    void TerminatedSet() override { Wake.SetEvent(); }
};

// Leaves the joining to the base destructor: allowed only because Execute uses nothing of its own
// that could be gone by then.
class TShortThread : public TThread {
public:
    explicit TShortThread(std::atomic<bool> &ended) : m_Ended(ended) {}

protected:
    void Execute() override { m_Ended.store(true); }

private:
    std::atomic<bool> &m_Ended;
};

} // namespace

TEST(GuiThread, TheTestMainThreadIsTheGuiThread) {
    EXPECT_TRUE(IsGuiThread());
    std::atomic<bool> workerIsGui{true};
    std::thread t([&] { workerIsGui.store(IsGuiThread()); });
    t.join();
    EXPECT_FALSE(workerIsGui.load());
    EXPECT_FALSE(CheckSynchronize()); // nothing waiting
}

TEST(Thread, RunsExecuteInItsOwnThreadWithItsId) {
    std::atomic<TThreadId> inside{0};
    TLambdaThread t([&](TLambdaThread &) { inside.store(CurrentThreadId()); });
    EXPECT_FALSE(t.Started());
    EXPECT_EQ(t.ThreadID(), 0u);
    t.Start();
    EXPECT_TRUE(t.Started());
    EXPECT_NE(t.ThreadID(), 0u); // valid as soon as Start returns
    EXPECT_NE(t.ThreadID(), CurrentThreadId());
    t.WaitFor();
    EXPECT_TRUE(t.Finished());
    EXPECT_EQ(inside.load(), t.ThreadID());
    t.WaitFor(); // again: returns at once
    t.Start();   // a second start does nothing
    EXPECT_EQ(inside.load(), t.ThreadID());
}

TEST(Thread, WaitForANeverStartedThreadReturns) {
    TLambdaThread t([](TLambdaThread &) {});
    t.WaitFor();
    EXPECT_FALSE(t.Finished());
}

TEST(Thread, TerminateIsSeenByExecute) {
    std::atomic<int> loops{0};
    TLambdaThread t([&](TLambdaThread &self) {
        while (!self.Terminated()) {
            loops.fetch_add(1);
            std::this_thread::sleep_for(1ms);
        }
    });
    t.Start();
    // Running, and not yet asked to end.
    const auto giveUp = std::chrono::steady_clock::now() + 5s;
    while (loops.load() == 0 && std::chrono::steady_clock::now() < giveUp)
        std::this_thread::yield();
    EXPECT_GT(loops.load(), 0);
    EXPECT_FALSE(t.Terminated());
    t.Terminate();
    EXPECT_TRUE(t.Terminated());
    t.WaitFor();
    EXPECT_TRUE(t.Finished());
    EXPECT_GT(loops.load(), 0);
}

TEST(Thread, TerminatedSetWakesTheThreadFromItsWait) {
    TWakeOnTerminateThread t;
    t.Start();
    t.Wake.SetEvent();
    for (int i = 0; i < 1000 && t.Wakes.load() == 0; ++i)
        std::this_thread::sleep_for(1ms);
    EXPECT_GE(t.Wakes.load(), 1);
    auto start = std::chrono::steady_clock::now();
    t.Terminate();
    t.WaitFor();
    EXPECT_LT(std::chrono::steady_clock::now() - start, 1s);
}

TEST(Thread, DestructorTerminatesAndJoins) {
    // The pattern every derived class follows: its destructor stops its thread first.
    std::atomic<bool> ended{false};
    {
        TLambdaThread t([&](TLambdaThread &self) {
            while (!self.Terminated())
                std::this_thread::sleep_for(1ms);
            ended.store(true);
        });
        t.Start();
        std::this_thread::sleep_for(5ms);
    }
    EXPECT_TRUE(ended.load());
}

TEST(Thread, BaseDestructorJoinsAThreadNobodyWaitedFor) {
    std::atomic<bool> ended{false};
    {
        TShortThread t(ended);
        t.Start();
        while (!t.Finished())
            std::this_thread::yield();
        // Not joined yet: the base destructor must join it, or std::thread would end the process.
    }
    EXPECT_TRUE(ended.load());
}

TEST(Thread, AnExceptionInExecuteIsKept) {
    TLambdaThread t([](TLambdaThread &) { throw std::runtime_error("boom"); });
    t.Start();
    t.WaitFor();
    EXPECT_TRUE(t.Finished());
    std::exception_ptr e = t.FatalException();
    ASSERT_TRUE(e);
    try {
        std::rethrow_exception(e);
    } catch (const std::runtime_error &err) {
        EXPECT_STREQ(err.what(), "boom");
    }
}

TEST(Thread, WaitForFromTheThreadItselfThrows) {
    std::atomic<bool> threw{false};
    TThread *self = nullptr;
    std::atomic<bool> ready{false};
    TLambdaThread t([&](TLambdaThread &) {
        while (!ready.load())
            std::this_thread::yield();
        try {
            self->WaitFor();
        } catch (const std::logic_error &) {
            threw.store(true);
        }
    });
    self = &t;
    t.Start();
    ready.store(true);
    t.WaitFor();
    EXPECT_TRUE(threw.load());
}

TEST(Thread, ReceivesThreadMessagesUntilQuit) {
    std::vector<UINT> got;
    TLambdaThread t([&](TLambdaThread &) {
        TThreadMessage m;
        while (GetThreadMessage(m))
            got.push_back(m.Msg);
    });
    t.Start();
    // No handshake needed: the id is valid and the thread's queue takes posts at once.
    ASSERT_TRUE(PostThreadMessage(t.ThreadID(), WM_USER + 1, 0, 0));
    ASSERT_TRUE(PostThreadMessage(t.ThreadID(), WM_USER + 2, 0, 0));
    ASSERT_TRUE(PostThreadMessage(t.ThreadID(), WM_QUIT, 0, 0));
    t.WaitFor();
    EXPECT_EQ(got, (std::vector<UINT>{WM_USER + 1, WM_USER + 2}));
}

// ---- Synchronize and RunInGuiThread --------------------------------------------------------------

TEST(Synchronize, RunsAtOnceInTheGuiThread) {
    bool ran = false;
    TThread::Synchronize([&] { ran = true; });
    EXPECT_TRUE(ran);
    EXPECT_THROW(RunInGuiThread([] { throw std::runtime_error("direct"); }), std::runtime_error);
}

TEST(Synchronize, FromAWorkerWhileTheGuiThreadIsInWaitFor) {
    // The worker synchronises several times and only ends afterwards: WaitFor in the GUI thread must
    // serve those calls, or both threads would wait for each other for ever.
    std::vector<int> order;
    std::atomic<int> inGui{0};
    TLambdaThread t([&](TLambdaThread &) {
        for (int i = 0; i < 5; ++i) {
            TThread::Synchronize([&, i] {
                order.push_back(i);
                if (IsGuiThread())
                    inGui.fetch_add(1);
            });
            std::this_thread::sleep_for(1ms);
        }
    });
    t.Start();
    t.WaitFor();
    EXPECT_EQ(order, (std::vector<int>{0, 1, 2, 3, 4}));
    EXPECT_EQ(inGui.load(), 5);
}

TEST(Synchronize, TheWorkerWaitsUntilTheFunctionHasRun) {
    std::atomic<bool> ranBeforeReturn{false};
    std::atomic<bool> flag{false};
    TLambdaThread t([&](TLambdaThread &) {
        TThread::Synchronize([&] {
            std::this_thread::sleep_for(5ms);
            flag.store(true);
        });
        ranBeforeReturn.store(flag.load());
    });
    t.Start();
    t.WaitFor();
    EXPECT_TRUE(ranBeforeReturn.load());
}

TEST(Synchronize, ServedByTheEventLoop) {
    std::atomic<bool> done{false};
    std::atomic<bool> inGui{false};
    TLambdaThread t([&](TLambdaThread &) {
        RunInGuiThread([&] { inGui.store(IsGuiThread()); });
        done.store(true);
    });
    t.Start();
    EXPECT_TRUE(PumpEventsUntil([&] { return done.load(); }, 5000));
    EXPECT_TRUE(inGui.load());
    t.WaitFor();
}

TEST(Synchronize, ExceptionsAreRethrownInTheCaller) {
    std::string caught;
    std::atomic<bool> guiStillFine{false};
    TLambdaThread t([&](TLambdaThread &) {
        try {
            RunInGuiThread([] { throw std::runtime_error("from the GUI thread"); });
        } catch (const std::runtime_error &e) {
            caught = e.what();
        }
        // The dispatcher goes on working after the exception.
        TThread::Synchronize([&] { guiStillFine.store(true); });
    });
    t.Start();
    t.WaitFor();
    EXPECT_EQ(caught, "from the GUI thread");
    EXPECT_TRUE(guiStillFine.load());
}

TEST(Synchronize, ManyWorkersAtOnce) {
    int count = 0; // only touched in the GUI thread
    std::vector<std::unique_ptr<TLambdaThread>> threads;
    for (int i = 0; i < 4; ++i) {
        threads.push_back(std::make_unique<TLambdaThread>([&](TLambdaThread &) {
            for (int k = 0; k < 25; ++k)
                TThread::Synchronize([&] { ++count; });
        }));
        threads.back()->Start();
    }
    for (auto &t : threads)
        t->WaitFor();
    EXPECT_EQ(count, 100);
}

TEST(PostToGuiThread, QueuesForTheEventLoopInOrder) {
    std::vector<int> order;
    std::atomic<bool> posted{false};
    std::thread worker([&] {
        for (int i = 0; i < 10; ++i)
            PostToGuiThread([&order, i] {
                EXPECT_TRUE(IsGuiThread());
                order.push_back(i);
            });
        posted.store(true);
    });
    worker.join();
    EXPECT_TRUE(order.empty()); // nothing runs before the event loop does
    EXPECT_TRUE(PumpEventsUntil([&] { return order.size() == 10; }, 5000));
    EXPECT_EQ(order, (std::vector<int>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9}));

    // Posted from the GUI thread itself it is queued too, not run at once.
    bool ran = false;
    PostToGuiThread([&] { ran = true; });
    EXPECT_FALSE(ran);
    EXPECT_TRUE(PumpEventsUntil([&] { return ran; }, 5000));
}
