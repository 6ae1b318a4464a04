#include "engine/VeskoThread.h"

#include "engine/DemoCallControlHooks.h"
#include "engine/DemoEngineHooks.h"
#include "engine/TraceLog.h"
#include "engine/Vesko.h"
#include "engine/VeskoCallbackThread.h"
#include "engine/WebSocketConnection.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <exception>

namespace {

std::atomic<int> g_WaitLimitMs{TVeskoThread::kWaitLimitMs};

constexpr std::uint32_t kCallControlChannel = 1;
constexpr std::uint8_t kOpcodeText = 1;

enum WaitResult { kChannel1 = 0, kQueue = 1, kAckTimer = 2, kThreadMessage = 3 };

} // namespace

TVeskoThread::TVeskoThread(TVesko *owner, const Settings &settings)
    : TTraced(&m_Debug), m_Owner(owner), m_Channel1List(NewChannel1List()), m_Slots(kQueueSlots),
      m_Timeout(settings.Timeout), m_Retry(settings.Retry), m_KeepAlive(settings.KeepAlive),
      m_Debug(settings.Debug), m_Settings(settings) {}

TVeskoThread::~TVeskoThread() {
    // Execute uses the members below; it has to be over before they go.
    Terminate();
    WaitFor();
}

void TVeskoThread::SetWaitLimitMsForTesting(int ms) {
    g_WaitLimitMs.store(ms > 0 ? ms : kWaitLimitMs);
}

void TVeskoThread::SetUsername(const std::string &username) {
    std::lock_guard<std::mutex> guard(m_SettingsLock);
    m_Settings.Username = username;
}

void TVeskoThread::SetPassword(std::string_view password) {
    std::lock_guard<std::mutex> guard(m_SettingsLock);
    m_Settings.Password = password;
}

void TVeskoThread::SetAddress(const std::string &address) {
    std::lock_guard<std::mutex> guard(m_SettingsLock);
    m_Settings.Address = address;
}

void TVeskoThread::Quit() {
    if (ThreadID() != 0)
        PostThreadMessage(ThreadID(), WM_QUIT, 0, 0);
}

void TVeskoThread::TerminatedSet() {
    Quit();
}

// ---- Queue (GUI thread) ----

bool TVeskoThread::QueuePacket(const std::vector<std::uint8_t> &packet, char form) {
    if (packet.size() < kCMPacketHeaderLength || packet.size() > kCMMaxRequestLength)
        return false;
    std::lock_guard<TCriticalSection> guard(m_Lock);
    const int next = (m_WriteIndex + 1) % kQueueSlots;
    if (next == m_ReadIndex)
        return false;
    std::array<std::uint8_t, kCMSlotSize> &slot = m_Slots[m_WriteIndex];
    slot.fill(0);
    std::memcpy(slot.data(), packet.data(), packet.size());
    m_SlotLength[m_WriteIndex] = static_cast<int>(packet.size());
    const std::uint8_t *p = slot.data();
    if (form == 'A')
        Trace("Queuing[A] message at %d command = %d shortcode = %d len =%d:%x %x %x %x %x %x", m_WriteIndex,
              p[4], p[7], m_SlotLength[m_WriteIndex], p[0], p[1], p[2], p[3], p[4], p[5]);
    else
        Trace("Queuing[%c] message at %d command = %d shortcode = %d :%x %x %x %x %x %x", form, m_WriteIndex,
              p[4], p[7], p[0], p[1], p[2], p[3], p[4], p[5]);
    m_WriteIndex = next;
    m_QueueEvent.SetEvent();
    return true;
}

bool TVeskoThread::CouldQueue(const std::vector<std::vector<std::uint8_t>> &packets, std::size_t held) {
    for (const auto &packet : packets)
        if (packet.size() < kCMPacketHeaderLength || packet.size() > kCMMaxRequestLength)
            return false;
    std::lock_guard<TCriticalSection> guard(m_Lock);
    const int waiting = (m_WriteIndex - m_ReadIndex + kQueueSlots) % kQueueSlots;
    return m_SessionOpen && packets.size() + held <= static_cast<std::size_t>(kQueueSlots - 1 - waiting);
}

bool TVeskoThread::QueuePackets(const std::vector<std::vector<std::uint8_t>> &packets, char form) {
    // Held across the check and the pushes (the lock is recursive), so that a reset or a close cannot
    // come between.
    std::lock_guard<TCriticalSection> guard(m_Lock);
    if (!CouldQueue(packets, 0))
        return false;
    for (const auto &packet : packets)
        QueuePacket(packet, form);
    return true;
}

