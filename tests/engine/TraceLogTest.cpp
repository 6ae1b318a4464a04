/*
 * Checks the trace log from the outside: how a file is named, when lines are written, what a line
 * looks like, where the file lies and how old files are thinned out. The log is shared by the
 * whole process and counted by its holders, so the tests that open it pair each open with a close
 * and call ReleaseAll first to start from a count of zero. Other tests' lines may stand in the
 * same file, which is why the checks look for texts of their own and not for an exact content.
 */
#include "engine/TraceLog.h"
#include "engine/Version.h"

#include "tests/support/EnvGuard.h"
#include "tests/support/TraceLogMark.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <thread>

namespace {

// A file that cannot be opened gives an empty list, the same as an empty file, so a loop over the
// result then checks nothing.
QStringList ReadLines(const QString &path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    QStringList lines = QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'));
    // Each line ends in a newline, so "a\nb\n" splits into "a", "b" and an empty tail; only that
    // tail is dropped, and empty lines in between stay.
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

// Lets go of every reference a previous test of the same process may have left.
void ReleaseAll() {
    while (TraceLogReferenceCount() > 0)
        CloseTraceLog();
}

// Removes the log's folder, and nothing but a log folder.
bool RemoveLogFolder() {
    // The folder is deleted with all it holds, so the path has to be absolute, name an existing
    // file and lie in the expected folder. Callers must have written a line first, or the missing
    // file makes this return false.
    const QFileInfo file(TraceLogFilePath());
    if (!file.isAbsolute() || !file.isFile() ||
        !file.absolutePath().endsWith(QStringLiteral("/Ovarn/Korvo/Pultra/Logs")))
        return false;
    return file.dir().removeRecursively();
}

} // namespace

TEST(TraceLog, FileNameFollowsTheTwelveHourPattern) {
    struct Case {
        QDateTime When;
        // The edges of the twelve-hour clock: 15 becomes 03pm, the hour 0 becomes 12am and noon
        // stays 12pm.
        const char *Expected;
    } cases[] = {
        {QDateTime(QDate(2026, 12, 5), QTime(15, 4, 5)), "Pultra_05Dec2026_03_04_05pm.log"},
        {QDateTime(QDate(2026, 1, 31), QTime(0, 59, 9)), "Pultra_31Jan2026_12_59_09am.log"},
        {QDateTime(QDate(2026, 7, 1), QTime(12, 0, 0)), "Pultra_01Jul2026_12_00_00pm.log"},
        {QDateTime(QDate(2026, 3, 9), QTime(11, 30, 0)), "Pultra_09Mar2026_11_30_00am.log"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(TraceLogFileNameFor(c.When).toStdString(), c.Expected);
}

TEST(TraceLog, NoFileAndNoLineWhileNobodyHoldsTheLog) {
    // Texts no other test of the process writes: the file may hold their lines.
    ReleaseAll();
    WriteTraceLine("unheld log: before any open");
    OpenTraceLog();
    // The path is taken while the log is held, so that the file can still be read after the last
    // close.
    const QString path = TraceLogFilePath();
    ASSERT_FALSE(path.isEmpty());
    EXPECT_TRUE(path.contains(QStringLiteral("/Ovarn/Korvo/Pultra/Logs/Pultra_")));
    CloseTraceLog();
    WriteTraceLine("unheld log: after the last close");
    for (const QString &line : ReadLines(path))
        EXPECT_FALSE(line.contains(QStringLiteral("unheld log:"))) << line.toStdString();
}

TEST(TraceLog, LinesCarryTimeThreadAndTextAndSurviveReopening) {
    ReleaseAll();
    OpenTraceLog();
    WriteTraceLine("first holder %s line"); // outside text is never a format
    CloseTraceLog();
    OpenTraceLog();
    // The second open raises the count to two. One close then leaves one holder, so "still held
    // once" must reach the file before the last close.
    OpenTraceLog();
    WriteTraceLine("second holder line");
    CloseTraceLog();
    WriteTraceLine("still held once");
    const QString path = TraceLogFilePath();
    CloseTraceLog();

    struct stat st {};
    ASSERT_EQ(::stat(QFile::encodeName(path).constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u) << "readable and writable by its owner only";
    const QStringList lines = ReadLines(path);
    // The first group is the thread number, the second the text. The greedy part before them runs
    // to the last number in parentheses that has a blank on both sides.
    const QRegularExpression format(QStringLiteral("^\\S.* \\((\\d+)\\) (.*)$"));
    QStringList texts;
    for (const QString &line : lines) {
        const auto m = format.match(line);
        ASSERT_TRUE(m.hasMatch()) << line.toStdString();
        EXPECT_GT(m.captured(1).toULongLong(), 0u);
        texts << m.captured(2);
    }
    EXPECT_TRUE(texts.contains(QStringLiteral("first holder %s line")));
    EXPECT_TRUE(texts.contains(QStringLiteral("second holder line")));
    EXPECT_TRUE(texts.contains(QStringLiteral("still held once")));
    // The first line standing before the second also shows that reopening added to the file
    // instead of starting it over.
    EXPECT_LT(texts.indexOf(QStringLiteral("first holder %s line")),
              texts.indexOf(QStringLiteral("second holder line")));
}

TEST(TraceLog, LinesFollowTheDocumentsFolderOnceTheLogFolderIsGone) {
    EnvGuard documents("PULTRA_DOCUMENTS_DIR");
    QTemporaryDir later, latest;
    ASSERT_TRUE(later.isValid() && latest.isValid());
    ReleaseAll();
    OpenTraceLog();
    WriteTraceLine("into the first folder");
    CloseTraceLog();
    ASSERT_TRUE(RemoveLogFolder());

    // Closed while the folder went: the next holder's lines go to the Documents folder of now.
    documents.Set(QFile::encodeName(later.path()));
    OpenTraceLog();
    WriteTraceLine("after the folder went");
    EXPECT_TRUE(TraceLogFilePath().startsWith(later.path() + QStringLiteral("/Ovarn/Korvo/Pultra/Logs/")))
        << TraceLogFilePath().toStdString();
    EXPECT_TRUE(ReadLines(TraceLogFilePath())
                    .join(QLatin1Char('\n'))
                    .contains(QStringLiteral("after the folder went")));

    // Held while the folder went: the open file is let go of as well.
    ASSERT_TRUE(RemoveLogFolder());
    documents.Set(QFile::encodeName(latest.path()));
    // There is no open between the removal and this line, so the write itself has to notice that
    // the folder is gone and make a new file under the folder set last.
    WriteTraceLine("while held");
    EXPECT_TRUE(TraceLogFilePath().startsWith(latest.path())) << TraceLogFilePath().toStdString();
    EXPECT_TRUE(ReadLines(TraceLogFilePath()).join(QLatin1Char('\n')).contains(QStringLiteral("while held")));
    CloseTraceLog();
}

// What the tests read of the log: the lines of earlier tests of the same process stay out.
TEST(TraceLog, AMarkReadsOnlyTheLinesAfterItAndAFileMadeAnewWhole) {
    EnvGuard documents("PULTRA_DOCUMENTS_DIR");
    QTemporaryDir first, second;
    ASSERT_TRUE(first.isValid() && second.isValid());
    documents.Set(QFile::encodeName(first.path()));
    ReleaseAll();
    OpenTraceLog();
    WriteTraceLine("an earlier test's line");
    // Taken between the two lines: what is in the file by now must stay out of Text(), and what
    // follows must be in it.
    const TTraceLogMark mark;
    WriteTraceLine("this test's line");
    EXPECT_FALSE(mark.Text().contains(QStringLiteral("an earlier test's line")));
    EXPECT_TRUE(mark.Text().contains(QStringLiteral("this test's line")));

    ASSERT_TRUE(RemoveLogFolder());
    documents.Set(QFile::encodeName(second.path()));
    WriteTraceLine("into the new file");
    // Longer than the first file was at the mark, so that reading from the mark would miss its start.
    WriteTraceLine(std::string(200, 'x'));
    EXPECT_TRUE(mark.Text().contains(QStringLiteral("into the new file"))) << mark.Text().toStdString();
    CloseTraceLog();
}

TEST(TraceLog, TwoThreadsWriteWholeLines) {
    ReleaseAll();
    OpenTraceLog();
    const std::string a(300, 'a');
    const std::string b(300, 'b');
    auto writer = [](const std::string &text) {
        for (int i = 0; i < 200; ++i)
            WriteTraceLine(text);
    };
    std::thread t1(writer, a);
    std::thread t2(writer, b);
    t1.join();
    t2.join();
    const QString path = TraceLogFilePath();
    CloseTraceLog();

    int countA = 0, countB = 0;
    for (const QString &line : ReadLines(path)) {
        // Cuts off everything up to the first ") ", the time and thread number. A mixed line such
        // as "aaabbb" equals neither text but consists of a and b alone, which fails below; lines
        // of other tests hold other characters and pass.
        const QString text = line.section(QStringLiteral(") "), 1);
        if (text == QString::fromStdString(a))
            ++countA;
        else if (text == QString::fromStdString(b))
            ++countB;
        else
            EXPECT_FALSE(QRegularExpression(QStringLiteral("^[ab]+$")).match(text).hasMatch())
                << "interleaved or cut: " << text.toStdString();
    }
    EXPECT_EQ(countA, 200);
    EXPECT_EQ(countB, 200);
}

TEST(TraceLog, AFolderKeepsTheNewestLogsOnly) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // Sixty days back keeps all thirty-five dates in the past; the newest file is still 26 days
    // old.
    const QDateTime start = QDateTime::currentDateTime().addDays(-60);
    const auto write = [&dir](const QString &name, const QDateTime &when) {
        QFile file(dir.filePath(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("line\n");
        // Written out first: a later write would take the time of now.
        ASSERT_TRUE(file.flush());
        ASSERT_TRUE(file.setFileTime(when, QFileDevice::FileModificationTime));
    };
    // Thirty-five older logs, one a day, named so that their names do not sort by age.
    QStringList byAge;
    for (int day = 0; day < 35; ++day) {
        // Names begin with the day of the month, so 01Feb sorts before 31Jan though it is younger.
        // The shift of 3700 seconds a day also moves the clock part, yet each name lies about
        // 82700 seconds after the one before, so none repeats.
        const QString name = TraceLogFileNameFor(start.addDays(day).addSecs(-day * 3700));
        write(name, start.addDays(day));
        byAge << name;
    }
    // This file and the next are as old as the oldest dated log. Age alone would remove them; they
    // stay because one is not a log and the other is named as the current one.
    write(QStringLiteral("Notes.txt"), start);
    write(QStringLiteral("Pultra_current.log"), start);
    // Of the 35 dated logs the six oldest go, which leaves 29 and the current one.
    EXPECT_EQ(PruneTraceLogs(dir.path(), kTraceLogsKept, QStringLiteral("Pultra_current.log")), 6);
    QStringList left = QDir(dir.path()).entryList(QDir::Files);
    QStringList expected = byAge.mid(6);
    expected << QStringLiteral("Notes.txt") << QStringLiteral("Pultra_current.log");
    left.sort();
    expected.sort();
    EXPECT_EQ(left.join(QLatin1Char(' ')).toStdString(), expected.join(QLatin1Char(' ')).toStdString());
    // A second run over the same folder finds nothing more to remove.
    EXPECT_EQ(PruneTraceLogs(dir.path(), kTraceLogsKept, QStringLiteral("Pultra_current.log")), 0);
}

TEST(TraceLog, FormattedTextIsCutToItsBuffer) {
    EXPECT_EQ(FormatTraceText(512, "Seq=%d %s", 7, "x"), "Seq=7 x");
    // The size counts the terminating zero, so 8 leaves room for seven characters. Size 1 holds
    // the zero alone, and size 0 must give an empty text as well.
    EXPECT_EQ(FormatTraceText(8, "%s", "0123456789"), "0123456");
    EXPECT_EQ(FormatTraceText(1, "%s", "abc"), "");
    EXPECT_EQ(FormatTraceText(0, "%s", "abc"), "");
}

TEST(TraceLog, PackageVersion) {
    // Compared as a whole, so a new package version needs a new text here.
    EXPECT_EQ(PackageVersion(), QStringLiteral("9.1.0.6"));
}
