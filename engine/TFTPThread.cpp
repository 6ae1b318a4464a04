#include "engine/TFTPThread.h"

#include "engine/DemoEngineHooks.h"
#include "engine/Korvo.h"
#include "engine/TraceLog.h"
#include "engine/WebSocketConnection.h"
#include "engine/WindowMessages.h"
#include "platform/GuiThread.h"

#include <arpa/inet.h>

#include <algorithm>
#include <atomic>
#include <cstdarg>
#include <cstdio>
#include <mutex>
#include <stdexcept>
#include <vector>

namespace {

constexpr int ReplyChannel = 2;
constexpr int BroadcastChannel = 4;
constexpr int WaitLimitMs = 10000;
// The phone system needs a moment before it serves a per-client configuration file.
constexpr int ConfigRequestDelayMs = 3000;
// Lets the re-requested lists go out before the new broadcast is shown.
constexpr int BroadcastChangePauseMs = 100;
constexpr std::string_view BrowseCommand = "TFTP_BROWSE";

std::atomic<int> g_LastBroadcastLength{0};

// Channels 2 and 4 of the shared link serve one data-file thread at a time.
std::mutex g_ChannelLock;
const TTFTPThread *g_ChannelHolder = nullptr;

// Takes the oldest message of a receive list; false when the list is empty.
bool TakeMessage(ChannelBufferList &list, std::unique_ptr<ChannelMessage> &message) {
    list.Lock.WaitFor();
    const bool took = !list.Messages.empty();
    if (took) {
        message = std::move(list.Messages.front());
        list.Messages.pop_front();
    }
    list.Lock.Release();
    return took;
}

std::size_t PayloadLength(const ChannelMessage &message) {
    return std::min(message.Data.size(), static_cast<std::size_t>(std::max<std::int32_t>(message.Length, 0)));
}

} // namespace

// What a reply on its way to the GUI thread shares with the thread that handed it over; the thread may
// be gone by the time it runs.
struct TTFTPDeliveries {
    // Closed once the client is stopping: from then on nothing more is raised.
    std::atomic<bool> Open{true};
    // Handed over and not yet run. The next request waits for them, as it would for a handler.
    std::atomic<int> Pending{0};
    // A request waits for them: the last one to run sets Delivered. Otherwise the thread is not woken.
    std::atomic<bool> Waiting{false};
    TEventObject Delivered{false};

    // In the data-file thread: whether a request may go out now; if not, it is sent once they have run.
    bool AllRun() {
        Waiting.store(true);
        if (Pending.load() > 0)
            return false;
        Waiting.store(false);
        return true;
    }
    // In the GUI thread, after each delivery.
    void Ran() {
        if (Pending.fetch_sub(1) == 1 && Waiting.exchange(false))
            Delivered.SetEvent();
    }
};

TTFTPThread::TTFTPThread(TKorvo *owner, const std::string &address, const std::string &instance, bool secure,
                         const std::string &userName, std::string_view password,
                         const std::string &securePort, const std::string &port)
    : TTraced(&m_Debug), m_Owner(owner), m_Address(address), m_UserName(userName), m_Instance(instance),
      m_Deliveries(std::make_shared<TTFTPDeliveries>()), m_ReplyList(std::make_unique<ChannelBufferList>()),
      m_BroadcastList(std::make_unique<ChannelBufferList>()) {
    m_Link = WebSocketConnection::OpenCurrent(address, secure ? securePort : port, instance, true,
                                              secure ? WEBSOCKET_TLS : WEBSOCKET_TCP, userName, password);
    {
        std::lock_guard<std::mutex> guard(g_ChannelLock);
        // A client of its own (discovery) must not take the channels from the process's client.
        const bool mayHold = !gp_Korvo || gp_Korvo == owner;
        if (!g_ChannelHolder && mayHold) {
            g_ChannelHolder = this;
            m_HasChannels = true;
        }
    }
    if (!m_HasChannels) {
        TraceForce("TFTP channels are in use by another data-file client");
        return;
    }
    // A new connection starts without a remembered broadcast.
    g_LastBroadcastLength.store(0);
    m_ReplyList->HandleInReader = [this](std::unique_ptr<ChannelMessage> &message) {
        return TakeReplyInReader(message);
    };
    m_Link->SetChannelBufferList(m_ReplyList.get(), &m_ReplyEvent, ReplyChannel);
    m_Link->SetChannelBufferList(m_BroadcastList.get(), &m_BroadcastEvent, BroadcastChannel);
}

