#pragma once
// Stands in for the console's main window where the link reports a lost connection: counts the
// WM_ENGINE_CONNECTION_LOST messages that reach it. Set it with SetApplicationMainWindow(Handle()).
#include "engine/WindowMessages.h"
#include "platform/Messages.h"

class ConnectionLostCounter : public TMessageReceiver {
public:
    void WndProc(TMessage &msg) override {
        if (msg.Msg == WM_ENGINE_CONNECTION_LOST)
            ++Count;
    }
    int Count = 0;
};
