// The worker that reads the big list replies: its reading runs in a thread of its own and the result
// reaches the GUI thread, the steps that came while it read wait their turn, and Stop asks a running
// reading to stop, drops its result and leaves no thread behind.
#include "console/mainform/datafiles/ListReplyWorker.h"
#include "tests/support/EventPump.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <string>
#include <thread>

namespace {

constexpr int kWaitMs = 10000;

TEST(ListReplyWorker, ReadsInAThreadOfItsOwnAndHandsTheResultToTheGuiThread) {
    TListReplyWorker worker;
    const std::thread::id gui = std::this_thread::get_id();
    auto readIn = std::make_shared<std::thread::id>();
    auto result = std::make_shared<int>(0);
    std::thread::id appliedIn;
    int applied = 0;
    worker.Run(
        TListReplyWorker::DefaultWorkerBytes,
        [readIn, result](std::stop_token) {
            *readIn = std::this_thread::get_id();
            *result = 42;
        },
        [&, result] {
            appliedIn = std::this_thread::get_id();
            applied = *result;
        });
    EXPECT_TRUE(worker.Busy());
    ASSERT_TRUE(PumpEventsUntil([&] { return applied != 0; }, kWaitMs));
    EXPECT_EQ(applied, 42);
    EXPECT_NE(*readIn, gui);
    EXPECT_EQ(appliedIn, gui);
    EXPECT_FALSE(worker.Busy());
}

TEST(ListReplyWorker, ASmallReplyIsReadAtOnce) {
    TListReplyWorker worker;
    std::thread::id readIn;
    bool applied = false;
    worker.Run(
        TListReplyWorker::DefaultWorkerBytes - 1,
        [&](std::stop_token) { readIn = std::this_thread::get_id(); }, [&] { applied = true; });
    EXPECT_TRUE(applied);
    EXPECT_EQ(readIn, std::this_thread::get_id());
    EXPECT_FALSE(worker.Busy());
}

TEST(ListReplyWorker, StepsThatComeWhileAListIsReadRunAfterItInOrder) {
    TListReplyWorker worker;
    worker.SetWorkerBytes(0);
    auto release = std::make_shared<std::atomic<bool>>(false);
    std::string order;
    worker.Run(
        1,
        [release](std::stop_token stop) {
            while (!release->load() && !stop.stop_requested())
                std::this_thread::yield();
        },
        [&] { order += "first list;"; });
    worker.Defer([&] { order += "broadcast;"; });
    // A second list behind the first, read only once the first is in; then one more step.
    worker.Run(
        1, [](std::stop_token) {}, [&] { order += "second list;"; });
    worker.Defer([&] { order += "reply;"; });
    EXPECT_EQ(order, "");
    release->store(true);
    ASSERT_TRUE(PumpEventsUntil([&] { return !worker.Busy(); }, kWaitMs));
    EXPECT_EQ(order, "first list;broadcast;second list;reply;");
    // Nothing waits: a step runs at once.
    worker.Defer([&] { order += "now;"; });
    EXPECT_EQ(order, "first list;broadcast;second list;reply;now;");
}

TEST(ListReplyWorker, StopEndsARunningReadingAndDropsItsResult) {
    auto stopped = std::make_shared<std::atomic<bool>>(false);
    auto started = std::make_shared<std::atomic<bool>>(false);
    bool applied = false;
    bool deferred = false;
    {
        TListReplyWorker worker;
        worker.SetWorkerBytes(0);
        // A reading that only ends when it is asked to.
        worker.Run(
            1,
            [started, stopped](std::stop_token stop) {
                started->store(true);
                while (!stop.stop_requested())
                    std::this_thread::yield();
                stopped->store(true);
            },
            [&] { applied = true; });
        worker.Defer([&] { deferred = true; });
        ASSERT_TRUE(PumpEventsUntil([&] { return started->load(); }, kWaitMs));
        worker.Stop();
        // Joined: the reading has ended by the time Stop returns.
        EXPECT_TRUE(stopped->load());
        EXPECT_FALSE(worker.Busy());
        // The same for the destructor, with a reading running.
        worker.Run(
            1,
            [](std::stop_token stop) {
                while (!stop.stop_requested())
                    std::this_thread::yield();
            },
            [&] { applied = true; });
    }
    PumpEventsFor(50);
    EXPECT_FALSE(applied);
    EXPECT_FALSE(deferred);
}

} // namespace
