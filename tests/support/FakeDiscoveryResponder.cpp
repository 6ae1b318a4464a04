/*
 * Answers UDP datagrams from a background thread with a list of answers set by the test. The
 * constructor binds the socket and starts Serve, which records each request, copies the current
 * answers and passes them to Reply. Requests, answers and the sent count are shared with the
 * test's threads under m_Lock, and m_Changed wakes those waiting for requests. The destructor
 * writes to an eventfd that Serve polls beside the socket, so the thread ends without a datagram
 * having to arrive.
 */
#include "tests/support/FakeDiscoveryResponder.h"

#include <arpa/inet.h>
#include <cerrno>
#include <chrono>
#include <netinet/in.h>
#include <poll.h>
#include <stdexcept>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

sockaddr_in LoopbackAddress(const std::string &address, std::uint16_t port) {
    sockaddr_in out{};
    out.sin_family = AF_INET;
    out.sin_port = htons(port);
    if (::inet_pton(AF_INET, address.c_str(), &out.sin_addr) != 1)
        throw std::runtime_error("FakeDiscoveryResponder: not an IPv4 address: " + address);
    return out;
}

} // namespace

FakeDiscoveryResponder::FakeDiscoveryResponder(const std::string &address, std::uint16_t port) {
    // Parsed before any descriptor is opened, so a bad address throws with nothing to close.
    const sockaddr_in local = LoopbackAddress(address, port);
    m_Socket = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    m_Wake = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    sockaddr_in bound{};
    socklen_t boundLength = sizeof bound;
    if (m_Socket < 0 || m_Wake < 0 ||
        ::bind(m_Socket, reinterpret_cast<const sockaddr *>(&local), sizeof local) != 0 ||
        ::getsockname(m_Socket, reinterpret_cast<sockaddr *>(&bound), &boundLength) != 0) {
        // Saved first, because the close calls may overwrite errno. The closing is done by hand
        // since a constructor that throws gets no destructor call.
        const int error = errno;
        if (m_Socket >= 0)
            ::close(m_Socket);
        if (m_Wake >= 0)
            ::close(m_Wake);
        throw std::runtime_error("FakeDiscoveryResponder: cannot listen, errno " + std::to_string(error));
    }
    // Read back from the socket: with port 0 the kernel has picked the number.
    m_Port = ntohs(bound.sin_port);
    // Started last, so that Serve finds both descriptors ready.
    m_Thread = std::thread([this] { Serve(); });
}

FakeDiscoveryResponder::~FakeDiscoveryResponder() {
    const std::uint64_t one = 1;
    [[maybe_unused]] const ssize_t n = ::write(m_Wake, &one, sizeof one);
    // The join comes before the closes; otherwise the thread could still be polling descriptors
    // that are gone.
    m_Thread.join();
    ::close(m_Socket);
    ::close(m_Wake);
}

FakeDiscoveryAnswer FakeDiscoveryResponder::Answer(const std::string &text, const std::string &from) {
    return {std::vector<std::uint8_t>(text.begin(), text.end()), from};
}

FakeDiscoveryAnswer FakeDiscoveryResponder::ControlUnit(const std::string &name, const std::string &type,
                                                        const std::string &from, const std::string &version) {
    return Answer("<unit class=\"CPU\" name=\"" + name + "\" ver=\"" + version + "\" type=\"" + type + "\"/>",
                  from);
}

std::vector<FakeDiscoveryAnswer> FakeDiscoveryResponder::ThreeControlUnits() {
    return {ControlUnit("Main", "HX500", "127.0.0.2"), ControlUnit("Branch", "HX50", "127.0.0.3"),
            ControlUnit("Annex", "HX500", "127.0.0.4")};
}

void FakeDiscoveryResponder::SetAnswers(std::vector<FakeDiscoveryAnswer> answers) {
    std::lock_guard<std::mutex> guard(m_Lock);
    m_Answers = std::move(answers);
}

std::vector<std::vector<std::uint8_t>> FakeDiscoveryResponder::Requests() const {
    std::lock_guard<std::mutex> guard(m_Lock);
    return m_Requests;
}

bool FakeDiscoveryResponder::WaitForRequests(std::size_t count, int timeoutMs) const {
    std::unique_lock<std::mutex> lock(m_Lock);
    return m_Changed.wait_for(lock, std::chrono::milliseconds(timeoutMs),
                              [&] { return m_Requests.size() >= count; });
}

std::size_t FakeDiscoveryResponder::AnswersSent() const {
    std::lock_guard<std::mutex> guard(m_Lock);
    return m_AnswersSent;
}

void FakeDiscoveryResponder::Serve() {
    // Larger than any UDP payload over IPv4, so no request is cut short.
    std::vector<std::uint8_t> buffer(65535);
    for (;;) {
        pollfd fds[2] = {{m_Socket, POLLIN, 0}, {m_Wake, POLLIN, 0}};
        const int ready = ::poll(fds, 2, -1);
        if (ready < 0 && errno == EINTR)
            continue;
        // Looked at before the socket, so a stop wins over requests still queued.
        if (ready < 0 || (fds[1].revents & POLLIN))
            return;
        sockaddr_in from{};
        socklen_t fromLength = sizeof from;
        // Does not block: poll can report a datagram that is then discarded, and a blocking read
        // would miss the wake-up.
        const ssize_t n = ::recvfrom(m_Socket, buffer.data(), buffer.size(), MSG_DONTWAIT,
                                     reinterpret_cast<sockaddr *>(&from), &fromLength);
        if (n < 0)
            continue;
        std::vector<FakeDiscoveryAnswer> answers;
        {
            // The answers are copied so that the lock is free again for Reply, which takes it
            // itself to count.
            std::lock_guard<std::mutex> guard(m_Lock);
            m_Requests.emplace_back(buffer.begin(), buffer.begin() + n);
            answers = m_Answers;
        }
        Reply(answers, &from, fromLength);
        // Signalled after the replies, but a waiter that checks the count earlier may return
        // before they are out.
        m_Changed.notify_all();
    }
}

void FakeDiscoveryResponder::Reply(const std::vector<FakeDiscoveryAnswer> &answers, const void *to,
                                   unsigned toLength) {
    for (const FakeDiscoveryAnswer &answer : answers) {
        int socket = m_Socket;
        int own = -1;
        // The port stays 0, so a socket bound to this address gets a free port, not the listening
        // one.
        sockaddr_in source{};
        source.sin_family = AF_INET;
        if (::inet_pton(AF_INET, answer.From.c_str(), &source.sin_addr) != 1)
            continue;
        sockaddr_in bound{};
        socklen_t boundLength = sizeof bound;
        ::getsockname(m_Socket, reinterpret_cast<sockaddr *>(&bound), &boundLength);
        if (source.sin_addr.s_addr != bound.sin_addr.s_addr) {
            // Another source address needs a socket of its own, bound to it.
            own = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
            if (own < 0 || ::bind(own, reinterpret_cast<const sockaddr *>(&source), sizeof source) != 0) {
                if (own >= 0)
                    ::close(own);
                continue;
            }
            socket = own;
        }
        const ssize_t sent = ::sendto(socket, answer.Data.data(), answer.Data.size(), 0,
                                      static_cast<const sockaddr *>(to), static_cast<socklen_t>(toLength));
        if (own >= 0)
            ::close(own);
        // Counts only answers that sendto accepted; those skipped above for a bad or unusable
        // address are left out.
        if (sent >= 0) {
            std::lock_guard<std::mutex> guard(m_Lock);
            ++m_AnswersSent;
        }
    }
}
