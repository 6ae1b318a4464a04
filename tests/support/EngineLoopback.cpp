/*
 * Connects an engine to the fake phone system, waits for the opening traffic to finish and then
 * clears what the fakes recorded. The two request getters pump the event loop while they wait and
 * return whatever is there even after a time-out, so the caller has to check the count.
 */
#include "tests/support/EngineLoopback.h"

#include "tests/support/EventPump.h"

#include <utility>

namespace {
// The open packet, then the system-information short code.
constexpr std::size_t kOpeningPackets = 2;
// The own user record.
constexpr std::size_t kOpeningFiles = 1;
} // namespace

EngineLoopback::EngineLoopback(FakePhoneSystemOptions options)
    : phone(std::move(options)), engine(std::make_unique<ScriptedEngine>()) {}

EngineLoopback::~EngineLoopback() {
    engine.reset();
}

bool EngineLoopback::Open() {
    engine->ConnectTo(phone.Port());
    if (!engine->OpenAndWait())
        return false;
    if (!PumpEventsUntil([&] { return cc.Packets().size() >= kOpeningPackets; }) ||
        !files.WaitForRequests(kOpeningFiles, 5000))
        return false;
    // The opening's acknowledgements handled too, so a test starts with an empty send queue.
    if (!PumpEventsUntil([&] { return engine->Queued() == 0; }))
        return false;
    cc.ClearRecords();
    files.ClearRequests();
    return true;
}

std::vector<std::vector<std::uint8_t>> EngineLoopback::Requests(std::size_t count, int timeoutMs) {
    PumpEventsUntil([&] { return cc.Packets().size() >= count; }, timeoutMs);
    std::vector<std::vector<std::uint8_t>> packets = cc.Packets();
    // The sequence byte depends on how many packets went before, so it is zeroed to let tests
    // compare whole packets. This changes a copy; the fake's record keeps the real numbers.
    for (auto &p : packets)
        if (p.size() > 1)
            p[1] = 0;
    return packets;
}

std::vector<std::string> EngineLoopback::FileRequests(std::size_t count, int timeoutMs) {
    PumpEventsUntil([&] { return files.Requests().size() >= count; }, timeoutMs);
    return files.Requests();
}
