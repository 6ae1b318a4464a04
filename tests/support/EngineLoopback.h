#pragma once
// A telephony engine connected over loopback to a fake phone system with its call-control and
// data-file sides, as the console's connect action sets it up. Open() opens the session and forgets
// what the session opening sent, so that a test sees only its own requests.
#include "tests/support/FakeCallControl.h"
#include "tests/support/FakeDataFiles.h"
#include "tests/support/FakePhoneSystem.h"
#include "tests/support/ScriptedEngine.h"

#include <memory>
#include <string>
#include <vector>

class EngineLoopback {
public:
    explicit EngineLoopback(FakePhoneSystemOptions options = {});
    // Destroys the engine before the fakes.
    ~EngineLoopback();
    EngineLoopback(const EngineLoopback &) = delete;
    EngineLoopback &operator=(const EngineLoopback &) = delete;

    // Connects and opens the session; false when it did not open in time.
    bool Open();
    void DestroyEngine() { engine.reset(); }

    // The requests the engine sent after Open, sequence byte cleared; waits for `count` of them.
    std::vector<std::vector<std::uint8_t>> Requests(std::size_t count, int timeoutMs = 5000);
    // The data files asked for after Open; waits for `count` of them.
    std::vector<std::string> FileRequests(std::size_t count, int timeoutMs = 5000);

    FakePhoneSystem phone; // first: the others attach to it
    FakeCallControl cc{phone};
    FakeDataFiles files{phone};
    std::unique_ptr<ScriptedEngine> engine;
};
