#pragma once
// Reads every user's portal presence once after a portal login and writes it into the user list;
// then posts WM_IM_PRESENCE_REFRESH to the window. It never touches a window or a control: the GUI
// thread redraws the list view when it handles the message.
#include "platform/Messages.h"
#include "platform/Thread.h"

#include <atomic>

class TirraAdaptor;

class IMPresenceRefreshThread : public TThread {
public:
    // Starts at once. The adaptor (and its user list) must outlive the thread object.
    IMPresenceRefreshThread(HWND window, TirraAdaptor *adaptor);
    // Stops and joins the thread.
    ~IMPresenceRefreshThread() override;

    bool IsFinished() const { return m_Finished.load(); }

protected:
    void Execute() override;

private:
    std::atomic<bool> m_Finished{false};
    TirraAdaptor *m_Adaptor;
    HWND m_Window;
};
