/*
 * Decides when the portal login is retried and against which server, without holding a timer or
 * any state. The caller passes in the current countdown and server flag and takes the new ones
 * from the returned tick. Link-downs and double clicks are judged by separate functions.
 */
#include "console/mainform/messaging/IMReconnectRules.h"

bool IMReconnectArmable(const TIMReconnectConditions &c) {
    return c.MessagingEnabled && c.PortalConfigured && c.SessionOpen;
}

TIMLinkDownDecision DecideIMLinkDown(bool ignoreNext, bool portalLoggedIn, const TIMReconnectConditions &c) {
    TIMLinkDownDecision d;
    if (ignoreNext) {
        d.Ignored = true;
        // Logout and Arm stay false here, whatever the login state and conditions are.
        return d;
    }
    d.Logout = portalLoggedIn;
    d.Arm = IMReconnectArmable(c);
    return d;
}

TIMReconnectServer NextIMReconnectServer(bool onPrimary, bool primaryConfigured, bool secondaryConfigured) {
    if (onPrimary) {
        if (secondaryConfigured)
            return TIMReconnectServer::Secondary;
        return primaryConfigured ? TIMReconnectServer::Primary : TIMReconnectServer::None;
    }
    return primaryConfigured ? TIMReconnectServer::Primary : TIMReconnectServer::None;
}

TIMReconnectTick DecideIMReconnectTick(int countdown, bool onPrimary, bool primaryConfigured,
                                       bool secondaryConfigured) {
    TIMReconnectTick t;
    t.OnPrimary = onPrimary;
    // A countdown of 1 becomes 0 without running out; the next tick, called with 0, does. Starting
    // from 180, that is the 181st tick.
    if (countdown > 0) {
        t.Countdown = countdown - 1;
        return t;
    }
    t.RanOut = true;
    t.Server = NextIMReconnectServer(onPrimary, primaryConfigured, secondaryConfigured);
    // With no server to try, the primary flag keeps its old value.
    if (t.Server != TIMReconnectServer::None)
        t.OnPrimary = t.Server == TIMReconnectServer::Primary;
    t.Countdown = IMReconnectSeconds;
    return t;
}

TIMDoubleClick DecideIMDoubleClick(bool reconnecting, bool messagingEnabled, int imState,
                                   bool primaryConfigured) {
    if (reconnecting)
        return TIMDoubleClick::StopCountdown;
    if (!messagingEnabled || imState == -2 || imState == 0 || !primaryConfigured)
        return TIMDoubleClick::Nothing;
    return TIMDoubleClick::LoginPrimary;
}
