#pragma once
// What the benchmarks share: the GUI thread's wait in its event loop, the spread of a series of
// timings as counters, and a main that runs under Qt's offscreen platform.
#include <benchmark/benchmark.h>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <thread>
#include <vector>

// Runs the GUI thread's event loop, sleeping in it between events, until `done` holds; false after
// timeoutMs.
bool WaitInEventLoop(const std::function<bool()> &done, int timeoutMs);

// Minimum, median and maximum of the values as counters named min_<unit>, median_<unit>, max_<unit>.
void ReportSpread(benchmark::State &state, std::vector<double> values, const std::string &unit);

// A plain TCP connection over loopback, the yardstick of the engine's figures: a peer thread serves
// the one accepted connection with `serve`; the client end is Client(). The destructor ends both.
class TLoopbackPair {
public:
    explicit TLoopbackPair(std::function<void(int fd)> serve);
    ~TLoopbackPair();
    TLoopbackPair(const TLoopbackPair &) = delete;
    TLoopbackPair &operator=(const TLoopbackPair &) = delete;
    // The connected client socket, -1 when listening or connecting failed.
    int Client() const { return m_Client; }

private:
    int m_Listener = -1;
    int m_Client = -1;
    std::thread m_Server;
};

// Reads exactly n bytes; false at the end of the stream or on an error.
bool ReadFully(int fd, std::uint8_t *data, std::size_t n);

// A QApplication (offscreen unless QT_QPA_PLATFORM says otherwise), the trace log in a folder of the
// run's own, then every benchmark of the program.
int RunBenchmarks(int argc, char **argv);
