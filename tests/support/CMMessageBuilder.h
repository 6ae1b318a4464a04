#pragma once
// The phone system's side of the call-control message layout: writes a CMMessage record as the
// bytes of a received packet (header, then the message), so tests can feed the decoder and the
// session with messages built field by field.
#include "engine/CallControlPackets.h"

#include <cstdint>
#include <initializer_list>
#include <vector>

struct CMMessageBuilder {
    std::uint8_t packetType = CMVeskoPktSeqCM;
    std::uint8_t sequence = 0;
    CMMessage message;
    // The optional trailer (trailerValue and trailerText) is written only when set.
    bool withTrailer = false;

    std::vector<std::uint8_t> Build() const;
    // A type-7 CMShortCode message with the short code in the first block's second value.
    static CMMessageBuilder ShortCode(int shortCode, std::uint8_t sequence = 0);
};

// The parts' bytes one after the other, as a test writes a packet it expects.
inline std::vector<std::uint8_t> Cat(std::initializer_list<std::vector<std::uint8_t>> parts) {
    std::vector<std::uint8_t> out;
    for (const std::vector<std::uint8_t> &part : parts)
        out.insert(out.end(), part.begin(), part.end());
    return out;
}
