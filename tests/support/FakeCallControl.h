#pragma once
// The phone system's side of the call-control session on channel 1 of a FakePhoneSystem: it records
// what the console sends, acknowledges it (or holds the acknowledgement back, or skews its sequence
// number), answers a close with a close, and sends sequenced messages, duplicates, close and error
// packets of its own.
#include "tests/support/CMMessageBuilder.h"
#include "tests/support/FakePhoneSystem.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

class FakeCallControl {
public:
    enum class AckMode {
        Acknowledge, // every packet at once, with its own sequence number
        HoldBack,    // none; the test acknowledges with SendAck
        Skew,        // at once, but with the sequence number + 1
    };

    explicit FakeCallControl(FakePhoneSystem &system);
    ~FakeCallControl();
    FakeCallControl(const FakeCallControl &) = delete;
    FakeCallControl &operator=(const FakeCallControl &) = delete;

    void SetAckMode(AckMode mode);
    // Whether a close from the console is answered with a close (on by default).
    void SetAnswerClose(bool on);
    // Called in the server's thread with each packet of the console (acknowledgements excepted), after
    // it was acknowledged; it may send.
    using PacketHandler = std::function<void(const std::vector<std::uint8_t> &packet)>;
    void SetPacketHandler(PacketHandler handler);

    bool SendAck(std::uint8_t sequence);
    bool SendClose(std::uint8_t sequence = 0);
    bool SendError(std::uint8_t sequence = 0);
    // Numbered with the fake's own send counter, which then moves on; returns false when the send failed.
    bool SendMessage(CMMessageBuilder message);
    // Sent with the sequence number the builder holds (duplicates, gaps); the counter does not move.
    bool SendMessageAsIs(const CMMessageBuilder &message);
    bool SendPacket(const std::vector<std::uint8_t> &packet);
    void SetNextSequence(std::uint8_t sequence);
    std::uint8_t NextSequence() const;

    // Every packet the console sent, acknowledgements excepted, in order.
    std::vector<std::vector<std::uint8_t>> Packets() const;
    std::size_t PacketCount() const;
    // The sequence numbers of the console's acknowledgements, in order.
    std::vector<std::uint8_t> Acks() const;
    bool WaitForPackets(std::size_t count, int timeoutMs) const;
    bool WaitForAcks(std::size_t count, int timeoutMs) const;
    void ClearRecords();

private:
    struct State;
    FakePhoneSystem &m_System;
    std::shared_ptr<State> m_State;
};
