#pragma once
// A user's byte of the busy-lamp broadcast: one byte per phone-system user, in the order of the user
// list.
#include <cstdint>

enum TUserStatusBit : std::uint8_t {
    UserStatusBusy = 0x01,
    UserStatusDoNotDisturb = 0x02,
    UserStatusForwardAll = 0x04,
    UserStatusLoggedOut = 0x08,
    UserStatusMessageWaiting = 0x10,
    UserStatusStored = 0x20,
};
