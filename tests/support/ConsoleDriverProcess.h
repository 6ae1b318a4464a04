#pragma once
// A console program run as its own process with the test driver plugin loaded into it
// (tests/support/driver/ConsoleDriverPlugin.h): the test reads the state the driver reports, waits for
// a state with a time-out and types a login. The program ends with the thread that started it, also
// when that thread's process dies.
#include <QByteArray>
#include <QMap>
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

#include <functional>

class ConsoleDriverProcess {
public:
    // The fields of one state line ("login", "profiles", "status", ...).
    using State = QMap<QString, QString>;

    explicit ConsoleDriverProcess(const QString &program);
    ~ConsoleDriverProcess();
    ConsoleDriverProcess(const ConsoleDriverProcess &) = delete;
    ConsoleDriverProcess &operator=(const ConsoleDriverProcess &) = delete;

    // Starts it with the driver added to the environment; false when it did not start.
    bool Start(const QStringList &arguments, QProcessEnvironment environment, int timeoutMs = 10000);
    // Waits until the last state reported satisfies `done`; false after the time-out or when the
    // program ended.
    bool WaitForState(const std::function<bool(const State &state)> &done, int timeoutMs);
    // The last state reported (empty before the first).
    State LastState() const { return m_State; }
    // Types into the shown login dialog and presses OK; false when the driver found no dialog to use.
    bool LogIn(const QString &user, const QString &password, const QString &address, int timeoutMs = 10000);
    // Sends one command line of the driver (fields separated by tabs); false unless it was taken.
    bool Command(const QByteArray &command, int timeoutMs = 10000);
    // Ends it (terminate, then kill) and waits.
    void Stop(int timeoutMs = 10000);
    bool Running() const { return m_Process.state() != QProcess::NotRunning; }
    // Everything it wrote, both channels, for a failure message.
    QByteArray Output();

private:
    bool WaitFor(const std::function<bool()> &done, int timeoutMs);
    void TakeLines();

    QProcess m_Process;
    QByteArray m_Output;
    qsizetype m_Parsed = 0;
    State m_State;
    QStringList m_Replies;
};
