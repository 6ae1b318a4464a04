#pragma once
// The call-control thread: sends the queued packets one at a time and waits for each
// acknowledgement (resending on the acknowledgement timer), acknowledges and sequences what the phone
// system sends, keeps the link alive with pings, and passes received messages and session notices to
// the callback thread.
#include "engine/CallControlPackets.h"
#include "engine/SessionReasons.h"
#include "engine/TraceLog.h"
#include "platform/Secret.h"
#include "platform/Sync.h"
#include "platform/Thread.h"
#include "platform/WaitObjects.h"

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

class TVesko;
class TVeskoCallbackThread;
class TDemoCallControlHooks;
class WebSocketConnection;
struct ChannelBufferList;

class TVeskoThread : public TThread, public TTraced {
public:
    static constexpr int kQueueSlots = 500;
    // One wait never blocks longer than this, so that keep-alive and a quit need no other wake-up.
    static constexpr int kWaitLimitMs = 10000;

    struct Settings {
        std::string PlainPort;
        std::string SecurePort;
        bool UseSecureCommunication = false;
        std::string Instance;
        std::string Address;
        int Timeout = 10;
        int Retry = 6;
        int KeepAlive = 60;
        bool Debug = false;
        std::string Username;
        TSecret Password;
    };

    TVeskoThread(TVesko *owner, const Settings &settings);
    ~TVeskoThread() override;

    // Called by the session in the GUI thread.
    // Copies the packet (sequence byte 0) into the queue; false when it is full. `form` names the
    // request form in the trace ('A' for the first form and the session packets, 'B', 'C').
    bool QueuePacket(const std::vector<std::uint8_t> &packet, char form);
    // All the packets or none: none when the session is not open or they do not all fit.
    bool QueuePackets(const std::vector<std::vector<std::uint8_t>> &packets, char form);
    // Whether QueuePackets would take these now if `held` packets went before them.
    bool CouldQueue(const std::vector<std::vector<std::uint8_t>> &packets, std::size_t held);
    int Queued();
    void ResetVesko();
    void ResetConnection();
    bool SessionOpen();
    bool ExtnLoggedOut() const { return m_ExtnLoggedOut.load(); }
    void SetExtnLoggedOut(bool value) { m_ExtnLoggedOut.store(value); }
    void SetTimeout(int seconds) { m_Timeout.store(seconds); }
    void SetRetry(int count) { m_Retry.store(count); }
    void SetKeepAlive(int waits) { m_KeepAlive.store(waits); }
    void SetDebug(bool value) { m_Debug.store(value); }
    void SetUsername(const std::string &username);
    void SetPassword(std::string_view password);
    void SetAddress(const std::string &address);
    // Ends the thread's loop (the quit message).
    void Quit();

    // For the callback thread.
    TVesko *Owner() const { return m_Owner; }
    void MarkSessionNotOpen();
    bool Debug() const { return m_Debug.load(); }
    const std::atomic<bool> *DebugSwitch() const { return &m_Debug; }

    // Tests shorten the wait limit to see the keep-alive without waiting minutes.
    static void SetWaitLimitMsForTesting(int ms);

protected:
    void Execute() override;
    void TerminatedSet() override;

private:
    void OpenLink();
    void LetGoOfLink();
    void ReleaseLink();
    void SendQueuedCMMsg();
    // Sends the head slot as it stands (first send and resends alike); false when the link threw.
    bool SendHeadSlot();
    void AckTimedOut();
    void ReceiveChannel1();
    std::unique_ptr<ChannelBufferList> NewChannel1List();
    // The link's reader offers each channel-1 message that finds the list empty.
    bool HandleInReader(const std::uint8_t *data, std::size_t length);
    void ProcessPacket(const std::uint8_t *data, std::size_t length);
    void SendAckCMMsg(std::uint8_t sequence);
    void KeepAliveTimedOut();
    void PostNotice(unsigned msg, int reason);
    void DropHead();
    void ResetLocked();
    TDemoCallControlHooks *DemoHooks();
    void ArmAckTimer();

    TVesko *m_Owner;
    // Set and cleared under m_Lock: the link's reader posts session notices too.
    std::unique_ptr<TVeskoCallbackThread> m_Callback;

    // Guards the queue, the sequence numbers and the session state, and the link and channel-1 list.
    TCriticalSection m_Lock;
    TEventObject m_Channel1Event{true};
    TEventObject m_QueueEvent{true};
    TTimerObject m_AckTimer{false};

    std::shared_ptr<WebSocketConnection> m_Link;
    std::unique_ptr<ChannelBufferList> m_Channel1List;
    std::shared_ptr<WebSocketConnection> m_LinkToRelease;

    std::vector<std::array<std::uint8_t, kCMSlotSize>> m_Slots;
    std::array<int, kQueueSlots> m_SlotLength{};
    int m_ReadIndex = 0;
    int m_WriteIndex = 0;
    std::uint8_t m_SendSeq = 0;
    std::uint8_t m_RecvSeq = 0;
    bool m_ReadyToSend = true;
    // The head slot has been sent and waits for its acknowledgement.
    bool m_Outstanding = false;
    int m_RetryCount = 0;
    std::atomic<bool> m_ExtnLoggedOut{false};
    bool m_SessionOpen = false;
    int m_Reason = SRNone;
    int m_IdleCount = 0;

    std::atomic<int> m_Timeout;
    std::atomic<int> m_Retry;
    std::atomic<int> m_KeepAlive;
    std::atomic<bool> m_Debug;
    // The texts the owner passes in while the thread runs.
    mutable std::mutex m_SettingsLock;
    Settings m_Settings;

    TDemoCallControlHooks *m_Demo = nullptr;
};
