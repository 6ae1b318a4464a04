#pragma once
// Starting another program that lives on by itself: in a session of its own, its standard input a pipe
// that gets the given bytes and is closed before the start returns, so that nothing secret has to
// stand on its command line. QProcess cannot pipe into a detached process, hence posix_spawn.
#include <QString>
#include <QStringList>

#include <string>
#include <sys/types.h>

// False when the program could not be started (not there, not executable, no pipe); the bytes that
// did not fit before the program ended are dropped. `pid` gets the new process's id.
bool StartDetachedWithInput(const QString &program, const QStringList &arguments, const std::string &input,
                            pid_t *pid = nullptr);
