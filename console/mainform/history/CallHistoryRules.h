#pragma once
// Which call-history lists a call enters or leaves when it connects, is released, completes its
// release or has its information changed: a pure function of the call's direction, state, cause and
// flags, which the main window applies to the call-history frame.
#include "engine/Call.h"
#include "engine/CallCauses.h"

#include <vector>

enum class THistoryList { Missed, In, Out, All };
enum class THistoryEvent { Connected, Release, ReleaseComplete, InfoChanged };

struct THistoryCall {
    CallDirection Direction = UNKNOWN;
    ConnState State = CSNone;
    CallCause Cause = CallCauses::None;
    bool WasConnected = false;
    bool XferedCall = false;
    bool HasCalledNumber = false;

    static THistoryCall Of(const TCall &call);
};

struct THistoryChange {
    // Rows of the call taken out first, then the call added (a list ignores a call it already holds).
    std::vector<THistoryList> Remove;
    std::vector<THistoryList> Add;
};

// The lists UpdateCallHistory records the call in.
std::vector<THistoryList> CallHistoryLists(const THistoryCall &call);
// What an event does to the lists.
THistoryChange CallHistoryChange(THistoryEvent event, const THistoryCall &call);
// Released without ever being connected, without a transfer and not a reminder call
// (CallCauses::RecallTimeout).
bool EndedUnanswered(const THistoryCall &call);
