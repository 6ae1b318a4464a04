// The worker that reads the big list replies: its reading runs in a thread of its own and the result
// reaches the GUI thread, the steps that came while it read wait their turn, and Stop asks a running
// reading to stop, drops its result and leaves no thread behind.
#include "console/mainform/datafiles/ListReplyWorker.h"
#include "tests/support/EventPump.h"

#include <QEventLoop>
#include <QTimer>
#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <string>
#include <thread>

namespace {

constexpr int kWaitMs = 10000;

// A list read in the worker that ends only once the returned flag is set; then `apply`.
std::shared_ptr<std::atomic<bool>> RunHeldList(TListReplyWorker &worker, TListReplyWorker::TStep apply) {
    auto release = std::make_shared<std::atomic<bool>>(false);
    worker.Run(
        1,
        [release](std::stop_token stop) {
            while (!release->load() && !stop.stop_requested())
                std::this_thread::yield();
        },
        std::move(apply));
    return release;
}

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
    std::string order;
    const auto release = RunHeldList(worker, [&] { order += "first list;"; });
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

// A waiting step that opens a modal dialog: what arrives inside the dialog's loop waits behind the older
// steps, while what the step causes itself (a reply the demo answers at once) still runs at once.
TEST(ListReplyWorker, AStepThatComesInsideAWaitingStepsLoopKeepsItsTurn) {
    TListReplyWorker worker;
    worker.SetWorkerBytes(0);
    std::string order;
    const auto release = RunHeldList(worker, [&] { order += "list;"; });
    worker.Defer([&] {
        order += "dialog;";
        worker.Defer([&] { order += "own reply;"; });
        QEventLoop dialog;
        QTimer::singleShot(0, &dialog, [&] {
            worker.Defer([&] { order += "newer;"; });
            dialog.quit();
        });
        dialog.exec();
        order += "closed;";
    });
    worker.Defer([&] { order += "older;"; });
    release->store(true);
    ASSERT_TRUE(PumpEventsUntil([&] { return !worker.Busy(); }, kWaitMs));
    EXPECT_EQ(order, "list;dialog;own reply;closed;older;newer;");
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
