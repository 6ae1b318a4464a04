#pragma once
// What the call-control thread needs of the simulated phone system of demo mode. The demo engine
// implements it next to TDemoEngineHooks; the call-control thread finds it on the session's
// DemoEngine. The operations run in the call-control thread.
#include <cstdint>
#include <string>
#include <vector>

class TEventObject;

class TDemoCallControlHooks {
public:
    virtual ~TDemoCallControlHooks() = default;

    // Takes one packet the session would send to the phone system; true when it was handled and
    // answers are ready.
    virtual bool HandleCMMsg(const std::uint8_t *packet, int length) = 0;
    // Moves the oldest answer packet (laid out as a received packet) into `packet`; false when none
    // is left.
    virtual bool GetNextMessage(std::vector<std::uint8_t> &packet) = 0;

    // The session-open packet names no user, so the session hands over its user name before it
    // hands over the open packet.
    virtual void SetSessionUserName(const std::string &userName) { (void)userName; }
    // The session's channel-1 event: set whenever an answer is queued, also one that the control
    // panel causes between two packets of the session. Null once the session's thread ends.
    virtual void SetAnswerEvent(TEventObject *event) { (void)event; }
    // The session's state was reset without a close (the link was lost, or the console gave up on
    // the session): the phone system's side of the session ends as well.
    virtual void SessionReset() {}
};
