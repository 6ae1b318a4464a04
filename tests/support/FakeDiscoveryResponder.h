#pragma once
// The discovery side of the fake phone system: listens for UDP datagrams on the loopback interface,
// records them and answers each with a scripted list of answers, each from a loopback address of its
// own choosing (127.0.0.0/8 is all local), so that tests can tell the answers' sources apart.
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

struct FakeDiscoveryAnswer {
    std::vector<std::uint8_t> Data;
    // The source address the answer comes from.
    std::string From = "127.0.0.1";
};

class FakeDiscoveryResponder {
public:
    // Listens at once on address:port (port 0: any free one); throws std::runtime_error when it cannot.
    explicit FakeDiscoveryResponder(const std::string &address = "127.0.0.1", std::uint16_t port = 0);
    // Stops and joins its thread.
    ~FakeDiscoveryResponder();
    FakeDiscoveryResponder(const FakeDiscoveryResponder &) = delete;
    FakeDiscoveryResponder &operator=(const FakeDiscoveryResponder &) = delete;

    std::uint16_t Port() const { return m_Port; }

    static FakeDiscoveryAnswer Answer(const std::string &text, const std::string &from = "127.0.0.1");
    // A control unit's answer (class "CPU") with this name, type and version, from that address.
    static FakeDiscoveryAnswer ControlUnit(const std::string &name, const std::string &type,
                                           const std::string &from, const std::string &version = "11.0.2");
    // Three control units of two types: "Main" (HX500) from 127.0.0.2, "Branch" (HX50) from
    // 127.0.0.3 and "Annex" (HX500) from 127.0.0.4.
    static std::vector<FakeDiscoveryAnswer> ThreeControlUnits();
    // Sent, in this order, to every request that comes.
    void SetAnswers(std::vector<FakeDiscoveryAnswer> answers);

    // The requests' payloads, in order.
    std::vector<std::vector<std::uint8_t>> Requests() const;
    bool WaitForRequests(std::size_t count, int timeoutMs) const;
    // Answers sent so far.
    std::size_t AnswersSent() const;

private:
    void Serve();
    void Reply(const std::vector<FakeDiscoveryAnswer> &answers, const void *to, unsigned toLength);

    int m_Socket = -1;
    int m_Wake = -1;
    std::uint16_t m_Port = 0;
    std::thread m_Thread;
    mutable std::mutex m_Lock;
    mutable std::condition_variable m_Changed;
    std::vector<FakeDiscoveryAnswer> m_Answers;
    std::vector<std::vector<std::uint8_t>> m_Requests;
    std::size_t m_AnswersSent = 0;
};
