#pragma once
// The fake phone system answering like a small phone system from the fixtures: it takes the link with
// Digest authentication of one user, acknowledges every packet of the call-control session, answers its
// open, close and system-information request, serves the data files and sends one busy-lamp broadcast
// on each connection once the user list has gone out. The program's phone-system mode runs it and
// writes what the log receives, so that a test in another process can follow the phone system's side:
// "LINK OPEN", "LINK CLOSED", "SERVED <file>" and "NOT FOUND <file>".
#include "tests/support/FakeCallControl.h"
#include "tests/support/FakeDataFiles.h"
#include "tests/support/FakePhoneSystem.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <set>
#include <string>

class SmallPhoneSystem {
public:
    // Called in the server's thread, one line an event.
    using EventLog = std::function<void(const std::string &line)>;

    // Listens on 127.0.0.1 (port 0: any free port); throws std::runtime_error when it cannot.
    SmallPhoneSystem(const std::string &userName, const std::string &password, std::uint16_t port = 0,
                     EventLog log = {});
    ~SmallPhoneSystem();
    SmallPhoneSystem(const SmallPhoneSystem &) = delete;
    SmallPhoneSystem &operator=(const SmallPhoneSystem &) = delete;

    std::uint16_t Port() const { return m_Phone.Port(); }

    FakePhoneSystem &Phone() { return m_Phone; }
    FakeCallControl &CallControl() { return m_CallControl; }
    FakeDataFiles &Files() { return m_Files; }

    // Lets go of what the fakes recorded, so that a long run does not grow.
    void ClearRecords();
    // Serves the user and directory lists of a big phone system (PhoneSystemFixtures::BigUserList).
    void ServeBigLists(int users, int entries);

private:
    static FakePhoneSystemOptions Options(const std::string &userName, const std::string &password,
                                          std::uint16_t port);
    void OnPacket(const std::vector<std::uint8_t> &packet);
    void OnServed(const std::string &name);

    void Log(const std::string &line) const;

    // Before the fakes, whose handlers use them until the fakes are gone.
    const EventLog m_Log;
    const std::set<std::string> m_Served;
    std::atomic<int> m_BroadcastConnection{0};
    FakePhoneSystem m_Phone;
    FakeCallControl m_CallControl{m_Phone};
    FakeDataFiles m_Files{m_Phone};
};
