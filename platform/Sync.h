#pragma once
// Locks: a lightweight semaphore and a critical section.
#include <condition_variable>
#include <mutex>

class TLightweightSemaphore {
public:
    TLightweightSemaphore(int initialCount, int maximumCount);
    // Returns true when a count was taken within the time-out (-1 waits for ever).
    bool WaitFor(int timeoutMs = -1);
    // Adds counts up to the maximum; returns the count before.
    int Release(int count = 1);

private:
    std::mutex m_Lock;
    std::condition_variable m_Cond;
    int m_Count;
    int m_Max;
};

// Takes one count of a semaphore, waiting without limit, and gives it back on every path.
class TSemaphoreLock {
public:
    explicit TSemaphoreLock(TLightweightSemaphore &semaphore) : m_Semaphore(semaphore) {
        m_Semaphore.WaitFor(-1);
    }
    ~TSemaphoreLock() { m_Semaphore.Release(); }
    TSemaphoreLock(const TSemaphoreLock &) = delete;
    TSemaphoreLock &operator=(const TSemaphoreLock &) = delete;

private:
    TLightweightSemaphore &m_Semaphore;
};

class TCriticalSection {
public:
    void Enter() { m_Lock.lock(); }
    bool TryEnter() { return m_Lock.try_lock(); }
    void Leave() { m_Lock.unlock(); }
    void Acquire() { Enter(); }
    void Release() { Leave(); }
    // For std::lock_guard.
    void lock() { Enter(); }
    bool try_lock() { return TryEnter(); }
    void unlock() { Leave(); }

private:
    std::recursive_mutex m_Lock;
};
