/*
 * Runs a child program through QProcess and gathers what it prints in m_Output, which the waiting
 * methods search. Start and WaitForLine hand a condition to WaitForOutput, which drains the pipe,
 * tests the condition and sleeps briefly until it holds, the time is up or the program has ended.
 * WaitForExit and Stop take in the remaining output once the program has ended by itself or on
 * SIGTERM.
 */
#include "tests/support/FakePhoneSystemProcess.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <signal.h>
#include <sys/prctl.h>
#include <unistd.h>

#include <algorithm>

FakePhoneSystemProcess::FakePhoneSystemProcess(const QString &program) {
    m_Process.setProgram(program);
    m_Process.setProcessChannelMode(QProcess::MergedChannels);
    // A test that dies (a sanitizer report, a crash) takes the program with it: it is terminated when
    // the thread that started it ends, and one whose parent is already gone ends at once.
    const pid_t parent = getpid();
    m_Process.setChildProcessModifier([parent] {
        prctl(PR_SET_PDEATHSIG, SIGTERM);
        // Tested after prctl: a parent that died before the request was made sends no signal any
        // more, and the child would live on.
        if (getppid() != parent)
            _exit(1);
    });
}

FakePhoneSystemProcess::~FakePhoneSystemProcess() {
    Stop();
}

bool FakePhoneSystemProcess::Start(const QStringList &arguments, const QProcessEnvironment &environment,
                                   int timeoutMs) {
    // Cleared first, so that a second Start cannot take the port line of the run before for its
    // own.
    m_Port = 0;
    m_Output.clear();
    m_Process.setArguments(arguments);
    m_Process.setProcessEnvironment(environment);
    m_Process.start();
    if (!m_Process.waitForStarted(timeoutMs))
        return false;
    return WaitForOutput(timeoutMs, [this] {
        for (const QByteArray &line : m_Output.split('\n')) {
            if (line.startsWith("PORT=")) {
                bool ok = false;
                const uint port = line.mid(5).trimmed().toUInt(&ok);
                // "PORT=40123" gives 40123; "PORT=0" and "PORT=70000" are passed over and the wait
                // goes on.
                if (ok && port > 0 && port <= 65535) {
                    m_Port = static_cast<std::uint16_t>(port);
                    return true;
                }
            }
        }
        return false;
    });
}

bool FakePhoneSystemProcess::WaitForLine(const QByteArray &line, int timeoutMs) {
    return WaitForOutput(timeoutMs, [&] { return m_Output.split('\n').contains(line); });
}

bool FakePhoneSystemProcess::WaitForOutput(int timeoutMs, const std::function<bool()> &done) {
    QElapsedTimer timer;
    timer.start();
    for (;;) {
        // Drained and tested before the clock and the process state, so the last words of a
        // program that has ended still count.
        Output();
        if (done())
            return true;
        const qint64 left = timeoutMs - timer.elapsed();
        if (left <= 0 || !Running())
            return false;
        // Slices of at most 20 ms, so that the events below are handled while the program is
        // silent.
        m_Process.waitForReadyRead(static_cast<int>(std::min<qint64>(left, 20)));
        // The console in this process may wait in Synchronize for this (GUI) thread meanwhile.
        if (QCoreApplication::instance() != nullptr)
            QCoreApplication::processEvents();
    }
}

bool FakePhoneSystemProcess::WaitForExit(int timeoutMs) {
    if (Running() && !m_Process.waitForFinished(timeoutMs))
        return false;
    Output();
    return true;
}

bool FakePhoneSystemProcess::Stop(int timeoutMs) {
    // A program that ended earlier is judged by how it ended: a crash before Stop gives false.
    if (m_Process.state() == QProcess::NotRunning)
        return m_Process.exitStatus() == QProcess::NormalExit && m_Process.exitCode() == 0;
    // Dying of SIGTERM counts as a crash exit; for true the program has to handle the signal and
    // leave with 0.
    m_Process.terminate();
    if (!m_Process.waitForFinished(timeoutMs)) {
        m_Process.kill();
        m_Process.waitForFinished(timeoutMs);
        return false;
    }
    Output();
    return m_Process.exitStatus() == QProcess::NormalExit && m_Process.exitCode() == 0;
}

bool FakePhoneSystemProcess::WriteLine(const QByteArray &line) {
    const QByteArray data = line + '\n';
    if (m_Process.write(data) != data.size())
        return false;
    // write only fills QProcess's buffer; this loop pushes it into the pipe. The 5000 ms bound
    // each wait, not the whole line.
    while (m_Process.bytesToWrite() > 0)
        if (!m_Process.waitForBytesWritten(5000))
            return false;
    return true;
}

QByteArray FakePhoneSystemProcess::Output() {
    m_Output += m_Process.readAll();
    return m_Output;
}
