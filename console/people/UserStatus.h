#pragma once
// One user's state as the main window reads it from a user-information reply and hands it to the
// user-directory dialog.
#include "console/calls/Forward.h"

struct UserStatus_t {
    bool LoggedIn = false;
    ForwardingStatus_t Forwarding;
    bool DoNotDisturb = false;
    bool OutgoingCallsBarred = false;
    bool Changed = false;
};
