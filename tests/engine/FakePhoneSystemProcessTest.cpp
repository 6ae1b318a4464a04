// A test run that dies leaves no fake phone system program behind.
#include "tests/support/FakePhoneSystemProcess.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

#include <signal.h>

#include <cstdlib>

namespace {

constexpr char kPidFileVariable[] = "PULTRA_ORPHAN_PID_FILE";
// Two processes under the sanitizers start on a loaded machine.
constexpr int kWaitMs = 60000;

// True once the process no longer runs; a zombie that nobody reaps has ended too.
bool Ended(qint64 pid) {
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return true;
    const QByteArray text = stat.readAll();
    const qsizetype name = text.lastIndexOf(')');
    return name < 0 || text.mid(name + 2, 1) == "Z";
}

TEST(FakePhoneSystemProcess, EndsWithTheTestProcessThatDies) {
    const QByteArray pidFile = qgetenv(kPidFileVariable);
    if (!pidFile.isEmpty()) {
        // The dying test: it starts the program, tells its id and ends at once, without any clean-up,
        // as a sanitizer report ends a test.
        FakePhoneSystemProcess program(QStringLiteral(FAKE_PHONE_SYSTEM_PROGRAM));
        if (program.Start({}, QProcessEnvironment::systemEnvironment(), kWaitMs)) {
            QFile file(QString::fromLocal8Bit(pidFile));
            if (file.open(QIODevice::WriteOnly))
                file.write(QByteArray::number(program.ProcessId()));
        }
        std::_Exit(1);
    }
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString file = dir.filePath(QStringLiteral("pid"));
    QProcess dying;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QString::fromLatin1(kPidFileVariable), file);
    dying.setProcessEnvironment(environment);
    dying.start(QCoreApplication::applicationFilePath(),
                {QStringLiteral("--gtest_filter=FakePhoneSystemProcess.EndsWithTheTestProcessThatDies")});
    ASSERT_TRUE(dying.waitForFinished(kWaitMs));
    QFile written(file);
    ASSERT_TRUE(written.open(QIODevice::ReadOnly)) << "the dying test did not start the program";
    bool ok = false;
    const qint64 pid = written.readAll().toLongLong(&ok);
    ASSERT_TRUE(ok && pid > 0);
    QElapsedTimer timer;
    timer.start();
    while (!Ended(pid) && timer.elapsed() < kWaitMs)
        QThread::msleep(10);
    EXPECT_TRUE(Ended(pid)) << "the program outlived the test";
    if (!Ended(pid))
        kill(static_cast<pid_t>(pid), SIGKILL);
}

} // namespace
