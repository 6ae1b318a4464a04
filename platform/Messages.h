#pragma once
// Window messages: a "window handle" is a receiver that lives in the GUI thread. Posting a message
// queues it into the Qt event loop; it is delivered in order to the receiver's WndProc. A message
// posted to a handle that is gone is dropped.
#include <cstdint>

using HWND = std::uintptr_t;
using UINT = unsigned int;
using WPARAM = std::uintptr_t;
using LPARAM = std::intptr_t;
using LRESULT = std::intptr_t;

constexpr UINT WM_QUIT = 0x0012;
constexpr UINT WM_USER = 0x0400;

struct TMessage {
    UINT Msg = 0;
    WPARAM WParam = 0;
    LPARAM LParam = 0;
    LRESULT Result = 0;
};

// Base for anything that receives posted window messages. Construct and destroy it in the GUI thread.
class TMessageReceiver {
public:
    TMessageReceiver();
    virtual ~TMessageReceiver();
    TMessageReceiver(const TMessageReceiver &) = delete;
    TMessageReceiver &operator=(const TMessageReceiver &) = delete;

    // Unique within the process (never reused, never 0).
    HWND Handle() const { return m_Handle; }
    virtual void WndProc(TMessage &msg) = 0;

protected:
    // Unregisters the handle at once: from then on nothing is delivered to this receiver and posts
    // to its handle are refused. The base destructor does it too, but only after the derived parts
    // are gone; a derived destructor that may run the event loop (or wait for threads that send to
    // it) calls it first.
    void ReleaseHandle();

private:
    HWND m_Handle;
};

// Thread-safe. Returns false when the handle is unknown (nothing is queued then).
bool PostMessage(HWND handle, UINT msg, WPARAM wParam, LPARAM lParam);
// Runs in the calling thread when it is the GUI thread; otherwise waits until the GUI thread has run it.
// Returns 0 for an unknown handle.
LRESULT SendMessage(HWND handle, UINT msg, WPARAM wParam, LPARAM lParam);
bool IsWindowHandle(HWND handle);

// The application's main window, the target of the engine's notices (0 until the console sets it, and
// again once that receiver is destroyed).
void SetApplicationMainWindow(HWND handle);
HWND ApplicationMainWindow();
