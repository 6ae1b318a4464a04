#pragma once
// The call-control session with the phone system: a send queue of call-control packets sent one at a
// time on channel 1 of the shared link, acknowledgements both ways, keep-alive pings, and the session
// notices and received messages raised in the GUI thread. The telephony engine derives from it.
#include "engine/CallControlPackets.h"
#include "engine/SessionReasons.h"
#include "engine/TraceLog.h"
#include "platform/Secret.h"

#include <QObject>
#include <QString>

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>

class QTimer;
class TDemoEngineHooks;
class TVeskoThread;
class TVeskoCallbackThread;

// Reason: a TSessionReason.
using SessionCallback = std::function<void(QObject *Sender, int Reason)>;

class TVesko : public QObject, public TTraced {
public:
    explicit TVesko(QObject *owner = nullptr);
    ~TVesko() override;
    TVesko(const TVesko &) = delete;
    TVesko &operator=(const TVesko &) = delete;

    // Properties.
    bool DemoMode() const { return fReadDemoMode(); }
    void SetDemoMode(bool value) { fWriteDemoMode(value); }
    TDemoEngineHooks *DemoEngine() const { return m_DemoEngine.load(); }
    void SetDemoEngine(TDemoEngineHooks *engine) { m_DemoEngine.store(engine); }
    std::string PBXAddress() const;
    // Stores the address and starts the session's threads (the first time).
    void SetPBXAddress(const std::string &address);
    std::string PBXInstance() const { return m_PBXInstance; }
    void SetPBXInstance(const std::string &instance) { m_PBXInstance = instance; }
    void SetPassword(std::string_view password);
    std::string Username() const { return m_Username; }
    void SetUsername(const std::string &username);
    bool Connected() const { return fReadConnected(); }
    bool fReadConnected() const;
    int Timeout() const { return m_Timeout; }
    void SetTimeout(int seconds);
    int KeepAlive() const { return m_KeepAlive; }
    void SetKeepAlive(int waits);
    int Retry() const { return m_Retry; }
    void SetRetry(int count);
    int Queued() const;
    bool Debug() const { return m_Debug.load(); }
    void SetDebug(bool value) { fWriteDebug(value); }
    bool ExtnLoggedOut() const { return fReadExtnLoggedOut(); }
    void SetExtnLoggedOut(bool value) { fWriteExtnLoggedOut(value); }
    bool fReadExtnLoggedOut() const;
    bool UseSecureCommunication() const { return m_UseSecureCommunication; }
    void SetUseSecureCommunication(bool value) { m_UseSecureCommunication = value; }

    // Written by the console's connect action before the address.
    std::string PBXPort;
    std::string PBXSecurePort;

    // Events.
    SessionCallback OnSessionOpen;
    SessionCallback OnSessionClosed;
    SessionCallback OnSessionError;
    SessionCallback OnDisconnected;

    void Start();
    // Attaches the session to the current link (the console calls it at every connect).
    void ResetConnection();
    // Sequence numbers, queue and session state back to their start: the console's end of a session
    // the phone system did not close (a lost link, an error); the engine drops the session's calls.
    virtual void ResetVesko();
    bool OpenSession();
    // Queues the close packet (not in demo mode); always false. OnSessionClosed follows when the phone
    // system closes its side.
    bool CloseSession();
    // The three request forms; an absent text is nullptr. True when queued.
    bool SendCMMsg(int command, int shortCode, const QString *text1, const QString *text2, std::uint8_t flag);
    bool SendCMMsg(CMCommand command, int shortCode, const QString *text1, CMCallId &callId,
                   const QString *text2, std::uint8_t flag);
    bool SendCMMsg(CMCommand command, int shortCode, const QString *text1, const QString *text2,
                   const QString *text3, const QString *text4, std::uint8_t flag);
    // Queues all the built requests or none of them (an operation that takes two requests); true when
    // all were queued.
    bool SendCMPackets(const std::vector<std::vector<std::uint8_t>> &packets);
    // GUI thread: the requests sent from now on wait ms and go out in order when the pause is over (a
    // recall's pause); the session's reset drops them, its close sends them first.
    void PauseRequests(int ms);
    bool RequestsPaused() const;

    // Virtual operations, in slot order.
    virtual void fWriteDebug(bool value);
    virtual void fWriteExtnLoggedOut(bool value);
    virtual void fWriteDemoMode(bool value);
    virtual bool fReadDemoMode() const;
    virtual void NotifySessionOpen(int reason);
    virtual void NotifySessionClosed(int reason);
    virtual void NotifySessionError(int reason);
    virtual void NotifyDisconnected(int reason);
    virtual void NotifyCMMsg(const CMMessage &msg, CMMsgType type);
    virtual void NotifyCopyCallCMMsg(const CMMessage &msg);
    virtual void NotifyCopyProcessCMMsg(const CMMessage &msg);
    virtual void NotifyCopyConfCallCMMsg(const CMMessage &msg);
    virtual void NotifyShortCodeCmd(const CMMessage &msg);

protected:
    // Stops and frees the session's threads; every derived destructor calls it first, before any of
    // its own parts go, so that no thread runs while the object is torn down.
    void StopThreads();

private:
    friend class TVeskoCallbackThread;
    friend class TVeskoThread;

    // What the threads read: no virtual call, so that they never touch the object's type while a
    // derived destructor runs.
    bool DemoModeSet() const { return m_DemoMode.load(); }

    bool QueuePacket(const std::vector<std::uint8_t> &packet, char form);
    // A request (one packet, or several that go all or none) through the pause.
    bool QueueRequest(std::vector<std::vector<std::uint8_t>> packets, char form);
    void SendPausedRequests();
    struct TPausedRequest {
        std::vector<std::vector<std::uint8_t>> Packets;
        char Form = 'A';
    };
    QTimer *m_RequestPause = nullptr;
    std::vector<TPausedRequest> m_PausedRequests;
    // The hand-over into the GUI thread is skipped once destruction has begun.
    bool Destroying() const { return m_Destroying.load(); }

    std::atomic<bool> m_DemoMode{false};
    std::atomic<TDemoEngineHooks *> m_DemoEngine{nullptr};
    std::string m_PBXAddress;
    std::string m_PBXInstance;
    TSecret m_Password;
    std::string m_Username;
    int m_Timeout = 10;
    int m_KeepAlive = 60;
    int m_Retry = 6;
    std::atomic<bool> m_Debug{false};
    bool m_UseSecureCommunication = false;

    std::unique_ptr<TVeskoThread> m_Thread;
    std::uint64_t m_ThreadId = 0;
    bool m_Started = false;
    std::atomic<bool> m_Destroying{false};
};
