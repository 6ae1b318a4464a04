#pragma once
// The worker that wakes the directory's refresh once every interval (30 minutes in the program). It
// touches no directory data itself: each wake-up runs the given check in the GUI thread and waits for
// it. Terminate ends its wait at once; the owner joins it before it frees what the check reaches.
#include "platform/Thread.h"
#include "platform/WaitObjects.h"

#include <functional>
#include <string>

class DirectoryRefreshThread : public TThread {
public:
    // `check` runs in the GUI thread at every wake-up; `trace` takes the thread's lines, also in the
    // GUI thread. Starts at once.
    DirectoryRefreshThread(int intervalMs, std::function<void()> check,
                           std::function<void(const std::string &)> trace);
    // Stops and joins.
    ~DirectoryRefreshThread() override;

    static constexpr int RefreshIntervalMs = 30 * 60 * 1000;

protected:
    void Execute() override;
    void TerminatedSet() override { m_Stop.SetEvent(); }

private:
    void TraceLine(const std::string &line);

    const int m_IntervalMs;
    std::function<void()> m_Check;
    std::function<void(const std::string &)> m_Trace;
    TEventObject m_Stop{true};
};
