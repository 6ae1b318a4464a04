/*
 * Reads a request packet by walking its length bytes, checking the packet's size as it goes. A
 * packet that ends early returns what was read so far, and the remaining fields keep their
 * defaults.
 */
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
    // Two information blocks (six bytes and their text), the third text with its length, the flag.
    std::size_t at = 6;
    // With a first text of 4 bytes and the other texts empty, the offset goes 6, 16, 22, and the
    // flag is then read at 23.
    for (int block = 0; block < 2; ++block) {
        if (at + 6 > p.size())
            return s;
        at += 6 + p[at + 5];
    }
    if (at >= p.size())
        return s;
    at += 1 + p[at];
    if (at >= p.size())
        return s;
    s.Flag = p[at++];
    if (at + 2 <= p.size() && p[at] == 1) {
        const std::size_t length = p[at + 1];
        if (at + 2 + length <= p.size())
            s.Utf8Text = QString::fromUtf8(reinterpret_cast<const char *>(p.data() + at + 2),
                                           static_cast<qsizetype>(length));
    }
    return s;
}
