// The local directory file: its bytes as written, the lines the reader takes, and a save that fails.
#include "console/people/LocalDirectory.h"
#include "tests/support/EventPump.h"
#include "tests/support/TestFiles.h"
#include "tests/support/TestText.h"

#include <QFile>
#include <QFileDevice>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <csignal>
#include <sys/resource.h>

namespace {

QByteArray Utf16LE(const QString &text) {
    QByteArray bytes;
    for (const QChar c : text) {
        bytes.append(static_cast<char>(c.unicode() & 0xFF));
        bytes.append(static_cast<char>(c.unicode() >> 8));
    }
    return bytes;
}

TEST(LocalDirectoryLine, SplitsCommaTextIntoTheFourFields) {
    const struct {
        const char *line;
        bool valid;
        const char *name;
        const char *number;
        const char *media;
        const char *script;
    } cases[] = {
        {"John,201", true, "John", "201", "", ""},
        {"John Smith,201", true, "John", "Smith", "201", ""},
        {"\"John Smith\",201,ring.wav,\"my script.txt\",extra", true, "John Smith", "201", "ring.wav",
         "my script.txt"},
        {"\"Say \"\"Hi\"\"\",  202 ,", true, "Say \"Hi\"", "202", "", ""},
        {"\" \",201", false, "", "201", "", ""},
        {"John", false, "John", "", "", ""},
        {"John,,a.wav", false, "John", "", "a.wav", ""},
        {"", false, "", "", "", ""},
    };
    for (const auto &c : cases) {
        QString name, number, media, script;
        EXPECT_EQ(ParseLocalDirectoryLine(Q(c.line), name, number, media, script), c.valid) << c.line;
        EXPECT_EQ(name, Q(c.name)) << c.line;
        EXPECT_EQ(number, Q(c.number)) << c.line;
        EXPECT_EQ(media, Q(c.media)) << c.line;
        EXPECT_EQ(script, Q(c.script)) << c.line;
        EXPECT_EQ(IsValidLocalDirectoryLine(Q(c.line)), c.valid) << c.line;
    }
}

TEST(LocalDirectoryFile, WritesSortedLinesOnceWithTheMarkAndReadsThemBack) {
    QTemporaryDir dir;
    const QString path = dir.filePath(Q("LocalDir.csv"));
    // No byte-order mark, LF and CR LF, a line that is no entry, and two lines differing only in case.
    WriteFileBytes(path,
                   Utf16LE(Q("zed,300\n\"Ann Lee\",201,,\"a b.txt\"\r\n\r\nonly a name\r\nZED,300\r\n")));
    TLocalDirectory local(path, true, 0);
    ASSERT_TRUE(local.Load());
    ASSERT_EQ(local.GetAll(), 4);
    EXPECT_EQ(local.Result(0)->GetDisplayName(), Q("Ann Lee"));
    EXPECT_EQ(local.Result(0)->ScriptFile(), Q("a b.txt"));
    EXPECT_EQ(local.Result(1)->GetDisplayName(), Q("only"));
    EXPECT_EQ(local.Result(1)->PhoneNumber(), Q("a"));
    EXPECT_EQ(local.Result(1)->MediaFile(), Q("name"));

    ASSERT_TRUE(local.SaveToFile());
    const QByteArray expected = QByteArray("\xFF\xFE", 2) +
                                Utf16LE(Q("\"Ann Lee\",201,,\"a b.txt\"\r\nonly,a,name,\r\nzed,300,,\r\n"));
    // Which of the two spellings of zed stays is not defined.
    EXPECT_EQ(FileBytes(path).toLower(), expected.toLower());

    local.SetFileName(path);
    EXPECT_EQ(local.GetCount(), 3);
    // Without flag 16 the local source finds nothing, even by name.
    EXPECT_EQ(local.Search(Q("zed"), 3 | 4 | 8, false), 0);
    EXPECT_EQ(local.Search(Q("zed"), 3 | 16, false), 1);
}

TEST(LocalDirectoryFile, AMissingFileIsNoEntriesAndAFailedSaveKeepsTheOldFile) {
    QTemporaryDir dir;
    TLocalDirectory missing(dir.filePath(Q("none.csv")), true, 0);
    EXPECT_FALSE(missing.Load());
    EXPECT_EQ(missing.GetCount(), 0);

    const QString path = dir.filePath(Q("LocalDir.csv"));
    const QByteArray old = QByteArray("\xFF\xFE", 2) + Utf16LE(Q("Old,1\r\n"));
    WriteFileBytes(path, old);
    TLocalDirectory local(path, true, 0);
    ASSERT_TRUE(local.Load());
    local.GetAll();
    EntryAttributes_t changed = local.Result(0)->Attributes();
    changed.Name = Q("New");
    ASSERT_TRUE(local.Result(0)->Update(changed));
    // A write that fails half-way (the file size limit, which binds root too): the file is as it was.
    {
        rlimit before{};
        ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &before), 0);
        const auto oldHandler = signal(SIGXFSZ, SIG_IGN);
        rlimit small = before;
        small.rlim_cur = 8;
        ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
        const bool saved = local.SaveToFile();
        setrlimit(RLIMIT_FSIZE, &before);
        signal(SIGXFSZ, oldHandler);
        EXPECT_FALSE(saved);
    }
    EXPECT_EQ(FileBytes(path), old);
    EXPECT_EQ(local.Result(0)->GetDisplayName(), Q("New"));

    TLocalDirectory nowhere(dir.filePath(Q("no/such/folder/LocalDir.csv")), true, 0);
    EXPECT_FALSE(nowhere.SaveToFile());
}

} // namespace

// The window's source reads its file off the GUI thread; a save while that read runs writes the
// whole list, never the part that is in.
TEST(LocalDirectoryFile, ABackgroundLoadComesInOneStepAndASaveWaitsForIt) {
    QTemporaryDir dir;
    const QString path = dir.filePath(Q("LocalDir.csv"));
    QString text;
    for (int i = 0; i < 3000; ++i)
        text += QStringLiteral("Name%1,%2\r\n").arg(i).arg(1000 + i);
    WriteFileBytes(path, QByteArray("\xFF\xFE", 2) + Utf16LE(text));
    TLocalDirectory local(path, true, 0);
    local.SetLoadsInBackground(true);
    int loads = 0;
    local.OnLoaded = [&] { ++loads; };
    ASSERT_TRUE(local.Load());
    EXPECT_EQ(local.GetCount(), 0) << "read in the GUI thread";
    ASSERT_TRUE(PumpEventsUntil([&] { return loads == 1; }, 30000));
    EXPECT_EQ(local.GetCount(), 3000);

    const QByteArray before = FileBytes(path);
    local.SetFileName(path);
    ASSERT_TRUE(local.SaveToFile());
    EXPECT_EQ(loads, 2);
    EXPECT_EQ(local.GetCount(), 3000);
    EXPECT_EQ(FileBytes(path).size(), before.size() + QByteArray(",,").size() * 2 * 3000);

    TLocalDirectory missing(dir.filePath(Q("none.csv")), true, 0);
    missing.SetLoadsInBackground(true);
    EXPECT_FALSE(missing.Load());
    EXPECT_FALSE(missing.Loading());
}
