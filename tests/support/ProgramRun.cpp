/*
 * Runs a command and gathers its outcome: the child is tied to its starter, started with the given
 * environment, fed its input, then waited for or killed, and whatever it wrote is collected in
 * either case.
 */
#include "tests/support/ProgramRun.h"

#include <QProcess>

#include <signal.h>
#include <sys/prctl.h>
#include <unistd.h>

void EndWithStarter(QProcess &process, const std::function<void()> &childSetup) {
    const pid_t parent = getpid();
    process.setChildProcessModifier([parent, childSetup] {
        prctl(PR_SET_PDEATHSIG, SIGTERM);
        // The starter may die between the fork and the prctl call, and then no signal would ever
        // come; a changed parent id shows that case.
        if (getppid() != parent)
            _exit(1);
        if (childSetup)
            childSetup();
    });
}

std::string ProgramResult::Describe() const {
    return "finished " + std::to_string(Finished) + ", exit code " + std::to_string(ExitCode) +
           "\n--- out:\n" + Output.toStdString() + "\n--- errors:\n" + Errors.toStdString();
}

ProgramResult RunProgram(const QString &program, const QStringList &arguments,
                         const QProcessEnvironment &environment, const QByteArray &input, int timeoutMs,
                         const std::function<void()> &childSetup) {
    QProcess process;
    process.setProcessEnvironment(environment);
    EndWithStarter(process, childSetup);
    process.start(program, arguments);
    ProgramResult result;
    // A program that cannot start keeps Finished false and ExitCode -1, with the reason in Errors.
    if (!process.waitForStarted(timeoutMs)) {
        result.Errors = process.errorString().toUtf8();
        return result;
    }
    process.write(input);
    // Takes effect once the pending input is written; a program that reads to the end of its input
    // would otherwise wait forever.
    process.closeWriteChannel();
    // Each wait gets the full timeoutMs, so a killed run can last up to three times that.
    if (!process.waitForFinished(timeoutMs)) {
        process.kill();
        process.waitForFinished(timeoutMs);
    } else {
        result.Finished = process.exitStatus() == QProcess::NormalExit;
        result.ExitCode = process.exitCode();
    }
    result.Output = process.readAllStandardOutput();
    result.Errors = process.readAllStandardError();
    return result;
}
