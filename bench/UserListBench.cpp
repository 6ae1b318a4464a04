// The user-list reply of a phone system with 5,000 users, parsed into an empty list and again into
// the list it already filled (the refresh after a broadcast of a new length).
#include "bench/BenchSupport.h"
#include "console/people/UserList.h"

#include <QString>

namespace {

constexpr int kUsers = 5000;

QString UserListReply() {
    QString text;
    for (int i = 0; i < kUsers; ++i) {
        const QString n = QString::number(i);
        text += QStringLiteral("user") + n + QLatin1Char(',') + QString::number(2000 + i) +
                QStringLiteral(",\"Smith, Ann ") + n + QStringLiteral("\",0,0,1,im") + n +
                QStringLiteral(",user") + n + QStringLiteral("@example.com,sip:user") + n +
                QStringLiteral("@example.com\r\n");
    }
    return text;
}

void BM_UserListParse(benchmark::State &state) {
    const QString reply = UserListReply();
    for (auto _ : state) {
        TUserList list;
        list.ProcessUserList(reply);
        if (list.Count() != kUsers) {
            state.SkipWithError("users lost");
            break;
        }
        benchmark::DoNotOptimize(list.Count());
    }
    state.SetItemsProcessed(state.iterations() * kUsers);
}
BENCHMARK(BM_UserListParse)->Unit(benchmark::kMillisecond);

void BM_UserListRefresh(benchmark::State &state) {
    const QString reply = UserListReply();
    TUserList list;
    list.ProcessUserList(reply);
    for (auto _ : state) {
        list.ProcessUserList(reply);
        benchmark::DoNotOptimize(list.Count());
    }
    state.SetItemsProcessed(state.iterations() * kUsers);
}
BENCHMARK(BM_UserListRefresh)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv) {
    return RunBenchmarks(argc, argv);
}
