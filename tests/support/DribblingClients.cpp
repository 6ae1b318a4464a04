/*
 * One background thread holds a set number of loopback connections, trickles request bytes over
 * them and reconnects those the peer drops. The sockets belong to that thread alone. Other threads
 * share just the atomics with it: the stop flag goes in, the all-open flag and the cut count come
 * out, and the waits poll them.
 */
#include "tests/support/DribblingClients.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <vector>

namespace {

int Connect(std::uint16_t port) {
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return -1;
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::connect(fd, reinterpret_cast<sockaddr *>(&address), sizeof address) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

// The condition is tested before the stop flag and the deadline, so one that already holds
// succeeds even with a time-out of 0.
bool WaitFor(const std::atomic<bool> &stop, int timeoutMs, const auto &done) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (!done()) {
        if (stop || std::chrono::steady_clock::now() >= until)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}

} // namespace

// The thread starts inside the initializer list. m_Thread is declared last in the class so that
// the atomics and settings Run reads exist by then.
TDribblingClients::TDribblingClients(std::uint16_t port, int count, int byteIntervalMs, int reconnectMs)
    : m_Port(port), m_Count(count), m_ByteIntervalMs(byteIntervalMs), m_ReconnectMs(reconnectMs),
      m_Thread([this] { Run(); }) {}

TDribblingClients::~TDribblingClients() {
    m_Stop = true;
    m_Thread.join();
}

bool TDribblingClients::WaitForAllOpen(int timeoutMs) const {
    return WaitFor(m_Stop, timeoutMs, [this] { return m_AllOpen.load(); });
}

bool TDribblingClients::WaitForCuts(int count, int timeoutMs) const {
    return WaitFor(m_Stop, timeoutMs, [this, count] { return m_Cuts >= count; });
}

void TDribblingClients::Run() {
    static const char head[] = "GET /?state=";
    struct TClient {
        int Fd = -1;
        std::size_t Sent = 0;
        std::chrono::steady_clock::time_point CutAt{};
    };
    std::vector<TClient> clients(static_cast<std::size_t>(m_Count));
    auto lastByte = std::chrono::steady_clock::now();
    while (!m_Stop) {
        bool allOpen = true;
        for (TClient &client : clients) {
            if (client.Fd < 0 &&
                std::chrono::steady_clock::now() - client.CutAt >= std::chrono::milliseconds(m_ReconnectMs)) {
                // A failed connect leaves CutAt as it was, so the next pass tries again without
                // the reconnect delay, and it does not count as a cut.
                client.Fd = Connect(m_Port);
                client.Sent = 0;
                if (client.Fd >= 0 && ::send(client.Fd, head, 1, MSG_NOSIGNAL) == 1)
                    client.Sent = 1;
            }
            allOpen = allOpen && client.Fd >= 0 && client.Sent > 0;
        }
        // Stays set once reached; a later cut does not take it back.
        if (allOpen)
            m_AllOpen = true;
        // Worked out once per pass, so all the open clients send their byte in the same pass.
        const bool byteDue =
            std::chrono::steady_clock::now() - lastByte >= std::chrono::milliseconds(m_ByteIntervalMs);
        if (byteDue)
            lastByte = std::chrono::steady_clock::now();
        // A cut shows as the end of the stream or an error; the client connects again.
        std::vector<pollfd> polls;
        // Closed clients stay in the list with descriptor -1, which poll skips, so that polls[i]
        // still belongs to clients[i].
        for (const TClient &client : clients)
            polls.push_back({client.Fd, POLLIN, 0});
        ::poll(polls.data(), polls.size(), 10);
        for (std::size_t i = 0; i < clients.size(); ++i) {
            TClient &client = clients[i];
            if (client.Fd < 0)
                continue;
            char byte;
            bool cut = (polls[i].revents & (POLLIN | POLLERR | POLLHUP)) &&
                       ::recv(client.Fd, &byte, 1, MSG_DONTWAIT) <= 0;
            if (!cut && byteDue) {
                // The array's size counts the closing zero, hence the - 1: 12 characters. Sent = 1
                // picks 'E', and Sent = 12 wraps to 'G', so no line end is ever sent and the
                // request stays incomplete.
                const char next = head[client.Sent % (sizeof head - 1)];
                cut = ::send(client.Fd, &next, 1, MSG_NOSIGNAL) != 1;
                ++client.Sent;
            }
            if (cut) {
                ::close(client.Fd);
                client.Fd = -1;
                client.CutAt = std::chrono::steady_clock::now();
                ++m_Cuts;
            }
        }
    }
    for (TClient &client : clients)
        if (client.Fd >= 0)
            ::close(client.Fd);
}
