#pragma once
// The dial-pad dialog's record: what its opener hands in and reads back on Dial.
#include <cstdint>
#include <string>

struct DialPadInfo_t {
    std::string Number; // UTF-8
    std::string Notes;  // UTF-8
    std::int32_t NotesMaxLength = 16;
    bool CaretAtEnd = false;
};
