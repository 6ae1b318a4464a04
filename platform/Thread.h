#pragma once
// Worker threads in the manner of the class library: Execute runs in the new thread, Synchronize runs
// a function in the GUI thread and waits, WaitFor joins (serving Synchronize calls when called from the
// GUI thread).
#include "platform/WaitObjects.h"

#include <atomic>
#include <functional>
#include <mutex>
#include <thread>

class TThread {
public:
    // A suspended thread starts with Start(); otherwise call Start() right after construction is done
    // (the thread is never started from the base constructor, before the derived object exists).
    TThread();
    virtual ~TThread();
    TThread(const TThread &) = delete;
    TThread &operator=(const TThread &) = delete;

    void Start();
    void Terminate();
    bool Terminated() const { return m_Terminated.load(); }
    // Waits until Execute has returned and joins the thread. Safe to call more than once.
    void WaitFor();
    bool Started() const { return m_Started.load(); }
    bool Finished() const { return m_Finished.load(); }
    TThreadId ThreadID() const { return m_ThreadId.load(); }

    // Runs fn in the GUI thread and waits; at once when called in the GUI thread.
    static void Synchronize(const std::function<void()> &fn);

protected:
    virtual void Execute() = 0;
    // Called in the thread after Terminated is set; lets a thread wake itself from its waits.
    virtual void TerminatedSet() {}

private:
    void Run();

    std::thread m_Thread;
    std::mutex m_JoinLock;
    std::atomic<bool> m_Terminated{false};
    std::atomic<bool> m_Started{false};
    std::atomic<bool> m_Finished{false};
    std::atomic<TThreadId> m_ThreadId{0};
    TEventObject m_FinishedEvent{true};
};
