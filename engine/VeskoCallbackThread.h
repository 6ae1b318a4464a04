#pragma once
// The callback thread of the call-control session: decodes each received message and runs the
// session's notifications in the GUI thread, one at a time and in the order they were posted.
#include "engine/TraceLog.h"
#include "platform/Messages.h"
#include "platform/Thread.h"

#include <cstdint>
#include <vector>

class TVeskoThread;

// Thread messages from the call-control thread. A received packet comes as a
// std::vector<std::uint8_t>* in the last parameter, owned by the callback thread from then on; the
// session notices carry the reason in the first one.
constexpr UINT WM_VESKO_CMMSG = WM_USER;
constexpr UINT WM_VESKO_SESSION_OPEN = WM_USER + 1;
constexpr UINT WM_VESKO_SESSION_CLOSED = WM_USER + 2;
constexpr UINT WM_VESKO_SESSION_ERROR = WM_USER + 3;
constexpr UINT WM_VESKO_DISCONNECTED = WM_USER + 4;

class TVeskoCallbackThread : public TThread, public TTraced {
public:
    explicit TVeskoCallbackThread(TVeskoThread *vesko);
    ~TVeskoCallbackThread() override;

protected:
    void Execute() override;
    void TerminatedSet() override;

private:
    void Handle(const TThreadMessage &msg);
    void HandleSessionNotice(UINT msg, int reason);
    void HandlePacket(const std::vector<std::uint8_t> &packet);

    TVeskoThread *m_Vesko;
};
