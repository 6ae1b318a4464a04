/*
 * Holds the settings of the call-control session and passes requests to the session thread, which
 * the first Start creates and StopThreads ends. A request is built into packets, goes through
 * QueueRequest, where a running pause holds it back, and ends in the thread's ring of slots; the
 * open and close packets go around the pause. Several setters store their value for Start and also
 * forward it to a thread that already runs. Session notices come back through the Notify methods,
 * which call the event handlers.
 */
#include "engine/Vesko.h"

#include "engine/TraceLog.h"
#include "engine/VeskoThread.h"

#include <QTimer>

#include <cstdarg>
#include <cstdio>
#include <utility>

namespace {}

TVesko::TVesko(QObject *owner) : QObject(owner), TTraced(&m_Debug) {
    m_RequestPause = new QTimer(this);
    m_RequestPause->setSingleShot(true);
    QObject::connect(m_RequestPause, &QTimer::timeout, this, [this] { SendPausedRequests(); });
    OpenTraceLog();
    Trace("********************Vesko***********************");
}

TVesko::~TVesko() {
    m_DemoMode.store(false);
    StopThreads();
    CloseTraceLog();
}

void TVesko::StopThreads() {
    // Notifications still on their way are dropped from here on; the call-control thread ends the
    // callback thread, whose last Synchronize the GUI thread keeps serving while it waits here.
    m_Destroying.store(true);
    // Reached twice when a derived destructor has called this first: the second call finds no
    // thread and returns.
    if (!m_Thread)
        return;
    // Terminated, so that a write of the thread waiting for the peer gives up at once.
    m_Thread->Terminate();
    m_Thread->WaitFor();
    m_Thread.reset();
}

// ---- Properties ----

std::string TVesko::PBXAddress() const {
    return m_PBXAddress;
}

void TVesko::SetPBXAddress(const std::string &address) {
    m_PBXAddress = address;
    Start();
}

void TVesko::SetPassword(std::string_view password) {
    m_Password = password;
    if (m_Thread)
        m_Thread->SetPassword(password);
}

void TVesko::SetUsername(const std::string &username) {
    m_Username = username;
    if (m_Thread)
        m_Thread->SetUsername(username);
}

bool TVesko::fReadConnected() const {
    return m_Thread && m_Thread->SessionOpen();
}

// The time a sent packet may wait for its acknowledgement. The thread arms its timer with this
// value times 1000, so 10 becomes 10000 ms.
void TVesko::SetTimeout(int seconds) {
    m_Timeout = seconds;
    if (m_Thread)
        m_Thread->SetTimeout(seconds);
}

// Counted in idle waits of the thread's loop, not in seconds: an open session is pinged once that
// many waits have timed out.
void TVesko::SetKeepAlive(int waits) {
    m_KeepAlive = waits;
    if (m_Thread)
        m_Thread->SetKeepAlive(waits);
}

// Counts resends, not sends: with 6, a packet goes out up to seven times, and the seventh time-out
// raises the session error or, in an open session, the disconnect.
void TVesko::SetRetry(int count) {
    m_Retry = count;
    if (m_Thread)
        m_Thread->SetRetry(count);
}

// A packet sent but not yet acknowledged still counts, because it keeps its slot until then.
// Requests held back by a pause do not.
int TVesko::Queued() const {
    return m_Thread ? m_Thread->Queued() : 0;
}

bool TVesko::fReadExtnLoggedOut() const {
    return m_Thread && m_Thread->ExtnLoggedOut();
}

void TVesko::fWriteDebug(bool value) {
    m_Debug.store(value);
    if (m_Thread)
        m_Thread->SetDebug(value);
}

void TVesko::fWriteExtnLoggedOut(bool value) {
    if (m_Thread)
        m_Thread->SetExtnLoggedOut(value);
}

void TVesko::fWriteDemoMode(bool value) {
    m_DemoMode.store(value);
}

bool TVesko::fReadDemoMode() const {
    return m_DemoMode.load();
}

// ---- Operations ----

void TVesko::Start() {
    if (m_Started) {
        // Only the address reaches a running thread from here. Ports, instance and the secure
        // setting are copied once, below, so they must be set before the first Start. m_Started is
        // not cleared again, so no second thread is created after StopThreads.
        if (m_Thread)
            m_Thread->SetAddress(m_PBXAddress);
        return;
    }
    m_Started = true;
    TVeskoThread::Settings settings;
    settings.PlainPort = PBXPort;
    settings.SecurePort = PBXSecurePort;
    settings.UseSecureCommunication = m_UseSecureCommunication;
    settings.Instance = m_PBXInstance;
    settings.Address = m_PBXAddress;
    settings.Timeout = m_Timeout;
    settings.Retry = m_Retry;
    settings.KeepAlive = m_KeepAlive;
    settings.Debug = m_Debug.load();
    settings.Username = m_Username;
    settings.Password = m_Password;
    m_Thread = std::make_unique<TVeskoThread>(this, settings);
    m_Thread->Start();
    m_ThreadId = m_Thread->ThreadID();
    Trace("Vesko thread created");
}

void TVesko::ResetConnection() {
    if (m_Thread)
        m_Thread->ResetConnection();
}

void TVesko::ResetVesko() {
    // The held requests belong to the session being dropped; left in place, the timer would send
    // them into the next one.
    m_RequestPause->stop();
    m_PausedRequests.clear();
    if (m_Thread)
        m_Thread->ResetVesko();
}

