// One keystroke in the search box as the directory view handles it: the exact search, the partial
// search that follows it, the sort of the merged result and the search list's model reset under its
// view. 5,000 entries of the phone system (users, hunt groups, directory entries), then 50,000 users,
// then 50,000 users and 50,000 directory entries.
#include "bench/BenchSupport.h"
#include "console/mainform/directoryview/SearchListModel.h"
#include "console/people/Directory.h"
#include "console/people/HollexDirectory.h"

#include <QTreeView>

namespace {

constexpr int kAllKinds = 3 | 4 | 8 | 16;

const char *const kNames[] = {"Smith", "Berg", "Dahl", "Frost", "Holm", "Nilsson", "Ek", "Lind"};

QString Person(int i) {
    return QStringLiteral("%1 %2 %3")
        .arg(QLatin1String(kNames[i % 8]), QLatin1String(kNames[(i / 8) % 8]))
        .arg(i);
}

void Keystrokes(benchmark::State &state, int users, int groups, int entries) {
    TDirectory directory(true, 0);
    THollexDirectory phone(nullptr, true, 0);
    for (int i = 0; i < users; ++i)
        phone.AddUser(Person(i), QString::number(20000 + i), QStringLiteral("user%1").arg(i), nullptr);
    for (int i = 0; i < groups; ++i)
        phone.AddHuntGroup(QStringLiteral("Group %1").arg(i), QString::number(100 + i));
    for (int i = 0; i < entries; ++i)
        phone.AddDirectoryEntry(Person(i + users),
                                QStringLiteral("+44 (20) 7946-%1").arg(i, 4, 10, QLatin1Char('0')));
    directory.AddSource(&phone);
    QTreeView view;
    TSearchListModel model([&directory] { return &directory; }, &view);
    view.setModel(&model);
    view.resize(350, 400);
    // The texts typed one key after another: "s", "sm", ... and back to an empty box.
    const QString texts[] = {QStringLiteral("s"),    QStringLiteral("sm"),    QStringLiteral("smi"),
                             QStringLiteral("smit"), QStringLiteral("smith"), QString()};
    std::size_t next = 0;
    for (auto _ : state) {
        const QString &text = texts[next++ % std::size(texts)];
        if (directory.Search(text, kAllKinds, false) == 0)
            directory.Search(text, kAllKinds, true);
        model.Reset();
        benchmark::DoNotOptimize(model.rowCount());
    }
    directory.RemoveSource(0);
}

void BM_SearchListKeystroke5000(benchmark::State &state) {
    Keystrokes(state, 3000, 200, 1800);
}
BENCHMARK(BM_SearchListKeystroke5000)->Unit(benchmark::kMillisecond);

void BM_SearchListKeystroke50000(benchmark::State &state) {
    Keystrokes(state, 50000, 0, 0);
}
BENCHMARK(BM_SearchListKeystroke50000)->Unit(benchmark::kMillisecond);

void BM_SearchListKeystroke50000And50000(benchmark::State &state) {
    Keystrokes(state, 50000, 4, 50000);
}
BENCHMARK(BM_SearchListKeystroke50000And50000)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv) {
    return RunBenchmarks(argc, argv);
}
