#include "platform/Thread.h"

#include "platform/GuiThread.h"

#include <QtGlobal>

#include <stdexcept>

namespace {
thread_local const TThread *t_Current = nullptr;
}

TThread::TThread() = default;

bool TThread::CurrentTerminated() {
    return t_Current != nullptr && t_Current->Terminated();
}

TThread::~TThread() {
    if (!m_Started.load())
        return;
    // Its own Execute cannot delete it: the thread would go on running in freed memory.
    if (m_Thread.joinable() && m_Thread.get_id() == std::this_thread::get_id())
        qFatal("TThread deleted by its own thread");
    try {
        Terminate();
        WaitFor();
    } catch (const std::exception &e) {
        qFatal("TThread could not be stopped: %s", e.what());
    }
}

void TThread::Start() {
    {
        std::lock_guard<std::mutex> lk(m_JoinLock);
        if (m_Started.load())
            return;
        m_Started.store(true);
        try {
            m_Thread = std::thread(&TThread::Run, this);
        } catch (...) {
            m_Started.store(false);
            throw;
        }
    }
    // The new thread publishes its id before anything else.
    m_ThreadId.wait(0);
}

void TThread::Run() {
    // The first CurrentThreadId() of a thread also drops a queue left by an ended thread that had the
    // same system id; nobody can post to this thread before its id is published here.
    const TThreadId self = CurrentThreadId();
    m_ThreadId.store(self);
    m_ThreadId.notify_all();
    t_Current = this;
    try {
        Execute();
    } catch (...) {
        std::lock_guard<std::mutex> lk(m_FatalLock);
        m_FatalException = std::current_exception();
    }
    DropThreadMessageQueue();
    m_Finished.store(true);
    m_FinishedEvent.SetEvent();
}

void TThread::Terminate() {
    m_Terminated.store(true);
    TerminatedSet();
}

void TThread::WaitFor() {
    if (!m_Started.load())
        return;
    if (m_ThreadId.load() == CurrentThreadId())
        throw std::logic_error("TThread::WaitFor called by the thread itself");
    if (IsGuiThread()) {
        const std::vector<TWaitObject *> objects{&m_FinishedEvent, &SynchronizeSignal()};
        while (WaitForAny(objects, WAIT_INFINITE, false) != 0)
            CheckSynchronize();
        // Calls that came in together with the end of the thread.
        CheckSynchronize();
    } else {
        m_FinishedEvent.WaitFor(WAIT_INFINITE);
    }
    std::lock_guard<std::mutex> lk(m_JoinLock);
    if (m_Thread.joinable())
        m_Thread.join();
}

std::exception_ptr TThread::FatalException() const {
    std::lock_guard<std::mutex> lk(m_FatalLock);
    return m_FatalException;
}

void TThread::Synchronize(const std::function<void()> &fn) {
    RunInGuiThread(fn);
}
