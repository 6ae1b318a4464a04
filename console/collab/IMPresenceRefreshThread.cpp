/*
 * Does one pass on a thread of its own: it takes the list's messaging ids, asks the adaptor for
 * all their states in one blocking call and writes the states back entry by entry.
 */
#include "console/collab/IMPresenceRefreshThread.h"

#include "console/collab/TirraAdaptor.h"
#include "console/people/UserList.h"
#include "engine/WindowMessages.h"

#include <exception>
#include <vector>

IMPresenceRefreshThread::IMPresenceRefreshThread(HWND window, TirraAdaptor *adaptor)
    : m_Adaptor(adaptor), m_Window(window) {
    Start();
}

IMPresenceRefreshThread::~IMPresenceRefreshThread() {
    Terminate();
    WaitFor();
}

void IMPresenceRefreshThread::Execute() {
    try {
        TUserList &users = m_Adaptor->UserList();
        QStringList ids = users.GetIMUserIds();
        // The result lists are sized to the ids beforehand, so that entry i of each belongs to
        // ids[i].
        const auto n = static_cast<std::size_t>(ids.size());
        QStringList texts(ids.size());
        std::vector<int> modes(n, 0);
        std::vector<int> types(n, 0);
        std::vector<bool> flags(n, false);
        const int count = m_Adaptor->GetIMPresenceForAllUsers(ids, texts, modes, types, flags);
        for (int i = 0; i < count; ++i) {
            const auto at = static_cast<std::size_t>(i);
            users.SetPresenceByIMUserId(ids[i], modes[at], types[at], flags[at]);
        }
        PostMessage(m_Window, WM_IM_PRESENCE_REFRESH, 0, 0);
    } catch (const std::exception &) {
        // The refresh is best effort: the next login runs another.
    }
    // Reached after a failure too, so IsFinished does not depend on the message having been
    // posted.
    m_Finished.store(true);
}
