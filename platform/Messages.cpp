#include "platform/Messages.h"

#include "platform/GuiThread.h"

#include <atomic>
#include <mutex>
#include <unordered_map>

// Receivers are found by handle at the moment of delivery, in the GUI thread, where they are also
// created and destroyed: a message queued for a receiver that has gone since finds no entry and is
// dropped, and no queued message holds a pointer to a receiver.

namespace {

struct TReceiverRegistry {
    std::mutex Lock;
    std::unordered_map<HWND, TMessageReceiver *> Receivers;
    HWND LastHandle = 0;
};

// Never destroyed: posts from workers may come in while statics are torn down at exit.
TReceiverRegistry &Registry() {
    static TReceiverRegistry *registry = new TReceiverRegistry;
    return *registry;
}

std::atomic<HWND> g_MainWindow{0};

TMessageReceiver *FindReceiver(HWND handle) {
    TReceiverRegistry &r = Registry();
    std::lock_guard<std::mutex> lk(r.Lock);
    auto it = r.Receivers.find(handle);
    return it == r.Receivers.end() ? nullptr : it->second;
}

// In the GUI thread.
LRESULT Deliver(HWND handle, UINT msg, WPARAM wParam, LPARAM lParam) {
    TMessageReceiver *receiver = FindReceiver(handle);
    if (!receiver)
        return 0;
    TMessage m;
    m.Msg = msg;
    m.WParam = wParam;
    m.LParam = lParam;
    receiver->WndProc(m); // the receiver may destroy itself here; it is not touched afterwards
    return m.Result;
}

} // namespace

TMessageReceiver::TMessageReceiver() {
    TReceiverRegistry &r = Registry();
    std::lock_guard<std::mutex> lk(r.Lock);
    m_Handle = ++r.LastHandle;
    r.Receivers.emplace(m_Handle, this);
}

TMessageReceiver::~TMessageReceiver() {
    ReleaseHandle();
    HWND expected = m_Handle;
    g_MainWindow.compare_exchange_strong(expected, 0);
}

void TMessageReceiver::ReleaseHandle() {
    TReceiverRegistry &r = Registry();
    std::lock_guard<std::mutex> lk(r.Lock);
    r.Receivers.erase(m_Handle);
}

bool IsWindowHandle(HWND handle) {
    if (handle == 0)
        return false;
    return FindReceiver(handle) != nullptr;
}

bool PostMessage(HWND handle, UINT msg, WPARAM wParam, LPARAM lParam) {
    if (!IsWindowHandle(handle))
        return false;
    PostToGuiThread([handle, msg, wParam, lParam] { Deliver(handle, msg, wParam, lParam); });
    return true;
}

LRESULT SendMessage(HWND handle, UINT msg, WPARAM wParam, LPARAM lParam) {
    if (!IsWindowHandle(handle))
        return 0;
    if (IsGuiThread())
        return Deliver(handle, msg, wParam, lParam);
    LRESULT result = 0;
    RunInGuiThread([&] { result = Deliver(handle, msg, wParam, lParam); });
    return result;
}

void SetApplicationMainWindow(HWND handle) {
    g_MainWindow.store(handle);
}

HWND ApplicationMainWindow() {
    return g_MainWindow.load();
}
