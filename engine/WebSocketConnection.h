#pragma once
// The one WebSocket link to the phone system: TCP or TLS, an HTTP upgrade with Basic or Digest
// authentication, frames with a channel byte, and a reader thread that hands each complete message to
// the queue registered for its channel (1 call control, 2 data files, 4 busy-lamp broadcasts).
//
// Sharing: being the current link (Current/SetCurrent) does not keep it alive. Each worker thread
// that uses it (call-control thread, data-file thread) holds its own std::shared_ptr copy and drops it
// when it ends; the link is destroyed exactly once, in the thread of the last holder, and Current() is empty
// from then on. The destructor may run in any thread but the reader's, which never holds a copy.
#include "engine/TraceLog.h"
#include "engine/WebSocketFrame.h"
#include "platform/Secret.h"
#include "platform/SocketTransport.h"
#include "platform/Sync.h"
#include "platform/Thread.h"
#include "platform/WaitObjects.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

// Allocates as std::allocator but leaves new elements of a resize as they are, not zero-filled.
template <class T> struct TUninitializedAllocator : std::allocator<T> {
    using value_type = T;
    template <class U> struct rebind { using other = TUninitializedAllocator<U>; };
    TUninitializedAllocator() noexcept = default;
    template <class U> TUninitializedAllocator(const TUninitializedAllocator<U> &) noexcept {}
    template <class U> void construct(U *p) noexcept(std::is_nothrow_default_constructible_v<U>) {
        ::new (static_cast<void *>(p)) U;
    }
    template <class U, class... Args> void construct(U *p, Args &&...args) {
        ::new (static_cast<void *>(p)) U(std::forward<Args>(args)...);
    }
};

// A received message's bytes: read straight into it as the frames come.
using TMessageBytes = std::vector<std::uint8_t, TUninitializedAllocator<std::uint8_t>>;

inline bool operator==(const TMessageBytes &a, const std::vector<std::uint8_t> &b) {
    return std::equal(a.begin(), a.end(), b.begin(), b.end());
}

enum WebSocketType : int {
    WEBSOCKET_TCP = 0,
    WEBSOCKET_TLS = 1,
};

// One received message; the reader fills it and hands it over, the consumer owns it from then on.
struct ChannelMessage {
    std::int32_t Length = 0;
    TMessageBytes Data;          // Length bytes
    std::uint16_t Port = 0;      // the link's port
    std::uint32_t IPAddress = 0; // the link's IPv4 address (network order, all bits set for a name)
    // The message was longer than its channel takes: nothing of it is kept, only that it came.
    bool Dropped = false;
};

// A worker's receive queue for one channel. The worker owns it; the reader only appends, under Lock.
struct ChannelBufferList {
    std::deque<std::unique_ptr<ChannelMessage>> Messages;
    TLightweightSemaphore Lock{1, 1};
    // Optional: the reader offers it a complete message that arrives while Messages is empty, before
    // queueing it; true when it was handled there and is not queued (it may take the message over),
    // false leaves the message as it was. It runs in the reader thread under the link's channel lock,
    // so it must never block on a lock that is held while a list is registered or freed.
    std::function<bool(std::unique_ptr<ChannelMessage> &)> HandleInReader;
};

// The phone system refused the credentials (code 1). Its message is empty.
class WebSocketException : public std::runtime_error {
public:
    explicit WebSocketException(int code) : std::runtime_error(std::string()), m_Code(code) {}
    int Code() const { return m_Code; }

private:
    int m_Code;
};

class WebSocketConnection final : public TThread, public TTraced {
public:
    // Opens the link and starts the reader. Throws ETlsError, ESocketError (EHostUnreachableError for
    // an unreachable host or a time-out; with ETIMEDOUT when the connect or the upgrade got no answer
    // in time), WebSocketException(1) when the credentials are refused,
    // std::runtime_error("Socket failure") when the upgrade fails otherwise, std::invalid_argument for
    // an address, port, instance or user name that cannot be used. Made in a TThread that is told to
    // stop, it gives up within a poll step (ESocketError with ECANCELED, or the upgrade's failure).
    WebSocketConnection(const std::string &address, const std::string &port, const std::string &instance,
                        bool flag, WebSocketType type, const std::string &userName,
                        std::string_view password);
    ~WebSocketConnection() override;