int TVeskoThread::Queued() {
    std::lock_guard<TCriticalSection> guard(m_Lock);
    return (m_WriteIndex - m_ReadIndex + kQueueSlots) % kQueueSlots;
}

bool TVeskoThread::SessionOpen() {
    std::lock_guard<TCriticalSection> guard(m_Lock);
    return m_SessionOpen;
}

void TVeskoThread::MarkSessionNotOpen() {
    std::lock_guard<TCriticalSection> guard(m_Lock);
    m_SessionOpen = false;
}

void TVeskoThread::ResetLocked() {
    m_SendSeq = 0;
    m_RecvSeq = 0;
    m_ReadIndex = 0;
    m_WriteIndex = 0;
    m_ReadyToSend = true;
    m_Outstanding = false;
    m_RetryCount = 0;
    m_SessionOpen = false;
    // A timer armed before the reset would resend a slot that is gone or raise a false session error.
    m_AckTimer.Cancel();
}

void TVeskoThread::ResetVesko() {
    std::lock_guard<TCriticalSection> guard(m_Lock);
    Trace("Enter CS:ResetVesko");
    ResetLocked();
    // The session is gone with the reset (a lost link sends no close): the simulated phone system
    // ends its session too, or it would refuse the next login.
    if (m_Demo != nullptr && m_Owner->DemoModeSet())
        m_Demo->SessionReset();
    Trace("Leave CS:ResetVesko");
}

// ---- The link ----

void TVeskoThread::ResetConnection() {
    std::shared_ptr<WebSocketConnection> link = WebSocketConnection::Current();
    std::unique_ptr<ChannelBufferList> list = NewChannel1List();
    std::unique_ptr<ChannelBufferList> oldList;
    std::shared_ptr<WebSocketConnection> oldLink;
    {
        // Under the lock, so the call-control thread never sees a half-swapped link and list. The new
        // list is registered before the old one is freed: once SetChannelBufferList returns, the reader
        // no longer touches the old list.
        std::lock_guard<TCriticalSection> guard(m_Lock);
        if (m_Link && m_Link != link)
            m_Link->SetChannelBufferList(nullptr, nullptr, kCallControlChannel);
        if (link)
            link->SetChannelBufferList(list.get(), &m_Channel1Event, kCallControlChannel);
        oldList = std::move(m_Channel1List);
        m_Channel1List = std::move(list);
        oldLink = std::move(m_Link);
        m_Link = std::move(link);
        Trace("ResetConnection: link %s", m_Link ? "taken" : "none");
    }
    oldList.reset();
    WebSocketConnection::ReleaseCurrent(oldLink);
}

// The call-control thread takes the current link when it starts, and opens the link itself only when
// no worker has opened it yet (in the console the data-file thread is first). It lets go of it at every
// session close and when it ends; ResetConnection takes the current link again at the next connect.
void TVeskoThread::OpenLink() {
    Settings s;
    {
        std::lock_guard<std::mutex> guard(m_SettingsLock);
        s = m_Settings;
    }
    std::shared_ptr<WebSocketConnection> link = WebSocketConnection::Current();
    if (!link && !s.Address.empty()) {
        try {
            const WebSocketType type = s.UseSecureCommunication ? WEBSOCKET_TLS : WEBSOCKET_TCP;
            link = WebSocketConnection::OpenCurrent(s.Address,
                                                    s.UseSecureCommunication ? s.SecurePort : s.PlainPort,
                                                    s.Instance, true, type, s.Username, s.Password.View());
        } catch (const std::exception &e) {
            // The session then times out into a session error, as with a link that dies.
            Trace("Vesko thread could not open the link: %s", e.what());
        }
    }
    std::lock_guard<TCriticalSection> guard(m_Lock);
    if (!m_Link && link) {
        m_Link = std::move(link);
        m_Link->SetChannelBufferList(m_Channel1List.get(), &m_Channel1Event, kCallControlChannel);
    }
    // Otherwise ResetConnection has attached a link meanwhile; ours goes with `link`.
}

void TVeskoThread::LetGoOfLink() {
    std::lock_guard<TCriticalSection> guard(m_Lock);
    if (!m_Link)
        return;
    // Unregistered first: the link may live on with the data-file thread, our list must not.
    m_Link->SetChannelBufferList(nullptr, nullptr, kCallControlChannel);
    // The last copy destroys the link, which waits for its reader: that happens outside the lock.
    m_LinkToRelease = std::move(m_Link);
}

void TVeskoThread::ReleaseLink() {
    std::shared_ptr<WebSocketConnection> link;
    {
        std::lock_guard<TCriticalSection> guard(m_Lock);
        link = std::move(m_LinkToRelease);
    }
    WebSocketConnection::ReleaseCurrent(link);
}

