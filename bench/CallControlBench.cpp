// Sequenced call-control messages per second over loopback against the fake phone system, next to a
// plain TCP ping-pong of the same sizes (a 20-byte request in a 23-byte frame, a 4-byte
// acknowledgement in a 7-byte frame) and a bare client against the fake, which leave the engine's
// share of each round trip; and the time from a frame of the phone system to the engine's event in
// the GUI thread. The ratios to the ping-pong are the figures: run it pinned to one core
// (taskset -c 2) and unpinned (bench/run does both).
#include "bench/BenchSupport.h"
#include "engine/Vesko.h"
#include "engine/WebSocketFrame.h"
#include "tests/support/CMMessageBuilder.h"
#include "tests/support/EventPump.h"
#include "tests/support/FakeCallControl.h"
#include "tests/support/FakePhoneSystem.h"

#include <benchmark/benchmark.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <stdexcept>
#include <thread>
#include <vector>

namespace {

constexpr std::size_t kRequestFrame = 23;
constexpr std::size_t kAckFrame = 7;

// The session's event as the engine would override it: the time each message reached the GUI thread.
class TimedVesko : public TVesko {
public:
    ~TimedVesko() override { StopThreads(); }
    void NotifyCMMsg(const CMMessage &, CMMsgType) override {
        ++delivered;
        deliveredAt = std::chrono::steady_clock::now();
    }
    int delivered = 0;
    std::chrono::steady_clock::time_point deliveredAt;
};

class Session {
public:
    Session() {
        vesko.OnSessionOpen = [this](QObject *, int) { open = true; };
        vesko.PBXPort = std::to_string(phone.Port());
        vesko.SetUsername("operator");
        vesko.SetPassword("secret");
        vesko.SetPBXAddress("127.0.0.1");
        vesko.OpenSession();
        if (!PumpEventsUntil([&] { return open; }, 10000))
            throw std::runtime_error("no session");
    }

    FakePhoneSystem phone;
    FakeCallControl cc{phone};
    TimedVesko vesko;
    bool open = false;
};

void BM_SequencedCallControlMessages(benchmark::State &state) {
    Session s;
    const auto batch = static_cast<std::size_t>(state.range(0));
    // The fake's thread wakes this one once, at the batch's last packet: a wait on the fake's records
    // would wake it for every packet, a third thread in each round trip that the plain ping-pong does
    // not have.
    std::mutex lock;
    std::condition_variable ended;
    std::size_t seen = 0;
    s.cc.SetPacketHandler([&](const std::vector<std::uint8_t> &) {
        std::lock_guard<std::mutex> hold(lock);
        if (++seen == batch)
            ended.notify_one();
    });
    for (auto _ : state) {
        {
            std::lock_guard<std::mutex> hold(lock);
            seen = 0;
        }
        for (std::size_t i = 0; i < batch; ++i)
            s.vesko.SendCMMsg(CMShortCode, 31, nullptr, nullptr, 0);
        std::unique_lock<std::mutex> hold(lock);
        if (!ended.wait_for(hold, std::chrono::seconds(30), [&] { return seen >= batch; })) {
            state.SkipWithError("messages not acknowledged");
            break;
        }
        hold.unlock();
        // The last acknowledgement is on its way back.
        while (s.vesko.Queued() != 0)
            std::this_thread::sleep_for(std::chrono::microseconds(20));
        s.cc.ClearRecords();
        s.phone.ClearRecords();
    }
    s.cc.SetPacketHandler(nullptr);
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * batch));
}
BENCHMARK(BM_SequencedCallControlMessages)->Arg(400)->UseRealTime()->Unit(benchmark::kMillisecond);

