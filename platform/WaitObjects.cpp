#include "platform/WaitObjects.h"

#include <algorithm>
#include <cassert>
#include <condition_variable>
#include <csignal>
#include <deque>
#include <mutex>
#include <unordered_map>

#include <sys/syscall.h>
#include <unistd.h>

// One process-wide lock guards every wait object and every thread message queue. A blocked wait puts
// a waiter record, with its own condition variable, on each object it waits for and, when it takes
// thread messages, on its thread's queue; a change wakes only the waiters of what changed. Timers
// need no thread of their own: a waiter sleeps until the earliest due time of its timers, so
// re-arming a timer wakes a waiter only when the new due time comes before the waiter's wake-up time.
// Notifications are sent with the lock held: a waiter record lives on its waiting thread's stack and
// is gone once the wait has taken the lock again and returned.

struct TWaiter {
    std::condition_variable Cond;
    std::chrono::steady_clock::time_point Wake = std::chrono::steady_clock::time_point::max();
};

namespace {

using Clock = std::chrono::steady_clock;

struct TQueue {
    std::deque<TThreadMessage> Messages;
    // The owning thread's wait while it waits for messages (only that thread reads its queue).
    TWaiter *Waiter = nullptr;
};

struct TWaitState {
    std::mutex Lock;
    std::unordered_map<TThreadId, TQueue> Queues;
};

// Never destroyed, so that threads ending during the process's exit still find it.
TWaitState &State() {
    static TWaitState *state = new TWaitState;
    return *state;
}

thread_local std::uint64_t t_WakeUps = 0;

void DropQueueOf(TThreadId thread) {
    TWaitState &s = State();
    std::lock_guard<std::mutex> lk(s.Lock);
    s.Queues.erase(thread);
}

// The thread's id, taken at the thread's first CurrentThreadId(). A queue found for it then was left
// by an ended thread that had the same system id (nobody can have learnt this thread's id before), so
// it is dropped; at the thread's end its queue is dropped as well. CurrentThreadId() therefore takes
// the wait lock the first time: never call it with the lock held.
struct TThreadIdCache {
    TThreadId Id = static_cast<TThreadId>(::gettid());
    TThreadIdCache() { DropQueueOf(Id); }
    ~TThreadIdCache() { DropQueueOf(Id); }
};

bool ThreadExists(TThreadId thread) {
    // Signal 0 only checks that the thread exists in this process.
    return ::syscall(SYS_tgkill, ::getpid(), static_cast<pid_t>(thread), 0) == 0;
}

void RemoveWaiter(std::vector<TWaiter *> &waiters, TWaiter *waiter) {
    auto it = std::find(waiters.begin(), waiters.end(), waiter);
    if (it != waiters.end()) {
        *it = waiters.back();
        waiters.pop_back();
    }
}

// Sleeps in the waiter until notified or its wake-up time; the caller holds the lock in `lk`.
void Block(TWaiter &waiter, std::unique_lock<std::mutex> &lk) {
    if (waiter.Wake == Clock::time_point::max())
        waiter.Cond.wait(lk);
    else
        waiter.Cond.wait_until(lk, waiter.Wake);
    ++t_WakeUps;
}

} // namespace

TThreadId CurrentThreadId() {
    thread_local TThreadIdCache cache;
    return cache.Id;
}

TWaitObject::~TWaitObject() {
#ifndef NDEBUG
    std::lock_guard<std::mutex> lk(State().Lock);
    assert(m_Waiters.empty() && "wait object destroyed while a thread waits on it");
#endif
}

// ---- events --------------------------------------------------------------------------------------

TEventObject::TEventObject(bool manualReset, bool initialState)
    : m_ManualReset(manualReset), m_State(initialState) {}

void TEventObject::SetEvent() {
    std::lock_guard<std::mutex> lk(State().Lock);
    // Already set: its waiters were woken when it became set.
    if (m_State)
        return;
    m_State = true;
    for (TWaiter *w : m_Waiters)
        w->Cond.notify_one();
}

void TEventObject::ResetEvent() {
    std::lock_guard<std::mutex> lk(State().Lock);
    m_State = false;
}

bool TEventObject::IsSet() const {
    std::lock_guard<std::mutex> lk(State().Lock);
    return m_State;
}

bool TEventObject::WaitFor(int timeoutMs) {
    return WaitForAny({this}, timeoutMs, false) == 0;
}

bool TEventObject::TryAcquireLocked(Clock::time_point &) {
    if (!m_State)
        return false;
    if (!m_ManualReset)
        m_State = false;
    return true;
}

// ---- timers --------------------------------------------------------------------------------------

TTimerObject::TTimerObject(bool manualReset) : m_ManualReset(manualReset) {}

void TTimerObject::SetTimer(int dueInMs) {
    std::lock_guard<std::mutex> lk(State().Lock);
    m_Armed = true;
    m_Due = Clock::now() + std::chrono::milliseconds(std::max(dueInMs, 0));
    // A waiter that wakes no later than the new due time looks at the timer again by itself.
    for (TWaiter *w : m_Waiters) {
        if (m_Due < w->Wake)
            w->Cond.notify_one();
    }
}

void TTimerObject::Cancel() {
    std::lock_guard<std::mutex> lk(State().Lock);
    m_Armed = false;
}

