#pragma once
// A program run to its end, as a test runs a command: its input given at once, its two channels kept
// apart. A program still running after the time-out is killed and reported as not finished.
#include <QByteArray>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

#include <functional>
#include <string>

class QProcess;

struct ProgramResult {
    bool Finished = false; // ended by itself within the time-out, by exit (not by a signal)
    int ExitCode = -1;
    QByteArray Output;
    QByteArray Errors;
    // For a failure message.
    std::string Describe() const;
};

// childSetup runs in the child before the program starts (umask, limits).
ProgramResult RunProgram(const QString &program, const QStringList &arguments,
                         const QProcessEnvironment &environment = QProcessEnvironment::systemEnvironment(),
                         const QByteArray &input = {}, int timeoutMs = 60000,
                         const std::function<void()> &childSetup = {});

// The process ends with the thread that starts it, also when that thread's process dies (one whose
// parent is already gone ends at once); childSetup then runs in the child.
void EndWithStarter(QProcess &process, const std::function<void()> &childSetup = {});
