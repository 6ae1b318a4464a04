#pragma once
// Local connections that never finish a request: each sends a byte of an HTTP head now and then and
// connects again a moment after the peer cuts it. They stand in for a local program that tries to keep a
// listener on 127.0.0.1 busy.
#include <atomic>
#include <cstdint>
#include <thread>

class TDribblingClients {
public:
    // `count` connections to 127.0.0.1:port, a byte each every `byteIntervalMs`, each connecting again
    // `reconnectMs` after it was cut.
    TDribblingClients(std::uint16_t port, int count, int byteIntervalMs = 200, int reconnectMs = 100);
    ~TDribblingClients();
    TDribblingClients(const TDribblingClients &) = delete;
    TDribblingClients &operator=(const TDribblingClients &) = delete;

    // All `count` connections were open at once, each with a byte sent.
    bool WaitForAllOpen(int timeoutMs) const;
    // Connections the peer has cut so far.
    int Cuts() const { return m_Cuts; }
    bool WaitForCuts(int count, int timeoutMs) const;

private:
    void Run();

    const std::uint16_t m_Port;
    const int m_Count;
    const int m_ByteIntervalMs;
    const int m_ReconnectMs;
    std::atomic<bool> m_Stop{false};
    std::atomic<bool> m_AllOpen{false};
    std::atomic<int> m_Cuts{0};
    std::thread m_Thread;
};
