#pragma once
// The call-note dialog's record: what its opener hands in and reads back.
#include <cstdint>
#include <string>

struct AnnotationInfo_t {
    std::string Notes; // UTF-8
    std::int32_t MaxLength = 16;
    // Set when the dialog was opened by typing a character: the caret goes to the end once.
    bool CaretAtEnd = false;
};
