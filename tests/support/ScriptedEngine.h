#pragma once
// The telephony engine as the loopback tests drive it: it counts the messages it has handled (so that
// a scripted step can wait for its message), connects to a fake phone system like the console's
// connect action does, and lets a test stand in for the own user record.
#include "engine/TelephonyEngine.h"

#include <cstdint>
#include <string>

class ScriptedEngine : public TTelephonyEngine {
public:
    ScriptedEngine();
    ~ScriptedEngine() override;

    // The data-file client first (it opens the link), then the session on the same link.
    void ConnectTo(std::uint16_t port, const std::string &userName = "operator",
                   const std::string &password = "secret");
    // Queues the open packet and runs the event loop until the session-open handling is over.
    bool OpenAndWait(int timeoutMs = 5000);
    // Queues the close packet and runs the event loop until the session-closed handling is over.
    bool CloseAndWait(int timeoutMs = 5000);

    // Messages whose handling has ended (one per message, however many handlers it went through).
    int Handled() const { return m_Handled; }
    int SessionOpens() const { return m_SessionOpens; }
    int SessionCloses() const { return m_SessionCloses; }

    // What the own user record and MakeCall would give.
    void SetExtnNumber(const QString &number) { m_ExtnNumber = number; }
    void SetLastDialledNumber(const QString &number) { m_LastDialledNumber = number; }

    void NotifySessionOpen(int reason) override;
    void NotifySessionClosed(int reason) override;
    void NotifyCMMsg(const CMMessage &msg, CMMsgType type) override;
    void NotifyCopyCallCMMsg(const CMMessage &msg) override;
    void NotifyCopyProcessCMMsg(const CMMessage &msg) override;
    void NotifyCopyConfCallCMMsg(const CMMessage &msg) override;
    void NotifyShortCodeCmd(const CMMessage &msg) override;

private:
    // Counts on the way out, also when a handler throws.
    class Counted {
    public:
        explicit Counted(ScriptedEngine &engine) : m_Engine(engine) { ++m_Engine.m_Depth; }
        ~Counted() {
            if (--m_Engine.m_Depth == 0)
                ++m_Engine.m_Handled;
        }
        Counted(const Counted &) = delete;
        Counted &operator=(const Counted &) = delete;

    private:
        ScriptedEngine &m_Engine;
    };

    int m_Depth = 0;
    int m_Handled = 0;
    int m_SessionOpens = 0;
    int m_SessionCloses = 0;
};