bool TTimerObject::IsArmed() const {
    std::lock_guard<std::mutex> lk(State().Lock);
    return m_Armed;
}

bool TTimerObject::TryAcquireLocked(Clock::time_point &deadline) {
    if (!m_Armed)
        return false;
    if (Clock::now() >= m_Due) {
        if (!m_ManualReset)
            m_Armed = false;
        return true;
    }
    deadline = std::min(deadline, m_Due);
    return false;
}

// ---- the wait ------------------------------------------------------------------------------------

int WaitForAny(const std::vector<TWaitObject *> &objects, int timeoutMs, bool wakeOnMessage) {
    TWaitState &s = State();
    const TThreadId self = wakeOnMessage ? CurrentThreadId() : 0;
    const Clock::time_point end =
        timeoutMs < 0 ? Clock::time_point::max() : Clock::now() + std::chrono::milliseconds(timeoutMs);

    std::unique_lock<std::mutex> lk(s.Lock);
    TWaiter waiter;
    TQueue *queue = nullptr;
    bool registered = false;
    int result = WAIT_TIMEOUT_RESULT;
    for (;;) {
        Clock::time_point wake = end;
        int hit = -1;
        for (std::size_t i = 0; i < objects.size() && hit < 0; ++i) {
            if (objects[i] && objects[i]->TryAcquireLocked(wake))
                hit = static_cast<int>(i);
        }
        if (hit >= 0) {
            result = hit;
            break;
        }
        if (wakeOnMessage) {
            if (!queue) {
                auto q = s.Queues.find(self);
                queue = q == s.Queues.end() ? nullptr : &q->second;
            }
            if (queue && !queue->Messages.empty()) {
                result = static_cast<int>(objects.size());
                break;
            }
        }
        if (timeoutMs >= 0 && Clock::now() >= end)
            break;
        if (!registered) {
            // Only the thread itself drops its queue, so the reference stays valid while it waits.
            if (wakeOnMessage) {
                queue = &s.Queues[self];
                queue->Waiter = &waiter;
            }
            for (TWaitObject *object : objects) {
                if (object)
                    object->m_Waiters.push_back(&waiter);
            }
            registered = true;
        }
        waiter.Wake = wake;
        Block(waiter, lk);
    }
    if (registered) {
        for (TWaitObject *object : objects) {
            if (object)
                RemoveWaiter(object->m_Waiters, &waiter);
        }
        if (queue)
            queue->Waiter = nullptr;
    }
    return result;
}

// ---- thread message queues -----------------------------------------------------------------------

namespace {

bool PostTo(TThreadId thread, TThreadMessage message) {
    if (thread == 0)
        return false;
    // A post to a thread that has ended (or never was) is refused, so that no queue is left behind
    // for it; the calling thread always exists.
    if (thread != CurrentThreadId() && !ThreadExists(thread))
        return false;
    std::lock_guard<std::mutex> lk(State().Lock);
    TQueue &q = State().Queues[thread];
    q.Messages.push_back(std::move(message));
    if (q.Waiter)
        q.Waiter->Cond.notify_one();
    return true;
}

} // namespace

bool PostThreadMessage(TThreadId thread, UINT msg, WPARAM wParam, LPARAM lParam) {
    return PostTo(thread, TThreadMessage{msg, wParam, lParam, {}});
}

bool PostThreadMessage(TThreadId thread, UINT msg, WPARAM wParam, std::vector<std::uint8_t> payload) {
    return PostTo(thread, TThreadMessage{msg, wParam, 0, std::move(payload)});
}

bool PeekThreadMessage(TThreadMessage &out, bool remove) {
    const TThreadId self = CurrentThreadId();
    TWaitState &s = State();
    std::lock_guard<std::mutex> lk(s.Lock);
    std::deque<TThreadMessage> &q = s.Queues[self].Messages;
    if (q.empty())
        return false;
    if (remove) {
        out = std::move(q.front());
        q.pop_front();
    } else {
        out = q.front();
    }
    return true;
}

bool GetThreadMessage(TThreadMessage &out) {
    const TThreadId self = CurrentThreadId();
    TWaitState &s = State();
    std::unique_lock<std::mutex> lk(s.Lock);
    TQueue &q = s.Queues[self]; // references into the map stay valid
    if (q.Messages.empty()) {
        TWaiter waiter;
        q.Waiter = &waiter;
        while (q.Messages.empty())
            Block(waiter, lk);
        q.Waiter = nullptr;
    }
    out = std::move(q.Messages.front());
    q.Messages.pop_front();
    return out.Msg != WM_QUIT;
}

void DropThreadMessageQueue() {
    DropQueueOf(CurrentThreadId());
}

// ---- test hooks ----------------------------------------------------------------------------------

std::size_t WaitingThreads(const TWaitObject &object) {
    std::lock_guard<std::mutex> lk(State().Lock);
    return object.m_Waiters.size();
}

bool WaitsForMessages(TThreadId thread) {
    TWaitState &s = State();
    std::lock_guard<std::mutex> lk(s.Lock);
    auto q = s.Queues.find(thread);
    return q != s.Queues.end() && q->second.Waiter != nullptr;
}

std::uint64_t WakeUpsOfThisThread() {
    return t_WakeUps;
}
