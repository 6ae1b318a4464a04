// The list replies of a big phone system (50,000 users, 50,000 directory entries) as the main window
// handles them: the worker's half (the reply's bytes read into the list's update, the phone-system
// directory's entries and the busy-lamp index of 10 groups over every user) and the GUI thread's
// half (the copy the reading is made against, then the result swapped into the list, the directory
// source and the lamp field). The GUI thread's half is what holds the window up. Last, the lists fetched
// again into a filled directory: the swap-in and the search list's one refresh.
#include "bench/BenchSupport.h"
#include "bench/LampFieldHost.h"
#include "console/mainform/directoryview/SearchListModel.h"
#include "console/people/BLFGroup.h"
#include "console/people/BLFMgrFrame.h"
#include "console/people/Directory.h"
#include "console/people/DirectoryLoad.h"
#include "console/people/HollexDirectory.h"
#include "console/people/UserList.h"
#include "engine/CommaFieldReader.h"
#include "platform/SkinData.h"
#include "tests/support/PhoneSystemFixtures.h"

#include <QTreeView>

#include <memory>

namespace {

constexpr int kMany = 50000;
constexpr int kGroups = 10;

// The console's side: the user list, the phone-system directory under its manager, the lamp field
// with a lamp for every user the big list brings.
struct TConsole {
    TConsole() : lamps(nullptr, host, host) {
        directory.AddSource(&phone);
        lamps.SetUserList(&users);
        for (int g = 0; g < kGroups; ++g) {
            auto *group = new TBLFGroup(QStringLiteral("Group ") + QString::number(g), &lamps.Monitor());
            for (int i = g; i < kMany; i += kGroups)
                group->AddMember(QStringLiteral("Lamp ") + QString::number(i), QString::number(10000 + i));
            lamps.AddBLFGroup(group);
        }
    }
    ~TConsole() { directory.RemoveSource(0); }
    TLampFieldHost host;
    TUserList users;
    TDirectory directory{true, 0};
    THollexDirectory phone{nullptr, true, 0};
    TBLFManager lamps;
};

// The worker's result for a user-list reply.
struct TUserRead {
    TUserListUpdate Update;
    TDirectoryEntries Entries;
    TBLFPositionIndex::TPlan Lamps;
};

std::unique_ptr<TUserRead> ReadUsers(const std::vector<std::uint8_t> &file, const TUserListSnapshot &snapshot,
                                     const TBLFPositionIndex::TMemberKeys &members) {
    auto read = std::make_unique<TUserRead>();
    read->Update = TUserList::ReadUserList(
        TCommaFieldReader::FromUtf16BE(file.data(), static_cast<int>(file.size())), snapshot);
    if (!read->Update.Changed)
        return read;
    TBLFPositionIndex::TUserKeys keys;
    keys.reserve(read->Update.Users.size());
    read->Entries.Reserve(static_cast<int>(read->Update.Users.size()));
    for (const TUserListRecord &user : read->Update.Users) {
        THollexDirectory::AddUserEntry(read->Entries, user.FullName, user.Extension, user.UserName);
        keys.emplace_back(user.Extension, user.UserName);
    }
    read->Lamps = TBLFPositionIndex::Plan(keys, members);
    return read;
}

// The GUI thread's half; false when the list did not take it.
bool ApplyUsers(TConsole &console, TUserRead &read) {
    if (!console.users.Apply(read.Update))
        return false;
    if (read.Update.Changed) {
        int i = 0;
        for (const auto &entry : read.Entries)
            entry->SetUser(console.users.GetEntry(i++));
        console.phone.ReplaceEntriesOfType(UserEntryType, read.Entries);
        console.lamps.AdoptLampPlan(read.Lamps, console.lamps.GroupsVersion());
    }
    return true;
}

void BM_UserList50000Worker(benchmark::State &state) {
    const std::vector<std::uint8_t> file = PhoneSystemFixtures::BigUserList(kMany);
    TConsole console;
    const TBLFPositionIndex::TMemberKeys members = console.lamps.LampKeys();
    for (auto _ : state) {
        const std::unique_ptr<TUserRead> read = ReadUsers(file, TUserListSnapshot(), members);
        if (read->Update.Users.size() != static_cast<std::size_t>(kMany + 5)) {
            state.SkipWithError("users lost");
            break;
        }
        benchmark::DoNotOptimize(read->Lamps.Lamps.size());
    }
    state.SetItemsProcessed(state.iterations() * kMany);
}
BENCHMARK(BM_UserList50000Worker)->Unit(benchmark::kMillisecond);

// Arg 0: the first list of a login (an empty list before); 1: the same list again, as the lamp
// broadcast of a new length fetches it.
void BM_UserList50000GuiThread(benchmark::State &state) {
    const std::vector<std::uint8_t> file = PhoneSystemFixtures::BigUserList(kMany);
    const bool again = state.range(0) != 0;
    auto console = std::make_unique<TConsole>();
    if (again) {
        std::unique_ptr<TUserRead> first =
            ReadUsers(file, console->users.Snapshot(), console->lamps.LampKeys());
        ApplyUsers(*console, *first);
    }
    for (auto _ : state) {
        state.PauseTiming();
        if (!again)
            console = std::make_unique<TConsole>();
        const std::unique_ptr<TUserRead> read =
            ReadUsers(file, console->users.Snapshot(), console->lamps.LampKeys());
        state.ResumeTiming();
        // What the GUI thread does: the copies the reading is made against, then the swap.
        const TUserListSnapshot snapshot = console->users.Snapshot();
        const TBLFPositionIndex::TMemberKeys members = console->lamps.LampKeys();
        benchmark::DoNotOptimize(snapshot.Users.size() + members.size());
        if (!ApplyUsers(*console, *read)) {
            state.SkipWithError("not applied");
            break;
        }
        state.PauseTiming();
        if (console->users.Count() != kMany + 5)
            state.SkipWithError("users lost");
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * kMany);
}
BENCHMARK(BM_UserList50000GuiThread)->Arg(0)->Arg(1)->ArgNames({"again"})->Unit(benchmark::kMillisecond);

void BM_DirectoryList50000Worker(benchmark::State &state) {
    const std::vector<std::uint8_t> file = PhoneSystemFixtures::BigDirectoryList(kMany);
    for (auto _ : state) {
        TDirectoryListEntries list =
            TDirectoryList::Read(TCommaFieldReader::FromUtf16BE(file.data(), static_cast<int>(file.size())));
        TDirectoryEntries entries;
        entries.Reserve(static_cast<int>(list.size()));
        for (const TDirectoryListEntry &entry : list)
            THollexDirectory::AddDirectoryListEntry(entries, entry.Name, entry.Number);
        if (entries.Count() != kMany) {
            state.SkipWithError("entries lost");
            break;
        }
    }
    state.SetItemsProcessed(state.iterations() * kMany);
}
BENCHMARK(BM_DirectoryList50000Worker)->Unit(benchmark::kMillisecond);

// The list and the directory's entries swapped in over the 50,000 of the reply before.
void BM_DirectoryList50000GuiThread(benchmark::State &state) {
    const std::vector<std::uint8_t> file = PhoneSystemFixtures::BigDirectoryList(kMany);
    TConsole console;
    TDirectoryList list;
    for (auto _ : state) {
        state.PauseTiming();
        TDirectoryListEntries read =
            TDirectoryList::Read(TCommaFieldReader::FromUtf16BE(file.data(), static_cast<int>(file.size())));
        TDirectoryEntries entries;
        for (const TDirectoryListEntry &entry : read)
            THollexDirectory::AddDirectoryListEntry(entries, entry.Name, entry.Number);
        state.ResumeTiming();
        list.Clear();
        list.Adopt(read);
        console.phone.ReplaceEntriesOfType(DirectoryEntryType, entries);
        list.SetReady(true);
        state.PauseTiming();
        // The old list's entries go with the read, outside the timing.
        read.clear();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * kMany);
}
BENCHMARK(BM_DirectoryList50000GuiThread)->Unit(benchmark::kMillisecond);

// The lists fetched again, as a busy-lamp broadcast of a new length asks for them, into a filled
// directory (50,000 users, 4 hunt groups, 50,000 directory entries) under the search list: the GUI
// thread's swap-in of the new list over the old one, then the view's one refresh (the exact search,
// the partial one, the model reset). Arg 0: the directory list; 1: the user list (changed).
void BM_Refetch50000And50000(benchmark::State &state) {
    const bool users = state.range(0) != 0;
    const int type = users ? UserEntryType : DirectoryEntryType;
    TDirectory directory(true, 0);
    THollexDirectory phone(nullptr, true, 0);
    directory.AddSource(&phone);
    const auto build = [&](TDirectoryEntries &entries, int kind) {
        entries.Reserve(kMany);
        for (int i = 0; i < kMany; ++i) {
            const QString name = QStringLiteral("Name %1 %2").arg(i % 97).arg(i);
            if (kind == UserEntryType)
                THollexDirectory::AddUserEntry(entries, name, QString::number(10000 + i),
                                               QStringLiteral("user%1").arg(i));
            else
                THollexDirectory::AddDirectoryListEntry(entries, name, QString::number(700000 + i));
        }
        SortEntries(entries, 0);
    };
    for (const int kind : {UserEntryType, HuntGroupEntryType, DirectoryEntryType}) {
        TDirectoryEntries entries;
        if (kind == HuntGroupEntryType)
            for (int g = 0; g < 4; ++g)
                THollexDirectory::AddHuntGroupEntry(entries, QStringLiteral("Group %1").arg(g),
                                                    QString::number(200 + g));
        else
            build(entries, kind);
        phone.ReplaceEntriesOfType(kind, entries);
    }
    QTreeView view;
    TSearchListModel model([&directory] { return &directory; }, &view);
    view.setModel(&model);
    view.resize(350, 400);
    constexpr int kAllKinds = 3 | 4 | 8 | 16;
    for (auto _ : state) {
        state.PauseTiming();
        TDirectoryEntries entries;
        build(entries, type);
        state.ResumeTiming();
        phone.ReplaceEntriesOfType(type, entries);
        model.Reset();
        if (directory.Search(QString(), kAllKinds, false) == 0)
            directory.Search(QString(), kAllKinds, true);
        model.Reset();
        benchmark::DoNotOptimize(model.rowCount());
        state.PauseTiming();
        if (directory.ResultCount() != 2 * kMany + 4)
            state.SkipWithError("entries lost");
        state.ResumeTiming();
    }
    directory.RemoveSource(0);
    state.SetItemsProcessed(state.iterations() * kMany);
}
BENCHMARK(BM_Refetch50000And50000)->Arg(0)->Arg(1)->ArgNames({"users"})->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv) {
    return RunBenchmarks(argc, argv);
}
