#pragma once
// The calls waiting in one monitored hunt-group queue, each with the moment the console first saw it,
// so that the queue panel can show the count, the recalls and the longest wait. GUI thread only.
#include <QDateTime>
#include <QString>

#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <vector>

// Local time now; tests put a clock of their own in place, an empty one restores the real clock.
using TQueueClock = std::function<QDateTime()>;
void SetQueueClock(TQueueClock clock);
QDateTime QueueClockNow();

class TQueuedCall {
public:
    // Arrival time now, not stale.
    TQueuedCall(const QString &callId, bool recall);
    // A call seen before, with the moment it was first seen.
    TQueuedCall(const QString &callId, bool recall, const QDateTime &arrivalTime);

    QString CallId() const { return m_CallId; }
    // Where the list first saw it among its calls: the order of arrival, also within one moment.
    std::uint64_t SeenOrder() const { return m_SeenOrder; }
    void SetSeenOrder(std::uint64_t order) { m_SeenOrder = order; }
    QDateTime ArrivalTime() const { return m_ArrivalTime; }
    bool Recall() const { return m_Recall; }
    void SetRecall(bool recall) { m_Recall = recall; }
    // Marks an entry while a full queue list is applied; false outside that.
    bool Stale() const { return m_Stale; }
    void SetStale(bool stale) { m_Stale = stale; }

    // Whole seconds since arrival.
    int GetWaitTime() const;

private:
    QString m_CallId;
    QDateTime m_ArrivalTime;
    bool m_Recall;
    bool m_Stale = false;
    std::uint64_t m_SeenOrder = 0;
};

// Which calls a list takes.
enum TQueueKind { QueueAllCalls = 0, QueueNoRecalls = 1, QueueRecallsOnly = 2 };

class TQueuedCallList {
public:
    explicit TQueuedCallList(int kind);
    ~TQueuedCallList();
    TQueuedCallList(const TQueuedCallList &) = delete;
    TQueuedCallList &operator=(const TQueuedCallList &) = delete;

    int Kind() const { return m_Kind; }
    int Count() const { return static_cast<int>(m_Calls.size()); }
    // Null out of range.
    TQueuedCall *GetCall(int index) const;

    // Exact identifier; -1 when not listed.
    int FindCall(const QString &callId) const;
    // Stores the flag and clears the stale mark; an index out of range does nothing.
    void SetRecall(int index, bool recall);
    // A listed call gets the flag and keeps its arrival time; a new one is added unless the kind
    // refuses it (-1). A call that left the list lately (it rang somewhere) and comes back keeps the
    // moment it was first seen and its place among the others by that moment; any other is
    // appended. Returns the entry's index.
    int AddCall(const QString &callId, bool recall);
    // -1 without looking when the kind refuses such a call, or when it is not listed; otherwise the
    // index it had. -1 means the list may be out of step with the phone system.
    int RemoveCall(const QString &callId, bool recall);
    // The index, or -1 out of range.
    int Delete(int index);
    void MarkAllStale();
    void DeleteStale();
    void ClearAll();

    int GetRecallCount() const;
    // The longest-waiting entry (the first among equals); null when empty or when none has waited a
    // whole second.
    TQueuedCall *FindLongestWaiting() const;
    int GetLongestWaitTime() const;

    // Replaces the content by a "nasystemw/hunt_call_list" reply: one call a line (CR, LF or CR LF),
    // fields at every comma, field 1 the identifier, field 3 "1" for a recall; a line of fewer than
    // four fields, or one the kind refuses, is skipped. Calls still listed keep their arrival time.
    void ParseQueueList(const QString &reply);

private:
    bool Refuses(bool recall) const;

    // How many calls that left the list keep their first-seen moment.
    static constexpr std::size_t kDepartedKept = 64;

    int m_Kind;
    std::vector<std::unique_ptr<TQueuedCall>> m_Calls;
    struct TDeparted {
        QString CallId;
        QDateTime ArrivalTime;
        std::uint64_t SeenOrder;
    };
    // The calls that left the list lately, oldest departure first.
    std::deque<TDeparted> m_Departed;
    std::uint64_t m_NextSeenOrder = 0;
};

// A queue name with its list of waiting calls.
class TCallQueue {
public:
    TCallQueue(const QString &name, int kind);
    ~TCallQueue();
    TCallQueue(const TCallQueue &) = delete;
    TCallQueue &operator=(const TCallQueue &) = delete;

    QString Name() const { return m_Name; }
    int Kind() const { return m_Kind; }
    TQueuedCallList *List() const { return m_List.get(); }

private:
    QString m_Name;
    int m_Kind;
    std::unique_ptr<TQueuedCallList> m_List;
};
