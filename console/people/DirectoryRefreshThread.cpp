/*
 * Runs a check in the GUI thread at a fixed interval until told to stop. Execute waits on the stop
 * event: a time-out sends the check through Synchronize, a signal ends the loop.
 */
#include "console/people/DirectoryRefreshThread.h"

#include <exception>

DirectoryRefreshThread::DirectoryRefreshThread(int intervalMs, std::function<void()> check,
                                               std::function<void(const std::string &)> trace)
    : m_IntervalMs(intervalMs), m_Check(std::move(check)), m_Trace(std::move(trace)) {
    Start();
}

DirectoryRefreshThread::~DirectoryRefreshThread() {
    Terminate();
    // The wait belongs in this destructor, since the callbacks and the stop event are destroyed
    // right after its body.
    WaitFor();
}

void DirectoryRefreshThread::TraceLine(const std::string &line) {
    // The text goes on as text, never again as a format.
    if (m_Trace)
        Synchronize([this, line] { m_Trace(line); });
}

void DirectoryRefreshThread::Execute() {
    TraceLine("Starting directory refresh thread.");
    try {
        // The stop event doubles as the timer: a time-out is the timer's signal.
        while (!Terminated()) {
            if (m_Stop.WaitFor(m_IntervalMs) || Terminated())
                break;
            Synchronize([this] {
                // Asked again because the stop may come between the time-out and the moment this
                // runs.
                if (!Terminated() && m_Check)
                    m_Check();
            });
        }
    } catch (const std::exception &e) {
        TraceLine(std::string("DirectoryRefreshThread::Exception during directory refresh: ") + e.what());
    } catch (...) {
        TraceLine("Exception during directory refresh");
    }
    TraceLine("Terminating directory refresh thread.");
}
