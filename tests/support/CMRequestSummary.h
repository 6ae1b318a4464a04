#pragma once
// What a test reads of a call-control request the console sent: its command, the first block's short
// code and its UTF-16 text, the flag byte and the UTF-8 text after it (a transfer's notes).
#include <QString>

#include <cstdint>
#include <vector>

struct CMRequestSummary {
    int Command = -1;
    int Code = -1;
    QString Text;
    int Flag = -1;
    QString Utf8Text;
};

CMRequestSummary SummarizeRequest(const std::vector<std::uint8_t> &packet);
