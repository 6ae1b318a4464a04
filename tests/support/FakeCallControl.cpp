/*
 * Records and answers the packets arriving on one channel and sends others on it. A frame goes
 * from the phone system's handler to State::Received, which records it under the lock, then
 * acknowledges it, answers a close and calls the test's handler with the lock released. The
 * setters, getters and waits reach the same State from the test's side under the same mutex.
 */
#include "tests/support/FakeCallControl.h"

#include <chrono>
#include <condition_variable>
#include <mutex>

namespace {
constexpr int kChannel = 1;
}

// Shared with the frame handler, which the server may still be running after the fake has gone.
struct FakeCallControl::State {
    FakePhoneSystem *System;
    mutable std::mutex Lock;
    mutable std::condition_variable Changed;
    AckMode Mode = AckMode::Acknowledge;
    bool AnswerClose = true;
    PacketHandler OnPacket;
    std::uint8_t SendSeq = 0;
    std::vector<std::vector<std::uint8_t>> Packets;
    std::vector<std::uint8_t> Acks;
    // Set under Lock by the destructor; a frame handled after that is dropped before it is
    // recorded or answered.
    bool Detached = false;

    void Received(const std::vector<std::uint8_t> &packet) {
        if (packet.empty())
            return;
        const std::uint8_t type = packet[0];
        const std::uint8_t seq = packet.size() > 1 ? packet[1] : 0;
        AckMode mode;
        bool answerClose;
        PacketHandler onPacket;
        {
            std::lock_guard<std::mutex> lock(Lock);
            if (Detached)
                return;
            // Acknowledgements go to their own list and end here, so they are neither acknowledged
            // in turn nor passed to the packet handler.
            if (type == CMVeskoPktAck) {
                Acks.push_back(seq);
                Changed.notify_all();
                return;
            }
            Packets.push_back(packet);
            // A new session numbers the phone system's messages from 0 again.
            if (type == CMVeskoPktOpenExtended || type == CMVeskoPktOpen)
                SendSeq = 0;
            // Copied so that the lock can be released before sending and calling out. The handler
            // may call SendMessage or Packets, which take this non-recursive mutex and would
            // deadlock if it were still held.
            mode = Mode;
            answerClose = AnswerClose;
            onPacket = OnPacket;
            Changed.notify_all();
        }
        // Skew answers sequence 7 with 8, and 255 with 0 because of the cast to a byte.
        if (mode != AckMode::HoldBack) {
            // On the stack: the acknowledgement costs the fake no allocation.
            const std::uint8_t ack[] = {
                CMVeskoPktAck, static_cast<std::uint8_t>(mode == AckMode::Skew ? seq + 1 : seq), 0, 0};
            System->SendShortFrame(kChannel, ack, sizeof ack);
        }
        // Does not depend on the acknowledgement mode: with HoldBack a close is still answered,
        // just not acknowledged.
        if (type == CMVeskoPktClose && answerClose)
            System->SendFrame(kChannel, {CMVeskoPktClose, 0, 0, 0});
        if (onPacket)
            onPacket(packet);
    }

    template <typename Pred> bool WaitUntil(int timeoutMs, Pred pred) const {
        std::unique_lock<std::mutex> lock(Lock);
        // The predicate is tested before the first wait, so packets recorded before the call count
        // too. The result is the predicate's last value.
        return Changed.wait_for(lock, std::chrono::milliseconds(timeoutMs), pred);
    }
};

FakeCallControl::FakeCallControl(FakePhoneSystem &system)
    : m_System(system), m_State(std::make_shared<State>()) {
    m_State->System = &system;
    // A weak pointer, so that the installed handler does not keep the State alive; lock() holds it
    // for the length of one call.
    std::weak_ptr<State> weak = m_State;
    m_System.SetFrameHandler(kChannel, [weak](const std::vector<std::uint8_t> &payload) {
        if (std::shared_ptr<State> state = weak.lock())
            state->Received(payload);
    });
}

FakeCallControl::~FakeCallControl() {
    // The handler is removed first, then the flag covers a call that has already obtained its
    // shared pointer.
    m_System.SetFrameHandler(kChannel, nullptr);
    std::lock_guard<std::mutex> lock(m_State->Lock);
    m_State->Detached = true;
}

void FakeCallControl::SetAckMode(AckMode mode) {
    std::lock_guard<std::mutex> lock(m_State->Lock);
    m_State->Mode = mode;
}

void FakeCallControl::SetAnswerClose(bool on) {
    std::lock_guard<std::mutex> lock(m_State->Lock);
    m_State->AnswerClose = on;
}

void FakeCallControl::SetPacketHandler(PacketHandler handler) {
    std::lock_guard<std::mutex> lock(m_State->Lock);
    m_State->OnPacket = std::move(handler);
}

bool FakeCallControl::SendAck(std::uint8_t sequence) {
    return SendPacket(BuildAckPacket(sequence));
}

bool FakeCallControl::SendClose(std::uint8_t sequence) {
    return SendPacket({CMVeskoPktClose, sequence, 0, 0});
}

bool FakeCallControl::SendError(std::uint8_t sequence) {
    return SendPacket({CMVeskoPktError, sequence, 0, 0});
}

// Taken by value: the number goes into the copy and the caller's builder keeps its own.
bool FakeCallControl::SendMessage(CMMessageBuilder message) {
    {
        std::lock_guard<std::mutex> lock(m_State->Lock);
        // The number is used up even when the send fails, and 255 is followed by 0.
        message.sequence = m_State->SendSeq++;
    }
    return SendPacket(message.Build());
}

bool FakeCallControl::SendMessageAsIs(const CMMessageBuilder &message) {
    return SendPacket(message.Build());
}

bool FakeCallControl::SendPacket(const std::vector<std::uint8_t> &packet) {
    return m_System.SendFrame(kChannel, packet);
}

void FakeCallControl::SetNextSequence(std::uint8_t sequence) {
    std::lock_guard<std::mutex> lock(m_State->Lock);
    m_State->SendSeq = sequence;
}

std::uint8_t FakeCallControl::NextSequence() const {
    std::lock_guard<std::mutex> lock(m_State->Lock);
    return m_State->SendSeq;
}

std::vector<std::vector<std::uint8_t>> FakeCallControl::Packets() const {
    std::lock_guard<std::mutex> lock(m_State->Lock);
    return m_State->Packets;
}

std::size_t FakeCallControl::PacketCount() const {
    std::lock_guard<std::mutex> lock(m_State->Lock);
    return m_State->Packets.size();
}

std::vector<std::uint8_t> FakeCallControl::Acks() const {
    std::lock_guard<std::mutex> lock(m_State->Lock);
    return m_State->Acks;
}

// Counts everything recorded since the last ClearRecords, not just packets that arrive during the
// wait.
bool FakeCallControl::WaitForPackets(std::size_t count, int timeoutMs) const {
    return m_State->WaitUntil(timeoutMs, [&] { return m_State->Packets.size() >= count; });
}

bool FakeCallControl::WaitForAcks(std::size_t count, int timeoutMs) const {
    return m_State->WaitUntil(timeoutMs, [&] { return m_State->Acks.size() >= count; });
}

void FakeCallControl::ClearRecords() {
    std::lock_guard<std::mutex> lock(m_State->Lock);
    m_State->Packets.clear();
    m_State->Acks.clear();
}
