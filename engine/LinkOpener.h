#pragma once
// Opens the link to the phone system in a thread of its own, so that the TCP connect and the upgrade
// never hold up the GUI thread. The outcome comes back to the GUI thread as a posted call; while it
// runs, the link it opened is the current one, so the workers started there take it at once.
#include "engine/WebSocketConnection.h"
#include "platform/Secret.h"

#include <exception>
#include <functional>
#include <memory>
#include <string>

// What WebSocketConnection::OpenCurrent is given, as copies.
struct TLinkRequest {
    std::string Address;
    std::string Port;
    std::string Instance;
    WebSocketType Type = WEBSOCKET_TCP;
    std::string UserName;
    TSecret Password;
};

class TLinkOpener {
public:
    // In the GUI thread: the failure (the constructor's exception), null when the link is open.
    using TDone = std::function<void(std::exception_ptr failure)>;

    TLinkOpener();
    // Cancels what is pending.
    ~TLinkOpener();
    TLinkOpener(const TLinkOpener &) = delete;
    TLinkOpener &operator=(const TLinkOpener &) = delete;

    // GUI thread. An open still pending is cancelled first.
    void Open(TLinkRequest request, TDone done);
    // GUI thread: the pending open gives up within a poll step and its thread is joined; its outcome
    // is dropped, done never runs.
    void Cancel();
    bool Pending() const { return m_Pending && !m_Pending->Delivered; }

private:
    class TWorker;
    // The worker's outcome finds it through a weak reference, in the GUI thread: gone once cancelled.
    struct TPending {
        TDone Done;
        bool Delivered = false;
    };

    std::shared_ptr<TPending> m_Pending;
    std::unique_ptr<TWorker> m_Worker;
};
