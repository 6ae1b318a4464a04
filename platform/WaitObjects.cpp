#include "platform/WaitObjects.h"

#include <algorithm>
#include <condition_variable>
#include <csignal>
#include <deque>
#include <mutex>
#include <unordered_map>

#include <sys/syscall.h>
#include <unistd.h>

// One process-wide lock and condition variable serve every wait object and every thread message
// queue: each signal, post, arm or cancel notifies all waiters, which re-examine what they wait for.
// Timers need no thread of their own: a waiter lowers its wake-up time to the earliest due time.

namespace {

using Clock = std::chrono::steady_clock;

struct TWaitState {
    std::mutex Lock;
    std::condition_variable Cond;
    std::unordered_map<TThreadId, std::deque<TThreadMessage>> Queues;
};

// Never destroyed, so that threads ending during the process's exit still find it.
TWaitState &State() {
    static TWaitState *state = new TWaitState;
    return *state;
}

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

} // namespace

TThreadId CurrentThreadId() {
    thread_local TThreadIdCache cache;
    return cache.Id;
}

// ---- events --------------------------------------------------------------------------------------

TEventObject::TEventObject(bool manualReset, bool initialState)
    : m_ManualReset(manualReset), m_State(initialState) {}

void TEventObject::SetEvent() {
    TWaitState &s = State();
    {
        std::lock_guard<std::mutex> lk(s.Lock);
        m_State = true;
    }
    s.Cond.notify_all();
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
    TWaitState &s = State();
    {
        std::lock_guard<std::mutex> lk(s.Lock);
        m_Armed = true;
        m_Due = Clock::now() + std::chrono::milliseconds(std::max(dueInMs, 0));
    }
    // Waiters recompute their wake-up time with the new due time.
    s.Cond.notify_all();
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
    for (;;) {
        Clock::time_point wake = end;
        for (std::size_t i = 0; i < objects.size(); ++i) {
            if (objects[i] && objects[i]->TryAcquireLocked(wake))
                return static_cast<int>(i);
        }
        if (wakeOnMessage) {
            auto q = s.Queues.find(self);
            if (q != s.Queues.end() && !q->second.empty())
                return static_cast<int>(objects.size());
        }
        if (timeoutMs >= 0 && Clock::now() >= end)
            return WAIT_TIMEOUT_RESULT;
        if (wake == Clock::time_point::max())
            s.Cond.wait(lk);
        else
            s.Cond.wait_until(lk, wake);
    }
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
    TWaitState &s = State();
    {
        std::lock_guard<std::mutex> lk(s.Lock);
        s.Queues[thread].push_back(std::move(message));
    }
    s.Cond.notify_all();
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
    std::deque<TThreadMessage> &q = s.Queues[self];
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
    std::deque<TThreadMessage> &q = s.Queues[self]; // references into the map stay valid
    s.Cond.wait(lk, [&q] { return !q.empty(); });
    out = std::move(q.front());
    q.pop_front();
    return out.Msg != WM_QUIT;
}

void DropThreadMessageQueue() {
    DropQueueOf(CurrentThreadId());
}