TTFTPThread::~TTFTPThread() {
    Terminate();
    Quit();
    WaitFor();
    LetGoOfLink();
}

int TTFTPThread::LastBroadcastLength() {
    return g_LastBroadcastLength.load();
}

bool TTFTPThread::Serving() const {
    return Started() && !Finished() && m_HasChannels;
}

void TTFTPThread::Quit() {
    if (const TThreadId id = ThreadID())
        PostThreadMessage(id, WM_QUIT, 0, 0);
}

void TTFTPThread::TerminatedSet() {
    m_Deliveries->Open.store(false);
    m_StopEvent.SetEvent();
}

void TTFTPThread::SetAddress(const std::string &address) {
    std::lock_guard<TCriticalSection> guard(m_Lock);
    m_Address = address;
}

void TTFTPThread::SetDebug(bool on) {
    m_Debug.store(on);
    std::lock_guard<TCriticalSection> guard(m_Lock);
    if (m_Link)
        m_Link->SetDebug(on);
}

int TTFTPThread::GetQueued() {
    std::lock_guard<TCriticalSection> guard(m_Lock);
    return m_Ring.Count();
}

void TTFTPThread::Reset() {
    std::lock_guard<TCriticalSection> guard(m_Lock);
    m_KeepAliveTimer.Cancel();
    m_ReplyTimer.Cancel();
    m_Ring.Reset();
    m_OutstandingCommand.assign(TFTP::DONE);
    m_OutstandingCallback = nullptr;
    ++m_Generation;
}

bool TTFTPThread::QueueRequest(const std::string &cmd, const std::string &fileName,
                               const TFTPUserDefineCallback &callback) {
    if (cmd.size() > TFTP::MaxCommand || fileName.size() > TFTP::MaxFileName) {
        TraceForce("<---TFTP Request refused: command of %zu or file name of %zu characters", cmd.size(),
                   fileName.size());
        return false;
    }
    if (!Serving())
        return false;
    if (m_Owner->DemoMode())
        return AnswerInDemoMode(cmd, fileName, callback);
    bool queued;
    {
        std::lock_guard<TCriticalSection> guard(m_Lock);
        const std::string shown = TFTP::TraceFileName(cmd, fileName);
        queued = m_Ring.Push(cmd, fileName, callback);
        if (!queued)
            Trace("<---TFTP Request:Queue Overflow: %s(Queued:%d)", shown.c_str(), m_Ring.Count());
        Trace("<---TFTP Request: %s(Queued:%d)", shown.c_str(), m_Ring.Count());
    }
    m_QueueEvent.SetEvent();
    return queued;
}

bool TTFTPThread::AnswerInDemoMode(const std::string &cmd, const std::string &fileName,
                                   const TFTPUserDefineCallback &callback) {
    const auto answer = [&] {
        TDemoEngineHooks *engine = TDemoEngineHooks::GetDemoEngine(m_Owner);
        if (engine && engine != m_DemoEngine) {
            engine->RegisterKorvo(m_Owner);
            m_DemoEngine = engine;
        }
        std::vector<uint8_t> reply;
        uint32_t source = 0;
        bool notFound = true;
        if (engine) {
            engine->HandleTFTPRequest(fileName, reply, source, notFound);
        } else {
            static constexpr char noEngine[] = "NOT FOUND";
            reply.assign(noEngine, noEngine + sizeof noEngine - 1);
        }
        const int length = static_cast<int>(reply.size());
        if (notFound)
            m_Owner->ProcessTFTPError(cmd, TFTP::ReplyText(reply.data(), reply.size()), length);
        else
            m_Owner->ProcessTFTPReply(cmd, source, reply.data(), length, callback);
    };
    // Events belong to the GUI thread, also for the lists this thread asks for itself.
    if (IsGuiThread())
        answer();
    else
        Synchronize(answer);
    return true;
}