// Does not look at the pause. False without a thread, for a packet of unfit length, or when the
// ring is full.
bool TVesko::QueuePacket(const std::vector<std::uint8_t> &packet, char form) {
    return m_Thread && m_Thread->QueuePacket(packet, form);
}

bool TVesko::OpenSession() {
    if (!m_Thread)
        return false;
    // A logout noted during an earlier session must not carry over into this login.
    m_Thread->SetExtnLoggedOut(false);
    // Queued directly, since the session is not open yet: it opens when the phone system
    // acknowledges this packet.
    const bool queued = QueuePacket(BuildOpenSessionPacket(), 'A');
    Trace("<---OpenSession():%d", queued ? 1 : 0);
    return queued;
}

bool TVesko::CloseSession() {
    // In demo mode the close goes to the simulated phone system, which closes its session.
    if (m_Thread) {
        // The held requests have to enter the queue ahead of the close packet, as the thread sends
        // in queue order.
        SendPausedRequests();
        const bool queued = QueuePacket(BuildCloseSessionPacket(), 'A');
        Trace("<---CloseSession():%d", queued ? 1 : 0);
    }
    return false;
}

bool TVesko::SendCMMsg(int command, int shortCode, const QString *text1, const QString *text2,
                       std::uint8_t flag) {
    if (!m_Thread || !m_Thread->SessionOpen())
        return false;
    std::vector<std::uint8_t> packet;
    // The && keeps a request that could not be built out of the queue. The form letter only
    // selects the wording of the queue's trace line.
    return BuildCMRequest(command, shortCode, text1, text2, flag, packet) && QueueRequest({packet}, 'A');
}

bool TVesko::SendCMMsg(CMCommand command, int shortCode, const QString *text1, CMCallId &callId,
                       const QString *text2, std::uint8_t flag) {
    if (!m_Thread || !m_Thread->SessionOpen())
        return false;
    std::vector<std::uint8_t> packet;
    return BuildCMRequest(command, shortCode, text1, callId, text2, flag, packet) &&
           QueueRequest({packet}, 'B');
}

bool TVesko::SendCMMsg(CMCommand command, int shortCode, const QString *text1, const QString *text2,
                       const QString *text3, const QString *text4, std::uint8_t flag) {
    if (!m_Thread || !m_Thread->SessionOpen())
        return false;
    std::vector<std::uint8_t> packet;
    return BuildCMRequest(command, shortCode, text1, text2, text3, text4, flag, packet) &&
           QueueRequest({packet}, 'C');
}

bool TVesko::SendCMPackets(const std::vector<std::vector<std::uint8_t>> &packets) {
    return m_Thread && QueueRequest(packets, 'A');
}

void TVesko::PauseRequests(int ms) {
    // Called during a pause, this starts the wait afresh with the new length; requests already
    // held then wait for the new end.
    m_RequestPause->start(ms);
}

bool TVesko::RequestsPaused() const {
    return m_RequestPause->isActive();
}

bool TVesko::QueueRequest(std::vector<std::vector<std::uint8_t>> packets, char form) {
    if (!m_Thread)
        return false;
    if (m_RequestPause->isActive()) {
        // Held back only if the queue will take it when the pause ends: one that cannot go is refused
        // now, as a send to a full queue is, rather than lost then.
        std::size_t held = 0;
        // Counts packets, not requests, as each packet takes a slot. With three held and two more
        // in this request, the ring must have five free slots.
        for (const TPausedRequest &request : m_PausedRequests)
            held += request.Packets.size();
        if (!m_Thread->CouldQueue(packets, held))
            return false;
        m_PausedRequests.push_back({std::move(packets), form});
        return true;
    }
    // Several packets go in under one hold of the thread's lock, so they are queued together or
    // not at all.
    return packets.size() == 1 ? QueuePacket(packets.front(), form) : m_Thread->QueuePackets(packets, form);
}

void TVesko::SendPausedRequests() {
    // Stopped before the loop because QueueRequest tests this timer: when a close cuts the pause
    // short, a timer still active would put each request straight back into the held list.
    m_RequestPause->stop();
    std::vector<TPausedRequest> paused = std::exchange(m_PausedRequests, {});
    for (const TPausedRequest &request : paused)
        if (!QueueRequest(request.Packets, request.Form))
            TraceForce(
                "Request held back by a recall's pause not sent: the queue was full or the session closed");
}

// ---- Notifications ----

void TVesko::NotifySessionOpen(int reason) {
    // Calling an empty std::function throws, so an event without a handler is skipped here and in
    // the notices below.
    if (OnSessionOpen)
        OnSessionOpen(this, reason);
}

void TVesko::NotifySessionClosed(int reason) {
    if (OnSessionClosed)
        OnSessionClosed(this, reason);
}

void TVesko::NotifySessionError(int reason) {
    if (OnSessionError)
        OnSessionError(this, reason);
}

void TVesko::NotifyDisconnected(int reason) {
    if (OnDisconnected)
        OnDisconnected(this, reason);
}

// The base class ignores received messages; a derived class overrides these to handle them.
void TVesko::NotifyCMMsg(const CMMessage &, CMMsgType) {}
void TVesko::NotifyCopyCallCMMsg(const CMMessage &) {}
void TVesko::NotifyCopyProcessCMMsg(const CMMessage &) {}
void TVesko::NotifyCopyConfCallCMMsg(const CMMessage &) {}
void TVesko::NotifyShortCodeCmd(const CMMessage &) {}