// From the fake's write of a sequenced message to the engine's NotifyCMMsg in the GUI thread; the
// GUI thread waits in its event loop as it would in the console.
void BM_FrameToEventInTheGuiThread(benchmark::State &state) {
    Session s;
    std::vector<double> micros;
    for (auto _ : state) {
        const int before = s.vesko.delivered;
        CMMessageBuilder b;
        b.message.command = CMInformation;
        const auto sent = std::chrono::steady_clock::now();
        if (!s.cc.SendMessage(b) || !WaitInEventLoop([&] { return s.vesko.delivered > before; }, 10000)) {
            state.SkipWithError("message not delivered");
            break;
        }
        const std::chrono::duration<double> took = s.vesko.deliveredAt - sent;
        state.SetIterationTime(took.count());
        micros.push_back(took.count() * 1e6);
    }
    ReportSpread(state, micros, "us");
}
BENCHMARK(BM_FrameToEventInTheGuiThread)->Iterations(2000)->UseManualTime()->Unit(benchmark::kMicrosecond);

void NoDelay(int fd) {
    int one = 1;
    setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
}

void BM_TcpPingPong(benchmark::State &state) {
    TLoopbackPair pair([](int fd) {
        NoDelay(fd);
        std::uint8_t request[kRequestFrame];
        const std::uint8_t ack[kAckFrame] = {0x81, 5, 1, 8, 0, 0, 0};
        while (ReadFully(fd, request, sizeof request))
            if (::write(fd, ack, sizeof ack) != static_cast<ssize_t>(sizeof ack))
                break;
    });
    const int client = pair.Client();
    if (client < 0) {
        state.SkipWithError("no connection");
        return;
    }
    NoDelay(client);
    std::uint8_t request[kRequestFrame] = {0x81, 21, 1, 7};
    std::uint8_t ack[kAckFrame];
    const auto batch = static_cast<std::size_t>(state.range(0));
    for (auto _ : state) {
        for (std::size_t i = 0; i < batch; ++i) {
            if (::write(client, request, sizeof request) != static_cast<ssize_t>(sizeof request) ||
                !ReadFully(client, ack, sizeof ack)) {
                state.SkipWithError("ping-pong failed");
                break;
            }
        }
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * batch));
}
BENCHMARK(BM_TcpPingPong)->Arg(400)->UseRealTime()->Unit(benchmark::kMillisecond);

// A bare client against the fake phone system: the same frames as the session, without the engine,
// so that the fake's own share of the round trip can be told apart from the engine's.
void BM_FakePhoneSystemPingPong(benchmark::State &state) {
    FakePhoneSystem phone;
    FakeCallControl cc{phone};
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    addr.sin_port = htons(phone.Port());
    const std::string upgrade = WebSocketFrame::GenerateHTTPUpgradeRequest("", "127.0.0.1", "127.0.0.1", "");
    std::string answer;
    char c;
    if (::connect(fd, reinterpret_cast<sockaddr *>(&addr), sizeof addr) != 0 ||
        ::write(fd, upgrade.data(), upgrade.size()) != static_cast<ssize_t>(upgrade.size())) {
        state.SkipWithError("no connection");
        ::close(fd);
        return;
    }
    while (answer.find("\r\n\r\n") == std::string::npos && ::read(fd, &c, 1) == 1)
        answer += c;
    if (answer.rfind("HTTP/1.1 101", 0) != 0) {
        state.SkipWithError("upgrade refused");
        ::close(fd);
        return;
    }
    NoDelay(fd);
    std::vector<std::uint8_t> request;
    BuildCMRequest(CMShortCode, 31, nullptr, nullptr, 0, request);
    const std::vector<std::uint8_t> frame =
        FakePhoneSystem::EncodeFrame(1, request, true, 1, FakeLengthForm::Shortest, false);
    std::uint8_t ack[kAckFrame];
    const auto batch = static_cast<std::size_t>(state.range(0));
    for (auto _ : state) {
        for (std::size_t i = 0; i < batch; ++i) {
            if (::write(fd, frame.data(), frame.size()) != static_cast<ssize_t>(frame.size()) ||
                !ReadFully(fd, ack, sizeof ack)) {
                state.SkipWithError("ping-pong failed");
                break;
            }
        }
        cc.ClearRecords();
        phone.ClearRecords();
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * batch));
    ::close(fd);
}
BENCHMARK(BM_FakePhoneSystemPingPong)->Arg(400)->UseRealTime()->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv) {
    return RunBenchmarks(argc, argv);
}