// ---- Thread loop ----

void TVeskoThread::Execute() {
    Trace("Starting Vesko thread");
    // The queue and sequence state start out reset (constructor); resetting here again would drop an
    // open packet queued between Start and this line, or while the link was being opened.
    {
        std::lock_guard<TCriticalSection> guard(m_Lock);
        m_Callback = std::make_unique<TVeskoCallbackThread>(this);
        m_Callback->Start();
    }
    OpenLink();

    const std::vector<TWaitObject *> handles{&m_Channel1Event, &m_QueueEvent, &m_AckTimer};
    bool quit = false;
    while (!quit && !Terminated()) {
        const int limit = g_WaitLimitMs.load();
        // Keep-alive: every wait that ends by time-out counts one idle wait, the first of a pair too.
        int result = WaitForAny(handles, limit, true);
        if (result == WAIT_TIMEOUT_RESULT) {
            ++m_IdleCount;
            // The first of a pair may bring the ping too: a keep-alive of one wait pings every wait.
            KeepAliveTimedOut();
        }
        if (result < kChannel1 || result > kAckTimer) {
            result = WaitForAny(handles, limit, true);
            if (result == WAIT_TIMEOUT_RESULT)
                ++m_IdleCount;
        }
        try {
            switch (result) {
            case kChannel1:
                ReceiveChannel1();
                break;
            case kQueue:
                Trace("CM Message added to queue...");
                // Reset before looking at the queue, so that a message queued meanwhile sets it again.
                m_QueueEvent.ResetEvent();
                SendQueuedCMMsg();
                break;
            case kAckTimer:
                AckTimedOut();
                break;
            case kThreadMessage: {
                Trace("A window message received");
                TThreadMessage msg;
                if (PeekThreadMessage(msg, true)) {
                    Trace("Window Msg (Vesko QUIT) = %u", msg.Msg);
                    quit = msg.Msg == WM_QUIT;
                } else {
                    Trace("No message to get!!!!");
                }
                break;
            }
            case WAIT_TIMEOUT_RESULT:
                KeepAliveTimedOut();
                break;
            default:
                break;
            }
        } catch (const std::exception &e) {
            Trace("TVeskoThread::Execute(): Exception: %s", e.what());
        } catch (...) {
            Trace("TVeskoThread::Execute(): Exception");
        }
        ReleaseLink();
    }

    Trace("Terminating Vesko thread");
    std::unique_ptr<TVeskoCallbackThread> callback;
    {
        std::lock_guard<TCriticalSection> guard(m_Lock);
        callback = std::move(m_Callback);
    }
    if (callback) {
        PostThreadMessage(callback->ThreadID(), WM_QUIT, 0, 0);
        callback->WaitFor();
        callback.reset();
    }
    m_AckTimer.Cancel();
    // The simulated phone system must not set the event of a thread that is gone.
    if (m_Demo != nullptr)
        m_Demo->SetAnswerEvent(nullptr);
    LetGoOfLink();
    ReleaseLink();
}

// ---- Sending ----

TDemoCallControlHooks *TVeskoThread::DemoHooks() {
    if (m_Demo == nullptr) {
        m_Demo = dynamic_cast<TDemoCallControlHooks *>(m_Owner->DemoEngine());
        // Answers the simulator queues on its own (the control panel's calls) wake this thread too.
        if (m_Demo != nullptr)
            m_Demo->SetAnswerEvent(&m_Channel1Event);
    }
    return m_Demo;
}

void TVeskoThread::ArmAckTimer() {
    m_AckTimer.SetTimer(m_Timeout.load() * 1000);
}

bool TVeskoThread::SendHeadSlot() {
    const std::uint8_t *slot = m_Slots[m_ReadIndex].data();
    const int length = m_SlotLength[m_ReadIndex];
    if (m_Owner->DemoModeSet()) {
        TDemoCallControlHooks *demo = DemoHooks();
        if (demo != nullptr && slot[0] == CMVeskoPktOpenExtended) {
            // The open packet names no user; the simulator takes the session's.
            std::lock_guard<std::mutex> guard(m_SettingsLock);
            demo->SetSessionUserName(m_Settings.Username);
        }
        if (demo != nullptr && demo->HandleCMMsg(slot, length))
            m_Channel1Event.SetEvent();
        return true;
    }
    if (!m_Link) {
        Trace("No link to send on");
        return true;
    }
    try {
        // The link frames from its own copy, so the slot stays as it is for a resend.
        m_Link->SendBuffer(slot, length, kOpcodeText, kCallControlChannel, true);
        return true;
    } catch (const std::exception &e) {
        // The link has told the console; the message stays at the head of the queue.
        Trace("Send failed: %s", e.what());
        return false;
    }
}

