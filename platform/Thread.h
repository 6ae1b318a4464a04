#pragma once
// Worker threads: Execute runs in the new thread, Synchronize runs
// a function in the GUI thread and waits, WaitFor joins (serving Synchronize calls when called from the
// GUI thread).
#include "platform/WaitObjects.h"

#include <atomic>
#include <exception>
#include <functional>
#include <mutex>
#include <thread>

// The destructor terminates the thread and joins it when it still runs. By then the derived parts of
// the object are already destroyed, so a derived class whose Execute uses its own members must stop
// its thread in its own destructor first (Terminate, wake it, WaitFor) before those members die; the
// base destructor is only the last safeguard. A thread never deletes its own TThread object.
class TThread {
public:
    // A suspended thread starts with Start(); otherwise call Start() right after construction is done
    // (the thread is never started from the base constructor, before the derived object exists).
    TThread();
    virtual ~TThread();
    TThread(const TThread &) = delete;
    TThread &operator=(const TThread &) = delete;

    // Starts the thread once (later calls do nothing); returns when ThreadID() is valid, so that thread
    // messages can be posted to it at once.
    void Start();
    // Sets Terminated and calls TerminatedSet; Execute is expected to look at Terminated and return.
    void Terminate();
    bool Terminated() const { return m_Terminated.load(); }
    // Waits until Execute has returned and joins the thread. Safe to call more than once, and returns
    // at once for a thread that was never started. In the GUI thread it keeps running CheckSynchronize
    // while it waits. Throws std::logic_error when called by the thread itself.
    void WaitFor();
    bool Started() const { return m_Started.load(); }
    bool Finished() const { return m_Finished.load(); }
    // The thread's system id (as CurrentThreadId() gives inside it); the target of PostThreadMessage.
    // 0 before Start.
    TThreadId ThreadID() const { return m_ThreadId.load(); }
    // The exception that ended Execute, if any (it is caught, not passed on).
    std::exception_ptr FatalException() const;

    // Runs fn in the GUI thread and waits; at once when called in the GUI thread.
    static void Synchronize(const std::function<void()> &fn);
    // Whether the TThread that runs the caller has been asked to end (false outside a TThread), so
    // that a long wait deep inside a call can give up when its thread is being stopped.
    static bool CurrentTerminated();

protected:
    virtual void Execute() = 0;
    // Called by Terminate(), in the thread that calls it, after Terminated is set; lets a derived class
    // wake its thread from its waits (set an event, post WM_QUIT).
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
    mutable std::mutex m_FatalLock;
    std::exception_ptr m_FatalException;
};
