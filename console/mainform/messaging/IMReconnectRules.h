#pragma once
// The automatic and manual re-login of the portal, apart from the window so that tests call it
// directly: when a link-down, a refused login or a reload of the servers arms the countdown, what a
// link-down does, which server the attempt goes to when the countdown runs out, and what a double
// click on the connection panel does.

// Seconds the countdown starts from when armed.
constexpr int IMReconnectSeconds = 180;

struct TIMReconnectConditions {
    bool MessagingEnabled = false;
    // The portal's primary or secondary server is configured.
    bool PortalConfigured = false;
    // The phone-system session is open.
    bool SessionOpen = false;
};
// The re-login depends on the portal, not on the phone system having a fallback address.
bool IMReconnectArmable(const TIMReconnectConditions &c);

struct TIMLinkDownDecision {
    // The link-down a reload of the servers announced: only the flag is cleared.
    bool Ignored = false;
    bool Logout = false;
    bool Arm = false;
};
TIMLinkDownDecision DecideIMLinkDown(bool ignoreNext, bool portalLoggedIn, const TIMReconnectConditions &c);

enum class TIMReconnectServer { None, Primary, Secondary };
// After the primary the secondary, or the primary again when there is no secondary; after the
// secondary the primary.
TIMReconnectServer NextIMReconnectServer(bool onPrimary, bool primaryConfigured, bool secondaryConfigured);

struct TIMReconnectTick {
    int Countdown = IMReconnectSeconds;
    // The countdown ran out: the timer stops and the state is disconnected, then -2 when an
    // attempt goes to Server.
    bool RanOut = false;
    TIMReconnectServer Server = TIMReconnectServer::None;
    bool OnPrimary = false;
};
TIMReconnectTick DecideIMReconnectTick(int countdown, bool onPrimary, bool primaryConfigured,
                                       bool secondaryConfigured);

enum class TIMDoubleClick { Nothing, StopCountdown, LoginPrimary };
TIMDoubleClick DecideIMDoubleClick(bool reconnecting, bool messagingEnabled, int imState,
                                   bool primaryConfigured);
