/*
 * Runs a program as a child process and steers it with text lines: commands go to its standard
 * input, and prefixed lines in its output come back as replies or as a state. Output gathers in
 * one buffer, which TakeLines parses from where it last stopped. The waits, Stop and Output all go
 * through TakeLines, so replies and state change only during those calls. Start must succeed
 * before a command can be sent.
 */
#include "tests/support/ConsoleDriverProcess.h"

#include "tests/support/ProgramRun.h"

#include <QElapsedTimer>

#include <algorithm>

namespace {

const QByteArray Prefix = "PULTRA-DRIVER ";

} // namespace

ConsoleDriverProcess::ConsoleDriverProcess(const QString &program) {
    m_Process.setProgram(program);
    m_Process.setProcessChannelMode(QProcess::MergedChannels);
    EndWithStarter(m_Process);
}

ConsoleDriverProcess::~ConsoleDriverProcess() {
    Stop();
}

// The environment is a copy, so the two plugin variables set here replace the caller's values for
// the child only.
bool ConsoleDriverProcess::Start(const QStringList &arguments, QProcessEnvironment environment,
                                 int timeoutMs) {
    environment.insert(QStringLiteral("QT_PLUGIN_PATH"), QStringLiteral(PULTRA_DRIVER_PLUGIN_DIR));
    environment.insert(QStringLiteral("QT_QPA_GENERIC_PLUGINS"), QStringLiteral("pultradriver"));
    m_Process.setArguments(arguments);
    m_Process.setProcessEnvironment(environment);
    m_Process.start();
    return m_Process.waitForStarted(timeoutMs);
}

void ConsoleDriverProcess::TakeLines() {
    m_Output += m_Process.readAll();
    for (qsizetype end = m_Output.indexOf('\n', m_Parsed); end >= 0; end = m_Output.indexOf('\n', m_Parsed)) {
        const QByteArray line = m_Output.mid(m_Parsed, end - m_Parsed);
        // Moves past complete lines only: after "a\nb" it stands at 2, and "b" waits for its
        // newline.
        m_Parsed = end + 1;
        // A sanitizer or Qt message may share the channel: only whole lines of the driver count.
        if (!line.startsWith(Prefix))
            continue;
        const QString text = QString::fromUtf8(line.mid(Prefix.size()));
        if (!text.startsWith(QLatin1String("state\t"))) {
            m_Replies << text;
            continue;
        }
        State state;
        for (const QString &field : text.split(QLatin1Char('\t')).mid(1)) {
            const qsizetype equals = field.indexOf(QLatin1Char('='));
            // Splits at the first equals sign, so "a=b=c" gives a the value "b=c"; a field without
            // a name is dropped.
            if (equals > 0)
                state.insert(field.left(equals), field.mid(equals + 1));
        }
        // Replaces the whole state, so a field absent from the newest line is gone.
        m_State = state;
    }
}

// The condition is tested before the time limit and the process check, so output already received
// counts even after the program has ended.
bool ConsoleDriverProcess::WaitFor(const std::function<bool()> &done, int timeoutMs) {
    QElapsedTimer timer;
    timer.start();
    for (;;) {
        TakeLines();
        if (done())
            return true;
        const qint64 left = timeoutMs - timer.elapsed();
        if (left <= 0 || !Running())
            return false;
        m_Process.waitForReadyRead(static_cast<int>(std::min<qint64>(left, 50)));
    }
}

bool ConsoleDriverProcess::WaitForState(const std::function<bool(const State &state)> &done, int timeoutMs) {
    return WaitFor([&] { return !m_State.isEmpty() && done(m_State); }, timeoutMs);
}

// Tabs separate the fields and a newline ends the command, so no argument may contain either.
bool ConsoleDriverProcess::LogIn(const QString &user, const QString &password, const QString &address,
                                 int timeoutMs) {
    return Command("login\t" + user.toUtf8() + '\t' + password.toUtf8() + '\t' + address.toUtf8(), timeoutMs);
}

bool ConsoleDriverProcess::Command(const QByteArray &command, int timeoutMs) {
    // Cleared before writing, so a reply parsed earlier cannot answer this command.
    m_Replies.clear();
    const QByteArray line = command + '\n';
    if (m_Process.write(line) != line.size())
        return false;
    while (m_Process.bytesToWrite() > 0)
        if (!m_Process.waitForBytesWritten(timeoutMs))
            return false;
    WaitFor([this] { return !m_Replies.isEmpty(); }, timeoutMs);
    // A command starting with "login" needs "done login" as its first reply. After a timeout the
    // list is empty and the comparison fails, which is why the wait's own result is not needed.
    return m_Replies.value(0) == QLatin1String("done ") + QString::fromUtf8(command.split('\t').value(0));
}

void ConsoleDriverProcess::Stop(int timeoutMs) {
    if (!Running())
        return;
    m_Process.terminate();
    if (!m_Process.waitForFinished(timeoutMs)) {
        m_Process.kill();
        m_Process.waitForFinished(timeoutMs);
    }
    // Collects what the program wrote while it was ending.
    TakeLines();
}

QByteArray ConsoleDriverProcess::Output() {
    TakeLines();
    return m_Output;
}
