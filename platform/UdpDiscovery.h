#pragma once
// Discovery over UDP: one datagram to an IPv4 (broadcast) address, then the datagrams that come back
// within a given time, collected on a thread of its own. It knows nothing of what the bytes mean.
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

struct TUdpAnswer {
    // The answer's IPv4 source address; its most significant byte is the first part of the dotted form.
    std::uint32_t SourceAddress = 0;
    std::vector<std::uint8_t> Data;
};

class TUdpDiscovery {
public:
    // Runs in the collecting thread and decides whether an answer is kept; it must touch nothing but
    // its arguments.
    using TAnswerFilter = std::function<bool(const std::uint8_t *data, std::size_t length)>;

    TUdpDiscovery() = default;
    // Stops and joins the collecting thread.
    ~TUdpDiscovery();
    TUdpDiscovery(const TUdpDiscovery &) = delete;
    TUdpDiscovery &operator=(const TUdpDiscovery &) = delete;

    // Ends a collection still running (its answers are dropped), sends the request to address:port
    // and collects for durationMs, or until maxAnswers have been kept. False, with nothing running,
    // when the address is not a dotted IPv4 address, the port is 0 or the datagram cannot be sent.
    bool Start(const std::string &address, std::uint16_t port, const std::vector<std::uint8_t> &request,
               int durationMs, std::size_t maxAnswers, TAnswerFilter filter);
    // Ends the collection at once and joins the thread. Nothing when none runs.
    void Stop();
    // Waits until the collection has used its time (or its count), then joins.
    void WaitForEnd();
    // A collection was started and has not been joined yet.
    bool Active() const { return m_Thread.joinable(); }
    // The answers kept, in the order they came; empties the list.
    std::vector<TUdpAnswer> TakeAnswers();
    // errno of the last failed Start (0 for a bad address or port).
    int LastError() const { return m_LastError; }

private:
    void Collect(int socket, int wake, int durationMs, std::size_t maxAnswers, const TAnswerFilter &filter);
    void Join();

    std::thread m_Thread;
    int m_Socket = -1;
    int m_Wake = -1;
    int m_LastError = 0;
    std::mutex m_Lock;
    std::vector<TUdpAnswer> m_Answers;
};
