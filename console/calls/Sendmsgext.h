#pragma once
// The send-message dialog's record.
#include <cstdint>
#include <string>

struct SendMessageInfo_t {
    std::string User;    // UTF-8
    std::string Message; // UTF-8
    std::int32_t MaxLength = 16;
};
