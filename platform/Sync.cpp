/*
 * A counting semaphore: one mutex guards the count, and waiters sleep on a condition variable
 * until it is positive.
 */
#include "platform/Sync.h"

#include <algorithm>
#include <chrono>

TLightweightSemaphore::TLightweightSemaphore(int initialCount, int maximumCount)
    : m_Count(0), m_Max(std::max(maximumCount, 1)) {
    m_Count = std::clamp(initialCount, 0, m_Max);
}

bool TLightweightSemaphore::WaitFor(int timeoutMs) {
    std::unique_lock<std::mutex> lk(m_Lock);
    auto available = [this] { return m_Count > 0; };
    if (timeoutMs < 0)
        m_Cond.wait(lk, available);
    else if (!m_Cond.wait_for(lk, std::chrono::milliseconds(timeoutMs), available))
        return false;
    --m_Count;
    return true;
}

int TLightweightSemaphore::Release(int count) {
    int before;
    {
        std::lock_guard<std::mutex> lk(m_Lock);
        before = m_Count;
        // Counts beyond the maximum are dropped: with 2 of 3 available, releasing 5 gives 3.
        if (count > 0)
            m_Count = std::min(m_Max, m_Count + std::min(count, m_Max));
    }
    // Several counts may serve several waiters; those that find none left sleep again.
    if (count > 0)
        m_Cond.notify_all();
    return before;
}
