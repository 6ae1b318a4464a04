/*
 * Sends one UDP request and gathers the answers on a worker thread. Start opens the socket and an
 * eventfd and launches Collect, which appends to m_Answers under m_Lock until time, count or a
 * wake-up ends it. Stop and WaitForEnd both finish in Join. Only the answers are locked; the
 * thread object and descriptors are not, so calls that start or end a collection must not overlap.
 */
#include "platform/UdpDiscovery.h"

#include <arpa/inet.h>
#include <cerrno>
#include <chrono>
#include <netinet/in.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

// The largest UDP payload; a longer answer cannot arrive.
constexpr std::size_t MaxDatagram = 65535;

void CloseDescriptor(int &fd) {
    if (fd >= 0)
        ::close(fd);
    fd = -1;
}

} // namespace

TUdpDiscovery::~TUdpDiscovery() {
    Stop();
}

bool TUdpDiscovery::Start(const std::string &address, std::uint16_t port,
                          const std::vector<std::uint8_t> &request, int durationMs, std::size_t maxAnswers,
                          TAnswerFilter filter) {
    // The old thread must be joined before the list is cleared, or it could still add answers to
    // the new collection.
    Stop();
    {
        std::lock_guard<std::mutex> guard(m_Lock);
        m_Answers.clear();
    }
    m_LastError = 0;
    sockaddr_in target{};
    target.sin_family = AF_INET;
    target.sin_port = htons(port);
    if (port == 0 || ::inet_pton(AF_INET, address.c_str(), &target.sin_addr) != 1)
        return false;

    m_Socket = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    m_Wake = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    const int on = 1;
    // Without SO_BROADCAST the system refuses to send to a broadcast address.
    bool sent =
        m_Socket >= 0 && m_Wake >= 0 && ::setsockopt(m_Socket, SOL_SOCKET, SO_BROADCAST, &on, sizeof on) == 0;
    if (sent) {
        ssize_t n;
        do {
            n = ::sendto(m_Socket, request.data(), request.size(), 0,
                         reinterpret_cast<const sockaddr *>(&target), sizeof target);
        } while (n < 0 && errno == EINTR);
        sent = n == static_cast<ssize_t>(request.size());
    }
    if (!sent) {
        // Saved before the descriptors are closed, since close may change errno.
        m_LastError = errno;
        CloseDescriptor(m_Socket);
        CloseDescriptor(m_Wake);
        return false;
    }
    // The descriptors go in as copies, so the thread never reads the members that Join resets.
    m_Thread = std::thread(&TUdpDiscovery::Collect, this, m_Socket, m_Wake, durationMs < 0 ? 0 : durationMs,
                           maxAnswers, std::move(filter));
    return true;
}

void TUdpDiscovery::Collect(int socket, int wake, int durationMs, std::size_t maxAnswers,
                            const TAnswerFilter &filter) {
    using Clock = std::chrono::steady_clock;
    // A fixed deadline: with 500 ms, an answer after 200 ms leaves 300 for the next poll, and
    // rejected datagrams buy no extra time.
    const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(durationMs);
    std::vector<std::uint8_t> buffer(MaxDatagram);
    std::size_t kept = 0;
    while (kept < maxAnswers) {
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
        if (left <= 0)
            break;
        pollfd fds[2] = {{socket, POLLIN, 0}, {wake, POLLIN, 0}};
        const int ready = ::poll(fds, 2, static_cast<int>(left));
        if (ready < 0 && errno == EINTR)
            continue;
        // The wake-up is looked at first, so Stop wins over a datagram that is waiting too.
        if (ready < 0 || (fds[1].revents & POLLIN))
            break;
        if (!(fds[0].revents & POLLIN))
            continue;
        sockaddr_in source{};
        socklen_t sourceLength = sizeof source;
        // A datagram reported by poll can still be discarded before it is read; a blocking call
        // would then hang past the deadline and ignore Stop.
        const ssize_t n = ::recvfrom(socket, buffer.data(), buffer.size(), MSG_DONTWAIT,
                                     reinterpret_cast<sockaddr *>(&source), &sourceLength);
        if (n < 0 || source.sin_family != AF_INET)
            continue;
        const auto length = static_cast<std::size_t>(n);
        if (filter && !filter(buffer.data(), length))
            continue;
        TUdpAnswer answer;
        answer.SourceAddress = ntohl(source.sin_addr.s_addr);
        answer.Data.assign(buffer.begin(), buffer.begin() + static_cast<std::ptrdiff_t>(length));
        std::lock_guard<std::mutex> guard(m_Lock);
        m_Answers.push_back(std::move(answer));
        // Counted apart from m_Answers, which TakeAnswers may empty during the collection.
        ++kept;
    }
}

void TUdpDiscovery::Stop() {
    if (m_Wake >= 0) {
        const std::uint64_t one = 1;
        // The event counter cannot overflow from one write; nothing to do when it fails.
        [[maybe_unused]] const ssize_t n = ::write(m_Wake, &one, sizeof one);
    }
    Join();
}

void TUdpDiscovery::WaitForEnd() {
    Join();
}

void TUdpDiscovery::Join() {
    // Joined before closing, because a closed number can be given to another file while Collect
    // still uses it.
    if (m_Thread.joinable())
        m_Thread.join();
    CloseDescriptor(m_Socket);
    CloseDescriptor(m_Wake);
}

std::vector<TUdpAnswer> TUdpDiscovery::TakeAnswers() {
    std::lock_guard<std::mutex> guard(m_Lock);
    std::vector<TUdpAnswer> answers;
    answers.swap(m_Answers);
    return answers;
}