void TTFTPThread::Execute() {
    bool failed = true;
    try {
        Body();
        failed = false;
    } catch (const std::exception &e) {
        TraceForce("TFTPThread::Execute(): Exception: %s", e.what());
    } catch (...) {
        TraceForce("TFTPThread::Execute(): Exception.");
    }
    Trace("Terminating TFTP thread");
    m_KeepAliveTimer.Cancel();
    m_ReplyTimer.Cancel();
    // A write given up because the client is being stopped is no failure of the link.
    if (failed && Terminated()) {
        failed = false;
    }
    if (failed) {
        // Nobody serves the queue any more: requests are refused from now on, and the console must
        // know, unless the link has told it already.
        m_Failed.store(true);
        if (m_Link && m_Link->Connected())
            PostMessage(ApplicationMainWindow(), WM_ENGINE_CONNECTION_LOST, 0, 0);
    }
    LetGoOfLink();
}

void TTFTPThread::Body() {
    Trace("Starting TFTP thread");
    const std::vector<TWaitObject *> objects{&m_ReplyEvent,           &m_BroadcastEvent, &m_QueueEvent,
                                             &m_KeepAliveTimer,       &m_StopEvent,      &m_ReplyTimer,
                                             &m_Deliveries->Delivered};
    const int message = static_cast<int>(objects.size());
    while (!Terminated()) {
        const int woken = WaitForAny(objects, WaitLimitMs, true);
        if (woken == 0) {
            HandleReplies();
        } else if (woken == 1) {
            HandleBroadcasts();
        } else if (woken == 2 || woken == 6) {
            SendNextRequest();
        } else if (woken == 3) {
            KeepAlive();
        } else if (woken == 5) {
            ReplyTimedOut();
        } else if (woken == message) {
            TThreadMessage msg;
            if (PeekThreadMessage(msg, true)) {
                Trace("TFTP Window Msg received");
                Trace("Window Msg (TFTP QUIT) = %u", msg.Msg);
                if (msg.Msg == WM_QUIT)
                    return;
            }
        }
    }
}

void TTFTPThread::SendNextRequest() {
    std::string cmd;
    std::string fileName;
    unsigned generation;
    {
        std::lock_guard<TCriticalSection> guard(m_Lock);
        if (m_OutstandingCommand != TFTP::DONE || m_Ring.Empty() || !m_Deliveries->AllRun())
            return;
        const TTFTPRequestSlot &slot = m_Ring.Front();
        m_OutstandingCommand = slot.Command;
        m_OutstandingCallback = slot.Callback;
        cmd = slot.Command;
        fileName = slot.FileName;
        generation = m_Generation;
    }
    if (TFTP::Classify(cmd) == TFTP::TCommand::Config) {
        if (m_StopEvent.WaitFor(ConfigRequestDelayMs))
            return;
        // A reset during the pause forgot this request; sending it now would put two on the wire.
        std::lock_guard<TCriticalSection> guard(m_Lock);
        if (generation != m_Generation)
            return;
    }
    const std::vector<uint8_t> request = TFTP::BuildRequest(fileName);
    ArmKeepAlive();
    // Discovery answers have no end; every other request gets its reply or an error in time.
    const int replySeconds = m_ReplyTimeout.load();
    if (cmd != BrowseCommand && replySeconds > 0)
        m_ReplyTimer.SetTimer(replySeconds * 1000);
    // A link that is down stays down: end the thread rather than keep a queue nobody serves.
    if (!m_Link->SendBuffer(request, 1, ReplyChannel, true))
        throw std::runtime_error("TFTP request not sent: the link is down");
}

