#pragma once
// What the call-control thread needs of the simulated phone system of demo mode. The demo engine
// implements it next to TDemoEngineHooks; the call-control thread finds it on the session's
// DemoEngine. Both operations run in the call-control thread.
#include <cstdint>
#include <vector>

class TDemoCallControlHooks {
public:
    virtual ~TDemoCallControlHooks() = default;

    // Takes one packet the session would send to the phone system; true when it was handled and
    // answers are ready.
    virtual bool HandleCMMsg(const std::uint8_t *packet, int length) = 0;
    // Moves the oldest answer packet (laid out as a received packet) into `packet`; false when none
    // is left.
    virtual bool GetNextMessage(std::vector<std::uint8_t> &packet) = 0;
};
