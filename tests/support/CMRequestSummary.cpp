#include "tests/support/CMRequestSummary.h"

CMRequestSummary SummarizeRequest(const std::vector<std::uint8_t> &p) {
    CMRequestSummary s;
    if (p.size() < 12)
        return s;
    s.Command = p[4];
    s.Code = p[7];
    const std::size_t length = p[11];
    for (std::size_t i = 0; i + 1 < length && 13 + i < p.size(); i += 2)
        s.Text += QChar(static_cast<char16_t>(p[12 + i] << 8 | p[13 + i]));
    return s;
}
