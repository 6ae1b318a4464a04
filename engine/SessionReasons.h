#pragma once
// The reason that comes with the session events (OnSessionOpen, OnSessionClosed, OnSessionError,
// OnDisconnected), from the engine or from the console's own connect steps. An int underneath,
// as the events pass it.

enum TSessionReason : int {
    // Opened, closed or refused without a particular reason (also the administrator's login).
    SRNone = 0,
    // The phone system answered with an error packet.
    SRPhoneSystemError = 1,
    // The address cannot be reached: the host is down, the port is closed or the link was lost.
    SRUnreachable = 3,
    // The secure link failed, or the socket failed otherwise; shown as a certificate error.
    SRTlsFailed = 5,
    // The web-socket upgrade was refused.
    SRUpgradeRefused = 6,
    // The phone system gave no answer in time: the connect or the upgrade timed out. Retried and
    // failed over as an unreachable address; only what the operator is told differs.
    SRNoAnswer = 7,
};

// Unreachable, or unanswered: the automatic retries and the fallback address follow both.
constexpr bool IsUnreachableReason(int reason) {
    return reason == SRUnreachable || reason == SRNoAnswer;
}
