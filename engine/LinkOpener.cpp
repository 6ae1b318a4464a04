#include "engine/LinkOpener.h"

#include "platform/GuiThread.h"
#include "platform/SocketTransport.h"
#include "platform/Thread.h"

#include <utility>

class TLinkOpener::TWorker final : public TThread {
public:
    using TDeliver = std::function<void(std::shared_ptr<WebSocketConnection>, std::exception_ptr)>;
    TWorker(TLinkRequest request, TDeliver deliver)
        : m_Request(std::move(request)), m_Deliver(std::move(deliver)) {}
    ~TWorker() override {
        Terminate();
        WaitFor();
    }
    TWorker(const TWorker &) = delete;
    TWorker &operator=(const TWorker &) = delete;

protected:
    void Execute() override {
        std::shared_ptr<WebSocketConnection> link;
        std::exception_ptr failure;
        try {
            const TLinkRequest &r = m_Request;
            link = WebSocketConnection::OpenCurrent(r.Address, r.Port, r.Instance, true, r.Type, r.UserName,
                                                    r.Password.View());
        } catch (...) {
            failure = std::current_exception();
        }
        // The link holds its own copy; this one is not kept for the rest of the session.
        m_Request.Password.Clear();
        if (!Terminated())
            m_Deliver(std::move(link), failure);
    }

private:
    TLinkRequest m_Request;
    const TDeliver m_Deliver;
};

TLinkOpener::TLinkOpener() = default;

TLinkOpener::~TLinkOpener() {
    Cancel();
}

void TLinkOpener::Open(TLinkRequest request, TDone done) {
    Cancel();
    m_Pending = std::make_shared<TPending>();
    m_Pending->Done = std::move(done);
    auto deliver = [pending = std::weak_ptr<TPending>(m_Pending)](std::shared_ptr<WebSocketConnection> link,
                                                                  std::exception_ptr failure) {
        PostToGuiThread([pending, link = std::move(link), failure]() mutable {
            const std::shared_ptr<TPending> open = pending.lock();
            if (!open)
                return;
            open->Delivered = true;
            // Lost before it got here: the workers would open a new link in the GUI thread.
            if (!failure && !(link && link->Connected()))
                failure = std::make_exception_ptr(EHostUnreachableError("The link was lost as it opened", 0));
            open->Done(failure);
            // The workers started by Done hold copies of their own; otherwise the link goes here.
            WebSocketConnection::ReleaseCurrent(link);
        });
    };
    m_Worker = std::make_unique<TWorker>(std::move(request), std::move(deliver));
    m_Worker->Start();
}

void TLinkOpener::Cancel() {
    m_Pending.reset();
    // Its destructor tells it to stop and joins it (at once when it has handed its outcome over).
    m_Worker.reset();
}
