// A busy-lamp broadcast in which every user's byte changed, applied through the busy-lamp field's
// position index: 5,000 and 50,000 users spread over 10 groups. Then the same broadcast again,
// which changes nothing and must mark no row.
#include "bench/BenchSupport.h"
#include "bench/LampFieldHost.h"
#include "console/people/BLFGroup.h"
#include "console/people/BLFMgrFrame.h"
#include "console/people/UserList.h"
#include "platform/SkinData.h"

#include <QString>

#include <memory>

namespace {

constexpr int kGroups = 10;

struct TField {
    explicit TField(int users) : manager(nullptr, host, host) {
        for (int i = 0; i < users; ++i)
            list.AddUser(QStringLiteral("user") + QString::number(i), QString::number(10000 + i), QString(),
                         QString(), QString(), QString(), false);
        manager.SetUserList(&list);
        for (int g = 0; g < kGroups; ++g) {
            auto *group = new TBLFGroup(QStringLiteral("Group ") + QString::number(g), &manager.Monitor());
            for (int i = g; i < users; i += kGroups)
                group->AddMember(QStringLiteral("Lamp ") + QString::number(i), QString::number(10000 + i));
            manager.AddBLFGroup(group);
        }
    }
    TLampFieldHost host;
    TUserList list;
    TBLFManager manager;
};

void BM_BLFBroadcastEveryByteChanged(benchmark::State &state) {
    const int users = static_cast<int>(state.range(0));
    TField field(users);
    // Builds the index once, as the first broadcast after a change does.
    for (int i = 0; i < users; ++i)
        field.manager.ApplyBLFBroadcastChangeAt(i, 0);
    std::uint8_t status = 0;
    for (auto _ : state) {
        status ^= 0x13;
        for (int i = 0; i < users; ++i)
            field.manager.ApplyBLFBroadcastChangeAt(i, status);
        state.PauseTiming();
        if (field.manager.MarkedRowCount() != users)
            state.SkipWithError("a changed lamp was not marked");
        // The refresh writes the marked rows; it is not what is timed here.
        for (int g = 0; g < kGroups; ++g)
            field.manager.RefreshBLFListView(g, false);
        state.ResumeTiming();
    }
    // The same bytes once more: nothing changes, nothing is marked.
    for (int i = 0; i < users; ++i)
        field.manager.ApplyBLFBroadcastChangeAt(i, status);
    if (field.manager.MarkedRowCount() != 0)
        state.SkipWithError("an unchanged lamp was marked");
    state.SetItemsProcessed(state.iterations() * users);
}
BENCHMARK(BM_BLFBroadcastEveryByteChanged)->Arg(5000)->Arg(50000)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv) {
    return RunBenchmarks(argc, argv);
}
