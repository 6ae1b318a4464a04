#pragma once
// One user's state as the main window reads it from a user-information reply and hands to the
// user-directory dialog.
#include "console/calls/Forward.h"

struct UserStatus_t {
    // 0 logged out, 1 logged in, 2 not known.
    int LoginState = 2;
    ForwardingStatus_t Forwarding;
    bool DoNotDisturb = false;
    bool OutgoingCallsBarred = false;
    // Set by the dialog when the operator confirmed changes.
    bool Changed = false;
};
