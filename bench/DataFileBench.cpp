// A 1 MB data-file reply from the request to its event in the GUI thread, next to a plain socket
// receive of the same bytes over loopback. The ratio of the two is the figure.
#include "bench/BenchSupport.h"
#include "engine/Korvo.h"
#include "tests/support/FakeDataFiles.h"
#include "tests/support/FakePhoneSystem.h"

#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <vector>

namespace {

constexpr std::size_t kReplyBytes = std::size_t{1024} * 1024;

// The bytes cycle through 64 values from '0' (0x30) to 0x6F, so byte 64 is '0' again and none is
// zero.
std::vector<std::uint8_t> Reply() {
    std::vector<std::uint8_t> bytes(kReplyBytes);
    for (std::size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = static_cast<std::uint8_t>('0' + i % 64);
    return bytes;
}

void BM_DataFileReply(benchmark::State &state) {
    FakePhoneSystem phone;
    FakeDataFiles files{phone};
    files.SetFile("nasystemw/user_list8", Reply());
    TKorvo korvo;
    // The global points at a local object, so both ways out of this function reset it.
    gp_Korvo = &korvo;
    std::size_t received = 0;
    // The length doubles as the arrival signal for the wait below, so an empty reply would run
    // into the time-out.
    korvo.OnTFTPUserList8 = [&](TKorvo *, const std::uint8_t *, int len) {
        received = static_cast<std::size_t>(len);
    };
    korvo.PBXPort = std::to_string(phone.Port());
    korvo.PBXSecurePort = std::to_string(1);
    korvo.SetUserName(QStringLiteral("operator"));
    korvo.SetPassword(QStringLiteral("secret"));
    korvo.SetPBXAddress(QStringLiteral("127.0.0.1"));
    // The link is awaited here, before the loop, so that connecting is not part of the first
    // timing.
    if (!phone.WaitForConnections(1, 5000)) {
        state.SkipWithError("no link");
        gp_Korvo = nullptr;
        return;
    }
    std::vector<double> millis;
    for (auto _ : state) {
        // Without this reset the previous reply's length would satisfy the wait at once.
        received = 0;
        const auto start = std::chrono::steady_clock::now();
        if (!korvo.TFTPUserList8() || !WaitInEventLoop([&] { return received != 0; }, 10000)) {
            state.SkipWithError("no reply");
            break;
        }
        const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
        // Manual timing takes seconds, while the spread is kept in milliseconds: 0.002 s is stored
        // as 2.
        state.SetIterationTime(took.count());
        millis.push_back(took.count() * 1e3);
        if (received != kReplyBytes) {
            state.SkipWithError("reply cut");
            break;
        }
        // Comes after the time is taken, so that clearing the fake's records is not measured.
        files.ClearRequests();
    }
    ReportSpread(state, millis, "ms");
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * kReplyBytes));
    korvo.Stop();
    gp_Korvo = nullptr;
}
BENCHMARK(BM_DataFileReply)->Iterations(200)->UseManualTime()->Unit(benchmark::kMillisecond);

// The same bytes sent by a peer thread on a one-byte request, received by recv into one buffer.
void BM_PlainSocketReceive(benchmark::State &state) {
    // The peer thread uses this by reference. Declared before the pair, it is destroyed after the
    // pair's destructor has joined the thread.
    const std::vector<std::uint8_t> reply = Reply();
    TLoopbackPair pair([&reply](int fd) {
        std::uint8_t request;
        // Each request byte brings one full reply; the loop ends when the client's socket is shut
        // down and read returns 0.
        while (::read(fd, &request, 1) == 1) {
            std::size_t done = 0;
            while (done < reply.size()) {
                // A write may take only part of a megabyte, so the next one continues from what
                // has been sent.
                const ssize_t n = ::write(fd, reply.data() + done, reply.size() - done);
                if (n <= 0)
                    return;
                done += static_cast<std::size_t>(n);
            }
        }
    });
    const int client = pair.Client();
    if (client < 0) {
        state.SkipWithError("no connection");
        return;
    }
    // Allocated once outside the loop, so that its cost stays out of the timings.
    std::vector<std::uint8_t> buffer(kReplyBytes);
    std::vector<double> millis;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        const std::uint8_t request = 1;
        // The timed span runs from the request to the last of the 1,048,576 bytes, matching the
        // span of the data-file reply.
        if (::write(client, &request, 1) != 1 || !ReadFully(client, buffer.data(), buffer.size())) {
            state.SkipWithError("receive failed");
            break;
        }
        const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
        state.SetIterationTime(took.count());
        millis.push_back(took.count() * 1e3);
    }
    ReportSpread(state, millis, "ms");
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * kReplyBytes));
}
// The same iteration count, clock and unit as the reply benchmark, so that the two results can be
// divided directly.
BENCHMARK(BM_PlainSocketReceive)->Iterations(200)->UseManualTime()->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv) {
    return RunBenchmarks(argc, argv);
}
