/*
 * Turns a call's direction, state, cause and flags into the history lists it joins or leaves,
 * without touching any list itself. THistoryCall::Of takes a snapshot of the call, and
 * CallHistoryChange maps an event on that snapshot to rows to remove and add. For releases and
 * changed information it leaves the choice of lists to CallHistoryLists, while a connect is
 * settled by direction alone.
 */
#include "console/mainform/history/CallHistoryRules.h"

#include "engine/CallCauses.h"

THistoryCall THistoryCall::Of(const TCall &call) {
    THistoryCall c;
    c.Direction = call.Direction();
    c.State = call.ConnectionState();
    c.Cause = call.Cause();
    c.WasConnected = call.WasConnected();
    c.XferedCall = call.XferedCall();
    c.HasCalledNumber = !call.CalledNumber().isEmpty();
    return c;
}

bool EndedUnanswered(const THistoryCall &call) {
    return !call.WasConnected && !call.XferedCall && call.Cause != CallCauses::RecallTimeout;
}

std::vector<THistoryList> CallHistoryLists(const THistoryCall &call) {
    std::vector<THistoryList> lists;
    if (EndedUnanswered(call)) {
        // Without a called number, or in state CSNone, an unanswered incoming call still enters
        // Missed but not All, and this branch records no outgoing call.
        const bool numbered = call.HasCalledNumber && call.State != CSNone;
        if (call.Direction == INCOMING_CALL && call.Cause != CallCauses::NotMissed) {
            lists.push_back(THistoryList::Missed);
            if (numbered)
                lists.push_back(THistoryList::All);
        } else if (call.Direction == OUTGOING_CALL && numbered) {
            lists.push_back(THistoryList::Out);
            lists.push_back(THistoryList::All);
        }
    }
    if (call.State == CSConnected) {
        if (call.Direction == INCOMING_CALL) {
            lists.push_back(THistoryList::In);
            lists.push_back(THistoryList::All);
        } else if (call.Direction == OUTGOING_CALL) {
            lists.push_back(THistoryList::Out);
            lists.push_back(THistoryList::All);
        }
    }
    return lists;
}

THistoryChange CallHistoryChange(THistoryEvent event, const THistoryCall &call) {
    THistoryChange change;
    switch (event) {
    case THistoryEvent::Connected:
        if (call.Direction == INCOMING_CALL)
            change.Add = {THistoryList::In, THistoryList::All};
        else if (call.Direction == OUTGOING_CALL)
            change.Add = {THistoryList::Out, THistoryList::All};
        break;
    case THistoryEvent::Release:
    case THistoryEvent::ReleaseComplete:
        // Both release events give the same change, so one call can be added twice. An answered
        // call adds nothing here.
        if (EndedUnanswered(call))
            change.Add = CallHistoryLists(call);
        break;
    case THistoryEvent::InfoChanged: {
        // A call still ringing has not been missed yet: its release records that. Here only the
        // connected call's rows are made anew with the new information.
        THistoryCall connected = call;
        // With WasConnected set, CallHistoryLists passes over its unanswered branch and goes by
        // state and direction: an incoming call in CSConnected gets In and All, one still ringing
        // gets no list instead of Missed.
        connected.WasConnected = true;
        if (call.Direction == OUTGOING_CALL && call.State == CSConnected) {
            change.Remove = {THistoryList::Out, THistoryList::All};
            change.Add = CallHistoryLists(connected);
        } else if (call.Direction == INCOMING_CALL) {
            change.Remove = {THistoryList::In, THistoryList::All};
            change.Add = CallHistoryLists(connected);
        }
        break;
    }
    }
    return change;
}
