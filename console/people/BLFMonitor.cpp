/*
 * Turns joins and departures of members into on and off requests to MonitorQueue, and asks the
 * attached groups what they still hold before a number goes off.
 */
#include "console/people/BLFMonitor.h"

#include "console/people/BLFGroup.h"

#include <QSet>

#include <algorithm>

TBLFMonitor::~TBLFMonitor() {
    for (TBLFGroup *group : m_Groups)
        group->m_Monitor = nullptr;
}

void TBLFMonitor::Attach(TBLFGroup *group) {
    m_Groups.push_back(group);
}

void TBLFMonitor::Detach(TBLFGroup *group) {
    m_Groups.erase(std::remove(m_Groups.begin(), m_Groups.end(), group), m_Groups.end());
}

void TBLFMonitor::MemberAdded(const QString &number) {
    if (MonitorQueue)
        MonitorQueue(number, true);
}

// The members must be out of their groups before this runs, as a group that still answers
// HasNumber keeps the number monitored.
void TBLFMonitor::MembersRemoved(const std::vector<QString> &numbers) {
    QSet<QString> done;
    for (const QString &number : numbers) {
        if (done.contains(number))
            continue;
        done.insert(number);
        const bool held = std::any_of(m_Groups.begin(), m_Groups.end(),
                                      [&number](const TBLFGroup *group) { return group->HasNumber(number); });
        if (!held && MonitorQueue)
            MonitorQueue(number, false);
    }
}
