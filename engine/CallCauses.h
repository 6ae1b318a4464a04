#pragma once
// The call causes the phone system sends with a call (TCall::Cause) and that the engine and the console
// test, by name, with the tests on them that more than one place makes.
#include "engine/Call.h"

namespace CallCauses {

constexpr CallCause None = 0;
// A connected call that joins the call wait list.
constexpr CallCause ConnectedWaiting = 9;
constexpr CallCause NewCall = 16;
// The far end is busy.
constexpr CallCause Busy = 17;
// Calls coming back to the extension.
constexpr CallCause Recall = 18;
constexpr CallCause RecallWhenFree = 114;
constexpr CallCause RecallNoAnswer = 115;
constexpr CallCause Parked = 117;
// Taken back from park or from a consultation.
constexpr CallCause TakenBack = 118;
// A reminder call (a timed recall); it records no call history.
constexpr CallCause RecallTimeout = 120;
constexpr CallCause RecallNoAnswerReturn = 121;
// Refused (barred) by the phone system.
constexpr CallCause Refused = 122;
// An incoming call not listed as missed.
constexpr CallCause NotMissed = 124;
// Put on hold by a new outgoing call.
constexpr CallCause HeldByNewCall = 126;
// Joined a conference, or a copied call ended by the far party.
constexpr CallCause Conference = 127;
// Held for transfer: it can be transferred, not answered or conferenced.
constexpr CallCause HeldForTransfer = 129;
// A release that raises no release-complete event; on an incoming call, still alerting.
constexpr CallCause SilentRelease = 133;

// Any cause of a call coming back to the extension.
constexpr bool IsRecall(CallCause cause) {
    return cause == Recall || cause == RecallWhenFree || cause == RecallNoAnswer || cause == RecallTimeout ||
           cause == RecallNoAnswerReturn;
}

// A recall that keeps its transfer target, so that the transfer can be tried again.
constexpr bool IsReattemptCause(CallCause cause) {
    return cause == RecallWhenFree || cause == RecallNoAnswer || cause == RecallTimeout;
}

constexpr bool IsHeldForTransfer(CallCause cause) {
    return cause == HeldForTransfer;
}

} // namespace CallCauses