void TVeskoThread::SendQueuedCMMsg() {
    std::lock_guard<TCriticalSection> guard(m_Lock);
    Trace("<---SendQueuedCMMsg bSendNexMsg = %d send_q_w=%d send_q_r = %d send_seq = %d recv_seq = %d",
          m_ReadyToSend ? 1 : 0, m_WriteIndex, m_ReadIndex, m_SendSeq, m_RecvSeq);
    if (m_WriteIndex == m_ReadIndex || !m_ReadyToSend) {
        Trace("Nothing to send");
        return;
    }
    m_ReadyToSend = false;
    std::uint8_t *slot = m_Slots[m_ReadIndex].data();
    if (Debug())
        Trace("<---SendQueuedCMMsg(seq=%d, cmd=%s)(Queued=%d)", m_SendSeq,
              CMMessageName(slot[0], slot[4], slot[7]).c_str(),
              (m_WriteIndex - m_ReadIndex + kQueueSlots) % kQueueSlots);
    slot[1] = m_SendSeq;
    m_Outstanding = true;
    if (SendHeadSlot())
        ArmAckTimer();
}

void TVeskoThread::AckTimedOut() {
    std::lock_guard<TCriticalSection> guard(m_Lock);
    Trace("CMMsg TimedOut...");
    // The firing consumed the timer; armed again, it was re-armed by the reader for the next packet
    // after this one was acknowledged, and the firing no longer counts.
    if (m_AckTimer.IsArmed())
        return;
    m_AckTimer.Cancel();
    if (!m_Outstanding || m_ReadIndex == m_WriteIndex)
        return;
    ++m_RetryCount;
    if (m_RetryCount <= m_Retry.load()) {
        Trace("Resending CMMsg Retry=%d", m_RetryCount);
        if (SendHeadSlot())
            ArmAckTimer();
        return;
    }
    if (m_SessionOpen) {
        Trace("****NotifyDisconnected");
        PostNotice(WM_VESKO_DISCONNECTED, m_Reason);
    } else {
        Trace("****NotifySessionError");
        PostNotice(WM_VESKO_SESSION_ERROR, m_Reason);
    }
}

void TVeskoThread::SendAckCMMsg(std::uint8_t sequence) {
    std::lock_guard<TCriticalSection> guard(m_Lock);
    if (m_Link) {
        try {
            m_Link->SendBuffer(BuildAckPacket(sequence), kOpcodeText, kCallControlChannel, true);
        } catch (const std::exception &e) {
            Trace("Send failed: %s", e.what());
        }
    }
    Trace("<---SendAckMsg(%d)", sequence);
}

void TVeskoThread::KeepAliveTimedOut() {
    std::lock_guard<TCriticalSection> guard(m_Lock);
    if (!m_SessionOpen || m_IdleCount < m_KeepAlive.load())
        return;
    m_IdleCount = 0;
    Trace("Vesko ping");
    if (!m_Link)
        return;
    try {
        m_Link->SendPing(0);
    } catch (const std::exception &e) {
        // The link has posted WM_ENGINE_CONNECTION_LOST; the console takes it from there.
        Trace("Vesko ping failed: %s", e.what());
        m_SessionOpen = false;
    }
}

// ---- Receiving ----

void TVeskoThread::ReceiveChannel1() {
    std::lock_guard<TCriticalSection> guard(m_Lock);
    if (m_Owner->DemoModeSet() && DemoHooks() != nullptr) {
        m_Channel1Event.ResetEvent();
        std::vector<std::uint8_t> packet;
        while (m_Demo->GetNextMessage(packet)) {
            try {
                ProcessPacket(packet.data(), packet.size());
            } catch (const std::exception &e) {
                Trace("Exception while processing a CMMsg: %s", e.what());
            }
            packet.clear();
        }
        return;
    }
    ChannelBufferList *list = m_Channel1List.get();
    for (;;) {
        std::unique_ptr<ChannelMessage> message;
        list->Lock.WaitFor();
        if (!list->Messages.empty()) {
            message = std::move(list->Messages.front());
            list->Messages.pop_front();
        }
        list->Lock.Release();
        if (message && message->Length > 0) {
            try {
                const std::size_t length = std::min<std::size_t>(message->Length, message->Data.size());
                ProcessPacket(message->Data.data(), length);
            } catch (const std::exception &e) {
                Trace("Exception while processing a CMMsg: %s", e.what());
            }
        }
        message.reset();
        m_Channel1Event.ResetEvent();
        list->Lock.WaitFor();
        const bool empty = list->Messages.empty();
        list->Lock.Release();
        if (empty)
            break;
    }
}

