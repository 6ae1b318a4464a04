// Sequenced call-control messages per second over loopback against the fake phone system, next to a
// plain TCP ping-pong of the same sizes (a 20-byte request in a 23-byte frame, a 4-byte
// acknowledgement in a 7-byte frame) and a bare client against the fake, which leave the engine's
// share of each round trip.
#include "engine/Vesko.h"
#include "engine/WebSocketConnection.h"
#include "tests/support/EventPump.h"
#include "tests/support/FakeCallControl.h"
#include "tests/support/FakePhoneSystem.h"

#include <QApplication>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <stdexcept>
#include <thread>

namespace {

constexpr std::size_t kRequestFrame = 23;
constexpr std::size_t kAckFrame = 7;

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
    TVesko vesko;
    bool open = false;
};

void BM_SequencedCallControlMessages(benchmark::State &state) {
    Session s;
    const auto batch = static_cast<std::size_t>(state.range(0));
    for (auto _ : state) {
        for (std::size_t i = 0; i < batch; ++i)
            s.vesko.SendCMMsg(CMShortCode, 31, nullptr, nullptr, 0);
        if (!s.cc.WaitForPackets(batch, 30000)) {
            state.SkipWithError("messages not acknowledged");
            break;
        }
        // The last acknowledgement is on its way back.
        while (s.vesko.Queued() != 0)
            std::this_thread::sleep_for(std::chrono::microseconds(20));
        s.cc.ClearRecords();
        s.phone.ClearRecords();
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * batch));
}
BENCHMARK(BM_SequencedCallControlMessages)->Arg(400)->UseRealTime()->Unit(benchmark::kMillisecond);

bool ReadFully(int fd, std::uint8_t *data, std::size_t n) {
    while (n > 0) {
        const ssize_t r = ::read(fd, data, n);
        if (r <= 0)
            return false;
        data += r;
        n -= static_cast<std::size_t>(r);
    }
    return true;
}

void NoDelay(int fd) {
    int one = 1;
    setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
}

void BM_TcpPingPong(benchmark::State &state) {
    const int listener = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof addr;
    if (::bind(listener, reinterpret_cast<sockaddr *>(&addr), sizeof addr) != 0 ||
        ::listen(listener, 1) != 0 ||
        ::getsockname(listener, reinterpret_cast<sockaddr *>(&addr), &len) != 0) {
        state.SkipWithError("no listener");
        ::close(listener);
        return;
    }
    std::thread server([listener] {
        const int fd = ::accept(listener, nullptr, nullptr);
        if (fd < 0)
            return;
        NoDelay(fd);
        std::uint8_t request[kRequestFrame];
        const std::uint8_t ack[kAckFrame] = {0x81, 5, 1, 8, 0, 0, 0};
        while (ReadFully(fd, request, sizeof request))
            if (::write(fd, ack, sizeof ack) != static_cast<ssize_t>(sizeof ack))
                break;
        ::close(fd);
    });
    const int client = ::socket(AF_INET, SOCK_STREAM, 0);
    if (::connect(client, reinterpret_cast<sockaddr *>(&addr), sizeof addr) != 0) {
        state.SkipWithError("no connection");
    } else {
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
    ::shutdown(client, SHUT_RDWR);
    ::close(client);
    ::shutdown(listener, SHUT_RDWR);
    server.join();
    ::close(listener);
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
    const std::string upgrade =
        WebSocketConnection::GenerateHTTPUpgradeRequest("", "127.0.0.1", "127.0.0.1", "");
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