void TTFTPThread::HandleReplies() {
    // A stopping client hands nothing more to the GUI thread.
    while (!Terminated()) {
        std::unique_ptr<ChannelMessage> message;
        {
            // Held from taking the reply until it is handed on, so that the reader cannot hand a later
            // one to the GUI thread first.
            std::lock_guard<TCriticalSection> guard(m_Lock);
            if (!TakeMessage(*m_ReplyList, message))
                return;
            if (!message) {
                Trace("TFTP update chBuf == NULL");
                continue;
            }
            if (message->Dropped)
                Trace("TFTP reply too long, dropped by the link");
            try {
                ProcessTFTP(message, message->Dropped ? kReplyTooLong : nullptr);
            } catch (...) {
                Trace("TFTP update: Exception found");
                message.reset();
            }
        }
        if (message)
            DeliverBrowseAnswer(*message);
    }
}

// A reply that finds nothing older waiting ends its request right here and goes to the GUI thread
// without waking the data-file thread. Only when the lock is free at once, so that the reader never
// waits for another thread: otherwise the data-file thread takes the reply from the list, in order.
bool TTFTPThread::TakeReplyInReader(std::unique_ptr<ChannelMessage> &message) {
    if (Terminated())
        return false;
    std::unique_lock<TCriticalSection> guard(m_Lock, std::try_to_lock);
    if (!guard.owns_lock())
        return false;
    // Discovery answers are delivered in the data-file thread, and a stray reply is its to drop.
    if (m_OutstandingCommand == TFTP::DONE || m_OutstandingCommand == BrowseCommand)
        return false;
    try {
        ProcessTFTP(message);
    } catch (...) {
        Trace("TFTP update: Exception found");
    }
    return true;
}

void TTFTPThread::ReplyTimedOut() {
    m_ReplyTimer.Cancel();
    std::lock_guard<TCriticalSection> guard(m_Lock);
    if (m_OutstandingCommand == TFTP::DONE)
        return;
    Trace("TFTP reply for %s timed out", m_OutstandingCommand.c_str());
    std::unique_ptr<ChannelMessage> none;
    ProcessTFTP(none, kNoReply);
}

bool TTFTPThread::ProcessTFTP(std::unique_ptr<ChannelMessage> &message, const char *errorReason) {
    const uint8_t *data = message ? message->Data.data() : nullptr;
    const std::size_t length = message ? std::min(PayloadLength(*message), TFTP::ReplyBufferSize) : 0;
    Trace("ProcessTFTP for %s - %s", m_OutstandingCommand.c_str(), TFTP::HexBytes(data, length, 7).c_str());
    if (m_OutstandingCommand == TFTP::DONE) {
        message.reset();
        return false;
    }
    m_KeepAliveTimer.Cancel();
    // Discovery answers keep coming to the one request until it is reset.
    if (m_OutstandingCommand == BrowseCommand)
        return true;
    std::string cmd = m_OutstandingCommand;
    TFTPUserDefineCallback callback = std::move(m_OutstandingCallback);
    Trace("Setting TFTP_DONE for %s", cmd.c_str());
    m_OutstandingCommand.assign(TFTP::DONE);
    m_OutstandingCallback = nullptr;
    m_Ring.PopFront();
    m_ReplyTimer.Cancel();

    const bool notFound = !errorReason && TFTP::IsNotFoundReply(data, length);
    // The link stamps the address in network order; discovery reads it most significant byte first.
    const uint32_t source = message && message->IPAddress ? ntohl(message->IPAddress) : 0;
    std::string reason = errorReason ? std::string(errorReason) : std::string();
    // The delivery owns the reply's bytes until its handler has returned.
    std::shared_ptr<const ChannelMessage> reply(std::move(message));
    // The next request, if one waits, goes out once this has run.
    if (!m_Ring.Empty())
        m_Deliveries->Waiting.store(true);
    m_Deliveries->Pending.fetch_add(1);
    PostToGuiThread([deliveries = m_Deliveries, owner = m_Owner, cmd = std::move(cmd), reply, length, source,
                     notFound, hasReason = errorReason != nullptr, reason = std::move(reason),
                     callback = std::move(callback)] {
        // The next request goes out whatever the handler does, an exception included.
        struct TDone {
            TTFTPDeliveries &Deliveries;
            ~TDone() { Deliveries.Ran(); }
        } done{*deliveries};
        if (!deliveries->Open.load())
            return;
        const uint8_t *bytes = reply ? reply->Data.data() : nullptr;
        const int len = static_cast<int>(length);
        try {
            if (hasReason)
                owner->ProcessTFTPError(cmd, reason, len);
            else if (notFound)
                owner->ProcessTFTPError(cmd, TFTP::ReplyText(bytes, length), len);
            else
                owner->ProcessTFTPReply(cmd, source, bytes, len, callback);
        } catch (...) {
            owner->Trace("TFTP update: Exception found");
        }
    });
    Trace("ProcessTFTP done");
    return true;
}

