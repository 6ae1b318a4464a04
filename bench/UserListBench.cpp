// The user-list reply of a phone system with 5,000 users, parsed into an empty list and again into
// the list it already filled (the refresh after a broadcast of a new length); and the reply of 50,000
// users (about 10 MB) from the data file's bytes, as they come from the phone system, to the parsed list.
#include "bench/BenchSupport.h"
#include "console/people/UserList.h"
#include "engine/CommaFieldReader.h"

#include <QString>

#include <cstdint>
#include <vector>

namespace {

constexpr int kUsers = 5000;
constexpr int kManyUsers = 50000;

QString UserListReply(int users = kUsers) {
    QString text;
    for (int i = 0; i < users; ++i) {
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

// The data file as the phone system sends it: big-endian UTF-16 behind a byte-order mark, NUL at the end.
std::vector<std::uint8_t> UserListFile(int users) {
    const QString text = UserListReply(users);
    std::vector<std::uint8_t> bytes{0xFE, 0xFF};
    bytes.reserve(static_cast<std::size_t>(text.size()) * 2 + 4);
    for (const QChar c : text) {
        bytes.push_back(static_cast<std::uint8_t>(c.unicode() >> 8));
        bytes.push_back(static_cast<std::uint8_t>(c.unicode() & 0xFF));
    }
    bytes.insert(bytes.end(), {0, 0});
    return bytes;
}

// Arg 0: into an empty list (the first reply); 1: into the list it already filled (a refresh).
void BM_UserListFile50000(benchmark::State &state) {
    const std::vector<std::uint8_t> file = UserListFile(kManyUsers);
    const bool refresh = state.range(0) != 0;
    TUserList filled;
    if (refresh)
        filled.ProcessUserList(TCommaFieldReader::FromUtf16BE(file.data(), static_cast<int>(file.size())));
    for (auto _ : state) {
        TUserList fresh;
        TUserList &list = refresh ? filled : fresh;
        list.ProcessUserList(TCommaFieldReader::FromUtf16BE(file.data(), static_cast<int>(file.size())));
        if (list.Count() != kManyUsers) {
            state.SkipWithError("users lost");
            break;
        }
        benchmark::DoNotOptimize(list.Count());
    }
    state.SetItemsProcessed(state.iterations() * kManyUsers);
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(file.size()));
}
BENCHMARK(BM_UserListFile50000)->Arg(0)->Arg(1)->ArgNames({"refresh"})->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv) {
    return RunBenchmarks(argc, argv);
}
