// The directory's search as the search box runs it: an exact search, then a partial one, each merging
// and sorting the sources' results. A phone system of 3,000 users, 200 hunt groups and 1,800
// directory entries with a local file of 500 entries; then 50,000 users alone.
#include "bench/BenchSupport.h"
#include "console/people/Directory.h"
#include "console/people/HollexDirectory.h"
#include "console/people/LocalDirectory.h"

#include <QFile>
#include <QTemporaryDir>

#include <memory>

namespace {

// The bits come to 31. Both searches get this one mask, so the exact and the partial pass look at
// the same kinds.
constexpr int kAllKinds = 3 | 4 | 8 | 16;

const char *const kNames[] = {"Smith", "Berg", "Dahl", "Frost", "Holm", "Nilsson", "Ek", "Lind"};

// The first name cycles with i % 8 and the second with (i / 8) % 8, so the pairs repeat after 64
// and the number keeps each name distinct: 10 gives "Dahl Berg 10".
QString Person(int i) {
    return QStringLiteral("%1 %2 %3")
        .arg(QLatin1String(kNames[i % 8]), QLatin1String(kNames[(i / 8) % 8]))
        .arg(i);
}

void FillPhoneSystem(THollexDirectory &source, int users, int groups, int entries) {
    for (int i = 0; i < users; ++i)
        source.AddUser(Person(i), QString::number(2000 + i), QStringLiteral("user%1").arg(i), nullptr);
    for (int i = 0; i < groups; ++i)
        source.AddHuntGroup(QStringLiteral("Group %1").arg(i), QString::number(100 + i));
    // Names go on from the last user's index, so no entry repeats a user's name. With 3,000 users
    // the first one is "Smith Lind 3000", and its number ends in 7946-0000 because i is padded to
    // four digits.
    for (int i = 0; i < entries; ++i)
        source.AddDirectoryEntry(Person(i + users),
                                 QStringLiteral("+44 (20) 7946-%1").arg(i, 4, 10, QLatin1Char('0')));
}

QString WriteLocalFile(const QTemporaryDir &dir, int entries) {
    const QString path = dir.filePath(QStringLiteral("LocalDir.csv"));
    QString text;
    // Indexes from 100000 keep these names apart from those of the phone system.
    for (int i = 0; i < entries; ++i)
        text +=
            QStringLiteral("\"%1\",0161496%2\r\n").arg(Person(i + 100000)).arg(i, 4, 10, QLatin1Char('0'));
    QFile file(path);
    if (file.open(QIODevice::WriteOnly)) {
        // FF FE marks the text as little-endian UTF-16, so the loop writes the low byte of each
        // character before the high one.
        file.write("\xFF\xFE", 2);
        for (const QChar c : text) {
            file.putChar(static_cast<char>(c.unicode() & 0xFF));
            file.putChar(static_cast<char>(c.unicode() >> 8));
        }
    }
    // Leaving the function destroys the QFile, which flushes and closes it, so the file is
    // complete when the caller loads it.
    return path;
}

// The search box's two steps for one text.
int SearchAsTheBoxDoes(TDirectory &directory, const QString &text) {
    const int exact = directory.Search(text, kAllKinds, false);
    const int partial = directory.Search(text, kAllKinds, true);
    return exact + partial;
}

void BM_DirectorySearch(benchmark::State &state) {
    QTemporaryDir dir;
    TDirectory directory(true, 0);
    TLocalDirectory local(WriteLocalFile(dir, 500), true, 0);
    local.Load();
    THollexDirectory phone(nullptr, true, 0);
    FillPhoneSystem(phone, 3000, 200, 1800);
    directory.AddSource(&local);
    directory.AddSource(&phone);
    // 500 local entries, 3,000 users, 200 groups and 1,800 directory entries make 5,500. A local
    // file that could not be written shows up here, not as a falsely fast search.
    if (directory.GetCount() != 5500) {
        state.SkipWithError("entries lost");
        return;
    }
    // Argument 0 searches for "smith", argument 1 for an empty text.
    const QString text = QString::fromLatin1(state.range(0) == 0 ? "smith" : "");
    for (auto _ : state)
        benchmark::DoNotOptimize(SearchAsTheBoxDoes(directory, text));
    // The higher index goes first, so that index 0 still means the local source afterwards. Both
    // sources are destroyed before the directory, which was declared earlier, and so are taken out
    // while they still exist.
    directory.RemoveSource(1);
    directory.RemoveSource(0);
}
BENCHMARK(BM_DirectorySearch)->Arg(0)->Arg(1)->ArgNames({"all"})->Unit(benchmark::kMillisecond);

void BM_DirectorySearch50000Users(benchmark::State &state) {
    TDirectory directory(true, 0);
    THollexDirectory phone(nullptr, true, 0);
    FillPhoneSystem(phone, 50000, 0, 0);
    directory.AddSource(&phone);
    const QString text = QString::fromLatin1(state.range(0) == 0 ? "smith" : "");
    for (auto _ : state)
        benchmark::DoNotOptimize(SearchAsTheBoxDoes(directory, text));
    directory.RemoveSource(0);
}
BENCHMARK(BM_DirectorySearch50000Users)->Arg(0)->Arg(1)->ArgNames({"all"})->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv) {
    return RunBenchmarks(argc, argv);
}