void TTFTPThread::DeliverBrowseAnswer(const ChannelMessage &message) {
    const uint8_t *data = message.Data.data();
    const std::size_t length = std::min(PayloadLength(message), TFTP::ReplyBufferSize);
    const int len = static_cast<int>(length);
    const uint32_t source = message.IPAddress ? ntohl(message.IPAddress) : 0;
    const std::string cmd(BrowseCommand);
    try {
        if (message.Dropped)
            m_Owner->ProcessTFTPError(cmd, kReplyTooLong, len);
        else if (TFTP::IsNotFoundReply(data, length))
            m_Owner->ProcessTFTPError(cmd, TFTP::ReplyText(data, length), len);
        else
            m_Owner->ProcessTFTPReply(cmd, source, data, len, nullptr);
    } catch (...) {
        Trace("TFTP update: Exception found");
    }
    Trace("ProcessTFTP done");
}

void TTFTPThread::HandleBroadcasts() {
    std::unique_ptr<ChannelMessage> message;
    while (!Terminated() && TakeMessage(*m_BroadcastList, message)) {
        if (!message) {
            Trace("BLF update chBuf == NULL");
            continue;
        }
        if (message->Dropped) {
            Trace("BLF update too long, dropped by the link");
            continue;
        }
        try {
            const uint8_t *data = message->Data.data();
            const std::size_t length = PayloadLength(*message);
            const int len = static_cast<int>(length);
            if (g_LastBroadcastLength.load() == 0)
                g_LastBroadcastLength.store(len);
            const int last = g_LastBroadcastLength.load();
            if (len != last) {
                // Users were added or removed: the lists that the broadcast indexes are stale.
                Trace("BLF broadcast packet was %d, now %d", last, len);
                g_LastBroadcastLength.store(len);
                for (const TFTP::TCommand command :
                     {TFTP::TCommand::UserList8, TFTP::TCommand::HuntList, TFTP::TCommand::DirList}) {
                    const TFTP::TRequestKind &kind = TFTP::RequestKind(command);
                    QueueRequest(kind.Name, kind.File, nullptr);
                }
                m_StopEvent.WaitFor(BroadcastChangePauseMs);
            }
            if (len > 0)
                Synchronize([&] { m_Owner->ProcessBLFBCAST(data, len); });
            Trace("Handling BLF update complete");
        } catch (...) {
            Trace("BLF update:Exception found");
        }
        message.reset();
    }
}

void TTFTPThread::ArmKeepAlive() {
    const int seconds = m_Timeout.load();
    if (seconds > 0)
        m_KeepAliveTimer.SetTimer(seconds * 1000);
}

void TTFTPThread::KeepAlive() {
    // An unanswered request: make sure the link still carries traffic.
    Trace("TFTP ping");
    m_Link->SendPing(ReplyChannel);
    bool outstanding;
    {
        std::lock_guard<TCriticalSection> guard(m_Lock);
        outstanding = m_OutstandingCommand != TFTP::DONE;
    }
    if (outstanding)
        ArmKeepAlive();
}

void TTFTPThread::LetGoOfLink() {
    std::shared_ptr<WebSocketConnection> link;
    {
        std::lock_guard<TCriticalSection> guard(m_Lock);
        link = std::move(m_Link);
    }
    if (!link)
        return;
    {
        std::lock_guard<std::mutex> guard(g_ChannelLock);
        if (g_ChannelHolder == this) {
            link->SetChannelBufferList(nullptr, nullptr, ReplyChannel);
            link->SetChannelBufferList(nullptr, nullptr, BroadcastChannel);
            g_ChannelHolder = nullptr;
        }
    }
    WebSocketConnection::ReleaseCurrent(link);
}