std::unique_ptr<ChannelBufferList> TVeskoThread::NewChannel1List() {
    auto list = std::make_unique<ChannelBufferList>();
    list->HandleInReader = [this](std::unique_ptr<ChannelMessage> &message) {
        return HandleInReader(message->Data.data(), message->Data.size());
    };
    return list;
}

// An acknowledgement releases the head of the send queue and sends the next packet right where it
// arrives, without waking this thread. Only when nothing older waits (the reader offers only what finds
// the list empty) and the session lock is free at once: this thread may hold it while it registers or
// frees the list, which the reader's channel lock guards, so waiting for it here could deadlock.
bool TVeskoThread::HandleInReader(const std::uint8_t *data, std::size_t length) {
    if (length < 2 || data[0] != CMVeskoPktAck || m_Owner->DemoModeSet())
        return false;
    std::unique_lock<TCriticalSection> guard(m_Lock, std::try_to_lock);
    if (!guard.owns_lock())
        return false;
    try {
        ProcessPacket(data, length);
    } catch (const std::exception &e) {
        Trace("Exception while processing a CMMsg: %s", e.what());
    }
    return true;
}

void TVeskoThread::DropHead() {
    // Only a sent packet is dropped: an unsent request would be lost, and the read index could pass
    // the write index.
    if (m_Outstanding && m_ReadIndex != m_WriteIndex)
        m_ReadIndex = (m_ReadIndex + 1) % kQueueSlots;
    m_Outstanding = false;
}

void TVeskoThread::PostNotice(unsigned msg, int reason) {
    if (m_Callback)
        PostThreadMessage(m_Callback->ThreadID(), msg, static_cast<WPARAM>(reason), 0);
}

void TVeskoThread::ProcessPacket(const std::uint8_t *data, std::size_t length) {
    if (length < 2) {
        Trace("Short CMMsg dropped (len=%zu)", length);
        return;
    }
    const std::uint8_t type = data[0];
    const std::uint8_t seq = data[1];
    switch (type) {
    case CMVeskoPktClose:
        Trace("--->CMVeskoPktClose(Seq=%d)!!!", seq);
        m_AckTimer.Cancel();
        m_SessionOpen = false;
        m_Reason = SRNone;
        PostNotice(WM_VESKO_SESSION_CLOSED, m_Reason);
        LetGoOfLink();
        return;
    case CMVeskoPktError:
        Trace("--->CMVeskoPktError(Seq=%d)!!!", seq);
        m_AckTimer.Cancel();
        if (m_SessionOpen) {
            ++m_SendSeq;
            Trace("send_seq ++ 1");
            DropHead();
            ++m_RecvSeq;
            // Ready-to-send stays false: nothing more goes out until the next acknowledgement.
        } else {
            ResetLocked();
        }
        m_Reason = SRPhoneSystemError;
        PostNotice(WM_VESKO_SESSION_ERROR, m_Reason);
        return;
    case CMVeskoPktAck:
        Trace("CMVeskoPktAck = %d", type);
        Trace("--->CMVeskoPktAck (Seq=%d) send_seq=%d", seq, m_SendSeq);
        if (seq != m_SendSeq)
            return;
        Trace("--->CMVeskoPktAck 1");
        m_AckTimer.Cancel();
        ++m_SendSeq;
        DropHead();
        m_RetryCount = 0;
        if (!m_SessionOpen) {
            m_SessionOpen = true;
            m_Reason = SRNone;
            PostNotice(WM_VESKO_SESSION_OPEN, m_Reason);
        }
        m_ReadyToSend = true;
        SendQueuedCMMsg();
        return;
    case CMVeskoPktUnSeqCM:
        Trace("Out of sequence message");
        return;
    default:
        break;
    }
    // The message is handed on before the acknowledgement goes out, so that the callback thread works
    // on it while the acknowledgement travels.
    const bool inSequence = seq == m_RecvSeq;
    if (inSequence) {
        ++m_RecvSeq;
        if (m_Callback)
            PostThreadMessage(m_Callback->ThreadID(), WM_VESKO_CMMSG, 0,
                              std::vector<std::uint8_t>(data, data + length));
    }
    Trace("send ack message as dp[0] = %d seq = %d", type, seq);
    SendAckCMMsg(seq);
    if (!inSequence)
        Trace("--->Unexpected CMMsg (Msg Seq=%d, Expected=%d)", seq, m_RecvSeq);
}
