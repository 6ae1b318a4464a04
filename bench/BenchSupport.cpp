/*
 * Gives the benchmarks their common main, a timed wait that keeps Qt events flowing, a summary of
 * timings and a loopback TCP peer. The peer runs on its own thread, which the destructor ends by
 * shutting the sockets down before joining. The environment has to be prepared before the
 * application object exists.
 */
#include "bench/BenchSupport.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTimer>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>

bool WaitInEventLoop(const std::function<bool()> &done, int timeoutMs) {
    QElapsedTimer elapsed;
    elapsed.start();
    // Wakes the wait now and then, so that the time-out is seen without any event coming.
    QTimer tick;
    tick.start(50);
    // The condition is tested before the clock, so one that already holds succeeds even with a
    // zero time-out.
    while (!done()) {
        if (elapsed.elapsed() >= timeoutMs)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
    }
    return true;
}

void ReportSpread(benchmark::State &state, std::vector<double> values, const std::string &unit) {
    if (values.empty())
        return;
    std::sort(values.begin(), values.end());
    state.counters["min_" + unit] = values.front();
    // With an even count this is the upper of the two middle values: of 200, index 100.
    state.counters["median_" + unit] = values[values.size() / 2];
    state.counters["max_" + unit] = values.back();
}

int RunBenchmarks(int argc, char **argv) {
    // The platform plugin is chosen while QApplication is constructed, so this must come first.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // The link's forced trace lines go to a folder of the run's own.
    QTemporaryDir documents;
    if (qEnvironmentVariableIsEmpty("PULTRA_DOCUMENTS_DIR"))
        qputenv("PULTRA_DOCUMENTS_DIR", documents.path().toUtf8());
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

// Port 0 lets the system pick a free one, and getsockname puts it into addr for the connect below.
// Listening starts before the thread, so the client can connect even before accept runs.
TLoopbackPair::TLoopbackPair(std::function<void(int fd)> serve) {
    m_Listener = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof addr;
    if (m_Listener < 0 || ::bind(m_Listener, reinterpret_cast<sockaddr *>(&addr), sizeof addr) != 0 ||
        ::listen(m_Listener, 1) != 0 ||
        ::getsockname(m_Listener, reinterpret_cast<sockaddr *>(&addr), &len) != 0)
        return;
    m_Server = std::thread([listener = m_Listener, serve = std::move(serve)] {
        const int fd = ::accept(listener, nullptr, nullptr);
        if (fd < 0)
            return;
        serve(fd);
        ::close(fd);
    });
    m_Client = ::socket(AF_INET, SOCK_STREAM, 0);
    if (m_Client >= 0 && ::connect(m_Client, reinterpret_cast<sockaddr *>(&addr), sizeof addr) != 0) {
        ::close(m_Client);
        m_Client = -1;
    }
}

// Shutting the client down ends the peer's reads, and shutting the listener down wakes an accept
// still waiting. The listener is closed only after the join, so its number cannot be reused while
// the thread holds it.
TLoopbackPair::~TLoopbackPair() {
    if (m_Client >= 0) {
        ::shutdown(m_Client, SHUT_RDWR);
        ::close(m_Client);
    }
    if (m_Listener >= 0)
        ::shutdown(m_Listener, SHUT_RDWR);
    if (m_Server.joinable())
        m_Server.join();
    if (m_Listener >= 0)
        ::close(m_Listener);
}

bool ReadFully(int fd, std::uint8_t *data, std::size_t n) {
    // A stream read may return fewer bytes than asked for, so it repeats; n of 0 succeeds without
    // reading.
    while (n > 0) {
        const ssize_t r = ::read(fd, data, n);
        if (r <= 0)
            return false;
        data += r;
        n -= static_cast<std::size_t>(r);
    }
    return true;
}
