#pragma once
// A window that keeps the number of every message sent to it, in order of arrival.
#include "platform/Messages.h"
#include "tests/support/EventPump.h"

#include <algorithm>
#include <vector>

class MessageRecorder : public TMessageReceiver {
public:
    void WndProc(TMessage &msg) override { Messages.push_back(msg.Msg); }
    int Count(UINT msg) const { return static_cast<int>(std::count(Messages.begin(), Messages.end(), msg)); }
    // Pumps events until at least `count` messages of that number have come.
    bool WaitFor(UINT msg, int count = 1, int timeoutMs = 10000) {
        return PumpEventsUntil([&] { return Count(msg) >= count; }, timeoutMs);
    }

    std::vector<UINT> Messages;
};
