// The console program as a terminal and a desktop start it: the command line answered without a
// window or a display, the trace logs it keeps, and how it names itself to the desktop.
#include "engine/TraceLog.h"
#include "tests/support/ConsoleDriverProcess.h"
#include "tests/support/ProgramRun.h"
#include "tests/support/TestText.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

constexpr int kConsoleMs = 60000;

class ConsoleProgramTest : public ::testing::Test {
protected:
    // The console's own folders in the test's folder; no display of any kind.
    QProcessEnvironment Environment() const {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        for (const char *name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM", "PULTRA_PROGRAM_DIR"})
            environment.remove(Q(name));
        environment.insert(Q("PULTRA_DOCUMENTS_DIR"), dir.path() + Q("/Documents"));
        environment.insert(Q("PULTRA_REGISTRY_DIR"), dir.path() + Q("/Registry"));
        environment.insert(Q("PULTRA_KEY_DIR"), dir.path() + Q("/Keys"));
        environment.insert(Q("PULTRA_SITE_DIR"), dir.path() + Q("/site"));
        const QString runtime = dir.path() + Q("/runtime");
        QDir().mkpath(runtime);
        QFile::setPermissions(runtime,
                              QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        environment.insert(Q("XDG_RUNTIME_DIR"), runtime);
        return environment;
    }
    QProcessEnvironment Offscreen() const {
        QProcessEnvironment environment = Environment();
        environment.insert(Q("QT_QPA_PLATFORM"), Q("offscreen"));
        return environment;
    }
    QString Logs() const { return dir.path() + Q("/Documents/Ovarn/Korvo/Pultra/Logs"); }
    QStringList LogFiles() const {
        return QDir(Logs()).entryList({Q("Pultra_*.log")}, QDir::Files, QDir::Name);
    }

    QTemporaryDir dir;
};

} // namespace

TEST_F(ConsoleProgramTest, TheCommandLineIsAnsweredWithoutADisplayAndWithoutALog) {
    const struct {
        QStringList Arguments;
        int ExitCode;
        const char *Output;
        const char *Errors;
    } cases[] = {
        {{Q("--help")}, 0, "Usage: pultra [options] [profile]", ""},
        {{Q("-h")}, 0, "-demo", ""},
        {{Q("--version")}, 0, "Pultra " PULTRA_VERSION_TEXT "\n", ""},
        {{Q("--bogus")}, 2, "", "pultra: Unknown option 'bogus'.\nTry 'pultra --help'.\n"},
        {{Q("-demo"), Q("/tmp/stray.txt")}, 2, "", "pultra: unexpected argument: /tmp/stray.txt\n"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Arguments.join(QLatin1Char(' ')).toStdString());
        const ProgramResult result =
            RunProgram(Q(PULTRA_PROGRAM), c.Arguments, Environment(), {}, kConsoleMs);
        EXPECT_TRUE(result.Finished) << result.Describe();
        EXPECT_EQ(result.ExitCode, c.ExitCode) << result.Describe();
        EXPECT_TRUE(result.Output.contains(c.Output)) << result.Describe();
        EXPECT_TRUE(result.Errors.contains(c.Errors)) << result.Describe();
        EXPECT_EQ(result.Output.isEmpty(), c.ExitCode != 0) << result.Describe();
        EXPECT_TRUE(LogFiles().isEmpty()) << LogFiles().join(Q(", ")).toStdString();
    }
}

// "--" ends the switches: a switch's name after it is a profile's, so "-- -trace" leaves the window's
// own trace off (the log then holds the data-file client's first line alone).
TEST_F(ConsoleProgramTest, AfterTwoDashesNoArgumentIsASwitch) {
    const struct {
        QStringList Arguments;
        bool Traced;
    } cases[] = {
        {{Q("--"), Q("-trace")}, false},
        {{Q("-trace"), Q("--")}, true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Arguments.join(QLatin1Char(' ')).toStdString());
        QDir(Logs()).removeRecursively();
        ConsoleDriverProcess console(Q(PULTRA_PROGRAM));
        ASSERT_TRUE(console.Start(c.Arguments, Offscreen()));
        ASSERT_TRUE(console.WaitForState(
            [](const ConsoleDriverProcess::State &state) { return state.value(Q("login")) == Q("1"); },
            kConsoleMs))
            << console.Output().toStdString();
        console.Stop();
        ASSERT_EQ(LogFiles().size(), 1) << LogFiles().join(Q(", ")).toStdString();
        QFile log(Logs() + QLatin1Char('/') + LogFiles().first());
        ASSERT_TRUE(log.open(QIODevice::ReadOnly));
        const QByteArray text = log.readAll();
        EXPECT_EQ(text.contains("Returning Pultra path"), c.Traced) << text.toStdString();
    }
}

// A start keeps the newest logs only, names itself to the desktop with its icon, and a second start
// that hands over to it writes no log of its own.
TEST_F(ConsoleProgramTest, AStartKeepsTheNewestLogsAndAHandOverWritesNone) {
    QDir().mkpath(Logs());
    const QDateTime start = QDateTime::currentDateTime().addDays(-90);
    for (int day = 0; day < 40; ++day) {
        QFile log(Logs() + QLatin1Char('/') + TraceLogFileNameFor(start.addDays(day)));
        ASSERT_TRUE(log.open(QIODevice::WriteOnly));
        log.write("older line\n");
        // Written out first: a later write would take the time of now.
        ASSERT_TRUE(log.flush());
        ASSERT_TRUE(log.setFileTime(start.addDays(day), QFileDevice::FileModificationTime));
    }
    const QString newestOld = TraceLogFileNameFor(start.addDays(39));
    const QString oldest = TraceLogFileNameFor(start);

    ConsoleDriverProcess first(Q(PULTRA_PROGRAM));
    ASSERT_TRUE(first.Start({Q("-trace")}, Offscreen()));
    ASSERT_TRUE(first.WaitForState(
        [](const ConsoleDriverProcess::State &state) { return state.value(Q("login")) == Q("1"); },
        kConsoleMs))
        << first.Output().toStdString();
    EXPECT_EQ(first.LastState().value(Q("desktop")), Q("pultra"));
    EXPECT_EQ(first.LastState().value(Q("icon")), Q("1"));
    QStringList logs = LogFiles();
    EXPECT_EQ(logs.size(), kTraceLogsKept) << logs.join(Q(", ")).toStdString();
    EXPECT_TRUE(logs.contains(newestOld));
    EXPECT_FALSE(logs.contains(oldest));

    const ProgramResult second = RunProgram(Q(PULTRA_PROGRAM), {Q("-trace")}, Offscreen(), {}, kConsoleMs);
    EXPECT_TRUE(second.Finished && second.ExitCode == 0) << second.Describe();
    EXPECT_EQ(LogFiles(), logs);
    EXPECT_TRUE(first.Running());
}

// A second start brings the login dialog that the operator minimised back out of the task bar.
TEST_F(ConsoleProgramTest, ASecondStartBringsBackTheMinimisedLoginDialog) {
    ConsoleDriverProcess first(Q(PULTRA_PROGRAM));
    ASSERT_TRUE(first.Start({}, Offscreen()));
    ASSERT_TRUE(first.WaitForState(
        [](const ConsoleDriverProcess::State &state) { return state.value(Q("login")) == Q("1"); },
        kConsoleMs))
        << first.Output().toStdString();
    ASSERT_TRUE(first.Command("minimise")) << first.Output().toStdString();
    ASSERT_TRUE(first.WaitForState(
        [](const ConsoleDriverProcess::State &state) { return state.value(Q("minimised")) == Q("1"); },
        kConsoleMs))
        << first.Output().toStdString();

    const ProgramResult second = RunProgram(Q(PULTRA_PROGRAM), {}, Offscreen(), {}, kConsoleMs);
    EXPECT_TRUE(second.Finished && second.ExitCode == 0) << second.Describe();
    EXPECT_TRUE(first.WaitForState(
        [](const ConsoleDriverProcess::State &state) {
            return state.value(Q("login")) == Q("1") && state.value(Q("minimised")) == Q("0");
        },
        kConsoleMs))
        << first.Output().toStdString();
    first.Stop();
}
