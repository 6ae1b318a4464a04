// A busy-lamp broadcast of a phone system with 5,000 users in which every user's byte changed, applied
// by the main window's data-file router to the user list (no busy-lamp manager, no neighbour areas,
// no requests).
#include "bench/BenchSupport.h"
#include "console/SharedLists.h"
#include "console/mainform/datafiles/DataFileRouter.h"
#include "console/people/UserList.h"
#include "tests/support/AloneRouterHost.h"

#include <memory>
#include <vector>

namespace {

constexpr int kUsers = 5000;

void BM_BroadcastEveryByteChanged(benchmark::State &state) {
    auto users = std::make_unique<TUserList>();
    for (int i = 0; i < kUsers; ++i) {
        const QString n = QString::number(i);
        users->AddUser(QStringLiteral("user") + n, QString::number(2000 + i), QStringLiteral("User ") + n,
                       QStringLiteral("im") + n, {}, {}, false);
    }
    users->SetReady(true);
    gp_UserList = users.get();
    AloneRouterHost host;
    TDataFileRouter router(host, host);
    // Busy, then do not disturb: every byte differs from the one before and asks for no details.
    const std::vector<std::uint8_t> busy(kUsers, 0x01);
    const std::vector<std::uint8_t> dnd(kUsers, 0x02);
    bool odd = false;
    for (auto _ : state) {
        const std::vector<std::uint8_t> &bytes = odd ? dnd : busy;
        odd = !odd;
        router.KorvoBLFBroadcast(bytes.data(), kUsers);
    }
    if (gp_UserList->GetEntry(kUsers - 1)->Status() != (odd ? 0x01 : 0x02))
        state.SkipWithError("broadcast not applied");
    gp_UserList = nullptr;
    state.SetItemsProcessed(state.iterations() * kUsers);
}
BENCHMARK(BM_BroadcastEveryByteChanged)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv) {
    return RunBenchmarks(argc, argv);
}