    // The current link, empty once the last worker has let go of it.
    static std::shared_ptr<WebSocketConnection> Current();
    static void SetCurrent(const std::shared_ptr<WebSocketConnection> &link);
    // A worker lets go of its copy (the link goes when it was the last one).
    static void ReleaseCurrent(std::shared_ptr<WebSocketConnection> &holder);
    // The current link, or a new one made and stored as current; two workers starting together get
    // the same link. The constructor's exceptions pass on.
    static std::shared_ptr<WebSocketConnection>
    OpenCurrent(const std::string &address, const std::string &port, const std::string &instance, bool flag,
                WebSocketType type, const std::string &userName, std::string_view password);
    // Sockets created and not yet destroyed.
    static int SocketCount();

    // How long the upgrade answer may take; 6,000 ms by default.
    static int UpgradeAnswerTimeoutMs();
    static void SetUpgradeAnswerTimeoutMs(int ms);
    // How long one write may take, the wait for the send lock included; 10,000 ms by default (no
    // worker thread may block longer). A write that cannot finish in time ends the link as lost.
    static int WriteTimeoutMs();
    static void SetWriteTimeoutMs(int ms);
    // How long a ping may wait for its answer; 5,000 ms by default. A ping that finds the one before
    // it older than this, and nothing at all come from the phone system since, reports the link lost:
    // shorter than a keep-alive, so the next one finds a silent phone system, and longer than an answer
    // takes, so the other worker's ping just before it does not count.
    static int PongWaitMs();
    static void SetPongWaitMs(int ms);

    // Registers the receive list and event of channel 1 to 4 and enables it; a null list disables the
    // channel. Once it returns, the reader no longer touches the list or event registered before, so
    // the caller may free them. Never call it while holding a list's Lock.
    void SetChannelBufferList(ChannelBufferList *list, TEventObject *event, int channel);

    // Sends length bytes as one frame on channel 1 to 4 (channel 5: the bytes as they are). The buffer
    // is left unchanged. False while closing or not connected; throws when the write fails.
    bool SendBuffer(const std::uint8_t *buffer, std::int32_t length, std::uint8_t opcode,
                    std::uint32_t channel, bool fin);
    bool SendBuffer(const std::vector<std::uint8_t> &message, std::uint8_t opcode, std::uint32_t channel,
                    bool fin) {
        return SendBuffer(message.data(), static_cast<std::int32_t>(message.size()), opcode, channel, fin);
    }
    // Throw when the write fails. SendPing also throws, and reports the link lost, when nothing has
    // come from the phone system since the last ping (see PongWaitMs).
    void SendPing(int unused = 0);
    void SendPong(int unused = 0);
    // The phone system has answered nothing in time with TCP still up: the link is lost all the same,
    // as if TCP had ended (a close sent, the loss reported, the reader stopped). Any thread.
    void EndUnanswered(const char *why);

    // The switch of Trace (TraceForce always writes).
    bool Debug() const { return m_Debug.load(); }
    void SetDebug(bool on) { m_Debug.store(on); }

    bool Connected() const { return m_Connected.load(); }
    int FailureCode() const { return m_FailureCode; }
    std::string Address() const;
    std::uint16_t Port() const { return m_Port.load(); }
    std::uint32_t IPAddress() const { return m_IPAddress.load(); }
    std::string Instance() const { return m_Instance; }
    WebSocketType Type() const { return m_Type; }
    void fWritePBXAddress(const std::string &address);
    void fWritePBXPort(const std::string &port);

