#pragma once
// Waitable objects of the engine's worker threads: events, one-shot timers, per-thread message queues
// and a wait for any of several objects or a thread message, with a time-out.
#include "platform/Messages.h"

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <vector>

using TThreadId = std::uint64_t;
TThreadId CurrentThreadId();

struct TWaiter;

class TWaitObject {
public:
    TWaitObject() = default;
    virtual ~TWaitObject();
    TWaitObject(const TWaitObject &) = delete;
    TWaitObject &operator=(const TWaitObject &) = delete;

protected:
    friend int WaitForAny(const std::vector<TWaitObject *> &, int, bool);
    friend std::size_t WaitingThreads(const TWaitObject &);
    // Called with the wait lock held. Returns true when signalled and consumes the signal when the
    // object resets itself. `deadline` is lowered to when the object will become signalled by itself.
    virtual bool TryAcquireLocked(std::chrono::steady_clock::time_point &deadline) = 0;

    // The waits blocked on this object (guarded by the wait lock); a change wakes only these.
    std::vector<TWaiter *> m_Waiters;
};

class TEventObject : public TWaitObject {
public:
    explicit TEventObject(bool manualReset, bool initialState = false);
    void SetEvent();
    void ResetEvent();
    bool IsSet() const;
    // Returns true when signalled within the time-out (-1 waits for ever).
    bool WaitFor(int timeoutMs);

protected:
    bool TryAcquireLocked(std::chrono::steady_clock::time_point &deadline) override;

private:
    bool m_ManualReset;
    bool m_State;
};

// One-shot timer: signalled once its due time has passed, until reset, re-armed or cancelled.
// Auto-reset timers consume the signal on a successful wait.
class TTimerObject : public TWaitObject {
public:
    explicit TTimerObject(bool manualReset = true);
    void SetTimer(int dueInMs);
    void Cancel();
    bool IsArmed() const;

protected:
    bool TryAcquireLocked(std::chrono::steady_clock::time_point &deadline) override;

private:
    bool m_ManualReset;
    bool m_Armed = false;
    std::chrono::steady_clock::time_point m_Due{};
};

constexpr int WAIT_INFINITE = -1;
constexpr int WAIT_TIMEOUT_RESULT = -1;

// Waits until one of the objects is signalled, or (with wakeOnMessage) the calling thread's message
// queue holds a message, or the time-out passes. Returns the index of the object that woke it,
// objects.size() for a thread message (also one that was pending before the wait), or
// WAIT_TIMEOUT_RESULT. When several are signalled the lowest index wins.
int WaitForAny(const std::vector<TWaitObject *> &objects, int timeoutMs, bool wakeOnMessage);

// Per-thread message queues. A queue exists from the first post to the thread or the first peek of it.
struct TThreadMessage {
    UINT Msg = 0;
    WPARAM WParam = 0;
    LPARAM LParam = 0;
    // Bytes that travel with the message; the receiver takes them over.
    std::vector<std::uint8_t> Payload;
};
bool PostThreadMessage(TThreadId thread, UINT msg, WPARAM wParam, LPARAM lParam);
// Posts a message that owns its bytes; they are freed with the message when the post is refused.
bool PostThreadMessage(TThreadId thread, UINT msg, WPARAM wParam, std::vector<std::uint8_t> payload);
// Takes (remove) or looks at the oldest message of the calling thread's queue; false when empty.
bool PeekThreadMessage(TThreadMessage &out, bool remove);
// Waits for the next message of the calling thread's queue; returns false for WM_QUIT.
bool GetThreadMessage(TThreadMessage &out);
// Frees the calling thread's queue (threads call it when they end).
void DropThreadMessageQueue();

// For tests: how many waits are blocked on the object now, whether the thread is blocked waiting for
// its messages, and how often the calling thread has woken inside its waits so far (time-outs count).
std::size_t WaitingThreads(const TWaitObject &object);
bool WaitsForMessages(TThreadId thread);
std::uint64_t WakeUpsOfThisThread();
