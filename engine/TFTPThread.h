#pragma once
// The data-file client's worker: keeps the request ring, sends one request at a time on channel 2,
// matches each reply to the outstanding request by order and hands replies and busy-lamp broadcasts
// (channel 4) to the client in the GUI thread. A reply that finds nothing older waiting is taken
// where it arrives, in the link's reader, and goes from there to the GUI thread with its bytes.
#include "engine/TFTPProtocol.h"
#include "engine/TFTPRequestRing.h"
#include "engine/TraceLog.h"
#include "platform/Sync.h"
#include "platform/Thread.h"
#include "platform/WaitObjects.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

struct ChannelBufferList;
struct ChannelMessage;
class TDemoEngineHooks;
struct TTFTPDeliveries;
class WebSocketConnection;

class TTFTPThread final : public TThread, public TTraced {
public:
    // Opens the shared link, or joins it, and registers channels 2 and 4 unless another client holds
    // them. Throws what the link's constructor throws. Call Start() afterwards.
    TTFTPThread(TKorvo *owner, const std::string &address, const std::string &instance, bool secure,
                const std::string &userName, std::string_view password, const std::string &securePort,
                const std::string &port);
    ~TTFTPThread() override;

    // False when the ring is full, the names are too long or the thread does not serve requests.
    bool QueueRequest(const std::string &cmd, const std::string &fileName,
                      const TFTPUserDefineCallback &callback);
    // Forgets every waiting request and the outstanding one, without any event.
    void Reset();
    int GetQueued();
    void SetAddress(const std::string &address);
    void SetDebug(bool on);
    void SetTimeout(int seconds) { m_Timeout.store(seconds); }
    int Timeout() const { return m_Timeout.load(); }
    // How long a request waits for its reply before it ends with OnTFTPError (0: for ever).
    void SetReplyTimeout(int seconds) { m_ReplyTimeout.store(seconds); }

    // The reasons OnTFTPError carries for a reply that was too long or never came.
    static constexpr const char *kReplyTooLong = "Reply too long";
    static constexpr const char *kNoReply = "No reply";
    // Asks the thread body to end (WM_QUIT).
    void Quit();

    // Requests are served: the thread runs (or is about to), has its channels and has not ended.
    bool Serving() const;
    bool HasChannels() const { return m_HasChannels; }
    // The thread body ended on an exception.
    bool Failed() const { return m_Failed.load(); }

    // Length of the last busy-lamp broadcast, kept across threads and reset at every connect.
    static int LastBroadcastLength();

protected:
    void Execute() override;
    void TerminatedSet() override;

private:
    void Body();
    void SendNextRequest();
    void HandleReplies();
    // In the link's reader: true when it took the reply (see ProcessTFTP).
    bool TakeReplyInReader(std::unique_ptr<ChannelMessage> &message);
    void HandleBroadcasts();
    // Under m_Lock: ends the outstanding request with this answer (none for a time-out) and hands it
    // to the GUI thread, so that answers reach it in the order they came. An error reason ends the
    // request with OnTFTPError whatever the reply holds. A discovery answer is left in `message` for
    // the caller to deliver in this thread once it has let go of the lock; false when nothing is
    // outstanding.
    bool ProcessTFTP(std::unique_ptr<ChannelMessage> &message, const char *errorReason = nullptr);
    void DeliverBrowseAnswer(const ChannelMessage &message);
    void ReplyTimedOut();
    bool AnswerInDemoMode(const std::string &cmd, const std::string &fileName,
                          const TFTPUserDefineCallback &callback);
    void ArmKeepAlive();
    void KeepAlive();
    // Unregisters the channels and lets go of the link; at the end of the thread, or by the destructor
    // when it never ran.
    void LetGoOfLink();

    TKorvo *const m_Owner;
    std::string m_Address;
    std::string m_UserName;
    std::string m_Instance;
    std::atomic<bool> m_Debug{false};
    std::atomic<int> m_Timeout{5};
    std::atomic<int> m_ReplyTimeout{60};

    TTFTPRequestRing m_Ring;
    std::string m_OutstandingCommand{TFTP::DONE};
    TFTPUserDefineCallback m_OutstandingCallback;
    // Counts resets, so that a request taken before one is not sent after it.
    unsigned m_Generation = 0;
    // Guards the ring, its slots, the outstanding request and the copied settings.
    TCriticalSection m_Lock;

    // Shared with the deliveries on their way to the GUI thread, which may outlive this thread.
    std::shared_ptr<TTFTPDeliveries> m_Deliveries;
    TEventObject m_ReplyEvent{false};
    TEventObject m_BroadcastEvent{false};
    TEventObject m_QueueEvent{false};
    TTimerObject m_KeepAliveTimer{false};
    TTimerObject m_ReplyTimer{false};
    // Set by Terminate; cuts the thread's own pauses short.
    TEventObject m_StopEvent{true};

    std::shared_ptr<WebSocketConnection> m_Link;
    std::unique_ptr<ChannelBufferList> m_ReplyList;
    std::unique_ptr<ChannelBufferList> m_BroadcastList;
    bool m_HasChannels = false;
    std::atomic<bool> m_Failed{false};
    // The demo engine this client registered with (GUI thread only).
    TDemoEngineHooks *m_DemoEngine = nullptr;
};