    static constexpr std::int32_t MaxMessageLength = 1024000;
    // Data-file replies (channel 2) carry whole user lists of large phone systems: 200,000 users are
    // about 27 MB; the bound keeps a broken peer from taking the memory.
    static constexpr std::int32_t MaxDataFileMessageLength = 64 * 1024 * 1024;
    // The data-file replies' bound in force: MaxDataFileMessageLength, or a smaller one that tests set so
    // that a reply over it stays small.
    static std::int32_t DataFileMessageLimit();
    static void SetDataFileMessageLimit(std::int32_t bytes);
    // The longest message channel 1 to 4 takes.
    static std::int32_t MaxMessageLengthOf(int channel);

protected:
    void Execute() override;

private:
    struct Channel {
        ChannelBufferList *List = nullptr;
        TEventObject *Event = nullptr;
        bool Enabled = false;
    };
    // The reader's own state of the message being assembled on a channel.
    struct Assembly {
        std::unique_ptr<ChannelMessage> Message;
        bool Dropping = false;
    };

    void CreateSocket();
    void Connect();
    std::string ReadBuffer(bool &timedOut);
    bool SkipAnswerBody(const std::string &answer);
    void CloseLink();
    void ConnectionLost();
    // The phone system broke the protocol: a close with this code, then the link is lost. Reader
    // thread only.
    void FailLink(const char *why, std::uint16_t code = WebSocketFrame::CloseProtocolError);
    // A close frame with this code, best effort and bounded in time.
    void SendClose(std::uint16_t code);
    // Marks a ping as sent; true instead when the one before it has waited out its answer.
    bool PingUnanswered();
    void ReadChannelBufferUpdated();
    bool ReadFrame();
    bool ReadControlFrame(const WebSocketFrameHeader &header);
    // One control frame (FIN set, no channel byte of its own); name goes into the trace lines.
    void SendControl(std::uint8_t opcode, const std::uint8_t *payload, std::size_t length, const char *name);
    bool Need(std::size_t count);
    bool ReadPayload(std::uint8_t *dest, std::uint64_t length);
    void Deliver(int index, std::unique_ptr<ChannelMessage> message);
    void WriteLocked(const std::uint8_t *data, std::size_t length);

    mutable std::mutex m_InfoLock; // m_Address
    std::string m_Address;
    std::atomic<std::uint32_t> m_IPAddress{0xFFFFFFFFu};
    std::string m_PortText;
    std::atomic<std::uint16_t> m_Port{0};
    std::string m_Instance;
    WebSocketType m_Type;
    std::string m_UserName;
    TSecret m_Password;

    TSocketTransport m_Transport;
    std::atomic<bool> m_Debug{false};
    std::atomic<bool> m_Closing{false};
    std::atomic<bool> m_Connected{false};
    std::atomic<bool> m_Open{false};     // construction has succeeded
    std::atomic<bool> m_Deleting{false}; // the link is being closed and destroyed
    bool m_Counted = false;              // counted in SocketCount()
    int m_FailureCode = 0;
    TLightweightSemaphore m_SendLock{1, 1};

    std::mutex m_ChannelLock; // m_Channels, and the use of a registered list and event
    std::array<Channel, 4> m_Channels{};
    std::array<Assembly, 4> m_Assembly{}; // reader thread only
    // Per channel, the length of the last message that came over several frames; reader thread only.
    std::array<std::size_t, 4> m_SpanHint{};
    // Per channel byte, a message begun and not finished, whether the channel takes it or not; reader
    // thread only.
    std::array<bool, 256> m_Begun{};
    // The phone system has closed the link, or broken the protocol; nothing more is read. Reader
    // thread only.
    bool m_Ended = false;
    // Counts what the reader took in (frame headers and pieces of payload), for the pings.
    std::atomic<std::uint64_t> m_Heard{0};
    std::mutex m_PingLock; // the oldest ping not followed by anything from the phone system
    bool m_PingOutstanding = false;
    std::chrono::steady_clock::time_point m_PingSentAt;
    std::uint64_t m_HeardAtPing = 0;
};
