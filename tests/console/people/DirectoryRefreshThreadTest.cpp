// The directory's refresh thread: its check runs in the GUI thread at each wake-up, and stopping it
// ends its wait at once.
#include "console/people/DirectoryRefreshThread.h"
#include "tests/support/EventPump.h"

#include <QCoreApplication>
#include <QThread>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

TEST(DirectoryRefreshThread, ChecksInTheGuiThreadAtEveryWakeUpAndTracesItsLife) {
    int checks = 0;
    bool inGuiThread = true;
    std::vector<std::string> lines;
    auto thread = std::make_unique<DirectoryRefreshThread>(
        10,
        [&] {
            inGuiThread = inGuiThread && QThread::currentThread() == qApp->thread();
            ++checks;
        },
        [&](const std::string &line) { lines.push_back(line); });
    ASSERT_TRUE(PumpEventsUntil([&] { return checks >= 3; }, 10000));
    thread.reset();
    EXPECT_TRUE(inGuiThread);
    ASSERT_GE(lines.size(), 2u);
    EXPECT_EQ(lines.front(), "Starting directory refresh thread.");
    EXPECT_EQ(lines.back(), "Terminating directory refresh thread.");
}

TEST(DirectoryRefreshThread, StoppingEndsTheWaitWithoutAWakeUp) {
    int checks = 0;
    bool started = false;
    auto thread = std::make_unique<DirectoryRefreshThread>(
        DirectoryRefreshThread::RefreshIntervalMs, [&] { ++checks; },
        [&](const std::string &line) { started = started || line == "Starting directory refresh thread."; });
    ASSERT_TRUE(PumpEventsUntil([&] { return started; }, 10000));
    // Within the half hour's wait: only the stop can end it.
    thread.reset();
    EXPECT_EQ(checks, 0);
}

} // namespace
