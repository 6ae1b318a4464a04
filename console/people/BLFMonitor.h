#pragma once
// Monitoring of busy-lamp numbers at the phone system. Every member that joins a group asks for its
// number to be monitored; when the last member with a number leaves the last group that had one,
// monitoring of that number stops. The groups that share one monitor are the busy-lamp manager's.
#include <QString>

#include <functional>
#include <vector>

class TBLFGroup;

class TBLFMonitor {
public:
    // The engine's queue monitoring (number, on); its result is not used. Unset: nothing is sent.
    using TMonitorQueueEvent = std::function<bool(const QString &number, bool on)>;

    TBLFMonitor() = default;
    // Groups still attached go on without monitoring.
    ~TBLFMonitor();
    TBLFMonitor(const TBLFMonitor &) = delete;
    TBLFMonitor &operator=(const TBLFMonitor &) = delete;

    TMonitorQueueEvent MonitorQueue;

    // A member with the number joined a group.
    void MemberAdded(const QString &number);
    // Members with these numbers left a group: numbers that no attached group still holds are
    // unmonitored, each once.
    void MembersRemoved(const std::vector<QString> &numbers);

    int GroupCount() const { return static_cast<int>(m_Groups.size()); }

private:
    friend class TBLFGroup;
    void Attach(TBLFGroup *group);
    void Detach(TBLFGroup *group);

    std::vector<TBLFGroup *> m_Groups;
};
