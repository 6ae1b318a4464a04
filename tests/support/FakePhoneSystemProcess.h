#pragma once
// The fake phone system program run as a process of its own, as a test starts it: Start waits for its
// "PORT=<n>" line, Stop ends it in order. What it wrote (both channels) is kept for the test to read.
// The program ends with the thread that started it, also when that thread's process dies.
#include <QByteArray>
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>

class FakePhoneSystemProcess {
public:
    explicit FakePhoneSystemProcess(const QString &program);
    // Stops a program still running.
    ~FakePhoneSystemProcess();
    FakePhoneSystemProcess(const FakePhoneSystemProcess &) = delete;
    FakePhoneSystemProcess &operator=(const FakePhoneSystemProcess &) = delete;

    // False when it did not come up listening within the time-out (or ended). The bound is wide: an
    // instrumented program starts slowly on a loaded machine, and the wait ends with its port.
    bool Start(const QStringList &arguments,
               const QProcessEnvironment &environment = QProcessEnvironment::systemEnvironment(),
               int timeoutMs = 30000);
    // Waits for the program to end by itself; false when it is still running.
    bool WaitForExit(int timeoutMs = 5000);
    // Terminates it and waits; true when it ended normally with exit code 0 (or was not running).
    bool Stop(int timeoutMs = 5000);

    std::uint16_t Port() const { return m_Port; }
    bool Running() const { return m_Process.state() != QProcess::NotRunning; }
    int ExitCode() const { return m_Process.exitCode(); }
    qint64 ProcessId() const { return m_Process.processId(); }
    // Writes a line to its standard input (the line break is added); false when it did not go out.
    bool WriteLine(const QByteArray &line);
    // Everything it wrote so far.
    QByteArray Output();
    // Waits until it has written this line (without its line break), handling the events of this
    // thread meanwhile.
    bool WaitForLine(const QByteArray &line, int timeoutMs = 5000);

private:
    bool WaitForOutput(int timeoutMs, const std::function<bool()> &done);

    QProcess m_Process;
    QByteArray m_Output;
    std::uint16_t m_Port = 0;
};
