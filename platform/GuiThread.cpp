/*
 * Moves work from any thread into the GUI thread by two routes. Posted functions normally travel
 * as queued Qt calls, while synchronous requests wait in a shared queue that CheckSynchronize
 * empties, called either by the event loop or by a GUI thread blocked in a wait. One mutex guards
 * both queues and the completion flags, and it is never held while a handed-over function runs.
 */
#include "platform/GuiThread.h"

#include "platform/WaitObjects.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QThread>
#include <QtGlobal>

#include <condition_variable>
#include <deque>
#include <exception>
#include <mutex>
#include <thread>

namespace {

// Lives on the stack of the thread blocked in RunInGuiThread, which also keeps the function behind
// Fn alive. Error is set before Done, and Done changes under the lock, so the waiter sees both.
struct TSyncRequest {
    const std::function<void()> *Fn = nullptr;
    bool Done = false;
    std::exception_ptr Error;
};

struct TDispatchState {
    std::mutex Lock;
    std::condition_variable DoneCond;
    std::deque<TSyncRequest *> SyncQueue;
    // Functions posted while no QCoreApplication exists; CheckSynchronize runs them.
    std::deque<std::function<void()>> Posted;
    bool HaveFirstAsker = false;
    std::thread::id FirstAsker;
};

// Never destroyed: workers may still hand over work while statics are torn down at exit.
TDispatchState &State() {
    static TDispatchState *state = new TDispatchState;
    return *state;
}

void RunPosted(const std::function<void()> &fn) {
    // Nothing may unwind through the Qt event loop.
    try {
        fn();
    } catch (const std::exception &e) {
        qWarning("Exception in a function posted to the GUI thread: %s", e.what());
    } catch (...) {
        qWarning("Unknown exception in a function posted to the GUI thread");
    }
}

// Asks the event loop of the GUI thread to run CheckSynchronize.
void WakeEventLoop() {
    if (QCoreApplication *app = QCoreApplication::instance())
        QMetaObject::invokeMethod(
            app, [] { CheckSynchronize(); }, Qt::QueuedConnection);
}

} // namespace

// Once the application exists its thread decides and FirstAsker no longer counts. Before that, the
// first call from any thread claims the role, so the main thread should ask before workers start.
bool IsGuiThread() {
    if (QCoreApplication *app = QCoreApplication::instance())
        return QThread::currentThread() == app->thread();
    TDispatchState &s = State();
    std::lock_guard<std::mutex> lk(s.Lock);
    if (!s.HaveFirstAsker) {
        s.HaveFirstAsker = true;
        s.FirstAsker = std::this_thread::get_id();
    }
    return s.FirstAsker == std::this_thread::get_id();
}

// Allocated once and never freed, like State, since workers may signal it during exit.
TEventObject &SynchronizeSignal() {
    static TEventObject *signal = new TEventObject(false);
    return *signal;
}

void PostToGuiThread(std::function<void()> fn) {
    if (!fn)
        return;
    TDispatchState &s = State();
    QCoreApplication *app = QCoreApplication::instance();
    if (!app) {
        {
            std::lock_guard<std::mutex> lk(s.Lock);
            s.Posted.push_back(std::move(fn));
        }
        SynchronizeSignal().SetEvent();
        return;
    }
    // The flag is read under the lock but acted on after it, so no Qt call is made with the lock
    // held.
    bool earlier;
    {
        std::lock_guard<std::mutex> lk(s.Lock);
        earlier = !s.Posted.empty();
    }
    // Functions posted before the application existed run first.
    if (earlier)
        WakeEventLoop();
    QMetaObject::invokeMethod(
        app, [f = std::move(fn)] { RunPosted(f); }, Qt::QueuedConnection);
}

void RunInGuiThread(const std::function<void()> &fn) {
    if (!fn)
        return;
    // Queueing here would deadlock, because the GUI thread would wait for itself. An exception
    // simply passes through to the caller.
    if (IsGuiThread()) {
        fn();
        return;
    }
    TDispatchState &s = State();
    TSyncRequest request;
    request.Fn = &fn;
    {
        std::lock_guard<std::mutex> lk(s.Lock);
        s.SyncQueue.push_back(&request);
    }
    // The GUI thread may be blocked in a wait or sitting in its event loop; the event reaches the
    // first, the queued call the second.
    SynchronizeSignal().SetEvent();
    WakeEventLoop();
    {
        std::unique_lock<std::mutex> lk(s.Lock);
        // All waiters share one condition, so each tests its own request; the test also covers a
        // request finished before the wait began.
        s.DoneCond.wait(lk, [&request] { return request.Done; });
    }
    if (request.Error)
        std::rethrow_exception(request.Error);
}

bool CheckSynchronize() {
    if (!IsGuiThread())
        return false;
    TDispatchState &s = State();
    bool ran = false;
    for (;;) {
        TSyncRequest *request = nullptr;
        std::function<void()> posted;
        {
            // Takes one item per round and releases the lock before running it, so the function
            // may itself post or synchronise. Posted functions go before synchronous requests.
            std::lock_guard<std::mutex> lk(s.Lock);
            if (!s.Posted.empty()) {
                posted = std::move(s.Posted.front());
                s.Posted.pop_front();
            } else if (!s.SyncQueue.empty()) {
                request = s.SyncQueue.front();
                s.SyncQueue.pop_front();
            } else {
                break;
            }
        }
        ran = true;
        if (posted) {
            RunPosted(posted);
            continue;
        }
        try {
            (*request->Fn)();
        } catch (...) {
            // Kept for the waiting thread, which rethrows it; the loop goes on with the next
            // request.
            request->Error = std::current_exception();
        }
        {
            std::lock_guard<std::mutex> lk(s.Lock);
            request->Done = true;
        }
        // The waiter owns the request; it may be gone as soon as the lock is released.
        s.DoneCond.notify_all();
    }
    return ran;
}
